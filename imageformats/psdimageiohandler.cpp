#include "imageformats/psdimageiohandler.h"

#include "imageformats/decodecheck.h"
#include "imageformats/readfailure.h"

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QSize>
#include <QVariant>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Big-endian reads over the device that fail on short data instead of inventing values.
class Input
{
public:
    explicit Input(QIODevice *device) : dev(device) {}

    bool read(void *dst, qint64 n) { return n == 0 || dev->read(static_cast<char *>(dst), n) == n; }
    template <typename T> bool number(T &v)
    {
        uchar b[sizeof(T)];
        if (!read(b, sizeof(T)))
            return false;
        v = qFromBigEndian<T>(b);
        return true;
    }
    qint64 remaining() const { return qMax<qint64>(0, dev->size() - dev->pos()); }
    qint64 pos() const { return dev->pos(); }
    bool seek(qint64 at) { return dev->seek(at); }
    // A length past the end of the data is refused, so it never becomes a seek or a loop.
    bool skip(quint64 n)
    {
        if (n > quint64(remaining()))
            return false;
        return dev->seek(dev->pos() + qint64(n));
    }

private:
    QIODevice *dev;
};

// PackBits runs from the device until its end. Every output byte is counted against total; those
// below storeLimit are kept. A run that would pass total, a cut-off run or a missing repeat byte
// fails, so the output can never outgrow the buffer.
bool unpackBits(QIODevice *dev, uchar *out, qint64 storeLimit, qint64 total)
{
    constexpr qint64 ChunkSize = 1 << 16;
    QByteArray buffer(int(ChunkSize), Qt::Uninitialized);
    char *chunk = buffer.data();
    qint64 have = 0;
    qint64 at = 0;
    auto refill = [&]() {
        // A decode no one waits for any more ends here, between chunks.
        if (decodecheck::stopRequested()) {
            have = -1;
            return false;
        }
        have = dev->read(chunk, ChunkSize);
        at = 0;
        return have > 0;
    };
    qint64 written = 0;
    auto emitBytes = [&](const uchar *src, qint64 n, bool repeat) {
        if (n > total - written)
            return false;
        const qint64 keep = qBound<qint64>(0, storeLimit - written, n);
        if (keep > 0) {
            if (repeat)
                memset(out + written, *src, size_t(keep));
            else
                memcpy(out + written, src, size_t(keep));
        }
        written += n;
        return true;
    };
    for (;;) {
        if (at == have && !refill())
            break;
        const int n = static_cast<signed char>(chunk[at++]);
        if (n == -128)
            continue;
        if (n < 0) {
            if (at == have && !refill())
                return false;
            const uchar value = uchar(chunk[at++]);
            if (!emitBytes(&value, 1 - n, true))
                return false;
            continue;
        }
        qint64 left = n + 1;
        while (left > 0) {
            if (at == have && !refill())
                return false;
            const qint64 part = qMin(left, have - at);
            if (!emitBytes(reinterpret_cast<const uchar *>(chunk + at), part, false))
                return false;
            at += part;
            left -= part;
        }
    }
    return have >= 0 && written == total;
}

// How many planes a mode reads, or 0 when the mode refuses this depth and channel count.
int planesUsed(int mode, int depth, int channels, bool transparency)
{
    using H = PsdImageIOHandler;
    switch (mode) {
    case H::Bitmap:
        return depth == 1 ? 1 : 0;
    case H::Grayscale:
        if (depth != 8 && depth != 16)
            return 0;
        return transparency && channels >= 2 ? 2 : 1;
    case H::Indexed:
    case H::Duotone:
        return depth == 8 && channels == 1 ? 1 : 0;
    case H::RGB:
        if ((depth != 8 && depth != 16) || channels < 3)
            return 0;
        return depth == 8 || transparency ? qMin(channels, 4) : 3;
    case H::CMYK:
    case H::Multichannel:
        if ((depth != 8 && depth != 16) || channels < 3)
            return 0;
        return transparency && channels >= 5 ? 5 : qMin(channels, 4);
    case H::Lab:
        if ((depth != 8 && depth != 16) || channels < 3)
            return 0;
        return transparency && channels >= 4 ? 4 : 3;
    default:
        return 0;
    }
}

