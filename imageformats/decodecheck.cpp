#include "imageformats/decodecheck.h"

#include "imageformats/readfailure.h"
#include "platform/fileparts.h"
#include "platform/imagescale.h"
#include "platform/logging.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QVector>

#include <cstring>

namespace decodecheck {

namespace {

qint64 pixelsOf(const QSize &size)
{
    return qint64(qMax(0, size.width())) * qMax(0, size.height());
}

bool isJpeg(const QByteArray &format)
{
    return format == "jpeg" || format == "jpg";
}

bool installed(const char *format)
{
    return QImageReader::supportedImageFormats().contains(QByteArray(format));
}

quint32 number(const QByteArray &b, qint64 at, int size, bool bigEndian)
{
    if (at < 0 || at + size > b.size())
        return 0;
    quint32 v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | uchar(b.at(int(at + (bigEndian ? i : size - 1 - i))));
    return v;
}

// A file's bytes by position: from what was read of its head, else from its device. A TIFF may
// keep its first directory anywhere, behind megabytes of picture data.
class FileBytes
{
public:
    FileBytes(const QByteArray &head, qint64 size, QIODevice *device = nullptr)
        : head(head), length(qMax<qint64>(size, head.size())), device(device)
    {
    }
    qint64 size() const { return length; }
    QByteArray at(qint64 pos, qint64 n) const
    {
        if (pos < 0 || n <= 0 || pos + n > length)
            return QByteArray();
        if (pos + n <= head.size())
            return head.mid(int(pos), int(n));
        if (!device || n > MaxRead || !device->seek(pos))
            return QByteArray();
        const QByteArray bytes = device->read(n);
        return bytes.size() == n ? bytes : QByteArray();
    }
    quint32 number(qint64 pos, int n, bool big) const { return decodecheck::number(at(pos, n), 0, n, big); }

