// libFuzzer target: the camera-raw decoder (our stream adapter and result handling around LibRaw,
// as the helper program runs them) on arbitrary bytes.
#include "imageformats/rawdecoder.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Rows gathered as the helper's memory file gathers them.
class Rows : public rawdecode::Sink
{
public:
    bool reserve(qint64 bytes) override
    {
        if (bytes <= 0 || bytes > (qint64(1) << 28) || !rows.isEmpty())
            return false;
        rows = QByteArray(int(bytes), Qt::Uninitialized);
        return true;
    }

    bool append(const uchar *data, qint64 bytes) override
    {
        if (bytes < 0 || written + bytes > rows.size())
            return false;
        std::memcpy(rows.data() + written, data, size_t(bytes));
        written += bytes;
        return true;
    }

    QByteArray rows;
    qint64 written = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_rawdecode";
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
    const QSize wanted = size % 2 ? QSize(16, 12) : QSize(-1, -1);
    if (size % 4 < 2) {
        rawdecode::decode(&buffer, wanted);
        return 0;
    }
    // As the helper decodes: a picture announced in the sink is all there, row for row.
    Rows rows;
    const rawdecode::Result r = rawdecode::decode(&buffer, wanted, &rows);
    if (r.inSink && (r.reply.type != rawdecode::Bitmap || r.reply.dataSize != rows.written ||
                     rows.written != rows.rows.size()))
        std::abort();
    return 0;
}
