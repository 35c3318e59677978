#include "imageformats/psdimageiohandler.h"

#include <QBuffer>
#include <QColor>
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
int planesUsed(int mode, int depth, int channels)
{
    using H = PsdImageIOHandler;
    switch (mode) {
    case H::Bitmap:
        return depth == 1 ? 1 : 0;
    case H::Grayscale:
        return depth == 8 || depth == 16 ? 1 : 0;
    case H::Indexed:
    case H::Duotone:
        return depth == 8 && channels == 1 ? 1 : 0;
    case H::RGB:
        if ((depth != 8 && depth != 16) || channels < 3)
            return 0;
        return depth == 8 ? qMin(channels, 4) : 3;
    case H::CMYK:
    case H::Multichannel:
        return (depth == 8 || depth == 16) && channels >= 3 ? qMin(channels, 4) : 0;
    case H::Lab:
        return (depth == 8 || depth == 16) && channels >= 3 ? 3 : 0;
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

QRgb labToRgb(int s0, int s1, int s2)
{
    constexpr double eps = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    const double L = s0 / 2.55;
    const double a = s1 - 128;
    const double b = s2 - 128;
    const double fy = (L + 16) / 116;
    const double fx = fy + a / 500;
    const double fz = fy - b / 200;
    const double fx3 = fx * fx * fx;
    const double fz3 = fz * fz * fz;
    const double xr = fx3 > eps ? fx3 : (116 * fx - 16) / kappa;
    const double yr = L > 8 ? fy * fy * fy : L / kappa;
    const double zr = fz3 > eps ? fz3 : (116 * fz - 16) / kappa;
    const double X = xr * 0.9642;
    const double Y = yr;
    const double Z = zr * 0.8249;
    auto channel = [](double linear) {
        const double f = linear > 0 ? std::pow(linear, 0.454707) : 0.0;
        const int v16 = qRound(qBound(0.0, f, 1.0) * 65535);
        return v16 >> 8;
    };
    return qRgb(channel(1.9624274 * X - 0.6105343 * Y - 0.3413404 * Z),
                channel(-0.9787684 * X + 1.9161415 * Y + 0.033454 * Z),
                channel(0.0286869 * X - 0.1406752 * Y + 1.3487655 * Z));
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
    if (!in.number(resourcesLength) || !in.skip(resourcesLength))
        return false;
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
    if (!in.skip(layersLength))
        return false;

    quint16 compression = 0;
    if (!in.number(compression) || compression > 1)
        return false;

    const int planes = planesUsed(mode, depth, channels);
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
        if (!in.read(data.data(), stored))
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
    Q_UNUSED(channels)
    Q_UNUSED(planeSize)
    image = QImage(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return false;
    qint64 i = 0;
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x, ++i) {
            const int g = sample8(data, i, depth);
            line[x] = qRgb(g, g, g);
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
    image = QImage(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return false;
    const uchar *r = data;
    const uchar *g = data + planeSize;
    const uchar *b = data + 2 * planeSize;
    qint64 i = 0;
    if (depth == 8 && channels >= 4) {
        const uchar *alpha = data + 3 * planeSize;
        const uchar *unmatte = unmatteTable();
        for (int y = 0; y < height; ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x, ++i) {
                const int a = alpha[i];
                if (a == 0) {
                    line[x] = qRgb(r[i], g[i], b[i]);
                } else {
                    const uchar *row = unmatte + a * 256;
                    line[x] = qRgb(row[r[i]], row[g[i]], row[b[i]]);
                }
            }
        }
    } else if (depth == 8) {
        for (int y = 0; y < height; ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x, ++i)
                line[x] = qRgb(r[i], g[i], b[i]);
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
    return true;
}

bool PsdImageIOHandler::readDuotone(QImage &image, const uchar *data, int width, int height, int depth,
                                    int channels)
{
    return readGrayscale(image, data, width, height, depth, channels, qint64(width) * height);
}

bool PsdImageIOHandler::readLab(QImage &image, const uchar *data, int width, int height, int depth,
                                int channels, qint64 planeSize)
{
    Q_UNUSED(channels)
    image = QImage(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return false;
    const uchar *p0 = data;
    const uchar *p1 = data + planeSize;
    const uchar *p2 = data + 2 * planeSize;
    qint64 i = 0;
    // Neighbouring pixels often repeat; the conversion is costly.
    int last = -1;
    QRgb lastRgb = 0;
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x, ++i) {
            const int s0 = sample8(p0, i, depth);
            const int s1 = sample8(p1, i, depth);
            const int s2 = sample8(p2, i, depth);
            const int key = (s0 << 16) | (s1 << 8) | s2;
            if (key != last) {
                last = key;
                lastRgb = labToRgb(s0, s1, s2);
            }
            line[x] = lastRgb;
        }
    }
    return true;
}
