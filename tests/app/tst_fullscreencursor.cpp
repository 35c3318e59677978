// In full screen the cursor hides over the picture after a rest of the mouse, but never over a
// question or dialog the window opens: each one is held open past the hiding delay, and the
// application's cursor is watched all the while.

#include "testsupport.h"
#include "windowfixture.h"

#include "app/mainwindow.h"
#include "browse/iconview.h"
#include "browse/treemodel.h"
#include "viewer/imageviewer.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QItemSelectionModel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <functional>

namespace {

// Holds the first modal window that comes up open for 2.5 s, past the viewers' 2 s rest, and
// closes it and every later one without an answer; meanwhile it notes whether the cursor was
// ever blank.
class HeldModals
{
public:
    // The connection has no context object, but the timer is a member, so destroying the watcher
    // also ends the ticks.
    HeldModals()
    {
        // Timers keep firing inside a dialog's own event loop, so the watch goes on while the
        // triggering call is still blocked there. With a 2.5 s hold and a 2 s rest, 20 ms leaves
        // about 25 samples after the moment the cursor would hide.
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [this] { tick(); });
        poll.start();
    }

    // Counts changes of the active modal window, not ticks; `titles` gets one entry for each
    // count, empty if the window has no title.
    int seen = 0;
    // Sticky: one blank sample sets it and nothing clears it, so it can be read after the windows
    // are gone.
    bool blank = false;
    QStringList titles;

private:
    void tick()
    {
        // Sampled ahead of the early return below, so the cursor is checked on every tick, also
        // while the same dialog stays open.
        const QCursor *cursor = QApplication::overrideCursor();
        if (cursor && cursor->shape() == Qt::BlankCursor)
            blank = true;
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w == held.data())
            return;
        // Remembering the window keeps the next ticks from counting it again and queuing more
        // closes. The QPointer turns null when the window is destroyed, so a later dialog
        // allocated at the same address still counts as new.
        held = w;
        ++seen;
        titles << w->windowTitle();
        // `seen` is already raised here, so the first window gets 2500 ms and the second 0. With
        // `w` as context the call is dropped if the window is destroyed earlier.
        QTimer::singleShot(seen == 1 ? 2500 : 0, w, [w] {
            if (auto *dialog = qobject_cast<QDialog *>(w))
                dialog->reject();
            else
                w->close();
        });
    }

    QTimer poll;
    QPointer<QWidget> held;
};

} // namespace

