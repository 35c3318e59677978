/*
 * Drives one real main window through folder loading and checks what it shows, selects, remembers
 * and writes. A typical test makes a new folder under the shared temporary one, opens it through
 * the window fixture, then compares the table, the selection, the history box or the folder's
 * information file with what is expected. The window, the dialog answerer and the temporary folder
 * live for the whole run, so the folder shown at the end of one test is still shown when the next
 * begins. Reloads are counted through the list model's reset signal, and work that finishes later
 * is awaited with the QTRY macros before counting.
 */
#include "filemodes.h"
#include "testsupport.h"
#include "windowfixture.h"

#include "app/mainwindow.h"
#include "browse/foldernotice.h"
#include "browse/iconview.h"
#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "imageformats/rawimageiohandler.h"
#include "platform/folderwatcher.h"
#include "prefs/preferencedlg.h"
#include "store/jpginfo.h"
#include "store/list_jpginfo_model.h"
#include "store/ljifile.h"
#include "viewer/imageviewer.h"
#include "viewer/readahead.h"
#include "volumecount.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemWatcher>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Answers the window's modal boxes so that the slots under test run to their end: message
// boxes are accepted (their texts kept), input dialogs get `answer`.
class DialogAnswerer : public QObject
{
public:
    // One entry for each accepted message box, as title, a bar and the text, in order of
    // appearance. It is emptied before each test, so a test can compare the whole list.
    QStringList texts;
    // Stays as it was last set, so a test that leads to an input dialog sets it beforehand.
    QString answer;

    // A modal box blocks its caller in a nested event loop, so the code under test cannot go on to
    // close it. The timer still fires inside that loop, which is why polling works here.
    DialogAnswerer()
    {
        timer.setInterval(10);
        // The connection has no context object, but the sender is a member, so it ends together
        // with the object the lambda captures.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            // With no modal widget this is null, both casts then give null and the tick does
            // nothing.
            QWidget *w = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                texts << box->windowTitle() + QLatin1Char('|') + box->text();
                box->accept();
            } else if (auto *input = qobject_cast<QInputDialog *>(w)) {
                input->setTextValue(answer);
                input->accept();
            }
        });
        timer.start();
    }

private:
    QTimer timer;
};

} // namespace

// Qt Test runs the slots in the order they are declared, all on the same window. Whatever init()
// does not put back, such as the sort order, carries over to the next slot.
class TestFolderLoad : public QObject
{
    Q_OBJECT

    MainWindow *win = nullptr;
    // Must exist whenever the window may raise a modal box, or the run would hang in that box.
    DialogAnswerer *answerer = nullptr;
    QTemporaryDir *tmp = nullptr;
    // Never reset, so each call of makeFolder gets a path of its own and no test meets an
    // information file or history entry of another test's folder.
    int caseNumber = 0;

    // A new folder under the test's temporary folder with the given sub-folders and pictures.
    QString makeFolder(const QStringList &dirs, const QStringList &files)
    {
        // The number is raised before use, so the first folder is case1.
        const QString path = tmp->filePath(QStringLiteral("case%1").arg(++caseNumber));
        QDir().mkpath(path);
        for (const QString &d : dirs)
            QDir(path).mkpath(d);
        // The format is passed explicitly, so the content is PNG whatever the case of the suffix,
        // as in IMG.PNG.
        for (const QString &f : files)
            testsupport::writePicture(path, f, QSize(8, 6), "PNG");
        return path;
    }

    // Opens a folder that is expected to load. A failed check returns from this helper only: the
    // calling test is marked as failed but runs on to its next statement.
    void open(const QString &path)
    {
        QVERIFY(windowfixture::openFolder(win, path));
        QCOMPARE(windowfixture::shownFolder(win), path);
    }

    // Reads column 0 of the table's model from top to bottom, so the result has the order the user
    // sees, folders included.
    QStringList shownNames() const
    {
        QStringList names;
        for (int row = 0; row < windowfixture::tableModel(win)->rowCount(); ++row)
            names << windowfixture::tableModel(win)->index(row, 0).data().toString();
        return names;
    }

    // Only rows selected over their full width are reported by selectedRows(). The names are
    // sorted, so the result says what is selected but not in which order it was picked.
    QStringList selectedNames() const
    {
        QStringList names;
        for (const QModelIndex &index : win->tableView->selectionModel()->selectedRows())
            names << index.data().toString();
        names.sort();
        return names;
    }

    // Entries from the top of the box down. After a load the shown folder is at index 0, which the
    // history tests rely on.
    QStringList history() const
    {
        QStringList entries;
        for (int i = 0; i < win->visitedComboBox->count(); ++i)
            entries << win->visitedComboBox->itemText(i);
        return entries;
    }

    // The history mark of an entry. An entry without one gives 0, since an invalid variant
    // converts to 0. The tests meet -1 on entries kept after saving was switched off, and set -2
    // on entries that are to be dropped.
    int markAt(int entry) const { return win->visitedComboBox->itemData(entry, Qt::UserRole).toInt(); }

    // setChecked() emits toggled but not clicked. The test that switches saving off as a user
    // would calls click() on the box instead.
    void setHistorySaving(bool on) { win->preferenceDlg->checkBox_save_folder_history->setChecked(on); }

private slots:
    // The answerer is made before the window, so a box raised while the window is built or set up
    // is already answered. The last check guards a precondition of the selection tests.
    void initTestCase()
    {
        tmp = new QTemporaryDir;
        QVERIFY(tmp->isValid());
        answerer = new DialogAnswerer;
        win = new MainWindow;
        testsupport::holdVolumeCount(win);
        win->init();
        QVERIFY(win->restore_selection);
    }

