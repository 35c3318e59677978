/*
 * Checks how backups of a folder's picture information are named, stored, pruned, restored and
 * removed, using real files in a temporary folder. Records made by picture() are written to a
 * folder's information file, backup_folder copies them into a file under backupDir(), and
 * find_jpgInfoObj_list reads them back for comparison. Tests of the window call setupUi, then
 * refresh_table, then select rows, and queue their dialog replies in ModalAnswers before calling a
 * click handler. Tests that touch the disk build their own Fixture, so no backups or records carry
 * over from one to the next.
 */
#include "testsupport.h"

#include "modalanswers.h"
#include "store/backuplji.h"
#include "store/browsingcontext.h"
#include "store/lji_manager.h"
#include "store/ljifile.h"
#include "store/thumbnailname.h"

#include <QDataStream>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

// Creates the file with a single byte, or cuts an existing one down to it, since WriteOnly
// truncates. The result is false if either the open or the write fails.
bool touch(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

// A file that cannot be opened gives the same empty array as an empty file, so a comparison with
// non-empty bytes fails in both cases.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole file; a short write counts as failure, so a test does not go on with a partly
// written backup.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Builds a record whose fields differ from one call to the next through rating and caption. With
// "Hello" the caption is Hello, the text is Hello in bold and the link ends in Hello; an empty
// caption leaves list_tiption as newEntry made it, which covers records without one.
JpgInfo picture(const QString &name, int rating, const QString &caption)
{
    JpgInfo e = JpgInfo::newEntry(name, false);
    e.rating = qint8(rating);
    e.categories = {0, 3};
    if (!caption.isEmpty()) {
        Tiption t;
        t.caption = caption;
        t.textt = QStringLiteral("<b>%1</b>").arg(caption);
        t.link = QStringLiteral("https://example.org/") + caption;
        t.pos = QPoint(12, 34);
        t.color = QColor(10, 20, 30);
        t.alpha = 200;
        t.reserved16 = 7;
        e.list_tiption = {t};
    }
    return e;
}

// Turns a list into bytes so that two lists can be compared in one step, over everything their
// stream operator writes. The comparison holds because both sides go through here with the same
// stream version.
QByteArray bytesOf(const QList<JpgInfo> &list)
{
    QByteArray b;
    QDataStream out(&b, QIODevice::WriteOnly);
    out.setVersion(17);
    out << list;
    return b;
}

} // namespace

// The browsing context and the store around a data folder and a picture folder.
struct Fixture
{
    // Members are built in this order and destroyed in reverse. The paths need tmp, list_jpginfo
    // and store need browsing, and backups needs data, store and browsing, so moving one above
    // what it uses would read an object not yet built. The temporary folder goes last, after its
    // users are gone.
    QTemporaryDir tmp;
    QString data = tmp.filePath("data");
    QString pics = tmp.filePath("pics");
    QString thumbs = tmp.filePath("thumbs");
    BrowsingContext browsing;
    // A reference to the context's own list, not a copy: assigning to it changes what browsing
    // holds, and a restore that replaces the records is visible through it.
    QList<JpgInfo> &list_jpginfo = *browsing.records();
    Lji_manager store{&browsing};
    BackupLji backups{data, &store, &browsing};
    // Counts emissions from its construction on, so it has to follow backups, the object it
    // listens to.
    QSignalSpy reloads{&backups, &BackupLji::reload_viewers_signal};

    // The two pictures are one-byte files: their names match the filters, but they hold no image
    // data.
    Fixture()
    {
        QDir().mkpath(data);
        QDir().mkpath(pics);
        QDir().mkpath(thumbs);
        touch(pics + "/a.jpg");
        touch(pics + "/b.png");
        browsing.setNameFilters({"*.jpg", "*.png"});
        browsing.setThumbFolder(thumbs);
    }

