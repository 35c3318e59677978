// Changes that the disk refuses: the user is told why, the window says they are not saved, and
// nothing throws them away without asking.

#include "../metadata/modalhelpers.h"
#include "filemodes.h"
#include "modalanswers.h"
#include "windowfixture.h"

#include "saveas/saveasdialog.h"

#include <QActionGroup>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

using namespace windowfixture;

namespace {

// Builds the handler that ModalAnswer runs on a dialog: it copies the box's text to `*text`, then
// clicks `which`. The text is read before the click, while the box is still open. A dialog that is
// no message box is closed and `*text` stays as it was, so the modal call ends and the checks on
// the text fail instead of the test hanging. `which` must be one of the box's own buttons.
std::function<void(QWidget *)> press(QMessageBox::StandardButton which, QString *text)
{
    // The pointer is captured, not the string, so the caller's QString has to outlive the handler;
    // the tests declare it outside the block that holds the ModalAnswer.
    return [which, text](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box) {
            w->close();
            return;
        }
        *text = box->text();
        box->button(which)->click();
    };
}

// Keeps a file from being replaced while it lives.
struct Locked
{
    // `ok` tells whether the flag could be set; the tests skip when it is false. release() may run
    // twice, once by hand in the middle of a test and again from the destructor, which clears the
    // flag also when a check returns early.
    QString path;
    bool ok;
    explicit Locked(const QString &file) : path(file), ok(testsupport::setImmutable(file, true)) {}
    ~Locked() { release(); }
    void release() { testsupport::setImmutable(path, false); }
};

// Joins the texts of all labels below the status bar, so a test can look for a message without
// knowing which label has it. Hidden labels count too, which is why the tests check the bar's
// visibility separately.
QString statusText(MainWindow *w)
{
    const QList<QLabel *> labels = w->statusBar()->findChildren<QLabel *>();
    QStringList texts;
    for (const QLabel *l : labels)
        texts << l->text();
    return texts.join(QLatin1Char('|'));
}

} // namespace

class TestUnsavedChanges : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

