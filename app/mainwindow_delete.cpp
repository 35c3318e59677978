// Deleting pictures and folders, to the trash or for good.

#include "app/mainwindow.h"

#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "browse/treemodel.h"
#include "fileops/deleteretry.h"
#include "fileops/fileprogresswidget.h"
#include "fileops/renamerules.h"
#include "fileops/waitmsec.h"
#include "platform/failurebox.h"
#include "platform/files.h"
#include "platform/folderwatcher.h"
#include "platform/logging.h"
#include "prefs/preferencedlg.h"
#include "store/list_jpginfo_model.h"
#include "store/lji_manager.h"
#include "store/thumbnailname.h"
#include "viewer/cursorpause.h"
#include "viewer/imageviewer.h"
#include "viewer/viewermanager.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QMessageBox>
#include <QSet>
#include <QTreeView>

#include <algorithm>

namespace {

// The preferences, read at each deletion; both are on when there is no dialog.
bool trashPreferred(const PreferenceDlg *prefs)
{
    return !prefs || prefs->preferences().files.moveToTrash;
}

bool confirmPreferred(const PreferenceDlg *prefs)
{
    return !prefs || prefs->preferences().files.confirm_delete;
}

const QDir::Filters allEntries =
    QDir::Files | QDir::AllDirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

bool stillThere(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A line of the message naming paths, at most ten of them, then how many more.
QString pathsLine(const QString &line, const QStringList &paths)
{
    constexpr int Named = 10;
    QStringList named;
    for (int i = 0; i < paths.size() && i < Named; ++i)
        named << QDir::toNativeSeparators(paths.at(i));
    QString text = line.arg(named.join(QStringLiteral(", ")));
    if (paths.size() > Named)
        text += MainWindow::tr(" and %1 more").arg(paths.size() - Named);
    return text;
}

// A removal of files stops at the first it cannot remove: the message of that failure also says
// which files went before it and which after it were not tried. A request of one file has only
// the failure to tell.
void tellWhereTheRemovalStopped(const QStringList &files, bool to_trash,
                                QList<MainWindow::DeleteFailure> *failures)
{
    QStringList done, untried;
    QString stopped;
    for (const QString &path : files) {
        const bool there = stillThere(path);
        if (stopped.isEmpty() && !there)
            done << path;
        else if (stopped.isEmpty())
            stopped = path;
        else if (there)
            untried << path;
    }
    if (stopped.isEmpty() || (done.isEmpty() && untried.isEmpty()))
        return;
    QStringList lines;
    if (!done.isEmpty())
        lines << pathsLine(
            to_trash ? MainWindow::tr("Moved to the trash: %1") : MainWindow::tr("Deleted: %1"), done);
    if (!untried.isEmpty())
        lines << pathsLine(MainWindow::tr("Not tried: %1"), untried);
    // Declined for good after the trash refused it, the file has no failure of its own yet.
    if (failures->isEmpty())
        failures->append({to_trash ? MainWindow::tr("Trash") : MainWindow::tr("Failed to Delete"),
                          (to_trash ? MainWindow::tr("%1 was not moved to the trash")
                                    : MainWindow::tr("%1 was not deleted"))
                              .arg(QDir::toNativeSeparators(stopped))});
    failures->last().text += QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}

} // namespace

void MainWindow::key_delete_pressed()
{
    if (file_operation_running())
        return;
    for (int v = 0; v < 4; ++v) {
        if (image_viewer[v] && image_viewer[v]->hasFocus()) {
            delete_viewer_cut_items();
            return;
        }
    }
    if (treeView->hasFocus())
        remove_dir();
    else
        delete_files();
}

bool MainWindow::delete_viewer_cut_items()
{
    ImageViewer *viewer = current_viewer ? current_viewer : image_viewer[0];
    if (!viewer)
        return false;
    bool deleted = false;
    if (QGraphicsScene *scene = static_cast<QGraphicsView *>(viewer)->scene()) {
        for (QGraphicsItem *item : scene->items()) {
            if (item->type() == QGraphicsItem::UserType + ImageViewer::RectCutItemType) {
                delete item;
                deleted = true;
            }
        }
    }
    if (deleted)
        return true;
    delete_files(QStringList{viewer->get_current_dirfn()}, delete_normal);
    return false;
}

void MainWindow::delete_files()
{
    if (file_operation_running())
        return;
    QStringList paths;
    for (const QModelIndex &index : sorted_unique_row_indexes(tableView->selectionModel()->selectedIndexes()))
        paths.append(current_dir() + slash + index.data(Qt::DisplayRole).toString());
    delete_files(paths, delete_normal);
}

void MainWindow::delete_files(const QStringList &dirfns, Delete_option option)
{
    if (dirfns.isEmpty() || dirfns.first().isEmpty() || file_operation_running())
        return;
    const int n = dirfns.size();
    const bool to_trash = trashPreferred(preferenceDlg);

    QStringList source_dirs;
    if (option == delete_search_result) {
        for (const QString &path : dirfns) {
            const QString dir = renamerules::folderOf(path);
            if (!source_dirs.contains(dir))
                source_dirs.append(dir);
        }
    } else {
        source_dirs.append(renamerules::folderOf(dirfns.first()));
    }

    if (option != delete_silent && !(n == 1 && !confirmPreferred(preferenceDlg))) {
        const CursorPause pause;
        QMessageBox box;
        box.setIconPixmap(
            QPixmap(to_trash ? QStringLiteral(":/icons/trash.png") : QStringLiteral(":/icons/shredder.png"))
                .scaled(250, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        if (n > 1)
            box.setText(to_trash ? tr("Do you want to move all selected files to trash bin?")
                                 : tr("Do you want to delete all selected files?"));
        else
            box.setText((to_trash ? tr("Do you want to move\n %1\n to trash bin?")
                                  : tr("Do you want to delete\n %1?"))
                            .arg(QFileInfo(dirfns.first()).fileName()));
        box.setWindowTitle(to_trash ? tr("Trash") : tr("Delete"));
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes) {
            fileProgressWidget->reset();
            return;
        }
    }

    fileops_busy = true;
    struct Release
    {
        bool &flag;
        ~Release() { flag = false; }
    } release{fileops_busy};

    const int min_row = get_min_row_of_viewers();

    // Classification: folders, existing files, and the current folder's names among them.
    QStringList dirs, files, here_names;
    for (const QString &path : dirfns) {
        const QFileInfo info(path);
        if (info.absolutePath() == current_dir()) {
            here_names.append(info.fileName());
            for (int v = 0; v < num_viewers; ++v)
                image_viewer[v]->get_pixmapQueue().invalidate(current_dir() + slash + info.fileName());
        }
        if (info.isDir() && !info.isSymLink())
            dirs.append(path);
        else if (info.exists() || info.isSymLink())
            files.append(path);
    }

    QMessageBox wait_box;
    wait_box.setModal(false);
    if (!to_trash) {
        wait_box.setStandardButtons(QMessageBox::NoButton);
        wait_box.setText(tr("Deleting files") + QStringLiteral("..."));
        wait_box.setInformativeText(tr("Please wait until completing the job."));
        wait_box.show();
        QCoreApplication::processEvents();
    }

    // A folder that stays keeps its row, whatever the rest of the request does.
    QSet<QString> kept_dirs;
    QList<DeleteFailure> failures;
    {
        // The folder's own changes are not news to the watcher; what is shown follows them below.
        const FolderWatcher::Suspension quiet(folderWatcher);
        for (const QString &dir : qAsConst(dirs)) {
            if (!remove_dir_and_thumbs(dir, &failures) && QFileInfo::exists(dir)) {
                kept_dirs.insert(QFileInfo(dir).fileName());
                qCDebug(lcFileops) << "folder not removed:" << dir;
            }
            treeModel->refresh(treeModel->index(renamerules::folderOf(dir)));
        }
    }
    // Boxes only between the suspensions, so that what comes from outside meanwhile is seen.
    show_delete_failures(failures);
    if (!kept_dirs.isEmpty() && option != delete_silent) {
        const CursorPause pause;
        QMessageBox::warning(
            this, tr("Failed"),
            tr("Could not remove %1").arg(QStringList(kept_dirs.values()).join(QStringLiteral(", "))),
            QMessageBox::Ok);
    }
    failures.clear();
    bool ok = true;
    if (!files.isEmpty()) {
        const FolderWatcher::Suspension quiet(folderWatcher);
        ok = remove_files(files, &failures);
    }
    if (!ok)
        tellWhereTheRemovalStopped(files, to_trash, &failures);

    // However far the removal went, the views and the list hold exactly what is still there;
    // after a move (silent) its sources have left this folder in any case. Rows are found by
    // name: the questions above run an event loop, under which the list may have been loaded anew.
    QSet<QString> gone;
    for (const QString &path : dirfns)
        if (option == delete_silent || !stillThere(path))
            gone.insert(path);
    QList<int> rows;
    for (const QString &name : qAsConst(here_names)) {
        if (kept_dirs.contains(name) || (option != delete_silent && stillThere(current_dir() + slash + name)))
            continue;
        const QModelIndex proxy = proxy_index_of_fn(name);
        if (proxy.isValid())
            rows.append(proxyModel->mapToSource(proxy).row());
    }
    remove_source_rows(rows);
    // The information file forgets the deleted entries now, not only when the folder is left.
    if (!rows.isEmpty())
        save_list_jpginfo_current_dir();

    for (const QString &dir : qAsConst(source_dirs)) {
        if (dir == current_dir())
            continue;
        // Detached from the current folder, so the scan cannot touch the shown list.
        const Lji_manager::Detached detached(lji_manager_ptr);
        QString last;
        lji_manager_ptr->scan_list_jpginfo(dir, last, true);
    }

    bool all_empty = true;
    for (int v = 0; v < num_viewers; ++v) {
        ImageViewer *viewer = image_viewer[v];
        if (gone.contains(viewer->get_current_dirfn()))
            viewerManager->unload_viewer(viewer);
        else if (!viewer->get_current_fn().isEmpty() && !viewer->refresh_iter3(viewer->get_current_fn()))
            viewerManager->unload_viewer(viewer);
        if (!viewer->get_current_fn().isEmpty())
            all_empty = false;
    }
    if (all_empty && !rows.isEmpty())
        show_rows_from(qMax(min_row, 0));
    wait_box.close();
    // Told once the views show what is left.
    show_delete_failures(failures);
}

void MainWindow::remove_source_rows(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // The removal's own selection changes must not load viewers row by row.
    const auto selected =
        qOverload<const QItemSelection &, const QItemSelection &>(&MainWindow::fileSelected);
    disconnect(tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this, selected);
    // Contiguous runs, last run first, so earlier row numbers stay valid.
    QList<QPair<int, int>> runs;
    int end = rows.size();
    while (end > 0) {
        int begin = end - 1;
        while (begin > 0 && rows.at(begin - 1) == rows.at(begin) - 1)
            --begin;
        const int first = rows.at(begin);
        const int count = rows.at(end - 1) - first + 1;
        if (first >= 0 && first + count <= list_jpginfo()->size())
            runs.append({first, count});
        end = begin;
    }
    auto eraseRun = [this](const QPair<int, int> &run) {
        list_jpginfo()->erase(list_jpginfo()->begin() + run.first,
                            list_jpginfo()->begin() + run.first + run.second);
    };
    // Each announcement costs the proxy and both views a pass over the rows: a scattered
    // selection (every other row of a large folder) is one reset instead.
    constexpr int MaxAnnouncedRuns = 64;
    if (runs.size() > MaxAnnouncedRuns) {
        listModel->reset_list([&] {
            for (const auto &run : qAsConst(runs))
                eraseRun(run);
        });
    } else {
        for (const auto &run : qAsConst(runs)) {
            eraseRun(run);
            listModel->notifyRowsRemoved(run.first, run.second);
        }
    }
    connect(tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this, selected);
}

bool MainWindow::remove_thumbnail(const QString &path)
{
    const QFileInfo info(path);
    const QString thumb = thumbnailFilePath(thumb_folder(), info.absolutePath(), info.fileName());
    if (QFileInfo::exists(thumb))
        return QFile::remove(thumb);
    return true;
}

bool MainWindow::remove_files(const QStringList &paths, QList<DeleteFailure> *failures)
{
    if (trashPreferred(preferenceDlg)) {
        const bool ok = move_files_to_trash(paths, failures);
        // Also those moved before a refusal: their pictures are gone from here.
        for (const QString &path : paths)
            if (!stillThere(path))
                remove_thumbnail(path);
        return ok;
    }
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.isFile() || info.isSymLink()) {
            const int err = deleteretry::removeForGood(path, [](int msec) { wait_msec(msec); });
            if (err != 0) {
                const QString text =
                    platform::isTransientError(err)
                        ? tr("Could not delete %1. You may try again shortly after.").arg(path)
                        : tr("Could not delete %1").arg(path);
                failures->append(
                    {tr("Failed to Delete"), platform::withReason(text, platform::systemReason(err))});
                return false;
            }
        }
        remove_thumbnail(path);
    }
    return true;
}

