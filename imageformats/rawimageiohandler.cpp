#include "imageformats/rawimageiohandler.h"
#include "platform/fileparts.h"
#include "platform/logging.h"

#include "imageformats/decodecheck.h"
#include "imageformats/rawdecodeprotocol.h"
#include "imageformats/rawimageioplugin.h"
#include "imageformats/readfailure.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QSize>
#include <QThread>
#include <QThreadStorage>
#include <QVariant>

#include <QMutex>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

struct RawHelperReply
{
    bool ok = false; // the helper answered in full
    rawdecode::Reply reply;
    QImage image; // a Bitmap reply's picture, checked against what the helper claims
};

namespace {

const char HelperName[] = "vemlarix-rawdecode";
// Set only by the build tree's tests and benchmarks, which run away from the helper.
std::atomic<QString (*)()> buildTreeHelper{nullptr};

// Only another user's program is worse than none: the helper runs as the user on every raw file.
bool ownedSafely(const struct stat &st)
{
    return (st.st_uid == ::getuid() || st.st_uid == 0) && !(st.st_mode & S_IWOTH);
}

bool trustedHelper(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isExecutable())
        return false;
    struct stat file, folder;
    const QByteArray real = QFile::encodeName(info.canonicalFilePath());
    const QByteArray parent = QFile::encodeName(QFileInfo(info.canonicalFilePath()).absolutePath());
    return !real.isEmpty() && ::stat(real.constData(), &file) == 0 && S_ISREG(file.st_mode) &&
           ::stat(parent.constData(), &folder) == 0 && ownedSafely(file) && ownedSafely(folder);
}

// Whether a reply header describes sound rows: a size within the budget, a format without a colour
// table, and the row length and total that format needs.
bool soundPicture(const rawdecode::Reply &h)
{
    if (h.pictureWidth <= 0 || h.pictureHeight <= 0 ||
        qint64(h.pictureWidth) * h.pictureHeight > RawImageIOHandler::MaxPixels || h.format <= 0 ||
        h.format >= QImage::NImageFormats)
        return false;
    const QImage::Format format = QImage::Format(h.format);
    if (format == QImage::Format_Mono || format == QImage::Format_MonoLSB ||
        format == QImage::Format_Indexed8)
        return false;
    const int bits = QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 bytesPerLine = ((qint64(h.pictureWidth) * bits + 31) / 32) * 4;
    return bits > 0 && h.bytesPerLine == bytesPerLine && bytesPerLine * h.pictureHeight == h.dataSize;
}

struct Mapping
{
    void *address;
    size_t size;
};

void unmapRows(void *info)
{
    auto *m = static_cast<Mapping *>(info);
    ::munmap(m->address, m->size);
    delete m;
}

// The picture in a memory file the helper sent: mapped copy-on-write, so that nothing the program
// does to it reaches the file, and only when sealed against shrinking (no access past its end).
QImage mapPicture(int fd, const rawdecode::Reply &h)
{
    if (!soundPicture(h))
        return {};
    const int seals = ::fcntl(fd, F_GET_SEALS);
    struct stat st;
    if (seals < 0 || !(seals & F_SEAL_SHRINK) || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size < h.dataSize)
        return {};
    void *p = ::mmap(nullptr, size_t(h.dataSize), PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED)
        return {};
    auto *m = new Mapping{p, size_t(h.dataSize)};
    QImage image(static_cast<uchar *>(p), h.pictureWidth, h.pictureHeight, h.bytesPerLine,
                 QImage::Format(h.format), unmapRows, m);
    if (image.isNull())
        unmapRows(m);
    return image;
}

// How often a wait for the helper looks whether the decode is still wanted.
constexpr int StopCheckMs = 50;

