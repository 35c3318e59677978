/*
 * Finds the Orientation entry of a TIFF block by walking its first directory, then reads or
 * overwrites the value where it lies. Both public functions go through the same lookup, which
 * hands back the value's position and the byte order needed to use it. Nothing is cached, so each
 * call parses the data again.
 */
#include "convert/exiforientation.h"

namespace exiforientation {
namespace {

constexpr int TiffStart = 2; // after the two NULs that follow "Exif"
constexpr quint16 OrientationTag = 0x0112;
constexpr quint16 ShortType = 3;

quint16 get16(const QByteArray &d, int at, bool big)
{
    const quint8 a = quint8(d.at(at));
    const quint8 b = quint8(d.at(at + 1));
    return big ? quint16(a << 8 | b) : quint16(b << 8 | a);
}

quint32 get32(const QByteArray &d, int at, bool big)
{
    // The first two bytes hold the high half only in big-endian data; for 08 00 00 00 in "II"
    // data, hi is 8, lo is 0 and the swapped join gives 8.
    const quint32 hi = get16(d, at, big);
    const quint32 lo = get16(d, at + 2, big);
    return big ? (hi << 16 | lo) : (lo << 16 | hi);
}

// Offset of the Orientation entry's value in the data, -1 when there is none. Every offset read
// from the data is checked against its size.
int valueOffset(const QByteArray &d, bool *big)
{
    const int size = d.size();
    if (size < TiffStart + 8)
        return -1;
    const QByteArray order = d.mid(TiffStart, 2);
    if (order == "MM")
        *big = true;
    else if (order == "II")
        *big = false;
    else
        return -1;
    if (get16(d, TiffStart + 2, *big) != 42)
        return -1;
    // Offsets count from the TIFF header, so 8 means index 10. The 64-bit sum cannot wrap, which
    // makes the size check below reliable and the later cast to int lossless.
    const qint64 ifd = qint64(TiffStart) + get32(d, TiffStart + 4, *big);
    if (ifd + 2 > size)
        return -1;
    const int count = get16(d, int(ifd), *big);
    for (int i = 0; i < count; ++i) {
        const qint64 entry = ifd + 2 + qint64(i) * 12;
        if (entry + 12 > size)
            return -1;
        if (get16(d, int(entry), *big) != OrientationTag)
            continue;
        if (get16(d, int(entry) + 2, *big) != ShortType || get32(d, int(entry) + 4, *big) != 1)
            return -1;
        return int(entry) + 8;
    }
    return -1;
}

} // namespace

int orientation(const QByteArray &exifData)
{
    bool big = false;
    const int at = valueOffset(exifData, &big);
    return at < 0 ? 0 : get16(exifData, at, big);
}

bool resetOrientation(QByteArray &exifData)
{
    bool big = false;
    const int at = valueOffset(exifData, &big);
    if (at < 0)
        return false;
    exifData[at] = big ? char(0) : char(1);
    exifData[at + 1] = big ? char(1) : char(0);
    return true;
}

} // namespace exiforientation
