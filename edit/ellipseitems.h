#pragma once

#include <QGraphicsEllipseItem>
#include <QObject>

class QMenu;
class ResizingItem;

// An ellipse drawn by dragging on the editing surface, in draw mode 2 (selection) or 12
// (filled); the twin of EllipseBaseItem. It grows only to the right of and below the press point; when the
// drag ends it gets a resizing frame and announces itself. The pointed values belong to the edit window.
class EllipseBaseItem : public QObject, public QGraphicsEllipseItem
{
    Q_OBJECT

public:
    EllipseBaseItem(int *draw_mode_ptr, QMenu *context_menu, double *rect_ratio_ptr, float pen_width,
                    QGraphicsItem *parent = nullptr);

    // Replaces the frame (if any) by a new one on the current outline.
    void makeResizingItem();

    // Null until the drawing ends.
    ResizingItem *resizing_item = nullptr;
    // Its address is the frame's pen width; set it together with the pen.
    float pen_width;

signals:
    void itemInserted(QGraphicsItem *item);
    void selectedChange(QGraphicsItem *item);
    void geometryChanged(QGraphicsItem *item);

public slots:
    void resized_by_handle();

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

    bool isDrawing() const;

    int *draw_mode_ptr;
    QMenu *context_menu;
    double *rect_ratio_ptr;
};

// The elliptic selection, which limits where an effect works.
class EllipseSelectItem : public EllipseBaseItem
{
public:
    enum { Type = UserType + 511 };

    EllipseSelectItem(int *draw_mode_ptr, bool *new_edit_ptr, QMenu *context_menu, double *rect_ratio_ptr,
                      float pen_width = 0, QGraphicsItem *parent = nullptr);

    int type() const override { return Type; }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    bool *new_edit_ptr;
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
