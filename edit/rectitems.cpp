/*
 * Provides the rectangles of the editing surface. The selection and the filled rectangle take
 * their drag behaviour from DragShapeItem, to which RectBaseItem passes the two draw modes.
 * RectCropItem stands apart: it gets its rectangle when constructed, is resized through a
 * ResizingItem and reports each resize with geometryChanged. Its paint() uses its own pens instead
 * of the item's pen.
 */
#include "edit/rectitems.h"

#include "edit/itemgeometry.h"
#include "edit/itemmenu_p.h"
#include "widgets/drawmode.h"
#include "widgets/resizingitem.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPen>
#include <QStyleOptionGraphicsItem>

RectBaseItem::RectBaseItem(int *draw_mode_ptr, QMenu *context_menu, double *rect_ratio_ptr, float pen_width,
                           QGraphicsItem *parent)
    : DragShapeItem(RectSelectMode, RectBorderDrawMode, draw_mode_ptr, context_menu, rect_ratio_ptr,
                    pen_width, parent)
{
}

RectSelectItem::RectSelectItem(int *draw_mode_ptr, bool *new_edit_ptr, QMenu *context_menu,
                               double *rect_ratio_ptr, float pen_width, QGraphicsItem *parent)
    : RectBaseItem(draw_mode_ptr, context_menu, rect_ratio_ptr, pen_width, parent)
{
    // Assigned in the body because an inherited member cannot appear in this constructor's
    // initializer list.
    this->new_edit_ptr = new_edit_ptr;
    setPen(QPen(QColor(128, 128, 128), 0));
}

RectFillItem::RectFillItem(int *draw_mode_ptr, QMenu *context_menu, double *rect_ratio_ptr, float pen_width,
                           QGraphicsItem *parent)
    : RectBaseItem(draw_mode_ptr, context_menu, rect_ratio_ptr, pen_width, parent)
{
}

// The ratio is height over width, so a 200 by 100 rectangle gives 0.5. The rectangle needs a width
// other than zero.
RectCropItem::RectCropItem(const QRectF &rect, int *draw_mode_ptr, QMenu *context_menu, QGraphicsItem *parent)
    : QObject(nullptr), QGraphicsRectItem(rect, parent), crop_rect(rect),
      frame_ratio(rect.height() / rect.width()), draw_mode_ptr(draw_mode_ptr), context_menu(context_menu)
{
    // With a zero pen width, boundingRect() equals rect() exactly, with no margin for the line.
    setPen(QPen(Qt::black, 0));
    setFlags(ItemSendsGeometryChanges | ItemIsSelectable);
    setAcceptHoverEvents(true);
    setPos(0, 0);
    makeResizingItem();
}

void RectCropItem::makeResizingItem()
{
    delete resizing_item;
    // The frame is given addresses of this item's members, so it must not outlive the item.
    resizing_item = new ResizingItem(draw_mode_ptr, &pen_width, this, &frame_ratio);
    connect(resizing_item, &ResizingItem::resized, this, &RectCropItem::resized_by_handle);
}

void RectCropItem::resized_by_handle()
{
    emit geometryChanged(this);
}

void RectCropItem::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    if (drawModeOf(draw_mode_ptr) == NoDrawMode)
        setCursor(Qt::SizeAllCursor);
}

void RectCropItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    unsetCursor();
}

QVariant RectCropItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Unlike the pasted picture, this item ignores the result and emits nothing on selection.
    if (change == ItemSelectedHasChanged)
        ResizingItem::followSelection(resizing_item, isSelected());
    return value;
}

void RectCropItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    openItemMenu(this, context_menu, event->screenPos());
}

void RectCropItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    // The saved state keeps the pen, brush and render hints set here from leaking into whatever is
    // painted next.
    painter->save();
    QPen outline(QBrush(QColor(0, 255, 255)), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(outline);
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->setBrush(Qt::transparent);
    painter->drawRect(rect());
    if (option->state & QStyle::State_Selected) {
        outline.setStyle(Qt::DotLine);
        painter->setPen(outline);
        const itemgeometry::CropGrid grid = itemgeometry::cropGridLines(rect());
        painter->drawLines(grid.horizontal);
        painter->drawLines(grid.vertical);
    }
    painter->restore();
}
