// The main window's folder loading: leaving the old folder, scanning the new one into the shared
// list, the start selection, the file-system watcher and the folder commands.

#include "app/mainwindow.h"

#include "browse/foldernotice.h"
#include "browse/iconview.h"
#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "browse/treemodel.h"
#include "platform/fileparts.h"
#include "platform/files.h"
#include "platform/folderwatcher.h"
#include "platform/leftovers.h"
#include "platform/logging.h"
#include "prefs/preferencedlg.h"
#include "store/list_jpginfo_model.h"
#include "store/lji_manager.h"
#include "viewer/cursorpause.h"
#include "viewer/imageviewer.h"
#include "viewer/paging.h"
#include "viewer/viewermanager.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QTimer>

#include <QTreeView>

void MainWindow::warn_sorry(const QString &text)
{
    const CursorPause pause;
    QMessageBox::warning(this, tr("Sorry"), text, QMessageBox::Ok);
}

void MainWindow::unwatch_folders()
{
    folderWatcher->unwatchAll();
}

void MainWindow::watch_folders(const QString &dir, const QString &parentDir)
{
    folderWatcher->watch({dir, parentDir});
}

void MainWindow::dirSelected(const QModelIndex &index)
{
    // The tree's current row can become invalid (a root that went away); nothing to load then.
    if (!index.isValid())
        return;
    const QFileInfo info = treeModel->fileInfo(index);
    const QString path = info.absoluteFilePath();
    // Only a folder loads: a file that took a vanished folder's name is as good as gone.
    if (!info.isDir()) {
        // The message runs an event loop, under which the tree may be rebuilt.
        const QString parentPath = treeModel->filePath(index.parent());
        warn_sorry(tr("There is no such folder") + QStringLiteral("\n %1.").arg(path));
        const QModelIndex parent = treeModel->index(parentPath);
        treeView->setCurrentIndex(parent);
        treeModel->refresh(parent);
        return;
    }
    qCDebug(lcBrowse) << "dirSelected" << path << startup_timer->elapsed() << "ms";
    if (!may_leave_unsaved())
        return;

    iconView->stop_viewport_threads();
    unload_moviePlayer();

    unwatch_folders();
    setWindowTitle(QString());
    save_list_jpginfo_current_dir();

    browsing->setFolder(treeModel->filePath(index));
    tableView->selectionModel()->clearSelection();
    for (int i = 0; i < 4; ++i) {
        ImageViewer *viewer = image_viewer[i];
        viewer->clear_pixmapQueue();
        // A hidden viewer gets no row of the new folder; it must not keep the old one's picture.
        if (i >= num_viewers)
            viewerManager->unload_viewer(viewer);
        viewer->current_dir = current_dir();
    }
    current_viewer = image_viewer[0];

    add_visited_dir(current_dir());
    // What a killed copy into this folder left behind.
    leftovers::sweepFolder(current_dir());
    show_unsaved_mark();

    // Re-setting the same source model is a no-op for the proxy in Qt 5.15; one model reset tells
    // the proxy and both views, nothing row by row. The scan is inside it: its write of the list
    // file already updates the shared list of the current folder.
    listModel->reset_list([this] {
        browsing->setList(lji_manager_ptr->scan_list_jpginfo(current_dir(), last_seen_fn, true));
    });
    // A folder that cannot be listed says so in the grid's place instead of looking empty.
    const QString unreadable = list_jpginfo()->isEmpty() ? platform::folderReadError(current_dir()) : QString();
    FolderNotice::show_text(
        iconView, unreadable.isEmpty() ? QString() : tr("This folder cannot be read: %1").arg(unreadable));
    // A filter does not carry over to another folder (it stays only into an empty one).
    unsetFilterTable();
    const int first = get_first_file_row();
    // Thumbnails of the whole folder, unless full screen or the grid is hidden.
    showHide_ThumbNail();
    check_current_favorite();
    qCDebug(lcBrowse) << "dirSelected scanned" << list_jpginfo()->size() << startup_timer->elapsed() << "ms";

    if (restore_selection) {
        int start = first;
        if (preferenceDlg->preferences().start.restore_last_seen)
            start = qMax(proxy_row_of_fn(last_seen_fn), first);
        QAbstractItemModel *model = tableView->model();
        const int last = qMin(start + num_viewers, model->rowCount()) - 1;
        if (last >= start) {
            // Persistent: the window handles events while a slow picture is decoded, and a reload
            // of the folder meanwhile leaves a plain index dangling.
            const QPersistentModelIndex startIndex = model->index(start, 0);
            // One range, one selection notice, however many viewers show its rows.
            tableView->selectionModel()->select(
                QItemSelection(startIndex, model->index(last, model->columnCount() - 1)),
                QItemSelectionModel::Select);
            if (startIndex.isValid()) {
                tableView->scrollTo(startIndex, QAbstractItemView::PositionAtCenter);
                iconView->scrollTo(startIndex, QAbstractItemView::PositionAtCenter);
                tableView->selectionModel()->setCurrentIndex(startIndex, QItemSelectionModel::Current);
            }
        }
    }
    // A folder chosen in the tree leaves the keys there, so that the next Down goes to the next
    // folder and Delete means the folder; every other load hands them to the viewer.
    if (focusWidget() != treeView)
        current_viewer->setFocus(Qt::OtherFocusReason);

    watch_folders(current_dir(), info.absolutePath());
    qCDebug(lcBrowse) << "dirSelected done" << startup_timer->elapsed() << "ms";
}

