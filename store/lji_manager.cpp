/*
 * Keeps the records of each folder, such as ratings, categories and captions, in an information
 * file inside that folder and matches them with what the disk holds. A scan lists the folder,
 * merges the stored records into the fresh entries and, if asked, saves the result; other reads
 * take the shown folder's list from memory, or else the file with its rename journal replayed. For
 * renames, plan_renames() has to come before the files change and a save after it, which removes
 * the journal. The caches and the failure notes are shared under state_lock, which is released
 * before callbacks run.
 */
#include "store/lji_manager.h"

#include "platform/failurereason.h"
#include "platform/logging.h"
#include "store/browsingcontext.h"
#include "store/folderlist.h"
#include "store/ljifile.h"
#include "store/ljiquarantine.h"
#include "store/renamejournal.h"
#include "store/richtext.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QRegularExpression>
#include <QVector>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

// Passed as last_fn to a save, it means: keep the name that the file already holds.
const QString Lji_manager::KeepNameMarker = QStringLiteral("0>0NO_FN");

namespace {

// Wildcard patterns matched without regard to case. "*.ext" patterns, the usual ones, take a
// plain suffix test; the rest go through a regular expression.
class NameMatcher
{
public:
    explicit NameMatcher(const QStringList &patterns)
    {
        for (const QString &p : patterns) {
            // For "*.jpg" the rest is ".jpg" and serves as the suffix. "*.jp?g" still has a
            // wildcard in its rest and becomes a regular expression, as does a pattern without a
            // leading star.
            const QString rest = p.mid(1);
            const bool wild = rest.contains(QLatin1Char('*')) || rest.contains(QLatin1Char('?')) ||
                              rest.contains(QLatin1Char('['));
            if (p.startsWith(QLatin1Char('*')) && !wild)
                suffixes.append(rest);
            else
                regexes.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(p),
                                                  QRegularExpression::CaseInsensitiveOption));
        }
    }
    bool matches(const QString &name) const
    {
        for (const QString &s : suffixes)
            if (name.endsWith(s, Qt::CaseInsensitive))
                return true;
        for (const QRegularExpression &re : regexes)
            if (re.match(name).hasMatch())
                return true;
        // Reached at once when there are no patterns, so a manager without a context lists folders
        // but no files.
        return false;
    }

private:
    QStringList suffixes;
    QVector<QRegularExpression> regexes;
};

// Merges stored[sFrom..sTo) into scanned[cFrom..cTo), one block of one kind. An exact name match
// wins; a match that ignores letter case is taken only for names with no exact match, and each
// stored record serves one entry. The entry keeps the name found on disk.
void mergeBlock(const QList<JpgInfo> &stored, int sFrom, int sTo, QList<JpgInfo> &scanned, int cFrom, int cTo,
                bool folders)
{
    if (sFrom >= sTo || cFrom >= cTo)
        return;
    // Sized for the whole stored list, not just this block, so that it takes the same indexes as
    // stored.
    QVector<bool> used(stored.size(), false);
    const auto take = [&](int c, int s) {
        // A copy, because the assignment below overwrites the whole entry, its name included.
        const QString name = scanned.at(c).filename;
        JpgInfo &entry = scanned[c];
        entry = stored.at(s);
        entry.filename = name;
        // The record's kind follows the disk, whatever a damaged file says.
        if (folders)
            entry.rotation = JpgInfo::FolderRotation;
        else if (entry.isFolder())
            entry.rotation = 0;
        used[s] = true;
    };
    // Both blocks are usually in the same name order, and then most names meet in step. The
    // scanned names are each there once (a listing), so until the first name that does not, each
    // record taken in step is the first stored under its name, as the lookup below would find it.
    QHash<QString, int> exact;
    bool inStep = true;
    int next = sFrom;
    QVector<int> unmatched;
    for (int c = cFrom; c < cTo; ++c) {
        const QString &name = scanned.at(c).filename;
        // Example: stored A, B, D and scanned A, B, C, D. A and B meet in step. C does not, so the
        // lookup table is built; C is left unmatched and D is found through the table.
        if (inStep && next < sTo && !used.at(next) && stored.at(next).filename == name) {
            take(c, next++);
            continue;
        }
        if (inStep) {
            inStep = false;
            exact.reserve(sTo - sFrom);
            for (int i = sTo - 1; i >= sFrom; --i)
                exact.insert(stored.at(i).filename, i); // the first of duplicate names wins
        }
        const auto it = exact.constFind(name);
        // The table covers the whole block, records already taken in step included, so the used
        // mark has to be checked too.
        if (it != exact.constEnd() && !used.at(it.value()))
            take(c, it.value());
        else
            unmatched.append(c);
    }
    if (unmatched.isEmpty())
        return;
    QHash<QString, QVector<int>> folded;
    // Only records left over after all exact matches take part, so a case-blind match cannot take
    // a record from an entry of exactly that name.
    for (int i = sFrom; i < sTo; ++i)
        if (!used.at(i))
            folded[stored.at(i).filename.toCaseFolded()].append(i);
    if (folded.isEmpty())
        return;
    for (int c : qAsConst(unmatched)) {
        const auto it = folded.constFind(scanned.at(c).filename.toCaseFolded());
        if (it == folded.constEnd())
            continue;
        // With one stored "IMG.JPG" and both "Img.jpg" and "img.jpg" on disk, the one scanned
        // first gets the record and the other stays a new entry.
        for (int s : it.value()) {
            if (!used.at(s)) {
                take(c, s);
                break;
            }
        }
    }
}

