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
