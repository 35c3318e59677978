#pragma once

#include "edit/dragshapeitem.h"

#include <QGraphicsRectItem>
#include <QObject>

class QMenu;
class ResizingItem;

// A rectangle drawn by dragging on the editing surface, in draw mode 1 (selection) or 11 (filled).
class RectBaseItem : public DragShapeItem<QGraphicsRectItem>
{
public:
    RectBaseItem(int *draw_mode_ptr, QMenu *context_menu, double *rect_ratio_ptr, float pen_width,
                 QGraphicsItem *parent = nullptr);
};

// The rectangular selection, which limits where an effect works.
class RectSelectItem : public RectBaseItem
{
public:
    enum { Type = UserType + 411 };

    RectSelectItem(int *draw_mode_ptr, bool *new_edit_ptr, QMenu *context_menu, double *rect_ratio_ptr,
                   float pen_width = 0, QGraphicsItem *parent = nullptr);

    int type() const override { return Type; }
};

// A filled rectangle drawn over the picture; it keeps no ratio while drawn.
class RectFillItem : public RectBaseItem
{
public:
    enum { Type = UserType + 421 };

    RectFillItem(int *draw_mode_ptr, QMenu *context_menu, double *rect_ratio_ptr, float pen_width,
                 QGraphicsItem *parent = nullptr);

    int type() const override { return Type; }
};

// The tilt tool's frame: not movable, resized with handles whose corners keep its shape, painted
// as a cyan outline with a dotted grid while selected.
class RectCropItem : public QObject, public QGraphicsRectItem
{
    Q_OBJECT

public:
    enum { Type = UserType + 431 };

    RectCropItem(const QRectF &rect, int *draw_mode_ptr, QMenu *context_menu,
                 QGraphicsItem *parent = nullptr);

    int type() const override { return Type; }
    // Replaces the frame (if any) by a new one on the current outline.
    void makeResizingItem();

    ResizingItem *resizing_item = nullptr;
    float pen_width = 0;
    QRectF crop_rect;
    // The frame keeps this shape at its corners.
    double frame_ratio;
    // Tilt angle in degrees, kept for the tilt tool.
    double degree = 0;

signals:
    void geometryChanged(QGraphicsItem *item);

public slots:
    void resized_by_handle();

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    int *draw_mode_ptr;
    QMenu *context_menu;
};
