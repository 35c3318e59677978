#include "imageformats/rawimageiohandler.h"

#include "imageformats/librawdatastream.h"

#include <QImage>
#include <QSize>
#include <QTransform>
#include <QVariant>

#include <libraw/libraw.h>

#include <memory>

class RawImageIOHandlerPrivate
{
public:
    ~RawImageIOHandlerPrivate() { close(); }

    void close()
    {
        // The decoder refers to the stream, so it goes first.
        delete raw;
        raw = nullptr;
        delete stream;
        stream = nullptr;
    }

    QImage decodePreview();
    QImage decodeFull();
    // The decoder's memory image as a QImage; null when it is empty or malformed.
    static QImage toImage(const libraw_processed_image_t *processed);

    LibRaw *raw = nullptr;
    LibRawDatastream *stream = nullptr;
    QSize defaultSize{-1, -1};
    QSize scaledSize{-1, -1};
};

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

} // namespace

QImage RawImageIOHandlerPrivate::toImage(const libraw_processed_image_t *processed)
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
    if (width <= 0 || height <= 0 || colors <= 0 || sampleBytes <= 0 ||
        qint64(width) * height > RawImageIOHandler::MaxPixels)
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

QImage RawImageIOHandlerPrivate::decodePreview()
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

QImage RawImageIOHandlerPrivate::decodeFull()
{
    if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS)
        return {};
    int error = 0;
    const ProcessedImage processed(raw->dcraw_make_mem_image(&error));
    // The decoder delivers the full picture already turned.
    return toImage(processed.get());
}

RawImageIOHandler::RawImageIOHandler() : d(new RawImageIOHandlerPrivate) {}

RawImageIOHandler::~RawImageIOHandler()
{
    delete d;
}

bool RawImageIOHandler::openLibRaw(QIODevice *device) const
{
    // LibRaw seeks all over the file.
    if (!device || device->isSequential() || !device->isReadable())
        return false;
    device->seek(0);
    if (d->raw)
        return true;

    // No callbacks: LibRaw's default ones print to the terminal.
    d->raw = new LibRaw(LIBRAW_OPIONS_NO_MEMERR_CALLBACK | LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
    d->stream = new LibRawDatastream(device);
    if (d->raw->open_datastream(d->stream) != LIBRAW_SUCCESS) {
        d->close();
        return false;
    }
    const libraw_image_sizes_t &sizes = d->raw->imgdata.sizes;
    if (sizes.width == 0 || sizes.height == 0 || qint64(sizes.width) * sizes.height > MaxPixels ||
        qint64(sizes.raw_width) * sizes.raw_height > MaxPixels) {
        d->close();
        return false;
    }
    if (sizes.flip == 5 || sizes.flip == 6)
        d->defaultSize = QSize(sizes.height, sizes.width);
    else
        d->defaultSize = QSize(sizes.width, sizes.height);
    return true;
}

bool RawImageIOHandler::canReadDevice(QIODevice *device)
{
    if (!device || device->isSequential())
        return false;
    const qint64 pos = device->pos();
    bool ok = false;
    {
        RawImageIOHandler probe;
        ok = probe.openLibRaw(device);
    }
    device->seek(pos);
    return ok;
}

bool RawImageIOHandler::canRead() const
{
    if (!canReadDevice(device()))
        return false;
    setFormat("raw");
    return true;
}

bool RawImageIOHandler::supportsOption(ImageOption option) const
{
    return option == Size || option == ScaledSize || option == ImageFormat;
}

QVariant RawImageIOHandler::option(ImageOption option) const
{
    switch (option) {
    case Size: {
        QIODevice *dev = device();
        const qint64 pos = dev ? dev->pos() : 0;
        const bool opened = openLibRaw(dev);
        if (dev && !dev->isSequential())
            dev->seek(pos);
        return opened ? d->defaultSize : QSize(-1, -1);
    }
    case ScaledSize:
        return d->scaledSize;
    case ImageFormat:
        return int(QImage::Format_RGB32);
    default:
        return {};
    }
}

void RawImageIOHandler::setOption(ImageOption option, const QVariant &value)
{
    if (option == ScaledSize)
        d->scaledSize = value.toSize();
}

bool RawImageIOHandler::read(QImage *image)
{
    if (!image || !openLibRaw(device()))
        return false;
    const QSize wanted =
        d->scaledSize.width() >= 0 && d->scaledSize.height() >= 0 ? d->scaledSize : d->defaultSize;
    const libraw_thumbnail_t &thumb = d->raw->imgdata.thumbnail;

    QImage result;
    if (wanted.width() < thumb.twidth || wanted.height() < thumb.theight)
        result = d->decodePreview();
    // A preview that can't be decoded is no reason to fail: the sensor data is still there.
    if (result.isNull())
        result = d->decodeFull();
    if (result.isNull())
        return false;
    if (result.size() != wanted)
        result = result.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (result.isNull())
        return false;
    *image = result;
    return true;
}
