#pragma once

#include <QGraphicsRectItem>

class ResizingItem;

// A handle's place on its frame, as bits of the edges it moves.
enum HandlePosition {
    HandleLeft = 1,
    HandleRight = 2,
    HandleTop = 4,
    HandleBottom = 8,
    HandleTopLeft = HandleLeft | HandleTop,
    HandleTopRight = HandleRight | HandleTop,
    HandleBottomLeft = HandleLeft | HandleBottom,
    HandleBottomRight = HandleRight | HandleBottom
};

// One of the eight squares of a ResizingItem. The toolkit drags it; every move is clamped so
// that it never crosses the opposite edge and then handed to the frame's setter.
class HandleItem : public QGraphicsRectItem
{
public:
    enum { Type = UserType + 51 };

    HandleItem(int *draw_mode_ptr, int position, ResizingItem *parent);

    int type() const override { return Type; }
    int handlePosition() const { return handle_position; }
    // Where the handle may go when the mouse wants it at wanted (parent coordinates).
    QPointF clampPosition(const QPointF &wanted) const;
    static Qt::CursorShape cursorFor(int position);

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    int handle_position;
    ResizingItem *resizing_item_ptr;
    int *draw_mode_ptr;
};