    // More than this is never read at once to explain a failure.
    static constexpr qint64 MaxRead = 64LL * 1024 * 1024;

private:
    const QByteArray &head;
    qint64 length;
    QIODevice *device;
};

// The first directory of a TIFF, as far as telling its kind needs.
struct TiffDirectory
{
    bool sound = false; // the directory and the picture data it names lie within the file
    bool tiled = false;
    quint32 bits = 1, samples = 1, photometric = 0, planar = 1, sampleFormat = 1;
};

TiffDirectory tiffDirectory(const FileBytes &b)
{
    TiffDirectory d;
    const bool big = b.at(0, 2) == "MM";
    const qint64 ifd = b.number(4, 4, big);
    const qint64 count = b.number(ifd, 2, big);
    const QByteArray entries = b.at(ifd + 2, 12 * count);
    if (ifd < 8 || count == 0 || entries.isEmpty())
        return d;
    // The values of a field: SHORT or LONG numbers, in the entry when they fit, else where it says.
    const auto values = [&](quint16 tag, qint64 most) -> QVector<quint32> {
        for (qint64 i = 0; i < count; ++i) {
            const qint64 e = 12 * i;
            if (number(entries, e, 2, big) != tag)
                continue;
            const int type = int(number(entries, e + 2, 2, big));
            const qint64 n = qMin<qint64>(number(entries, e + 4, 4, big), most);
            const int size = type == 3 ? 2 : type == 4 ? 4 : type == 1 ? 1 : 0;
            if (size == 0 || n == 0)
                return {};
            const qint64 total = qint64(number(entries, e + 4, 4, big)) * size;
            const QByteArray data =
                total <= 4 ? entries.mid(int(e + 8), int(n * size)) : b.at(number(entries, e + 8, 4, big), n * size);
            QVector<quint32> out;
            for (qint64 k = 0; k + size <= data.size(); k += size)
                out.append(number(data, k, size, big));
            return out;
        }
        return {};
    };
    const auto first = [&](quint16 tag, quint32 missing) {
        const QVector<quint32> v = values(tag, 1);
        return v.isEmpty() ? missing : v.first();
    };
    d.bits = first(258, 1);
    d.samples = first(277, 1);
    d.photometric = first(262, 0);
    d.planar = first(284, 1);
    d.sampleFormat = first(339, 1);
    d.tiled = !values(322, 1).isEmpty();
    // Every strip or tile must lie in the file (a few thousand are looked at).
    constexpr qint64 Most = 4096;
    const QVector<quint32> offsets = values(d.tiled ? 324 : 273, Most);
    const QVector<quint32> lengths = values(d.tiled ? 325 : 279, Most);
    bool inside = !offsets.isEmpty() && offsets.size() == lengths.size();
    for (int i = 0; inside && i < offsets.size(); ++i)
        inside = qint64(offsets.at(i)) + lengths.at(i) <= b.size();
    d.sound = inside && first(256, 0) > 0 && first(257, 0) > 0;
    return d;
}

// What Qt's TGA reader takes: uncompressed true colour of 16, 24 or 32 bits in a version 2 file
// (one that ends in the version's footer).
QString tgaKind(const QByteArray &head, const QByteArray &tail)
{
    if (head.size() < 18)
        return QString();
    const int mapType = uchar(head.at(1));
    const int type = uchar(head.at(2));
    const int depth = uchar(head.at(16));
    const bool header = mapType <= 1 && (type == 1 || type == 2 || type == 3 || (type >= 9 && type <= 11)) &&
                        number(head, 12, 2, false) > 0 && number(head, 14, 2, false) > 0;
    if (!header)
        return QString();
    const bool version2 = tail.endsWith(QByteArray("TRUEVISION-XFILE.\0", 18));
    const bool taken = type == 2 && mapType == 0 && (depth == 16 || depth == 24 || depth == 32) && version2;
    return taken ? QString() : QStringLiteral("TGA");
}

// What Qt's TIFF reader takes: integer samples of 1, 2, 4, 8 or 16 bits, but not every mix of
// them; a directory or picture data beyond the file's end is damage.
QString tiffKind(const FileBytes &b)
{
    const TiffDirectory d = tiffDirectory(b);
    if (!d.sound)
        return QString();
    const bool integer = d.sampleFormat == 1 || d.sampleFormat == 2;
    if (!integer || (d.bits != 1 && d.bits != 2 && d.bits != 4 && d.bits != 8 && d.bits != 16))
        return QStringLiteral("TIFF");
    const QString kind = QStringLiteral("TIFF, %1");
    if (d.photometric == 5 && d.bits == 16)
        return kind.arg(QStringLiteral("16-bit CMYK"));
    if (d.photometric == 2 && (d.bits == 2 || d.bits == 4))
        return kind.arg(QStringLiteral("%1-bit RGB").arg(d.bits));
    if (d.photometric == 3 && d.bits == 16)
        return kind.arg(QStringLiteral("16-bit palette"));
    if (d.tiled && d.planar == 2 && d.bits == 16)
        return kind.arg(QStringLiteral("tiled planar 16-bit"));
    return QString();
}

// A plain-text bitmap (P1): its size, then a 0 or 1 for every pixel, whitespace and comments
// anywhere between. Qt's reader wants whitespace between the pixels.
QString plainPbmKind(const FileBytes &b)
{
    const QByteArray bytes = b.at(0, qMin(b.size(), FileBytes::MaxRead));
    qint64 at = 2;
    const auto skip = [&] {
        while (at < bytes.size()) {
            const char c = bytes.at(int(at));
            if (c == '#') {
                while (at < bytes.size() && bytes.at(int(at)) != '\n')
                    ++at;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
                ++at;
            } else {
                return;
            }
        }
    };
    const auto integer = [&]() -> qint64 {
        skip();
        qint64 v = 0;
        const qint64 from = at;
        while (at < bytes.size() && bytes.at(int(at)) >= '0' && bytes.at(int(at)) <= '9' && v < 1000000)
            v = v * 10 + (bytes.at(int(at++)) - '0');
        return at > from ? v : 0;
    };
    const qint64 width = integer(), height = integer();
    if (width <= 0 || height <= 0 || width * height > kPixelBudget)
        return QString();
    for (qint64 n = 0; n < width * height; ++n) {
        skip();
        if (at >= bytes.size() || (bytes.at(int(at)) != '0' && bytes.at(int(at)) != '1'))
            return QString();
        ++at;
    }
    return QStringLiteral("PBM, plain text");
}

// An icon family holding only JPEG 2000 pictures, which no installed reader decodes.
QString icnsKind(const FileBytes &b)
{
    if (installed("jp2"))
        return QString();
    const qint64 size = qMin<qint64>(b.number(4, 4, true), b.size());
    int pictures = 0;
    for (qint64 at = 8; at < size;) {
        const QByteArray type = b.at(at, 4);
        const qint64 length = b.number(at + 4, 4, true);
        if (type.size() != 4 || length < 8 || at + length > size)
            return QString();
        if (type != "TOC " && type != "icnV" && type != "name" && type != "info") {
            const QByteArray start = b.at(at + 8, 12);
            const bool jp2 = start == QByteArray("\0\0\0\x0cjP  \r\n\x87\n", 12) ||
                             start.startsWith(QByteArray("\xff\x4f\xff\x51", 4));
            if (!jp2)
                return QString();
            ++pictures;
        }
        at += length;
    }
    return pictures > 0 ? QStringLiteral("ICNS, JPEG 2000") : QString();
}

// A JPEG whose frame has samples of other than 8 bits (12-bit medical and raw-converter files).
QString jpegKind(const FileBytes &b)
{
    qint64 at = 2;
    for (int segments = 0; segments < 1000 && at + 4 <= b.size(); ++segments) {
        if (b.number(at, 1, true) != 0xff)
            return QString();
        const quint32 marker = b.number(at + 1, 1, true);
        if (marker == 0xff) {
            ++at;
            continue;
        }
        if (marker == 0xd9 || marker == 0xda || marker == 0xd8)
            return QString();
        const qint64 length = b.number(at + 2, 2, true);
        if (length < 2 || at + 2 + length > b.size())
            return QString();
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            const quint32 precision = b.number(at + 4, 1, true);
            return length >= 8 && precision != 8 ? QStringLiteral("JPEG, %1-bit").arg(precision) : QString();
        }
        at += 2 + length;
    }
    return QString();
}

// What Qt's BMP reader takes: the Windows headers (and OS/2's first two) without JPEG, PNG or
// OS/2 Huffman data, and pixels of 1, 4, 8, 16, 24 or 32 bits (not the 2 bits of Windows CE).
QString bmpKind(const QByteArray &head, qint64 fileSize)
{
    if (head.size() < 34)
        return QString();
    const quint32 headerSize = number(head, 14, 4, false);
    if (headerSize == 12)
        return QString();
    const quint32 compression = number(head, 30, 4, false);
    const bool known = headerSize == 40 || headerSize == 64 || headerSize == 108 || headerSize == 124;
    const bool os2Huffman = headerSize == 64 && compression == 3;
    if (known && compression == 0 && number(head, 28, 2, false) == 2) {
        const qint64 width = qint32(number(head, 18, 4, false));
        const qint64 height = qAbs(qint64(qint32(number(head, 22, 4, false))));
        const qint64 stride = (width * 2 + 31) / 32 * 4;
        const qint64 pixelsAt = number(head, 10, 4, false);
        const bool whole = width > 0 && height > 0 && pixelsAt >= 14 + headerSize &&
                           pixelsAt + stride * height <= fileSize;
        return whole ? QStringLiteral("BMP, 2-bit") : QString();
    }
    return known && compression <= 3 && !os2Huffman ? QString() : QStringLiteral("BMP");
}

// OS/2's icons and pointers, alone or gathered in a bitmap array ("BA"), which Qt's readers do not
// take; a sound one is not damaged, whatever its name says.
QString os2Kind(const QByteArray &head, const QString &suffix)
{
    const auto os2Type = [&head](int at) {
        const QByteArray type = head.mid(at, 2);
        return type == "IC" || type == "CI" || type == "CP" || type == "PT" || type == "BM";
    };
    const bool array = head.startsWith("BA");
    if (head.size() < (array ? 30 : 16) || (!array && !os2Type(0)))
        return QString();
    if (array && !os2Type(14))
        return QString();
    if (suffix == QLatin1String("bmp"))
        return QStringLiteral("BMP");
    const QString name = suffix.isEmpty() ? QStringLiteral("OS/2 icon") : suffix.toUpper();
    return array ? QStringLiteral("%1, OS/2 bitmap array").arg(name) : QStringLiteral("%1, OS/2").arg(name);
}

// An icon or cursor whose every picture is sound and lies whole in the file: one that Qt's icon
// reader still refuses (16-bit colour, a directory that counts the mask in the height, a reserved
// byte set) is of a kind not supported here. A picture beyond the bytes read cannot be checked.
QString iconKind(const QByteArray &head, qint64 fileSize)
{
    const int type = int(number(head, 2, 2, false));
    const int count = int(number(head, 4, 2, false));
    const qint64 directoryEnd = 6 + 16 * qint64(count);
    if (number(head, 0, 2, false) != 0 || (type != 1 && type != 2) || count == 0 ||
        directoryEnd > head.size())
        return QString();
    for (int i = 0; i < count; ++i) {
        const qint64 entry = 6 + 16 * qint64(i);
        const qint64 at = number(head, entry + 12, 4, false);
        if (at < directoryEnd || at + 40 > head.size())
            return QString();
        // Qt reads the PNG pictures icons hold: a refused one is damaged.
        if (head.mid(int(at), 8) == QByteArray("\x89PNG\r\n\x1a\n", 8))
            return QString();
        const quint32 headerSize = number(head, at, 4, false);
        const qint64 width = qint32(number(head, at + 4, 4, false));
        const qint64 rows = qint32(number(head, at + 8, 4, false)) / 2; // the colour rows, then the mask's
        const quint32 planes = number(head, at + 12, 2, false);
        const quint32 bits = number(head, at + 14, 2, false);
        const quint32 compression = number(head, at + 16, 4, false);
        const quint32 used = number(head, at + 32, 4, false);
        const bool bitFields = compression == 3 && (bits == 16 || bits == 32);
        const bool sound = headerSize >= 40 && headerSize <= 124 && width > 0 && width <= 256 && rows > 0 &&
                           rows <= 256 && planes <= 1 &&
                           (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32) &&
                           (compression == 0 || bitFields) && used <= (bits > 8 ? 256u : 1u << bits);
        if (!sound)
            return QString();
        const qint64 colours = used || bits > 8 ? used : 1 << bits;
        const qint64 colourStride = (width * bits + 31) / 32 * 4;
        const qint64 maskStride = (width + 31) / 32 * 4;
        const qint64 needed = headerSize + (bitFields && headerSize == 40 ? 12 : 0) + colours * 4 +
                              (colourStride + maskStride) * rows;
        if (at + needed > fileSize)
            return QString();
    }
    return type == 2 ? QStringLiteral("CUR") : QStringLiteral("ICO");
}

} // namespace

