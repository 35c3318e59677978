// The search-and-filter dialog as the main window uses it: made once with pointers into the
// window's data, shown modally for the current folder, and the hand-over of its results to the
// file table (selection mirroring, filter, paste and delete requests).

#include "app/mainwindow.h"

#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "browse/treemodel.h"
#include "metadata/searchdialog.h"
#include "store/categories.h"
#include "viewer/imageviewer.h"

#include <QFileInfo>
#include <QItemSelection>
#include <QTimer>
#include <QTreeView>

void MainWindow::create_search_dialog()
{
    searchDialog = new SearchDialog(this, &name_filters, &proxy_filters, lji_manager_ptr, &thumb_box,
                                    &categories_hash, &categories_hash_keyOrder, &list_openWith, &data_dir);
    searchDialog->set_copy_cut_pointers(&copy_cut_src_dirdfn_list, &copy_cut_src_jpgInfo_list, &copy_flag);
    searchDialog->set_current_dir_pointers(&current_dir, list_jpginfo, &last_seen_fn);
    searchDialog->setModal(true);
    searchDialog->thumb_folder_ptr = &thumb_folder;

    connect(searchDialog, &SearchDialog::paste_dir_files_signal, this,
            [this](Copy_move_destDir_mode mode) { paste_dirs_files(mode); });
    connect(searchDialog, &SearchDialog::delete_filesSignal, this,
            [this](const QStringList &paths, int option) { delete_files(paths, Delete_option(option)); });
    connect(searchDialog, SIGNAL(setSelected_fn_list_signal()), this, SLOT(setSelected_fn_list()));
    connect(searchDialog, SIGNAL(filterTable_signal()), this, SLOT(filterTable_unCheckTagShow()));
    connect(searchDialog, SIGNAL(dirSelectedSignal(QString)), this,
            SLOT(dirSelected_by_searchdialog(QString)));
    connect(searchDialog, SIGNAL(fileSelectedSignal(QStringList, QStringList)), this,
            SLOT(fileSelected(QStringList, QStringList)));
    if (categoriesDlg)
        connect(categoriesDlg, SIGNAL(categories_edited()), this,
                SLOT(reload_category_actions_on_mainwindows_searchdlg()));
}

void MainWindow::search()
{
    searchDialog->prepare(current_dir);
    for (ImageViewer *viewer : image_viewer)
        viewer->stop_mouseMovementTimer_ifFullScreen();
    searchDialog->exec();
    for (ImageViewer *viewer : image_viewer)
        viewer->start_mouseMovementTimer_ifFullScreen();
}

void MainWindow::fileSelected(const QStringList &selected, const QStringList &deselected_in)
{
    QStringList deselected = deselected_in;
    const QString folder = selected.isEmpty() ? QString() : QFileInfo(selected.first()).absolutePath();
    QItemSelectionModel *selection = tableView->selectionModel();
    if (!selected.isEmpty() && folder == current_dir) {
        const QStringList chosen = searchDialog->get_selected_dirfns();
        for (const QModelIndex &index : selection->selectedIndexes()) {
            const QString path = current_dir + slash + index.sibling(index.row(), 0).data().toString();
            if (!chosen.contains(path))
                deselected.append(path);
        }
    }

    const int lastColumn = proxyModel->columnCount() - 1;
    QItemSelection drop;
    for (const QString &path : qAsConst(deselected)) {
        const int row = proxy_row_of_fn(QFileInfo(path).fileName());
        if (row >= 0)
            drop.select(proxyModel->index(row, 0), proxyModel->index(row, lastColumn));
    }
    if (!drop.isEmpty())
        selection->select(drop, QItemSelectionModel::Deselect);

    if (selected.isEmpty())
        return;
    if (folder != current_dir) {
        restore_selection = false;
        treeView->setCurrentIndex(treeModel->index(folder));
        restore_selection = true;
        QTimer::singleShot(500, this, &MainWindow::scrollToIndexTree);
    }
    QItemSelection chosenCells;
    int minRow = 999999;
    for (const QString &path : selected) {
        const QModelIndex index = proxy_index_of_fn(QFileInfo(path).fileName());
        if (index.isValid())
            chosenCells.select(index, index);
        minRow = std::min(minRow, index.isValid() ? index.row() : -1);
    }
    tableView->setCurrentIndex(proxyModel->index(minRow, 0));
    selection->select(chosenCells, QItemSelectionModel::Select);
}

void MainWindow::setSelected_fn_list()
{
    unsetFilterTable_and_show_fileInfo_textItem();
    QStringList names;
    for (const QModelIndex &index : tableView->selectionModel()->selectedIndexes())
        names.append(index.data().toString());
    searchDialog->set_selected_fn_list(names);
    tableView->clearSelection();
}

void MainWindow::reload_category_actions_on_mainwindows_searchdlg()
{
    // The window's own category actions are made on first use; once made they follow the edit.
    if (category_actions_built)
        reload_category_actions();
    searchDialog->reload_categories();
}
