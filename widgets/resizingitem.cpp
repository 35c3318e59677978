/*
 * Keeps a rectangle, `brect`, in step with eight handles and with the item it frames. A handle's
 * drag calls one of the setters, which changes brect, applies the fixed ratio at corners and ends
 * in updateTarget. That moves the handles to the new outline, gives a rectangle or ellipse its
 * inset geometry and emits resized(). brect is in the framed item's coordinates, because the frame
 * is that item's child and is not moved here.
 */
#include "widgets/resizingitem.h"

#include "edit/itemgeometry.h"
#include "widgets/handleitem.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>

// The two constructors differ in which pen width pointer they set; the other keeps its null
// initializer, and penWidth relies on that to tell them apart.
ResizingItem::ResizingItem(int *draw_mode_ptr, float *pen_width_ptr, QGraphicsItem *target,
                           double *rect_ratio_ptr)
    : QObject(nullptr), QGraphicsItem(target), draw_mode_ptr(draw_mode_ptr), pen_width_ptr(pen_width_ptr),
      rect_ratio_ptr(rect_ratio_ptr)
{
    init();
}

ResizingItem::ResizingItem(int *draw_mode_ptr, int *pen_width_ptr, QGraphicsItem *target,
                           double *rect_ratio_ptr)
    : QObject(nullptr), QGraphicsItem(target), draw_mode_ptr(draw_mode_ptr), int_pen_width_ptr(pen_width_ptr),
      rect_ratio_ptr(rect_ratio_ptr)
{
    init();
}

void ResizingItem::init()
{
    // Without a framed item the frame starts empty at the origin.
    brect = parentItem() ? parentItem()->boundingRect() : QRectF(0, 0, 0, 0);
    // This order is what handleItems() promises its callers. Each handle gets the frame as its
    // parent and is deleted with it.
    for (int position : {HandleLeft, HandleRight, HandleTop, HandleBottom, HandleTopLeft, HandleTopRight,
                         HandleBottomLeft, HandleBottomRight})
        handle_items.append(new HandleItem(draw_mode_ptr, position, this));
    placeHandles();
    setAcceptHoverEvents(true);
}

ResizingItem::~ResizingItem()
{
    // The handles die with the frame as child items; a handle's selection change while they go
    // must not find them in the list any more.
    handle_items.clear();
}

void ResizingItem::paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) {}

qreal ResizingItem::penWidth() const
{
    // Read through the pointer on each call, so a new pen width takes effect at the next
    // updateTarget without telling the frame.
    if (pen_width_ptr)
        return *pen_width_ptr;
    if (int_pen_width_ptr)
        return *int_pen_width_ptr;
    return 0;
}

bool ResizingItem::hasRatio() const
{
    return itemgeometry::isFixedRatio(rect_ratio_ptr);
}

void ResizingItem::zoomResizeHandles(double zoom)
{
    // The rectangle is centred on the handle's own origin, so placeHandles can set the position
    // straight to a point on the outline at any zoom.
    const int s = itemgeometry::handleHalfSize(zoom);
    for (HandleItem *handle : qAsConst(handle_items))
        handle->setRect(-s, -s, 2 * s, 2 * s);
}

void ResizingItem::hideHandles()
{
    for (HandleItem *handle : qAsConst(handle_items))
        handle->setVisible(false);
}

void ResizingItem::showHandles()
{
    for (HandleItem *handle : qAsConst(handle_items))
        handle->setVisible(true);
}

bool ResizingItem::isHandleUnderMouse() const
{
    for (HandleItem *handle : handle_items) {
        if (handle->isUnderMouse())
            return true;
    }
    return false;
}

bool ResizingItem::followSelection(ResizingItem *frame, bool selected)
{
    // Tested before the handles are touched: hiding them here would take away the one just
    // pressed.
    if (frame && frame->isHandleUnderMouse())
        return false;
    if (frame) {
        if (selected)
            frame->showHandles();
        else
            frame->hideHandles();
    }
    return selected;
}

