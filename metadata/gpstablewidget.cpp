/*
 * Shows GPS places in a read-only table and edits the list behind it. A list entry is a name plus
 * one "latitude,longitude" text, which is split over the last two cells for display and joined
 * again with a comma when written back. Row i stands for list entry i, so the editing methods
 * change both together; after a change made to the list elsewhere, reload_rows() brings the table
 * back in step. The widget keeps only a pointer to the list and never deletes it.
 */
#include "metadata/gpstablewidget.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QStyle>

GpsTableWidget::GpsTableWidget(GpsPlaceList *gps_list, QWidget *parent)
    : QTableWidget(0, 3, parent), gps_list(gps_list)
{
    horizontalHeader()->setStretchLastSection(true);
    // The latitude column keeps to its text; the longitude, last, has the width sizeHint() asks for.
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    setHorizontalHeaderLabels({tr("Name"), tr("Latitude"), tr("Longitude")});
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    setStyleSheet(QStringLiteral("QTableView::item:selected { background-color: dodgerblue}"));
    reload_rows();
}

QSize GpsTableWidget::sizeHint() const
{
    const int last = columnCount() - 1;
    int width = 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    if (!verticalHeader()->isHidden())
        width += verticalHeader()->sizeHint().width();
    for (int column = 0; column < last; ++column)
        width += columnWidth(column);
    // The last column is stretched, so its present width says nothing about its text; the wider of
    // its cells' hint and its header's hint counts instead.
    if (last >= 0)
        width += qMax(sizeHintForColumn(last), horizontalHeader()->sectionSizeHint(last));
    const QSize base = QTableWidget::sizeHint();
    return {qMax(width, base.width()), base.height()};
}

void GpsTableWidget::reload_rows()
{
    setRowCount(0);
    // Going from the last entry to the first while inserting at row 0 gives list order: for A, B,
    // C the table holds C, then B C, then A B C.
    for (int i = gps_list->size() - 1; i >= 0; --i)
        insert_table_row(0, QStringList{gps_list->at(i).first} + split_position(gps_list->at(i).second));
}

void GpsTableWidget::insert_table_row(int row, const QStringList &texts)
{
    insertRow(row);
    // value() yields an empty string past the end, so a position that splits into too few parts
    // still gets all three cells.
    for (int column = 0; column < 3; ++column)
        setItem(row, column, new QTableWidgetItem(texts.value(column)));
}

QStringList GpsTableWidget::row_texts(int row) const
{
    QStringList texts;
    for (int column = 0; column < 3; ++column) {
        const QTableWidgetItem *cell = item(row, column);
        texts << (cell ? cell->text() : QString());
    }
    return texts;
}

// With skip_row, a caller can test a new name for a row without meeting that row's own present
// name.
int GpsTableWidget::row_of_name(const QString &name, int skip_row) const
{
    const QString lower = name.toLower();
    for (int i = 0; i < gps_list->size(); ++i)
        if (i != skip_row && gps_list->at(i).first.toLower() == lower)
            return i;
    return -1;
}

bool GpsTableWidget::edit_current_row(const QStringList &texts)
{
    const int row = currentRow();
    // currentRow() is -1 while no cell is current.
    if (texts.size() < 3 || row < 0 || row >= gps_list->size()) {
        QMessageBox::warning(this, tr("Failed"), tr("Could not edit."));
        return false;
    }
    for (int column = 0; column < 3; ++column)
        setItem(row, column, new QTableWidgetItem(texts.at(column)));
    (*gps_list)[row] = GpsPlace(texts.at(0), texts.at(1) + QLatin1Char(',') + texts.at(2));
    return true;
}

int GpsTableWidget::insert_place(int row, const QStringList &texts)
{
    if (texts.size() < 3) {
        QMessageBox::warning(this, tr("Failed"), tr("Could not insert. Not sufficient information."));
        return 0;
    }
    // The comparison ignores letter case, so "PARIS" is turned down when "Paris" is listed; this
    // case shows no message and is told only by the result.
    if (row_of_name(texts.at(0)) >= 0)
        return 2;
    // A row past either end would corrupt the list; the nearest end is meant.
    row = qBound(0, row, gps_list->size());
    gps_list->insert(row, GpsPlace(texts.at(0), texts.at(1) + QLatin1Char(',') + texts.at(2)));
    insert_table_row(row, texts.mid(0, 3));
    return 1;
}

// Both rows must exist, because item() gives null outside the table. The texts of both are copied
// first, as the first setText() already overwrites row a.
void GpsTableWidget::swap_rows(int a, int b)
{
    const QStringList ta = row_texts(a);
    const QStringList tb = row_texts(b);
    for (int column = 0; column < 3; ++column) {
        item(a, column)->setText(tb.at(column));
        item(b, column)->setText(ta.at(column));
    }
    gps_list->swapItemsAt(a, b);
}

// The row must be a valid index of the list; it is not checked here.
void GpsTableWidget::remove_place(int row)
{
    gps_list->removeAt(row);
    removeRow(row);
}