QSize statedSize(QImageReader &reader)
{
    // Only the height is stored signed (the row order); (-1, -1) is no size at all.
    const QSize stated = reader.size();
    if (stated.width() <= 0 || stated.height() == 0)
        return QSize();
    return QSize(stated.width(), qAbs(stated.height()));
}

namespace {

QString unsupportedKind(const FileBytes &bytes, const QByteArray &head, const QByteArray &tail,
                        const QString &suffix)
{
    const auto starts = [&head](const char *text, int at = 0) {
        const int n = int(std::strlen(text));
        return head.size() >= at + n && std::memcmp(head.constData() + at, text, size_t(n)) == 0;
    };
    if (starts("DDS "))
        return installed("dds") ? QString() : QStringLiteral("DDS");
    if (starts("RIFF") && starts("WEBP", 8))
        return installed("webp") ? QString() : QStringLiteral("WebP");
    if (starts("icns"))
        return installed("icns") ? icnsKind(bytes) : QStringLiteral("ICNS");
    if (starts("\x8aMNG"))
        return installed("mng") ? QString() : QStringLiteral("MNG");
    if (starts("II*") || starts("MM"))
        return installed("tiff") ? tiffKind(bytes) : QStringLiteral("TIFF");
    if (starts("\xff\xd8\xff"))
        return jpegKind(bytes);
    if (starts("P1"))
        return plainPbmKind(bytes);
    if (starts("BA") || starts("CI") || starts("CP") || starts("IC") || starts("PT"))
        return os2Kind(head, suffix);
    if (starts("BM"))
        return bmpKind(head, bytes.size());
    if (suffix == QLatin1String("tga"))
        return installed("tga") ? tgaKind(head, tail) : QStringLiteral("TGA");
    return iconKind(head, bytes.size());
}

} // namespace