// Processor time of each thread of a process, in milliseconds, by thread id; empty when the
// system does not tell.
QHash<int, qint64> threadCpuMs(qint64 pid)
{
    QHash<int, qint64> out;
    static const long ticks = ::sysconf(_SC_CLK_TCK);
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList ids = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &id : ids) {
        QFile stat(tasks + QLatin1Char('/') + id + QLatin1String("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.read(1024);
        // After the name in parentheses: state, then fields 4 on; user and system time are 14, 15.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12 && ticks > 0)
            out.insert(id.toInt(), (fields.at(11).toLongLong() + fields.at(12).toLongLong()) * 1000 / ticks);
    }
    return out;
}

// The time one read may take, its probe and its decode together. The limit counts the helper's
// own processor time, as its busiest thread spent it: a helper kept waiting by a busy machine is
// not slow. The wall clock is only the outer bound, for a helper that hangs without working.
class ReadBudget
{
public:
    static constexpr int WallFactor = 3;

    explicit ReadBudget(int limitMs) : limitMs(limitMs), wall(qint64(limitMs) * WallFactor) {}

    // An exchange with the helper process `pid` begins or ends.
    void begin(qint64 pid)
    {
        helper = pid;
        atBegin = threadCpuMs(pid);
    }
    void end()
    {
        spentMs = usedMs();
        helper = 0;
    }
    bool expired() const { return wall.hasExpired() || usedMs() > limitMs; }
    QDeadlineTimer wallDeadline() const { return wall; }
    // How long one wait may last before the budget is looked at again.
    int waitMs() const { return int(qBound<qint64>(1, wall.remainingTime(), StopCheckMs)); }

private:
    qint64 usedMs() const
    {
        if (helper <= 0)
            return spentMs;
        qint64 busiest = 0;
        const QHash<int, qint64> now = threadCpuMs(helper);
        for (auto t = now.cbegin(); t != now.cend(); ++t)
            busiest = qMax(busiest, t.value() - atBegin.value(t.key(), 0));
        return spentMs + busiest;
    }

    int limitMs;
    QDeadlineTimer wall;
    qint64 spentMs = 0;
    qint64 helper = 0;
    QHash<int, qint64> atBegin;
};

// Takes one descriptor sent over the socket, or -1 when none comes before the deadline.
int receiveDescriptor(int socket, const ReadBudget &budget)
{
    for (;;) {
        pollfd p{socket, POLLIN, 0};
        if (decodecheck::stopRequested())
            return -1;
        const int r = ::poll(&p, 1, budget.waitMs());
        if ((r < 0 && errno == EINTR) || (r == 0 && !budget.expired()))
            continue;
        if (r <= 0)
            return -1;
        char byte = 0;
        iovec io{&byte, 1};
        char control[CMSG_SPACE(sizeof(int))] = {};
        msghdr msg{};
        msg.msg_iov = &io;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(socket, &msg, MSG_CMSG_CLOEXEC);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != 1 || (msg.msg_flags & MSG_CTRUNC))
            return -1;
        int fd = -1;
        for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS &&
                c->cmsg_len == CMSG_LEN(sizeof(int)) && fd < 0)
                std::memcpy(&fd, CMSG_DATA(c), sizeof(int));
        }
        return fd;
    }
}

// Only one helper at a time may be started while the socket end it inherits is open to children.
QMutex helperStartMutex;

std::atomic<int> helperLaunchCount{0};

// How much of a file the in-process probe looks at: the signatures, and the first directory of a
// TIFF-based raw file, which cameras put right behind the header.
constexpr int ProbeBytes = 16384;

quint32 tiffNumber(const QByteArray &b, int at, int size, bool bigEndian)
{
    quint32 v = 0;
    for (int i = 0; i < size; ++i) {
        const quint32 byte = uchar(b.at(at + (bigEndian ? i : size - 1 - i)));
        v = (v << 8) | byte;
    }
    return v;
}

// The picture a reply header announces, allocated for its rows; null when the header is not sound.
QImage pictureFor(const rawdecode::Reply &h)
{
    if (!soundPicture(h))
        return {};
    QImage image(h.pictureWidth, h.pictureHeight, QImage::Format(h.format));
    if (image.isNull() || image.colorCount() > 0 || image.bytesPerLine() != h.bytesPerLine ||
        qint64(h.bytesPerLine) * h.pictureHeight != h.dataSize || image.sizeInBytes() != h.dataSize)
        return {};
    return image;
}

// Crashed, hung, answered nonsense or could not be started: the user learns which part failed.
void decoderFailed()
{
    readfailure::set(decodecheck::decoderFailedText());
}

// One running helper, answering the requests of the thread that started it. Starting one costs
// far more than most requests, so it is kept; one that crashed, hung or answered nonsense is
// killed and the next request starts a fresh one.
class Helper
{
public:
    ~Helper() { stop(); }

