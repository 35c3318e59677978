// libFuzzer target: the PSD/PSB reader on arbitrary bytes.
#include "imageformats/psdimageiohandler.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    PsdImageIOHandler handler;
    handler.setDevice(&buffer);
    handler.canRead();
    handler.option(QImageIOHandler::Size);
    QImage image;
    if (handler.read(&image)) {
        // Touch every pixel so that reads past the converted data show up.
        volatile uint32_t sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum = sum + image.pixel(x, y);
    }
    return 0;
}
