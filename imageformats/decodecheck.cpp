#include "imageformats/decodecheck.h"

#include "imageformats/readfailure.h"
#include "platform/fileparts.h"
#include "platform/logging.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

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

// The first value of a TIFF field of the first directory; `missing` when it is not there (or
// lies beyond what was read).
quint32 tiffField(const QByteArray &head, quint16 tag, quint32 missing)
{
    const bool big = head.startsWith("MM");
    const qint64 ifd = number(head, 4, 4, big);
    const int count = int(number(head, ifd, 2, big));
    for (int i = 0; i < count; ++i) {
        const qint64 entry = ifd + 2 + qint64(i) * 12;
        if (entry + 12 > head.size())
            break;
        if (number(head, entry, 2, big) != tag)
            continue;
        const int type = int(number(head, entry + 2, 2, big));
        const quint32 values = number(head, entry + 4, 4, big);
        const int size = type == 3 ? 2 : type == 4 ? 4 : type == 1 ? 1 : 0;
        if (size == 0 || values == 0)
            return missing;
        const qint64 at = qint64(values) * size <= 4 ? entry + 8 : number(head, entry + 8, 4, big);
        return at + size <= head.size() ? number(head, at, size, big) : missing;
    }
    return missing;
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

// What Qt's TIFF reader takes: integer samples of 1, 2, 4, 8 or 16 bits.
QString tiffKind(const QByteArray &head)
{
    const quint32 bits = tiffField(head, 258, 1);
    const quint32 sampleFormat = tiffField(head, 339, 1);
    const bool integer = sampleFormat == 1 || sampleFormat == 2;
    return integer && (bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16)
               ? QString()
               : QStringLiteral("TIFF");
}

// What Qt's BMP reader takes: the Windows headers (and OS/2's first two) without JPEG, PNG or
// OS/2 Huffman data.
QString bmpKind(const QByteArray &head)
{
    if (head.size() < 34)
        return QString();
    const quint32 headerSize = number(head, 14, 4, false);
    if (headerSize == 12)
        return QString();
    const quint32 compression = number(head, 30, 4, false);
    const bool known = headerSize == 40 || headerSize == 64 || headerSize == 108 || headerSize == 124;
    const bool os2Huffman = headerSize == 64 && compression == 3;
    return known && compression <= 3 && !os2Huffman ? QString() : QStringLiteral("BMP");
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

QString unsupportedKind(const QByteArray &head, const QByteArray &tail, const QString &suffix, qint64 size)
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
        return installed("icns") ? QString() : QStringLiteral("ICNS");
    if (starts("\x8aMNG"))
        return installed("mng") ? QString() : QStringLiteral("MNG");
    if (starts("II*") || starts("MM"))
        return installed("tiff") ? tiffKind(head) : QStringLiteral("TIFF");
    if (starts("BA") || starts("CI") || starts("CP") || starts("IC") || starts("PT"))
        return suffix == QLatin1String("bmp") ? QStringLiteral("BMP") : QString();
    if (starts("BM"))
        return bmpKind(head);
    if (suffix == QLatin1String("tga"))
        return installed("tga") ? tgaKind(head, tail) : QStringLiteral("TGA");
    return iconKind(head, size);
}

void explainFailure(QImageReader &reader)
{
    const QString reason = readfailure::take();
    readfailure::set(reason);
    if (!reason.isEmpty())
        return;
    // The bytes a header needs: a TIFF's first directory usually lies right behind it.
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
    if (device && !device->isSequential() && device->isReadable()) {
        const qint64 pos = device->pos();
        size = device->size();
        if (device->seek(0))
            head = device->read(HeadBytes);
        if (device->size() > TailBytes && device->seek(device->size() - TailBytes))
            tail = device->read(TailBytes);
        device->seek(pos);
    }
    const QString kind = unsupportedKind(head, tail, suffix, size);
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

bool read(QImageReader &reader, QImage *image, const QSize &target)
{
    readfailure::clear();
    *image = QImage();
    if (!admit(reader, target))
        return false;
    if (target.isValid() && !target.isEmpty())
        reader.setScaledSize(target);
    const bool ok = reader.read(image) && !image->isNull();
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
    : previous(stopFlag), previousValue(stopFlagValue)
{
    stopFlag = flag;
    stopFlagValue = stopValue;
}

StopScope::~StopScope()
{
    stopFlag = previous;
    stopFlagValue = previousValue;
}

bool stopRequested()
{
    return everything.load(std::memory_order_relaxed) ||
           (stopFlag && stopFlag->load(std::memory_order_relaxed) == stopFlagValue);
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
