#pragma once

#include <QFileIconProvider>
#include <QIcon>
#include <QIconEngine>
#include <QIconEnginePlugin>
#include <QList>
#include <QString>

// Icons made from PNG files (ours and the style's standard icons) are read when first drawn, and
// read as PNG without asking every image plugin whether it knows the file: Qt's own engine does
// that for each file as the icon is made, which loads all image plugins before the first window.
class PngIconEngine : public QIconEngine
{
public:
    PngIconEngine() = default;

    void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override;
    QString key() const override;
    QIconEngine *clone() const override;
    void virtual_hook(int id, void *data) override;

    // The picture of a PNG file: read as PNG first, then as whatever its content is.
    static QImage readPng(const QString &fileName);

private:
    struct Entry
    {
        QString fileName;
        QSize size;
        QIcon::Mode mode;
        QIcon::State state;
    };
    // Qt's pixmap engine, filled from the files on first use.
    QIcon &icon() const;
    // Reads one file into that engine; an unreadable file adds nothing.
    void addRead(const QString &fileName, QIcon::Mode mode, QIcon::State state) const;

    QList<Entry> files;
    mutable QIcon built;
    mutable bool read = false;
};

class PngIconEnginePlugin : public QIconEnginePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QIconEngineFactoryInterface" FILE "pngicon.json")

public:
    QIconEngine *create(const QString &fileName = QString()) override;
};

// The folder tree's icons. The style has no icon files for a drive or a link and reads those
// pictures as any file, through every image plugin; here the drive is made from the style's own
// drive pictures, and a link is the folder or file icon with a link arrow drawn on it.
class PngFileIconProvider : public QFileIconProvider
{
public:
    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo &info) const override;

    // One for the whole program; it outlives every model it serves.
    static PngFileIconProvider *instance();

private:
    QIcon driveIcon() const;
    QIcon linkIcon(IconType target) const;
    mutable QIcon drive;
    mutable QIcon folderLink, fileLink;
    mutable bool driveBuilt = false;
};