void ResizingItem::placeHandles()
{
    const qreal x = brect.x();
    const qreal y = brect.y();
    const qreal w = brect.width();
    const qreal h = brect.height();
    for (HandleItem *handle : qAsConst(handle_items)) {
        QPointF p;
        switch (handle->handlePosition()) {
        case HandleLeft:
            p = QPointF(x, y + h * 0.5);
            break;
        case HandleRight:
            p = QPointF(x + w, y + h * 0.5);
            break;
        case HandleTop:
            p = QPointF(x + w * 0.5, y);
            break;
        case HandleBottom:
            p = QPointF(x + w * 0.5, y + h);
            break;
        case HandleTopLeft:
            p = QPointF(x, y);
            break;
        case HandleTopRight:
            p = QPointF(x + w, y);
            break;
        case HandleBottomLeft:
            p = QPointF(x, y + h);
            break;
        case HandleBottomRight:
            p = QPointF(x + w, y + h);
            break;
        }
        // Placing must not run the handle's own clamp and setter.
        handle->setFlag(ItemSendsGeometryChanges, false);
        handle->setPos(p);
        // Switched on again so that later drags are reported to the handle.
        handle->setFlag(ItemSendsGeometryChanges, true);
    }
}

void ResizingItem::updateTarget()
{
    // The outline is drawn half outside the item's rectangle, so the inset puts its outer edge on
    // brect. A frame of 100 by 50 at (0, 0) with a pen of 4 gives a rectangle of 96 by 46 at (2,
    // 2).
    const qreal hw = penWidth() * 0.5;
    const QRectF inner(brect.x() + hw, brect.y() + hw, brect.width() - 2 * hw, brect.height() - 2 * hw);
    // The items have type values of their own, so qgraphicsitem_cast would not find their bases.
    QGraphicsItem *target = parentItem();
    if (auto *rect_item = dynamic_cast<QGraphicsRectItem *>(target)) {
        placeHandles();
        rect_item->setRect(inner);
        emit resized();
    } else if (auto *ellipse_item = dynamic_cast<QGraphicsEllipseItem *>(target)) {
        ellipse_item->setRect(inner);
        placeHandles();
        emit resized();
    } else if (dynamic_cast<QGraphicsPixmapItem *>(target)) {
        // A pixmap has no rectangle to set, so the new size reaches it only through resized(). For
        // a target of another kind nothing is done and no signal is sent.
        placeHandles();
        emit resized();
    }
}

void ResizingItem::setLeft(qreal x)
{
    // Must come before brect changes, here and in the other setters: boundingRect() returns brect,
    // and the scene has to learn of the change while the old value still holds.
    prepareGeometryChange();
    // QRectF's edge setters leave the opposite edge where it is, so the width changes and the item
    // does not move.
    brect.setLeft(x);
    updateTarget();
}

void ResizingItem::setRight(qreal x)
{
    prepareGeometryChange();
    brect.setRight(x);
    updateTarget();
}

void ResizingItem::setTop(qreal y)
{
    prepareGeometryChange();
    brect.setTop(y);
    updateTarget();
}

void ResizingItem::setBottom(qreal y)
{
    prepareGeometryChange();
    brect.setBottom(y);
    updateTarget();
}

void ResizingItem::setTopLeft(const QPointF &p)
{
    prepareGeometryChange();
    brect.setTopLeft(p);
    // The ratio is height over width. The dragged height counts and the left edge follows, so the
    // bottom-right corner stays: right 200, height 50 and ratio 0.5 give a width of 100 and left
    // 100.
    if (hasRatio())
        brect.setLeft(brect.right() - brect.height() / *rect_ratio_ptr);
    updateTarget();
}

void ResizingItem::setTopRight(const QPointF &p)
{
    prepareGeometryChange();
    brect.setTopRight(p);
    // Height leads here too, but setWidth() moves the right edge and so keeps the bottom-left
    // corner in place.
    if (hasRatio())
        brect.setWidth(brect.height() / *rect_ratio_ptr);
    updateTarget();
}

void ResizingItem::setBottomLeft(const QPointF &p)
{
    prepareGeometryChange();
    brect.setBottomLeft(p);
    // At the bottom corners the width leads: 80 wide at ratio 0.5 becomes 40 high. setHeight()
    // moves the bottom edge, so the top-right corner stays.
    if (hasRatio())
        brect.setHeight(brect.width() * *rect_ratio_ptr);
    updateTarget();
}

void ResizingItem::setBottomRight(const QPointF &p)
{
    prepareGeometryChange();
    brect.setBottomRight(p);
    // As at the bottom left, with the top-left corner as the fixed point.
    if (hasRatio())
        brect.setHeight(brect.width() * *rect_ratio_ptr);
    updateTarget();
}
