#pragma once

#include <QGraphicsEllipseItem>
#include <QGraphicsRectItem>
#include <QObject>

class QMenu;
class ResizingItem;

// Signals and the frame's slot of the shapes drawn by dragging; moc takes no templates, so they
// live in this plain base.
class DragShapeSignals : public QObject
{
    Q_OBJECT

public:
    DragShapeSignals() : QObject(nullptr) {}

signals:
    void itemInserted(QGraphicsItem *item);
    void selectedChange(QGraphicsItem *item);
    void geometryChanged(QGraphicsItem *item);

public slots:
    void resized_by_handle() { emit geometryChanged(asGraphicsItem()); }

protected:
    virtual QGraphicsItem *asGraphicsItem() = 0;
};

// A rectangle or an ellipse drawn by dragging on the editing surface, in its selection draw mode
// or its filled one. It grows only to the right of and below the press point; when the drag ends
// it gets a resizing frame and announces itself. The pointed values belong to the edit window.
template <class Shape>
class DragShapeItem : public DragShapeSignals, public Shape
{
public:
    DragShapeItem(int select_mode, int fill_mode, int *draw_mode_ptr, QMenu *context_menu,
                  double *rect_ratio_ptr, float pen_width, QGraphicsItem *parent);

    // Replaces the frame (if any) by a new one on the current outline.
    void makeResizingItem();

    // Null until the drawing ends.
    ResizingItem *resizing_item = nullptr;
    // Its address is the frame's pen width; set it together with the pen.
    float pen_width;

protected:
    using GraphicsItemChange = QGraphicsItem::GraphicsItemChange;

    QGraphicsItem *asGraphicsItem() override { return this; }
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
    // Set only on selections: a moved or reselected one makes the next effect start afresh.
    bool *new_edit_ptr = nullptr;

private:
    int select_mode;
    int fill_mode;
};

extern template class DragShapeItem<QGraphicsRectItem>;
extern template class DragShapeItem<QGraphicsEllipseItem>;
