/*
 * Runs a real main window over folders in a temporary tree and checks where copied, cut, dropped
 * and pasted items end up, plus selection inversion, tree refresh and menu contents. One window
 * serves the whole class, while the folder tree is made and dropped around each test, so state
 * kept in the window has to be reset between tests. The tests trigger actions, call window methods
 * or emit the tree model's drop signal themselves, then judge the result by the files on disk.
 * Where a modal dialog is expected, its answer must be registered before the triggering call,
 * because that call does not return until the dialog closes.
 */
#include "testsupport.h"

#include "fileopsfixtures.h"
#include "modalanswers.h"
#include "windowcases.h"

#include "app/mainwindow.h"
#include "browse/iconview.h"
#include "browse/tableview.h"
#include "browse/treemodel.h"
#include "store/lji_manager.h"
#include "viewer/imageviewer.h"

#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTreeView>

using namespace fixtures;

namespace {

// qobject_cast gives null for any other kind of widget, and for a null pointer too, so the
// answerers built with this filter take only message boxes and file dialogs.
bool messageBoxes(QWidget *w)
{
    return qobject_cast<QMessageBox *>(w) || qobject_cast<QFileDialog *>(w);
}

} // namespace

// QObject has to stay the first base, as moc requires under multiple inheritance. The fixture
// supplies the shared window w and the temporary folder behind path().
class TestPasteDestinations : public QObject, protected WindowFixture
{
    Q_OBJECT

private:
    // Returns files and folders together, sorted by name, so a test can compare the exact contents
    // of a folder. A missing folder gives an empty list, which then fails against a non-empty
    // expectation.
    QStringList names(const QString &rel) const
    {
        return QDir(path(rel)).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    // The favourites menus as the list builds them.
    void setFavorites(const QList<QPair<QString, QString>> &favorites)
    {
        // The list must be set before the reload, which builds the menus from it. Its order
        // matters: the second pair becomes the action at index 1 in both menus.
        w->list_favorites = favorites;
        w->reloadFavoritesMenu();
    }

    // Focus can arrive only after events have been handled, so this waits for it instead of
    // checking once. The favourites menus act on the focused list, and without this step they
    // could miss the table's selection.
    void focusTable()
    {
        QApplication::setActiveWindow(w.get());
        w->tableView->setFocus();
        QTRY_VERIFY(w->tableView->hasFocus());
    }

private slots:
    void initTestCase() { startWindow(); }
    void cleanupTestCase() { w.reset(); }
    void init() { makeFolder(); }
    void cleanup()
    {
        // The folder is left while it still exists, and temp goes last. The list is cleared
        // because the window outlives the test: paths left in it would point into a deleted tree
        // during the next one.
        leaveFolder();
        w->copy_cut_src_dirdfn_list.clear();
        temp.reset();
    }

    // Copying a folder from the tree twice leaves one entry; a folder without a stored record
    // travels with a new folder record.
    void tree_copy_and_cut()
    {
        QVERIFY(writeFile(path("A/album/x.jpg"), "x"));
        QVERIFY(QDir().mkpath(path("B")));
        open("A");
        w->treeView->setCurrentIndex(w->treeModel->index(path("A/album")));
        w->actionDir_Copy->trigger();
        w->actionDir_Copy->trigger();
        QCOMPARE(w->copy_cut_src_dirdfn_list, QStringList{path("A/album")});
        QCOMPARE(w->copy_cut_src_jpgInfo_list.size(), 1);
        QCOMPARE(w->copy_cut_src_jpgInfo_list.first().filename, QStringLiteral("album"));
        QCOMPARE(int(w->copy_cut_src_jpgInfo_list.first().rotation), -1111);
        QVERIFY(w->copy_flag);

        // Cutting the folder that was just copied turns the same entry from a copy into a move:
        // copy_flag goes false, and after the paste the album must be gone from A.
        w->actionDir_Cut->trigger();
        QVERIFY(!w->copy_flag);
        // The paste goes to the folder open at that moment, so B is opened between the cut and the
        // paste.
        open("B");
        QVERIFY(w->paste_dirs_files_to_current_dir());
        QCOMPARE(readFile(path("B/album/x.jpg")), QByteArray("x"));
        QVERIFY(!QFileInfo::exists(path("A/album")));
    }

    // The copied column says whether A/b.jpg must still exist afterwards; B/b.jpg is expected in
    // all three rows.
    void row_drops_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("copied");
        QTest::newRow("copy") << int(Qt::CopyAction) << true;
        QTest::newRow("move") << int(Qt::MoveAction) << false;
        QTest::newRow("link counts as move") << int(Qt::LinkAction) << false;
    }

