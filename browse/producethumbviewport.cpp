/*
 * Turns a batch of list rows into thumbnails: run() moves the batch into a local list, the first
 * callback maps a batch index to its row and record, and the second reports that row.
 */
#include "browse/producethumbviewport.h"

#include "browse/thumbpool.h"
#include "platform/logging.h"

ProduceThumbViewport::ProduceThumbViewport(const QList<int> &rows, const QString &folder,
                                           const QString &thumbFolder, const QSize &box,
                                           const QList<JpgInfo> &list, bool autoRotate)
    : ThumbProducer(folder, thumbFolder, box, list, autoRotate), rows(rows)
{
}

void ProduceThumbViewport::run()
{
    qCDebug(lcBrowse) << "produceThumb()";
    // An empty batch is tested first, so it finishes without calling prepare().
    if (rows.isEmpty() || !prepare(tr("Could not create the folder."))) {
        finish();
        return;
    }

    const ThumbnailJob job = this->job();
    // The callbacks read this fixed copy; with rows emptied, a further run() finds nothing to do.
    const QList<int> todo = rows;
    rows.clear();
    const QList<JpgInfo> &list = list_jpginfo;
    ThumbPool::run(
        todo.size(), ThumbPool::threadCount(maxThreads, todo.size()), writer, keep_running,
        [&](int index, ThumbnailWriter &w) {
            const int row = todo.at(index);
            if (row < 0 || row >= list.size())
                return ThumbnailWriter::Skipped;
            JpgInfo copy = list.at(row);
            if (!take(copy))
                return ThumbnailWriter::Skipped;
            return settle(copy, w.writeThumbnail(copy, job, nullptr, &keep_running));
        },
        [&](int index, ThumbnailWriter::Result result) {
            // index is a place in the batch, not a list row: for rows 12 and 5, index 1 reports
            // row 5.
            if (ThumbnailWriter::wasAttempted(result))
                emit thumb_produced(todo.at(index));
        });
    qCDebug(lcBrowse) << "produceThumbViewport::run() End";
    finish();
}