QString unsupportedKind(const QByteArray &head, const QByteArray &tail, const QString &suffix, qint64 size)
{
    return unsupportedKind(FileBytes(head, size), head, tail, suffix);
}

void explainFailure(QImageReader &reader)
{
    const QString reason = readfailure::take();
    readfailure::set(reason);
    if (!reason.isEmpty())
        return;
    // The bytes most headers need; what lies further (a TIFF's directory) is read where it lies.
    constexpr qint64 HeadBytes = 65536;
    // And the footer some formats end in.
    constexpr qint64 TailBytes = 26;
    QByteArray head, tail;
    QString suffix;
    qint64 size = 0;
    QFile file;
    QIODevice *device = reader.device();
    if (!reader.fileName().isEmpty()) {
        file.setFileName(reader.fileName());
        device = file.open(QIODevice::ReadOnly) ? &file : nullptr;
        suffix = fileparts::afterLastDot(QFileInfo(reader.fileName()).fileName()).toLower();
    }
    if (!device || device->isSequential() || !device->isReadable())
        return;
    const qint64 pos = device->pos();
    size = device->size();
    if (device->seek(0))
        head = device->read(HeadBytes);
    if (size > TailBytes && device->seek(size - TailBytes))
        tail = device->read(TailBytes);
    const QString kind = unsupportedKind(FileBytes(head, size, device), head, tail, suffix);
    device->seek(pos);
    if (!kind.isEmpty())
        readfailure::set(notSupportedText(kind));
}

