/*
 * Drives ImageViewer with synthetic mouse, wheel and key events and checks what comes out:
 * signals, override cursors, the pixmap and transform on show, the selection and the clipboard.
 * Except in the pure rule tests, a test builds a list of entries, shows a generated 800 x 600
 * picture in a viewer of known size and compares results worked out from the fit ratio. Rules that
 * need no window, such as edge zones, the copy budget and the zoom to a selection, are called
 * directly with tables of boundary values. Some viewer state is static and override cursors belong
 * to the whole application, so cleanup() resets both between tests. Effects that come after the
 * event has returned are awaited with the QTRY macros.
 */
#include "testsupport.h"
#include "viewerfixture.h"

#include "store/folderlist.h"
#include "viewer/cursorstack.h"
#include "viewer/edgezones.h"
#include "viewer/rectcutitem.h"
#include "viewer/selectionzoom.h"
#include "viewer/tiptionitem.h"
#include "viewer/zoommath.h"
#include "widgets/handleitem.h"
#include "widgets/resizingitem.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QDesktopServices>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <memory>

#include <limits>

namespace {

// Entries come out in the order of folderlist's sort, not in the order passed in, so list[0] is
// sure to be the given name only while a single file is passed.
QList<JpgInfo> listOf(const QStringList &files)
{
    QList<JpgInfo> list;
    for (const QString &f : files)
        list.append(JpgInfo::newEntry(f, false));
    folderlist::sortList(list);
    return list;
}

// Takes a global position because the edge zones are measured on the screen. The point may lie
// outside the widget, and the local position is then simply outside its rectangle. The event is
// delivered at once and does not move the real cursor.
void sendMove(QWidget *w, const QPoint &global)
{
    const QPoint local = w->mapFromGlobal(global);
    QMouseEvent e(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A move with the left button held, as a drag delivers it.
void dragTo(QWidget *w, const QPoint &pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // A move has no button that changed, so the button is NoButton and the held left button goes
    // into the state. Without it the viewer would see a plain hover.
    QMouseEvent e(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, mods);
    QApplication::sendEvent(w, &e);
}

// Gives ArrowCursor when no override is set, so it cannot tell an empty stack from an overriding
// arrow. Tests that need an empty stack check overrideCursor() itself.
Qt::CursorShape topShape()
{
    return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
}

// Records the links that the desktop services would open.
class LinkCatcher : public QObject
{
    Q_OBJECT
public:
    // Filled in the order of the calls. Each row makes a new catcher, so the count starts at zero.
    QList<QUrl> urls;
public slots:
    // Found by its name "open" through the meta-object system, so it must remain a slot that takes
    // one QUrl, and a rename must be repeated in setUrlHandler().
    void open(const QUrl &url) { urls.append(url); }
};

} // namespace

// Holds what the tests share: the picture folder, the two mode actions, the smoothing action and
// the values that setUpViewer() passes on. Apart from roundTrip(), a test that needs a viewer
// makes its own, declared after its list so that the viewer is destroyed first.
class TestViewerInput : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString small; // 800 x 600
    QList<JpgInfo> tripList;
    std::unique_ptr<ImageViewer> tripViewer; // after its list: it goes first
    QActionGroup *modes = nullptr;
    QAction *smooth = nullptr;
    // Height over width forced on a drawn selection, or -1 for a free shape. With 0.75 a width of
    // 200 gets a height of 150.
    double ratio = -1;
    // Magnifier factor relative to the fitted size: at a fit ratio of 0.5, a factor of 2 shows the
    // picture at 1:1.
    float magnify = 2;

    // Brings a viewer to the point where a.png is on show. The list must contain a.png and must
    // outlive the viewer's use of it, as the viewer gets a pointer. Actions, magnifier factor and
    // ratio are set before the picture is shown, so a test must change the members before it calls
    // this.
    void setUpViewer(ImageViewer &v, QList<JpgInfo> *list, int zoomMode, const QSize &size = QSize(400, 300),
                     ViewerSettings s = {})
    {
        showViewer(v, list, dir.path(), size, zoomMode, s);
        v.set_input_pointers(smooth, modes);
        v.set_magnifier_scale(magnify);
        v.set_selectRect_ratio(ratio);
        QVERIFY(showPicture(v, QStringLiteral("a.png")));
    }

    // Ctrl-drag from a to b in view coordinates.
    void drawSelection(ImageViewer &v, const QPoint &a, const QPoint &b)
    {
        // Ctrl is held through press, move and release, which draws a selection even in the normal
        // mode, where a plain left press starts the magnifier.
        QTest::mousePress(v.viewport(), Qt::LeftButton, Qt::ControlModifier, a);
        dragTo(v.viewport(), b, Qt::ControlModifier);
        QTest::mouseRelease(v.viewport(), Qt::LeftButton, Qt::ControlModifier, b);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // An empty path means the picture could not be written, and then no later test could show
        // it.
        small = testsupport::writePicture(dir.path(), QStringLiteral("a.png"), QSize(800, 600), "PNG");
        QVERIFY(!small.isEmpty());
        // The group is exclusive by default, so checking one mode unchecks the other. The order
        // matters: tests take first() as the normal mode and at(1) as the selection mode.
        modes = new QActionGroup(this);
        for (const char *t : {"Normal Mode", "Selection Mode"}) {
            QAction *a = modes->addAction(QString::fromLatin1(t));
            a->setCheckable(true);
        }
        modes->actions().first()->setChecked(true);
        smooth = new QAction(this);
        smooth->setCheckable(true);
    }

    // Runs after each test, also after one that stopped at a failed check, so a cursor or static
    // flag left over cannot change the next result.
    void cleanup()
    {
        modes->actions().first()->setChecked(true);
        ratio = -1;
        magnify = 2;
        // The viewer's own cursors are popped by kind first, so that cursorstack's record empties
        // together with the application's stack. The loop after it removes override cursors that
        // were set directly through QApplication.
        for (cursorstack::Kind k :
             {cursorstack::Wait, cursorstack::Magnifier, cursorstack::Hidden, cursorstack::EdgeArrow})
            while (cursorstack::pop(k)) {
            }
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        ImageViewer::on_edge_event = false;
        ImageViewer::arrow_prev_shown = ImageViewer::arrow_next_shown = false;
        ImageViewer::mouseCursorHidden = false;
    }

    // Frame conversions on a shown picture: a view point taken to the stored frame and back
    // lands where it started, whatever the turn, mirrors, zoom and scroll position.
    void roundTrip_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("hflip");
        QTest::addColumn<bool>("vflip");
        QTest::addColumn<int>("zoomMode");
        QTest::addColumn<float>("zoom");
        QTest::addColumn<QPoint>("scroll");
        for (int rotation : {0, 90, 180, 270})
            for (bool hflip : {true, false})
                for (bool vflip : {true, false})
                    for (float zoom : {0.0f, 50.0f, 100.0f, 300.0f})
                        for (const QPoint &scroll : {QPoint(0, 0), QPoint(120, 80)}) {
                            // Zoom 0 in the table stands for a fit view. Such a row uses FitBoth
                            // and stores 100 as the entry's zoom, while the other rows use their
                            // own percentage with PreviousZoom. The row name still shows the 0.
                            const int mode = zoom == 0 ? zoommath::FitBoth : zoommath::PreviousZoom;
                            QTest::addRow("r%d h%d v%d z%g s%d", rotation, hflip, vflip, double(zoom),
                                          scroll.x())
                                << rotation << hflip << vflip << mode << (zoom == 0 ? 100.0f : zoom)
                                << scroll;
                        }
    }

