/*
 * Checks two ways of deleting: for good, with the error number and the waits asked for, and to the
 * trash, with a question when the trash refuses. init() gives a run a fresh temporary folder and
 * no trash, and the data functions feed it rows. Lambdas take the place of the real wait and the
 * real question, so nothing sleeps or needs a user.
 */
#include "testsupport.h"

#include "filemodes.h"
#include "fileopsfixtures.h"

#include "fileops/deleteretry.h"

#include <QtTest>

#include <cerrno>

using namespace fixtures;

// What a deletion does with what the system refuses, on real files and a real (test) trash.
class TestDeleteRetry : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> temp;
    QString path(const QString &rel) const { return temp->path() + QLatin1Char('/') + rel; }
    // init() and cleanup() delete this path with all it holds, so XDG_DATA_HOME must already name
    // a folder kept for tests.
    static QString trashDir() { return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/Trash"; }

private slots:
    void init()
    {
        temp = std::make_unique<QTemporaryDir>();
        QVERIFY(temp->isValid());
        QDir(trashDir()).removeRecursively();
        // removeRecursively() does nothing to a plain file, and trashOrAsk() puts one at this path
        // to block the trash, so both removals are needed.
        QFile::remove(trashDir());
    }

    void cleanup()
    {
        QFile::remove(trashDir());
        QDir(trashDir()).removeRecursively();
    }

    void removeForGood_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("error");
        QTest::newRow("a file") << "file" << 0;
        QTest::newRow("a file already gone") << "missing" << 0;
        QTest::newRow("a dangling link") << "link" << 0;
        QTest::newRow("a file in a read-only folder") << "read-only folder" << EACCES;
    }

    // A refusal that waiting will not lift is final at once: no waits, the file stays.
    void removeForGood()
    {
        QFETCH(QString, kind);
        QFETCH(int, error);
        const QString file = path("A/a.jpg");
        QVERIFY(QDir().mkpath(path("A")));
        if (kind == "link")
            QVERIFY(QFile::link(path("nowhere"), file));
        else if (kind != "missing")
            QVERIFY(writeFile(file, "a"));
        testsupport::FileModesApply modes;
        if (kind == "read-only folder") {
            if (!modes.active())
                QSKIP("file modes cannot bind this process");
            // Removing a file takes write permission on its folder, not on the file, so read and
            // execute alone give EACCES.
            QVERIFY(QFile::setPermissions(path("A"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        QList<int> waits;
        const int err = deleteretry::removeForGood(file, [&](int msec) { waits.append(msec); });
        // Write permission comes back before the checks: a failing QCOMPARE leaves the function,
        // and the temporary folder could then not be deleted.
        QFile::setPermissions(path("A"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(err, error);
        QCOMPARE(waits, QList<int>{});
        // exists() follows links and is false for a dangling one, so without isSymLink() a link
        // left in place would pass as deleted.
        const QFileInfo info(file);
        QCOMPARE(info.exists() || info.isSymLink(), error != 0);
    }

    void trashOrAsk_data()
    {
        QTest::addColumn<bool>("trashWorks");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("yes");
        QTest::newRow("the trash takes a file") << true << false << false;
        QTest::newRow("the trash takes a folder") << true << true << false;
        QTest::newRow("no trash, no: the file stays") << false << false << false;
        QTest::newRow("no trash, yes: the file goes for good") << false << false << true;
        QTest::newRow("no trash, yes: the folder goes with all it holds") << false << true << true;
    }

    // Deleting for good is never our decision: only a refused trash asks, and only yes deletes.
    void trashOrAsk()
    {
        QFETCH(bool, trashWorks);
        QFETCH(bool, folder);
        QFETCH(bool, yes);
        if (!trashWorks)
            QVERIFY(writeFile(trashDir(), "not a folder"));
        const QString entry = path(folder ? "album" : "a.jpg");
        QVERIFY(writeFile(folder ? entry + "/inner/x.jpg" : entry, "a"));
        QStringList asked;
        const bool gone = deleteretry::trashOrAsk(entry, [&](const QString &p, const QString &reason) {
            asked.append(p);
            // An empty reason turns the answer into a no, so the yes rows also fail when the
            // question comes without one.
            return !reason.isEmpty() && yes;
        });
        QCOMPARE(asked, trashWorks ? QStringList{} : QStringList{entry});
        QCOMPARE(gone, trashWorks || yes);
        QCOMPARE(QFileInfo::exists(entry), !gone);
        QCOMPARE(QFileInfo::exists(trashDir() + "/files/" + QFileInfo(entry).fileName()), trashWorks);
    }
};

VEMLARIX_TEST_MAIN(TestDeleteRetry)
#include "tst_deleteretry.moc"
