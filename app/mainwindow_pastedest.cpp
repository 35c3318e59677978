// The paste destinations other than the current folder: Copy to / Move to with a folder dialog,
// the favourite folders and their shortcuts, the folder tree's Copy and Cut, drops on the table,
// the grid and the tree, and Paste aimed at the table's current row; with the small utility
// commands of the tree's and the file list's context menus.

#include "app/mainwindow.h"

#include "browse/iconview.h"
#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "browse/treemodel.h"
#include "store/list_jpginfo_model.h"
#include "store/lji_manager.h"
#include "viewer/cursorpause.h"
#include "viewer/imageviewer.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QItemSelection>
#include <QMenu>
#include <QMessageBox>
#include <QSortFilterProxyModel>
#include <QTreeView>

// Collects the entries to copy or move from a viewer, the table, the tree or a drop, settles on a
// target folder, and hands over to paste_dirs_files with a mode that names the route. The sources
// travel in the shared copy_cut_src lists, so a route that fills them first returns if
// file_operation_running() reports an operation under way. The favourites' menu entries and
// numbered shortcuts all end in copy_move_to_favorite, while copy_dir and cut_dir only fill the
// lists and leave the paste to a later command. Refreshing the tree's current folder and inverting
// the file selection stand apart from this flow.
void MainWindow::create_paste_destinations()
{
    // The entries themselves are made with the menus; these are the drops.
    connect(listModel, &List_jpgInfo_model::drop, this, &MainWindow::dragDrop_copy_move_dirs_files_to);
    // TreeModel::drop is overloaded, so QOverload has to name the signature: a list of rows stands
    // for entries of the file list, a string for one folder dragged by its path.
    connect(treeModel, QOverload<QList<int>, QString, Qt::DropAction>::of(&TreeModel::drop), this,
            &MainWindow::dragDrop_copy_move_dirs_files_to);
    connect(treeModel, QOverload<QString, QString, Qt::DropAction>::of(&TreeModel::drop), this,
            &MainWindow::dragDrop_copy_move_dir_to);
}

bool MainWindow::viewer_has_focus() const
{
    for (ImageViewer *viewer : image_viewer)
        if (viewer && viewer->hasFocus())
            return true;
    return false;
}

// Returns false when there is no viewer, no picture in it or no row for that picture, and in these
// cases the copy/cut lists keep what they held. Callers paste only on true, otherwise they could
// paste an earlier selection.
bool MainWindow::fill_copy_cut_list_from_viewer(bool copy)
{
    if (!current_viewer || current_viewer->get_current_fn().isEmpty())
        return false;
    const QModelIndex index = get_selected_index_of_viewer(current_viewer);
    if (!index.isValid())
        return false;
    fill_copy_cut_list({index}, copy);
    return !copy_cut_src_dirdfn_list.isEmpty();
}

void MainWindow::copy_move_files_to_fileDialog(bool copy)
{
    if (file_operation_running())
        return;
    // The focus decides the source: with a viewer focused only the current viewer's picture is
    // taken, even if the table has a larger selection.
    if (viewer_has_focus()) {
        if (!fill_copy_cut_list_from_viewer(copy))
            return;
    } else {
        fill_copy_cut_list(tableView->selectionModel()->selectedIndexes(), copy);
    }
    paste_dirs_files(to_fileDialog);
}

void MainWindow::copy_files_to_fileDialog()
{
    copy_move_files_to_fileDialog(true);
}

void MainWindow::move_files_to_fileDialog()
{
    copy_move_files_to_fileDialog(false);
}

bool MainWindow::favorite_folder_exists(const QString &folder)
{
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return true;
    const CursorPause pause;
    QMessageBox::warning(this, tr("Sorry"), tr("The path %1 does not exist.").arg(folder), QMessageBox::Ok);
    // The drive may come back: the entry leaves the menus, the favourite stays in the list.
    reloadFavoritesMenu();
    return false;
}

