// The search-and-filter dialog as the main window uses it: made once on the window's browsing
// context, shown modally for the current folder, and the hand-over of its results to the file
// table and the clipboard (selection mirroring, filter, copy and cut, paste and delete requests).

#include "app/mainwindow.h"

#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "browse/treemodel.h"
#include "metadata/searchdialog.h"
#include "store/browsingcontext.h"
#include "viewer/cursorpause.h"
#include "viewer/imageviewer.h"

#include <QFileInfo>
#include <QItemSelection>
#include <QTimer>
#include <QTreeView>

void MainWindow::create_search_dialog()
{
    searchDialog = new SearchDialog(this, browsing, lji_manager_ptr, data_dir);
    searchDialog->setModal(true);
    searchDialog->last_selected_fn = [this] { return last_seen_fn; };
    searchDialog_selected_dirfns = [this] { return searchDialog->get_selected_dirfns(); };

    connect(searchDialog, &SearchDialog::copy_cut_list_signal, this,
            [this](const QStringList &dirfns, const QList<JpgInfo> &records, bool copy) {
                copy_cut_src_dirdfn_list = dirfns;
                copy_cut_src_jpgInfo_list = records;
                copy_flag = copy;
            });
    connect(searchDialog, &SearchDialog::paste_dir_files_signal, this,
            [this](Copy_move_destDir_mode mode) { paste_dirs_files(mode); });
    connect(searchDialog, &SearchDialog::delete_filesSignal, this,
            QOverload<const QStringList &, Delete_option>::of(&MainWindow::delete_files));
    connect(searchDialog, &SearchDialog::setSelected_fn_list_signal, this, &MainWindow::setSelected_fn_list);
    connect(searchDialog, &SearchDialog::filterTable_signal, this, &MainWindow::filterTable_unCheckTagShow);
    connect(searchDialog, &SearchDialog::dirSelectedSignal, this, &MainWindow::dirSelected_by_searchdialog);
    connect(searchDialog, &SearchDialog::fileSelectedSignal, this,
            QOverload<const QStringList &, const QStringList &>::of(&MainWindow::fileSelected));
    // Every change of the category names, from the editor or an import, reaches both menus.
    connect(browsing, &BrowsingContext::categoriesChanged, this,
            &MainWindow::reload_category_actions_on_mainwindows_searchdlg);
}

void MainWindow::search()
{
    searchDialog->set_openWith_list(list_openWith);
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
