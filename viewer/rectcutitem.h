#pragma once

#include <QGraphicsRectItem>
#include <QObject>

class ResizingItem;

// The viewer's selection rectangle. The first drag draws it from the pressed corner; when that
// drag ends it gets a resizing frame with eight handles and behaves as a movable, selectable
// item. Every change of its place or size is announced with geometryChanged().
class RectCutItem : public QObject, public QGraphicsRectItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    enum { Type = UserType + 441 };

    // ratio: the height-to-width ratio that drawing and corner drags keep; 0 or less is free.
    explicit RectCutItem(double ratio, QGraphicsItem *parent = nullptr);
    ~RectCutItem() override;

    int type() const override { return Type; }
    bool is_drawing() const { return select_draw_mode != 0; }
    ResizingItem *frame() const { return resizingItem; }
    // Makes a new frame for the current rectangle, dropping the old one.
    void rebuild_frame();
    void set_ratio(double r) { ratio = r; }

    int select_draw_mode;
    ResizingItem *resizingItem = nullptr;
    int frame_data = 0;
    // Its own copy, which the frame reads through its pointer on every corner drag.
    double ratio;

signals:
    void itemInserted(QGraphicsItem *item);
    void geometryChanged(QGraphicsItem *item);

public slots:
    void resized_by_handle();

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
};

// The cursor shown over a finished selection: a click there zooms to it.
QCursor zoomInCursor();
