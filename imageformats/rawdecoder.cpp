#include "imageformats/rawdecoder.h"

#include "imageformats/librawdatastream.h"

#include <QIODevice>
#include <QTransform>

#include <libraw/libraw.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace rawdecode {

namespace {

struct ProcessedImageDeleter
{
    void operator()(libraw_processed_image_t *image) const { LibRaw::dcraw_clear_mem(image); }
};
using ProcessedImage = std::unique_ptr<libraw_processed_image_t, ProcessedImageDeleter>;

// Turns a preview by LibRaw's orientation code as LibRaw turns the full picture: bit 4 exchanges
// rows and columns, then bit 2 reverses the rows and bit 1 the columns.
QImage rotated(const QImage &image, int flip)
{
    const auto turn = [&image](int angle) {
        return image.transformed(QTransform().rotate(angle), Qt::FastTransformation);
    };
    switch (flip & 7) {
    case 1:
        return image.mirrored(true, false);
    case 2:
        return image.mirrored(false, true);
    case 3:
        return turn(180);
    case 4:
        return turn(90).mirrored(true, false);
    case 5:
        return turn(-90);
    case 6:
        return turn(90);
    case 7:
        return turn(90).mirrored(false, true);
    default:
        return image;
    }
}

// The decoder's memory image as a QImage; null when it is empty or malformed.
QImage toImage(const libraw_processed_image_t *processed)
{
    if (!processed)
        return {};
    if (processed->type == LIBRAW_IMAGE_JPEG)
        return QImage::fromData(processed->data, int(processed->data_size), "JPEG");
    if (processed->type != LIBRAW_IMAGE_BITMAP)
        return {};

    const int width = processed->width;
    const int height = processed->height;
    const int colors = processed->colors;
    const int sampleBytes = processed->bits / 8;
    if (width <= 0 || height <= 0 || colors <= 0 || sampleBytes <= 0 || qint64(width) * height > MaxPixels)
        return {};
    const qint64 pixelBytes = qint64(colors) * sampleBytes;
    if (qint64(processed->data_size) < pixelBytes * width * height)
        return {};

    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // Of each sample only its first byte is used; three colours are RGB, anything else grey.
    const uchar *src = processed->data;
    const int green = colors == 3 ? sampleBytes : 0;
    const int blue = colors == 3 ? 2 * sampleBytes : 0;
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x, src += pixelBytes)
            line[x] = qRgb(src[0], src[green], src[blue]);
    }
    return image;
}

// LibRaw with the protected parts its copy_mem_image works from, so that the processed picture can
// be written as 32-bit RGB rows in one pass, wherever those rows live: in the final buffer, or in
// LibRaw's own image buffer in place.
class Processor : public LibRaw
{
public:
    // No callbacks: LibRaw's default ones print to the terminal.
    Processor() : LibRaw(LIBRAW_OPIONS_NO_MEMERR_CALLBACK | LIBRAW_OPIONS_NO_DATAERR_CALLBACK) {}

    // Whether writeRgb32 may be given LibRaw's image buffer: an unturned picture is read pixel by
    // pixel ahead of where its 4-byte values go.
    bool convertsInPlace() const { return imgdata.image && (imgdata.sizes.flip & 7) == 0; }
    uchar *imageBuffer() { return reinterpret_cast<uchar *>(imgdata.image); }

    // After dcraw_process, for 8-bit RGB output: sets up the output curve as copy_mem_image does.
    // Call once before writeRgb32.
    bool prepare()
    {
        if (!imgdata.image ||
            (imgdata.progress_flags & LIBRAW_PROGRESS_THUMB_MASK) < LIBRAW_PROGRESS_PRE_INTERPOLATE)
            return false;
        prepareCurve();
        return true;
    }

