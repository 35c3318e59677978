/*
 * Lets the user edit an ordered list of named folders that is held twice: in list_favorites and as
 * table rows, where row i shows entry i. The owner supplies the list with set_favorites(), and
 * refresh_table() then fills the table from it. From there an edit changes the list and the
 * matching row together and ends in announce(), which passes the whole list on. Entries are told
 * apart by path, compared as exact text. The widgets are built by the first setupUi() call, so
 * methods that may run earlier either call it or check for the table.
 */
#include "store/favorites.h"

#include "platform/appicons.h"
#include "store/browsingcontext.h"
#include "widgets/fitscreen.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

Favorites::Favorites(const BrowsingContext *browsing, QWidget *parent) : QDialog(parent), browsing(browsing)
{
    // Nothing is dropped here: a folder may be missing only while its drive is away.
    fitscreen::keepOnScreen(this);
}

Favorites::~Favorites() = default;

void Favorites::set_favorites(const FavoriteList &favorites)
{
    // The table is left alone here; rows of an earlier list stay until refresh_table() rebuilds
    // them.
    list_favorites = favorites;
}

void Favorites::announce()
{
    // With direct connections, the slots of the first signal have finished before the second goes
    // out, so whoever reacts to favorites_edited() finds the owner already holding the new list.
    emit favorites_changed(list_favorites);
    emit favorites_edited();
}

