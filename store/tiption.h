#pragma once

#include <QColor>
#include <QFont>
#include <QMetaType>
#include <QPoint>
#include <QString>

class QDataStream;

// One caption of a picture: a text drawn over it with a rich-text detail and a web link.
class Tiption
{
public:
    Tiption() = default;
    Tiption(const QString &caption, const QString &textt, const QString &link, const QPoint &pos,
            const QFont &font, const QColor &color, quint8 alpha, qint16 reserved16 = 0);

    QString caption;
    QString textt; // HTML
    QString link;
    QPoint pos; // in the stored picture, before rotation and flips
    QFont font;
    QColor color;
    quint8 alpha = 255;
    qint16 reserved16 = 0; // carried along, never interpreted

    // How a caption's font is read from a stream: Qt's own reader. Only a fuzz target puts a
    // cheaper one here (one that leaves a plain font), set before any reading starts.
    using FontReader = void (*)(QDataStream &in, QFont &font);
    static FontReader fontReader;
};

Q_DECLARE_METATYPE(Tiption)

QDataStream &operator<<(QDataStream &out, const Tiption &t);
QDataStream &operator>>(QDataStream &in, Tiption &t);