    // The window goes first, while the answerer still polls and the folder still exists. Deleting
    // the QTemporaryDir removes its folder from disk, so that comes last.
    void cleanupTestCase()
    {
        delete win;
        delete answerer;
        delete tmp;
    }

    // Puts back what single tests change. With the box emptied, the first open() of a test leaves
    // just that folder in the history, so tests can compare the complete list.
    void init()
    {
        win->visitedComboBox->clear();
        answerer->texts.clear();
        setHistorySaving(true);
        win->preferenceDlg->checkBox_restore_last_seen->setChecked(true);
        win->preferenceDlg->checkBox_saveShowInfo->setChecked(true);
        win->num_viewers = 1;
    }

    // A folder that cannot be listed says why in the grid's place; a readable one shows its
    // pictures and no such line.
    void unreadableFolderSaysWhy()
    {
        // The picture is written before the modes change. Without the read bit the folder can be
        // entered but not listed, which is the failure wanted here.
        const QString locked = makeFolder({}, {"a.png"});
        const QString open_ = makeFolder({}, {"b.png"});
        QVERIFY(QFile::setPermissions(locked, QFile::WriteOwner | QFile::ExeOwner));
        testsupport::FileModesApply modes;
        // Root normally passes over file modes, so the locked folder would list without trouble
        // and the test would prove nothing. It is skipped in that case.
        if (!modes.active())
            QSKIP("running as root, and the system keeps root's override of file modes on");
        open(locked);
        QVERIFY(shownNames().isEmpty());
        FolderNotice *notice = FolderNotice::of(win->iconView);
        // isVisibleTo() asks whether the notice would show if the view did, so the answer does not
        // depend on the window being on screen.
        QVERIFY(notice->isVisibleTo(win->iconView));
        QCOMPARE(notice->text(), QStringLiteral("This folder cannot be read: Permission denied"));
        open(open_);
        QCOMPARE(shownNames(), QStringList{"b.png"});
        QVERIFY(!notice->isVisibleTo(win->iconView));
    }

    // Several names here are equal when case is ignored, so a lookup that stopped at the first
    // such match would return the wrong row. The test needs a file system that keeps these names
    // apart.
    void lookupsTellCaseTiesApart()
    {
        const QString dir =
            makeFolder({QStringLiteral("sub"), QStringLiteral("Sub")},
                       {QStringLiteral("IMG.PNG"), QStringLiteral("img.png"), QStringLiteral("Img.png"),
                        QStringLiteral("a.png"), QStringLiteral("zz.png"), QStringLiteral("sub.png")});
        open(dir);
        // The two folders sub and Sub take rows 0 and 1, so the files start at row 2.
        QCOMPARE(win->get_first_file_row(), 2);

        const QStringList present = {QStringLiteral("IMG.PNG"), QStringLiteral("img.png"),
                                     QStringLiteral("Img.png"), QStringLiteral("a.png"),
                                     QStringLiteral("zz.png"),  QStringLiteral("sub"),
                                     QStringLiteral("Sub"),     QStringLiteral("sub.png")};
        for (const QString &name : present) {
            // The row in the record list and the row in the table are looked up separately and
            // each is checked by reading the name back, since sorting the table can make the two
            // numbers differ.
            const int row = windowfixture::listRow(win, name);
            QVERIFY2(row >= 0, qPrintable(name));
            QCOMPARE(windowfixture::records(win).at(row).filename, name);
            const int proxyRow = windowfixture::tableRow(win, name);
            QCOMPARE(windowfixture::tableModel(win)->index(proxyRow, 0).data().toString(), name);
        }
        // The first two differ from existing names only in case, the third matches nothing at all.
        // Both kinds must miss: -1 from the list, an invalid index from the table.
        for (const QString &name :
             {QStringLiteral("IMG.png"), QStringLiteral("SUB"), QStringLiteral("b.png")}) {
            QCOMPARE(windowfixture::listRow(win, name), -1);
            QVERIFY(!windowfixture::tableIndex(win, name).isValid());
        }
    }

    // The first file row equals the number of folders. With three folders and no files it is 3,
    // one past the last row, and in an empty folder it is 0.
    void firstFileRow_data()
    {
        QTest::addColumn<QStringList>("dirs");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("first");
        QTest::newRow("empty") << QStringList() << QStringList() << 0;
        QTest::newRow("folders only") << QStringList{"x", "y", "z"} << QStringList() << 3;
        QTest::newRow("files only") << QStringList() << QStringList{"p.png", "q.png"} << 0;
        QTest::newRow("both") << QStringList{"x"} << QStringList{"p.png"} << 1;
    }

    void firstFileRow()
    {
        QFETCH(QStringList, dirs);
        QFETCH(QStringList, files);
        QFETCH(int, first);
        open(makeFolder(dirs, files));
        QCOMPARE(win->get_first_file_row(), first);
        // Sorted by name, descending: folders stay on top.
        win->tableView->sortByColumn(0, Qt::DescendingOrder);
        // For one folder and one file the answer stays 1: turning the order round must not bring
        // the file to row 0.
        QCOMPARE(win->get_first_file_row(), first);
        // The window is shared, and later tests compare shown names in ascending order, so the
        // sort is turned back.
        win->tableView->sortByColumn(0, Qt::AscendingOrder);
        if (!files.isEmpty())
            QCOMPARE(windowfixture::listRow(win, QStringLiteral("nothere.png")), -1);
    }

