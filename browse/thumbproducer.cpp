/*
 * Fills in the per-run data of a thumbnail producer: the constructor copies the caller's settings,
 * prepare() checks the folders before a run, and job() packs those copies into a ThumbnailJob.
 */
#include "browse/thumbproducer.h"

#include "browse/thumbpool.h"

ThumbProducer::ThumbProducer(const QString &folder, const QString &thumbFolder, const QSize &box,
                             const QList<JpgInfo> &list, bool autoRotate)
    : current_dir(folder), thumb_folder(thumbFolder), thumb_box(box), list_jpginfo(list),
      autoRotate(autoRotate)
{
}

bool ThumbProducer::exifRotation(const QString &path, int &rotation, bool &hflip, bool &vflip)
{
    return ThumbnailWriter::exifRotation(exifInfo, path, rotation, hflip, vflip);
}

bool ThumbProducer::prepare(const QString &failureText)
{
    return ThumbPool::prepareFolders(current_dir, thumb_folder, failureText);
}

ThumbnailJob ThumbProducer::job() const
{
    ThumbnailJob job;
    job.folder = current_dir;
    job.thumbFolder = thumb_folder;
    job.box = thumb_box;
    job.autoRotate = autoRotate;
    job.keepMatching = true;
    // Stays null unless setFailures() was called before this job was made.
    job.failures = failures;
    return job;
}
