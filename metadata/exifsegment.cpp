/*
 * Finds, replaces, removes and edits the Exif segment of a JPEG held in memory; the path-based
 * functions at the end read a file, call these and write the result back. Segment data travels
 * without its marker, length bytes and "Exif", so it starts with two NULs and its TIFF header lies
 * at index 2. The JPEG side copies whole segments, while the TIFF side patches values in place or
 * cuts bytes off the end, so the offsets stored in the block stay valid. A cut changes the length,
 * which is why carryOver() computes the length bytes last.
 */
#include "metadata/exifsegment.h"

#include "metadata/jpegsegmentwalker.h"
#include "platform/logging.h"

#include <QSize>
#include <QtDebug>

#include <QList>
#include <QPair>

#include <algorithm>
#include <cstring>

namespace {

bool isExifApp1(const QByteArray &jpeg, const JpegSegmentWalker &walk)
{
    // The length test comes before memcmp so that a short segment is not read past its data. APP1
    // can also carry other payloads, such as XMP; those fail the comparison and are kept.
    return walk.marker == 0xE1 && walk.dataLength >= 4 &&
           std::memcmp(jpeg.constData() + walk.dataStart, "Exif", 4) == 0;
}

qint64 segmentEnd(const JpegSegmentWalker &walk)
{
    // With a negative dataLength there is no data to count, so the segment ends at dataStart and
    // the copy covers just the bytes from walk.start up to there.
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
    // The two SOI bytes go first, so that a new segment in `prefix` lands directly behind them and
    // ahead of everything the walk copies.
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
    // Giving up here happens before *out is assigned, so the caller's buffer keeps its old
    // content. *removed may already have counted segments by then and means something only with a
    // true result.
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
    // The first Exif segment wins and ends the walk, so segments behind it are not examined.
    // Without a match `data` and `length` stay as the caller passed them.
    while (walk.next() == JpegSegmentWalker::Segment) {
        if (!isExifApp1(jpeg, walk))
            continue;
        // The length bytes sit directly in front of the data and count themselves. A stored 00 6A
        // is 106: two length bytes, the four of "Exif" and 100 bytes that go into `data`.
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
    // The 6 is the two length bytes plus "Exif", so 100 bytes of data need a stored length of 106.
    // Two bytes hold at most 65535, so data above 65529 bytes is refused here too.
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
    // Skips the two NULs. TIFF offsets count from the header behind them, so `base` is added to
    // each: with offset 8, IFD0 lies at index 10, its first entry at 12 and that entry's value at
    // 20.
    const int base = 2;
    if (data.size() < base + 8)
        return -1;
    const auto *d = reinterpret_cast<const uchar *>(data.constData());
    *little = d[base] == 'I' && d[base + 1] == 'I';
    if (!*little && !(d[base] == 'M' && d[base + 1] == 'M'))
        return -1;
    const bool le = *little;
    // These readers do no bounds check of their own; each call below comes after a size test that
    // covers its bytes. Keep that order when adding reads.
    auto u16 = [&](qint64 at) -> quint32 {
        return le ? quint32(d[at] | (d[at + 1] << 8)) : quint32((d[at] << 8) | d[at + 1]);
    };
    auto u32 = [&](qint64 at) -> quint64 {
        return le ? (quint64(u16(at)) | (quint64(u16(at + 2)) << 16))
                  : ((quint64(u16(at)) << 16) | quint64(u16(at + 2)));
    };
    if (u16(base + 2) != 42)
        return -1;
    // Computed in 64 bits, because a 32-bit offset from the data could overflow an int and slip
    // past the comparison that follows.
    const qint64 ifd = base + qint64(u32(base + 4));
    if (ifd + 2 > data.size())
        return -1;
    const quint32 count = u16(ifd);
    for (quint32 i = 0; i < count; ++i) {
        const qint64 entry = ifd + 2 + qint64(i) * 12;
        // The count comes from the data and may promise more entries than there are. Running off
        // the end leaves *readable false, unlike a full search without a match.
        if (entry + 12 > data.size())
            return -1;
        if (u16(entry) != 0x0112)
            continue;
        // SHORT, one value, kept in the entry itself.
        if (u16(entry + 2) != 3 || u32(entry + 4) != 1)
            return -1;
        *readable = true;
        // An entry has 12 bytes: tag (2), type (2), count (4) and value (4), so the value starts 8
        // bytes in.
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
    // The value is put together in the block's own byte order: 06 00 in little-endian data and 00
    // 06 in big-endian data both give 6.
    return little ? d[at] | (d[at + 1] << 8) : (d[at] << 8) | d[at + 1];
}

bool setOrientationNormal(QByteArray &data, bool *found)
{
    bool little = false, readable = false;
    const qint64 at = orientationValueAt(data, &little, &readable);
    if (found)
        *found = at >= 0;
    // An intact IFD0 without the tag counts as success with nothing to change; unreadable data
    // gives false.
    if (at < 0)
        return readable;
    // The value 1 takes two bytes, 01 00 in little-endian and 00 01 in big-endian data.
    data[int(at)] = char(little ? 1 : 0);
    data[int(at + 1)] = char(little ? 0 : 1);
    return true;
}

namespace {

// The TIFF block of segment data as find() gives it, read with every offset checked.
class TiffView
{
public:
    // `valid` stays false when the data is too short or the header does not match. Callers test it
    // before reading, since u16() and u32() check no bounds.
    explicit TiffView(QByteArray &data) : d(data)
    {
        if (d.size() < base + 8)
            return;
        le = d.at(base) == 'I' && d.at(base + 1) == 'I';
        if (!le && !(d.at(base) == 'M' && d.at(base + 1) == 'M'))
            return;
        valid = u16(base + 2) == 42;
    }

    bool valid = false;
    static constexpr qint64 base = 2;

    bool has(qint64 at, qint64 n) const { return at >= 0 && n >= 0 && at + n <= d.size(); }
    quint32 u16(qint64 at) const
    {
        const auto *p = reinterpret_cast<const uchar *>(d.constData()) + at;
        return le ? quint32(p[0] | (p[1] << 8)) : quint32((p[0] << 8) | p[1]);
    }
    quint32 u32(qint64 at) const
    {
        return le ? u16(at) | (u16(at + 2) << 16) : (u16(at) << 16) | u16(at + 2);
    }
    void put16(qint64 at, quint32 v)
    {
        // The low byte goes first in little-endian data and last in big-endian data: 0x0102 is
        // stored as 02 01 or 01 02. put32() orders its two halves by the same rule.
        d[int(at + (le ? 0 : 1))] = char(v & 0xff);
        d[int(at + (le ? 1 : 0))] = char((v >> 8) & 0xff);
    }
    void put32(qint64 at, quint32 v)
    {
        put16(at + (le ? 0 : 2), v & 0xffff);
        put16(at + (le ? 2 : 0), v >> 16);
    }

    // Where the directory at this TIFF offset lies; -1 when it does not fit the data.
    qint64 ifdAt(quint32 offset) const
    {
        // Requires the count, all entries and the 4-byte link behind them to fit, so callers may
        // read any entry or the link of an accepted directory unchecked. With 11 entries that is 2
        // + 132 + 4 = 138 bytes. Offset 0 means there is no directory.
        const qint64 at = base + qint64(offset);
        if (offset == 0 || !has(at, 2) || !has(at, 2 + 12 * qint64(u16(at)) + 4))
            return -1;
        return at;
    }
    // Bytes taken by one value of a TIFF type. One-byte types and unknown codes share the default.
    static qint64 typeSize(quint32 type)
    {
        switch (type) {
        case 3:
        case 8:
            return 2;
        case 4:
        case 9:
        case 11:
        case 13:
            return 4;
        case 5:
        case 10:
        case 12:
            return 8;
        default:
            return 1;
        }
    }
    // The bytes a directory and the values it keeps outside its entries take, as [start, end) ranges;
    // sub-directories named by `children` are followed.
    void collect(qint64 ifd, QList<QPair<qint64, qint64>> *ranges, const QList<quint32> &children,
                 int depth = 0) const
    {
        // The depth limit ends the recursion when a damaged block has a sub-directory pointing
        // back at one of its parents.
        if (ifd < 0 || depth > 3)
            return;
        const quint32 count = u16(ifd);
        ranges->append({ifd, ifd + 2 + 12 * qint64(count) + 4});
        for (quint32 i = 0; i < count; ++i) {
            const qint64 e = ifd + 2 + 12 * qint64(i);
            const qint64 size = typeSize(u16(e + 2)) * qint64(u32(e + 4));
            // Values of up to 4 bytes sit inside the entry and need no range of their own. Two
            // SHORTs (4 bytes) stay inside; three (6 bytes) lie at the offset the entry holds. A
            // range that does not fit the data is left out.
            if (size > 4 && has(base + qint64(u32(e + 8)), size))
                ranges->append({base + qint64(u32(e + 8)), base + qint64(u32(e + 8)) + size});
            if (children.contains(u16(e)))
                collect(ifdAt(u32(e + 8)), ranges, children, depth + 1);
        }
    }
    // The entry of `tag` in a directory; -1 when it has none.
    qint64 entry(qint64 ifd, quint32 tag) const
    {
        // Accepting -1 lets callers pass on the result of a failed ifdAt() without testing it
        // first.
        if (ifd < 0)
            return -1;
        for (quint32 i = 0, n = u16(ifd); i < n; ++i)
            if (u16(ifd + 2 + 12 * qint64(i)) == tag)
                return ifd + 2 + 12 * qint64(i);
        return -1;
    }

private:
    QByteArray &d;
    bool le = false;
};

// Leaves out IFD1, the embedded thumbnail: IFD0's link to it becomes 0, and its bytes go when
// nothing else lies behind them.
void dropThumbnail(QByteArray &data)
{
    // The view refers to `data` and does not copy it, so put32() below changes the caller's bytes
    // directly.
    TiffView t(data);
    const qint64 ifd0 = t.valid ? t.ifdAt(t.u32(TiffView::base + 4)) : -1;
    if (ifd0 < 0)
        return;
    const qint64 link = ifd0 + 2 + 12 * qint64(t.u16(ifd0));
    // IFD1 has to be located before the link is overwritten. The link becomes 0 even when its
    // target does not fit the data; only the cut is skipped then.
    const qint64 ifd1 = t.ifdAt(t.u32(link));
    t.put32(link, 0);
    if (ifd1 < 0)
        return;
    QList<QPair<qint64, qint64>> kept, thumb;
    // The NULs and the TIFF header count as kept, so the cut can't reach into them.
    kept.append({0, TiffView::base + 8});
    t.collect(ifd0, &kept, {0x8769, 0x8825, 0xA005});
    t.collect(ifd1, &thumb, {});
    // These two entries give the thumbnail picture's start and length. The picture lies outside
    // the directory, so collect() does not find it and its range is added by hand.
    const qint64 at = t.entry(ifd1, 0x0201), length = t.entry(ifd1, 0x0202);
    if (at >= 0 && length >= 0) {
        const qint64 start = TiffView::base + qint64(t.u32(at + 8));
        if (t.has(start, t.u32(length + 8)))
            thumb.append({start, start + t.u32(length + 8)});
    }
    // Cutting is allowed only if every kept range ends before the first thumbnail byte. With kept
    // data up to 400 and the thumbnail from 420, the data is cut to 420 bytes; if kept data
    // reached 500, all bytes would stay and only the link would be gone.
    qint64 keptEnd = 0, thumbStart = data.size();
    for (const auto &r : kept)
        keptEnd = std::max(keptEnd, r.second);
    for (const auto &r : thumb)
        thumbStart = std::min(thumbStart, r.first);
    if (keptEnd <= thumbStart)
        data.truncate(int(thumbStart));
}

// PixelXDimension and PixelYDimension of the Exif directory, where it has them.
void setPixelSize(QByteArray &data, const QSize &size)
{
    TiffView t(data);
    const qint64 ifd0 = t.valid ? t.ifdAt(t.u32(TiffView::base + 4)) : -1;
    // A missing step gives -1, which entry() passes along, so without an Exif directory the loop
    // below finds nothing and changes nothing.
    const qint64 pointer = t.entry(ifd0, 0x8769);
    const qint64 exif = pointer < 0 ? -1 : t.ifdAt(t.u32(pointer + 8));
    const quint32 values[2] = {quint32(size.width()), quint32(size.height())};
    for (int i = 0; i < 2; ++i) {
        const qint64 e = t.entry(exif, 0xA002 + quint32(i));
        // Only existing entries with a single value of type 3 (SHORT) or 4 (LONG) are changed;
        // none is added, since that would shift the offsets behind it.
        if (e < 0 || t.u32(e + 4) != 1 || (t.u16(e + 2) != 3 && t.u16(e + 2) != 4))
            continue;
        // A SHORT holds up to 65535 and fills the first half of the value field. A larger value,
        // such as 70000, turns the entry into a LONG, which still fits the same four bytes, so
        // nothing moves.
        if (t.u16(e + 2) == 3 && values[i] <= 0xffff) {
            t.put16(e + 8, values[i]);
            t.put16(e + 10, 0);
        } else {
            t.put16(e + 2, 4);
            t.put32(e + 8, values[i]);
        }
    }
}

} // namespace

bool carryOver(QByteArray &data, char length[2], bool turned, bool changed, const QSize &size)
{
    if (turned)
        setOrientationNormal(data);
    if (changed) {
        dropThumbnail(data);
        setPixelSize(data, size);
    }
    // Taken after the edits, because dropThumbnail() may have shortened the data. 1000 bytes give
    // 1006, stored as 03 EE.
    const int stored = data.size() + 6;
    if (stored > 0xffff)
        return false;
    length[0] = char(stored >> 8);
    length[1] = char(stored & 0xff);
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
    // The file is written only after the whole result has been built in memory, so a refused
    // length or a broken segment leaves it untouched.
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
    // Nothing was left out, so rewriting would only replace the file with the same bytes.
    if (removed == 0)
        return true;
    if (!jpegfile::rewrite_file(path, out))
        return false;
    if (changed)
        *changed = true;
    return true;
}
