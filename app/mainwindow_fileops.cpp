// Copy, cut and paste of files and folders: the internal clipboard, the per-item decisions of a
// paste with its overwrite questions, the run of the engine's jobs and the bookkeeping after it.

#include "app/mainwindow.h"
#include "metadata/searchdialog.h"
#include "platform/logging.h"

#include "browse/iconview.h"
#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "browse/treemodel.h"
#include "fileops/filemanager.h"
#include "fileops/fileprogresswidget.h"
#include "fileops/overwritedlg.h"
#include "fileops/pastenames.h"
#include "fileops/pasteplan.h"
#include "fileops/renamerules.h"
#include "fileops/waitmsec.h"
#include "platform/failurebox.h"
#include "platform/files.h"
#include "platform/folderwatcher.h"
#include "platform/leftovers.h"
#include "prefs/movieplayer.h"
#include "store/list_jpginfo_model.h"
#include "store/lji_manager.h"
#include "store/renamejournal.h"
#include "store/thumbnailname.h"
#include "viewer/cursorpause.h"
#include "viewer/imageviewer.h"
#include "viewer/viewermanager.h"

#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QTreeView>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

using renamerules::existsOnDisk;
using renamerules::folderOf;
using renamerules::nameOf;

// While a paste rewrites information files, the store must not swap the shown folder's list
// behind the views' back; the list is replaced once at the end, with notice to the views.
using DetachedStore = Lji_manager::Detached;

} // namespace

// Both plans call this through their replacing callback when an arriving item takes a name in the
// destination. The old record leaves dest_list so that the arriving one does not stand beside it
// under the same name. The copy in overwritten_dest_records is what single_move and
// after_paste_thread put back if the overwrite fails.
void MainWindow::take_dest_record(QList<JpgInfo> &dest_list, const QString &name)
{
    // Kept until the replacement stands: a failed overwrite gives the old item its record back.
    const int i = Lji_manager::find_jpginfo_index(dest_list, name);
    // The lookup gives a negative index when there is no match, and its hit counts only when the
    // name is exactly equal. The contains() test keeps the first record taken for a name: if the
    // same name is replaced twice in one paste, the second call must not push out the record of
    // the item that stood there first.
    if (i >= 0 && dest_list.at(i).filename == name && !overwritten_dest_records.contains(name))
        overwritten_dest_records.insert(name, dest_list.at(i));
    Lji_manager::remove_list_jpginfo_fn(dest_list, name);
}

void MainWindow::setup_fileops()
{
    fileProgressWidget = new FileProgressWidget;
    // -1 stands for "no paste under way". file_operation_running() and attach_paste_job() test for
    // this value, so each way out of a started paste has to set it again.
    paste_progress_step = -1;

    // actionCopy, actionCut and actionPaste reach their slots through the key-action table.
    connect(navigation_copy, &QAction::triggered, this, &MainWindow::copy_files);
    connect(navigation_cut, &QAction::triggered, this, &MainWindow::cut_files);
    // The bar works on the file list: its Paste goes where the list's own Paste goes, and its Delete
    // removes the selected pictures whatever has the focus (never the tree's folder).
    connect(navigation_paste, &QAction::triggered, this, &MainWindow::paste_dirs_files_to_currentIndex);
    // actionDelete reaches key_delete_pressed through the key-action table.
    connect(navigation_delete, &QAction::triggered, this, QOverload<>::of(&MainWindow::delete_files));
}

// Two marks overlap here: fileops_busy covers a paste from before its first question to its last
// message, and the step covers the time from start_paste_progress() to the clean-up. While either
// holds, copy, cut and paste return at once and failure texts are collected instead of shown.
bool MainWindow::file_operation_running() const
{
    return fileops_busy || paste_progress_step != -1;
}

// A selection holds an index for each selected cell, so one row can occur several times and in any
// order. The result has one column 0 index per row, from top to bottom: cells (3,0), (3,1) and
// (1,0) give rows 1 and 3. The rows are those of the proxy model, so indexes of the source model
// must not be passed in.
QModelIndexList MainWindow::sorted_unique_row_indexes(const QModelIndexList &indexes) const
{
    QList<int> rows;
    QSet<int> seen;
    for (const QModelIndex &index : indexes) {
        if (!seen.contains(index.row())) {
            seen.insert(index.row());
            rows.append(index.row());
        }
    }
    std::sort(rows.begin(), rows.end());
    QModelIndexList result;
    for (int row : qAsConst(rows))
        result.append(proxyModel->index(row, 0));
    return result;
}

// The two clipboard lists run in parallel: entry i of the records belongs to entry i of the paths,
// and the paste later splits them together. Both must therefore grow in the same pass, and an item
// that is gone from the disk is skipped in both. Paths are built with the folder shown now, so
// showing another folder before the paste does not change them. An empty selection empties the
// clipboard.
void MainWindow::fill_copy_cut_list(const QModelIndexList &indexes, bool copy)
{
    copy_cut_src_dirdfn_list.clear();
    copy_cut_src_jpgInfo_list.clear();
    for (const QModelIndex &index : sorted_unique_row_indexes(indexes)) {
        const QString name = index.data(Qt::DisplayRole).toString();
        const QString path = current_dir() + slash + name;
        if (!existsOnDisk(path))
            continue;
        copy_cut_src_dirdfn_list.append(path);
        // The store's lookup gives a new record (folder or file) when the list has none.
        copy_cut_src_jpgInfo_list.append(lji_manager_ptr->get_jpginfo(current_dir(), name));
    }
    // Stored beside the lists because the paste reads it much later to choose between copying and
    // moving.
    copy_flag = copy;
}

void MainWindow::copy_files()
{
    qCDebug(lcApp) << "copy_files()";
    // A paste reads the clipboard while it runs; refilling it then would mix two pastes.
    if (file_operation_running())
        return;
    fill_copy_cut_list(tableView->selectionModel()->selectedIndexes(), true);
}

// Nothing moves on disk here. A cut differs from a copy just by the flag, and the files leave
// their folder when the paste runs.
void MainWindow::cut_files()
{
    if (file_operation_running())
        return;
    fill_copy_cut_list(tableView->selectionModel()->selectedIndexes(), false);
}