    void roundTrip()
    {
        QFETCH(int, rotation);
        QFETCH(bool, hflip);
        QFETCH(bool, vflip);
        QFETCH(int, zoomMode);
        QFETCH(float, zoom);
        QFETCH(QPoint, scroll);
        // One viewer for every row, as a user's viewer shows one picture after another.
        QList<JpgInfo> &list = tripList;
        // The list object stays the same for all rows and only its contents change, because the
        // shared viewer is given its address each time.
        list = listOf({QStringLiteral("a.png")});
        list[0].rotation = qint16(rotation);
        list[0].hflip = hflip;
        list[0].vflip = vflip;
        list[0].zoom = zoom;
        list[0].scroll_pos_zoom = scroll;
        if (!tripViewer)
            tripViewer = std::make_unique<ImageViewer>();
        ImageViewer &v = *tripViewer;
        // The row before left the same a.png on show, so the viewer is emptied before it is set up
        // with the new turn, mirrors and zoom.
        v.unload();
        setUpViewer(v, &list, zoomMode);
        // Scene units per displayed picture pixel. Dividing a scene point by it gives the
        // displayed frame, and multiplying leads back. A zero would make the division below
        // meaningless, so it is checked first.
        const double s = v.position_scale();
        QVERIFY(s > 0);
        for (const QPoint &viewPos : {QPoint(10, 10), QPoint(200, 150), QPoint(333, 47)}) {
            // The path is view, scene, displayed frame, stored frame and back again. The three
            // points are the middle and two off-centre ones, so a swapped axis or a wrong mirror
            // does not cancel out.
            const QPointF scenePos = v.mapToScene(viewPos);
            const QPointF displayed = scenePos / s;
            const QPointF stored = v.display_to_orig_pos(displayed.x(), displayed.y());
            const QPointF back = v.orig_to_display_pos(stored.x(), stored.y());
            QVERIFY2(qAbs(back.x() - displayed.x()) < 0.01 && qAbs(back.y() - displayed.y()) < 0.01,
                     qPrintable(QStringLiteral("%1,%2 -> %3,%4")
                                    .arg(displayed.x())
                                    .arg(displayed.y())
                                    .arg(back.x())
                                    .arg(back.y())));
            // The comparison is exact although the steps use floating point, because
            // mapFromScene() rounds to whole view pixels and absorbs errors far below half a
            // pixel.
            QCOMPARE(v.mapFromScene(back * s), viewPos);
        }
        // Stored corners land on displayed corners.
        const bool across = rotation % 180 != 0;
        // A turn by 90 or 270 degrees swaps the sides: the stored 800 x 600 picture is displayed
        // as 600 x 800.
        const double wd = across ? 600 : 800, hd = across ? 800 : 600;
        // Which corner a stored corner lands on depends on the turn and mirrors, so each
        // coordinate only has to be at 0 or at the far side. With rotation 90, for example, x must
        // be 0 or 600 and y must be 0 or 800.
        for (const QPointF &corner : {QPointF(0, 0), QPointF(800, 0), QPointF(0, 600), QPointF(800, 600)}) {
            const QPointF d = v.orig_to_display_pos(corner.x(), corner.y());
            QVERIFY(qAbs(d.x()) < 0.01 || qAbs(d.x() - wd) < 0.01);
            QVERIFY(qAbs(d.y()) < 0.01 || qAbs(d.y() - hd) < 0.01);
        }
    }

    void quarterTurnMapsTopLeftToTopRight()
    {
        QList<JpgInfo> list = listOf({QStringLiteral("a.png")});
        list[0].rotation = 90;
        ImageViewer v;
        setUpViewer(v, &list, zoommath::FitBoth);
        // Pins the direction of the turn, which the round trip cannot do because a reversed turn
        // would also lead back. The stored origin goes to (600, 0), the top right of the 600 x 800
        // display, so 90 means clockwise.
        const QPointF d = v.orig_to_display_pos(0, 0);
        QVERIFY(qAbs(d.x() - 600) < 0.01 && qAbs(d.y()) < 0.01);
        // The conversion reads the list entry at the time of the call, so changing the entry is
        // enough and no reload is needed. Without turn or mirrors the point comes back unchanged.
        list[0].rotation = 0;
        const QPointF same = v.orig_to_display_pos(123.5, 77.25);
        QVERIFY(qAbs(same.x() - 123.5) < 0.001 && qAbs(same.y() - 77.25) < 0.001);
    }

