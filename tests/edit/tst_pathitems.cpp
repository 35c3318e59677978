/*
 * Checks freehand and Bézier outlines, each as a selection and as a drawing, from the first press
 * to later edits. Freehand items grow while the mouse is held; Bézier items collect clicked
 * points, keep the mouse grab between clicks and end on a right click. The clicked points are the
 * source from which a Bézier outline can be rebuilt, and drawings also keep an unclosed copy so
 * that closing can be undone. Painting hands the working outline to the toolkit's path, so cases
 * that read path() or need the scene to find the item paint first. Mode and edit flag are shared
 * with the items through pointers to the tests' locals.
 */
#include "testsupport.h"

#include "edit/bezieritems.h"
#include "edit/itemgeometry.h"
#include "edit/pathitems.h"
#include "scenefixture.h"
#include "widgets/drawmode.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QSignalSpy>

#include <limits>

namespace {

// True when the last subpath of path ends where it started.
bool lastSubpathClosed(const QPainterPath &path)
{
    // Ends as the index of the last MoveTo, which is where the last subpath begins.
    int start = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        if (path.elementAt(i).isMoveTo())
            start = i;
    const int last = path.elementCount() - 1;
    // The first test also covers an empty path (last is -1) and a lone MoveTo, and stops before
    // any element is read.
    return last > start && QPointF(path.elementAt(last)) == QPointF(path.elementAt(start));
}

// The seven clicks of two cubic curves.
const QVector<QPointF> kSevenPoints = {QPointF(0, 0),   QPointF(10, -20), QPointF(30, -20), QPointF(40, 0),
                                       QPointF(50, 20), QPointF(70, 20),  QPointF(80, 0)};

} // namespace

// The items are checked through their inner state as well as their signals, since the working
// outline and the one the toolkit holds may differ until the next paint.
class TestPathItems : public QObject
{
    Q_OBJECT

    // A Bézier item made as the editing view makes it, at the first click.
    BezierBaseItem *makeBezier(SceneMouse &m, bool draw, int *draw_mode, bool *new_edit, bool closed = false)
    {
        // Only a drawing uses `closed`, and only a selection uses `new_edit`, so a caller making a
        // drawing may pass null for the latter.
        BezierBaseItem *item;
        if (draw) {
            auto *d = new BezierDrawItem(draw_mode, nullptr, 100, closed);
            d->setPen(QPen(QBrush(Qt::red), 2));
            d->setBrush(Qt::yellow);
            item = d;
        } else {
            item = new BezierSelectItem(draw_mode, new_edit, nullptr, 100);
        }
        m.scene.addItem(item);
        // Puts the item's origin at scene (100, 100): a scene position less (100, 100) is the
        // point the item stores.
        item->setPos(100, 100);
        return item;
    }
    static void clickPoints(SceneMouse &m, const QVector<QPointF> &points, int count)
    {
        // Past the end the list starts again 60 lower, so no click repeats an earlier one. With
        // seven points, click number 8 (i = 7) is point 0 moved by (0, 60), at scene (100, 160).
        for (int i = 0; i < count; ++i)
            m.click(QPointF(100, 100) + points.at(i % points.size()) + QPointF(0, 60 * (i / points.size())));
    }

private slots:
    void initTestCase() { qRegisterMetaType<QGraphicsItem *>(); }

    void typeValues()
    {
        // The numbers are written out so that a changed type value is noticed. They lie above
        // 65536, where QGraphicsItem::UserType starts, and so cannot clash with the toolkit's own
        // items.
        int mode = PathSelectMode;
        bool new_edit = false;
        QCOMPARE(PathSelectItem(&mode, &new_edit, nullptr).type(), 66147);
        QCOMPARE(PathDrawItem(&mode, nullptr).type(), 66156);
        QCOMPARE(BezierSelectItem(&mode, &new_edit, nullptr, 100).type(), 66347);
        QCOMPARE(BezierDrawItem(&mode, nullptr, 100).type(), 66356);
    }