// (a + c - 255) * 255 / a for alpha a > 0, which takes a colour matted on white back to its own,
// clamped to a byte.
const uchar *unmatteTable()
{
    static const QByteArray table = [] {
        QByteArray t(256 * 256, '\0');
        for (int a = 1; a < 256; ++a)
            for (int c = 0; c < 256; ++c)
                t[a * 256 + c] = char(qBound(0, (a + c - 255) * 255 / a, 255));
        return t;
    }();
    return reinterpret_cast<const uchar *>(table.constData());
}

// One colour channel of QColor::fromCmyk(255 - ink, ..., 255 - black).rgb(), indexed by the stored
// (inverted) black and ink bytes. Each channel depends on its own ink and black only.
const uchar *cmykTable()
{
    static const QByteArray table = [] {
        QByteArray t(256 * 256, '\0');
        for (int k = 0; k < 256; ++k)
            for (int c = 0; c < 256; ++c)
                t[k * 256 + c] = char(qRed(QColor::fromCmyk(255 - c, 0, 0, 255 - k).rgb()));
        return t;
    }();
    return reinterpret_cast<const uchar *>(table.constData());
}

// (a + c - 65535) * 65535 / a for a 16-bit colour matted on white with alpha a > 0, reduced to 8
// bits: scale is 65535 * (the 16-to-8-bit factor) / a, one division per pixel for all channels.
int unmatte16(int c, int a, double scale)
{
    const int v = a + c - 65535;
    return v <= 0 ? 0 : qMin(255, int(v * scale));
}

quint16 sample16(const uchar *plane, qint64 i)
{
    return quint16((plane[2 * i] << 8) | plane[2 * i + 1]);
}

// Gives an opaque picture, converted from a composite matted on white, the transparency of the
// plane after its colours, taking the colours back from white as the RGB path does.
QImage withTransparency(const QImage &opaque, const uchar *alpha, int depth, double depth16Factor)
{
    QImage image = opaque.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    const uchar *unmatte = unmatteTable();
    qint64 i = 0;
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x, ++i) {
            const int a = depth == 8 ? alpha[i] : int(sample16(alpha, i) * depth16Factor);
            const QRgb c = line[x];
            if (a == 0) {
                line[x] = c & 0x00ffffffu;
            } else {
                const uchar *row = unmatte + a * 256;
                line[x] = qRgba(row[qRed(c)], row[qGreen(c)], row[qBlue(c)], a);
            }
        }
    }
    return image;
}

// Linear light in 1/65535 steps to 8-bit sRGB: fine enough that the steep start of the curve
// stays well within a level.
const uchar *srgbEncodeTable()
{
    static const QByteArray table = [] {
        QByteArray t(65536, '\0');
        for (int i = 0; i < 65536; ++i) {
            const double v = i / 65535.0;
            const double e = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
            t[i] = char(qBound(0, qRound(e * 255), 255));
        }
        return t;
    }();
    return reinterpret_cast<const uchar *>(table.constData());
}

// Photoshop's Lab is CIELAB relative to D50. XYZ (D50) goes to linear sRGB through the Bradford
// adaptation to D65 folded into one matrix; out-of-gamut colours clip per channel.
QRgb labToRgb(double L, double a, double b, const uchar *encode)
{
    constexpr double eps = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    constexpr double whiteX = 0.96422;
    constexpr double whiteZ = 0.82521;
    constexpr double m[3][3] = {{3.1338561, -1.6168667, -0.4906146},
                                {-0.9787684, 1.9161415, 0.0334540},
                                {0.0719453, -0.2289914, 1.4052427}};
    auto inverse = [&](double t) {
        const double t3 = t * t * t;
        return t3 > eps ? t3 : (116 * t - 16) / kappa;
    };
    const double fy = (L + 16) / 116;
    const double X = inverse(fy + a / 500) * whiteX;
    const double Y = L > kappa * eps ? fy * fy * fy : L / kappa;
    const double Z = inverse(fy - b / 200) * whiteZ;
    auto channel = [&](const double *row) {
        const double linear = row[0] * X + row[1] * Y + row[2] * Z;
        return int(encode[int(qBound(0.0, linear, 1.0) * 65535 + 0.5)]);
    };
    return qRgb(channel(m[0]), channel(m[1]), channel(m[2]));
}

