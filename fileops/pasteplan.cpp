/*
 * Decides the fate of each source of a paste and does the list work around it. PastePlan::plan
 * walks the sources in order and lets keep, rename or answer record the outcome in `whole`,
 * `renames`, `skip` and `planned`. Because `planned` grows along the way, a later source is
 * checked against the names given to earlier ones as well as against the disk. Records are matched
 * to sources by index, so skipped ones are removed only after the last source is settled.
 */
#include "fileops/pasteplan.h"

#include "fileops/overwritedlg.h"
#include "fileops/pastenames.h"
#include "fileops/renamerules.h"
#include "platform/files.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {

using renamerules::folderOf;
using renamerules::nameOf;

// Drops the records of the items the user chose to skip; a skip may be named twice.
void removeSkippedRecords(QList<JpgInfo> &records, QList<int> skip)
{
    // Removal runs from the highest index down, so the indexes still to come stay valid: for 3, 1,
    // 3 the records 3 and then 1 go. Indexes past the end are passed over, since there may be
    // fewer records than sources.
    std::sort(skip.begin(), skip.end());
    skip.erase(std::unique(skip.begin(), skip.end()), skip.end());
    for (int k = skip.size() - 1; k >= 0; --k)
        if (skip.at(k) < records.size())
            records.removeAt(skip.at(k));
}

} // namespace