// A name as the file system gives it; ASCII names, the common case, skip the locale's decoder.
QString decodedName(const char *raw)
{
    const size_t length = std::strlen(raw);
    for (size_t i = 0; i < length; ++i)
        if (uchar(raw[i]) >= 0x80)
            return QFile::decodeName(raw);
    return QString::fromLatin1(raw, int(length));
}

// Tells whether losing this list would cost the user something. A rotation alone does not count,
// so a failed save of such a list is not announced by report_failure().
bool holdsUserData(const QList<JpgInfo> &list)
{
    for (const JpgInfo &e : list)
        if (e.rating != 0 || !e.categories.isEmpty() || !e.list_tiption.isEmpty())
            return true;
    return false;
}

QString dateText(const QFileInfo &info)
{
    return QLocale::system().toString(info.lastModified(), QStringLiteral("MMM d ddd yyyy"));
}

} // namespace

QString Lji_manager::shown_folder() const
{
    return context && detached == 0 ? context->folder() : QString();
}

QStringList Lji_manager::name_filters() const
{
    return context ? context->nameFilters() : QStringList();
}

// Compares the text of the paths: "/a/b" and "/a/b/" count as different folders. While detached is
// not 0, no folder counts as the shown one, and lists come from the files instead.
bool Lji_manager::is_current_dir(const QString &dir) const
{
    return context && detached == 0 && dir == context->folder();
}

QString Lji_manager::lji_path(const QString &dir) const
{
    return dir + slash + lji_name;
}

QList<JpgInfo> Lji_manager::take_list(const QString &dir) const
{
    if (is_current_dir(dir))
        return context->list();
    return stored_list(dir);
}

QList<JpgInfo> Lji_manager::stored_list(const QString &dir) const
{
    const QString path = lji_path(dir);
    QList<JpgInfo> list;
    QByteArray bytes;
    const ljifile::FileState state = ljifile::readFileState(path, &list, nullptr, &bytes);
    // A damaged file still goes through the journal, so the records that could be read from it get
    // their new names as well.
    if (state == ljifile::FileState::Read || state == ljifile::FileState::Damaged)
        renamejournal::replay(path, bytes, &list);
    return list;
}

