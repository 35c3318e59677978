/*
 * Runs an editable table of text pairs whose first num_const_entries rows are fixed. buildWidgets
 * creates the table and buttons around a DataList; insert, edit and remove then change the table's
 * rows and that list together, so row r and entry r stay the same entry. New texts come from
 * runEditDialog and must pass acceptTexts before they are stored. Changes are announced by the
 * table's tableEdited_sig, which the dialog passes on.
 */
#include "widgets/udtabledlg.h"

#include "widgets/fitscreen.h"
#include "widgets/udtableeditdlg.h"
#include "widgets/udtablewidget.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>

UdTableDlg::UdTableDlg(QWidget *parent, Qt::WindowFlags f) : QDialog(parent, f)
{
    fitscreen::keepOnScreen(this);
}

void UdTableDlg::buildWidgets(DataList *list, const QStringList &headerLabels_tmp, const QSize &size,
                              bool showHHeader, bool showVHeader, int num_const_entries_tmp)
{
    // A non-null table marks the dialog as built, so the widgets and connections are made once.
    if (udTable)
        return;
    headerLabels = headerLabels_tmp;
    num_const_entries = num_const_entries_tmp;
    udTable = new UdTableWidget(list, headerLabels, num_const_entries, this);
    udTable->setColumnWidth(0, 200);
    udTable->horizontalHeader()->setVisible(showHHeader);
    udTable->verticalHeader()->setVisible(showVHeader);
    resize(size);

    pushButton_insert = new QPushButton(tr("Insert") + QStringLiteral("..."));
    pushButton_remove = new QPushButton(tr("Remove"));
    pushButton_edit = new QPushButton(tr("Edit") + QStringLiteral("..."));
    pushButton_up = new QPushButton(QIcon(QStringLiteral(":/icons/triup.png")), QString());
    pushButton_down = new QPushButton(QIcon(QStringLiteral(":/icons/tridown.png")), QString());
    pushButton_close = new QPushButton(tr("Close"));
    // These need a chosen row; setButtonsEnableDisable turns them on once the selection changes.
    for (QPushButton *button : {pushButton_remove, pushButton_edit, pushButton_up, pushButton_down})
        button->setEnabled(false);

    auto *layout = new QGridLayout(this);
    layout->addWidget(udTable, 0, 0, 1, 8);
    layout->addWidget(pushButton_insert, 1, 0);
    layout->addWidget(pushButton_remove, 1, 1);
    layout->addWidget(pushButton_edit, 1, 2);
    layout->addWidget(pushButton_up, 1, 4);
    layout->addWidget(pushButton_down, 1, 5);
    layout->addWidget(pushButton_close, 1, 7);

    connect(udTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &UdTableDlg::setButtonsEnableDisable);
    connect(pushButton_insert, &QPushButton::clicked, this, &UdTableDlg::insert);
    connect(pushButton_remove, &QPushButton::clicked, this, &UdTableDlg::remove);
    connect(pushButton_edit, &QPushButton::clicked, this, &UdTableDlg::edit);
    connect(pushButton_up, &QPushButton::clicked, this, &UdTableDlg::up);
    connect(pushButton_down, &QPushButton::clicked, this, &UdTableDlg::down);
    connect(pushButton_close, &QPushButton::clicked, this, &UdTableDlg::close);
    connect(udTable, &UdTableWidget::tableEdited_sig, this, &UdTableDlg::tableEdited_sig);

    // table_type is read here, so it has to be set before buildWidgets is called.
    if (table_type == SelectionRatios)
        pushButton_close->hide();
    if (table_type == SavedSettings) {
        pushButton_insert->hide();
        pushButton_edit->hide();
    }
}

void UdTableDlg::buildWidgets(const DataList &list, const QStringList &headerLabels_tmp, const QSize &size,
                              bool showHHeader, bool showVHeader, int num_const_entries_tmp)
{
    // The table works through a pointer to its list, so the copy is kept in a member that lives as
    // long as the dialog. Edits then reach this copy and not the caller's list.
    own_list = list;
    buildWidgets(&own_list, headerLabels_tmp, size, showHHeader, showVHeader, num_const_entries_tmp);
}

namespace {

// Why the texts of a program entry are refused (empty when they are not), and the command as it
// is kept: a bare name is looked up on the search path now, and the program found is the one
// kept, whatever the folder the program is later started from. A path names the program as it
// stands.
QString programRefusal(QStringList &texts)
{
    // Needs two texts, name and command. The reference points into `texts`, which is why the
    // command is replaced only at the end, after the message has used it as typed.
    const QString &command = texts.at(1);
    const bool path = command.contains(QLatin1Char('/'));
    // findExecutable() gives an empty string when nothing is found. A bare "sort" might become
    // "/usr/bin/sort", while "./sort" holds a slash and is only checked for existence.
    const QString found = path || command.isEmpty() ? QString() : QStandardPaths::findExecutable(command);
    QString why;
    if (texts.at(0).isEmpty())
        why = UdTableDlg::tr("The program has no name.");
    else if (command.isEmpty())
        why = UdTableDlg::tr("The command is missing.");
    else if (path ? !QFileInfo::exists(command) : found.isEmpty())
        why =
            UdTableDlg::tr("%1 was not found: give the program's full path, or the name of a program on the "
                           "search path.")
                .arg(command);
    if (!found.isEmpty())
        texts[1] = found;
    return why;
}

} // namespace

