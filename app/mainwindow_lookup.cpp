// The main window's row lookups: from a file name to a list row, a model index or a proxy row, the
// folder rows on top of the table, and the names of the selected rows.

#include "app/mainwindow.h"

#include "browse/iconview.h"
#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "store/folderlist.h"
#include "store/list_jpginfo_model.h"
#include "viewer/imageviewer.h"
#include "viewer/viewermanager.h"

#include <QFileInfo>
#include <QItemSelectionModel>
#include <QSet>
#include <QTreeView>

int MainWindow::row_of_fn(const QString &fn) const
{
    // The list keeps names in case-insensitive order with a case-sensitive tie-break, so the
    // bisection tells "IMG.JPG" from "img.jpg"; a file entry wins over a folder of the same name.
    return folderlist::findFileThenFolder(*list_jpginfo(), fn);
}

QModelIndex MainWindow::source_index_of_fn(const QString &fn) const
{
    const int row = row_of_fn(fn);
    return row < 0 ? QModelIndex() : listModel->index(row, 0);
}

QModelIndex MainWindow::proxy_index_of_fn(const QString &fn) const
{
    return proxyModel->mapFromSource(source_index_of_fn(fn));
}

int MainWindow::proxy_row_of_fn(const QString &fn) const
{
    const QModelIndex index = proxy_index_of_fn(fn);
    return index.isValid() ? index.row() : -1;
}

QModelIndex MainWindow::proxy_index_of_viewer(const ImageViewer *viewer) const
{
    return proxy_index_of_fn(viewer->get_current_fn());
}

int MainWindow::proxy_row_of_viewer(const ImageViewer *viewer) const
{
    return proxy_row_of_fn(viewer->get_current_fn());
}

int MainWindow::get_first_file_row() const
{
    // Asks the disk, not the records: a folder row is a row whose name is a folder now.
    const int rows = proxyModel->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QString name = proxyModel->index(row, 0).data(Qt::DisplayRole).toString();
        if (!QFileInfo(current_dir() + slash + name).isDir())
            return row;
    }
    return rows;
}

bool MainWindow::are_viewers_empty() const
{
    return viewerManager->are_viewers_empty();
}

QModelIndex MainWindow::get_selected_index_by_fn(const QString &fn) const
{
    const QList<QModelIndex> selected = tableView->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected) {
        const QModelIndex nameIndex = proxyModel->index(index.row(), 0);
        if (nameIndex.data(Qt::DisplayRole).toString() == fn)
            return nameIndex;
    }
    return QModelIndex();
}

QModelIndex MainWindow::get_selected_index_of_viewer(const ImageViewer *viewer) const
{
    return get_selected_index_by_fn(viewer->get_current_fn());
}

QList<QModelIndex> MainWindow::unique_row_indexes(const QList<QModelIndex> &indexes) const
{
    // A set of seen rows keeps this linear in the selection, which holds every column of a row.
    QSet<int> seen;
    seen.reserve(indexes.size());
    QList<QModelIndex> rows;
    for (const QModelIndex &index : indexes) {
        const int row = index.row();
        if (seen.contains(row))
            continue;
        seen.insert(row);
        rows.append(proxyModel->index(row, 0));
    }
    return rows;
}

namespace {

// Splits the selected rows by the first file row into folder and file names.
void selectedNames(const QList<QModelIndex> &rows, int firstFileRow, bool sort, QStringList *folders,
                   QStringList *files)
{
    for (const QModelIndex &index : rows) {
        QStringList *names = index.row() < firstFileRow ? folders : files;
        if (names)
            names->append(index.data(Qt::DisplayRole).toString());
    }
    if (sort) {
        // Case-insensitive, with a fixed order for names that differ in letter case only.
        if (folders)
            folderlist::sortNames(*folders);
        if (files)
            folderlist::sortNames(*files);
    }
}

} // namespace

QStringList MainWindow::get_selected_fn_list(bool sort) const
{
    // In the views' order: the selection model keeps its ranges in the order they were made, and
    // a range dragged or shift-clicked over the grid's rows is made of pieces out of order.
    const QList<QModelIndex> rows = sorted_unique_row_indexes(tableView->selectionModel()->selectedIndexes());
    if (rows.isEmpty())
        return QStringList();
    QStringList folders, files;
    selectedNames(rows, get_first_file_row(), sort, &folders, &files);
    return folders + files;
}

QStringList MainWindow::get_selected_file_fn_list(bool sort) const
{
    const QList<QModelIndex> rows = sorted_unique_row_indexes(tableView->selectionModel()->selectedIndexes());
    if (rows.isEmpty())
        return QStringList();
    QStringList files;
    selectedNames(rows, get_first_file_row(), sort, nullptr, &files);
    return files;
}

void MainWindow::scrollToIndexTree()
{
    treeView->scrollTo(treeView->selectionModel()->currentIndex(), QAbstractItemView::PositionAtCenter);
}

void MainWindow::scrollToCurrentIndexTableIcon()
{
    const QModelIndex current = tableView->selectionModel()->currentIndex();
    iconView->scrollTo(current, QAbstractItemView::PositionAtCenter);
    tableView->scrollTo(current, QAbstractItemView::PositionAtCenter);
}