QString noCompositeText()
{
    return QCoreApplication::translate("PsdImageIOHandler",
                                       "This document was saved without a composite picture");
}

QString depth32Text()
{
    return QCoreApplication::translate("PsdImageIOHandler",
                                       "Cannot read this picture: 32-bit documents are not supported");
}

// Walks the image resources for the version information (1057), whose fifth byte says whether
// the document holds a real composite; without one the stored picture is a blank placeholder.
// Blocks that do not add up end the walk: the section is then skipped as before.
bool hasRealComposite(Input &in, qint64 length)
{
    const qint64 end = in.pos() + length;
    bool real = true;
    for (;;) {
        char signature[4];
        quint16 id = 0;
        quint8 nameLength = 0;
        quint32 size = 0;
        if (in.pos() + 7 > end || !in.read(signature, 4) || !in.number(id) || !in.number(nameLength))
            break;
        // The Pascal name with its length byte is padded to an even size.
        const qint64 namePad = (nameLength + 1) % 2;
        if (in.pos() + nameLength + namePad + 4 > end || !in.skip(quint64(nameLength + namePad)) ||
            !in.number(size) || in.pos() + size > end)
            break;
        if (id == 1057 && size >= 5) {
            uchar head[5];
            if (in.read(head, 5))
                real = head[4] != 0;
            break;
        }
        // Data are padded to an even size too.
        const qint64 next = qMin(end, in.pos() + qint64(size) + qint64(size % 2));
        if (!in.seek(next))
            break;
    }
    in.seek(end);
    return real;
}

// Whether the layer section marks the composite's first extra channel as its transparency: a
// negative layer count, in the layer information or, where 16- and 32-bit documents keep their
// layers, in an "Lr16" or "Lr32" block after the global mask.
bool compositeHasTransparency(Input &in, quint64 length, bool psb)
{
    const qint64 end = in.pos() + qint64(length);
    auto fits = [&](quint64 n) { return n <= quint64(end - in.pos()); };
    auto readLength = [&](bool wide, quint64 &value) {
        if (wide) {
            return fits(8) && in.number(value);
        }
        quint32 v32 = 0;
        if (!fits(4) || !in.number(v32))
            return false;
        value = v32;
        return true;
    };
    bool transparency = false;
    quint64 infoLength = 0;
    qint16 count = 0;
    if (readLength(psb, infoLength) && fits(infoLength)) {
        if (infoLength >= 2) {
            transparency = in.number(count) && count < 0;
        } else if (infoLength == 0) {
            quint32 maskLength = 0;
            if (fits(4) && in.number(maskLength) && fits(maskLength) && in.skip(maskLength)) {
                static const char *const wideKeys[] = {"LMsk", "Lr16", "Lr32", "Layr", "Mt16", "Mt32", "Mtrn",
                                                       "Alph", "FMsk", "lnk2", "FEid", "FXid", "PxSD"};
                char tag[8];
                while (fits(12) && in.read(tag, 8)) {
                    if (memcmp(tag, "8BIM", 4) != 0 && memcmp(tag, "8B64", 4) != 0)
                        break;
                    bool wide = false;
                    for (const char *key : wideKeys)
                        wide = wide || (psb && memcmp(tag + 4, key, 4) == 0);
                    quint64 blockLength = 0;
                    if (!readLength(wide, blockLength) || !fits(blockLength))
                        break;
                    if (memcmp(tag + 4, "Lr16", 4) == 0 || memcmp(tag + 4, "Lr32", 4) == 0 ||
                        memcmp(tag + 4, "Layr", 4) == 0) {
                        transparency = blockLength >= 2 && in.number(count) && count < 0;
                        break;
                    }
                    if (!in.skip(blockLength))
                        break;
                }
            }
        }
    }
    in.seek(end);
    return transparency;
}

