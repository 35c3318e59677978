/*
 * Draws a selection rectangle with the mouse, then turns it into an ordinary movable item.
 * select_draw_mode picks the phase: while it is non-zero the mouse handlers size the rectangle
 * themselves, afterwards they pass events to the base class. The release that ends the drawing
 * builds the resizing frame, which shares the mode, frame data and ratio through pointers to this
 * object's members.
 */
#include "viewer/rectcutitem.h"

#include "widgets/drawmode.h"
#include "widgets/resizingitem.h"

#include <QBitmap>
#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPen>
#include <QPixmap>

QCursor zoomInCursor()
{
    const QPixmap pixmap(QStringLiteral(":/icons/zoomin.png"));
    return QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2);
}

RectCutItem::RectCutItem(double ratio, QGraphicsItem *parent)
    : QObject(nullptr), QGraphicsRectItem(parent), select_draw_mode(RectSelectMode), ratio(ratio)
{
    QPen pen;
    pen.setWidth(0); // one device pixel at every zoom
    setPen(pen);
    setBrush(Qt::NoBrush);
    setRect(0, 0, 0.001, 0.001);
    setFlags(ItemSendsGeometryChanges | ItemIsMovable | ItemIsSelectable);
    setAcceptHoverEvents(true);
}

// The frame is a child item and goes with the rectangle.
RectCutItem::~RectCutItem()
{
    resizingItem = nullptr;
}

void RectCutItem::rebuild_frame()
{
    delete resizingItem;
    resizingItem = new ResizingItem(&select_draw_mode, &frame_data, this, &ratio);
    connect(resizingItem, &ResizingItem::resized, this, &RectCutItem::resized_by_handle);
}

void RectCutItem::resized_by_handle()
{
    emit geometryChanged(this);
}

void RectCutItem::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    if (!is_drawing()) {
        unsetCursor();
        setCursor(zoomInCursor());
    }
    QGraphicsRectItem::hoverEnterEvent(event);
}

void RectCutItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    unsetCursor();
    QGraphicsRectItem::hoverLeaveEvent(event);
}

void RectCutItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (!is_drawing()) {
        QGraphicsRectItem::mousePressEvent(event);
        return;
    }
    // The base handler is bypassed while drawing, so other items are deselected here.
    if (QGraphicsScene *s = scene())
        for (QGraphicsItem *item : s->selectedItems())
            item->setSelected(false);
    grabMouse();
    event->accept();
}

void RectCutItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!is_drawing()) {
        QGraphicsRectItem::mouseMoveEvent(event);
        return;
    }
    const QPointF d = event->pos() - rect().topLeft();
    const int dx = int(d.x()), dy = int(d.y());
    // Dragging up or left of the start corner, or by less than one unit, keeps the last size.
    if (dx > 0 && dy > 0) {
        QRectF r = rect();
        if (ratio > 0) {
            // The longer drag distance becomes the width: 40 by 100 with ratio 0.5 gives 100 wide
            // and 50 high.
            const double w = qMax(dx, dy);
            r.setSize(QSizeF(w, ratio * w));
        } else {
            r.setSize(QSizeF(d.x(), d.y()));
        }
        setRect(r);
    }
    emit geometryChanged(this);
}

void RectCutItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!is_drawing()) {
        QGraphicsRectItem::mouseReleaseEvent(event);
        return;
    }
    ungrabMouse();
    // The frame must exist before the selection changes, since itemChange() passes the new state
    // on to it.
    rebuild_frame();
    setSelected(true);
    select_draw_mode = 0;
    setCursor(zoomInCursor());
    emit itemInserted(this);
}

QVariant RectCutItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // This notification arrives only because the constructor sets ItemSendsGeometryChanges. Until
    // the first release there is no frame, hence the null check below.
    if (change == ItemPositionHasChanged) {
        emit geometryChanged(this);
    } else if (change == ItemSelectedHasChanged && resizingItem) {
        ResizingItem::followSelection(resizingItem, value.toBool());
    }
    return value;
}