bool MainWindow::dirSelected(const QString &path)
{
    if (QFileInfo(path).isDir()) {
        const QModelIndex index = treeModel->index(path);
        if (!index.isValid())
            return false;
        const bool load = index != treeView->currentIndex();
        treeView->setCurrentIndex(index);
        // Asked for from elsewhere (history, Up, favourites): not the tree's own choice.
        if (load)
            current_viewer->setFocus(Qt::OtherFocusReason);
        return true;
    }
    warn_sorry(tr("There is no such folder") + QStringLiteral("\n %1.").arg(path));
    // Folders that differ in letter case only are different folders here.
    const int entry = visitedComboBox->findText(path, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (entry >= 0)
        visitedComboBox->removeItem(entry);
    return false;
}

bool MainWindow::save_list_jpginfo_current_dir()
{
    qCDebug(lcBrowse) << "save_list_jpginfo_current_dir" << current_dir()
                      << (current_viewer ? current_viewer->get_current_fn() : QString());
    return save_list_jpginfo_current_dir_temporary();
}

bool MainWindow::save_list_jpginfo_current_dir_temporary()
{
    if (current_dir().isEmpty())
        return false;
    if (proxyModel->rowCount() == get_first_file_row())
        last_seen_fn = QStringLiteral("");
    QList<JpgInfo> copy = *list_jpginfo();
    return lji_manager_ptr->save_list_jpginfo(current_dir(), copy, false, last_seen_fn);
}

void MainWindow::iconView_up()
{
    if (current_dir().isEmpty())
        return;
    dirSelected(QFileInfo(current_dir()).absolutePath());
}

void MainWindow::open_dirfn(const QString &dirfn)
{
    qCDebug(lcBrowse) << "open() dirfn_tmp: " << dirfn;
    const QFileInfo info(dirfn);
    if (!info.exists())
        return;
    const QString suffix = fileparts::afterLastDot(info.fileName());
    // A name without a dot needs a pattern of its own: "*." would never match it.
    const QString filter =
        info.fileName().contains(QLatin1Char('.')) ? QStringLiteral("*.%1").arg(suffix) : info.fileName();
    const QString folder = info.absolutePath();
    // Only a picture the readers can show widens the filters: a text file or a folder given here
    // must not turn every file of its kind into a picture row (and into the list file).
    // A name without a suffix counts when a reader recognises its content.
    // Asked only for a new filter: the list of formats loads every image plugin.
    const auto readable = [&info, &suffix] {
        return info.isFile() &&
               (suffix.isEmpty()
                    ? !QImageReader::imageFormat(info.absoluteFilePath()).isEmpty()
                    : QImageReader::supportedImageFormats().contains(suffix.toLower().toLatin1()));
    };
    if (!name_filters().contains(filter) && readable()) {
        browsing->setNameFilters(name_filters() + QStringList{filter});
        // The folder is shown already: leave it first so that it loads anew with the new filter.
        if (folder == current_dir())
            iconView_up();
    } else if (folder == current_dir() && row_of_fn(info.fileName()) < 0) {
        // A file made since the folder was read (a contact sheet, say), before the watcher
        // reloads it: read the folder anew so that the file has its row.
        iconView_up();
    }
    restore_selection = false;
    const bool loaded = dirSelected(folder);
    restore_selection = true;
    if (!loaded)
        return;
    tableView->selectionModel()->clearSelection();
    const QModelIndex index = proxy_index_of_fn(info.fileName());
    if (index.isValid()) {
        tableView->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        tableView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::Current |
                                                                QItemSelectionModel::Rows);
    }
    QTimer::singleShot(500, this, &MainWindow::scrollToCurrentIndexTableIcon);
}

