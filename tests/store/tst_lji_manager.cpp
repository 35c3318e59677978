/*
 * Checks Lji_manager on real temporary folders: scanning, merging stored records with what is on
 * disk, saving, looking up and putting single records, and building tooltips. A Fixture ties the
 * store to a browsing context, and tests write or read the .showInfo.lji file through ljifile,
 * past the store, to set up a state or judge the outcome. Several tests need Unix behaviour:
 * symbolic links, inodes, permissions, a forked child and a file-size limit. The save preference
 * is a callback that the store consults, so a test can flip it.
 */
#include "testsupport.h"

#include "store/browsingcontext.h"
#include "store/lji_manager.h"
#include "store/ljifile.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reduces a list to its names in order, so one comparison checks both content and sorting.
QStringList namesOf(const QList<JpgInfo> &list)
{
    QStringList names;
    for (const JpgInfo &e : list)
        names << e.filename;
    return names;
}

bool touch(const QString &path, int size = 0)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write(QByteArray(size, 'x')) == size;
}

// A file that is missing or cannot be opened gives the same empty result as an empty one.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Starts from the defaults of a new entry, so a test states just the rating and ids it cares
// about; the rating is narrowed to qint8 as stored.
JpgInfo entry(const QString &name, bool folder, int rating = 0, QList<qint16> ids = {})
{
    JpgInfo e = JpgInfo::newEntry(name, folder);
    e.rating = qint8(rating);
    e.categories = ids;
    return e;
}

} // namespace

// The browsing context the store reads, around one temporary folder.
struct Fixture
{
    QTemporaryDir tmp;
    QString dir = tmp.path();
    BrowsingContext browsing;
    // Refers to the context's own records, the shared list of the folder on show. Tests change it
    // directly and also watch the store change it.
    QList<JpgInfo> &list_jpginfo = *browsing.records();
    // Read through the lambda set in the constructor each time the store asks, so a test can
    // switch it after the fixture is built.
    bool saving = true;
    Lji_manager store{&browsing};
    // A live reference: it shows the folders the store has recorded as written up to the moment it
    // is read.
    const QStringList &written_dirs = store.written_dirs();

    Fixture()
    {
        browsing.setNameFilters({"*.jpg", "*.png"});
        // Id 3 is the one named category; the tooltips show id 0 as "Tag" without its being listed
        // here.
        browsing.setCategories({{3, "Travel"}}, {3});
        store.saveShowInfo_on = [this] { return saving; };
    }
    QString lji() const { return dir + "/.showInfo.lji"; }
    QString path(const QString &name) const { return dir + "/" + name; }
    // Writes past the store, so the folder does not appear in written_dirs and the store has not
    // seen this content.
    bool store_file(const QList<JpgInfo> &list, const QString &name)
    {
        return ljifile::writeFile(lji(), list, name);
    }
    // Reads the file itself rather than asking the store. The result of readFile is not reported,
    // so tests compare the names or count the entries.
    QList<JpgInfo> stored(QString *name = nullptr) const
    {
        QList<JpgInfo> list;
        ljifile::readFile(lji(), &list, name);
        return list;
    }
};

class TestLjiManager : public QObject
{
    Q_OBJECT

private slots:
    void scanListsFoldersThenPictures()
    {
        Fixture f;
        QVERIFY(QDir(f.dir).mkdir("B"));
        QVERIFY(QDir(f.dir).mkdir("a"));
        QVERIFY(QDir(f.dir).mkdir(".hidden"));
        QVERIFY(touch(f.path("x.JPG")));
        QVERIFY(touch(f.path("Y.png")));
        QVERIFY(touch(f.path(".h.jpg")));
        QVERIFY(touch(f.path("notes.txt")));
        // Both links point to things that would be listed under their own names; neither link may
        // appear in the result.
        QVERIFY(QFile::link(f.path("x.JPG"), f.path("link.jpg")));
        QVERIFY(QFile::link(f.path("a"), f.path("linkdir")));
        // A value that must be cleared by the scan, as the folder has no information file to take
        // a name from.
        QString last = QStringLiteral("keep");
        const QList<JpgInfo> list = f.store.scan_list_jpginfo(f.dir, last, false);
        // Folders come before pictures, each block sorted without regard to letter case: "a"
        // before "B", "x.JPG" before "Y.png". Hidden entries are included, and "*.jpg" also
        // matches "x.JPG".
        QCOMPARE(namesOf(list), (QStringList{".hidden", "a", "B", ".h.jpg", "x.JPG", "Y.png"}));
        for (int i = 0; i < list.size(); ++i) {
            // A rotation of -1111 marks an entry as a folder; the first three entries are the
            // folders.
            QCOMPARE(list.at(i).rotation, qint16(i < 3 ? -1111 : 0));
            QVERIFY(list.at(i).hflip && list.at(i).vflip);
            QCOMPARE(list.at(i).zoom, 100.f);
            QCOMPARE(list.at(i).rating, qint8(0));
            QVERIFY(list.at(i).categories.isEmpty() && list.at(i).list_tiption.isEmpty());
        }
        QVERIFY(last.isEmpty());
        QVERIFY(!QFile::exists(f.lji()));
    }

