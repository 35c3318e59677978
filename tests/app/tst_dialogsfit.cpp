/*
 * Opens the program's dialogs and windows over a main window with two pictures selected, and
 * checks that each lies within the free area of its screen with its ending buttons whole. Each row
 * of a test carries a function that opens one window. An open call may not return until its window
 * is closed, so the check is set up before the call: as an answer given to ModalAnswers in one
 * test, as a timer looking for new windows in the other. Both hand the window to offScreen, close
 * it, and only then judge the problems it listed.
 */
#include "layoutcheck.h"
#include "windowfixture.h"
#include "modalanswers.h"
#include "testsupport.h"

#include "app/mainwindow.h"
#include "browse/tableview.h"
#include "metadata/searchdialog.h"
#include "prefs/preferencedlg.h"
#include "saveas/saveasdialog.h"
#include "viewer/imageviewer.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QMenu>
#include <QScreen>

#include <functional>
#include <memory>

namespace {

// What is wrong with `dialog` on the screen it is on, one line each: its frame leaves the free
// area, or a button that ends or runs it is not in sight whole.
QStringList offScreen(QWidget *dialog, QList<QAbstractButton *> buttons)
{
    // Positions are read only once the layout has settled. The buttons passed in are joined below
    // by those of the dialog's own button boxes, so a caller names only the ones outside a box.
    layoutcheck::settle(dialog);
    QStringList out;
    const QRect area = dialog->screen()->availableGeometry();
    // The frame includes the title bar, and the available area leaves out panels and task bars, so
    // a title bar pushed off the screen counts as a problem too.
    if (!area.contains(dialog->frameGeometry()))
        out << QStringLiteral("frame (%1, %2, %3 x %4) leaves the screen's (%5 x %6)")
                   .arg(dialog->frameGeometry().x())
                   .arg(dialog->frameGeometry().y())
                   .arg(dialog->frameGeometry().width())
                   .arg(dialog->frameGeometry().height())
                   .arg(area.width())
                   .arg(area.height());
    // The search goes through all descendants, so a box that belongs to another window below this
    // dialog is passed over. Buttons hidden on purpose are left out, but one whose parent is
    // hidden stays in and is reported.
    for (QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>())
        if (box->window() == dialog)
            for (QAbstractButton *b : box->buttons())
                if (!b->isHidden())
                    buttons << b;
    for (QAbstractButton *b : qAsConst(buttons)) {
        const QRect inDialog(b->mapTo(dialog, QPoint(0, 0)), b->size());
        // The visible region is what the parents leave unclipped: an 80 x 24 button with its lower
        // 10 rows cut off shows 80 x 14 and is reported.
        if (!b->isVisible() || b->visibleRegion().boundingRect() != b->rect() ||
            !dialog->rect().contains(inDialog))
            out << QStringLiteral("\"%1\" not in sight: at (%2, %3) in a %4 x %5 window, %6 x %7 of it shown")
                       .arg(b->text())
                       .arg(inDialog.x())
                       .arg(inDialog.y())
                       .arg(dialog->width())
                       .arg(dialog->height())
                       .arg(b->visibleRegion().boundingRect().width())
                       .arg(b->visibleRegion().boundingRect().height());
    }
    return out;
}

// The first visible top-level window that was not shown before, menus and tool tips aside.
QWidget *newWindow(const QList<QWidget *> &before)
{
    // Tool tips are matched by class name because Qt keeps that class private. Null means that
    // nothing has opened yet.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !before.contains(w) && !qobject_cast<QMenu *>(w) &&
            !w->inherits("QTipLabel") && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup)
            return w;
    return nullptr;
}

using Opener = std::function<void(MainWindow *)>;
// The buttons of a dialog that has no button box.
using Buttons = std::function<QList<QAbstractButton *>(MainWindow *)>;

} // namespace

// Lets the functions be test data columns. The macro specialises a Qt template and so has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Opener)
Q_DECLARE_METATYPE(Buttons)

class TestDialogsFit : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp;

