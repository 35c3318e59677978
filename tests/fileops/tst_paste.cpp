/*
 * Pastes files and folders through a real main window and checks what ends up on disk, in the
 * information files, in the list and tree, and in the messages shown. One window serves the whole
 * run while the folder under it is replaced for each case, so settings changed on the window must
 * be put back. A typical case writes files, opens the source, selects, copies or cuts, opens the
 * destination and pastes. Questions appear while the paste call is still running, so their answers
 * are queued before it starts.
 */
#include "testsupport.h"

#include "fileopsfixtures.h"
#include "killpoints.h"
#include "modalanswers.h"
#include "windowcases.h"

#include "app/mainwindow.h"
#include "browse/iconview.h"
#include "browse/tableview.h"
#include "browse/treemodel.h"
#include "fileops/fileprogresswidget.h"
#include "fileops/overwritedlg.h"
#include "fileops/waitmsec.h"
#include "platform/failurebox.h"
#include "platform/folderwatch.h"
#include "platform/folderwatcher.h"
#include "prefs/movieplayer.h"
#include "store/list_jpginfo_model.h"
#include "store/lji_manager.h"
#include "store/thumbnailname.h"
#include "viewer/imageviewer.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>

#include <sys/stat.h>

using namespace fixtures;

namespace {

// Presses a standard button of an overwrite question. A failed check returns from this helper
// only, not from the case that called it, though the case is still marked as failed.
void click(QWidget *w, QDialogButtonBox::StandardButton which)
{
    auto *dialog = qobject_cast<OverwriteDlg *>(w);
    QVERIFY(dialog);
    dialog->buttonBox->button(which)->click();
}

// Presses Rename, after typing a name if one is given. The button is found by its label, as it has
// no standard code here.
void clickRename(QWidget *w, const QString &typed)
{
    auto *dialog = qobject_cast<OverwriteDlg *>(w);
    QVERIFY(dialog);
    // A null string means that the suggested name is kept. An empty string that is not null would
    // be typed in and so wipe the suggestion.
    if (!typed.isNull())
        dialog->lineEdit_newName->setText(typed);
    for (QAbstractButton *b : dialog->buttonBox->buttons())
        if (b->text() == QLatin1String("&Rename"))
            b->click();
}

// Counts the events of one type that a widget receives.
class EventCounter : public QObject
{
public:
    explicit EventCounter(QEvent::Type t) : type(t) {}
    const QEvent::Type type;
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type)
            ++count;
        // Returning false lets the event go on to the widget, so counting does not change how it
        // behaves.
        return false;
    }
};

// Tells the answerer which windows are questions: overwrite dialogs and message boxes. A case that
// expects no question uses it with no answer queued and checks that the count stays 0.
bool questionsOnly(QWidget *w)
{
    return qobject_cast<OverwriteDlg *>(w) || qobject_cast<QMessageBox *>(w);
}

} // namespace

class TestPaste : public QObject, protected WindowFixture
{
    Q_OBJECT

private:
    // A record read back from the folder's information file, as a new program run would see it.
    JpgInfo stored(const QString &dir, const QString &name)
    {
        // A manager of its own, not the window's, so the result comes from the file and not from
        // anything the window holds in memory. When the name is not recorded, a default record
        // comes back, and callers recognise it by its empty filename.
        Lji_manager reader;
        for (const JpgInfo &record : reader.load_list_jpginfo(dir))
            if (record.filename == name)
                return record;
        return JpgInfo();
    }

private slots:
    // One window for all cases: closing a main window ends the application's event loops, and
    // the questions run in loops of their own.
    void initTestCase() { startWindow(); }

    // The window has to go while the application object still exists, as widgets must not outlive
    // it.
    void cleanupTestCase() { w.reset(); }

    void init() { makeFolder(); }

    void cleanup()
    {
        // The order matters: the window leaves the folder first, and only then is the folder
        // deleted. The clipboard list is emptied because the window lives on and would carry paths
        // of the deleted folder into the next case.
        leaveFolder();
        w->copy_cut_src_dirdfn_list.clear();
        temp.reset();
    }