// With viewer_only the source is the current viewer wherever the focus is. Otherwise the focus
// chooses between viewer and table, and with the focus elsewhere nothing is filled or pasted. The
// grid has no branch of its own: its selection is read from the table's selection model.
void MainWindow::copy_move_to_favorite(const QString &folder, bool copy, bool viewer_only)
{
    if (file_operation_running())
        return;
    if (!favorite_folder_exists(folder))
        return;
    bool filled = false;
    if (viewer_only || viewer_has_focus())
        filled = fill_copy_cut_list_from_viewer(copy);
    else if (iconView->hasFocus() || tableView->hasFocus()) {
        fill_copy_cut_list(tableView->selectionModel()->selectedIndexes(), copy);
        filled = true;
    }
    if (filled)
        paste_dirs_files(to_favorite, folder);
    check_current_favorite();
}

void MainWindow::copy_to_favorites(QAction *action)
{
    copy_move_to_favorite(action->data().toString(), true, false);
}

void MainWindow::move_to_favorites(QAction *action)
{
    copy_move_to_favorite(action->data().toString(), false, false);
}

void MainWindow::copy_move_to_favorite_by_shortcut(int n, bool copy)
{
    // The number is a position in the menu as it stands now, counted from 0, and not in the
    // favourites list, since a favourite whose folder is missing leaves the menu. With three
    // entries, 0 to 2 are valid and 3 brings the warning.
    const QList<QAction *> actions = (copy ? copyToMenu : moveToMenu)->actions();
    if (n < 0 || n >= actions.size()) {
        const CursorPause pause;
        QMessageBox::warning(this, tr("No Existence"), tr("The favorite does not exist."),
                             QMessageBox::Ok);
        return;
    }
    if (current_viewer)
        current_viewer->setFocus(Qt::OtherFocusReason);
    copy_move_to_favorite(actions.at(n)->data().toString(), copy, true);
}

void MainWindow::copyto_favorite_by_shortcuts(int n)
{
    copy_move_to_favorite_by_shortcut(n, true);
}

void MainWindow::moveto_favorite_by_shortcuts(int n)
{
    copy_move_to_favorite_by_shortcut(n, false);
}

void MainWindow::copyto_favorite_by_shortcut0() { copyto_favorite_by_shortcuts(0); }
void MainWindow::copyto_favorite_by_shortcut1() { copyto_favorite_by_shortcuts(1); }
void MainWindow::copyto_favorite_by_shortcut2() { copyto_favorite_by_shortcuts(2); }
void MainWindow::copyto_favorite_by_shortcut3() { copyto_favorite_by_shortcuts(3); }
void MainWindow::copyto_favorite_by_shortcut4() { copyto_favorite_by_shortcuts(4); }
void MainWindow::moveto_favorite_by_shortcut0() { moveto_favorite_by_shortcuts(0); }
void MainWindow::moveto_favorite_by_shortcut1() { moveto_favorite_by_shortcuts(1); }
void MainWindow::moveto_favorite_by_shortcut2() { moveto_favorite_by_shortcuts(2); }
void MainWindow::moveto_favorite_by_shortcut3() { moveto_favorite_by_shortcuts(3); }
void MainWindow::moveto_favorite_by_shortcut4() { moveto_favorite_by_shortcuts(4); }

void MainWindow::copy_dir()
{
    copy_cut_dir(true);
}

void MainWindow::cut_dir()
{
    copy_cut_dir(false);
}

// Puts the tree's current folder into the copy/cut lists, one path and one matching record, and
// sets copy_flag for the paste that follows. Nothing is touched on disk here.
void MainWindow::copy_cut_dir(bool copy)
{
    if (file_operation_running())
        return;
    const QModelIndex index = treeView->currentIndex();
    if (!index.isValid())
        return;
    const QFileInfo info(treeModel->filePath(index));
    const QString path = info.absoluteFilePath();
    const QString parent = info.absolutePath();
    if (path == parent) // the root has no parent to keep its record
        return;
    copy_cut_src_dirdfn_list.clear();
    copy_cut_src_jpgInfo_list.clear();
    copy_cut_src_dirdfn_list.append(path);
    // The store gives the folder's stored record, or a new folder record when it has none.
    copy_cut_src_jpgInfo_list.append(lji_manager_ptr->get_jpginfo(parent, info.fileName()));
    copy_flag = copy;
}

