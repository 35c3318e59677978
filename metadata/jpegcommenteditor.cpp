/*
 * Takes a JPEG file apart into marker segments, sets the payload of its comment segment and writes
 * the whole file anew. set_file() loads the segments into memory, and save_comment() then finds or
 * inserts the comment, encodes the text, joins the segments and hands the bytes to
 * jpegfile::rewrite_file(). A null segment list means that no JPEG file is loaded, and saving then
 * fails with a message.
 */
#include "metadata/jpegcommenteditor.h"

#include "metadata/jpegsegmentwalker.h"
#include "platform/logging.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextCodec>
#include <QtDebug>

namespace {
constexpr int kCom = 0xFE;
} // namespace

std::unique_ptr<JpegSegmentList> JpegCommentEditor::split(const QByteArray &bytes)
{
    // Never treat something that is not a JPEG file as one: it would be rewritten as segments.
    if (!JpegSegmentWalker::hasSoi(bytes.constData(), bytes.size()))
        return nullptr;
    auto list = std::make_unique<JpegSegmentList>();
    // The walker begins behind SOI, so that marker is entered by hand to have serialize() write it
    // again.
    JpegSegment soi;
    soi.marker = 0xD8;
    soi.has_length = false;
    list->segments.append(soi);
    JpegSegmentWalker walk(bytes.constData(), bytes.size());
    // The SOS header still arrives as a segment; the walk ends after it, at EOI, or at the first
    // part that is not well formed, and rest() then points there.
    while (walk.next() == JpegSegmentWalker::Segment) {
        JpegSegment segment;
        segment.marker = walk.marker;
        segment.has_length = walk.dataLength >= 0;
        if (segment.has_length)
            segment.payload = bytes.mid(int(walk.dataStart), int(walk.dataLength));
        list->segments.append(segment);
    }
    // The scan, and whatever the walk could not take apart, travel unchanged.
    list->scan = bytes.mid(int(walk.rest()));
    return list;
}

std::unique_ptr<JpegSegmentList> JpegCommentEditor::load_file(const QString &dirfn)
{
    if (dirfn.isEmpty())
        return nullptr;
    QByteArray bytes;
    if (!jpegfile::read_file(dirfn, &bytes))
        return nullptr;
    return split(bytes);
}

void JpegCommentEditor::set_file(const QString &dirfn)
{
    // A failed load drops the earlier list too, so save_comment() refuses rather than write to the
    // file loaded before.
    segments = load_file(dirfn);
    if (segments)
        this->dirfn = dirfn;
}

// Gives the first match. The pointer leads into the vector, so inserting a segment makes it
// invalid.
JpegSegment *JpegCommentEditor::find_segment(int marker)
{
    if (!segments) {
        qCDebug(lcMetadata) << "data is NULL";
        return nullptr;
    }
    qCDebug(lcMetadata) << "data->num: " << segments->count();
    for (JpegSegment &segment : segments->segments) {
        if (segment.marker == marker)
            return &segment;
    }
    return nullptr;
}

void JpegCommentEditor::ensure_comment_segment()
{
    if (!segments || segments->segments.isEmpty() || find_segment(kCom))
        return;
    JpegSegment com;
    com.marker = kCom;
    // JFIF (APP0) and Exif (APP1) each want their segment right behind the start of the file:
    // the comment goes after those that stand there.
    int at = 1;
    // With SOI, APP0, APP1 and a table segment, the index stops at 3 and the comment lands before
    // the table.
    while (at < segments->segments.size() &&
           (segments->segments.at(at).marker == 0xE0 || segments->segments.at(at).marker == 0xE1))
        ++at;
    segments->segments.insert(at, com);
}

QByteArray JpegCommentEditor::serialize(const JpegSegmentList &list)
{
    QByteArray out;
    for (const JpegSegment &segment : list.segments) {
        out.append(char(0xFF));
        out.append(char(segment.marker));
        if (!segment.has_length)
            continue;
        // The length field counts its own two bytes: a payload of 5 bytes is written as 00 07, and
        // the largest, 65533 bytes, as FF FF.
        const unsigned length = segment.length() + 2;
        if (length > 0xFFFF)
            return QByteArray(); // no length field may disagree with its payload
        out.append(char(length >> 8));
        out.append(char(length & 0xFF));
        out.append(segment.payload);
    }
    out.append(list.scan);
    return out;
}

QByteArray JpegCommentEditor::serialize() const
{
    return segments ? serialize(*segments) : QByteArray();
}

bool JpegCommentEditor::write_file(const QString &path)
{
    const QByteArray bytes = serialize();
    // Empty bytes mean that there is no list or that a payload is too long; writing them would
    // empty the file.
    if (bytes.isEmpty())
        return false;
    return jpegfile::rewrite_file(path, bytes);
}

bool JpegCommentEditor::save_comment(const QString &text)
{
    m_error.clear();
    // Comes before find_segment(), since an insertion would make a pointer found earlier invalid.
    // It leaves the list alone when a comment is already there.
    ensure_comment_segment();
    JpegSegment *com = find_segment(kCom);
    if (!com) {
        m_error = QCoreApplication::translate("JpegCommentEditor", "The file is not a JPEG file.");
        return false;
    }
    const QTextCodec *codec = QTextCodec::codecForLocale();
    // The text is stored in the locale's encoding, or as Latin-1 when no codec is available.
    const QByteArray bytes = codec ? codec->fromUnicode(text) : text.toLatin1();
    // The limit applies to the encoded bytes, which can outnumber the characters, and is tested
    // before the payload is replaced.
    if (bytes.size() > max_comment_bytes) {
        m_error = QCoreApplication::translate("JpegCommentEditor",
                                              "The comment is too long: a JPEG comment holds at most %1 "
                                              "bytes, this one needs %2.")
                      .arg(max_comment_bytes)
                      .arg(bytes.size());
        return false;
    }
    // An empty text leaves a comment segment without payload; the segment is not removed.
    com->payload = bytes;
    if (!write_file(dirfn)) {
        m_error = QCoreApplication::translate("JpegCommentEditor", "Could not write %1.")
                      .arg(QFileInfo(dirfn).fileName());
        return false;
    }
    return true;
}
