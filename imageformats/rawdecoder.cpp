#include "imageformats/rawdecoder.h"

#include "imageformats/librawdatastream.h"

#include <QIODevice>
#include <QTransform>

#include <libraw/libraw.h>

#include <cstring>
#include <memory>

namespace rawdecode {

namespace {

struct ProcessedImageDeleter
{
    void operator()(libraw_processed_image_t *image) const { LibRaw::dcraw_clear_mem(image); }
};
using ProcessedImage = std::unique_ptr<libraw_processed_image_t, ProcessedImageDeleter>;

QImage rotated(const QImage &image, int flip)
{
    int angle = 0;
    if (flip == 3)
        angle = 180;
    else if (flip == 5)
        angle = -90;
    else if (flip == 6)
        angle = 90;
    if (angle == 0)
        return image;
    return image.transformed(QTransform().rotate(angle), Qt::FastTransformation);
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

class Decoder
{
public:
    // No callbacks: LibRaw's default ones print to the terminal.
    explicit Decoder(QIODevice *device)
        : stream(device),
          raw(new LibRaw(LIBRAW_OPIONS_NO_MEMERR_CALLBACK | LIBRAW_OPIONS_NO_DATAERR_CALLBACK))
    {
    }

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
        const bool turned = sizes.flip == 5 || sizes.flip == 6;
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

    // The processed picture's size when it is 8-bit RGB, the shape copyInto handles.
    QSize rgb8Size()
    {
        int width = 0, height = 0, colors = 0, bits = 0;
        raw->get_mem_image_format(&width, &height, &colors, &bits);
        if (colors != 3 || bits != 8 || width <= 0 || height <= 0 || qint64(width) * height > MaxPixels)
            return {};
        return QSize(width, height);
    }

    // Writes the processed picture (turned, 8-bit RGB) as 32-bit RGB rows of 4 * width bytes:
    // LibRaw packs each row's BGR triplets at its start, and they are spread out in place, from the
    // right so that no triplet is overwritten before it is read.
    bool copyInto(uchar *rows, const QSize &size)
    {
        const qint64 stride = qint64(size.width()) * 4;
        if (raw->copy_mem_image(rows, int(stride), 1) != LIBRAW_SUCCESS)
            return false;
        for (int y = 0; y < size.height(); ++y) {
            uchar *line = rows + y * stride;
            for (int x = size.width() - 1; x >= 0; --x) {
                const uchar b = line[3 * x], g = line[3 * x + 1], r = line[3 * x + 2];
                QRgb *out = reinterpret_cast<QRgb *>(line) + x;
                *out = qRgb(r, g, b);
            }
        }
        return true;
    }

    // After process(): the decoder's memory image, for the shapes copyInto does not handle.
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
    std::unique_ptr<LibRaw> raw; // large: kept off the stack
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
bool toSink(const QImage &image, const Sink &sink)
{
    const qint64 size = qint64(image.bytesPerLine()) * image.height();
    uchar *rows = sink(size);
    if (!rows)
        return false;
    std::memcpy(rows, image.constBits(), size_t(size));
    return true;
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

Result decode(QIODevice *device, QSize wanted, const Sink &sink)
{
    Result result;
    if (!usable(device))
        return result;
    Decoder decoder(device);
    Reply &reply = result.reply;
    if (!decoder.open(reply))
        return result;
    if (wanted.width() < 0 || wanted.height() < 0)
        wanted = QSize(reply.width, reply.height);

    QImage image;
    if (wanted.width() < reply.thumbWidth || wanted.height() < reply.thumbHeight)
        image = decoder.preview();
    // A preview that can't be decoded is no reason to fail: the sensor data is still there.
    if (image.isNull()) {
        if (!decoder.process())
            return result;
        const QSize size = decoder.rgb8Size();
        if (size.isValid() && size == wanted) {
            // The usual full decode: straight from the decoder's buffer into the final rows.
            const qint64 bytes = qint64(size.width()) * 4 * size.height();
            QImage own;
            uchar *rows = nullptr;
            if (sink) {
                rows = sink(bytes);
            } else {
                own = QImage(size, QImage::Format_RGB32);
                rows = own.isNull() ? nullptr : own.bits();
            }
            if (!rows || !decoder.copyInto(rows, size))
                return result;
            describe(reply, size, QImage::Format_RGB32, size.width() * 4);
            result.image = own;
            result.inSink = bool(sink);
            return result;
        }
        image = decoder.processedImage();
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
        if (!toSink(image, sink))
            return result;
        result.inSink = true;
    } else {
        result.image = image;
    }
    describe(reply, image.size(), image.format(), image.bytesPerLine());
    return result;
}

} // namespace rawdecode
