#include "fileops/filemanager.h"
#include "platform/leftovers.h"
#include "platform/logging.h"

#include "fileops/waitmsec.h"
#include "platform/failurebox.h"
#include "platform/files.h"
#include "platform/trash.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QByteArray enc(const QString &path)
{
    return QFile::encodeName(path);
}

bool lstatPath(const QString &path, struct stat *st)
{
    return ::lstat(enc(path).constData(), st) == 0;
}

bool lexists(const QString &path)
{
    struct stat st;
    return lstatPath(path, &st);
}

bool isRealDir(const QString &path)
{
    struct stat st;
    return lstatPath(path, &st) && S_ISDIR(st.st_mode);
}

bool isLink(const QString &path)
{
    struct stat st;
    return lstatPath(path, &st) && S_ISLNK(st.st_mode);
}

// Two names of one entry: the same file reached twice, a case twin on a file system that ignores
// letter case, or a link and what it points to. Copying or moving one onto the other must not
// remove it.
bool sameEntry(const QString &a, const QString &b)
{
    struct stat sa, sb;
    if (lstatPath(a, &sa) && lstatPath(b, &sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino)
        return true;
    return platform::sameFile(a, b);
}

bool transient(int err)
{
    return platform::isTransientError(err);
}

QString parentOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

bool writeAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Reports each chunk copied; false stops the copy.
using ChunkReport = std::function<bool(qint64)>;

// Copies the contents of `in` to `out`: a shared-extent clone where the file system offers one,
// else an in-kernel copy, else plain reads and writes, `chunk` bytes at a time so that the caller
// hears of every chunk. Returns 0, ECANCELED when the report said stop, or an errno value.
int copyContents(int in, int out, off_t size, qint64 chunk, const ChunkReport &report)
{
    // Most file systems have no clones; once refused, the rest of the job does not ask again.
    static thread_local bool tryClone = true;
    if (tryClone) {
        if (::ioctl(out, FICLONE, in) == 0)
            return report(size) ? 0 : ECANCELED;
        if (errno == EOPNOTSUPP || errno == ENOTTY || errno == EINVAL)
            tryClone = false;
    }
    chunk = qMax<qint64>(chunk, 4096);
    off_t done = 0;
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(chunk), 0);
        if (n > 0) {
            done += n;
            if (!report(n))
                return ECANCELED;
            // The size taken when the copy began is complete without another call.
            if (done >= size)
                return 0;
            continue;
        }
        if (n == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EPERM ||
            errno == ETXTBSY)
            break;
        return errno;
    }
    std::vector<char> buffer(size_t(qMin<qint64>(chunk, qint64(1) << 20)));
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        if (!writeAll(out, buffer.data(), n))
            return errno;
        if (!report(n))
            return ECANCELED;
    }
}

// Copies a regular file to `target`, which must not exist; a partial or stopped copy is removed
// again. Returns 0 or an errno value.
int copyRegularFile(const QString &source, const QString &target, bool sync, qint64 chunk,
                    const ChunkReport &report)
{
    const int in = ::open(enc(source).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return errno;
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISREG(st.st_mode) ? errno : EINVAL;
        ::close(in);
        return err;
    }
    const QByteArray out_name = enc(target);
    const int out = ::open(out_name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return err;
    }
    int err = st.st_size == 0 ? 0 : copyContents(in, out, st.st_size, chunk, report);
    if (err == 0 && ::fchmod(out, st.st_mode & 07777) != 0)
        err = errno;
    if (err == 0 && sync && ::fdatasync(out) != 0)
        err = errno;
    if (::close(out) != 0 && err == 0)
        err = errno;
    ::close(in);
    if (err != 0)
        ::unlink(out_name.constData());
    return err;
}

// Recreates a symbolic link as a link with the same text; the file it points to is not touched.
int copyLink(const QString &source, const QString &target)
{
    std::vector<char> text(PATH_MAX + 1);
    const ssize_t n = ::readlink(enc(source).constData(), text.data(), text.size() - 1);
    if (n < 0)
        return errno;
    text[size_t(n)] = '\0';
    return ::symlink(text.data(), enc(target).constData()) == 0 ? 0 : errno;
}

