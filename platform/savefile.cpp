#include "platform/savefile.h"

#include "platform/logging.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// QSaveFile refuses an existing file it deems unwritable with wording of its own; the user is
// better served by the system's reason (an immutable file, a read-only disk, no permission).
QString systemReasonForRefusal(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0)
        return QString();
    if (::access(name.constData(), W_OK) == 0)
        return QString();
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

bool saveFile(const QString &path, const std::function<bool(QIODevice &)> &write, QString *error)
{
    QSaveFile file(path);
    auto fail = [&](const char *what) {
        const QString message = file.errorString();
        qCDebug(lcPlatform) << "saveFile:" << what << path << message;
        if (error)
            *error = message;
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) {
        const QString reason = systemReasonForRefusal(path);
        if (!reason.isEmpty()) {
            qCDebug(lcPlatform) << "saveFile: cannot open" << path << file.errorString() << reason;
            if (error)
                *error = reason;
            return false;
        }
        return fail("cannot open");
    }
    if (!write(file))
        return fail("write failed");
    // QSaveFile::commit() does not notice a failed flush of its last buffer, so flush and check
    // first: otherwise a full disk would commit a truncated file.
    if (!file.flush())
        return fail("flush failed");
    if (!file.commit()) {
        qCDebug(lcPlatform) << "saveFile: commit failed" << path << file.errorString();
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool saveFile(const QString &path, const QByteArray &bytes, QString *error)
{
    return saveFile(
        path, [&bytes](QIODevice &device) { return device.write(bytes) == bytes.size(); }, error);
}

bool isPlainTarget(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

bool saveRegularFile(const QString &path, const std::function<bool(QIODevice &)> &write, QString *error)
{
    if (!isPlainTarget(path)) {
        qCDebug(lcPlatform) << "saveFile: not a plain file, left alone" << path;
        if (error)
            *error = QStringLiteral("not a regular file");
        return false;
    }
    return saveFile(path, write, error);
}

} // namespace platform
