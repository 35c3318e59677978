/*
 * Builds small folder trees in temporary directories, has SubDirSizeWidget measure them and
 * compares the table with the sizes expected. A test usually calls runThread(), lets the event
 * loop deliver the worker's result, which ends in the measured signal, and only then reads the
 * rows. The widget keeps each result in hash under the folder it was asked for, and dirdn names
 * the folder on show. A result list starts with the folder's own files, shown as ".", followed by
 * one total per direct subfolder. Two tests skip the table and call the worker's static walk
 * directly.
 */
#include "testsupport.h"

#include "prefs/subdirsizewidget.h"

#include <QClipboard>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QThread>
#include <QUrl>

#include <unistd.h>

namespace {

// A 64-bit type, so that a product such as 2 * 1024 * MB, which is 2147483648, doesn't overflow an
// int.
const qint64 MB = 1024 * 1024;

// A file of the given size; sizes beyond a few KB are sparse, so gigabytes cost nothing.
bool makeFile(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Small files are really written and a short write counts as failure. Size 0 takes this branch
    // too: nothing is written, 0 == 0 holds and an empty file remains.
    if (size <= 4096)
        return f.write(QByteArray(int(size), 'x')) == size;
    return f.resize(size);
}

// Rows of the table in display order as "name=size".
QStringList rows(const SubDirSizeWidget &w)
{
    // Goes through the proxy model, so the order is the sorted one and row numbers can be used
    // with proxyModel->index() again.
    QStringList out;
    for (int r = 0; r < w.proxyModel->rowCount(); ++r)
        out << w.proxyModel->index(r, 0).data().toString() + QLatin1Char('=') +
                   w.proxyModel->index(r, 1).data().toString();
    return out;
}

// The spy exists before the request, so the signal can't be missed. If no worker runs after
// runThread(), the answer came from the cache or the folder was refused, and true is returned
// without waiting. Passing false for from_hash forces a new measurement.
bool measure(SubDirSizeWidget &w, const QString &dir, bool from_hash = true)
{
    QSignalSpy spy(&w, &SubDirSizeWidget::measured);
    w.runThread(dir, from_hash);
    if (!w.isRunning())
        return true;
    return spy.wait(10000) && !w.isRunning();
}

} // namespace

// Takes the place of the desktop's file manager. QDesktopServices calls the slot by its name,
// which is why this is a QObject with a public slot.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

class TestSubDirSize : public QObject
{
    Q_OBJECT

private slots:
    void units_data()
    {
        // The number is the index in the unit box. The tree holds 2 GB + 1 GB, so big is 3 GB, 3 *
        // 1024 = 3072 MB or 3072 * 1024 = 3145728 KB.
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("big");
        QTest::newRow("GB") << 0 << "big=3";
        QTest::newRow("MB") << 1 << "big=3072";
        QTest::newRow("KB") << 2 << "big=3145728";
    }
    void units()
    {
        QFETCH(int, unit);
        QFETCH(QString, big);
        QTemporaryDir tmp;
        QVERIFY(makeFile(tmp.filePath("big/part1"), 2 * 1024 * MB));
        QVERIFY(makeFile(tmp.filePath("big/deeper/part2"), 1024 * MB));
        SubDirSizeWidget w;
        w.buildWidgets();
        QVERIFY(measure(w, tmp.path()));
        // Created after the measurement, so its count starts at 0 and any signal would come from
        // the change of unit.
        QSignalSpy spy(&w, &SubDirSizeWidget::measured);
        w.comboBox_unit->setCurrentIndex(unit);
        // The unit redraws the cached list; nothing is measured again.
        QVERIFY(!w.isRunning());
        QCOMPARE(spy.count(), 0);
        QCOMPARE(rows(w).first(), big);
    }

