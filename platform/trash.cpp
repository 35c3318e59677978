#include "platform/trash.h"

#include "platform/files.h"
#include "platform/leftovers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Our own freedesktop.org trash rather than QFile::moveToTrash: Qt 5.15 loops forever when the
// trash's info file cannot be written, writes "Path=" without the required URL escaping and, in
// test mode, trashes below ~/.qttest instead of $XDG_DATA_HOME.

namespace platform {

namespace {

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("platform", text);
}

QString homeTrashDir()
{
    QString data = QFile::decodeName(qgetenv("XDG_DATA_HOME"));
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(data + QStringLiteral("/Trash"));
}

// Makes `path` as a private folder when missing; true when it is a real folder of ours.
bool ownFolder(const QString &path, QString *why)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        *why = qt_error_string(errno);
        return false;
    }
    struct stat st;
    if (::lstat(name.constData(), &st) != 0) {
        *why = qt_error_string(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        *why = tr("%1 is not a folder of this user").arg(path);
        return false;
    }
    return true;
}

// The top folder of the file system that holds `dir` (a canonical folder path).
QString mountTopDir(const QString &dir)
{
    struct stat st;
    if (::stat(QFile::encodeName(dir).constData(), &st) != 0)
        return QString();
    const dev_t device = st.st_dev;
    QString top = dir;
    while (top != QLatin1String("/")) {
        const int slash = top.lastIndexOf(QLatin1Char('/'));
        const QString parent = slash <= 0 ? QStringLiteral("/") : top.left(slash);
        if (::stat(QFile::encodeName(parent).constData(), &st) != 0 || st.st_dev != device)
            break;
        top = parent;
    }
    return top;
}

// "name", then "name.2.jpg", "name.3.jpg" ..., kept short enough for its ".trashinfo" file.
QString trashName(const QString &name, int number)
{
    QString stem = name;
    QString suffix;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        stem = name.left(dot);
        suffix = name.mid(dot);
    }
    const QString mark = number > 1 ? QLatin1Char('.') + QString::number(number) : QString();
    QString candidate = stem + mark + suffix;
    while (QFile::encodeName(candidate + QStringLiteral(".trashinfo")).size() > NAME_MAX && stem.size() > 1) {
        stem.chop(1);
        candidate = stem + mark + suffix;
    }
    return candidate;
}