// Why a document with a sound header is refused, found without consuming the device, so that the
// probe and the size already tell callers it cannot be shown. Empty when nothing is known.
QString documentRefusal(QIODevice *device)
{
    const QByteArray head = device->peek(26);
    if (head.size() < 26)
        return {};
    if (qFromBigEndian<quint16>(head.constData() + 22) == 32)
        return depth32Text();
    if (device->isSequential())
        return {};
    const qint64 start = device->pos();
    if (!device->seek(start + 26))
        return {};
    Input in(device);
    quint32 colorDataLength = 0;
    quint32 resourcesLength = 0;
    bool real = true;
    if (in.number(colorDataLength) && in.skip(colorDataLength) && in.number(resourcesLength) &&
        resourcesLength <= quint64(in.remaining()))
        real = hasRealComposite(in, resourcesLength);
    device->seek(start);
    return real ? QString() : noCompositeText();
}

} // namespace

PsdImageIOHandler::PsdImageIOHandler() = default;
PsdImageIOHandler::~PsdImageIOHandler() = default;

bool PsdImageIOHandler::canReadDevice(QIODevice *device)
{
    return device && device->peek(4) == "8BPS";
}

bool PsdImageIOHandler::canRead() const
{
    if (!canReadDevice(device()))
        return false;
    const QByteArray head = device()->peek(6);
    if (head.size() < 6)
        return false;
    const quint16 version = qFromBigEndian<quint16>(head.constData() + 4);
    if (version != 1 && version != 2)
        return false;
    setFormat(version == 1 ? "psd" : "psb");
    const QString refusal = documentRefusal(device());
    if (!refusal.isEmpty()) {
        readfailure::set(refusal);
        return false;
    }
    return true;
}

bool PsdImageIOHandler::supportsOption(ImageOption option) const
{
    return option == Size;
}

QVariant PsdImageIOHandler::option(ImageOption option) const
{
    if (option != Size || !device())
        return {};
    const QByteArray head = device()->peek(26);
    if (head.size() < 26 || !head.startsWith("8BPS"))
        return {};
    const uchar *p = reinterpret_cast<const uchar *>(head.constData());
    const quint16 version = qFromBigEndian<quint16>(p + 4);
    if (version != 1 && version != 2)
        return {};
    const quint32 height = qFromBigEndian<quint32>(p + 14);
    const quint32 width = qFromBigEndian<quint32>(p + 18);
    if (height > quint32(std::numeric_limits<int>::max()) || width > quint32(std::numeric_limits<int>::max()))
        return {};
    // A document that will be refused has no size to show.
    const QString refusal = documentRefusal(device());
    if (!refusal.isEmpty()) {
        readfailure::set(refusal);
        return {};
    }
    return QSize(int(width), int(height));
}

bool PsdImageIOHandler::read(QImage *image)
{
    QIODevice *dev = device();
    if (!dev || !image)
        return false;
    if (!dev->isSequential())
        return readFrom(dev, image);
    // Skipping and size checks need random access; a stream holds only what it delivers.
    QByteArray all = dev->readAll();
    QBuffer buffer(&all);
    buffer.open(QIODevice::ReadOnly);
    return readFrom(&buffer, image);
}

