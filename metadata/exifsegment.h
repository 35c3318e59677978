#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

// Byte-level operations on the Exif APP1 segment (an APP1 whose data begins with "Exif") of JPEG files.
// They walk the marker segments up to the start of scan and copy everything from there on verbatim;
// the picture is never decoded. A file without SOI, or whose segments in front of the scan are broken,
// is never rewritten. Rewrites are atomic and keep the file's permissions.

// The Exif segment's data after "Exif" (its stored length − 6 bytes, starting with the two NULs) and its
// two length bytes as stored. The file is only read.
bool find_exif_app1(const QString &path, QByteArray &data, char length[2]);
// Puts an Exif segment with this data directly after SOI and leaves out every Exif segment the file had;
// all other bytes follow unchanged and in order. Refuses length bytes that do not match the data.
bool replace_exif_app1(const QString &path, const QByteArray &data, const char length[2]);
// Copies the source's Exif segment into the destination; false when either step fails.
bool copy_exif_app1(const QString &source, const QString &destination);
// Removes every Exif segment (camera and GPS data go with it). True when the file holds none afterwards;
// a file without one is left untouched (*changed tells whether the file was rewritten).
bool delete_exif_app1(const QString &path, bool *changed = nullptr);

// The same on bytes in memory, for the functions above and for tests.
namespace exifsegment {
bool find(const QByteArray &jpeg, QByteArray &data, char length[2]);
bool replace(const QByteArray &jpeg, const QByteArray &data, const char length[2], QByteArray *out);
// *removed counts the Exif segments left out.
bool remove(const QByteArray &jpeg, QByteArray *out, int *removed);
// Sets IFD0's Orientation (tag 0x0112) to 1 in segment data as find() gives it, in the data's own
// byte order; the length stays. False, data unchanged, when no IFD0 can be read; *found tells
// whether the tag was there (data without it is left as it is).
bool setOrientationNormal(QByteArray &data, bool *found = nullptr);
// Makes such data fit the picture it is written with: with `turned` its Orientation becomes 1; with
// `changed` (pixels that are not the source's) the embedded thumbnail (IFD1) is left out and
// PixelXDimension/PixelYDimension become `size`; every other tag stays. `length` receives the
// length bytes for the new data. False when the data cannot be read or no longer fits a segment.
bool carryOver(QByteArray &data, char length[2], bool turned, bool changed, const QSize &size);
// IFD0's Orientation in such data; 0 when there is none or the data is damaged.
int orientation(const QByteArray &data);
} // namespace exifsegment
