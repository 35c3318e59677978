/*
 * Edits the numbered categories in a two-column table and exchanges them with .ctg files. The
 * BrowsingContext holds the data, and the table is a copy whose rows must stay in the order of
 * categoryOrder(). An edit copies the names and the order, changes the copies, hands both back
 * through setCategories() and then sends categories_edited(). Insert, remove and move patch the
 * table row by row, while an import rebuilds it with refresh_table().
 */
#include "store/categories.h"

#include "platform/appicons.h"
#include "platform/savefile.h"
#include "store/browsingcontext.h"
#include "store/categories_stream.h"
#include "widgets/fitscreen.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QIntValidator>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

CategoryInputDlg::CategoryInputDlg(QWidget *parent) : QDialog(parent)
{
    resize(250, 100);
    setWindowTitle(QStringLiteral("%1 [%2, %3]").arg(tr("Edit"), tr("Key"), tr("Category")));
    auto *keyLabel = new QLabel(tr("Key") + QStringLiteral(" (1-9999)"), this);
    lineEdit_key = new QLineEdit(this);
    // The validator stops letters while typing, but an empty field or a 0 can still stand when Ok
    // is pressed, so insert() checks the key again.
    lineEdit_key->setValidator(new QIntValidator(CategoryStream::MinId, CategoryStream::MaxId, lineEdit_key));
    auto *nameLabel = new QLabel(tr("Category"), this);
    lineEdit_name = new QLineEdit(this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *grid = new QGridLayout(this);
    grid->addWidget(keyLabel, 0, 0, 1, 2);
    grid->addWidget(lineEdit_key, 0, 2, 1, 2);
    grid->addWidget(nameLabel, 1, 0, 1, 2);
    grid->addWidget(lineEdit_name, 1, 2, 1, 5);
    grid->addWidget(buttons, 2, 5, 1, 2);
    lineEdit_name->setFocus();
}

Categories::Categories(BrowsingContext *browsing, QWidget *parent) : QDialog(parent), browsing(browsing)
{
    fitscreen::keepOnScreen(this);
}

Categories::~Categories() = default;

void Categories::setupUi()
{
    // The table doubles as the mark that the widgets exist, so repeated calls do not build them
    // twice.
    if (tableWidget)
        return;
    resize(400, 500);
    setWindowTitle(QStringLiteral("%1 [%2, %3]").arg(tr("Edit"), tr("Key"), tr("Category")));

    tableWidget = new QTableWidget(0, 2, this);
    tableWidget->setHorizontalHeaderLabels({tr("Key"), tr("Category")});
    tableWidget->setColumnWidth(0, 50);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    // Cells only mirror the browsing context, so typing into them would change nothing there;
    // edits go through the buttons.
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->verticalHeader()->hide();
    tableWidget->setAlternatingRowColors(true);
    tableWidget->setStyleSheet(QStringLiteral("QTableView::item:selected { background-color: dodgerblue}"));
    tableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);

    pushButton_insert = new QPushButton(tr("Insert"), this);
    pushButton_remove = new QPushButton(tr("Remove"), this);
    pushButton_up = new QPushButton(AppIcons::themed("go-up", "triup.png"), QString(), this);
    pushButton_down = new QPushButton(AppIcons::themed("go-down", "tridown.png"), QString(), this);
    pushButton_export = new QPushButton(tr("Export"), this);
    pushButton_import = new QPushButton(tr("Import"), this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    for (QPushButton *b : {pushButton_remove, pushButton_up, pushButton_down})
        b->setEnabled(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(tableWidget, 1, 0, 1, 8);
    grid->addWidget(pushButton_insert, 2, 0);
    grid->addWidget(pushButton_remove, 2, 1);
    grid->addWidget(pushButton_up, 2, 3);
    grid->addWidget(pushButton_down, 2, 4);
    grid->addWidget(buttons, 2, 6, 1, 2);
    grid->addWidget(pushButton_export, 3, 0);
    grid->addWidget(pushButton_import, 3, 1);

    connect(tableWidget->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &Categories::setButtonsEnableDisable);
    connect(pushButton_insert, &QPushButton::clicked, this, &Categories::insert);
    connect(pushButton_remove, &QPushButton::clicked, this, &Categories::remove);
    connect(pushButton_up, &QPushButton::clicked, this, &Categories::up);
    connect(pushButton_down, &QPushButton::clicked, this, &Categories::down);
    connect(pushButton_export, &QPushButton::clicked, this, &Categories::export_categories);
    connect(pushButton_import, &QPushButton::clicked, this, &Categories::import_categories);
}

void Categories::refresh_table()
{
    setupUi();
    for (int row = tableWidget->rowCount() - 1; row >= 0; --row)
        tableWidget->removeRow(row);
    const QList<int> order = browsing->categoryOrder();
    // Table row i shows the category at position i of the order, which is why a row number can
    // serve as a position in place(). An id without a name gets an empty cell.
    for (int i = 0; i < order.size(); ++i)
        put_row(i, order.at(i), browsing->categories().value(order.at(i)));
}

// Changes the table only; the caller must bring the browsing context in line. The id is written as
// plain digits because remove() and move_current() parse it back from the cell.
void Categories::put_row(int row, int id, const QString &name)
{
    tableWidget->insertRow(row);
    tableWidget->setItem(row, 0, new QTableWidgetItem(QString::number(id)));
    tableWidget->setItem(row, 1, new QTableWidgetItem(name));
}

// The id picks what leaves the browsing context, but the table loses its current row, so the id
// must be that of the current row, as remove() passes it.
bool Categories::remove_category(int id)
{
    QHash<int, QString> names = browsing->categories();
    QList<int> order = browsing->categoryOrder();
    names.remove(id);
    order.removeAll(id);
    browsing->setCategories(std::move(names), std::move(order));
    tableWidget->removeRow(tableWidget->currentRow());
    emit categories_edited();
    return true;
}

// Gives the lowest free id: with 1, 2 and 4 in use it is 3. The result 0 lies outside the valid
// range and means that all ids are taken.
int Categories::proposed_id() const
{
    for (int id = CategoryStream::MinId; id <= CategoryStream::MaxId; ++id)
        if (!browsing->categories().contains(id))
            return id;
    return 0;
}

void Categories::warn(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, tr("Failed"), text, QMessageBox::Ok, this);
    box.exec();
}

void Categories::setButtonsEnableDisable(const QItemSelection &, const QItemSelection &)
{
    const bool any = tableWidget->selectionModel()->hasSelection();
    for (QPushButton *b : {pushButton_remove, pushButton_up, pushButton_down})
        b->setEnabled(any);
}

bool Categories::insert()
{
    setupUi();
    const int proposed = proposed_id();
    if (proposed == 0) {
        warn(tr("Category is full."));
        return false;
    }
    // Made once, outside the loop, so what the user typed is still there after a warning.
    CategoryInputDlg dlg(this);
    dlg.lineEdit_key->setText(QString::number(proposed));
    int key = 0;
    QString name;
    for (;;) {
        if (dlg.exec() != QDialog::Accepted)
            return false;
        bool ok = false;
        key = dlg.lineEdit_key->text().toInt(&ok, 10);
        // Text that is no number joins the case of key 0 and gets the same warning.
        if (!ok)
            key = 0;
        name = dlg.lineEdit_name->text();
        if (key == 0)
            warn(tr("Please enter a key between 1 and 9999."));
        else if (name.isEmpty())
            warn(tr("Please enter a category"));
        else if (browsing->categories().contains(key))
            warn(tr("Key %1 is already in use. Please try another key.").arg(key));
        else
            break;
    }
    // The new row goes below the current one. With no current row, currentRow() is -1 and the new
    // row becomes the first.
    const int row = tableWidget->currentRow() + 1;
    put_row(row, key, name);
    tableWidget->setCurrentCell(row, 1);
    tableWidget->selectRow(row);
    place(key, name, row);
    emit categories_edited();
    return true;
}

bool Categories::remove()
{
    if (!tableWidget || !tableWidget->currentItem())
        return false;
    const int row = tableWidget->currentRow();
    const QTableWidgetItem *idItem = tableWidget->item(row, 0);
    return remove_category(idItem ? idItem->text().toInt() : 0);
}

void Categories::move_current(int step)
{
    if (!tableWidget || !tableWidget->currentItem())
        return;
    const int r = tableWidget->currentRow();
    const int to = r + step;
    // Moving the first row up or the last row down does nothing.
    if (to < 0 || to >= tableWidget->rowCount())
        return;
    const QTableWidgetItem *idItem = tableWidget->item(r, 0);
    const int id = idItem ? idItem->text().toInt() : 0;
    const QString name = browsing->categories().value(id);
    tableWidget->removeRow(r);
    // The target counts positions after the category has been taken out, in the table and in the
    // order alike. With order 5, 7, 9, moving 5 down gives target 1; taking 5 out leaves 7, 9, and
    // inserting at 1 gives 7, 5, 9.
    place(id, name, to);
    put_row(to, id, name);
    // The moved category stays current, so pressing the same button again moves it further.
    tableWidget->setCurrentCell(to, 1);
    emit categories_edited();
}

// Serves both a new category and a move: taking the id out first does nothing for a new one and
// prevents a second entry for a known one. The position is held within the shortened order, so 7
// in an order of three ids means the end.
void Categories::place(int id, const QString &name, int at)
{
    QHash<int, QString> names = browsing->categories();
    QList<int> order = browsing->categoryOrder();
    order.removeAll(id);
    names.insert(id, name);
    order.insert(qBound(0, at, order.size()), id);
    browsing->setCategories(std::move(names), std::move(order));
}

void Categories::up()
{
    move_current(-1);
}

void Categories::down()
{
    move_current(1);
}

bool Categories::export_categories()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Export Category File"),
                                                      QDir::homePath() + QStringLiteral("/categories.ctg"),
                                                      tr("Category File") + QStringLiteral(" (*.ctg)"));
    if (path.isEmpty())
        return false;
    return export_to(path);
}

bool Categories::export_to(const QString &path)
{
    if (!platform::saveFile(path,
                            CategoryStream::encodeCtg(browsing->categories(), browsing->categoryOrder()))) {
        warn(tr("Could not open %1").arg(path));
        return false;
    }
    return true;
}

bool Categories::import_categories()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Import Category File"), QDir::homePath(),
                                                      tr("Category File (*.ctg)"));
    if (path.isEmpty())
        return false;
    return import_from(path);
}

bool Categories::import_from(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        warn(tr("Could not read %1").arg(path) + QStringLiteral("\n") + file.errorString());
        return false;
    }
    // Parsed into temporaries: a damaged file leaves the table as it was.
    QHash<int, QString> hash;
    QList<int> order;
    if (!CategoryStream::decodeCtg(file, hash, order)) {
        warn(tr("Could not read %1").arg(path) + QStringLiteral("\n") +
             tr("The file is damaged or holds keys outside 1 to 9999."));
        return false;
    }
    // The imported categories replace the present ones as a whole; nothing is merged.
    browsing->setCategories(std::move(hash), std::move(order));
    setupUi();
    refresh_table();
    // Sent even if the file held just what was there already, a case in which setCategories()
    // stays silent.
    emit categories_edited();
    return true;
}
