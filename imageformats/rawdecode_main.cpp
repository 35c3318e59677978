// vemlarix-rawdecode: decodes one camera-raw file with LibRaw and writes the reply of
// imageformats/rawdecodeprotocol.h to standard output. The program runs it for every raw
// file, so that a decoder that crashes or hangs on a damaged file takes only this process down.
#include "imageformats/rawdecoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(qMin<qint64>(size, 1 << 20)));
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

QByteArray readStdin()
{
    QByteArray bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.append(buffer, int(n));
    }
    return bytes;
}

} // namespace

int main(int argc, char *argv[])
{
    // read PATH|- WIDTH HEIGHT [REPLY-FILE], or info PATH|- [REPLY-FILE]
    if (argc < 3)
        return 2;
    const bool read = std::strcmp(argv[1], "read") == 0;
    if (!read && std::strcmp(argv[1], "info") != 0)
        return 2;
    if (read && argc < 5)
        return 2;
    // A full picture is tens of megabytes: with the default 64 KiB pipe the reader would wake for
    // every slice of it.
    ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);
    // For the image plugins (JPEG previews).
    QCoreApplication app(argc, argv);

    QFile file;
    QBuffer buffer;
    QIODevice *device = nullptr;
    if (std::strcmp(argv[2], "-") == 0) {
        buffer.setData(readStdin());
        if (!buffer.open(QIODevice::ReadOnly))
            return 2;
        device = &buffer;
    } else {
        file.setFileName(QFile::decodeName(argv[2]));
        if (!file.open(QIODevice::ReadOnly))
            return 3;
        device = &file;
    }

    // The reply goes to a file when one is named: a picture of tens of megabytes crosses a pipe
    // slowly when the machine is busy.
    int out = STDOUT_FILENO;
    const int outArg = read ? 5 : 3;
    if (argc > outArg) {
        out = ::open(argv[outArg], O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0)
            return 3;
    }

    const rawdecode::Result result =
        read ? rawdecode::decode(device, QSize(std::atoi(argv[3]), std::atoi(argv[4])))
             : rawdecode::probe(device);
    if (!writeAll(out, reinterpret_cast<const char *>(&result.reply), sizeof result.reply))
        return 4;
    const QImage &image = result.image;
    if (result.reply.type == rawdecode::Bitmap &&
        !writeAll(out, reinterpret_cast<const char *>(image.constBits()), result.reply.dataSize))
        return 4;
    if (out != STDOUT_FILENO && ::close(out) != 0)
        return 4;
    return 0;
}