bool MainWindow::move_files_to_trash(const QStringList &paths, QList<DeleteFailure> *failures)
{
    if (paths.isEmpty())
        return false;
    for (const QString &path : paths)
        if (!move_file_to_trash(path, failures))
            return false;
    return true;
}

bool MainWindow::move_file_to_trash(const QString &path, QList<DeleteFailure> *failures)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        failures->append({tr("Failed"), tr("No %1 exists").arg(path)});
        return false;
    }
    // No trash can take it: deleting for good is the user's decision, never ours.
    int err = 0;
    if (deleteretry::trashOrAsk(
            path, [this](const QString &p, const QString &why) { return confirm_delete_for_good(p, why); },
            &err))
        return true;
    if (err != 0)
        failures->append({tr("Failed to Delete"), platform::withReason(tr("Could not delete %1").arg(path),
                                                                       platform::systemReason(err))});
    return false;
}

void MainWindow::show_delete_failures(const QList<DeleteFailure> &failures)
{
    if (failures.isEmpty())
        return;
    const CursorPause pause;
    for (const DeleteFailure &failure : failures)
        QMessageBox::warning(this, failure.title, failure.text, QMessageBox::Ok);
}

bool MainWindow::remove_file(const QString &path)
{
    if (trashPreferred(preferenceDlg)) {
        remove_thumbnail(path);
        QList<DeleteFailure> failures;
        const bool ok = move_file_to_trash(path, &failures);
        show_delete_failures(failures);
        return ok;
    }
    if (!QFileInfo(path).isFile())
        return false;
    const bool ok = QFile::remove(path);
    if (ok)
        remove_thumbnail(path);
    return ok;
}

