/*
 * Moves files, folders and links to the trash and reads the result back from disk, then checks
 * which trash folder is chosen for a separate volume. The home trash lies under XDG_DATA_HOME; its
 * path is set once before the tests, and it is deleted before each of them, so every test starts
 * without one. Most tests compare the entries of the "files" and "info" folders and parse the info
 * file to see that it leads back to the original. The volume tests use a temporary folder as the
 * top of the volume instead.
 */
#include "testsupport.h"

#include "filehelpers.h"

#include "platform/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Holds what an info file says. valid stays false until both a path and a readable date have been
// found.
struct TrashInfo
{
    bool valid = false;
    QString path;
    QDateTime deletionDate;
};

// Parses an info file the way a file manager restoring from the trash would.
TrashInfo readInfo(const QString &infoPath)
{
    TrashInfo info;
    const QList<QByteArray> lines = readFile(infoPath).split('\n');
    // The header and two keys need three lines at least. A file with only "[Trash Info]", a Path
    // line and a closing newline also splits into three, the last one empty, and is turned down at
    // the end for its missing date.
    if (lines.size() < 3 || lines.at(0) != "[Trash Info]")
        return info;
    for (const QByteArray &line : lines) {
        // The percent escapes stand for bytes of the file name, so they are undone before the
        // bytes are decoded to text: "50%25 off" becomes "50% off". The keys may come in either
        // order, and a repeated key overrides the earlier one.
        if (line.startsWith("Path="))
            info.path = QFile::decodeName(QByteArray::fromPercentEncoding(line.mid(5)));
        else if (line.startsWith("DeletionDate="))
            info.deletionDate = QDateTime::fromString(QString::fromLatin1(line.mid(13)), Qt::ISODate);
    }
    info.valid = !info.path.isEmpty() && info.deletionDate.isValid();
    return info;
}

} // namespace

class TestPlatformTrash : public QObject
{
    Q_OBJECT

    QString trash;

