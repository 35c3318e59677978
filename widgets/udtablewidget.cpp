/*
 * Keeps a table and the list of text pairs behind it in step. fill_table() rebuilds the rows from
 * the list through insert_row(), which touches only the table. up() and down() check the current
 * row against the fixed head and the last row, have swap_rows() exchange cells and list entries,
 * then emit tableEdited_sig().
 */
#include "widgets/udtablewidget.h"

#include <QHeaderView>

UdTableWidget::UdTableWidget(DataList *list, const QStringList &headerLabels, int num_const_entries_tmp,
                             QWidget *parent)
    : QTableWidget(parent), data_list(list), num_columns(headerLabels.size()),
      num_const_entries(num_const_entries_tmp)
{
    setRowCount(0);
    setColumnCount(num_columns);
    setHorizontalHeaderLabels(headerLabels);
    horizontalHeader()->setStretchLastSection(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setStyleSheet(QStringLiteral("QTableView::item:selected { background-color: dodgerblue}"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void UdTableWidget::insert_row(int row, QStringList texts)
{
    insertRow(row);
    while (texts.size() < 2)
        texts.append(QString());
    for (int column = 0; column < num_columns; ++column)
        setItem(row, column, new QTableWidgetItem(texts.value(column)));
}

void UdTableWidget::swap_rows(int a, int b)
{
    const int size = data_list ? data_list->size() : 0;
    if (a < num_const_entries || a < 0 || b < num_const_entries || b < 0 || b >= size || a >= size)
        return;
    if (!item(a, 0) || !item(b, 0))
        return;
    // The cells are set from copies of the list's pairs; with one column the second text has no
    // cell but still moves in the list.
    const QPair<QString, QString> first = data_list->at(a);
    const QPair<QString, QString> second = data_list->at(b);
    item(a, 0)->setText(second.first);
    item(b, 0)->setText(first.first);
    if (num_columns > 1 && item(a, 1) && item(b, 1)) {
        item(a, 1)->setText(second.second);
        item(b, 1)->setText(first.second);
    }
    data_list->swapItemsAt(a, b);
}

void UdTableWidget::up()
{
    if (!currentItem())
        return;
    const int r = currentRow();
    // With two fixed entries, row 2 is the first movable one and stays, while row 3 may go to 2.
    if (r <= num_const_entries)
        return;
    swap_rows(r, r - 1);
    selectRow(r - 1);
    emit tableEdited_sig();
}

void UdTableWidget::down()
{
    if (!currentItem())
        return;
    const int r = currentRow();
    if (r >= rowCount() - 1 || r < num_const_entries)
        return;
    swap_rows(r, r + 1);
    selectRow(r + 1);
    emit tableEdited_sig();
}

void UdTableWidget::fill_table()
{
    setRowCount(0);
    if (!data_list)
        return;
    // Each insertion at row 0 pushes the earlier ones down, so going backwards ends in list order:
    // of three entries, entry 2 goes in first and finishes in row 2.
    for (int i = data_list->size() - 1; i >= 0; --i)
        insert_row(0, {data_list->at(i).first, data_list->at(i).second});
}
