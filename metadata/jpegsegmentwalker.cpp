/*
 * Steps through the marker segments of a JPEG file in memory and supplies the whole-file read and
 * write that go with it. Each next() describes one segment in the public fields and moves the
 * position past it; when the walk stops, the position stays at what stopped it, so the caller can
 * copy from rest() without loss. The walk takes the first two bytes to be SOI without looking, so
 * hasSoi() is to be asked first.
 */
#include "metadata/jpegsegmentwalker.h"

#include "platform/logging.h"
#include "platform/savefile.h"
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

// Null data counts as size 0, so next() ends at once and reads nothing.
JpegSegmentWalker::JpegSegmentWalker(const char *data, qint64 size)
    : m_data(reinterpret_cast<const uchar *>(data)), m_size(data ? size : 0)
{
}

bool JpegSegmentWalker::hasSoi(const char *data, qint64 size)
{
    return data && size >= 2 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xD8;
}

// EOI has no length field either, but next() ends the walk on it before asking here.
bool JpegSegmentWalker::isStandalone(quint8 marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

JpegSegmentWalker::Step JpegSegmentWalker::stop(Step step, bool truncated)
{
    m_truncated = truncated;
    m_done = true;
    return step;
}

bool JpegSegmentWalker::resync()
{
    if (m_pos >= m_size || m_data[m_pos] == 0xFF)
        return false;
    // The bound leaves room for the byte after FF, which decides whether this is a marker.
    for (qint64 p = m_pos + 1; p + 1 < m_size; ++p) {
        // FF 00 is a stuffed byte, not a marker.
        if (m_data[p] == 0xFF && m_data[p + 1] != 0x00) {
            m_pos = p;
            m_done = false;
            m_truncated = false;
            return true;
        }
    }
    return false;
}

JpegSegmentWalker::Step JpegSegmentWalker::next()
{
    if (m_done)
        return End;
    if (m_pos >= m_size)
        return stop(End, true);
    // Cleared for each step, so a marker without a length field does not keep the previous
    // segment's value.
    dataLength = -1;
    if (m_data[m_pos] != 0xFF)
        return stop(Broken);
    // Any number of FF bytes may precede a marker. For FF FF E0 at offset 2, start is 2, markerPos
    // 3 and p 4.
    qint64 p = m_pos;
    while (p < m_size && m_data[p] == 0xFF)
        ++p;
    if (p >= m_size)
        return stop(End, true); // only fill bytes left
    start = m_pos;
    markerPos = p - 1;
    marker = m_data[p];
    dataStart = p + 1;
    if (marker == 0x00)
        return stop(Broken);
    if (marker == 0xD9)
        return stop(End);
    if (isStandalone(marker)) {
        m_pos = p + 1;
        return Segment;
    }
    // The marker at p and its two length bytes must all lie within the data.
    if (p + 3 > m_size)
        return stop(Broken, true);
    // Big-endian and counting its own two bytes: 00 10 is 16, which leaves 14 bytes of payload.
    const qint64 length = (qint64(m_data[p + 1]) << 8) | m_data[p + 2];
    dataStart = p + 3;
    if (length < 2)
        return stop(Broken);
    dataLength = length - 2;
    if (dataStart + dataLength > m_size)
        return stop(Broken, true);
    m_pos = dataStart + dataLength;
    // This segment is still returned; the next call gives End.
    if (marker == 0xDA)
        m_done = true; // the entropy-coded data follows
    return Segment;
}

namespace jpegfile {

bool read_file(const QString &path, QByteArray *bytes)
{
    bytes->clear();
    // Only regular files: a device or a pipe named like a picture must not block a worker.
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    *bytes = file.read(size);
    // A short read counts as a failure, and the partial bytes are dropped.
    if (bytes->size() != size) {
        bytes->clear();
        return false;
    }
    return true;
}

bool rewrite_file(const QString &path, const QByteArray &bytes)
{
    // A rename would replace even a write-protected file; honour the protection (also for root).
    if (QFileInfo::exists(path) && !(QFile::permissions(path) & QFile::WriteOwner)) {
        qCDebug(lcMetadata) << "rewrite_file: write-protected" << path;
        return false;
    }
    return platform::saveFile(path, bytes);
}

} // namespace jpegfile