    // Rows firstRow to lastRow - 1 of the turned picture as 32-bit RGB rows of `bytesPerLine` from
    // `rows` on, with the values copy_mem_image gives (red, green and blue of each pixel through the
    // output curve, turned by the orientation).
    bool writeRgb32(uchar *rows, qint64 bytesPerLine, int firstRow, int lastRow)
    {
        if (!imgdata.image || (rows == imageBuffer() && !convertsInPlace()))
            return false;
        const int flip = imgdata.sizes.flip;
        // The processed image is width x height as LibRaw holds it; out(row, col) takes the pixel
        // at base + row * rowStep + col * colStep, as copy_mem_image's flip_index walk does.
        const int width = imgdata.sizes.width;
        const int height = imgdata.sizes.height;
        const bool swapped = flip & 4;
        const int outWidth = swapped ? height : width;
        const int outHeight = swapped ? width : height;
        if (firstRow < 0 || lastRow > outHeight || firstRow > lastRow)
            return false;
        const auto index = [&](int row, int col) {
            if (swapped)
                std::swap(row, col);
            if (flip & 2)
                row = height - 1 - row;
            if (flip & 1)
                col = width - 1 - col;
            return qint64(row) * width + col;
        };
        const qint64 base = index(0, 0);
        const qint64 colStep = index(0, 1) - base;
        const qint64 rowStep = index(1, 0) - base;

        const ushort(*image)[4] = imgdata.image;
        const ushort *curve = imgdata.color.curve;
        const auto pixel = [image, curve](qint64 at) {
            const ushort *p = image[at];
            return qRgb(curve[p[0]] >> 8, curve[p[1]] >> 8, curve[p[2]] >> 8);
        };
        const auto line = [rows, bytesPerLine, firstRow](int y) {
            return reinterpret_cast<QRgb *>(rows + (y - firstRow) * bytesPerLine);
        };
        if (colStep == 1 || colStep == -1) {
            for (int y = firstRow; y < lastRow; ++y) {
                QRgb *out = line(y);
                qint64 at = base + y * rowStep;
                for (int x = 0; x < outWidth; ++x, at += colStep)
                    out[x] = pixel(at);
            }
            return true;
        }
        // Turned by a quarter: an output row runs down a column of the image, so bands of rows are
        // done together, each step reading neighbouring pixels instead of one per image row.
        constexpr int Band = 16;
        for (int y0 = firstRow; y0 < lastRow; y0 += Band) {
            const int y1 = qMin(lastRow, y0 + Band);
            for (int x = 0; x < outWidth; ++x) {
                const qint64 at = base + x * colStep;
                for (int y = y0; y < y1; ++y)
                    line(y)[x] = pixel(at + y * rowStep);
            }
        }
        return true;
    }

private:
    // The output curve as copy_mem_image sets it up: the white point from the histogram unless
    // auto-brightness is off, then the gamma curve up to it.
    void prepareCurve()
    {
        int(*histogram)[LIBRAW_HISTOGRAM_SIZE] = libraw_internal_data.output_data.histogram;
        if (!histogram)
            return;
        int perc = imgdata.sizes.width * imgdata.sizes.height * imgdata.params.auto_bright_thr;
        if (libraw_internal_data.internal_output_params.fuji_width)
            perc /= 2;
        int t_white = 0x2000;
        if (!((imgdata.params.highlight & ~2) || imgdata.params.no_auto_bright)) {
            t_white = 0;
            for (int c = 0; c < imgdata.idata.colors; c++) {
                int val = 0x2000;
                for (int total = 0; --val > 32;)
                    if ((total += histogram[c][val]) > perc)
                        break;
                t_white = std::max(t_white, val);
            }
        }
        gamma_curve(imgdata.params.gamm[0], imgdata.params.gamm[1], 2,
                    (t_white << 3) / imgdata.params.bright);
    }
};

class Decoder
{
public:
    explicit Decoder(QIODevice *device) : stream(device), raw(new Processor) {}

