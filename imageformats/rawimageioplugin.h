#pragma once

#include <QImageIOPlugin>
#include <QStringList>

// Registers the camera-raw reader with Qt's image reading; linked statically into every program.
class RawImageIOPlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QImageIOHandlerFactoryInterface" FILE "raw.json")

public:
    // Formats accepted by name; other raw files are recognised by their content.
    static const QStringList suffixes;

    Capabilities capabilities(QIODevice *device, const QByteArray &format) const override;
    QImageIOHandler *create(QIODevice *device, const QByteArray &format = QByteArray()) const override;
};