void MainWindow::dragDrop_copy_move_dirs_files_to(QList<int> src_rows, QString target_dirdfn,
                                                  Qt::DropAction action)
{
    if (file_operation_running() || !QFileInfo(target_dirdfn).isDir())
        return;
    QModelIndexList indexes;
    for (int row : qAsConst(src_rows)) {
        // The drop carries source rows of listModel, while fill_copy_cut_list is given proxy
        // indexes throughout. A row hidden by the filter maps to an invalid index and is left out.
        const QModelIndex index = proxyModel->mapFromSource(listModel->index(row, 0));
        if (index.isValid())
            indexes.append(index);
    }
    fill_copy_cut_list(indexes, action == Qt::CopyAction);
    paste_dirs_files(to_dragDrop, QDir(target_dirdfn).absolutePath());
}

// Handles a folder dragged by its path. fill_copy_cut_list needs a table row, so the window first
// opens the folder's parent and looks the folder up there by name.
void MainWindow::dragDrop_copy_move_dir_to(QString src_dirdn, QString target_dirdfn, Qt::DropAction action)
{
    if (file_operation_running()) {
        const CursorPause pause;
        QMessageBox::warning(this, tr("Wait"), tr("Wait until the paste thread finished."),
                             QMessageBox::Ok);
        return;
    }
    if (!QFileInfo(target_dirdfn).isDir() || !QFileInfo(src_dirdn).isDir())
        return;
    const QString target = QDir(target_dirdfn).absolutePath();
    const QString parent = QFileInfo(src_dirdn).absolutePath();
    // Dropping /a/b on /a changes nothing, because its parent is already the target. The second
    // test stops a root, whose parent is itself.
    if (parent == target || parent == QFileInfo(src_dirdn).absoluteFilePath())
        return;
    restore_selection = false;
    const bool loaded = dirSelected(parent);
    // Set back before the result is tested, so that a failed load does not leave the flag off for
    // later folder changes.
    restore_selection = true;
    if (!loaded)
        return;
    const int row = proxy_row_of_fn(QFileInfo(src_dirdn).fileName());
    // The parent is loaded but the folder has no row in the proxy, for instance because the filter
    // hides it.
    if (row < 0)
        return;
    fill_copy_cut_list({proxyModel->index(row, 0)}, action == Qt::CopyAction);
    paste_dirs_files(to_dragDrop, target);
}

bool MainWindow::paste_dirs_files_to_currentIndex()
{
    iconView->setFocus(Qt::OtherFocusReason);
    const QModelIndex current = tableView->selectionModel()->currentIndex();
    // The current cell may lie in any column, but the name is read from column 0.
    const QString name =
        current.isValid() ? proxyModel->index(current.row(), 0).data(Qt::DisplayRole).toString() : QString();
    const QString path = current_dir() + slash + name;
    QString dest = current_dir();
    // Only a writable folder under the current row becomes the target; anything else falls back to
    // the current folder. In /pics, a current row "may" that is such a folder gives /pics/may, and
    // a picture's row gives /pics.
    if (!name.isEmpty() && QFileInfo(path).isDir() && is_dir_writable(path))
        dest = path;
    return paste_dirs_files(to_currentIndex, dest);
}

void MainWindow::refresh_dir()
{
    const QModelIndex index = treeView->currentIndex();
    if (index.isValid())
        treeModel->refresh(index);
}

// Builds the inverted selection completely before touching the old one, because isSelected() has
// to answer from the selection the user made.
void MainWindow::invert_selection()
{
    QItemSelectionModel *selection = tableView->selectionModel();
    QAbstractItemModel *model = tableView->model();
    const int columns = model->columnCount();
    QItemSelection inverted;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString name = model->index(row, 0).data(Qt::DisplayRole).toString();
        // Folders are never selected by this command, nor rows whose file has gone.
        if (name.isEmpty() || !QFileInfo(current_dir() + slash + name).isFile())
            continue;
        // One selected cell makes the whole row count as selected, so a partly selected row ends
        // up unselected and not half inverted.
        bool any = false;
        for (int column = 0; column < columns && !any; ++column)
            any = selection->isSelected(model->index(row, column));
        if (!any)
            inverted.select(model->index(row, 0), model->index(row, columns - 1));
    }
    selection->clearSelection();
    // The ranges go in with one call, so the views get one selection change instead of one for
    // each row.
    selection->select(inverted, QItemSelectionModel::Select);
}