    // Sizes under ten units keep one decimal instead of being cut to the whole number below.
    void smallSizesKeepADecimal_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("shown");
        // From ten units on the fraction is cut, so 12.6 gives 12. Below that one rounded decimal
        // stays: 120 / 1024 is 0.117 and gives 0.1, 500 / 1024 is 0.488 and gives 0.5. A whole 3
        // gets no ".0".
        QTest::newRow("9.7 MB") << qint64(9.7 * MB) << 1 << "9.7";
        QTest::newRow("120 KB in MB") << qint64(120 * 1024) << 1 << "0.1";
        QTest::newRow("3 MB") << 3 * MB << 1 << "3";
        QTest::newRow("12.6 MB") << qint64(12.6 * MB) << 1 << "12";
        QTest::newRow("500 bytes in KB") << qint64(500) << 2 << "0.5";
        QTest::newRow("nothing") << qint64(0) << 1 << "0";
    }
    void smallSizesKeepADecimal()
    {
        QFETCH(qint64, bytes);
        QFETCH(int, unit);
        QFETCH(QString, shown);
        QTemporaryDir tmp;
        QVERIFY(makeFile(tmp.filePath("sub/f"), bytes));
        SubDirSizeWidget w;
        // The unit box is used before anything is measured, so the widgets have to be built first.
        w.buildWidgets();
        w.comboBox_unit->setCurrentIndex(unit);
        QVERIFY(measure(w, tmp.path()));
        // The larger size comes first, which puts sub in row 0. In the row with 0 bytes both sizes
        // are equal and the name decides: "." comes before "sub", which is then in row 1.
        const int row = w.proxyModel->index(0, 0).data().toString() == QLatin1String("sub") ? 0 : 1;
        QCOMPARE(w.proxyModel->index(row, 0).data().toString(), QStringLiteral("sub"));
        // What the table draws in the cell.
        const QModelIndex cell = w.proxyModel->index(row, 1);
        auto *delegate = qobject_cast<QStyledItemDelegate *>(w.tableView->itemDelegate(cell));
        QVERIFY(delegate);
        QCOMPARE(delegate->displayText(cell.data(), w.tableView->locale()), shown);
    }

    // Sizes just under and over ten units sort by their size.
    void mixedSizesSortBySize()
    {
        QTemporaryDir tmp;
        QVERIFY(makeFile(tmp.filePath("a/f"), qint64(9.7 * MB)));
        QVERIFY(makeFile(tmp.filePath("b/f"), 10 * MB));
        QVERIFY(makeFile(tmp.filePath("c/f"), qint64(0.4 * MB)));
        QVERIFY(makeFile(tmp.filePath("d/f"), 25 * MB));
        SubDirSizeWidget w;
        QVERIFY(measure(w, tmp.path()));
        // The order is descending by number. Compared as text, 9.7 would come before 25 and 10.
        QCOMPARE(rows(w), (QStringList{"d=25", "b=10", "a=9.7", "c=0.4", ".=0"}));
    }

    void filesOnlyAndHidden()
    {
        QTemporaryDir tmp;
        QVERIFY(makeFile(tmp.filePath("a.jpg"), 3 * MB));
        QVERIFY(makeFile(tmp.filePath(".hidden.jpg"), 2 * MB));
        SubDirSizeWidget w;
        QVERIFY(measure(w, tmp.path()));
        QCOMPARE(rows(w), QStringList{".=5"});

        // Hidden folders are left out, hidden files inside folders count.
        QVERIFY(makeFile(tmp.filePath(".cache/huge"), 100 * MB));
        QVERIFY(makeFile(tmp.filePath("sub/.x"), 4 * MB));
        QVERIFY(makeFile(tmp.filePath("sub/.inner/y"), 9 * MB));
        QVERIFY(makeFile(tmp.filePath("sub/z"), 1 * MB));
        // The folder is in the cache from the first measurement, so from_hash must be false or the
        // new files would not be seen.
        QVERIFY(measure(w, tmp.path(), false));
        // The 100 MB in .cache and the 9 MB in .inner are missing; sub is 4 + 1 = 5. The tie at 5
        // is settled by name.
        QCOMPARE(rows(w), (QStringList{".=5", "sub=5"}));
        QCOMPARE(w.label_dir->text(), tmp.path());
    }

    void copyText()
    {
        QTemporaryDir tmp;
        QVERIFY(makeFile(tmp.filePath("a/f"), 5 * MB));
        QVERIFY(makeFile(tmp.filePath("b/f"), 3 * MB));
        SubDirSizeWidget w;
        QVERIFY(measure(w, tmp.path()));
        QCOMPARE(rows(w), (QStringList{"a=5", "b=3", ".=0"}));
        w.tableView->selectionModel()->select(QItemSelection(w.proxyModel->index(0, 0), w.proxyModel->index(1, 1)),
                                              QItemSelectionModel::Select);
        w.copyText();
        // Name, two spaces, a tab and the size, with a line break between rows but none at the
        // end. The "." row wasn't selected and is absent.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("a  \t5\nb  \t3"));
    }

    void navigationUsesTheCache()
    {
        QTemporaryDir tmp;
        QVERIFY(makeFile(tmp.filePath("a/b/f"), 2 * MB));
        QVERIFY(makeFile(tmp.filePath("a/g"), 1 * MB));
        SubDirSizeWidget w;
        const QString a = tmp.filePath("a");
        QVERIFY(measure(w, a));
        QCOMPARE(rows(w), (QStringList{"b=2", ".=1"}));

        // "." does nothing, a folder row walks into it.
        w.tableView->doubleClicked(w.proxyModel->index(1, 0));
        QCOMPARE(w.dirdn, a);
        // So far the cache holds only a. The list of a has a total for b, but no list of its own
        // for b, so walking into b starts a worker.
        QSignalSpy spy(&w, &SubDirSizeWidget::measured);
        w.tableView->doubleClicked(w.proxyModel->index(0, 0));
        QCOMPARE(w.dirdn, a + "/b");
        QVERIFY(spy.wait(10000));
        QCOMPARE(rows(w), QStringList{".=2"});

        // Up shows a from the cache: no worker starts.
        w.pushButton_up->click();
        QCOMPARE(w.dirdn, a);
        QVERIFY(!w.isRunning());
        QCOMPARE(rows(w), (QStringList{"b=2", ".=1"}));
        QCOMPARE(spy.count(), 1);
    }

    void refreshForgetsTheFolderAndThoseAbove()
    {
        QTemporaryDir tmp;
        const QString a = tmp.filePath("a"), b = a + "/b", c = b + "/c";
        QVERIFY(makeFile(c + "/f", 10));
        SubDirSizeWidget w;
        // The order matters: b comes last and is therefore the folder on show when refresh is
        // clicked.
        for (const QString &dir : {tmp.path(), a, c, b})
            QVERIFY(measure(w, dir));
        QCOMPARE(w.hash.size(), 4);
        // A made-up size that no measurement would give. Finding it again after the refresh proves
        // that the entry below b was left alone, while b is measured anew and the two folders
        // above it are dropped, which leaves 2 of 4 entries.
        w.hash[c] = {{c, 12345}};
        QVERIFY(makeFile(b + "/new", 2 * MB));
        QSignalSpy spy(&w, &SubDirSizeWidget::measured);
        w.pushButton_refresh->click();
        QVERIFY(spy.wait(10000));
        QCOMPARE(w.hash.keys().size(), 2);
        QVERIFY(w.hash.contains(b));
        QCOMPARE(w.hash.value(c).first().second, qint64(12345));
        QCOMPARE(rows(w), (QStringList{".=2", "c=0"}));
    }

    void missingFolderChangesNothing()
    {
        QTemporaryDir tmp;
        QVERIFY(makeFile(tmp.filePath("x/f"), 3 * MB));
        SubDirSizeWidget w;
        QVERIFY(measure(w, tmp.path()));
        const QStringList before = rows(w);
        // The request for a folder that doesn't exist must be turned down before the path, the
        // label or the table changes.
        w.runThread(tmp.filePath("gone"), true);
        QCOMPARE(w.dirdn, tmp.path());
        QCOMPARE(w.label_dir->text(), tmp.path());
        QCOMPARE(rows(w), before);
        QVERIFY(!w.isRunning());
    }

    void linksToFoldersAreNotFollowed()
    {
        QTemporaryDir tmp;
        QVERIFY(makeFile(tmp.filePath("a/f"), 2 * MB));
        QVERIFY(makeFile(tmp.filePath("a/b/g"), 1 * MB));
        // Both up and self lead back to a, so a walk that followed them would go round in circles.
        // The target of flink is looked up in a/b, where there is no f, so it dangles.
        QCOMPARE(::symlink("..", QFile::encodeName(tmp.filePath("a/b/up")).constData()), 0);
        QCOMPARE(::symlink(".", QFile::encodeName(tmp.filePath("a/self")).constData()), 0);
        QCOMPARE(::symlink("f", QFile::encodeName(tmp.filePath("a/b/flink")).constData()), 0);
        std::atomic<bool> running{true};
        const DirSizeList list = WorkerThread::dirs_size_recursive(tmp.filePath("a"), running);
        QCOMPARE(list.size(), 2);
        // The first entry counts only the files directly in a; the 1 MB in b has an entry of its
        // own and isn't added here.
        QCOMPARE(list.at(0), qMakePair(tmp.filePath("a"), 2 * MB));
        // A link to a file counts as that file (here a dangling one counts nothing).
        QCOMPARE(list.at(1), qMakePair(tmp.filePath("a/b"), 1 * MB));
    }

    void stoppedWalkKeepsWhatItHas()
    {
        QTemporaryDir tmp;
        QVERIFY(makeFile(tmp.filePath("own"), 7));
        for (int i = 0; i < 5; ++i)
            QVERIFY(makeFile(tmp.filePath(QString("d%1/f").arg(i)), MB));
        // The flag is false from the start: the folder's own 7 bytes are still counted, but no
        // subfolder is entered.
        std::atomic<bool> stopped{false};
        const DirSizeList none = WorkerThread::dirs_size_recursive(tmp.path(), stopped);
        QCOMPARE(none, (DirSizeList{{tmp.path(), 7}}));

        // Stop in the widget: whatever came back is a head of the full list and is cached.
        SubDirSizeWidget w;
        QSignalSpy spy(&w, &SubDirSizeWidget::measured);
        w.runThread(tmp.path(), false);
        QVERIFY(w.isRunning());
        QVERIFY(!w.pushButton_close->isEnabled());
        w.pushButton_cancel->click();
        QVERIFY(spy.wait(10000));
        QVERIFY(w.pushButton_close->isEnabled());
        QVERIFY(!w.pushButton_cancel->isEnabled());
        // How far the worker got before the click is open, so the checks accept any length from
        // one entry up and look only at what each entry holds.
        const DirSizeList partial = w.hash.value(tmp.path());
        QVERIFY(!partial.isEmpty());
        QCOMPARE(partial.first(), qMakePair(tmp.path(), qint64(7)));
        for (int i = 1; i < partial.size(); ++i)
            QCOMPARE(partial.at(i).second, MB);
        QCOMPARE(w.last_results, partial);
        // A partial list is served from the cache like a full one, so no worker starts; passing
        // false would measure again.
        w.runThread(tmp.path(), true);
        QVERIFY(!w.isRunning());
        QCOMPARE(w.proxyModel->rowCount(), partial.size());
    }

    // A worker that has finished but whose result is still queued counts as running: a new
    // request in that moment must not take the wait cursor a second time.
    void finishedWorkerWithQueuedResultStillRuns()
    {
        QTemporaryDir tmp;
        QVERIFY(makeFile(tmp.filePath("one/x/f"), MB));
        QVERIFY(makeFile(tmp.filePath("two/y/f"), MB));
        SubDirSizeWidget w;
        QSignalSpy spy(&w, &SubDirSizeWidget::measured);
        w.runThread(tmp.filePath("one"), false);
        const WorkerThread::StopToken token = w.running;
        QDeadlineTimer deadline(10000);
        // Sleeps instead of running the event loop, so the worker can finish while its result
        // stays undelivered. The deadline keeps a stuck worker from hanging the test.
        while (token->load() && !deadline.hasExpired())
            QThread::msleep(1);
        QVERIFY(!token->load());
        QVERIFY(w.isRunning());
        w.runThread(tmp.filePath("two"), false);
        QVERIFY(QTest::qWaitFor([&] { return spy.count() == 2; }, 10000));
        QVERIFY(!w.isRunning());
        // Override cursors form a stack. One set twice but restored once would still be there.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(rows(w), (QStringList{"y=1", ".=0"}));
    }

    void overlappingRequests()
    {
        QTemporaryDir tmp;
        // Fifty folders give the first worker enough to do that the second request is likely to
        // arrive while it is busy.
        for (int i = 0; i < 50; ++i)
            QVERIFY(makeFile(tmp.filePath(QString("one/d%1/f").arg(i)), MB));
        QVERIFY(makeFile(tmp.filePath("two/x/f"), 4 * MB));
        const QString one = tmp.filePath("one"), two = tmp.filePath("two");
        SubDirSizeWidget w;
        QSignalSpy spy(&w, &SubDirSizeWidget::measured);
        w.runThread(one, true);
        w.runThread(two, true);
        // Both requests end in a signal, the stopped one included, and the later request must own
        // the table whatever the first brings back.
        QVERIFY(QTest::qWaitFor([&] { return spy.count() == 2; }, 10000));
        QVERIFY(!w.isRunning());
        QCOMPARE(w.dirdn, two);
        QCOMPARE(rows(w), (QStringList{"x=4", ".=0"}));
        QCOMPARE(w.hash.value(two), (DirSizeList{{two, 0}, {two + "/x", 4 * MB}}));
        // The stopped first request is stored under its own folder only.
        for (const auto &pair : w.hash.value(one))
            QVERIFY(pair.first == one || pair.first.startsWith(one + "/"));
        QVERIFY(w.pushButton_up->isEnabled());
    }

    void destroyingWaitsForTheWorker()
    {
        QTemporaryDir tmp;
        for (int i = 0; i < 200; ++i)
            QVERIFY(makeFile(tmp.filePath(QString("d%1/e/f").arg(i)), 1));
        auto *w = new SubDirSizeWidget;
        w->runThread(tmp.path(), false);
        QVERIFY(w->isRunning());
        // A copy of the shared token, so the flag can still be read once the widget is deleted.
        WorkerThread::StopToken token = w->running;
        delete w;
        QVERIFY(!token->load());
        // Lets anything still queued by the worker run now, so a late delivery to the deleted
        // widget would show up in this test.
        QCoreApplication::processEvents();
    }

    void openFolderAsksTheDesktop()
    {
        QTemporaryDir tmp;
        QVERIFY(makeFile(tmp.filePath("pics/f"), 10));
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        SubDirSizeWidget w;
        QVERIFY(measure(w, tmp.path()));
        // Equal sizes sort by name: "." then "pics".
        QCOMPARE(rows(w), (QStringList{".=0", "pics=0"}));
        w.tableView->setCurrentIndex(w.proxyModel->index(1, 0));
        w.openFolder();
        // The current cell is now in the size column, yet the folder opened must still come from
        // the name in that row.
        w.tableView->setCurrentIndex(w.proxyModel->index(0, 1));
        w.openFolder();
        // The handler applies to the whole process, so it is removed before the comparison, which
        // leaves the function on a mismatch.
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(catcher.urls, (QList<QUrl>{QUrl::fromLocalFile(tmp.filePath("pics")),
                                            QUrl::fromLocalFile(tmp.path() + "/.")}));
    }

    void rootStaysRoot()
    {
        SubDirSizeWidget w;
        w.buildWidgets();
        // Filled by hand so that the real root directory isn't walked; /usr gets an entry below
        // for the same reason.
        w.hash.insert("/", {{"/", 0}, {"/usr", 5 * MB}});
        w.runThread("/", true);
        w.pushButton_up->click();
        QCOMPARE(w.dirdn, QStringLiteral("/"));
        w.hash.insert("/usr", {{"/usr", 0}});
        const QModelIndex usr = w.proxyModel->index(0, 0);
        // The root path already ends in a slash, unlike other folders. The name must still be
        // "usr", and joining it again must give "/usr" and not "//usr".
        QCOMPARE(usr.data().toString(), QStringLiteral("usr"));
        w.tableView->doubleClicked(usr);
        QCOMPARE(w.dirdn, QStringLiteral("/usr"));
    }
};

VEMLARIX_TEST_MAIN(TestSubDirSize)
#include "tst_subdirsize.moc"
