// The visited-folders history above the grid: each load puts its folder on top, "Previous" and
// "Next" walk the entries as a ring, and picked or typed paths go to their folder.
//
// Entry marks (item data of Qt::UserRole): none or 1 ordinary, -1 kept while history saving is
// off, -2 to be dropped at the next load or history step.

#include "app/mainwindow.h"

#include "platform/logging.h"
#include "prefs/preferencedlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>

namespace {

constexpr int KeptMark = -1;
constexpr int DropMark = -2;

int markOf(const QComboBox *box, int entry)
{
    return box->itemData(entry, Qt::UserRole).toInt();
}

// Folders whose names differ in letter case only are different folders here.
int findEntry(const QComboBox *box, const QString &text)
{
    return box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

bool isFolder(const QString &path)
{
    return QFileInfo(path).isDir();
}

} // namespace

void MainWindow::add_visited_dir(const QString &dir)
{
    const QString text = QDir::toNativeSeparators(dir);
    QComboBox *box = visitedComboBox;
    if (preferenceDlg->preferences().start.save_folder_history) {
        if (box->count() > 0 && markOf(box, 0) == DropMark)
            box->removeItem(0);
        const int found = findEntry(box, text);
        if (found >= 0)
            box->removeItem(found);
        box->insertItem(0, folderIcon, text);
    } else {
        // The top entry is the previous folder's temporary one unless it is kept.
        if (box->count() > 0 && markOf(box, 0) != KeptMark)
            box->removeItem(0);
        const int found = findEntry(box, text);
        if (found >= 0) {
            box->removeItem(found);
            box->insertItem(0, folderIcon, text);
            box->setItemData(0, KeptMark, Qt::UserRole);
        } else {
            box->insertItem(0, folderIcon, text);
        }
    }
    box->setCurrentIndex(0);
}

void MainWindow::iconView_prev()
{
    QComboBox *box = visitedComboBox;
    if (box->count() < 2)
        return;
    const QString shownText = box->itemText(0);
    const int shownMark = markOf(box, 0);
    // Entries passed over are gone; the walk ends when none is left to take.
    QString target;
    while (target.isEmpty() && box->count() > 1) {
        const QString candidate = box->itemText(1);
        box->removeItem(0);
        if (isFolder(candidate))
            target = candidate;
    }
    if (target.isEmpty() && box->count() == 1 && !isFolder(box->itemText(0)))
        box->removeItem(0);
    if (shownMark != DropMark)
        box->addItem(folderIcon, shownText);
    if (target.isEmpty()) {
        box->setCurrentIndex(0);
        return;
    }
    dirSelected(target);
}

void MainWindow::iconView_next()
{
    QComboBox *box = visitedComboBox;
    if (box->count() < 2)
        return;
    const int shownMark = markOf(box, 0);
    QString target;
    while (target.isEmpty() && box->count() > 1) {
        const QString candidate = box->itemText(box->count() - 1);
        box->removeItem(box->count() - 1);
        if (isFolder(candidate))
            target = candidate;
    }
    if (shownMark == DropMark)
        box->removeItem(0);
    if (target.isEmpty()) {
        box->setCurrentIndex(0);
        return;
    }
    box->insertItem(0, folderIcon, target);
    dirSelected(target);
}

void MainWindow::completer_Selected(const QString &text)
{
    qCDebug(lcBrowse) << "completer_Selected() visit_dir: " << text;
    QComboBox *box = visitedComboBox;
    int entry = box->findText(text);
    if (QFileInfo::exists(text)) {
        // The combo box appends typed text as an entry of its own, without the folder icon.
        if (box->count() > 1 && box->itemIcon(box->count() - 1).isNull())
            box->removeItem(box->count() - 1);
        dirSelected(text);
        return;
    }
    warn_sorry(tr("The path %1 does not exist.").arg(text));
    if (entry < 0)
        entry = box->count() - 1;
    qCDebug(lcBrowse) << "removeItem : " << entry;
    box->removeItem(entry);
    box->setCurrentIndex(0);
}

bool MainWindow::dirSelected_by_searchdialog(const QString &dir)
{
    // The folder shown is not loaded again; a missing one is reported and dropped as any path is.
    if (dir == current_dir())
        return true;
    return dirSelected(dir);
}
