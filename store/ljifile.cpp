#include "store/ljifile.h"
#include "platform/logging.h"

#include "platform/savefile.h"

#include <QDataStream>
#include <QDebug>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ljifile {

bool read(QDataStream &in, QList<JpgInfo> *list, QString *lastName)
{
    // The count is peeked so that a count larger than the records present shows as damage.
    quint32 count = 0;
    if (QIODevice *device = in.device()) {
        const QByteArray head = device->peek(4);
        if (head.size() == 4)
            count = quint32(uchar(head[0])) << 24 | quint32(uchar(head[1])) << 16 |
                    quint32(uchar(head[2])) << 8 | quint32(uchar(head[3]));
    }
    QList<JpgInfo> records;
    QString name;
    in >> records;
    if (!in.atEnd())
        in >> name;
    const bool whole = in.status() == QDataStream::Ok && quint32(records.size()) == count;
    if (list)
        *list = records;
    if (lastName)
        *lastName = name.isNull() ? QStringLiteral("") : name;
    return whole;
}

bool readFile(const QString &path, QList<JpgInfo> *list, QString *lastName)
{
    const FileState state = readFileState(path, list, lastName);
    return state == FileState::Read || state == FileState::Damaged;
}

FileState readFileState(const QString &path, QList<JpgInfo> *list, QString *lastName, QByteArray *bytes)
{
    if (list)
        list->clear();
    if (lastName)
        *lastName = QStringLiteral("");
    QByteArray content;
    const FileState state = readBytes(path, &content);
    if (bytes)
        *bytes = content;
    if (state != FileState::Read)
        return state;
    return decode(content, list, lastName);
}

