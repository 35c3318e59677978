#include "fileops/deleteretry.h"

#include "platform/files.h"
#include "platform/logging.h"
#include "platform/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace deleteretry {

int removeForGood(const QString &path, const std::function<void(int)> &wait)
{
    const QByteArray local = QFile::encodeName(path);
    int err = 0;
    for (int attempt = 1;; ++attempt) {
        err = ::unlink(local.constData()) == 0 || errno == ENOENT ? 0 : errno;
        if (err == 0 || !platform::isTransientError(err) || attempt >= Attempts)
            return err;
        wait(100 * attempt);
    }
}

bool trashOrAsk(const QString &path, const std::function<bool(const QString &, const QString &)> &confirm)
{
    const QFileInfo info(path);
    QString error;
    if (platform::moveToTrash(info.absoluteFilePath(), &error))
        return true;
    qCDebug(lcFileops) << "trash refused" << path << error;
    if (!confirm(path, error))
        return false;
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

} // namespace deleteretry
