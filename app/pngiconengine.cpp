/*
 * Makes icons from PNG files without touching the files until a picture is needed. The engine
 * queues file names; the first call that draws, measures or adds a pixmap goes through icon(),
 * which reads the queue into an inner QIcon that does the work from then on. Pictures from program
 * resources are also shared between engines through the pixmap cache. The file icon provider
 * builds its drive and link icons on first request, keeps them, and falls back to Qt's provider
 * where it has none.
 */
#include "app/pngiconengine.h"

#include "platform/pngread.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QThread>

QImage PngIconEngine::readPng(const QString &fileName)
{
    return pngread::read(fileName);
}

void PngIconEngine::addFile(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    if (fileName.isEmpty())
        return;
    // The queue is walked just once, so a file added after that has to be read now or it would
    // never show.
    if (read)
        addRead(fileName, mode, state);
    else
        files.append({fileName, size, mode, state});
}

namespace {
// The picture of a file for an icon. One of the program's resources is read once: the style makes
// its standard icons anew for each caller (the folder tree's and the grid's folder pictures), and
// each would read the same files again.
QPixmap iconPixmap(const QString &fileName)
{
    // The pixmap cache serves the window's thread only.
    const bool resource =
        fileName.startsWith(QLatin1String(":/")) && qApp && QThread::currentThread() == qApp->thread();
    // The pixmap cache is shared by the whole application; the prefix keeps these entries apart
    // from others using the same path.
    const QString key = QStringLiteral("pngicon:") + fileName;
    QPixmap pixmap;
    if (resource && QPixmapCache::find(key, &pixmap))
        return pixmap;
    const QImage image = PngIconEngine::readPng(fileName);
    // A failed read is not cached, so the next request for the file tries again.
    if (image.isNull())
        return QPixmap();
    pixmap = QPixmap::fromImage(image);
    if (resource)
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}
} // namespace

void PngIconEngine::addRead(const QString &fileName, QIcon::Mode mode, QIcon::State state) const
{
    const QPixmap pixmap = iconPixmap(fileName);
    if (!pixmap.isNull())
        built.addPixmap(pixmap, mode, state);
}

void PngIconEngine::addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state)
{
    // Going through icon() reads the queued files first, so they enter the inner icon before this
    // pixmap, in the order they were added.
    icon().addPixmap(pixmap, mode, state);
}

QIcon &PngIconEngine::icon() const
{
    if (!read) {
        read = true;
        for (const Entry &e : files)
            addRead(e.fileName, e.mode, e.state);
    }
    return built;
}

void PngIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize PngIconEngine::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return icon().actualSize(size, mode, state);
}

QPixmap PngIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return icon().pixmap(size, mode, state);
}

QList<QSize> PngIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) const
{
    return icon().availableSizes(mode, state);
}

QString PngIconEngine::key() const
{
    return QStringLiteral("PngIconEngine");
}

QIconEngine *PngIconEngine::clone() const
{
    auto *copy = new PngIconEngine;
    // The three members belong together: read set without the built icon would lose the queued
    // files. A copy taken before the first read does its own reading later.
    copy->files = files;
    copy->built = built;
    copy->read = read;
    return copy;
}

void PngIconEngine::virtual_hook(int id, void *data)
{
    if (id == QIconEngine::IsNullHook) {
        // Without reading: a file that is there makes an icon, as it does for Qt's engine.
        bool null = true;
        if (read) {
            null = built.isNull();
        } else {
            // Null only if no queued file exists: with one file missing and one present the icon
            // counts as not null. Existence is all that is checked, so an undecodable file changes
            // the answer to null once it has been read.
            for (const Entry &e : qAsConst(files))
                null = null && !QFile::exists(e.fileName);
        }
        *static_cast<bool *>(data) = null;
        return;
    }
    QIconEngine::virtual_hook(id, data);
}

