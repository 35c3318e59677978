#include "browse/thumbnailcache.h"

#include "platform/leftovers.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace thumbnailcache {

bool isThumbnailName(const QString &fileName)
{
    if (fileName.size() != 36 || !fileName.endsWith(QLatin1String(".png")))
        return false;
    for (int i = 0; i < 32; ++i) {
        const QChar c = fileName.at(i);
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

namespace {
QFileInfoList thumbnails(const QString &thumbFolder)
{
    QFileInfoList found;
    const QDir dir(thumbFolder);
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("*.png")}, QDir::Files | QDir::Hidden))
        if (isThumbnailName(info.fileName()))
            found.append(info);
    return found;
}

QDateTime lastUse(const QFileInfo &info)
{
    const QDateTime read = info.lastRead();
    const QDateTime modified = info.lastModified();
    if (!read.isValid())
        return modified;
    if (!modified.isValid())
        return read;
    return qMin(read, modified);
}
} // namespace

int trim(const QString &thumbFolder, qint64 capacityMiB, const QDateTime &now)
{
    // An empty path would be the working folder.
    if (thumbFolder.isEmpty())
        return 0;
    // The temporaries of writes a kill cut short go too.
    int removed = leftovers::sweepThumbnails(thumbFolder);
    qint64 total = 0;
    for (const QFileInfo &info : thumbnails(thumbFolder)) {
        const QDateTime used = lastUse(info);
        if (used.isValid() && used.addDays(4) < now) {
            if (QFile::remove(info.filePath()))
                ++removed;
        } else {
            total += info.size();
        }
    }
    if (capacityMiB * 1048576 < total) {
        for (const QFileInfo &info : thumbnails(thumbFolder))
            if (QFile::remove(info.filePath()))
                ++removed;
    }
    return removed;
}

} // namespace thumbnailcache
