#include "filehelpers.h"
#include "testsupport.h"

#include "platform/folderwatch.h"
#include "platform/folderwatcher.h"

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <utime.h>

// The watcher of the shown folder and its parent, alone, on real folders.
class TestFolderWatcher : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> temp;
    QString parent, dir;

private slots:
    void init()
    {
        temp = std::make_unique<QTemporaryDir>();
        parent = temp->path();
        dir = parent + QStringLiteral("/shown");
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(writeFile(dir + QStringLiteral("/a.png"), "x"));
        QVERIFY(writeFile(dir + QStringLiteral("/b.png"), "x"));
        platform::waitForTheFileClock();
    }

    // A burst of changes from outside is reported once, after it settles; our own list file and
    // its temporaries are no change.
    void outsideChangeIsReportedOnce()
    {
        FolderWatcher w;
        w.setOwnEntries(".list", ".list.");
        w.watch({dir, parent, dir});
        QCOMPARE(w.folders(), (QStringList{dir, parent}));
        QSignalSpy settled(w.timer(), &QTimer::timeout);
        for (const char *name : {"/.list", "/.list.tmp1"})
            QVERIFY(writeFile(dir + QLatin1String(name), "x"));
        QVERIFY(settled.wait(10000));
        QVERIFY(!w.changed(dir));

        settled.clear();
        for (const char *name : {"/c.png", "/d.png", "/e.png"})
            QVERIFY(writeFile(dir + QLatin1String(name), "x"));
        QVERIFY(settled.wait(10000));
        // Every notice of the burst came within the debounce: nothing more is pending.
        QCOMPARE(settled.count(), 1);
        QVERIFY(!w.timer()->isActive());
        QVERIFY(w.changed(dir));
        QVERIFY(!w.changed(parent));
    }

    void ownChangesAreNotOutsideChanges_data()
    {
        QTest::addColumn<bool>("nested");
        QTest::newRow("one suspension") << false;
        QTest::newRow("nested suspensions") << true;
    }

    // What is done inside a suspension is ours: it is not reported, and afterwards the folder counts
    // as unchanged, while a change beside it from outside is reported and counts.
    void ownChangesAreNotOutsideChanges()
    {
        QFETCH(bool, nested);
        FolderWatcher w;
        w.watch({dir, parent});
        QSignalSpy settled(w.timer(), &QTimer::timeout);
        {
            const FolderWatcher::Suspension ours(&w);
            QVERIFY(w.watcher()->directories().isEmpty());
            QVERIFY(QFile::remove(dir + QStringLiteral("/a.png")));
            if (nested) {
                const FolderWatcher::Suspension inner(&w);
                QVERIFY(QDir(dir).mkdir(QStringLiteral("sub")));
            }
            // The inner one's end resumes nothing: the outer one still holds.
            QVERIFY(w.watcher()->directories().isEmpty());
            QVERIFY(QFile::rename(dir + QStringLiteral("/b.png"), parent + QStringLiteral("/b.png")));
            w.noticed();
            QVERIFY(!w.timer()->isActive());
        }
        QStringList watched = w.watcher()->directories();
        watched.sort();
        QCOMPARE(watched, (QStringList{parent, dir}));
        QVERIFY(!w.changed(dir));
        QVERIFY(writeFile(parent + QStringLiteral("/beside.png"), "x"));
        QVERIFY(settled.wait(10000));
        QCOMPARE(settled.count(), 1);
        // Resuming started no report of its own.
        QVERIFY(!w.timer()->isActive());
        QVERIFY(!w.changed(dir));
        QVERIFY(w.changed(parent));
    }

    void ownChangeInPlaceIsNotAChange_data()
    {
        QTest::addColumn<bool>("timesOnly");
        QTest::newRow("a file rewritten in place") << false;
        QTest::newRow("a file's times set") << true;
    }

    // A file of the folder changed in place by us just before the suspension ends (a comment
    // saved, its date kept): its entry is the same, so only its times tell, and they are ours.
    // One changed from outside right after is still a change.
    void ownChangeInPlaceIsNotAChange()
    {
        QFETCH(bool, timesOnly);
        FolderWatcher w;
        w.watch({dir});
        const QString a = dir + QStringLiteral("/a.png");
        {
            const FolderWatcher::Suspension ours(&w);
            if (timesOnly) {
                QVERIFY(::utime(QFile::encodeName(a).constData(), nullptr) == 0);
            } else {
                QFile f(a);
                QVERIFY(f.open(QIODevice::Append) && f.write("y") == 1);
            }
        }
        QVERIFY(!w.changed(dir));
        QVERIFY(::utime(QFile::encodeName(dir + QStringLiteral("/b.png")).constData(), nullptr) == 0);
        QVERIFY(w.changed(dir));
    }

    void pendingNoticeAndASuspension_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("reported");
        QTest::newRow("a picture from outside") << "c.png" << true;
        QTest::newRow("our own list file") << ".list" << false;
    }

    // A change from outside that had not settled when our operation began is still reported after
    // it; a notice of nothing (our list file) does not make our operation's changes news.
    void pendingNoticeAndASuspension()
    {
        QFETCH(QString, before);
        QFETCH(bool, reported);
        FolderWatcher w;
        w.setOwnEntries(".list", ".list.");
        w.watch({dir});
        QSignalSpy settled(w.timer(), &QTimer::timeout);
        QVERIFY(writeFile(dir + QLatin1Char('/') + before, "x"));
        QTRY_VERIFY(w.timer()->isActive());
        {
            const FolderWatcher::Suspension ours(&w);
            QVERIFY(!w.timer()->isActive());
            QVERIFY(QFile::remove(dir + QStringLiteral("/a.png")));
        }
        QCOMPARE(w.timer()->isActive(), reported);
        QCOMPARE(w.changed(dir), reported);
        if (reported) {
            QVERIFY(settled.wait(10000));
            QVERIFY(w.changed(dir));
            platform::waitForTheFileClock();
            w.retake(dir);
            QVERIFY(!w.changed(dir));
        }
    }

    // The shown folder went while we worked: the window hears of it as of any change.
    void folderGoneDuringASuspensionIsReported()
    {
        FolderWatcher w;
        w.watch({dir, parent});
        QSignalSpy settled(w.timer(), &QTimer::timeout);
        {
            const FolderWatcher::Suspension ours(&w);
            QVERIFY(QDir(dir).removeRecursively());
        }
        QCOMPARE(w.watcher()->directories(), QStringList{parent});
        QVERIFY(settled.wait(10000));
        QVERIFY(w.changed(dir));
    }

    // Folders watched anew while suspended (a folder loaded by the operation) are handed to the
    // system only at its end.
    void watchWhileSuspended()
    {
        FolderWatcher w;
        {
            const FolderWatcher::Suspension ours(&w);
            w.watch({dir});
            QVERIFY(w.watcher()->directories().isEmpty());
        }
        QCOMPARE(w.watcher()->directories(), QStringList{dir});
        w.unwatchAll();
        QVERIFY(w.watcher()->directories().isEmpty());
        QVERIFY(w.folders().isEmpty());
    }
};

VEMLARIX_TEST_MAIN(TestFolderWatcher)
#include "tst_folderwatcher.moc"