JpgInfo Lji_manager::get_jpginfo(const QString &dir, const QString &fn) const
{
    const QList<JpgInfo> list = take_list(dir);
    const int i = folderlist::findFileThenFolder(list, fn);
    if (i >= 0)
        return list.at(i);
    // A name without a record gets a fresh entry, and the disk decides its kind. The entry is only
    // returned, not added to a list.
    return JpgInfo::newEntry(fn, QFileInfo(dir + slash + fn).isDir());
}

JpgInfo Lji_manager::get_jpginfo_by_path(const QString &dirfn) const
{
    const QFileInfo info(dirfn);
    return get_jpginfo(info.absolutePath(), info.fileName());
}

QString Lji_manager::make_tooltip_html(const QString &dir, const QString &fn) const
{
    const JpgInfo entry = get_jpginfo(dir, fn);
    const QString path = dir + slash + fn;
    const QFileInfo info(path);

    QString categories;
    for (qint16 id : entry.categories) {
        if (id == 0)
            categories += QStringLiteral("[Tag]");
        else
            categories += QLatin1Char('[') +
                          (context ? context->categories().value(id).toHtmlEscaped() : QString()) +
                          QStringLiteral("] ");
    }
    QString stars;
    if (entry.rating >= 1 && entry.rating <= 5)
        stars = QStringLiteral("&#9733;").repeated(entry.rating);

    if (info.isFile()) {
        QSize size = QImageReader(path).size();
        // A file that is no readable image shows "-1x-1" as its size.
        if (!size.isValid())
            size = QSize(-1, -1);
        // A quarter turn swaps the sides: 400x300 with rotation 90 or 270 shows as 300x400, with
        // 180 it stays as it is.
        if (entry.rotation % 180 != 0)
            size.transpose();
        QString captions;
        // Names, captions and links are plain text from disk: escaped, so the tool tip's rich
        // text neither renders them nor loads what an <img> in them names.
        for (const Tiption &t : entry.list_tiption) {
            const QString plain = richtext::plainText(t.textt).toHtmlEscaped();
            if (!t.link.isEmpty())
                captions += QStringLiteral(" <p>%1 (%2 : %3)</p> ")
                                .arg(t.caption.toHtmlEscaped(), plain, t.link.toHtmlEscaped());
            else
                captions += QStringLiteral(" <p>%1 (%2)</p> ").arg(t.caption.toHtmlEscaped(), plain);
        }
        // All seven values go in through one arg() call, so a file name that contains "%2" is
        // shown as it is. With chained calls it would be taken for the next place to fill.
        return QStringLiteral("<p><b>%1</b></p><p>%2</p><p>%3 kB</p><p>%4</p><p>%5</p><p>%6</p>%7")
            .arg(fn.toHtmlEscaped(), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                 QString::number(info.size() / 1024), dateText(info), categories, stars, captions);
    }
    if (info.isDir())
        return QStringLiteral("<p><b>%1</b></p><p>%2</p><p>%3</p><p>%4</p>")
            .arg(fn.toHtmlEscaped(), dateText(info), categories, stars);
    // What is neither a file nor a folder, such as a name deleted meanwhile, gets an empty text.
    return QString();
}

QList<JpgInfo> Lji_manager::put_jpginfo(const QString &dir, const JpgInfo &info)
{
    QList<JpgInfo> list = take_list(dir);
    // Folders come first in a list. With three of them split is 3: a folder is searched for in 0
    // to 2, a file from 3 to the end, and a new record is inserted within its own block.
    const int split = folderlist::folderBlockEnd(list);
    int insertAt = 0;
    const int i = info.isFolder()
                      ? folderlist::search(list, info.filename, 0, split - 1, &insertAt)
                      : folderlist::search(list, info.filename, split, list.size() - 1, &insertAt);
    if (i >= 0)
        list[i] = info;
    else
        list.insert(insertAt, info);
    QList<JpgInfo> copy = list;
    save_list_jpginfo(dir, copy, false, KeepNameMarker);
    // The changed list is returned whether or not the save went through; last_save_reason() tells
    // about a failure that was noted.
    return list;
}

QList<JpgInfo> Lji_manager::load_list_jpginfo(const QString &dir) const
{
    return take_list(dir);
}

