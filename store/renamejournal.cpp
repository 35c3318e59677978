/*
 * Stores a folder's planned renames in a side file and later applies the finished ones to records
 * read from an older information file. write() puts down a magic number, an MD5 digest of the
 * information file's content, the count and the entries; replay() reads them back through read()
 * and compares the digest before it touches any record. write() therefore has to get the exact
 * bytes that replay() will later be given, and both sides set the same stream version.
 */
#include "store/renamejournal.h"

#include "platform/failurereason.h"
#include "platform/logging.h"
#include "platform/savefile.h"
#include "store/folderlist.h"
#include "store/ljifile.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace renamejournal {

std::function<void()> onStep;

void stepTaken()
{
    // An empty std::function throws when called, so an unset hook is skipped.
    if (onStep)
        onStep();
}

namespace {

constexpr quint32 Magic = 0x56524e4a; // "VRNJ"

QByteArray digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

// A text or byte array whose stated length the data holds: the stream would allocate the length
// first, whatever follows.
template <typename T> bool readBounded(QDataStream &in, T *out)
{
    // The length is only peeked at, so the stream operator below still finds it in place.
    QIODevice *device = in.device();
    const QByteArray head = device->peek(4);
    if (head.size() < 4)
        return false;
    const quint32 n = quint32(uchar(head[0])) << 24 | quint32(uchar(head[1])) << 16 |
                      quint32(uchar(head[2])) << 8 | quint32(uchar(head[3]));
    // The length 0xffffffff marks a null value with no data after it. Otherwise the four length
    // bytes, still unread, count too: n = 10 needs 14 bytes.
    if (n != 0xffffffffu && quint64(n) + 4 > quint64(device->bytesAvailable()))
        return false;
    in >> *out;
    return in.status() == QDataStream::Ok;
}

// A cut-off entry ends the loop but not the result: the entries read whole before it stay in the
// plan and true is returned.
bool read(const QString &path, QByteArray *base, QList<Planned> *plan)
{
    QByteArray bytes;
    if (ljifile::readBytes(path, &bytes) != ljifile::FileState::Read)
        return false;
    QDataStream in(bytes);
    in.setVersion(ljifile::StreamVersion);
    quint32 magic = 0, count = 0;
    in >> magic;
    if (in.status() != QDataStream::Ok || magic != Magic || !readBounded(in, base))
        return false;
    in >> count;
    // The count is not trusted: entries are read until it or the data ends.
    for (quint32 i = 0; i < count && !in.atEnd(); ++i) {
        Planned p;
        if (!readBounded(in, &p.from) || !readBounded(in, &p.to))
            break;
        in >> p.device >> p.inode;
        if (in.status() != QDataStream::Ok)
            break;
        plan->append(p);
    }
    return true;
}

} // namespace

QString pathFor(const QString &infoPath)
{
    return infoPath + QStringLiteral(".renames");
}

bool write(const QString &infoPath, const QByteArray &infoBytes, const QList<Planned> &plan, QString *reason)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(ljifile::StreamVersion);
        out << Magic << digest(infoBytes) << quint32(plan.size());
        for (const Planned &p : plan)
            out << p.from << p.to << p.device << p.inode;
    }
    QString error;
    if (platform::saveRegularFile(
            pathFor(infoPath), [&](QIODevice &device) { return device.write(bytes) == bytes.size(); },
            &error)) {
        stepTaken();
        return true;
    }
    qCDebug(lcStore) << "renamejournal: cannot keep the plan for" << infoPath << error;
    if (reason)
        *reason = error;
    return false;
}

bool exists(const QString &infoPath)
{
    // lstat() does not follow a link, so a dangling link at this path counts as existing.
    struct stat st;
    return ::lstat(QFile::encodeName(pathFor(infoPath)).constData(), &st) == 0;
}

bool replay(const QString &infoPath, const QByteArray &infoBytes, QList<JpgInfo> *records)
{
    QByteArray base;
    QList<Planned> plan;
    if (!exists(infoPath) || !read(pathFor(infoPath), &base, &plan) || base != digest(infoBytes))
        return false;
    const QString folder = QFileInfo(infoPath).path() + QLatin1Char('/');
    // The two lists run in parallel, one pair for each rename carried out, in the plan's order.
    QStringList from, to;
    for (const Planned &p : qAsConst(plan)) {
        struct stat st;
        // Carried out when the new name holds the very file the plan named.
        if (::lstat(QFile::encodeName(folder + p.to).constData(), &st) == 0 &&
            quint64(st.st_dev) == p.device && quint64(st.st_ino) == p.inode) {
            from.append(p.from);
            to.append(p.to);
        }
    }
    qCDebug(lcStore) << "renamejournal: replaying" << from.size() << "of" << plan.size() << "renames in"
                     << infoPath;
    return folderlist::renameEntries(*records, from, to);
}

void remove(const QString &infoPath)
{
    const QByteArray path = QFile::encodeName(pathFor(infoPath));
    // A missing journal is the wanted state already, so it is not logged.
    if (::unlink(path.constData()) != 0 && errno != ENOENT)
        qCDebug(lcStore) << "renamejournal: cannot remove" << path << platform::systemReason(errno);
}

} // namespace renamejournal
