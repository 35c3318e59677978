/*
 * Puts copies, moves, overwrites and tree removal through real files and checks what is left on
 * both sides. init() gives a run a fresh temporary folder with a thumbnail folder in it, and
 * cleanup() deletes it. A test builds its sources with writeFile(), takes a FileManager from
 * manager(), attaches signal spies before the call that should fire them, then compares contents,
 * listings and signal counts. Tmpfs serves where a second file system is needed, or one small
 * enough to fill up. Many expectations hang on the copy flag: a copied source stays, a moved one
 * goes.
 */
#include "testsupport.h"

#include "fileopsfixtures.h"

#include "fileops/filemanager.h"
#include "store/thumbnailname.h"

#include <QSignalSpy>

#include <sys/stat.h>
#include <unistd.h>

using namespace fixtures;

// Qt Test runs the private slots as tests, apart from init(), cleanup() and the _data functions,
// so helpers belong in the plain private section.
class TestFileManager : public QObject
{
    Q_OBJECT

private:
    QString root;
    // Owned by the class: made in init() and deleted in cleanup(), which removes the folder from
    // disk too. root and thumbs are paths inside it and are stale once it is gone.
    QTemporaryDir *temp = nullptr;
    QString thumbs;

    QString path(const QString &rel) const { return root + QLatin1Char('/') + rel; }

    // A small album: pictures, the hidden information file, a hidden sub-folder, a nested
    // folder and a link to a file outside the album.
    void makeAlbum(const QString &album, const QString &outside)
    {
        // A failing QVERIFY here returns from this helper but not from the test that called it:
        // the test is marked as failed, yet goes on with half an album.
        QVERIFY(writeFile(album + "/a.jpg", bytes('a', 3000)));
        QVERIFY(writeFile(album + "/B.jpg", bytes('b', 2000)));
        QVERIFY(writeFile(album + "/.showInfo.lji", "lji"));
        QVERIFY(writeFile(album + "/.hidden/h.jpg", bytes('h', 100)));
        QVERIFY(writeFile(album + "/sub/deep/d.jpg", bytes('d', 500)));
        QVERIFY(writeFile(outside, "outside data"));
        QVERIFY(QFile::link(outside, album + "/link.jpg"));
    }

    // The settings are fields that a test can still change or add to before it starts the job.
    // step goes to the constructor; progress_ticks_every_step_files() shows its effect.
    std::unique_ptr<FileManager> manager(bool copy, int step = -1)
    {
        auto m = std::make_unique<FileManager>(step);
        m->copy_flag = copy;
        m->thumbnail_dir = thumbs;
        return m;
    }

    // QFileInfo takes the path apart as text, so the file need not exist: a test can ask for the
    // thumbnail of a file that has been moved away or deleted.
    QString thumbOf(const QString &file) const
    {
        return thumbnailFilePath(thumbs, QFileInfo(file).absolutePath(), QFileInfo(file).fileName());
    }

private slots:
    void init()
    {
        temp = new QTemporaryDir;
        QVERIFY(temp->isValid());
        root = temp->path();
        thumbs = path("thumbs");
        QVERIFY(QDir().mkpath(thumbs));
    }

    void cleanup()
    {
        delete temp;
        temp = nullptr;
    }