bool Lji_manager::merge_list_jpginfo(const QString &dir, QList<JpgInfo> &list_scanned, QString &last_fn) const
{
    return merge_stored(dir, list_scanned, last_fn, false);
}

bool Lji_manager::merge_stored(const QString &dir, QList<JpgInfo> &list_scanned, QString &last_fn,
                               bool remember_file) const
{
    const QString path = lji_path(dir);
    QByteArray bytes;
    last_fn = QStringLiteral("");
    // Without a readable file the scanned entries stay as they are, and false says that nothing
    // was merged.
    if (ljifile::readBytes(path, &bytes) != ljifile::FileState::Read)
        return false;
    const SeenFile seen = examine(path, bytes);
    if (remember_file)
        remember(path, seen);
    last_fn = seen.last_fn;
    // The journal is replayed on a copy. The remembered records must stay exactly what the file's
    // bytes decode to, as examine() hands them out for those bytes.
    QList<JpgInfo> stored = seen.records;
    renamejournal::replay(path, bytes, &stored);
    if (stored.isEmpty())
        return false;
    // Each kind is merged only with its own: a file that now bears the name of a former folder
    // does not inherit the folder's rating.
    const int storedSplit = folderlist::folderBlockEnd(stored);
    const int scannedSplit = folderlist::folderBlockEnd(list_scanned);
    mergeBlock(stored, 0, storedSplit, list_scanned, 0, scannedSplit, true);
    mergeBlock(stored, storedSplit, stored.size(), list_scanned, scannedSplit, list_scanned.size(), false);
    return true;
}

Lji_manager::SeenFile Lji_manager::examine(const QString &path, const QByteArray &bytes) const
{
    {
        QMutexLocker lock(&state_lock);
        const auto it = seen_files.constFind(path);
        // The whole contents are compared, not a time stamp, so a file changed by another program
        // is noticed even within the same second.
        if (it != seen_files.constEnd() && it->bytes == bytes)
            return it.value();
    }
    SeenFile seen;
    seen.bytes = bytes;
    // Decoding runs without the lock. The result is not cached here; remember() does that for
    // callers who want it.
    seen.damaged = ljifile::decode(bytes, &seen.records, &seen.last_fn) == ljifile::FileState::Damaged;
    return seen;
}

void Lji_manager::remember(const QString &path, const SeenFile &seen) const
{
    QMutexLocker lock(&state_lock);
    // Holds four files at most: a fifth path empties the cache first, while a new version of a
    // known path just replaces the old one.
    if (seen_files.size() >= 4 && !seen_files.contains(path))
        seen_files.clear();
    seen_files.insert(path, seen);
}

bool Lji_manager::keep_damaged(const QString &dir, const QString &path, const QByteArray &bytes)
{
    // Path and checksum together make the key, so the same damaged contents are copied once per
    // manager, but a file damaged in another way later gets a copy of its own.
    const QString key = path + QLatin1Char('\n') +
                        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    {
        QMutexLocker lock(&state_lock);
        if (kept_damaged.contains(key))
            return true;
    }
    const QString copy = ljiquarantine::keepCopy(damaged_backup_dir, dir, bytes);
    // False tells the save to leave the file alone, since overwriting it would destroy the only
    // copy.
    if (copy.isEmpty())
        return false;
    {
        QMutexLocker lock(&state_lock);
        kept_damaged.insert(key);
    }
    if (damaged_file_kept)
        damaged_file_kept(dir, copy);
    return true;
}

void Lji_manager::report_failure(const QString &dir, const QList<JpgInfo> &list, const QString &reason)
{
    {
        QMutexLocker lock(&state_lock);
        // Set for every reported failure, also those not announced below, so that
        // last_save_reason() has the latest one.
        last_failure = reason;
    }
    if (!holdsUserData(list))
        return;
    {
        QMutexLocker lock(&state_lock);
        // One announcement per folder until a save succeeds; otherwise each further change in a
        // read-only folder would bring the same message.
        if (reported_dirs.contains(dir))
            return;
        reported_dirs.insert(dir);
    }
    // The lock is free by now, so the callback may call last_save_reason(), which takes it again.
    if (save_failed)
        save_failed(dir, reason);
}