// Each data row starts a window, goes full screen over a loaded picture, runs one entry of
// `commands()` under a HeldModals watcher, and then checks the cursor and the viewers' timer.
class TestFullScreenCursor : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    QString first;
    QString second;

    // The checks in here return from this function only: a failure is recorded, but the caller
    // runs on.
    static void selectName(MainWindow *w, const QString &name)
    {
        const QModelIndex index = windowfixture::tableIndex(w, name);
        QVERIFY(index.isValid());
        QItemSelectionModel *selection = w->tableView->selectionModel();
        selection->clearSelection();
        selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Without Select or Clear among the flags this moves the current index and leaves the
        // selection alone, which is why the row is selected separately before it.
        selection->setCurrentIndex(index, QItemSelectionModel::Current | QItemSelectionModel::Rows);
        QTRY_COMPARE(windowfixture::shownPicture(w), name);
        // The name can match before the picture is decoded, so the load is waited for too.
        QTRY_VERIFY(!w->current_viewer->isEmpty() && !w->current_viewer->is_load_pending());
    }

    // What the user does to bring each window up, in a full-screen window on the first folder with
    // a.png selected and shown.
    static QHash<QString, std::function<void(MainWindow *, const QString &)>> commands()
    {
        // The keys become the row names, and a key containing "folder" also makes the test select
        // "inside" in the tree first. An entry that brings up no modal window fails its row after
        // 20 s. Only the paste entry uses the second argument, the path of the other folder.
        return {
            {"delete question",
             [](MainWindow *w, const QString &) {
                 // Two files: a single one may go without a question, as the preferences say.
                 w->tableView->selectionModel()->select(windowfixture::tableIndex(w, QStringLiteral("b.png")),
                                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
                 // The selection above has no Clear flag, so b.png joins a.png and two rows are
                 // selected by now.
                 windowfixture::entry(w->navigationToolBar, QStringLiteral("Delete"))->trigger();
             }},
            {"paste over a file of the same name",
             [](MainWindow *w, const QString &other) {
                 // The copy has to come before the folder changes, while a.png of the first folder
                 // is still selected. The paste then meets the 32 x 24 a.png of the second folder.
                 w->actionCopy->trigger();
                 QVERIFY(windowfixture::openFolder(w, other));
                 QTRY_COMPARE(windowfixture::shownFolder(w), other);
                 selectName(w, QStringLiteral("a.png"));
                 w->actionPaste->trigger();
             }},
            {"open", [](MainWindow *w, const QString &) { w->actionOpen->trigger(); }},
            {"copy to", [](MainWindow *w, const QString &) { w->actionCopy_to->trigger(); }},
            {"move to", [](MainWindow *w, const QString &) { w->actionMove_to->trigger(); }},
            {"create folder", [](MainWindow *w, const QString &) { w->actionCreate_New_Folder->trigger(); }},
            {"rename", [](MainWindow *w, const QString &) { w->actionRename->trigger(); }},
            {"rename folder", [](MainWindow *w, const QString &) { w->actionDir_Rename->trigger(); }},
            {"delete a folder that is not empty", [](MainWindow *w, const QString &) { w->remove_dir(); }},
            {"batch rename",
             [](MainWindow *w, const QString &) {
                 windowfixture::entry(w->batchMenu, QStringLiteral("Rename..."))->trigger();
             }},
            {"batch convert",
             [](MainWindow *w, const QString &) {
                 windowfixture::entry(w->batchMenu, QStringLiteral("Convert..."))->trigger();
             }},
            {"contact sheet", [](MainWindow *w, const QString &) { w->actionContact_Sheet->trigger(); }},
            {"print", [](MainWindow *w, const QString &) { w->actionPrint->trigger(); }},
            {"save as", [](MainWindow *w, const QString &) { w->actionSave_as->trigger(); }},
            {"search", [](MainWindow *w, const QString &) { w->actionSearch_Filter->trigger(); }},
            {"set timestamp", [](MainWindow *w, const QString &) { w->actionSet_Timestamp->trigger(); }},
            {"categories",
             [](MainWindow *w, const QString &) {
                 windowfixture::entry(w->categoryMenu, QStringLiteral("Edit..."))->trigger();
             }},
            {"favourites", [](MainWindow *w, const QString &) { w->actionEdit_Favorites->trigger(); }},
            {"preferences", [](MainWindow *w, const QString &) { w->actionPreference->trigger(); }},
            {"information", [](MainWindow *w, const QString &) { w->actionInfo->trigger(); }},
            {"about", [](MainWindow *w, const QString &) { w->actionAbout->trigger(); }},
            {"compare one picture", [](MainWindow *w, const QString &) { w->actionCompare_Images->trigger(); }},
            {"clear history", [](MainWindow *w, const QString &) { w->clearHistoryButton->click(); }},
            {"language",
             [](MainWindow *w, const QString &) {
                 // The language it runs in, so that the rows after it stay in it.
                 for (QAction *language : w->actionGroup_language->actions())
                     if (language->data().toString() == w->current_locale)
                         language->trigger();
             }},
            {"new caption", [](MainWindow *w, const QString &) { w->createTiptionClicked(); }},
        };
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        first = tmp.filePath(QStringLiteral("first"));
        second = tmp.filePath(QStringLiteral("second"));
        // Creates `first` along the way. The picture put into "inside" below is what makes that
        // folder not empty for the delete command.
        QVERIFY(QDir().mkpath(first + QStringLiteral("/inside")));
        QVERIFY(QDir().mkpath(second));
        for (const QString &name : {QStringLiteral("a.png"), QStringLiteral("b.png")})
            QVERIFY(!testsupport::writePicture(first, name, QSize(64, 48), "PNG").isEmpty());
        QVERIFY(!testsupport::writePicture(first + QStringLiteral("/inside"), QStringLiteral("c.png"),
                                           QSize(16, 12), "PNG")
                     .isEmpty());
        QVERIFY(!testsupport::writePicture(second, QStringLiteral("a.png"), QSize(32, 24), "PNG").isEmpty());
    }

    // QtTest calls this after every data row, not just once at the end.
    void cleanup() { windowfixture::forgetSettings(); }

    void cursorStaysOverEveryDialog_data()
    {
        QTest::addColumn<QString>("command");
        // QHash gives its keys in no fixed order, so they are sorted to keep the order of the rows
        // the same from run to run.
        const QStringList names = commands().keys();
        QStringList sorted = names;
        sorted.sort();
        for (const QString &name : qAsConst(sorted))
            QTest::newRow(qPrintable(name)) << name;
    }

    void cursorStaysOverEveryDialog()
    {
        QFETCH(QString, command);
        auto w = windowfixture::startWindow();
        QVERIFY(windowfixture::openFolder(w, first));
        QTRY_COMPARE(windowfixture::shownFolder(w), first);
        selectName(w.get(), QStringLiteral("a.png"));
        w->actionFull_Screen->trigger();
        QVERIFY(w->current_viewer->fullScreen_mode);
        // Without a running timer the cursor would never hide, and the check for a blank cursor
        // would pass without proving anything.
        QVERIFY(w->mouseMovementTimer->isActive());
        // The folder with pictures in the tree, for the folder commands.
        if (command.contains(QLatin1String("folder")))
            w->treeView->setCurrentIndex(w->treeModel->index(first + QStringLiteral("/inside")));

        // Must exist before the command runs: a dialog with its own event loop blocks the call
        // below until the watcher closes it.
        HeldModals held;
        commands().value(command)(w.get(), second);
        // Both halves are needed, as there is no modal window before the first one appears either.
        // The limit leaves ample room beyond the 2.5 s hold.
        QTRY_VERIFY_WITH_TIMEOUT(held.seen > 0 && !QApplication::activeModalWidget(), 20000);
        QVERIFY2(!held.blank, qPrintable(held.titles.join(QStringLiteral(", "))));
        // Closed, the dialog hands the cursor back to the viewers' timer.
        QVERIFY(w->mouseMovementTimer->isActive());
        w->actionFull_Screen->trigger();
    }
};

// Q_OBJECT is used in a .cpp here, so the moc output is included below, after the class it refers
// to.
VEMLARIX_TEST_MAIN(TestFullScreenCursor)
#include "tst_fullscreencursor.moc"