    RawHelperReply ask(const rawdecode::Request &asked, const QByteArray &payload, ReadBudget &budget)
    {
        RawHelperReply out;
        if (!start(budget.wallDeadline()))
            return out;
        budget.begin(process->processId());
        const std::unique_ptr<ReadBudget, void (*)(ReadBudget *)> charge(&budget, [](ReadBudget *b) { b->end(); });
        rawdecode::Request request = asked;
        request.shared = socket >= 0;
        const bool sent = process->write(reinterpret_cast<const char *>(&request), sizeof request) ==
                              qint64(sizeof request) &&
                          process->write(payload) == payload.size();
        if (!sent || !readExactly(reinterpret_cast<char *>(&out.reply), sizeof out.reply, budget) ||
            out.reply.magic != rawdecode::Magic) {
            fail(budget);
            return out;
        }
        if (out.reply.type == rawdecode::Bitmap && out.reply.shared) {
            const int fd = request.shared ? receiveDescriptor(socket, budget) : -1;
            if (fd >= 0) {
                out.image = mapPicture(fd, out.reply);
                ::close(fd);
            }
            if (out.image.isNull()) {
                fail(budget);
                return {};
            }
        } else if (out.reply.type == rawdecode::Bitmap) {
            out.image = pictureFor(out.reply);
            if (out.image.isNull() ||
                !readExactly(reinterpret_cast<char *>(out.image.bits()), out.reply.dataSize, budget)) {
                fail(budget);
                return {};
            }
        } else if (out.reply.dataSize != 0) {
            fail(budget);
            return {};
        }
        out.ok = true;
        return out;
    }

private:
    bool start(QDeadlineTimer deadline)
    {
        if (process && process->state() == QProcess::Running)
            return true;
        stop();
        const QString helper = RawImageIOHandler::helperPath();
        if (helper.isEmpty()) {
            decoderFailed();
            return false;
        }
        process.reset(new QProcess);
        process->setProgram(helper);
        process->setProcessEnvironment(RawImageIOHandler::helperEnvironment());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The pixels come back in memory files passed over a socket; without one, on the pipe.
        int pair[2] = {-1, -1};
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0) {
            socket = pair[0];
            process->setArguments({QStringLiteral("serve"), QString::number(pair[1])});
            QMutexLocker lock(&helperStartMutex);
            ::fcntl(pair[1], F_SETFD, 0); // the helper inherits this end
            process->start(QIODevice::ReadWrite);
            ::close(pair[1]);
        } else {
            process->setArguments({QStringLiteral("serve")});
            process->start(QIODevice::ReadWrite);
        }
        ++helperLaunchCount;
        if (!process->waitForStarted(int(qMax<qint64>(1, deadline.remainingTime())))) {
            qCDebug(lcImageformats) << "RawImageIOHandler: cannot start" << helper << process->errorString();
            process.reset();
            decoderFailed();
            return false;
        }
        return true;
    }

    bool readExactly(char *data, qint64 size, const ReadBudget &budget)
    {
        while (size > 0) {
            const qint64 n = process->read(data, size);
            if (n < 0)
                return false;
            data += n;
            size -= n;
            if (size == 0)
                break;
            if (n == 0) {
                if (process->state() != QProcess::Running || budget.expired() || decodecheck::stopRequested())
                    return false;
                // Flushes our request too, and wakes when the helper has written or ended.
                process->waitForReadyRead(budget.waitMs());
            }
        }
        return true;
    }

    void fail(const ReadBudget &budget)
    {
        const bool slow = budget.expired();
        if (slow)
            readfailure::set(decodecheck::decoderTooSlowText());
        else
            decoderFailed();
        if (process && process->state() == QProcess::Running)
            qCDebug(lcImageformats) << "RawImageIOHandler:"
                                    << (slow ? "the decoder took too long, stopped" : "the decoder misbehaved");
        else if (process)
            qCDebug(lcImageformats) << "RawImageIOHandler: the decoder failed" << process->exitStatus()
                                    << process->exitCode();
        stop();
    }

    void stop()
    {
        if (socket >= 0)
            ::close(socket);
        socket = -1;
        if (!process)
            return;
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(-1);
        }
        process.reset();
    }

    std::unique_ptr<QProcess> process;
    int socket = -1; // our end of the socket the helper sends memory files over
};

