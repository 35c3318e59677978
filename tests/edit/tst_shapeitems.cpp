/*
 * Drives the rectangle, ellipse and crop items in a graphics scene with simulated mouse input and
 * checks size, position, signals, selection and resize frame. A small wrapper builds one of four
 * drawable kinds and gives the tests the same access to each, so one test body can run over a
 * table of kinds. Items receive pointers to the draw mode and ratio held by the test, and changing
 * the mode there switches an existing item from drawing to moving. The usual order is to create
 * the item, set the mode, add it to the scene and then press, move and release. The crop tests
 * compare grid lines, painted pixels and resizing with fixed numbers.
 */
#include "testsupport.h"

#include "edit/ellipseitems.h"
#include "edit/itemgeometry.h"
#include "edit/rectitems.h"
#include "scenefixture.h"
#include "widgets/drawmode.h"
#include "widgets/handleitem.h"
#include "widgets/resizingitem.h"

#include <QSignalSpy>

#include <limits>

namespace {

enum Kind { RectSelect, RectFill, EllipseSelect, EllipseFill };

// The drawable shapes as the editing view makes them, with what the tests look at.
struct Shape
{
    // Creates the item without adding it to a scene. Nothing here deletes it: addItem() hands
    // ownership to the scene, so each test has to make that call. The pointers are used after
    // construction, as tests change the values behind them later.
    Shape(Kind kind, int *draw_mode, bool *new_edit, double *ratio)
    {
        switch (kind) {
        case RectSelect: {
            auto *r = new RectSelectItem(draw_mode, new_edit, nullptr, ratio);
            // Both pointers name the same object. They are set while the concrete type is known,
            // because signal spies need a QObject and the scene needs a QGraphicsItem, and neither
            // of those classes derives from the other.
            object = r;
            item = r;
            break;
        }
        case RectFill: {
            auto *r = new RectFillItem(draw_mode, nullptr, ratio, 2);
            r->setPen(QPen(Qt::red, 2));
            object = r;
            item = r;
            break;
        }
        case EllipseSelect: {
            auto *e = new EllipseSelectItem(draw_mode, new_edit, nullptr, ratio);
            object = e;
            item = e;
            break;
        }
        case EllipseFill: {
            auto *e = new EllipseFillItem(draw_mode, nullptr, ratio, 2);
            e->setPen(QPen(Qt::red, 2));
            object = e;
            item = e;
            break;
        }
        }
        // The draw mode under which this kind is drawn by dragging. It is only stored here; the
        // test copies it into its own draw mode variable.
        mode = kind == RectSelect      ? RectSelectMode
               : kind == RectFill      ? RectBorderDrawMode
               : kind == EllipseSelect ? EllipseSelectMode
                                       : EllipseBorderDrawMode;
    }
    QRectF rect() const
    {
        if (auto *r = dynamic_cast<QGraphicsRectItem *>(item))
            return r->rect();
        // The unchecked cast is valid because each kind is either a rectangle or an ellipse item.
        // A kind with another base class needs its own branch here and in frame().
        return static_cast<QGraphicsEllipseItem *>(item)->rect();
    }
    // Null until the drawing drag is released, so callers that use the frame must finish a drag
    // first.
    ResizingItem *frame() const
    {
        if (auto *r = dynamic_cast<RectBaseItem *>(item))
            return r->resizing_item;
        return static_cast<EllipseBaseItem *>(item)->resizing_item;
    }

    QObject *object = nullptr;
    QGraphicsItem *item = nullptr;
    int mode = 0;
};

} // namespace

// Has to stand outside the unnamed namespace, since the macro specialises a Qt template; Kind is
// still visible here.
Q_DECLARE_METATYPE(Kind)

class TestShapeItems : public QObject
{
    Q_OBJECT

private slots:
    // The signal spies record their arguments as QVariant, which needs the pointer type registered
    // before the first spy is created.
    void initTestCase() { qRegisterMetaType<QGraphicsItem *>(); }

