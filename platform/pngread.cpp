#include "platform/pngread.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmapCache>

namespace pngread {

void useBuiltInReader(QImageReader &reader)
{
    reader.setFormat("png");
    reader.setAutoDetectImageFormat(false);
}

QImage read(const QString &fileName)
{
    QImageReader reader(fileName);
    useBuiltInReader(reader);
    QImage image = reader.read();
    if (image.isNull()) {
        QImageReader any(fileName);
        any.setDecideFormatFromContent(true);
        image = any.read();
    }
    return image;
}

QPixmap cachedPixmap(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return QPixmap();
    // Milliseconds: a file rewritten within the same second is read again.
    const QString key = QStringLiteral("pngread:%1:%2:%3")
                            .arg(info.absoluteFilePath())
                            .arg(info.lastModified().toMSecsSinceEpoch())
                            .arg(info.size());
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = QPixmap::fromImage(read(fileName));
    if (!pixmap.isNull())
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace pngread
