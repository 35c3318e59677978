// libFuzzer target: the camera-raw decoder (our stream adapter and result handling around LibRaw,
// as the helper program runs them) on arbitrary bytes.
#include "imageformats/rawdecoder.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_raw";
    static char *argv[] = {name, nullptr};
    // For the JPEG plugin the previews need; kept alive to the end.
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const rawdecode::Result probed = rawdecode::probe(&buffer);
    if (!probed.reply.opened)
        return 0;
    // Big pictures only cost time here; the budget itself is checked by the decoder.
    if (qint64(probed.reply.width) * probed.reply.height > 4000000)
        return 0;
    // Odd sizes ask for a small picture, which takes the embedded preview when there is one.
    rawdecode::decode(&buffer, size % 2 ? QSize(16, 12) : QSize(-1, -1));
    return 0;
}