namespace pasteplan {

bool ignoresCase(const QString &dir)
{
    const QString name = QStringLiteral(".vemlarix-case-probe-") +
                         QString::number(QRandomGenerator::global()->generate64(), 36).toLower() +
                         QStringLiteral("x");
    const QByteArray lower = QFile::encodeName(dir + QLatin1Char('/') + name);
    // O_EXCL makes the call fail if the name exists, so the unlink below can only hit a file made
    // here. A folder that takes no new file is reported as case-sensitive.
    const int fd = ::open(lower.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    // The upper-case name must be looked up while the probe still exists.
    const bool result = QFileInfo::exists(dir + QLatin1Char('/') + name.toUpper());
    ::unlink(lower.constData());
    return result;
}

Sources split(const QStringList &clipboard, const QList<JpgInfo> &records)
{
    Sources sources;
    for (const QString &path : clipboard) {
        const QString parent = folderOf(path);
        if (!sources.parents.contains(parent))
            sources.parents.append(parent);
        // The parent is noted before this test, so the folder of the first file is listed too.
        if (!QFileInfo(path).isDir())
            break;
        sources.dirs.append(path);
    }
    // The records are cut at the same place as the paths, so they must come in clipboard order:
    // with two folders in front, records 0 and 1 are theirs.
    sources.files = clipboard.mid(sources.dirs.size());
    sources.dir_records = records.mid(0, sources.dirs.size());
    sources.file_records = records.mid(sources.dirs.size());
    return sources;
}

Progress progressFor(int total)
{
    // Integer division: 250 pictures give a step of 2. Totals below 100 tick once per picture, and
    // the step never becomes 0.
    if (total > 99)
        return {total / 100, 100};
    return {1, total};
}

QList<JpgInfo> withArriving(const QList<JpgInfo> &dest, const QList<JpgInfo> &dirs,
                            const QList<JpgInfo> &files)
{
    // Counts the leading folders of the destination. With D1, f1 there and D2, f2 arriving, the
    // result is D1, D2, f1, f2.
    int split = 0;
    while (split < dest.size() && dest.at(split).isFolder())
        ++split;
    return dest.mid(0, split) + dirs + dest.mid(split) + files;
}

} // namespace pasteplan

// Returns a position in `plans`, not the index of the source, or -1. The position is valid only
// until a plan is removed.
int PlannedNames::find(const QString &name) const
{
    for (int k = 0; k < plans.size(); ++k)
        if (plans.at(k).name.compare(name, ignore_case ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0)
            return k;
    return -1;
}

// Both lists belong to the caller, are edited in place and must outlive this object.
// `numberedName` and `ask` are called without a check, so set them before plan(); the other hooks
// may stay empty.
PastePlan::PastePlan(const QString &dest_dir, QList<QPair<QString, QString>> &renames_,
                     QList<JpgInfo> &records_)
    : dest(dest_dir + QLatin1Char('/')), renames(renames_), records(records_)
{
}

PastePlan::Outcome PastePlan::plan(const QStringList &paths, const QString &current_dir)
{
    const QString dest_dir = dest.chopped(1);
    // After an answer for all, the later clashes of this kind are answered alike without a question.
    std::optional<OverwriteDlg::Answer> for_rest;
    for (int i = 0; i < paths.size(); ++i) {
        const QString &path = paths.at(i);
        const QString name = nameOf(path);
        const QString target = dest + name;
        if (folders && platform::sameFile(target, path)) {
            // Pasted into the folder that holds it: a numbered copy, no question.
            rename(i, path, numbered(name));
            continue;
        }
        // A folder cannot go into itself or below itself. When the destination is the very folder
        // being pasted, it is skipped without calling refuse.
        if (folders && platform::isInsideFolder(target, path)) {
            skip.append(i);
            if (!platform::sameFile(path, dest_dir) && refuse)
                refuse(path, target);
            continue;
        }
        if (!folders && platform::sameFile(folderOf(path), dest_dir)) {
            // A copy into its own folder: photo_1.jpg becomes photo_2.jpg, no question.
            rename(i, path,
                   pastenames::firstFree([&](int n) { return pastenames::ownFolderFileName(name, n); },
                                         [&](const QString &c) { return taken(c); }));
            continue;
        }
        // A name can clash with the disk or with an earlier source: for a/x.jpg and b/x.jpg the
        // second clashes even if the destination holds no x.jpg.
        const int clash = planned.find(name);
        const bool on_disk = renamerules::existsOnDisk(target);
        if (!on_disk && clash < 0) {
            keep(i, path);
            continue;
        }
        QString typed;
        OverwriteDlg::Answer code;
        if (for_rest) {
            code = *for_rest;
        } else {
            // Without an item on disk, `clash` is at least 0 here, so the earlier source can stand
            // in as the existing item.
            code = OverwriteDlg::Answer(ask(path, on_disk ? target : planned.plans.at(clash).source, &typed));
            if (code == OverwriteDlg::OverwriteAll || code == OverwriteDlg::SkipAll ||
                code == OverwriteDlg::RenameAll)
                for_rest = code;
        }
        // Cancelling returns at once: `renames` keeps the entries of earlier sources and the
        // records are not pruned.
        if (!answer(code, i, path, typed, clash, current_dir, on_disk))
            return Outcome::Cancelled;
    }
    // Pruning earlier would shift the records that rename() reaches by source index.
    removeSkippedRecords(records, skip);
    return whole.isEmpty() && renames.isEmpty() ? Outcome::Nothing : Outcome::Planned;
}

bool PastePlan::taken(const QString &name) const
{
    return renamerules::existsOnDisk(dest + name) || planned.find(name) >= 0;
}

QString PastePlan::numbered(const QString &name) const
{
    return pastenames::firstFree([&](int n) { return numberedName(name, n); },
                                 [&](const QString &candidate) { return taken(candidate); });
}

void PastePlan::keep(int i, const QString &path)
{
    whole.append(path);
    planned.plans.append({nameOf(path), path, i});
    if (on_planned)
        on_planned(path);
}

void PastePlan::rename(int i, const QString &source, const QString &new_name)
{
    renames.append({source, dest + new_name});
    planned.plans.append({new_name, source, i});
    // The record takes the new name too, so that it still matches the item once pasted.
    if (i < records.size())
        records[i].filename = new_name;
    if (on_planned)
        on_planned(source);
}

// Undoes an earlier keep() or rename(). The plan is taken out as a copy because its source and
// index are still needed below.
void PastePlan::withdraw(int k, const QString &current_dir)
{
    const PlannedNames::Plan plan = planned.plans.takeAt(k);
    whole.removeAll(plan.source);
    for (int r = renames.size() - 1; r >= 0; --r)
        if (renames.at(r).first == plan.source)
            renames.removeAt(r);
    if (on_withdrawn)
        on_withdrawn(plan.source);
    if (!skip.contains(plan.index))
        skip.append(plan.index);
    // unselect() gets a bare name, so it is called only for a source in the shown folder;
    // elsewhere it could hit another item's row.
    if (unselect && platform::sameFile(folderOf(plan.source), current_dir))
        unselect(nameOf(plan.source));
}

bool PastePlan::answer(OverwriteDlg::Answer code, int i, const QString &path, const QString &typed, int plan,
                       const QString &current_dir, bool on_disk)
{
    const QString name = nameOf(path);
    switch (code) {
    case OverwriteDlg::Overwrite:
    case OverwriteDlg::OverwriteAll:
        if (replacing)
            replacing(name, on_disk);
        // The earlier plan goes before the new one is added, so that the name never has two plans.
        if (plan >= 0)
            withdraw(plan, current_dir);
        keep(i, path);
        return true;
    case OverwriteDlg::Skip:
    case OverwriteDlg::SkipAll:
        skip.append(i);
        if (unselect)
            unselect(name);
        return true;
    case OverwriteDlg::Rename: {
        const QString clean = pastenames::cleanTypedName(typed);
        // A typed name that is empty, unacceptable or already taken falls back to a numbered one,
        // so the question is not asked again.
        rename(i, path, pastenames::isAcceptableName(clean) && !taken(clean) ? clean : numbered(name));
        return true;
    }
    case OverwriteDlg::RenameAll:
        rename(i, path, numbered(name));
        return true;
    default:
        return false;
    }
}
