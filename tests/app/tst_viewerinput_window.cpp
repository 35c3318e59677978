/*
 * Drives one real main window by synthetic mouse events and menu triggers, then reads the viewer's
 * public state to check copying, magnifying, selecting, zooming and the full-screen panels. The
 * window, opened on a folder with a single 640 x 480 picture, is shared by the whole run, and Qt
 * Test calls the slots in the order they are declared. State therefore carries over: the selection
 * drawn by one test is the one the next test clicks, so the slots must keep their order and put
 * back the menu choices they change. The last test replaces the window with a restarted one to
 * check what was saved.
 */
#include "testsupport.h"

#include "app/mainwindow.h"
#include "prefs/preferencedlg.h"
#include "viewer/imageviewer.h"
#include "viewer/rectcutitem.h"
#include "viewer/zoommath.h"
#include "widgets/udtablewidget.h"
#include "windowfixture.h"

#include <QActionGroup>
#include <QClipboard>
#include <QGraphicsPixmapItem>
#include <QLineF>
#include <QMenu>
#include <QTimer>

#include <memory>

namespace {

// A move with the left button held, as a drag delivers it.
void dragTo(QWidget *w, const QPoint &pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // A move reports no button of its own, so the held button goes in the second argument, the
    // state of all buttons. sendEvent delivers synchronously, so the effects can be checked on
    // return.
    QMouseEvent e(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, mods);
    QApplication::sendEvent(w, &e);
}

// Drags a selection over the picture from `from` to `to`, scene offsets from its middle.
void dragSelection(ImageViewer *v, const QPointF &from, const QPointF &to)
{
    // The middle is taken in the item's own coordinates and then used as a scene point, which
    // relies on the item lying unscaled at the scene's origin.
    const QPointF mid = v->get_pixmapItem()->boundingRect().center();
    // Both ends are mapped before the press, so a view that scrolls or rescales during the drag
    // does not shift the target.
    const QPoint a = v->mapFromScene(mid + from), b = v->mapFromScene(mid + to);
    QTest::mousePress(v->viewport(), Qt::LeftButton, Qt::NoModifier, a);
    dragTo(v->viewport(), b);
    QTest::mouseRelease(v->viewport(), Qt::LeftButton, Qt::NoModifier, b);
}

// A move without a button, as the pointer arriving somewhere.
void moveTo(QWidget *w, const QPoint &pos)
{
    QMouseEvent e(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The picture's width on the screen, in view pixels.
double shownWidth(const ImageViewer *v)
{
    // The scene rectangle includes any scale set on the item and the view transform adds the zoom,
    // so the result stays comparable if a picture of another resolution is shown at a matching
    // zoom.
    return v->transform().mapRect(v->get_pixmapItem()->sceneBoundingRect()).width();
}

} // namespace

// Running a single slot by name can fail for want of its forerunner: clickInSelectionZoomsToIt
// needs the selection left by selectionModeStartsASelection.
class TestViewerInputWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<MainWindow> w;

    // Looked up on each call, since the restart in the last test puts another window, with other
    // viewers, into w.
    ImageViewer *viewer() const { return w->current_viewer; }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The width of 640 is what the "Original Size" case expects on the screen, and 480 / 640
        // is the ratio of the "Same as the original" case, so a change of size must be made there
        // too.
        QVERIFY(!testsupport::writePicture(dir.path(), QStringLiteral("a.png"), QSize(640, 480), "PNG")
                     .isEmpty());
        w = windowtest::startWindow();
        QVERIFY(windowfixture::openFolder(w, dir.path()));
        QTRY_COMPARE(viewer()->get_current_fn(), QStringLiteral("a.png"));
        // The name can be set before the picture has been read, so the end of loading is awaited
        // separately; later tests measure the shown picture straight away.
        QTRY_VERIFY(!viewer()->is_loading());
    }

    // Destroys the window while the application object and the temporary folder still exist.
    void cleanupTestCase() { w.reset(); }

