#include "platform/pngread.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmapCache>
#include <QVector>

#include <zlib.h>

#include <cstring>

namespace pngread {

void useBuiltInReader(QImageReader &reader)
{
    reader.setFormat("png");
    // With detection off the format set above is final: a file that is no PNG fails, and read()
    // has to try again.
    reader.setAutoDetectImageFormat(false);
}

QImage read(const QString &fileName)
{
    QImageReader reader(fileName);
    useBuiltInReader(reader);
    QImage image = reader.read();
    // A damaged or missing file comes this way too and costs a second attempt before the null
    // image is returned.
    if (image.isNull()) {
        QImageReader any(fileName);
        any.setDecideFormatFromContent(true);
        image = any.read();
    }
    return image;
}

namespace {

const char kSignature[] = "\x89PNG\r\n\x1a\n";
// A keyword has at most 79 bytes and its NUL.
constexpr int kKeywordRoom = 80;
// Of a compressed text, more than this is never read to learn its length.
constexpr qint64 kCompressedRead = 1 << 20;

quint32 be32(const char *p)
{
    // Plain char may be signed, and a byte such as 0xFF would then widen to -1 and spoil the sum.
    const auto *u = reinterpret_cast<const uchar *>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | u[3];
}

void putBe32(QByteArray &out, quint32 v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 4);
}

// At most `limit` + 1 bytes of the zlib stream: enough to tell whether the text is longer.
QByteArray inflatedHead(const char *data, int size, int limit)
{
    QByteArray out(limit + 1, Qt::Uninitialized);
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit(&z) != Z_OK)
        return QByteArray();
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    z.avail_in = uInt(size);
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    int r = Z_OK;
    // Ends when the buffer is full, the input is used up, or inflate reports the stream's end or
    // an error.
    while (r == Z_OK && z.avail_out > 0 && z.avail_in > 0)
        r = inflate(&z, Z_NO_FLUSH);
    // Drops the uninitialised tail that zlib did not fill. A broken stream keeps what was inflated
    // before the fault.
    out.resize(out.size() - int(z.avail_out));
    inflateEnd(&z);
    return out;
}

// A text chunk's fields: its text (inflated as far as needed) and, for iTXt, what precedes it.
struct Text
{
    QByteArray keyword;
    QByteArray international; // iTXt: language tag NUL translated keyword NUL
    QByteArray text;          // at most limit + 1 bytes
    bool utf8 = false;
    bool known = false; // the chunk could be taken apart
};

Text parseText(const QByteArray &type, const QByteArray &data, int limit)
{
    Text t;
    const int nul = data.indexOf('\0');
    if (nul <= 0 || nul >= kKeywordRoom)
        return t;
    t.keyword = data.left(nul);
    if (type == "tEXt") {
        t.text = data.mid(nul + 1, limit + 1);
    } else if (type == "zTXt") {
        if (nul + 2 > data.size() || data.at(nul + 1) != 0)
            return t;
        t.text = inflatedHead(data.constData() + nul + 2, data.size() - nul - 2, limit);
    } else {
        if (nul + 3 > data.size())
            return t;
        const bool compressed = data.at(nul + 1) != 0;
        const int language = data.indexOf('\0', nul + 3);
        const int translated = language < 0 ? -1 : data.indexOf('\0', language + 1);
        if (translated < 0 || (compressed && data.at(nul + 2) != 0))
            return t;
        // Both NULs are kept, so cutChunk can write this back as it is. With the keyword "Title"
        // (nul 5), language "en" and translation "Titel", the NULs are at 10 and 16: these are the
        // 9 bytes from 8, and the text starts at 17.
        t.international = data.mid(nul + 3, translated + 1 - (nul + 3));
        const int at = translated + 1;
        t.text = compressed ? inflatedHead(data.constData() + at, data.size() - at, limit)
                            : data.mid(at, limit + 1);
        t.utf8 = true;
    }
    t.known = true;
    return t;
}

