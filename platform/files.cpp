/*
 * Wraps the system's file calls: renaming without replacing, setting times, comparing and
 * resolving paths, and reading a folder's or file's state. The rename helpers hand errno values to
 * each other, 0 meaning success, and renameResult() turns the last one into a bool and a message.
 * A rename tries the kernel's exclusive rename first, then a hard link plus unlink, then a plain
 * rename after a check. Paths are compared either by device and inode or as text, and the text
 * comparison relies on both paths being resolved beforehand.
 */
#include "platform/files.h"

#include "platform/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Lets a caller set the message and return false in one statement; `error` may be null.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

QString systemError(int err)
{
    return qt_error_string(err);
}

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Expects a clean absolute path: "/a/b" gives "/a", and both "/a" and "/" give "/", so loops that
// climb with it stop at the root.
QString parentOf(const QString &cleanPath)
{
    const int slash = cleanPath.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : cleanPath.left(slash);
}

// Follows links. On failure errno tells deviceOf() whether to go on with the parent.
bool statPath(const QString &path, struct stat *st)
{
    return ::stat(QFile::encodeName(path).constData(), st) == 0;
}

// The rename for file systems without an exclusive rename; returns 0 or an errno value.
int renameByLink(const QByteArray &from, const QByteArray &to)
{
    // A hard link never replaces an existing name.
    struct stat st;
    if (::lstat(from.constData(), &st) != 0)
        return errno;
    // Folders cannot be hard-linked, so they go straight to the last resort.
    if (!S_ISDIR(st.st_mode)) {
        if (::link(from.constData(), to.constData()) == 0) {
            if (::unlink(from.constData()) == 0)
                return 0;
            // Kept before the next unlink can overwrite it. The new name is taken away again so
            // that the file does not stay under two names.
            const int err = errno;
            ::unlink(to.constData());
            return err;
        }
        // Other errors, such as EPERM where hard links are not supported, fall through to the
        // plain rename.
        if (errno == EEXIST)
            return EEXIST;
    }

    // Last resort for folders and link-less file systems: a target made in between could still be
    // replaced, so check as late as possible.
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    // Only ENOENT shows that the target name is free.
    if (errno != ENOENT)
        return errno;
    qCDebug(lcPlatform) << "renameNoReplace: no exclusive rename on this file system for" << from;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// Renames without replacing; returns 0 or an errno value.
int renameExclusive(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int err = errno;
    // These values can mean that the kernel or file system lacks the exclusive rename; others,
    // such as EEXIST or EACCES, are final. EINVAL also comes from moving a folder into itself,
    // which the plain rename in the fallback then reports again.
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP && err != EOPNOTSUPP)
        return err;
    return renameByLink(from, to);
}

bool renameResult(int err, const QString &from, const QString &to, QString *error)
{
    if (err == 0)
        return true;
    if (err == EEXIST)
        return fail(error,
                    QCoreApplication::translate("platform", "Cannot rename %1 to %2: the target exists.")
                        .arg(from, to));
    return fail(error, QCoreApplication::translate("platform", "Cannot rename %1 to %2: %3")
                           .arg(from, to, systemError(err)));
}

