#pragma once

#include <QGraphicsItem>
#include <QList>
#include <QObject>
#include <QRectF>

class HandleItem;

// The invisible frame with eight handles that resizes a rectangle, ellipse or pixmap item. It is
// a child of the framed item and covers the framed item's bounding rectangle (the outer edge of
// its outline). A handle drag moves one edge or corner of the frame; the frame then gives the
// framed item the frame inset by half its pen width (rectangles and ellipses) and sends
// resized(), which the framed item answers in its resized_by_handle() slot.
//
// The pointed values are read whenever they are needed and must outlive the frame: the draw
// mode (0 = no drawing tool; hover cursors show only then), the framed item's pen width, and
// the height-to-width ratio that corner drags keep (null, or a value that is not finite and
// above 0, means free). The creator connects resized(), keeps the frame pointer and calls
// zoomResizeHandles() with the view zoom.
class ResizingItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    enum { Type = UserType + 52 };

    ResizingItem(int *draw_mode_ptr, float *pen_width_ptr, QGraphicsItem *target, double *rect_ratio_ptr);
    // For owners that keep their pen width as an int.
    ResizingItem(int *draw_mode_ptr, int *pen_width_ptr, QGraphicsItem *target, double *rect_ratio_ptr);
    ~ResizingItem() override;

    int type() const override { return Type; }
    QRectF boundingRect() const override { return brect; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // Keeps the handles' size on screen at a view zoom in percent (100 = one picture pixel per
    // screen pixel).
    void zoomResizeHandles(double zoom);
    void hideHandles();
    void showHandles();
    bool isHandleUnderMouse() const;
    void placeHandles();
    // Applies the frame to the framed item, re-places the handles and sends resized(). Call it
    // after changing the framed item's pen width.
    void updateTarget();

    // Called by the handles while they are dragged.
    void setLeft(qreal x);
    void setRight(qreal x);
    void setTop(qreal y);
    void setBottom(qreal y);
    void setTopLeft(const QPointF &p);
    void setTopRight(const QPointF &p);
    void setBottomLeft(const QPointF &p);
    void setBottomRight(const QPointF &p);

    // What a framed item does when its selection changes: while a handle is under the mouse
    // nothing (pressing a handle moves the selection to it, and the handles must stay); else
    // the handles follow the selection. Returns whether the item should announce that it is now
    // selected. A null frame changes nothing.
    static bool followSelection(ResizingItem *frame, bool selected);

    // In the order left, right, top, bottom, top-left, top-right, bottom-left, bottom-right.
    const QList<HandleItem *> &handleItems() const { return handle_items; }

signals:
    void resized();

private:
    void init();
    qreal penWidth() const;
    bool hasRatio() const;

    QRectF brect;
    QList<HandleItem *> handle_items;
    int *draw_mode_ptr;
    float *pen_width_ptr = nullptr;
    int *int_pen_width_ptr = nullptr;
    double *rect_ratio_ptr;
};