bool PsdImageIOHandler::readFrom(QIODevice *dev, QImage *image)
{
    Input in(dev);
    mergedTransparency = false;
    char signature[4];
    if (!in.read(signature, 4) || memcmp(signature, "8BPS", 4) != 0)
        return false;
    quint16 version = 0;
    if (!in.number(version) || (version != 1 && version != 2))
        return false;
    const bool psb = version == 2;
    setFormat(psb ? "psb" : "psd");

    quint16 channels = 0;
    quint32 height = 0;
    quint32 width = 0;
    quint16 depth = 0;
    quint16 mode = 0;
    const quint32 maxSide = psb ? 300000 : 30000;
    if (!in.skip(6) || !in.number(channels) || channels == 0 || !in.number(height) || !in.number(width))
        return false;
    if (height < 1 || height > maxSide || width < 1 || width > maxSide)
        return false;
    if (!in.number(depth) || (depth != 1 && depth != 8 && depth != 16 && depth != 32))
        return false;
    if (depth == 32) {
        readfailure::set(depth32Text());
        return false;
    }
    if (!in.number(mode) || mode > Lab || mode == 5 || mode == 6)
        return false;
    if (qint64(width) * height > MaxPixels)
        return false;

    quint32 colorDataLength = 0;
    if (!in.number(colorDataLength) || colorDataLength > quint64(in.remaining()))
        return false;
    QByteArray colorData;
    if (mode == Indexed) {
        colorData.resize(int(colorDataLength));
        if (!in.read(colorData.data(), colorDataLength))
            return false;
    } else if (!in.skip(colorDataLength)) {
        return false;
    }

    quint32 resourcesLength = 0;
    if (!in.number(resourcesLength) || resourcesLength > quint64(in.remaining()))
        return false;
    if (!hasRealComposite(in, resourcesLength)) {
        readfailure::set(noCompositeText());
        return false;
    }
    quint64 layersLength = 0;
    if (psb) {
        if (!in.number(layersLength))
            return false;
    } else {
        quint32 length32 = 0;
        if (!in.number(length32))
            return false;
        layersLength = length32;
    }
    if (layersLength > quint64(in.remaining()))
        return false;
    mergedTransparency = compositeHasTransparency(in, layersLength, psb);

    quint16 compression = 0;
    if (!in.number(compression) || compression > 1)
        return false;

    const int planes = planesUsed(mode, depth, channels, mergedTransparency);
    if (planes == 0)
        return false;
    const qint64 rowBytes = (qint64(width) * depth + 7) / 8;
    const qint64 planeSize = rowBytes * height;
    const qint64 total = planeSize * channels;
    if (total > std::numeric_limits<int>::max())
        return false;
    const qint64 stored = planeSize * planes;
    const qint64 pixelBytes = mode == Bitmap ? 1 : mode == Indexed ? 8 : 32;
    if (stored + (qint64(width) * height * pixelBytes + 7) / 8 > MaxDecodeBytes)
        return false;

    QByteArray data;
    if (compression == 0) {
        if (total > in.remaining())
            return false;
        data.resize(int(stored));
        // In slices, so that a decode no one waits for any more stops on the way.
        constexpr qint64 Slice = 1 << 22;
        for (qint64 done = 0; done < stored; done += Slice)
            if (decodecheck::stopRequested() || !in.read(data.data() + done, qMin(Slice, stored - done)))
                return false;
    } else {
        if (!in.skip(quint64(height) * channels * (psb ? 4 : 2)))
            return false;
        // Each run of up to 128 bytes costs at least two bytes of input.
        if (total > in.remaining() * 64)
            return false;
        data.resize(int(stored));
        if (!unpackBits(dev, reinterpret_cast<uchar *>(data.data()), stored, total))
            return false;
    }

    if (decodecheck::stopRequested())
        return false;
    const uchar *planeData = reinterpret_cast<const uchar *>(data.constData());
    const int w = int(width);
    const int h = int(height);
    QImage result;
    bool ok = false;
    switch (mode) {
    case Bitmap:
        ok = readBitmap(result, planeData, w, h);
        break;
    case Grayscale:
        ok = readGrayscale(result, planeData, w, h, depth, channels, planeSize);
        break;
    case Indexed:
        ok = readIndexed(result, planeData, w, h, depth, channels, colorData);
        break;
    case RGB:
        ok = readRGB(result, planeData, w, h, depth, channels, planeSize);
        break;
    case CMYK:
    case Multichannel:
        ok = readCMYK(result, planeData, w, h, depth, channels, planeSize);
        break;
    case Duotone:
        ok = readDuotone(result, planeData, w, h, depth, channels);
        break;
    case Lab:
        ok = readLab(result, planeData, w, h, depth, channels, planeSize);
        break;
    default:
        break;
    }
    if (ok)
        *image = result;
    return ok;
}

