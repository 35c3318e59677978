/*
 * Checks how the main window orders its table and keeps selections as that order changes. The
 * helpers reach the sort entries by key, read back which one is checked and click a header
 * section. The tests build small folders, open them in a fresh window and compare the shown and
 * selected names after each action. Sort entries, the "Descending" switch, the header indicator
 * and shuffling share one sort state, so the steps within a test build on each other. The last
 * tests hand search results to fileSelected and check the rows it selects.
 */
#include "modalanswers.h"
#include "windowfixture.h"

#include "app/lastmodifieddialog.h"
#include "browse/treemodel.h"

#include <QActionGroup>
#include <QHeaderView>
#include <QTreeView>

#include <cstdlib>

using namespace windowfixture;

namespace {

// Matches the key in the action's data, not the visible text, so menu wording and translation do
// not matter. Gives nullptr when no entry has the key.
QAction *sortEntry(MainWindow *w, const QString &key)
{
    for (QAction *a : w->actionGroup_sortBy->actions())
        if (a->data().toString() == key)
            return a;
    return nullptr;
}

// An empty string means that no sort entry is checked, the state a shuffle leaves behind.
QString checkedSortKey(MainWindow *w)
{
    QAction *a = w->actionGroup_sortBy->checkedAction();
    return a ? a->data().toString() : QString();
}

// Clicks the middle of the section, away from the edges where a press would start resizing the
// column. The position is in viewport coordinates, which already take scrolling into account, so
// the click goes to the header's viewport and not to the header itself.
void clickHeader(MainWindow *w, int column)
{
    QHeaderView *header = w->tableView->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

class TestMainWindowSort : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

    // Two folders and pictures of distinct sizes and ratings: "n0.png" is the largest.
    QString folderWithFiles(int count)
    {
        // The folders are given as dirB, dirA, so a listing in name order cannot come merely from
        // the order of creation.
        QList<Entry> entries{{"dirB", true, {}, 0}, {"dirA", true, {}, 0}};
        // Ratings run from 0 to 5 and start again: n5 gets 5, n6 gets 0. They are distinct only up
        // to six files.
        for (int i = 0; i < count; ++i)
            entries.append({QStringLiteral("n%1.png").arg(i), false, {}, qint8(i % 6)});
        const QString dir = makeFolder(tmp, entries);
        for (int i = 0; i < count; ++i) {
            QFile f(dir + QStringLiteral("/n%1.png").arg(i));
            // Appending keeps the picture data at the front and only adds length. With four files
            // n0 grows by 4 * 2048 = 8192 bytes and n3 by 2048, so size order is the reverse of
            // name order.
            if (f.open(QIODevice::Append))
                f.write(QByteArray((count - i) * 2048, 'x'));
        }
        return dir;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        // Every test takes its only window down at the end; without this, closing it would ask the
        // application to quit while later tests still need the event loop.
        qApp->setQuitOnLastWindowClosed(false);
    }

    // QtTest runs this before each test function and each data row, so every window starts without
    // the settings an earlier one left.
    void init() { forgetSettings(); }

    void sortFromTheMenu()
    {
        const QString dir = folderWithFiles(4);
        auto w = startWindow();
        w->dock_tableView->show();
        QVERIFY(windowfixture::openFolder(w, dir));
        QCOMPARE(checkedSortKey(w.get()), QStringLiteral("name"));
        QVERIFY(!w->actionDescending->isChecked());

        QVERIFY(w->menuSort_by->actions().contains(sortEntry(w.get(), "size")));
        // Compares the first two names as a set, because the order of the two folders among
        // themselves does not matter here.
        const auto foldersOnTop = [&w] {
            const QStringList names = shownNames(w.get());
            return QSet<QString>(names.begin(), names.begin() + 2) == QSet<QString>{"dirA", "dirB"};
        };
        sortEntry(w.get(), "size")->trigger();
        // Section 3 is the size column; sorting from the menu has to move the header's indicator
        // as well.
        QCOMPARE(w->tableView->horizontalHeader()->sortIndicatorSection(), 3);
        QCOMPARE(w->tableView->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        QVERIFY(foldersOnTop());
        // Smallest first: n3 was given the least padding, n0 the most.
        QCOMPARE(shownNames(w.get()).mid(2), (QStringList{"n3.png", "n2.png", "n1.png", "n0.png"}));

        w->actionDescending->trigger();
        QCOMPARE(w->tableView->horizontalHeader()->sortIndicatorSection(), 3);
        QCOMPARE(w->tableView->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        QVERIFY(foldersOnTop());
        QCOMPARE(shownNames(w.get()).mid(2), (QStringList{"n0.png", "n1.png", "n2.png", "n3.png"}));

        sortEntry(w.get(), "name")->trigger();
        // "Descending" stays on when the key changes, so names now run backwards, and the folders
        // with them: dirB before dirA, but still above the files.
        QCOMPARE(shownNames(w.get()), (QStringList{"dirB", "dirA", "n3.png", "n2.png", "n1.png", "n0.png"}));
    }

    // A picture given a new time takes its new place in a list sorted by date.
    void setTimestampMovesTheRow()
    {
        const QString dir = makeFolder(tmp, files({"a.png", "b.png", "c.png"}));
        int year = 2018;
        for (const char *name : {"a.png", "b.png", "c.png"}) {
            QFile f(dir + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(f.open(QIODevice::ReadWrite));
            // The year is raised before use, so a, b and c get 2019, 2020 and 2021, and date order
            // starts out equal to name order.
            QVERIFY(f.setFileTime(QDateTime(QDate(++year, 1, 1), QTime(12, 0)),
                                  QFileDevice::FileModificationTime));
        }
        auto w = startWindow();
        w->dock_tableView->show();
        QVERIFY(windowfixture::openFolder(w, dir));
        sortEntry(w.get(), "date")->trigger();
        QCOMPARE(shownNames(w.get()), (QStringList{"a.png", "b.png", "c.png"}));
        selectNames(w.get(), {"a.png"});

        // The answer has to be in place before the action is triggered, since it is given to the
        // dialog while that is open.
        ModalAnswers answers({[](QWidget *d) {
            auto *dlg = qobject_cast<lastModifiedDialog *>(d);
            QVERIFY(dlg);
            // The digits are year, month, day, hour and minute: 4 March 2023, 05:06. That is later
            // than c.png's 2021, so a.png must move from first to last.
            QVERIFY(dlg->set_time_text(QStringLiteral("202303040506")));
            dlg->accept();
        }});
        w->actionSet_Timestamp->trigger();
        QCOMPARE(answers.left(), 0);
        QCOMPARE(QFileInfo(dir + QStringLiteral("/a.png")).lastModified(),
                 QDateTime(QDate(2023, 3, 4), QTime(5, 6)));
        QCOMPARE(shownNames(w.get()), (QStringList{"b.png", "c.png", "a.png"}));
        // The selection follows the file to its new row instead of staying on row 0.
        QCOMPARE(selectedNames(w.get()), QStringList{"a.png"});
    }

    void headerClickKeepsTheMenuInStep()
    {
        const QString dir = folderWithFiles(4);
        auto w = startWindow();
        w->dock_tableView->show();
        w->dock_tableView->raise();
        QVERIFY(windowfixture::openFolder(w, dir));
        // The click needs a header that is laid out and on screen.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));

        clickHeader(w.get(), 6);
        QCOMPARE(w->tableView->horizontalHeader()->sortIndicatorSection(), 6);
        QCOMPARE(checkedSortKey(w.get()), QStringLiteral("rating"));
        // Which direction a first click gives is left open; the test only requires that the menu
        // agrees and that the second click reverses it.
        const bool firstDescending =
            w->tableView->horizontalHeader()->sortIndicatorOrder() == Qt::DescendingOrder;
        QCOMPARE(w->actionDescending->isChecked(), firstDescending);

        clickHeader(w.get(), 6);
        const bool secondDescending =
            w->tableView->horizontalHeader()->sortIndicatorOrder() == Qt::DescendingOrder;
        QCOMPARE(secondDescending, !firstDescending);
        QCOMPARE(w->actionDescending->isChecked(), secondDescending);
        QCOMPARE(checkedSortKey(w.get()), QStringLiteral("rating"));
        // Ratings 0..3 for n0..n3, folders on top in both orders.
        QCOMPARE(shownNames(w.get()).mid(2), secondDescending
                                                 ? (QStringList{"n3.png", "n2.png", "n1.png", "n0.png"})
                                                 : (QStringList{"n0.png", "n1.png", "n2.png", "n3.png"}));
        QVERIFY(QStringList({"dirA", "dirB"}).contains(shownNames(w.get()).at(0)));
    }

    // Folders stay on top; one file per viewer is selected from the first file row.
    void shuffle_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("viewers");
        QTest::addColumn<QList<int>>("selected");
        // Rows 0 and 1 are the folders, so the first file is at row 2.
        QTest::newRow("10 files, 1 viewer") << 10 << 1 << QList<int>{2};
        QTest::newRow("10 files, 4 viewers") << 10 << 4 << QList<int>{2, 3, 4, 5};
        // With fewer files than viewers the selection ends at the last file.
        QTest::newRow("2 files, 4 viewers") << 2 << 4 << QList<int>{2, 3};
        QTest::newRow("folders only") << 0 << 4 << QList<int>{};
    }

    void shuffle()
    {
        QFETCH(int, files);
        QFETCH(int, viewers);
        QFETCH(QList<int>, selected);
        const QString dir = folderWithFiles(files);
        auto w = startWindow();
        w->alter_multiView(viewers);
        QCOMPARE(w->num_viewers, viewers);
        QVERIFY(windowfixture::openFolder(w, dir));
        const QStringList before = shownNames(w.get());
        // A fixed seed makes std::rand repeat the same sequence in each run.
        std::srand(7);

        QVERIFY(w->menuTools->actions().contains(w->actionShuffle_Images));
        w->actionShuffle_Images->trigger();
        const QStringList once = shownNames(w.get());
        // Compared as sets: the order may differ, but no name may be lost or added.
        QCOMPARE(QSet<QString>(once.begin(), once.end()), QSet<QString>(before.begin(), before.end()));
        QCOMPARE(QSet<QString>(once.begin(), once.begin() + 2), (QSet<QString>{"dirA", "dirB"}));
        QCOMPARE(selectedRows(w.get()), selected);
        // With only folders there is nothing to select, and no row becomes current.
        QCOMPARE(w->tableView->currentIndex().isValid(), files > 0);
        if (files > 0)
            QCOMPARE(w->tableView->currentIndex().row(), 2);
        QVERIFY(!w->actionGroup_sortBy->checkedAction());
        // With no entry checked "Descending" alone sorts nothing.
        w->actionDescending->trigger();
        QCOMPARE(shownNames(w.get()), once);

        // Two files have only two orders, so a second shuffle could easily repeat the first; just
        // the ten-file rows go on.
        if (files < 10)
            return;
        w->actionShuffle_Images->trigger();
        const QStringList twice = shownNames(w.get());
        QVERIFY(twice != once);
        QCOMPARE(QSet<QString>(twice.begin(), twice.begin() + 2), (QSet<QString>{"dirA", "dirB"}));
        // A sort entry brings the order back.
        sortEntry(w.get(), "name")->trigger();
        QCOMPARE(checkedSortKey(w.get()), QStringLiteral("name"));
        // "Descending" was switched on above while nothing was sorted, and takes effect now: n9
        // comes first.
        QCOMPARE(shownNames(w.get()).mid(2, 3), (QStringList{"n9.png", "n8.png", "n7.png"}));
    }

    // Results chosen in the search dialog are mirrored in the table.
    void searchResultsInTheFolderShown()
    {
        const QString dir = makeFolder(tmp, files({"a.png", "b.png", "c.png", "d.png"}));
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, dir));
        selectNames(w.get(), {"a.png", "d.png"});
        QStringList chosen{dir + "/b.png", dir + "/c.png"};
        // Replaces the window's source of chosen results, so no search dialog is needed.
        w->searchDialog_selected_dirfns = [&chosen] { return chosen; };
        const QString treeBefore = windowfixture::shownFolder(w);
        w->fileSelected(QStringList{dir + "/b.png", dir + "/c.png"}, QStringList());
        QCOMPARE(windowfixture::shownFolder(w), treeBefore);
        QCOMPARE(selectedNames(w.get()), (QStringList{"b.png", "c.png"}));
        // The first chosen result becomes the current row.
        QCOMPARE(w->tableView->currentIndex().row(), windowfixture::tableRow(w, "b.png"));

        // Only deselections: the named rows go, nothing else changes.
        w->fileSelected(QStringList(), QStringList{dir + "/c.png"});
        QCOMPARE(selectedNames(w.get()), QStringList{"b.png"});

        // A deselected result from elsewhere with a name shown here deselects that row too.
        w->fileSelected(QStringList(), QStringList{tmp.filePath("elsewhere/b.png")});
        QVERIFY(selectedNames(w.get()).isEmpty());
    }

    void searchResultsFromAnotherFolder()
    {
        const QString other = makeFolder(tmp, files({"x.png", "y.png", "z.png"}));
        const QString dir = makeFolder(tmp, files({"a.png"}));
        auto w = startWindow();
        w->preferenceDlg->checkBox_restore_last_seen->setChecked(true);
        QVERIFY(windowfixture::openFolder(w, other));
        // Together with the restore option this gives the folder a remembered picture, x.png, that
        // competes with the search results when the folder is opened again.
        w->last_seen_fn = "x.png";
        QVERIFY(windowfixture::openFolder(w, dir));
        w->fileSelected(QStringList{other + "/z.png", other + "/y.png"}, QStringList());
        QCOMPARE(windowfixture::shownFolder(w), other);
        QCOMPARE(w->treeModel->filePath(w->treeView->currentIndex()), other);
        // The option's flag must be on again after the jump, so that later folder changes still
        // restore their picture.
        QVERIFY(w->restore_selection);
        QCOMPARE(selectedNames(w.get()), (QStringList{"y.png", "z.png"}));
        // z.png was passed first, yet the current row is y.png, the upper of the two in the table.
        QCOMPARE(w->tableView->currentIndex().row(), windowfixture::tableRow(w, "y.png"));
    }

    void searchResultHiddenByTheFilter()
    {
        const QString dir = makeFolder(tmp, files({"a.png", "b.png", "c.png"}));
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, dir));
        windowfixture::browsing(w)->setFilterNames(QStringList{"b.png", "c.png"});
        w->filterTable();
        w->fileSelected(QStringList{dir + "/a.png", dir + "/c.png"}, QStringList());
        // a.png is filtered out and has no row to become current, and c.png does not take its
        // place although it is selected.
        QVERIFY(!w->tableView->currentIndex().isValid());
        QCOMPARE(selectedNames(w.get()), QStringList{"c.png"});

        // A new search drops the filter and the selection.
        w->setSelected_fn_list();
        QCOMPARE(shownNames(w.get()).size(), 3);
        QVERIFY(w->proxy_filters().isEmpty());
        QVERIFY(selectedNames(w.get()).isEmpty());
    }
};

// The moc include after it is needed because the Q_OBJECT class is defined in a source file, not
// in a header.
VEMLARIX_TEST_MAIN(TestMainWindowSort)
#include "tst_mainwindow_sort.moc"