    // A scan writes when both its own flag and the preference allow it; each of the other rows
    // switches one of them off.
    void scanSavesOnlyWhenAskedAndAllowed_data()
    {
        QTest::addColumn<bool>("saveFlag");
        QTest::addColumn<bool>("preference");
        QTest::addColumn<bool>("written");
        QTest::newRow("save on") << true << true << true;
        QTest::newRow("save flag off") << false << true << false;
        QTest::newRow("preference off") << true << false << false;
    }

    void scanSavesOnlyWhenAskedAndAllowed()
    {
        QFETCH(bool, saveFlag);
        QFETCH(bool, preference);
        QFETCH(bool, written);
        Fixture f;
        f.saving = preference;
        QVERIFY(touch(f.path("a.jpg")));
        // The name must be cleared whether or not the scan saves, so it starts with a value.
        QString last = QStringLiteral("old");
        f.store.scan_list_jpginfo(f.dir, last, saveFlag);
        QVERIFY(last.isEmpty());
        QCOMPARE(QFile::exists(f.lji()), written);
        if (written) {
            // A new file entry and the empty last-selected name: 4 + 51 + 4 bytes.
            QCOMPARE(fileBytes(f.lji()), ljifile::serialize({JpgInfo::newEntry("a.jpg", false)}, ""));
            QCOMPARE(fileBytes(f.lji()).size(), 59);
            QCOMPARE(f.written_dirs, QStringList{f.dir});
        } else {
            QVERIFY(f.written_dirs.isEmpty());
        }
    }

    void mergeKeepsInformationOfEntriesOnDisk()
    {
        Fixture f;
        QVERIFY(QDir(f.dir).mkdir("trip"));
        QVERIFY(touch(f.path("p1.jpg")));
        QVERIFY(touch(f.path("p3.jpg")));
        // Id 0 is stored beside category 3 and has to survive the merge like any other id.
        JpgInfo p1 = entry("p1.jpg", false, 4, {0, 3});
        p1.list_tiption.append(Tiption("Hi", "", "", QPoint(1, 2), QFont(), Qt::red, 255));
        // Two of the stored records, "gone" and "p2.jpg", have no counterpart on disk, and
        // "p3.jpg" on disk has no record. The first two must be dropped and the last must get
        // default values.
        QVERIFY(f.store_file({entry("gone", true, 1), entry("trip", true, 2), p1, entry("p2.jpg", false, 5)},
                             "p2.jpg"));
        QString last;
        const QList<JpgInfo> list = f.store.scan_list_jpginfo(f.dir, last, true);
        QCOMPARE(namesOf(list), (QStringList{"trip", "p1.jpg", "p3.jpg"}));
        QCOMPARE(list.at(0).rating, qint8(2));
        QCOMPARE(list.at(1).rating, qint8(4));
        QCOMPARE(list.at(1).categories, (QList<qint16>{0, 3}));
        QCOMPARE(list.at(1).list_tiption.size(), 1);
        QCOMPARE(list.at(2).rating, qint8(0));
        // The last-selected name is passed on as stored, even though the picture it names no
        // longer exists.
        QCOMPARE(last, QStringLiteral("p2.jpg"));
        QString storedName;
        // The scan was asked to save, so the file must hold the merged list too, in the same
        // order.
        QCOMPARE(namesOf(f.stored(&storedName)), namesOf(list));
        QCOMPARE(storedName, QStringLiteral("p2.jpg"));
    }

    // Names that differ only in letter case are two files here.
    void mergeMatchesExactNamesFirst_data()
    {
        QTest::addColumn<QStringList>("onDisk");
        QTest::addColumn<QStringList>("storedNames");
        QTest::addColumn<QList<int>>("expectedRatings");
        // Ratings come from the position in storedNames, starting at 1, so they tell which record
        // reached which file. Rows with both spellings on disk need a file system that respects
        // letter case.
        QTest::newRow("both spellings stored")
            << QStringList{"IMG.JPG", "img.jpg"} << QStringList{"IMG.JPG", "img.jpg"} << QList<int>{1, 2};
        // The record for "img.jpg" belongs to the file of exactly that name. "IMG.JPG" comes first
        // in the list but must not take it by a loose match, and so keeps rating 0.
        QTest::newRow("one stored, both on disk")
            << QStringList{"IMG.JPG", "img.jpg"} << QStringList{"img.jpg"} << QList<int>{0, 1};
        // With no exact match left, a name that differs just in letter case is taken as the same
        // picture, and its rating is kept.
        QTest::newRow("renamed outside in letter case")
            << QStringList{"img.jpg"} << QStringList{"IMG.JPG"} << QList<int>{1};
        // Neither record matches "Img.jpg" exactly; the first stored one wins, which gives rating
        // 1.
        QTest::newRow("two stored, one left")
            << QStringList{"Img.jpg"} << QStringList{"IMG.JPG", "img.jpg"} << QList<int>{1};
    }