bool MainWindow::remove_dir_and_thumbs(const QString &folder, QList<DeleteFailure> *failures)
{
    if (trashPreferred(preferenceDlg))
        return move_file_to_trash(folder, failures);
    if (!QFileInfo(folder).isDir())
        return false;
    QStringList files;
    const QFileInfoList list = QDir(folder).entryInfoList(allEntries, QDir::Name | QDir::DirsFirst);
    for (const QFileInfo &info : list) {
        if (info.isDir() && !info.isSymLink()) {
            if (!remove_dir_and_thumbs(info.absoluteFilePath(), failures))
                return false;
        } else {
            files.append(info.absoluteFilePath());
            if (!remove_thumbnail(info.absoluteFilePath()))
                qCDebug(lcFileops) << "Can't remove ThumbNail for : " + info.absoluteFilePath() +
                                          " (write-protect?)";
        }
    }
    const bool files_ok = files.isEmpty() || remove_files(files, failures);
    return files_ok && QDir().rmdir(folder);
}

void MainWindow::remove_dir()
{
    if (file_operation_running())
        return;
    const QModelIndex index = treeView->currentIndex();
    if (!index.isValid())
        return;
    // The tree may be rebuilt under any question below (a drive mounted): paths, not indexes.
    const QString path = treeModel->fileInfo(index).absoluteFilePath();
    const QString parent = treeModel->filePath(index.parent());
    const bool to_trash = trashPreferred(preferenceDlg);
    const bool empty = QDir(path).entryList(allEntries).isEmpty();
    if (!empty) {
        const CursorPause pause;
        QMessageBox box;
        box.setIconPixmap(
            QPixmap(to_trash ? QStringLiteral(":/icons/trash.png") : QStringLiteral(":/icons/shredder.png"))
                .scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        box.setWindowTitle(to_trash ? tr("Trash") : tr("Delete"));
        box.setText((to_trash ? tr("%1 is not empty.\n Move to the trash?")
                              : tr("%1 is not empty.\n Do you want to delete it?"))
                        .arg(path));
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes)
            return;
    }
    fileops_busy = true;
    struct Release
    {
        bool &flag;
        ~Release() { flag = false; }
    } release{fileops_busy};
    dirSelected(treeModel->index(parent));
    if (!empty)
        wait_msec(500);
    bool removed = false;
    QList<DeleteFailure> failures;
    {
        const FolderWatcher::Suspension quiet(folderWatcher);
        removed = remove_dir_and_thumbs(path, &failures) || !QFileInfo::exists(path);
    }
    show_delete_failures(failures);
    // A failure is always reported: the folder stays and the user must know why.
    if (!removed) {
        const CursorPause pause;
        QMessageBox::information(this, tr("Removed"), tr("Failed to remove %1").arg(path), QMessageBox::Ok);
    }
    treeModel->refresh(treeModel->index(parent));
    dirSelected(treeModel->index(parent));
}