    void copy_or_cut_and_paste_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("toolbar");
        QTest::newRow("copy, menu actions") << true << false;
        QTest::newRow("cut, menu actions") << false << false;
        QTest::newRow("copy, navigation bar") << true << true;
        QTest::newRow("cut, navigation bar") << false << true;
    }

    // The user's way in: select, Copy or Cut, go to another folder, Paste. The pictures and
    // their records (rating here) arrive; a cut takes them out of the source folder and its list.
    void copy_or_cut_and_paste()
    {
        QFETCH(bool, copy);
        QFETCH(bool, toolbar);
        QVERIFY(writeFile(path("A/a.jpg"), "picture a"));
        QVERIFY(writeFile(path("A/b.jpg"), "picture b"));
        QVERIFY(writeFile(path("A/c.jpg"), "picture c"));
        QVERIFY(QDir().mkpath(path("B")));
        open("A");
        // The rating marks the record: finding 3 in B shows that the record travelled with the
        // picture and was not made new there.
        windowfixture::changeRecord(w, "a.jpg").rating = 3;
        select({"a.jpg", "b.jpg"});
        QAction *cutOrCopy =
            copy ? (toolbar ? windowfixture::entry(w->navigationToolBar, QStringLiteral("Copy"))
                            : w->actionCopy)
                 : (toolbar ? windowfixture::entry(w->navigationToolBar, QStringLiteral("Cut"))
                            : w->actionCut);
        cutOrCopy->trigger();
        // The clipboard holds full paths, not names, so it stays valid after another folder is
        // opened. Whether they are copied or moved is kept apart from it, in copy_flag.
        QCOMPARE(w->copy_cut_src_dirdfn_list, QStringList({path("A/a.jpg"), path("A/b.jpg")}));
        QCOMPARE(w->copy_flag, copy);
        open("B");
        (toolbar ? windowfixture::entry(w->navigationToolBar, QStringLiteral("Paste")) : w->actionPaste)
            ->trigger();

        QCOMPARE(readFile(path("B/a.jpg")), QByteArray("picture a"));
        QCOMPARE(readFile(path("B/b.jpg")), QByteArray("picture b"));
        QCOMPARE(QFileInfo::exists(path("A/a.jpg")), copy);
        QCOMPARE(QFileInfo::exists(path("A/b.jpg")), copy);
        QCOMPARE(stored(path("B"), "a.jpg").rating, qint8(3));
        QVERIFY(windowfixture::listRow(w, "a.jpg") >= 0 && windowfixture::listRow(w, "b.jpg") >= 0);
        // The record must follow the file: after a cut, A's information file no longer lists
        // a.jpg, while after a copy both folders list it.
        QCOMPARE(stored(path("A"), "a.jpg").filename.isEmpty(), !copy);
        // The clipboard is emptied after a copy as well as after a cut, so a second Paste would
        // find nothing. A progress step of -1 means that no paste is under way.
        QVERIFY(w->copy_cut_src_dirdfn_list.isEmpty());
        QCOMPARE(w->paste_progress_step, -1);
        QVERIFY(!w->file_operation_running());
    }

    // A move out of the shown folder is the program's own change: afterwards a file that comes
    // beside the folder from another program leaves its list and selection alone.
    void move_out_is_not_an_outside_change()
    {
        for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
            QVERIFY(writeFile(path(QStringLiteral("A/") + name), name));
        QVERIFY(QDir().mkpath(path("A/sub")));
        platform::waitForTheFileClock();
        open("A");
        select({"b.jpg"});
        w->actionCut->trigger();
        // The focus has a say in how a paste runs: a single picture pasted while a viewer has the
        // focus goes a different way. The list gets the focus here so that the ordinary way is
        // taken.
        w->iconView->setFocus();
        w->paste_dirs_files(to_currentIndex, path("A/sub"));
        QCOMPARE(readFile(path("A/sub/b.jpg")), QByteArray("b.jpg"));
        select({"c.jpg"});

        // The spies start after the move, so they see only what the new file beside the folder
        // causes.
        QSignalSpy resets(windowfixture::listModel(w), &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy timeouts(windowfixture::folderWatcher(w)->timer(), &QTimer::timeout);
        QVERIFY(writeFile(path("beside.jpg"), "d"));
        // The watcher's timer has to fire first: it proves that the outside change was noticed.
        // Without this wait, a count of no resets could simply mean that nothing had happened yet.
        QTRY_VERIFY(timeouts.count() >= 1);
        QCoreApplication::processEvents();
        QCOMPARE(resets.count(), 0);
        QCOMPARE(w->get_selected_fn_list(false), QStringList{"c.jpg"});
        QCOMPARE(windowfixture::listRow(w, "b.jpg"), -1);
    }

    void animation_player_lets_go_of_a_moved_file_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QString>("held");
        // The folder meets one of its name and is moved under a new one.
        QTest::addColumn<bool>("clash");
        // The held file decides the outcome: b.png and the folder sub are pasted, c.png is not.
        // The player should therefore let go in the three rows where a cut takes the held file
        // along, and keep it in the other two.
        QTest::newRow("cut picture") << false << "A/b.png" << false;
        QTest::newRow("cut folder holding it") << false << "A/sub/s.png" << false;
        QTest::newRow("cut folder taking a new name") << false << "A/sub/s.png" << true;
        QTest::newRow("copied picture") << true << "A/b.png" << false;
        QTest::newRow("another picture") << false << "A/c.png" << false;
    }

    // A file that moves away leaves the animation player, which would show a path that is gone;
    // a copy, or a move of other files, leaves it as it is.
    void animation_player_lets_go_of_a_moved_file()
    {
        QFETCH(bool, copy);
        QFETCH(QString, held);
        QFETCH(bool, clash);
        // With a clash, B already has a folder called sub, which brings up one question; the
        // answer renames the arriving folder to moved.
        QVERIFY(QDir().mkpath(path("A/sub")) && QDir().mkpath(path(clash ? "B/sub" : "B")));
        for (const char *name : {"A/b.png", "A/c.png", "A/sub/s.png"}) {
            const QFileInfo file(path(QLatin1String(name)));
            QVERIFY(!testsupport::writePicture(file.path(), file.fileName(), QSize(8, 6), "PNG").isEmpty());
        }
        open("A");
        MoviePlayer *player = w->get_moviePlayer();
        player->load_movie(path(held));
        QCOMPARE(player->get_dirfn(), path(held));
        select({"b.png", "sub"});
        (copy ? w->actionCopy : w->actionCut)->trigger();
        // Into a folder of the tree, the folder on show staying: opening another lets go anyway.
        w->iconView->setFocus();
        DialogAnswerer answerer(questionsOnly);
        answerer.add([](QWidget *d) { clickRename(d, QStringLiteral("moved")); });
        w->paste_dirs_files(to_currentIndex, path("B"));
        QCOMPARE(answerer.answered(), clash ? 1 : 0);
        QVERIFY(QFileInfo::exists(path("B/b.png")) &&
                QFileInfo::exists(path(clash ? "B/moved/s.png" : "B/sub/s.png")));
        const bool moved = !copy && held != QLatin1String("A/c.png");
        // After the renamed move the picture lies at B/moved/s.png, yet the player is expected to
        // hold nothing and not the new path.
        QCOMPARE(player->get_dirfn(), moved ? QString() : path(held));
        // Unloads the picture, because the player belongs to the shared window and the folder is
        // about to be deleted.
        player->load_movie(QString());
    }

    // Cancelled at a file's question, the paste moves nothing: the animation of a folder that
    // was to move plays on.
    void animation_player_keeps_its_file_when_the_paste_is_cancelled()
    {
        QVERIFY(QDir().mkpath(path("A/sub")) && QDir().mkpath(path("B")));
        // Only b.png has a namesake in B. The folder sub meets no clash, so the cancelled question
        // belongs to a different item than the one being played.
        for (const char *name : {"A/b.png", "A/sub/s.png", "B/b.png"}) {
            const QFileInfo file(path(QLatin1String(name)));
            QVERIFY(!testsupport::writePicture(file.path(), file.fileName(), QSize(8, 6), "PNG").isEmpty());
        }
        open("A");
        MoviePlayer *player = w->get_moviePlayer();
        player->load_movie(path("A/sub/s.png"));
        QCOMPARE(player->get_dirfn(), path("A/sub/s.png"));
        select({"b.png", "sub"});
        w->actionCut->trigger();
        w->iconView->setFocus();
        ModalAnswers answers({[](QWidget *d) { click(d, QDialogButtonBox::Cancel); }});
        // The cancel must reach items that had no question of their own: sub stays in A although
        // nothing stood in its way. The paste reports this by returning false.
        QVERIFY(!w->paste_dirs_files(to_currentIndex, path("B")));
        QCOMPARE(answers.left(), 0);
        QCOMPARE(answers.unexpected, 0);
        QVERIFY(QFileInfo::exists(path("A/sub/s.png")) && QFileInfo::exists(path("A/b.png")));
        QVERIFY(!QFileInfo::exists(path("B/sub")));
        QCOMPARE(player->get_dirfn(), path("A/sub/s.png"));
        player->load_movie(QString());
    }

    // A picture another program adds to the shown folder while an overwrite question is open is
    // news: it shows up once the question is answered, even when nothing was pasted.
    void outside_change_during_an_overwrite_question()
    {
        QVERIFY(writeFile(path("A/x.jpg"), "new x"));
        QVERIFY(writeFile(path("B/x.jpg"), "old x"));
        platform::waitForTheFileClock();
        open("A");
        select({"x.jpg"});
        w->actionCopy->trigger();
        w->iconView->setFocus();
        const QString arriving = path("A/z.jpg");
        // The new file is written from inside the question, while the paste call is still waiting
        // for an answer. The path is captured by value, so the handler does not depend on the
        // local variable.
        ModalAnswers answers({[arriving](QWidget *d) {
            QVERIFY(writeFile(arriving, "z"));
            click(d, QDialogButtonBox::Cancel);
        }});
        QVERIFY(!w->paste_dirs_files(to_currentIndex, path("B")));
        QCOMPARE(answers.left(), 0);
        QCOMPARE(readFile(path("B/x.jpg")), QByteArray("old x"));
        // The list is read again some time after the change, not within the paste call, so the
        // check polls until the row appears.
        QTRY_VERIFY(windowfixture::listRow(w, "z.jpg") >= 0);
    }

    void paste_goes_into_the_current_folder_row_data()
    {
        QTest::addColumn<bool>("toolbar");
        QTest::newRow("menu action") << false;
        QTest::newRow("navigation bar") << true;
    }

    // With a folder row current in the list, the list's Paste (and the bar's) puts the pictures
    // into that folder rather than beside it.
    void paste_goes_into_the_current_folder_row()
    {
        QFETCH(bool, toolbar);
        QVERIFY(writeFile(path("A/a.jpg"), "picture a"));
        QVERIFY(QDir().mkpath(path("B/album")));
        QVERIFY(writeFile(path("B/b.jpg"), "picture b"));
        open("A");
        select({"a.jpg"});
        w->actionCopy->trigger();
        open("B");
        const QModelIndex album = windowfixture::tableIndex(w, "album");
        QVERIFY(album.isValid());
        // Both the current index and the selection move to the album row, as a click on it would
        // do. The current row is what sends the paste to B/album; with no folder row current it
        // would go to B.
        w->tableView->selectionModel()->setCurrentIndex(album, QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows);
        (toolbar ? windowfixture::entry(w->navigationToolBar, QStringLiteral("Paste")) : w->actionPaste)
            ->trigger();
        QCOMPARE(readFile(path("B/album/a.jpg")), QByteArray("picture a"));
        QVERIFY(!QFileInfo::exists(path("B/a.jpg")));
        QVERIFY(!w->file_operation_running());
    }

    void paste_into_a_folder_of_the_shown_one_keeps_both_files_right_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::newRow("copy") << true;
        QTest::newRow("cut") << false;
    }

    // Pasted into a folder row of the shown folder, the picture's record goes into that folder's
    // information file; the shown folder's own file and list keep the other pictures' records,
    // and lose the pasted one only for a cut.
    void paste_into_a_folder_of_the_shown_one_keeps_both_files_right()
    {
        QFETCH(bool, copy);
        QVERIFY(writeFile(path("A/a.jpg"), "picture a"));
        QVERIFY(writeFile(path("A/b.jpg"), "picture b"));
        QVERIFY(QDir().mkpath(path("A/album")));
        open("A");
        windowfixture::changeRecord(w, "a.jpg").rating = 3;
        windowfixture::changeRecord(w, "b.jpg").rating = 4;
        // Puts both ratings on disk before the paste, so that the later checks can tell whether
        // A's information file was damaged or overwritten by the one meant for the album.
        QVERIFY(w->save_list_jpginfo_current_dir());
        select({"a.jpg"});
        (copy ? w->actionCopy : w->actionCut)->trigger();
        const QModelIndex album = windowfixture::tableIndex(w, "album");
        QVERIFY(album.isValid());
        w->tableView->selectionModel()->setCurrentIndex(album, QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows);
        w->actionPaste->trigger();
        QTRY_VERIFY(!w->file_operation_running());

        QCOMPARE(readFile(path("A/album/a.jpg")), QByteArray("picture a"));
        QCOMPARE(stored(path("A/album"), "a.jpg").rating, qint8(3));
        QCOMPARE(stored(path("A"), "b.jpg").rating, qint8(4));
        QCOMPARE(windowfixture::shownFolder(w), path("A"));
        // The shown list must still hold A's records. If the list of the album had taken its
        // place, b.jpg would be missing here.
        QCOMPARE(windowfixture::record(w, "b.jpg").rating, qint8(4));
        QCOMPARE(QFileInfo::exists(path("A/a.jpg")), copy);
        QCOMPARE(windowfixture::listRow(w, "a.jpg") >= 0, copy);
        if (copy)
            QCOMPARE(stored(path("A"), "a.jpg").rating, qint8(3));
        else
            QVERIFY(stored(path("A"), "a.jpg").filename.isEmpty());
        // The list behind the view and the rows on show must agree after the cut took one out; a
        // difference would mean that one was updated without the other.
        QCOMPARE(windowfixture::listedNames(w).size(), w->proxyModel->rowCount());
    }

    void paste_with_empty_clipboard_does_nothing()
    {
        QVERIFY(QDir().mkpath(path("A")));
        open("A");
        // With nothing on the clipboard, the paste returns false and leaves no trace, not even an
        // information file in the folder.
        QVERIFY(!w->paste_dirs_files_to_current_dir());
        QVERIFY(!QFileInfo::exists(path("A/.showInfo.lji")));
    }

    void paste_into_own_folder_numbers_the_copy()
    {
        QVERIFY(writeFile(path("A/IMG_0001.jpg"), "one"));
        QVERIFY(writeFile(path("A/album/x.jpg"), "x"));
        open("A");
        select({"album", "IMG_0001.jpg"});
        w->actionCopy->trigger();
        DialogAnswerer answerer(questionsOnly);
        // Pasting into the folder the items came from asks nothing and numbers the copies.
        // IMG_0001.jpg loses its number and counts afresh as IMG_1.jpg, the folder album becomes
        // album_1, and the originals stay as they were.
        QVERIFY(w->paste_dirs_files_to_current_dir());
        QCOMPARE(answerer.answered(), 0);
        QCOMPARE(readFile(path("A/IMG_1.jpg")), QByteArray("one"));
        QCOMPARE(readFile(path("A/album_1/x.jpg")), QByteArray("x"));
        QCOMPARE(readFile(path("A/IMG_0001.jpg")), QByteArray("one"));
    }

    void overwrite_answers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("expected"); // name=content in B after the paste
        QTest::newRow("yes") << "yes" << QStringList{"x.jpg=new x", "y.jpg=y"};
        QTest::newRow("no") << "no" << QStringList{"x.jpg=old x", "y.jpg=y"};
        // x.jpg is the only name that clashes, so the answer decides where its new content goes.
        // y.jpg arrives without a question unless the whole paste is cancelled.
        QTest::newRow("rename") << "rename" << QStringList{"x.jpg=old x", "y.jpg=y", "z.jpg=new x"};
        QTest::newRow("rename to a taken name")
            << "rename x" << QStringList{"x.jpg=old x", "x_1.jpg=new x", "y.jpg=y"};
        // Cancel stops the whole paste and not just the item asked about: y.jpg had no clash, yet
        // it stays in A.
        QTest::newRow("cancel") << "cancel" << QStringList{"x.jpg=old x"};
    }

    void overwrite_answers()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, expected);
        QVERIFY(writeFile(path("A/x.jpg"), "new x"));
        QVERIFY(writeFile(path("A/y.jpg"), "y"));
        QVERIFY(writeFile(path("B/x.jpg"), "old x"));
        open("A");
        select({"x.jpg", "y.jpg"});
        // A cut is used because it is the case where something could get lost: a file that does
        // not arrive must still be in A.
        w->actionCut->trigger();
        open("B");
        DialogAnswerer answerer(questionsOnly);
        answerer.add([&](QWidget *d) {
            if (answer == "yes")
                click(d, QDialogButtonBox::Yes);
            else if (answer == "no")
                click(d, QDialogButtonBox::No);
            else if (answer == "rename")
                clickRename(d, "z.jpg");
            else if (answer == "rename x")
                clickRename(d, "x.jpg");
            else
                click(d, QDialogButtonBox::Cancel);
        });
        w->actionPaste->trigger();
        QCOMPARE(answerer.answered(), 1);
        QStringList found;
        // Joins name and content, so that one comparison covers both. The filter has no hidden
        // files, which keeps the information file .showInfo.lji out of the result.
        for (const QString &name : QDir(path("B")).entryList(QDir::Files, QDir::Name))
            found << name + "=" + QString::fromLatin1(readFile(path("B/") + name));
        QCOMPARE(found, expected);
        // Nothing is lost: what did not move is still in its source folder.
        const bool xMoved = answer != "no" && answer != "cancel";
        QCOMPARE(QFileInfo::exists(path("A/x.jpg")), !xMoved);
        QCOMPARE(QFileInfo::exists(path("A/y.jpg")), answer == "cancel");
    }

    void apply_to_the_rest_asks_once()
    {
        for (const char *name : {"p.jpg", "q.jpg", "r.jpg"}) {
            QVERIFY(writeFile(path("A/") + name, "new"));
            QVERIFY(writeFile(path("B/") + name, "old"));
        }
        open("A");
        select({"p.jpg", "q.jpg", "r.jpg"});
        w->actionCopy->trigger();
        open("B");
        DialogAnswerer answerer(questionsOnly);
        answerer.add([](QWidget *d) {
            auto *dialog = qobject_cast<OverwriteDlg *>(d);
            // Asks whether the box would be visible with its dialog on screen, so the answer
            // depends on the box having been hidden and not on the dialog's own state.
            QVERIFY(dialog && dialog->checkBox_applyToRest->isVisibleTo(dialog));
            dialog->checkBox_applyToRest->setChecked(true);
            clickRename(d, QString());
        });
        w->actionPaste->trigger();
        // Three clashes, one question: the answer given for the first item is used for the other
        // two, and each of the copies gets its own suggested name.
        QCOMPARE(answerer.answered(), 1);
        QCOMPARE(QDir(path("B")).entryList(QDir::Files, QDir::Name),
                 QStringList({"p.jpg", "p_1.jpg", "q.jpg", "q_1.jpg", "r.jpg", "r_1.jpg"}));
        QCOMPARE(readFile(path("B/q_1.jpg")), QByteArray("new"));
        QCOMPARE(readFile(path("B/q.jpg")), QByteArray("old"));
    }

    void single_item_question_hides_apply_to_the_rest()
    {
        QVERIFY(writeFile(path("A/x.jpg"), "new"));
        QVERIFY(writeFile(path("B/x.jpg"), "old"));
        open("A");
        select({"x.jpg"});
        w->actionCopy->trigger();
        open("B");
        // Starts as false, so the case also fails when the question never appears and the handler
        // does not run.
        bool hidden = false;
        DialogAnswerer answerer(questionsOnly);
        answerer.add([&](QWidget *d) {
            hidden = !qobject_cast<OverwriteDlg *>(d)->checkBox_applyToRest->isVisibleTo(d);
            click(d, QDialogButtonBox::No);
        });
        w->actionPaste->trigger();
        QVERIFY(hidden);
    }

    void folder_into_itself_or_its_sub_folder_is_refused_data()
    {
        QTest::addColumn<QString>("dest");
        QTest::addColumn<int>("messages");
        // Both pastes are refused, but only one with a message. Pasting sub into A/sub returns
        // false silently; pasting it into A/sub/inner also shows a box.
        QTest::newRow("into itself") << "A/sub" << 0;
        QTest::newRow("into its sub-folder") << "A/sub/inner" << 1;
    }

    void folder_into_itself_or_its_sub_folder_is_refused()
    {
        QFETCH(QString, dest);
        QFETCH(int, messages);
        QVERIFY(writeFile(path("A/sub/inner/pic.jpg"), "pic"));
        open("A");
        select({"sub"});
        w->actionCut->trigger();
        // The tree is noted before the paste and compared afterwards, because a cut that started
        // and then failed could leave new folders or missing files behind.
        const QStringList before = treeNames(path("A"));
        QString shown;
        DialogAnswerer answerer(questionsOnly);
        answerer.add([&](QWidget *d) {
            auto *box = qobject_cast<QMessageBox *>(d);
            QVERIFY(box);
            shown = box->windowTitle() + "|" + box->text();
            box->button(QMessageBox::Cancel)->click();
        });
        QVERIFY(!w->paste_dirs_files(to_currentIndex, path(dest)));
        QCOMPARE(answerer.answered(), messages);
        if (messages)
            QCOMPARE(
                shown,
                QString("Impossible|Could not paste %1\n to %2").arg(path("A/sub"), path(dest + "/sub")));
        QCOMPARE(treeNames(path("A")), before);
        QVERIFY(!w->file_operation_running());
    }

    void two_sources_of_one_name_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("inB");
        // With yes, the second file takes the name in B and the first stays in C1. With no, the
        // first is in B and the second stays in C2. With rename, both reach B, the second as
        // x_1.jpg.
        QTest::newRow("overwrite: the later wins") << "yes" << QStringList{"x.jpg=second"};
        QTest::newRow("skip: the earlier stays") << "no" << QStringList{"x.jpg=first"};
        QTest::newRow("rename: both arrive") << "rename" << QStringList{"x.jpg=first", "x_1.jpg=second"};
    }

    // Same-named files from two folders (as a search hands them over) never land on each other;
    // whatever is not moved stays in its own folder.
    void two_sources_of_one_name()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, inB);
        QVERIFY(writeFile(path("C1/x.jpg"), "first"));
        QVERIFY(writeFile(path("C2/x.jpg"), "second"));
        QVERIFY(QDir().mkpath(path("B")));
        open("B");
        // The clipboard is filled by hand, since one folder cannot hold two files of the same name
        // to select. The list of paths and the list of records run in parallel: the record at a
        // position belongs to the path at that position.
        w->copy_cut_src_dirdfn_list = QStringList{path("C1/x.jpg"), path("C2/x.jpg")};
        w->copy_cut_src_jpgInfo_list = {JpgInfo::newEntry("x.jpg", false), JpgInfo::newEntry("x.jpg", false)};
        w->copy_flag = false;
        DialogAnswerer answerer(questionsOnly);
        answerer.add([&](QWidget *d) {
            if (answer == "yes")
                click(d, QDialogButtonBox::Yes);
            else if (answer == "no")
                click(d, QDialogButtonBox::No);
            else
                clickRename(d, QString());
        });
        QVERIFY(w->paste_dirs_files(to_current_dir));
        // B holds no x.jpg at the start, so the clash is between the two arriving files. The name
        // the first one is going to take has to count as taken for the second.
        QCOMPARE(answerer.answered(), 1);
        QStringList found;
        for (const QString &name : QDir(path("B")).entryList(QDir::Files, QDir::Name))
            found << name + "=" + QString::fromLatin1(readFile(path("B/") + name));
        QCOMPARE(found, inB);
        // Collects the contents from B and from both source folders, so that a file left behind
        // counts as kept. Both texts must turn up somewhere, whichever answer was given.
        QStringList everywhere = found;
        for (const char *dir : {"C1", "C2"})
            if (QFileInfo::exists(path(dir) + "/x.jpg"))
                everywhere << QString::fromLatin1(readFile(path(dir) + "/x.jpg"));
        QVERIFY(everywhere.join(",").contains("first"));
        QVERIFY(everywhere.join(",").contains("second"));
    }

    // The two names differ only in case, so the file system has to tell them apart for both files
    // to be written at all. Comparing names without regard to case would bring up a question here,
    // and none is expected.
    void case_twins_stay_apart()
    {
        QVERIFY(writeFile(path("A/IMG.JPG"), "upper"));
        QVERIFY(writeFile(path("A/img.jpg"), "lower"));
        QVERIFY(QDir().mkpath(path("B")));
        open("A");
        select({"IMG.JPG", "img.jpg"});
        w->actionCut->trigger();
        open("B");
        DialogAnswerer answerer(questionsOnly);
        w->actionPaste->trigger();
        QCOMPARE(answerer.answered(), 0);
        QCOMPARE(readFile(path("B/IMG.JPG")), QByteArray("upper"));
        QCOMPARE(readFile(path("B/img.jpg")), QByteArray("lower"));
        QVERIFY(windowfixture::listRow(w, "IMG.JPG") >= 0 && windowfixture::listRow(w, "img.jpg") >= 0);
    }

    // A paste asked for while another waits for an answer is turned away.
    void second_paste_during_a_question_is_refused()
    {
        QVERIFY(writeFile(path("A/x.jpg"), "new"));
        QVERIFY(writeFile(path("B/x.jpg"), "old"));
        open("A");
        select({"x.jpg"});
        w->actionCopy->trigger();
        open("B");
        // Starts as true, so the check passes only if the nested call really ran and returned
        // false.
        bool second = true;
        QStringList clipboard;
        DialogAnswerer answerer(questionsOnly);
        answerer.add([&](QWidget *d) {
            second = w->paste_dirs_files_to_current_dir();
            // Copy is also turned away while the question is open: the clipboard must still name
            // A/x.jpg and not something from B, since the waiting paste goes on with it.
            w->actionCopy->trigger();
            clipboard = w->copy_cut_src_dirdfn_list;
            click(d, QDialogButtonBox::Yes);
        });
        w->actionPaste->trigger();
        QCOMPARE(answerer.answered(), 1);
        QVERIFY(!second);
        // The first paste is not disturbed by the refused one: it still holds its source and
        // finishes the overwrite afterwards.
        QCOMPARE(clipboard, QStringList{path("A/x.jpg")});
        QCOMPARE(readFile(path("B/x.jpg")), QByteArray("new"));
    }

    // A failed item is summed up once at the end and not recorded in the destination's list.
    void failures_are_summed_up_and_not_recorded()
    {
        QVERIFY(writeFile(path("A/a.jpg"), "a"));
        QVERIFY(writeFile(path("A/b.jpg"), "b"));
        QVERIFY(QDir().mkpath(path("B")));
        open("A");
        windowfixture::changeRecord(w, "b.jpg").rating = 4;
        windowfixture::changeRecord(w, "a.jpg").rating = 2;
        select({"a.jpg", "b.jpg"});
        w->actionCopy->trigger();
        open("B");
        // The file disappears after it was put on the clipboard, so its copy has to fail while
        // a.jpg can still be pasted.
        QVERIFY(QFile::remove(path("A/b.jpg")));
        QString summary;
        DialogAnswerer answerer(questionsOnly);
        answerer.add([&](QWidget *d) {
            auto *box = qobject_cast<QMessageBox *>(d);
            QVERIFY(box);
            summary = box->windowTitle() + "|" + box->text();
            box->button(QMessageBox::Ok)->click();
        });
        w->actionPaste->trigger();
        QCOMPARE(answerer.answered(), 1);
        QVERIFY2(summary.startsWith("Failed|1 item(s) could not be pasted."), qPrintable(summary));
        QVERIFY(summary.contains(
            QString("Could not copy from %1 to\n %2").arg(path("A/b.jpg"), path("B/b.jpg"))));
        QCOMPARE(readFile(path("B/a.jpg")), QByteArray("a"));
        QCOMPARE(stored(path("B"), "a.jpg").rating, qint8(2));
        // The rating of 4 was carried along with the clipboard, but a record without its file
        // would be wrong, so b.jpg must be absent from B's information file while a.jpg is there
        // with its 2.
        QVERIFY(stored(path("B"), "b.jpg").filename.isEmpty());
    }

    void folder_overwrite_puts_the_replaced_folder_in_the_trash_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::newRow("copy") << true;
        QTest::newRow("cut") << false;
    }

    // The target folder becomes the source's content; what only the target held is never
    // deleted for good: the replaced folder is in the trash, with its information file.
    void folder_overwrite_puts_the_replaced_folder_in_the_trash()
    {
        QFETCH(bool, copy);
        QVERIFY(writeFile(path("src/sub/x.jpg"), "new x"));
        QVERIFY(writeFile(path("src/sub/.hid/h.txt"), "new h"));
        QVERIFY(writeFile(path("dst/sub/x.jpg"), "old x"));
        QVERIFY(writeFile(path("dst/sub/.hid/h.txt"), "old h"));
        // A file that exists only in the target tells replacing from merging: after a merge it
        // would still lie in dst/sub, after a replacement it is found in the trash.
        QVERIFY(writeFile(path("dst/sub/only_in_target.txt"), "only mine"));
        // Read before the paste, because a cut takes the source folder away. Hidden entries matter
        // too, which is why both sides have a .hid folder.
        const QStringList sourceNames = treeNames(path("src/sub"));
        open("src");
        select({"sub"});
        (copy ? w->actionCopy : w->actionCut)->trigger();
        open("dst");
        DialogAnswerer answerer(questionsOnly);
        answerer.add([](QWidget *d) {
            QVERIFY(qobject_cast<OverwriteDirDlg *>(d));
            click(d, QDialogButtonBox::Yes);
        });
        w->actionPaste->trigger();
        QCOMPARE(answerer.answered(), 1);
        QCOMPARE(treeNames(path("dst/sub")), sourceNames);
        QCOMPARE(readFile(path("dst/sub/x.jpg")), QByteArray("new x"));
        QCOMPARE(readFile(path("dst/sub/.hid/h.txt")), QByteArray("new h"));
        QCOMPARE(QFileInfo::exists(path("src/sub")), copy);

        // The entry is found through the trash information that names the original path, because
        // the folder may have a different name inside the trash.
        const QString trashed =
            trashedEntry(testsupport::homePath() + "/.local/share/Trash", path("dst/sub"));
        QVERIFY2(!trashed.isEmpty(), "no trash information names the replaced folder");
        QCOMPARE(readFile(trashed + "/only_in_target.txt"), QByteArray("only mine"));
        QCOMPARE(readFile(trashed + "/x.jpg"), QByteArray("old x"));
        QCOMPARE(readFile(trashed + "/.hid/h.txt"), QByteArray("old h"));
    }

    // The replaced folder's thumbnails go with it; another folder's stay.
    void folder_overwrite_forgets_the_replaced_thumbnails()
    {
        QVERIFY(writeFile(path("src/sub/x.jpg"), "new x"));
        QVERIFY(writeFile(path("dst/sub/x.jpg"), "old x"));
        // old.jpg has no namesake in the arriving folder, so nothing can make its thumbnail again
        // after the paste and its absence is a clear sign of the clean-up.
        QVERIFY(writeFile(path("dst/sub/old.jpg"), "old"));
        QVERIFY(writeFile(path("dst/other/y.jpg"), "y"));
        const QString thumbs = windowfixture::thumbnailFolder(w);
        QVERIFY(!thumbs.isEmpty());
        const auto thumbOf = [&](const QString &folder, const QString &name) {
            return thumbnailFilePath(thumbs, path(folder), name);
        };
        // The thumbnails are plain text files put where the window looks for them. One belongs to
        // the folder about to be replaced, the other to a folder beside it that must be left
        // alone.
        for (const QString &thumb : {thumbOf("dst/sub", "old.jpg"), thumbOf("dst/other", "y.jpg")})
            QVERIFY(writeFile(thumb, "thumb"));
        open("src");
        select({"sub"});
        w->actionCopy->trigger();
        open("dst");
        DialogAnswerer answerer(questionsOnly);
        answerer.add([](QWidget *d) { click(d, QDialogButtonBox::Yes); });
        w->actionPaste->trigger();
        QCOMPARE(answerer.answered(), 1);
        QCOMPARE(readFile(path("dst/sub/x.jpg")), QByteArray("new x"));
        QVERIFY(!QFileInfo::exists(thumbOf("dst/sub", "old.jpg")));
        QCOMPARE(readFile(thumbOf("dst/other", "y.jpg")), QByteArray("thumb"));
    }

    // The question's folder buttons browse with the picture kinds the window lists.
    void folder_question_browses_with_the_picture_kinds()
    {
        QVERIFY(writeFile(path("src/sub/x.jpg"), "new x"));
        QVERIFY(writeFile(path("dst/sub/x.jpg"), "old x"));
        open("src");
        select({"sub"});
        w->actionCopy->trigger();
        open("dst");
        QStringList offered;
        DialogAnswerer answerer(questionsOnly);
        answerer.add([&](QWidget *d) {
            QVERIFY(qobject_cast<OverwriteDirDlg *>(d));
            // The source's button comes first, the target's second.
            const QList<QPushButton *> folders = d->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly);
            QCOMPARE(folders.size(), 2);
            // Set up before the click, because the click is what opens the browser. Rejecting it
            // returns to the overwrite question, which then still needs its own answer.
            modaltest::onNext<QFileDialog>([&](QFileDialog *browser) {
                offered = browser->nameFilters();
                browser->reject();
            });
            folders.first()->click();
            click(d, QDialogButtonBox::No);
        });
        w->actionPaste->trigger();
        QCOMPARE(answerer.answered(), 1);
        // The filter is the window's own patterns joined by blanks: patterns *.jpg and *.png would
        // give "All Image files (*.jpg *.png)".
        QCOMPARE(offered, QStringList{"All Image files (" + windowfixture::nameFilters(w).join(' ') + ")"});
        QCOMPARE(readFile(path("dst/sub/x.jpg")), QByteArray("old x"));
    }

    void folder_overwrite_asks_when_the_trash_refuses_data()
    {
        QTest::addColumn<bool>("deleteForGood");
        QTest::newRow("keep the old folder") << false;
        QTest::newRow("delete it for good") << true;
    }

    // A volume whose trash cannot be made: the usual question, and only a yes deletes.
    void folder_overwrite_asks_when_the_trash_refuses()
    {
        QFETCH(bool, deleteForGood);
        Tmpfs fs;
        REQUIRE_TMPFS(fs);
        // A file where the volume's trash folder would go.
        QVERIFY(writeFile(fs.path() + QStringLiteral("/.Trash-%1").arg(::getuid()), "not a folder"));
        QVERIFY(writeFile(path("src/sub/x.jpg"), "new x"));
        QVERIFY(writeFile(fs.path() + "/sub/x.jpg", "old x"));
        QVERIFY(writeFile(fs.path() + "/sub/only_in_target.txt", "only mine"));
        open("src");
        select({"sub"});
        w->actionCopy->trigger();
        QVERIFY(windowfixture::openFolder(w, fs.path()));
        QString question, summary;
        DialogAnswerer answerer(questionsOnly);
        // Answers are used in the order they are queued: yes to the overwrite, then the question
        // about deleting for good, then the summary box.
        answerer.add([](QWidget *d) { click(d, QDialogButtonBox::Yes); });
        answerer.add([&](QWidget *d) {
            auto *box = qobject_cast<QMessageBox *>(d);
            QVERIFY(box);
            // Long paths are shortened in the box; its details hold them whole.
            question = box->text() + "\n" + box->detailedText();
            box->button(deleteForGood ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        answerer.add([&](QWidget *d) {
            auto *box = qobject_cast<QMessageBox *>(d);
            QVERIFY(box);
            summary = box->text() + "\n" + box->detailedText();
            box->button(QMessageBox::Ok)->click();
        });
        w->actionPaste->trigger();
        // The trash's reason follows the sentence, with no full stop before its colon.
        QVERIFY2(!question.contains(QLatin1String(".:")), qPrintable(question));
        QVERIFY2(question.contains(QString("Could not move %1 to trash: ").arg(fs.path() + "/sub")),
                 qPrintable(question));
        QVERIFY2(question.contains("Do you want to delete it for good?"), qPrintable(question));
        // Deleting for good leads to success, so the summary never comes and two answers are used.
        // Keeping the folder makes the item fail, and the summary is the third.
        QCOMPARE(answerer.answered(), deleteForGood ? 2 : 3);
        if (deleteForGood) {
            QCOMPARE(treeNames(fs.path() + "/sub"), QStringList{"x.jpg"});
            QCOMPARE(readFile(fs.path() + "/sub/x.jpg"), QByteArray("new x"));
        } else {
            // Refusing leaves the old folder complete: both files are there and x.jpg still has
            // its old content, so nothing was removed before the question was asked.
            QCOMPARE(treeNames(fs.path() + "/sub"), QStringList({"only_in_target.txt", "x.jpg"}));
            QCOMPARE(readFile(fs.path() + "/sub/x.jpg"), QByteArray("old x"));
            QVERIFY2(summary.contains("No trash can be used on the volume"), qPrintable(summary));
        }
        // Leads the window out of the mounted volume before fs goes out of scope at the end of the
        // case.
        QVERIFY(windowfixture::openFolder(w, path("src")));
    }

    void failures_say_why_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QString>("line");
        // The placeholders stand for the source and the place it was going to. The wording for a
        // file depends on copy or move, while a folder has the same sentence for both.
        QTest::newRow("copy a file") << "a.jpg" << true << "Could not copy from %1 to\n %2";
        QTest::newRow("move a file") << "a.jpg" << false << "Could not move from %1 to\n %2";
        QTest::newRow("copy a folder") << "album" << true << "Could not paste %1\n to %2";
        QTest::newRow("move a folder") << "album" << false << "Could not paste %1\n to %2";
    }

    // A paste onto a full file system says why, keeps the box within the screen by eliding the
    // long paths, and gives every line in full in the details. Nothing is lost on the way.
    void failures_say_why()
    {
        QFETCH(QString, item);
        QFETCH(bool, copy);
        QFETCH(QString, line);
        // The volume is smaller than one item: 256 KiB of room against files of 400 KiB, so
        // writing runs out of space part way through.
        Tmpfs small(QStringLiteral("size=256k"));
        REQUIRE_TMPFS(small);
        // Three folder names of 100 characters make a path of more than 300, long enough to need
        // shortening in the box, while each name by itself stays within the usual limit of 255.
        const QString deep =
            small.path() + "/" + QString(100, 'd') + "/" + QString(100, 'e') + "/" + QString(100, 'f');
        QVERIFY(QDir().mkpath(deep));
        QVERIFY(writeFile(path("A/a.jpg"), bytes('a', 400 * 1024)));
        QVERIFY(writeFile(path("A/album/p.jpg"), bytes('p', 400 * 1024)));
        open("A");
        const QStringList before = treeNames(path("A"));
        select({item});
        (copy ? w->actionCopy : w->actionCut)->trigger();
        QVERIFY(windowfixture::openFolder(w, deep));
        QString text, details;
        bool fits = false;
        DialogAnswerer answerer(questionsOnly);
        answerer.add([&](QWidget *d) {
            auto *box = qobject_cast<QMessageBox *>(d);
            QVERIFY(box);
            text = box->text();
            details = box->detailedText();
            // No word wider than the box wraps at, and the box within the screen.
            const QFontMetrics metrics(box->font());
            fits = box->frameGeometry().width() <= box->screen()->availableGeometry().width();
            // A word cannot be wrapped, so one wider than the line would stretch the box.
            // Splitting at white space checks each piece, shortened paths included, against the
            // width at which the box wraps.
            for (const QString &word : text.split(QRegularExpression("\\s+")))
                fits = fits && metrics.horizontalAdvance(word) <= platform::messageLineWidth(box);
            box->button(QMessageBox::Ok)->click();
        });
        w->actionPaste->trigger();
        QCOMPARE(answerer.answered(), 1);
        QVERIFY2(text.startsWith("1 item(s) could not be pasted."), qPrintable(text));
        QVERIFY2(text.contains("No space left on device"), qPrintable(text));
        QVERIFY(fits);
        // A file names its target, a folder the folder it was to go into.
        const QString full = line.arg(path("A/") + item, item == "album" ? deep : deep + "/" + item);
        QVERIFY2(details.contains(full), qPrintable(details));
        QVERIFY2(details.contains("No space left on device"), qPrintable(details));
        // A failed cut must leave the source tree exactly as it was, since the copy on the full
        // volume was never completed.
        QCOMPARE(treeNames(path("A")), before);
        QCOMPARE(readFile(path("A/a.jpg")), bytes('a', 400 * 1024));
        // Neither a partly written file nor a started folder may stay behind under the item's
        // name.
        QVERIFY(!QFileInfo::exists(deep + "/" + item));
        QVERIFY(windowfixture::openFolder(w, path("A")));
    }

    // A numbered copy whose name the file system cannot hold is refused with that reason.
    void numbered_name_too_long_says_so()
    {
        // 251 letters and the four characters of .jpg make 255, the longest name common Linux file
        // systems take. Adding _1 for the copy would make 257, so the original can be written and
        // its numbered copy cannot.
        const QString name = QString(251, 'n') + ".jpg";
        QVERIFY(writeFile(path("A/") + name, "long"));
        open("A");
        select({name});
        w->actionCopy->trigger();
        QString text;
        DialogAnswerer answerer(questionsOnly);
        answerer.add([&](QWidget *d) {
            auto *box = qobject_cast<QMessageBox *>(d);
            QVERIFY(box);
            text = box->text() + "\n" + box->detailedText();
            box->button(QMessageBox::Ok)->click();
        });
        // The paste returns true although its only item failed: the failure is told in the box and
        // not through the return value.
        QVERIFY(w->paste_dirs_files_to_current_dir());
        QCOMPARE(answerer.answered(), 1);
        QVERIFY2(text.contains("File name too long"), qPrintable(text));
        QCOMPARE(readFile(path("A/") + name), QByteArray("long"));
        QCOMPARE(QDir(path("A")).entryList(QDir::Files).size(), 1);
    }

    void names_not_valid_utf8_are_carried_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("folder");
        QTest::newRow("copy the files") << true << false;
        QTest::newRow("cut the files") << false << false;
        QTest::newRow("copy their folder") << true << true;
        QTest::newRow("cut their folder") << false << true;
    }

    // A file named with bytes that are not UTF-8 is listed, selectable and pasted like any
    // other, to another file system too, and keeps its bytes.
    void names_not_valid_utf8_are_carried()
    {
        QFETCH(bool, copy);
        QFETCH(bool, folder);
        Tmpfs fs;
        REQUIRE_TMPFS(fs);
        // The escape ends at the dot, which is not a hexadecimal digit, so the name holds the
        // single byte ff. That byte cannot occur in UTF-8.
        const QByteArray raw("bad\xff.jpg");
        const QString bad = QFile::decodeName(raw);
        // Decoding and encoding have to give the same bytes back; if they did not, the rest of the
        // case would be looking for a different file.
        QVERIFY(QFile::encodeName(bad) == raw);
        QVERIFY(writeFile(path("A/album/") + bad, "odd name"));
        QVERIFY(writeFile(path("A/album/good.jpg"), "good name"));
        // Asks the system with the raw bytes, without turning the name into a QString on the way.
        // This shows that the name on disk is really the odd one and not a repaired form of it.
        QCOMPARE(::access(QFile::encodeName(path("A/album/")).append(raw).constData(), F_OK), 0);
        if (folder) {
            open("A");
            select({"album"});
        } else {
            open("A/album");
            QVERIFY(windowfixture::listRow(w, bad) >= 0);
            select({bad, "good.jpg"});
        }
        (copy ? w->actionCopy : w->actionCut)->trigger();
        QVERIFY(windowfixture::openFolder(w, fs.path()));
        DialogAnswerer answerer(questionsOnly);
        w->actionPaste->trigger();
        QCOMPARE(answerer.answered(), 0);
        // Pasting the folder puts the files one level deeper, under album, while pasting the files
        // puts them at the top of the volume.
        const QString arrived = folder ? fs.path() + "/album/" : fs.path() + "/";
        QCOMPARE(readFile(arrived + bad), QByteArray("odd name"));
        QCOMPARE(readFile(arrived + "good.jpg"), QByteArray("good name"));
        QCOMPARE(::access(QFile::encodeName(arrived).append(raw).constData(), F_OK), 0);
        QCOMPARE(QFileInfo::exists(path("A/album/") + bad), copy);
        if (!folder)
            QVERIFY(windowfixture::listRow(w, bad) >= 0);
        QVERIFY(windowfixture::openFolder(w, path("A")));
    }

    void cut_folder_moves_to_another_file_system()
    {
        Tmpfs fs;
        REQUIRE_TMPFS(fs);
        QVERIFY(writeFile(path("A/album/.hidden/h.jpg"), "h"));
        QVERIFY(writeFile(path("A/album/p.jpg"), "p"));
        QVERIFY(writeFile(path("outside.jpg"), "outside"));
        // The link points out of the folder being moved. The move must carry the link itself and,
        // when it clears the source, remove the link without touching the file it points to.
        QVERIFY(QFile::link(path("outside.jpg"), path("A/album/link.jpg")));
        open("A");
        select({"album"});
        w->actionCut->trigger();
        QVERIFY(windowfixture::openFolder(w, fs.path()));
        w->actionPaste->trigger();
        // A rename cannot cross file systems, so the folder has to be copied and its source
        // removed. Hidden folders and the link are part of the copy, and the source is gone only
        // after everything has arrived.
        QCOMPARE(treeNames(fs.path() + "/album"),
                 QStringList({".hidden/", ".hidden/h.jpg", "link.jpg", "p.jpg"}));
        QVERIFY(!QFileInfo::exists(path("A/album")));
        QCOMPARE(readFile(path("outside.jpg")), QByteArray("outside"));
        QVERIFY(windowfixture::openFolder(w, path("A")));
    }

    void writability_is_asked_without_writing_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("writable") << false;
        QTest::newRow("read-only file system") << true;
    }

    void writability_is_asked_without_writing()
    {
        QFETCH(bool, readOnly);
        // The volume is mounted read-only or writable, so the refusal comes from the file system
        // and not from permission bits.
        Tmpfs fs(readOnly ? QStringLiteral("ro,size=1m") : QStringLiteral("size=1m"));
        REQUIRE_TMPFS(fs);
        QCOMPARE(MainWindow::is_dir_writable(fs.path()), !readOnly);
        // The volume must still be empty, hidden files included: the question may not be settled
        // by creating a trial file.
        QVERIFY(QDir(fs.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        // A folder that does not exist counts as not writable.
        QVERIFY(!MainWindow::is_dir_writable(path("missing")));
    }

    void folder_paste_counts_its_pictures_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("loop");
        QTest::newRow("six pictures")
            << QStringList({"a.jpg", "b.JPG", "c.png", "d.tif", "e.nef", "f.webp"}) << false;
        // Five pictures are outside the hidden folder, counting the one in sub, and .hidden/f.jpg
        // makes the sixth. The text file is no picture, so the count passes five only if hidden
        // folders are looked into.
        QTest::newRow("five pictures and one in a hidden sub-folder")
            << QStringList({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "sub/e.jpg", ".hidden/f.jpg", "notes.txt"})
            << false;
        // The link in sub leads back to album. Counting or copying through it would go round
        // without end, so it has to be taken as a link and not as a folder to enter.
        QTest::newRow("six pictures beside a link back up the tree")
            << QStringList({"a.jpg", "b.jpg", "c.jpg", "sub/d.jpg", "sub/e.jpg", "sub/deeper/f.jpg"}) << true;
    }

    // A folder of more than five pictures, wherever they lie in it, is pasted with the progress
    // window shown from the start; the copy is whole and the destination's information file
    // records the folder.
    void folder_paste_counts_its_pictures()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, loop);
        for (const QString &file : files)
            QVERIFY(writeFile(path("S/album/") + file, file.toUtf8()));
        if (loop)
            QVERIFY(QFile::link(path("S/album"), path("S/album/sub/up")));
        // A picture of its own keeps the destination's information file.
        QVERIFY(writeFile(path("B/own.jpg"), "own"));
        open("S");
        select({"album"});
        w->actionCopy->trigger();
        open("B");
        // The filter is installed just before the paste and removed right after it, so only a
        // showing caused by this paste is counted.
        EventCounter shows(QEvent::Show);
        w->fileProgressWidget->installEventFilter(&shows);
        w->actionPaste->trigger();
        w->fileProgressWidget->removeEventFilter(&shows);
        QVERIFY(shows.count > 0);
        for (const QString &file : files)
            QCOMPARE(readFile(path("B/album/") + file), file.toUtf8());
        // In the row with the loop the copy holds a link in the same place; in the other rows
        // there is no such entry and the test gives false.
        QCOMPARE(QFileInfo(path("B/album/sub/up")).isSymLink(), loop);
        QVERIFY(stored(path("B"), "album").isFolder());
    }

    void folder_paste_keeps_the_tree_as_it_was_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("fromTree");
        QTest::newRow("copy, Paste command") << true << false;
        QTest::newRow("cut, Paste command") << false << false;
        QTest::newRow("copy, tree's Paste") << true << true;
    }

    // A folder pasted into the shown folder: the branch the user opened stays open, the shown
    // folder stays the tree's current one at the same scroll place, and the new folder is there.
    void folder_paste_keeps_the_tree_as_it_was()
    {
        QFETCH(bool, copy);
        QFETCH(bool, fromTree);
        QVERIFY(writeFile(path("S/album/p.jpg"), "p"));
        QVERIFY(QDir().mkpath(path("A/deep/inner")));
        QVERIFY(QDir().mkpath(path("A/other")));
        open("S");
        select({"album"});
        (copy ? w->actionCopy : w->actionCut)->trigger();
        open("A/deep");
        QTreeView *tree = w->treeView;
        // The tree is made small enough to need scrolling. Without that, the scroll position could
        // not move and the comparison further down would prove nothing; the check on the scroll
        // bar makes sure of it.
        tree->resize(200, 120);
        for (const QString &dir : {path("A"), path("A/deep")})
            tree->expand(w->treeModel->index(dir));
        tree->scrollTo(tree->currentIndex(), QAbstractItemView::PositionAtCenter);
        QCoreApplication::processEvents();
        QVERIFY(tree->verticalScrollBar()->value() > 0);
        // The place is remembered as the pixel position of the current row in the view, which also
        // changes when rows appear above it or the tree is built anew.
        const int shownAt = tree->visualRect(tree->currentIndex()).top();

        // Both ways have to lead to the same result: one calls the paste into the current folder
        // directly, the other goes through the Paste command.
        if (fromTree)
            QVERIFY(w->paste_dirs_files_to_current_dir());
        else
            w->actionPaste->trigger();
        QCoreApplication::processEvents();

        QVERIFY(QFileInfo::exists(path("A/deep/album/p.jpg")));
        QCOMPARE(w->treeModel->filePath(tree->currentIndex()), path("A/deep"));
        QVERIFY(tree->isExpanded(w->treeModel->index(path("A"))));
        QVERIFY(tree->isExpanded(w->treeModel->index(path("A/deep"))));
        // After a move the place may still shift by a row (the source's side is read again later).
        if (copy)
            QCOMPARE(tree->visualRect(tree->currentIndex()).top(), shownAt);
        const QModelIndex deep = w->treeModel->index(path("A/deep"));
        QStringList shown;
        // Reads the names below A/deep from the model, which shows that the new folder was added
        // there once and in its sorted place before inner.
        for (int r = 0; r < w->treeModel->rowCount(deep); ++r)
            shown << w->treeModel->index(r, 0, deep).data().toString();
        QCOMPARE(shown, QStringList({"album", "inner"}));
        QCOMPARE(windowfixture::shownFolder(w), path("A/deep"));
    }

    void cancel_keeps_what_was_done_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("otherFileSystem");
        QTest::newRow("copy") << true << false;
        QTest::newRow("copy to another file system") << true << true;
        QTest::newRow("cut to another file system") << false << true;
    }

    // Six pictures pasted in small chunks; Cancel is clicked once the bar has passed 40 %, in the
    // third picture. The first two arrive whole, the third leaves no part file, the rest are not
    // touched; both folders' information files tell what was done. The window kept handling its
    // timers and painting while the bytes were copied.
    void cancel_keeps_what_was_done()
    {
        QFETCH(bool, copy);
        QFETCH(bool, otherFileSystem);
        Tmpfs fs(QStringLiteral("size=64m"));
        if (otherFileSystem)
            REQUIRE_TMPFS(fs);
        // Only the rows for another file system use the mounted volume; the plain copy stays
        // within the temporary folder.
        const QString dest = otherFileSystem ? fs.path() : path("B");
        QVERIFY(QDir().mkpath(dest));
        QStringList names;
        QList<QByteArray> hashes;
        for (int i = 1; i <= 6; ++i) {
            const QString name = QStringLiteral("p%1.jpg").arg(i);
            QByteArray data(1 << 20, Qt::Uninitialized);
            // The content depends on the picture's number and changes from one block of 512 bytes
            // to the next, so a swapped file, or a chunk missing or written twice, changes the
            // hash.
            for (int k = 0; k < data.size(); ++k)
                data[k] = char((k * 31 + i * 7) ^ (k >> 9));
            QVERIFY(writeFile(path("A/") + name, data));
            names << name;
            hashes << QCryptographicHash::hash(data, QCryptographicHash::Md5);
        }
        open("A");
        windowfixture::changeRecord(w, "p1.jpg").rating = 4;
        select(names);
        (copy ? w->actionCopy : w->actionCut)->trigger();
        QVERIFY(windowfixture::openFolder(w, dest));

        // Small chunks give the bar fine steps: six pictures of 1 MiB are 96 chunks of 64 KiB, and
        // 40 percent falls at about chunk 39, within the third picture (chunks 33 to 48). With
        // chunks of 8 MiB, a whole picture would fit into one.
        w->paste_chunk_bytes = 64 * 1024;
        w->fileProgressWidget->events_every_ms = 0;
        FileProgressWidget *progress = w->fileProgressWidget;
        bool cancel_shown = false;
        connect(progress->progressBar, &QProgressBar::valueChanged, this, [&](int value) {
            if (value >= 40 && progress->isVisible() && progress->cancelButton->isVisible() &&
                !cancel_shown) {
                // Set before the click, because handling the click may move the bar and bring
                // control back here; the flag keeps it to a single click.
                cancel_shown = true;
                QTest::mouseClick(progress->cancelButton, Qt::LeftButton);
            }
        });
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        // A timer with no interval fires whenever events are handled, so its ticks show that the
        // window went on handling them during the copy.
        timer.start(0);
        EventCounter paints(QEvent::Paint);
        progress->installEventFilter(&paints);
        w->actionPaste->trigger();
        timer.stop();
        progress->removeEventFilter(&paints);
        // The handler refers to local variables of this case, while the progress bar and the test
        // object live on. It has to be disconnected before the case ends, or a later paste would
        // call it with variables that are gone.
        disconnect(progress->progressBar, nullptr, this, nullptr);
        // Chunk size and event interval belong to the shared window, so they are put back for the
        // cases that follow.
        w->paste_chunk_bytes = qint64(8) << 20;
        w->fileProgressWidget->events_every_ms = 30;

        QVERIFY(cancel_shown);
        QVERIFY(ticks > 0);
        QVERIFY(paints.count > 0);
        QVERIFY(!progress->isVisible());
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(QCryptographicHash::hash(readFile(dest + "/" + names.at(i)), QCryptographicHash::Md5),
                     hashes.at(i));
            // The two finished pictures are treated as done despite the cancel: after a cut they
            // have left A, after a copy they are in both places.
            QCOMPARE(QFileInfo::exists(path("A/") + names.at(i)), copy);
        }
        for (int i = 2; i < 6; ++i) {
            QVERIFY2(!QFileInfo::exists(dest + "/" + names.at(i)), qPrintable(names.at(i)));
            // For a cut this matters most: the third picture was partly copied when the cancel
            // came, so its source must still be there and whole.
            QCOMPARE(QCryptographicHash::hash(readFile(path("A/") + names.at(i)), QCryptographicHash::Md5),
                     hashes.at(i));
        }
        // Nothing half-written is left behind: only the two pictures and the information file.
        QCOMPARE(QDir(dest).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                 QStringList({".showInfo.lji", "p1.jpg", "p2.jpg"}));
        // The records are written even though the paste was cancelled: the finished pictures are
        // listed in the destination, p1.jpg with its rating, and the interrupted one is not.
        QCOMPARE(stored(dest, "p1.jpg").rating, qint8(4));
        QVERIFY(!stored(dest, "p2.jpg").filename.isEmpty());
        QVERIFY(stored(dest, "p3.jpg").filename.isEmpty());
        // After a cut, A's information file has to match what is left there: p1.jpg has gone from
        // it and p3.jpg remains.
        if (!copy) {
            QVERIFY(stored(path("A"), "p1.jpg").filename.isEmpty());
            QVERIFY(!stored(path("A"), "p3.jpg").filename.isEmpty());
        }
        QCOMPARE(w->paste_progress_step, -1);
        QVERIFY(!w->file_operation_running());
        QVERIFY(windowfixture::openFolder(w, path("A")));
    }

    // A folder copy cancelled part way stands under its name with what it holds, its folders with
    // the source's modes; the summary says that folder is incomplete.
    void cancelled_folder_keeps_its_modes_and_is_named()
    {
        QStringList names;
        for (int i = 1; i <= 6; ++i) {
            // The first three pictures go into the inner folder and the last three directly into
            // album, so the cancelled copy involves two folders with modes of their own.
            const QString name =
                (i <= 3 ? QStringLiteral("A/album/inner/p%1.jpg") : QStringLiteral("A/album/p%1.jpg")).arg(i);
            QVERIFY(writeFile(path(name), bytes(char('a' + i), 1 << 20)));
            names << name;
        }
        QVERIFY(QDir().mkpath(path("B")));
        // The two modes differ from each other and from the usual 0755, so a copy that kept its
        // default mode, or took the other folder's, would show.
        QVERIFY(::chmod(QFile::encodeName(path("A/album/inner")).constData(), 0750) == 0);
        QVERIFY(::chmod(QFile::encodeName(path("A/album")).constData(), 0751) == 0);
        open("A");
        select({"album"});
        w->actionCopy->trigger();
        open("B");

        w->paste_chunk_bytes = 64 * 1024;
        w->fileProgressWidget->events_every_ms = 0;
        FileProgressWidget *progress = w->fileProgressWidget;
        bool cancel_shown = false;
        connect(progress->progressBar, &QProgressBar::valueChanged, this, [&](int value) {
            // At 60 percent of six equal pictures, more than three have been copied and fewer than
            // four, so the folder is cut short in the middle of a file.
            if (value >= 60 && progress->isVisible() && progress->cancelButton->isVisible() &&
                !cancel_shown) {
                cancel_shown = true;
                QTest::mouseClick(progress->cancelButton, Qt::LeftButton);
            }
        });
        QStringList texts;
        DialogAnswerer answerer(questionsOnly);
        answerer.add([&](QWidget *box) {
            texts << qobject_cast<QMessageBox *>(box)->text();
            // Closes the box as a confirmation would; the text is taken first, since the box may
            // not exist after the paste returns.
            static_cast<QDialog *>(box)->accept();
        });
        w->actionPaste->trigger();
        disconnect(progress->progressBar, nullptr, this, nullptr);
        w->paste_chunk_bytes = qint64(8) << 20;
        w->fileProgressWidget->events_every_ms = 30;

        QVERIFY(cancel_shown);
        QVERIFY(QFileInfo(path("B/album")).isDir());
        // p6.jpg has not arrived, which proves that the folder is incomplete and was not finished
        // before the cancel took effect.
        QVERIFY(!QFileInfo::exists(path("B/album/p6.jpg")));
        // The folders must get the source's modes even though the copy stopped early, so setting
        // them cannot wait for a complete copy.
        QCOMPARE(QFileInfo(path("B/album")).permissions(), QFileInfo(path("A/album")).permissions());
        QCOMPARE(QFileInfo(path("B/album/inner")).permissions(),
                 QFileInfo(path("A/album/inner")).permissions());
        QCOMPARE(answerer.answered(), 1);
        // The incomplete folder is named by its path in the destination, so the user can tell
        // which one to look at.
        QVERIFY2(texts.value(0).contains(path("B/album")), qPrintable(texts.join('|')));
        QVERIFY(windowfixture::openFolder(w, path("A")));
    }

    void killed_move_loses_no_record_data()
    {
        QTest::addColumn<bool>("fromDestination");
        QTest::addColumn<QStringList>("moved");
        QTest::addColumn<bool>("viewerFocus");
        const QStringList three{"p1.jpg", "p2.jpg", "p3.jpg"};
        // The paste either starts with B open or goes from A to B while A stays on show, so the
        // two information files are reached from different sides.
        QTest::newRow("pasted in the destination") << true << three << false;
        QTest::newRow("pasted on the destination's row") << false << three << false;
        // One picture, pasted while a viewer has the focus, takes a way of its own.
        QTest::newRow("one picture from the viewer") << false << QStringList{"p2.jpg"} << true;
    }

    // A kill at any moment of a move between two folders: the next start shows every rated
    // picture with its rating, in the folder that holds it, the destination's own ones too.
    void killed_move_loses_no_record()
    {
        QFETCH(bool, fromDestination);
        QFETCH(QStringList, moved);
        QFETCH(bool, viewerFocus);
        // Every picture has a rating of its own, p1 to p4 with 1 to 4 and q with 5, so a record
        // that is lost or swapped with another changes the map.
        QMap<QString, int> expected;
        for (int i = 1; i <= 4; ++i) {
            QVERIFY(writeFile(path("A/p%1.jpg").arg(i), "picture"));
            expected.insert(QStringLiteral("p%1.jpg").arg(i), i);
        }
        QVERIFY(writeFile(path("B/q.jpg"), "picture q"));
        expected.insert("q.jpg", 5);
        open("B");
        // q.jpg is rated while B is open, before A is opened. It takes no part in the move and
        // shows whether writing B's information file keeps the records already there.
        windowfixture::changeRecord(w, "q.jpg").rating = 5;
        open("A");
        for (int i = 1; i <= 4; ++i)
            (*w->list_jpginfo())[windowfixture::listRow(w, QStringLiteral("p%1.jpg").arg(i))].rating = qint8(i);
        select(moved);
        w->actionCut->trigger();
        if (fromDestination)
            open("B");
        if (viewerFocus) {
            // A widget gets the keyboard focus only in an active window, and the window system may
            // grant that a little later, so the focus is waited for.
            w->activateWindow();
            w->image_viewer[0]->setFocus();
            QTRY_VERIFY(w->image_viewer[0]->hasFocus());
        }

        const QStringList filters = windowfixture::nameFilters(w);
        // The ratings of the pictures a start finds in the two folders, each in the one it is in.
        auto ratingsAfterRestart = [&](const QString &at) {
            QMap<QString, int> found;
            for (const QString &folder : {QStringLiteral("A"), QStringLiteral("B")})
                for (const JpgInfo &e : testsupport::recordsAfterRestart(at + "/" + folder, filters))
                    if (!e.isFolder() && e.rating != 0) {
                        // A rated picture found in both folders gets -1, which no picture is
                        // expected to have. If p2.jpg turned up in A and in B, the map would hold
                        // -1 where 2 is expected and the comparison would fail.
                        if (found.contains(e.filename))
                            found.insert(e.filename, -1); // in both: one of them is not the file's
                        else
                            found.insert(e.filename, e.rating);
                    }
            return found;
        };
        // Declared outside the inner block, so that the folder for the saved states outlives the
        // object that fills it.
        QTemporaryDir kills;
        {
            // Watches both folders and keeps copies of their state while the move runs. Its
            // lifetime ends with the block, before the final checks look at the real folders.
            testsupport::KillPoints points(QStringList{path("A"), path("B")}, kills.path());
            // (A single move tells no more work follows: no result to check here.)
            if (fromDestination)
                w->paste_dirs_files_to_current_dir();
            else
                w->paste_dirs_files(to_currentIndex, path("B"));
            // A moment before each picture's move and one after the last at least.
            QVERIFY2(points.kept.size() > moved.size(), qPrintable(QString::number(points.kept.size())));
            for (const QString &at : qAsConst(points.kept)) {
                QCOMPARE(ratingsAfterRestart(at), expected);
                // The same state is read a second time, because reading it as a start does may
                // itself rewrite the information files; the next start has to find the same
                // ratings.
                QCOMPARE(ratingsAfterRestart(at), expected);
            }
        }
        for (const QString &name : moved)
            QVERIFY(QFileInfo::exists(path("B/") + name) && !QFileInfo::exists(path("A/") + name));
        // The real folders must give the same ratings once the move is complete, not only the
        // states kept along the way.
        QCOMPARE(ratingsAfterRestart(temp->path()), expected);
    }

    void wait_keeps_delivering_events()
    {
        bool fired = false;
        QTimer::singleShot(0, [&] { fired = true; });
        // A wait of zero returns without handling events: the timer above is already due, yet it
        // must not have fired.
        wait_msec(0);
        QVERIFY(!fired);
        bool later = false;
        QTimer::singleShot(20, [&] { later = true; });
        // The wait is far longer than the 20 ms timer, so both timers come due within it, and both
        // must have fired by the time it returns.
        wait_msec(250);
        QVERIFY(fired);
        QVERIFY(later);
    }
};

VEMLARIX_TEST_MAIN(TestPaste)
#include "tst_paste.moc"