    void mergeMatchesExactNamesFirst()
    {
        QFETCH(QStringList, onDisk);
        QFETCH(QStringList, storedNames);
        QFETCH(QList<int>, expectedRatings);
        Fixture f;
        for (const QString &n : onDisk)
            QVERIFY(touch(f.path(n)));
        QList<JpgInfo> stored;
        for (int i = 0; i < storedNames.size(); ++i)
            stored.append(entry(storedNames.at(i), false, i + 1));
        QVERIFY(f.store_file(stored, ""));
        QString last;
        const QList<JpgInfo> list = f.store.scan_list_jpginfo(f.dir, last, true);
        QCOMPARE(namesOf(list), onDisk); // the spelling on disk
        QList<int> ratings;
        for (const JpgInfo &e : list)
            ratings << e.rating;
        QCOMPARE(ratings, expectedRatings);
        // Lookup respects letter case, so this fails if the merge copied the stored spelling into
        // the list.
        for (const QString &n : onDisk)
            QVERIFY(Lji_manager::find_jpginfo_index(list, n) >= 0);
        QCOMPARE(namesOf(f.stored()), onDisk);
    }

    void mergeFollowsKindOnDisk()
    {
        // A folder and a file of one name: each record goes to the entry of its kind only.
        Fixture f;
        QVERIFY(QDir(f.dir).mkdir("same.jpg"));
        QVERIFY(touch(f.path("x.jpg")));
        // The kinds are swapped on purpose: the record for "x.jpg" is a folder and the one for
        // "same.jpg" a file, the opposite of what is on disk. Neither rating may carry over.
        QVERIFY(f.store_file({entry("x.jpg", true, 3), entry("same.jpg", false, 4)}, ""));
        QString last;
        const QList<JpgInfo> list = f.store.scan_list_jpginfo(f.dir, last, false);
        QCOMPARE(namesOf(list), (QStringList{"same.jpg", "x.jpg"}));
        QVERIFY(list.at(0).isFolder());
        QCOMPARE(list.at(0).rating, qint8(0));
        QVERIFY(!list.at(1).isFolder());
        QCOMPARE(list.at(1).rating, qint8(0));
    }

    void foldersOnlyListsWriteNoFile_data()
    {
        QTest::addColumn<int>("rating");
        QTest::addColumn<QList<qint16>>("ids");
        QTest::addColumn<bool>("written");
        // A list of folders without any information is not worth a file. One rating or one id on a
        // single folder is enough to write it, and id 0 counts as an id.
        QTest::newRow("plain folders") << 0 << QList<qint16>{} << false;
        QTest::newRow("a rated folder") << 1 << QList<qint16>{} << true;
        QTest::newRow("a tagged folder") << 0 << QList<qint16>{0} << true;
        QTest::newRow("a folder with a category") << 0 << QList<qint16>{3} << true;
    }

    void foldersOnlyListsWriteNoFile()
    {
        QFETCH(int, rating);
        QFETCH(QList<qint16>, ids);
        QFETCH(bool, written);
        Fixture f;
        // An older file is put there first, so a result of "not written" means that the save has
        // removed it, not just left it out. The save still reports success.
        QVERIFY(f.store_file({entry("old.jpg", false, 5)}, "old.jpg"));
        QList<JpgInfo> list = {entry("d1", true), entry("d2", true, rating, ids), entry("d3", true)};
        QVERIFY(f.store.save_list_jpginfo(f.dir, list, false, ""));
        QCOMPARE(QFile::exists(f.lji()), written);
        if (written)
            QCOMPARE(namesOf(f.stored()), (QStringList{"d1", "d2", "d3"}));
    }

    void emptyFolderDeletesItsFile()
    {
        Fixture f;
        QVERIFY(f.store_file({entry("gone.jpg", false, 5)}, "gone.jpg"));
        QString last;
        // The folder can be read and holds no pictures or folders to list, so this empty result
        // may be saved, which removes the file. The next test covers an empty result that must not
        // be.
        QVERIFY(f.store.scan_list_jpginfo(f.dir, last, true).isEmpty());
        QVERIFY(!QFile::exists(f.lji()));
    }