    // Hidden entries are included because one test trashes a dot file, and system entries so that
    // broken links would show up too. A folder that does not exist gives an empty list, which
    // missingPath relies on. Sorting by name makes the lists comparable.
    QStringList trashEntries(const char *sub) const
    {
        return QDir(trash + QLatin1Char('/') + QLatin1String(sub))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

private slots:
    void initTestCase()
    {
        trash = QFile::decodeName(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Trash");
        // init() deletes this folder recursively, so it must lie inside the test's own home. If
        // this fails, Qt Test runs none of the test functions, and nothing is deleted.
        QVERIFY(trash.startsWith(testsupport::homePath()));
    }

    void init()
    {
        // unusableTrash can leave a plain file at this path, which removeRecursively would not
        // delete. On a folder this call fails and the next line does the work.
        QFile::remove(trash);
        QDir(trash).removeRecursively();
    }

    void trashEntry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::newRow("file") << "photo.jpg" << false;
        QTest::newRow("folder") << "Holiday 2020" << true;
        // The name holds a bare percent sign, a hash, a non-ASCII letter and a literal "%41",
        // which would come back as "A" if the percent sign were not escaped itself.
        QTest::newRow("escaped name") << "50% off #1 %41 é.png" << false;
        QTest::newRow("hidden file") << ".showInfo.lji" << false;
    }

    void trashEntry()
    {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (folder) {
            QVERIFY(QDir().mkpath(path + QStringLiteral("/inner")));
            QVERIFY(writeFile(path + QStringLiteral("/inner/a.txt"), "inside"));
        } else {
            QVERIFY(writeFile(path, "content of " + name.toUtf8()));
        }

        // The two seconds on either side allow for a deletion date kept in whole seconds: a move
        // at 12:00:05.7 may be recorded as 12:00:05, before a start taken at 12:00:05.3.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        QString error, trashed;
        QVERIFY2(platform::moveToTrash(path, &error, &trashed), qPrintable(error));
        const QDateTime after = QDateTime::currentDateTime().addSecs(2);

        QVERIFY(!QFileInfo::exists(path));
        // Comparing the whole lists also shows that no temporary or extra entry is left in either
        // folder.
        QCOMPARE(trashEntries("files"), QStringList{name});
        QCOMPARE(trashEntries("info"), QStringList{name + QStringLiteral(".trashinfo")});
        QCOMPARE(trashed, trash + QStringLiteral("/files/") + name);
        if (folder)
            QCOMPARE(readFile(trashed + QStringLiteral("/inner/a.txt")), QByteArray("inside"));
        else
            QCOMPARE(readFile(trashed), "content of " + name.toUtf8());

        const TrashInfo info =
            readInfo(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
        QVERIFY(info.valid);
        // Only the parent folder is resolved, as the temporary folder may itself be reached
        // through a link. The name is added as it was given.
        QCOMPARE(info.path, QFileInfo(dir.path()).canonicalFilePath() + QLatin1Char('/') + name);
        QVERIFY(info.deletionDate >= before && info.deletionDate <= after);
    }

    void sameNameTwice()
    {
        QTemporaryDir one, two;
        const QString first = one.filePath(QStringLiteral("same.jpg"));
        const QString second = two.filePath(QStringLiteral("same.jpg"));
        QVERIFY(writeFile(first, "first"));
        QVERIFY(writeFile(second, "second"));
        QString t1, t2;
        QVERIFY(platform::moveToTrash(first, nullptr, &t1));
        QVERIFY(platform::moveToTrash(second, nullptr, &t2));
        // The test does not fix what the second file is called, only that the two names differ and
        // that each has its own info file.
        QVERIFY(t1 != t2);

        const QStringList files = trashEntries("files");
        QCOMPARE(files.size(), 2);
        QStringList expectedInfo;
        for (const QString &f : files)
            expectedInfo << f + QStringLiteral(".trashinfo");
        QCOMPARE(trashEntries("info"), expectedInfo);
        // Each info file leads back to the right original.
        for (const QString &f : files) {
            const TrashInfo info =
                readInfo(trash + QStringLiteral("/info/") + f + QStringLiteral(".trashinfo"));
            QVERIFY(info.valid);
            const QByteArray content = readFile(trash + QStringLiteral("/files/") + f);
            // The name in the trash may have changed, so the content tells which original this is.
            // The info path must then point into that original's folder.
            QCOMPARE(QFileInfo(info.path).path(),
                     QFileInfo(content == "first" ? one.path() : two.path()).canonicalFilePath());
        }
    }

    void staleInfoFileIsKept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.png"));
        QVERIFY(writeFile(path, "new"));
        QVERIFY(QDir().mkpath(trash + QStringLiteral("/info")));
        // An info file with no partner in "files" still occupies its name, so the new file must
        // get another one although "files/x.png" is free.
        const QString stale = trash + QStringLiteral("/info/x.png.trashinfo");
        QVERIFY(writeFile(stale, "stale"));
        QString trashed;
        QVERIFY(platform::moveToTrash(path, nullptr, &trashed));
        QVERIFY(QFileInfo(trashed).fileName() != QLatin1String("x.png"));
        QCOMPARE(readFile(stale), QByteArray("stale"));
        QVERIFY(readInfo(trash + QStringLiteral("/info/") + QFileInfo(trashed).fileName() +
                         QStringLiteral(".trashinfo"))
                    .valid);
    }

    void symbolicLinkGoesAlone()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("target.jpg"));
        const QString link = dir.filePath(QStringLiteral("link.jpg"));
        QVERIFY(writeFile(target, "target"));
        // The link holds the absolute path of its target, so it still resolves after it has been
        // moved.
        QVERIFY(QFile::link(target, link));
        QString trashed;
        QVERIFY(platform::moveToTrash(link, nullptr, &trashed));
        // The trash must get the link itself, not a copy of what it points to, and the target must
        // keep its content.
        QVERIFY(QFileInfo(trashed).isSymLink());
        QCOMPARE(readFile(target), QByteArray("target"));
    }

    void missingPath()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY(!platform::moveToTrash(dir.filePath(QStringLiteral("nothing.jpg")), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!platform::moveToTrash(QString(), &error));
        // A failed move must not leave an info file behind, nor an entry in "files".
        QVERIFY(trashEntries("files").isEmpty());
        QVERIFY(trashEntries("info").isEmpty());
    }

    // When the trash cannot take the file, it stays where it is, whole.
    void unusableTrash_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::newRow("trash is a file") << "";
        QTest::newRow("files is a file") << "/files";
        QTest::newRow("info is a file") << "/info";
    }

    void unusableTrash()
    {
        QFETCH(QString, blocker);
        // Creates just the parent of the blocked path, so that a plain file can take the place
        // where a folder is needed. For "/files" that parent is the trash folder; for an empty
        // blocker it is the folder above it.
        QVERIFY(QDir().mkpath(QFileInfo(trash + blocker).path()));
        QVERIFY(writeFile(trash + blocker, "not a folder"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("keep.jpg"));
        QVERIFY(writeFile(path, "keep me"));
        QString error;
        QVERIFY(!platform::moveToTrash(path, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readFile(path), QByteArray("keep me"));
    }

    void volumeTrash_data()
    {
        QTest::addColumn<QString>("setup");
        // The expected folder is relative to the top of the volume. An empty one means that the
        // call must fail with an error.
        QTest::addColumn<QString>("expected");
        const QString uid = QString::number(::getuid());
        QTest::newRow("none yet") << ""
                                  << ".Trash-" + uid;
        QTest::newRow("shared sticky .Trash") << "sticky"
                                              << ".Trash/" + uid;
        QTest::newRow("shared .Trash without sticky bit") << "plain"
                                                          << ".Trash-" + uid;
        QTest::newRow(".Trash is a link") << "link"
                                          << ".Trash-" + uid;
        // A bad shared folder makes the choice fall back to the user's own one, but behind that
        // there is nothing left to fall back to, so this row and the next expect a refusal.
        QTest::newRow("own trash is a link") << "ownlink"
                                             << "";
        QTest::newRow("own trash of another user") << "foreign"
                                                   << "";
    }

    void volumeTrash()
    {
        QFETCH(QString, setup);
        QFETCH(QString, expected);
        QTemporaryDir top;
        const QString uid = QString::number(::getuid());
        const QString shared = top.filePath(QStringLiteral(".Trash"));
        const QString own = top.filePath(QStringLiteral(".Trash-") + uid);
        QTemporaryDir elsewhere;
        if (setup == QLatin1String("sticky") || setup == QLatin1String("plain")) {
            QVERIFY(QDir().mkdir(shared));
            // The mode is set explicitly because the umask limits the one mkdir gives. The two
            // modes differ in the sticky bit alone.
            QCOMPARE(::chmod(QFile::encodeName(shared).constData(),
                             setup == QLatin1String("sticky") ? 01777 : 0777),
                     0);
        } else if (setup == QLatin1String("link")) {
            // The link's target gets the same mode as the accepted shared folder, so being a link
            // is the only thing that can rule it out.
            QCOMPARE(::chmod(QFile::encodeName(elsewhere.path()).constData(), 01777), 0);
            QVERIFY(QFile::link(elsewhere.path(), shared));
        } else if (setup == QLatin1String("ownlink")) {
            QVERIFY(QFile::link(elsewhere.path(), own));
        } else if (setup == QLatin1String("foreign")) {
            QVERIFY(QDir().mkdir(own));
            // Only root may give a folder away. Past this point the process runs as user 0, so an
            // owner of 65534 is certain to be someone else.
            if (::getuid() != 0)
                QSKIP("needs root to give a folder to another user");
            QCOMPARE(::chown(QFile::encodeName(own).constData(), 65534, 65534), 0);
        }

        QString error;
        const QString result = platform::volumeTrashDir(top.path(), &error);
        if (expected.isEmpty()) {
            QVERIFY(result.isEmpty());
            QVERIFY(!error.isEmpty());
            // In the "ownlink" case this shows that nothing was created through the link before
            // the refusal.
            QVERIFY(QDir(elsewhere.path()).isEmpty());
        } else {
            QCOMPARE(result, top.filePath(expected));
            QFileInfo made(result);
            // isDir() follows links, so it would also accept a link to a folder; the second
            // condition excludes that.
            QVERIFY(made.isDir() && !made.isSymLink());
            struct stat st;
            QCOMPARE(::stat(QFile::encodeName(result).constData(), &st), 0);
            // Group and others must have no rights at all: 0700 leaves 0 under this mask, while
            // 0755 leaves 0055 and fails.
            QCOMPARE(st.st_mode & 0077, mode_t(0));
        }
    }
};

VEMLARIX_TEST_MAIN(TestPlatformTrash)
#include "tst_platform_trash.moc"