// One helper per reading thread, gone with its thread; the main thread's is stopped when the
// application object goes.
QThreadStorage<Helper *> helpers;

void stopMainThreadHelper()
{
    if (helpers.hasLocalData())
        helpers.setLocalData(nullptr);
}

Helper &threadHelper()
{
    if (!helpers.hasLocalData()) {
        helpers.setLocalData(new Helper);
        if (QCoreApplication::instance() &&
            QThread::currentThread() == QCoreApplication::instance()->thread())
            qAddPostRoutine(stopMainThreadHelper);
    }
    return *helpers.localData();
}

// Asks the helper about the device's file: by name when it is a plain file on disk, else with
// its bytes. The device is left where it was.
RawHelperReply runHelper(QIODevice *device, rawdecode::Request request, ReadBudget &budget)
{
    if (!device || device->isSequential() || !device->isReadable())
        return {};
    QString path;
    if (auto *file = qobject_cast<QFile *>(device)) {
        const QString name = file->fileName();
        if (!name.isEmpty() && !name.startsWith(QLatin1Char(':')) && QFileInfo(name).isFile())
            path = QFileInfo(name).absoluteFilePath();
    }
    QByteArray payload;
    if (!path.isEmpty()) {
        payload = QFile::encodeName(path);
        request.pathSize = payload.size();
    } else {
        const qint64 pos = device->pos();
        if (!device->seek(0))
            return {};
        payload = device->readAll();
        device->seek(pos);
        request.dataSize = payload.size();
    }
    if (payload.isEmpty() || request.pathSize > rawdecode::MaxPathSize)
        return {};
    return threadHelper().ask(request, payload, budget);
}

} // namespace

class RawImageIOHandlerPrivate
{
public:
    bool probed = false;
    bool opened = false;
    QSize defaultSize{-1, -1};
    QSize scaledSize{-1, -1};
    // One for the read: the probe and the decode share it.
    std::unique_ptr<ReadBudget> budget;

    ReadBudget &readBudget()
    {
        if (!budget)
            budget.reset(new ReadBudget(decodecheck::timeLimit(RawImageIOHandler::ReadTimeLimitMs)));
        return *budget;
    }
};

RawImageIOHandler::RawImageIOHandler() : d(new RawImageIOHandlerPrivate) {}

RawImageIOHandler::~RawImageIOHandler()
{
    delete d;
}

QString RawImageIOHandler::helperPath()
{
    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QString dir = QCoreApplication::applicationDirPath();
        candidates << dir + QLatin1Char('/') + QLatin1String(HelperName)
                   << dir + QLatin1String("/../libexec/") + QLatin1String(HelperName)
                   << dir + QLatin1String("/../bin/") + QLatin1String(HelperName);
    }
    if (QString(*const where)() = buildTreeHelper.load())
        candidates << where();
    for (const QString &c : qAsConst(candidates)) {
        if (trustedHelper(c))
            return QFileInfo(c).canonicalFilePath();
        if (!c.isEmpty() && QFileInfo::exists(c))
            qCDebug(lcImageformats) << "RawImageIOHandler: not running a helper others can change" << c;
    }
    return QString();
}

void RawImageIOHandler::setBuildTreeHelper(QString (*where)())
{
    buildTreeHelper.store(where);
}

