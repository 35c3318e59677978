#include "viewer/imageviewer.h"

#include "viewer/zoommath.h"

#include <QImageIOHandler>

namespace {

// Orientation tag value of the toolkit's reading of the file's EXIF block; 0 when it has none.
int orientationOf(const QString &path)
{
    QImageReader reader(path);
    if (!reader.canRead())
        return 0;
    switch (reader.transformation()) {
    case QImageIOHandler::TransformationNone:
        return 1;
    case QImageIOHandler::TransformationMirror:
        return 2;
    case QImageIOHandler::TransformationRotate180:
        return 3;
    case QImageIOHandler::TransformationFlip:
        return 4;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return 5;
    case QImageIOHandler::TransformationRotate90:
        return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return 7;
    case QImageIOHandler::TransformationRotate270:
        return 8;
    }
    return 0;
}

} // namespace

bool ImageViewer::exifRotation(const QString &path, int *rotation, bool *hflip, bool *vflip)
{
    return zoommath::fromExifOrientation(orientationOf(path), rotation, hflip, vflip);
}
