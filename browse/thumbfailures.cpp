/*
 * Remembers failed pictures by path, each with the size and time stamp taken in add(). contains()
 * compares that stamp with the file's present one, and filterRows() relies on it to thin out a
 * batch. The mutex guards the table, while file access stays outside it.
 */
#include "browse/thumbfailures.h"

#include "browse/thumbnailwriter.h"

#include <QFileInfo>
#include <QMutexLocker>

ThumbFailures::Stamp ThumbFailures::stampOf(const QString &path)
{
    const QFileInfo info(path);
    // A missing file keeps size -1 and a null time, so one that failed while absent still matches
    // until it appears.
    Stamp stamp;
    if (info.exists()) {
        stamp.size = info.size();
        stamp.modified = info.lastModified();
    }
    return stamp;
}

bool ThumbFailures::contains(const QString &path) const
{
    {
        QMutexLocker lock(&mutex);
        if (!failed.contains(path))
            return false;
    }
    // Stat outside the lock; the entry can only be replaced by an equal or newer stamp.
    const Stamp now = stampOf(path);
    QMutexLocker lock(&mutex);
    // Looked up again because clear() may have emptied the table while the lock was released.
    const auto it = failed.constFind(path);
    return it != failed.constEnd() && it->stamp == now;
}

void ThumbFailures::add(const QString &path, const QString &reason)
{
    const Stamp stamp = stampOf(path);
    QMutexLocker lock(&mutex);
    failed.insert(path, Failure{stamp, reason});
}

QString ThumbFailures::reason(const QString &path) const
{
    QMutexLocker lock(&mutex);
    return failed.value(path).reason;
}

void ThumbFailures::clear()
{
    QMutexLocker lock(&mutex);
    failed.clear();
}

int ThumbFailures::size() const
{
    QMutexLocker lock(&mutex);
    return failed.size();
}

QList<int> ThumbFailures::filterRows(const QList<int> &rows, const QList<JpgInfo> &list,
                                     const QString &folder) const
{
    QList<int> kept;
    for (int row : rows) {
        // Must precede list.at(), which needs a valid index: with 3 records, rows 2, 7, 0 go on as
        // 2 and 0.
        if (row < 0 || row >= list.size())
            continue;
        if (contains(ThumbnailWriter::picturePath(folder, list.at(row).filename)))
            continue;
        kept.append(row);
    }
    return kept;
}