FileState readBytes(const QString &path, QByteArray *bytes)
{
    bytes->clear();
    const QByteArray local = QFile::encodeName(path);
    struct stat st;
    if (::lstat(local.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileState::Missing : FileState::Untouchable;
    // A link could lead anywhere (another folder, /dev/urandom); a FIFO would block for good.
    if (!S_ISREG(st.st_mode))
        return FileState::Untouchable;
    const int fd = ::open(local.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? FileState::Missing : FileState::Untouchable;
    // Swapped in after the lstat: checked again on what was opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileState::Untouchable;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return FileState::Untouchable;
    }
    // Never more than the file said it holds, whatever grows behind it.
    const qint64 size = st.st_size;
    if (size > 0) {
        *bytes = file.read(size);
        if (bytes->size() != size) {
            qCDebug(lcStore) << "ljifile: cannot read" << path << file.errorString();
            bytes->clear();
            return FileState::Untouchable;
        }
    }
    return FileState::Read;
}

namespace {

// Big-endian fields straight from and into memory, as the data stream at our version lays
// them out. Opening and closing a folder decode and encode every record; the stream's device
// calls per field cost more than the rest of the folder load.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes)
        : p(reinterpret_cast<const uchar *>(bytes.constData())), end(p + bytes.size())
    {
    }
    bool atEnd() const { return p == end; }
    bool has(quint64 n) const { return quint64(end - p) >= n; }
    quint32 u32()
    {
        const quint32 v = quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
        p += 4;
        return v;
    }
    quint16 u16()
    {
        const quint16 v = quint16(p[0] << 8 | p[1]);
        p += 2;
        return v;
    }
    uchar u8() { return *p++; }
    quint64 u64()
    {
        const quint64 hi = u32();
        return hi << 32 | u32();
    }
    // False when the text is cut short or has an odd byte count.
    bool text(QString &out)
    {
        if (!has(4))
            return false;
        const quint32 n = u32();
        if (n == 0xffffffffu) {
            out = QString();
            return true;
        }
        if (n == 0) {
            out = QString(QLatin1String(""));
            return true;
        }
        if ((n & 1) || !has(n))
            return false;
        out.resize(int(n / 2));
        QChar *d = out.data();
        for (quint32 i = 0; i < n / 2; ++i)
            d[i] = QChar(u16());
        return true;
    }

private:
    const uchar *p;
    const uchar *end;
};

class Writer
{
public:
    explicit Writer(int expected) { bytes.resize(qMax(expected, 64)); }
    uchar *room(int n)
    {
        if (used + n > bytes.size())
            bytes.resize(qMax(bytes.size() * 2, used + n));
        uchar *at = reinterpret_cast<uchar *>(bytes.data()) + used;
        used += n;
        return at;
    }
    void u32(quint32 v)
    {
        uchar *d = room(4);
        d[0] = uchar(v >> 24), d[1] = uchar(v >> 16), d[2] = uchar(v >> 8), d[3] = uchar(v);
    }
    void u16(quint16 v)
    {
        uchar *d = room(2);
        d[0] = uchar(v >> 8), d[1] = uchar(v);
    }
    void u8(uchar v) { *room(1) = v; }
    void u64(quint64 v)
    {
        u32(quint32(v >> 32));
        u32(quint32(v));
    }
    void text(const QString &s)
    {
        if (s.isNull()) {
            u32(0xffffffffu);
            return;
        }
        const int n = s.size();
        u32(quint32(n) * 2);
        uchar *d = room(2 * n);
        const QChar *c = s.constData();
        for (int i = 0; i < n; ++i) {
            const ushort u = c[i].unicode();
            d[2 * i] = uchar(u >> 8), d[2 * i + 1] = uchar(u);
        }
    }
    void raw(const QByteArray &b) { memcpy(room(b.size()), b.constData(), size_t(b.size())); }
    QByteArray take()
    {
        bytes.resize(used);
        return bytes;
    }

private:
    QByteArray bytes;
    int used = 0;
};

// The plain case only: every field whole, no captions, nothing left over. Anything else is
// left to the data stream, whose reading of damaged data is the rule.
bool decodePlain(const QByteArray &bytes, QList<JpgInfo> *list, QString *lastName)
{
    Reader in(bytes);
    if (!in.has(4))
        return false;
    const quint32 count = in.u32();
    QList<JpgInfo> records;
    // The smallest record takes 41 bytes: a damaged count reserves no more than the data holds.
    records.reserve(int(qMin<quint64>(count, quint64(bytes.size()) / 41)));
    for (quint32 i = 0; i < count; ++i) {
        JpgInfo e;
        if (!in.text(e.filename) || !in.has(2 + 1 + 1 + 8 + 16 + 1 + 4))
            return false;
        e.rotation = qint16(in.u16());
        e.hflip = in.u8() != 0;
        e.vflip = in.u8() != 0;
        double zoom;
        const quint64 zoomBits = in.u64();
        memcpy(&zoom, &zoomBits, sizeof zoom);
        e.zoom = float(zoom);
        e.scroll_pos_zoom.rx() = qint32(in.u32());
        e.scroll_pos_zoom.ry() = qint32(in.u32());
        e.scroll_pos_fit.rx() = qint32(in.u32());
        e.scroll_pos_fit.ry() = qint32(in.u32());
        e.rating = qint8(in.u8());
        const quint32 ids = in.u32();
        if (!in.has(quint64(ids) * 2 + 4))
            return false;
        for (quint32 k = 0; k < ids; ++k)
            e.categories.append(qint16(in.u16()));
        if (in.u32() != 0)
            return false; // captions
        records.append(e);
    }
    QString name;
    if (!in.atEnd() && (!in.text(name) || !in.atEnd()))
        return false;
    if (list)
        *list = records;
    if (lastName)
        *lastName = name.isNull() ? QStringLiteral("") : name;
    return true;
}

} // namespace

FileState decode(const QByteArray &content, QList<JpgInfo> *list, QString *lastName)
{
    if (decodePlain(content, list, lastName))
        return FileState::Read;
    QDataStream in(content);
    in.setVersion(StreamVersion);
    const bool whole = read(in, list, lastName);
    return whole || content.isEmpty() ? FileState::Read : FileState::Damaged;
}

QByteArray serialize(const QList<JpgInfo> &list, const QString &lastName)
{
    Writer out(8 + list.size() * 64);
    out.u32(quint32(list.size()));
    for (const JpgInfo &e : list) {
        out.text(e.filename);
        out.u16(quint16(e.rotation));
        out.u8(e.hflip ? 1 : 0);
        out.u8(e.vflip ? 1 : 0);
        // A float travels as a double at the stream's default precision.
        const double zoom = e.zoom;
        quint64 zoomBits;
        memcpy(&zoomBits, &zoom, sizeof zoomBits);
        out.u64(zoomBits);
        out.u32(quint32(e.scroll_pos_zoom.x()));
        out.u32(quint32(e.scroll_pos_zoom.y()));
        out.u32(quint32(e.scroll_pos_fit.x()));
        out.u32(quint32(e.scroll_pos_fit.y()));
        out.u8(uchar(e.rating));
        out.u32(quint32(e.categories.size()));
        for (qint16 id : e.categories)
            out.u16(quint16(id));
        out.u32(quint32(e.list_tiption.size()));
        for (const Tiption &t : e.list_tiption) {
            // Fonts and colours have the toolkit's own stream form.
            QByteArray caption;
            QDataStream stream(&caption, QIODevice::WriteOnly);
            stream.setVersion(StreamVersion);
            stream << t;
            out.raw(caption);
        }
    }
    out.text(lastName);
    return out.take();
}

bool writeFile(const QString &path, const QList<JpgInfo> &list, const QString &lastName)
{
    return writeBytes(path, serialize(list, lastName));
}

bool writeBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    return platform::saveRegularFile(
        path, [&](QIODevice &device) { return device.write(bytes) == bytes.size(); }, error);
}

} // namespace ljifile
