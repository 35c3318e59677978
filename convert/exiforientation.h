#pragma once

#include <QByteArray>

namespace exiforientation {

// The Orientation (tag 0x0112 of IFD0) held in an Exif segment's data after "Exif" (the two NULs,
// then the TIFF block); 0 when there is none or the data is damaged.
int orientation(const QByteArray &exifData);

// Sets that Orientation to 1 (upright) in place; the size of the data stays. False when the data
// holds no readable Orientation entry (nothing changes then).
bool resetOrientation(QByteArray &exifData);

} // namespace exiforientation