    // Rows dropped on a folder: the copy action copies, any other moves.
    void row_drops()
    {
        QFETCH(int, action);
        QFETCH(bool, copied);
        QVERIFY(writeFile(path("A/a.jpg"), "a"));
        QVERIFY(writeFile(path("A/b.jpg"), "b"));
        QVERIFY(QDir().mkpath(path("B")));
        open("A");
        // The signal carries row numbers, not paths, so the row is looked up by name. Picking
        // b.jpg while a.jpg is also listed lets the last two checks catch a row mapped to the
        // wrong file.
        const int row = windowfixture::listRow(w, "b.jpg");
        QVERIFY(row >= 0);
        emit w->treeModel->drop(QList<int>{row}, path("B"), Qt::DropAction(action));
        QCOMPARE(readFile(path("B/b.jpg")), QByteArray("b"));
        QCOMPARE(QFileInfo::exists(path("A/b.jpg")), copied);
        QVERIFY(QFileInfo::exists(path("A/a.jpg")));
        QVERIFY(!QFileInfo::exists(path("B/a.jpg")));
    }

    // Uses the move action throughout, so a drop that was wrongly accepted would show up as an
    // entry missing from A or A/sub.
    void drops_that_do_nothing()
    {
        QVERIFY(writeFile(path("A/a.jpg"), "a"));
        QVERIFY(writeFile(path("A/sub/s.jpg"), "s"));
        QVERIFY(writeFile(path("note.txt"), "n"));
        open("A");
        const int row = windowfixture::listRow(w, "a.jpg");
        DialogAnswerer answerer(messageBoxes);
        // Onto a file, onto nothing, onto the current folder.
        emit w->treeModel->drop(QList<int>{row}, path("note.txt"), Qt::MoveAction);
        emit w->treeModel->drop(QList<int>{row}, QString(), Qt::MoveAction);
        emit w->treeModel->drop(QList<int>{row}, path("A"), Qt::MoveAction);
        // A folder onto its own parent.
        emit w->treeModel->drop(path("A/sub"), path("A"), Qt::MoveAction);
        // Lets queued work run before the count is read; otherwise a dialog or paste that starts
        // from the event loop would go unnoticed.
        QCoreApplication::processEvents();
        QCOMPARE(answerer.answered(), 0);
        QCOMPARE(names("A"), QStringList({"a.jpg", "sub"}));
        QCOMPARE(names("A/sub"), QStringList{"s.jpg"});
    }

    // A folder dragged in the tree onto another folder moves there with its pictures.
    void folder_drop()
    {
        QVERIFY(writeFile(path("A/sub/s.jpg"), "s"));
        QVERIFY(QDir().mkpath(path("B")));
        open("B");
        // This form of the signal takes the path of one tree folder, whereas dropped list rows
        // come as a list of row numbers.
        emit w->treeModel->drop(path("A/sub"), path("B"), Qt::MoveAction);
        QCOMPARE(readFile(path("B/sub/s.jpg")), QByteArray("s"));
        QVERIFY(!QFileInfo::exists(path("A/sub")));
    }

    // No paste really runs here: setting paste_progress_step to 1 is enough to make the window
    // refuse the drop with a message.
    void folder_drop_while_pasting_waits()
    {
        QVERIFY(writeFile(path("A/sub/s.jpg"), "s"));
        QVERIFY(QDir().mkpath(path("B")));
        QString text;
        DialogAnswerer answerer(messageBoxes);
        answerer.add([&](QWidget *d) {
            text = qobject_cast<QMessageBox *>(d)->text();
            d->close();
        });
        w->paste_progress_step = 1;
        emit w->treeModel->drop(path("A/sub"), path("B"), Qt::MoveAction);
        // Reset before the checks, because a failing QCOMPARE returns at once and would leave the
        // shared window refusing drops in later tests.
        w->paste_progress_step = -1;
        QCOMPARE(text, QStringLiteral("Wait until the paste thread finished."));
        QVERIFY(QFileInfo::exists(path("A/sub/s.jpg")));
    }

    // Only a folder as current row redirects the paste: with "inner" current the file lands in
    // B/inner, while a file row or no row leaves it in B, the open folder.
    void paste_to_current_row_data()
    {
        QTest::addColumn<QString>("current"); // the table's current row, "" for none
        QTest::addColumn<QString>("landsIn");
        QTest::newRow("no current row") << "" << "B";
        QTest::newRow("current row a file") << "z.jpg" << "B";
        QTest::newRow("current row a folder") << "inner" << "B/inner";
    }

