/*
 * Lets the user drag out a line in a graphics scene and paints it, with a head if wanted. While
 * the line mode is on, a press clears the selection, moves set the second point and the release
 * announces the item; in other modes the base class handles the mouse. current_line is the master
 * copy, which moving and painting pass to the base class.
 */
#include "edit/lineitem.h"

#include "edit/itemgeometry.h"
#include "edit/itemmenu_p.h"
#include "widgets/drawmode.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>

// The tiny starting line has a length above 0, so arrowHead finds a direction even before the
// first move.
LineItem::LineItem(int *draw_mode_ptr, QMenu *context_menu, bool with_arrow, QGraphicsItem *parent)
    : QObject(nullptr), QGraphicsLineItem(parent), current_line(0, 0, 0.001, 0.001), with_arrow(with_arrow),
      draw_mode_ptr(draw_mode_ptr), context_menu(context_menu)
{
    setLine(current_line);
    setFlags(ItemSendsGeometryChanges | ItemIsMovable | ItemIsSelectable);
    setAcceptHoverEvents(true);
}

bool LineItem::isDrawing() const
{
    return drawModeOf(draw_mode_ptr) == LineDrawMode;
}

QPainterPath LineItem::shape() const
{
    // Wide, so that a thin line is easy to hit.
    QPainterPath path = QGraphicsLineItem::shape();
    // This is the head of the last painting, so it is empty until the item has been painted with
    // an arrow.
    path.addPolygon(arrow_head);
    QPainterPathStroker stroker;
    stroker.setWidth(6 * pen().width());
    return stroker.createStroke(path);
}

void LineItem::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    if (drawModeOf(draw_mode_ptr) == NoDrawMode)
        setCursor(Qt::SizeAllCursor);
}

void LineItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    unsetCursor();
}

void LineItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (!isDrawing()) {
        QGraphicsLineItem::mousePressEvent(event);
        return;
    }
    clearSceneSelection(this);
    // Keeps moves and the release coming here when the pointer is off the line; mouseReleaseEvent
    // gives the mouse back.
    grabMouse();
}

void LineItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!isDrawing()) {
        QGraphicsLineItem::mouseMoveEvent(event);
        return;
    }
    current_line.setP2(event->pos());
    // Painting sets the line too; setting it now keeps the bounding rectangle on the new line.
    setLine(current_line);
    update();
}

void LineItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!isDrawing()) {
        QGraphicsLineItem::mouseReleaseEvent(event);
        return;
    }
    ungrabMouse();
    // Selecting comes first, so selectedChange is sent before itemInserted.
    setSelected(true);
    emit itemInserted(this);
}

void LineItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QPen item_pen = pen();
    painter->setPen(item_pen);
    // A line set only through setLine is overwritten here, so a new position must go into
    // current_line.
    setLine(current_line);
    painter->drawLine(line());
    if (with_arrow) {
        arrow_head = itemgeometry::arrowHead(current_line, item_pen.width());
        if (!arrow_head.isEmpty()) {
            QPen head_pen = item_pen;
            // A selected line has a dashed pen, which would break up the outline of the head.
            head_pen.setStyle(Qt::SolidLine);
            head_pen.setJoinStyle(Qt::MiterJoin);
            painter->setPen(head_pen);
            painter->setBrush(head_pen.brush());
            painter->drawPolygon(arrow_head, Qt::OddEvenFill);
        }
    }
    painter->restore();
}

QVariant LineItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // This change arrives after the new state is in place, so isSelected can be asked directly.
    // Any other pen style is replaced by dashed or solid.
    if (change == ItemSelectedHasChanged) {
        QPen p = pen();
        p.setStyle(isSelected() ? Qt::DashLine : Qt::SolidLine);
        setPen(p);
        if (isSelected())
            emit selectedChange(this);
    }
    return value;
}

void LineItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    openItemMenu(this, context_menu, event->screenPos());
}
