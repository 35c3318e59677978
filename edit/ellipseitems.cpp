/*
 * Builds the ellipse items over the shared drag-shape base: the base constructor fixes the two
 * modes in which an ellipse can be drawn, and the selection and fill items pass their other
 * settings through it.
 */
#include "edit/ellipseitems.h"

#include "widgets/drawmode.h"

#include <QPen>

EllipseBaseItem::EllipseBaseItem(int *draw_mode_ptr, QMenu *context_menu, double *rect_ratio_ptr,
                                 float pen_width, QGraphicsItem *parent)
    : DragShapeItem(EllipseSelectMode, EllipseBorderDrawMode, draw_mode_ptr, context_menu, rect_ratio_ptr,
                    pen_width, parent)
{
}

EllipseSelectItem::EllipseSelectItem(int *draw_mode_ptr, bool *new_edit_ptr, QMenu *context_menu,
                                     double *rect_ratio_ptr, float pen_width, QGraphicsItem *parent)
    : EllipseBaseItem(draw_mode_ptr, context_menu, rect_ratio_ptr, pen_width, parent)
{
    this->new_edit_ptr = new_edit_ptr;
    // Width 0 makes the pen cosmetic, so the grey outline stays one pixel wide at any zoom.
    setPen(QPen(QColor(128, 128, 128), 0));
}

EllipseFillItem::EllipseFillItem(int *draw_mode_ptr, QMenu *context_menu, double *rect_ratio_ptr,
                                 float pen_width, QGraphicsItem *parent)
    : EllipseBaseItem(draw_mode_ptr, context_menu, rect_ratio_ptr, pen_width, parent)
{
}