// A regular file or a link copied to a name that must not exist yet. Returns 0 or errno.
int copyNew(const QString &source, const QString &target, bool sync, qint64 chunk, const ChunkReport &report)
{
    struct stat st;
    if (!lstatPath(source, &st))
        return errno;
    if (S_ISLNK(st.st_mode))
        return copyLink(source, target);
    if (S_ISREG(st.st_mode))
        return copyRegularFile(source, target, sync, chunk, report);
    return EINVAL;
}

struct DirEntry
{
    QString name;
    unsigned char type; // DT_* from the listing, DT_UNKNOWN where the file system gives none
    bool representable; // the name gives back the system's bytes, so it can be reached by it
};

// The entries of a folder in name order ignoring case, hidden ones included, from one pass of
// readdir(): the types come with the names, so no entry needs a stat of its own.
bool listFolder(const QString &dir, std::vector<DirEntry> *entries, int *error = nullptr)
{
    DIR *d = ::opendir(enc(dir).constData());
    if (!d) {
        if (error)
            *error = errno;
        return false;
    }
    while (const dirent *e = ::readdir(d)) {
        if (e->d_name[0] == '.' && (e->d_name[1] == '\0' || (e->d_name[1] == '.' && e->d_name[2] == '\0')))
            continue;
        const QString name = QFile::decodeName(e->d_name);
        entries->push_back({name, e->d_type, QFile::encodeName(name) == e->d_name});
    }
    ::closedir(d);
    std::sort(entries->begin(), entries->end(), [](const DirEntry &a, const DirEntry &b) {
        const int c = a.name.compare(b.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return true;
}

unsigned char entryType(const QString &path, unsigned char listed)
{
    if (listed != DT_UNKNOWN)
        return listed;
    struct stat st;
    if (!lstatPath(path, &st))
        return DT_UNKNOWN;
    return S_ISDIR(st.st_mode)   ? DT_DIR
           : S_ISREG(st.st_mode) ? DT_REG
           : S_ISLNK(st.st_mode) ? DT_LNK
                                 : DT_FIFO;
}

qint64 treeBytes(const QString &path)
{
    struct stat st;
    if (!lstatPath(path, &st))
        return 0;
    if (S_ISREG(st.st_mode))
        return st.st_size;
    if (!S_ISDIR(st.st_mode))
        return 0;
    std::vector<DirEntry> entries;
    if (!listFolder(path, &entries))
        return 0;
    qint64 sum = 0;
    for (const DirEntry &entry : entries)
        if (entry.representable)
            sum += treeBytes(path + QLatin1Char('/') + entry.name);
    return sum;
}

QString errorText(int err)
{
    return qt_error_string(err);
}

} // namespace

FileManager::FileManager(int step_) : separator(QStringLiteral("/")), step(step_ == 0 ? 1 : step_) {}

qint64 FileManager::bytes_to_copy(const QString &source, const QString &dest_dir, bool copy)
{
    if (!copy && (isLink(source) || platform::sameFileSystem(source, dest_dir)))
        return 0;
    return treeBytes(source);
}

void FileManager::progress_tick()
{
    if (step == -1)
        return;
    ++count;
    if (count % step == 0)
        emit files_progressed_signal();
}

bool FileManager::go_on(qint64 bytes)
{
    if (!cancelled && on_bytes && !on_bytes(bytes))
        cancelled = true;
    return !cancelled;
}

bool FileManager::fail_with(const QString &path, int err)
{
    last_error = tr("%1: %2").arg(path, errorText(err));
    return false;
}

QString FileManager::free_hidden_name(const QString &folder, const QString &name, const char *kind) const
{
    for (;;) {
        // Our process id in the name: the next start sweeps it at once if we are killed.
        const QString mark =
            leftovers::partMark(kind) + QString::number(QRandomGenerator::global()->generate(), 36);
        // A long name leaves room for the mark: the temporary name must be a valid one too.
        QString stem = QLatin1Char('.') + name;
        while (stem.size() > 1 && QFile::encodeName(stem + mark).size() > NAME_MAX)
            stem.chop(1);
        const QString candidate = folder + separator + stem + mark;
        if (!lexists(candidate))
            return candidate;
    }
}

int FileManager::copy_entry(const QString &source, const QString &target, QString *error)
{
    // The copy goes to a temporary name beside the target and takes the target's name only when
    // it is complete, so an existing target stays whole until then.
    if (QFile::encodeName(QFileInfo(target).fileName()).size() > NAME_MAX) {
        *error = errorText(ENAMETOOLONG);
        return ENAMETOOLONG;
    }
    const bool replacing = lexists(target);
    if (replacing && isRealDir(target)) {
        *error = errorText(EISDIR);
        return EISDIR;
    }
    const QString temp = free_hidden_name(parentOf(target), QFileInfo(target).fileName(), "part");
    int err = copyNew(source, temp, replacing, chunk_bytes, [this](qint64 n) { return go_on(n); });
    if (err != 0) {
        *error = errorText(err);
        return err;
    }
    if (replacing) {
        if (::rename(enc(temp).constData(), enc(target).constData()) != 0) {
            err = errno;
            *error = errorText(err);
        }
    } else if (!platform::renameNoReplace(temp, target)) {
        // A target that appeared meanwhile was never agreed to be replaced.
        err = lexists(target) ? EEXIST : (errno != 0 ? errno : EIO);
        *error = errorText(err);
    }
    if (err != 0)
        ::unlink(enc(temp).constData());
    return err;
}

int FileManager::move_entry(const QString &source, const QString &target, QString *error)
{
    const bool replacing = lexists(target);
    if (replacing && isRealDir(target)) {
        *error = errorText(EISDIR);
        return EISDIR;
    }
    if (!lexists(source)) {
        *error = errorText(ENOENT);
        return ENOENT;
    }
    if (platform::sameFileSystem(source, parentOf(target))) {
        // rename() puts the source in the target's place in one step: no moment without either.
        if (replacing) {
            if (::rename(enc(source).constData(), enc(target).constData()) == 0)
                return 0;
            const int err = errno;
            if (err != EXDEV) {
                *error = errorText(err);
                return err;
            }
        } else {
            QString long_error;
            if (platform::renameNoReplace(source, target, &long_error))
                return 0;
            const int err = errno;
            if (lexists(target)) {
                *error = errorText(EEXIST);
                return EEXIST;
            }
            // Only another mount of the same device goes on by copying.
            if (err != EXDEV) {
                *error = errorText(err != 0 ? err : EIO);
                return err != 0 ? err : EIO;
            }
        }
    }
    // Another file system: copy, and remove the source only after the copy stands.
    const int err = copy_entry(source, target, error);
    if (err != 0)
        return err;
    for (int attempt = 1; attempt <= 8; ++attempt) {
        if (::unlink(enc(source).constData()) == 0 || errno == ENOENT)
            return 0;
        if (!transient(errno))
            break;
        wait_msec(100 * attempt);
    }
    qCDebug(lcFileops) << "Could not completely delete: " << source;
    return 0;
}

bool FileManager::copy_move_files(const QStringList &sources, const QString &target, bool target_is_path)
{
    bool all = true;
    for (const QString &source : sources) {
        const QString path = target_is_path ? target : target + separator + QFileInfo(source).fileName();
        QString error;
        int err = 0;
        if (!go_on(0)) {
            failed_targets.append(path);
            continue;
        }
        if (!(lexists(path) && sameEntry(source, path))) {
            // (Already in place otherwise: removing either name would lose the file.)
            for (int attempt = 1; attempt <= 8; ++attempt) {
                err = copy_flag ? copy_entry(source, path, &error) : move_entry(source, path, &error);
                if (err == 0 || !transient(err))
                    break;
                wait_msec(100 * attempt);
            }
        }
        if (err != 0 && cancelled) {
            failed_targets.append(path);
            continue;
        }
        if (err != 0) {
            // The rest of the list is still pasted; the paste sums up the failures at its end.
            ++fail_count;
            failed_targets.append(path);
            all = false;
            qCDebug(lcFileops) << "copy_move_files:" << source << path << error;
            if (copy_flag)
                emit fail_copy_signal(
                    platform::withReason(tr("Could not copy from %1 to\n %2").arg(source, path), error));
            else
                emit fail_move_signal(
                    platform::withReason(tr("Could not move from %1 to\n %2").arg(source, path), error));
            continue;
        }
        progress_tick();
    }
    return all;
}

bool FileManager::copy_move_file_to(const QString &source, const QString &target_path)
{
    return copy_move_files(QStringList{source}, target_path, true);
}

bool FileManager::copy_tree(const QString &src, const QString &target, const QString &shown_as,
                            QVector<Copied> *copied)
{
    struct stat st;
    if (::stat(enc(src).constData(), &st) != 0)
        return fail_with(src, errno);
    if (::mkdir(enc(target).constData(), 0700) != 0 && !(errno == EEXIST && isRealDir(target)))
        return fail_with(shown_as, errno);
    // A cancel keeps what was copied: the folder is to have its source's mode then, but only once
    // it is known to stay (one that goes must stay ours to empty).
    struct NoteUnfinished
    {
        FileManager *self;
        const QString &path;
        mode_t mode;
        bool done = false;
        ~NoteUnfinished()
        {
            if (!done && self->cancelled)
                self->unfinished.append({path, mode});
        }
    } note{this, target, mode_t(st.st_mode & 07777)};
    std::vector<DirEntry> entries;
    int err = 0;
    if (!listFolder(src, &entries, &err))
        return fail_with(src, err);
    // Sub-folders first, hidden ones too; a link to a folder is copied as a link, never followed.
    for (DirEntry &entry : entries) {
        const QString from = src + separator + entry.name;
        if (!entry.representable) {
            // Reached by no path of ours: that entry stays where it is, the rest goes on.
            skipped_entries.append(from);
            continue;
        }
        entry.type = entryType(from, entry.type);
        if (entry.type != DT_DIR)
            continue;
        if (!copy_tree(from, target + separator + entry.name, shown_as + separator + entry.name, copied))
            return false;
    }
    emit pasting_dir_sig(shown_as);
    for (const DirEntry &entry : entries) {
        if (entry.type == DT_DIR || !entry.representable)
            continue;
        if (!go_on(0))
            return false;
        const QString from = src + separator + entry.name;
        const QString to = target + separator + entry.name;
        if (entry.type != DT_REG && entry.type != DT_LNK) {
            // Pipes, sockets and devices are not copied, so a move leaves them where they are.
            qCDebug(lcFileops) << "Not copied (special file):" << from;
            continue;
        }
        err = entry.type == DT_REG
                  ? copyRegularFile(from, to, false, chunk_bytes, [this](qint64 n) { return go_on(n); })
                  : copyLink(from, to);
        if (err == EEXIST) {
            QString error;
            err = copy_entry(from, to, &error);
        }
        if (err != 0 && cancelled)
            return false;
        if (err != 0) {
            qCDebug(lcFileops) << "Could not copy" << from << "to" << to << errorText(err);
            return fail_with(from, err);
        }
        copied->append({from, false});
        progress_tick();
    }
    ::chmod(enc(target).constData(), st.st_mode & 07777);
    copied->append({src, true});
    note.done = true;
    return true;
}

void FileManager::remove_copied_sources(const QVector<Copied> &copied)
{
    // Children come before their folder, so a folder goes once everything copied from it has
    // gone; what was not copied keeps its folder.
    for (const Copied &entry : copied) {
        if (entry.folder) {
            if (::rmdir(enc(entry.path).constData()) != 0)
                qCDebug(lcFileops) << "Can't remove: " << entry.path << errorText(errno);
            continue;
        }
        if (::unlink(enc(entry.path).constData()) != 0)
            qCDebug(lcFileops) << "Can't remove: " << entry.path << " (write-protect?)";
        if (!remove_thumbnail(entry.path))
            qCDebug(lcFileops) << "Can't remove ThumbNail for : " << entry.path << " (write-protect?)";
    }
}

bool FileManager::pasteDir1(const QString &src, const QString &dst, bool dst_is_path)
{
    last_error.clear();
    if (!go_on(0))
        return false;
    const QString target = dst_is_path ? dst : dst + separator + QFileInfo(src).fileName();
    const bool src_is_link = isLink(src);
    if (!QFileInfo(src).isDir())
        return fail_with(src, lexists(src) ? ENOTDIR : ENOENT);
    // A folder never goes into itself, below itself, or over a folder that holds it.
    if (platform::isInsideFolder(target, src) || platform::isInsideFolder(src, target)) {
        last_error = tr("%1 cannot go into itself").arg(src);
        return false;
    }
    const bool replacing = lexists(target);
    if (replacing && !isRealDir(target)) {
        last_error = tr("%1: a file has the folder's name").arg(target);
        return false;
    }
    if (QFile::encodeName(QFileInfo(target).fileName()).size() > NAME_MAX)
        return fail_with(target, ENAMETOOLONG);
    const QString parent = parentOf(target);
    const QString name = QFileInfo(target).fileName();

    // The new folder is made complete first: moved in whole by a rename, or copied to a hidden
    // name beside the target. Only then does an existing target step aside and go.
    QString incoming;
    QVector<Copied> copied;
    bool moved_whole = false;
    if (!copy_flag && (src_is_link || platform::sameFileSystem(src, parent))) {
        if (replacing) {
            moved_whole = true;
        } else {
            QString error;
            if (platform::renameNoReplace(src, target, &error))
                return true;
            // Only another mount of the same device goes on by copying.
            if (errno != EXDEV || lexists(target) || !lexists(src)) {
                last_error = error;
                return false;
            }
        }
    }
    if (!moved_whole) {
        incoming = free_hidden_name(parent, name, "new");
        bool ok;
        if (src_is_link && !copy_flag) {
            // A link moves as a link; the folder it points to stays where it is.
            const int err = copyLink(src, incoming);
            ok = err == 0 || fail_with(src, err);
            if (ok)
                copied.append({src, false});
        } else {
            ok = copy_tree(src, incoming, target, &copied);
        }
        // Stopped by the user: what was copied completely stays, under the folder's own name
        // when that is free; over a folder it was to replace, nothing goes.
        if (!ok && cancelled && !replacing && platform::renameNoReplace(incoming, target)) {
            for (const Unfinished &folder : qAsConst(unfinished))
                ::chmod(enc(target + folder.path.mid(incoming.size())).constData(), folder.mode);
            unfinished.clear();
            partial_folders.append(target);
            if (!copy_flag)
                remove_copied_sources(copied);
            return true;
        }
        unfinished.clear();
        if (!ok) {
            remove_tree(incoming, incoming);
            qCDebug(lcFileops) << "pasteDir1: Failed to copy" << src << last_error;
            return false;
        }
    }

    // The folder it replaces goes to the trash: it may hold files that the source has not, and
    // those were never the user's pick. Only the user's yes deletes it for good.
    QString trashed, old;
    if (replacing) {
        QString why;
        if (!platform::moveToTrash(target, &why, &trashed)) {
            qCDebug(lcFileops) << "pasteDir1: the trash refused" << target << why;
            QString error;
            if (!confirm_delete_for_good || !confirm_delete_for_good(target, why)) {
                last_error = why;
            } else {
                old = free_hidden_name(parent, name, "old");
                if (!platform::renameNoReplace(target, old, &error))
                    last_error = error;
            }
            if (!last_error.isEmpty()) {
                if (!incoming.isEmpty())
                    remove_tree(incoming, incoming);
                return false;
            }
        }
    }
    QString error;
    const bool placed = platform::renameNoReplace(incoming.isEmpty() ? src : incoming, target, &error);
    if (!placed) {
        qCDebug(lcFileops) << "pasteDir1: Failed to place" << target << error;
        last_error = error;
        if (!trashed.isEmpty() && !platform::restoreFromTrash(trashed, target))
            qCDebug(lcFileops) << "pasteDir1: the old folder stays in the trash at" << trashed;
        if (!old.isEmpty() && !platform::renameNoReplace(old, target))
            qCDebug(lcFileops) << "pasteDir1: the old folder stays at" << old;
        if (!incoming.isEmpty())
            remove_tree(incoming, incoming);
        return false;
    }
    if (!trashed.isEmpty())
        forget_thumbnails(trashed, target);
    if (!old.isEmpty() && !remove_tree(old, target))
        qCDebug(lcFileops) << "pasteDir1: could not remove all of the replaced folder" << old;
    if (copy_flag || moved_whole)
        return true;
    // A move by copy: the source goes, but only what was copied.
    remove_copied_sources(copied);
    return !lexists(src);
}

bool FileManager::remove_tree(const QString &dir, const QString &thumb_base)
{
    struct stat st;
    if (!lstatPath(dir, &st))
        return true;
    if (!S_ISDIR(st.st_mode)) {
        // A link is removed as a link; what it points to stays.
        if (::unlink(enc(dir).constData()) != 0)
            qCDebug(lcFileops) << "Can't remove: " << dir << " (write-protect?)";
        return !lexists(dir);
    }
    const QStringList names = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsFirst);
    for (const QString &name : names) {
        const QString path = dir + separator + name;
        if (isRealDir(path)) {
            remove_tree(path, thumb_base + separator + name);
            continue;
        }
        if (::unlink(enc(path).constData()) != 0)
            qCDebug(lcFileops) << "Can't remove: " << path << " (write-protect?)";
        if (!remove_thumbnail(thumb_base + separator + name))
            qCDebug(lcFileops) << "Can't remove ThumbNail for : " << path << " (write-protect?)";
    }
    ::rmdir(enc(dir).constData());
    return !lexists(dir);
}

// The thumbnails of a tree's files, named after the paths they had below `thumb_base`.
void FileManager::forget_thumbnails(const QString &dir, const QString &thumb_base)
{
    std::vector<DirEntry> entries;
    if (!listFolder(dir, &entries))
        return;
    for (DirEntry &entry : entries) {
        const QString path = dir + separator + entry.name;
        if (entryType(path, entry.type) == DT_DIR)
            forget_thumbnails(path, thumb_base + separator + entry.name);
        else
            remove_thumbnail(thumb_base + separator + entry.name);
    }
}

bool FileManager::remove_dir_recursive(const QString &dir)
{
    qCDebug(lcFileops) << "rmDir:" << dir;
    return remove_tree(dir, dir);
}

bool FileManager::remove_file(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    return QFile::remove(path);
}

bool FileManager::remove_thumbnail(const QString &path)
{
    if (thumbnail_dir.isEmpty())
        return true;
    const QString thumb =
        thumbnail_dir + separator +
        QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Md5).toHex()) +
        QStringLiteral(".png");
    if (!QFileInfo::exists(thumb))
        return true;
    return QFile::remove(thumb);
}

bool FileManager::pasteDir()
{
    const bool ok = pasteDir1(src_dirdn, dst_dirdn, false);
    if (ok)
        emit refresh_dir_after_pasteDir_sig(src_dirdn, dst_dirdn);
    else {
        ++fail_count;
        failed_targets.append(dst_dirdn + separator + QFileInfo(src_dirdn).fileName());
    }
    return ok;
}

bool FileManager::pasteFiles()
{
    const bool ok = copy_move_files(src_dirfn_list, dest_dir, false);
    emit pasteFiles_finished_sig();
    return ok;
}
