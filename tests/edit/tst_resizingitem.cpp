/*
 * Drives resize frames with simulated mouse input and checks the geometry that results. A
 * ResizingItem carries eight handles around a target; dragging a handle changes the frame, which
 * then fits the target inside it by half the pen width and emits resized. The draw mode, pen width
 * and ratio are passed in as pointers, so tests change the variables after building the frame and
 * expect the next action to follow. Later tests cover selection of the framed item and pasted
 * pictures, which rescale their pixmap as their frame changes.
 */
#include "testsupport.h"

#include "edit/itemgeometry.h"
#include "edit/mypixmapitem.h"
#include "edit/rectitems.h"
#include "scenefixture.h"
#include "widgets/handleitem.h"
#include "widgets/resizingitem.h"

#include <QGraphicsEllipseItem>
#include <QSignalSpy>

#include <cmath>
#include <limits>
#include <memory>

// A plain rectangle item with a frame, as the viewer's cut rectangle and the tilt frame have.
struct FramedRect
{
    // The frame gets the addresses of this object's draw_mode and pen_width, and of the caller's
    // ratio. All of them must stay in place while the frame is in use, so do not copy or move a
    // FramedRect. The item is added to the scene, which then owns it.
    explicit FramedRect(SceneMouse &m, const QRectF &r, double *ratio = nullptr)
    {
        item = new QGraphicsRectItem(r);
        item->setPen(QPen(Qt::black, 0));
        m.scene.addItem(item);
        frame = new ResizingItem(&draw_mode, &pen_width, item, ratio);
    }
    // Searches by position value, not by list index. A position without a handle gives null, which
    // the tests do not check for.
    HandleItem *handle(int position) const
    {
        for (HandleItem *h : frame->handleItems())
            if (h->handlePosition() == position)
                return h;
        return nullptr;
    }

    int draw_mode = 0;
    float pen_width = 0;
    QGraphicsRectItem *item;
    ResizingItem *frame;
};