    void freePathAxisLock_data()
    {
        // With Control held, a segment keeps its axis until the mouse is more than 20 away across
        // it. From (40, 0) after a horizontal segment, (45, 15) changes nothing, not even along
        // the axis, while (43, 25) starts a vertical segment to (40, 25). A distance of exactly 20
        // does not switch yet.
        QTest::addColumn<QPointF>("first");
        QTest::addColumn<QPointF>("second");
        QTest::addColumn<bool>("control");
        QTest::addColumn<QPointF>("end");
        QTest::addColumn<int>("segments");
        QTest::newRow("after a horizontal segment 15 down is ignored")
            << QPointF(40, 2) << QPointF(45, 15) << true << QPointF(40, 0) << 1;
        QTest::newRow("after a horizontal segment 25 down goes vertical")
            << QPointF(40, 2) << QPointF(43, 25) << true << QPointF(40, 25) << 2;
        QTest::newRow("after a vertical segment 15 across is ignored")
            << QPointF(2, 40) << QPointF(15, 45) << true << QPointF(0, 40) << 1;
        QTest::newRow("after a vertical segment 21 across goes horizontal")
            << QPointF(2, 40) << QPointF(21, 43) << true << QPointF(21, 40) << 2;
        QTest::newRow("exactly 20 is still ignored")
            << QPointF(40, 2) << QPointF(40, 20) << true << QPointF(40, 0) << 1;
        QTest::newRow("without Control the mouse is followed")
            << QPointF(40, 2) << QPointF(45, 15) << false << QPointF(45, 15) << 2;
    }
    void freePathAxisLock()
    {
        QFETCH(QPointF, first);
        QFETCH(QPointF, second);
        QFETCH(bool, control);
        QFETCH(QPointF, end);
        QFETCH(int, segments);
        SceneMouse m;
        int draw_mode = PathSelectMode;
        bool new_edit = false;
        auto *path = new PathSelectItem(&draw_mode, &new_edit, nullptr);
        m.scene.addItem(path);
        // The press comes at the item's own position, so the offsets in the table are item
        // coordinates as they stand.
        path->setPos(10, 10);
        const Qt::KeyboardModifiers mods = control ? Qt::ControlModifier : Qt::NoModifier;
        m.press(QPointF(10, 10));
        QCOMPARE(m.scene.mouseGrabberItem(), path);
        m.move(QPointF(10, 10) + first, mods);
        m.move(QPointF(10, 10) + second, mods);
        QCOMPARE(path->m_path.currentPosition(), end);
        // The first line is the tiny start-up line.
        QCOMPARE(countElements(path->m_path, QPainterPath::LineToElement) - 1, segments);
    }

    void freeSelectionEnds()
    {
        SceneMouse m;
        int draw_mode = PathSelectMode;
        bool new_edit = false;
        auto *path = new PathSelectItem(&draw_mode, &new_edit, nullptr);
        m.scene.addItem(path);
        QSignalSpy inserted(path, &PathBaseItem::itemInserted);
        // The item sits at the scene origin, so scene and item coordinates agree until it is
        // dragged.
        m.press(QPointF(0, 0));
        m.move(QPointF(100, 0));
        m.move(QPointF(100, 100));
        m.move(QPointF(0, 100));
        // Released over the outline, which therefore stays hovered and keeps its cursor.
        m.move(QPointF(2, 50));
        m.release(QPointF(2, 50));
        QCOMPARE(inserted.count(), 1);
        QVERIFY(!m.scene.mouseGrabberItem());
        QVERIFY(path->isSelected());
        QVERIFY(new_edit);
        QVERIFY(lastSubpathClosed(path->m_path));
        // The release closes the working outline only; the toolkit's path still has the open one,
        // as nothing has been painted since.
        QVERIFY(!lastSubpathClosed(path->path()));
        QCOMPARE(int(path->cursor().shape()), int(Qt::SizeAllCursor));
        QVERIFY(path->shape().contains(QPointF(70, 30)));

        // Moving the finished selection marks a new edit.
        draw_mode = NoDrawMode;
        // Painting with no tool active brings the toolkit's path up to date before the item has to
        // be found by the drag.
        paintScene(m.scene);
        // Drawing has already set the flag, so it is reset here to show that the move alone sets
        // it again.
        new_edit = false;
        // The start (70, 30) is well inside the outline, so the finished selection can be taken by
        // its area. The distance of the drag, (10, 20), becomes its position.
        m.drag(QPointF(70, 30), QPointF(80, 50));
        QCOMPARE(path->pos(), QPointF(10, 20));
        QVERIFY(new_edit);
    }