void Favorites::setupUi()
{
    // The table pointer doubles as the mark that the widgets exist. A second pass would build
    // another set and connect it too, so the methods below can call setupUi() freely.
    if (tableWidget)
        return;
    setWindowTitle(tr("Edit Favorite Folders"));
    resize(700, 600);

    tableWidget = new QTableWidget(0, 2, this);
    tableWidget->setHorizontalHeaderLabels({tr("Name"), tr("Path")});
    tableWidget->setColumnWidth(0, 200);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->setAlternatingRowColors(true);
    tableWidget->setStyleSheet(QStringLiteral("QTableView::item:selected { background-color: dodgerblue}"));
    // Whole rows, one at a time: the edit methods act on currentRow() alone and use it as an index
    // into the list.
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->setSelectionMode(QAbstractItemView::SingleSelection);

    pushButton_insert = new QPushButton(tr("Insert"), this);
    pushButton_remove = new QPushButton(tr("Remove"), this);
    pushButton_rename = new QPushButton(tr("Rename"), this);
    pushButton_up = new QPushButton(AppIcons::themed("go-up", "triup.png"), QString(), this);
    pushButton_down = new QPushButton(AppIcons::themed("go-down", "tridown.png"), QString(), this);
    pushButton_removeUnexisting = new QPushButton(tr("Remove nonexistent Entries"), this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so the button box reports it through rejected().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (QPushButton *b : {pushButton_remove, pushButton_rename, pushButton_up, pushButton_down})
        b->setEnabled(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(tableWidget, 1, 0, 1, 8);
    grid->addWidget(pushButton_insert, 2, 0);
    grid->addWidget(pushButton_remove, 2, 1);
    grid->addWidget(pushButton_rename, 2, 2);
    grid->addWidget(pushButton_up, 2, 4);
    grid->addWidget(pushButton_down, 2, 5);
    grid->addWidget(buttons, 2, 6, 1, 2);
    grid->addWidget(pushButton_removeUnexisting, 3, 0, 1, 3);

    connect(tableWidget->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &Favorites::setButtonsEnableDisable);
    connect(pushButton_insert, &QPushButton::clicked, this, &Favorites::insert);
    connect(pushButton_remove, &QPushButton::clicked, this, &Favorites::remove);
    connect(pushButton_rename, &QPushButton::clicked, this, &Favorites::rename);
    connect(pushButton_up, &QPushButton::clicked, this, &Favorites::up);
    connect(pushButton_down, &QPushButton::clicked, this, &Favorites::down);
    connect(pushButton_removeUnexisting, &QPushButton::clicked, this, &Favorites::removeUnexistingClicked);
}

void Favorites::refresh_table()
{
    setupUi();
    // put_row() inserts instead of overwriting, so the old rows must go first for row i to match
    // entry i. The pairs hold the path first, while put_row() takes the name first, hence second
    // before first.
    tableWidget->setRowCount(0);
    for (int i = 0; i < list_favorites.size(); ++i)
        put_row(i, list_favorites.at(i).second, list_favorites.at(i).first);
}

// Pushes the rows from `row` on down by one. QTableWidget ignores an insertion beyond rowCount(),
// so `row` must lie in 0..rowCount(). The folder is tested once, when the row is made; a drive
// plugged in later shows only after the row is built again.
void Favorites::put_row(int row, const QString &name, const QString &path)
{
    tableWidget->insertRow(row);
    tableWidget->setItem(row, 0, new QTableWidgetItem(name));
    auto *pathItem = new QTableWidgetItem(path);
    // Kept, but marked, while its folder cannot be reached.
    if (!QFileInfo(path).isDir())
        pathItem->setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
    tableWidget->setItem(row, 1, pathItem);
}

bool Favorites::contains_path(const QString &path) const
{
    // The comparison is case-sensitive, so "/Pics" and "/pics" count as two favorites.
    for (const auto &f : qAsConst(list_favorites))
        if (f.first == path)
            return true;
    return false;
}

QString Favorites::ask_name(const QString &title, const QString &label, const QString &initial, bool *ok)
{
    return QInputDialog::getText(this, title, label, QLineEdit::Normal, initial, ok);
}

bool Favorites::remove_favorite(const QString &path)
{
    setupUi();
    for (int i = 0; i < list_favorites.size(); ++i) {
        if (list_favorites.at(i).first == path) {
            list_favorites.removeAt(i);
            // setupUi() may have built the table just now, with no rows while the list is already
            // filled; then only the list shrinks.
            if (i < tableWidget->rowCount())
                tableWidget->removeRow(i);
            break;
        }
    }
    announce();
    return true;
}

void Favorites::remove_unexisting()
{
    // Going from the end means that a removal shifts only entries already checked. With entries 0
    // to 3, of which 1 and 3 are missing, 3 goes first and 1 keeps its index. Each removal is
    // announced separately.
    for (int i = list_favorites.size() - 1; i >= 0; --i) {
        // remove_favorite() emits the change signals, and a slot may answer with set_favorites()
        // and a shorter list; indexes past its end are skipped.
        if (i >= list_favorites.size())
            continue;
        const QString path = list_favorites.at(i).first;
        if (!QFileInfo(path).isDir())
            remove_favorite(path);
    }
}

bool Favorites::removeUnexistingClicked()
{
    QMessageBox box(QMessageBox::Warning, tr("Remove nonexistent Entries"),
                    tr("Do you want to remove the favorites whose folders do not exist?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes)
        return false;
    // The sizes are compared because remove_unexisting() does not report whether it removed
    // something.
    const int before = list_favorites.size();
    remove_unexisting();
    return list_favorites.size() != before;
}

void Favorites::setButtonsEnableDisable(const QItemSelection &, const QItemSelection &)
{
    // The two arguments hold only what changed in the selection, so the selection model is asked
    // for the whole state. Up and Down are enabled on the first and last row too; move_current()
    // checks the bounds.
    const bool any = tableWidget->selectionModel()->hasSelection();
    for (QPushButton *b : {pushButton_remove, pushButton_rename, pushButton_up, pushButton_down})
        b->setEnabled(any);
}

bool Favorites::add()
{
    setupUi();
    const QString dir = browsing ? browsing->folder() : QString();
    if (dir.isEmpty() || contains_path(dir))
        return false;
    // The prompt proposes the last part of the path, "2020" for "/home/pics/2020". Cancelling or
    // confirming an empty name adds nothing.
    bool ok = false;
    const QString name =
        ask_name(tr("Name"), tr("Name of Favorite") + QStringLiteral(":"), QFileInfo(dir).fileName(), &ok);
    if (!ok || name.isEmpty())
        return false;
    list_favorites.append({dir, name});
    put_row(tableWidget->rowCount(), name, dir);
    announce();
    return true;
}

bool Favorites::insert()
{
    setupUi();
    const QString current = browsing ? browsing->folder() : QString();
    const QString caption = tr("Choose Favorite Folder.") + QStringLiteral("  ") + tr("Current Folder") +
                            QStringLiteral(": %1").arg(current);
    const QString chosen = QFileDialog::getExistingDirectory(
        this, caption, current, QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // The file dialog returns an empty string when the user cancels.
    if (chosen.isEmpty())
        return false;
    return insert_folder(chosen);
}

bool Favorites::insert_folder(const QString &folder)
{
    setupUi();
    // Made absolute before the duplicate check, so that a relative spelling of a folder is
    // compared in the form in which it would be stored.
    const QString path = QFileInfo(folder).absoluteFilePath();
    if (contains_path(path))
        return false;
    bool ok = false;
    const QString name =
        ask_name(tr("Name"), tr("Name of Favorite") + QStringLiteral(":"), QFileInfo(path).fileName(), &ok);
    if (!ok || name.isEmpty())
        return false;
    // The new entry goes below the current row: with row 2 current it lands at 3. Without a
    // current row currentRow() is -1, which gives 0, the top of the list. The bound keeps the
    // index valid for the list.
    const int p = tableWidget->currentRow() + 1;
    const int at = qBound(0, p, list_favorites.size());
    list_favorites.insert(at, {path, name});
    put_row(at, name, path);
    tableWidget->setCurrentCell(at, 0);
    announce();
    return true;
}

bool Favorites::remove()
{
    if (!tableWidget || !tableWidget->currentItem())
        return false;
    const int r = tableWidget->currentRow();
    if (r < 0 || r >= list_favorites.size())
        return false;
    // Removal goes by path, not by row, and takes the first entry with that path; add() and
    // insert_folder() refuse a path already listed.
    return remove_favorite(list_favorites.at(r).first);
}

bool Favorites::rename()
{
    if (!tableWidget || tableWidget->currentRow() < 0)
        return false;
    const int r = tableWidget->currentRow();
    if (r >= list_favorites.size())
        return false;
    bool ok = false;
    const QString name =
        ask_name(tr("Rename"), tr("New Name") + QStringLiteral(":"), list_favorites.at(r).second, &ok);
    if (!ok || name.isEmpty())
        return false;
    const QString path = list_favorites.at(r).first;
    list_favorites[r] = {path, name};
    // Building the row anew also tests the folder again for the greyed path. Removing a row can
    // move the current cell, so it is set back to r afterwards.
    tableWidget->removeRow(r);
    put_row(r, name, path);
    tableWidget->setCurrentCell(r, 0);
    announce();
    return true;
}

void Favorites::move_current(int step)
{
    if (!tableWidget || !tableWidget->currentItem())
        return;
    const int r = tableWidget->currentRow();
    const int to = r + step;
    if (r >= list_favorites.size() || to < 0 || to >= tableWidget->rowCount())
        return;
    // `to` is the index after the entry has been taken out, so it needs no correction in either
    // direction. Moving row 1 of 3 down gives to = 2; two entries remain after takeAt(), and
    // inserting at 2 appends. The new row is made current so that repeated clicks keep moving the
    // same favorite.
    const auto favorite = list_favorites.takeAt(r);
    tableWidget->removeRow(r);
    list_favorites.insert(to, favorite);
    put_row(to, favorite.second, favorite.first);
    tableWidget->setCurrentCell(to, 0);
    announce();
}

void Favorites::up()
{
    move_current(-1);
}

void Favorites::down()
{
    move_current(1);
}