// Removes the first live index whose text is the name and tells whether there was one. Indexes
// whose row has vanished in the meantime are passed over, since they have no text to compare.
bool MainWindow::remove_index(QList<QPersistentModelIndex> &indexes, const QString &name)
{
    for (int i = 0; i < indexes.size(); ++i) {
        if (indexes.at(i).isValid() && indexes.at(i).data(Qt::DisplayRole).toString() == name) {
            indexes.removeAt(i);
            return true;
        }
    }
    return false;
}

// Tells whether entries can be added to or removed from the folder. On failure the system's reason
// goes to *reason, which may be null; on success *reason is left as it was. An empty path skips
// the checks and is reported as ENOENT, the starting value of err.
bool MainWindow::is_dir_writable(const QString &folder, QString *reason)
{
    // Asks the system; nothing is created in the folder.
    int err = ENOENT;
    if (!folder.isEmpty()) {
        struct stat st;
        // The system calls need the name in the file system's own encoding. The byte array is a
        // named variable because constData() points into it and must stay valid for both calls.
        const QByteArray local = QFile::encodeName(folder);
        if (::stat(local.constData(), &st) != 0)
            err = errno;
        else if (!S_ISDIR(st.st_mode))
            err = ENOTDIR;
        else if (::faccessat(AT_FDCWD, local.constData(), W_OK | X_OK, AT_EACCESS) == 0)
            return true;
        else
            err = errno;
    }
    if (reason)
        *reason = platform::systemReason(err);
    return false;
}

void MainWindow::warn_impossible(const QString &text, const QString &reason)
{
    const CursorPause pause;
    QMessageBox::warning(this, tr("Impossible"), platform::withReason(text, reason), QMessageBox::Cancel);
}

void MainWindow::update_pasting_dir(const QString &dirdn)
{
    fileProgressWidget->label->setText(tr("Do not interrupt. Pasting files of \n%1").arg(dirdn) +
                                       QStringLiteral("..."));
    // Shown with the next pass of events, which a paste's run gives at its own pace.
    fileProgressWidget->add_bytes(0);
}

// Refreshes the parents of both folders, as the source may have left one and the copy has arrived
// in the other. A top-level folder has no parent index, and the empty path that comes of it stands
// for the model's root in refresh_tree_keeping_view().
void MainWindow::refresh_dir_after_pasteDir(const QString &src, const QString &dst)
{
    QStringList parents;
    for (const QString &path : {src, dst})
        parents.append(treeModel->filePath(treeModel->index(path).parent()));
    refresh_tree_keeping_view(parents);
}

