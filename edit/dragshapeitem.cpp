/*
 * Implements a rectangle or ellipse that is first drawn by dragging and afterwards behaves as a
 * movable, resizable item. The shared draw mode decides which: in one of the shape's two modes the
 * mouse handlers change the outline, otherwise they pass the event to the Qt base class. Press
 * grabs the mouse, move sets the rectangle, and release builds the frame, selects the item and
 * announces it. Later moves and selection changes arrive through itemChange().
 */
#include "edit/dragshapeitem.h"

#include "edit/itemgeometry.h"
#include "edit/itemmenu_p.h"
#include "widgets/drawmode.h"
#include "widgets/resizingitem.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>

template <class Shape>
DragShapeItem<Shape>::DragShapeItem(int select_mode, int fill_mode, int *draw_mode_ptr, QMenu *context_menu,
                                    double *rect_ratio_ptr, float pen_width, QGraphicsItem *parent)
    : Shape(0, 0, 0.001, 0.001, parent), pen_width(pen_width), draw_mode_ptr(draw_mode_ptr),
      context_menu(context_menu), rect_ratio_ptr(rect_ratio_ptr), select_mode(select_mode),
      fill_mode(fill_mode)
{
    // Without ItemSendsGeometryChanges, itemChange() would get no position changes and
    // geometryChanged would stay silent when the item is moved.
    this->setFlags(QGraphicsItem::ItemSendsGeometryChanges | QGraphicsItem::ItemIsMovable |
                   QGraphicsItem::ItemIsSelectable);
    this->setAcceptHoverEvents(true);
}

template <class Shape> bool DragShapeItem<Shape>::isDrawing() const
{
    // Read through the pointer on each event, so a change of tool also affects shapes that already
    // exist.
    const int mode = drawModeOf(draw_mode_ptr);
    return mode == select_mode || mode == fill_mode;
}

template <class Shape> void DragShapeItem<Shape>::makeResizingItem()
{
    // Null on the first call, where delete does nothing. The new frame gets the address of
    // pen_width, so a later thickness is seen without making another frame.
    delete resizing_item;
    resizing_item = new ResizingItem(draw_mode_ptr, &pen_width, this, rect_ratio_ptr);
    connect(resizing_item, &ResizingItem::resized, this, &DragShapeSignals::resized_by_handle);
}

template <class Shape> void DragShapeItem<Shape>::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    if (drawModeOf(draw_mode_ptr) == NoDrawMode)
        this->setCursor(Qt::SizeAllCursor);
}

template <class Shape> void DragShapeItem<Shape>::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    this->unsetCursor();
}

template <class Shape>
QVariant DragShapeItem<Shape>::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if ((change == QGraphicsItem::ItemPositionHasChanged ||
         change == QGraphicsItem::ItemSelectedHasChanged) &&
        new_edit_ptr)
        *new_edit_ptr = true;
    if (change == QGraphicsItem::ItemSelectedHasChanged) {
        // The return value of followSelection() decides whether the selection change is passed on.
        if (ResizingItem::followSelection(resizing_item, this->isSelected()))
            emit selectedChange(this);
    } else if (change == QGraphicsItem::ItemPositionHasChanged) {
        emit geometryChanged(this);
    }
    return value;
}

template <class Shape> void DragShapeItem<Shape>::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    openItemMenu(this, context_menu, event->screenPos());
}

template <class Shape> void DragShapeItem<Shape>::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (!isDrawing()) {
        Shape::mousePressEvent(event);
        return;
    }
    // The base handler is left out here, as it would start moving the item. The grab keeps the
    // following moves coming to this item although it has hardly any area yet.
    clearSceneSelection(this);
    this->grabMouse();
}

template <class Shape> void DragShapeItem<Shape>::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!isDrawing()) {
        Shape::mouseMoveEvent(event);
        return;
    }
    // Only selections keep the edit window's ratio while they are drawn.
    const bool selecting = drawModeOf(draw_mode_ptr) == select_mode;
    // Changes the rectangle but not the item's position, so itemChange() is not called and the
    // signal below has to be sent by hand.
    this->setRect(itemgeometry::drawnRect(this->rect(), event->pos(), selecting ? rect_ratio_ptr : nullptr,
                                          event->modifiers() & Qt::ControlModifier));
    emit geometryChanged(this);
}

template <class Shape> void DragShapeItem<Shape>::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!isDrawing()) {
        Shape::mouseReleaseEvent(event);
        return;
    }
    this->ungrabMouse();
    // The frame must exist before setSelected(), which runs itemChange() and hands resizing_item
    // to followSelection().
    makeResizingItem();
    this->setSelected(true);
    this->setCursor(Qt::SizeAllCursor);
    emit itemInserted(this);
}

// The member bodies live in this file, so another Shape needs a line here and an extern one in the
// header.
template class DragShapeItem<QGraphicsRectItem>;
template class DragShapeItem<QGraphicsEllipseItem>;
