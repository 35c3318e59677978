/*
 * Feeds each index of the record list to ThumbPool::run() with two callbacks: the first takes a
 * record and writes its thumbnail, the second announces the row. A failed prepare() skips the
 * pool, but both ways out of run() end in finish().
 */
#include "browse/producethumb.h"

#include "browse/thumbpool.h"
#include "platform/logging.h"

ProduceThumb::ProduceThumb(const QString &folder, const QString &thumbFolder, const QSize &box,
                           const QList<JpgInfo> &list, bool autoRotate)
    : ThumbProducer(folder, thumbFolder, box, list, autoRotate)
{
}

void ProduceThumb::run()
{
    if (!prepare(tr("Could not create the folder."))) {
        finish();
        return;
    }
    // Lets a queued connection carry the JpgInfo of update_EXIFrotation_signal to another thread.
    qRegisterMetaType<JpgInfo>("JpgInfo");

    const ThumbnailJob job = this->job();
    const QList<JpgInfo> &list = list_jpginfo;
    ThumbPool::run(
        list.size(), ThumbPool::threadCount(maxThreads, list.size()), writer, keep_running,
        [&](int index, ThumbnailWriter &w) {
            // Worked on as a copy, so the run's own list keeps its record when the EXIF
            // orientation changes.
            JpgInfo copy = list.at(index);
            if (!take(copy))
                return ThumbnailWriter::Skipped;
            bool exifApplied = false;
            const ThumbnailWriter::Result result =
                settle(copy, w.writeThumbnail(copy, job, &exifApplied, &keep_running));
            if (exifApplied)
                emit update_EXIFrotation_signal(copy);
            return result;
        },
        [&](int index, ThumbnailWriter::Result result) {
            // A folder's cell is drawn from its icon, not from a file made here.
            if (ThumbnailWriter::wasAttempted(result) && !list.at(index).isFolder())
                emit thumb_produced(index);
        });
    qCDebug(lcBrowse) << "ProduceThumb::run() End";
    finish();
}
