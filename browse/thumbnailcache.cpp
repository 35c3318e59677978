#include "browse/thumbnailcache.h"

#include "platform/leftovers.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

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
    struct Kept
    {
        QFileInfo info;
        QDateTime used;
    };
    QList<Kept> kept;
    qint64 total = 0;
    for (const QFileInfo &info : thumbnails(thumbFolder)) {
        const QDateTime used = lastUse(info);
        if (used.isValid() && used.addDays(4) < now) {
            if (QFile::remove(info.filePath()))
                ++removed;
        } else {
            kept.append({info, used});
            total += info.size();
        }
    }
    // Over capacity, the least recently used go first, so that what the user looks at most keeps
    // its thumbnails; an unknown time counts as the oldest.
    std::stable_sort(kept.begin(), kept.end(), [](const Kept &a, const Kept &b) {
        if (a.used.isValid() != b.used.isValid())
            return !a.used.isValid();
        if (a.used != b.used)
            return a.used < b.used;
        return a.info.fileName() < b.info.fileName();
    });
    const qint64 capacity = capacityMiB * 1048576;
    for (const Kept &k : qAsConst(kept)) {
        if (total <= capacity)
            break;
        // A file that cannot be removed still takes its room; the next one goes too.
        if (QFile::remove(k.info.filePath()))
            ++removed;
        total -= k.info.size();
    }
    return removed;
}

} // namespace thumbnailcache
