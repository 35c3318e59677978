/*
 * Runs the dialog in which the user edits, reorders, maps, exports and imports named GPS places.
 * The dialog and its table widget work on the same list through a pointer, and a table row number
 * serves as the index into that list. Slots that need the table call setupUi() first, so they also
 * work before the dialog has been built. Changes of the selection, and the slots that alter rows,
 * lead to setButtonsEnableDisable(), which derives the button states from the current row.
 */
#include "platform/logging.h"
#include "metadata/gpstabledlg.h"

#include "metadata/gpstableeditdlg.h"
#include "metadata/gpstablewidget.h"
#include "metadata/maplink.h"

#include <QDebug>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>

// Keeps the pointer without taking ownership, so the list must outlive the dialog. No widgets are
// created here; that waits for setupUi().
GpsTableDlg::GpsTableDlg(GpsPlaceList *gps_list, QString data_dir, QWidget *parent)
    : QDialog(parent), gps_list(gps_list), data_dir(std::move(data_dir))
{
}

void GpsTableDlg::setupUi()
{
    // The table pointer doubles as the "already built" mark. A second pass would create every
    // widget and connection again.
    if (tableWidget)
        return;
    tableWidget = new GpsTableWidget(gps_list, this);
    tableWidget->setColumnWidth(0, 150);
    tableWidget->horizontalHeader()->show();
    tableWidget->verticalHeader()->hide();
    setWindowTitle(tr("GPS Table"));
    setMinimumSize(300, 500);

    pushButton_insert = new QPushButton(tr("Insert") + QStringLiteral("..."), this);
    pushButton_remove = new QPushButton(tr("Remove"), this);
    pushButton_edit = new QPushButton(tr("Edit") + QStringLiteral("..."), this);
    pushButton_up = new QPushButton(QIcon(QStringLiteral(":/icons/triup.png")), QString(), this);
    pushButton_down = new QPushButton(QIcon(QStringLiteral(":/icons/tridown.png")), QString(), this);
    pushButton_map = new QPushButton(tr("Map"), this);
    pushButton_export = new QPushButton(tr("Export") + QStringLiteral("..."), this);
    pushButton_import = new QPushButton(tr("Import") + QStringLiteral("..."), this);
    // These four act on the current row, so they start disabled and wait for a selection.
    for (QPushButton *b : {pushButton_remove, pushButton_edit, pushButton_up, pushButton_down})
        b->setEnabled(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(tableWidget, 0, 0, 1, 8);
    grid->addWidget(pushButton_insert, 1, 0);
    grid->addWidget(pushButton_remove, 1, 1);
    grid->addWidget(pushButton_edit, 1, 2);
    // Up sits in column 4 here and down in the same column one row below, so the arrows stand on
    // top of each other.
    grid->addWidget(pushButton_up, 1, 4);
    grid->addWidget(pushButton_map, 2, 0);
    grid->addWidget(pushButton_export, 2, 1);
    grid->addWidget(pushButton_import, 2, 2);
    grid->addWidget(pushButton_down, 2, 4);

    connect(pushButton_insert, &QPushButton::clicked, this, &GpsTableDlg::insert);
    connect(pushButton_remove, &QPushButton::clicked, this, &GpsTableDlg::remove);
    connect(pushButton_edit, &QPushButton::clicked, this, &GpsTableDlg::edit);
    connect(pushButton_up, &QPushButton::clicked, this, &GpsTableDlg::up);
    connect(pushButton_down, &QPushButton::clicked, this, &GpsTableDlg::down);
    connect(pushButton_map, &QPushButton::clicked, this, &GpsTableDlg::showMap);
    connect(pushButton_export, &QPushButton::clicked, this, &GpsTableDlg::exportGps);
    connect(pushButton_import, &QPushButton::clicked, this, &GpsTableDlg::importGps);
    // The selection model belongs to the table, so this connection can only be made once the table
    // exists.
    connect(tableWidget->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &GpsTableDlg::setButtonsEnableDisable);
}

void GpsTableDlg::setButtonsEnableDisable(const QItemSelection &, const QItemSelection &)
{
    if (!tableWidget)
        return;
    // currentRow() is -1 without a current cell, which disables all four buttons. With three rows,
    // row 0 allows only down, row 1 both directions and row 2 only up.
    const int r = tableWidget->currentRow();
    pushButton_up->setEnabled(r > 0);
    pushButton_remove->setEnabled(r >= 0);
    pushButton_edit->setEnabled(r >= 0);
    pushButton_down->setEnabled(r >= 0 && r < tableWidget->rowCount() - 1);
}

void GpsTableDlg::select_row(int row)
{
    tableWidget->setCurrentCell(row, 0);
    tableWidget->selectRow(row);
    // Called directly as well, because the states depend on row number and row count, and
    // selectionChanged does not report a change in those alone.
    setButtonsEnableDisable();
}

void GpsTableDlg::warn_duplicate(const QString &name, int row)
{
    QMessageBox::warning(this, QString(), tr("%1 is already on entries.").arg(name));
    // Shows the user the entry that already has the name.
    select_row(row);
}

void GpsTableDlg::insert()
{
    setupUi();
    GpsTableEditDlg dlg(QStringList(), this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QStringList texts = dlg.values();
    // Names must be unique in the table, so a taken name ends the insertion before anything
    // changes.
    const int existing = tableWidget->row_of_name(texts.at(0));
    if (existing >= 0) {
        warn_duplicate(texts.at(0), existing);
        return;
    }
    // The new place goes below the current row. Without one, -1 + 1 gives row 0, the top of the
    // table.
    const int row = tableWidget->currentRow() + 1;
    if (tableWidget->insert_place(row, texts) == 1)
        select_row(row);
}

void GpsTableDlg::remove()
{
    setupUi();
    const int row = tableWidget->currentRow();
    // Guards the row against the list's size, as it is used as an index into the list.
    if (row < 0 || row >= gps_list->size())
        return;
    tableWidget->remove_place(row);
    // The row count has changed, so the down button in particular may need a new state.
    setButtonsEnableDisable();
}

void GpsTableDlg::edit()
{
    setupUi();
    const int row = tableWidget->currentRow();
    if (row < 0 || row >= gps_list->size())
        return;
    // split_position() returns two items, so the dialog gets exactly the three texts it has fields
    // for: name, latitude and longitude.
    GpsTableEditDlg dlg(QStringList{gps_list->at(row).first} + split_position(gps_list->at(row).second),
                        this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QStringList texts = dlg.values();
    // The row being edited is passed along, since its own name must not count as a duplicate when
    // the user changes only the position.
    const int other = tableWidget->row_of_name(texts.at(0), row);
    if (other >= 0) {
        warn_duplicate(texts.at(0), other);
        return;
    }
    tableWidget->edit_current_row(texts);
}

void GpsTableDlg::up()
{
    setupUi();
    const int row = tableWidget->currentRow();
    // The top row has nothing above it. The test is needed besides the disabled button, because
    // the slot is public and can be called directly.
    if (!tableWidget->currentItem() || row <= 0)
        return;
    tableWidget->swap_rows(row, row - 1);
    // The selection follows the moved place, so repeated clicks carry the same place further up.
    select_row(row - 1);
}

void GpsTableDlg::down()
{
    setupUi();
    const int row = tableWidget->currentRow();
    // With three rows, row 2 is the last and stays where it is, as row 3 does not exist.
    if (!tableWidget->currentItem() || row < 0 || row >= tableWidget->rowCount() - 1)
        return;
    tableWidget->swap_rows(row, row + 1);
    select_row(row + 1);
}

void GpsTableDlg::showMap()
{
    setupUi();
    const int row = tableWidget->currentRow();
    if (row < 0 || row >= gps_list->size())
        return;
    const QUrl link = maplink::place_link(gps_list->at(row).second, 8);
    qCDebug(lcMetadata) << "link: " << link;
    maplink::open_link(link);
}

void GpsTableDlg::exportGps()
{
    // An empty path means the user cancelled, and nothing is written. The table is not needed
    // here, as export_to() writes straight from the list.
    const QString path =
        QFileDialog::getSaveFileName(this, tr("Export My GPS"), data_dir + QStringLiteral("/myGPS.gpd"),
                                     tr("GPS File") + QStringLiteral(" (*.gpd)"));
    if (!path.isEmpty())
        export_to(path);
}

bool GpsTableDlg::export_to(const QString &path)
{
    QString error;
    if (!write_gpd_file(path, *gps_list, &error)) {
        QMessageBox::warning(this, tr("Failed"), tr("Could not open %1").arg(path));
        return false;
    }
    return true;
}

void GpsTableDlg::importGps()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Import My GPS"), data_dir,
                                                      tr("GPS File") + QStringLiteral(" (*.gpd)"));
    if (!path.isEmpty())
        import_from(path);
}

bool GpsTableDlg::import_from(const QString &path)
{
    setupUi();
    GpsPlaceList places;
    QString error;
    // Reads into a local list first, so a file that cannot be opened leaves the current places
    // alone.
    if (!read_gpd_file(path, &places, &error)) {
        QMessageBox::warning(this, tr("Failed"),
                             tr("Could not read %1").arg(path) + QLatin1Char('\n') + error);
        return false;
    }
    *gps_list = places;
    // An import replaces the whole list and does not merge, so the table has to build its rows
    // anew. A file that opens but yields no places leaves the list empty.
    tableWidget->reload_rows();
    setButtonsEnableDisable();
    return true;
}