// Items stay at scene position (0, 0) until a test moves them, so scene and item coordinates agree
// and a drag target can be read directly as the new edge or corner.
class TestResizingItem : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy can store a signal's arguments only if their types are known to the meta-object
    // system.
    void initTestCase() { qRegisterMetaType<QGraphicsItem *>(); }

    // The type numbers lie above QGraphicsItem::UserType (65536), the range Qt leaves to custom
    // items. The handle order is fixed as well: handleClickKeepsTheFramedItemSelected picks the
    // bottom-right handle by index 7.
    void typeValues()
    {
        SceneMouse m;
        FramedRect f(m, QRectF(0, 0, 100, 75));
        QCOMPARE(f.frame->type(), 65588);
        QCOMPARE(f.handle(HandleLeft)->type(), 65587);
        QCOMPARE(f.frame->handleItems().size(), 8);
        const QList<int> order = {HandleLeft,    HandleRight,    HandleTop,        HandleBottom,
                                  HandleTopLeft, HandleTopRight, HandleBottomLeft, HandleBottomRight};
        for (int i = 0; i < 8; ++i)
            QCOMPARE(f.frame->handleItems().at(i)->handlePosition(), order.at(i));
    }

    // The rectangle starts at (10, 20) and not at the origin, so mixing up a width with a right
    // edge shows: right is 10 + 100 = 110, and the vertical middle is 20 + 75 / 2 = 57.5.
    void handlesSitOnTheFrame_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("left") << int(HandleLeft) << QPointF(10, 57.5);
        QTest::newRow("right") << int(HandleRight) << QPointF(110, 57.5);
        QTest::newRow("top") << int(HandleTop) << QPointF(60, 20);
        QTest::newRow("bottom") << int(HandleBottom) << QPointF(60, 95);
        QTest::newRow("top-left") << int(HandleTopLeft) << QPointF(10, 20);
        QTest::newRow("top-right") << int(HandleTopRight) << QPointF(110, 20);
        QTest::newRow("bottom-left") << int(HandleBottomLeft) << QPointF(10, 95);
        QTest::newRow("bottom-right") << int(HandleBottomRight) << QPointF(110, 95);
    }
    void handlesSitOnTheFrame()
    {
        QFETCH(int, position);
        QFETCH(QPointF, expected);
        SceneMouse m;
        FramedRect f(m, QRectF(10, 20, 100, 75));
        QCOMPARE(f.frame->boundingRect(), QRectF(10, 20, 100, 75));
        QCOMPARE(f.handle(position)->pos(), expected);
        // A handle's rectangle is centred on its own position, so resizing the handle does not
        // shift it off the frame.
        QCOMPARE(f.handle(position)->rect(), QRectF(-4, -4, 8, 8));
        QVERIFY(f.handle(position)->isVisible());
    }

    // The ratio is height divided by width and applies to corners only. With a ratio, the bottom
    // corners take the width from the mouse and derive the height, while the top corners take the
    // height and derive the width. The corner opposite the dragged one stays fixed.
    void dragHandle_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<bool>("has_ratio");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QRectF>("expected");
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // An edge dragged past its opposite stops there with size 0. The rectangle never flips to
        // a negative width.
        QTest::newRow("left stops at the right edge")
            << int(HandleLeft) << QPointF(150, 37.5) << false << 0.0 << QRectF(100, 0, 0, 75);
        QTest::newRow("top never moves sideways")
            << int(HandleTop) << QPointF(80, 20) << false << 0.0 << QRectF(0, 20, 100, 55);
        QTest::newRow("bottom stops at the top edge")
            << int(HandleBottom) << QPointF(50, -30) << false << 0.0 << QRectF(0, 0, 100, 0);
        QTest::newRow("right edge ignores the ratio")
            << int(HandleRight) << QPointF(200, 37.5) << true << 0.75 << QRectF(0, 0, 200, 75);
        // The mouse asks for 200 x 500. The width wins, and the height becomes 200 * 0.75 = 150.
        QTest::newRow("bottom-right keeps the ratio")
            << int(HandleBottomRight) << QPointF(200, 500) << true << 0.75 << QRectF(0, 0, 200, 150);
        // The mouse height is 75 + 25 = 100, so the width is 100 / 0.75, about 133.3. The left
        // edge lands at about -33.3 and not at the mouse's -20, because the right edge stays at
        // 100.
        QTest::newRow("top-left keeps the ratio and the right edge")
            << int(HandleTopLeft) << QPointF(-20, -25) << true << 0.75
            << QRectF(100 - 100 / 0.75, -25, 100 / 0.75, 100);
        QTest::newRow("top-right keeps the ratio and the left edge")
            << int(HandleTopRight) << QPointF(300, -75) << true << 0.75 << QRectF(0, -75, 150 / 0.75, 150);
        QTest::newRow("bottom-left keeps the ratio and the top edge")
            << int(HandleBottomLeft) << QPointF(-100, 10) << true << 0.75 << QRectF(-100, 0, 200, 150);
        QTest::newRow("null ratio is free")
            << int(HandleBottomRight) << QPointF(200, 500) << false << 0.0 << QRectF(0, 0, 200, 500);
        // A ratio that is zero, negative, infinite or NaN counts as no ratio. NaN needs care,
        // since every ordered comparison with it is false and a plain "ratio <= 0" test would let
        // it through.
        QTest::newRow("ratio 0 is free")
            << int(HandleBottomRight) << QPointF(200, 500) << true << 0.0 << QRectF(0, 0, 200, 500);
        QTest::newRow("ratio -1 is free")
            << int(HandleTopLeft) << QPointF(-20, -25) << true << -1.0 << QRectF(-20, -25, 120, 100);
        QTest::newRow("infinite ratio is free")
            << int(HandleBottomRight) << QPointF(200, 500) << true << inf << QRectF(0, 0, 200, 500);
        QTest::newRow("NaN ratio is free")
            << int(HandleTopLeft) << QPointF(-20, -25) << true << nan << QRectF(-20, -25, 120, 100);
    }
    void dragHandle()
    {
        QFETCH(int, position);
        QFETCH(QPointF, to);
        QFETCH(bool, has_ratio);
        QFETCH(double, ratio);
        QFETCH(QRectF, expected);
        SceneMouse m;
        FramedRect f(m, QRectF(0, 0, 100, 75), has_ratio ? &ratio : nullptr);
        QSignalSpy resized(f.frame, &ResizingItem::resized);
        m.drag(f.handle(position)->scenePos(), to);
        QCOMPARE(f.frame->boundingRect(), expected);
        QCOMPARE(f.item->rect(), expected);
        // The number of signals depends on how many mouse moves a drag delivers, so only a minimum
        // is checked.
        QVERIFY(resized.count() >= 1);
        QVERIFY(std::isfinite(f.item->rect().width()) && std::isfinite(f.item->rect().height()));
        // The handles follow the frame.
        QCOMPARE(f.handle(HandleBottomRight)->pos(), expected.bottomRight());
        QCOMPARE(f.handle(HandleLeft)->pos(), QPointF(expected.left(), expected.center().y()));
    }

    void ratioIsReadOnEveryDrag()
    {
        SceneMouse m;
        double ratio = 0.5;
        FramedRect f(m, QRectF(0, 0, 100, 50), &ratio);
        // Changed after the frame was built. The old ratio would give a height of 75, while the
        // new one gives 150.
        ratio = 1.0;
        m.drag(QPointF(100, 50), QPointF(150, 60));
        QCOMPARE(f.frame->boundingRect(), QRectF(0, 0, 150, 150));
    }

    void innerRectangleIsInsetByHalfThePen_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("rectangle, float pen") << 0;
        QTest::newRow("ellipse, float pen") << 1;
        QTest::newRow("rectangle, int pen") << 2;
    }
    // The frame marks the outer edge of the painted outline. A pen is drawn centred on the shape's
    // edge, so the shape itself has to be smaller by half the pen width on each side.
    void innerRectangleIsInsetByHalfThePen()
    {
        QFETCH(int, kind);
        SceneMouse m;
        int draw_mode = 0;
        float float_pen = 0;
        int int_pen = 0;
        QAbstractGraphicsShapeItem *item;
        ResizingItem *frame;
        if (kind == 1) {
            auto *e = new QGraphicsEllipseItem(0, 0, 100, 50);
            e->setPen(QPen(Qt::black, 0));
            m.scene.addItem(e);
            frame = new ResizingItem(&draw_mode, &float_pen, e, nullptr);
            item = e;
        } else {
            auto *r = new QGraphicsRectItem(0, 0, 100, 50);
            r->setPen(QPen(Qt::black, 0));
            m.scene.addItem(r);
            frame = kind == 0 ? new ResizingItem(&draw_mode, &float_pen, r, nullptr)
                              : new ResizingItem(&draw_mode, &int_pen, r, nullptr);
            item = r;
        }
        // The shared base class has no rect(), so the concrete type has to be found first.
        auto innerRect = [&] {
            if (auto *e = dynamic_cast<QGraphicsEllipseItem *>(item))
                return e->rect();
            return static_cast<QGraphicsRectItem *>(item)->rect();
        };
        // The edit window changes the pen and then asks the frame to apply itself.
        float_pen = 4;
        int_pen = 4;
        item->setPen(QPen(Qt::black, 4));
        // The spy is created after the pen change, so its single signal comes from updateTarget
        // alone.
        QSignalSpy resized(frame, &ResizingItem::resized);
        frame->updateTarget();
        QCOMPARE(resized.count(), 1);
        // Half of pen width 4 comes off each side: 100 - 4 = 96 and 50 - 4 = 46, starting at (2,
        // 2).
        QCOMPARE(innerRect(), QRectF(2, 2, 96, 46));
        // The item's bounding rectangle adds the half pen back, which brings it to the frame
        // again.
        QCOMPARE(item->boundingRect(), frame->boundingRect());

        // A drag applies the same inset: a frame 150 wide leaves 146 for the shape.
        m.drag(QPointF(100, 25), QPointF(150, 25));
        QCOMPARE(frame->boundingRect(), QRectF(0, 0, 150, 50));
        QCOMPARE(innerRect(), QRectF(2, 2, 146, 46));
    }

    // A null target is allowed. The frame is then empty, and moving a corner emits nothing, though
    // the handles still exist. It lives on the stack because no scene or parent item owns it here.
    void frameWithoutTarget()
    {
        int draw_mode = 0;
        float pen = 0;
        ResizingItem frame(&draw_mode, &pen, nullptr, nullptr);
        QCOMPARE(frame.boundingRect(), QRectF(0, 0, 0, 0));
        QSignalSpy resized(&frame, &ResizingItem::resized);
        frame.setBottomRight(QPointF(50, 50));
        QCOMPARE(resized.count(), 0);
        QCOMPARE(frame.handleItems().size(), 8);
    }

    // s is half the side of a handle. The rows fit 400 / zoom, rounded down and never below 2,
    // which keeps handles about the same size on screen: 33 gives 12, 150 gives 2, and 400 would
    // give 1 but is held at 2.
    void zoomResizesHandles_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("s");
        QTest::newRow("100") << 100.0 << 4;
        QTest::newRow("50") << 50.0 << 8;
        QTest::newRow("33") << 33.0 << 12;
        QTest::newRow("150") << 150.0 << 2;
        QTest::newRow("300") << 300.0 << 2;
        QTest::newRow("400") << 400.0 << 2;
        QTest::newRow("25") << 25.0 << 16;
        // Unusable zoom values are treated as the minimum zoom, infinity included. The expected
        // size is computed, so these rows follow a change of kMinZoom.
        const int smallest = itemgeometry::handleHalfSize(itemgeometry::kMinZoom);
        QTest::newRow("0") << 0.0 << smallest;
        QTest::newRow("negative") << -50.0 << smallest;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << smallest;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << smallest;
    }
    void zoomResizesHandles()
    {
        QFETCH(double, zoom);
        QFETCH(int, s);
        SceneMouse m;
        FramedRect f(m, QRectF(0, 0, 100, 75));
        f.frame->zoomResizeHandles(zoom);
        // Guards the computed rows, whose expected value is not written out in the table.
        QVERIFY(s >= 2);
        for (HandleItem *h : f.frame->handleItems())
            QCOMPARE(h->rect(), QRectF(-s, -s, 2 * s, 2 * s));
    }

    void hoverCursor_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("cursor");
        QTest::newRow("left") << int(HandleLeft) << int(Qt::SizeHorCursor);
        QTest::newRow("right") << int(HandleRight) << int(Qt::SizeHorCursor);
        QTest::newRow("top") << int(HandleTop) << int(Qt::SizeVerCursor);
        QTest::newRow("bottom") << int(HandleBottom) << int(Qt::SizeVerCursor);
        QTest::newRow("top-left") << int(HandleTopLeft) << int(Qt::SizeFDiagCursor);
        QTest::newRow("top-right") << int(HandleTopRight) << int(Qt::SizeBDiagCursor);
        QTest::newRow("bottom-left") << int(HandleBottomLeft) << int(Qt::SizeBDiagCursor);
        QTest::newRow("bottom-right") << int(HandleBottomRight) << int(Qt::SizeFDiagCursor);
    }
    void hoverCursor()
    {
        QFETCH(int, position);
        QFETCH(int, cursor);
        SceneMouse m;
        FramedRect f(m, QRectF(0, 0, 100, 75));
        HandleItem *h = f.handle(position);
        // The pointer starts well away from the frame, so that reaching the handle counts as
        // entering it.
        m.hover(QPointF(300, 300));
        m.hover(h->scenePos());
        QVERIFY(h->hasCursor());
        QCOMPARE(int(h->cursor().shape()), cursor);
        m.hover(QPointF(300, 300));
        QVERIFY(!h->hasCursor());

        // A drawing tool keeps its cursor on hover, but a press still shows the resize cursor
        // and the handle can be dragged.
        f.draw_mode = 1;
        m.hover(h->scenePos());
        QVERIFY(!h->hasCursor());
        m.press(h->scenePos());
        QVERIFY(h->hasCursor());
        QCOMPARE(int(h->cursor().shape()), cursor);
        // The move goes along both axes because an edge handle reacts to only one of them. This
        // way each of the eight handles changes the frame.
        m.move(h->scenePos() + QPointF(-10, -10));
        m.release(h->scenePos());
        QVERIFY(f.frame->boundingRect() != QRectF(0, 0, 100, 75));
    }

    // Pressing a selectable item in a scene normally selects it and deselects the others. A handle
    // must not take the selection from the item it belongs to, or the handles would vanish in the
    // middle of a drag.
    void handleClickKeepsTheFramedItemSelected()
    {
        SceneMouse m;
        int draw_mode = 0;
        bool new_edit = false;
        auto *item = new RectSelectItem(&draw_mode, &new_edit, nullptr, nullptr);
        m.scene.addItem(item);
        item->setRect(0, 0, 100, 75);
        item->makeResizingItem();
        // Selected before the spy exists, so any signal counted later comes from the handle.
        item->setSelected(true);
        QSignalSpy selected(item, &RectBaseItem::selectedChange);
        // Index 7 is the bottom-right handle, in the order checked by typeValues.
        HandleItem *h = item->resizing_item->handleItems().at(7);

        m.click(h->scenePos());
        QVERIFY(item->isSelected());
        QVERIFY(!h->isSelected());
        // No signal at all is expected, so the item must not report being deselected and selected
        // again either.
        QCOMPARE(selected.count(), 0);
        for (HandleItem *each : item->resizing_item->handleItems())
            QVERIFY(each->isVisible());

        // After a drag too: the framed item is selected again and the handles stay.
        m.drag(h->scenePos(), QPointF(150, 120));
        QCOMPARE(item->rect(), QRectF(0, 0, 150, 120));
        QVERIFY(item->isSelected());
        QVERIFY(!h->isSelected());
        QCOMPARE(m.scene.selectedItems(), QList<QGraphicsItem *>{item});
        for (HandleItem *each : item->resizing_item->handleItems())
            QVERIFY(each->isVisible());
        QCOMPARE(selected.count(), 0);
    }

    void handlesFollowTheSelection()
    {
        SceneMouse m;
        int draw_mode = 0;
        auto *item = new RectFillItem(&draw_mode, nullptr, nullptr, 0);
        m.scene.addItem(item);
        item->setRect(0, 0, 100, 75);
        item->makeResizingItem();
        QSignalSpy selected(item, &RectBaseItem::selectedChange);
        // This point is inside the rectangle and clear of every handle, so the click reaches the
        // item itself.
        m.click(QPointF(50, 40));
        QVERIFY(item->isSelected());
        QCOMPARE(selected.count(), 1);
        m.click(QPointF(300, 300));
        QVERIFY(!item->isSelected());
        for (HandleItem *each : item->resizing_item->handleItems())
            QVERIFY(!each->isVisible());
        m.click(QPointF(50, 40));
        // Selecting, deselecting and selecting again gives two signals, so losing the selection
        // does not emit one.
        QCOMPARE(selected.count(), 2);
        for (HandleItem *each : item->resizing_item->handleItems())
            QVERIFY(each->isVisible());
    }

    // Corners keep the picture's proportions and edges stretch it. The mouse at (200, 300) on the
    // bottom-right corner gives 200 x 150, while the right edge at x = 200 leaves the height at
    // 300.
    void pastedPictureResize_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QSize>("size");
        QTest::newRow("corner keeps proportions")
            << int(HandleBottomRight) << QPointF(200, 300) << QSize(200, 150);
        QTest::newRow("edge stretches") << int(HandleRight) << QPointF(200, 150) << QSize(200, 300);
        QTest::newRow("top-left corner") << int(HandleTopLeft) << QPointF(200, 150) << QSize(200, 150);
    }
    void pastedPictureResize()
    {
        QFETCH(int, position);
        QFETCH(QPointF, to);
        QFETCH(QSize, size);
        SceneMouse m;
        const QPixmap source = QPixmap::fromImage(testsupport::makePicture(QSize(400, 300)));
        auto *item = new MyPixmapItem(source, nullptr);
        m.scene.addItem(item);
        QCOMPARE(item->type(), 65736);
        // Height divided by width, 300 / 400, the same direction as the ratio given to a
        // ResizingItem.
        QCOMPARE(item->aspect_ratio, 0.75);
        QCOMPARE(item->resizing_item->boundingRect(), QRectF(0, 0, 400, 300));
        QSignalSpy geometry(item, &MyPixmapItem::geometryChanged);
        HandleItem *h = nullptr;
        for (HandleItem *each : item->resizing_item->handleItems())
            if (each->handlePosition() == position)
                h = each;
        m.drag(h->scenePos(), to);
        QCOMPARE(item->pixmap().size(), size);
        QCOMPARE(item->picture_rect.size(), QSizeF(size));
        // Resizing from the top-left moves the pixmap's offset and leaves pos() at the origin.
        // Code that places the picture therefore needs both values.
        QCOMPARE(item->offset(), item->picture_rect.topLeft());
        QCOMPARE(item->pos(), QPointF(0, 0));
        QVERIFY(geometry.count() >= 1);
        // The source keeps its full size, because later resizes scale from it.
        QCOMPARE(item->source_pixmap.size(), QSize(400, 300));
    }

    // Shrinking and enlarging again must not lose detail, so each resize has to scale the source
    // and not the pixmap currently shown.
    void pastedPictureRescalesFromTheSource()
    {
        SceneMouse m;
        const QPixmap source = QPixmap::fromImage(testsupport::makePicture(QSize(400, 300)));
        auto *item = new MyPixmapItem(source, nullptr);
        m.scene.addItem(item);
        // The width of 10 gives a height of 10 * 0.75 = 7.5, which the pixmap rounds to 8. The
        // frame keeps the fraction, so the next drag starts at 7.5.
        m.drag(QPointF(400, 300), QPointF(10, 8));
        QCOMPARE(item->pixmap().size(), QSize(10, 8));
        const QImage small = item->pixmap().toImage();
        m.drag(QPointF(10, 7.5), QPointF(400, 300));
        QCOMPARE(item->pixmap().size(), QSize(400, 300));
        const QImage back = item->pixmap().toImage();
        QCOMPARE(back, source.scaled(400, 300, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).toImage());
        // Shows that the check above means something: enlarging the 10 x 8 pixmap would give a
        // different picture.
        QVERIFY(back != small.scaled(400, 300, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }

    // Moving changes pos() and resizing changes the offset and size. geometryChanged reports only
    // the second, so a listener does not learn of a move from it.
    void pastedPictureMoveSendsNoGeometry()
    {
        SceneMouse m;
        auto *item = new MyPixmapItem(QPixmap::fromImage(testsupport::makePicture(QSize(40, 30))), nullptr);
        m.scene.addItem(item);
        QSignalSpy geometry(item, &MyPixmapItem::geometryChanged);
        m.hover(QPointF(20, 15));
        QCOMPARE(int(item->cursor().shape()), int(Qt::SizeAllCursor));
        // The drag starts at the picture's centre, away from the handles, and shifts it by (70 -
        // 20, 45 - 15) = (50, 30).
        m.drag(QPointF(20, 15), QPointF(70, 45));
        QCOMPARE(item->pos(), QPointF(50, 30));
        QCOMPARE(geometry.count(), 0);
    }
};

VEMLARIX_TEST_MAIN(TestResizingItem)
#include "tst_resizingitem.moc"
