/*
 * Exercises the reading and saving of a folder's information file when that file is a link, a
 * fifo, a folder, unreadable or damaged, and the handling of markup that names picture files. A
 * Fixture holds a picture folder, a store and lists of what the store reported through its
 * callbacks. Most tests prepare the file, open and leave the folder once, then compare the bytes
 * on disk and the reports. Permission tests run the store's work in a child process when started
 * as root, so only a yes or no comes back from it.
 */
#include "testsupport.h"

#include "platform/savefile.h"
#include "store/browsingcontext.h"
#include "store/lji_manager.h"
#include "store/ljifile.h"
#include "store/ljiquarantine.h"
#include "store/richtext.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Used as both the user and the group id of the child process.
constexpr uid_t NobodyId = 65534;

QByteArray fileBytes(const QString &path)
{
    // A file that cannot be opened gives an empty array, the same as an empty file.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

JpgInfo rated(const QString &name, int rating)
{
    // Besides the name, the rating is the only field set here. A rating other than 0 counts as the
    // user's own data, which decides whether a failed save is reported.
    JpgInfo e = JpgInfo::newEntry(name, false);
    e.rating = qint8(rating);
    return e;
}

// Runs `body` without the rights of root, so that permissions hold: in a child process that
// drops to nobody when the test runs as root, else right here. The result is body's.
bool asUnprivileged(const std::function<bool()> &body)
{
    // Without root, permission bits already apply to this process, so no child is needed and
    // body's changes to the caller's objects stay visible.
    if (geteuid() != 0)
        return body();
    // The child works on a copy of the memory. Whatever body changes in captured objects is lost
    // when it exits, so body has to fold everything it checks into its result; only files on disk
    // are shared.
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // The group has to be dropped first, because after setuid() the process no longer has the
        // right to change it.
        if (setgid(NobodyId) != 0 || setuid(NobodyId) != 0)
            _exit(2);
        // _exit() runs no destructors or exit handlers. With a normal exit the child could clean
        // up things that the parent still uses, such as the temporary folder.
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    // A failed check (1), a failed change of user (2) and a child ended by a signal all give
    // false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QString kindOf(const QString &path)
{
    struct stat st;
    // lstat() describes a link itself, where stat() would follow it and report the target. Any
    // failure counts as "missing", not only a file that is not there.
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("missing");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("link");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("fifo");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("folder");
    return S_ISREG(st.st_mode) ? QStringLiteral("file") : QStringLiteral("other");
}

} // namespace

struct Fixture
{
    // The order of the members matters: the folder path is built from the temporary directory, the
    // store takes the context's address, and the written_dirs reference is bound to the store.
    QTemporaryDir tmp;
    QString dir = tmp.path() + "/pictures";
    BrowsingContext browsing;
    Lji_manager store{&browsing};
    // Has to refer to the store's own list, since tests read it after saves made later.
    const QStringList &written_dirs = store.written_dirs();
    QStringList kept;   // folder and copy of every damaged file reported
    QStringList failed; // folders reported as not saved

    Fixture()
    {
        QDir().mkpath(dir);
        browsing.setNameFilters({"*.jpg"});
        // The backup folder is only named, not created. The store has to make it when it first
        // keeps a copy.
        store.damaged_backup_dir = tmp.path() + "/data/backupLji";
        // One report adds two strings, so a size of 2 means one report.
        store.damaged_file_kept = [this](const QString &d, const QString &copy) { kept << d << copy; };
        store.save_failed = [this](const QString &d, const QString &) { failed << d; };
    }
    QString lji() const { return dir + "/.showInfo.lji"; }
    QString path(const QString &name) const { return dir + "/" + name; }
    // Opening the folder, then leaving it: a saving scan and a save of what it gave.
    QList<JpgInfo> openAndLeave()
    {
        QString last;
        QList<JpgInfo> list = store.scan_list_jpginfo(dir, last, true);
        // Saving takes a list it may change, so it gets a copy and the caller receives exactly
        // what the scan gave.
        QList<JpgInfo> copy = list;
        store.save_list_jpginfo(dir, copy, false, last);
        return list;
    }
};

class TestHostileFiles : public QObject
{
    Q_OBJECT

private slots:
    // An information file that is no regular file is neither read nor replaced.
    void specialInformationFilesAreLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link to a file in another folder") << "link";
        QTest::newRow("link to /dev/urandom") << "urandom";
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("folder") << "folder";
    }

    void specialInformationFilesAreLeftAlone()
    {
        QFETCH(QString, kind);
        Fixture f;
        // With a picture in the folder the scan has an entry to return even though its information
        // file is left alone.
        QVERIFY(writeBytes(f.path("a.jpg"), "x"));
        const QString outside = f.tmp.path() + "/elsewhere.lji";
        // The outside file rates the same picture 5. A rating of 0 after the scan therefore proves
        // that the link was not followed.
        const QByteArray outsideBytes = ljifile::serialize({rated("a.jpg", 5)}, "a.jpg");
        QVERIFY(writeBytes(outside, outsideBytes));
        if (kind == "link")
            QVERIFY(QFile::link(outside, f.lji()));
        else if (kind == "urandom")
            QVERIFY(QFile::link("/dev/urandom", f.lji()));
        else if (kind == "fifo")
            QCOMPARE(mkfifo(QFile::encodeName(f.lji()).constData(), 0600), 0);
        else
            QVERIFY(QDir(f.dir).mkdir(".showInfo.lji"));
        // Taken before the store runs, so the comparison further down notices a link or fifo
        // replaced by a regular file.
        const QString kindBefore = kindOf(f.lji());

        // Opening a fifo for reading can wait for a writer, and /dev/urandom has no end. The kind
        // of file must therefore be checked before its content is read, or this call could hang.
        const QList<JpgInfo> list = f.openAndLeave();
        const int a = Lji_manager::find_jpginfo_index(list, "a.jpg");
        QVERIFY(a >= 0);
        QCOMPARE(list.at(a).rating, qint8(0)); // nothing read through the link
        QList<JpgInfo> stored;
        QVERIFY(!ljifile::readFile(f.lji(), &stored, nullptr));
        // The list now carries a rating, so the refused save loses something of the user's. The
        // earlier save in openAndLeave() had none and must not add a report of its own.
        QList<JpgInfo> edited = {rated("a.jpg", 3)};
        QVERIFY(!f.store.save_list_jpginfo(f.dir, edited, false, "a.jpg"));

        QCOMPARE(kindOf(f.lji()), kindBefore);
        QCOMPARE(fileBytes(outside), outsideBytes);
        // Only a folder whose file was really written may appear in this list.
        QVERIFY(f.written_dirs.isEmpty());
        // The rating could not be kept, and the user hears of it once.
        QCOMPARE(f.failed, QStringList{f.dir});
    }

    void thumbnailsAreNotWrittenThroughLinks()
    {
        QTemporaryDir tmp;
        const QString target = tmp.path() + "/victim";
        QVERIFY(writeBytes(target, "keep me"));
        const QString planted = tmp.path() + "/planted.png";
        QVERIFY(QFile::link(target, planted));
        QVERIFY(!platform::isPlainTarget(planted));
        // The callback would succeed, so false can come only from the link being refused. The
        // unchanged target below confirms that nothing went through it.
        QVERIFY(!platform::saveRegularFile(planted, [](QIODevice &d) { return d.write("png") == 3; }));
        QCOMPARE(fileBytes(target), QByteArray("keep me"));
        const QString plain = tmp.path() + "/plain.png";
        // The same callback works on a path that does not exist yet, which shows that the refusal
        // above was about the link.
        QVERIFY(platform::saveRegularFile(plain, [](QIODevice &d) { return d.write("png") == 3; }));
        QCOMPARE(fileBytes(plain), QByteArray("png"));
    }

    // A folder that cannot be listed keeps its information file through the scan and every save.
    void unlistableFolderKeepsItsFile()
    {
        Fixture f;
        QVERIFY(ljifile::writeFile(f.lji(), {rated("a.jpg", 5)}, "a.jpg"));
        QVERIFY(writeBytes(f.path("a.jpg"), "x"));
        const QByteArray before = fileBytes(f.lji());
        // Others may enter and write, not list.
        QCOMPARE(chmod(QFile::encodeName(f.tmp.path()).constData(), 0755), 0);
        // Mode 0333 allows entering and writing but not listing. The information file can still be
        // reached by name, so a store that took the failed listing for an empty folder could
        // overwrite or remove it. The parent directory is opened to 0755 because the unprivileged
        // user must pass through it.
        QCOMPARE(chmod(QFile::encodeName(f.dir).constData(), 0333), 0);
        const bool ok = asUnprivileged([&f] {
            const QList<JpgInfo> list = f.openAndLeave();
            QList<JpgInfo> empty;
            const bool refused = !f.store.save_list_jpginfo(f.dir, empty, false, "");
            // The returned list is not checked. Whether this call changed the file shows in the
            // byte comparison after the child has ended.
            QList<JpgInfo> put = f.store.put_jpginfo(f.dir, rated("b.jpg", 1));
            return list.isEmpty() && refused && QFile::exists(f.lji());
        });
        // The rights are given back before the result is checked, because a failing QVERIFY
        // returns at once and the folder could then not be read or cleaned up.
        QCOMPARE(chmod(QFile::encodeName(f.dir).constData(), 0700), 0);
        QVERIFY(ok);
        QCOMPARE(fileBytes(f.lji()), before);

        // Listed again, the folder is saved as usual.
        QCOMPARE(f.openAndLeave().at(0).rating, qint8(5));
        // The same file that was protected before is now read and saved, so the refusal must not
        // stick to the folder.
        QVERIFY(f.written_dirs.contains(f.dir));
    }

    // Only a file that does not exist is created fresh.
    void unreadableFileIsNotReplaced()
    {
        Fixture f;
        QVERIFY(writeBytes(f.path("a.jpg"), "x"));
        QVERIFY(ljifile::writeFile(f.lji(), {rated("a.jpg", 4)}, "a.jpg"));
        const QByteArray before = fileBytes(f.lji());
        QCOMPARE(chmod(QFile::encodeName(f.tmp.path()).constData(), 0755), 0);
        // The folder is writable for everyone, so a file in it could be replaced. Only the file's
        // own mode, 0200, prevents reading; keeping it is thus the store's decision and not an
        // effect of the folder's rights.
        QCOMPARE(chmod(QFile::encodeName(f.dir).constData(), 0777), 0);
        QCOMPARE(chmod(QFile::encodeName(f.path("a.jpg")).constData(), 0644), 0);
        QCOMPARE(chmod(QFile::encodeName(f.lji()).constData(), 0200), 0);
        const bool ok = asUnprivileged([&f] {
            QList<JpgInfo> stored;
            // Untouchable must be reported, not a missing or damaged file, since those two may
            // lead to a new file being written.
            if (ljifile::readFileState(f.lji(), &stored, nullptr) != ljifile::FileState::Untouchable)
                return false;
            const QList<JpgInfo> list = f.openAndLeave();
            QList<JpgInfo> edited = {rated("a.jpg", 2)};
            const bool refused = !f.store.save_list_jpginfo(f.dir, edited, false, "a.jpg");
            // The picture is still listed although its stored data cannot be read. The failure
            // report is checked here because the parent's copy of the fixture would not show it.
            return list.size() == 1 && refused && f.failed == QStringList{f.dir};
        });
        QCOMPARE(chmod(QFile::encodeName(f.dir).constData(), 0700), 0);
        QVERIFY(ok);
        QCOMPARE(fileBytes(f.lji()), before);
        QCOMPARE(kindOf(f.lji()), QStringLiteral("file"));
    }

    // A damaged file is copied aside, once, before the next save replaces it.
    void damagedFileIsKeptBeforeItIsReplaced_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray whole = ljifile::serialize({rated("a.jpg", 5), rated("b.jpg", 3)}, "a.jpg");
        QByteArray flippedLength = whole;
        // Changes the highest byte of a big-endian length, so the name claims to be around two
        // billion bytes long.
        flippedLength[4] = char(0x7f); // the first name's length
        QByteArray flippedCount = whole;
        // Index 3 is the lowest byte of the record count, which turns 2 into 9 while only two
        // records follow.
        flippedCount[3] = char(9);
        QTest::newRow("record cut short") << whole.left(whole.size() - 30);
        QTest::newRow("flipped length") << flippedLength;
        QTest::newRow("count beyond the records") << flippedCount;
    }

    void damagedFileIsKeptBeforeItIsReplaced()
    {
        QFETCH(QByteArray, bytes);
        Fixture f;
        QVERIFY(writeBytes(f.path("a.jpg"), "x"));
        QVERIFY(writeBytes(f.path("b.jpg"), "x"));
        QVERIFY(writeBytes(f.lji(), bytes));
        // Makes sure each row really counts as damaged before the store sees it. Both output
        // pointers may be null when only the state is wanted.
        QCOMPARE(ljifile::readFileState(f.lji(), nullptr, nullptr), ljifile::FileState::Damaged);

        f.openAndLeave();
        // The scan and the save together must give one report: the folder and the path of its
        // copy.
        QCOMPARE(f.kept.size(), 2);
        QCOMPARE(f.kept.at(0), f.dir);
        const QString copy = f.kept.at(1);
        QCOMPARE(QFileInfo(copy).absolutePath(), f.tmp.path() + "/data/backupLji");
        QVERIFY(QFileInfo(copy).fileName().startsWith(".damaged_"));
        // The copy's name contains the folder path without its leading slash. Underscores are
        // doubled before slashes become underscores; in the other order the separators would be
        // doubled too.
        QVERIFY(QFileInfo(copy).fileName().contains(f.dir.mid(1).replace('_', "__").replace('/', '_')));
        // The copy must hold the damaged bytes exactly as they were, not what could be recovered
        // from them.
        QCOMPARE(fileBytes(copy), bytes);
        // Replaced by what could be read, as before.
        QCOMPARE(ljifile::readFileState(f.lji(), nullptr, nullptr), ljifile::FileState::Read);
        QVERIFY(f.failed.isEmpty());
    }

    void damagedFileStaysWhenNoCopyCanBeKept()
    {
        Fixture f;
        QVERIFY(writeBytes(f.path("a.jpg"), "x"));
        const QByteArray whole = ljifile::serialize({rated("a.jpg", 5)}, "a.jpg");
        const QByteArray damaged = whole.left(whole.size() - 9);
        QVERIFY(writeBytes(f.lji(), damaged));
        // A file where the backup folder should be: nothing can be created below it, even by root.
        QVERIFY(writeBytes(f.tmp.path() + "/data", "file"));
        f.openAndLeave();
        QList<JpgInfo> edited = {rated("a.jpg", 1)};
        // Without a copy the damaged file must not be replaced, even when the save carries a new
        // rating. The loss of that rating is reported instead.
        QVERIFY(!f.store.save_list_jpginfo(f.dir, edited, false, "a.jpg"));
        QCOMPARE(fileBytes(f.lji()), damaged);
        QVERIFY(f.kept.isEmpty());
        QCOMPARE(f.failed, QStringList{f.dir});
    }

    void sameDamagedFileIsToldOnce()
    {
        Fixture f;
        f.store.damaged_backup_dir = f.tmp.path() + "/data/backupLji";
        QVERIFY(writeBytes(f.path("a.jpg"), "x"));
        const QByteArray whole = ljifile::serialize({rated("a.jpg", 5)}, "a.jpg");
        const QByteArray damaged = whole.left(whole.size() - 9);
        // Saving off, the file stays damaged and is read many times.
        bool saving = false;
        // The switch is read through a reference at each call, so changing the variable below
        // takes effect without setting the callback again.
        f.store.saveShowInfo_on = [&saving] { return saving; };
        QVERIFY(writeBytes(f.lji(), damaged));
        f.openAndLeave();
        // While saving is off nothing is going to replace the file, so no copy is made and nothing
        // is reported.
        QVERIFY(f.kept.isEmpty());
        saving = true;
        f.openAndLeave();
        // The pass before copied the damaged file and replaced it. Putting the same bytes back
        // checks that identical damage in the same folder gives neither a second report nor a
        // second copy.
        QVERIFY(writeBytes(f.lji(), damaged));
        f.openAndLeave();
        QCOMPARE(f.kept.size(), 2);
        // The copies' names start with a dot, so they are listed only with the Hidden flag.
        QCOMPARE(QDir(f.store.damaged_backup_dir).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void copyNamesAreUnique()
    {
        QTemporaryDir tmp;
        // A fixed time makes the name predictable and lets the two copies below collide on
        // purpose.
        const QDateTime when(QDate(2024, 1, 5), QTime(10, 15, 30, 123));
        QCOMPARE(ljiquarantine::copyName("/home/ann/my_trip", when),
                 QStringLiteral(".damaged_home_ann_my__trip_20240105-101530-123.lji"));
        const QString first = ljiquarantine::keepCopy(tmp.path(), "/p", "one", when);
        // Folder and time are the same as for the first copy, so both would get the same name. The
        // second must be given another one instead of overwriting the first.
        const QString second = ljiquarantine::keepCopy(tmp.path(), "/p", "two", when);
        QVERIFY(!first.isEmpty() && !second.isEmpty() && first != second);
        QCOMPARE(fileBytes(first), QByteArray("one"));
        QCOMPARE(fileBytes(second), QByteArray("two"));
    }

    void failedSaveOfUserDataIsToldOncePerFolder_data()
    {
        QTest::addColumn<int>("rating");
        QTest::addColumn<bool>("told");
        QTest::newRow("rating") << 2 << true;
        QTest::newRow("nothing of the user's") << 0 << false;
    }

    void failedSaveOfUserDataIsToldOncePerFolder()
    {
        QFETCH(int, rating);
        QFETCH(bool, told);
        Fixture f;
        // Nothing can be written beside a file's name taken by a folder.
        QVERIFY(QDir(f.dir).mkdir(".showInfo.lji"));
        // Every attempt has to fail, but the three together may lead to one report at most.
        for (int i = 0; i < 3; ++i) {
            QList<JpgInfo> list = {rated("a.jpg", rating)};
            QVERIFY(!f.store.save_list_jpginfo(f.dir, list, false, "a.jpg"));
        }
        // With rating 0 there is nothing of the user's to lose, so the failed saves stay silent.
        QCOMPARE(f.failed, told ? QStringList{f.dir} : QStringList());
    }

    // Plain fields reach the tool tip as text; nothing in them can name a file to load.
    void tooltipEscapesPlainFields()
    {
        Fixture f;
        const QString name = "<b>a.jpg";
        QVERIFY(writeBytes(f.path(name), "x"));
        JpgInfo e = JpgInfo::newEntry(name, false);
        Tiption t;
        t.caption = "<img src=\"/dev/zero\">";
        // This field is rich text, unlike the caption and the link. It is reduced to plain text,
        // where the picture turns into the object replacement character U+FFFC, which the expected
        // tool tip shows after "detail".
        t.textt = "<p>detail<img src=\"/dev/zero\"></p>";
        t.link = "http://x.test/<img src=\"/dev/zero\">";
        e.list_tiption = {t};
        // The entry goes through the information file, so the tool tip is built from stored data
        // as in normal use.
        QVERIFY(ljifile::writeFile(f.lji(), {e}, name));
        const QString tip = f.store.make_tooltip_html(f.dir, name);
        // A file name may contain "<", so it is escaped like any other field: "<b>a.jpg" must
        // appear as &lt;b&gt;a.jpg.
        QVERIFY2(tip.startsWith("<p><b>&lt;b&gt;a.jpg</b></p>"), qPrintable(tip));
        QVERIFY2(tip.endsWith(" <p>&lt;img src=&quot;/dev/zero&quot;&gt; (detail\uFFFC : "
                              "http://x.test/&lt;img src=&quot;/dev/zero&quot;&gt;)</p> "),
                 qPrintable(tip));
        QVERIFY(!tip.contains("<img"));
    }

    void richTextLosesOutsidePictures_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("changed");
        // FILE is replaced by the path of a real picture when the test runs. The rows cover the
        // different ways in which markup can name a picture: img in both quote styles, and the
        // background of a table or the body.
        QTest::newRow("picture") << "<p>look <img src=\"FILE\"> here</p>" << true;
        QTest::newRow("picture, single quotes") << "<img src='FILE' width=10>" << true;
        QTest::newRow("table background") << "<table background=\"FILE\"><tr><td>x</td></tr></table>" << true;
        QTest::newRow("body background") << "<body background=\"FILE\">x</body>" << true;
        // Text without pictures must come back exactly as it was, character for character.
        QTest::newRow("plain rich text") << "<p><b>bold</b> and <i>italic</i></p>" << false;
        QTest::newRow("no markup") << "just text" << false;
    }

    void richTextLosesOutsidePictures()
    {
        QFETCH(QString, html);
        QFETCH(bool, changed);
        QTemporaryDir tmp;
        const QString file = tmp.path() + "/big.png";
        // The picture really exists and can be read, so an empty resource below cannot be
        // explained by a missing file.
        QVERIFY(QImage(64, 64, QImage::Format_RGB32).save(file));
        html.replace("FILE", file);
        const QString safe = richtext::withoutResources(html);
        QCOMPARE(safe != html, changed);
        QVERIFY(!safe.contains(file));
        // Checked as well as the full path, so that no relative reference to the picture is left
        // either.
        QVERIFY(!safe.contains("big.png"));
        // Its text survives.
        if (html.contains("here"))
            QVERIFY(richtext::plainText(safe).contains("here"));
        // The document itself never loads the file.
        richtext::NoResourceDocument doc;
        // The document gets the original markup, not the cleaned one, so it has to refuse the file
        // by itself. The two lookups cover a bare path and a file: address.
        doc.setHtml(html);
        QVERIFY(doc.resource(QTextDocument::ImageResource, QUrl(file)).isNull());
        QVERIFY(doc.resource(QTextDocument::ImageResource, QUrl::fromLocalFile(file)).isNull());
    }

    void smallEmbeddedPicturesStay()
    {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(QImage(4, 4, QImage::Format_RGB32).save(&buffer, "PNG"));
        // The picture travels inside the address itself, so showing it needs no file or network
        // access.
        const QString url = "data:image/png;base64," + QString::fromLatin1(png.toBase64());
        const QString html = "<p>x<img src=\"" + url + "\"></p>";
        // Embedded pictures are not outside resources, and the markup must stay exactly the same.
        QCOMPARE(richtext::withoutResources(html), html);
        richtext::NoResourceDocument doc;
        // A decoded size of 4 by 4 shows that the document really loads the embedded picture
        // rather than just keeping its tag.
        QCOMPARE(doc.resource(QTextDocument::ImageResource, QUrl(url)).value<QImage>().size(), QSize(4, 4));
    }
};

VEMLARIX_TEST_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