    // Rows are picked in the order b.png, fold, A.png, yet the names must come back as fold,
    // A.png, b.png: folders first, then files by name without regard to case.
    void selectedNamesFoldersFirstEachRowOnce()
    {
        open(makeFolder({QStringLiteral("fold")},
                        {QStringLiteral("b.png"), QStringLiteral("A.png"), QStringLiteral("c.png")}));
        QItemSelectionModel *sel = win->tableView->selectionModel();
        // Opening a folder with pictures already selects one, which would otherwise be counted
        // with the rows chosen below.
        sel->clearSelection();
        QAbstractItemModel *m = windowfixture::tableModel(win);
        // Each row is selected from column 0 to the last one, so the selection holds one index per
        // cell. The check below makes sure that these collapse to three rows.
        const int last = m->columnCount() - 1;
        for (const char *name : {"b.png", "fold", "A.png"}) {
            const int row = windowfixture::tableRow(win, QLatin1String(name));
            sel->select(QItemSelection(m->index(row, 0), m->index(row, last)), QItemSelectionModel::Select);
        }
        QCOMPARE(win->unique_row_indexes(sel->selectedIndexes()).size(), 3);
        QCOMPARE(win->get_selected_fn_list(true), (QStringList{"fold", "A.png", "b.png"}));
        QCOMPARE(win->get_selected_file_fn_list(true), (QStringList{"A.png", "b.png"}));
        // Only the number is checked for this variant, so the test fixes no order for it.
        QCOMPARE(win->get_selected_fn_list(false).size(), 3);
        QCOMPARE(win->get_selected_index_by_fn(QStringLiteral("A.png")).row(),
                 windowfixture::tableRow(win, QStringLiteral("A.png")));
        // c.png is in the folder but not selected, and this lookup covers selected rows only.
        QVERIFY(!win->get_selected_index_by_fn(QStringLiteral("c.png")).isValid());
        sel->clearSelection();
        QVERIFY(win->get_selected_fn_list(true).isEmpty());
    }

    // The cases in which the last seen picture cannot be used, because it is gone, differs in case
    // or the preference is off, fall back to the first picture. With three viewers the selection
    // runs on from there to c.png. With four viewers and d.png last seen it stops at d.png, as no
    // row follows.
    void startSelection_data()
    {
        QTest::addColumn<bool>("restoreLastSeen");
        QTest::addColumn<QString>("lastSeen");
        QTest::addColumn<int>("viewers");
        QTest::addColumn<QStringList>("selected");
        const QString c = QStringLiteral("c.png");
        QTest::newRow("last seen") << true << c << 1 << QStringList{c};
        QTest::newRow("last seen off") << false << c << 1 << QStringList{"a.png"};
        QTest::newRow("three viewers") << false << c << 3 << QStringList{"a.png", "b.png", c};
        QTest::newRow("last seen, case differs")
            << true << QStringLiteral("C.png") << 1 << QStringList{"a.png"};
        QTest::newRow("last seen gone") << true << QStringLiteral("gone.png") << 1 << QStringList{"a.png"};
        QTest::newRow("four viewers at the end")
            << true << QStringLiteral("d.png") << 4 << QStringList{"d.png"};
    }

    // Visits the folder twice. The first visit leaves lastSeen behind as the picture last seen,
    // the second shows which rows the window selects from it.
    void startSelection()
    {
        QFETCH(bool, restoreLastSeen);
        QFETCH(QString, lastSeen);
        QFETCH(int, viewers);
        QFETCH(QStringList, selected);
        // The sub-folder takes row 0, so a start selection that did not skip folders would show up
        // as "sub".
        const QString dir = makeFolder({QStringLiteral("sub")}, {"a.png", "b.png", "c.png", "d.png"});
        const QString other = makeFolder({}, {QStringLiteral("x.png")});
        open(dir);
        // What the viewers record when a file is shown; written when the folder is left.
        win->last_seen_fn = lastSeen;
        open(other);
        // Both settings change between leaving the folder and coming back, so they bear on the
        // second load and not on what was stored.
        win->preferenceDlg->checkBox_restore_last_seen->setChecked(restoreLastSeen);
        win->num_viewers = viewers;
        open(dir);
        QCOMPARE(selectedNames(), selected);
        const QModelIndex current = win->tableView->selectionModel()->currentIndex();
        // The current index must be on the first selected picture, also when several viewers make
        // the selection longer.
        QCOMPARE(current.data().toString(), selected.first());
    }

