// vemlarix-rawdecode: decodes camera-raw files with LibRaw and writes the replies of
// imageformats/rawdecodeprotocol.h to standard output. The program keeps one running per reading
// thread, so that a decoder that crashes or hangs on a damaged file takes only this process down.
#include "imageformats/rawdecoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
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

bool readAll(int fd, char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::read(fd, data, size_t(qMin<qint64>(size, 1 << 20)));
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

bool writeReply(int out, const rawdecode::Result &result)
{
    if (!writeAll(out, reinterpret_cast<const char *>(&result.reply), sizeof result.reply))
        return false;
    return result.reply.type != rawdecode::Bitmap ||
           writeAll(out, reinterpret_cast<const char *>(result.image.constBits()), result.reply.dataSize);
}

// A memory file for one reply's rows, filled with write calls: the kernel puts the rows into the
// file's pages directly, where writing them through a mapping would first fault in every page of
// this process's view of it. Sealed before it is sent, so that the reader can map it without
// fearing it changes or shrinks under it.
class SharedRows : public rawdecode::Sink
{
public:
    ~SharedRows() override
    {
        if (fd >= 0)
            ::close(fd);
    }

    bool reserve(qint64 bytes) override
    {
        if (fd >= 0 || bytes <= 0)
            return false;
        fd = ::memfd_create("vemlarix-raw", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (fd < 0 || ::ftruncate(fd, off_t(bytes)) != 0)
            return false;
        size = bytes;
        return true;
    }

    bool append(const uchar *data, qint64 bytes) override
    {
        if (fd < 0 || bytes < 0 || bytes > size - written)
            return false;
        while (bytes > 0) {
            const ssize_t n = ::pwrite(fd, data, size_t(bytes), off_t(written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            bytes -= n;
            written += n;
        }
        return true;
    }

    // Seals the file and sends its descriptor over the socket.
    bool send(int socket)
    {
        // Every row must be there: a file with a hole would read as black rows.
        if (fd < 0 || written != size ||
            ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
            return false;
        char byte = 'R';
        iovec io{&byte, 1};
        char control[CMSG_SPACE(sizeof(int))] = {};
        msghdr msg{};
        msg.msg_iov = &io;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        cmsghdr *c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &fd, sizeof(int));
        ssize_t n;
        do
            n = ::sendmsg(socket, &msg, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        return n == 1;
    }

private:
    int fd = -1;
    qint64 size = 0;
    qint64 written = 0;
};

// Answers requests until the input closes or a request is malformed.
int serve(int socket)
{
    for (;;) {
        rawdecode::Request request;
        if (!readAll(STDIN_FILENO, reinterpret_cast<char *>(&request), sizeof request))
            return 0;
        if (request.magic != rawdecode::Magic || request.pathSize < 0 ||
            request.pathSize > rawdecode::MaxPathSize || request.dataSize < 0 ||
            request.dataSize > rawdecode::MaxDataSize || (request.pathSize == 0 && request.dataSize == 0))
            return 2;
        QFile file;
        QBuffer buffer;
        QIODevice *device = nullptr;
        if (request.pathSize > 0) {
            QByteArray path(request.pathSize, Qt::Uninitialized);
            if (!readAll(STDIN_FILENO, path.data(), path.size()))
                return 2;
            file.setFileName(QFile::decodeName(path));
            device = &file;
        } else {
            QByteArray bytes(int(qMin<qint64>(request.dataSize, INT_MAX)), Qt::Uninitialized);
            if (qint64(bytes.size()) != request.dataSize ||
                !readAll(STDIN_FILENO, bytes.data(), bytes.size()))
                return 2;
            buffer.setData(bytes);
            device = &buffer;
        }
        rawdecode::Result result;
        SharedRows rows;
        const bool shared = request.shared != 0 && socket >= 0;
        if (device->open(QIODevice::ReadOnly))
            result = request.operation == rawdecode::Decode
                         ? rawdecode::decode(device, QSize(request.width, request.height),
                                             shared ? &rows : nullptr)
                         : rawdecode::probe(device);
        if (result.inSink) {
            result.reply.shared = 1;
            if (!writeAll(STDOUT_FILENO, reinterpret_cast<const char *>(&result.reply),
                          sizeof result.reply) ||
                !rows.send(socket))
                return 4;
            continue;
        }
        if (result.reply.type == rawdecode::Bitmap && result.image.isNull())
            result.reply.type = rawdecode::NoPicture; // defensive: never announce rows not sent
        if (!writeReply(STDOUT_FILENO, result))
            return 4;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // serve [SOCKET-FD], read PATH|- WIDTH HEIGHT [REPLY-FILE], or info PATH|- [REPLY-FILE]
    if ((argc == 2 || argc == 3) && std::strcmp(argv[1], "serve") == 0) {
        int socket = -1;
        if (argc == 3) {
            char *end = nullptr;
            const long fd = std::strtol(argv[2], &end, 10);
            if (!end || *end || fd <= STDERR_FILENO || fd > INT_MAX)
                return 2;
            socket = int(fd);
            ::fcntl(socket, F_SETFD, FD_CLOEXEC);
        }
        // Never outlive the reader that started us.
        const pid_t parent = ::getppid();
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            return 0;
        ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);
        ::fcntl(STDIN_FILENO, F_SETPIPE_SZ, 1 << 20);
        QCoreApplication app(argc, argv);
        return serve(socket);
    }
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
    if (!writeReply(out, result))
        return 4;
    if (out != STDOUT_FILENO && ::close(out) != 0)
        return 4;
    return 0;
}