    void copyEntriesReachTheViewer()
    {
        // Emptied first, so that an image left there earlier cannot satisfy the size check.
        QApplication::clipboard()->clear();
        w->actionCopy_Image->trigger();
        // Read whole on a worker: the clipboard gets it when the read ends.
        QTRY_COMPARE(QApplication::clipboard()->pixmap().size(), QSize(640, 480));
        // Copies the pixmap the viewer is showing, which need not have the file's size. The check
        // does not wait, so the copy has to be made within the trigger.
        w->actionCopy_Image_This_Size->trigger();
        QCOMPARE(QApplication::clipboard()->pixmap().size(), viewer()->get_pixmapItem()->pixmap().size());
    }

    void magnifierMenu()
    {
        QVERIFY(w->magnifierMenu);
        QVERIFY(w->menuView->actions().contains(w->magnifierMenu->menuAction()));
        const QList<QAction *> entries = w->magnifierMenu->actions();
        // The entries are "Smooth", a separator and 21 sizes at indexes 2 to 22. The indexes used
        // below depend on this layout.
        QCOMPARE(entries.size(), 23);
        QCOMPARE(entries.at(0)->text(), QStringLiteral("Smooth"));
        QVERIFY(entries.at(1)->isSeparator());
        QCOMPARE(entries.at(2)->text(), QStringLiteral("Original Size"));
        QCOMPARE(entries.at(2)->data().toString(), QStringLiteral("0"));
        QCOMPARE(entries.at(3)->text(), QStringLiteral("0.3"));
        QCOMPARE(entries.at(6)->text(), QStringLiteral("1.5"));
        QCOMPARE(entries.last()->text(), QStringLiteral("100"));
        // The saved factor (5 by default) is the checked entry.
        QCOMPARE(w->actionGroup_magnifier->checkedAction()->text(), QStringLiteral("5"));
        entries.at(6)->trigger();
        QCOMPARE(w->scale_magnify, 1.5f);
        // "Original Size" carries 0 as its data, and the window keeps that as the factor: zero
        // means the picture's own pixels, not a scale of nothing.
        entries.at(2)->trigger();
        QCOMPARE(w->scale_magnify, 0.0f);
        // Entry 10 is "5", so this puts the default factor back.
        entries.at(10)->trigger();
        QCOMPARE(w->scale_magnify, 5.0f);
    }

