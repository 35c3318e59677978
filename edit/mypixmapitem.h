#pragma once

#include <QGraphicsPixmapItem>
#include <QObject>
#include <QPixmap>
#include <QRectF>

class QMenu;
class ResizingItem;

// A pasted picture, resized with the handles of its frame: corner drags keep the picture's
// proportions, edge drags stretch it. Every rescale starts from the picture as pasted.
class MyPixmapItem : public QObject, public QGraphicsPixmapItem
{
    Q_OBJECT

public:
    enum { Type = UserType + 200 };

    // Shows the picture at (0, 0) with its frame; the caller adds the item to the scene, places
    // it, selects it and sizes the handles to the zoom.
    MyPixmapItem(const QPixmap &pixmap, QMenu *context_menu, QGraphicsItem *parent = nullptr);

    int type() const override { return Type; }
    // Replaces the frame (if any) by a new one on the item's bounding rectangle.
    void makeResizingItem();

    ResizingItem *resizing_item = nullptr;
    // Height / width of the pasted picture; the frame's corner ratio.
    double aspect_ratio;
    QPixmap source_pixmap;
    // Where the shown picture lies in item coordinates.
    QRectF picture_rect;

signals:
    void selectedChange(QGraphicsItem *item);
    void geometryChanged(QGraphicsItem *item);

public slots:
    void resized_by_handle();

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

private:
    QMenu *context_menu;
    // Always 0, so that the handles always show their cursors, and no pen.
    int draw_mode = 0;
    float pen_width = 0;
};
