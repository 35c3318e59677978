#include "platform/logging.h"
#include "store/ljifile.h"

#include "platform/savefile.h"

#include <QDataStream>
#include <QDebug>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ljifile {

bool read(QDataStream &in, QList<JpgInfo> *list, QString *lastName)
{
    // The count is peeked so that a count larger than the records present shows as damage.
    quint32 count = 0;
    if (QIODevice *device = in.device()) {
        const QByteArray head = device->peek(4);
        if (head.size() == 4)
            count = quint32(uchar(head[0])) << 24 | quint32(uchar(head[1])) << 16 |
                    quint32(uchar(head[2])) << 8 | quint32(uchar(head[3]));
    }
    QList<JpgInfo> records;
    QString name;
    in >> records;
    if (!in.atEnd())
        in >> name;
    const bool whole = in.status() == QDataStream::Ok && quint32(records.size()) == count;
    if (list)
        *list = records;
    if (lastName)
        *lastName = name.isNull() ? QStringLiteral("") : name;
    return whole;
}

bool readFile(const QString &path, QList<JpgInfo> *list, QString *lastName)
{
    const FileState state = readFileState(path, list, lastName);
    return state == FileState::Read || state == FileState::Damaged;
}

FileState readFileState(const QString &path, QList<JpgInfo> *list, QString *lastName, QByteArray *bytes)
{
    if (list)
        list->clear();
    if (lastName)
        *lastName = QStringLiteral("");
    if (bytes)
        bytes->clear();
    const QByteArray local = QFile::encodeName(path);
    struct stat st;
    if (::lstat(local.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileState::Missing : FileState::Untouchable;
    // A link could lead anywhere (another folder, /dev/urandom); a FIFO would block for good.
    if (!S_ISREG(st.st_mode))
        return FileState::Untouchable;
    const int fd = ::open(local.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? FileState::Missing : FileState::Untouchable;
    // Swapped in after the lstat: checked again on what was opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileState::Untouchable;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return FileState::Untouchable;
    }
    // Never more than the file said it holds, whatever grows behind it.
    const qint64 size = st.st_size;
    QByteArray content;
    if (size > 0) {
        content = file.read(size);
        if (content.size() != size) {
            qCDebug(lcStore) << "ljifile: cannot read" << path << file.errorString();
            return FileState::Untouchable;
        }
    }
    QDataStream in(content);
    in.setVersion(StreamVersion);
    const bool whole = read(in, list, lastName);
    if (bytes)
        *bytes = content;
    return whole || content.isEmpty() ? FileState::Read : FileState::Damaged;
}

QByteArray serialize(const QList<JpgInfo> &list, const QString &lastName)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(StreamVersion);
    out << list << lastName;
    return bytes;
}

bool writeFile(const QString &path, const QList<JpgInfo> &list, const QString &lastName)
{
    return platform::saveRegularFile(path, [&](QIODevice &device) {
        QDataStream out(&device);
        out.setVersion(StreamVersion);
        out << list << lastName;
        return out.status() == QDataStream::Ok;
    });
}

} // namespace ljifile