QIconEngine *PngIconEnginePlugin::create(const QString &fileName)
{
    auto *engine = new PngIconEngine;
    // The name is not needed here: QIcon passes it to the new engine's addFile() right after
    // creating it.
    Q_UNUSED(fileName)
    return engine;
}

QIcon PngFileIconProvider::driveIcon() const
{
    if (driveBuilt)
        return drive;
    // Set before the search, so a style without drive pictures is searched once and the null icon
    // is kept as the answer.
    driveBuilt = true;
    {
        QIcon &icon = drive;
        for (const char *size : {"16", "32", "128"}) {
            const QString name = QStringLiteral(":/qt-project.org/styles/commonstyle/images/harddrive-%1.png")
                                     .arg(QLatin1String(size));
            if (QFile::exists(name))
                icon.addFile(name);
        }
    }
    return drive;
}

QIcon PngFileIconProvider::icon(IconType type) const
{
    if (type == Drive && !driveIcon().isNull())
        return driveIcon();
    return QFileIconProvider::icon(type);
}

QIcon PngFileIconProvider::linkIcon(IconType target) const
{
    // A reference to the cached member, so the pixmaps added below stay for later calls. Any
    // target other than Folder shares the file link icon.
    QIcon &icon = target == Folder ? folderLink : fileLink;
    if (!icon.isNull())
        return icon;
    const QIcon plain = QFileIconProvider::icon(target);
    for (int side : {16, 32}) {
        QPixmap pixmap = plain.pixmap(side, side);
        if (pixmap.isNull())
            continue;
        // The painter works in device-independent units: a pixmap 32 pixels wide with a ratio of 2
        // is 16 units wide.
        const QSizeF size = pixmap.size() / pixmap.devicePixelRatio();
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // A small white tile in the lower left corner holding an arrow that turns up and right.
        const QRectF tile(0.5, size.height() / 2, size.width() / 2 - 1, size.height() / 2 - 1);
        painter.setPen(QPen(QColor(60, 60, 60), 1));
        painter.setBrush(Qt::white);
        painter.drawRect(tile);
        // The arrow's unit scales with the tile: at side 16 the tile is 7 wide and u is about
        // 1.17, at side 32 it is 15 wide and u is 2.5.
        const qreal u = tile.width() / 6;
        QPainterPath arrow(QPointF(tile.left() + u, tile.bottom() - u));
        // The control point lies straight above the start and level with the end, so the curve
        // leaves upwards and arrives horizontally, in line with the head.
        arrow.quadTo(QPointF(tile.left() + u, tile.top() + 2 * u),
                     QPointF(tile.right() - 2 * u, tile.top() + 2 * u));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(20, 20, 20), qMax<qreal>(1, u)));
        painter.drawPath(arrow);
        QPolygonF head;
        head << QPointF(tile.right() - u, tile.top() + 2 * u)
             << QPointF(tile.right() - 2.5 * u, tile.top() + u / 2)
             << QPointF(tile.right() - 2.5 * u, tile.top() + 3.5 * u);
        painter.setBrush(QColor(20, 20, 20));
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(head);
        // Painting has to end before the pixmap is shared with the icon, as a pixmap should not be
        // copied while a painter is active on it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon PngFileIconProvider::icon(const QFileInfo &info) const
{
    if (info.isRoot() && !driveIcon().isNull())
        return driveIcon();
    if (info.isSymLink()) {
        // isDir() looks at the link's target, so a link to a folder gets the folder picture; a
        // broken link counts as a file.
        const QIcon link = linkIcon(info.isDir() ? Folder : File);
        if (!link.isNull())
            return link;
    }
    return QFileIconProvider::icon(info);
}

PngFileIconProvider *PngFileIconProvider::instance()
{
    // Never freed: its pixmaps must not outlive the application object.
    static auto *provider = new PngFileIconProvider;
    return provider;
}

// Compiled here rather than in the shared moc unit, so that it sees QT_STATICPLUGIN.
#include "moc_pngiconengine.cpp"
