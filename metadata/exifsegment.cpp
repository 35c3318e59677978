#include "metadata/exifsegment.h"

#include "metadata/jpegsegmentwalker.h"
#include "platform/logging.h"

#include <QtDebug>

#include <cstring>

namespace {

bool isExifApp1(const QByteArray &jpeg, const JpegSegmentWalker &walk)
{
    return walk.marker == 0xE1 && walk.dataLength >= 4 &&
           std::memcmp(jpeg.constData() + walk.dataStart, "Exif", 4) == 0;
}

qint64 segmentEnd(const JpegSegmentWalker &walk)
{
    return walk.dataLength < 0 ? walk.dataStart : walk.dataStart + walk.dataLength;
}

// Copies the file minus its Exif segments after `prefix`; false when the segments are broken.
bool rebuildWithout(const QByteArray &jpeg, const QByteArray &prefix, QByteArray *out, int *removed)
{
    *removed = 0;
    if (!JpegSegmentWalker::hasSoi(jpeg.constData(), jpeg.size()))
        return false;
    QByteArray result;
    result.reserve(jpeg.size() + prefix.size());
    result.append(jpeg.constData(), 2);
    result.append(prefix);
    JpegSegmentWalker walk(jpeg.constData(), jpeg.size());
    JpegSegmentWalker::Step step;
    while ((step = walk.next()) == JpegSegmentWalker::Segment) {
        if (isExifApp1(jpeg, walk)) {
            ++*removed;
            continue;
        }
        result.append(jpeg.constData() + walk.start, int(segmentEnd(walk) - walk.start));
    }
    if (step == JpegSegmentWalker::Broken) {
        qCDebug(lcMetadata) << "exif segment: broken segment at" << walk.rest();
        return false;
    }
    result.append(jpeg.constData() + walk.rest(), int(jpeg.size() - walk.rest()));
    *out = result;
    return true;
}

} // namespace

namespace exifsegment {

bool find(const QByteArray &jpeg, QByteArray &data, char length[2])
{
    if (!JpegSegmentWalker::hasSoi(jpeg.constData(), jpeg.size()))
        return false;
    JpegSegmentWalker walk(jpeg.constData(), jpeg.size());
    while (walk.next() == JpegSegmentWalker::Segment) {
        if (!isExifApp1(jpeg, walk))
            continue;
        length[0] = jpeg.at(int(walk.dataStart - 2));
        length[1] = jpeg.at(int(walk.dataStart - 1));
        data = jpeg.mid(int(walk.dataStart + 4), int(walk.dataLength - 4));
        return true;
    }
    return false;
}

bool replace(const QByteArray &jpeg, const QByteArray &data, const char length[2], QByteArray *out)
{
    // A length that does not match its data would corrupt every segment after it.
    const qint64 stored = (qint64(uchar(length[0])) << 8) | uchar(length[1]);
    if (stored != qint64(data.size()) + 6) {
        qCDebug(lcMetadata) << "replace_exif_app1: length" << stored << "does not match data of"
                            << data.size();
        return false;
    }
    QByteArray segment("\xFF\xE1", 2);
    segment.append(length, 2);
    segment.append("Exif", 4);
    segment.append(data);
    int removed = 0;
    return rebuildWithout(jpeg, segment, out, &removed);
}

namespace {

// Where IFD0's Orientation value lies in segment data as find() gives it (two NULs, then the TIFF
// header). -1 with *readable false when no IFD0 can be read or the entry is damaged; -1 with
// *readable true when IFD0 has no Orientation. Every offset read is checked against the data.
qint64 orientationValueAt(const QByteArray &data, bool *little, bool *readable)
{
    *readable = false;
    const int base = 2;
    if (data.size() < base + 8)
        return -1;
    const auto *d = reinterpret_cast<const uchar *>(data.constData());
    *little = d[base] == 'I' && d[base + 1] == 'I';
    if (!*little && !(d[base] == 'M' && d[base + 1] == 'M'))
        return -1;
    const bool le = *little;
    auto u16 = [&](qint64 at) -> quint32 {
        return le ? quint32(d[at] | (d[at + 1] << 8)) : quint32((d[at] << 8) | d[at + 1]);
    };
    auto u32 = [&](qint64 at) -> quint64 {
        return le ? (quint64(u16(at)) | (quint64(u16(at + 2)) << 16))
                  : ((quint64(u16(at)) << 16) | quint64(u16(at + 2)));
    };
    if (u16(base + 2) != 42)
        return -1;
    const qint64 ifd = base + qint64(u32(base + 4));
    if (ifd + 2 > data.size())
        return -1;
    const quint32 count = u16(ifd);
    for (quint32 i = 0; i < count; ++i) {
        const qint64 entry = ifd + 2 + qint64(i) * 12;
        if (entry + 12 > data.size())
            return -1;
        if (u16(entry) != 0x0112)
            continue;
        // SHORT, one value, kept in the entry itself.
        if (u16(entry + 2) != 3 || u32(entry + 4) != 1)
            return -1;
        *readable = true;
        return entry + 8;
    }
    *readable = true;
    return -1;
}

} // namespace

int orientation(const QByteArray &data)
{
    bool little = false, readable = false;
    const qint64 at = orientationValueAt(data, &little, &readable);
    if (at < 0)
        return 0;
    const auto *d = reinterpret_cast<const uchar *>(data.constData());
    return little ? d[at] | (d[at + 1] << 8) : (d[at] << 8) | d[at + 1];
}

bool setOrientationNormal(QByteArray &data, bool *found)
{
    bool little = false, readable = false;
    const qint64 at = orientationValueAt(data, &little, &readable);
    if (found)
        *found = at >= 0;
    if (at < 0)
        return readable;
    data[int(at)] = char(little ? 1 : 0);
    data[int(at + 1)] = char(little ? 0 : 1);
    return true;
}

bool remove(const QByteArray &jpeg, QByteArray *out, int *removed)
{
    return rebuildWithout(jpeg, QByteArray(), out, removed);
}

} // namespace exifsegment

bool find_exif_app1(const QString &path, QByteArray &data, char length[2])
{
    QByteArray jpeg;
    return jpegfile::read_file(path, &jpeg) && exifsegment::find(jpeg, data, length);
}

bool replace_exif_app1(const QString &path, const QByteArray &data, const char length[2])
{
    QByteArray jpeg, out;
    if (!jpegfile::read_file(path, &jpeg) || !exifsegment::replace(jpeg, data, length, &out))
        return false;
    return jpegfile::rewrite_file(path, out);
}

bool copy_exif_app1(const QString &source, const QString &destination)
{
    QByteArray data;
    char length[2];
    return find_exif_app1(source, data, length) && replace_exif_app1(destination, data, length);
}

bool delete_exif_app1(const QString &path, bool *changed)
{
    if (changed)
        *changed = false;
    QByteArray jpeg, out;
    int removed = 0;
    if (!jpegfile::read_file(path, &jpeg) || !exifsegment::remove(jpeg, &out, &removed))
        return false;
    if (removed == 0)
        return true;
    if (!jpegfile::rewrite_file(path, out))
        return false;
    if (changed)
        *changed = true;
    return true;
}
