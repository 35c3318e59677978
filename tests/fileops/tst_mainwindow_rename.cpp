/*
 * Renames files, subfolders, the shown folder and whole batches through a real main window, then
 * compares the disk, the window's records, the saved list and the dialog texts. Fresh settings and
 * a fresh album are laid out before a case runs; the case then starts its own window, usually
 * opens the album and selects a row. An answerer has to exist before the command is triggered,
 * because the command does not return until its modal dialog has been closed. The album path is
 * shared state that a case may point elsewhere, and the next setup puts it back.
 */
#include "testsupport.h"
#include "windowfixture.h"

#include "../metadata/modalhelpers.h"
#include "filemodes.h"
#include "fileopsfixtures.h"
#include "killpoints.h"
#include "modalanswers.h"

#include "app/mainwindow.h"
#include "browse/iconview.h"
#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "browse/treemodel.h"
#include "fileops/renamedlg.h"
#include "platform/folderwatcher.h"
#include "prefs/movieplayer.h"
#include "store/keymap.h"
#include "store/lji_manager.h"
#include "store/thumbnailname.h"
#include "viewer/imageviewer.h"
#include "volumecount.h"
#include "widgets/filetreewidget.h"

#include <QComboBox>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidgetItemIterator>

#include <memory>

namespace {

// A main window that goes away quits the application, and a quit application ends every later
// dialog at once; so each case's window is only hidden at its end, never destroyed.
using Window = std::unique_ptr<MainWindow, void (*)(MainWindow *)>;

// Hands out a window that is shown and initialised. The volume count is held before show() and
// init(), and the event round at the end lets work queued during start-up run before the case
// acts. The deleter captures nothing, which is what lets it convert to the plain function pointer
// in `Window`.
Window startWindow()
{
    Window w(new MainWindow, [](MainWindow *m) {
        // Its folders go away with the case: no reload may ask about them later.
        m->folderWatcher->timer()->stop();
        // Stopping alone would not last, since a running program can start the timer again; with
        // its signals blocked, a later timeout reaches no slot.
        m->folderWatcher->timer()->blockSignals(true);
        m->folderWatcher->watcher()->blockSignals(true);
        m->hide();
    });
    // Has to come before show() and init(), so that the count is already held while the window
    // starts up.
    testsupport::holdVolumeCount(w.get());
    w->show();
    w->init();
    QCoreApplication::processEvents();
    return w;
}

// Answers the rename input dialog with `typed` (cancels it for a null string), keeping its texts.
std::function<void(QWidget *)> typeName(const QString &typed, QString *label = nullptr,
                                        QString *shown = nullptr)
{
    // Copies the text and both pointers, because the handler runs after typeName() has returned.
    // The strings behind `label` and `shown` must therefore outlive the dialog. A widget that is
    // not an input dialog is closed, so an unexpected question cannot block the run.
    return [=](QWidget *w) {
        auto *input = qobject_cast<QInputDialog *>(w);
        if (!input) {
            w->close();
            return;
        }
        if (label)
            *label = input->labelText();
        if (shown)
            *shown = input->textValue();
        // Null and empty differ here: a null string cancels the dialog, while an empty one that is
        // not null is typed and accepted like any other name.
        if (typed.isNull()) {
            input->reject();
            return;
        }
        input->setTextValue(typed);
        input->accept();
    };
}

// Checks the saved list apart from the window's own records: a rename that changed only the list
// in memory would satisfy listRow() but not this.
QStringList storedNames(const QString &dir)
{
    // A store without a folder on show reads the file itself.
    Lji_manager reader;
    QStringList names;
    for (const JpgInfo &e : reader.load_list_jpginfo(dir))
        names << e.filename;
    return names;
}

QString contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().toHex().left(16)) : QString();
}

} // namespace

class TestMainWindowRename : public QObject
{
    Q_OBJECT

    QTemporaryDir *tmp = nullptr;
    // Normally lies inside `tmp`. notWritableSaysWhy() points it at a mounted file system for some
    // rows, and makeAlbum() sets it again before the next case.
    QString album;

