/*
 * Keeps check boxes in a one-column table and reads the order of work from the rows. A box carries
 * its transform's name as its object name, and that name, not the row, ties it to its label and to
 * the list of checked transforms. Moving a transform rebuilds two boxes with their names and
 * states exchanged, so a box pointer must not be kept across a move. The current row follows the
 * box that has the focus, and the up and down slots act on that row.
 */
#include "convert/transformtablewidget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QStyle>

namespace {

// Parallel to transformNames(): entry i is the label of name i, so both lists must change
// together. The macro only marks the texts for translation; labelOf() looks the translation up at
// run time.
const char *const kLabels[] = {QT_TRANSLATE_NOOP("TransformTableWidget", "Rotate"),
                               QT_TRANSLATE_NOOP("TransformTableWidget", "Crop"),
                               QT_TRANSLATE_NOOP("TransformTableWidget", "Scale"),
                               QT_TRANSLATE_NOOP("TransformTableWidget", "Resize"),
                               QT_TRANSLATE_NOOP("TransformTableWidget", "Effects"),
                               QT_TRANSLATE_NOOP("TransformTableWidget", "Watermark"),
                               QT_TRANSLATE_NOOP("TransformTableWidget", "Text")};

} // namespace

// Built on the first call and then shared. For example, "checkBox_resize" has index 3 here, and
// labelOf() uses that index to find "Resize".
const QStringList &TransformTableWidget::transformNames()
{
    static const QStringList names{QStringLiteral("checkBox_rotate"),  QStringLiteral("checkBox_crop"),
                                   QStringLiteral("checkBox_scale"),   QStringLiteral("checkBox_resize"),
                                   QStringLiteral("checkBox_effects"), QStringLiteral("checkBox_watermark"),
                                   QStringLiteral("checkBox_text")};
    return names;
}

QString TransformTableWidget::labelOf(const QString &name)
{
    const int i = transformNames().indexOf(name);
    return i < 0 ? QString() : QCoreApplication::translate("TransformTableWidget", kLabels[i]);
}

TransformTableWidget::TransformTableWidget(QWidget *parent) : QTableWidget(parent)
{
    const QStringList &names = transformNames();
    setRowCount(names.size());
    setColumnCount(1);
    setHorizontalHeaderLabels({tr("Order of Transform")});
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setStyleSheet(QStringLiteral("QTableView::item:selected { background-color: dodgerblue}"));
    // The vertical header's length is the sum of the row heights, even while the header is hidden.
    setFixedHeight(verticalHeader()->length() + 25);

    connect(this, &QTableWidget::itemSelectionChanged, this, &TransformTableWidget::changeCurrentIndex);
    for (int row = 0; row < names.size(); ++row)
        setCellWidget(row, 0, makeBox(names.at(row), false));
    // Wide enough for its title and for each transform's name, measured in the fonts they get.
    ensurePolished();
    QHeaderView *header = horizontalHeader();
    header->ensurePolished();
    int need = header->fontMetrics().horizontalAdvance(horizontalHeaderItem(0)->text()) +
               2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 4;
    for (int row = 0; row < names.size(); ++row)
        need = qMax(need, cellWidget(row, 0)->sizeHint().width() + 4);
    setMinimumWidth(need + 2 * frameWidth() + 12);
}

// The box is made without a parent; setCellWidget() gives it to the table. setChecked() does not
// emit clicked, so building a box reports no change.
QCheckBox *TransformTableWidget::makeBox(const QString &name, bool checked)
{
    auto *box = new QCheckBox(labelOf(name));
    box->setObjectName(name);
    box->setChecked(checked);
    connect(box, &QCheckBox::clicked, this, &TransformTableWidget::changeCurrentIndex);
    return box;
}

// Null if the row has no check box, so callers test the result.
QCheckBox *TransformTableWidget::checkBoxAt(int row) const
{
    return qobject_cast<QCheckBox *>(cellWidget(row, 0));
}

// Setting the current index can change the selection, which calls this slot again through
// itemSelectionChanged. The inner call picks the same cell and leaves the selection as it is, so
// the recursion ends there, but currentIndex_changed may be emitted more than once for one click.
void TransformTableWidget::changeCurrentIndex()
{
    for (int row = 0; row < rowCount(); ++row) {
        QCheckBox *box = checkBoxAt(row);
        if (box && box->hasFocus())
            setCurrentIndex(model()->index(row, 0));
    }
    emit currentIndex_changed();
}

bool TransformTableWidget::move_row(int a, int b)
{
    if (a < 0 || b < 0 || a >= rowCount() || b >= rowCount())
        return false;
    QCheckBox *boxA = checkBoxAt(a);
    QCheckBox *boxB = checkBoxAt(b);
    if (!boxA || !boxB)
        return false;
    // Names and states are copied out before the first replacement, because the old boxes cannot
    // be read after it.
    const QString nameA = boxA->objectName();
    const QString nameB = boxB->objectName();
    const bool checkedA = boxA->isChecked();
    const bool checkedB = boxB->isChecked();
    // setCellWidget destroys the box it replaces.
    setCellWidget(a, 0, makeBox(nameB, checkedB));
    setCellWidget(b, 0, makeBox(nameA, checkedA));
    return true;
}

// With no current row r is -1, and in the top row r - 1 is -1; move_row() refuses both. After a
// move the current row goes along with the transform.
void TransformTableWidget::up()
{
    const int r = currentRow();
    if (move_row(r - 1, r))
        setCurrentIndex(model()->index(r - 1, 0));
}

// In the last row r + 1 equals rowCount(), and with no current row r is -1, so move_row() refuses
// and the current row stays.
void TransformTableWidget::down()
{
    const int r = currentRow();
    if (move_row(r, r + 1))
        setCurrentIndex(model()->index(r + 1, 0));
}

QStringList TransformTableWidget::checkedTransforms() const
{
    QStringList list;
    const QStringList &names = transformNames();
    for (int row = 0; row < rowCount(); ++row) {
        const QCheckBox *box = checkBoxAt(row);
        if (box && box->isChecked() && names.contains(box->objectName()))
            list.append(box->objectName());
    }
    return list;
}