    // A folder that can be written but not listed: an empty scan must not save (which would
    // delete the information file of a list with nothing worth keeping).
    void unlistableFolderKeepsItsFile()
    {
        Fixture f;
        QVERIFY(f.store_file({entry("a.jpg", false, 5)}, "a.jpg"));
        const QByteArray before = fileBytes(f.lji());
        QString last;
        // Permission bits do not keep root from listing a folder, so root has to take the longer
        // way below.
        if (geteuid() != 0) {
            // Without read permission the folder cannot be listed, but with write and execute its
            // files can still be opened, replaced or deleted by name.
            QVERIFY(QFile::setPermissions(f.dir, QFile::WriteOwner | QFile::ExeOwner));
            QVERIFY(f.store.scan_list_jpginfo(f.dir, last, true).isEmpty());
        } else {
            // Root lists every folder: the scan runs in a child that becomes an unprivileged user
            // who owns the folder (so could rewrite or remove the file) but may not read it.
            const uid_t nobody = 65534;
            const QByteArray dir = QFile::encodeName(f.dir);
            // The folder and the information file both change owner, so ownership cannot be what
            // keeps the child from removing the file.
            QVERIFY(chown(dir.constData(), nobody, nobody) == 0);
            QVERIFY(chown(QFile::encodeName(f.lji()).constData(), nobody, nobody) == 0);
            QVERIFY(chmod(dir.constData(), S_IWUSR | S_IXUSR) == 0);
            const pid_t child = fork();
            QVERIFY(child >= 0);
            // The child leaves through _exit, so no destructors run in it; otherwise it would
            // delete the temporary folder the parent still needs. Its code tells the outcome: 0
            // for an empty scan, 1 for a scan that found entries, 2 for an unsuitable folder, 3
            // for a failed change of user.
            if (child == 0) {
                // The group has to change first: once the process has given up the root user id,
                // it may no longer change its group.
                if (setgid(nobody) != 0 || setuid(nobody) != 0)
                    _exit(3);
                // The fixture must be reachable and writable, and not listable, for the user.
                if (access(dir.constData(), W_OK | X_OK) != 0 || access(dir.constData(), R_OK) == 0)
                    _exit(2);
                _exit(f.store.scan_list_jpginfo(f.dir, last, true).isEmpty() ? 0 : 1);
            }
            int status = -1;
            QCOMPARE(waitpid(child, &status, 0), child);
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), 0);
        }
        // Gives back read permission, which the temporary folder needs to be listed and removed at
        // the end of the test.
        QVERIFY(QFile::setPermissions(f.dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(fileBytes(f.lji()), before);
    }

    void missingFolderScansEmpty()
    {
        Fixture f;
        QString last = QStringLiteral("keep");
        QVERIFY(f.store.scan_list_jpginfo(f.dir + "/nothing", last, true).isEmpty());
        // Unlike the scan of a readable folder, which clears or sets the name, a scan of a missing
        // folder leaves the caller's value as it was.
        QCOMPARE(last, QStringLiteral("keep"));
        QVERIFY(!QFileInfo::exists(f.dir + "/nothing"));
    }

    void saveOffTouchesNothing()
    {
        Fixture f;
        f.saving = false;
        QVERIFY(f.store_file({entry("a.jpg", false)}, "a.jpg"));
        const QByteArray before = fileBytes(f.lji());
        f.browsing.setFolder(f.dir);
        f.list_jpginfo = {entry("a.jpg", false)};
        QList<JpgInfo> empty;
        QVERIFY(!f.store.save_list_jpginfo(f.dir, empty, false, ""));
        // With saving off, put_jpginfo still returns the list with the new record in place, but
        // neither the file nor the shared list may take it over.
        const QList<JpgInfo> returned = f.store.put_jpginfo(f.dir, entry("b.jpg", false, 3));
        QCOMPARE(namesOf(returned), (QStringList{"a.jpg", "b.jpg"}));
        QCOMPARE(namesOf(f.list_jpginfo), QStringList{"a.jpg"});
        QCOMPARE(fileBytes(f.lji()), before);
        QVERIFY(f.written_dirs.isEmpty());
    }

    void keepNameMarker_data()
    {
        QTest::addColumn<bool>("hasFile");
        QTest::addColumn<QString>("expected");
        // KeepNameMarker asks the save to keep the name already stored. Without a file there is
        // none, and an empty name must be written instead of the marker itself.
        QTest::newRow("no file") << false << "";
        QTest::newRow("stored name") << true << "b.jpg";
    }

    void keepNameMarker()
    {
        QFETCH(bool, hasFile);
        QFETCH(QString, expected);
        Fixture f;
        if (hasFile)
            QVERIFY(f.store_file({entry("b.jpg", false)}, "b.jpg"));
        QList<JpgInfo> list = {entry("a.jpg", false), entry("b.jpg", false)};
        QVERIFY(f.store.save_list_jpginfo(f.dir, list, false, Lji_manager::KeepNameMarker));
        QString name = QStringLiteral("x");
        QCOMPARE(namesOf(f.stored(&name)), (QStringList{"a.jpg", "b.jpg"}));
        QCOMPARE(name, expected);
        // The file ends with the name: a 4-byte length in bytes, then two bytes per character. For
        // "b.jpg" the last 14 bytes start with 0000000a, ten; for an empty name the last four
        // bytes are zero, not the ffffffff that QDataStream writes for a null string.
        QCOMPARE(fileBytes(f.lji()).right(4 + 2 * expected.size()).left(4),
                 QByteArray::fromHex(QByteArray::number(2 * expected.size(), 16).rightJustified(8, '0')));
    }

    void saveSortsOnlyWhenAsked()
    {
        Fixture f;
        QList<JpgInfo> list = {entry("z", true), entry("a", true), entry("c.jpg", false),
                               entry("B.jpg", false)};
        // Without the sort flag the list goes to the file in the caller's order, even though that
        // order breaks the usual sorting.
        QVERIFY(f.store.save_list_jpginfo(f.dir, list, false, ""));
        QCOMPARE(namesOf(f.stored()), (QStringList{"z", "a", "c.jpg", "B.jpg"}));
        QVERIFY(f.store.save_list_jpginfo(f.dir, list, true, ""));
        // The sort is applied to the caller's list itself, which is passed by reference, and
        // folders stay ahead of pictures.
        QCOMPARE(namesOf(list), (QStringList{"a", "z", "B.jpg", "c.jpg"}));
        QCOMPARE(namesOf(f.stored()), namesOf(list));
        // Two saves of one folder leave a single entry.
        QCOMPARE(f.written_dirs, QStringList{f.dir});
    }

    void saveOfFolderOnShowUpdatesSharedList()
    {
        Fixture f;
        f.browsing.setFolder(f.dir);
        f.list_jpginfo = {entry("a.jpg", false)};
        QList<JpgInfo> copy = {entry("a.jpg", false, 3), entry("b.jpg", false)};
        // The saved folder is the one on show, so the separate copy passed in must also replace
        // the contents of the shared list.
        QVERIFY(f.store.save_list_jpginfo(f.dir, copy, false, "a.jpg"));
        QCOMPARE(namesOf(f.list_jpginfo), (QStringList{"a.jpg", "b.jpg"}));
        QCOMPARE(f.list_jpginfo.at(0).rating, qint8(3));
        // Another folder leaves the shared list alone.
        QTemporaryDir other;
        QList<JpgInfo> elsewhere = {entry("x.jpg", false)};
        QVERIFY(f.store.save_list_jpginfo(other.path(), elsewhere, false, ""));
        QCOMPARE(namesOf(f.list_jpginfo), (QStringList{"a.jpg", "b.jpg"}));
    }

    // A save that would write what the file holds leaves the file alone; any change is written.
    void upToDateFileIsLeftAlone_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("rewritten");
        // The step names select a branch in the test below; rewritten states whether the file must
        // be replaced by that step.
        QTest::newRow("saving scan, nothing changed") << "rescan" << false;
        QTest::newRow("save of the list as scanned") << "save" << false;
        QTest::newRow("save keeping the stored name") << "keep name" << false;
        QTest::newRow("put of an entry as stored") << "put same" << false;
        QTest::newRow("rating changed") << "rate" << true;
        QTest::newRow("last-selected name changed") << "name" << true;
        QTest::newRow("picture added on disk") << "add" << true;
        QTest::newRow("file changed behind the store") << "outside" << true;
    }

    void upToDateFileIsLeftAlone()
    {
        QFETCH(QString, step);
        QFETCH(bool, rewritten);
        Fixture f;
        QVERIFY(QDir(f.dir).mkdir("trip"));
        QVERIFY(touch(f.path("a.jpg")));
        QVERIFY(touch(f.path("b.jpg")));
        QString last = QStringLiteral("b.jpg");
        // This scan writes the first file, with an empty name, because there is none to read one
        // from. The save that follows stores "b.jpg" as the name, and that is the state the steps
        // start from.
        QList<JpgInfo> list = f.store.scan_list_jpginfo(f.dir, last, true);
        QList<JpgInfo> copy = list;
        QVERIFY(f.store.save_list_jpginfo(f.dir, copy, false, "b.jpg"));
        QList<JpgInfo> expected = copy;
        QString expectedName = QStringLiteral("b.jpg");
        if (step == "outside") {
            // Another program wrote the file since: saving what the store saw last must write.
            QList<JpgInfo> other = copy;
            // The entries are trip, a.jpg and b.jpg, so index 1 is a.jpg. The expected list keeps
            // the old rating, which the save below must put back.
            other[1].rating = 2;
            QVERIFY(ljifile::writeFile(f.lji(), other, "b.jpg"));
        }
        // Taken after the setup and any outside write, so a difference found later comes from the
        // step alone.
        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(f.lji()).constData(), &before), 0);

        if (step == "rescan" || step == "add") {
            if (step == "add")
                QVERIFY(touch(f.path("c.jpg")));
            QString name;
            expected = f.store.scan_list_jpginfo(f.dir, name, true);
            QCOMPARE(name, expectedName);
            QCOMPARE(namesOf(expected).contains("c.jpg"), step == "add");
        } else if (step == "put same") {
            const QList<JpgInfo> put = f.store.put_jpginfo(f.dir, expected.at(1));
            QCOMPARE(ljifile::serialize(put, ""), ljifile::serialize(expected, ""));
        } else {
            // The "save" and "outside" steps pass list and name unchanged; "keep name" passes the
            // marker, which stands for the "b.jpg" already stored and so changes nothing either.
            QString name = step == "keep name" ? Lji_manager::KeepNameMarker : QStringLiteral("b.jpg");
            if (step == "rate")
                expected[2].rating = 5;
            if (step == "name")
                name = expectedName = QStringLiteral("a.jpg");
            // A copy, because the save takes the list by reference and expected is still needed
            // for the comparisons.
            QList<JpgInfo> save = expected;
            QVERIFY(f.store.save_list_jpginfo(f.dir, save, false, name));
        }

        struct stat after;
        QCOMPARE(::stat(QFile::encodeName(f.lji()).constData(), &after), 0);
        QString storedName;
        const QList<JpgInfo> stored = f.stored(&storedName);
        QCOMPARE(namesOf(stored), namesOf(expected));
        // Compares whole files, so a skipped write is also shown to have left the right content
        // behind.
        QCOMPARE(fileBytes(f.lji()), ljifile::serialize(expected, expectedName));
        QCOMPARE(storedName, expectedName);
        // An atomic replacement is a new file; the untouched one keeps its inode and time.
        QCOMPARE(after.st_ino != before.st_ino, rewritten);
        if (!rewritten) {
            QCOMPARE(qint64(after.st_mtim.tv_sec), qint64(before.st_mtim.tv_sec));
            QCOMPARE(qint64(after.st_mtim.tv_nsec), qint64(before.st_mtim.tv_nsec));
        }
        // Every step ends with one entry, since the setup has already written this folder.
        QCOMPARE(f.written_dirs, QStringList{f.dir});
    }

    void failedWriteKeepsOldFile()
    {
        Fixture f;
        QVERIFY(f.store_file({entry("a.jpg", false, 5)}, "a.jpg"));
        const QByteArray before = fileBytes(f.lji());
        QList<JpgInfo> big;
        // An entry named "a.jpg" alone takes 51 bytes, and these names are longer, so 200 entries
        // need over 10000 bytes, far beyond the limit of 256.
        for (int i = 0; i < 200; ++i)
            big.append(entry(QString("picture_%1.jpg").arg(i, 4, 10, QChar('0')), false, 1));

        // A file-size limit makes every write beyond it fail, even for root.
        struct rlimit old;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        // Going over the limit raises SIGXFSZ, which ends the process by default. When it is
        // ignored, the write returns an error that the store can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        // Lowering the soft limit alone lets the process raise it again afterwards; a lowered hard
        // limit could not be raised without privileges.
        small.rlim_cur = 256;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool saved = f.store.save_list_jpginfo(f.dir, big, false, "a.jpg");
        // The limit and handler are put back before the result is checked, as a failing QVERIFY
        // returns at once and the test's own output may also go to a file.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!saved);
        QCOMPARE(fileBytes(f.lji()), before);
        // No partly written or temporary file may be left beside the old one.
        QCOMPARE(QDir(f.dir).entryList(QDir::Files | QDir::Hidden), QStringList{".showInfo.lji"});
        // Only a write that succeeded may add a folder here.
        QVERIFY(f.written_dirs.isEmpty());
    }

    void readingCreatesNothing()
    {
        Fixture f;
        QVERIFY(touch(f.path("a.jpg")));
        QCOMPARE(f.store.get_jpginfo(f.dir, "a.jpg").rotation, qint16(0));
        QVERIFY(f.store.load_list_jpginfo(f.dir).isEmpty());
        QList<JpgInfo> list = {entry("a.jpg", false)};
        QString last = QStringLiteral("x");
        // Without a file, merging reports false and clears the name, and still must not create the
        // file.
        QVERIFY(!f.store.merge_list_jpginfo(f.dir, list, last));
        QVERIFY(last.isEmpty());
        QVERIFY(!QFile::exists(f.lji()));

        // A read-only information file is read as well.
        QVERIFY(f.store_file({entry("a.jpg", false, 2)}, "a.jpg"));
        // Reading has to work without write permission, so the file must not be opened for writing
        // just to look something up.
        QVERIFY(QFile::setPermissions(f.lji(), QFile::ReadOwner));
        QCOMPARE(f.store.get_jpginfo(f.dir, "a.jpg").rating, qint8(2));
    }

    void getJpgInfo()
    {
        Fixture f;
        QVERIFY(QDir(f.dir).mkdir("sub"));
        QVERIFY(f.store_file({entry("d", true, 1), entry("a.jpg", false, 4)}, ""));
        QCOMPARE(f.store.get_jpginfo(f.dir, "a.jpg").rating, qint8(4));
        QCOMPARE(f.store.get_jpginfo(f.dir, "d").rating, qint8(1));
        // "sub" has no record in the file but is a folder on disk, so the answer is a new entry
        // with the folder marker.
        QCOMPARE(f.store.get_jpginfo(f.dir, "sub").rotation, qint16(-1111));
        // A single lookup takes the exact name, without the loose match of the merge. "A.JPG" gets
        // default values under the name that was asked for.
        const JpgInfo missing = f.store.get_jpginfo(f.dir, "A.JPG");
        QCOMPARE(missing.rotation, qint16(0));
        QCOMPARE(missing.rating, qint8(0));
        QCOMPARE(missing.filename, QStringLiteral("A.JPG"));
        QCOMPARE(f.store.get_jpginfo_by_path(f.path("a.jpg")).rating, qint8(4));

        // The folder on show answers from the shared list, not the file.
        f.browsing.setFolder(f.dir);
        // Rating 1 here against 4 in the file shows which of the two the answer came from.
        f.list_jpginfo = {entry("a.jpg", false, 1)};
        QCOMPARE(f.store.get_jpginfo(f.dir, "a.jpg").rating, qint8(1));
    }

    void putInsertsInOrderAndKeepsStoredName()
    {
        Fixture f;
        QVERIFY(f.store_file(
            {entry("d1", true), entry("d3", true), entry("a.jpg", false), entry("c.jpg", false)}, "c.jpg"));
        // Each call reads the file, puts one record in its sorted place within its block and saves
        // again: "b.jpg" lands between "a.jpg" and "c.jpg", "d2" between "d1" and "d3". "c.jpg"
        // exists already and is replaced, not doubled.
        f.store.put_jpginfo(f.dir, entry("b.jpg", false, 2));
        f.store.put_jpginfo(f.dir, entry("d2", true, 1));
        f.store.put_jpginfo(f.dir, entry("c.jpg", false, 5));
        QString name;
        const QList<JpgInfo> list = f.stored(&name);
        QCOMPARE(namesOf(list), (QStringList{"d1", "d2", "d3", "a.jpg", "b.jpg", "c.jpg"}));
        QCOMPARE(list.at(1).rating, qint8(1));
        QCOMPARE(list.at(5).rating, qint8(5));
        // The puts pass no name, so the one stored before them has to survive all three.
        QCOMPARE(name, QStringLiteral("c.jpg"));

        // Empty blocks take the record at their start.
        Fixture g;
        g.store.put_jpginfo(g.dir, entry("f.jpg", false));
        // The folder block is still empty, so its first record goes ahead of the picture put
        // before it.
        g.store.put_jpginfo(g.dir, entry("d", true, 1));
        QCOMPARE(namesOf(g.stored()), (QStringList{"d", "f.jpg"}));

        // For the folder on show the shared list follows.
        Fixture h;
        h.browsing.setFolder(h.dir);
        h.list_jpginfo = {entry("a.jpg", false)};
        h.store.put_jpginfo(h.dir, entry("b.jpg", false, 3));
        QCOMPARE(namesOf(h.list_jpginfo), (QStringList{"a.jpg", "b.jpg"}));
    }

    void renameRemoveFind()
    {
        QList<JpgInfo> list = {entry("d", true), entry("a.jpg", false), entry("b.jpg", false, 3),
                               entry("c.jpg", false)};
        // Renaming keeps the record's information but moves it to its new sorted place: "b.jpg"
        // becomes "z.jpg" and goes behind "c.jpg". These functions work on the list passed to them
        // and need no store object.
        QVERIFY(Lji_manager::rename_list_jpginfo(list, "b.jpg", "z.jpg"));
        QCOMPARE(namesOf(list), (QStringList{"d", "a.jpg", "c.jpg", "z.jpg"}));
        QCOMPARE(list.at(3).rating, qint8(3));
        // Letter case counts, so "B.jpg" is not found, the result is false and the list stays as
        // it was.
        QVERIFY(!Lji_manager::rename_list_jpginfo(list, "B.jpg", "y.jpg"));
        QCOMPARE(namesOf(list), (QStringList{"d", "a.jpg", "c.jpg", "z.jpg"}));
        QVERIFY(Lji_manager::rename_list_jpginfo(list, "d", "e"));
        QCOMPARE(list.at(0).filename, QStringLiteral("e"));

        QCOMPARE(Lji_manager::find_jpginfo_index(list, "c.jpg"), 2);
        QCOMPARE(Lji_manager::find_jpginfo_index(list, "e"), 0);
        QCOMPARE(Lji_manager::find_jpginfo_index(list, "C.jpg"), -1);
        QVERIFY(Lji_manager::remove_list_jpginfo_fn(list, "c.jpg"));
        // The second removal finds nothing and reports false.
        QVERIFY(!Lji_manager::remove_list_jpginfo_fn(list, "c.jpg"));
        QCOMPARE(namesOf(list), (QStringList{"e", "a.jpg", "z.jpg"}));
    }

    void refreshScansMergesSaves()
    {
        Fixture f;
        QVERIFY(touch(f.path("n.jpg")));
        QVERIFY(f.store_file({entry("n.jpg", false, 2)}, "n.jpg"));
        // Takes just the folder, so both the rating and the last-selected name must come from the
        // existing file and still be there after the refresh.
        const QList<JpgInfo> list = f.store.refresh_list_jpginfo(f.dir);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.at(0).rating, qint8(2));
        QString name;
        f.stored(&name);
        QCOMPARE(name, QStringLiteral("n.jpg"));
    }

    void tooltipOfPicture()
    {
        Fixture f;
        // A small picture padded to 2048 bytes; the size comes from the header only.
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        // PNG data under a .jpg name: the dimensions can be read only if the format is told from
        // the content, not from the extension.
        QVERIFY(image.save(f.path("a.jpg"), "PNG"));
        QFile file(f.path("a.jpg"));
        QVERIFY(file.size() < 2048);
        QVERIFY(file.open(QIODevice::Append));
        // Zero bytes after the end of the image bring the file to 2048 bytes, which the tooltip
        // shows as 2 kB.
        file.write(QByteArray(2048 - int(file.size()), '\0'));
        // The bytes must reach the disk before the time is set, as a later write would move the
        // modification time to now.
        QVERIFY(file.flush());
        QVERIFY(
            file.setFileTime(QDateTime(QDate(2018, 1, 5), QTime(12, 0)), QFileDevice::FileModificationTime));
        file.close();
        JpgInfo e = entry("a.jpg", false, 2, {0, 3});
        // A quarter turn swaps the sides in the tooltip: the 640 by 480 image is shown as 480x640.
        e.rotation = 90;
        e.list_tiption.append(Tiption("Hello", "<html><body><p>World</p></body></html>", "", QPoint(),
                                      QFont(), Qt::white, 255));
        QVERIFY(f.store_file({e}, ""));

        // The expected date uses the system locale, so the test holds in any language. The literal
        // text is checked just where month and day names are known to be English.
        const QString date = QLocale::system().toString(QDateTime(QDate(2018, 1, 5), QTime(12, 0)),
                                                        QStringLiteral("MMM d ddd yyyy"));
        if (QLocale::system().language() == QLocale::C || QLocale::system().language() == QLocale::English)
            QCOMPARE(date, QStringLiteral("Jan 5 Fri 2018"));
        QCOMPARE(f.store.make_tooltip_html(f.dir, "a.jpg"),
                 "<p><b>a.jpg</b></p><p>480x640</p><p>2 kB</p><p>" + date +
                     "</p><p>[Tag][Travel] </p><p>&#9733;&#9733;</p> <p>Hello (World)</p> ");
    }

    void tooltipTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rating");
        QTest::addColumn<QList<qint16>>("ids");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("expectedTail");
        // Ids appear in stored order, not by number. A category is followed by a space and the tag
        // is not, so 3 and 0 give "[Travel] [Tag]" with nothing after it.
        QTest::newRow("id order") << "a.jpg" << 0 << QList<qint16>{3, 0} << ""
                                  << "<p>[Travel] [Tag]</p><p></p> <p>Cap (Detail)</p> ";
        // An unknown id leaves empty brackets, and 7 stars show none at all instead of being cut
        // to five.
        QTest::newRow("unknown id, too many stars") << "a.jpg" << 7 << QList<qint16>{9} << ""
                                                    << "<p>[] </p><p></p> <p>Cap (Detail)</p> ";
        // The "%1" in the link must come out unchanged; it would be lost if the text were later
        // used as a pattern for QString::arg. The next row but one tries the same with the name.
        QTest::newRow("link") << "a.jpg" << 5 << QList<qint16>{} << "https://x.org/%1"
                              << "<p></p><p>&#9733;&#9733;&#9733;&#9733;&#9733;</p> "
                                 "<p>Cap (Detail : https://x.org/%1)</p> ";
        QTest::newRow("placeholder in the name") << "100%2.jpg" << 0 << QList<qint16>{} << ""
                                                 << "<p></p><p></p> <p>Cap (Detail)</p> ";
    }

    void tooltipTexts()
    {
        QFETCH(QString, name);
        QFETCH(int, rating);
        QFETCH(QList<qint16>, ids);
        QFETCH(QString, link);
        QFETCH(QString, expectedTail);
        Fixture f;
        // 3000 bytes of 'x' are no image, so the size reads -1x-1, and 3000 divided by 1024 is
        // shown as 2 kB.
        QVERIFY(touch(f.path(name), 3000));
        JpgInfo e = entry(name, false, rating, ids);
        e.list_tiption.append(Tiption("Cap", "Detail", link, QPoint(), QFont(), Qt::white, 255));
        QVERIFY(f.store_file({e}, ""));
        const QString tip = f.store.make_tooltip_html(f.dir, name);
        // The beginning and the end are checked apart, which leaves out the date between them, as
        // that depends on the day of the run.
        QVERIFY2(tip.startsWith("<p><b>" + name + "</b></p><p>-1x-1</p><p>2 kB</p><p>"), qPrintable(tip));
        QVERIFY2(tip.endsWith(expectedTail), qPrintable(tip));
    }

    void tooltipOfFolderAndNothing()
    {
        Fixture f;
        QVERIFY(QDir(f.dir).mkdir("Trips"));
        QVERIFY(f.store_file({entry("Trips", true, 1, {0})}, ""));
        // The date comes from the folder itself, since its time was set when it was created and
        // not by this test.
        const QString date = QLocale::system().toString(QFileInfo(f.path("Trips")).lastModified(),
                                                        QStringLiteral("MMM d ddd yyyy"));
        QCOMPARE(f.store.make_tooltip_html(f.dir, "Trips"),
                 "<p><b>Trips</b></p><p>" + date + "</p><p>[Tag]</p><p>&#9733;</p>");
        // A name that is neither on disk nor stored gives a null string, so no tooltip with empty
        // parts is built.
        QVERIFY(f.store.make_tooltip_html(f.dir, "missing.jpg").isNull());
    }
};

// As the class with Q_OBJECT is declared in a .cpp file, the moc output must be included after it.
VEMLARIX_TEST_MAIN(TestLjiManager)
#include "tst_lji_manager.moc"