    QString lji(const QString &dir) const { return dir + "/.showInfo.lji"; }
    // The last-selected name defaults to b.png, so a test that passes a.jpg can tell which write a
    // name found later came from.
    bool writeInfo(const QString &dir, const QList<JpgInfo> &list, const QString &last = "b.png")
    {
        return ljifile::writeFile(lji(dir), list, last);
    }
    // The result of readFile is not looked at; a caller gets whatever records were put in the
    // list, and passes last only if it wants the last-selected name too.
    QList<JpgInfo> info(const QString &dir, QString *last = nullptr) const
    {
        QList<JpgInfo> list;
        ljifile::readFile(lji(dir), &list, last);
        return list;
    }
    // Selects the table rows of the given folder and date text.
    int select(const QString &dir, const QString &date = QString())
    {
        // Starts from nothing selected, so that the rows chosen afterwards are just the matches of
        // this call.
        backups.treeView->clearSelection();
        int n = 0;
        for (int r = 0; r < backups.proxyModel->rowCount(); ++r) {
            const QModelIndex i = backups.proxyModel->index(r, 0);
            // Column 1 holds a date-time, so it is formatted back to text before comparing. A date
            // that did not parse gives empty text here and cannot be matched by its stored text.
            const QString rowDate =
                backups.proxyModel->index(r, 1).data().toDateTime().toString(JpgInfoObj::DateFormat);
            // A null date means any date; an empty but non-null one would match just the rows
            // whose date is invalid.
            if (i.data().toString() == dir && (date.isNull() || rowDate == date)) {
                // Select adds to the selection, so earlier matches stay, and Rows extends it over
                // the columns of the row.
                backups.treeView->selectionModel()->select(i, QItemSelectionModel::Select |
                                                                  QItemSelectionModel::Rows);
                ++n;
            }
        }
        // Callers compare the count with what they expect, which catches a missing row as well as
        // an unwanted extra match.
        return n;
    }
};