    // A press in the fit view shows the picture as many times larger as the factor chosen in the
    // menu; "Original Size" shows its own pixels.
    void chosenFactorMagnifies_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<double>("factor"); // 0: the picture's own pixels
        QTest::newRow("2") << "2" << 2.0;
        QTest::newRow("0.5") << "0.5" << 0.5;
        QTest::newRow("original size") << "Original Size" << 0.0;
    }

    void chosenFactorMagnifies()
    {
        QFETCH(QString, entry);
        QFETCH(double, factor);
        ImageViewer *v = viewer();
        // The factor is relative to the fitted size, so the widths compared below are only
        // meaningful when the view starts out fitted.
        QCOMPARE(v->get_view_mode(), int(zoommath::FitView));
        windowfixture::entry(w->magnifierMenu, entry)->trigger();
        const double before = shownWidth(v);
        const QPoint at = v->viewport()->rect().center();
        QTest::mousePress(v->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY(v->magnify_pressed);
        // If the fitted picture is 400 pixels wide, factor 2 wants 800 and factor 0.5 wants 200,
        // while factor 0 wants 640 whatever the fitted width is.
        const double wanted = factor > 0 ? factor * before : 640;
        QVERIFY2(qAbs(shownWidth(v) - wanted) < 2,
                 qPrintable(QStringLiteral("%1 shown, %2 wanted").arg(shownWidth(v)).arg(wanted)));
        QTest::mouseRelease(v->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // The magnifier may end a little after the release, hence the polling; the width must then
        // be back to what it was.
        QTRY_VERIFY(!v->magnify_pressed);
        QVERIFY(qAbs(shownWidth(v) - before) < 1e-6);
        windowfixture::entry(w->magnifierMenu, QStringLiteral("5"))->trigger();
    }

    void selectionModeStartsASelection()
    {
        const QList<QAction *> first = w->menuSelection->actions();
        QVERIFY(first.size() >= 2);
        QCOMPARE(first.at(0)->text(), QStringLiteral("Normal Mode"));
        QVERIFY(first.at(0)->isChecked());
        QCOMPARE(first.at(1)->text(), QStringLiteral("Selection Mode \t Ctrl + Left Mouse Button"));
        first.at(1)->trigger();
        ImageViewer *v = viewer();
        // In the middle of the picture, so that zooming can centre it.
        dragSelection(v, QPointF(-25, -15), QPointF(25, 15));
        QVERIFY(v->selectRect());
        QVERIFY(v->copy_rect.width() > 0);
        // Going back to Normal Mode leaves the selection in place, and the next test starts from
        // it.
        first.at(0)->trigger();
    }

    // A click inside the selection zooms so that it fills the view, and removes it.
    void clickInSelectionZoomsToIt()
    {
        ImageViewer *v = viewer();
        QVERIFY(v->selectRect());
        // Copied before the click, because the click removes the selection.
        const QRectF sel = v->copy_rect;
        const QSize before = v->viewport()->size();
        const QPoint inside = v->mapFromScene(v->selectRect()->sceneBoundingRect().center());
        QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, inside);
        QVERIFY(!v->selectRect());
        QCOMPARE(v->get_view_mode(), 1);
        // The zoom may bring in a picture of another resolution, so the scale is read only after
        // the pictures have arrived.
        windowtest::waitForViewerPictures(w.get());
        // Factor from the coordinates of copy_rect to those of the scene; both the size and the
        // centre of the selection are multiplied by it below.
        const double s = v->position_scale();
        const double zoom = v->transform().m11();
        QVERIFY(zoom > 1);
        // The selection fills the view along one side and fits along the other.
        const double fw = sel.width() * s * zoom / before.width(),
                     fh = sel.height() * s * zoom / before.height();
        QVERIFY2(qMax(fw, fh) > 0.98 && qMax(fw, fh) <= 1.0, qPrintable(QString::number(qMax(fw, fh))));
        // Centred once the scroll bars the zoom brings are in place.
        const auto middle = [v] { return v->mapToScene(v->viewport()->rect().center()); };
        QTRY_VERIFY2(QLineF(middle(), sel.center() * s).length() < 3,
                     qPrintable(QStringLiteral("%1,%2 vs %3,%4 zoom %5 s %6")
                                    .arg(middle().x())
                                    .arg(middle().y())
                                    .arg(sel.center().x() * s)
                                    .arg(sel.center().y() * s)
                                    .arg(zoom)
                                    .arg(s)));
        const float percent = v->get_percent();
        // A selection under one pixel is ignored.
        v->copy_rect = QRectF(5, 5, 0.5, 0.5);
        // Called directly with a rectangle half a pixel wide; the unchanged percentage shows that
        // no zoom took place.
        w->selectRect_zoom();
        QCOMPARE(v->get_percent(), percent);
    }

    void cursorTimerFollowsFullScreenAndMenus()
    {
        QVERIFY(w->mouseMovementTimer);
        // The viewers reach the timer through a static member, which must point to the window's
        // own timer.
        QCOMPARE(ImageViewer::mouseMovementTimer, w->mouseMovementTimer);
        w->update_mouseMovementTimer();
        QVERIFY(!w->mouseMovementTimer->isActive()); // windowed
        // Only the flag is set, on every viewer; the window itself stays as it is, which is enough
        // for the timer to start.
        for (ImageViewer *v : w->image_viewer)
            v->fullScreen_mode = true;
        w->update_mouseMovementTimer();
        QVERIFY(w->mouseMovementTimer->isActive());
        // Emitting the signals stands in for opening and closing the menu, without a popup that
        // would grab the mouse.
        emit w->menuEdit->aboutToShow();
        QVERIFY(!w->mouseMovementTimer->isActive());
        emit w->menuEdit->aboutToHide();
        QVERIFY(w->mouseMovementTimer->isActive());
        for (ImageViewer *v : w->image_viewer)
            v->fullScreen_mode = false;
        w->update_mouseMovementTimer();
        QVERIFY(!w->mouseMovementTimer->isActive());
    }

    void viewersHaveThePanels()
    {
        // Full-screen zones show the window's own panels.
        ImageViewer *v = viewer();
        v->fullScreen_mode = true;
        // With a screen of 1000 x 800, the global point (500, 0) is on the top edge and (500, 400)
        // is in the middle, away from all edges.
        v->set_screen_size(QSize(1000, 800));
        w->main_menubar->hide();
        // The local position is derived from the global one so that the two in the event agree,
        // wherever the window happens to be.
        QMouseEvent e(QEvent::MouseMove, v->viewport()->mapFromGlobal(QPoint(500, 0)), QPoint(500, 0),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(v->viewport(), &e);
        QVERIFY(w->main_menubar->isVisible());
        QMouseEvent back(QEvent::MouseMove, v->viewport()->mapFromGlobal(QPoint(500, 400)), QPoint(500, 400),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(v->viewport(), &back);
        QVERIFY(!w->main_menubar->isVisible());
        v->fullScreen_mode = false;
        // The move to the middle hid the menu bar, and later tests get the window with it shown.
        w->main_menubar->show();
    }

    // The ratio chosen in the Selection menu is the shape of the selection drawn next.
    void chosenRatioShapesTheSelection_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<double>("ratio"); // height / width
        QTest::newRow("16:9") << "16:9" << 9.0 / 16;
        QTest::newRow("1:1") << "1:1" << 1.0;
        QTest::newRow("as the picture") << "Same as the original" << 480.0 / 640;
        // The drag below spans 120 x 40 scene units, so a free selection keeps 40 / 120, about
        // 0.33.
        QTest::newRow("free: as drawn") << "Free Ratio" << 40.0 / 120;
    }

    void chosenRatioShapesTheSelection()
    {
        QFETCH(QString, entry);
        QFETCH(double, ratio);
        ImageViewer *v = viewer();
        windowfixture::entry(w->menuSelection, entry)->trigger();
        // Choosing a ratio also switches Selection Mode on, which is why a plain left drag draws a
        // selection next.
        QVERIFY(w->actionSelection_Mode_ptr->isChecked());
        dragSelection(v, QPointF(-60, -20), QPointF(60, 20));
        QVERIFY(v->selectRect());
        const QRectF sel = v->copy_rect;
        // Keeps the division below meaningful: an empty or tiny selection would give a useless
        // ratio.
        QVERIFY(sel.width() > 10);
        QVERIFY2(qAbs(sel.height() / sel.width() - ratio) < 0.03,
                 qPrintable(QStringLiteral("%1 x %2").arg(sel.width()).arg(sel.height())));
        // A right click near the view's corner drops the selection, so the next row starts without
        // one.
        QTest::mouseClick(v->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(1, 1));
        QVERIFY(!v->selectRect());
        windowfixture::entry(w->menuSelection, QStringLiteral("Normal Mode"))->trigger();
    }

    // A ratio chosen once the selection is there holds when a corner of it is dragged.
    void ratioChosenLaterHoldsTheCorner()
    {
        ImageViewer *v = viewer();
        windowfixture::entry(w->menuSelection, QStringLiteral("Free Ratio"))->trigger();
        // Drawn 60 x 20, far from square, so that the later 1:1 has something to change.
        dragSelection(v, QPointF(-50, -10), QPointF(10, 10));
        QVERIFY(v->selectRect());
        windowfixture::entry(w->menuSelection, QStringLiteral("1:1"))->trigger();
        // Choosing the ratio turned Selection Mode on, so Normal Mode is set again before the
        // corner is pressed.
        windowfixture::entry(w->menuSelection, QStringLiteral("Normal Mode"))->trigger();

        // Taken after the ratio is chosen, as that may already have reshaped the frame.
        const QPoint corner = v->mapFromScene(v->selectRect()->sceneBoundingRect().bottomRight());
        // The handle is under the mouse, as the frame checks before it hides its handles.
        v->setAttribute(Qt::WA_UnderMouse, true);
        // The real cursor is moved as well, so code that asks for its position gets the same place
        // as the events report.
        QCursor::setPos(v->viewport()->mapToGlobal(corner));
        moveTo(v->viewport(), corner);
        QTest::mousePress(v->viewport(), Qt::LeftButton, Qt::NoModifier, corner);
        // The uneven move, 30 across and 5 down, would spoil a square if the corner simply
        // followed the mouse.
        dragTo(v->viewport(), corner + QPoint(30, 5));
        QTest::mouseRelease(v->viewport(), Qt::LeftButton, Qt::NoModifier, corner + QPoint(30, 5));
        v->setAttribute(Qt::WA_UnderMouse, false);
        const QRectF sel = v->copy_rect;
        QVERIFY(sel.width() > 10);
        QVERIFY2(qAbs(sel.height() / sel.width() - 1) < 0.03,
                 qPrintable(QStringLiteral("%1 x %2").arg(sel.width()).arg(sel.height())));
        QTest::mouseClick(v->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(1, 1));
        windowfixture::entry(w->menuSelection, QStringLiteral("Free Ratio"))->trigger();
        // Must come after "Free Ratio", since choosing a ratio switches Selection Mode on again.
        windowfixture::entry(w->menuSelection, QStringLiteral("Normal Mode"))->trigger();
    }

    // A ratio added in its table is in the Selection menu at once and after a restart, and a
    // selection drawn with it has its shape.
    void addedRatioSurvivesARestart()
    {
        windowfixture::entry(w->menuSelection, QStringLiteral("Edit..."))->trigger();
        UdTableWidget *table = w->udTableDlg_rectRatio->udTable;
        // With the last row selected the new ratio lands behind "16:9", the order the menu is
        // checked for.
        table->selectRow(table->rowCount() - 1);
        windowfixture::insertTableEntry(w->udTableDlg_rectRatio, {QStringLiteral("5:4")});
        // Returns the texts of the last three menu entries. It captures this and not the menu, so
        // after the restart it reads the new window's menu.
        const auto lastRatios = [this] {
            QStringList out;
            for (QAction *a : w->menuSelection->actions())
                out << a->text();
            return out.mid(out.size() - 3);
        };
        QCOMPARE(lastRatios(), (QStringList{"16:9", "5:4", "Edit..."}));
        w->udTableDlg_rectRatio->close();

        // Ownership passes through the helper and a window comes back; table belongs to the
        // earlier window and must not be used from here on.
        w = windowfixture::restart(std::move(w));
        QVERIFY(windowfixture::openFolder(w, dir.path()));
        QTRY_COMPARE(viewer()->get_current_fn(), QStringLiteral("a.png"));
        QTRY_VERIFY(!viewer()->is_loading());
        QCOMPARE(lastRatios(), (QStringList{"16:9", "5:4", "Edit..."}));
        windowfixture::entry(w->menuSelection, QStringLiteral("5:4"))->trigger();
        ImageViewer *v = viewer();
        dragSelection(v, QPointF(-60, -20), QPointF(60, 20));
        QVERIFY(v->selectRect());
        const QRectF sel = v->copy_rect;
        // 5:4 is width to height, so height / width is 4 / 5 = 0.8.
        QVERIFY2(sel.width() > 10 && qAbs(sel.height() / sel.width() - 0.8) < 0.03,
                 qPrintable(QStringLiteral("%1 x %2").arg(sel.width()).arg(sel.height())));
    }
};

// The class is declared in a source file, so the moc output has to be included after it, at the
// end.
VEMLARIX_TEST_MAIN(TestViewerInputWindow)
#include "tst_viewerinput_window.moc"