    bool open(Reply &reply)
    {
        if (raw->open_datastream(&stream) != LIBRAW_SUCCESS)
            return false;
        const libraw_image_sizes_t &sizes = raw->imgdata.sizes;
        if (sizes.width == 0 || sizes.height == 0 || qint64(sizes.width) * sizes.height > MaxPixels ||
            qint64(sizes.raw_width) * sizes.raw_height > MaxPixels)
            return false;
        reply.opened = 1;
        reply.flip = sizes.flip;
        // Every code with bit 4 exchanges rows and columns, the mirrored ones (4, 7) too.
        const bool turned = sizes.flip & 4;
        reply.width = turned ? sizes.height : sizes.width;
        reply.height = turned ? sizes.width : sizes.height;
        reply.thumbWidth = raw->imgdata.thumbnail.twidth;
        reply.thumbHeight = raw->imgdata.thumbnail.theight;
        return true;
    }

    QImage preview()
    {
        if (raw->unpack_thumb() != LIBRAW_SUCCESS)
            return {};
        int error = 0;
        const ProcessedImage processed(raw->dcraw_make_mem_thumb(&error));
        const QImage image = toImage(processed.get());
        if (image.isNull())
            return {};
        // Previews are stored as the sensor saw them; turn them like the full picture.
        return rotated(image, raw->imgdata.sizes.flip);
    }

    bool process() { return raw->unpack() == LIBRAW_SUCCESS && raw->dcraw_process() == LIBRAW_SUCCESS; }

    // The processed picture's size when it is 8-bit RGB, the shape writeRgb32 handles.
    QSize rgb8Size()
    {
        int width = 0, height = 0, colors = 0, bits = 0;
        raw->get_mem_image_format(&width, &height, &colors, &bits);
        if (colors != 3 || bits != 8 || width <= 0 || height <= 0 || qint64(width) * height > MaxPixels)
            return {};
        return QSize(width, height);
    }

    // Writes the processed 8-bit RGB picture, turned, as 32-bit RGB rows of 4 * width bytes.
    bool copyInto(uchar *rows, const QSize &size)
    {
        return raw->prepare() && raw->writeRgb32(rows, qint64(size.width()) * 4, 0, size.height());
    }

    // As copyInto, into the sink, through a buffer of a few hundred rows: the sink's pages are
    // written once, from memory that is already in use, instead of being touched row by row.
    bool copyInto(Sink &sink, const QSize &size)
    {
        const qint64 bytesPerLine = qint64(size.width()) * 4;
        if (!raw->prepare() || !sink.reserve(bytesPerLine * size.height()))
            return false;
        const int band = int(qBound<qint64>(16, (qint64(1) << 20) / bytesPerLine, size.height()));
        std::vector<uchar> buffer(size_t(bytesPerLine * band));
        for (int y = 0; y < size.height(); y += band) {
            const int last = qMin(size.height(), y + band);
            if (!raw->writeRgb32(buffer.data(), bytesPerLine, y, last) ||
                !sink.append(buffer.data(), bytesPerLine * (last - y)))
                return false;
        }
        return true;
    }

    // The processed 8-bit RGB picture converted where LibRaw holds it, for reading until the
    // decoder goes; null when it is turned (its pixels would be overwritten before they are read).
    QImage inPlace(const QSize &size)
    {
        if (!raw->convertsInPlace() || !raw->prepare() ||
            !raw->writeRgb32(raw->imageBuffer(), qint64(size.width()) * 4, 0, size.height()))
            return {};
        return QImage(raw->imageBuffer(), size.width(), size.height(), size.width() * 4,
                      QImage::Format_RGB32);
    }

    // After process(): the decoder's memory image, for the shapes writeRgb32 does not handle.
    QImage processedImage()
    {
        int error = 0;
        const ProcessedImage processed(raw->dcraw_make_mem_image(&error));
        // The decoder delivers the full picture already turned.
        return toImage(processed.get());
    }

private:
    // The decoder refers to the stream, so it goes first.
    LibRawDatastream stream;
    std::unique_ptr<Processor> raw; // large: kept off the stack
};