QProcessEnvironment RawImageIOHandler::helperEnvironment()
{
    // LibRaw's working buffers are hundreds of megabytes; on huge pages the helper spends far less
    // time faulting them in (where the system offers them on request). A setting of the user's
    // own for this wins.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString name = QStringLiteral("GLIBC_TUNABLES");
    const QString key = QStringLiteral("glibc.malloc.hugetlb");
    const QString tunables = env.value(name);
    bool set = false;
    for (const QString &t : tunables.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        set = set || t.section(QLatin1Char('='), 0, 0) == key;
    if (!set)
        env.insert(name, (tunables.isEmpty() ? QString() : tunables + QLatin1Char(':')) + key +
                             QStringLiteral("=1"));
    return env;
}

bool RawImageIOHandler::openLibRaw(QIODevice *device) const
{
    if (!device || device->isSequential() || !device->isReadable())
        return false;
    if (d->probed)
        return d->opened;
    d->probed = true;
    // The helper is started for raw files only; anything else is told apart here.
    if (!canReadDevice(device))
        return false;
    rawdecode::Request request;
    request.operation = rawdecode::Probe;
    takeSize(runHelper(device, request, d->readBudget()));
    return d->opened;
}

void RawImageIOHandler::takeSize(const RawHelperReply &r) const
{
    d->probed = true;
    d->opened = r.ok && r.reply.opened && r.reply.width > 0 && r.reply.height > 0 &&
                qint64(r.reply.width) * r.reply.height <= MaxPixels;
    if (d->opened)
        d->defaultSize = QSize(r.reply.width, r.reply.height);
}

int RawImageIOHandler::helperLaunches()
{
    return helperLaunchCount.load();
}

bool RawImageIOHandler::looksRaw(const QByteArray &head, const QString &suffix)
{
    // Signatures hold zero bytes: their length is the literal's.
    const auto at = [&head](int offset, const auto &text) {
        const int n = int(sizeof text) - 1;
        return head.size() >= offset + n && std::memcmp(head.constData() + offset, text, size_t(n)) == 0;
    };
    if (at(0, "FUJIFILM") || at(0, "FOVb") || at(0, "\0MRM") || at(0, "IIRO") || at(0, "IIRS") ||
        at(0, "MMOR") || at(0, "IIU\0"))
        return true;
    if ((at(0, "II") || at(0, "MM")) && at(6, "HEAPCCDR")) // CRW
        return true;
    if (at(4, "ftypcrx ")) // CR3
        return true;
    const bool little = at(0, "II*\0");
    if (!little && !at(0, "MM\0*"))
        return false;
    // A plain TIFF has the same header: a camera's raw file names its maker (or its DNG version)
    // in the first directory. Where that directory lies beyond what was read, the name decides.
    const bool big = !little;
    const bool rawName = RawImageIOPlugin::suffixes.contains(suffix);
    if (head.size() < 8)
        return rawName;
    const qint64 ifd = tiffNumber(head, 4, 4, big);
    if (ifd < 8 || ifd + 2 > head.size())
        return rawName;
    const int count = int(tiffNumber(head, int(ifd), 2, big));
    for (int i = 0; i < count; ++i) {
        const qint64 entry = ifd + 2 + qint64(i) * 12;
        if (entry + 2 > head.size())
            return rawName;
        const quint32 tag = tiffNumber(head, int(entry), 2, big);
        if (tag == 271 || tag == 50706) // Make, DNGVersion
            return true;
    }
    return false;
}

bool RawImageIOHandler::canReadDevice(QIODevice *device)
{
    if (!device || device->isSequential() || !device->isReadable())
        return false;
    QString suffix;
    if (auto *file = qobject_cast<QFile *>(device))
        suffix = fileparts::afterLastDot(QFileInfo(file->fileName()).fileName()).toLower();
    const qint64 pos = device->pos();
    if (pos != 0 && !device->seek(0))
        return false;
    const QByteArray head = device->peek(ProbeBytes);
    if (pos != 0)
        device->seek(pos);
    return looksRaw(head, suffix);
}

bool RawImageIOHandler::canRead() const
{
    if (d->probed ? !d->opened : !canReadDevice(device()))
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
    case Size:
        return openLibRaw(device()) ? d->defaultSize : QSize(-1, -1);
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
    QIODevice *dev = device();
    if (!image || !dev || dev->isSequential() || !dev->isReadable() || (d->probed && !d->opened) ||
        (!d->probed && !canReadDevice(dev)))
        return false;
    const bool scaled = d->scaledSize.width() >= 0 && d->scaledSize.height() >= 0;
    // The helper scales too, so only the wanted pixels ever reach this process. Unprobed, the
    // size comes with the picture in the same exchange.
    const QSize asked = scaled ? d->scaledSize : d->probed ? d->defaultSize : QSize(-1, -1);
    rawdecode::Request request;
    request.operation = rawdecode::Decode;
    request.width = asked.width();
    request.height = asked.height();
    const RawHelperReply r = runHelper(dev, request, d->readBudget());
    if (!d->probed)
        takeSize(r);
    if (!d->opened || !r.ok || r.reply.type != rawdecode::Bitmap)
        return false;
    const QSize wanted = scaled ? d->scaledSize : d->defaultSize;
    if (r.image.isNull() || r.image.size() != wanted)
        return false;
    *image = r.image;
    return true;
}