void Lji_manager::report_success(const QString &dir)
{
    {
        QMutexLocker lock(&state_lock);
        // remove() returns false if no failure had been announced, so recovery is reported only
        // after a failure was.
        if (!reported_dirs.remove(dir))
            return;
    }
    if (save_recovered)
        save_recovered(dir);
}

QString Lji_manager::last_save_reason() const
{
    QMutexLocker lock(&state_lock);
    return last_failure;
}

bool Lji_manager::save_list_jpginfo(const QString &dir, QList<JpgInfo> &list, bool sort,
                                    const QString &last_fn)
{
    if (!saving_on())
        return false;
    const QString path = lji_path(dir);
    bool listed;
    {
        QMutexLocker lock(&state_lock);
        listed = !unlisted_dirs.contains(dir);
    }
    // A file that could not be read, or a folder that could not be listed, is left as it is: the
    // list in hand does not hold what the file holds.
    QByteArray old;
    const ljifile::FileState state =
        listed ? ljifile::readBytes(path, &old) : ljifile::FileState::Untouchable;
    if (state == ljifile::FileState::Untouchable) {
        qCDebug(lcStore) << "Lji_manager::save_list_jpginfo: left alone" << path;
        report_failure(dir, list, platform::systemReason(EACCES));
        return false;
    }
    const bool exists = state == ljifile::FileState::Read;
    SeenFile held;
    bool examined = false;
    // Decodes the old file at most once, and only if its damage or its stored name matters; many
    // saves need neither.
    const auto holding = [&]() -> const SeenFile & {
        if (!examined)
            held = examine(path, old);
        examined = true;
        return held;
    };
    // Gives the hook a chance to see the existing file before it is replaced or deleted. It runs
    // until a save has put the folder into written_folders.
    const auto firstWrite = [&] {
        if (before_first_write && !written_folders.contains(dir, Qt::CaseSensitive))
            before_first_write(dir);
    };
    const int split = folderlist::folderBlockEnd(list);
    // Only folders, or nothing at all. If none of them has a rating or a category, the information
    // file is deleted rather than written with empty records.
    if (split == list.size()) {
        bool worthKeeping = false;
        for (const JpgInfo &e : qAsConst(list))
            worthKeeping = worthKeeping || e.rating != 0 || !e.categories.isEmpty();
        if (!worthKeeping) {
            if (!exists) {
                renamejournal::remove(path);
                return true;
            }
            // A damaged file is copied away before it is deleted; if no copy can be made, it
            // stays.
            if (holding().damaged && !keep_damaged(dir, path, old)) {
                report_failure(dir, list, QString());
                return false;
            }
            firstWrite();
            if (QFile::remove(path)) {
                // The journal describes renames for records that are gone now. It goes only after
                // the file, so a failed removal leaves both in place.
                renamejournal::remove(path);
                {
                    QMutexLocker lock(&state_lock);
                    seen_files.remove(path);
                }
                report_success(dir);
                return true;
            }
            qCDebug(lcStore) << "Lji_manager::save_list_jpginfo: cannot remove" << path;
            return false;
        }
    }
    if (sort)
        folderlist::sortList(list);
    // Three cases: a given name is stored as it is; the marker takes the name from the existing
    // file; the marker without a file gives an empty name.
    const QString name = last_fn != KeepNameMarker ? last_fn
                         : exists                  ? holding().last_fn
                                                   : QStringLiteral("");
    SeenFile written;
    written.bytes = ljifile::serialize(list, name);
    // A file that already holds these bytes is not written again: same content, no new inode, no
    // change notice for the folder, no wait for the disk.
    const bool replacing = !exists || written.bytes != old;
    if (replacing && exists && holding().damaged && !keep_damaged(dir, path, old)) {
        report_failure(dir, list, QString());
        return false;
    }
    if (exists)
        firstWrite();
    QString error;
    // Equal bytes skip the write but still count as a success, so the steps below run: the failure
    // note is cleared, the journal removed and the cache updated.
    if (replacing && !ljifile::writeBytes(path, written.bytes, &error)) {
        report_failure(dir, list, error);
        return false;
    }
    report_success(dir);
    // The file holds the new names now, of every rename planned and carried out.
    if (replacing && renamejournal::exists(path))
        renamejournal::stepTaken();
    // Comes after the write on purpose: if the program stops before the new file is in place, the
    // old file and its plan are both still there for stored_list() to replay.
    renamejournal::remove(path);
    written.records = list;
    written.last_fn = name;
    // The next examine() of these bytes finds the records here and need not decode the file just
    // written.
    remember(path, written);
    // The shown folder's list follows its file, in place: no new list is announced.
    if (is_current_dir(dir) && &list != context->records())
        *context->records() = list;
    // The leading dot hides the file here; there is no attribute to set.
    if (!written_folders.contains(dir, Qt::CaseSensitive))
        written_folders.append(dir);
    return true;
}