// The chunk that stands in for a long text: its first `limit` bytes (whole UTF-8 characters).
QByteArray cutChunk(const Text &t, int limit)
{
    QByteArray text = t.text.left(limit);
    if (t.utf8) {
        // A character the cut runs through goes whole.
        int p = text.size(), continuation = 0;
        // Steps back over the trailing continuation bytes to the lead byte. If the cut leaves E2
        // 82 of a three-byte character, one continuation byte is counted, 1 + 1 is less than 3,
        // and both bytes go. With all three present nothing is removed.
        while (p > 0 && continuation < 3 && (uchar(text.at(p - 1)) & 0xC0) == 0x80) {
            --p;
            ++continuation;
        }
        if (p > 0) {
            const uchar lead = uchar(text.at(p - 1));
            const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (continuation + 1 < length)
                text.truncate(p - 1);
        }
    }
    const QByteArray type = t.utf8 ? QByteArray("iTXt") : QByteArray("tEXt");
    QByteArray data = t.keyword + '\0';
    if (t.utf8)
        data += QByteArray("\0\0", 2) + t.international;
    data += text;
    QByteArray chunk;
    putBe32(chunk, quint32(data.size()));
    const QByteArray body = type + data;
    chunk += body;
    // The checksum of a PNG chunk covers its type and data, but not its length.
    putBe32(chunk, quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
    return chunk;
}

bool isText(const QByteArray &type)
{
    return type == "tEXt" || type == "zTXt" || type == "iTXt";
}

} // namespace

QByteArray withTextsCut(const QString &path, int textBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(8) != QByteArray(kSignature, 8))
        return QByteArray();
    const qint64 size = file.size();
    // First only the chunk headers, and the texts: most files need no copy.
    struct Cut
    {
        qint64 at, length;
        QByteArray chunk;
    };
    QVector<Cut> cuts;
    qint64 at = 8;
    // The smallest chunk takes 12 bytes: length, type and checksum around no data. One that claims
    // to run past the file's end stops the walk, while the cuts noted before it still count.
    while (at + 12 <= size && file.seek(at)) {
        const QByteArray head = file.read(8);
        if (head.size() != 8)
            break;
        const qint64 length = be32(head.constData());
        const QByteArray type = head.mid(4);
        const qint64 whole = 12 + length;
        if (length > 0x7fffffff || at + whole > size)
            break;
        // An uncompressed tEXt no longer than the limit cannot hold too long a text. The other two
        // may be compressed, so their size on disk tells nothing and they are always looked into.
        if (isText(type) && (type != "tEXt" || length > textBytes)) {
            const QByteArray data = file.read(qMin(length, qMax<qint64>(textBytes + kKeywordRoom, kCompressedRead)));
            const Text t = parseText(type, data, textBytes);
            if (t.known && t.text.size() > textBytes)
                cuts.append({at, whole, cutChunk(t, textBytes)});
        }
        if (type == "IEND")
            break;
        at += whole;
    }
    if (cuts.isEmpty() || !file.seek(0))
        return QByteArray();
    const QByteArray bytes = file.readAll();
    // The offsets belong to the size seen at first, so a file that has changed length since is
    // given up.
    if (bytes.size() != size)
        return QByteArray();
    QByteArray out;
    qint64 from = 0;
    for (const Cut &c : qAsConst(cuts)) {
        out.append(bytes.constData() + from, int(c.at - from));
        out += c.chunk;
        from = c.at + c.length;
    }
    out.append(bytes.constData() + from, int(size - from));
    return out;
}

QPixmap cachedPixmap(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return QPixmap();
    // Milliseconds: a file rewritten within the same second is read again.
    const QString key = QStringLiteral("pngread:%1:%2:%3")
                            .arg(info.absoluteFilePath())
                            .arg(info.lastModified().toMSecsSinceEpoch())
                            .arg(info.size());
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = QPixmap::fromImage(read(fileName));
    // A failure is not cached, so the next call tries the file again.
    if (!pixmap.isNull())
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace pngread
