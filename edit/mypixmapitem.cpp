/*
 * Shows a pixmap that a ResizingItem frame can scale. When the frame emits resized,
 * resized_by_handle() reads its rectangle, makes a fresh pixmap of that size and emits
 * geometryChanged. Selection changes reach the frame through itemChange(), which may then emit
 * selectedChange.
 */
#include "edit/mypixmapitem.h"

#include "edit/itemmenu_p.h"
#include "widgets/resizingitem.h"

#include <QCursor>
#include <QGraphicsSceneContextMenuEvent>

MyPixmapItem::MyPixmapItem(const QPixmap &pixmap, QMenu *context_menu, QGraphicsItem *parent)
    : QObject(nullptr), QGraphicsPixmapItem(parent), aspect_ratio(double(pixmap.height()) / pixmap.width()),
      source_pixmap(pixmap), picture_rect(0, 0, pixmap.width(), pixmap.height()), context_menu(context_menu)
{
    setPixmap(pixmap);
    // Before the item is selectable, whose bounding rectangle then grows by half a pixel.
    makeResizingItem();
    setFlags(ItemSendsGeometryChanges | ItemIsMovable | ItemIsSelectable);
    setAcceptHoverEvents(true);
}

void MyPixmapItem::makeResizingItem()
{
    delete resizing_item;
    resizing_item = new ResizingItem(&draw_mode, &pen_width, this, &aspect_ratio);
    connect(resizing_item, &ResizingItem::resized, this, &MyPixmapItem::resized_by_handle);
}

void MyPixmapItem::resized_by_handle()
{
    const QRectF r = resizing_item->boundingRect();
    // Scaling from source_pixmap rather than from the shown pixmap keeps repeated resizes from
    // adding up blur. A frame of 100.4 by 50.6 gives 100 by 51 pixels.
    setPixmap(source_pixmap.scaled(qRound(r.width()), qRound(r.height()), Qt::IgnoreAspectRatio,
                                   Qt::SmoothTransformation));
    // A drag can move the frame's top-left corner; the offset follows it while pos() stays as it
    // was.
    setOffset(r.topLeft());
    picture_rect = r;
    emit geometryChanged(this);
}

void MyPixmapItem::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    setCursor(Qt::SizeAllCursor);
}

void MyPixmapItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    unsetCursor();
}

QVariant MyPixmapItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // A false answer from followSelection() keeps the signal back.
    if (change == ItemSelectedHasChanged && ResizingItem::followSelection(resizing_item, isSelected()))
        emit selectedChange(this);
    return value;
}

void MyPixmapItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    openItemMenu(this, context_menu, event->screenPos());
}
