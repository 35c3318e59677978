/*
 * Drives a real main window through its menu actions, viewer events and dialogs, and checks the
 * state that results. Most tests call openFolder(), which makes a fresh folder with known
 * pictures, opens it and selects the first file; the test then triggers actions and reads the
 * window's widgets. Modal dialogs block the call that opens them, so their answer is set up as a
 * ModalAnswer beforehand. The viewers keep the resting-mouse timer, the edge state and the cursor
 * state in static members, which outlive a window, and cleanup() checks after each test that no
 * override cursor is left.
 */
#include "windowfixture.h"
#include "testsupport.h"

#include "../metadata/modalhelpers.h"

#include "app/aboutdlg.h"
#include "app/infodlg.h"
#include "app/lastmodifieddialog.h"
#include "app/mainwindow.h"
#include "browse/customitemdelegate.h"
#include "browse/iconview.h"
#include "browse/tableview.h"
#include "prefs/preferencedlg.h"
#include "store/keymap.h"
#include "store/ljifile.h"
#include "viewer/cursorstack.h"
#include "viewer/imageviewer.h"
#include "widgets/udtabledlg.h"
#include "widgets/udtablewidget.h"

#include <QActionGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <functional>
#include <memory>

using testmodal::ModalAnswer;

namespace {

std::unique_ptr<MainWindow> startWindow()
{
    return windowtest::startCleanWindow();
}

// Selects one row and makes it the current one. Rows are those of the view's own model, so they
// follow its sorting. Selection and current index are set separately: the Current flag alone moves
// the current index to column 0, whose text propertiesFollowTheFocus() takes as the file name.
void selectRow(MainWindow *w, int row)
{
    QItemSelectionModel *selection = w->tableView->selectionModel();
    QAbstractItemModel *proxy = w->tableView->model();
    selection->clearSelection();
    selection->select(QItemSelection(proxy->index(row, 0), proxy->index(row, proxy->columnCount() - 1)),
                      QItemSelectionModel::Select);
    selection->setCurrentIndex(proxy->index(row, 0), QItemSelectionModel::Current);
    QCoreApplication::processEvents();
}

// Sends the move straight to the viewport, with the local position worked out from the global one.
// The real pointer stays where it is, so QCursor::pos() does not change.
void moveTo(ImageViewer *v, const QPoint &global)
{
    QMouseEvent e(QEvent::MouseMove, v->viewport()->mapFromGlobal(global), global, Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(v->viewport(), &e);
}

QImage marked()
{
    // A red pixel at the top left of a white 4 x 2 picture: every turn and mirror moves it.
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    return image;
}

// Finds the first reddish pixel, row by row. White has full red too, so the green limit is what
// tells them apart; the margins leave room for small colour changes. Gives (-1, -1) if there is
// none.
QPoint redAt(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 60)
                return QPoint(x, y);
    return QPoint(-1, -1);
}

// Makes the text one word for a POSIX shell. Nothing can be escaped inside single quotes, so a
// quote in the text closes the string, adds an escaped quote and opens it again: a'b becomes
// 'a'\''b'.
QString shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

class TestCommandSlots : public QObject
{
    Q_OBJECT

    QTemporaryDir root;
    // The folder newFolder() made last; tests build the paths of a.png and b.png from it.
    QString folder;
    // Counted up before use, so the folders are f1, f2 and so on, and no test meets files that an
    // earlier one left in the shared root.
    int folders = 0;

    void newFolder()
    {
        folder = root.filePath(QStringLiteral("f%1").arg(++folders));
        QVERIFY(QDir().mkpath(folder));
    }

    // The files exist before the window opens the folder, so the first listing has them. The
    // subfolder takes row 0, which is why the first file row is asked for and not assumed. The
    // caller owns the window, and it is destroyed at the end of the test.
    std::unique_ptr<MainWindow> openFolder()
    {
        newFolder();
        QDir(folder).mkdir(QStringLiteral("sub"));
        testsupport::writePicture(folder, QStringLiteral("a.png"), QSize(640, 480), "PNG");
        testsupport::writePicture(folder, QStringLiteral("b.png"), QSize(20, 10), "PNG");
        auto w = startWindow();
        windowfixture::openFolder(w, folder);
        QCoreApplication::processEvents();
        selectRow(w.get(), w->get_first_file_row());
        return w;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        // As the program's start sets it.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.20"));
    }

    void cleanup()
    {
        // The override cursor belongs to the whole application, so one left behind would change
        // the tests that follow. The message can be built even when the check passes and there is
        // no cursor, so shape() is read only behind a null check.
        QVERIFY2(
            !QApplication::overrideCursor(),
            qPrintable(QStringLiteral("cursor %1, %2 of the viewers' pushes")
                           .arg(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : -1)
                           .arg(cursorstack::depth())));
    }

