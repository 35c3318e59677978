#include "testsupport.h"

#include "windowcases.h"
#include "filemodes.h"
#include "fileopsfixtures.h"
#include "modalanswers.h"

#include "app/mainwindow.h"
#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "platform/folderwatch.h"
#include "platform/folderwatcher.h"
#include "prefs/preferencedlg.h"
#include "store/list_jpginfo_model.h"
#include "store/lji_manager.h"
#include "store/thumbnailname.h"
#include "viewer/imageviewer.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QDirIterator>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QTreeView>

#include <sys/stat.h>
#include <utime.h>

using namespace fixtures;

namespace {

void answer(QWidget *w, QMessageBox::StandardButton which)
{
    auto *box = qobject_cast<QMessageBox *>(w);
    QVERIFY(box);
    QAbstractButton *button = box->button(which);
    QVERIFY(button);
    button->click();
}

// Makes a file or folder look as old as a leftover of an earlier run.
bool age(const QString &path, int hours)
{
    const time_t then = time(nullptr) - hours * 3600;
    const utimbuf times{then, then};
    return ::utime(QFile::encodeName(path).constData(), &times) == 0;
}

// Counts the passes of the event loop, and the count when a message box showed up.
class LoopCounter : public QObject
{
public:
    LoopCounter()
    {
        connect(&timer, &QTimer::timeout, this, [this] { ++passes; });
        timer.start(0);
        qApp->installEventFilter(this);
    }
    ~LoopCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && qobject_cast<QMessageBox *>(o))
            shownAt.append(passes);
        return false;
    }
    QTimer timer;
    qint64 passes = 0;
    QList<qint64> shownAt;
};

QString trashDir()
{
    return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Trash");
}

} // namespace

class TestDelete : public QObject, protected WindowFixture
{
    Q_OBJECT

private:
    // As the user sets them: the preferences dialog's check boxes, then its OK.
    void setPreferences(bool trash, bool confirm = true) { setDeletePreferences(trash, confirm); }
    void setTrash(bool on) { setPreferences(on); }

    void select(const QStringList &names)
    {
        WindowFixture::select(names);
        w->tableView->setFocus();
    }

    QString thumbOf(const QString &rel) const
    {
        const QFileInfo info(path(rel));
        return thumbnailFilePath(windowfixture::thumbnailFolder(w), info.absolutePath(), info.fileName());
    }

    bool makeThumb(const QString &rel) const
    {
        const QString thumb = thumbOf(rel);
        return !windowfixture::thumbnailFolder(w).isEmpty() && QDir().mkpath(QFileInfo(thumb).path()) &&
               writeFile(thumb, "thumb");
    }

