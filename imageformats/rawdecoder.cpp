#include "imageformats/rawdecoder.h"

#include "imageformats/librawdatastream.h"

#include <QIODevice>
#include <QTransform>

#include <libraw/libraw.h>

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

    QImage full()
    {
        if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS)
            return {};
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

Result decode(QIODevice *device, QSize wanted)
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
    if (image.isNull())
        image = decoder.full();
    if (image.isNull())
        return result;
    if (image.size() != wanted)
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.isNull())
        return result;
    // Rows travel as they are; a colour table would not.
    if (image.colorCount() > 0)
        image = image.convertToFormat(QImage::Format_RGB32);
    result.image = image;
    reply.type = Bitmap;
    reply.pictureWidth = image.width();
    reply.pictureHeight = image.height();
    reply.format = int(image.format());
    reply.bytesPerLine = image.bytesPerLine();
    reply.dataSize = qint64(image.bytesPerLine()) * image.height();
    return result;
}

} // namespace rawdecode