    void typeValues()
    {
        int mode = 0;
        bool new_edit = false;
        // Literal numbers are used in place of the enum names, so renumbering a type fails here.
        // Qt reserves the values from QGraphicsItem::UserType (65536) upwards for custom items,
        // and qgraphicsitem_cast tells items apart by them.
        QCOMPARE(RectSelectItem(&mode, &new_edit, nullptr, nullptr).type(), 65947);
        QCOMPARE(RectFillItem(&mode, nullptr, nullptr, 0).type(), 65957);
        QCOMPARE(EllipseSelectItem(&mode, &new_edit, nullptr, nullptr).type(), 66047);
        QCOMPARE(EllipseFillItem(&mode, nullptr, nullptr, 0).type(), 66057);
        QCOMPARE(RectCropItem(QRectF(0, 0, 10, 10), &mode, nullptr).type(), 65967);
    }

    void drawTheLiteralSequence_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("rectangle selection") << RectSelect;
        QTest::newRow("filled rectangle") << RectFill;
        QTest::newRow("ellipse selection") << EllipseSelect;
        QTest::newRow("filled ellipse") << EllipseFill;
    }
    void drawTheLiteralSequence()
    {
        QFETCH(Kind, kind);
        SceneMouse m;
        int draw_mode = 0;
        bool new_edit = false;
        double ratio = -1;
        Shape s(kind, &draw_mode, &new_edit, &ratio);
        // Set after construction: the item has to follow the current value through its pointer,
        // not the 0 it was created with.
        draw_mode = s.mode;
        m.scene.addItem(s.item);
        // A press goes to the item under the pointer, so the item is placed at the press point
        // beforehand.
        s.item->setPos(50, 50);
        QSignalSpy geometry(s.object, SIGNAL(geometryChanged(QGraphicsItem *)));
        QSignalSpy inserted(s.object, SIGNAL(itemInserted(QGraphicsItem *)));

        m.press(QPointF(50, 50));
        QCOMPARE(m.scene.mouseGrabberItem(), s.item);
        // One unit left of the press, so the shape shrinks to the minimum of 0.001 on both sides
        // although the pointer is 70 units lower. The change is still signalled.
        m.move(QPointF(49, 120));
        QCOMPARE(s.rect(), QRectF(0, 0, 0.001, 0.001));
        QCOMPARE(geometry.count(), 1);
        // The offset from the press is 100.6 by 70.4, which rounds to 101 by 70. Only the
        // rectangle grows; the item's position stays at the press point.
        m.move(QPointF(150.6, 120.4));
        QCOMPARE(s.rect(), QRectF(0, 0, 101, 70));
        QCOMPARE(geometry.count(), 2);
        QCOMPARE(s.item->pos(), QPointF(50, 50));
        // While the button is down the shape is neither announced as inserted nor given a resize
        // frame; both happen on release.
        QCOMPARE(inserted.count(), 0);
        QVERIFY(!s.frame());

        m.release(QPointF(150.6, 120.4));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.at(0).at(0).value<QGraphicsItem *>(), s.item);
        QVERIFY(m.scene.mouseGrabberItem() == nullptr);
        QVERIFY(s.item->isSelected());
        QCOMPARE(int(s.item->cursor().shape()), int(Qt::SizeAllCursor));
        QVERIFY(s.frame());
        // The frame is a child of the item and encloses the same bounds, so it travels with the
        // item when that is moved.
        QCOMPARE(s.frame()->boundingRect(), s.item->boundingRect());
        QCOMPARE(s.frame()->parentItem(), s.item);
    }

    void drawnSize_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<bool>("control");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<QSizeF>("size");
        const double inf = std::numeric_limits<double>::infinity();
        // The longer side of the drag becomes the width and the ratio gives the height: 100 by 40
        // with 0.75 makes 100 by 75.
        QTest::newRow("selection keeps ratio 0.75")
            << RectSelect << 0.75 << false << QPointF(100, 40) << QSizeF(100, 75);
        QTest::newRow("ratio wins over Control")
            << RectSelect << 0.75 << true << QPointF(100, 40) << QSizeF(100, 75);
        // The drag is 40 by 100, yet the width becomes 100 and the height 50, because the longer
        // side is taken as the width whatever its direction.
        QTest::newRow("taller drag, ratio 0.5")
            << RectSelect << 0.5 << false << QPointF(40, 100) << QSizeF(100, 50);
        // A ratio of 0 does not constrain the shape, so Control decides and both sides take the
        // longer one, 100.
        QTest::newRow("ratio 0 with Control is square")
            << RectSelect << 0.0 << true << QPointF(100, 40) << QSizeF(100, 100);
        QTest::newRow("ratio -1 is free")
            << RectSelect << -1.0 << false << QPointF(100, 40) << QSizeF(100, 40);
        // Infinity is greater than zero but must not count as a usable ratio.
        QTest::newRow("infinite ratio is free")
            << RectSelect << inf << false << QPointF(100, 40) << QSizeF(100, 40);
        QTest::newRow("filled rectangle ignores the ratio")
            << RectFill << 0.75 << false << QPointF(100, 40) << QSizeF(100, 40);
        QTest::newRow("filled rectangle with Control")
            << RectFill << 0.75 << true << QPointF(100, 40) << QSizeF(100, 100);
        QTest::newRow("ellipse selection keeps the ratio")
            << EllipseSelect << 0.75 << false << QPointF(100, 40) << QSizeF(100, 75);
        QTest::newRow("ellipse selection with Control")
            << EllipseSelect << -1.0 << true << QPointF(40, 100) << QSizeF(100, 100);
        QTest::newRow("filled ellipse ignores the ratio")
            << EllipseFill << 0.75 << false << QPointF(100, 40) << QSizeF(100, 40);
        QTest::newRow("rounded to whole units")
            << EllipseFill << -1.0 << false << QPointF(20.5, 30.49) << QSizeF(21, 30);
        QTest::newRow("left of the press")
            << RectSelect << -1.0 << false << QPointF(-1, 70) << QSizeF(0.001, 0.001);
        // The minimum size comes before the Control rule: with a negative height the result is not
        // a square of side 70.
        QTest::newRow("above the press")
            << RectFill << -1.0 << true << QPointF(70, -5) << QSizeF(0.001, 0.001);
        // A width of 0.9 would round to 1, so the limit of one unit has to be tested before
        // rounding. It comes before the ratio too.
        QTest::newRow("under one unit")
            << RectSelect << 0.75 << false << QPointF(0.9, 50) << QSizeF(0.001, 0.001);
    }
    void drawnSize()
    {
        QFETCH(Kind, kind);
        QFETCH(double, ratio);
        QFETCH(bool, control);
        QFETCH(QPointF, offset);
        QFETCH(QSizeF, size);
        SceneMouse m;
        int draw_mode = 0;
        bool new_edit = false;
        Shape s(kind, &draw_mode, &new_edit, &ratio);
        draw_mode = s.mode;
        m.scene.addItem(s.item);
        s.item->setPos(50, 50);
        const Qt::KeyboardModifiers mods = control ? Qt::ControlModifier : Qt::NoModifier;
        // The offset is added to the press point, so the expected size does not depend on where
        // the item stands.
        m.drag(QPointF(50, 50), QPointF(50, 50) + offset, mods);
        QCOMPARE(s.rect(), QRectF(QPointF(0, 0), size));
    }

    void movingASelectionSetsNewEdit_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("rectangle selection") << RectSelect;
        QTest::newRow("ellipse selection") << EllipseSelect;
    }
    void movingASelectionSetsNewEdit()
    {
        QFETCH(Kind, kind);
        SceneMouse m;
        int draw_mode = 0;
        bool new_edit = false;
        double ratio = -1;
        Shape s(kind, &draw_mode, &new_edit, &ratio);
        draw_mode = s.mode;
        m.scene.addItem(s.item);
        m.drag(QPointF(0, 0), QPointF(100, 80));
        // With no tool active the same mouse actions move the finished selection. The flag is
        // cleared so that a later true value comes from the move and not from the drawing.
        draw_mode = NoDrawMode;
        new_edit = false;
        QSignalSpy geometry(s.object, SIGNAL(geometryChanged(QGraphicsItem *)));
        m.hover(QPointF(50, 40));
        QCOMPARE(int(s.item->cursor().shape()), int(Qt::SizeAllCursor));
        m.press(QPointF(50, 40));
        m.move(QPointF(60, 40));
        m.move(QPointF(70, 45));
        m.release(QPointF(70, 45));
        // The pointer went from (50, 40) to (70, 45), so the item moves by (20, 5). The two
        // signals belong to the two move steps; press and release add none.
        QCOMPARE(s.item->pos(), QPointF(20, 5));
        QVERIFY(new_edit);
        QCOMPARE(geometry.count(), 2);
        // Deselecting sets it too.
        new_edit = false;
        // A click on an empty spot makes the scene clear its selection. The frame itself remains,
        // with its handles hidden.
        m.click(QPointF(300, 300));
        QVERIFY(!s.item->isSelected());
        QVERIFY(new_edit);
        for (HandleItem *h : s.frame()->handleItems())
            QVERIFY(!h->isVisible());
    }

    void newFrameReplacesTheOld()
    {
        SceneMouse m;
        int draw_mode = RectSelectMode;
        bool new_edit = false;
        auto *item = new RectSelectItem(&draw_mode, &new_edit, nullptr, nullptr);
        m.scene.addItem(item);
        m.drag(QPointF(0, 0), QPointF(100, 80));
        draw_mode = NoDrawMode;
        // Scaling an item replaces its frame.
        item->setRect(0, 0, 50, 40);
        // The frame does not follow setRect() here by itself; it is made anew from the current
        // rectangle. An old frame left among the children would make the count 2.
        item->makeResizingItem();
        int frames = 0;
        for (QGraphicsItem *child : item->childItems())
            frames += child->type() == ResizingItem::Type;
        QCOMPARE(frames, 1);
        QCOMPARE(item->resizing_item->boundingRect(), QRectF(0, 0, 50, 40));
        QSignalSpy geometry(item, &RectBaseItem::geometryChanged);
        // Pulls the new frame's bottom right corner by 20 both ways, which turns 50 x 40 into 70 x
        // 60. This shows that the replacement frame is connected to the item and not merely
        // present.
        m.drag(QPointF(50, 40), QPointF(70, 60));
        QCOMPARE(item->rect(), QRectF(0, 0, 70, 60));
        QCOMPARE(geometry.count(), 1);
    }

    void otherModesMoveTheItem()
    {
        SceneMouse m;
        int draw_mode = RectBorderDrawMode;
        auto *item = new RectFillItem(&draw_mode, nullptr, nullptr, 0);
        m.scene.addItem(item);
        m.drag(QPointF(0, 0), QPointF(60, 60));
        QCOMPARE(item->rect(), QRectF(0, 0, 60, 60));
        // The ellipse tool is active now: pressing the rectangle moves it instead of reshaping it.
        draw_mode = EllipseBorderDrawMode;
        m.drag(QPointF(30, 30), QPointF(40, 50));
        QCOMPARE(item->rect(), QRectF(0, 0, 60, 60));
        // The drag offset (10, 20) appears in the position alone, as the rectangle is held in item
        // coordinates.
        QCOMPARE(item->pos(), QPointF(10, 20));
    }

    void cropGrid_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QList<int>>("vertical");
        QTest::addColumn<QList<int>>("horizontal");
        // Both directions share one step, an eighth of the longer side: 200 / 8 = 25. Along that
        // side the lines end at 150, without one at 175, while the shorter side runs up to 75.
        QTest::newRow("200 x 100") << QRectF(0, 0, 200, 100) << QList<int>{25, 50, 75, 100, 125, 150}
                                   << QList<int>{25, 50, 75};
        QTest::newRow("100 x 200") << QRectF(0, 0, 100, 200) << QList<int>{25, 50, 75}
                                   << QList<int>{25, 50, 75, 100, 125, 150};
        QTest::newRow("square stops short both ways")
            << QRectF(0, 0, 80, 80) << QList<int>{10, 20, 30, 40, 50, 60}
            << QList<int>{10, 20, 30, 40, 50, 60};
        // The start is cut to whole units before stepping: 10.5 becomes 10 and the first line is
        // at 35; 20.5 becomes 20 and the first is at 45. This frame expects one more line each way
        // than the same size at the origin.
        QTest::newRow("offset frame")
            << QRectF(10.5, 20.5, 200, 100) << QList<int>{35, 60, 85, 110, 135, 160, 185}
            << QList<int>{45, 70, 95, 120};
        QTest::newRow("longer side 8")
            << QRectF(0, 0, 8, 4) << QList<int>{1, 2, 3, 4, 5, 6} << QList<int>{1, 2, 3};
        // An eighth of 7 is less than one whole unit, which leaves no usable step, so no lines are
        // expected.
        QTest::newRow("longer side under 8") << QRectF(0, 0, 7, 5) << QList<int>{} << QList<int>{};
        QTest::newRow("empty") << QRectF(0, 0, 0, 0) << QList<int>{} << QList<int>{};
        QTest::newRow("inside out") << QRectF(0, 0, -80, -80) << QList<int>{} << QList<int>{};
    }
    void cropGrid()
    {
        QFETCH(QRectF, rect);
        QFETCH(QList<int>, vertical);
        QFETCH(QList<int>, horizontal);
        const itemgeometry::CropGrid grid = itemgeometry::cropGridLines(rect);
        QList<int> xs;
        for (const QLineF &l : grid.vertical) {
            QCOMPARE(l.x1(), l.x2());
            // Line ends are cut to whole units as well: for the offset frame the vertical lines
            // run from 20 to 120, not from 20.5 to 120.5.
            QCOMPARE(l.y1(), qreal(int(rect.top())));
            QCOMPARE(l.y2(), qreal(int(rect.bottom())));
            xs << int(l.x1());
        }
        QList<int> ys;
        for (const QLineF &l : grid.horizontal) {
            QCOMPARE(l.y1(), l.y2());
            QCOMPARE(l.x1(), qreal(int(rect.left())));
            QCOMPARE(l.x2(), qreal(int(rect.right())));
            ys << int(l.y1());
        }
        QCOMPARE(xs, vertical);
        QCOMPARE(ys, horizontal);
    }

    void cropFramePaintsItsGrid_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<bool>("selected");
        QTest::newRow("selected") << QRectF(0, 0, 200, 100) << true;
        QTest::newRow("not selected") << QRectF(0, 0, 200, 100) << false;
        QTest::newRow("selected, tiny") << QRectF(0, 0, 5, 3) << true;
    }
    void cropFramePaintsItsGrid()
    {
        QFETCH(QRectF, rect);
        QFETCH(bool, selected);
        int draw_mode = 0;
        QGraphicsScene scene;
        auto *crop = new RectCropItem(rect, &draw_mode, nullptr);
        scene.addItem(crop);
        crop->setPos(50, 50);
        crop->setSelected(selected);
        QImage image(300, 200, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            // The block ends the painter before the pixels are read. Source and target rectangles
            // are equal, so one scene unit is one image pixel.
            QPainter painter(&image);
            scene.render(&painter, QRectF(0, 0, 300, 200), QRectF(0, 0, 300, 200));
        }
        auto ink = [&](int x0, int y0, int x1, int y1) {
            int n = 0;
            for (int x = x0; x <= x1; ++x)
                for (int y = y0; y <= y1; ++y)
                    n += image.pixel(x, y) != qRgb(255, 255, 255);
            return n;
        };
        // Between the horizontal lines at 25 and 50 from the top.
        auto inkInColumns = [&](int x) { return ink(x - 1, 50 + 28, x + 1, 50 + 47); };
        // The outline is drawn in every case.
        const int mid = 50 + int(rect.width() / 2);
        QVERIFY(ink(mid - 1, 49, mid + 1, 51) > 0);
        // For the 5 x 3 frame there is no grid to look for, only the outline checked above.
        if (rect.width() < 8)
            return;
        const itemgeometry::CropGrid grid = itemgeometry::cropGridLines(rect);
        // Grid lines are in item coordinates, hence the 50 of the item's position. Each one must
        // show when the frame is selected and be absent otherwise.
        for (const QLineF &l : grid.vertical)
            QCOMPARE(inkInColumns(50 + int(l.x1())) > 0, selected);
        // The place of the line at 175 that the grid leaves out stays blank, selected or not.
        QCOMPARE(inkInColumns(50 + 175), 0);
    }

    void cropFrameResizes_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QRectF>("expected");
        // The corner moves from (200, 100) to (300, 0). Width 300 at the original 2:1 shape gives
        // height 150, although the pointer is at y 0.
        QTest::newRow("corner keeps the shape")
            << QRectF(0, 0, 200, 100) << QPointF(300, 0) << QRectF(0, 0, 300, 150);
        // A side of 0 gives no proportion to keep, so the corner simply follows the pointer.
        QTest::newRow("width 0 resizes freely")
            << QRectF(0, 0, 0, 100) << QPointF(50, 80) << QRectF(0, 0, 50, 80);
        QTest::newRow("empty resizes freely")
            << QRectF(0, 0, 0, 0) << QPointF(50, 80) << QRectF(0, 0, 50, 80);
    }
    void cropFrameResizes()
    {
        QFETCH(QRectF, rect);
        QFETCH(QPointF, to);
        QFETCH(QRectF, expected);
        SceneMouse m;
        int draw_mode = 0;
        auto *crop = new RectCropItem(rect, &draw_mode, nullptr);
        m.scene.addItem(crop);
        QCOMPARE(crop->crop_rect, rect);
        QVERIFY(!(crop->flags() & QGraphicsItem::ItemIsMovable));
        QSignalSpy geometry(crop, &RectCropItem::geometryChanged);
        crop->setSelected(true);
        // Selecting the frame is not a change of geometry, so the signals counted after the drag
        // come from resizing.
        QCOMPARE(geometry.count(), 0);
        m.drag(rect.bottomRight(), to);
        QCOMPARE(crop->rect(), expected);
        QVERIFY(geometry.count() >= 1);
        QVERIFY(crop->isSelected());
        // Moves the pointer off the frame first, so that hovering has no part in whether the
        // handles are hidden.
        m.hover(QPointF(500, 500));
        crop->setSelected(false);
        for (HandleItem *h : crop->resizing_item->handleItems())
            QVERIFY(!h->isVisible());
    }

    void cropFrameDoesNotMove()
    {
        SceneMouse m;
        int draw_mode = 0;
        auto *crop = new RectCropItem(QRectF(0, 0, 200, 100), &draw_mode, nullptr);
        m.scene.addItem(crop);
        QSignalSpy geometry(crop, &RectCropItem::geometryChanged);
        // Starts in the middle of the frame, away from the corners: the press selects the frame,
        // but the drag neither moves it nor reports a change.
        m.drag(QPointF(100, 50), QPointF(150, 80));
        QCOMPARE(crop->pos(), QPointF(0, 0));
        QVERIFY(crop->isSelected());
        QCOMPARE(geometry.count(), 0);
    }
};

VEMLARIX_TEST_MAIN(TestShapeItems)
#include "tst_shapeitems.moc"