    void fullScreenKeepsTheLayout()
    {
        auto w = openFolder();
        // The start is mixed on purpose: one dock hidden, the tool bar and another dock shown.
        // Leaving full screen by showing everything would fail on dock_exif, and by showing
        // nothing on the tool bar.
        w->dock_exif->hide();
        w->toolBar->show();
        w->dock_treeView->show();
        QVERIFY(!w->main_menubar->isHidden());
        QCOMPARE(w->actionFull_Screen->text(), QStringLiteral("Full Screen"));

        w->actionFull_Screen->trigger();
        QVERIFY(w->isFullScreen());
        for (ImageViewer *v : w->image_viewer)
            QVERIFY(v->fullScreen_mode);
        for (QWidget *hidden :
             std::initializer_list<QWidget *>{w->toolBar, w->main_menubar, w->dock_treeView,
                                              w->dock_tableView, w->dock_exif, w->centralGroupBox})
            QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));
        QVERIFY(!w->dock_viewers->isHidden());
        // A widget set here replaces the dock's own title bar. Null, as checked after leaving,
        // means that the normal title bar is back.
        QVERIFY(w->dock_viewers->titleBarWidget());
        QVERIFY(!w->actionMenuBar->isChecked());
        QCOMPARE(w->actionFull_Screen->text(), QStringLiteral("Exit Full Screen"));
        QVERIFY(w->mouseMovementTimer->isActive());
        // Entering has to reach each viewer, not just the current one; the count is compared with
        // the number of viewers.
        QCOMPARE(w->num_viewers_fullscreen, w->num_viewers);

