#pragma once

#include <QByteArray>
#include <QString>

// Walks the marker segments of a JPEG file held in memory, from just after SOI up to the start of
// scan. Every position is checked against the size in 64 bits, so no stored length can wrap a check.
// The walk ends at SOS (after its header), at EOI, or where the bytes run out; what follows, the
// compressed picture data above all, is left to the caller to copy verbatim from rest().
class JpegSegmentWalker
{
public:
    enum Step {
        Segment, // a well-formed segment: marker, start, dataStart and dataLength describe it
        End,     // nothing more to walk; the remainder starts at rest()
        Broken   // a length below 2, a segment running past the data, or stray bytes at rest()
    };

    JpegSegmentWalker(const char *data, qint64 size);

    Step next();

    // After Broken on stray bytes (no FF at rest()): moves to the next FF that starts a marker,
    // as a byte scan would, and lets the walk go on. False when no marker follows.
    bool resync();

    // The unwalked remainder after End or Broken; during the walk, the position after the last segment.
    qint64 rest() const { return m_pos; }
    // True when the walk stopped only because the bytes ran out (more data could continue it).
    bool truncated() const { return m_truncated; }

    quint8 marker = 0;      // the marker byte after FF; also set for a broken segment when known
    qint64 start = 0;       // the segment's first byte (its first FF, fill bytes included)
    qint64 markerPos = 0;   // the FF right before the marker byte
    qint64 dataStart = 0;   // the first byte after the length field
    qint64 dataLength = -1; // payload bytes; -1 for a marker without a length field

    static bool hasSoi(const char *data, qint64 size);
    // RSTn, TEM and SOI carry no length field.
    static bool isStandalone(quint8 marker);

private:
    Step stop(Step step, bool truncated = false);

    const uchar *m_data;
    qint64 m_size;
    qint64 m_pos = 2;
    bool m_done = false;
    bool m_truncated = false;
};

namespace jpegfile {

// Reads a whole regular file, opened read-only. False when it cannot be opened or read whole.
bool read_file(const QString &path, QByteArray *bytes);

// Replaces a file's contents through a temporary file beside it that is renamed over the original
// only after a complete write; the file's permissions are kept. False leaves the old file whole.
bool rewrite_file(const QString &path, const QByteArray &bytes);

} // namespace jpegfile