bool PsdImageIOHandler::readBitmap(QImage &image, const uchar *data, int width, int height)
{
    // Set bits are black, as in PBM.
    image = QImage(width, height, QImage::Format_Mono);
    if (image.isNull())
        return false;
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    const int rowBytes = (width + 7) / 8;
    for (int y = 0; y < height; ++y)
        memcpy(image.scanLine(y), data + qint64(y) * rowBytes, size_t(rowBytes));
    return true;
}

bool PsdImageIOHandler::readGrayscale(QImage &image, const uchar *data, int width, int height, int depth,
                                      int channels, qint64 planeSize)
{
    const bool transparency = mergedTransparency && channels >= 2;
    image = QImage(width, height, transparency ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return false;
    qint64 i = 0;
    if (!transparency) {
        for (int y = 0; y < height; ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x, ++i) {
                const int g = sample8(data, i, depth);
                line[x] = qRgb(g, g, g);
            }
        }
        return true;
    }
    const uchar *alpha = data + planeSize;
    const uchar *unmatte = unmatteTable();
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x, ++i) {
            int g, a;
            if (depth == 8) {
                a = alpha[i];
                g = a == 0 ? data[i] : unmatte[a * 256 + data[i]];
            } else {
                const int a16 = sample16(alpha, i);
                const int g16 = sample16(data, i);
                a = int(a16 * depth16Factor);
                g = a16 == 0 ? int(g16 * depth16Factor) : unmatte16(g16, a16, 65535 * depth16Factor / a16);
            }
            line[x] = qRgba(g, g, g, a);
        }
    }
    return true;
}

bool PsdImageIOHandler::readIndexed(QImage &image, const uchar *data, int width, int height, int depth,
                                    int channels, const QByteArray &colorData)
{
    Q_UNUSED(depth)
    Q_UNUSED(channels)
    const int n = colorData.size() / 3;
    if (n == 0)
        return false;
    const uchar *c = reinterpret_cast<const uchar *>(colorData.constData());
    // A full table, so that an index past the file's palette gives a defined (black) pixel.
    QVector<QRgb> table(256, qRgb(0, 0, 0));
    for (int i = 0; i < qMin(n, 256); ++i)
        table[i] = qRgb(c[i], c[n + i], c[2 * n + i]);
    image = QImage(width, height, QImage::Format_Indexed8);
    if (image.isNull())
        return false;
    image.setColorTable(table);
    for (int y = 0; y < height; ++y)
        memcpy(image.scanLine(y), data + qint64(y) * width, size_t(width));
    return true;
}

