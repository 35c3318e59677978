/*
 * Checks the file operations of platform: renaming without replacing, setting times, hiding, and
 * telling whether two paths mean the same file, file system or folder tree. Most tests build a
 * small tree in a temporary folder from short text entries, make one call and compare its result
 * and what is left on disk. Both ways of renaming run through the same rows, so they must agree.
 * The last test compares path texts only and needs no tree.
 */
#include "testsupport.h"

#include "filehelpers.h"

#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Access and modification time in nanoseconds since 1970. Whole integers let the tests compare
// exactly, without rounding to what a date class can hold.
struct Times
{
    qint64 accessNs = 0;
    qint64 modifyNs = 0;
};

// stat() follows links, so a link gives the times of its target. If the call fails both times stay
// 0.
Times timesOf(const QString &path)
{
    struct stat st;
    Times t;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        // Seconds and the nanosecond part are added, also before 1970: half a second before it is
        // stored as -1 s and 500000000 ns, which gives -500000000.
        t.accessNs = qint64(st.st_atim.tv_sec) * 1000000000 + st.st_atim.tv_nsec;
        t.modifyNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    return t;
}

// The same scale as timesOf(), from a value with milliseconds: -500 ms becomes -500000000 ns.
qint64 nanoseconds(const QDateTime &time)
{
    return time.toMSecsSinceEpoch() * 1000000;
}

} // namespace

// Builds the fixture that a test row names: "f:name=content" a file, "d:name" a folder,
// "l:name=target" a symbolic link, "h:name=target" a hard link.
static void build(const QString &root, const QStringList &entries)
{
    for (const QString &e : entries) {
        // Drops the kind letter and the colon, so "f:old.jpg=pixels" leaves "old.jpg=pixels".
        const QString entry = e.mid(2);
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        // Takes everything after the first "=", so contents may hold further ones; without any "="
        // the value is empty.
        const QString value = entry.section(QLatin1Char('='), 1);
        const QString path = root + QLatin1Char('/') + name;
        // Makes the parent folders, so "f:dir/in.jpg=z" needs no "d:dir" before it.
        QDir().mkpath(QFileInfo(path).path());
        switch (e.at(0).toLatin1()) {
        case 'f':
            QVERIFY(writeFile(path, value.toUtf8()));
            break;
        case 'd':
            QVERIFY(QDir().mkpath(path));
            break;
        case 'l':
            // The target is written as an absolute path below root and need not exist, which is
            // how "l:link=gone" makes a dangling link.
            QVERIFY(QFile::link(root + QLatin1Char('/') + value, path));
            break;
        case 'h':
            // A hard link needs its target on disk, so the "f:" entry must stand earlier in the
            // list.
            QVERIFY(::link(QFile::encodeName(root + QLatin1Char('/') + value).constData(),
                           QFile::encodeName(path).constData()) == 0);
            break;
        }
    }
}

// Every entry below root with its contents, sorted.
static QStringList snapshot(const QString &root)
{
    QStringList entries;
    // Hidden brings in dot files and System brings in dangling links, which a plain listing leaves
    // out. Links to folders are listed but not entered.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        entries << p + QLatin1Char('=') + QString::fromUtf8(readFile(p));
    }
    // The iterator promises no order, so two snapshots of the same tree could differ without this.
    entries.sort();
    return entries;
}