bool writeAll(int fd, const QByteArray &data)
{
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

QString volumeTrashDir(const QString &topDir, QString *error)
{
    const QString uid = QString::number(::getuid());
    QString why;
    // An administrator's shared ".Trash" counts only as a real folder with the sticky bit, so
    // that no other user can swap our part of it.
    const QString shared = topDir + QStringLiteral("/.Trash");
    struct stat st;
    if (::lstat(QFile::encodeName(shared).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        (st.st_mode & S_ISVTX)) {
        const QString mine = shared + QLatin1Char('/') + uid;
        if (ownFolder(mine, &why))
            return mine;
    }
    const QString own = topDir + QStringLiteral("/.Trash-") + uid;
    if (ownFolder(own, &why))
        return own;
    fail(error, tr("No trash can be used on the volume %1: %2").arg(topDir, why));
    return QString();
}

bool moveToTrash(const QString &path, QString *error, QString *trashedPath)
{
    if (path.isEmpty())
        return fail(error, tr("No file name given."));
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    struct stat st;
    if (::lstat(QFile::encodeName(absolute).constData(), &st) != 0)
        return fail(error, tr("Cannot move %1 to the trash: %2").arg(path, qt_error_string(errno)));
    const QFileInfo entry(absolute);
    const QString folder = QFileInfo(entry.path()).canonicalFilePath();
    if (folder.isEmpty() || entry.fileName().isEmpty() || absolute == QLatin1String("/"))
        return fail(error, tr("Cannot move %1 to the trash.").arg(path));

    // The entry must stay on its own file system: a trash elsewhere would need a copy.
    QString trash = homeTrashDir();
    QString why;
    QString original;
    if (sameFileSystem(trash, folder)) {
        QDir().mkpath(QFileInfo(trash).path());
        if (!ownFolder(trash, &why))
            return fail(error, tr("Cannot use the trash %1: %2").arg(trash, why));
        original = folder + QLatin1Char('/') + entry.fileName();
    } else {
        const QString top = mountTopDir(folder);
        trash = volumeTrashDir(top, error);
        if (trash.isEmpty())
            return false;
        // Relative to the volume's top, so that the entry can be restored wherever it is mounted.
        original = (folder + QLatin1Char('/') + entry.fileName())
                       .mid(top == QLatin1String("/") ? 1 : top.size() + 1);
    }
    const QString filesDir = trash + QStringLiteral("/files");
    const QString infoDir = trash + QStringLiteral("/info");
    if (!ownFolder(filesDir, &why) || !ownFolder(infoDir, &why))
        return fail(error, tr("Cannot use the trash %1: %2").arg(trash, why));
    leftovers::sweepTrash(trash);

    // The mark comes first, so that a kill leaves no information file that is not known as ours.
    // The information file follows and, made exclusively, reserves the name.
    const QString mark = leftovers::beginTrashMove(trash);
    QString name;
    QByteArray infoName;
    int fd = -1;
    for (int number = 1; fd < 0 && number <= 10000; ++number) {
        name = trashName(entry.fileName(), number);
        if (::lstat(QFile::encodeName(filesDir + QLatin1Char('/') + name).constData(), &st) == 0)
            continue;
        infoName = QFile::encodeName(infoDir + QLatin1Char('/') + name + QStringLiteral(".trashinfo"));
        leftovers::noteTrashInfo(mark, QFile::decodeName(infoName), false);
        fd = ::open(infoName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            const int openErrno = errno;
            leftovers::endTrashMove(mark);
            return fail(
                error,
                tr("Cannot write the trash information for %1: %2").arg(path, qt_error_string(openErrno)));
        }
    }
    if (fd < 0) {
        leftovers::endTrashMove(mark);
        return fail(error, tr("No free name in the trash for %1.").arg(path));
    }
    leftovers::noteTrashInfo(mark, QFile::decodeName(infoName), true);

    const QByteArray info =
        "[Trash Info]\nPath=" + QFile::encodeName(original).toPercentEncoding("/") + "\nDeletionDate=" +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1() + "\n";
    const bool written = writeAll(fd, info);
    const int writeErrno = errno;
    if (::close(fd) != 0 || !written) {
        ::unlink(infoName.constData());
        leftovers::endTrashMove(mark);
        return fail(error, tr("Cannot write the trash information for %1: %2")
                               .arg(path, qt_error_string(written ? errno : writeErrno)));
    }

    const QString target = filesDir + QLatin1Char('/') + name;
    const bool moved = renameNoReplace(absolute, target, &why);
    if (!moved)
        ::unlink(infoName.constData());
    leftovers::endTrashMove(mark);
    if (!moved)
        return fail(error, tr("Cannot move %1 to the trash: %2").arg(path, why));
    if (trashedPath)
        *trashedPath = target;
    return true;
}

void sweepTrashLeftovers()
{
    // Reading never writes: a trash that is not there is not made for this.
    if (QFileInfo(homeTrashDir()).isDir())
        leftovers::sweepTrash(homeTrashDir());
}

bool restoreFromTrash(const QString &trashedPath, const QString &path, QString *error)
{
    const QFileInfo entry(trashedPath);
    const QString trash = QFileInfo(entry.path()).path();
    if (!renameNoReplace(trashedPath, path, error))
        return false;
    QFile::remove(trash + QStringLiteral("/info/") + entry.fileName() + QStringLiteral(".trashinfo"));
    return true;
}

} // namespace platform