bool Lji_manager::rename_list_jpginfo(QList<JpgInfo> &list, const QString &fn_old, const QString &fn_new)
{
    const int i = folderlist::findFolderThenFile(list, fn_old);
    if (i < 0)
        return false;
    list[i].filename = fn_new;
    // The new name may belong elsewhere, and searches and merges count on the order. Only the list
    // in hand changes; the caller has to save it.
    folderlist::sortList(list);
    return true;
}

// Writes down which names are about to change, so that records can follow their files if the
// program stops before the next save. True means the renames may go ahead, also when there was
// nothing to note; false means the plan could not be kept, with the cause in reason.
bool Lji_manager::plan_renames(const QString &dir, const QStringList &from, const QStringList &to,
                               QString *reason)
{
    if (!saving_on())
        return true;
    const QString path = lji_path(dir);
    QByteArray bytes;
    // With no file there is no record on disk to lose.
    if (ljifile::readBytes(path, &bytes) != ljifile::FileState::Read)
        return true;
    if (renamejournal::exists(path)) {
        // An earlier plan is carried into the file first: the new one replaces it.
        QList<JpgInfo> list = stored_list(dir);
        // For the shown folder the list in memory is saved, not the one just read from the file.
        if (is_current_dir(dir))
            list = context->list();
        // A failed save refuses the new plan only while the old journal is still there, as writing
        // the new one would lose the old renames.
        if (!save_list_jpginfo(dir, list, false, KeepNameMarker) && renamejournal::exists(path)) {
            if (reason)
                *reason = last_save_reason();
            return false;
        }
        // Read again because the save may have changed the bytes that the new plan is stored with,
        // or deleted the file, which leaves nothing to plan for.
        if (ljifile::readBytes(path, &bytes) != ljifile::FileState::Read)
            return true;
    }
    QList<renamejournal::Planned> plan;
    for (int i = 0; i < from.size() && i < to.size(); ++i) {
        struct stat st;
        // lstat() looks at a link itself, not at its target. Names that are not on disk are left
        // out of the plan.
        if (::lstat(QFile::encodeName(dir + slash + from.at(i)).constData(), &st) != 0)
            continue;
        // Device and inode stay the same when a file is renamed within its file system, so they
        // identify it under either name.
        plan.append({from.at(i), to.at(i), quint64(st.st_dev), quint64(st.st_ino)});
    }
    if (plan.isEmpty())
        return true;
    return renamejournal::write(path, bytes, plan, reason);
}

void Lji_manager::drop_renames(const QString &dir)
{
    // Removes only the plan; the information file keeps its records under the old names.
    renamejournal::remove(lji_path(dir));
}

QList<JpgInfo> Lji_manager::refresh_list_jpginfo(const QString &dir)
{
    QString last_fn;
    return scan_list_jpginfo(dir, last_fn, true);
}

