/*
 * Deletes entries for good or by way of the trash, reporting failures as errno values. trashOrAsk
 * tries the trash first and falls to removeTreeForGood only after a yes; that one recurses depth
 * first and tries each entry once, whereas removeForGood repeats on transient errors for a single
 * path.
 */
#include "fileops/deleteretry.h"

#include "platform/files.h"
#include "platform/logging.h"
#include "platform/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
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
        // Waits of 100, 200 and so on up to 800 ms follow the first eight tries, 3.6 seconds in
        // all; the ninth returns its error without waiting.
        wait(100 * attempt);
    }
}

int removeTreeForGood(const QString &path)
{
    const QByteArray local = QFile::encodeName(path);
    struct stat st;
    if (::lstat(local.constData(), &st) != 0)
        return errno == ENOENT ? 0 : errno;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(local.constData()) == 0 || errno == ENOENT ? 0 : errno;
    int first = 0;
    const QStringList names =
        QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const int err = removeTreeForGood(path + QLatin1Char('/') + name);
        if (first == 0)
            first = err;
    }
    // Anything left inside makes rmdir fail too, so its error counts only when no child reported
    // one.
    if (::rmdir(local.constData()) != 0 && first == 0)
        first = errno;
    return first;
}

bool trashOrAsk(const QString &path, const std::function<bool(const QString &, const QString &)> &confirm,
                int *err)
{
    if (err)
        *err = 0;
    const QFileInfo info(path);
    QString error;
    if (platform::moveToTrash(info.absoluteFilePath(), &error))
        return true;
    qCDebug(lcFileops) << "trash refused" << path << error;
    if (!confirm(path, error))
        return false;
    const int failed = removeTreeForGood(path);
    if (err)
        *err = failed;
    return failed == 0;
}

} // namespace deleteretry