// What the view looks like is read before the refresh and put back after it in a fixed order:
// expanded rows, current row, layout, then scrolling. Paths are kept rather than indexes because
// the refresh may discard the rows that indexes point to.
void MainWindow::refresh_tree_keeping_view(const QStringList &folders)
{
    // The model's refresh forgets the expanded rows and the current row below a refreshed
    // folder; the user's view of the tree comes back afterwards, by path.
    QStringList expanded;
    // indexBelow() walks the visible rows from the top, so a parent is listed before its children
    // and is expanded before them later. An expanded folder inside a collapsed one is not visible
    // and so is not remembered.
    for (QModelIndex i = treeModel->index(0, 0); i.isValid(); i = treeView->indexBelow(i))
        if (treeView->isExpanded(i))
            expanded.append(treeModel->filePath(i));
    const QString current = treeModel->filePath(treeView->currentIndex());
    const int scrolled = treeView->verticalScrollBar()->value();
    // The height on the screen at which the current folder is drawn, compared with its new height
    // at the end.
    const int shown_at = treeView->visualRect(treeView->currentIndex()).top();
    for (const QString &folder : folders)
        treeModel->refresh(folder.isEmpty() ? QModelIndex() : treeModel->index(folder));
    for (const QString &path : qAsConst(expanded))
        treeView->expand(treeModel->index(path));
    // Invalid when nothing was current or when the folder has gone, for instance because it was
    // the one that moved. The steps below that depend on it are then skipped.
    const QModelIndex again = current.isEmpty() ? QModelIndex() : treeModel->index(current);
    if (again.isValid() && treeView->currentIndex() != again) {
        // The same folder as before: nothing to load.
        const QSignalBlocker blocker(treeView->selectionModel());
        // With its signals blocked, the selection model does not tell the view about the change
        // either. That is why the viewport is repainted explicitly at the end.
        treeView->selectionModel()->setCurrentIndex(again, QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
    }
    // The layout has to be done before the scroll bar is set: with the rows still to be laid out,
    // the bar's range could be too short for the old value, which would then be cut off.
    treeView->doItemsLayout();
    treeView->verticalScrollBar()->setValue(scrolled);
    // Rows above may have come or gone: the current folder stays where it was on the screen.
    const QRect now = treeView->visualRect(again);
    if (again.isValid() && now.height() > 0 && now.top() != shown_at) {
        // The bar counts rows or pixels, depending on the scroll mode. With rows 20 pixels high, a
        // folder that stood at 100 and now stands at 160 has moved by 60: the bar goes on by 60 /
        // 20 = 3 in row mode and by 60 in pixel mode. The height test above also guards this
        // division.
        const int rows = (now.top() - shown_at) / now.height();
        treeView->verticalScrollBar()->setValue(
            scrolled + (treeView->verticalScrollMode() == QAbstractItemView::ScrollPerItem
                            ? rows
                            : now.top() - shown_at));
    }
    treeView->viewport()->update();
}

// During a paste the text is queued, and show_paste_failures() shows all of them in one box at the
// end, so that a long run is not halted by a box for each item. Outside a paste the box appears at
// once.
void MainWindow::fail_copy_message(const QString &text)
{
    if (file_operation_running()) {
        paste_failures.append(text);
        return;
    }
    const CursorPause pause;
    platform::showFailure(this, tr("Failed"), text);
}

void MainWindow::fail_move_message(const QString &text)
{
    fail_copy_message(text);
}

// Counts the files that match the picture filters in the folder and, by recursion, in its
// subfolders: three in the folder and two in a subfolder give 5. run_paste() uses the sum as the
// size of the job.
int MainWindow::count_picture_files(const QString &folder) const
{
    const QDir dir(folder);
    // An empty path has to be caught here, since QDir takes it for the working directory and would
    // count the files there.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return 0;
    int count = 0;
    // Links are not followed: a link back up the tree would never end.
    for (const QString &sub :
         dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        count += count_picture_files(folder + slash + sub);
    return count + dir.entryList(name_filters(), QDir::Files | QDir::Hidden).size();
}

// The answer is read from the dialog's result_code, not from what exec() returns. With a single
// item there is no rest to apply the answer to, so the check box is hidden.
int MainWindow::ask_overwrite(OverwriteDlg *dialog, bool single)
{
    if (single)
        dialog->checkBox_applyToRest->hide();
    const CursorPause pause;
    dialog->exec();
    return dialog->result_code;
}

// Plans the folders and makes the jobs without starting them. Folders that keep their name get one
// FileManager each; those that get another name stay in rename_src_dirdn_dst_dirdn_list for
// paste_renamed_dirs(). The managers belong to the caller, which deletes them after the run or
// when the paste is given up. On a cancel it returns before apv or the job list is touched.
PastePlan::Outcome MainWindow::paste_dirs(QList<FileManager *> &managers, const QStringList &paths,
                                          QList<JpgInfo> &records, const QString &dest_dir,
                                          QList<JpgInfo> &dest_list,
                                          QList<QPersistentModelIndex> &selected_indexes)
{
    rename_src_dirdn_dst_dirdn_list.clear();
    PastePlan plan(dest_dir, rename_src_dirdn_dst_dirdn_list, records);
    plan.folders = true;
    plan.planned.ignore_case = paste_dest_ignores_case;
    plan.numberedName = pastenames::numberedDirName;
    // The callbacks capture this call's locals and parameters by reference. That holds because the
    // plan is itself a local and is used up before the function returns.
    plan.unselect = [&](const QString &name) { remove_index(selected_indexes, name); };
    plan.replacing = [&](const QString &name, bool) { take_dest_record(dest_list, name); };
    plan.refuse = [this](const QString &path, const QString &target) {
        const CursorPause pause;
        QMessageBox::warning(this, tr("Impossible"), tr("Could not paste %1\n to %2").arg(path, target),
                             QMessageBox::Cancel);
    };
    plan.ask = [&](const QString &path, const QString &existing, QString *typed) {
        OverwriteDirDlg dialog(path, existing, lji_manager_ptr, typed);
        dialog.name_filters = name_filters();
        return ask_overwrite(&dialog, paths.size() == 1);
    };
    const PastePlan::Outcome outcome = plan.plan(paths, current_dir());
    if (outcome == PastePlan::Outcome::Cancelled)
        return outcome;
    // Filled before the files are planned, because paste_files() reads this list to learn whether
    // a moving folder holds the film being played. It is set for the outcome Nothing too, as the
    // files may still give the paste something to do.
    apv.src_dirdn_list = plan.whole;
    apv.src_dirs_jpgInfo_list = records;
    if (outcome == PastePlan::Outcome::Nothing)
        return outcome;

    // One manager per folder lets run_paste_jobs() tie an error, a cancel or a partial result to
    // the folder it belongs to.
    for (const QString &path : qAsConst(plan.whole)) {
        auto *manager = new FileManager(paste_progress_step);
        attach_paste_job(manager);
        manager->src_dirdn = path;
        manager->dst_dirdn = dest_dir;
        connect(manager, &FileManager::pasting_dir_sig, this, &MainWindow::update_pasting_dir);
        connect(manager, &FileManager::refresh_dir_after_pasteDir_sig, this,
                &MainWindow::refresh_dir_after_pasteDir);
        managers.append(manager);
    }
    return outcome;
}

// Plans the files much as paste_dirs() does the folders, but puts all files that keep their name
// into one job and also lists the thumbnails that will go stale. It must run after paste_dirs(),
// since it completes apv, which the run and the bookkeeping then read for both halves.
PastePlan::Outcome MainWindow::paste_files(QList<FileManager *> &managers, const QStringList &paths,
                                           QList<JpgInfo> &records, const QString &dest_dir,
                                           QList<JpgInfo> &dest_list,
                                           QList<QPersistentModelIndex> &selected_indexes, bool from_viewer)
{
    rename_src_dirfn_dst_dirfn_list.clear();
    QStringList src_thumbs, dst_thumbs;
    auto thumbOf = [&](const QString &path) {
        return thumbnailFilePath(thumb_folder(), folderOf(path), nameOf(path));
    };
    PastePlan plan(dest_dir, rename_src_dirfn_dst_dirfn_list, records);
    plan.planned.ignore_case = paste_dest_ignores_case;
    plan.numberedName = pastenames::numberedFileName;
    plan.unselect = [&](const QString &name) { remove_index(selected_indexes, name); };
    // A copy leaves the source and its thumbnail in place, so source thumbnails are listed just
    // for a cut. on_withdrawn takes the entry out again when a planned item is dropped, as its
    // thumbnail must then survive.
    plan.on_planned = [&](const QString &source) {
        if (!copy_flag)
            src_thumbs.append(thumbOf(source));
    };
    plan.on_withdrawn = [&](const QString &source) { src_thumbs.removeAll(thumbOf(source)); };
    plan.replacing = [&](const QString &name, bool on_disk) {
        take_dest_record(dest_list, name);
        if (on_disk)
            dst_thumbs.append(thumbOf(dest_dir + slash + name));
    };
    plan.ask = [&](const QString &path, const QString &existing, QString *typed) {
        OverwriteFileDlg dialog(path, existing, lji_manager_ptr, typed);
        return ask_overwrite(&dialog, paths.size() == 1);
    };
    const PastePlan::Outcome outcome = plan.plan(paths, current_dir());
    if (outcome == PastePlan::Outcome::Cancelled)
        return outcome;
    // Only once both plans stand: a cancel at a file's question moves no folder either.
    if (!copy_flag)
        let_go_of_moving_movie(apv.src_dirdn_list + plan.whole,
                               rename_src_dirdn_dst_dirdn_list + rename_src_dirfn_dst_dirfn_list);

    const QStringList &whole = plan.whole;
    apv.src_dirfn_list = whole;
    // Questions ran an event loop during the planning, so rows may have gone since the selection
    // was noted. Dead indexes are dropped here, which lets later code take the row of the first
    // one without a test.
    apv.selected_indexes.clear();
    for (const QPersistentModelIndex &index : qAsConst(selected_indexes))
        if (index.isValid())
            apv.selected_indexes.append(index);
    apv.dest_dir = dest_dir;
    apv.src_files_jpgInfo_list = records;
    apv.dest_jpgInfo_list = dest_list;
    apv.src_thumb_list = src_thumbs;
    apv.dst_thumb_list = dst_thumbs;
    if (outcome == PastePlan::Outcome::Nothing)
        return outcome;

    // The short way for one cut file pasted while a viewer has the focus. The sum counts files
    // that keep their name and files that get another: one of each kind gives 2 and takes the
    // normal way, a lone file gives 1. The move is complete on return, so Nothing is reported and
    // no job is made for it.
    if (!copy_flag && from_viewer && copy_cut_src_dirdfn_list.size() == 1 &&
        whole.size() + rename_src_dirfn_dst_dirfn_list.size() == 1) {
        // The move happens inside the planning, before run_paste() suspends the watcher for its
        // jobs, so it needs a suspension of its own.
        const FolderWatcher::Suspension quiet(folderWatcher);
        single_move(whole.isEmpty() ? rename_src_dirfn_dst_dirfn_list.first().first : whole.first(),
                    whole.isEmpty() ? rename_src_dirfn_dst_dirfn_list.first().second
                                    : dest_dir + slash + nameOf(whole.first()));
        return PastePlan::Outcome::Nothing;
    }

    auto *manager = new FileManager(paste_progress_step);
    attach_paste_job(manager);
    manager->src_dirfn_list = whole;
    manager->dest_dir = dest_dir;
    connect(manager, &FileManager::fail_copy_signal, this, &MainWindow::fail_copy_message);
    connect(manager, &FileManager::fail_move_signal, this, &MainWindow::fail_move_message);
    managers.append(manager);
    return outcome;
}

// Moves one file and does the bookkeeping that after_paste_thread() does for a normal paste. The
// arriving record is saved before the move; afterwards either the source's record is dropped or
// the destination's old records are restored. apv must already be filled, as the byte count, the
// records and the destination come from it.
void MainWindow::single_move(const QString &source, const QString &target)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FileManager manager(-1);
    manager.copy_flag = copy_flag;
    start_paste_bytes();
    attach_paste_progress(&manager);
    connect(&manager, &FileManager::fail_move_signal, this, &MainWindow::fail_move_message);
    keep_arriving_records();
    if (manager.copy_move_file_to(source, target)) {
        const QString src_dir = folderOf(source);
        wait_msec(10);
        if (!platform::sameFile(src_dir, apv.dest_dir)) {
            QFile::remove(thumbnailFilePath(thumb_folder(), src_dir, nameOf(source)));
            QFile::remove(thumbnailFilePath(thumb_folder(), apv.dest_dir, nameOf(target)));
        }
        // The source folder's list loses the entry; the destination's gains its record.
        const QStringList names = get_selected_fn_list(false);
        // Taken now because replace_current_list() removes all rows, after which the persistent
        // index is invalid and its row is -1.
        const int first_selected = apv.selected_indexes.isEmpty() ? 0 : apv.selected_indexes.first().row();
        QList<JpgInfo> fresh;
        {
            // The inner block ends the detachment before replace_current_list() runs, which
            // exchanges the shown list and tells the views about it.
            DetachedStore detached(lji_manager_ptr);
            renamejournal::stepTaken();
            QList<JpgInfo> dest = apv.dest_jpgInfo_list + apv.src_files_jpgInfo_list;
            if (!lji_manager_ptr->save_list_jpginfo(apv.dest_dir, dest, true, Lji_manager::KeepNameMarker)) {
                const CursorPause pause;
                QMessageBox::warning(this, tr("Failed"),
                                     tr("Could not replace lji file in %1").arg(apv.dest_dir),
                                     QMessageBox::Ok);
            }
            renamejournal::stepTaken();
            // The source's records go only now that the destination holds them.
            QString scratch;
            lji_manager_ptr->scan_list_jpginfo(src_dir, scratch, true);
            renamejournal::stepTaken();
            fresh = lji_manager_ptr->scan_list_jpginfo(current_dir(), scratch, false);
        }
        replace_current_list(fresh, names);
        if (src_dir == current_dir())
            show_rows_from(first_selected);
    } else {
        // The item stayed where it was: the destination keeps what it held.
        DetachedStore detached(lji_manager_ptr);
        // keep_arriving_records() has already written the arriving record to the destination. This
        // save replaces that state with the list as planned plus the records taken out for the
        // overwrite, which together are what the folder held before.
        QList<JpgInfo> dest = apv.dest_jpgInfo_list + overwritten_dest_records.values();
        lji_manager_ptr->save_list_jpginfo(apv.dest_dir, dest, true, Lji_manager::KeepNameMarker);
    }
    QApplication::restoreOverrideCursor();
    copy_cut_src_dirdfn_list.clear();
}

// Gives a job its chunk size and its way back to the progress window. The window's answer is
// returned to the job with each report. The callback captures this window and not the job, so it
// suits managers on the stack and on the heap alike.
void MainWindow::attach_paste_progress(FileManager *job)
{
    job->chunk_bytes = paste_chunk_bytes;
    job->on_bytes = [this](qint64 bytes) {
        // Asked before each item: a moment between two changes on disk.
        if (bytes == 0)
            renamejournal::stepTaken();
        return fileProgressWidget->add_bytes(bytes);
    };
}

// Needs the apv that paste_files() has completed, and has to be called before the first job or
// move starts.
void MainWindow::keep_arriving_records()
{
    // Written before the first item leaves its folder, so that a kill between a move and the
    // two information files' writes finds every record in one of them. Records of items that
    // never arrive are dropped by the next read of the destination.
    DetachedStore detached(lji_manager_ptr);
    QList<JpgInfo> list =
        pasteplan::withArriving(apv.dest_jpgInfo_list, apv.src_dirs_jpgInfo_list, apv.src_files_jpgInfo_list);
    lji_manager_ptr->save_list_jpginfo(apv.dest_dir, list, true, Lji_manager::KeepNameMarker);
    renamejournal::stepTaken();
}

// Adds up the bytes of the four groups an item can be in: folders and files under their own name,
// and folders and files under another. Two files of 3 and 1 MB to be copied and a renamed one of 2
// MB give 6 MB. Leaving out a group would make the bar reach its end too early.
void MainWindow::start_paste_bytes()
{
    qint64 total = 0;
    for (const QString &path : apv.src_dirdn_list + apv.src_dirfn_list)
        total += FileManager::bytes_to_copy(path, apv.dest_dir, copy_flag);
    for (const auto &pair : rename_src_dirdn_dst_dirdn_list + rename_src_dirfn_dst_dirfn_list)
        total += FileManager::bytes_to_copy(pair.first, apv.dest_dir, copy_flag);
    fileProgressWidget->start_bytes(total, fileProgressWidget->isVisible());
}

// Called for cuts alone, once both plans are settled. It compares the film's path with the sources
// under either kind of plan; for renamed items the first of the pair is the source.
void MainWindow::let_go_of_moving_movie(const QStringList &sources,
                                        const QList<QPair<QString, QString>> &renamed)
{
    // The animation player lets go of a file that moves, or that a moving folder holds.
    const QString held = moviePlayer ? moviePlayer->get_dirfn() : QString();
    if (held.isEmpty())
        return;
    // The slash keeps a folder from matching a neighbour whose name begins alike: a moving /a/pic
    // holds /a/pic/x.gif but not /a/pictures/x.gif.
    const auto moves = [&held, this](const QString &source) {
        return held == source || held.startsWith(source + slash);
    };
    if (std::any_of(sources.begin(), sources.end(), moves) ||
        std::any_of(renamed.begin(), renamed.end(), [&moves](const auto &pair) { return moves(pair.first); }))
        moviePlayer->load_movie(QString());
}

// After the list is exchanged, a viewer's place in the old one means nothing. Each viewer that
// shows a file looks it up again by name, and one whose file is no longer found is unloaded. Empty
// viewers are left alone.
void MainWindow::refind_viewer_rows()
{
    for (int v = 0; v < num_viewers; ++v) {
        ImageViewer *viewer = image_viewer[v];
        if (!viewer->get_current_fn().isEmpty() && !viewer->refresh_iter3(viewer->get_current_fn()))
            viewerManager->unload_viewer(viewer);
    }
}

// Exchanges the shown folder's list and selects the same names again. fresh is moved from, so the
// caller must not use its contents afterwards. Viewers look up their rows after the new rows are
// in, and names that have left the folder are passed over in the selection.
void MainWindow::replace_current_list(QList<JpgInfo> &fresh, const QStringList &selected_names)
{
    // All old rows gone, then all new ones in: the model never sees a count it was not told of.
    const int rows = list_jpginfo()->size();
    list_jpginfo()->clear();
    listModel->notifyRowsRemoved(0, rows);
    browsing->setList(std::move(fresh));
    listModel->insertRows(0, list_jpginfo()->size());
    refind_viewer_rows();
    QItemSelection selection;
    for (const QString &name : selected_names) {
        const QModelIndex index = proxy_index_of_fn(name);
        if (index.isValid())
            selection.select(index, index.sibling(index.row(), proxyModel->columnCount() - 1));
    }
    if (!selection.isEmpty())
        tableView->selectionModel()->select(selection, QItemSelectionModel::Select);
}

// Selects as many rows as there are viewers, starting at the given row or the nearest possible
// one. After a cut it is called with the row where the moved files began, so the pictures that
// have moved up into that place come next.
void MainWindow::show_rows_from(int row)
{
    viewerManager->unload_viewers();
    tableView->selectionModel()->clearSelection();
    const int rows = proxyModel->rowCount();
    if (rows <= 0)
        return;
    const int first_file = get_first_file_row();
    // With 10 rows, files from row 3 on and two viewers, row 1 becomes 3 and rows 3 to 4 are
    // selected; row 12 becomes 9, and qMin cuts the end to 9 as well. In a list of folders alone
    // the lower limit falls back to 0, so that it cannot exceed the upper one.
    row = qBound(first_file < rows ? first_file : 0, row, rows - 1);
    const int last = qMin(row + num_viewers, rows) - 1;
    const QModelIndex index = proxyModel->index(row, 0);
    tableView->selectionModel()->select(
        QItemSelection(index, proxyModel->index(last, proxyModel->columnCount() - 1)),
        QItemSelectionModel::Select);
    tableView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::Current);
}