bool scalesWhileDecoding(QImageReader &reader)
{
    if (!reader.supportsOption(QImageIOHandler::ScaledSize))
        return false;
    // JPEG scales in the DCT domain; our raw helper and PSD reader build only the asked size.
    const QByteArray format = reader.format();
    return isJpeg(format) || format == "raw" || format == "psd" || format == "psb";
}

qint64 decodedPixels(QImageReader &reader, const QSize &stored, const QSize &target)
{
    const qint64 whole = pixelsOf(stored);
    if (!target.isValid() || target.isEmpty() || !scalesWhileDecoding(reader))
        return qMax(whole, pixelsOf(target));
    qint64 reduced = pixelsOf(target);
    // libjpeg reduces by at most 1/8 a side and Qt scales the rest of the way.
    if (isJpeg(reader.format()))
        reduced = qMax(reduced, pixelsOf(QSize((stored.width() + 7) / 8, (stored.height() + 7) / 8)));
    return reduced;
}

bool admit(QImageReader &reader, const QSize &target)
{
    const QSize stored = statedSize(reader);
    if (!stored.isValid())
        return pixelsOf(target) <= kPixelBudget;
    if (decodedPixels(reader, stored, target) <= kPixelBudget)
        return true;
    qCDebug(lcImageformats) << "decodecheck: too large to read" << reader.fileName() << stored << target;
    readfailure::set(tooLargeText(stored));
    return false;
}

namespace {

// The side of an icon family's picture by its type; 0 for one that is no picture (a mask, a
// table of contents) or is not known. ICNS readers tell no size before reading.
int icnsSide(const QByteArray &type)
{
    static const QHash<QByteArray, int> sides = {
        {"ics#", 16}, {"ics4", 16}, {"ics8", 16}, {"is32", 16}, {"icp4", 16}, {"ic04", 16},
        {"ICON", 32}, {"ICN#", 32}, {"icl4", 32}, {"icl8", 32}, {"il32", 32}, {"icp5", 32},
        {"ic11", 32}, {"ic05", 32}, {"ich#", 48}, {"ich4", 48}, {"ich8", 48}, {"ih32", 48},
        {"icp6", 64}, {"ic12", 64}, {"it32", 128}, {"ic07", 128}, {"ic08", 256}, {"ic13", 256},
        {"ic09", 512}, {"ic14", 512}, {"ic10", 1024}};
    // A variant (dark, selected) is named before its type.
    return sides.value(type.mid(type.lastIndexOf('-') + 1), 0);
}

} // namespace