class TestPlatformFiles : public QObject
{
    Q_OBJECT

private slots:
    void rename_data()
    {
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<QStringList>("fixture");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("probe"); // a file to find below the new name
        // An empty probe means that the renamed entry is itself the file to read, or a link with
        // nothing behind it.
        const struct
        {
            const char *name;
            QStringList fixture;
            const char *from, *to, *probe;
        } rows[] = {
            {"file", {"f:old.jpg=pixels"}, "old.jpg", "new.jpg", ""},
            {"file to other folder", {"f:old.jpg=pixels", "d:sub"}, "old.jpg", "sub/old.jpg", ""},
            {"folder", {"f:Trip/a.jpg=pixels"}, "Trip", "Trip 2021", "a.jpg"},
            {"case only", {"f:a.jpg=pixels"}, "a.jpg", "A.JPG", ""},
            {"folder case only", {"f:trip/a.jpg=pixels"}, "trip", "TRIP", "a.jpg"},
            {"dangling link", {"l:link=gone"}, "link", "link2", ""},
        };
        // Each row runs once per implementation, and the added "(fallback)" tells in a failure
        // which one it was.
        for (const bool fallback : {false, true}) {
            for (const auto &r : rows)
                QTest::addRow("%s%s", r.name, fallback ? " (fallback)" : "")
                    << fallback << r.fixture << r.from << r.to << r.probe;
        }
    }