bool MainWindow::paste_dirs_files_to_current_dir()
{
    // The focus moves before the paste starts because note_paste_focus() looks at it to decide
    // whether a lone cut file takes the single_move() way.
    iconView->setFocus(Qt::OtherFocusReason);
    return paste_dirs_files(to_current_dir, QString());
}

// The common way into a paste: settle the destination, check the permissions, plan and run, then
// report failures. False means that nothing was pasted by the normal run, be it for an empty
// clipboard, a paste already running, a refused folder or a cancelled question.
bool MainWindow::paste_dirs_files(Copy_move_destDir_mode dest_mode, const QString &dest_dir_tmp)
{
    if (copy_cut_src_dirdfn_list.isEmpty() || file_operation_running())
        return false;
    // One flag for the whole paste, from its first question on.
    fileops_busy = true;
    // The destructor clears the flag on each of the returns below. It runs after
    // show_paste_failures(), so the box with the failures still counts as part of the paste and
    // another one cannot start under it.
    struct Release
    {
        bool &flag;
        ~Release() { flag = false; }
    } release{fileops_busy};

    save_list_jpginfo_current_dir();
    // Noted before the destination is chosen, since the folder dialog takes the focus away from
    // the viewer.
    const bool from_viewer = note_paste_focus();
    const QString dest = choose_paste_dest(dest_mode, dest_dir_tmp);
    if (dest.isEmpty())
        return false;
    paste_dest_dir_last = dest;
    leftovers::sweepFolder(dest);

    const pasteplan::Sources sources = pasteplan::split(copy_cut_src_dirdfn_list, copy_cut_src_jpgInfo_list);
    // A copy leaves the sources as they are, so their folders need to be writable just for a cut.
    if (!copy_flag && !sources_movable(sources.parents, sources.dirs))
        return false;
    const bool ran =
        run_paste(dest, sources.dirs, sources.dir_records, sources.files, sources.file_records, from_viewer);
    show_paste_failures();
    return ran;
}

