#include "viewer/imageviewer.h"

#include "metadata/exifinfo.h"
#include "viewer/zoommath.h"

bool ImageViewer::exifRotation(const QString &path, int *rotation, bool *hflip, bool *vflip)
{
    // Only the orientation is needed: read the segments in front of the EXIF block, not the file.
    return zoommath::fromExifOrientation(ExifInfo::read_orientation(path), rotation, hflip, vflip);
}