private slots:
    void initTestCase()
    {
        // Two pictures, because both tests select rows 0 and 1.
        QVERIFY(windowtest::preparePictureFolder(tmp, {"a.png", "b.png"}));
        // Run on a small screen at 200 %, it must be the screen asked for.
        const QByteArray expected = qgetenv("VEMLARIX_EXPECT_SCREEN");
        // Without the variable any screen will do. The size is in logical pixels: a 1280 x 720
        // screen at 200 % must be given as 640x360. A mismatch here stops the whole run.
        if (!expected.isEmpty()) {
            const QSize logical = QGuiApplication::primaryScreen()->geometry().size();
            QCOMPARE(QStringLiteral("%1x%2").arg(logical.width()).arg(logical.height()),
                     QString::fromLatin1(expected));
        }
    }

    // Each dialog opens within the screen, with its closing buttons in sight.
    void dialogFitsItsScreen_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<QString>("title");
        // For dialogs whose buttons all sit in a button box, where offScreen finds them by itself.
        const Buttons none = [](MainWindow *) { return QList<QAbstractButton *>(); };
        QTest::newRow("print") << Opener([](MainWindow *w) { w->print(); }) << none << "Print Dialog";
        QTest::newRow("contact sheet")
            << Opener([](MainWindow *w) { w->contactSheet(); }) << none << "Create Contact Sheet";
        QTest::newRow("convert") << Opener([](MainWindow *w) { w->batch_convert(); }) << none
                                 << "Convert Image";
        // The buttons are given as a function because no main window exists yet when the rows are
        // built; it is called once the dialog is open.
        QTest::newRow("save as") << Opener([](MainWindow *w) { w->saveAs(); }) << Buttons([](MainWindow *w) {
            return QList<QAbstractButton *>{w->get_saveAsDialog()->pushButton_save,
                                            w->get_saveAsDialog()->pushButton_cancel};
        }) << "Save As";
        QTest::newRow("search") << Opener([](MainWindow *w) { w->search(); }) << Buttons([](MainWindow *w) {
            return QList<QAbstractButton *>{w->searchDialog->search_pushButton};
        }) << "Filter Images";
        QTest::newRow("preferences") << Opener([](MainWindow *w) {
            w->preferenceClicked();
        }) << Buttons([](MainWindow *w) {
            return QList<QAbstractButton *>{w->preferenceDlg->pushButton_reset,
                                            w->preferenceDlg->pushButton_close};
        }) << "Preference";
    }
    void dialogFitsItsScreen()
    {
        QFETCH(Opener, open);
        QFETCH(Buttons, buttons);
        QFETCH(QString, title);
        auto w = windowtest::startCleanWindow();
        QVERIFY(windowfixture::openFolder(w, tmp.path()));
        QCoreApplication::processEvents();
        windowtest::selectRows(w.get(), {0, 1});
        // Waits for the selected picture to be loaded, so that the dialog opens over a viewer that
        // has something to show.
        QTRY_VERIFY(!w->current_viewer->isEmpty());
        QStringList problems;
        QString seen;
        // Only collects what is wrong. A failing check in here would leave the function before
        // reject() and the dialog would stay open, with open() still waiting for it.
        ModalAnswers answers({[&](QWidget *dialog) {
            seen = dialog->windowTitle();
            problems = offScreen(dialog, buttons(w.get()));
            static_cast<QDialog *>(dialog)->reject();
        }});
        open(w.get());
        // The one answer must have been used, or no dialog came and the empty list of problems
        // would mean nothing.
        QTRY_COMPARE(answers.left(), 0);
        // Makes sure the dialog measured is the one the row asked for, not some message box that
        // came in its place.
        QVERIFY2(seen.startsWith(title), qPrintable(seen));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        // No further dialog may have appeared after the first.
        QCOMPARE(answers.unexpected, 0);
    }

    // Every other window the menus open, modal or not, opens within the screen.
    void windowFitsItsScreen_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::newRow("edit window") << Opener([](MainWindow *w) { w->editWindow(); });
        QTest::newRow("batch rename") << Opener([](MainWindow *w) { w->batch_rename(); });
        QTest::newRow("favorite folders") << Opener([](MainWindow *w) { w->edit_favorites(); });
        QTest::newRow("external programs") << Opener([](MainWindow *w) { w->edit_openWith(); });
        QTest::newRow("categories") << Opener([](MainWindow *w) { w->edit_categories(); });
        QTest::newRow("size of subfolders") << Opener([](MainWindow *w) { w->size_of_Subfolders(); });
        QTest::newRow("selection ratios") << Opener([](MainWindow *w) { w->edit_rectRatio(); });
        QTest::newRow("backups") << Opener([](MainWindow *w) { w->restore_lji(); });
        QTest::newRow("file time") << Opener([](MainWindow *w) { w->set_lastModified_file(); });
        QTest::newRow("information") << Opener([](MainWindow *w) { w->info(); });
        QTest::newRow("about") << Opener([](MainWindow *w) { w->about(); });
    }
    void windowFitsItsScreen()
    {
        QFETCH(Opener, open);
        auto w = windowtest::startCleanWindow();
        QVERIFY(windowfixture::openFolder(w, tmp.path()));
        QCoreApplication::processEvents();
        windowtest::selectRows(w.get(), {0, 1});
        QTRY_VERIFY(!w->current_viewer->isEmpty());
        // The main window is among these, so newWindow can only find what the row's function
        // brings up.
        QList<QWidget *> before;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible())
                before << top;
        QStringList problems;
        QString seen;
        bool done = false;
        // Declared after all that its handler refers to, so it is destroyed first and cannot fire
        // on variables that are gone.
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, [&] {
            QWidget *shown = newWindow(before);
            if (!shown || done)
                return;
            // Set before the measuring, so that events handled meanwhile cannot start a second
            // check.
            done = true;
            poll.stop();
            seen = shown->windowTitle();
            problems = offScreen(shown, {});
            // Rejecting ends a modal dialog's own event loop, which lets open() return; a plain
            // window is just closed.
            if (auto *dialog = qobject_cast<QDialog *>(shown))
                dialog->reject();
            else
                shown->close();
        });
        // Started before open(): if that call blocks in a modal loop, the timer still fires inside
        // it, and if it returns at once, the wait below keeps the timer running.
        poll.start();
        open(w.get());
        // If no window appears within 20 seconds, the row fails here.
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        QVERIFY2(problems.isEmpty(), qPrintable(seen + QLatin1String(": ") + problems.join(QLatin1Char('\n'))));
    }
};

VEMLARIX_TEST_MAIN(TestDialogsFit)
#include "tst_dialogsfit.moc"