// Qt Test runs the private slots as tests, in order of declaration; a slot ending in _data
// supplies the rows for the slot of the same name without that ending.
class TestBackupLji : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the first test. Otherwise, closing the last open window could ask the
    // application to quit while tests remain.
    void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }

    void fileNames_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        // Colon and slash each become one underscore and an underscore becomes two: C:/ turns into
        // C__ and my_trip into my__trip. Different folders can still share a name, as a/b and a:b
        // both give a_b.
        QTest::newRow("windows path") << "C:/Photos/my_trip"
                                      << "C__Photos_my__trip";
        QTest::newRow("unix path") << "/home/u/a_b"
                                   << "_home_u_a__b";
        QTest::newRow("underscores doubled") << "__"
                                             << "____";
        QTest::newRow("slash") << "a/b"
                               << "a_b";
        QTest::newRow("colon") << "a:b"
                               << "a_b";
        QTest::newRow("star") << "a*b"
                              << "a_b";
        QTest::newRow("question mark") << "a?b"
                                       << "a_b";
        QTest::newRow("less than") << "a<b"
                                   << "a_b";
        QTest::newRow("greater than") << "a>b"
                                      << "a_b";
        QTest::newRow("bar") << "a|b"
                             << "a_b";
        QTest::newRow("double quote") << "a\"b"
                                      << "a_b";
        // Space, dot, tilde and letters outside ASCII pass through unchanged.
        QTest::newRow("others kept") << "a b.c~é"
                                     << "a b.c~é";
    }

    void fileNames()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QCOMPARE(BackupLji::backup_file_name(folder), name);
    }

    // Pins the file format against bytes put together by hand, so a reader and writer that changed
    // in the same way would still be caught.
    void readsHandBuiltFile()
    {
        Fixture f;
        // count 1; folder "/p"; date "2024-03-05 07:09"; one record a.jpg (51 bytes).
        auto text = [](const QString &s) {
            QByteArray b;
            QDataStream out(&b, QIODevice::WriteOnly);
            // QDataStream writes a string as a 32-bit length in bytes followed by big-endian
            // UTF-16, so "/p" takes 4 + 4 = 8 bytes.
            out << s;
            return b;
        };
        const QByteArray record = QByteArray::fromHex("0000000a0061002e006a00700067000001014059000000000000"
                                                      "00000000000000000000000000000000"
                                                      "000000000000000000");
        // Guards the hand-typed hex: its three pieces give 26 + 16 + 9 = 51 bytes, and a lost
        // digit would otherwise show up as a puzzling read error.
        QCOMPARE(record.size(), 51);
        // An entry is the folder, the date text, a 32-bit record count and then the records. The
        // file puts a 32-bit entry count in front.
        const QByteArray entry =
            text("/p") + text("2024-03-05 07:09") + QByteArray::fromHex("00000001") + record;
        QDir().mkpath(f.backups.backupDir());
        // The name is what backup_file_name gives for "/p". It has to match, because
        // save_jpgInfoObj_list takes no path and the bytes are read back from this one.
        const QString path = f.backups.backupDir() + "/_p";
        QVERIFY(writeAll(path, QByteArray::fromHex("00000001") + entry));
        QList<JpgInfoObj> list = f.backups.read_jpgInfoObj_list(path);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().dirPath, QStringLiteral("/p"));
        QCOMPARE(list.first().dateText, QStringLiteral("2024-03-05 07:09"));
        QCOMPARE(list.first().list_jpginfo.size(), 1);
        QCOMPARE(list.first().list_jpginfo.first().filename, QStringLiteral("a.jpg"));
        QCOMPARE(list.first().list_jpginfo.first().zoom, 100.0f);

        // Our own writer gives the same bytes back.
        QVERIFY(f.backups.save_jpgInfoObj_list(list));
        QCOMPARE(readAll(path), QByteArray::fromHex("00000001") + entry);

        // A huge count reads as the entries present; a cut entry is dropped, not half-offered.
        QVERIFY(writeAll(path, QByteArray::fromHex("ffffffff") + entry + entry.left(entry.size() - 5)));
        list = f.backups.read_jpgInfoObj_list(path);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().list_jpginfo.size(), 1);
        // A missing file reads as an empty list.
        QVERIFY(f.backups.read_jpgInfoObj_list(f.backups.backupDir() + "/missing").isEmpty());
    }

    void backupsAccumulateAndArePruned()
    {
        Fixture f;
        // Nothing to keep: no information file.
        QVERIFY(f.backups.backup_folder(f.pics));
        // Having nothing to back up counts as success, and not even the backup folder is created.
        QVERIFY(!QFileInfo::exists(f.backups.backupDir()));

        QVERIFY(f.writeInfo(f.pics, {picture("a.jpg", 1, "one")}));
        QVERIFY(f.backups.backup_folder(f.pics));
        const QString file = f.backups.backupDir() + "/" + BackupLji::backup_file_name(f.pics);
        QVERIFY(QFileInfo(file).isFile());
        QCOMPARE(f.backups.find_jpgInfoObj_list(f.pics).size(), 1);
        // Unchanged since the newest backup: nothing new.
        QVERIFY(f.backups.backup_folder(f.pics));
        QCOMPARE(f.backups.find_jpgInfoObj_list(f.pics).size(), 1);
        // A change within the same minute is a second entry, the first one kept.
        QVERIFY(f.writeInfo(f.pics, {picture("a.jpg", 2, "two")}));
        QVERIFY(f.backups.backup_folder(f.pics));
        QList<JpgInfoObj> list = f.backups.find_jpgInfoObj_list(f.pics);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).list_jpginfo.first().rating, qint8(1));
        QCOMPARE(list.at(1).list_jpginfo.first().rating, qint8(2));
        // The date stays in the plain format although both entries may fall in the same minute, so
        // nothing may treat folder and date as a unique key.
        QVERIFY(QDateTime::fromString(list.at(1).dateText, JpgInfoObj::DateFormat).isValid());

        // The caption changes on each pass, since unchanged data would add no entry. With the two
        // entries already there this makes MaxBackupsPerFolder + 5 in all, so five must be
        // dropped.
        for (int i = 0; i < BackupLji::MaxBackupsPerFolder + 3; ++i) {
            QVERIFY(f.writeInfo(f.pics, {picture("a.jpg", 3, QString::number(i))}));
            QVERIFY(f.backups.backup_folder(f.pics));
        }
        list = f.backups.find_jpgInfoObj_list(f.pics);
        QCOMPARE(list.size(), BackupLji::MaxBackupsPerFolder);
        // The last pass has i equal to MaxBackupsPerFolder + 2, so this caption shows that the
        // newest entry survived pruning and still comes last.
        QCOMPARE(list.last().list_jpginfo.first().list_tiption.first().caption,
                 QString::number(BackupLji::MaxBackupsPerFolder + 2));
        // All backups of one folder share a single file.
        QCOMPARE(QDir(f.backups.backupDir()).entryList(QDir::Files).size(), 1);
    }

    void foldersSharingAFileNameKeepTheirOwn()
    {
        Fixture f;
        // "x_/y" and "x/_y" both give the name ..x___y.
        const QString one = f.tmp.filePath("x_/y");
        const QString two = f.tmp.filePath("x/_y");
        QVERIFY(QDir().mkpath(one) && QDir().mkpath(two));
        QCOMPARE(BackupLji::backup_file_name(one), BackupLji::backup_file_name(two));
        QVERIFY(f.writeInfo(one, {picture("a.jpg", 1, "one")}));
        QVERIFY(f.writeInfo(two, {picture("a.jpg", 5, "two")}));
        QVERIFY(f.backups.backup_folder(one));
        QVERIFY(f.backups.backup_folder(two));
        // The second folder gets a file of its own instead of joining or replacing the first.
        // Lookup therefore has to go by the folder stored in the entries, as the name alone cannot
        // tell the two apart.
        QCOMPARE(QDir(f.backups.backupDir()).entryList(QDir::Files).size(), 2);
        QCOMPARE(f.backups.find_jpgInfoObj_list(one).first().list_jpginfo.first().rating, qint8(1));
        QCOMPARE(f.backups.find_jpgInfoObj_list(two).first().list_jpginfo.first().rating, qint8(5));
        QCOMPARE(f.backups.find_jpgInfoObj_list(two).first().dirPath, two);
    }

    void storeBacksUpBeforeItsFirstWrite()
    {
        Fixture f;
        // The hook holds a reference to the fixture, which is sound because the store that keeps
        // it is a member of that fixture. Its return value is void, so a failed backup is not
        // reported through it.
        f.store.before_first_write = [&f](const QString &dir) { f.backups.backup_folder(dir); };
        QVERIFY(f.writeInfo(f.pics, {picture("a.jpg", 4, "kept")}));
        QString last;
        // No test code calls backup_folder directly here: the scan alone sets off the hook.
        f.store.scan_list_jpginfo(f.pics, last, true);
        QList<JpgInfoObj> list = f.backups.find_jpgInfoObj_list(f.pics);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().list_jpginfo.first().list_tiption.first().caption, QStringLiteral("kept"));
        // Later writes in the same run make no backups.
        QList<JpgInfo> changed = f.info(f.pics);
        changed[0].rating = 1;
        QVERIFY(f.store.save_list_jpginfo(f.pics, changed, false, "a.jpg"));
        QCOMPARE(f.backups.find_jpgInfoObj_list(f.pics).size(), 1);
    }

    void restoreRoundTrip_data()
    {
        QTest::addColumn<bool>("current");
        // When true, the restored folder is the one the browsing context shows, so the records in
        // memory must change with the file; when false they must stay as they are.
        QTest::newRow("folder on show") << true;
        QTest::newRow("another folder") << false;
    }

    void restoreRoundTrip()
    {
        QFETCH(bool, current);
        Fixture f;
        const QList<JpgInfo> original{picture("a.jpg", 4, "Hello"), picture("b.png", 2, QString())};
        QVERIFY(f.writeInfo(f.pics, original));
        QVERIFY(f.backups.backup_folder(f.pics));
        const QString date = f.backups.find_jpgInfoObj_list(f.pics).first().dateText;

        // Newer data: other ratings and captions, a last-selected name, thumbnails.
        QList<JpgInfo> newer{picture("a.jpg", 1, "Newer"), picture("b.png", 0, QString())};
        // The original was written with b.png as last-selected name, this one with a.jpg, so the
        // name found after the restore tells which file it came from.
        QVERIFY(f.writeInfo(f.pics, newer, "a.jpg"));
        for (const char *name : {"a.jpg", "b.png"})
            QVERIFY(touch(thumbnailFilePath(f.thumbs, f.pics, name)));
        // Same picture name but another folder, so its thumbnail must outlive the restore.
        const QString otherThumb = thumbnailFilePath(f.thumbs, f.tmp.path(), "a.jpg");
        QVERIFY(touch(otherThumb));
        f.browsing.setFolder(current ? f.pics : f.tmp.filePath("elsewhere"));
        // A marker record: restoring the folder on show has to replace it, restoring another
        // folder has to leave it.
        f.list_jpginfo = {JpgInfo::newEntry("stale.jpg", false)};

        f.backups.setupUi();
        f.backups.refresh_table();
        QCOMPARE(f.select(f.pics, date), 1);
        QVERIFY(f.backups.pushButton_restore->isEnabled());
        {
            // Answering No comes first and must leave the newer rating of 1 in the file. The inner
            // scope ends these answers before the next set is made.
            ModalAnswers answers({ModalAnswers::button(QMessageBox::No)});
            f.backups.restoreClicked();
            QCOMPARE(answers.titles, QStringList{"Restore Backup"});
            QCOMPARE(f.info(f.pics).first().rating, qint8(1));
        }
        ModalAnswers answers({ModalAnswers::button(QMessageBox::Yes)});
        f.backups.restoreClicked();
        QCOMPARE(answers.texts,
                 QStringList{"Are you sure you want to restore the selected folder's ShowInfo to "
                             "the selected date?"});

        QString last;
        const QList<JpgInfo> restored = f.info(f.pics, &last);
        // The records come back whole, byte for byte, yet the last-selected name stays that of the
        // newer file, as an entry holds just folder, date and records.
        QCOMPARE(bytesOf(restored), bytesOf(original));
        QCOMPARE(last, QStringLiteral("a.jpg"));
        QCOMPARE(restored.first().list_tiption.first().caption, QStringLiteral("Hello"));
        QCOMPARE(restored.first().list_tiption.first().link, QStringLiteral("https://example.org/Hello"));
        QCOMPARE(restored.at(1).rating, qint8(2));
        // Both thumbnails of the restored folder are gone, so none made for the newer data can be
        // shown with the older records.
        for (const char *name : {"a.jpg", "b.png"})
            QVERIFY(!QFileInfo::exists(thumbnailFilePath(f.thumbs, f.pics, name)));
        QVERIFY(QFileInfo::exists(otherThumb));

        // The newer data was kept as a backup first, and shows in the table.
        const QList<JpgInfoObj> list = f.backups.find_jpgInfoObj_list(f.pics);
        QCOMPARE(list.size(), 2);
        QCOMPARE(bytesOf(list.last().list_jpginfo), bytesOf(newer));
        // The test does not call refresh_table again; the restore itself brought the table up to
        // date with the second entry.
        QCOMPARE(f.backups.model->rowCount(), 2);

        if (current) {
            // The viewers are told to reload once, and by then the context's list already holds
            // the restored records.
            QCOMPARE(f.reloads.count(), 1);
            QCOMPARE(bytesOf(f.list_jpginfo), bytesOf(original));
        } else {
            QCOMPARE(f.reloads.count(), 0);
            QCOMPARE(f.list_jpginfo.size(), 1);
            QCOMPARE(f.list_jpginfo.first().filename, QStringLiteral("stale.jpg"));
        }
    }

    void restoreIsRefusedWhenTheNewerDataCannotBeKept()
    {
        Fixture f;
        // The folder's backups sit in a file whose name leaves no room for the temporary file an
        // atomic rewrite needs, so no new backup can be written.
        QVERIFY(QDir().mkpath(f.backups.backupDir()));
        const QString file = f.backups.backupDir() + "/" + QString(250, QLatin1Char('n'));
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out.setVersion(17);
            // The same layout as in the hand-built file: a 32-bit count of entries, then the
            // entries.
            out << quint32(1) << JpgInfoObj{f.pics, "2024-01-01 10:00", {picture("a.jpg", 4, "old")}};
        }
        QVERIFY(writeAll(file, bytes));
        // The file name has nothing to do with the folder, so finding it shows that the search
        // reads the folder from the file's contents.
        QCOMPARE(f.backups.find_backup_file(f.pics), file);
        QVERIFY(f.writeInfo(f.pics, {picture("a.jpg", 1, "newer")}));
        // Confirms the setup: the backup must really fail here, or the refusal below would prove
        // nothing.
        QVERIFY(!f.backups.backup_folder(f.pics));

        f.backups.setupUi();
        f.backups.refresh_table();
        QCOMPARE(f.select(f.pics), 1);
        // Two dialogs are expected in this order, the confirmation and then the failure message,
        // so two answers are queued.
        ModalAnswers answers({ModalAnswers::button(QMessageBox::Yes), ModalAnswers::accept()});
        f.backups.restoreClicked();
        QCOMPARE(answers.titles, (QStringList{"Restore Backup", "Failed"}));
        // A refused restore changes nothing: the information file keeps the newer caption, the
        // backup file keeps its bytes and no reload is signalled.
        QCOMPARE(f.info(f.pics).first().list_tiption.first().caption, QStringLiteral("newer"));
        QCOMPARE(readAll(file), bytes);
        QCOMPARE(f.reloads.count(), 0);
    }

    void removeEntries()
    {
        Fixture f;
        QVERIFY(QDir().mkpath(f.backups.backupDir()));
        const QString date = QStringLiteral("2024-05-06 07:08");
        // The ratings 1 and 2 are what tells these entries apart, as folder and date text are
        // equal.
        QVERIFY(f.backups.save_jpgInfoObj_list(
            {{f.pics, date, {picture("a.jpg", 1, "one")}}, {f.pics, date, {picture("a.jpg", 2, "two")}}}));
        const QString other = f.tmp.filePath("other");
        QVERIFY(f.backups.save_jpgInfoObj_list({{other, "2024-01-01 00:00", {picture("a.jpg", 5, "x")}}}));

        f.backups.setupUi();
        f.backups.refresh_table();
        QCOMPARE(f.backups.model->rowCount(), 3);
        QVERIFY(!f.backups.pushButton_remove->isEnabled());

        // Both backups of pics have the same date text: one row takes only the later entry.
        f.backups.treeView->clearSelection();
        // Done by hand because select() would match both rows by their equal text; the break stops
        // after the first one.
        for (int r = 0; r < f.backups.proxyModel->rowCount(); ++r)
            if (f.backups.proxyModel->index(r, 0).data().toString() == f.pics) {
                f.backups.treeView->selectionModel()->select(f.backups.proxyModel->index(r, 0),
                                                             QItemSelectionModel::Select |
                                                                 QItemSelectionModel::Rows);
                break;
            }
        {
            ModalAnswers answers({ModalAnswers::button(QMessageBox::Yes)});
            f.backups.removeClicked();
            QCOMPARE(answers.titles, QStringList{"Remove Backup Entries"});
        }
        QList<JpgInfoObj> list = f.backups.find_jpgInfoObj_list(f.pics);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().dateText, date);
        QCOMPARE(list.first().list_jpginfo.first().rating, qint8(1));
        QCOMPARE(f.backups.model->rowCount(), 2);
        // The selected row went away with its entry, so both buttons are disabled until another
        // row is chosen.
        QVERIFY(!f.backups.pushButton_remove->isEnabled());
        QVERIFY(!f.backups.pushButton_restore->isEnabled());

        // Removing the only one left deletes the file; the other folder's stays.
        QCOMPARE(f.select(f.pics), 1);
        {
            ModalAnswers answers({ModalAnswers::button(QMessageBox::Yes)});
            f.backups.removeClicked();
        }
        // With no entry left for the folder, the lookup finds no file, where a leftover empty one
        // would have to be skipped on later reads.
        QVERIFY(f.backups.find_backup_file(f.pics).isEmpty());
        QVERIFY(!f.backups.find_backup_file(other).isEmpty());
        QCOMPARE(f.backups.model->rowCount(), 1);
    }

    void removeNonexistent()
    {
        Fixture f;
        const QString gone = f.tmp.filePath("gone");
        const QString becomesFile = f.tmp.filePath("becomes-file");
        for (const QString &dir : {gone, becomesFile, f.pics}) {
            QVERIFY(QDir().mkpath(dir));
            QVERIFY(f.writeInfo(dir, {picture("a.jpg", 3, dir)}));
            QVERIFY(f.backups.backup_folder(dir));
        }
        // The rating differs from the first backup, since identical data would be skipped. This
        // gives gone two entries and the table 2 + 1 + 1 = 4 rows.
        QVERIFY(f.writeInfo(gone, {picture("a.jpg", 4, "again")}));
        QVERIFY(f.backups.backup_folder(gone));
        QVERIFY(QDir(gone).removeRecursively());
        QVERIFY(QDir(becomesFile).removeRecursively());
        // The path exists again, but as a plain file and no longer as a folder.
        QVERIFY(touch(becomesFile));

        f.backups.setupUi();
        f.backups.refresh_table();
        QCOMPARE(f.backups.model->rowCount(), 4);
        {
            ModalAnswers answers({ModalAnswers::button(QMessageBox::No)});
            f.backups.removeUnexistingClicked();
            QCOMPARE(f.backups.model->rowCount(), 4);
        }
        ModalAnswers answers({ModalAnswers::button(QMessageBox::Yes)});
        f.backups.removeUnexistingClicked();
        QCOMPARE(answers.titles, QStringList{"Remove nonexistent Entries"});
        // Both entries of gone are removed, 4 - 2 = 2. The path that became a file still exists
        // and so keeps its backup, like the folder that was never touched.
        QCOMPARE(f.backups.model->rowCount(), 2);
        QVERIFY(f.backups.find_backup_file(gone).isEmpty());
        QVERIFY(!f.backups.find_backup_file(becomesFile).isEmpty());
        QVERIFY(!f.backups.find_backup_file(f.pics).isEmpty());
    }

    void tableShowsDatesAndSorts()
    {
        Fixture f;
        QDir().mkpath(f.backups.backupDir());
        // The second date carries seconds, which DateFormat does not accept, so one row ends up
        // without a valid date.
        QList<JpgInfoObj> list{{"/z", "2023-01-02 03:04", {picture("a.jpg", 1, "")}},
                               {"/z", "2023-01-02 03:04:05", {picture("a.jpg", 1, "")}}};
        QVERIFY(f.backups.save_jpgInfoObj_list(list));
        QVERIFY(f.backups.save_jpgInfoObj_list({{"/a", "2022-12-31 23:59", {picture("a.jpg", 1, "")}}}));
        f.backups.setupUi();
        f.backups.refresh_table();
        QCOMPARE(f.backups.windowTitle(), QStringLiteral("Restore ShowInfo In The Folder"));
        QSortFilterProxyModel *p = f.backups.proxyModel;
        QCOMPARE(p->rowCount(), 3);
        // No sort has been asked for yet, but /a already comes before /z, although /z was saved
        // first.
        QCOMPARE(p->index(0, 0).data().toString(), QStringLiteral("/a"));
        QCOMPARE(p->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Backup Date"));
        int invalid = 0;
        for (int r = 0; r < 3; ++r)
            invalid += p->index(r, 1).data().toDateTime().isValid() ? 0 : 1;
        // The date with seconds does not parse.
        QCOMPARE(invalid, 1);
        f.backups.treeView->sortByColumn(1, Qt::AscendingOrder);
        // The invalid date sorts ahead of the valid ones and takes row 0, so the parsed dates
        // start at row 1, with 2022 before 2023.
        QCOMPARE(p->index(1, 1).data().toDateTime(),
                 QDateTime::fromString("2022-12-31 23:59", JpgInfoObj::DateFormat));
        QCOMPARE(p->index(2, 1).data().toDateTime(),
                 QDateTime::fromString("2023-01-02 03:04", JpgInfoObj::DateFormat));
    }
};

// The Q_OBJECT class is defined in a source file, so the moc output has to be included after it;
// without that the slots would have no meta-object code to be run through.
VEMLARIX_TEST_MAIN(TestBackupLji)
#include "tst_backuplji.moc"
