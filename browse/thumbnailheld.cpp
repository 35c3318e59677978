/*
 * Keeps images in a hash by thumbnail path, a queue of the same paths for eviction order, and a
 * running byte total. One mutex guards all three, and drop takes an entry out of them together.
 */
#include "browse/thumbnailheld.h"

#include "platform/files.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QQueue>

namespace thumbnailheld {

namespace {

constexpr qint64 MaxHeldBytes = 64LL * 1024 * 1024;

struct Held
{
    QImage image;
    QString picture;
    qint64 size = -1;
    qint64 mtimeMs = 0;
};

QMutex lock;
QHash<QString, Held> held;
QQueue<QString> order; // oldest first
qint64 heldBytes = 0;

// The caller must hold the lock: the mutex is not recursive, so locking again here would deadlock.
void drop(const QString &thumbPath)
{
    const auto it = held.find(thumbPath);
    if (it == held.end())
        return;
    heldBytes -= it->image.sizeInBytes();
    held.erase(it);
    order.removeOne(thumbPath);
}

} // namespace

void keep(const QString &thumbPath, const QString &picturePath, const QImage &image)
{
    if (image.isNull())
        return;
    const platform::FileStat st = platform::fileStat(picturePath);
    QMutexLocker locker(&lock);
    // Replacing starts afresh, so the old bytes are not counted and the path is not queued twice.
    drop(thumbPath);
    // With 60 MiB held and 6 MiB coming, the oldest go until at most 58 MiB remain.
    while (!order.isEmpty() && heldBytes + image.sizeInBytes() > MaxHeldBytes)
        drop(order.head());
    if (image.sizeInBytes() > MaxHeldBytes)
        return;
    held.insert(thumbPath, {image, picturePath, st.size, st.mtimeMs});
    order.enqueue(thumbPath);
    heldBytes += image.sizeInBytes();
}

void forget(const QString &thumbPath)
{
    QMutexLocker locker(&lock);
    drop(thumbPath);
}

QImage find(const QString &thumbPath)
{
    QMutexLocker locker(&lock);
    const auto it = held.constFind(thumbPath);
    if (it == held.constEnd())
        return QImage();
    const platform::FileStat st = platform::fileStat(it->picture);
    // A stale entry stays held, and counted, until replaced, forgotten or evicted.
    if (!st.exists || st.size != it->size || st.mtimeMs != it->mtimeMs)
        return QImage();
    return it->image;
}

bool holds(const QString &thumbPath)
{
    return !find(thumbPath).isNull();
}

} // namespace thumbnailheld