// Checks the texts by kind of list and may rewrite them. A refused text is emptied, and the common
// test for empty texts below then turns the whole entry down.
bool UdTableDlg::acceptTexts(int table_type, QStringList &texts)
{
    if (table_type == SelectionRatios && !texts.isEmpty()) {
        // "16:9" and " 16 x 9 " pass, "16:9.5" and "wide" do not. Spaces are tidied for the match
        // alone; an accepted text is kept as typed.
        static const QRegularExpression ratio(QStringLiteral("^(\\d+)\\s*(X|x|:)\\s*(\\d+)$"));
        if (!ratio.match(texts.at(0).simplified()).hasMatch())
            texts[0].clear();
    } else if (table_type == ExternalPrograms && texts.size() > 1) {
        // This call also puts the full path of a program found by name into texts[1], so it is the
        // path that gets stored.
        if (!programRefusal(texts).isEmpty())
            texts[1].clear();
    }
    for (const QString &text : qAsConst(texts))
        if (text.isEmpty())
            return false;
    // Filled up after the test above, which would refuse the added empty text. Callers can then
    // read at(1) even for a list of one column.
    while (texts.size() < 2)
        texts.append(QString());
    return true;
}

bool UdTableDlg::runEditDialog(const QStringList &initial, QStringList *texts)
{
    UdTableEditDlg dialog(headerLabels, table_type, initial);
    // A refused program entry says why and keeps what was typed; the other lists refuse as they
    // always did.
    if (table_type == ExternalPrograms)
        dialog.refusal = [](const QStringList &typed) {
            // Works on a copy because programRefusal rewrites its argument; the dialog wants just
            // the reason. The resolved path is set later, in acceptTexts.
            QStringList checked = typed;
            return checked.size() > 1 ? programRefusal(checked) : QString();
        };
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *texts = dialog.lineTexts();
    return true;
}

void UdTableDlg::setButtonsEnableDisable(const QItemSelection &, const QItemSelection &)
{
    if (!udTable)
        return;
    // The row is -1 when there is no current index, which fails the comparisons below and leaves
    // the buttons off.
    const int r = udTable->selectionModel()->currentIndex().row();
    // Strictly greater, since the first movable row must not rise into the fixed head. With three
    // fixed entries row 3 can be edited but not moved up, and row 4 can do both.
    pushButton_up->setEnabled(r > num_const_entries);
    const bool movable = r >= num_const_entries;
    pushButton_remove->setEnabled(movable);
    pushButton_edit->setEnabled(movable);
    pushButton_down->setEnabled(movable);
    if (r == udTable->rowCount() - 1)
        pushButton_down->setEnabled(false);
}

void UdTableDlg::insert()
{
    if (!udTable)
        return;
    QStringList texts;
    if (!runEditDialog(QStringList(), &texts) || !acceptTexts(table_type, texts))
        return;
    DataList *list = udTable->data_list;
    const int r = udTable->currentRow();
    bool known = false;
    // Entries count as equal by their first text alone; a known one is not inserted again.
    for (const auto &entry : qAsConst(*list))
        known = known || entry.first == texts.at(0);
    if (!known) {
        // The new entry goes below the current row, but never into the fixed head: with three
        // fixed entries no current row (-1) gives 3, and row 5 gives 6.
        const int pos = qMax(r + 1, num_const_entries);
        udTable->insertRow(pos);
        // The same position as in the table keeps rows and entries matched.
        list->insert(pos, qMakePair(texts.at(0), texts.at(1)));
        for (int column = 0; column < udTable->num_columns; ++column)
            udTable->setItem(pos, column, new QTableWidgetItem(texts.at(column)));
        emit udTable->tableEdited_sig();
    }
    udTable->selectRow(r + 1);
}

void UdTableDlg::edit()
{
    if (!udTable)
        return;
    DataList *list = udTable->data_list;
    int r = udTable->currentRow();
    // The lower bound covers a missing current row too, as -1 is below any count of fixed entries.
    if (r < num_const_entries || r >= list->size())
        return;
    QStringList initial{list->at(r).first};
    // The dialog is given a second text only when the table has a second column heading.
    if (headerLabels.size() == 2)
        initial.append(list->at(r).second);
    QStringList texts;
    if (!runEditDialog(initial, &texts) || !acceptTexts(table_type, texts))
        return;
    // The dialog ran its own event loop, in which the current row or the list may have changed, so
    // the row is read and checked again before writing.
    r = udTable->currentRow();
    if (r < num_const_entries || r >= list->size())
        return;
    udTable->item(r, 0)->setText(texts.at(0));
    // A table of one column has no second item to set, and its list entry keeps an empty second
    // text.
    if (udTable->num_columns > 1)
        udTable->item(r, 1)->setText(texts.at(1));
    (*list)[r] = qMakePair(texts.at(0), udTable->num_columns > 1 ? texts.at(1) : QString());
    emit udTable->tableEdited_sig();
}

void UdTableDlg::remove()
{
    if (!udTable)
        return;
    DataList *list = udTable->data_list;
    const int r = udTable->currentRow();
    // The fixed head stays whatever the buttons allow.
    if (r >= num_const_entries && r >= 0 && r < list->size()) {
        list->removeAt(r);
        udTable->removeRow(r);
    }
    emit udTable->tableEdited_sig();
    // The current row can have become the last one through the removal, so the button is checked
    // here as well as on a selection change.
    if (udTable->currentRow() == udTable->rowCount() - 1)
        pushButton_down->setEnabled(false);
}

void UdTableDlg::up()
{
    // The table does the moving itself; before buildWidgets there is none and the call does
    // nothing.
    if (udTable)
        udTable->up();
}

void UdTableDlg::down()
{
    if (udTable)
        udTable->down();
}