bool usable(QIODevice *device)
{
    return device && !device->isSequential() && device->isReadable() && device->seek(0);
}

} // namespace

Result probe(QIODevice *device)
{
    Result result;
    if (!usable(device))
        return result;
    Decoder decoder(device);
    decoder.open(result.reply);
    return result;
}

namespace {

// Rows of an image into the sink, as one block of bytesPerLine * height.
bool toSink(const QImage &image, Sink &sink)
{
    const qint64 size = qint64(image.bytesPerLine()) * image.height();
    return sink.reserve(size) && sink.append(image.constBits(), size);
}

void describe(Reply &reply, const QSize &size, QImage::Format format, int bytesPerLine)
{
    reply.type = Bitmap;
    reply.pictureWidth = size.width();
    reply.pictureHeight = size.height();
    reply.format = int(format);
    reply.bytesPerLine = bytesPerLine;
    reply.dataSize = qint64(bytesPerLine) * size.height();
}

} // namespace

Result decode(QIODevice *device, QSize wanted, Sink *sink)
{
    Result result;
    if (!usable(device))
        return result;
    // Freeing LibRaw's buffers takes a while; it waits until the caller drops the result.
    auto owner = std::make_shared<Decoder>(device);
    result.decoder = owner;
    Reply &reply = result.reply;
    if (!owner->open(reply))
        return result;
    if (wanted.width() < 0 || wanted.height() < 0)
        wanted = QSize(reply.width, reply.height);

    QImage image;
    const bool previewTried = wanted.width() < reply.thumbWidth || wanted.height() < reply.thumbHeight;
    if (previewTried)
        image = owner->preview();
    // A preview that can't be decoded is no reason to fail: the sensor data is still there. After
    // a failed preview LibRaw refuses to unpack on the same object ("out of order call"), so the
    // sensor data is read by a fresh one.
    if (image.isNull() && previewTried) {
        Reply again;
        owner.reset();
        result.decoder.reset();
        owner = std::make_shared<Decoder>(device);
        result.decoder = owner;
        if (!usable(device) || !owner->open(again))
            return result;
    }
    Decoder &decoder = *owner;
    if (image.isNull()) {
        if (!decoder.process())
            return result;
        const QSize size = decoder.rgb8Size();
        if (size.isValid() && size == wanted) {
            // The usual full decode: straight from the decoder's buffer into the final rows.
            if (sink) {
                if (!decoder.copyInto(*sink, size))
                    return result;
                result.inSink = true;
            } else {
                QImage own(size, QImage::Format_RGB32);
                if (own.isNull() || !decoder.copyInto(own.bits(), size))
                    return result;
                result.image = own;
            }
            describe(reply, size, QImage::Format_RGB32, size.width() * 4);
            return result;
        }
        if (size.isValid()) {
            // To be scaled: from the decoder's own buffer when it can be converted there, else
            // from one full-size conversion.
            QImage full = decoder.inPlace(size);
            if (full.isNull()) {
                full = QImage(size, QImage::Format_RGB32);
                if (full.isNull() || !decoder.copyInto(full.bits(), size))
                    return result;
            }
            // The wrapped buffer goes with the decoder: only the scaled copy may leave.
            image = full.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (image.isNull() || image.constBits() == full.constBits())
                return result;
        } else {
            image = decoder.processedImage();
        }
    }
    if (image.isNull())
        return result;
    if (image.size() != wanted)
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.isNull())
        return result;
    // Rows travel as they are; a colour table would not.
    if (image.colorCount() > 0)
        image = image.convertToFormat(QImage::Format_RGB32);
    if (sink) {
        if (!toSink(image, *sink))
            return result;
        result.inSink = true;
    } else {
        result.image = image;
    }
    describe(reply, image.size(), image.format(), image.bytesPerLine());
    return result;
}

} // namespace rawdecode
