// libFuzzer target: the camera-raw reader (our stream adapter and result handling around LibRaw)
// on arbitrary bytes.
#include "imageformats/rawimageiohandler.h"

#include <QBuffer>
#include <QImage>
#include <QSize>
#include <QVariant>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    RawImageIOHandler handler;
    handler.setDevice(&buffer);
    if (!handler.canRead())
        return 0;
    const QSize full = handler.option(QImageIOHandler::Size).toSize();
    // Big pictures only cost time here; the budget itself is checked by the reader.
    if (qint64(full.width()) * full.height() > 4000000)
        return 0;
    // Odd sizes ask for a small picture, which takes the embedded preview when there is one.
    if (size % 2)
        handler.setOption(QImageIOHandler::ScaledSize, QSize(16, 12));
    QImage image;
    handler.read(&image);
    return 0;
}
