// libFuzzer target: what this process makes of a camera-raw file before the helper is asked (the
// first-bytes test, with and without a file name's suffix, and the handler's canRead), and the
// stream adapter LibRaw reads the file through, walked at offsets the file itself gives, as a
// parser walks it. Runs in persistent mode: nothing here may start the helper.
// The decoder itself is fuzz_rawdecode's.
#include "imageformats/librawdatastream.h"
#include "imageformats/rawimageiohandler.h"
#include "imageformats/rawimageioplugin.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int ProbeBytes = 16384; // what the probe reads, as the handler does

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Little-endian number of `n` bytes at `at`, 0 past the end.
quint32 number(const QByteArray &b, qint64 at, int n)
{
    quint32 v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | (at + i < b.size() ? uchar(b.at(int(at + i))) : 0u);
    return v;
}

// Steps through the file with the adapter: each step's operation and argument are the bytes at
// the position reached, and every answer is checked against the bytes themselves.
void walk(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    LibRawDatastream s(&buffer);
    check(s.valid() && s.size() == bytes.size());
    const qint64 size = bytes.size();
    for (int step = 0; step < 64; ++step) {
        const qint64 at = s.tell();
        check(at >= 0 && at <= size);
        const quint32 op = number(bytes, at, 1);
        const qint32 arg = qint32(number(bytes, at + 1, 4));
        switch (op % 8) {
        case 0:
        case 1:
        case 2: {
            const int whence = op % 8 == 0 ? SEEK_SET : op % 8 == 1 ? SEEK_CUR : SEEK_END;
            const qint64 base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? at : size;
            check(s.seek(arg, whence) == 0);
            check(s.tell() == qBound<qint64>(0, base + arg, size));
            check(s.eof() == (s.tell() == size));
            break;
        }
        case 3: {
            const size_t itemSize = op >> 3 & 7;
            const size_t items = uchar(arg);
            char out[7 * 255];
            const int got = s.read(out, itemSize, items);
            const qint64 one = itemSize ? qint64(itemSize) : 1;
            const qint64 taken = qMin<qint64>(qint64(items) * one, size - at);
            check(got == (items ? int(taken / one) : 0));
            check(std::memcmp(out, bytes.constData() + at, size_t(qint64(got) * one)) == 0);
            check(s.tell() == at + (items ? taken : 0));
            break;
        }
        case 4: {
            const int c = s.get_char();
            check(at < size ? c == uchar(bytes.at(int(at))) && s.tell() == at + 1 : c == -1);
            break;
        }
        case 5: {
            const int length = int(op >> 3);
            char line[32];
            std::memset(line, 'x', sizeof line);
            char *got = s.gets(line, length);
            check(!got || got == line);
            // A line holds at most length - 1 bytes and its end; zero bytes in it may shorten it.
            if (got)
                check(qint64(std::strlen(line)) < length && s.tell() > at && s.tell() < at + length);
            else
                check(s.tell() == at);
            break;
        }
        case 6: {
            int i = 12345;
            check(s.scanf_one("%d", &i) <= 1);
            break;
        }
        default: {
            float f = 0;
            check(s.scanf_one("%f", &f) <= 1);
            const qint64 before = s.tell();
            check(s.scanf_one("%x", &f) == 0 && s.tell() == before);
            break;
        }
        }
        check(s.tell() >= 0 && s.tell() <= size);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const QByteArray head = bytes.left(ProbeBytes);
    const int launches = RawImageIOHandler::helperLaunches();

    // A file name only decides where the bytes leave it open: what the bytes alone call raw stays
    // raw under any name.
    const bool byBytes = RawImageIOHandler::looksRaw(head, QString());
    const QStringList &names = RawImageIOPlugin::suffixes;
    const QString suffix = size ? names.at(data[size - 1] % names.size()) : names.first();
    const bool byName = RawImageIOHandler::looksRaw(head, suffix);
    check(!byBytes || byName);

    // From any position, the device's test is the bytes' one and leaves the device where it was.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const qint64 pos = size ? qint64(data[0]) % qint64(size + 1) : 0;
    check(buffer.seek(pos));
    check(RawImageIOHandler::canReadDevice(&buffer) == byBytes);
    check(buffer.pos() == pos);
    {
        RawImageIOHandler handler;
        handler.setDevice(&buffer);
        check(handler.canRead() == byBytes);
        check(buffer.pos() == pos);
    }
    check(RawImageIOHandler::helperLaunches() == launches);

    walk(bytes);
    return 0;
}
