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
#include "fileops/waitmsec.h"
#include "platform/failurebox.h"
#include "platform/files.h"
#include "platform/leftovers.h"
#include "store/list_jpginfo_model.h"
#include "store/lji_manager.h"
#include "store/renamejournal.h"
#include "store/thumbnailname.h"
#include "viewer/imageviewer.h"
#include "viewer/viewermanager.h"

#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QRandomGenerator>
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

namespace {

// A dangling link is an entry too: it must never be replaced without a question.
bool entryExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString nameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

// Whether the folder's file system takes "a" and "A" for one name: a probe file is made and
// looked for in the other letter case.
bool ignoresCase(const QString &dir)
{
    const QString name = QStringLiteral(".vemlarix-case-probe-") +
                         QString::number(QRandomGenerator::global()->generate64(), 36).toLower() +
                         QStringLiteral("x");
    const QByteArray lower = QFile::encodeName(dir + QLatin1Char('/') + name);
    const int fd = ::open(lower.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    const bool result = QFileInfo::exists(dir + QLatin1Char('/') + name.toUpper());
    ::unlink(lower.constData());
    return result;
}

// The items a paste has already given a name in the destination. They count as existing, so
// two sources of one name never land on each other.
struct PlannedNames
{
    struct Plan
    {
        QString name;
        QString source;
        int index;
    };
    QList<Plan> plans;
    bool ignore_case = false;

    int find(const QString &name) const
    {
        for (int k = 0; k < plans.size(); ++k)
            if (plans.at(k).name.compare(name, ignore_case ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0)
                return k;
        return -1;
    }
};

// While a paste rewrites information files, the store must not swap the shown folder's list
// behind the views' back; the list is replaced once at the end, with notice to the views.
struct DetachedStore
{
    explicit DetachedStore(Lji_manager *m) : manager(m), saved(m->current_dir_ptr)
    {
        m->current_dir_ptr = nullptr;
    }
    ~DetachedStore() { manager->current_dir_ptr = saved; }
    Lji_manager *manager;
    QString *saved;
};

// The destination's records with those of the arriving items: folders first, as the list is kept.
QList<JpgInfo> withArriving(const QList<JpgInfo> &dest, const QList<JpgInfo> &dirs,
                            const QList<JpgInfo> &files)
{
    int split = 0;
    while (split < dest.size() && dest.at(split).isFolder())
        ++split;
    return dest.mid(0, split) + dirs + dest.mid(split) + files;
}

// Drops the records of the items the user chose to skip; a skip may be named twice.
void removeSkippedRecords(QList<JpgInfo> &records, QList<int> skip)
{
    std::sort(skip.begin(), skip.end());
    skip.erase(std::unique(skip.begin(), skip.end()), skip.end());
    for (int k = skip.size() - 1; k >= 0; --k)
        if (skip.at(k) < records.size())
            records.removeAt(skip.at(k));
}

// One paste's per-item decisions, alike for folders and files: the sources that go under their
// own name, those that go under a new one, those skipped. The hooks add what files also track.
struct PastePlan
{
    QString dest; // the destination folder with its trailing separator
    QList<QPair<QString, QString>> &renames;
    QList<JpgInfo> &records;
    PlannedNames planned = {};
    QList<int> skip = {};
    QStringList whole = {};
    std::function<QString(const QString &, int)> numberedName = {};
    std::function<void(const QString &)> on_planned = {};   // a source will leave its place
    std::function<void(const QString &)> on_withdrawn = {}; // ... and now will not
    std::function<void(const QString &)> unselect = {};     // its row stays unselected

    bool taken(const QString &name) const { return entryExists(dest + name) || planned.find(name) >= 0; }

    QString numbered(const QString &name) const
    {
        return pastenames::firstFree([&](int n) { return numberedName(name, n); },
                                     [&](const QString &candidate) { return taken(candidate); });
    }

    void keep(int i, const QString &path)
    {
        whole.append(path);
        planned.plans.append({nameOf(path), path, i});
        if (on_planned)
            on_planned(path);
    }

    void rename(int i, const QString &source, const QString &new_name)
    {
        renames.append({source, dest + new_name});
        planned.plans.append({new_name, source, i});
        if (i < records.size())
            records[i].filename = new_name;
        if (on_planned)
            on_planned(source);
    }

    // The later of two same-named sources wins; the earlier stays where it is, its row too.
    void withdraw(int k, const QString &current_dir)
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
        if (platform::sameFile(folderOf(plan.source), current_dir))
            unselect(nameOf(plan.source));
    }

    // Carries out the overwrite question's answer for item i; false when the paste is cancelled.
    // `replacing` runs before a source replaces what holds its name.
    bool answer(int code, int i, const QString &path, const QString &typed, int plan,
                const QString &current_dir, const std::function<void()> &replacing)
    {
        const QString name = nameOf(path);
        switch (code) {
        case 0:
        case 3:
            replacing();
            if (plan >= 0)
                withdraw(plan, current_dir);
            keep(i, path);
            return true;
        case 1:
        case 4:
            skip.append(i);
            unselect(name);
            return true;
        case 2: {
            const QString clean = pastenames::cleanTypedName(typed);
            rename(i, path, pastenames::isAcceptableName(clean) && !taken(clean) ? clean : numbered(name));
            return true;
        }
        case 5:
            rename(i, path, numbered(name));
            return true;
        default:
            return false;
        }
    }
};

} // namespace

void MainWindow::take_dest_record(QList<JpgInfo> &dest_list, const QString &name)
{
    // Kept until the replacement stands: a failed overwrite gives the old item its record back.
    const int i = Lji_manager::find_jpginfo_index(dest_list, name);
    if (i >= 0 && dest_list.at(i).filename == name && !overwritten_dest_records.contains(name))
        overwritten_dest_records.insert(name, dest_list.at(i));
    Lji_manager::remove_list_jpginfo_fn(dest_list, name);
}

void MainWindow::setup_fileops()
{
    fileProgressWidget = new FileProgressWidget;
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

bool MainWindow::file_operation_running() const
{
    return fileops_busy || paste_progress_step != -1;
}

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

void MainWindow::fill_copy_cut_list(const QModelIndexList &indexes, bool copy)
{
    copy_cut_src_dirdfn_list.clear();
    copy_cut_src_jpgInfo_list.clear();
    for (const QModelIndex &index : sorted_unique_row_indexes(indexes)) {
        const QString name = index.data(Qt::DisplayRole).toString();
        const QString path = current_dir + slash + name;
        if (!entryExists(path))
            continue;
        copy_cut_src_dirdfn_list.append(path);
        // The store's lookup gives a new record (folder or file) when the list has none.
        copy_cut_src_jpgInfo_list.append(lji_manager_ptr->get_jpginfo(current_dir, name));
    }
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

void MainWindow::cut_files()
{
    if (file_operation_running())
        return;
    fill_copy_cut_list(tableView->selectionModel()->selectedIndexes(), false);
}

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

bool MainWindow::is_dir_writable(const QString &folder, QString *reason)
{
    // Asks the system; nothing is created in the folder.
    int err = ENOENT;
    if (!folder.isEmpty()) {
        struct stat st;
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
    QMessageBox::warning(this, tr("Impossible"), platform::withReason(text, reason), QMessageBox::Cancel);
}

void MainWindow::update_pasting_dir(const QString &dirdn)
{
    fileProgressWidget->label->setText(tr("Do not interrupt. Pasting files of \n%1").arg(dirdn) +
                                       QStringLiteral("..."));
    // Shown with the next pass of events, which a paste's run gives at its own pace.
    fileProgressWidget->add_bytes(0);
}

void MainWindow::refresh_dir_after_pasteDir(const QString &src, const QString &dst)
{
    QStringList parents;
    for (const QString &path : {src, dst})
        parents.append(treeModel->filePath(treeModel->index(path).parent()));
    refresh_tree_keeping_view(parents);
}

void MainWindow::refresh_tree_keeping_view(const QStringList &folders)
{
    // The model's refresh forgets the expanded rows and the current row below a refreshed
    // folder; the user's view of the tree comes back afterwards, by path.
    QStringList expanded;
    for (QModelIndex i = treeModel->index(0, 0); i.isValid(); i = treeView->indexBelow(i))
        if (treeView->isExpanded(i))
            expanded.append(treeModel->filePath(i));
    const QString current = treeModel->filePath(treeView->currentIndex());
    const int scrolled = treeView->verticalScrollBar()->value();
    const int shown_at = treeView->visualRect(treeView->currentIndex()).top();
    for (const QString &folder : folders)
        treeModel->refresh(folder.isEmpty() ? QModelIndex() : treeModel->index(folder));
    for (const QString &path : qAsConst(expanded))
        treeView->expand(treeModel->index(path));
    const QModelIndex again = current.isEmpty() ? QModelIndex() : treeModel->index(current);
    if (again.isValid() && treeView->currentIndex() != again) {
        // The same folder as before: nothing to load.
        const QSignalBlocker blocker(treeView->selectionModel());
        treeView->selectionModel()->setCurrentIndex(again, QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
    }
    treeView->doItemsLayout();
    treeView->verticalScrollBar()->setValue(scrolled);
    // Rows above may have come or gone: the current folder stays where it was on the screen.
    const QRect now = treeView->visualRect(again);
    if (again.isValid() && now.height() > 0 && now.top() != shown_at) {
        const int rows = (now.top() - shown_at) / now.height();
        treeView->verticalScrollBar()->setValue(
            scrolled + (treeView->verticalScrollMode() == QAbstractItemView::ScrollPerItem
                            ? rows
                            : now.top() - shown_at));
    }
    treeView->viewport()->update();
}

void MainWindow::fail_copy_message(const QString &text)
{
    if (file_operation_running()) {
        paste_failures.append(text);
        return;
    }
    platform::showFailure(this, tr("Failed"), text);
}

void MainWindow::fail_move_message(const QString &text)
{
    fail_copy_message(text);
}

int MainWindow::count_picture_files(const QString &folder) const
{
    const QDir dir(folder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return 0;
    int count = 0;
    // Links are not followed: a link back up the tree would never end.
    for (const QString &sub :
         dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        count += count_picture_files(folder + slash + sub);
    return count + dir.entryList(name_filters, QDir::Files | QDir::Hidden).size();
}

int MainWindow::ask_overwrite(OverwriteDlg *dialog, bool single)
{
    if (single)
        dialog->checkBox_applyToRest->hide();
    // The full-screen viewers' cursor timers pause here once the viewers offer it.
    dialog->exec();
    return dialog->result_code;
}

int MainWindow::paste_dirs(QList<FileManager *> &managers, const QStringList &paths, QList<JpgInfo> &records,
                           const QString &dest_dir, QList<JpgInfo> &dest_list,
                           QList<QPersistentModelIndex> &selected_indexes)
{
    rename_src_dirdn_dst_dirdn_list.clear();
    int overwrite_all_state = 0;
    PastePlan plan_{dest_dir + slash, rename_src_dirdn_dst_dirdn_list, records};
    plan_.planned.ignore_case = paste_dest_ignores_case;
    plan_.numberedName = pastenames::numberedDirName;
    plan_.unselect = [&](const QString &name) { remove_index(selected_indexes, name); };
    QList<int> &skip = plan_.skip;
    QStringList &whole = plan_.whole;

    for (int i = 0; i < paths.size(); ++i) {
        const QString &path = paths.at(i);
        const QString name = nameOf(path);
        const QString target = dest_dir + slash + name;
        if (platform::sameFile(target, path)) {
            // Pasted into the folder that holds it: a numbered copy, no question.
            plan_.rename(i, path, plan_.numbered(name));
            continue;
        }
        if (platform::isInsideFolder(target, path)) {
            skip.append(i);
            if (!platform::sameFile(path, dest_dir))
                QMessageBox::warning(this, tr("Impossible"),
                                     tr("Could not paste %1\n to %2").arg(path, target), QMessageBox::Cancel);
            continue;
        }
        const int plan = plan_.planned.find(name);
        if (!entryExists(target) && plan < 0) {
            plan_.keep(i, path);
            continue;
        }
        int code;
        QString typed;
        if (overwrite_all_state != 0) {
            code = overwrite_all_state + 2;
        } else {
            OverwriteDirDlg dialog(path, entryExists(target) ? target : plan_.planned.plans.at(plan).source,
                                   lji_manager_ptr, &typed);
            dialog.name_filters_ptr = &name_filters;
            code = ask_overwrite(&dialog, paths.size() == 1);
            overwrite_all_state = (code >= 3 && code <= 5) ? code - 2 : 0;
        }
        if (!plan_.answer(code, i, path, typed, plan, current_dir,
                          [&] { take_dest_record(dest_list, name); }))
            return 2;
    }

    removeSkippedRecords(records, skip);
    apv.src_dirdn_list = whole;
    apv.src_dirs_jpgInfo_list = records;
    if (whole.isEmpty() && rename_src_dirdn_dst_dirdn_list.isEmpty())
        return 1;

    for (const QString &path : qAsConst(whole)) {
        auto *manager = new FileManager(paste_progress_step);
        manager->copy_flag = copy_flag;
        manager->thumbnail_dir_ptr = &thumb_folder;
        manager->confirm_delete_for_good = [this](const QString &p, const QString &why) {
            return confirm_delete_for_good(p, why);
        };
        manager->src_dirdn = path;
        manager->dst_dirdn = dest_dir;
        attach_paste_progress(manager);
        if (paste_progress_step != -1)
            connect(manager, &FileManager::files_progressed_signal, fileProgressWidget,
                    &FileProgressWidget::update_progressed_steps);
        connect(manager, &FileManager::pasting_dir_sig, this, &MainWindow::update_pasting_dir);
        connect(manager, &FileManager::refresh_dir_after_pasteDir_sig, this,
                &MainWindow::refresh_dir_after_pasteDir);
        managers.append(manager);
    }
    return 0;
}

int MainWindow::paste_files(QList<FileManager *> &managers, const QStringList &paths, QList<JpgInfo> &records,
                            const QString &dest_dir, QList<JpgInfo> &dest_list,
                            QList<QPersistentModelIndex> &selected_indexes)
{
    rename_src_dirfn_dst_dirfn_list.clear();
    int overwrite_all_state = 0;
    QStringList src_thumbs, dst_thumbs;
    auto thumbOf = [&](const QString &path) {
        return thumbnailFilePath(thumb_folder, folderOf(path), nameOf(path));
    };
    PastePlan plan_{dest_dir + slash, rename_src_dirfn_dst_dirfn_list, records};
    plan_.planned.ignore_case = paste_dest_ignores_case;
    plan_.numberedName = pastenames::numberedFileName;
    plan_.unselect = [&](const QString &name) { remove_index(selected_indexes, name); };
    plan_.on_planned = [&](const QString &source) {
        if (!copy_flag)
            src_thumbs.append(thumbOf(source));
    };
    plan_.on_withdrawn = [&](const QString &source) { src_thumbs.removeAll(thumbOf(source)); };
    QList<int> &skip = plan_.skip;
    QStringList &whole = plan_.whole;

    for (int i = 0; i < paths.size(); ++i) {
        const QString &path = paths.at(i);
        const QString name = nameOf(path);
        if (platform::sameFile(folderOf(path), dest_dir)) {
            // A copy into its own folder: photo_1.jpg becomes photo_2.jpg, no question.
            plan_.rename(i, path,
                         pastenames::firstFree([&](int n) { return pastenames::ownFolderFileName(name, n); },
                                               [&](const QString &c) { return plan_.taken(c); }));
            continue;
        }
        const QString target = dest_dir + slash + name;
        const int plan = plan_.planned.find(name);
        const bool on_disk = entryExists(target);
        if (!on_disk && plan < 0) {
            plan_.keep(i, path);
            continue;
        }
        int code;
        QString typed;
        if (overwrite_all_state != 0) {
            code = overwrite_all_state + 2;
        } else {
            OverwriteFileDlg dialog(path, on_disk ? target : plan_.planned.plans.at(plan).source,
                                    lji_manager_ptr, &typed);
            code = ask_overwrite(&dialog, paths.size() == 1);
            overwrite_all_state = (code >= 3 && code <= 5) ? code - 2 : 0;
        }
        const bool going_on = plan_.answer(code, i, path, typed, plan, current_dir, [&] {
            take_dest_record(dest_list, name);
            if (on_disk)
                dst_thumbs.append(thumbOf(target));
        });
        if (!going_on)
            return 2;
    }

    removeSkippedRecords(records, skip);
    apv.src_dirfn_list = whole;
    apv.selected_indexes.clear();
    for (const QPersistentModelIndex &index : qAsConst(selected_indexes))
        if (index.isValid())
            apv.selected_indexes.append(index);
    apv.dest_dir = dest_dir;
    apv.src_files_jpgInfo_list = records;
    apv.dest_jpgInfo_list = dest_list;
    apv.src_thumb_list = src_thumbs;
    apv.dst_thumb_list = dst_thumbs;
    if (whole.isEmpty() && rename_src_dirfn_dst_dirfn_list.isEmpty())
        return 1;
    // The animation player lets go of its file here once it exists.

    if (!copy_flag && paste_focus_origin == 0 && copy_cut_src_dirdfn_list.size() == 1 &&
        whole.size() + rename_src_dirfn_dst_dirfn_list.size() == 1) {
        single_move(whole.isEmpty() ? rename_src_dirfn_dst_dirfn_list.first().first : whole.first(),
                    whole.isEmpty() ? rename_src_dirfn_dst_dirfn_list.first().second
                                    : dest_dir + slash + nameOf(whole.first()));
        return 1;
    }

    auto *manager = new FileManager(paste_progress_step);
    manager->copy_flag = copy_flag;
    manager->src_dirfn_list = whole;
    manager->dest_dir = dest_dir;
    attach_paste_progress(manager);
    if (paste_progress_step != -1)
        connect(manager, &FileManager::files_progressed_signal, fileProgressWidget,
                &FileProgressWidget::update_progressed_steps);
    connect(manager, &FileManager::fail_copy_signal, this, &MainWindow::fail_copy_message);
    connect(manager, &FileManager::fail_move_signal, this, &MainWindow::fail_move_message);
    managers.append(manager);
    return 0;
}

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
            QFile::remove(thumbnailFilePath(thumb_folder, src_dir, nameOf(source)));
            QFile::remove(thumbnailFilePath(thumb_folder, apv.dest_dir, nameOf(target)));
        }
        // The source folder's list loses the entry; the destination's gains its record.
        const QStringList names = get_selected_fn_list(false);
        const int first_selected = apv.selected_indexes.isEmpty() ? 0 : apv.selected_indexes.first().row();
        QList<JpgInfo> fresh;
        {
            DetachedStore detached(lji_manager_ptr);
            renamejournal::stepTaken();
            QList<JpgInfo> dest = apv.dest_jpgInfo_list + apv.src_files_jpgInfo_list;
            if (!lji_manager_ptr->save_list_jpginfo(apv.dest_dir, dest, true, Lji_manager::KeepNameMarker))
                QMessageBox::warning(this, tr("Failed"),
                                     tr("Could not replace lji file in %1").arg(apv.dest_dir),
                                     QMessageBox::Ok);
            renamejournal::stepTaken();
            // The source's records go only now that the destination holds them.
            QString scratch;
            lji_manager_ptr->scan_list_jpginfo(src_dir, scratch, true);
            renamejournal::stepTaken();
            fresh = lji_manager_ptr->scan_list_jpginfo(current_dir, scratch, false);
        }
        replace_current_list(fresh, names);
        if (src_dir == current_dir)
            show_rows_from(first_selected);
    } else {
        // The item stayed where it was: the destination keeps what it held.
        DetachedStore detached(lji_manager_ptr);
        QList<JpgInfo> dest = apv.dest_jpgInfo_list + overwritten_dest_records.values();
        lji_manager_ptr->save_list_jpginfo(apv.dest_dir, dest, true, Lji_manager::KeepNameMarker);
    }
    QApplication::restoreOverrideCursor();
    copy_cut_src_dirdfn_list.clear();
}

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

void MainWindow::keep_arriving_records()
{
    // Written before the first item leaves its folder, so that a kill between a move and the
    // two information files' writes finds every record in one of them. Records of items that
    // never arrive are dropped by the next read of the destination.
    DetachedStore detached(lji_manager_ptr);
    QList<JpgInfo> list =
        withArriving(apv.dest_jpgInfo_list, apv.src_dirs_jpgInfo_list, apv.src_files_jpgInfo_list);
    lji_manager_ptr->save_list_jpginfo(apv.dest_dir, list, true, Lji_manager::KeepNameMarker);
    renamejournal::stepTaken();
}

void MainWindow::start_paste_bytes()
{
    qint64 total = 0;
    for (const QString &path : apv.src_dirdn_list + apv.src_dirfn_list)
        total += FileManager::bytes_to_copy(path, apv.dest_dir, copy_flag);
    for (const auto &pair : rename_src_dirdn_dst_dirdn_list + rename_src_dirfn_dst_dirfn_list)
        total += FileManager::bytes_to_copy(pair.first, apv.dest_dir, copy_flag);
    fileProgressWidget->start_bytes(total, fileProgressWidget->isVisible());
}

void MainWindow::replace_current_list(QList<JpgInfo> &fresh, const QStringList &selected_names)
{
    // All old rows gone, then all new ones in: the model never sees a count it was not told of.
    const int rows = list_jpginfo->size();
    list_jpginfo->clear();
    listModel->notifyRowsRemoved(0, rows);
    list_jpginfo->swap(fresh);
    listModel->insertRows(0, list_jpginfo->size());
    for (int v = 0; v < num_viewers; ++v) {
        ImageViewer *viewer = image_viewer[v];
        if (!viewer->get_current_fn().isEmpty() && !viewer->refresh_iter3(viewer->get_current_fn()))
            viewerManager->unload_viewer(viewer);
    }
    QItemSelection selection;
    for (const QString &name : selected_names) {
        const QModelIndex index = proxy_index_of_fn(name);
        if (index.isValid())
            selection.select(index, index.sibling(index.row(), proxyModel->columnCount() - 1));
    }
    if (!selection.isEmpty())
        tableView->selectionModel()->select(selection, QItemSelectionModel::Select);
}

void MainWindow::show_rows_from(int row)
{
    viewerManager->unload_viewers();
    tableView->selectionModel()->clearSelection();
    const int rows = proxyModel->rowCount();
    if (rows <= 0)
        return;
    const int first_file = get_first_file_row();
    row = qBound(first_file < rows ? first_file : 0, row, rows - 1);
    const int last = qMin(row + num_viewers, rows) - 1;
    const QModelIndex index = proxyModel->index(row, 0);
    tableView->selectionModel()->select(
        QItemSelection(index, proxyModel->index(last, proxyModel->columnCount() - 1)),
        QItemSelectionModel::Select);
    tableView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::Current);
}

void MainWindow::resume_watcher()
{
    QStringList again;
    const QStringList watched = fsWatcher->directories();
    for (const QString &dir : qAsConst(paste_watched_dirs))
        if (!watched.contains(dir) && QFileInfo(dir).isDir())
            again.append(dir);
    if (!again.isEmpty())
        fsWatcher->addPaths(again);
    connect(fsWatcher, &QFileSystemWatcher::directoryChanged, this,
            &MainWindow::timer_filesystem_watcher_start, Qt::UniqueConnection);
    paste_watched_dirs.clear();
}

bool MainWindow::paste_dirs_files_to_current_dir()
{
    iconView->setFocus(Qt::OtherFocusReason);
    return paste_dirs_files(to_current_dir, QString());
}

bool MainWindow::paste_dirs_files(Copy_move_destDir_mode dest_mode, const QString &dest_dir_tmp)
{
    if (copy_cut_src_dirdfn_list.isEmpty() || file_operation_running())
        return false;
    // One flag for the whole paste, from its first question on.
    fileops_busy = true;
    struct Release
    {
        bool &flag;
        ~Release() { flag = false; }
    } release{fileops_busy};

    save_list_jpginfo_current_dir();

    QWidget *focus = QApplication::focusWidget();
    bool viewer_focus = false;
    for (ImageViewer *viewer : image_viewer)
        viewer_focus = viewer_focus || (focus && (focus == viewer || viewer->isAncestorOf(focus)));
    if (viewer_focus)
        paste_focus_origin = 0;
    else if (focus && (focus == iconView || focus == tableView || iconView->isAncestorOf(focus) ||
                       tableView->isAncestorOf(focus)))
        paste_focus_origin = 1;
    else if (focus && (focus == treeView || treeView->isAncestorOf(focus)))
        paste_focus_origin = 2;

    QString dest;
    switch (dest_mode) {
    case to_current_dir:
        dest = current_dir;
        break;
    case to_fileDialog: {
        const QString start = entryExists(paste_dest_dir_last) ? paste_dest_dir_last : current_dir;
        const QString chosen = QFileDialog::getExistingDirectory(
            this,
            tr("Choose a folder.") + QStringLiteral("  ") + tr("Current Folder") + QStringLiteral(": ") +
                current_dir,
            start, QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
        if (chosen.isEmpty())
            return false;
        dest = QDir(chosen).absolutePath();
        // The search dialog's items come from other folders: they may go into the current one.
        if (dest == current_dir && !(searchDialog && searchDialog->isVisible()))
            return false;
        break;
    }
    case to_favorite:
    case to_dragDrop:
        dest = dest_dir_tmp;
        if (dest == current_dir)
            return false;
        break;
    case to_currentIndex:
        dest = dest_dir_tmp;
        break;
    }
    QString reason;
    if (!is_dir_writable(dest, &reason)) {
        warn_impossible(tr("Folder %1 is not writable").arg(dest), reason);
        return false;
    }
    paste_dest_dir_last = dest;
    leftovers::sweepFolder(dest);

    // Folders come first on the clipboard; the first file ends them.
    const QStringList clipboard = copy_cut_src_dirdfn_list;
    const QList<JpgInfo> clipboard_records = copy_cut_src_jpgInfo_list;
    QStringList dirs, parents;
    int n = 0;
    for (; n < clipboard.size(); ++n) {
        const QString parent = folderOf(clipboard.at(n));
        if (!parents.contains(parent))
            parents.append(parent);
        if (!QFileInfo(clipboard.at(n)).isDir())
            break;
        dirs.append(clipboard.at(n));
    }
    const QStringList files = clipboard.mid(dirs.size());
    QList<JpgInfo> dir_records = clipboard_records.mid(0, dirs.size());
    QList<JpgInfo> file_records = clipboard_records.mid(dirs.size());

    if (!copy_flag) {
        for (const QString &parent : qAsConst(parents)) {
            if (!is_dir_writable(parent, &reason)) {
                warn_impossible(tr("Folder %1 is not writable").arg(parent), reason);
                return false;
            }
        }
        for (const QString &dir : qAsConst(dirs)) {
            if (!is_dir_writable(dir, &reason)) {
                warn_impossible(tr("Folder %1 is not movable").arg(dir), reason);
                return false;
            }
        }
    }

    // Persistent: the overwrite questions run an event loop, under which the list may be reloaded.
    QList<QPersistentModelIndex> selected_indexes;
    for (const QModelIndex &index : sorted_unique_row_indexes(tableView->selectionModel()->selectedIndexes()))
        selected_indexes.append(index);
    QList<JpgInfo> dest_list = lji_manager_ptr->load_list_jpginfo(dest);

    int total = files.size();
    for (const QString &dir : qAsConst(dirs))
        total += count_picture_files(dir);
    int maximum = total;
    if (total > 99) {
        paste_progress_step = total / 100;
        maximum = 100;
    } else {
        paste_progress_step = 1;
    }
    fileProgressWidget->count = 0;
    fileProgressWidget->progressBar->setRange(0, maximum);
    fileProgressWidget->label->setText(tr("Do Not Interrupt. Processing Files") + QStringLiteral("..."));
    fileProgressWidget->setWindowTitle(tr("Processing Files") + QStringLiteral("..."));
    if (total > 5)
        fileProgressWidget->show();

    paste_watched_dirs = fsWatcher->directories();
    if (!paste_watched_dirs.isEmpty())
        fsWatcher->removePaths(paste_watched_dirs);
    disconnect(fsWatcher, nullptr, this, nullptr);

    paste_failures.clear();
    paste_failed_targets.clear();
    overwritten_dest_records.clear();
    paste_dest_ignores_case = ignoresCase(dest);
    apv = AfterPasteValues();
    QList<FileManager *> dir_jobs, file_jobs;
    int dirs_result = paste_dirs(dir_jobs, dirs, dir_records, dest, dest_list, selected_indexes);
    int files_result = 2;
    if (dirs_result != 2)
        files_result = paste_files(file_jobs, files, file_records, dest, dest_list, selected_indexes);
    if (dirs_result == 2 || files_result == 2 || (dirs_result == 1 && files_result == 1)) {
        qDeleteAll(dir_jobs);
        qDeleteAll(file_jobs);
        paste_progress_step = -1;
        copy_cut_src_dirdfn_list.clear();
        fileProgressWidget->reset();
        resume_watcher();
        show_paste_failures();
        return false;
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    start_paste_bytes();
    keep_arriving_records();
    paste_renamed_dirs();
    paste_renamed_files();
    for (FileManager *job : qAsConst(dir_jobs)) {
        if (!job->pasteDir() && !job->cancelled)
            paste_failures.append(platform::withReason(
                tr("Could not paste %1\n to %2").arg(job->src_dirdn, dest), job->last_error));
        note_skipped_entries(job->skipped_entries);
        paste_failed_targets += job->failed_targets;
        delete job;
    }
    fileProgressWidget->label->setText(tr("Do not interrupt. Pasting files") + QStringLiteral("..."));
    for (FileManager *job : qAsConst(file_jobs)) {
        job->pasteFiles();
        paste_failed_targets += job->failed_targets;
        delete job;
    }
    after_paste_thread();
    return true;
}

void MainWindow::paste_renamed_dirs()
{
    FileManager manager(paste_progress_step);
    manager.copy_flag = copy_flag;
    manager.thumbnail_dir_ptr = &thumb_folder;
    manager.confirm_delete_for_good = [this](const QString &p, const QString &why) {
        return confirm_delete_for_good(p, why);
    };
    attach_paste_progress(&manager);
    if (paste_progress_step != -1)
        connect(&manager, &FileManager::files_progressed_signal, fileProgressWidget,
                &FileProgressWidget::update_progressed_steps);
    for (const auto &pair : qAsConst(rename_src_dirdn_dst_dirdn_list)) {
        if (!manager.pasteDir1(pair.first, pair.second, true)) {
            paste_failed_targets.append(pair.second);
            if (manager.cancelled)
                continue;
            paste_failures.append(platform::withReason(
                tr("Could not paste %1\n to %2").arg(pair.first, pair.second), manager.last_error));
        }
        note_skipped_entries(manager.skipped_entries);
        manager.skipped_entries.clear();
        QStringList refreshed{folderOf(pair.second)};
        if (!copy_flag)
            refreshed.append(folderOf(pair.first));
        refresh_tree_keeping_view(refreshed);
    }
}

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
    platform::showFailure(this, tr("Failed"), text, details);
}

void MainWindow::note_skipped_entries(const QStringList &paths)
{
    for (const QString &path : paths)
        paste_failures.append(
            tr("%1 was left where it is: its name cannot be used in this system's character set").arg(path));
}

bool MainWindow::confirm_delete_for_good(const QString &path, const QString &reason)
{
    // The question of every deletion whose trash refuses: only a yes deletes for good.
    QMessageBox box(QMessageBox::Question, tr("Failed"),
                    platform::withReason(tr("Could not move %1 to trash.").arg(path), reason) +
                        QLatin1Char('\n') + tr("Do you want to delete it for good?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    platform::fitToScreen(&box);
    return box.exec() == QMessageBox::Yes;
}

bool MainWindow::after_paste_thread()
{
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

    for (const QString &thumb : qAsConst(apv.dst_thumb_list))
        if (QFileInfo::exists(thumb))
            QFile::remove(thumb);

    const QStringList names = get_selected_fn_list(false);
    const int first_selected = apv.selected_indexes.isEmpty() ? 0 : apv.selected_indexes.first().row();
    QList<JpgInfo> fresh;
    {
        DetachedStore detached(lji_manager_ptr);
        renamejournal::stepTaken();
        // Only what stands in the destination now is recorded there.
        auto failed = [this](const QString &name) {
            return paste_failed_targets.contains(apv.dest_dir + slash + name);
        };
        auto pasted = [&](const QList<JpgInfo> &records) {
            QList<JpgInfo> kept;
            for (const JpgInfo &record : records)
                if (entryExists(apv.dest_dir + slash + record.filename) && !failed(record.filename))
                    kept.append(record);
            return kept;
        };
        for (auto it = overwritten_dest_records.constBegin(); it != overwritten_dest_records.constEnd(); ++it)
            if (failed(it.key()))
                apv.dest_jpgInfo_list.append(it.value());
        QList<JpgInfo> list = withArriving(apv.dest_jpgInfo_list, pasted(apv.src_dirs_jpgInfo_list),
                                           pasted(apv.src_files_jpgInfo_list));
        if (!lji_manager_ptr->save_list_jpginfo(apv.dest_dir, list, true, Lji_manager::KeepNameMarker))
            QMessageBox::warning(this, tr("After paste_thread() %1").arg(tr("Failed")),
                                 tr("Could not replace lji file in %1").arg(apv.dest_dir), QMessageBox::Ok);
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
        fresh = lji_manager_ptr->refresh_list_jpginfo(current_dir);
    }
    replace_current_list(fresh, names);

    paste_progress_step = -1;
    copy_cut_src_dirdfn_list.clear();
    fileProgressWidget->reset();
    QApplication::restoreOverrideCursor();

    if (current_dir == apv.dest_dir) {
        viewerManager->unload_viewers();
        paste_watched_dirs.clear();
        iconView_refresh();
    } else if (!copy_flag && file_sources.contains(current_dir)) {
        // The pictures that follow the moved ones take their places in the viewers.
        show_rows_from(first_selected);
        resume_watcher();
    } else {
        resume_watcher();
    }
    show_paste_failures();
    return true;
}