    void freeDrawingEnds_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::newRow("open") << false;
        QTest::newRow("closed") << true;
    }
    void freeDrawingEnds()
    {
        QFETCH(bool, closed);
        SceneMouse m;
        int draw_mode = PathDrawMode;
        auto *path = new PathDrawItem(&draw_mode, nullptr, closed);
        path->setPen(QPen(QBrush(Qt::red), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        path->setBrush(Qt::yellow);
        m.scene.addItem(path);
        QSignalSpy inserted(path, &PathBaseItem::itemInserted);
        QSignalSpy selected(path, &PathBaseItem::selectedChange);
        m.press(QPointF(0, 0));
        m.move(QPointF(100, 0));
        m.move(QPointF(100, 100));
        m.release(QPointF(100, 100));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(path->pen().style(), Qt::DashLine);
        // The unclosed copy stays open whatever `closed` says; only the working outline follows
        // it.
        QVERIFY(!lastSubpathClosed(path->open_path));
        QCOMPARE(lastSubpathClosed(path->m_path), closed);
        QCOMPARE(path->path(), path->m_path);
        // An open drawing is hit on its line only; a closed one inside too.
        QVERIFY(path->shape().contains(QPointF(99, 50)));
        QCOMPARE(path->shape().contains(QPointF(70, 30)), closed);

        // Switching works in both directions after the drawing is finished. Opened again, the
        // outline must equal the unclosed copy exactly, with no closing line left behind.
        path->setClosed(!closed);
        QCOMPARE(lastSubpathClosed(path->m_path), !closed);
        if (closed)
            QCOMPARE(path->m_path, path->open_path);

        // A click on empty scene deselects the drawing and ends its dashes.
        m.click(QPointF(400, 400));
        QCOMPARE(path->pen().style(), Qt::SolidLine);
    }

    void curveClicks_data()
    {
        QTest::addColumn<bool>("draw");
        QTest::newRow("selection") << false;
        QTest::newRow("drawing") << true;
    }
    void curveClicks()
    {
        QFETCH(bool, draw);
        SceneMouse m;
        int draw_mode = draw ? BezierCurveDrawMode : BezierCurveSelectMode;
        bool new_edit = false;
        BezierBaseItem *item = makeBezier(m, draw, &draw_mode, &new_edit);
        // A curve mode, not a line mode, was in force when the item was made.
        QVERIFY(!item->line_mode);
        for (int i = 0; i < 7; ++i) {
            m.click(QPointF(100, 100) + kSevenPoints.at(i));
            // The grab lasts from the first click until the right click.
            QCOMPARE(m.scene.mouseGrabberItem(), item);
            // The first click is the start and every three more complete a curve: two control
            // points and an end. So i = 3 gives the first curve and i = 6 the second, while the
            // clicks between add none.
            QCOMPARE(countElements(item->m_path, QPainterPath::CurveToElement), i / 3);
        }
        // Stored relative to the item, without the (100, 100) of the scene.
        QCOMPARE(item->m_points, kSevenPoints);
        QVERIFY(item->isSelected());
        // The preview line starts from the latest point, ready for the next move.
        QCOMPARE(item->rubber_line.p1(), kSevenPoints.last());
    }

    void rightClickEndsTheOutline_data()
    {
        // A curve outline keeps 3n + 1 points and drops the rest: 9 and 8 clicks keep 7 for two
        // curves, 6 keep 4 for one. Fewer than four leave no curve and empty the outline. A line
        // outline keeps all its points, except that a single one makes no segment and is dropped.
        QTest::addColumn<bool>("draw");
        QTest::addColumn<bool>("line_mode");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("segments");
        QTest::newRow("curves, 9 points keep 7") << false << false << 9 << 7 << 2;
        QTest::newRow("curves, 8 points keep 7") << true << false << 8 << 7 << 2;
        QTest::newRow("curves, 4 points keep 4") << false << false << 4 << 4 << 1;
        QTest::newRow("curves, 6 points keep 4") << true << false << 6 << 4 << 1;
        QTest::newRow("curves, 3 points empty") << false << false << 3 << 0 << 0;
        QTest::newRow("curves, 1 point empties") << true << false << 1 << 0 << 0;
        QTest::newRow("lines, 1 point empties") << false << true << 1 << 0 << 0;
        QTest::newRow("lines, 2 points keep one segment") << true << true << 2 << 2 << 1;
        QTest::newRow("lines, 5 points keep 5") << false << true << 5 << 5 << 4;
    }
    void rightClickEndsTheOutline()
    {
        QFETCH(bool, draw);
        QFETCH(bool, line_mode);
        QFETCH(int, clicks);
        QFETCH(int, kept);
        QFETCH(int, segments);
        SceneMouse m;
        // The mode has to be settled before the item is made, since line_mode is checked right
        // after that.
        int draw_mode = draw ? (line_mode ? BezierLineDrawMode : BezierCurveDrawMode)
                             : (line_mode ? BezierLineSelectMode : BezierCurveSelectMode);
        bool new_edit = false;
        BezierBaseItem *item = makeBezier(m, draw, &draw_mode, &new_edit);
        QCOMPARE(item->line_mode, line_mode);
        QSignalSpy inserted(item, &BezierBaseItem::itemInserted);
        clickPoints(m, kSevenPoints, clicks);
        // Clicks alone never finish a Bézier outline, however many there are.
        QCOMPARE(inserted.count(), 0);
        // Leaves a preview line behind, which the right click must clear.
        m.move(QPointF(300, 300));
        // Ends the outline and adds no point of its own, as the kept count below shows.
        m.click(QPointF(300, 300), Qt::RightButton);
        QCOMPARE(inserted.count(), 1);
        QVERIFY(!m.scene.mouseGrabberItem());
        QVERIFY(item->rubber_line.isNull());
        QCOMPARE(item->m_points.size(), kept);
        if (kept > 0) {
            const QPainterPath::ElementType segmentType =
                line_mode ? QPainterPath::LineToElement : QPainterPath::CurveToElement;
            QCOMPARE(countElements(item->pathFromPoints(), segmentType), segments);
            // The tiny start-up line aside, the drawn outline is the one the points make.
            QCOMPARE(countElements(item->m_path, segmentType) - (line_mode ? 1 : 0), segments);
        }
        // An emptied outline paints nothing, and painting must cope with it.
        paintScene(m.scene);
    }

    void draggingAPointRebuildsTheOutline_data()
    {
        QTest::addColumn<bool>("draw");
        QTest::addColumn<bool>("closed");
        QTest::newRow("selection") << false << false;
        QTest::newRow("open drawing") << true << false;
        QTest::newRow("closed drawing") << true << true;
    }
    void draggingAPointRebuildsTheOutline()
    {
        QFETCH(bool, draw);
        QFETCH(bool, closed);
        SceneMouse m;
        int draw_mode = draw ? BezierCurveDrawMode : BezierCurveSelectMode;
        bool new_edit = false;
        BezierBaseItem *item = makeBezier(m, draw, &draw_mode, &new_edit, closed);
        clickPoints(m, kSevenPoints, 7);
        m.click(QPointF(300, 300), Qt::RightButton);
        // Only drawings have the unclosed copy, so the cast limits these checks to them.
        if (auto *d = dynamic_cast<BezierDrawItem *>(item)) {
            QCOMPARE(lastSubpathClosed(d->m_path), closed);
            QVERIFY(!lastSubpathClosed(d->open_path));
        }

        // As the editing view does on a press with no drawing tool.
        draw_mode = NoDrawMode;
        m.view.setDragMode(QGraphicsView::ScrollHandDrag);
        const QPointF point2 = QPointF(100, 100) + kSevenPoints.at(2);
        // The spot (3, 2) off the point is about 3.6 away, within the radius of 10 at zoom 100.
        // The active point must be set before the press, because it decides that the drag moves a
        // point and not the item.
        item->m_activePoint = item->pointNear(item->mapFromScene(point2 + QPointF(3, 2)));
        QCOMPARE(item->m_activePoint, 2);
        // The right click gave the grab up; taking it again sends the press to this item.
        item->grabMouse();
        m.press(point2 + QPointF(3, 2));
        // The press switches hand scrolling off, so that the view does not scroll while the point
        // is dragged.
        QCOMPARE(m.view.dragMode(), QGraphicsView::NoDrag);
        m.move(QPointF(135, 50));
        m.release(QPointF(135, 50));

        // Scene (135, 50) less the item's (100, 100). The point goes to the mouse itself; the (3,
        // 2) by which the press missed it is not kept.
        QCOMPARE(item->m_points.at(2), QPointF(35, -50));
        QCOMPARE(item->m_points.size(), 7);
        // The item stays where it was, so the other points have not moved in the scene either.
        QCOMPARE(item->pos(), QPointF(100, 100));
        // The release ends the drag completely: no active point and no grab, so a later drag
        // starts afresh.
        QCOMPARE(item->m_activePoint, -1);
        QVERIFY(!m.scene.mouseGrabberItem());
        QCOMPARE(countElements(item->m_path, QPainterPath::CurveToElement), 2);
        // Element 2 is the second control point of the first curve.
        QCOMPARE(QPointF(item->m_path.elementAt(2)), QPointF(35, -50));
        if (auto *d = dynamic_cast<BezierDrawItem *>(item)) {
            // Rebuilding from the points must respect the closed setting, and the unclosed copy
            // must be rebuilt along with the outline.
            QCOMPARE(lastSubpathClosed(d->m_path), closed);
            QCOMPARE(countElements(d->open_path, QPainterPath::CurveToElement), 2);
            d->setClosed(false);
            QCOMPARE(d->m_path, d->open_path);
            d->setClosed(true);
            QVERIFY(lastSubpathClosed(d->m_path));
            // The second curve swings down to y = 15 at x = 60, and the closing line runs along y
            // = 0, so (60, 5) lies between them and is hit only as part of the area.
            QVERIFY(d->shape().contains(QPointF(60, 5)));
        }
    }

    void rebuildPathAfterOutsideChanges()
    {
        SceneMouse m;
        int draw_mode = BezierLineDrawMode;
        auto *item = static_cast<BezierDrawItem *>(makeBezier(m, true, &draw_mode, nullptr, true));
        clickPoints(m, kSevenPoints, 3);
        m.click(QPointF(300, 300), Qt::RightButton);
        // Writes the points directly, as outside code would; the outlines follow only with
        // rebuildPath().
        for (QPointF &p : item->m_points)
            p *= 2;
        item->rebuildPath();
        // One MoveTo and two lines for three points, so the rebuilt outline has no tiny start-up
        // line.
        QCOMPARE(item->open_path.elementCount(), 3);
        // The third point (30, -20) doubled.
        QCOMPARE(QPointF(item->open_path.elementAt(2)), QPointF(60, -40));
        QVERIFY(lastSubpathClosed(item->m_path));
    }

    void selectionOutlineClosesWithoutATool()
    {
        SceneMouse m;
        int draw_mode = BezierLineSelectMode;
        bool new_edit = false;
        BezierBaseItem *item = makeBezier(m, false, &draw_mode, &new_edit);
        clickPoints(m, {QPointF(0, 0), QPointF(100, 0), QPointF(150, 120)}, 3);
        m.click(QPointF(300, 300), Qt::RightButton);
        paintScene(m.scene);
        // While the selection tool is still active, even a finished and painted outline stays
        // open. The first paint without a tool closes it, and the toolkit's path gets the same
        // closed outline.
        QVERIFY(!lastSubpathClosed(item->m_path));
        draw_mode = NoDrawMode;
        paintScene(m.scene);
        QVERIFY(lastSubpathClosed(item->m_path));
        QCOMPARE(item->path(), item->m_path);
    }

    void previewAxisLock()
    {
        SceneMouse m;
        int draw_mode = BezierLineSelectMode;
        bool new_edit = false;
        BezierBaseItem *item = makeBezier(m, false, &draw_mode, &new_edit);
        clickPoints(m, {QPointF(0, 0), QPointF(50, 0)}, 2);
        const QPointF o(100, 100);
        // The last point is (50, 0). At (60, 3) the mouse is further along than across, so the
        // preview is held level and ends at (60, 0).
        m.move(o + QPointF(60, 3), Qt::ControlModifier);
        QCOMPARE(item->rubber_line.p2(), QPointF(60, 0));
        // Now 8 across the axis: not enough to switch, and the preview stays at (60, 0) instead of
        // following x back to 55.
        m.move(o + QPointF(55, 8), Qt::ControlModifier);
        QCOMPARE(item->rubber_line.p2(), QPointF(60, 0));
        // At 11 across, the axis changes and x is held at the last point's 50. This lock gives way
        // sooner than the freehand one, which holds up to 20.
        m.move(o + QPointF(52, 11), Qt::ControlModifier);
        QCOMPARE(item->rubber_line.p2(), QPointF(50, 11));
        // The click takes the mouse as it is.
        m.click(o + QPointF(52, 11));
        QCOMPARE(item->m_points.last(), QPointF(52, 11));
        // Without Control the preview joins the last point to the mouse with no lock.
        m.move(o + QPointF(80, 90));
        QCOMPARE(item->rubber_line, QLineF(QPointF(52, 11), QPointF(80, 90)));
    }

    void pointRadius_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("radius");
        // The radius is 1000 / zoom as a whole number, so that points keep about the same size on
        // screen: 1000 / 30 gives 33. It does not fall below 1, as at zoom 2000.
        QTest::newRow("100") << 100.0 << 10;
        QTest::newRow("30") << 30.0 << 33;
        QTest::newRow("200") << 200.0 << 5;
        QTest::newRow("2000") << 2000.0 << 1;
        // Zooms that cannot be used take the radius of the lowest allowed zoom. Infinity belongs
        // to them too and is not treated as a very high zoom, which would give 1.
        const int smallest = itemgeometry::bezierPointRadius(itemgeometry::kMinZoom);
        QTest::newRow("0") << 0.0 << smallest;
        QTest::newRow("negative") << -100.0 << smallest;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << smallest;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << smallest;
    }
    void pointRadius()
    {
        QFETCH(double, zoom);
        QFETCH(int, radius);
        int draw_mode = BezierCurveDrawMode;
        BezierDrawItem item(&draw_mode, nullptr, zoom);
        QCOMPARE(item.point_radius, radius);
        // Sets a known radius in between, so that the next call must work the value out again and
        // agree with the constructor.
        item.zoomPointRadius(100);
        QCOMPARE(item.point_radius, 10);
        item.zoomPointRadius(zoom);
        QCOMPARE(item.point_radius, radius);
        // A radius of 0 would leave points that cannot be picked.
        QVERIFY(radius >= 1);
    }

    void pointNear_data()
    {
        // The item's points are (0, 0), (50, 0) and (56, 0), with a radius of 10. At (54, 0) two
        // are in reach, at distances 4 and 2, and the nearer wins whatever its index. A distance
        // of exactly 10, as at (50, 10), is already outside.
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<int>("index");
        QTest::newRow("on a point") << QPointF(50, 0) << 1;
        QTest::newRow("nearer to the later point") << QPointF(54, 0) << 2;
        QTest::newRow("nearer to the earlier point") << QPointF(52, 0) << 1;
        QTest::newRow("outside the radius") << QPointF(50, 10) << -1;
        QTest::newRow("just inside") << QPointF(0, 9.9) << 0;
    }
    void pointNear()
    {
        QFETCH(QPointF, pos);
        QFETCH(int, index);
        int draw_mode = BezierLineSelectMode;
        BezierSelectItem item(&draw_mode, nullptr, nullptr, 100);
        // Set directly, with no scene or clicks, since the search needs only the points and the
        // radius.
        item.m_points = {QPointF(0, 0), QPointF(50, 0), QPointF(56, 0)};
        QCOMPARE(item.pointNear(pos), index);
    }

    void rightClickOnAPointPicksIt()
    {
        SceneMouse m;
        int draw_mode = BezierLineSelectMode;
        bool new_edit = false;
        BezierBaseItem *item = makeBezier(m, false, &draw_mode, &new_edit);
        clickPoints(m, {QPointF(0, 0), QPointF(100, 0), QPointF(100, 100)}, 3);
        m.click(QPointF(300, 300), Qt::RightButton);
        // Painting puts the outline into the toolkit path, which the scene finds items by.
        paintScene(m.scene);
        // With no tool active, the click on empty scene deselects the outline, so the selection
        // found below can only come from the menu event.
        draw_mode = NoDrawMode;
        m.click(QPointF(400, 400));
        QVERIFY(!item->isSelected());

        // Built by hand and sent straight to the scene, which uses the scene position and the
        // viewport to find the item underneath.
        QGraphicsSceneContextMenuEvent menu(QEvent::GraphicsSceneContextMenu);
        // In item coordinates (98, 3), about 3.6 from the second point and inside the outline.
        const QPointF at(198, 103);
        menu.setScenePos(at);
        menu.setScreenPos(m.screenPoint(at));
        menu.setWidget(m.view.viewport());
        QCoreApplication::sendEvent(&m.scene, &menu);
        QVERIFY(item->isSelected());
        // The right click both selects the item and leaves the point under it active, here index
        // 1.
        QCOMPARE(item->m_activePoint, 1);
    }
};

VEMLARIX_TEST_MAIN(TestPathItems)
#include "tst_pathitems.moc"
