// The search-and-filter dialog as the main window uses it: made once with pointers into the
// window's data, shown modally for the current folder, and the hand-over of its results to the
// file table (selection mirroring, filter, paste and delete requests).

#include "app/mainwindow.h"

#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "browse/treemodel.h"
#include "metadata/searchdialog.h"
#include "store/categories.h"
#include "viewer/cursorpause.h"
#include "viewer/imageviewer.h"

#include <QFileInfo>
#include <QItemSelection>
#include <QTimer>
#include <QTreeView>

void MainWindow::create_search_dialog()
{
    searchDialog =
        new SearchDialog(this, &name_filters(), browsing, lji_manager_ptr, &thumb_box(),
                         &browsing->categories(), &browsing->categoryOrder(), &list_openWith, &data_dir);
    searchDialog->set_copy_cut_pointers(&copy_cut_src_dirdfn_list, &copy_cut_src_jpgInfo_list, &copy_flag);
    searchDialog->set_current_dir_pointers(&current_dir(), list_jpginfo(), &last_seen_fn);
    searchDialog->setModal(true);
    searchDialog->thumb_folder_ptr = &thumb_folder();
    searchDialog_selected_dirfns = [this] { return searchDialog->get_selected_dirfns(); };

    connect(searchDialog, &SearchDialog::paste_dir_files_signal, this,
            [this](Copy_move_destDir_mode mode) { paste_dirs_files(mode); });
    connect(searchDialog, &SearchDialog::delete_filesSignal, this,
            QOverload<const QStringList &, Delete_option>::of(&MainWindow::delete_files));
    connect(searchDialog, &SearchDialog::setSelected_fn_list_signal, this, &MainWindow::setSelected_fn_list);
    connect(searchDialog, &SearchDialog::filterTable_signal, this, &MainWindow::filterTable_unCheckTagShow);
    connect(searchDialog, &SearchDialog::dirSelectedSignal, this, &MainWindow::dirSelected_by_searchdialog);
    connect(searchDialog, &SearchDialog::fileSelectedSignal, this,
            QOverload<const QStringList &, const QStringList &>::of(&MainWindow::fileSelected));
    if (categoriesDlg)
        connect(categoriesDlg, &Categories::categories_edited, this,
                &MainWindow::reload_category_actions_on_mainwindows_searchdlg);
}

void MainWindow::search()
{
    searchDialog->prepare(current_dir());
    start_search_notice();
    const CursorPause pause;
    searchDialog->exec();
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