bool PsdImageIOHandler::readRGB(QImage &image, const uchar *data, int width, int height, int depth,
                                int channels, qint64 planeSize)
{
    const bool transparency = mergedTransparency && channels >= 4;
    image = QImage(width, height, transparency ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return false;
    const uchar *r = data;
    const uchar *g = data + planeSize;
    const uchar *b = data + 2 * planeSize;
    const uchar *alpha = data + 3 * planeSize;
    qint64 i = 0;
    if (depth == 8 && channels >= 4) {
        // Without transparency the fourth channel still un-mattes, but the picture stays opaque.
        const uchar *unmatte = unmatteTable();
        for (int y = 0; y < height; ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x, ++i) {
                const int a = alpha[i];
                const uint shown = transparency ? uint(a) << 24 : 0xff000000u;
                if (a == 0) {
                    line[x] = (qRgb(r[i], g[i], b[i]) & 0x00ffffffu) | shown;
                } else {
                    const uchar *row = unmatte + a * 256;
                    line[x] = (qRgb(row[r[i]], row[g[i]], row[b[i]]) & 0x00ffffffu) | shown;
                }
            }
        }
    } else if (depth == 8) {
        for (int y = 0; y < height; ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x, ++i)
                line[x] = qRgb(r[i], g[i], b[i]);
        }
    } else if (transparency) {
        const double f = depth16Factor;
        for (int y = 0; y < height; ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x, ++i) {
                const int a = sample16(alpha, i);
                const int c[3] = {sample16(r, i), sample16(g, i), sample16(b, i)};
                if (a == 0) {
                    line[x] = qRgba(int(c[0] * f), int(c[1] * f), int(c[2] * f), 0);
                } else {
                    const double scale = 65535 * f / a;
                    line[x] = qRgba(unmatte16(c[0], a, scale), unmatte16(c[1], a, scale),
                                    unmatte16(c[2], a, scale), int(a * f));
                }
            }
        }
    } else {
        for (int y = 0; y < height; ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x, ++i)
                line[x] = qRgb(sample8(r, i, 16), sample8(g, i, 16), sample8(b, i, 16));
        }
    }
    return true;
}

bool PsdImageIOHandler::readCMYK(QImage &image, const uchar *data, int width, int height, int depth,
                                 int channels, qint64 planeSize)
{
    image = QImage(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return false;
    const uchar *cmyk = cmykTable();
    const uchar *c = data;
    const uchar *m = data + planeSize;
    const uchar *yp = data + 2 * planeSize;
    const uchar *k = channels >= 4 ? data + 3 * planeSize : nullptr;
    qint64 i = 0;
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x, ++i) {
            // Stored inks are inverted: 255 here means no ink, and so does a missing black plane.
            const uchar *row = cmyk + (k ? sample8(k, i, depth) : 255) * 256;
            line[x] = qRgb(row[sample8(c, i, depth)], row[sample8(m, i, depth)], row[sample8(yp, i, depth)]);
        }
    }
    if (mergedTransparency && channels >= 5)
        image = withTransparency(image, data + 4 * planeSize, depth, depth16Factor);
    return !image.isNull();
}

bool PsdImageIOHandler::readDuotone(QImage &image, const uchar *data, int width, int height, int depth,
                                    int channels)
{
    return readGrayscale(image, data, width, height, depth, channels, qint64(width) * height);
}

bool PsdImageIOHandler::readLab(QImage &image, const uchar *data, int width, int height, int depth,
                                int channels, qint64 planeSize)
{
    image = QImage(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return false;
    const uchar *encode = srgbEncodeTable();
    const uchar *p0 = data;
    const uchar *p1 = data + planeSize;
    const uchar *p2 = data + 2 * planeSize;
    qint64 i = 0;
    // Neighbouring pixels often repeat; the conversion is costly.
    qint64 last = -1;
    QRgb lastRgb = 0;
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x, ++i) {
            if (depth == 8) {
                const int s0 = p0[i], s1 = p1[i], s2 = p2[i];
                const qint64 key = (s0 << 16) | (s1 << 8) | s2;
                if (key != last) {
                    last = key;
                    lastRgb = labToRgb(s0 / 2.55, s1 - 128, s2 - 128, encode);
                }
            } else {
                // 16-bit samples keep their precision: L in 0 to 65535, a and b with 0x8080 neutral.
                const qint64 s0 = sample16(p0, i), s1 = sample16(p1, i), s2 = sample16(p2, i);
                const qint64 key = (s0 << 32) | (s1 << 16) | s2;
                if (key != last) {
                    last = key;
                    lastRgb = labToRgb(s0 * (100.0 / 65535), s1 / 257.0 - 128, s2 / 257.0 - 128, encode);
                }
            }
            line[x] = lastRgb;
        }
    }
    if (mergedTransparency && channels >= 4)
        image = withTransparency(image, data + 3 * planeSize, depth, depth16Factor);
    return !image.isNull();
}
