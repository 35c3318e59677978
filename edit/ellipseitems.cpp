#include "edit/ellipseitems.h"

#include "edit/drawmode.h"
#include "edit/itemgeometry.h"
#include "edit/itemmenu_p.h"
#include "edit/resizingitem.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPen>

EllipseBaseItem::EllipseBaseItem(int *draw_mode_ptr, QMenu *context_menu, double *rect_ratio_ptr,
                                 float pen_width, QGraphicsItem *parent)
    : QObject(nullptr), QGraphicsEllipseItem(0, 0, 0.001, 0.001, parent), pen_width(pen_width),
      draw_mode_ptr(draw_mode_ptr), context_menu(context_menu), rect_ratio_ptr(rect_ratio_ptr)
{
    setFlags(ItemSendsGeometryChanges | ItemIsMovable | ItemIsSelectable);
    setAcceptHoverEvents(true);
}

bool EllipseBaseItem::isDrawing() const
{
    const int mode = drawModeOf(draw_mode_ptr);
    return mode == EllipseSelectMode || mode == EllipseBorderDrawMode;
}

void EllipseBaseItem::makeResizingItem()
{
    delete resizing_item;
    resizing_item = new ResizingItem(draw_mode_ptr, &pen_width, this, rect_ratio_ptr);
    connect(resizing_item, &ResizingItem::resized, this, &EllipseBaseItem::resized_by_handle);
}

void EllipseBaseItem::resized_by_handle()
{
    emit geometryChanged(this);
}

void EllipseBaseItem::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    if (drawModeOf(draw_mode_ptr) == NoDrawMode)
        setCursor(Qt::SizeAllCursor);
}

void EllipseBaseItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    unsetCursor();
}

QVariant EllipseBaseItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemSelectedHasChanged) {
        if (ResizingItem::followSelection(resizing_item, isSelected()))
            emit selectedChange(this);
    } else if (change == ItemPositionHasChanged) {
        emit geometryChanged(this);
    }
    return value;
}

void EllipseBaseItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    openItemMenu(this, context_menu, event->screenPos());
}

void EllipseBaseItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (!isDrawing()) {
        QGraphicsEllipseItem::mousePressEvent(event);
        return;
    }
    clearSceneSelection(this);
    grabMouse();
}

void EllipseBaseItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!isDrawing()) {
        QGraphicsEllipseItem::mouseMoveEvent(event);
        return;
    }
    // Only selections keep the edit window's ratio while they are drawn.
    const bool selecting = drawModeOf(draw_mode_ptr) == EllipseSelectMode;
    setRect(itemgeometry::drawnRect(rect(), event->pos(), selecting ? rect_ratio_ptr : nullptr,
                                    event->modifiers() & Qt::ControlModifier));
    emit geometryChanged(this);
}

void EllipseBaseItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!isDrawing()) {
        QGraphicsEllipseItem::mouseReleaseEvent(event);
        return;
    }
    ungrabMouse();
    makeResizingItem();
    setSelected(true);
    setCursor(Qt::SizeAllCursor);
    emit itemInserted(this);
}

EllipseSelectItem::EllipseSelectItem(int *draw_mode_ptr, bool *new_edit_ptr, QMenu *context_menu,
                                     double *rect_ratio_ptr, float pen_width, QGraphicsItem *parent)
    : EllipseBaseItem(draw_mode_ptr, context_menu, rect_ratio_ptr, pen_width, parent),
      new_edit_ptr(new_edit_ptr)
{
    setPen(QPen(QColor(128, 128, 128), 0));
}

QVariant EllipseSelectItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // A moved or reselected selection makes the next effect start from the current picture.
    if ((change == ItemPositionHasChanged || change == ItemSelectedHasChanged) && new_edit_ptr)
        *new_edit_ptr = true;
    return EllipseBaseItem::itemChange(change, value);
}

EllipseFillItem::EllipseFillItem(int *draw_mode_ptr, QMenu *context_menu, double *rect_ratio_ptr,
                                 float pen_width, QGraphicsItem *parent)
    : EllipseBaseItem(draw_mode_ptr, context_menu, rect_ratio_ptr, pen_width, parent)
{
}
