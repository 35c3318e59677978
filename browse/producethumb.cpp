#include "browse/producethumb.h"

#include "browse/thumbpool.h"

#include <QDebug>

ProduceThumb::ProduceThumb(const QString &folder, const QString &thumbFolder, const QSize &box,
                           const QList<JpgInfo> &list, bool autoRotate)
    : thumb_box(box), list_jpginfo(list), autoRotate(autoRotate), current_dir(folder),
      thumb_folder(thumbFolder)
{
}

bool ProduceThumb::exifRotation(const QString &path, int &rotation, bool &hflip, bool &vflip)
{
    return ThumbnailWriter::exifRotation(exifInfo, path, rotation, hflip, vflip);
}

void ProduceThumb::run()
{
    if (!ThumbPool::prepareFolders(current_dir, thumb_folder, tr("Could not create the folder."))) {
        keep_running.store(false, std::memory_order_relaxed);
        return;
    }
    qRegisterMetaType<JpgInfo>("JpgInfo");

    ThumbnailJob job;
    job.folder = current_dir;
    job.thumbFolder = thumb_folder;
    job.box = thumb_box;
    job.autoRotate = autoRotate;
    job.keepMatching = true;
    job.failures = failures;
    const QList<JpgInfo> &list = list_jpginfo;
    ThumbPool::run(list.size(), ThumbPool::threadCount(maxThreads, list.size()), writer, keep_running,
                   [&](int index, ThumbnailWriter &w) {
                       JpgInfo copy = list.at(index);
                       bool exifApplied = false;
                       const ThumbnailWriter::Result result =
                           w.writeThumbnail(copy, job, &exifApplied, &keep_running);
                       if (exifApplied)
                           emit update_EXIFrotation_signal(copy);
                       return result;
                   });
    qDebug() << "ProduceThumb::run() End";
    keep_running.store(false, std::memory_order_relaxed);
}
