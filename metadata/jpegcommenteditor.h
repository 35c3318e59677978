#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <memory>

// One marker segment in front of the scan.
struct JpegSegment
{
    int marker = 0;     // the byte after FF
    QByteArray payload; // the data after the length field; empty for markers without one
    bool has_length = true;

    unsigned length() const { return unsigned(payload.size()); }
};

// The segments of one JPEG file up to the start of scan, and everything after them kept verbatim
// (the compressed picture data, EOI and any bytes after it, or whatever could not be walked).
struct JpegSegmentList
{
    QVector<JpegSegment> segments;
    QByteArray scan;

    int count() const { return segments.size(); }
};

// Stores a text as the comment (COM segment) of a JPEG file; every other byte of the file is written back
// unchanged. Not tied to a thread, but one editor is used by one thread at a time.
class JpegCommentEditor
{
public:
    // A COM segment's 16-bit length field counts itself.
    static constexpr int max_comment_bytes = 65533;

    JpegCommentEditor() = default;

    void set_file(const QString &dirfn);
    // Rewrites the loaded file with the text as its first comment. On false, errorString() says why.
    bool save_comment(const QString &text);

    // A text for the user after save_comment failed.
    QString errorString() const { return m_error; }

    static std::unique_ptr<JpegSegmentList> load_file(const QString &dirfn);
    // Splits the bytes of a JPEG file; no list when they do not start with SOI.
    static std::unique_ptr<JpegSegmentList> split(const QByteArray &bytes);
    static QByteArray serialize(const JpegSegmentList &list);

    JpegSegment *find_segment(int marker);
    void ensure_comment_segment();
    QByteArray serialize() const;
    bool write_file(const QString &path);

    const JpegSegmentList *segment_list() const { return segments.get(); }
    QString file() const { return dirfn; }

private:
    std::unique_ptr<JpegSegmentList> segments;
    QString dirfn;
    QString m_error;
};
