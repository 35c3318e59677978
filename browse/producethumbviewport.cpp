#include "browse/producethumbviewport.h"

#include "browse/thumbpool.h"

#include <QDebug>

ProduceThumbViewport::ProduceThumbViewport(const QList<int> &rows, const QString &folder,
                                           const QString &thumbFolder, const QSize &box,
                                           const QList<JpgInfo> &list, bool autoRotate)
    : rows(rows), current_dir(folder), thumb_folder(thumbFolder), thumb_box(box), list_jpginfo(list),
      autoRotate(autoRotate)
{
}

bool ProduceThumbViewport::exifRotation(const QString &path, int &rotation, bool &hflip, bool &vflip)
{
    return ThumbnailWriter::exifRotation(exifInfo, path, rotation, hflip, vflip);
}

void ProduceThumbViewport::run()
{
    qDebug() << "produceThumb()";
    if (rows.isEmpty() ||
        !ThumbPool::prepareFolders(current_dir, thumb_folder, tr("Could not create the folder."))) {
        keep_running.store(false, std::memory_order_relaxed);
        return;
    }

    ThumbnailJob job;
    job.folder = current_dir;
    job.thumbFolder = thumb_folder;
    job.box = thumb_box;
    job.autoRotate = autoRotate;
    job.keepMatching = true;
    job.failures = failures;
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
            return w.writeThumbnail(copy, job, nullptr, &keep_running);
        },
        [&](int index, ThumbnailWriter::Result result) {
            if (ThumbnailWriter::wasAttempted(result))
                emit thumb_produced(todo.at(index));
        });
    qDebug() << "produceThumbViewport::run() End";
    keep_running.store(false, std::memory_order_relaxed);
}
