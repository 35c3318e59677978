#include "platform/leftovers.h"

#include "platform/logging.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cerrno>
#include <memory>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace leftovers {

namespace {

struct SessionFolders
{
    QHash<QString, std::shared_ptr<QTemporaryDir>> byPurpose;
};

SessionFolders &session()
{
    static SessionFolders folders;
    return folders;
}

bool ownedByUs(const struct stat &st)
{
    return st.st_uid == ::geteuid();
}

bool olderThan(const struct stat &st, qint64 seconds)
{
    return QDateTime::currentSecsSinceEpoch() - qint64(st.st_mtime) >= seconds;
}

// A run of the program that is over: its leftovers are nobody's now. Our own process id may be
// one an ended run had, but what carries it may be in use by us.
bool deadRun(qint64 pid)
{
    return pid > 0 && pid != QCoreApplication::applicationPid() && ::kill(pid_t(pid), 0) != 0 &&
           errno == ESRCH;
}

bool removeEntry(const QString &path, const struct stat &st)
{
    const bool gone = S_ISDIR(st.st_mode) ? QDir(path).removeRecursively()
                                          : ::unlink(QFile::encodeName(path).constData()) == 0;
    qCDebug(lcPlatform) << "leftovers: swept" << path << gone;
    return gone;
}

// Entries of `dir` whose names match, as lstat() sees them.
template <typename Take> int sweepMatching(const QString &dir, const QRegularExpression &pattern, Take take)
{
    if (dir.isEmpty())
        return 0;
    int swept = 0;
    const QStringList names =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        const QString path = dir + QLatin1Char('/') + name;
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISLNK(st.st_mode) || !ownedByUs(st))
            continue;
        if (take(match, st) && removeEntry(path, st))
            ++swept;
    }
    return swept;
}

} // namespace

QString privateTemplate()
{
    return QDir::tempPath() + QStringLiteral("/vemlarix-%1-XXXXXX").arg(QCoreApplication::applicationPid());
}

QString sessionFolder(const QString &purpose)
{
    auto &dir = session().byPurpose[purpose];
    if (!dir)
        dir = std::make_shared<QTemporaryDir>(privateTemplate());
    return dir->isValid() ? dir->path() : QString();
}

void removeSessionFolders()
{
    for (const auto &dir : qAsConst(session().byPurpose))
        dir->remove();
    session().byPurpose.clear();
}

int sweepTemporaryFolders(const QString &root)
{
    static const QRegularExpression pattern(QStringLiteral("^vemlarix-(\\d+)-[A-Za-z0-9]{6}$"));
    return sweepMatching(root.isEmpty() ? QDir::tempPath() : root, pattern,
                         [](const QRegularExpressionMatch &match, const struct stat &st) {
                             // A run still alive may be using its folder.
                             return S_ISDIR(st.st_mode) && deadRun(match.captured(1).toLongLong());
                         });
}

int sweepFolder(const QString &dir, qint64 minAgeSecs)
{
    // Only the part file and the incoming folder of a copy: a kept old target (".vemlarix-old-")
    // may be the only copy of the user's file.
    // Older runs named them without their process id; those go by their age alone.
    static const QRegularExpression pattern(
        QStringLiteral("^\\..+\\.vemlarix-(part|new)-(?:(\\d+)-)?[0-9a-z]+$"));
    return sweepMatching(
        dir, pattern, [minAgeSecs](const QRegularExpressionMatch &match, const struct stat &st) {
            const bool folder = match.captured(1) == QLatin1String("new");
            if (!(folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)))
                return false;
            // A dead run's go at once; a live run's (or one whose process id came round again)
            // only once nothing has written to them for long.
            return deadRun(match.captured(2).toLongLong()) ||
                   (match.captured(2).toLongLong() != QCoreApplication::applicationPid() &&
                    olderThan(st, minAgeSecs));
        });
}

int sweepThumbnails(const QString &thumbFolder, qint64 minAgeSecs)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}\\.png\\.[0-9a-f]{8}\\.tmp$"));
    return sweepMatching(thumbFolder, pattern,
                         [minAgeSecs](const QRegularExpressionMatch &, const struct stat &st) {
                             return S_ISREG(st.st_mode) && olderThan(st, minAgeSecs);
                         });
}

QString partMark(const char *kind)
{
    return QStringLiteral(".vemlarix-%1-%2-")
        .arg(QLatin1String(kind))
        .arg(QCoreApplication::applicationPid());
}

QString beginTrashMove(const QString &trash)
{
    QTemporaryFile mark(
        trash + QStringLiteral("/.vemlarix-trashing-%1-XXXXXX").arg(QCoreApplication::applicationPid()));
    mark.setAutoRemove(false);
    if (!mark.open())
        return QString();
    return mark.fileName();
}

void noteTrashInfo(const QString &mark, const QString &infoPath, bool made)
{
    if (mark.isEmpty())
        return;
    QByteArray text = QFile::encodeName(infoPath) + '\n';
    struct stat st;
    if (made && ::lstat(QFile::encodeName(infoPath).constData(), &st) == 0)
        text += QByteArray::number(quint64(st.st_dev)) + ' ' + QByteArray::number(quint64(st.st_ino)) + '\n';
    QFile file(mark);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() ||
        !file.flush())
        qCDebug(lcPlatform) << "leftovers: cannot note the trash move in" << mark;
}

void endTrashMove(const QString &mark)
{
    if (!mark.isEmpty())
        ::unlink(QFile::encodeName(mark).constData());
}

int sweepTrash(const QString &trash)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.vemlarix-trashing-(\\d+)-[A-Za-z0-9]{6}$"));
    int swept = 0;
    sweepMatching(trash, pattern, [&](const QRegularExpressionMatch &match, const struct stat &st) {
        if (!S_ISREG(st.st_mode) || !deadRun(match.captured(1).toLongLong()))
            return false;
        QFile file(trash + QLatin1Char('/') + match.captured(0));
        const QList<QByteArray> lines =
            file.open(QIODevice::ReadOnly) ? file.read(65536).split('\n') : QList<QByteArray>();
        // The information file's path, ended by its line break, then its identity once it was made.
        const QList<QByteArray> ids = lines.value(1).split(' ');
        const QString info = QFile::decodeName(lines.value(0));
        const QString name = QFileInfo(info).fileName();
        struct stat is;
        const bool found = lines.size() >= 2 && QFileInfo(info).path() == trash + QStringLiteral("/info") &&
                           name.endsWith(QStringLiteral(".trashinfo")) &&
                           ::lstat(QFile::encodeName(info).constData(), &is) == 0 && S_ISREG(is.st_mode);
        // Only the very file the move made (killed before its identity was noted, the move had
        // written nothing into it yet), and only while its entry is not in the trash.
        const bool made = found && (ids.size() == 2 ? quint64(is.st_dev) == ids.at(0).toULongLong() &&
                                                          quint64(is.st_ino) == ids.at(1).toULongLong()
                                                    : lines.value(1).isEmpty() && is.st_size == 0);
        if (made) {
            struct stat entry;
            const QString entryPath = trash + QStringLiteral("/files/") + name.chopped(10);
            if (::lstat(QFile::encodeName(entryPath).constData(), &entry) != 0 && errno == ENOENT &&
                ::unlink(QFile::encodeName(info).constData()) == 0) {
                qCDebug(lcPlatform) << "leftovers: swept" << info;
                ++swept;
            }
        }
        return true; // the mark itself goes
    });
    return swept;
}

} // namespace leftovers