    // A/a.jpg as the system refuses to delete it: immutable, or in a folder of mode 500. False
    // where the file system has no immutable files.
    bool lockPicture(bool immutable)
    {
        if (immutable)
            return testsupport::setImmutable(path("A/a.jpg"), true);
        return QFile::setPermissions(path("A"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }

    void unlockPicture(bool immutable)
    {
        if (immutable)
            testsupport::setImmutable(path("A/a.jpg"), false);
        else
            QFile::setPermissions(path("A"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // The trash's information file of an entry, or an empty text when the trash has none.
    static QByteArray trashInfoOf(const QString &name)
    {
        return readFile(trashDir() + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
    }

private slots:
    void initTestCase() { startWindow(); }

    void cleanupTestCase() { w.reset(); }

    void init()
    {
        makeFolder();
        QDir(trashDir()).removeRecursively();
        setTrash(true);
    }

    void cleanup()
    {
        leaveFolder();
        QFile::remove(trashDir());
        QDir(trashDir()).removeRecursively();
        temp.reset();
    }

    void delete_selection_data()
    {
        QTest::addColumn<bool>("trash");
        QTest::addColumn<bool>("toolbar");
        QTest::addColumn<bool>("treeFocus");
        QTest::newRow("trash, Delete action") << true << false << false;
        QTest::newRow("trash, navigation bar") << true << true << false;
        QTest::newRow("for good, Delete action") << false << false << false;
        QTest::newRow("navigation bar, folder tree focused") << true << true << true;
    }

    // Select, Delete, Yes: the pictures leave the folder, the list and their thumbnails; to the
    // trash they go with an information file naming where they came from.
    void delete_selection()
    {
        QFETCH(bool, trash);
        QFETCH(bool, toolbar);
        QFETCH(bool, treeFocus);
        setTrash(trash);
        for (const char *name : {"a.jpg", "b.jpg", "c.jpg"}) {
            QVERIFY(writeFile(path(QStringLiteral("A/") + name), name));
            QVERIFY(makeThumb(QStringLiteral("A/") + name));
        }
        open("A");
        select({"a.jpg", "b.jpg"});
        if (treeFocus) {
            // The bar's Delete works on the list: the tree's current folder is not its business.
            w->activateWindow();
            w->treeView->setFocus();
            QTRY_VERIFY(w->treeView->hasFocus());
        }
        DialogAnswerer answerer;
        answerer.add([](QWidget *box) { answer(box, QMessageBox::Yes); });
        (toolbar ? windowfixture::entry(w->navigationToolBar, QStringLiteral("Delete")) : w->actionDelete)
            ->trigger();

        QCOMPARE(answerer.answered(), 1);
        QVERIFY(!QFileInfo::exists(path("A/a.jpg")));
        QVERIFY(!QFileInfo::exists(path("A/b.jpg")));
        QVERIFY(QFileInfo::exists(path("A/c.jpg")));
        QCOMPARE(windowfixture::listRow(w, "a.jpg"), -1);
        QCOMPARE(windowfixture::listRow(w, "b.jpg"), -1);
        QVERIFY(windowfixture::listRow(w, "c.jpg") >= 0);
        QCOMPARE(windowfixture::records(w).size(), 1);
        QVERIFY(!QFileInfo::exists(thumbOf("A/a.jpg")));
        QVERIFY(QFileInfo::exists(thumbOf("A/c.jpg")));
        if (trash) {
            QCOMPARE(readFile(trashDir() + "/files/a.jpg"), QByteArray("a.jpg"));
            QVERIFY(trashInfoOf("a.jpg").contains("Path=" +
                                                  QFile::encodeName(path("A/a.jpg")).toPercentEncoding("/")));
            QVERIFY(!trashInfoOf("b.jpg").isEmpty());
        } else {
            QVERIFY(!QFileInfo::exists(trashDir() + "/files/a.jpg"));
        }
        QVERIFY(!w->file_operation_running());
        QVERIFY(QFileInfo(path("A")).isDir());
        QCOMPARE(windowfixture::shownFolder(w), path("A"));
    }

    // Few runs of rows are announced one by one, many are one reset: either way the table shows
    // exactly the files left.
    void scattered_rows_data()
    {
        QTest::addColumn<int>("files");
        QTest::newRow("3 runs") << 6;
        QTest::newRow("100 runs") << 200;
    }

    void scattered_rows()
    {
        QFETCH(int, files);
        setTrash(false);
        QStringList all, every_other;
        for (int i = 0; i < files; ++i) {
            const QString name = QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
            QVERIFY(writeFile(path("A/" + name), "x"));
            all << name;
            if (i % 2 == 0)
                every_other << name;
        }
        open("A");
        select(every_other);
        DialogAnswerer answerer;
        answerer.add([](QWidget *box) { answer(box, QMessageBox::Yes); });
        w->actionDelete->trigger();
        QCOMPARE(answerer.answered(), 1);
        QStringList shown;
        QAbstractItemModel *table = w->tableView->model();
        for (int row = 0; row < table->rowCount(); ++row)
            shown << table->index(row, 0).data().toString();
        QStringList left;
        for (int i = 1; i < files; i += 2)
            left << all.at(i);
        QCOMPARE(shown, left);
        QCOMPARE(windowfixture::records(w).size(), left.size());
        QCOMPARE(QDir(path("A")).entryList(QDir::Files), left);
    }

    void without_confirmation_data()
    {
        QTest::addColumn<bool>("trash");
        QTest::newRow("to the trash") << true;
        QTest::newRow("for good") << false;
    }

    // "Confirm to Delete a File" off: one picture goes without a question, to the trash or not as
    // "Move to Trash Bin" says; two pictures are still asked about.
    void without_confirmation()
    {
        QFETCH(bool, trash);
        setPreferences(trash, false);
        for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
            QVERIFY(writeFile(path(QStringLiteral("A/") + name), name));
        open("A");
        select({"a.jpg"});
        {
            DialogAnswerer answerer;
            w->actionDelete->trigger();
            QCOMPARE(answerer.answered(), 0);
        }
        QVERIFY(!QFileInfo::exists(path("A/a.jpg")));
        QCOMPARE(windowfixture::listRow(w, "a.jpg"), -1);
        QCOMPARE(QFileInfo::exists(trashDir() + "/files/a.jpg"), trash);

        select({"b.jpg", "c.jpg"});
        DialogAnswerer answerer;
        answerer.add([](QWidget *box) { answer(box, QMessageBox::No); });
        w->actionDelete->trigger();
        QCOMPARE(answerer.answered(), 1);
        QVERIFY(QFileInfo::exists(path("A/b.jpg")));
        QVERIFY(QFileInfo::exists(path("A/c.jpg")));
    }

    void answering_no_keeps_everything()
    {
        QVERIFY(writeFile(path("A/a.jpg"), "a"));
        open("A");
        select({"a.jpg"});
        DialogAnswerer answerer;
        answerer.add([](QWidget *box) { answer(box, QMessageBox::No); });
        w->actionDelete->trigger();
        QCOMPARE(answerer.answered(), 1);
        QVERIFY(QFileInfo::exists(path("A/a.jpg")));
        QVERIFY(windowfixture::listRow(w, "a.jpg") >= 0);
    }

    void trash_refused_asks_data()
    {
        QTest::addColumn<bool>("forGood");
        QTest::newRow("no: the file stays") << false;
        QTest::newRow("yes: deleted for good") << true;
    }

    // A trash that cannot take the file (here the trash is a plain file) never means a silent
    // deletion: the user is asked, and No leaves file and row alone.
    void trash_refused_asks()
    {
        QFETCH(bool, forGood);
        QVERIFY(writeFile(trashDir(), "not a folder"));
        QVERIFY(writeFile(path("A/a.jpg"), "a"));
        open("A");
        select({"a.jpg"});
        QString question;
        DialogAnswerer answerer;
        answerer.add([](QWidget *box) { answer(box, QMessageBox::Yes); });
        answerer.add([&](QWidget *box) {
            question = qobject_cast<QMessageBox *>(box)->text();
            answer(box, forGood ? QMessageBox::Yes : QMessageBox::No);
        });
        w->actionDelete->trigger();
        QCOMPARE(answerer.answered(), 2);
        // The trash's reason follows the sentence, with no full stop before its colon.
        QVERIFY2(question.contains(QStringLiteral("Could not move %1 to trash: ").arg(path("A/a.jpg"))),
                 qPrintable(question));
        QVERIFY2(!question.contains(QLatin1String(".:")), qPrintable(question));
        QCOMPARE(QFileInfo::exists(path("A/a.jpg")), !forGood);
        QCOMPARE(windowfixture::listRow(w, "a.jpg") >= 0, !forGood);
    }

    void trash_refused_then_deletion_fails_says_why_data()
    {
        QTest::addColumn<bool>("immutable");
        QTest::newRow("folder of mode 500") << false;
        QTest::newRow("immutable file") << true;
    }

    // The trash cannot take the picture and the user says yes to deleting it for good, which the
    // system refuses too: the reason is said, as with the trash off, and the row stays.
    void trash_refused_then_deletion_fails_says_why()
    {
        QFETCH(bool, immutable);
        QVERIFY(writeFile(path("A/a.jpg"), "a"));
        open("A");
        select({"a.jpg"});
        testsupport::FileModesApply modes;
        if (!modes.active())
            QSKIP("file modes cannot bind this process");
        if (!lockPicture(immutable)) {
            QVERIFY(immutable);
            QSKIP("no immutable files on this file system");
        }
        ModalAnswers answers({ModalAnswers::button(QMessageBox::Yes), ModalAnswers::button(QMessageBox::Yes),
                              ModalAnswers::button(QMessageBox::Ok)});
        w->actionDelete->trigger();
        unlockPicture(immutable);
        QCOMPARE(answers.left(), 0);
        QCOMPARE(answers.unexpected, 0);
        QCOMPARE(answers.titles.value(2), QStringLiteral("Failed to Delete"));
        const QString reason = immutable ? "Operation not permitted" : "Permission denied";
        QCOMPARE(answers.texts.value(2),
                 QStringLiteral("Could not delete %1: %2").arg(path("A/a.jpg"), reason));
        QVERIFY(QFileInfo::exists(path("A/a.jpg")));
        QVERIFY(windowfixture::listRow(w, "a.jpg") >= 0);
    }

    // What a killed run left, known by the process id in its name: the part file of a copy and
    // the mark of a trash move go at the next start, however young; a live run's stay.
    void dead_runs_leftovers_go_at_start()
    {
        QTemporaryDir home;
        const QString pics = home.filePath("pics");
        QVERIFY(QDir().mkpath(pics));
        QVERIFY(!testsupport::writePicture(pics, "a.png", QSize(40, 30), "PNG").isEmpty());
        QProcess killed;
        killed.start("sleep", {"600"});
        QVERIFY(killed.waitForStarted());
        const QByteArray dead = QByteArray::number(killed.processId());
        killed.kill();
        QVERIFY(killed.waitForFinished());
        const QByteArray live = QByteArray::number(QCoreApplication::applicationPid());

        const QString deadPart = pics + "/.big.jpg.vemlarix-part-" + dead + "-k3j2";
        const QString deadIncoming = pics + "/.trip.vemlarix-new-" + dead + "-q9";
        const QString livePart = pics + "/.big.jpg.vemlarix-part-" + live + "-a1b2";
        QVERIFY(writeFile(deadPart, "half a copy"));
        QVERIFY(writeFile(deadIncoming + "/x.jpg", "x"));
        QVERIFY(writeFile(livePart, "a copy under way"));

        const QString trash = home.filePath(".local/share/Trash");
        QVERIFY(QDir().mkpath(trash + "/files"));
        auto marked = [&](const QString &name, const QByteArray &pid, const QByteArray &tail) {
            const QString info = trash + "/info/" + name + ".trashinfo";
            QVERIFY(writeFile(info, "[Trash Info]\nPath=/gone/" + QFile::encodeName(name) + "\n"));
            struct stat st;
            QVERIFY(::lstat(QFile::encodeName(info).constData(), &st) == 0);
            QVERIFY(writeFile(trash + "/.vemlarix-trashing-" + pid + "-" + tail,
                              QFile::encodeName(info) + "\n" + QByteArray::number(quint64(st.st_dev)) + " " +
                                  QByteArray::number(quint64(st.st_ino)) + "\n"));
        };
        marked("x1.jpg", dead, "Ab12Cd");
        marked("y1.jpg", live, "Ef34Gh");

        QProcessEnvironment env = testsupport::programEnvironment(home.path());
        env.insert("TMPDIR", home.path());
        const QByteArray output =
            testsupport::runUntilWindowComplete(QStringLiteral(VEMLARIX_PROGRAM), env, {pics + "/a.png"});
        // Started on a picture of the folder, it ends once the window or the picture is shown.
        const QByteArray shown("first paint\nwindow complete\n");
        QVERIFY2(output == shown || output == shown + "picture shown\n", output.constData());
        QVERIFY(!QFileInfo::exists(deadPart));
        QVERIFY(!QFileInfo::exists(deadIncoming));
        QVERIFY(QFileInfo::exists(livePart));
        QVERIFY(!QFileInfo::exists(trash + "/info/x1.jpg.trashinfo"));
        QVERIFY(QFileInfo::exists(trash + "/info/y1.jpg.trashinfo"));
        QCOMPARE(QDir(trash).entryList({".vemlarix-trashing-*"}, QDir::Files | QDir::Hidden),
                 QStringList{".vemlarix-trashing-" + QString::fromLatin1(live) + "-Ef34Gh"});
    }

    // A folder that could not go keeps its row; the user is told; the file beside it goes.
    void failed_folder_delete_keeps_its_row()
    {
        QVERIFY(writeFile(trashDir(), "not a folder"));
        QVERIFY(writeFile(path("A/album/x.jpg"), "x"));
        QVERIFY(writeFile(path("A/b.jpg"), "b"));
        open("A");
        select({"album", "b.jpg"});
        QStringList texts;
        DialogAnswerer answerer;
        auto record = [&](QMessageBox::StandardButton which) {
            return [&texts, which](QWidget *box) {
                texts.append(qobject_cast<QMessageBox *>(box)->text());
                answer(box, which);
            };
        };
        answerer.add(record(QMessageBox::Yes)); // the question
        answerer.add(record(QMessageBox::No));  // the folder: not for good
        answerer.add(record(QMessageBox::Ok));  // the folder stays: reported
        answerer.add(record(QMessageBox::Yes)); // the file: for good
        w->actionDelete->trigger();
        QCOMPARE(answerer.answered(), 4);
        QVERIFY2(texts.value(2).contains(QLatin1String("album")), qPrintable(texts.join('|')));
        QVERIFY(QFileInfo::exists(path("A/album/x.jpg")));
        QVERIFY(windowfixture::listRow(w, "album") >= 0);
        QVERIFY(!QFileInfo::exists(path("A/b.jpg")));
        QCOMPARE(windowfixture::listRow(w, "b.jpg"), -1);
    }

    void outside_change_after_a_delete_data()
    {
        QTest::addColumn<bool>("beside");
        QTest::newRow("a file beside the folder") << true;
        QTest::newRow("a file in the folder") << false;
    }

    // Our own deletion is never taken for another program's change: afterwards, a file that comes
    // beside the folder leaves its list and selection alone, and one that comes into it shows up.
    void outside_change_after_a_delete()
    {
        QFETCH(bool, beside);
        for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
            QVERIFY(writeFile(path(QStringLiteral("A/") + name), name));
        platform::waitForTheFileClock();
        open("A");
        select({"b.jpg"});
        DialogAnswerer answerer;
        answerer.add([](QWidget *box) { answer(box, QMessageBox::Yes); });
        w->actionDelete->trigger();
        QCOMPARE(answerer.answered(), 1);
        QVERIFY(!QFileInfo::exists(path("A/b.jpg")));
        select({"c.jpg"});

        QSignalSpy resets(windowfixture::listModel(w), &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy timeouts(windowfixture::folderWatcher(w)->timer(), &QTimer::timeout);
        QVERIFY(writeFile(path(beside ? "beside.jpg" : "A/d.jpg"), "d"));
        QTRY_VERIFY(timeouts.count() >= 1);
        QCoreApplication::processEvents();
        QStringList shown;
        for (int row = 0; row < windowfixture::tableModel(w)->rowCount(); ++row)
            shown.append(windowfixture::tableModel(w)->index(row, 0).data().toString());
        QCOMPARE(shown, beside ? QStringList({"a.jpg", "c.jpg"}) : QStringList({"a.jpg", "c.jpg", "d.jpg"}));
        if (beside) {
            QCOMPARE(resets.count(), 0);
            QCOMPARE(w->get_selected_fn_list(false), QStringList{"c.jpg"});
        }
    }

    // Pictures of another folder (a search result): that folder's information file is rescanned.
    void search_result_rescans_other_folders()
    {
        QVERIFY(writeFile(path("A/a.jpg"), "a"));
        QVERIFY(writeFile(path("B/x.jpg"), "x"));
        QVERIFY(writeFile(path("B/y.jpg"), "y"));
        open("B");
        open("A");
        DialogAnswerer answerer;
        answerer.add([](QWidget *box) { answer(box, QMessageBox::Yes); });
        w->delete_files({path("B/x.jpg")}, delete_search_result);
        QCOMPARE(answerer.answered(), 1);
        QVERIFY(!QFileInfo::exists(path("B/x.jpg")));
        QStringList names;
        Lji_manager reader;
        for (const JpgInfo &record : reader.load_list_jpginfo(path("B")))
            names.append(record.filename);
        QVERIFY2(!names.contains("x.jpg") && names.contains("y.jpg"), qPrintable(names.join(',')));
        QVERIFY(windowfixture::listRow(w, "a.jpg") >= 0);
    }

    void undeletable_file_says_why_at_once_data()
    {
        QTest::addColumn<bool>("immutable");
        QTest::newRow("folder of mode 555") << false;
        QTest::newRow("immutable file") << true;
    }

    // With the trash off, a file the system will not delete: the reason is said at once, with no
    // waits for a refusal that will not pass.
    void undeletable_file_says_why_at_once()
    {
        QFETCH(bool, immutable);
        setTrash(false);
        QVERIFY(writeFile(path("A/a.jpg"), "a"));
        open("A");
        select({"a.jpg"});
        testsupport::FileModesApply modes;
        if (!lockPicture(immutable)) {
            QVERIFY(immutable);
            QSKIP("no immutable files on this file system");
        }
        QString text, title;
        qint64 answeredAt = -1;
        LoopCounter loop;
        DialogAnswerer answerer;
        answerer.add([&](QWidget *box) {
            answeredAt = loop.passes;
            answer(box, QMessageBox::Yes);
        });
        answerer.add([&](QWidget *box) {
            text = qobject_cast<QMessageBox *>(box)->text();
            title = box->windowTitle();
            answer(box, QMessageBox::Ok);
        });
        w->actionDelete->trigger();
        unlockPicture(immutable);
        QCOMPARE(answerer.answered(), 2);
        QCOMPARE(title, QStringLiteral("Failed to Delete"));
        const QString reason = immutable ? "Operation not permitted" : "Permission denied";
        QCOMPARE(text, QStringLiteral("Could not delete %1: %2").arg(path("A/a.jpg"), reason));
        QVERIFY(QFileInfo::exists(path("A/a.jpg")));
        QVERIFY(windowfixture::listRow(w, "a.jpg") >= 0);
        // The question, the wait box, the failure: between the answer and the failure the event
        // loop ran only for the wait box, never through rounds of retries.
        QVERIFY(answeredAt >= 0);
        QVERIFY(!loop.shownAt.isEmpty());
        QVERIFY2(loop.shownAt.last() - answeredAt < 50,
                 qPrintable(QString::number(loop.shownAt.last() - answeredAt)));
    }

    // A picture another program adds while the user reads why a file could not be deleted is
    // news: it shows up in the list once the box is answered.
    void outside_change_while_a_failure_is_read()
    {
        setTrash(false);
        QVERIFY(writeFile(path("A/a.jpg"), "a"));
        QVERIFY(writeFile(path("A/b.jpg"), "b"));
        platform::waitForTheFileClock();
        open("A");
        select({"a.jpg"});
        testsupport::FileModesApply modes;
        if (!testsupport::setImmutable(path("A/a.jpg"), true))
            QSKIP("no immutable files on this file system");
        const QString arriving = path("A/z.jpg");
        ModalAnswers answers({ModalAnswers::button(QMessageBox::Yes), [arriving](QWidget *box) {
                                  QVERIFY(writeFile(arriving, "z"));
                                  answer(box, QMessageBox::Ok);
                              }});
        w->actionDelete->trigger();
        testsupport::setImmutable(path("A/a.jpg"), false);
        QCOMPARE(answers.left(), 0);
        QCOMPARE(answers.titles.value(1), QStringLiteral("Failed to Delete"));
        QVERIFY(windowfixture::listRow(w, "a.jpg") >= 0);
        QTRY_VERIFY(windowfixture::listRow(w, "z.jpg") >= 0);
    }

    void stopped_delete_shows_what_is_left_data()
    {
        QTest::addColumn<bool>("trash");
        QTest::newRow("for good, the second file refused") << false;
        QTest::newRow("to the trash, the second file not for good") << true;
    }

    // A deletion that stops at its second file: the first is gone from the grid, the list, the
    // viewers, the title and the information file; the box says what was deleted, what was not
    // and why, and which file was not tried.
    void stopped_delete_shows_what_is_left()
    {
        QFETCH(bool, trash);
        setTrash(trash);
        QVERIFY(QDir().mkpath(path("A")));
        for (const char *name : {"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg"})
            QVERIFY(testsupport::writePicture(path("A"), QLatin1String(name), QSize(16, 12), "JPG") ==
                    path(QStringLiteral("A/") + name));
        open("A");
        select({"p1.jpg"});
        w->actionGroup_filesRating->actions().at(3)->trigger();
        QCOMPARE(int(windowfixture::stored(path("A")).value("p1.jpg").rating), 3);
        testsupport::FileModesApply modes;
        if (!testsupport::setImmutable(path("A/p2.jpg"), true))
            QSKIP("no immutable files on this file system");
        select({"p1.jpg", "p2.jpg", "p3.jpg"});
        QTRY_COMPARE(windowfixture::shownPicture(w), QStringLiteral("p1.jpg"));
        QVERIFY(w->windowTitle().contains(QLatin1String("p1.jpg")));

        QString told;
        DialogAnswerer answerer;
        answerer.add([](QWidget *box) { answer(box, QMessageBox::Yes); });
        if (trash)
            answerer.add([](QWidget *box) { answer(box, QMessageBox::No); }); // not for good
        answerer.add([&](QWidget *box) {
            told = qobject_cast<QMessageBox *>(box)->text();
            answer(box, QMessageBox::Ok);
        });
        w->actionDelete->trigger();
        testsupport::setImmutable(path("A/p2.jpg"), false);
        QCOMPARE(answerer.answered(), trash ? 3 : 2);

        QVERIFY(!QFileInfo::exists(path("A/p1.jpg")));
        QVERIFY(QFileInfo::exists(path("A/p2.jpg")));
        QVERIFY(QFileInfo::exists(path("A/p3.jpg")));
        QStringList shown;
        for (int row = 0; row < w->tableView->model()->rowCount(); ++row)
            shown << w->tableView->model()->index(row, 0).data().toString();
        QCOMPARE(shown, (QStringList{"p2.jpg", "p3.jpg", "p4.jpg"}));
        QCOMPARE(windowfixture::listRow(w, "p1.jpg"), -1);
        QCOMPARE(windowfixture::records(w).size(), 3);
        for (int v = 0; v < 4; ++v)
            QVERIFY(windowfixture::shownPicture(w, v) != QLatin1String("p1.jpg"));
        QVERIFY2(!w->windowTitle().contains(QLatin1String("p1.jpg")), qPrintable(w->windowTitle()));
        QVERIFY(!windowfixture::stored(path("A")).contains("p1.jpg"));

        const QStringList lines = told.split(QLatin1Char('\n'));
        QVERIFY2(lines.size() == 3, qPrintable(told));
        if (trash)
            QCOMPARE(lines.at(0), QStringLiteral("%1 was not moved to the trash").arg(path("A/p2.jpg")));
        else
            QCOMPARE(lines.at(0),
                     QStringLiteral("Could not delete %1: Operation not permitted").arg(path("A/p2.jpg")));
        QCOMPARE(lines.at(1),
                 (trash ? QStringLiteral("Moved to the trash: %1") : QStringLiteral("Deleted: %1"))
                     .arg(path("A/p1.jpg")));
        QCOMPARE(lines.at(2), QStringLiteral("Not tried: %1").arg(path("A/p3.jpg")));
    }

    // A copy killed in this folder left its part file and incoming folder; an older run's kept
    // target and the user's own hidden files are not ours to take.
    void stale_leftovers_are_swept_on_visit()
    {
        const QStringList swept{".big.jpg.vemlarix-part-1x2y3z", ".trip.vemlarix-new-k9"};
        const QStringList kept{".fresh.jpg.vemlarix-part-abc", ".pic.jpg.vemlarix-old-q1",
                               ".big.jpg.vemlarix-partial", "a.jpg"};
        QVERIFY(writeFile(path("A/a.jpg"), "a"));
        QVERIFY(writeFile(path("A/.big.jpg.vemlarix-part-1x2y3z"), "half a copy"));
        QVERIFY(writeFile(path("A/.trip.vemlarix-new-k9/x.jpg"), "x"));
        QVERIFY(writeFile(path("A/.fresh.jpg.vemlarix-part-abc"), "a copy under way"));
        QVERIFY(writeFile(path("A/.pic.jpg.vemlarix-old-q1"), "the old picture"));
        QVERIFY(writeFile(path("A/.big.jpg.vemlarix-partial"), "the user's"));
        for (const QString &name : swept + kept)
            if (!name.startsWith(".fresh"))
                QVERIFY(age(path("A/" + name), 2));
        open("A");
        for (const QString &name : swept)
            QVERIFY2(!QFileInfo::exists(path("A/" + name)), qPrintable(name));
        for (const QString &name : kept)
            QVERIFY2(QFileInfo::exists(path("A/" + name)), qPrintable(name));
    }

    // A move to the trash killed between its two steps left an information file without its
    // entry; the next move to the trash takes it away, and nobody else's.
    void our_orphaned_trash_info_is_swept()
    {
        QVERIFY(writeFile(path("A/a.jpg"), "a"));
        QVERIFY(writeFile(trashDir() + "/info/x.jpg.trashinfo", "[Trash Info]\nPath=/gone/x.jpg\n"));
        QVERIFY(writeFile(trashDir() + "/info/y.jpg.trashinfo", "[Trash Info]\nPath=/gone/y.jpg\n"));
        QVERIFY(QDir().mkpath(trashDir() + "/files"));
        struct stat st;
        QVERIFY(::lstat(QFile::encodeName(trashDir() + "/info/x.jpg.trashinfo").constData(), &st) == 0);
        // The mark the killed run left, its process long gone (beyond any process id).
        QVERIFY(writeFile(trashDir() + "/.vemlarix-trashing-4194305-Ab12Cd",
                          QFile::encodeName(trashDir() + "/info/x.jpg.trashinfo") + "\n" +
                              QByteArray::number(quint64(st.st_dev)) + " " +
                              QByteArray::number(quint64(st.st_ino)) + "\n"));
        open("A");
        select({"a.jpg"});
        DialogAnswerer answerer;
        answerer.add([](QWidget *box) { answer(box, QMessageBox::Yes); });
        w->actionDelete->trigger();
        QCOMPARE(answerer.answered(), 1);
        QVERIFY(!trashInfoOf("a.jpg").isEmpty());
        QVERIFY(trashInfoOf("x.jpg").isEmpty());
        QVERIFY(!trashInfoOf("y.jpg").isEmpty());
        QVERIFY(QDir(trashDir()).entryList({".vemlarix-trashing-*"}, QDir::Files | QDir::Hidden).isEmpty());
    }

    void empty_first_entry_does_nothing()
    {
        QVERIFY(writeFile(path("A/a.jpg"), "a"));
        open("A");
        DialogAnswerer answerer;
        w->delete_files({QString(), path("A/a.jpg")});
        QCOMPARE(answerer.answered(), 0);
        QVERIFY(QFileInfo::exists(path("A/a.jpg")));
    }
};

VEMLARIX_TEST_MAIN(TestDelete)
#include "tst_delete.moc"
