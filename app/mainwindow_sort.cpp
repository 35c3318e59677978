// The order of the table and the grid: the "Sort by" menu and the table header kept in step, and
// the shuffle, which keeps folders on top.

#include "app/mainwindow.h"

#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "platform/logging.h"
#include "store/list_jpginfo_model.h"
#include "store/listcolumns.h"

#include <QActionGroup>
#include <QHeaderView>
#include <QItemSelectionModel>

#include <cstdlib>

namespace {

// The sort keys of the menu's actions, by table column.
const char *const sortKeys[] = {"name", "type", "caption", "size", "date", "category", "rating", "tooltip"};
constexpr int sortKeyCount = int(sizeof(sortKeys) / sizeof(sortKeys[0]));

} // namespace

void MainWindow::sortBy(QAction *action)
{
    if (!action)
        return;
    const Qt::SortOrder order = actionDescending->isChecked() ? Qt::DescendingOrder : Qt::AscendingOrder;
    const QString key = action->data().toString();
    for (int column = 0; column < sortKeyCount; ++column) {
        if (key == QLatin1String(sortKeys[column])) {
            qCDebug(lcBrowse) << "sortBy" << key << order;
            tableView->sortByColumn(column, order);
            return;
        }
    }
}

void MainWindow::sortBy()
{
    // After a shuffle no entry is checked, and "Descending" alone sorts nothing.
    sortBy(actionGroup_sortBy->checkedAction());
}

void MainWindow::tableView_horizontalHeader_clicked(int column)
{
    // The table has sorted already; only the menu follows. setChecked emits no triggered().
    actionDescending->setChecked(tableView->horizontalHeader()->sortIndicatorOrder() == Qt::DescendingOrder);
    if (column < 0 || column >= sortKeyCount)
        return;
    for (QAction *action : actionGroup_sortBy->actions()) {
        if (action->data().toString() == QLatin1String(sortKeys[column])) {
            action->setChecked(true);
            return;
        }
    }
}

void MainWindow::shuffle_rows()
{
    const int folders = get_first_file_row();
    if (folders == proxyModel->rowCount())
        return;
    const int rows = listModel->rowCount();
    proxyModel->random_keys.clear();
    proxyModel->random_keys.reserve(rows);
    for (int row = 0; row < rows; ++row)
        proxyModel->random_keys.append(std::rand());
    // Flipping the order makes every shuffle a change of the sort, so the proxy always sorts
    // again; with random keys the direction does not matter, and folders stay on top either way.
    const Qt::SortOrder order = tableView->horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    tableView->sortByColumn(listcolumn::Shuffle, order);
}

void MainWindow::shuffle_images()
{
    // Without a current cell the new one goes to the first column.
    const int column = qMax(0, tableView->currentIndex().column());
    shuffle_rows();
    tableView->clearSelection();

    const int first = get_first_file_row();
    // Through an invalid index, so that the viewers hear of a new current row even when its
    // number stays the same.
    tableView->setCurrentIndex(QModelIndex());
    tableView->setCurrentIndex(proxyModel->index(first, column));

    const int last = qMin(first + num_viewers, proxyModel->rowCount()) - 1;
    if (last >= first) {
        const QItemSelection rows(proxyModel->index(first, 0),
                                  proxyModel->index(last, proxyModel->columnCount() - 1));
        tableView->selectionModel()->select(rows, QItemSelectionModel::Select);
    }

    // After a shuffle no sort entry is checked. Unchecked while the group is exclusive, so that
    // the group forgets its checked entry too.
    for (QAction *action : actionGroup_sortBy->actions())
        action->setChecked(false);
}