    // Deleting the old QTemporaryDir also removes its folder from disk, so what a case renamed or
    // added goes with it. `beach.2018.jpg` has two dots on purpose of the suffix checks: only the
    // part before the first dot is offered for renaming.
    void makeAlbum()
    {
        delete tmp;
        tmp = new QTemporaryDir;
        album = tmp->path() + "/album";
        QVERIFY(QDir().mkpath(album + "/holiday"));
        QVERIFY(QDir().mkpath(album + "/work"));
        for (const char *n : {"beach.2018.jpg", "other.jpg", "taken.jpg"})
            QVERIFY(!testsupport::writePicture(album, n, QSize(64, 48), "JPG").isEmpty());
    }

    // Makes one row both the current one and the whole selection, so it does not matter which of
    // the two a command goes by. A failed check in here returns from this helper only; the calling
    // case goes on, though it is already marked as failed.
    void selectRow(MainWindow *w, const QString &name)
    {
        const QModelIndex index = windowfixture::tableIndex(w, name);
        QVERIFY2(index.isValid(), qPrintable(name));
        // A viewer with the focus would be asked instead of the table.
        w->tableView->setFocus();
        w->tableView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows);
    }

private slots:
    // Qt Test calls this before each test function and again for each data row, so rows cannot see
    // one another's files or settings. The settings are cleared before a case builds its window.
    void init()
    {
        QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva")).clear();
        QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_rename")).clear();
        makeAlbum();
    }
    // init() deletes the folder of the case before it, which leaves just the last one to remove
    // here.
    void cleanupTestCase() { delete tmp; }

    void entriesReachTheCommands()
    {
        auto w = startWindow();
        QCOMPARE(w->actionRename->shortcut(), QKeySequence(Qt::Key_F2));
        QCOMPARE(w->actionRename->text(), QStringLiteral("Rename..."));
        QVERIFY(w->dirContextMenu->actions().contains(w->actionDir_Rename));
        QCOMPARE(w->actionDir_Rename->text(), QStringLiteral("Rename..."));
        QCOMPARE(w->batchMenu->title(), QStringLiteral("Batch"));
        // The batch cases find their command by the text "Rename...", so a changed caption breaks
        // them as well as this check.
        const QList<QAction *> entries = w->batchMenu->actions();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0)->text(), QStringLiteral("Rename..."));
        QCOMPARE(entries.at(1)->text(), QStringLiteral("Convert..."));
        QVERIFY(entries.at(1)->isEnabled());
    }

    void renameFileKeepsSuffixRecordAndThumbnail()
    {
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, album));
        QCOMPARE(windowfixture::shownFolder(w), album);
        // The rating marks the record. Finding 3 under the new name afterwards shows that the
        // record moved with the file instead of being made anew.
        windowfixture::changeRecord(w, "beach.2018.jpg").rating = 3;
        selectRow(w.get(), "beach.2018.jpg");

        QString label, shown;
        // The dialog offers `beach`, the part before the first dot. The typed `sea` gets the rest,
        // `.2018.jpg`, back and becomes `sea.2018.jpg`.
        testmodal::ModalAnswer answer(typeName("sea", &label, &shown));
        w->actionRename->trigger();
        QCOMPARE(answer.answered, 1);
        QCOMPARE(label, QStringLiteral("Rename to:"));
        QCOMPARE(shown, QStringLiteral("beach"));
        QVERIFY(QFileInfo::exists(album + "/sea.2018.jpg"));
        QVERIFY(!QFileInfo::exists(album + "/beach.2018.jpg"));
        const int row = windowfixture::listRow(w, "sea.2018.jpg");
        QVERIFY(row >= 0);
        QCOMPARE(int(windowfixture::records(w).at(row).rating), 3);
        QVERIFY(windowfixture::listRow(w, "beach.2018.jpg") < 0);
        QVERIFY(storedNames(album).contains("sea.2018.jpg"));
        QVERIFY(!storedNames(album).contains("beach.2018.jpg"));
        QVERIFY(
            QFileInfo::exists(thumbnailFilePath(windowfixture::thumbnailFolder(w), album, "sea.2018.jpg")));
        // The viewers were reloaded and none holds the old name.
        for (ImageViewer *v : w->image_viewer)
            QVERIFY(v->get_current_fn() != QStringLiteral("beach.2018.jpg"));
        QVERIFY(!windowfixture::shownPicture(w, 0).isEmpty());
        QCOMPARE(windowfixture::tableModel(w)
                     ->index(windowfixture::tableRow(w, "sea.2018.jpg"), 0)
                     .data()
                     .toString(),
                 QStringLiteral("sea.2018.jpg"));
    }

    // The animation player lets go of the file it holds before that file is renamed, and only
    // of that one; a batch rename frees whatever it holds and lifts the table's filter.
    void renamesFreeTheAnimationAndLiftTheFilter()
    {
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, album));
        MoviePlayer *player = w->get_moviePlayer();
        // A still picture is enough, since the checks only look at the path the player reports; an
        // empty path means that it holds no file.
        player->load_movie(album + "/taken.jpg");
        selectRow(w.get(), "other.jpg");
        {
            // The inner block ends this answerer before the next one is made, so two of them never
            // wait for dialogs at the same time.
            testmodal::ModalAnswer answer(typeName("sea"));
            w->actionRename->trigger();
        }
        QVERIFY(QFileInfo::exists(album + "/sea.jpg"));
        // `other.jpg` was renamed while the player held `taken.jpg`, so the player must still
        // report its file. The next rename hits the held file and leaves the path empty.
        QCOMPARE(player->get_dirfn(), album + "/taken.jpg");
        selectRow(w.get(), "taken.jpg");
        {
            testmodal::ModalAnswer answer(typeName("kept"));
            w->actionRename->trigger();
        }
        QVERIFY(QFileInfo::exists(album + "/kept.jpg"));
        QCOMPARE(player->get_dirfn(), QString());

        player->load_movie(album + "/kept.jpg");
        // The filter leaves one row of the table, so the row count afterwards can tell whether the
        // batch command lifted it.
        windowfixture::browsing(w)->setFilterNames(QStringList{QStringLiteral("sea.jpg")});
        w->filterTable();
        QCOMPARE(windowfixture::tableModel(w)->rowCount(), 1);
        selectRow(w.get(), "sea.jpg");
        // The batch dialog is cancelled, so no file gets a new name. The player is nevertheless
        // emptied and the filter lifted, which shows that both happen without a completed rename.
        // No answers left means the dialog did come up.
        ModalAnswers answers({ModalAnswers::reject()});
        w->batch_rename();
        QCOMPARE(answers.left(), 0);
        QCOMPARE(windowfixture::tableModel(w)->rowCount(), windowfixture::records(w).size());
        QCOMPARE(player->get_dirfn(), QString());
    }

    // In full screen the cursor hides when the mouse rests; it must not hide over the name question.
    void fullScreenCursorStaysWhileTheNameIsAsked()
    {
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, album));
        selectRow(w.get(), "other.jpg");
        for (ImageViewer *v : w->image_viewer)
            v->fullScreen_mode = true;
        w->update_mouseMovementTimer();
        QVERIFY(w->mouseMovementTimer->isActive());
        // Starts as true so that the check further down fails if the dialog never appears and the
        // handler never takes its sample.
        bool hidingWhileAsked = true;
        {
            testmodal::ModalAnswer answer([&](QWidget *d) {
                hidingWhileAsked = w->mouseMovementTimer->isActive();
                typeName("calm")(d);
            });
            w->actionRename->trigger();
            QCOMPARE(answer.answered, 1);
        }
        QVERIFY(!hidingWhileAsked);
        QVERIFY(QFileInfo::exists(album + "/calm.jpg"));
        // The timer has to be running again once the question is closed, or the cursor would stay
        // visible for the rest of full screen.
        QVERIFY(w->mouseMovementTimer->isActive());
        for (ImageViewer *v : w->image_viewer)
            v->fullScreen_mode = false;
        // The window outlives the case, merely hidden, so the full screen flags are taken back and
        // the timer is brought into line with them.
        w->update_mouseMovementTimer();
    }

    void focusedViewerPictureIsRenamed()
    {
        auto w = startWindow();
        w->activateWindow();
        // A widget has the keyboard focus only while its window is active, so the focus check
        // below depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QVERIFY(windowfixture::openFolder(w, album));
        QCOMPARE(windowfixture::shownPicture(w), QStringLiteral("beach.2018.jpg"));
        // The table's current row is another file; the focused viewer decides.
        w->tableView->selectionModel()->setCurrentIndex(windowfixture::tableIndex(w, "taken.jpg"),
                                                        QItemSelectionModel::NoUpdate);
        // With the focus here, rename() takes the viewer's `beach.2018.jpg` and turns it into
        // `dune.2018.jpg`, while the table's current `taken.jpg` stays.
        w->current_viewer->setFocus();
        QVERIFY(w->current_viewer->hasFocus());
        testmodal::ModalAnswer answer(typeName("dune"));
        QVERIFY(w->rename());
        QVERIFY(QFileInfo::exists(album + "/dune.2018.jpg"));
        QVERIFY(QFileInfo::exists(album + "/taken.jpg"));
    }

    void typedNameIsCleaned()
    {
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, album));
        // The C++ literal stands for a:b?c\d. The colon, the question mark and the backslash each
        // become an underscore, which gives `a_b_c_d` plus the kept `.jpg`.
        testmodal::ModalAnswer answer(typeName("a:b?c\\d"));
        QVERIFY(w->rename_file(album + "/other.jpg"));
        QVERIFY(QFileInfo::exists(album + "/a_b_c_d.jpg"));
    }

    void caseOnlyChange()
    {
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, album));
        // Answers are used in the order given, the file's name first and then the folder's. The
        // list rows are checked as well as the disk, because a file system that ignores case would
        // find either spelling.
        testmodal::ModalAnswer answer({typeName("Other"), typeName("Holiday")});
        QVERIFY(w->rename_file(album + "/other.jpg"));
        QVERIFY(w->rename_folder(album + "/holiday"));
        QVERIFY(QFileInfo(album + "/Other.jpg").isFile());
        QVERIFY(QFileInfo(album + "/Holiday").isDir());
        QVERIFY(windowfixture::listRow(w, "Other.jpg") >= 0);
        QVERIFY(windowfixture::listRow(w, "Holiday") >= 0);
    }

    void renameOntoExistingIsRefused_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expectedStart");
        QTest::newRow("file") << "other.jpg"
                              << "taken"
                              << "taken.jpg"
                              << "%1 could not be renamed to %2";
        QTest::newRow("folder") << "holiday"
                                << "work"
                                << "work"
                                << "Fail to rename %1\n to %2.";
        QTest::newRow("file onto folder") << "other.jpg"
                                          << "work"
                                          << "work.jpg"
                                          << "";
    }
    void renameOntoExistingIsRefused()
    {
        QFETCH(QString, entry);
        QFETCH(QString, typed);
        QFETCH(QString, target);
        QFETCH(QString, expectedStart);
        // The typed `work` becomes `work.jpg` for a file, so the existing folder `work` is not in
        // its way. This row therefore makes a folder called `work.jpg` with something inside, and
        // from there on expects the same message as the plain file row.
        if (expectedStart.isEmpty()) {
            // A file named like the folder plus the suffix would be free: make the target a folder.
            QVERIFY(QDir().mkdir(album + "/" + target));
            QDir(album + "/" + target).mkdir("inside");
            expectedStart = "%1 could not be renamed to %2";
        }
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, album));
        selectRow(w.get(), entry);
        const QString source = album + "/" + entry;
        const QString before = contents(album + "/" + target);
        QString text, title;
        // The first answer types the name, the second closes the warning. A count of two proves
        // that the name was asked for and that the refusal was told.
        testmodal::ModalAnswer answer({typeName(typed), testmodal::pressOk(&text, &title)});
        QVERIFY(!w->rename());
        QCOMPARE(answer.answered, 2);
        QCOMPARE(title, QStringLiteral("Failed"));
        QVERIFY2(text.startsWith(expectedStart.arg(source, album + "/" + target)), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("A file or folder of that name exists already.")));
        QVERIFY(QFileInfo::exists(source));
        QCOMPARE(contents(album + "/" + target), before);
        // Guards against a move into the target instead of onto it: with `holiday` renamed to
        // `work`, that would leave `work/holiday`.
        QVERIFY(!QFileInfo::exists(album + "/" + target + "/" + entry));
        QVERIFY(windowfixture::listRow(w, entry) >= 0);
    }

    void killedOrFailedRenameKeepsTheRecord_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("renamed");
        QTest::newRow("file") << "beach.2018.jpg"
                              << "sea"
                              << "sea.2018.jpg";
        QTest::newRow("folder") << "holiday"
                                << "trip"
                                << "trip";
    }
    // F2 with a rating on the entry: a kill right after the rename on disk, or an information
    // file that cannot be written then, and the next start still shows the rating on the new name.
    void killedOrFailedRenameKeepsTheRecord()
    {
        QFETCH(QString, entry);
        QFETCH(QString, typed);
        QFETCH(QString, renamed);
        const QString lji = album + "/.showInfo.lji";
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, album));
        windowfixture::changeRecord(w, entry).rating = 4;
        QList<JpgInfo> copy = windowfixture::records(w);
        // Saves the rating before the rename, so that there is something on disk for a restart to
        // recover. Without it the later checks could only see what the window held in memory.
        QVERIFY(w->lji_manager_ptr->save_list_jpginfo(album, copy, false, Lji_manager::KeepNameMarker));
        selectRow(w.get(), entry);

        QTemporaryDir kills;
        bool locked = false;
        QString text;
        {
            // After the rename itself the information file is made unwritable.
            testsupport::KillPoints points(album, kills.path(), [&] {
                // The first kept state is the plan and the second the rename on disk. Locking only
                // at the second lets the plan be written normally and makes the write that follows
                // the rename fail.
                if (points.kept.size() == 2)
                    locked = testsupport::setImmutable(lji, true);
            });
            testmodal::ModalAnswer answer({typeName(typed), testmodal::pressOk(&text)});
            // True even though the information file could not be written: the entry does have its
            // new name, and the failure is reported in the second dialog.
            QVERIFY(w->rename());
            // Unlocked ahead of the checks below, since each of them may leave the function and an
            // immutable file could not be deleted with the temporary folder.
            testsupport::setImmutable(lji, false);
            if (!locked)
                QSKIP("no immutable files on this file system");
            QCOMPARE(answer.answered, 2);
            // The plan, then the rename.
            QCOMPARE(points.kept.size(), 2);
            // The last kept state is the album just after the rename, before the information file
            // was brought up to date. A restart from it must still find the rating under the new
            // name.
            const QString kill = points.kept.last();
            if (entry.endsWith(".jpg")) {
                QVERIFY(QFileInfo::exists(kill + "/" + renamed));
                const QList<JpgInfo> records =
                    testsupport::recordsAfterRestart(kill, windowfixture::nameFilters(w));
                const int i = Lji_manager::find_jpginfo_index(records, renamed);
                QVERIFY(i >= 0);
                QCOMPARE(int(records.at(i).rating), 4);
            }
        }
        QVERIFY2(text.contains(QStringLiteral("Operation not permitted")), qPrintable(text));
        // The window is still alive, so its reload timer is stopped before the album is read the
        // way the next start would read it.
        windowfixture::folderWatcher(w)->timer()->stop();
        const QList<JpgInfo> records = testsupport::recordsAfterRestart(album, windowfixture::nameFilters(w));
        const int i = Lji_manager::find_jpginfo_index(records, renamed);
        QVERIFY(i >= 0);
        QCOMPARE(int(records.at(i).rating), 4);
        // The old name must be gone too; otherwise the rating would have been copied and not
        // moved.
        QVERIFY(Lji_manager::find_jpginfo_index(records, entry) < 0);
    }

    void notWritableSaysWhy_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("mount");
        QTest::addColumn<QString>("reason");
        // The reasons are the system's own texts: missing write permission gives "Permission
        // denied", a read-only mount "Read-only file system".
        QTest::newRow("file, folder of mode 555") << "beach.2018.jpg" << false << "Permission denied";
        QTest::newRow("folder, folder of mode 555") << "holiday" << false << "Permission denied";
        QTest::newRow("file, read-only mount") << "beach.2018.jpg" << true << "Read-only file system";
        QTest::newRow("folder, read-only mount") << "holiday" << true << "Read-only file system";
    }
    // F2 where the folder cannot be written: the warning says the system's reason.
    void notWritableSaysWhy()
    {
        QFETCH(QString, entry);
        QFETCH(bool, mount);
        QFETCH(QString, reason);
        // Declared before the window, so it is destroyed after it: the window's folder watching is
        // silenced before the file system object goes.
        fixtures::Tmpfs fs;
        if (mount) {
            REQUIRE_TMPFS(fs);
            album = fs.path() + "/album";
            QVERIFY(QDir().mkpath(album + "/holiday"));
            QVERIFY(!testsupport::writePicture(album, "beach.2018.jpg", QSize(64, 48), "JPG").isEmpty());
        }
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, album));
        selectRow(w.get(), entry);
        // Write access is taken away only now, after the album has been filled and opened, so the
        // rename is the step that meets the refusal.
        testsupport::FileModesApply modes;
        if (mount)
            QVERIFY(fs.remount("ro"));
        else
            QVERIFY(QFile::setPermissions(album, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                     QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                     QFileDevice::ReadOther | QFileDevice::ExeOther));
        QString text, title;
        // One answer is enough, because the folder is checked before a name is asked for; the
        // warning is the only dialog.
        testmodal::ModalAnswer answer(testmodal::pressOk(&text, &title));
        const bool done = w->rename();
        // Given back before any check can leave the function, since entries cannot be deleted from
        // a folder without write permission.
        if (!mount)
            QFile::setPermissions(album,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Moves the window out of the album before the checks, so it is no longer showing a folder
        // that goes away with the case.
        windowfixture::openFolder(w, testsupport::homePath());
        QVERIFY(!done);
        QCOMPARE(answer.answered, 1);
        QCOMPARE(title, QStringLiteral("Impossible"));
        QCOMPARE(text, QStringLiteral("Folder %1 is not writable: %2").arg(album, reason));
        QVERIFY(QFileInfo::exists(album + "/" + entry));
    }

    void unusableNamesAreRefused_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty file name") << "other.jpg"
                                         << "";
        QTest::newRow("file dot") << "other.jpg"
                                  << ".";
        QTest::newRow("empty folder name") << "holiday"
                                           << "";
        QTest::newRow("folder dot") << "holiday"
                                    << ".";
        QTest::newRow("folder dot dot") << "holiday"
                                        << "..";
    }
    void unusableNamesAreRefused()
    {
        QFETCH(QString, entry);
        QFETCH(QString, typed);
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, album));
        selectRow(w.get(), entry);
        // Lists hidden entries too, so that a refused name which still created, removed or renamed
        // something would show. A single dot would mean the album itself, two dots its parent.
        const QStringList before =
            QDir(album).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QString text, title;
        testmodal::ModalAnswer answer({typeName(typed), testmodal::pressOk(&text, &title)});
        QVERIFY(!w->rename());
        QCOMPARE(answer.answered, 2);
        // "Impossible" marks a name turned down before the rename is tried; a name that is already
        // taken is titled "Failed" instead.
        QCOMPARE(title, QStringLiteral("Impossible"));
        QVERIFY(text.contains("cannot be used as a name"));
        QCOMPARE(QDir(album).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }

    void cancelOrSameNameChangesNothing()
    {
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, album));
        // In order: cancel, the file's own base name, the folder's own name. Each call returns
        // false, and the count of three shows that none of them led to a further message.
        testmodal::ModalAnswer answer({typeName(QString()), typeName("other"), typeName("holiday")});
        QVERIFY(!w->rename_file(album + "/other.jpg"));
        QVERIFY(!w->rename_file(album + "/other.jpg"));
        QVERIFY(!w->rename_folder(album + "/holiday"));
        QCOMPARE(answer.answered, 3);
        QVERIFY(QFileInfo::exists(album + "/other.jpg"));
    }

    void fileOutsideCurrentFolderIsLeft()
    {
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, album + "/work"));
        // No answerer is set up, so this also relies on the refusal coming before any dialog
        // opens.
        QVERIFY(!w->rename_file(album + "/other.jpg"));
        QVERIFY(QFileInfo::exists(album + "/other.jpg"));
    }

    void renameSubFolderKeepsRecordAndHistory()
    {
        QVERIFY(!testsupport::writePicture(album + "/holiday", "h.jpg", QSize(8, 6), "JPG").isEmpty());
        auto w = startWindow();
        // Visited first to put the subfolder into the history, whose entry must then change from
        // `holiday` to `summer`.
        QVERIFY(windowfixture::openFolder(w, album + "/holiday"));
        QVERIFY(windowfixture::openFolder(w, album));
        // The animation player holds a file of the folder, which the rename takes away.
        MoviePlayer *player = w->get_moviePlayer();
        player->load_movie(album + "/holiday/h.jpg");
        QCOMPARE(player->get_dirfn(), album + "/holiday/h.jpg");
        windowfixture::changeRecord(w, "holiday").rating = 5;
        selectRow(w.get(), "holiday");
        QString label;
        testmodal::ModalAnswer answer(typeName("summer", &label));
        QVERIFY(w->rename());
        QCOMPARE(label, QStringLiteral("Rename to: "));
        QVERIFY(QFileInfo(album + "/summer").isDir());
        QCOMPARE(player->get_dirfn(), QString());
        const int row = windowfixture::listRow(w, "summer");
        QVERIFY(row >= 0);
        QCOMPARE(int(windowfixture::records(w).at(row).rating), 5);
        QVERIFY(storedNames(album).contains("summer"));
        // The folder tree has to know the new path too, not just the list and the saved records.
        QVERIFY(w->treeModel->index(album + "/summer").isValid());
        QVERIFY(w->visitedComboBox->findText(album + "/summer", Qt::MatchExactly | Qt::MatchCaseSensitive) >=
                0);
        QCOMPARE(w->visitedComboBox->findText(album + "/holiday", Qt::MatchExactly | Qt::MatchCaseSensitive),
                 -1);
    }

    void renameCurrentFolderFromTheTree()
    {
        // A rated folder record, so that the parent's information file is worth keeping.
        Lji_manager writer;
        JpgInfo rec = JpgInfo::newEntry("album", true);
        rec.rating = 1;
        QList<JpgInfo> parentList{rec};
        QVERIFY(writer.save_list_jpginfo(tmp->path(), parentList, false, QString()));
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, album));
        testmodal::ModalAnswer answer(typeName("trip"));
        // Renames the folder that is on show, so the window has to follow it: the shown folder,
        // the history box and the record in the parent's list all change to `trip`. The new folder
        // still lies inside `tmp` and is removed with it.
        w->actionDir_Rename->trigger();
        QCOMPARE(answer.answered, 1);
        const QString trip = tmp->path() + "/trip";
        QVERIFY(QFileInfo(trip).isDir());
        QCOMPARE(windowfixture::shownFolder(w), trip);
        QVERIFY(windowfixture::listRow(w, "other.jpg") >= 0);
        QVERIFY(storedNames(tmp->path()).contains("trip"));
        QCOMPARE(w->visitedComboBox->currentText(), trip);
    }

    void batchRenameFromTheMenu()
    {
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, album));
        windowfixture::changeRecord(w, "taken.jpg").rating = 2;
        QItemSelectionModel *sel = w->tableView->selectionModel();
        // The loop below adds rows to the selection without clearing it, so whatever was selected
        // before must go first.
        sel->clearSelection();
        for (const char *n : {"other.jpg", "taken.jpg"})
            sel->select(windowfixture::tableIndex(w, n),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QStringList listed;
        testmodal::ModalAnswer answer([&listed](QWidget *widget) {
            auto *dlg = qobject_cast<RenameDlg *>(widget);
            if (!dlg) {
                widget->close();
                return;
            }
            listed = dlg->fileTreeWidget->get_list_dirfn();
            // Two signs give two digits, counted in the order listed: `other.jpg` becomes
            // `pic01.jpg` and `taken.jpg` becomes `pic02.jpg`. That is why the rating of
            // `taken.jpg` is looked for under `pic02.jpg`.
            dlg->comboBox_template->setCurrentText("pic##");
            dlg->pushButton_rename->click();
        });
        windowfixture::entry(w->batchMenu, QStringLiteral("Rename..."))->trigger();
        QCOMPARE(answer.answered, 1);
        QCOMPARE(listed, (QStringList{album + "/other.jpg", album + "/taken.jpg"}));
        QVERIFY(QFileInfo::exists(album + "/pic01.jpg") && QFileInfo::exists(album + "/pic02.jpg"));
        QVERIFY(QFileInfo::exists(album + "/beach.2018.jpg"));
        QCOMPARE(int(windowfixture::records(w).at(windowfixture::listRow(w, "pic02.jpg")).rating), 2);
        QVERIFY(storedNames(album).contains("pic01.jpg"));
        QCOMPARE(
            windowfixture::tableModel(w)->index(windowfixture::tableRow(w, "pic02.jpg"), 0).data().toString(),
            QStringLiteral("pic02.jpg"));
    }

    // A name that appears between Preview and Rename is not overwritten: the file takes another
    // name, and the pass lists it against the name the preview showed.
    void batchRenameListsNamesThatDifferFromThePreview()
    {
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, album));
        QItemSelectionModel *sel = w->tableView->selectionModel();
        sel->clearSelection();
        for (const char *n : {"other.jpg", "taken.jpg"})
            sel->select(windowfixture::tableIndex(w, n),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QStringList previewed;
        QString note;
        int notes = 0;
        testmodal::ModalAnswer answer([&](QWidget *widget) {
            auto *dlg = qobject_cast<RenameDlg *>(widget);
            if (!dlg) {
                widget->close();
                return;
            }
            // One sign gives one digit, so the preview shows `pic1.jpg` for `other.jpg` and
            // `pic2.jpg` for `taken.jpg`.
            dlg->comboBox_template->setCurrentText("pic#");
            dlg->pushButton_preview->click();
            for (QTreeWidgetItemIterator it(dlg->fileTreeWidget); *it; ++it)
                previewed << (*it)->text(FileTreeWidget::NewNameColumn);
            // Someone else's file takes a previewed name.
            QFile intruder(album + "/pic2.jpg");
            QVERIFY(intruder.open(QIODevice::WriteOnly) && intruder.write("not mine") == 8);
            intruder.close();
            // The closing note opens inside the click below, while this handler is still running,
            // so a timer answers it from the note's own event loop. It must be started before the
            // click, and being local it ends with the handler.
            QTimer poll;
            poll.setInterval(10);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                // Until the note opens, the active modal widget is the rename dialog itself; the
                // cast turns that into null and the tick does nothing.
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (box && box->isVisible()) {
                    ++notes;
                    note = box->text();
                    box->accept();
                }
            });
            poll.start();
            dlg->pushButton_rename->click();
        });
        windowfixture::entry(w->batchMenu, QStringLiteral("Rename..."))->trigger();
        QCOMPARE(answer.answered, 1);
        QVERIFY2(previewed.join(" ").contains("pic2.jpg"), qPrintable(previewed.join(" ")));
        QCOMPARE(notes, 1);
        QVERIFY(QFileInfo::exists(album + "/pic1.jpg"));
        QFile intruder(album + "/pic2.jpg");
        QVERIFY(intruder.open(QIODevice::ReadOnly));
        QCOMPARE(intruder.readAll(), QByteArray("not mine"));
        QVERIFY(!QFileInfo::exists(album + "/taken.jpg"));
        // The substitute name is not laid down here. With `pic1.jpg` and the foreign `pic2.jpg`
        // taken out, exactly one file must remain, and the note has to mention it by name.
        QStringList now = QDir(album).entryList({"pic*"}, QDir::Files, QDir::Name);
        now.removeAll("pic1.jpg");
        now.removeAll("pic2.jpg");
        QCOMPARE(now.size(), 1);
        QVERIFY2(note.contains(QString("taken.jpg is now %1, not pic2.jpg as previewed").arg(now.first())),
                 qPrintable(note));
        // `other.jpg` received the name that was previewed, so it does not belong in the list of
        // differences.
        QVERIFY(!note.contains("other.jpg"));
    }
};

VEMLARIX_TEST_MAIN(TestMainWindowRename)
#include "tst_mainwindow_rename.moc"