    // Paste (Ctrl+V) aims at the table's current row when it is a writable folder.
    void paste_to_current_row()
    {
        QFETCH(QString, current);
        QFETCH(QString, landsIn);
        QVERIFY(writeFile(path("A/a.jpg"), "a"));
        QVERIFY(writeFile(path("B/z.jpg"), "z"));
        QVERIFY(QDir().mkpath(path("B/inner")));
        open("A");
        select({"a.jpg"});
        w->actionCopy->trigger();
        open("B");
        // clear() drops the current index as well as the selection, which clearSelection() would
        // not do, so the "no current row" case really starts without one.
        w->tableView->selectionModel()->clear();
        if (!current.isEmpty())
            w->tableView->selectionModel()->setCurrentIndex(windowfixture::tableIndex(w, current),
                                                            QItemSelectionModel::Current);
        w->actionPaste->trigger();
        QCOMPARE(readFile(path(landsIn + "/a.jpg")), QByteArray("a"));
        // The paste uses up the list even though this was a copy and not a cut.
        QVERIFY(w->copy_cut_src_dirdfn_list.isEmpty());
    }

    // Copy to... with the folder dialog; a cancel and the current folder change nothing.
    void copy_to_folder_dialog()
    {
        QVERIFY(writeFile(path("A/a.jpg"), "a"));
        QVERIFY(QDir().mkpath(path("C")));
        open("A");
        select({"a.jpg"});
        w->tableView->setFocus();
        DialogAnswerer answerer(messageBoxes);
        answerer.add([&](QWidget *d) {
            auto *dialog = qobject_cast<QFileDialog *>(d);
            QVERIFY(dialog);
            modaltest::chooseFile(dialog, path("C"));
        });
        w->actionCopy_to->trigger();
        // Exactly one dialog, the folder chooser: C is empty, so no question about a taken name
        // may follow.
        QCOMPARE(answerer.answered(), 1);
        QCOMPARE(readFile(path("C/a.jpg")), QByteArray("a"));
        QVERIFY(QFileInfo::exists(path("A/a.jpg")));
        QCOMPARE(w->paste_dest_dir_last, path("C"));
    }