        w->actionFull_Screen->trigger();
        QVERIFY(!w->isFullScreen());
        for (ImageViewer *v : w->image_viewer)
            QVERIFY(!v->fullScreen_mode);
        QVERIFY(w->dock_exif->isHidden());
        QVERIFY(!w->toolBar->isHidden());
        QVERIFY(!w->dock_treeView->isHidden());
        QVERIFY(!w->main_menubar->isHidden());
        QVERIFY(w->actionMenuBar->isChecked());
        QVERIFY(!w->actionThumb_nail->isChecked()); // the grid was off before
        QVERIFY(w->centralGroupBox->isHidden());
        QVERIFY(!w->dock_viewers->titleBarWidget());
        QCOMPARE(w->actionFull_Screen->text(), QStringLiteral("Full Screen"));
        QVERIFY(!w->mouseMovementTimer->isActive());
        // Entering wrote the normal layout to the settings.
        QVERIFY(!QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva"))
                     .value(QStringLiteral("saved_geometry_SE"))
                     .toByteArray()
                     .isEmpty());
    }

    // Only a full-screen window with the preference set survives Esc, as it just goes back to
    // normal size. In the other three cases the key closes the window; in a normal window the
    // preference makes no difference.
    void escapeKey_data()
    {
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("exitByEsc");
        QTest::addColumn<bool>("stillOpen");
        QTest::newRow("full screen, exit by Esc") << true << true << true;
        QTest::newRow("full screen, Esc quits") << true << false << false;
        QTest::newRow("window, exit by Esc") << false << true << false;
        QTest::newRow("window, Esc quits") << false << false << false;
    }

    void escapeKey()
    {
        QFETCH(bool, fullScreen);
        QFETCH(bool, exitByEsc);
        QFETCH(bool, stillOpen);
        auto w = openFolder();
        w->preferenceDlg->checkBox_exitFullScreen_by_ESC->setChecked(exitByEsc);
        if (fullScreen)
            w->actionFull_Screen->trigger();
        QApplication::setActiveWindow(w.get());
        // Activation may arrive later through the event loop, so the key is not sent until the
        // window is really active.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w->current_viewer, Qt::Key_Escape);
        // The window object is still owned by w after it closes, so it can be asked whether it is
        // visible.
        QCOMPARE(w->isVisible(), stillOpen);
        if (stillOpen) {
            QVERIFY(!w->isFullScreen());
            QVERIFY(!w->current_viewer->fullScreen_mode);
        }
    }

    // The resting-mouse timer is shared by every viewer. One a full-screen window left running
    // when it closed must not hide the cursor over a window that is not full screen.
    void restingMouseHidesTheCursorOnlyInFullScreen()
    {
        {
            auto w = openFolder();
            w->actionFull_Screen->trigger();
            QVERIFY(ImageViewer::mouseMovementTimer->isActive());
            // Closes the window while it is still full screen, without going through the toggle
            // that stops the timer. The end of this block then destroys the window, but the static
            // timer runs on.
            QApplication::closeAllWindows();
        }
        auto w = openFolder();
        QVERIFY(!w->isFullScreen());
        // The condition this test is about: the timer still runs though the new window was never
        // full screen. If it were stopped, there would be no timeout to check.
        QVERIFY(ImageViewer::mouseMovementTimer->isActive());
        QSignalSpy rested(ImageViewer::mouseMovementTimer, &QTimer::timeout);
        // Waits for a real timeout, so the viewers react through their own connection and not
        // through a direct call as in cursorHidesOnlyInFullScreen().
        QVERIFY(rested.wait(kTryTimeout));
        QVERIFY(!cursorstack::holds(cursorstack::Hidden));
        QVERIFY(!QApplication::overrideCursor());
    }

    // Quitting has to undo full screen as well as close the window. The window is hidden by then,
    // so the viewer's flag and the text of the action show whether the way back was taken.
    void quitLeavesFullScreenFirst()
    {
        auto w = openFolder();
        w->actionFull_Screen->trigger();
        w->actionQuit->trigger();
        QVERIFY(!w->isVisible());
        QVERIFY(!w->current_viewer->fullScreen_mode);
        QCOMPARE(w->actionFull_Screen->text(), QStringLiteral("Full Screen"));
    }

    void doubleClicks()
    {
        auto w = openFolder();
        ImageViewer *v = w->current_viewer;
        // Built by hand and sent to the viewport, so the viewer gets one double click without the
        // presses and releases that would come before it from a real mouse.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPoint(20, 20),
                        v->viewport()->mapToGlobal(QPoint(20, 20)), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(v->viewport(), &dbl);
        QVERIFY(w->isFullScreen());
        w->onToggleFullScreen();
        QVERIFY(!w->isFullScreen());

        // In the grid: a picture cell toggles full screen, a folder cell opens the folder.
        auto *delegate = qobject_cast<CustomItemDelegate *>(w->iconView->itemDelegate());
        QVERIFY(delegate);
        QAbstractItemModel *proxy = w->iconView->model();
        // The delegate's signal is emitted directly, so the grid need not be visible and no cell
        // has to be hit by its position.
        emit delegate->mouseDblClicked(proxy->index(w->get_first_file_row(), 0));
        QVERIFY(w->isFullScreen());
        w->onToggleFullScreen();
        // Row 0 is the folder "sub", as folders are listed before the files. The window must stay
        // out of full screen and show that folder instead.
        emit delegate->mouseDblClicked(proxy->index(0, 0));
        QVERIFY(!w->isFullScreen());
        QCOMPARE(windowfixture::shownFolder(w), folder + QStringLiteral("/sub"));
    }

    void edgeZonesInFullScreen()
    {
        auto w = openFolder();
        ImageViewer *v = w->current_viewer;
        w->actionFull_Screen->trigger();
        // Gives the viewer a fixed screen size, so the positions below do not depend on the test
        // machine: the last column is x = 999 and the last row y = 799.
        v->set_screen_size(QSize(1000, 800));
        QVERIFY(w->main_menubar->isHidden());

        // Starting in the middle puts the pointer outside every edge zone. Each visit to an edge
        // below is followed by a move back here, which has to hide again what the edge brought
        // out.
        moveTo(v, QPoint(500, 400));
        moveTo(v, QPoint(500, 0));
        QVERIFY(!w->main_menubar->isHidden());
        QVERIFY(!w->toolBar->isHidden());
        QVERIFY(!w->mouseMovementTimer->isActive()); // the cursor stays while the menu is out
        moveTo(v, QPoint(500, 400));
        QVERIFY(w->main_menubar->isHidden());
        QVERIFY(w->toolBar->isHidden());
        QVERIFY(w->mouseMovementTimer->isActive());

        // The top left corner brings out the grid, while the middle of the top edge brought out
        // the menu and tool bar.
        moveTo(v, QPoint(0, 0));
        QVERIFY(!w->centralGroupBox->isHidden());
        moveTo(v, QPoint(500, 400));
        QVERIFY(w->centralGroupBox->isHidden());

        moveTo(v, QPoint(50, 799));
        QVERIFY(!w->dock_treeView->isHidden());
        // The tree gets a minimum width only while it is out over the picture. It has to fall back
        // to 0, or the dock could not be made narrower than 200 afterwards.
        QCOMPARE(w->dock_treeView->minimumWidth(), 200);
        moveTo(v, QPoint(500, 400));
        QVERIFY(w->dock_treeView->isHidden());
        QCOMPARE(w->dock_treeView->minimumWidth(), 0);

        // The arrow cursor of the right edge goes when full screen ends.
        moveTo(v, QPoint(999, 400));
        QVERIFY(ImageViewer::arrow_next_shown);
        QVERIFY(cursorstack::holds(cursorstack::EdgeArrow));
        w->onToggleFullScreen();
        QVERIFY(!ImageViewer::arrow_next_shown);
        QVERIFY(!cursorstack::holds(cursorstack::EdgeArrow));
        // Windowed, the edges do nothing.
        w->main_menubar->hide();
        // This flag is static and may still hold what the full-screen moves left. Clearing it
        // gives the windowed move a known start, and the menu bar was hidden first so that a zone
        // still at work would be seen to show it.
        ImageViewer::on_edge_event = false;
        moveTo(v, QPoint(500, 0));
        QVERIFY(w->main_menubar->isHidden());
        w->main_menubar->show();
    }

    void cursorHidesOnlyInFullScreen()
    {
        auto w = openFolder();
        ImageViewer *v = w->current_viewer;
        w->actionFull_Screen->trigger();
        QVERIFY(w->mouseMovementTimer->isActive());
        // The position noted last is set to the present one, so the pointer counts as resting when
        // the timeout handler is called directly, without waiting for the timer.
        ImageViewer::last_cursor_pos = QCursor::pos();
        v->mouseMovementTimer_timeout();
        QVERIFY(ImageViewer::mouseCursorHidden);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BlankCursor);
        // A dialog of the window shows the cursor while it is open.
        bool visibleInDialog = false;
        // Has to exist before the action is triggered, because trigger() does not return until the
        // dialog is closed. The callback closes it, and reads the cursor state while the dialog is
        // still open.
        ModalAnswer answer([&](QWidget *dialog) {
            visibleInDialog = !ImageViewer::mouseCursorHidden && !w->mouseMovementTimer->isActive();
            dialog->close();
        });
        w->actionAbout->trigger();
        QCOMPARE(answer.answered, 1);
        QVERIFY(visibleInDialog);
        // Closing the dialog starts the resting time anew, so the next timeout hides the cursor
        // again. Leaving full screen must then bring it back and stop the timer.
        QVERIFY(w->mouseMovementTimer->isActive());
        v->mouseMovementTimer_timeout();
        QVERIFY(ImageViewer::mouseCursorHidden);
        w->onToggleFullScreen();
        QVERIFY(!ImageViewer::mouseCursorHidden);
        QVERIFY(!w->mouseMovementTimer->isActive());
    }

    void ratioTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("ratio");
        // The ratio is height divided by width, so 16:9 gives 9 / 16 = 0.5625. Quotients that are
        // not exact in binary are written as float divisions, because the function works in single
        // precision: 2.0f / 3.0f differs from 2.0 / 3.0 at about the eighth digit, more than
        // QCOMPARE allows for doubles. Text that is no ratio of two positive whole numbers gives
        // -1.
        QTest::newRow("16:9") << "16:9" << 0.5625;
        QTest::newRow("1366 x 768") << "1366 x 768" << double(768.0f / 1366.0f);
        QTest::newRow("4X3") << "4X3" << 0.75;
        QTest::newRow("4 : 3") << "4 : 3" << 0.75;
        QTest::newRow("  3x2 ") << "  3x2 " << double(2.0f / 3.0f);
        QTest::newRow("4/3") << "4/3" << -1.0;
        QTest::newRow("4 x 3 cm") << "4 x 3 cm" << -1.0;
        QTest::newRow("-4:3") << "-4:3" << -1.0;
        QTest::newRow("0:3") << "0:3" << -1.0;
        QTest::newRow("3:0") << "3:0" << -1.0;
        QTest::newRow("empty") << "" << -1.0;
    }

    void ratioTexts()
    {
        QFETCH(QString, text);
        QFETCH(double, ratio);
        QCOMPARE(MainWindow::ratio_from_text(text), ratio);
    }

    // The Selection menu is built from the ratio list; its entries set the ratio in effect.
    void ratioEntries()
    {
        auto w = openFolder();
        QCOMPARE(windowfixture::shownPicture(w), QStringLiteral("a.png"));
        QStringList texts;
        // Separators are written as "|", so the comparison covers the grouping of the menu as well
        // as its texts and their order.
        for (QAction *a : w->menuSelection->actions())
            texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
        QCOMPARE(texts, (QStringList{"Normal Mode", "Selection Mode \t Ctrl + Left Mouse Button", "|",
                                     "Free Ratio", "Same as the original", "Screen Size", "1366 x 768",
                                     "1024 x 768", "800 x 600", "1:1", "3:2", "4:3", "16:9", "Edit..."}));
        // The group leaves out the two mode entries and the separator, so positions count from
        // "Free Ratio" at 0: "Same as the original" is 1, "Screen Size" 2, "16:9" 9 and "Edit..."
        // the last, at 10.
        const QList<QAction *> entries = w->actionGroup_selectRect->actions();
        QVERIFY(entries.first()->isChecked());
        QAction *wide = entries.at(9), *edit = entries.last();
        QCOMPARE(wide->text(), QStringLiteral("16:9"));

        // Choosing a ratio also switches from Normal Mode to Selection Mode, as the check after
        // the next one shows.
        wide->trigger();
        QCOMPARE(w->selectRect_ratio, 0.5625);
        QVERIFY(w->actionSelection_Mode_ptr->isChecked());
        // "Edit..." is no ratio: the checked entry is applied again, and the editor opens.
        w->selectRect_ratio = 0;
        edit->trigger();
        // The ratio was set to 0 just before, a value that no entry gives, so 0.5625 can only come
        // from applying the checked 16:9 entry again.
        QCOMPARE(w->selectRect_ratio, 0.5625);
        QVERIFY(w->udTableDlg_rectRatio->isVisible());
        QCOMPARE(w->udTableDlg_rectRatio->udTable->rowCount(), w->list_rectRatio.size());
        w->udTableDlg_rectRatio->hide();
        entries.at(1)->trigger();
        QCOMPARE(w->selectRect_ratio, 0.75); // 480 / 640
        const QRect screen = w->screen()->geometry();
        entries.at(2)->trigger();
        QCOMPARE(w->selectRect_ratio, double(screen.height()) / screen.width());
        entries.at(0)->trigger();
        // Free Ratio is -1, the same value ratio_from_text() gives for a text it refuses.
        QCOMPARE(w->selectRect_ratio, -1.0);

        // An edited list rebuilds the menu: marks back on the first entries, the ratio unchanged.
        wide->trigger();
        edit->trigger();
        // With the last row selected the new entry goes to the end of the list, which puts it just
        // before "Edit..." in the menu.
        w->udTableDlg_rectRatio->udTable->selectRow(w->udTableDlg_rectRatio->udTable->rowCount() - 1);
        windowfixture::insertTableEntry(w->udTableDlg_rectRatio, {QStringLiteral("5:4")});
        w->udTableDlg_rectRatio->hide();
        // The actions are fetched again because the list was rebuilt; the pointers in entries,
        // wide and edit may be gone and are not used from here on.
        const QList<QAction *> rebuilt = w->actionGroup_selectRect->actions();
        QCOMPARE(rebuilt.at(rebuilt.size() - 2)->text(), QStringLiteral("5:4"));
        QVERIFY(rebuilt.first()->isChecked());
        QVERIFY(
            windowfixture::entry(w->actionGroup_selectRect_mode, QStringLiteral("Normal Mode"))->isChecked());
        // The check mark is back on Free Ratio, but the ratio in effect is still that of 16:9.
        // Only choosing an entry changes it.
        QCOMPARE(w->selectRect_ratio, 0.5625);
        rebuilt.at(rebuilt.size() - 2)->trigger();
        QCOMPARE(w->selectRect_ratio, double(4.0f / 5.0f)); // the ratio is taken in single precision
        // The viewers keep reading the same mode group.
        QCOMPARE(w->actionGroup_selectRect_mode->actions().at(1), w->actionSelection_Mode_ptr);
    }

    void transformedImage()
    {
        auto w = openFolder();
        // This folder is not the one open in the window, so what is known about its pictures has
        // to come from the disk.
        const QString other = root.filePath(QStringLiteral("other"));
        QVERIFY(QDir().mkpath(other));
        QVERIFY(marked().save(other + QStringLiteral("/plain.png")));
        QVERIFY(marked().save(other + QStringLiteral("/turned.png")));
        const QString lji = other + QStringLiteral("/.showInfo.lji");

        // No information file: the picture as stored, and none is made.
        QImage image = w->get_transformed_image(other + QStringLiteral("/plain.png"));
        QCOMPARE(image.size(), QSize(4, 2));
        QCOMPARE(redAt(image), QPoint(0, 0));
        QVERIFY(!QFileInfo::exists(lji));
        // Hidden files are listed too, so a side file of any name would be noticed, not just the
        // information file.
        QCOMPARE(QDir(other).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"plain.png", "turned.png"}));

        // Another folder's file tells the rotation and mirroring.
        JpgInfo turned = JpgInfo::newEntry(QStringLiteral("turned.png"), false);
        turned.rotation = 90;
        turned.vflip = false;
        QVERIFY(ljifile::writeFile(lji, {turned}, QString()));
        // Kept to compare at the end: asking for a picture must only read the information file.
        // Milliseconds are included, as a rewrite could fall within the same second.
        const QByteArray before = QFileInfo(lji).lastModified().toString(Qt::ISODateWithMs).toLatin1();
        image = w->get_transformed_image(other + QStringLiteral("/turned.png"));
        QCOMPARE(image.size(), QSize(2, 4));
        // The expected picture comes from the same transform the program builds for this entry, so
        // the test does not fix the direction of the turn. The fast mode does not blend pixels,
        // which keeps the red one clear enough for redAt().
        QImage expected = marked().transformed(viewTransform(turned), Qt::FastTransformation);
        QCOMPARE(redAt(image), redAt(expected));
        // The information file now exists but has no entry for plain.png, so that picture stays as
        // stored.
        QCOMPARE(w->get_transformed_image(other + QStringLiteral("/plain.png")).size(), QSize(4, 2));
        QCOMPARE(QFileInfo(lji).lastModified().toString(Qt::ISODateWithMs).toLatin1(), before);

        QVERIFY(w->get_transformed_image(other + QStringLiteral("/missing.png")).isNull());
    }

    void openWithPassesThePathAsOneArgument()
    {
        auto w = openFolder();
        const QString dir = root.filePath(QStringLiteral("open with"));
        QVERIFY(QDir().mkpath(dir));
        const QString out = dir + QStringLiteral("/got.txt");
        const QString script = dir + QStringLiteral("/show it.sh");
        {
            // The block closes the script before it is started. Until then its text may still sit
            // in the buffer, and Linux refuses to run a file that is open for writing.
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The script notes the number of its arguments and the first one. It writes to a .part
            // file and renames it, so once got.txt exists its content is complete and the wait
            // below cannot read half of it.
            f.write(QStringLiteral("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > %1.part && mv %1.part %1\n")
                        .arg(shellQuoted(out))
                        .toUtf8());
        }
        QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The name has spaces, both kinds of quotes, a semicolon and a command substitution.
        // Passed through a shell or split at spaces it would arrive changed or in pieces; the
        // expected count of 1 and the full path rule that out.
        const QString picture = dir + QStringLiteral("/my \"best\" shot's; $(x).jpg");
        QVERIFY(w->start_openWith_process(script, picture));
        QTRY_VERIFY(QFileInfo::exists(out));
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("1|") + picture);

        QString text, title;
        // Notes the text and title of the message box and presses OK, without which the failing
        // call below would not return.
        ModalAnswer answer(testmodal::pressOk(&text, &title));
        QVERIFY(!w->start_openWith_process(dir + QStringLiteral("/no such program"), picture));
        QCOMPARE(answer.answered, 1);
        QCOMPARE(title, QStringLiteral("Failed"));
        QVERIFY2(text.contains(QStringLiteral("no such program")), qPrintable(text));
    }

    void timestampTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // The text is exactly twelve digits, yyyyMMddHHmm, and must name a real date and time:
        // February 29 is taken in 2024 but not in 2023. The row "signs" has the right length and
        // would pass a plain number conversion, so each character has to be a digit.
        QTest::newRow("minute") << "202103040506" << true;
        QTest::newRow("leap day") << "202402291200" << true;
        QTest::newRow("no leap day") << "202302291200" << false;
        QTest::newRow("month 13") << "202113040506" << false;
        QTest::newRow("hour 24") << "202103042400" << false;
        QTest::newRow("short") << "20210304050" << false;
        QTest::newRow("long") << "2021030405061" << false;
        QTest::newRow("letter") << "2021030405x6" << false;
        QTest::newRow("signs") << "+02103040506" << false;
        QTest::newRow("empty") << "" << false;
    }

    void timestampTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        lastModifiedDialog dialog;
        // A known start shows what a refused text does: the dialog must still give 202001020304
        // and not a half-changed time.
        const QDateTime start(QDate(2020, 1, 2), QTime(3, 4));
        dialog.dateTimeEdit->setDateTime(start);
        QCOMPARE(dialog.set_time_text(text), valid);
        QCOMPARE(dialog.time_text(), valid ? text : QStringLiteral("202001020304"));
    }

    void timestampDialogWidgetsFollowEachOther()
    {
        lastModifiedDialog dialog;
        QVERIFY(dialog.calendarWidget);
        QCOMPARE(dialog.size(), QSize(200, 100));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Set Timestamp"));
        dialog.dateTimeEdit->setDateTime(QDateTime(QDate(2022, 5, 6), QTime(7, 8)));
        QCOMPARE(dialog.calendarWidget->selectedDate(), QDate(2022, 5, 6));
        // The link works both ways, but the calendar knows only dates. Picking June 9 there must
        // keep the 07:08 already in the edit field.
        dialog.calendarWidget->setSelectedDate(QDate(2022, 6, 9));
        QCOMPARE(dialog.dateTimeEdit->dateTime(), QDateTime(QDate(2022, 6, 9), QTime(7, 8)));
    }

    void timestampOnAFile()
    {
        auto w = openFolder();
        const QString path = folder + QStringLiteral("/a.png");
        const QDateTime old(QDate(2019, 4, 5), QTime(6, 7, 8));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Set through an open file, as QFile requires. The 8 seconds matter: writing the time
            // back through the dialog, which knows only minutes, would lose them and be noticed.
            QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        // Opens the timestamp dialog from its menu entry and hands it to the given function, which
        // has to close it with accept() or reject(). The checks inside the callback leave only the
        // callback, so the count afterwards confirms that a dialog was answered.
        auto run = [&](const std::function<void(lastModifiedDialog *)> &answer) {
            ModalAnswer modal([&](QWidget *dialog) {
                auto *d = qobject_cast<lastModifiedDialog *>(dialog);
                QVERIFY(d);
                answer(d);
            });
            w->actionSet_Timestamp->trigger();
            QCOMPARE(modal.answered, 1);
        };
        // Cancel changes nothing.
        run([](lastModifiedDialog *d) {
            // A valid new time is set before cancelling, so a dialog that applied its fields
            // regardless would move the file to 2030.
            d->set_time_text(QStringLiteral("203001010000"));
            d->reject();
        });
        QCOMPARE(QFileInfo(path).lastModified(), old);
        // OK gives the minute, seconds 0.
        run([](lastModifiedDialog *d) {
            QVERIFY(d->set_time_text(QStringLiteral("202103040506")));
            d->accept();
        });
        QCOMPARE(QFileInfo(path).lastModified(), QDateTime(QDate(2021, 3, 4), QTime(5, 6)));
        // The kept dialog offers the time chosen last; a bad text leaves it and the file alone.
        QString offered;
        run([&](lastModifiedDialog *d) {
            // Read before anything is changed, so this is what the dialog offers on opening. Month
            // 99 is then refused, and OK writes the same minute again.
            offered = d->time_text();
            QVERIFY(!d->set_time_text(QStringLiteral("202199999999")));
            d->accept();
        });
        QCOMPARE(offered, QStringLiteral("202103040506"));
        QCOMPARE(QFileInfo(path).lastModified(), QDateTime(QDate(2021, 3, 4), QTime(5, 6)));
    }

    void infoAndAboutFromTheHelpMenu()
    {
        auto w = openFolder();
        QStringList tabs;
        QString history;
        QSize size;
        // Size, tab titles and history are copied out while the dialog is open, and compared only
        // after trigger() has returned and the dialog is closed.
        ModalAnswer info([&](QWidget *dialog) {
            auto *d = qobject_cast<InfoDlg *>(dialog);
            QVERIFY(d);
            size = d->size();
            for (int i = 0; i < d->tabWidget->count(); ++i)
                tabs << d->tabWidget->tabText(i);
            history = d->historyEdit->toPlainText();
            d->closeButton->click();
        });
        w->actionInfo->trigger();
        QCOMPARE(info.answered, 1);
        QCOMPARE(tabs, (QStringList{"Tips", "Credits", "Version History"}));
        QCOMPARE(size, QSize(470, 380));
        QVERIFY2(history.trimmed().startsWith(QStringLiteral("1.20: New way of producing thumbnails.")),
                 qPrintable(history));
        QVERIFY2(history.trimmed().endsWith(
                     QStringLiteral("1.10: The Save As dialog and the Edit Window open faster.")),
                 qPrintable(history));
        const QStringList versions{"1.20", "1.18", "1.17", "1.15", "1.12", "1.10"};
        int at = -1;
        for (const QString &v : versions) {
            const int next = history.indexOf(v + QStringLiteral(": "));
            // Finds missing versions as well as wrong order. A missing one gives -1, which is not
            // greater than the start value -1 nor than any position found before it.
            QVERIFY2(next > at, qPrintable(v));
            at = next;
        }

        QString name;
        QStringList links;
        {
            // Takes the addresses the program asks the desktop to open, so no browser starts. It
            // is needed only while the dialog is up, hence the block.
            testmodal::UrlCatcher catcher;
            ModalAnswer about([&](QWidget *dialog) {
                auto *d = qobject_cast<AboutDlg *>(dialog);
                QVERIFY(d);
                name = d->nameLabel->text();
                QVERIFY(!d->logoLabel->pixmap(Qt::ReturnByValue).isNull());
                d->homepageButton->click();
                d->closeButton->click();
            });
            w->actionAbout->trigger();
            QCOMPARE(about.answered, 1);
            for (const QUrl &url : catcher.urls)
                links << url.scheme();
        }
        QCOMPARE(name, QStringLiteral("Vemlarix  Version 1.20"));
        QCOMPARE(links, QStringList{"https"});
    }

    void homePageIsAlwaysAWebAddress_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("opened");
        // An http or https address with a host is used as it stands. A file path, a script or an
        // address without a host gives way to the built-in home page.
        QTest::newRow("web") << "https://example.org/vemlarix"
                             << "https://example.org/vemlarix";
        QTest::newRow("plain http") << "http://example.org/"
                                    << "http://example.org/";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "https://vemlarix.org/";
        QTest::newRow("script") << "javascript:alert(1)"
                                << "https://vemlarix.org/";
        QTest::newRow("no host") << "https://"
                                 << "https://vemlarix.org/";
    }

    void homePageIsAlwaysAWebAddress()
    {
        QFETCH(QString, setting);
        QFETCH(QString, opened);
        // The temporary QSettings objects share their values within the process, so homePageUrl()
        // sees the new setting at once. It is removed afterwards so that other tests get the
        // built-in page.
        QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva")).setValue("homePageUrl_SE", setting);
        QCOMPARE(AboutDlg::homePageUrl().toString(), opened);
        QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva")).remove("homePageUrl_SE");
    }

    void alwaysOnTopTakesBackOnlyItsHints()
    {
        auto w = openFolder();
        const Qt::WindowFlags before = w->windowFlags() | Qt::CustomizeWindowHint;
        // The hint is in place before the action is used, so the test can tell a flag the window
        // already had from one the action added. Changing the flags hides a window, which is why
        // show() follows here and why visibility is checked after each trigger.
        w->setWindowFlags(before);
        w->show();
        w->actionAlways_on_Top->trigger();
        QVERIFY(w->actionAlways_on_Top->isChecked());
        QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(w->isVisible());
        w->actionAlways_on_Top->trigger();
        QCOMPARE(w->windowFlags(), before); // the hint it found set stays
        QVERIFY(w->isVisible());
        // Unchecked from the start, nothing is added.
        w->alwaysOnTop();
        QCOMPARE(w->windowFlags(), before);
    }

    void propertiesFollowTheFocus()
    {
        auto w = openFolder();
        w->dock_treeView->show();
        w->dock_tableView->show();
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // The name in column 0 of the current row, which selectRow() set.
        const QString file = folder + QLatin1Char('/') + w->tableView->currentIndex().data().toString();
        w->current_viewer->setFocus();
        QCOMPARE(w->properties_path(), windowfixture::shownPath(w));
        w->tableView->setFocus();
        QCOMPARE(w->properties_path(), file);
        w->treeView->setFocus();
        QCOMPARE(w->properties_path(), folder);
        w->treeView->clearFocus();
        // With the focus in none of the three places there is no path to show.
        QCOMPARE(w->properties_path(), QString());

        // The entry shows the platform dialog of that path.
        w->treeView->setFocus();
        // Triggering a disabled action does nothing, so it is enabled here whatever the state the
        // window left it in.
        w->actionProperties->setEnabled(true);
        w->actionProperties->trigger();
        QWidget *shown = nullptr;
        // This dialog does not block, so trigger() returns with it still open. It is looked up by
        // object name among the top-level windows, and has to be closed by the test.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("FilePropertiesDialog") && top->isVisible())
                shown = top;
        QVERIFY(shown);
        QVERIFY2(shown->windowTitle().contains(QFileInfo(folder).fileName()),
                 qPrintable(shown->windowTitle()));
        shown->close();
    }

    void gridScrollingFlag()
    {
        auto w = openFolder();
        QVERIFY(!w->is_scrolling);
        // Two pictures and a folder may leave nothing to scroll, so the signal is emitted by hand;
        // the bar itself does not move. The flag must go up at once and come down again by itself,
        // after the scroll timer has run.
        emit w->iconView->verticalScrollBar()->valueChanged(3);
        QVERIFY(w->is_scrolling);
        QVERIFY(w->scrollTimer->isActive());
        QTRY_VERIFY(!w->is_scrolling);
    }
};

VEMLARIX_TEST_MAIN(TestCommandSlots)
#include "tst_commandslots.moc"