void chooseLargestImage(QImageReader &reader)
{
    const QByteArray format = reader.format();
    const bool icns = format == "icns";
    if (format != "ico" && format != "cur" && !icns)
        return;
    const int count = reader.imageCount();
    int best = 0;
    qint64 bestArea = -1;
    for (int i = 0; i < count && i < 256; ++i) {
        if (!reader.jumpToImage(i))
            break;
        qint64 area;
        if (icns) {
            const qint64 side = icnsSide(reader.subType());
            area = side * side;
        } else {
            const QSize size = reader.size();
            area = qint64(size.width()) * size.height();
        }
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    reader.jumpToImage(best);
}

bool readAt(QImageReader &reader, QImage *image, const QSize &target)
{
    const bool smaller = target.isValid() && !target.isEmpty();
    const bool reduceHere = smaller && !scalesWhileDecoding(reader);
    if (smaller && !reduceHere)
        reader.setScaledSize(target);
    if (!reader.read(image) || image->isNull())
        return false;
    if (reduceHere && image->size() != target)
        *image = imagescale::reduced(*image, target);
    return !image->isNull();
}

bool read(QImageReader &reader, QImage *image, const QSize &target)
{
    readfailure::clear();
    *image = QImage();
    if (!admit(reader, target))
        return false;
    const bool ok = readAt(reader, image, target);
    if (!ok) {
        *image = QImage();
        qCDebug(lcImageformats) << "decodecheck:" << reader.fileName() << reader.errorString();
        explainFailure(reader);
    }
    return ok;
}

QImage read(QImageReader &reader, const QSize &target)
{
    QImage image;
    read(reader, &image, target);
    return image;
}

QImage readFile(const QString &path, const QSize &target)
{
    QImageReader reader(path);
    return read(reader, target);
}

namespace {

// The sentences with their arguments still open, so that a given sentence can be told by its lead.
QString tooLargeTemplate()
{
    return QCoreApplication::translate("decodecheck", "Cannot read this picture: it is too large (%1 x %2)");
}

QString notSupportedTemplate()
{
    return QCoreApplication::translate(
        "decodecheck", "Cannot read this picture: this kind of picture is not supported here (%1)");
}

bool startsAsTemplate(const QString &reason, const QString &sentence)
{
    return reason.startsWith(sentence.left(sentence.indexOf(QLatin1String("%1"))));
}

} // namespace

QString tooLargeText(const QSize &size)
{
    return tooLargeTemplate().arg(size.width()).arg(size.height());
}

QString damagedText()
{
    return QCoreApplication::translate("decodecheck",
                                       "Cannot read this picture: the file is damaged or not a picture");
}

QString notSupportedText(const QString &kind)
{
    return notSupportedTemplate().arg(kind);
}

QString decoderFailedText()
{
    return QCoreApplication::translate("decodecheck",
                                       "Cannot read this picture: the camera-raw decoder failed");
}

QString decoderTooSlowText()
{
    return QCoreApplication::translate("decodecheck",
                                       "Cannot read this picture: the camera-raw decoder took too long");
}

QString shortText(const QString &reason)
{
    if (startsAsTemplate(reason, tooLargeTemplate()))
        return QCoreApplication::translate("decodecheck", "Too large");
    if (startsAsTemplate(reason, notSupportedTemplate()))
        return QCoreApplication::translate("decodecheck", "Not supported");
    if (reason == decoderFailedText() || reason == decoderTooSlowText())
        return QCoreApplication::translate("decodecheck", "Raw decoder failed");
    return QCoreApplication::translate("decodecheck", "Damaged");
}

QString takeReason()
{
    const QString reason = readfailure::take();
    return reason.isEmpty() ? damagedText() : reason;
}

namespace {
thread_local const std::atomic_bool *stopFlag = nullptr;
thread_local bool stopFlagValue = true;
thread_local bool stopSeen = false;
std::atomic_bool everything{false};
thread_local int limitMs = 0;
} // namespace

TimeLimitScope::TimeLimitScope(int ms) : previous(limitMs)
{
    limitMs = ms;
}

TimeLimitScope::~TimeLimitScope()
{
    limitMs = previous;
}

int timeLimit(int longest)
{
    return limitMs > 0 ? qMin(limitMs, longest) : longest;
}

StopScope::StopScope(const std::atomic_bool *flag, bool stopValue)
    : previous(stopFlag), previousValue(stopFlagValue), previousSeen(stopSeen)
{
    stopFlag = flag;
    stopFlagValue = stopValue;
    stopSeen = false;
}

StopScope::~StopScope()
{
    stopFlag = previous;
    stopFlagValue = previousValue;
    stopSeen = previousSeen;
}

bool StopScope::seen() const
{
    return stopSeen;
}

bool stopRequested()
{
    const bool stop = everything.load(std::memory_order_relaxed) ||
                      (stopFlag && stopFlag->load(std::memory_order_relaxed) == stopFlagValue);
    stopSeen = stopSeen || stop;
    return stop;
}

void stopAll()
{
    everything.store(true);
}

bool stoppingAll()
{
    return everything.load();
}

} // namespace decodecheck