    void favorites_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("shortcut");
        QTest::newRow("copy, menu") << true << false;
        QTest::newRow("move, menu") << false << false;
        QTest::newRow("copy, Ctrl+2") << true << true;
        QTest::newRow("move, Shift+2") << false << true;
    }

    // The favourite destinations: the menus act on the focused list's selection, the shortcuts
    // on the current viewer's picture.
    void favorites()
    {
        QFETCH(bool, copy);
        QFETCH(bool, shortcut);
        QVERIFY(writeFile(path("A/a.jpg"), "a"));
        QVERIFY(QDir().mkpath(path("F1")));
        QVERIFY(QDir().mkpath(path("F2")));
        setFavorites({{path("F1"), "one"}, {path("F2"), "two"}});
        open("A");
        select({"a.jpg"});
        if (shortcut) {
            // The shortcuts act on the picture in the viewer, which may appear some time after the
            // selection, so the test waits until a.jpg is shown.
            QTRY_COMPARE(windowfixture::shownPicture(w), QStringLiteral("a.jpg"));
            // The number in these method names counts from zero: shortcut1 belongs to Ctrl+2 or
            // Shift+2 and picks the second favourite, F2, just as at(1) does in the menu branch.
            copy ? w->copyto_favorite_by_shortcut1() : w->moveto_favorite_by_shortcut1();
        } else {
            focusTable();
            QMenu *menu = copy ? w->copyToMenu : w->moveToMenu;
            menu->actions().at(1)->trigger();
        }
        QCOMPARE(readFile(path("F2/a.jpg")), QByteArray("a"));
        QCOMPARE(QFileInfo::exists(path("A/a.jpg")), copy);
        QVERIFY(!QFileInfo::exists(path("F1/a.jpg")));
    }

    // Covers three refusals in turn: the current folder, a favourite whose folder has been
    // deleted, and a shortcut past the end of the favourites. Only the last two show a message
    // box.
    void favorite_refusals()
    {
        QVERIFY(writeFile(path("A/a.jpg"), "a"));
        QVERIFY(QDir().mkpath(path("F1")));
        QVERIFY(QDir().mkpath(path("gone")));
        setFavorites({{path("A"), "here"}, {path("gone"), "gone"}, {path("F1"), "one"}});
        // Gone after the menus were built: the entry is still offered.
        QVERIFY(QDir(path("gone")).removeRecursively());
        open("A");
        select({"a.jpg"});
        focusTable();
        QStringList texts, titles;
        DialogAnswerer answerer(messageBoxes);
        // One handler for each expected box. Each records title and text before closing, so the
        // order of the two messages can be compared at the end.
        for (int i = 0; i < 2; ++i)
            answerer.add([&](QWidget *d) {
                titles << d->windowTitle();
                texts << qobject_cast<QMessageBox *>(d)->text();
                d->close();
            });
        // The current folder: refused without a word.
        w->copyToMenu->actions().at(0)->trigger();
        QCOMPARE(answerer.answered(), 0);
        QCOMPARE(QDir(path("A")).entryList(QDir::Files), QStringList{"a.jpg"});
        // A favourite whose folder has gone: said, and it leaves the menus but not the list.
        w->copyToMenu->actions().at(1)->trigger();
        // The menu drops from three entries to two while list_favorites keeps three, so from here
        // on a menu position need not match the position in the list.
        QCOMPARE(w->copyToMenu->actions().size(), 2);
        // Ctrl+5 with two entries.
        w->copyto_favorite_by_shortcut4();
        QCOMPARE(titles, QStringList({"Sorry", "No Existence"}));
        QCOMPARE(texts, QStringList({QString("The path %1 does not exist.").arg(path("gone")),
                                     "The favorite does not exist."}));
        QCOMPARE(w->list_favorites.size(), 3);
        QVERIFY(!QFileInfo::exists(path("F1/a.jpg")));
    }

    // Rows partly selected end unselected; folders and vanished files are never selected.
    void invert_selection()
    {
        for (const char *name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
            QVERIFY(writeFile(path(QString("A/") + name), name));
        QVERIFY(QDir().mkpath(path("A/sub")));
        open("A");
        auto *selection = w->tableView->selectionModel();
        selection->clearSelection();
        selection->select(windowfixture::tableIndex(w, "a.jpg"), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const QModelIndex bName = windowfixture::tableIndex(w, "b.jpg");
        // Selects a single cell, leaving the row of b.jpg only partly selected. Of the files,
        // a.jpg is fully selected, b.jpg partly, c.jpg not at all, and d.jpg is deleted next, so
        // only c.jpg may come out selected.
        selection->select(bName.sibling(bName.row(), 1), QItemSelectionModel::Select);
        QVERIFY(QFile::remove(path("A/d.jpg")));
        w->actionInvert_Selection->trigger();
        QStringList selected;
        for (const QModelIndex &index : selection->selectedRows(0))
            selected << index.data().toString();
        QCOMPARE(selected, QStringList{"c.jpg"});
        // One cell per column means that c.jpg is selected across its whole row and that the
        // single cell of b.jpg is no longer selected.
        QCOMPARE(selection->selectedIndexes().size(), w->tableView->model()->columnCount());

        // With nothing selected, every file row.
        selection->clearSelection();
        // Bringing d.jpg back on disk makes it selectable again, so all four files are expected
        // while the folder sub stays out.
        QVERIFY(writeFile(path("A/d.jpg"), "d"));
        w->invert_selection();
        selected.clear();
        for (const QModelIndex &index : selection->selectedRows(0))
            selected << index.data().toString();
        // selectedRows() promises no order, so the names are sorted before comparing.
        selected.sort();
        QCOMPARE(selected, QStringList({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    }

    void refresh_reads_the_tree_again()
    {
        QVERIFY(QDir().mkpath(path("A/one")));
        open("A");
        const QModelIndex folder = w->treeModel->index(path("A"));
        w->treeView->setCurrentIndex(folder);
        const int before = w->treeModel->rowCount(folder);
        QVERIFY(QDir().mkpath(path("A/two")));
        w->actionDir_Refresh->trigger();
        // The index of A is fetched again, because one taken before the refresh may no longer be
        // valid once the model has reread the folder.
        QCOMPARE(w->treeModel->rowCount(w->treeModel->index(path("A"))), before + 1);
    }

    void entries_are_in_the_menus()
    {
        const QList<QAction *> tree = w->dirContextMenu->actions();
        for (QAction *a : {w->actionDir_Copy, w->actionDir_Cut, w->actionDir_Paste, w->actionDir_Refresh})
            QVERIFY2(tree.contains(a) && a->isEnabled(), qPrintable(a->text()));
        QVERIFY(w->fileContextMenu->actions().contains(w->actionInvert_Selection));
        QVERIFY(w->actionCopy_to->isEnabled());
        QVERIFY(w->actionMove_to->isEnabled());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it.
VEMLARIX_TEST_MAIN(TestPasteDestinations)
#include "tst_pastedest.moc"