private slots:
    // Some tests close their window for real; with Qt's default, closing the last one would ask
    // the application to quit while further tests still need it.
    void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }
    // Runs before each test function and each data row, so no row starts with settings left by the
    // one before.
    void init() { forgetSettings(); }

    void refusedWriteIsToldAndKept_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("No: the folder stays with its stars") << false;
        QTest::newRow("Yes: the changes are given up") << true;
    }

    // A rating the information file cannot take: the message says the system's reason, the
    // status bar says the changes are not saved, and leaving the folder asks first.
    void refusedWriteIsToldAndKept()
    {
        QFETCH(bool, goOn);
        auto w = startWindow();
        const QString dir = makeFolder(tmp, files({"a.png", "b.png"}));
        const QString other = makeFolder(tmp, files({"c.png"}));
        QVERIFY(windowfixture::openFolder(w, dir));
        selectNames(w.get(), {"a.png"});
        // Declared after `w`, so it is destroyed first: the file can be replaced again by the time
        // the window goes.
        Locked locked(dir + "/.showInfo.lji");
        if (!locked.ok)
            QSKIP("no immutable files on this file system");

        QString told;
        {
            // The answer has to be in place before the trigger, because the message box blocks
            // inside trigger() until a button is clicked. The count can therefore be checked right
            // after it.
            testmodal::ModalAnswer answer(press(QMessageBox::Ok, &told));
            w->actionGroup_filesRating->actions().at(4)->trigger();
            QCOMPARE(answer.answered, 1);
        }
        QVERIFY2(
            told.startsWith(QStringLiteral("The captions, ratings, categories and tags of %1 could not be "
                                           "saved.\n")
                                .arg(dir)),
            qPrintable(told));
        // This is the system's text for EPERM, the error that touching an immutable file gives.
        QVERIFY2(told.endsWith(QStringLiteral("Operation not permitted")), qPrintable(told));
        // The refused write does not undo the rating: the window's record keeps 4.
        QCOMPARE(int(record(w.get(), "a.png").rating), 4);
        QVERIFY(w->statusBar()->isVisible());
        QVERIFY2(statusText(w.get()).contains(QStringLiteral("The changes in %1 are not saved").arg(dir)),
                 qPrintable(statusText(w.get())));

        QString asked;
        {
            testmodal::ModalAnswer answer(press(goOn ? QMessageBox::Yes : QMessageBox::No, &asked));
            // The result is not checked, since with No the load does not take place; the folder
            // shown afterwards decides.
            windowfixture::openFolder(w, other);
            QCOMPARE(answer.answered, 1);
        }
        QVERIFY2(asked.endsWith(QStringLiteral("Go on and lose them?")), qPrintable(asked));
        if (goOn) {
            QCOMPARE(windowfixture::shownFolder(w), other);
            QVERIFY(!w->statusBar()->isVisible());
            return;
        }
        QCOMPARE(windowfixture::shownFolder(w), dir);
        QCOMPARE(int(record(w.get(), "a.png").rating), 4);
        QVERIFY(w->statusBar()->isVisible());

        // Once the disk takes it again, leaving writes it and asks nothing.
        locked.release();
        // No answer is prepared here, as no question is expected. The rating is then compared
        // through stored(), because the window already shows `other`.
        windowfixture::openFolder(w, other);
        QCOMPARE(windowfixture::shownFolder(w), other);
        QCOMPARE(int(stored(dir).value("a.png").rating), 4);
        QVERIFY(!w->statusBar()->isVisible());
    }

    void quitAsksAboutUnsavedChanges_data()
    {
        // Picks the folder whose information file is locked: true takes the shown one and fails a
        // rating, false takes the other one and fails the record of a saved copy.
        QTest::addColumn<bool>("shownFolder");
        QTest::addColumn<bool>("goOn");
        QTest::newRow("shown folder, No: the window stays") << true << false;
        QTest::newRow("shown folder, Yes: the program ends") << true << true;
        QTest::newRow("another folder, No: the window stays") << false << false;
        QTest::newRow("another folder, Yes: the program ends") << false << true;
    }

    // Changes the disk refused, then the window is closed: the question comes, for the shown
    // folder as for another one whose record could not be written, and No keeps the window and
    // the records it holds.
    void quitAsksAboutUnsavedChanges()
    {
        QFETCH(bool, shownFolder);
        QFETCH(bool, goOn);
        auto w = startWindow();
        const QString dir = makeFolder(tmp, files({"a.png", "b.png"}));
        QList<Entry> rated = files({"x.png"});
        rated[0].rating = 3;
        const QString other = makeFolder(tmp, rated);
        QVERIFY(windowfixture::openFolder(w, dir));
        selectNames(w.get(), {"a.png"});
        windowtest::waitForViewerPictures(w.get());
        const QString refused = shownFolder ? dir : other;
        Locked locked(refused + "/.showInfo.lji");
        if (!locked.ok)
            QSKIP("no immutable files on this file system");
        if (shownFolder) {
            ModalAnswers answers({ModalAnswers::button(QMessageBox::Ok)});
            w->actionGroup_filesRating->actions().at(4)->trigger();
            QCOMPARE(answers.left(), 0);
            QCOMPARE(int(record(w.get(), "a.png").rating), 4);
        } else {
            // A copy saved into the other folder, whose information file refuses its record.
            ModalAnswers answers({[other](QWidget *d) {
                                      auto *dlg = qobject_cast<SaveAsDialog *>(d);
                                      QVERIFY(dlg);
                                      dlg->open_dir(other, false);
                                      dlg->lineEdit_fileName->setText(QStringLiteral("copy.png"));
                                      // Posted instead of clicked directly, so this handler
                                      // returns before the save starts and the second answer can
                                      // take the message that the refused record raises.
                                      QTimer::singleShot(0, dlg->pushButton_save, &QPushButton::click);
                                  },
                                  ModalAnswers::button(QMessageBox::Ok)});
            w->saveAs();
            QCOMPARE(answers.left(), 0);
            // Only the information file is immutable, so the picture itself is still written to
            // the folder.
            QVERIFY(QFileInfo(other + "/copy.png").isFile());
        }

        QString asked;
        {
            testmodal::ModalAnswer answer(press(goOn ? QMessageBox::Yes : QMessageBox::No, &asked));
            // close() returns whether the window accepted it, so it must equal `goOn`: Yes gives
            // true, No gives false.
            QCOMPARE(w->close(), goOn);
            QCOMPARE(answer.answered, 1);
        }
        QVERIFY2(asked.contains(refused) && asked.endsWith(QStringLiteral("Go on and lose them?")),
                 qPrintable(asked));
        // After Yes the window is gone and there is nothing more to check; after No the checks
        // below go on with the same window.
        QCOMPARE(w->isVisible(), !goOn);
        if (goOn)
            return;
        QCOMPARE(windowfixture::shownFolder(w), dir);
        if (shownFolder) {
            QCOMPARE(int(record(w.get(), "a.png").rating), 4);
            QVERIFY(statusText(w.get()).contains(QStringLiteral("The changes in %1 are not saved").arg(dir)));
        }
        // Asked again at the next close, and once the disk takes the record, nothing is asked.
        {
            testmodal::ModalAnswer answer(press(QMessageBox::No, &asked));
            QVERIFY(!w->close());
            QCOMPARE(answer.answered, 1);
        }
        if (shownFolder) {
            locked.release();
            // Answers No although no question is expected: should one come, the window would stay
            // open and the close check would fail, rather than the test blocking on the box.
            testmodal::ModalAnswer answer(press(QMessageBox::No, &asked));
            QVERIFY(w->close());
            QCOMPARE(answer.answered, 0);
            QCOMPARE(int(stored(dir).value("a.png").rating), 4);
        }
    }

    // A folder made in the save-as dialog shows up in the list, and the rating the disk refused
    // stays with its picture.
    void saveAsNewFolderKeepsUnsavedChanges()
    {
        auto w = startWindow();
        const QString dir = makeFolder(tmp, files({"a.png", "b.png"}));
        QVERIFY(windowfixture::openFolder(w, dir));
        selectNames(w.get(), {"a.png"});
        windowtest::waitForViewerPictures(w.get());
        Locked locked(dir + "/.showInfo.lji");
        if (!locked.ok)
            QSKIP("no immutable files on this file system");
        {
            ModalAnswers answers({ModalAnswers::button(QMessageBox::Ok)});
            w->actionGroup_filesRating->actions().at(4)->trigger();
            QCOMPARE(answers.left(), 0);
        }
        QCOMPARE(int(record(w.get(), "a.png").rating), 4);
        QVERIFY(statusText(w.get()).contains(QStringLiteral("The changes in %1 are not saved").arg(dir)));

        ModalAnswers answers({[dir](QWidget *d) {
            auto *dlg = qobject_cast<SaveAsDialog *>(d);
            QVERIFY(dlg);
            dlg->open_dir(dir, false);
            // A second set of answers, nested in the first: the click on the New button blocks on
            // the name prompt, so its answer must exist before the click.
            ModalAnswers name({ModalAnswers::text(QStringLiteral("made"))});
            dlg->pushButton_new->click();
            QCOMPARE(name.left(), 0);
            // Leaves the dialog without saving, so the new folder is the only thing this visit
            // changes.
            dlg->reject();
        }});
        w->saveAs();
        QCOMPARE(answers.left(), 0);
        // Zero means that no further dialog came up, such as a question about losing the changes.
        QCOMPARE(answers.unexpected, 0);

        QVERIFY(QFileInfo(dir + "/made").isDir());
        // The new folder is listed ahead of the pictures, and the rating checked next must survive
        // this change of the list, since the locked file could not take it.
        QCOMPARE(shownNames(w.get()), (QStringList{"made", "a.png", "b.png"}));
        QCOMPARE(int(record(w.get(), "a.png").rating), 4);
        QVERIFY(statusText(w.get()).contains(QStringLiteral("The changes in %1 are not saved").arg(dir)));
    }
};

VEMLARIX_TEST_MAIN(TestUnsavedChanges)
#include "tst_unsavedchanges.moc"