    void rename()
    {
        QFETCH(bool, fallback);
        QFETCH(QStringList, fixture);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, probe);
        QTemporaryDir dir;
        build(dir.path(), fixture);
        const QString source = dir.filePath(from);
        const QString target = dir.filePath(to);
        // Must be read before the rename, as afterwards nothing is left at the old path to ask.
        const bool isLink = QFileInfo(source).isSymLink();
        QString error;
        const auto renamer = fallback ? platform::renameNoReplaceFallback : platform::renameNoReplace;
        QVERIFY2(renamer(source, target, &error), qPrintable(error));
        const QFileInfo moved(target);
        // exists() follows links and is false for a dangling one, so the link itself is asked for
        // too.
        QVERIFY(moved.exists() || moved.isSymLink());
        QCOMPARE(moved.isSymLink(), isLink);
        // The listing, not a lookup, tells the old name is gone (a lookup may ignore case).
        QVERIFY(!QDir(QFileInfo(source).path())
                     .entryList(QDir::AllEntries | QDir::System)
                     .contains(QFileInfo(source).fileName()));
        // The listing gives the name as it is stored, so for "a.jpg" to "A.JPG" this proves that
        // the new letter case is on disk.
        QVERIFY(QDir(moved.path()).entryList(QDir::AllEntries | QDir::System).contains(moved.fileName()));
        // Three cases: a folder is checked through a file inside it, a file by its own contents,
        // and the dangling link has nothing to read.
        if (!probe.isEmpty())
            QCOMPARE(readFile(target + QLatin1Char('/') + probe), QByteArray("pixels"));
        else if (!isLink)
            QCOMPARE(readFile(target), QByteArray("pixels"));
    }

    // Nothing is replaced or made: every entry keeps its contents and the call says why.
    void targetExists_data()
    {
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<QStringList>("fixture");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // The rows cover targets of each kind: an empty folder, which a plain rename() would
        // replace with the source folder, a dangling link, which an exists() test would miss, and
        // a hard link to the source, which is the same file under another entry. The last row has
        // a free target and fails for want of a source.
        const struct
        {
            const char *name;
            QStringList fixture;
            const char *from, *to;
        } rows[] = {
            {"file over file", {"f:a.jpg=source", "f:b.jpg=target"}, "a.jpg", "b.jpg"},
            {"file over folder", {"f:a.jpg=source", "f:B/x=target"}, "a.jpg", "B"},
            {"folder over folder", {"f:A/x=source", "f:B/x=target"}, "A", "B"},
            {"folder over empty folder", {"f:A/x=source", "d:B"}, "A", "B"},
            {"over dangling link", {"f:a.jpg=source", "l:b.jpg=gone"}, "a.jpg", "b.jpg"},
            {"other case, other file", {"f:a.jpg=source", "f:A.JPG=target"}, "a.jpg", "A.JPG"},
            {"other case, hard link", {"f:a.jpg=source", "h:A.JPG=a.jpg"}, "a.jpg", "A.JPG"},
            {"same name", {"f:a.jpg=source"}, "a.jpg", "a.jpg"},
            {"missing source", {"f:b.jpg=target"}, "a.jpg", "c.jpg"},
        };
        for (const bool fallback : {false, true}) {
            for (const auto &r : rows)
                QTest::addRow("%s%s", r.name, fallback ? " (fallback)" : "")
                    << fallback << r.fixture << r.from << r.to;
        }
    }

    void targetExists()
    {
        QFETCH(bool, fallback);
        QFETCH(QStringList, fixture);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QTemporaryDir dir;
        build(dir.path(), fixture);
        // Taken before the call, so that the comparison at the end finds a replaced target, a lost
        // source and any leftover entry alike.
        const QStringList before = snapshot(dir.path());

        QString error;
        const auto renamer = fallback ? platform::renameNoReplaceFallback : platform::renameNoReplace;
        QVERIFY(!renamer(dir.filePath(from), dir.filePath(to), &error));
        QVERIFY(!error.isEmpty());

        QCOMPARE(snapshot(dir.path()), before);
    }

    void renameWithoutName()
    {
        QTemporaryDir dir;
        // An empty name on either side is refused, and the calls also show that the error text may
        // be left out.
        QVERIFY(!platform::renameNoReplace(QString(), dir.filePath(QStringLiteral("b"))));
        QVERIFY(!platform::renameNoReplaceFallback(dir.filePath(QStringLiteral("b")), QString()));
    }

    void setTimes_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QDateTime>("modified");
        QTest::addColumn<QDateTime>("accessed");
        const QDateTime local(QDate(2003, 4, 5), QTime(6, 7));
        // The 250 milliseconds show whether the part below a second is kept.
        const QDateTime utc(QDate(2019, 12, 31), QTime(23, 59, 30, 250), Qt::UTC);
        QTest::newRow("file, modified only") << false << false << local << QDateTime();
        QTest::newRow("file, both") << false << false << local << utc;
        QTest::newRow("read-only file") << false << true << local << QDateTime();
        QTest::newRow("folder") << true << false << utc << local;
        // Half a second before 1970 is a negative time with a fraction, where a wrong rounding or
        // sign would show: -500 ms must come back as -500000000 ns.
        QTest::newRow("before 1970") << false << false
                                     << QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 500), Qt::UTC)
                                     << QDateTime();
    }

    void setTimes()
    {
        QFETCH(bool, folder);
        QFETCH(bool, readOnly);
        QFETCH(QDateTime, modified);
        QFETCH(QDateTime, accessed);
        QTemporaryDir dir;
        const QString path = dir.filePath(folder ? QStringLiteral("sub") : QStringLiteral("pic.jpg"));
        const QByteArray bytes = "\xff\xd8 not really a picture \xff\xd9";
        if (folder) {
            QVERIFY(QDir().mkdir(path));
            // Written before the times are set, because adding an entry changes the folder's own
            // modification time.
            QVERIFY(writeFile(path + QStringLiteral("/inner.jpg"), bytes));
        } else {
            QVERIFY(writeFile(path, bytes));
        }
        // The mode has no write permission, so setting the times must work without opening the
        // file for writing.
        if (readOnly)
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ExeOwner));
        // Read after the contents and permissions are in place, so that only the call under test
        // lies between this and the next reading.
        const Times before = timesOf(path);

        QString error;
        QVERIFY2(platform::setFileTimes(path, modified, accessed, &error), qPrintable(error));
        // Must come before the contents are read below, since reading a file may move its access
        // time.
        const Times now = timesOf(path);
        QCOMPARE(now.modifyNs, nanoseconds(modified));
        // An invalid access time means "leave it as it is", so the old value is expected to the
        // nanosecond.
        QCOMPARE(now.accessNs, accessed.isValid() ? nanoseconds(accessed) : before.accessNs);
        QCOMPARE(QFileInfo(path).lastModified(), modified.toLocalTime());
        QCOMPARE(readFile(folder ? path + QStringLiteral("/inner.jpg") : path), bytes);
    }

    void setTimesFails()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY(!platform::setFileTimes(dir.filePath(QStringLiteral("missing.jpg")),
                                        QDateTime::currentDateTime(), QDateTime(), &error));
        QVERIFY(!error.isEmpty());
        // The failed call must not have created the file.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing.jpg"))));

        const QString path = dir.filePath(QStringLiteral("a.jpg"));
        QVERIFY(writeFile(path, "x"));
        const Times before = timesOf(path);
        error.clear();
        // With neither time valid there is nothing to set: the call fails with a reason and the
        // modification time stays.
        QVERIFY(!platform::setFileTimes(path, QDateTime(), QDateTime(), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(timesOf(path).modifyNs, before.modifyNs);
    }

    void hide()
    {
        QTemporaryDir dir;
        build(dir.path(), {"f:.showInfo.lji=x", "d:folder", "l:dangling=gone"});
        QVERIFY(platform::hideFile(dir.filePath(QStringLiteral(".showInfo.lji"))));
        QVERIFY(platform::hideFile(dir.filePath(QStringLiteral("folder"))));
        // The link counts as an entry although its target is gone, unlike the missing name below,
        // where nothing exists at all.
        QVERIFY(platform::hideFile(dir.filePath(QStringLiteral("dangling"))));
        QVERIFY(!platform::hideFile(dir.filePath(QStringLiteral("missing"))));
        QVERIFY(!platform::hideFile(QString()));
        // After the call the file is still found under its old name with its contents.
        QCOMPARE(readFile(dir.filePath(QStringLiteral(".showInfo.lji"))), QByteArray("x"));
    }

    void sameness_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("sameFile");
        QTest::addColumn<bool>("sameFileSystem");
        QTest::newRow("one path") << "a.jpg"
                                  << "a.jpg" << true << true;
        // Equal contents are not enough; the two names lead to separate files.
        QTest::newRow("two files, same bytes") << "a.jpg"
                                               << "copy.jpg" << false << true;
        QTest::newRow("hard link") << "a.jpg"
                                   << "hard.jpg" << true << true;
        QTest::newRow("symbolic link") << "a.jpg"
                                       << "soft.jpg" << true << true;
        QTest::newRow("folder and its link") << "dir"
                                             << "dirlink" << true << true;
        QTest::newRow("through linked folder") << "dir/in.jpg"
                                               << "dirlink/in.jpg" << true << true;
        QTest::newRow("dot dot") << "dir/../a.jpg"
                                 << "a.jpg" << true << true;
        // The fixture has both spellings as separate files with different contents, so the test
        // needs a file system that tells letter case apart.
        QTest::newRow("letter case differs") << "a.jpg"
                                             << "A.jpg" << false << true;
        // Neither the file nor the folder "new" exists. The expected true fits "dir", the nearest
        // folder that does, which lets a caller ask about a target before making it.
        QTest::newRow("missing target") << "a.jpg"
                                        << "dir/new/deeper.jpg" << false << true;
        // Even one and the same path is not the same file when the link leads nowhere, yet its
        // file system is still known.
        QTest::newRow("dangling link") << "dangling"
                                       << "dangling" << false << true;
        // On Linux /proc is a mount of its own, so it differs from wherever the temporary folder
        // lies.
        QTest::newRow("other file system") << "a.jpg"
                                           << "/proc/self" << false << false;
        QTest::newRow("empty") << "a.jpg"
                               << "" << false << false;
    }

    void sameness()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, sameFile);
        QFETCH(bool, sameFileSystem);
        QTemporaryDir dir;
        build(dir.path(), {"f:a.jpg=x", "f:A.jpg=y", "f:copy.jpg=x", "h:hard.jpg=a.jpg", "l:soft.jpg=a.jpg",
                           "f:dir/in.jpg=z", "l:dirlink=dir", "l:dangling=gone"});
        // Empty and absolute paths pass unchanged. Joined to the folder, an empty path would name
        // the fixture folder and the "empty" row would test something else.
        auto full = [&](const QString &p) { return p.isEmpty() || p.startsWith('/') ? p : dir.filePath(p); };
        QCOMPARE(platform::sameFile(full(a), full(b)), sameFile);
        // Asked in both orders, as the answer must not depend on which path comes first.
        QCOMPARE(platform::sameFile(full(b), full(a)), sameFile);
        QCOMPARE(platform::sameFileSystem(full(a), full(b)), sameFileSystem);
    }

    void insideFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("inside");
        // A folder counts as inside itself.
        QTest::newRow("equal") << "a/b"
                               << "a/b" << true;
        QTest::newRow("child") << "a/b/c.jpg"
                               << "a/b" << true;
        QTest::newRow("grandchild") << "a/b/d/e"
                                    << "a" << true;
        // As text "a/bc" begins with "a/b", so the comparison has to stop at whole names.
        QTest::newRow("name prefix only") << "a/bc"
                                          << "a/b" << false;
        QTest::newRow("parent") << "a"
                                << "a/b" << false;
        QTest::newRow("trailing slash") << "a/b/"
                                        << "a/b/" << true;
        // Resolves to "a/bc", which lies beside "a/b", though the path as written begins with it.
        QTest::newRow("dot dot out") << "a/b/../bc"
                                     << "a/b" << false;
        QTest::newRow("path through link") << "link/b/c.jpg"
                                           << "a/b" << true;
        QTest::newRow("folder through link") << "a/b"
                                             << "link" << true;
        // "a/tobc" is a link to "a/bc", so it is placed where it leads; the next row asks the same
        // link about that folder and gets true.
        QTest::newRow("link into sibling") << "a/tobc"
                                           << "a/b" << false;
        QTest::newRow("link out") << "a/tobc"
                                  << "a/bc" << true;
        QTest::newRow("not yet existing") << "a/b/new/deeper.jpg"
                                          << "a/b" << true;
        // Only "link/b" exists here: the link in the existing part is still followed to "a/b", and
        // the missing "new" is added to it.
        QTest::newRow("not yet existing, through link") << "link/b/new"
                                                        << "a/b" << true;
        QTest::newRow("letter case") << "a/B"
                                     << "a/b" << false;
        QTest::newRow("root") << "a/b"
                              << "/" << true;
        QTest::newRow("empty") << ""
                               << "a" << false;
    }

    void insideFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(bool, inside);
        QTemporaryDir dir;
        build(dir.path(), {"f:a/b/c.jpg=x", "d:a/b/d/e", "d:a/bc", "l:link=a", "l:a/tobc=a/bc"});
        // Keeps "/" and the empty path as they are, for the "root" and "empty" rows.
        auto full = [&](const QString &p) { return p.isEmpty() || p.startsWith('/') ? p : dir.filePath(p); };
        QCOMPARE(platform::isInsideFolder(full(path), full(folder)), inside);
    }

    // Texts only: paths that are gone (a renamed folder) still compare, links are not followed.
    void insidePathText()
    {
        // "/gone/ab" must not match "/gone/a", so whole names are compared here too. The folder
        // "/" already ends in a slash, and adding another before comparing would lose "/x". An
        // empty text on either side gives false, and letter case counts.
        const struct {
            const char *path, *folder;
            bool inside;
        } cases[] = {
            {"/gone/a/b", "/gone/a", true}, {"/gone/a", "/gone/a", true},   {"/gone/ab", "/gone/a", false},
            {"/gone/a/", "/gone/a/", true}, {"/x", "/", true},              {"/gone/A/b", "/gone/a", false},
            {"", "/gone", false},           {"/gone", "", false},
        };
        for (const auto &c : cases)
            QVERIFY2(platform::isInsidePathText(QString::fromLatin1(c.path), QString::fromLatin1(c.folder)) == c.inside,
                     c.path);
    }
};

VEMLARIX_TEST_MAIN(TestPlatformFiles)
#include "tst_platform_files.moc"