bool Lji_manager::remove_list_jpginfo_fn(QList<JpgInfo> &list, const QString &fn)
{
    const int i = folderlist::findFolderThenFile(list, fn);
    if (i < 0)
        return false;
    list.removeAt(i);
    return true;
}

int Lji_manager::find_jpginfo_index(const QList<JpgInfo> &list, const QString &fn)
{
    return folderlist::findFileThenFolder(list, fn);
}

// Appends to both lists as it reads, so after false they may hold part of the folder; the scan
// then discards them.
bool Lji_manager::list_folder(const QString &dir, QStringList *dirs, QStringList *files) const
{
    if (dir.isEmpty())
        return false;
    const NameMatcher matcher(name_filters());
    // readdir() rather than QDirIterator: a listing that breaks off must show as a failure, not
    // as a folder with fewer entries.
    DIR *handle = ::opendir(QFile::encodeName(dir).constData());
    if (!handle)
        return false;
    const int fd = ::dirfd(handle);
    bool ok = true;
    for (;;) {
        // readdir() returns null both at the end and on an error, and only errno tells them apart.
        // It has to be cleared before each call, as a value left by an earlier call would look
        // like an error.
        errno = 0;
        const dirent *entry = ::readdir(handle);
        if (!entry) {
            ok = errno == 0;
            break;
        }
        const char *raw = entry->d_name;
        // Skips only "." and ".."; other names with a leading dot are listed like the rest.
        if (raw[0] == '.' && (raw[1] == 0 || (raw[1] == '.' && raw[2] == 0)))
            continue;
        // Plain files and folders only, links left out.
        unsigned char type = entry->d_type;
        // Some file systems do not fill in the type, so it is asked for here, relative to the open
        // folder and without following links. An entry that has vanished meanwhile is skipped.
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(fd, raw, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR) {
            dirs->append(decodedName(raw));
        } else if (type == DT_REG) {
            const QString name = decodedName(raw);
            // The name filters apply to files only; every subfolder is listed.
            if (matcher.matches(name))
                files->append(name);
        }
    }
    ::closedir(handle);
    return ok;
}

QList<JpgInfo> Lji_manager::scan_list_jpginfo(const QString &dir, QString &last_fn, bool save)
{
    QStringList dirs, files;
    // A folder that cannot be listed gives no entries, and its information file is kept: until a
    // saving scan lists the folder again, no save of it writes or deletes the file.
    if (!list_folder(dir, &dirs, &files)) {
        qCDebug(lcStore) << "Lji_manager::scan_list_jpginfo: cannot list" << dir;
        // Only a saving scan sets or clears this mark; a scan just for reading does not change
        // what later saves may do.
        if (save && !dir.isEmpty()) {
            QMutexLocker lock(&state_lock);
            unlisted_dirs.insert(dir);
        }
        return QList<JpgInfo>();
    }
    if (save) {
        QMutexLocker lock(&state_lock);
        unlisted_dirs.remove(dir);
    }
    // Sorted names with the folders first give the layout that folderBlockEnd() and mergeBlock()
    // expect, and let stored and scanned names meet in step.
    folderlist::sortNames(dirs);
    folderlist::sortNames(files);
    QList<JpgInfo> list;
    list.reserve(dirs.size() + files.size());
    for (const QString &name : qAsConst(dirs))
        list.append(JpgInfo::newEntry(name, true));
    for (const QString &name : qAsConst(files))
        list.append(JpgInfo::newEntry(name, false));
    // An empty folder has nothing to merge. If the scan saves, the save finds no entry worth
    // keeping and deletes the folder's information file.
    if (!list.isEmpty())
        merge_stored(dir, list, last_fn, save);
    if (save) {
        QList<JpgInfo> copy = list;
        // Passes on the name just read from the file, so a refresh does not change it. If the
        // merge changed nothing, the bytes come out equal and the disk is not written.
        save_list_jpginfo(dir, copy, false, last_fn);
    }
    return list;
}
