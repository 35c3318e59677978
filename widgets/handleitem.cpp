/*
 * Turns the dragging of a small square into the resizing of the frame it belongs to. A move passes
 * through itemChange twice: first the wanted position is clamped, then the position reached is
 * handed to the frame's setter for the edge or corner. Selection changes decide whether the frame
 * shows its handles, and releasing the mouse gives the selection back to the item inside the
 * frame.
 */
#include "widgets/handleitem.h"

#include "widgets/drawmode.h"
#include "widgets/resizingitem.h"

#include <QBrush>
#include <QCursor>

#include <algorithm>

// The square is centred on its own origin, so pos() is the very point on the frame that the handle
// moves. ItemSendsGeometryChanges is needed for itemChange to hear of moves at all.
HandleItem::HandleItem(int *draw_mode_ptr, int position, ResizingItem *parent)
    : QGraphicsRectItem(-4, -4, 8, 8, parent), handle_position(position), resizing_item_ptr(parent),
      draw_mode_ptr(draw_mode_ptr)
{
    setBrush(QBrush(Qt::black, Qt::SolidPattern));
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
}

// Opposite corners lie on the same diagonal and share a cursor.
Qt::CursorShape HandleItem::cursorFor(int position)
{
    switch (position) {
    case HandleLeft:
    case HandleRight:
        return Qt::SizeHorCursor;
    case HandleTop:
    case HandleBottom:
        return Qt::SizeVerCursor;
    case HandleTopLeft:
    case HandleBottomRight:
        return Qt::SizeFDiagCursor;
    case HandleTopRight:
    case HandleBottomLeft:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

QPointF HandleItem::clampPosition(const QPointF &wanted) const
{
    // Starts from the present position, so a direction the handle does not control stays put: a
    // left handle at (0, 30) wanted at (12, 50) goes to (12, 30).
    QPointF p = pos();
    if (handle_position & (HandleLeft | HandleRight))
        p.setX(wanted.x());
    if (handle_position & (HandleTop | HandleBottom))
        p.setY(wanted.y());
    const QRectF frame = resizing_item_ptr->boundingRect();
    // The opposite edge is the limit. With the right edge at 100, a left handle wanted at 130
    // stops at 100, leaving a width of 0 but never a negative one.
    if (handle_position & HandleLeft)
        p.setX(std::min(p.x(), frame.right()));
    else if (handle_position & HandleRight)
        p.setX(std::max(p.x(), frame.left()));
    if (handle_position & HandleTop)
        p.setY(std::min(p.y(), frame.bottom()));
    else if (handle_position & HandleBottom)
        p.setY(std::max(p.y(), frame.top()));
    return p;
}

void HandleItem::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    // While a drawing tool is active the cursor belongs to that tool.
    if (drawModeOf(draw_mode_ptr) == NoDrawMode)
        setCursor(cursorFor(handle_position));
}

void HandleItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    unsetCursor();
}

void HandleItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    setCursor(cursorFor(handle_position));
    QGraphicsRectItem::mousePressEvent(event);
}

void HandleItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // Clearing the selection runs itemChange, which shows or hides the handles.
    setSelected(false);
    if (QGraphicsItem *framed = resizing_item_ptr->parentItem())
        framed->setSelected(true);
    // Unselectable for the base handler, which would otherwise select the handle again.
    setFlag(ItemIsSelectable, false);
    QGraphicsRectItem::mouseReleaseEvent(event);
    // Restored so that the next press can select the handle again.
    setFlag(ItemIsSelectable, true);
}

QVariant HandleItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    switch (change) {
    case ItemPositionChange:
        // The returned value replaces the requested position, so moves made by code are clamped
        // just like drags.
        return clampPosition(value.toPointF());
    case ItemPositionHasChanged: {
        const QPointF p = pos();
        switch (handle_position) {
        case HandleLeft:
            resizing_item_ptr->setLeft(p.x());
            break;
        case HandleRight:
            resizing_item_ptr->setRight(p.x());
            break;
        case HandleTop:
            resizing_item_ptr->setTop(p.y());
            break;
        case HandleBottom:
            resizing_item_ptr->setBottom(p.y());
            break;
        case HandleTopLeft:
            resizing_item_ptr->setTopLeft(p);
            break;
        case HandleTopRight:
            resizing_item_ptr->setTopRight(p);
            break;
        case HandleBottomLeft:
            resizing_item_ptr->setBottomLeft(p);
            break;
        case HandleBottomRight:
            resizing_item_ptr->setBottomRight(p);
            break;
        }
        break;
    }
    case ItemSelectedHasChanged:
        // Keeps the handles in view while the mouse is still on one, even though the handle has
        // lost its selection.
        if (resizing_item_ptr->isHandleUnderMouse())
            resizing_item_ptr->showHandles();
        else
            resizing_item_ptr->hideHandles();
        break;
    default:
        break;
    }
    return QGraphicsRectItem::itemChange(change, value);
}