    void edgeZone_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("zone");
        // Screen 1000 x 800.
        QTest::newRow("left top") << QPoint(0, 0) << int(edgezones::Thumbnails);
        // The rows sit on the borders of the zones. On the left, x up to 4 belongs to the
        // thumbnails at y 149, but at y 150 the arrow zone begins, which is narrower: x 1 is in it
        // and x 2 is neutral.
        QTest::newRow("left 4,149") << QPoint(4, 149) << int(edgezones::Thumbnails);
        QTest::newRow("right top") << QPoint(995, 100) << int(edgezones::Thumbnails);
        QTest::newRow("left arrow 0,150") << QPoint(0, 150) << int(edgezones::PreviousArrow);
        QTest::newRow("left arrow 1,794") << QPoint(1, 794) << int(edgezones::PreviousArrow);
        QTest::newRow("x2 is neutral") << QPoint(2, 400) << int(edgezones::Neutral);
        QTest::newRow("right arrow") << QPoint(995, 150) << int(edgezones::NextArrow);
        QTest::newRow("bottom right corner") << QPoint(999, 799) << int(edgezones::NextArrow);
        // The tree zone takes the corner from y 795 on, while (1, 794) is still the arrow. On the
        // right the arrow zone reaches down to the last pixel, so the two sides are not symmetric.
        QTest::newRow("bottom left corner") << QPoint(0, 795) << int(edgezones::FolderTree);
        QTest::newRow("x4 bottom") << QPoint(4, 799) << int(edgezones::FolderTree);
        QTest::newRow("top 5..99") << QPoint(5, 0) << int(edgezones::FolderTree);
        QTest::newRow("bottom 99") << QPoint(99, 795) << int(edgezones::FolderTree);
        // Along the top the tree zone gives way to the menu at x 100, and the menu ends at x 994.
        // The strip is five pixels high: y 4 is inside and y 5 is neutral.
        QTest::newRow("menu 100,4") << QPoint(100, 4) << int(edgezones::Menu);
        QTest::newRow("menu 994,0") << QPoint(994, 0) << int(edgezones::Menu);
        QTest::newRow("top 100,5") << QPoint(100, 5) << int(edgezones::Neutral);
        QTest::newRow("bottom 100") << QPoint(100, 799) << int(edgezones::Neutral);
        QTest::newRow("inside") << QPoint(500, 400) << int(edgezones::Neutral);
    }

    void edgeZone()
    {
        QFETCH(QPoint, pos);
        QFETCH(int, zone);
        QCOMPARE(int(edgezones::zoneAt(pos, QSize(1000, 800))), zone);
    }

    void edgeZonesShowPanelsAndArrows()
    {
        QList<JpgInfo> list = listOf({QStringLiteral("a.png")});
        ImageViewer v;
        setUpViewer(v, &list, zoommath::FitBoth);
        // Bare top-level widgets stand in for the panels, so isVisible() reports directly whether
        // the viewer has shown or hidden them.
        QWidget menuBar, toolBar, tree;
        QWidget thumbs;
        auto *grid = new QListView(&thumbs);
        grid->setObjectName(QStringLiteral("iconView"));
        v.set_panel_pointers(&menuBar, &toolBar, &thumbs, &tree);
        // Fixes the screen that the zones are measured on. The global positions below then fall
        // into the same zones as in the table of edgeZone_data(), whatever screen the test runs
        // on.
        v.set_screen_size(QSize(1000, 800));
        QSignalSpy prev(&v, &ImageViewer::show_previous_signal);
        QSignalSpy next(&v, &ImageViewer::show_next_signal);

        // Windowed: nothing.
        sendMove(v.viewport(), QPoint(0, 400));
        // The point is in the previous-arrow zone, yet the viewer is not in full screen mode, so
        // neither the signal nor the edge flag may appear.
        QCOMPARE(prev.count(), 0);
        QVERIFY(!ImageViewer::on_edge_event);

        v.fullScreen_mode = true;
        sendMove(v.viewport(), QPoint(0, 400));
        QCOMPARE(prev.count(), 1);
        QVERIFY(ImageViewer::arrow_prev_shown);
        QVERIFY(QApplication::overrideCursor());
        // A left click while the arrow is shown goes back once more.
        QTest::mouseClick(v.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        QCOMPARE(prev.count(), 2);
        // The click was used up by the arrow. Otherwise a plain left press on the picture would
        // have started the magnifier.
        QVERIFY(!v.magnify_pressed);
        // Straight into another zone: nothing more.
        sendMove(v.viewport(), QPoint(0, 100));
        QVERIFY(!thumbs.isVisible());
        // The neutral area takes the arrow back.
        sendMove(v.viewport(), QPoint(500, 400));
        QVERIFY(!ImageViewer::arrow_prev_shown);
        QVERIFY(!QApplication::overrideCursor());

        // The same point had no effect before, when the mouse came straight from the arrow zone.
        // Now it works, because the move to the neutral area has ended the former zone.
        sendMove(v.viewport(), QPoint(0, 100));
        QVERIFY(thumbs.isVisible());
        sendMove(v.viewport(), QPoint(500, 400));
        QVERIFY(!thumbs.isVisible());

        sendMove(v.viewport(), QPoint(500, 0));
        QVERIFY(menuBar.isVisible() && toolBar.isVisible());
        sendMove(v.viewport(), QPoint(500, 400));
        QVERIFY(!menuBar.isVisible() && !toolBar.isVisible());

        sendMove(v.viewport(), QPoint(50, 799));
        QVERIFY(tree.isVisible());
        // The tree gets a minimum width of 200 while it is shown, and this goes back to 0 when it
        // is hidden, so it does not restrict the widget's layout afterwards.
        QCOMPARE(tree.minimumWidth(), 200);
        sendMove(v.viewport(), QPoint(500, 400));
        QVERIFY(!tree.isVisible());
        QCOMPARE(tree.minimumWidth(), 0);

        sendMove(v.viewport(), QPoint(999, 799));
        QCOMPARE(next.count(), 1);
        QVERIFY(ImageViewer::arrow_next_shown);
        // Takes back the arrow flags and the arrow cursor without a mouse move, but leaves
        // on_edge_event set.
        ImageViewer::reset_edge_arrows();
        QVERIFY(!ImageViewer::arrow_next_shown);
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(ImageViewer::on_edge_event); // only the neutral area ends the zone
    }

    void cursorHidesAtRestAndReturnsOnMove()
    {
        QTimer timer;
        QList<JpgInfo> list = listOf({QStringLiteral("a.png")});
        // The timer pointer is static and shared by the viewers, so it is set before the viewer is
        // used and cleared at the end, as the timer is a local of this test.
        ImageViewer::mouseMovementTimer = &timer;
        ImageViewer v;
        setUpViewer(v, &list, zoommath::FitBoth);
        v.fullScreen_mode = true;
        v.start_mouseMovementTimer_ifFullScreen();
        QVERIFY(timer.isActive());
        QCOMPARE(timer.interval(), 2000);
        // Puts the real cursor where the viewer last recorded it, so the tick finds the mouse at
        // rest. The timeout is called directly, which saves waiting for the 2000 ms to run out.
        QCursor::setPos(ImageViewer::last_cursor_pos);
        v.mouseMovementTimer_timeout();
        QVERIFY(ImageViewer::mouseCursorHidden);
        QCOMPARE(topShape(), Qt::BlankCursor);
        // A second viewer's tick finds it hidden and pushes nothing more.
        v.mouseMovementTimer_timeout();
        QCOMPARE(cursorstack::depth(), 1);
        sendMove(v.viewport(), v.viewport()->mapToGlobal(QPoint(50, 50)));
        QVERIFY(!ImageViewer::mouseCursorHidden);
        QVERIFY(!QApplication::overrideCursor());

        // Hides the cursor a second time, to check that stopping the timer also brings it back
        // without a mouse move.
        v.mouseMovementTimer_timeout();
        QVERIFY(ImageViewer::mouseCursorHidden);
        v.stop_mouseMovementTimer_ifFullScreen();
        QVERIFY(!timer.isActive());
        QVERIFY(!QApplication::overrideCursor());
        ImageViewer::mouseMovementTimer = nullptr;
    }

    // A release never takes away an override cursor that someone else set.
    void releaseKeepsForeignCursor()
    {
        QList<JpgInfo> list = listOf({QStringLiteral("a.png")});
        ImageViewer v;
        setUpViewer(v, &list, zoommath::FitBoth);
        // Set directly through QApplication and not through cursorstack, as other code would do
        // it. The release below has no press before it, so the viewer has no cursor of its own to
        // remove.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QTest::mouseRelease(v.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QCOMPARE(topShape(), Qt::WaitCursor);
        // The magnifier's own blank cursor goes, the one below it stays.
        QTest::mousePress(v.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QCOMPARE(topShape(), Qt::BlankCursor);
        QTest::mouseRelease(v.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QCOMPARE(topShape(), Qt::WaitCursor);
        QApplication::restoreOverrideCursor();
        QVERIFY(!QApplication::overrideCursor());
    }

    void cursorStackRemovesOwnKindOnly()
    {
        // Hidden lies below Magnifier here, and popping it has to take it out from beneath without
        // disturbing the cross on top. Qt itself can only remove the topmost override cursor.
        cursorstack::push(cursorstack::Hidden, QCursor(Qt::BlankCursor));
        cursorstack::push(cursorstack::Magnifier, QCursor(Qt::CrossCursor));
        QVERIFY(cursorstack::pop(cursorstack::Hidden));
        QCOMPARE(topShape(), Qt::CrossCursor);
        // A pop for a kind that was not pushed returns false and changes nothing, which is what
        // lets cleanup() pop each kind until it fails.
        QVERIFY(!cursorstack::pop(cursorstack::EdgeArrow));
        QVERIFY(cursorstack::pop(cursorstack::Magnifier));
        QVERIFY(!QApplication::overrideCursor());
    }

    void magnifierShowsAndEnds()
    {
        QList<JpgInfo> list = listOf({QStringLiteral("a.png")});
        ImageViewer v;
        setUpViewer(v, &list, zoommath::FitBoth);
        // 800 x 600 in a 400 x 300 view gives a ratio of 0.5, so the 1:1 magnifier really has
        // something to enlarge.
        QVERIFY(v.get_fv_ratio3() < 1);
        v.set_magnifier_scale(0); // original size: 1:1 whatever the fit ratio
        const QPoint at(200, 150);
        QTest::mousePress(v.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY(v.magnify_pressed);
        QVERIFY(v.get_magnifier_pixmap());
        // The full picture is shown under an identity transform. This is how 1:1 looks from
        // outside: no scaling by the view and none in the pixmap.
        QCOMPARE(v.get_magnifier_pixmap()->size(), QSize(800, 600));
        QCOMPARE(v.transform(), QTransform());
        QCOMPARE(v.get_pixmapItem()->pixmap().size(), QSize(800, 600));
        QCOMPARE(topShape(), Qt::BlankCursor);
        // The pressed picture point is in the middle of the view.
        const QPointF centre = v.mapToScene(v.viewport()->rect().center());
        // The press at (200, 150) is the picture point (400, 300) at ratio 0.5. The 3 pixels of
        // tolerance leave room for whole-pixel scrolling.
        QVERIFY(qAbs(centre.x() - 400) < 3 && qAbs(centre.y() - 300) < 3);
        QTest::mouseRelease(v.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // The magnifier ends some time after the release has been handled, so its end is awaited.
        // The checks after it would be too early otherwise.
        QTRY_VERIFY(!v.magnify_pressed);
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(v.get_pixmapItem()->pixmap().size(), v.get_current_pixmap().size());

        // Factor 1 at fit ratio 0.5 with smoothing: the picture is resampled to half size.
        v.set_magnifier_scale(1);
        smooth->setChecked(true);
        QTest::mousePress(v.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(v.get_pixmapItem()->pixmap().size(), QSize(400, 300));
        QCOMPARE(v.transform(), QTransform());
        QTest::mouseRelease(v.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTRY_VERIFY(!v.magnify_pressed);
        smooth->setChecked(false);
    }

    void magnifierBelowOneIsScaledOnce()
    {
        QList<JpgInfo> list = listOf({QStringLiteral("a.png")});
        ImageViewer v;
        setUpViewer(v, &list, zoommath::FitBoth);
        // An exact comparison is fine here, as 0.5 has an exact float value.
        QCOMPARE(v.get_fv_ratio3(), 0.5f);
        const QPoint at(200, 150);
        // In the fit view the scene is 400 x 300, so the press is at (200, 150). In the magnified
        // scene of 600 x 450 the same picture point is 1.5 times as far out, at (300, 225).
        const QPointF pressed = v.mapToScene(at) * 1.5;
        for (bool smoothing : {false, true}) {
            smooth->setChecked(smoothing);
            // Factor 1.5 at fit ratio 0.5: the picture is held at 0.75 and the view does not scale.
            v.set_magnifier_scale(1.5f);
            // Identifies the scaled pixmap of the first press. It starts anew for each smoothing
            // setting, since the two settings may hold different pictures.
            qint64 key = 0;
            for (int press = 0; press < 2; ++press) {
                QTest::mousePress(v.viewport(), Qt::LeftButton, Qt::NoModifier, at);
                QCOMPARE(v.get_pixmapItem()->pixmap().size(), QSize(600, 450));
                QCOMPARE(v.transform(), QTransform());
                // The pressed point stays under the cursor's place in the middle.
                const QPointF centre = v.mapToScene(v.viewport()->rect().center());
                QVERIFY(qAbs(centre.x() - pressed.x()) < 3 && qAbs(centre.y() - pressed.y()) < 3);
                // A second press reuses the scaled picture.
                if (press == 1)
                    QCOMPARE(v.get_pixmapItem()->pixmap().cacheKey(), key);
                // Equal cache keys mean the same pixmap data. An equal size alone would not show
                // that the picture was reused instead of scaled again.
                key = v.get_pixmapItem()->pixmap().cacheKey();
                QTest::mouseRelease(v.viewport(), Qt::LeftButton, Qt::NoModifier, at);
                QTRY_VERIFY(!v.magnify_pressed);
            }
            // A factor of 1 or more is left to the view's own scaling of the full picture.
            v.set_magnifier_scale(4);
            QTest::mousePress(v.viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QCOMPARE(v.get_pixmapItem()->pixmap().size(), QSize(800, 600));
            // Factor 4 at fit ratio 0.5 gives 4 x 0.5 = 2, so the full 800 x 600 picture stays in
            // the item and the view enlarges it twofold.
            QCOMPARE(v.transform(), QTransform::fromScale(2, 2));
            QTest::mouseRelease(v.viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTRY_VERIFY(!v.magnify_pressed);
        }
        smooth->setChecked(false);
    }

    void pressOnEmptyViewerDoesNothing()
    {
        QList<JpgInfo> list;
        ImageViewer v;
        // Uses showViewer() directly, because setUpViewer() also requires a.png to be shown and
        // the list is empty here.
        showViewer(v, &list, dir.path(), QSize(300, 200), zoommath::FitBoth);
        QSignalSpy pressed(&v, &ImageViewer::viewer_pressed_signal);
        QTest::mousePress(v.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QCOMPARE(pressed.count(), 0);
        // The button state is tracked even without a picture, so the release must clear it again.
        // Only the signal and the magnifier depend on a picture.
        QVERIFY(v.is_mouse_pressed());
        QTest::mouseRelease(v.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QVERIFY(!v.is_mouse_pressed());
        QVERIFY(!v.magnify_pressed);
    }

    void pressOutsidePictureIsClampedToItsBorder()
    {
        QList<JpgInfo> list = listOf({QStringLiteral("a.png")});
        ImageViewer v;
        setUpViewer(v, &list, zoommath::FitBoth, QSize(400, 400));
        const QRectF r = v.get_pixmapItem()->boundingRect();
        // The picture fits as 400 x 300 in the 400 x 400 view and leaves free space above it.
        // Scene y -30 is in that space, which the next line confirms.
        const QPoint outside = v.mapFromScene(QPointF(r.width() / 2, -30));
        QVERIFY(v.viewport()->rect().contains(outside));
        QTest::mousePress(v.viewport(), Qt::LeftButton, Qt::NoModifier, outside);
        QTest::mouseRelease(v.viewport(), Qt::LeftButton, Qt::NoModifier, outside);
        QTRY_VERIFY(!v.magnify_pressed);
        // Back in the fit view the kept press lies on the picture's top edge.
        QCOMPARE(v.mapToScene(v.get_press_pos()).y(), 0.0);
        // Only y is moved, from -30 to the edge at 0. The x position was within the picture and is
        // kept.
        QCOMPARE(v.mapToScene(v.get_press_pos()).x(), v.mapToScene(outside).x());
    }

    void wheelPagesAndNeverScrolls()
    {
        QList<JpgInfo> list = listOf({QStringLiteral("a.png")});
        // At 300 % the picture is 2400 x 1800 and much larger than the view, so there is room to
        // scroll and an unwanted scroll would show up in the bar's value.
        list[0].zoom = 300;
        ImageViewer v;
        setUpViewer(v, &list, zoommath::PreviousZoom);
        QSignalSpy wheel(&v, &ImageViewer::wheelEvent_prev_next_signal);
        const int before = v.verticalScrollBar()->value();
        // An angle delta of -120 is one usual notch towards the user. The signal passes this
        // number on with its sign, from which the receiver can tell the direction.
        QWheelEvent e(QPointF(50, 50), v.viewport()->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(v.viewport(), &e);
        QCOMPARE(wheel.count(), 1);
        QCOMPARE(wheel.at(0).at(0).toInt(), -120);
        QCOMPARE(v.verticalScrollBar()->value(), before);
    }

    void arrowKeys_data()
    {
        QTest::addColumn<int>("zoomMode");
        QTest::addColumn<bool>("pages");
        // The arrow keys page in the modes that fit both sides or the width. In the height and
        // zoom modes they must not page, as the picture can be wider than the view there.
        QTest::newRow("fit both") << int(zoommath::FitBoth) << true;
        QTest::newRow("fit width") << int(zoommath::FitWidth) << true;
        QTest::newRow("fit height") << int(zoommath::FitHeight) << false;
        QTest::newRow("zoom view") << int(zoommath::PreviousZoom) << false;
    }

    void arrowKeys()
    {
        QFETCH(int, zoomMode);
        QFETCH(bool, pages);
        QList<JpgInfo> list = listOf({QStringLiteral("a.png")});
        ImageViewer v;
        setUpViewer(v, &list, zoomMode);
        QSignalSpy prev(&v, &ImageViewer::show_previous_signal);
        QSignalSpy next(&v, &ImageViewer::show_next_signal);
        // One step left and two steps right, so that swapped directions would give different
        // counts.
        QTest::keyClick(&v, Qt::Key_Left);
        QTest::keyClick(&v, Qt::Key_Right);
        QTest::keyClick(&v, Qt::Key_Right);
        QCOMPARE(prev.count(), pages ? 1 : 0);
        QCOMPARE(next.count(), pages ? 2 : 0);
    }

    void doubleClickEmitsUnlessArrowShown()
    {
        QList<JpgInfo> list = listOf({QStringLiteral("a.png")});
        ImageViewer v;
        setUpViewer(v, &list, zoommath::PreviousZoom);
        QSignalSpy dbl(&v, &ImageViewer::mymouseDoubleClickEvent);
        QTest::mouseDClick(v.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
        QCOMPARE(dbl.count(), 1);
        QVERIFY(v.is_double_click_event);
        // Set by hand in place of a visit to the edge zone. The flag is static, and cleanup()
        // takes it back.
        ImageViewer::arrow_next_shown = true;
        QTest::mouseDClick(v.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
        QCOMPARE(dbl.count(), 1);
    }

    void ratioDrawing_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QPoint>("drag");
        QTest::addColumn<QSizeF>("size");
        // Both 4:3 rows give the same size: the longer drag distance, 200, becomes the width and
        // 200 x 0.75 = 150 the height.
        QTest::newRow("4:3 wide") << 0.75 << QPoint(200, 50) << QSizeF(200, 150);
        QTest::newRow("4:3 tall") << 0.75 << QPoint(50, 200) << QSizeF(200, 150);
        QTest::newRow("free") << -1.0 << QPoint(120, 70) << QSizeF(120, 70);
        // A drag up and to the left does not turn the rectangle over. It keeps the tiny size of
        // 0.001 that it has at the press.
        QTest::newRow("up-left stays") << -1.0 << QPoint(-40, -40) << QSizeF(0.001, 0.001);
    }

    // In the zoom view at 100 % scene units are picture pixels.
    void ratioDrawing()
    {
        QFETCH(double, ratio);
        QFETCH(QPoint, drag);
        QFETCH(QSizeF, size);
        // Must come before setUpViewer(), which hands the member to the viewer. The local fetched
        // from the table hides the member, hence this->.
        this->ratio = ratio;
        QList<JpgInfo> list = listOf({QStringLiteral("a.png")});
        ImageViewer v;
        setUpViewer(v, &list, zoommath::PreviousZoom, QSize(500, 400));
        const QPoint start(100, 100);
        drawSelection(v, start, start + drag);
        RectCutItem *r = v.selectRect();
        QVERIFY(r);
        QVERIFY(r->frame());
        QVERIFY(r->isSelected());
        QVERIFY(!r->is_drawing());
        QVERIFY(qAbs(r->rect().width() - size.width()) < 1e-6);
        QVERIFY(qAbs(r->rect().height() - size.height()) < 1e-6);
        QVERIFY(qAbs(v.copy_rect.width() - size.width()) < 1e-6);
        // The corner stays at the press point whatever the drag, also in the row that drags up and
        // to the left.
        QCOMPARE(v.copy_rect.topLeft(), v.mapToScene(start));
    }

    void fitSelectionRecordsAndCopiesPicturePixels()
    {
        // 800 x 600 in a 200 x 150 fit view: fit ratio 0.25.
        QList<JpgInfo> list = listOf({QStringLiteral("a.png")});
        ImageViewer v;
        setUpViewer(v, &list, zoommath::FitBoth, QSize(200, 150));
        QCOMPARE(v.get_fv_ratio3(), 0.25f);
        // In the selection mode a plain left drag draws, so no Ctrl is sent below.
        modes->actions().at(1)->setChecked(true);
        const QPoint a = v.mapFromScene(QPointF(20, 10));
        QTest::mousePress(v.viewport(), Qt::LeftButton, Qt::NoModifier, a);
        dragTo(v.viewport(), v.mapFromScene(QPointF(120, 60)));
        QTest::mouseRelease(v.viewport(), Qt::LeftButton, Qt::NoModifier, v.mapFromScene(QPointF(120, 60)));
        QVERIFY(v.selectRect());
        // copy_rect is in picture pixels, not in scene units. The drag from (20, 10) to (120, 60)
        // is divided by 0.25, which gives the corner (80, 40) and the size 400 x 200.
        QCOMPARE(v.copy_rect, QRectF(80, 40, 400, 200));

        QVERIFY(v.copy_selection_to_clipboard());
        QTRY_COMPARE(QApplication::clipboard()->pixmap().size(), QSize(400, 200));
        const QImage full = QApplication::clipboard()->pixmap().toImage();
        QCOMPARE(full.size(), QSize(400, 200));
        // The size alone would not show a wrong offset, so the first copied pixel is compared with
        // the picture's pixel at (80, 40). PNG keeps colours exactly, which makes an exact
        // comparison possible.
        QCOMPARE(full.pixel(0, 0), testsupport::makePicture(QSize(800, 600)).pixel(80, 40));
        QVERIFY(v.copy_selection_to_clipboard_this_size());
        // The "this size" copy has the size seen on screen: 400 x 200 at ratio 0.25 is 100 x 50.
        QCOMPARE(QApplication::clipboard()->pixmap().size(), QSize(100, 50));
    }

    void zoomKeepsSelectionOverSamePixels()
    {
        QList<JpgInfo> list = listOf({QStringLiteral("a.png")});
        ViewerSettings s;
        s.zoomStep = 100;
        ImageViewer v;
        setUpViewer(v, &list, zoommath::PreviousZoom, QSize(500, 400), s);
        drawSelection(v, QPoint(50, 40), QPoint(150, 100));
        // At 100 % this is the dragged 100 x 60. It is in picture pixels, so it has to stay the
        // same through both zoom steps below, while the item in the scene may change.
        const QRectF before = v.copy_rect;
        QVERIFY(before.width() > 0);
        QVERIFY(v.zoom_step(1, 200));
        QCOMPARE(v.copy_rect, before);
        RectCutItem *r = v.selectRect();
        QVERIFY(r);
        // Full-size pixels: the view scales, handles shrink to keep their size on screen.
        QCOMPARE(r->sceneBoundingRect().size(), before.size());
        // At 200 % a handle of 4 scene units covers 8 pixels on the screen.
        QCOMPARE(r->frame()->handleItems().first()->rect().width(), 4.0);

        QVERIFY(v.copy_selection_to_clipboard_this_size());
        // 100 x 60 at 200 % is copied as 200 x 120, and the whole picture as 1600 x 1200.
        QCOMPARE(QApplication::clipboard()->pixmap().size(), (before.size() * 2).toSize());
        QVERIFY(v.copy_image_to_clipboard_this_size());
        QCOMPARE(QApplication::clipboard()->pixmap().size(), QSize(1600, 1200));

        // Smoothed zoom below 100 %: the item holds the picture pre-scaled.
        QVERIFY(v.zoom_step(1, 50));
        QVERIFY(settled(v));
        // The pre-scaled pixmap may arrive later than the zoom itself, so it is awaited before the
        // scene is measured.
        QTRY_VERIFY(v.is_prescaled());
        QCOMPARE(v.copy_rect, before);
        // With a pre-scaled pixmap, scene units are screen pixels and no longer picture pixels.
        // The selection item therefore has to shrink to half, although copy_rect keeps its values.
        QVERIFY(qAbs(v.selectRect()->sceneBoundingRect().width() - before.width() / 2) < 1e-6);
        QVERIFY(v.copy_selection_to_clipboard_this_size());
        QCOMPARE(QApplication::clipboard()->pixmap().size(), (before.size() / 2).toSize());
    }

    // "This size" copies at zooms up to 20,000 % are checked before anything is allocated.
    void thisSizeBudget_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("factor");
        QTest::addColumn<bool>("fits");
        QTest::newRow("800x600 at 200 %") << QSize(800, 600) << 2.0 << true;
        QTest::newRow("800x600 at 2000 %") << QSize(800, 600) << 20.0 << true;
        QTest::newRow("800x600 at 20000 %") << QSize(800, 600) << 200.0 << false;
        QTest::newRow("6000x4000 at 400 %") << QSize(6000, 4000) << 4.0 << false;
        // The largest size that still fits: 16384 x 16384 is 268,435,456 pixels. A factor of 1.001
        // goes just beyond it and is refused, so the limit itself counts as allowed.
        QTest::newRow("16384 square at 100 %") << QSize(16384, 16384) << 1.0 << true;
        QTest::newRow("16384 square just above") << QSize(16384, 16384) << 1.001 << false;
        // An infinite factor has to be refused as well, since no finite picture size can come from
        // it.
        QTest::newRow("infinite") << QSize(10, 10) << std::numeric_limits<double>::infinity() << false;
    }

    void thisSizeBudget()
    {
        QFETCH(QSize, size);
        QFETCH(double, factor);
        QFETCH(bool, fits);
        QCOMPARE(scaledFitsBudget(size, factor), fits);
    }

    void copyWithoutSelectionLeavesClipboard()
    {
        QList<JpgInfo> list = listOf({QStringLiteral("a.png")});
        ImageViewer v;
        setUpViewer(v, &list, zoommath::FitBoth);
        // A known text as a marker. If one of the refused copies cleared or replaced the
        // clipboard, it would be gone.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QVERIFY(!v.copy_selection_to_clipboard());
        QVERIFY(!v.copy_selection_to_clipboard_this_size());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        QVERIFY(v.copy_image_to_clipboard());
        // The copy of the whole picture has its full 800 x 600 pixels, not the 400 x 300 shown in
        // the fit view.
        QTRY_COMPARE(QApplication::clipboard()->pixmap().size(), QSize(800, 600));
    }

    void turnedPictureCopiesDisplayedFrame()
    {
        QList<JpgInfo> list = listOf({QStringLiteral("a.png")});
        list[0].rotation = 90;
        ImageViewer v;
        setUpViewer(v, &list, zoommath::FitBoth);
        QVERIFY(v.copy_image_to_clipboard());
        // The copy follows the displayed frame: the turned picture has its sides swapped.
        QTRY_COMPARE(QApplication::clipboard()->pixmap().size(), QSize(600, 800));
    }

    void pressesOnTheSelection()
    {
        QList<JpgInfo> list = listOf({QStringLiteral("a.png")});
        ImageViewer v;
        setUpViewer(v, &list, zoommath::PreviousZoom, QSize(500, 400));
        drawSelection(v, QPoint(50, 50), QPoint(250, 200));
        QSignalSpy zoom(&v, &ImageViewer::selectRect_zoom_signal);
        // Inside, off the handles: zoom to it, the selection stays.
        QTest::mouseClick(v.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 120));
        QCOMPARE(zoom.count(), 1);
        QVERIFY(v.selectRect());
        // Ctrl-drag inside moves it.
        const QRectF before = v.copy_rect;
        // Ctrl decides between the two uses of a press inside the selection. With it the selection
        // follows the drag by (20, 10) at 100 %, and the zoom signal count stays at 1.
        QTest::mousePress(v.viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(150, 120));
        dragTo(v.viewport(), QPoint(170, 130), Qt::ControlModifier);
        QTest::mouseRelease(v.viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(170, 130));
        QCOMPARE(zoom.count(), 1);
        QCOMPARE(v.copy_rect.size(), before.size());
        QCOMPARE(v.copy_rect.topLeft(), before.topLeft() + QPointF(20, 10));
        // A handle press switches back to the normal mode.
        modes->actions().at(1)->setChecked(true);
        // Taken from the item after the move, so it is the present corner and not the one that was
        // drawn first.
        const QPoint corner = v.mapFromScene(v.selectRect()->sceneBoundingRect().bottomRight());
        // The handle is under the mouse, as the frame checks before it hides its handles.
        v.setAttribute(Qt::WA_UnderMouse, true);
        QCursor::setPos(v.viewport()->mapToGlobal(corner));
        sendMove(v.viewport(), v.viewport()->mapToGlobal(corner));
        QTest::mousePress(v.viewport(), Qt::LeftButton, Qt::NoModifier, corner);
        QVERIFY(modes->actions().first()->isChecked());
        // The item that grabbed the mouse shows who received the press. It must be a handle, or
        // the drag below would not resize anything.
        QGraphicsItem *grabber = v.QGraphicsView::scene()->mouseGrabberItem();
        QVERIFY2(grabber && grabber->type() == HandleItem::Type,
                 qPrintable(QString::number(grabber ? grabber->type() : -1)));
        QVERIFY(grabber->isVisible());
        dragTo(v.viewport(), corner + QPoint(30, 20));
        QTest::mouseRelease(v.viewport(), Qt::LeftButton, Qt::NoModifier, corner + QPoint(30, 20));
        // The drag adds 30 to the width. The check asks for more than 20, so a small offset
        // between the press and the exact corner does no harm.
        QVERIFY(v.copy_rect.width() > before.width() + 20);
        // A press elsewhere, with any button, removes it.
        QTest::mouseClick(v.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(450, 350));
        QVERIFY(!v.selectRect());
        // Removing the selection also resets copy_rect to a null rectangle, so no old area is left
        // to copy.
        QCOMPARE(v.copy_rect, QRectF());
    }

    void ctrlClickOpensOnlyWebAndMailLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");
        QTest::newRow("http") << "http://example.org/a" << true;
        QTest::newRow("https") << "https://example.org/a" << true;
        QTest::newRow("mailto") << "mailto:a@example.org" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("empty") << "" << false;
    }

    void ctrlClickOpensOnlyWebAndMailLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, opened);
        LinkCatcher catcher;
        // The schemes that must be refused are caught as well. A count of zero then shows that the
        // viewer did not pass the link on, and no real browser or mail program is started by the
        // test.
        for (const char *scheme : {"http", "https", "mailto", "file", "javascript"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &catcher, "open");
        QList<JpgInfo> list = listOf({QStringLiteral("a.png")});
        Tiption t;
        t.caption = QStringLiteral("Caption here");
        t.link = link;
        t.pos = QPoint(400, 300);
        list[0].list_tiption.append(t);
        ImageViewer v;
        setUpViewer(v, &list, zoommath::PreviousZoom, QSize(500, 400));
        QVERIFY(!v.tiption_items().isEmpty());
        QGraphicsItem *item = v.tiption_items().first();
        const QPoint at = v.mapFromScene(item->sceneBoundingRect().center());
        QTest::mouseClick(v.viewport(), Qt::LeftButton, Qt::ControlModifier, at);
        QCOMPARE(catcher.urls.size(), opened ? 1 : 0);
        // Ctrl with a left press elsewhere begins a selection, but on a caption it must not leave
        // one behind, whether or not the link is opened.
        QVERIFY(!v.selectRect());
        // Handlers are registered for the whole process, so they are taken back while the catcher,
        // a local, still exists.
        for (const char *scheme : {"http", "https", "mailto", "file", "javascript"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

    void selectionZoomRule_data()
    {
        QTest::addColumn<QRectF>("selection");
        QTest::addColumn<bool>("zooms");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QPointF>("centre");
        // Viewport 400 x 300, range 2..5000.
        QTest::newRow("quarter") << QRectF(100, 50, 200, 100) << true << 200 << QPointF(200, 100);
        QTest::newRow("tight height") << QRectF(0, 0, 100, 300) << true << 100 << QPointF(50, 150);
        // 400 / 2 = 200 would be 20,000 %, so the upper bound of 5000 applies. The exact centre is
        // (11, 10.75), and the expected result is rounded to whole pixels.
        QTest::newRow("tiny clamped up") << QRectF(10, 10, 2, 1.5) << true << 5000 << QPointF(11, 11);
        QTest::newRow("huge clamped down")
            << QRectF(0, 0, 100000, 100000) << true << 2 << QPointF(50000, 50000);
        // A selection with a side below one pixel does not zoom. The next row has the 0.001 size
        // that a press without a drag leaves, so a mere click cannot cause a jump to the maximum
        // zoom.
        QTest::newRow("sub-pixel") << QRectF(10, 10, 0.5, 20) << false << 0 << QPointF();
        QTest::newRow("click") << QRectF(10, 10, 0.001, 0.001) << false << 0 << QPointF();
    }

    void selectionZoomRule()
    {
        QFETCH(QRectF, selection);
        QFETCH(bool, zooms);
        QFETCH(int, percent);
        QFETCH(QPointF, centre);
        int p = 0;
        QPointF c;
        QCOMPARE(selectionZoom(selection, QSize(400, 300), 2, 5000, &p, &c), zooms);
        // The outputs are compared only when a zoom is reported. The values in the refused rows
        // are placeholders.
        if (zooms) {
            QCOMPARE(p, percent);
            QCOMPARE(c, centre);
        }
    }
};

// LinkCatcher and the test class both carry Q_OBJECT in a .cpp file, so the generated .moc has to
// be included after their definitions, or their meta-object code would be missing at link time.
VEMLARIX_TEST_MAIN(TestViewerInput)
#include "tst_viewerinput.moc"