// True when a viewer or a widget inside one has the focus. Slots without a viewer are skipped, and
// when the application has no focus widget the answer is false.
bool MainWindow::note_paste_focus() const
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    return std::any_of(std::begin(image_viewer), std::end(image_viewer), [focus](ImageViewer *viewer) {
        return viewer && (focus == viewer || viewer->isAncestorOf(focus));
    });
}

// Returns the destination, or an empty string when there is to be no paste. The folder being shown
// is accepted from to_current_dir and to_currentIndex but quietly refused for a favorite or a
// drop. Whatever the mode, a folder that gets past the switch must be writable, and a refusal
// there is explained to the user.
QString MainWindow::choose_paste_dest(Copy_move_destDir_mode dest_mode, const QString &dest_dir_tmp)
{
    QString dest;
    switch (dest_mode) {
    case to_current_dir:
        dest = current_dir();
        break;
    case to_fileDialog: {
        // The dialog opens at the last destination if that still exists, otherwise at the folder
        // being shown.
        const QString start = existsOnDisk(paste_dest_dir_last) ? paste_dest_dir_last : current_dir();
        const CursorPause pause;
        const QString chosen = QFileDialog::getExistingDirectory(
            this,
            tr("Choose a folder.") + QStringLiteral("  ") + tr("Current Folder") + QStringLiteral(": ") +
                current_dir(),
            start, QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
        if (chosen.isEmpty())
            return QString();
        dest = QDir(chosen).absolutePath();
        // The search dialog's items come from other folders: they may go into the current one.
        if (dest == current_dir() && !(searchDialog && searchDialog->isVisible()))
            return QString();
        break;
    }
    case to_favorite:
    case to_dragDrop:
        dest = dest_dir_tmp;
        if (dest == current_dir())
            return QString();
        break;
    case to_currentIndex:
        dest = dest_dir_tmp;
        break;
    }
    QString reason;
    if (!is_dir_writable(dest, &reason)) {
        warn_impossible(tr("Folder %1 is not writable").arg(dest), reason);
        return QString();
    }
    return dest;
}

// Moving an item takes an entry out of its parent, so each parent must be writable. A folder that
// moves must be writable itself, because its own ".." entry may have to change with its parent.
// The first obstacle is reported and ends the check, before anything has moved.
bool MainWindow::sources_movable(const QStringList &parents, const QStringList &dirs)
{
    QString reason;
    for (const QString &parent : parents) {
        if (!is_dir_writable(parent, &reason)) {
            warn_impossible(tr("Folder %1 is not writable").arg(parent), reason);
            return false;
        }
    }
    for (const QString &dir : dirs) {
        if (!is_dir_writable(dir, &reason)) {
            warn_impossible(tr("Folder %1 is not movable").arg(dir), reason);
            return false;
        }
    }
    return true;
}

void MainWindow::start_paste_progress(int total)
{
    const pasteplan::Progress progress = pasteplan::progressFor(total);
    paste_progress_step = progress.step;
    fileProgressWidget->count = 0;
    fileProgressWidget->progressBar->setRange(0, progress.maximum);
    fileProgressWidget->label->setText(tr("Do Not Interrupt. Processing Files") + QStringLiteral("..."));
    fileProgressWidget->setWindowTitle(tr("Processing Files") + QStringLiteral("..."));
    // Small pastes run without the window: 5 pictures leave it as it is, 6 bring it up. The total
    // includes the pictures inside the folders.
    if (total > 5)
        fileProgressWidget->show();
}

// Works in two halves: first the plans with their questions, then the jobs and the bookkeeping.
// The record lists come in by value because the planning takes them by non-const reference, and
// the caller's lists should not change with them.
bool MainWindow::run_paste(const QString &dest, const QStringList &dirs, QList<JpgInfo> dir_records,
                           const QStringList &files, QList<JpgInfo> file_records, bool from_viewer)
{
    // Persistent: the overwrite questions run an event loop, under which the list may be reloaded.
    QList<QPersistentModelIndex> selected_indexes;
    for (const QModelIndex &index : sorted_unique_row_indexes(tableView->selectionModel()->selectedIndexes()))
        selected_indexes.append(index);
    // Both plans work on this one list, folders first. Records of overwritten items leave it on
    // the way, and paste_files() puts what remains into apv.
    QList<JpgInfo> dest_list = lji_manager_ptr->load_list_jpginfo(dest);

    int total = files.size();
    for (const QString &dir : dirs)
        total += count_picture_files(dir);
    start_paste_progress(total);

    // What an earlier paste left behind has to go before the planning, as the callbacks add to
    // these lists. A stale failed target or overwritten record would otherwise be applied to this
    // paste's destination.
    paste_failures.clear();
    paste_failed_targets.clear();
    overwritten_dest_records.clear();
    // Must be known before the two plans are made, since each copies it into its own settings.
    paste_dest_ignores_case = pasteplan::ignoresCase(dest);
    apv = AfterPasteValues();
    QList<FileManager *> dir_jobs, file_jobs;
    const PastePlan::Outcome cancelled = PastePlan::Outcome::Cancelled;
    const PastePlan::Outcome nothing = PastePlan::Outcome::Nothing;
    const PastePlan::Outcome dirs_result =
        paste_dirs(dir_jobs, dirs, dir_records, dest, dest_list, selected_indexes);
    // Starts as cancelled so that a cancel at a folder's question carries over to the files, which
    // are then not asked about at all.
    PastePlan::Outcome files_result = cancelled;
    if (dirs_result != cancelled)
        files_result =
            paste_files(file_jobs, files, file_records, dest, dest_list, selected_indexes, from_viewer);
    // A cancel in either half ends the whole paste, while Nothing ends it just when both halves
    // say so: no folders and two files still go ahead.
    if (dirs_result == cancelled || files_result == cancelled ||
        (dirs_result == nothing && files_result == nothing)) {
        // Jobs may exist although the paste is given up, for example when the folders were planned
        // and a file's question was then cancelled. They have not run, and no one else would
        // delete them.
        qDeleteAll(dir_jobs);
        qDeleteAll(file_jobs);
        paste_progress_step = -1;
        // The clipboard is emptied here as well, so after a cancel the items must be copied or cut
        // again.
        copy_cut_src_dirdfn_list.clear();
        fileProgressWidget->reset();
        return false;
    }
    // Only now, past the questions: the planning writes nothing, and an outside change made
    // while the user reads a question must not be taken as ours.
    const FolderWatcher::Suspension quiet(folderWatcher);
    run_paste_jobs(dir_jobs, file_jobs, dest);
    // Runs in this same call and not in a thread, so the watcher stays suspended until the
    // bookkeeping is done.
    return after_paste_thread();
}

void MainWindow::run_paste_jobs(const QList<FileManager *> &dir_jobs, const QList<FileManager *> &file_jobs,
                                const QString &dest)
{
    // Taken off again at the end of after_paste_thread(). The two calls form a pair across
    // functions, so a return added between them would leave the wait cursor in place.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    start_paste_bytes();
    // Has to come before the first job, and after the byte total, whose start sets up the window
    // that the jobs report to. Renamed items then go before the ones that keep their name.
    keep_arriving_records();
    paste_renamed_dirs();
    paste_renamed_files();
    for (FileManager *job : dir_jobs) {
        // A cancelled job is not listed as failed; the folder it left half done is reported
        // through partial_folders instead. All results are read before the job is deleted.
        if (!job->pasteDir() && !job->cancelled)
            paste_failures.append(platform::withReason(
                tr("Could not paste %1\n to %2").arg(job->src_dirdn, dest), job->last_error));
        note_skipped_entries(job->skipped_entries);
        note_partial_folders(job->partial_folders);
        paste_failed_targets += job->failed_targets;
        delete job;
    }
    fileProgressWidget->label->setText(tr("Do not interrupt. Pasting files") + QStringLiteral("..."));
    for (FileManager *job : file_jobs) {
        // The result is not checked because the file job sends its errors through the signals
        // connected in paste_files(), which end up in paste_failures.
        job->pasteFiles();
        paste_failed_targets += job->failed_targets;
        delete job;
    }
}

// Sets up what a job needs before it runs: copy or move, the thumbnail folder, the question asked
// when the trash refuses, and the progress. The step signal is connected only when a progress step
// is in force.
void MainWindow::attach_paste_job(FileManager *job)
{
    job->copy_flag = copy_flag;
    job->thumbnail_dir = thumb_folder();
    job->confirm_delete_for_good = [this](const QString &p, const QString &why) {
        return confirm_delete_for_good(p, why);
    };
    attach_paste_progress(job);
    if (paste_progress_step != -1)
        connect(job, &FileManager::files_progressed_signal, fileProgressWidget,
                &FileProgressWidget::update_progressed_steps);
}

// One manager serves all pairs, so its lists of partial and skipped entries are emptied once they
// are noted; otherwise the next pair would report them again.
void MainWindow::paste_renamed_dirs()
{
    FileManager manager(paste_progress_step);
    attach_paste_job(&manager);
    for (const auto &pair : qAsConst(rename_src_dirdn_dst_dirdn_list)) {
        const bool pasted = manager.pasteDir1(pair.first, pair.second, true);
        note_partial_folders(manager.partial_folders);
        manager.partial_folders.clear();
        if (!pasted) {
            // pasteDir1() failures are entered by hand here, cancelled ones included, so that
            // after_paste_thread() does not record the folder as arrived.
            paste_failed_targets.append(pair.second);
            if (manager.cancelled)
                continue;
            paste_failures.append(platform::withReason(
                tr("Could not paste %1\n to %2").arg(pair.first, pair.second), manager.last_error));
        }
        note_skipped_entries(manager.skipped_entries);
        manager.skipped_entries.clear();
        // The new parent has gained a folder in either case; the old one has lost its entry just
        // when the folder was moved.
        QStringList refreshed{folderOf(pair.second)};
        if (!copy_flag)
            refreshed.append(folderOf(pair.first));
        refresh_tree_keeping_view(refreshed);
    }
}

// Return values are not needed: the signals collect the error texts, and failed_targets tells the
// bookkeeping which names did not arrive.
void MainWindow::paste_renamed_files()
{
    FileManager manager(-1);
    manager.copy_flag = copy_flag;
    attach_paste_progress(&manager);
    connect(&manager, &FileManager::fail_copy_signal, this, &MainWindow::fail_copy_message);
    connect(&manager, &FileManager::fail_move_signal, this, &MainWindow::fail_move_message);
    for (const auto &pair : qAsConst(rename_src_dirfn_dst_dirfn_list))
        manager.copy_move_file_to(pair.first, pair.second);
    paste_failed_targets += manager.failed_targets;
}

// One box for the whole paste. With 12 failures it shows the count, the first 10, a line of dots
// and all 12 in the details; with 10 or fewer the details stay empty. The texts are built before
// the list is cleared, and it is cleared before the box opens.
void MainWindow::show_paste_failures()
{
    if (paste_failures.isEmpty())
        return;
    const QStringList shown = paste_failures.mid(0, 10);
    const QString heading = tr("%1 item(s) could not be pasted.").arg(paste_failures.size());
    QString text = heading + QStringLiteral("\n\n") + shown.join(QStringLiteral("\n"));
    if (paste_failures.size() > shown.size())
        text += QStringLiteral("\n...");
    // The details list every failure in full, the ones past the tenth too.
    const QString details =
        paste_failures.size() > shown.size() ? paste_failures.join(QStringLiteral("\n")) : QString();
    paste_failures.clear();
    const CursorPause pause;
    platform::showFailure(this, tr("Failed"), text, details);
}

// Each path becomes a failure of its own and so counts in the number that heads the box.
void MainWindow::note_skipped_entries(const QStringList &paths)
{
    for (const QString &path : paths)
        paste_failures.append(
            tr("%1 was left where it is: its name cannot be used in this system's character set").arg(path));
}

void MainWindow::note_partial_folders(const QStringList &paths)
{
    for (const QString &path : paths)
        paste_failures.append(tr("%1 is incomplete: the paste was cancelled").arg(path));
}

// Jobs call this through confirm_delete_for_good, in the middle of a run, and wait for the answer.
// Any result other than Yes counts as no.
bool MainWindow::confirm_delete_for_good(const QString &path, const QString &reason)
{
    // The question of every deletion whose trash refuses: only a yes deletes for good.
    // The sentence ends where the trash's reason follows it.
    const QString failed = reason.isEmpty()
                               ? tr("Could not move %1 to trash.").arg(path)
                               : platform::withReason(tr("Could not move %1 to trash").arg(path), reason);
    QMessageBox box(QMessageBox::Question, tr("Failed"),
                    failed + QLatin1Char('\n') + tr("Do you want to delete it for good?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    // With No as the default, pressing Enter without reading does not delete the file.
    box.setDefaultButton(QMessageBox::No);
    platform::fitToScreen(&box);
    const CursorPause pause;
    return box.exec() == QMessageBox::Yes;
}

// The bookkeeping after the jobs, called directly by run_paste(). It removes stale thumbnails,
// writes the destination's records, then lets the sources drop theirs, and at last exchanges the
// shown list and brings the viewers up to date. The order of the records matters: the destination
// is saved before the sources are scanned.
bool MainWindow::after_paste_thread()
{
    // all_sources names the folders whose records are scanned after a move, each listed once, so a
    // hundred files from one folder cost one scan. file_sources is kept apart because moved files,
    // unlike moved folders, make the viewers go on to the next pictures.
    QStringList file_sources, all_sources;
    auto addOnce = [](QStringList &list, const QString &dir) {
        if (!list.contains(dir))
            list.append(dir);
    };
    for (const QString &path : qAsConst(apv.src_dirfn_list))
        addOnce(file_sources, folderOf(path));
    for (const auto &pair : qAsConst(rename_src_dirfn_dst_dirfn_list))
        addOnce(file_sources, folderOf(pair.first));
    all_sources = file_sources;
    for (const QString &path : qAsConst(apv.src_dirdn_list))
        addOnce(all_sources, folderOf(path));
    for (const auto &pair : qAsConst(rename_src_dirdn_dst_dirdn_list))
        addOnce(all_sources, folderOf(pair.first));

    // A thumbnail's path is made from folder and name, so the one of an overwritten picture would
    // go on standing for the new picture of that name.
    for (const QString &thumb : qAsConst(apv.dst_thumb_list))
        if (QFileInfo::exists(thumb))
            QFile::remove(thumb);

    const QStringList names = get_selected_fn_list(false);
    // Read before the rows are replaced, as in single_move(); without a selected index the viewers
    // would start from row 0.
    const int first_selected = apv.selected_indexes.isEmpty() ? 0 : apv.selected_indexes.first().row();
    QList<JpgInfo> fresh;
    {
        DetachedStore detached(lji_manager_ptr);
        renamejournal::stepTaken();
        // Only what stands in the destination now is recorded there.
        auto failed = [this](const QString &name) {
            return paste_failed_targets.contains(apv.dest_dir + slash + name);
        };
        // Being on disk is not proof of arrival: when an overwrite fails, the old item may still
        // stand under that name, and the source's record would be written for the wrong picture.
        // So the failed targets are left out as well.
        auto pasted = [&](const QList<JpgInfo> &records) {
            QList<JpgInfo> kept;
            for (const JpgInfo &record : records)
                if (existsOnDisk(apv.dest_dir + slash + record.filename) && !failed(record.filename))
                    kept.append(record);
            return kept;
        };
        // The other half of the same case. If a.jpg was to be overwritten and dest/a.jpg is among
        // the failed targets, pasted() drops the arriving record and the old one returns to the
        // list here.
        for (auto it = overwritten_dest_records.constBegin(); it != overwritten_dest_records.constEnd(); ++it)
            if (failed(it.key()))
                apv.dest_jpgInfo_list.append(it.value());
        QList<JpgInfo> list = pasteplan::withArriving(
            apv.dest_jpgInfo_list, pasted(apv.src_dirs_jpgInfo_list), pasted(apv.src_files_jpgInfo_list));
        if (!lji_manager_ptr->save_list_jpginfo(apv.dest_dir, list, true, Lji_manager::KeepNameMarker)) {
            const CursorPause pause;
            QMessageBox::warning(this, tr("After paste_thread() %1").arg(tr("Failed")),
                                 tr("Could not replace lji file in %1").arg(apv.dest_dir), QMessageBox::Ok);
        }
        renamejournal::stepTaken();
        // The sources' records go only now that the destination holds them.
        if (!copy_flag) {
            for (const QString &thumb : qAsConst(apv.src_thumb_list))
                if (QFileInfo::exists(thumb))
                    QFile::remove(thumb);
            for (const QString &dir : qAsConst(all_sources)) {
                QString scratch;
                lji_manager_ptr->scan_list_jpginfo(dir, scratch, true);
                renamejournal::stepTaken();
            }
        }
        // Read after the destination is saved and the sources are scanned, so the list is current
        // whichever part the shown folder played in the paste.
        fresh = lji_manager_ptr->refresh_list_jpginfo(current_dir());
    }
    replace_current_list(fresh, names);

    // The step and the clipboard are reset after a copy too, so a second paste of the same items
    // needs a new copy. fileops_busy still blocks a new paste until paste_dirs_files() returns.
    paste_progress_step = -1;
    copy_cut_src_dirdfn_list.clear();
    fileProgressWidget->reset();
    QApplication::restoreOverrideCursor();

    // The watcher comes back when the paste's suspension ends.
    if (current_dir() == apv.dest_dir) {
        viewerManager->unload_viewers();
        iconView_refresh();
    } else if (!copy_flag && file_sources.contains(current_dir())) {
        // The pictures that follow the moved ones take their places in the viewers.
        show_rows_from(first_selected);
    }
    return true;
}
