#pragma once

#include <QImage>
#include <QString>

// Thumbnails made but not stored (a full or read-only data folder), kept in memory so that the
// grid shows them all the same. Keyed by the thumbnail file's path; one is given out only while
// its picture keeps the size and time it had when it was made. Shared by the producer threads
// and the grid, hence locked; the oldest go first beyond a few tens of megabytes.
namespace thumbnailheld {

void keep(const QString &thumbPath, const QString &picturePath, const QImage &image);
// The stored file is the thumbnail now.
void forget(const QString &thumbPath);
// Null when none is held for the path or its picture changed since.
QImage find(const QString &thumbPath);
bool holds(const QString &thumbPath);

} // namespace thumbnailheld