// Uses lstat, so two symbolic links to one file are different entries, while two hard links to it
// are the same.
bool sameEntry(const QByteArray &a, const QByteArray &b)
{
    struct stat sa, sb;
    return ::lstat(a.constData(), &sa) == 0 && ::lstat(b.constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// "a.jpg" -> "A.JPG" in one folder, where a case-insensitive file system finds the target to be
// the source itself.
bool isCaseOnlyChange(const QString &from, const QString &to)
{
    const QFileInfo f(from), t(to);
    return f.fileName() != t.fileName() && f.fileName().compare(t.fileName(), Qt::CaseInsensitive) == 0 &&
           sameFile(f.absolutePath(), t.absolutePath());
}

// Such a file system ignores a rename onto the same entry, so go through a free name.
int renameCaseOnly(const QString &from, const QString &to)
{
    const QString folder = QFileInfo(from).absolutePath();
    for (int attempt = 0; attempt < 16; ++attempt) {
        // The temporary name lies in the same folder, so neither step leaves the file system. If
        // it is taken, another random one is tried.
        const QByteArray temp =
            QFile::encodeName(folder + QStringLiteral("/.vemlarix-rename-") +
                              QString::number(QRandomGenerator::global()->generate64(), 16));
        int err = renameExclusive(QFile::encodeName(from), temp);
        if (err == EEXIST)
            continue;
        if (err != 0)
            return err;
        err = renameExclusive(temp, QFile::encodeName(to));
        // The target can still be taken, for instance when it is a second hard link to the same
        // file on a case-sensitive file system. The source then gets its old name back and the
        // caller gets the error.
        if (err != 0 && renameExclusive(temp, QFile::encodeName(from)) != 0)
            qCDebug(lcPlatform) << "renameNoReplace: left" << temp << "after a failed case change of" << from;
        return err;
    }
    return EEXIST;
}

timespec toTimespec(const QDateTime &time)
{
    const qint64 ms = time.toMSecsSinceEpoch();
    qint64 seconds = ms / 1000;
    qint64 rest = ms % 1000;
    // tv_nsec must not be negative, so times before 1970 borrow a second: -1 ms becomes -1 s and
    // 999000000 ns.
    if (rest < 0) {
        rest += 1000;
        --seconds;
    }
    timespec ts;
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = static_cast<long>(rest * 1000000);
    return ts;
}

// The device of the path, or of its nearest existing parent when it does not exist yet.
bool deviceOf(const QString &path, dev_t *device)
{
    if (path.isEmpty())
        return false;
    QString current = cleanAbsolute(path);
    struct stat st;
    for (;;) {
        if (statPath(current, &st)) {
            *device = st.st_dev;
            return true;
        }
        // ENOTDIR means that a parent in the path is a file; climbing on reaches it. Other errors
        // leave the device unknown.
        if (errno != ENOENT && errno != ENOTDIR)
            return false;
        if (current == QLatin1String("/"))
            return false;
        current = parentOf(current);
    }
}

} // namespace

// Conditions that may pass by themselves: something busy, an interrupted call, or a shortage of
// descriptors or memory.
bool isTransientError(int err)
{
    return err == EBUSY || err == ETXTBSY || err == EAGAIN || err == EINTR || err == EMFILE ||
           err == ENFILE || err == ENOMEM;
}

bool renameNoReplace(const QString &from, const QString &to, QString *error)
{
    if (from.isEmpty() || to.isEmpty())
        return fail(error, QCoreApplication::translate("platform", "No file name given."));
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    int err = renameExclusive(source, target);
    // On a case-insensitive file system "a.jpg" to "A.JPG" fails with EEXIST because the target is
    // the source. Both tests are needed: hard links "a" and "b" are one entry too, but that target
    // must stay an error.
    if (err == EEXIST && isCaseOnlyChange(from, to) && sameEntry(source, target))
        err = renameCaseOnly(from, to);
    return renameResult(err, from, to, error);
}

// Starts at the hard link step, without the exclusive rename and without the special path for case
// changes.
bool renameNoReplaceFallback(const QString &from, const QString &to, QString *error)
{
    if (from.isEmpty() || to.isEmpty())
        return fail(error, QCoreApplication::translate("platform", "No file name given."));
    return renameResult(renameByLink(QFile::encodeName(from), QFile::encodeName(to)), from, to, error);
}

bool setFileTimes(const QString &path, const QDateTime &modified, const QDateTime &accessed, QString *error)
{
    if (!modified.isValid())
        return fail(error, QCoreApplication::translate("platform", "No valid time given for %1.").arg(path));
    // utimensat takes the access time first and the modification time second; UTIME_OMIT leaves
    // the access time as it is.
    timespec times[2];
    if (accessed.isValid()) {
        times[0] = toTimespec(accessed);
    } else {
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
    }
    times[1] = toTimespec(modified);
    // utimensat changes the inode alone: the file is never opened, so nothing can truncate it.
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        return fail(error, QCoreApplication::translate("platform", "Cannot set the time of %1: %2")
                               .arg(path, systemError(errno)));
    return true;
}

bool hideFile(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool sameFileSystem(const QString &a, const QString &b)
{
    dev_t da, db;
    // A path not yet created counts as being where its nearest existing parent is. If either
    // device is unknown, the answer is false.
    return deviceOf(a, &da) && deviceOf(b, &db) && da == db;
}

// Follows links, so a link and its target are the same file, as are two hard links. A missing path
// equals nothing, not even itself.
bool sameFile(const QString &a, const QString &b)
{
    struct stat sa, sb;
    return !a.isEmpty() && !b.isEmpty() && statPath(a, &sa) && statPath(b, &sb) && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

QString resolvedPath(const QString &path)
{
    if (path.isEmpty())
        return QString();
    QString head = cleanAbsolute(path);
    QString tail;
    // Moves names from the end of head to tail until head exists. If "/tmp" links to "/data" and
    // has no "new", "/tmp/new/a.jpg" ends with head "/tmp" and tail "new/a.jpg", giving
    // "/data/new/a.jpg".
    for (;;) {
        const QString canonical = QFileInfo(head).canonicalFilePath();
        if (!canonical.isEmpty())
            return tail.isEmpty() ? canonical : QDir::cleanPath(canonical + QLatin1Char('/') + tail);
        if (head == QLatin1String("/"))
            return QDir::cleanPath(QLatin1Char('/') + tail);
        const QString name = head.mid(head.lastIndexOf(QLatin1Char('/')) + 1);
        tail = tail.isEmpty() ? name : name + QLatin1Char('/') + tail;
        head = parentOf(head);
    }
}

bool isInsideFolder(const QString &path, const QString &folder)
{
    const QString p = resolvedPath(path);
    const QString f = resolvedPath(folder);
    if (p.isEmpty() || f.isEmpty())
        return false;
    return isInsidePathText(p, f);
}

bool isInsidePathText(const QString &path, const QString &folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    if (path == folder)
        return true;
    // The added slash keeps "/a/bc" from counting as inside "/a/b"; the root already ends with
    // one.
    return path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

QString folderReadError(const QString &dir)
{
    DIR *handle = ::opendir(QFile::encodeName(dir).constData());
    if (!handle)
        return systemError(errno);
    int err = 0;
    for (;;) {
        // readdir returns null both at the end and on an error, and leaves errno alone at the end,
        // so it must be zero before each call.
        errno = 0;
        if (!::readdir(handle)) {
            err = errno;
            break;
        }
    }
    ::closedir(handle);
    return err == 0 ? QString() : systemError(err);
}

FileStat fileStat(const QString &path)
{
    FileStat r;
    struct stat st;
    // A link whose target is gone fails here as well and counts as missing.
    if (!statPath(path, &st))
        return r;
    r.exists = true;
    r.isDir = S_ISDIR(st.st_mode);
    r.size = st.st_size;
    // Rounds down to whole milliseconds: 12 s and 345678901 ns give 12345. Widening before the
    // multiplication avoids overflow where time_t has 32 bits.
    r.mtimeMs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    return r;
}

} // namespace platform