void MainWindow::iconView_refresh()
{
    if (current_dir().isEmpty())
        return;
    dirSelected(treeModel->index(current_dir()));
}

void MainWindow::tableDblClicked(const QModelIndex &index)
{
    const QString name = proxyModel->index(index.row(), 0).data(Qt::DisplayRole).toString();
    const QString path = current_dir() + slash + name;
    if (QFileInfo(path).isDir())
        dirSelected(path);
}

void MainWindow::returnFocus()
{
    QApplication::setActiveWindow(this);
    current_viewer->setFocus(Qt::OtherFocusReason);
}

void MainWindow::refresh_after_filesystem_watcher_timeout()
{
    qCDebug(lcBrowse) << "refresh_after_filesystem_watcher_timeout" << current_dir();
    const QString parent = treeModel->filePath(treeView->currentIndex().parent());
    const QStringList watched = folderWatcher->folders();
    // An unwatched folder counts as changed.
    if (QFileInfo(current_dir()).isDir() && !folderWatcher->changed(current_dir())) {
        // The parent is watched for the tree: what comes and goes beside the folder (a download,
        // another program's temporary files) must not reload the folder and drop the selection.
        bool beside = false;
        for (const QString &dir : watched) {
            if (dir != current_dir() && folderWatcher->changed(dir)) {
                folderWatcher->retake(dir);
                beside = true;
            }
        }
        if (beside)
            treeModel->refresh(treeView->currentIndex().parent());
        return;
    }
    if (QFileInfo(current_dir()).isDir()) {
        // A shown picture that another program deleted gives way to its neighbour, as the
        // program's own delete does, rather than to the folder's first picture.
        const QString shown = current_viewer ? current_viewer->get_current_dirfn() : QString();
        const bool shownGone = !shown.isEmpty() && !current_viewer->get_current_fn().isEmpty() &&
                               !QFileInfo::exists(shown) && !QFileInfo(shown).isSymLink();
        const int min_row = get_min_row_of_viewers();
        if (shownGone)
            restore_selection = false;
        dirSelected(treeModel->index(current_dir()));
        restore_selection = true;
        if (shownGone && min_row != paging::NoneShown)
            show_rows_from(min_row);
    } else {
        dirSelected(parent);
    }
    const QModelIndex current = treeView->currentIndex();
    treeModel->refresh(current);
    treeModel->refresh(current.parent());
}

void MainWindow::make_dir()
{
    const QModelIndex current = treeView->currentIndex();
    if (!current.isValid())
        return;
    // The tree may be rebuilt while the question is open (a drive mounted): only the path lasts.
    const QFileInfo info = treeModel->fileInfo(current);
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    const CursorPause pause;
    const QString name =
        QInputDialog::getText(this, tr("Create Folder"), tr("Folder Name"), QLineEdit::Normal, QString());
    if (name.isEmpty())
        return;
    bool made = false;
    {
        const FolderWatcher::Suspension quiet(folderWatcher);
        made = QDir(folder).mkdir(name);
    }
    if (!made)
        QMessageBox::information(this, tr("Create Folder failed") + QStringLiteral("..."),
                                 tr("Failed to create folder"), QMessageBox::Ok);
    treeModel->refresh(treeModel->index(folder));
    dirSelected(treeModel->index(current_dir()));
}