    void copy_and_move_files_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::newRow("copy") << true;
        QTest::newRow("move") << false;
    }

    void copy_and_move_files()
    {
        QFETCH(bool, copy);
        QVERIFY(writeFile(path("src/one.jpg"), bytes('1', 5000)));
        QVERIFY(writeFile(path("src/two.png"), bytes('2', 7)));
        // writeFile() makes the folders it needs, as for src above, but nothing is written to dst
        // beforehand, so it has to be made by hand.
        QVERIFY(QDir().mkpath(path("dst")));
        auto m = manager(copy);
        QVERIFY(m->copy_move_files({path("src/one.jpg"), path("src/two.png")}, path("dst"), false));
        QCOMPARE(readFile(path("dst/one.jpg")), bytes('1', 5000));
        QCOMPARE(readFile(path("dst/two.png")), bytes('2', 7));
        QCOMPARE(QFileInfo::exists(path("src/one.jpg")), copy);
        QCOMPARE(QFileInfo::exists(path("src/two.png")), copy);
        // The exact listing also catches a working file left beside the results, which the content
        // checks above would miss.
        QCOMPARE(treeNames(path("dst")), QStringList({"one.jpg", "two.png"}));
        QCOMPARE(m->fail_count, 0);
    }

    void overwrite_replaces_the_target_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::newRow("copy") << true;
        QTest::newRow("move") << false;
    }

    void overwrite_replaces_the_target()
    {
        QFETCH(bool, copy);
        QVERIFY(writeFile(path("src/x.jpg"), "new picture"));
        // The old text has 36 characters and the new one 11, so writing over the old file without
        // cutting it short would leave a visible tail of 25.
        QVERIFY(writeFile(path("dst/x.jpg"), "old picture, longer than the new one"));
        auto m = manager(copy);
        QVERIFY(m->copy_move_file_to(path("src/x.jpg"), path("dst/x.jpg")));
        QCOMPARE(readFile(path("dst/x.jpg")), QByteArray("new picture"));
        QCOMPARE(treeNames(path("dst")), QStringList{"x.jpg"});
        QCOMPARE(QFileInfo::exists(path("src/x.jpg")), copy);
    }

    void overwrite_failing_midway_keeps_the_old_target_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::newRow("copy") << true;
        QTest::newRow("move") << false;
    }

    // A full file system stops the copy halfway: the old target and the source stay whole and
    // no partial file is left behind.
    void overwrite_failing_midway_keeps_the_old_target()
    {
        QFETCH(bool, copy);
        Tmpfs small(QStringLiteral("size=1m"));
        REQUIRE_TMPFS(small);
        const QString target = small.path() + "/x.jpg";
        // The sizes force the failure: of 1024 KiB the old target takes 600, which leaves at most
        // 424 for a new file of 900. Without the old target the 900 would fit, so a job that
        // deleted it first would succeed here and fail the test.
        QVERIFY(writeFile(target, bytes('o', 600 * 1024)));
        QVERIFY(writeFile(path("src/x.jpg"), bytes('n', 900 * 1024)));
        auto m = manager(copy);
        QSignalSpy failCopy(m.get(), &FileManager::fail_copy_signal);
        QSignalSpy failMove(m.get(), &FileManager::fail_move_signal);
        QVERIFY(!m->copy_move_file_to(path("src/x.jpg"), target));
        QCOMPARE(readFile(target), bytes('o', 600 * 1024));
        QCOMPARE(readFile(path("src/x.jpg")), bytes('n', 900 * 1024));
        QCOMPARE(treeNames(small.path()), QStringList{"x.jpg"});
        QCOMPARE(m->fail_count, 1);
        // One failure gives one signal, whichever of the two it is; the message is then read from
        // the spy that matches the job.
        QCOMPARE(failCopy.count() + failMove.count(), 1);
        const QString message =
            copy ? failCopy.first().first().toString() : failMove.first().first().toString();
        // The system's reason comes with it.
        QCOMPARE(message, (copy ? QString("Could not copy from %1 to\n %2: No space left on device")
                                : QString("Could not move from %1 to\n %2: No space left on device"))
                              .arg(path("src/x.jpg"), target));
    }

    // A source that vanished before its turn: its target stays, the rest of the list goes on.
    void vanished_source_keeps_the_target_and_the_rest_goes_on()
    {
        QVERIFY(writeFile(path("src/a.jpg"), "A"));
        QVERIFY(writeFile(path("src/c.jpg"), "C"));
        QVERIFY(writeFile(path("dst/b.jpg"), "old B"));
        auto m = manager(true);
        QSignalSpy fail(m.get(), &FileManager::fail_copy_signal);
        // src/b.jpg was never written and stands between two good files, so c.jpg arriving shows
        // that the list did not stop there. The result is false although two of the three were
        // copied.
        QVERIFY(!m->copy_move_files({path("src/a.jpg"), path("src/b.jpg"), path("src/c.jpg")}, path("dst"),
                                    false));
        QCOMPARE(fail.count(), 1);
        QCOMPARE(readFile(path("dst/b.jpg")), QByteArray("old B"));
        QCOMPARE(readFile(path("dst/a.jpg")), QByteArray("A"));
        QCOMPARE(readFile(path("dst/c.jpg")), QByteArray("C"));
        QCOMPARE(treeNames(path("dst")), QStringList({"a.jpg", "b.jpg", "c.jpg"}));
    }

    void file_onto_itself_survives_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("hardLink");
        QTest::newRow("copy same path") << true << false;
        QTest::newRow("move same path") << false << false;
        QTest::newRow("copy hard link") << true << true;
        QTest::newRow("move hard link") << false << true;
    }

    // Success is expected and both names must keep the data, even for a move, whose source is
    // otherwise gone afterwards. With one path, deleting the target first would lose the data;
    // with two hard links, deleting the source at the end would lose the name x.jpg.
    void file_onto_itself_survives()
    {
        QFETCH(bool, copy);
        QFETCH(bool, hardLink);
        QVERIFY(writeFile(path("d/x.jpg"), "only copy"));
        QString target = path("d/x.jpg");
        if (hardLink) {
            target = path("d/y.jpg");
            // QFile::link() makes a symbolic link, so the second name for the same file has to
            // come from the POSIX call.
            QCOMPARE(
                ::link(QFile::encodeName(path("d/x.jpg")).constData(), QFile::encodeName(target).constData()),
                0);
        }
        auto m = manager(copy);
        QVERIFY(m->copy_move_file_to(path("d/x.jpg"), target));
        QCOMPARE(readFile(target), QByteArray("only copy"));
        QCOMPARE(readFile(path("d/x.jpg")), QByteArray("only copy"));
    }

    void link_onto_the_file_it_points_to_keeps_the_file()
    {
        QVERIFY(writeFile(path("d/x.jpg"), "the data"));
        QVERIFY(QDir().mkpath(path("links")));
        QVERIFY(QFile::link(path("d/x.jpg"), path("links/x.jpg")));
        auto m = manager(true);
        // Source and target are the same data seen through a link. Putting a copy of the link in
        // the target's place would leave d/x.jpg pointing at itself and the data gone, hence the
        // check that it is still a regular file.
        QVERIFY(m->copy_move_file_to(path("links/x.jpg"), path("d/x.jpg")));
        QVERIFY(!QFileInfo(path("d/x.jpg")).isSymLink());
        QCOMPARE(readFile(path("d/x.jpg")), QByteArray("the data"));
    }

    // Needs a case-sensitive file system under the temporary folder. If names were matched without
    // regard to case, the second move would replace the result of the first.
    void case_twins_stay_two_files()
    {
        QVERIFY(writeFile(path("src/IMG.JPG"), "upper"));
        QVERIFY(writeFile(path("src/img.jpg"), "lower"));
        QVERIFY(QDir().mkpath(path("dst")));
        auto m = manager(false);
        QVERIFY(m->copy_move_files({path("src/IMG.JPG"), path("src/img.jpg")}, path("dst"), false));
        QCOMPARE(readFile(path("dst/IMG.JPG")), QByteArray("upper"));
        QCOMPARE(readFile(path("dst/img.jpg")), QByteArray("lower"));
    }

    void progress_ticks_every_step_files()
    {
        QStringList files;
        for (int i = 0; i < 7; ++i) {
            files << path(QStringLiteral("src/%1.jpg").arg(i));
            QVERIFY(writeFile(files.last(), "x"));
        }
        QVERIFY(QDir().mkpath(path("dst")));
        // With a step of 3, seven files give a tick after the third and the sixth, hence two; the
        // seventh is still counted in count but does not fill another step.
        auto m = manager(true, 3);
        QSignalSpy ticks(m.get(), &FileManager::files_progressed_signal);
        QVERIFY(m->copy_move_files(files, path("dst"), false));
        QCOMPARE(ticks.count(), 2);
        QCOMPARE(m->count, 7);
    }

    // With no files given, the job still returns true and sends its finished signal once, so a
    // receiver that waits for the signal is not left hanging.
    void empty_job_succeeds_and_finishes()
    {
        auto m = manager(true);
        QSignalSpy finished(m.get(), &FileManager::pasteFiles_finished_sig);
        m->dest_dir = root;
        QVERIFY(m->pasteFiles());
        QCOMPARE(finished.count(), 1);
    }

    void folder_copy_takes_everything_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("otherFileSystem");
        QTest::newRow("copy") << true << false;
        QTest::newRow("move") << false << false;
        QTest::newRow("copy to another file system") << true << true;
        QTest::newRow("move to another file system") << false << true;
    }

    // Hidden folders and files come along; a link stays a link and what it points to survives,
    // even when the source tree is deleted after a move between file systems.
    void folder_copy_takes_everything()
    {
        QFETCH(bool, copy);
        QFETCH(bool, otherFileSystem);
        // Declared outside the if so that it lives to the end of the test; rows that stay on one
        // file system do not require it.
        Tmpfs fs;
        if (otherFileSystem)
            REQUIRE_TMPFS(fs);
        const QString album = path("pics/album");
        const QString outside = path("outside.jpg");
        makeAlbum(album, outside);
        QVERIFY(writeFile(thumbOf(album + "/a.jpg"), "thumb"));
        // Listed before the job, since a move leaves no album to list afterwards.
        const QStringList expected = treeNames(album);
        const QString dest = otherFileSystem ? fs.path() : path("dest");
        QVERIFY(QDir().mkpath(dest));

        auto m = manager(copy, 1);
        QSignalSpy pasting(m.get(), &FileManager::pasting_dir_sig);
        QSignalSpy refresh(m.get(), &FileManager::refresh_dir_after_pasteDir_sig);
        // pasteDir() takes its folders from these two fields, so they must be set before the call.
        // dst_dirdn is the parent of the result: the tree lands in album below it.
        m->src_dirdn = album;
        m->dst_dirdn = dest;
        QVERIFY(m->pasteDir());
        QCOMPARE(refresh.count(), 1);

        QCOMPARE(treeNames(dest + "/album"), expected);
        QCOMPARE(readFile(dest + "/album/a.jpg"), bytes('a', 3000));
        QCOMPARE(readFile(dest + "/album/.hidden/h.jpg"), bytes('h', 100));
        QCOMPARE(readFile(dest + "/album/sub/deep/d.jpg"), bytes('d', 500));
        QVERIFY(QFileInfo(dest + "/album/link.jpg").isSymLink());
        // The link must still name the outside file by its old path; a followed link would have
        // become a regular file holding the data.
        QCOMPARE(QFileInfo(dest + "/album/link.jpg").symLinkTarget(), outside);
        QCOMPARE(readFile(outside), QByteArray("outside data"));
        QCOMPARE(QFileInfo::exists(album), copy);
        if (copy)
            QCOMPARE(treeNames(album), expected);
        // A move within one file system is one rename: no folder-by-folder copy.
        QCOMPARE(pasting.isEmpty(), !copy && !otherFileSystem);
        // The thumbnail was filed under the album's old path, which no longer holds a picture
        // after the move, so it must be gone as well.
        if (!copy && otherFileSystem)
            QVERIFY(!QFileInfo::exists(thumbOf(album + "/a.jpg")));
    }

    // A move between file systems deletes only what it copied: a pipe stays in the source.
    void cross_file_system_move_keeps_what_it_did_not_copy()
    {
        Tmpfs fs;
        REQUIRE_TMPFS(fs);
        const QString album = path("album");
        QVERIFY(writeFile(album + "/a.jpg", "A"));
        QCOMPARE(::mkfifo(QFile::encodeName(album + "/pipe").constData(), 0600), 0);
        auto m = manager(false);
        // The result is false because the pipe could not go along, yet a.jpg has arrived and has
        // left the source. Deleting the whole source tree after the copy would lose the pipe.
        QVERIFY(!m->pasteDir1(album, fs.path(), false));
        QCOMPARE(readFile(fs.path() + "/album/a.jpg"), QByteArray("A"));
        QCOMPARE(treeNames(album), QStringList{"pipe"});
    }

    void folder_overwrite_replaces_the_old_tree_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("otherFileSystem");
        QTest::newRow("copy") << true << false;
        QTest::newRow("move") << false << false;
        QTest::newRow("move to another file system") << false << true;
    }

    void folder_overwrite_replaces_the_old_tree()
    {
        QFETCH(bool, copy);
        QFETCH(bool, otherFileSystem);
        Tmpfs fs;
        if (otherFileSystem)
            REQUIRE_TMPFS(fs);
        const QString dest = otherFileSystem ? fs.path() : path("dest");
        QVERIFY(writeFile(path("src/album/new.jpg"), "new"));
        // old.jpg is in the target but not in the source, and new.jpg is in both with different
        // contents. A merge would leave old.jpg behind; a replacement leaves new.jpg alone,
        // reading "new".
        QVERIFY(writeFile(dest + "/album/old.jpg", "old"));
        QVERIFY(writeFile(dest + "/album/new.jpg", "stale"));
        QVERIFY(writeFile(thumbOf(dest + "/album/old.jpg"), "thumb"));
        auto m = manager(copy);
        QVERIFY(m->pasteDir1(path("src/album"), dest, false));
        QCOMPARE(treeNames(dest + "/album"), QStringList({"new.jpg"}));
        QCOMPARE(readFile(dest + "/album/new.jpg"), QByteArray("new"));
        QVERIFY(!QFileInfo::exists(thumbOf(dest + "/album/old.jpg")));
        QCOMPARE(QFileInfo::exists(path("src/album")), copy);
        // The replaced tree is in the trash of its own file system.
        const QString trash = otherFileSystem ? fs.path() + QStringLiteral("/.Trash-%1").arg(::getuid())
                                              : testsupport::homePath() + "/.local/share/Trash";
        // The lookup gets the full former path, not just the name: the copy and the move rows both
        // send a folder called album to the home trash, and init() here does not empty it.
        const QString trashed = trashedEntry(trash, dest + "/album");
        QVERIFY(!trashed.isEmpty());
        QCOMPARE(readFile(trashed + "/old.jpg"), QByteArray("old"));
        QCOMPARE(readFile(trashed + "/new.jpg"), QByteArray("stale"));
    }

    // The replacement is copied whole before the old folder steps aside; a full file system on
    // the way leaves the old folder as it was and nothing half-copied.
    void folder_overwrite_failing_midway_keeps_the_old_tree()
    {
        Tmpfs small(QStringLiteral("size=1m"));
        REQUIRE_TMPFS(small);
        // Of 1024 KiB the old tree takes 300 and a.jpg 400, so b.jpg with another 400 cannot fit:
        // 1100 in all. Without the old tree the 800 would fit, so the failure also shows that the
        // old tree was still there during the copy.
        QVERIFY(writeFile(small.path() + "/album/old.jpg", bytes('o', 300 * 1024)));
        QVERIFY(writeFile(path("src/album/a.jpg"), bytes('a', 400 * 1024)));
        QVERIFY(writeFile(path("src/album/b.jpg"), bytes('b', 400 * 1024)));
        // Both rounds share one file system and one source. The second, a move, starts from what
        // the first left, which works because a failed job must change nothing.
        for (bool copy : {true, false}) {
            auto m = manager(copy);
            QVERIFY(!m->pasteDir1(path("src/album"), small.path(), false));
            QCOMPARE(treeNames(small.path()), QStringList({"album/", "album/old.jpg"}));
            QCOMPARE(readFile(small.path() + "/album/old.jpg"), bytes('o', 300 * 1024));
            QCOMPARE(treeNames(path("src/album")), QStringList({"a.jpg", "b.jpg"}));
        }
    }

    void folder_into_itself_is_refused_data()
    {
        QTest::addColumn<QString>("dest");
        QTest::addColumn<bool>("copy");
        QTest::newRow("into itself, copy") << "album" << true;
        QTest::newRow("into itself, move") << "album" << false;
        QTest::newRow("into its sub-folder, copy") << "album/sub" << true;
        QTest::newRow("into its sub-folder, move") << "album/sub" << false;
        // alias/sub is album/sub under another name, so comparing the two paths as text would not
        // find the overlap; links have to be resolved first.
        QTest::newRow("through a link, move") << "alias/sub" << false;
    }

    void folder_into_itself_is_refused()
    {
        QFETCH(QString, dest);
        QFETCH(bool, copy);
        QVERIFY(writeFile(path("album/sub/a.jpg"), "A"));
        QVERIFY(QFile::link(path("album"), path("alias")));
        const QStringList before = treeNames(path("album"));
        auto m = manager(copy);
        QVERIFY(!m->pasteDir1(path("album"), path(dest), false));
        QCOMPARE(treeNames(path("album")), before);
        // The listing above covers the source tree; this looks for the refused result where it
        // would have landed, such as album/sub/album.
        QVERIFY(!QFileInfo::exists(path(dest) + "/album"));
    }

    // Deleting a tree removes links as links: what they point to stays.
    void removing_a_tree_never_follows_links()
    {
        QVERIFY(writeFile(path("keep/precious.jpg"), "keep me"));
        QVERIFY(writeFile(path("tree/a.jpg"), "A"));
        // The folder link is the dangerous one: walking into it as if it were a sub-folder would
        // delete precious.jpg inside keep. The file link below covers the same rule for a single
        // file.
        QVERIFY(QFile::link(path("keep"), path("tree/dirlink")));
        QVERIFY(QFile::link(path("keep/precious.jpg"), path("tree/filelink.jpg")));
        auto m = manager(true);
        QVERIFY(m->remove_dir_recursive(path("tree")));
        QVERIFY(!QFileInfo::exists(path("tree")));
        QCOMPARE(readFile(path("keep/precious.jpg")), QByteArray("keep me"));
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here, after the definition it refers to.
VEMLARIX_TEST_MAIN(TestFileManager)
#include "tst_filemanager.moc"