    // Files the named reader refuses are sniffed by every reader; listing the folder and showing
    // each of them must not start the raw decoding helper.
    void junkFilesStartNoHelper()
    {
        const QString dir = makeFolder({}, {});
        // Empty, cut off and plain wrong content, under both JPEG and raw suffixes. The lengths
        // are spelled out where needed: the cut JPEG holds a zero byte, at which a C string would
        // end before its 10 bytes.
        const QList<QPair<QString, QByteArray>> junk = {
            {"empty.jpg", {}},
            {"cut.jpg", QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF", 10)},
            {"words.jpg", "not a picture\n"},
            {"empty.nef", {}},
            {"junk.cr2", QByteArray(3000, '\x33')},
            {"words.dng", "not a picture either\n"},
        };
        QStringList names;
        for (const auto &f : junk) {
            QFile file(dir + "/" + f.first);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(f.second), qint64(f.second.size()));
            names << f.first;
        }
        // The table lists by name, so the names are sorted to match its rows; names.at(row) below
        // depends on this.
        names.sort();
        // The counter runs on over the whole process, so only the difference counts.
        const int before = RawImageIOHandler::helperLaunches();
        open(dir);
        QCOMPARE(shownNames(), names);
        ImageViewer *viewer = win->image_viewer[0];
        for (int row = 0; row < names.size(); ++row) {
            win->tableView->selectionModel()->select(windowfixture::tableModel(win)->index(row, 0),
                                                     QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
            // The viewer may take up the new row later, so this waits. Moving on at once could
            // skip a file before it was shown.
            QTRY_COMPARE(viewer->get_current_fn(), names.at(row));
        }
        // Read-ahead works on after the last picture is shown. Counting before it is idle and its
        // queued events are handled could miss a late launch.
        win->readAhead->wait_idle();
        QCoreApplication::processEvents();
        QCOMPARE(RawImageIOHandler::helperLaunches() - before, 0);
    }

    // Without pictures there is no start row, so nothing is selected. Saving then empties
    // last_seen_fn, so a name left from another folder does not stay.
    void foldersOnlySelectsNothingAndForgetsLastSeen()
    {
        open(makeFolder({QStringLiteral("x"), QStringLiteral("y")}, {}));
        QVERIFY(selectedNames().isEmpty());
        win->last_seen_fn = QStringLiteral("stale.png");
        win->save_list_jpginfo_current_dir();
        QCOMPARE(win->last_seen_fn, QString());
    }

    // With saving on, the rating 4 for b.png survives the refresh. With saving off, the rating 2
    // given to a.png exists only in memory and the refresh brings back 0, while the 4 stored
    // earlier is still read.
    void reloadKeepsMarksAndSavingOffDropsThem()
    {
        const QString dir = makeFolder({}, {QStringLiteral("a.png"), QStringLiteral("b.png")});
        open(dir);
        windowfixture::changeRecord(win, QStringLiteral("b.png")).rating = 4;
        win->iconView_refresh();
        QCOMPARE(windowfixture::record(win, QStringLiteral("b.png")).rating, qint8(4));

        win->preferenceDlg->checkBox_saveShowInfo->setChecked(false);
        windowfixture::changeRecord(win, QStringLiteral("a.png")).rating = 2;
        win->iconView_refresh();
        QCOMPARE(windowfixture::record(win, QStringLiteral("a.png")).rating, qint8(0));
        QCOMPARE(windowfixture::record(win, QStringLiteral("b.png")).rating, qint8(4));
    }

    void navigationCommands()
    {
        const QString dir = makeFolder({QStringLiteral("inner")}, {QStringLiteral("a.png")});
        open(dir + QStringLiteral("/inner"));
        win->iconView_up();
        QCOMPARE(windowfixture::shownFolder(win), dir);

        // A double click on a file row loads nothing, on a folder row opens it.
        QSignalSpy resets(windowfixture::listModel(win), &QAbstractItemModel::modelReset);
        // The spy makes the difference visible: the shown folder alone could not tell a reload of
        // the same folder from no load.
        win->tableDblClicked(windowfixture::tableIndex(win, QStringLiteral("a.png")));
        QCOMPARE(resets.count(), 0);
        win->tableDblClicked(windowfixture::tableIndex(win, QStringLiteral("inner")));
        QCOMPARE(windowfixture::shownFolder(win), dir + QStringLiteral("/inner"));

        // Two steps up from inner: first to the case folder, then to the temporary folder that
        // holds it.
        win->iconView_up();
        win->iconView_up();
        QCOMPARE(windowfixture::shownFolder(win), tmp->path());
    }

    // A path to a file and a path to nothing are both refused: the shown folder stays and each
    // refusal raises one message. The missing path is put in the history by hand first, to see
    // that the refusal takes it out.
    void onlyFoldersLoad()
    {
        const QString dir = makeFolder({}, {QStringLiteral("a.png")});
        open(dir);
        const QString file = dir + QStringLiteral("/a.png");
        const QString missing = dir + QStringLiteral("/missing");
        win->visitedComboBox->addItem(missing);
        QVERIFY(!windowfixture::openFolder(win, file));
        QVERIFY(!windowfixture::openFolder(win, missing));
        QCOMPARE(windowfixture::shownFolder(win), dir);
        QCOMPARE(answerer->texts.size(), 2);
        QVERIFY(answerer->texts.at(1).startsWith(QStringLiteral("Sorry|There is no such folder\n ")));
        QVERIFY(!history().contains(missing));
    }

    void makeDir()
    {
        const QString dir = makeFolder({QStringLiteral("old")}, {QStringLiteral("a.png")});
        open(dir);
        // The folder name that the answerer types into the input dialog.
        answerer->answer = QStringLiteral("fresh");
        win->make_dir();
        QVERIFY(QFileInfo(dir + QStringLiteral("/fresh")).isDir());
        QVERIFY(windowfixture::listRow(win, QStringLiteral("fresh")) >= 0);
        QVERIFY(answerer->texts.isEmpty());

        // The name is taken, so creating it fails. That must end in exactly one message and leave
        // the shown folder as it is.
        answerer->answer = QStringLiteral("old");
        win->make_dir();
        QCOMPARE(answerer->texts, QStringList{"Create Folder failed...|Failed to create folder"});
        QCOMPARE(windowfixture::shownFolder(win), dir);
    }

    void watcherReloadsOnceAfterABurst()
    {
        const QString parent = makeFolder({QStringLiteral("cur")}, {});
        const QString dir = parent + QStringLiteral("/cur");
        // Several loads in a row: their own list-file writes never start a reload.
        open(dir);
        win->iconView_refresh();
        win->iconView_refresh();
        QStringList watched = windowfixture::folderWatcher(win)->watcher()->directories();
        // The order from the watcher is not relied on. The parent's path is a prefix of the
        // folder's, so it sorts first.
        watched.sort();
        QCOMPARE(watched, (QStringList{parent, dir}));

        // Made after the three loads above, so their resets are not counted.
        QSignalSpy reloads(windowfixture::listModel(win), &QAbstractItemModel::modelReset);
        for (int i = 0; i < 5; ++i)
            testsupport::writePicture(dir, QStringLiteral("n%1.png").arg(i), QSize(4, 4), "PNG");
        // n4.png is written last, so once it is listed the reload has taken in the whole burst.
        QTRY_VERIFY_WITH_TIMEOUT(windowfixture::listRow(win, QStringLiteral("n4.png")) >= 0, 10000);
        // Notices the reload itself caused run the debounce once more; that run reloads nothing.
        QCoreApplication::processEvents();
        // A second reload could still be due while the timer runs, so the count is read only when
        // it is idle.
        QTRY_VERIFY_WITH_TIMEOUT(!windowfixture::folderWatcher(win)->timer()->isActive(), 10000);
        QCOMPARE(reloads.count(), 1);
        QCOMPARE(windowfixture::tableModel(win)->rowCount(), 5);

        // A later change in the shown folder reloads it once more; the folder stays the current one.
        // (What changes only beside it, in the parent, refreshes the tree alone.)
        reloads.clear();
        QVERIFY(QFile::remove(dir + QStringLiteral("/n0.png")));
        // This passes as soon as the first reset arrives. The same count is checked again after
        // the timer stops, to catch a second reload.
        QTRY_COMPARE_WITH_TIMEOUT(reloads.count(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!windowfixture::folderWatcher(win)->timer()->isActive(), 10000);
        QCOMPARE(reloads.count(), 1);
        QCOMPARE(windowfixture::tableModel(win)->rowCount(), 4);
        QCOMPARE(windowfixture::listRow(win, QStringLiteral("n0.png")), -1);
        QCOMPARE(windowfixture::shownFolder(win), dir);
    }

    void debounceRestartsOnEveryNotice()
    {
        const QString dir = makeFolder({}, {QStringLiteral("a.png")});
        open(dir);
        QSignalSpy reloads(windowfixture::listModel(win), &QAbstractItemModel::modelReset);
        // A real change, and its notices (the watcher's own ones come on top).
        testsupport::writePicture(dir, QStringLiteral("b.png"), QSize(4, 4), "PNG");
        // Ten notices in a row while the timer runs must still end in one reload, not ten.
        for (int i = 0; i < 10; ++i)
            windowfixture::folderWatcher(win)->noticed();
        QTRY_COMPARE_WITH_TIMEOUT(reloads.count(), 1, 10000);
        QCoreApplication::processEvents();
        QTRY_VERIFY_WITH_TIMEOUT(!windowfixture::folderWatcher(win)->timer()->isActive(), 10000);
        QCOMPARE(reloads.count(), 1);
    }

    // What another program does to a picture reloads the folder; the program's own list write
    // does not.
    void watcherTellsChangesFromOwnWrites_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("picture replaced under its name") << "replace" << true;
        QTest::newRow("picture touched") << "touch" << true;
        QTest::newRow("picture removed") << "remove" << true;
        QTest::newRow("rating written") << "rate" << false;
    }

    // Runs one kind of change and waits until the watcher's debounce has fired. It then compares
    // whether the model was reset at all with what the data row expects.
    void watcherTellsChangesFromOwnWrites()
    {
        QFETCH(QString, change);
        QFETCH(bool, reloads);
        const QString dir = makeFolder({}, {QStringLiteral("a.png"), QStringLiteral("b.png")});
        const QString b = dir + QStringLiteral("/b.png");
        // A file changed within the same tick of the file system's clock as the folder is opened
        // counts as changed after it: the pictures must be older than the opening.
        struct stat made;
        QCOMPARE(::stat(QFile::encodeName(b).constData(), &made), 0);
        // On Linux file stamps come from the coarse clock, so waiting until that clock has passed
        // the change time puts the opening later. b.png is written last by makeFolder, so a.png is
        // no newer.
        QTRY_VERIFY([&made] {
            struct timespec now;
            ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
            return now.tv_sec > made.st_ctim.tv_sec ||
                   (now.tv_sec == made.st_ctim.tv_sec && now.tv_nsec > made.st_ctim.tv_nsec);
        }());
        open(dir);
        QSignalSpy resets(windowfixture::listModel(win), &QAbstractItemModel::modelReset);
        // Needed for the row that expects no reload: without proof that the debounce ran, the
        // check would pass simply because nothing had been noticed yet.
        QSignalSpy timeouts(windowfixture::folderWatcher(win)->timer(), &QTimer::timeout);
        if (change == "replace") {
            // Made elsewhere, then renamed over the picture as editors save.
            QTemporaryDir other;
            const QString fresh =
                testsupport::writePicture(other.path(), QStringLiteral("b.png"), QSize(9, 9), "PNG");
            // rename() works only within one file system, which holds here as both folders are
            // temporary ones. The set of names stays the same, so the change has to be found on
            // the file itself.
            QVERIFY(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(b).constData()) == 0);
        } else if (change == "touch") {
            // Null times mean now for both stamps. The folder's entries do not change, only the
            // file's own times.
            QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(b).constData(), nullptr, 0) == 0);
        } else if (change == "remove") {
            QVERIFY(QFile::remove(b));
        } else {
            // The change is made in the record and then saved, so the only thing written in the
            // folder is the program's own list file.
            windowfixture::changeRecord(win, QStringLiteral("b.png")).rating = 2;
            QVERIFY(win->save_list_jpginfo_current_dir_temporary());
        }
        QTRY_VERIFY_WITH_TIMEOUT(timeouts.count() >= 1, 10000);
        QCoreApplication::processEvents();
        QCOMPARE(resets.count() >= 1, reloads);
        QCOMPARE(windowfixture::shownFolder(win), dir);
    }

    // When the shown folder vanishes, the window moves to its parent without being asked and lists
    // the parent's picture.
    void watcherFollowsARemovedFolder()
    {
        const QString parent = makeFolder({QStringLiteral("doomed")}, {QStringLiteral("p.png")});
        open(parent + QStringLiteral("/doomed"));
        QVERIFY(QDir(parent + QStringLiteral("/doomed")).removeRecursively());
        QTRY_COMPARE_WITH_TIMEOUT(windowfixture::shownFolder(win), parent, 10000);
        QVERIFY(windowfixture::listRow(win, QStringLiteral("p.png")) >= 0);
    }

    // Opening a again moves its entry to the top instead of adding a second one, so a, b, a leaves
    // a and b.
    void historyWithSavingOn()
    {
        const QString a = makeFolder({}, {}), b = makeFolder({}, {});
        open(a);
        open(b);
        open(a);
        QCOMPARE(history(), (QStringList{a, b}));
        QCOMPARE(win->visitedComboBox->currentIndex(), 0);
        QVERIFY(!win->visitedComboBox->itemIcon(0).isNull());
    }

    void historyWithSavingOff()
    {
        const QString kept = makeFolder({}, {});
        const QString a = makeFolder({}, {}), b = makeFolder({}, {}), c = makeFolder({}, {});
        open(kept);
        // Switching saving off keeps the entries there are (through the preference's wiring).
        win->preferenceDlg->checkBox_save_folder_history->click();
        QVERIFY(!win->preferenceDlg->checkBox_save_folder_history->isChecked());
        // The entry that was there when saving went off is marked -1, which keeps it through later
        // loads.
        QCOMPARE(markAt(0), -1);
        open(a);
        open(b);
        open(c);
        // Folders opened while saving is off stay only until the next load: a goes when b opens, b
        // goes when c opens. The marked entry remains below the shown one.
        QCOMPARE(history(), (QStringList{c, kept}));
        // A folder already in the history moves up, marked, and stays at the next load.
        open(kept);
        QCOMPARE(history(), (QStringList{kept}));
        QCOMPARE(markAt(0), -1);
        open(a);
        QCOMPARE(history(), (QStringList{a, kept}));
    }

    // Two folders that differ only in case are two entries; a comparison that ignored case would
    // merge them into one.
    void historyKeepsCaseDistinctFolders()
    {
        const QString base = makeFolder({QStringLiteral("Pics"), QStringLiteral("pics")}, {});
        open(base + QStringLiteral("/Pics"));
        open(base + QStringLiteral("/pics"));
        QCOMPARE(history(), (QStringList{base + "/pics", base + "/Pics"}));
    }

    void previousAndNextRotateTheRing()
    {
        const QString a = makeFolder({}, {}), b = makeFolder({}, {}), c = makeFolder({}, {});
        open(c);
        open(b);
        open(a);
        QCOMPARE(history(), (QStringList{a, b, c}));
        // Previous goes to the next older entry and sends the one just left to the end, so a, b, c
        // becomes b, c, a.
        win->iconView_prev();
        QCOMPARE(windowfixture::shownFolder(win), b);
        QCOMPARE(history(), (QStringList{b, c, a}));

        // Opening c, b and a again restores the order a, b, c, so that the other direction starts
        // from the same ring.
        open(c);
        open(b);
        open(a);
        // Next brings the last entry to the front, so a, b, c becomes c, a, b.
        win->iconView_next();
        QCOMPARE(windowfixture::shownFolder(win), c);
        QCOMPARE(history(), (QStringList{c, a, b}));
    }

    void previousSkipsMissingAndDropMarks()
    {
        const QString a = makeFolder({}, {}), b = makeFolder({}, {}), c = makeFolder({}, {});
        open(c);
        open(b);
        open(a);
        // The step back from a now meets b, which no longer exists. The walk has to drop it and go
        // on to c, and a goes too because of its mark, which leaves c alone.
        QVERIFY(QDir(b).removeRecursively());
        win->visitedComboBox->setItemData(0, -2, Qt::UserRole); // "Delete current element"
        win->iconView_prev();
        QCOMPARE(windowfixture::shownFolder(win), c);
        QCOMPARE(history(), (QStringList{c}));
    }

    void walkEndsWhenNothingElseExists_data()
    {
        QTest::addColumn<bool>("next");
        QTest::newRow("previous") << false;
        QTest::newRow("next") << true;
    }

    // With three dead entries beside the shown folder the walk finds nowhere to go. It must stop
    // instead of circling, drop the dead entries and not load the shown folder again.
    void walkEndsWhenNothingElseExists()
    {
        QFETCH(bool, next);
        const QString shown = makeFolder({}, {QStringLiteral("x.png")});
        open(shown);
        for (int i = 0; i < 3; ++i)
            win->visitedComboBox->addItem(tmp->filePath(QStringLiteral("gone%1").arg(i)));
        QSignalSpy resets(windowfixture::listModel(win), &QAbstractItemModel::modelReset);
        if (next)
            win->iconView_next();
        else
            win->iconView_prev();
        QCOMPARE(history(), QStringList{shown});
        QCOMPARE(windowfixture::shownFolder(win), shown);
        QCOMPARE(resets.count(), 0);
    }

    // The mark takes effect when the folder is left for another one, even with history saving on.
    void dropMarkGoesAtNextLoad()
    {
        const QString a = makeFolder({}, {}), b = makeFolder({}, {});
        open(a);
        win->visitedComboBox->setItemData(0, -2, Qt::UserRole);
        open(b);
        QCOMPARE(history(), QStringList{b});
    }

    void typedPaths()
    {
        const QString a = makeFolder({}, {}), b = makeFolder({}, {});
        open(a);
        // The editable combo box appends what was typed as an entry without icon.
        win->visitedComboBox->addItem(b);
        // The typed entry must not stay beside the one the load makes: b ends up once, on top and
        // with an icon.
        win->completer_Selected(b);
        QCOMPARE(windowfixture::shownFolder(win), b);
        QCOMPARE(history(), (QStringList{b, a}));
        QVERIFY(!win->visitedComboBox->itemIcon(0).isNull());

        const QString missing = tmp->filePath(QStringLiteral("nowhere"));
        win->visitedComboBox->addItem(missing);
        // Index 2 is the missing path, after b and a. The refusal has to remove it and bring the
        // box back to the shown folder at index 0.
        win->visitedComboBox->setCurrentIndex(2);
        win->completer_Selected(missing);
        QCOMPARE(answerer->texts, QStringList{"Sorry|The path " + missing + " does not exist."});
        QCOMPARE(history(), (QStringList{b, a}));
        QCOMPARE(win->visitedComboBox->currentIndex(), 0);
    }

    // The folder already shown counts as success without a reload, another existing folder is
    // opened, and a missing one gives false and leaves the shown folder alone.
    void searchDialogFolder()
    {
        const QString a = makeFolder({}, {QStringLiteral("x.png")}), b = makeFolder({}, {});
        open(a);
        QSignalSpy resets(windowfixture::listModel(win), &QAbstractItemModel::modelReset);
        QVERIFY(win->dirSelected_by_searchdialog(a));
        QCOMPARE(resets.count(), 0);
        QVERIFY(win->dirSelected_by_searchdialog(b));
        QCOMPARE(windowfixture::shownFolder(win), b);
        QVERIFY(!win->dirSelected_by_searchdialog(tmp->filePath(QStringLiteral("nowhere"))));
        QCOMPARE(windowfixture::shownFolder(win), b);
    }

    // A picture named on the command line: its folder is shown with that row selected; an
    // upper-case suffix becomes a filter of its own, since filters compare case-sensitively.
    void openPictureAddsCaseSensitiveFilter()
    {
        const QString dir = makeFolder({}, {QStringLiteral("a.png")});
        testsupport::writePicture(dir, QStringLiteral("B.PNG"), QSize(8, 6), "PNG");
        // The filter is taken out first, so that finding it afterwards proves that opening the
        // picture added it.
        QStringList withoutUpper = windowfixture::nameFilters(win);
        withoutUpper.removeAll(QStringLiteral("*.PNG"));
        windowfixture::browsing(win)->setNameFilters(withoutUpper);
        QVERIFY(!windowfixture::nameFilters(win).contains(QStringLiteral("*.PNG")));
        win->open_dirfn(dir + QStringLiteral("/B.PNG"));
        QCOMPARE(windowfixture::shownFolder(win), dir);
        QVERIFY(windowfixture::nameFilters(win).contains(QStringLiteral("*.PNG")));
        QCOMPARE(selectedNames(), QStringList{QStringLiteral("B.PNG")});
        // Opening a picture must leave this flag on, as later folder loads need it to choose their
        // start row.
        QVERIFY(win->restore_selection);
        // Opening it again while its folder is shown changes nothing in the filters.
        const int filters = windowfixture::nameFilters(win).size();
        win->open_dirfn(dir + QStringLiteral("/B.PNG"));
        QCOMPARE(windowfixture::nameFilters(win).size(), filters);
        QCOMPARE(selectedNames(), QStringList{QStringLiteral("B.PNG")});
    }

    // Unlike open(), which goes into a folder, open_dirfn() given a folder shows the parent with
    // that folder's row selected.
    void openFolderShowsItAsRowOfItsParent()
    {
        const QString parent = makeFolder({QStringLiteral("sub")}, {QStringLiteral("a.png")});
        win->open_dirfn(parent + QStringLiteral("/sub"));
        QCOMPARE(windowfixture::shownFolder(win), parent);
        QCOMPARE(selectedNames(), QStringList{QStringLiteral("sub")});
    }

    void firstTimeWithMissingPathUsesStartFolder()
    {
        const QString dir = makeFolder({}, {QStringLiteral("a.png")});
        // The folder to fall back on when the path given at start does not exist.
        win->current_dir_saved = dir;
        win->preferenceDlg->checkBox_start_with_last->setChecked(true);
        win->dirSelected_first_time(dir + QStringLiteral("/missing.png"), false);
        QCOMPARE(windowfixture::shownFolder(win), dir);
        QVERIFY(win->tableView->isColumnHidden(8));
        QVERIFY(win->tableView->isColumnHidden(9));
    }

    // Closing the window writes the shown folder's list, so a rating given just before is kept.
    void closeSavesCurrentFolderList()
    {
        const QString dir = makeFolder({}, {QStringLiteral("a.png"), QStringLiteral("b.png")});
        open(dir);
        windowfixture::changeRecord(win, QStringLiteral("b.png")).rating = 5;
        // The event is sent straight to the window, so its close handling runs while the window
        // object lives on for the tests that follow.
        QCloseEvent event;
        QApplication::sendEvent(win, &event);
        QList<JpgInfo> stored;
        QString lastName;
        // Read back from disk, because the record in memory would hold the rating whether or not
        // it was written.
        QVERIFY(ljifile::readFile(dir + QStringLiteral("/.showInfo.lji"), &stored, &lastName));
        bool found = false;
        for (const JpgInfo &info : stored)
            found |= info.filename == QStringLiteral("b.png") && info.rating == 5;
        QVERIFY(found);
    }

    // Going to a folder and leaving it again writes its information file only when the folder's
    // information changed: a visit alone leaves the file as it is, a rating is written on leaving.
    void visitsWriteOnlyChanges()
    {
        const QString dir =
            makeFolder({QStringLiteral("inner")}, {QStringLiteral("a.png"), QStringLiteral("b.png")});
        const QString elsewhere = makeFolder({}, {QStringLiteral("x.png")});
        const QString lji = dir + QStringLiteral("/.showInfo.lji");
        // Inode and modification time together show whether the file was written again, in place
        // or by a new file taking its name. An empty string means that there is no file.
        const auto identity = [&lji] {
            struct stat st;
            if (::stat(QFile::encodeName(lji).constData(), &st) != 0)
                return QString();
            return QStringLiteral("%1 %2.%3").arg(st.st_ino).arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec);
        };
        // The first visit writes the file, leaving it stores the picture last seen.
        open(dir);
        open(elsewhere);
        const QString written = identity();
        QVERIFY(!written.isEmpty());
        QString lastName;
        // Only the last seen name is wanted, so null is passed for the records.
        QVERIFY(ljifile::readFile(lji, nullptr, &lastName));
        QCOMPARE(lastName, QStringLiteral("a.png"));

        open(dir);
        // Coming back must only read the file, and a.png, stored as last seen, is selected again.
        QCOMPARE(identity(), written);
        QCOMPARE(selectedNames(), QStringList{"a.png"});
        open(elsewhere);
        QCOMPARE(identity(), written);
        // Refresh reloads the folder: nothing changed, nothing written.
        open(dir);
        // A refresh runs the whole load on the same folder, so this catches a write made on
        // reloading.
        win->iconView_refresh();
        QCOMPARE(identity(), written);

        windowfixture::changeRecord(win, QStringLiteral("b.png")).rating = 3;
        open(elsewhere);
        QVERIFY(identity() != written);
        QList<JpgInfo> stored;
        QVERIFY(ljifile::readFile(lji, &stored, &lastName));
        // The sub-folder has a record too: inner, a.png and b.png make three, with b.png at index
        // 2.
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored.at(2).filename, QStringLiteral("b.png"));
        QCOMPARE(stored.at(2).rating, qint8(3));
        QCOMPARE(lastName, QStringLiteral("a.png"));
    }

    // Opening a folder whose information file is damaged keeps a copy and tells the user once.
    void damagedInformationFileIsKeptAndTold()
    {
        const QString dir = makeFolder({}, {QStringLiteral("a.png"), QStringLiteral("b.png")});
        JpgInfo rated = JpgInfo::newEntry(QStringLiteral("a.png"), false);
        rated.rating = 4;
        const QByteArray whole = ljifile::serialize(
            {rated, JpgInfo::newEntry(QStringLiteral("b.png"), false)}, QStringLiteral("a.png"));
        // Cuts off the end only, so the first record can still be read. The check on the rating 4
        // below depends on that.
        const QByteArray damaged = whole.left(whole.size() - 20);
        QFile file(dir + QStringLiteral("/.showInfo.lji"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(damaged), qint64(damaged.size()));
        file.close();

        open(dir);
        // The message may come after the load has returned, so the test waits for it.
        QTRY_COMPARE(answerer->texts.size(), 1);
        QVERIFY2(answerer->texts.first().startsWith(QStringLiteral("Failed|The information file of ") + dir),
                 qPrintable(answerer->texts.first()));
        const QDir backups(win->data_dir + QStringLiteral("/backupLji"));
        // The copies have names that start with a dot, so they are listed only with the Hidden
        // flag.
        const QStringList copies =
            backups.entryList({QStringLiteral(".damaged*")}, QDir::Files | QDir::Hidden);
        QVERIFY(!copies.isEmpty());
        // The folder may hold copies from before. The list is sorted by name and the last one is
        // taken, and the check that the message names it ties it to this load.
        QFile copy(backups.filePath(copies.last()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // The copy must equal the damaged bytes exactly, so nothing that the reader could not use
        // is lost.
        QCOMPARE(copy.readAll(), damaged);
        QVERIFY(answerer->texts.first().contains(copies.last()));
        QCOMPARE(windowfixture::record(win, QStringLiteral("a.png")).rating, qint8(4));
        // Leaving and coming back: the file was rewritten whole, nothing more to tell.
        open(tmp->path());
        open(dir);
        // Still the one message from the first load, so the second visit raised none.
        QCOMPARE(answerer->texts.size(), 1);
    }
};

VEMLARIX_TEST_MAIN(TestFolderLoad)
#include "tst_folderload.moc"
