#pragma once

#include "edit/dragshapeitem.h"

// An ellipse drawn by dragging on the editing surface, in draw mode 2 (selection) or 12 (filled).
class EllipseBaseItem : public DragShapeItem<QGraphicsEllipseItem>
{
public:
    EllipseBaseItem(int *draw_mode_ptr, QMenu *context_menu, double *rect_ratio_ptr, float pen_width,
                    QGraphicsItem *parent = nullptr);
};

// The elliptic selection, which limits where an effect works.
class EllipseSelectItem : public EllipseBaseItem
{
public:
    enum { Type = UserType + 511 };

    EllipseSelectItem(int *draw_mode_ptr, bool *new_edit_ptr, QMenu *context_menu, double *rect_ratio_ptr,
                      float pen_width = 0, QGraphicsItem *parent = nullptr);

    int type() const override { return Type; }
};

// A filled ellipse drawn over the picture; it keeps no ratio while drawn.
class EllipseFillItem : public EllipseBaseItem
{
public:
    enum { Type = UserType + 521 };

    EllipseFillItem(int *draw_mode_ptr, QMenu *context_menu, double *rect_ratio_ptr, float pen_width,
                    QGraphicsItem *parent = nullptr);

    int type() const override { return Type; }
};
