/*
 * Declares a scene line that can also send signals, which is why it derives from QObject as well;
 * moc needs that base listed first. The drawing state is public, while the mode and the menu are
 * reached through pointers.
 */
#pragma once

#include <QGraphicsLineItem>
#include <QLineF>
#include <QObject>
#include <QPolygonF>

class QMenu;

// A straight line drawn by dragging in draw mode 7, optionally with a filled arrow head at its
// second point.
class LineItem : public QObject, public QGraphicsLineItem
{
    Q_OBJECT

public:
    // A distinct type number lets qgraphicsitem_cast tell this item from other lines.
    enum { Type = UserType + 702 };

    LineItem(int *draw_mode_ptr, QMenu *context_menu, bool with_arrow = false,
             QGraphicsItem *parent = nullptr);

    int type() const override { return Type; }
    QPainterPath shape() const override;

    QLineF current_line;
    bool with_arrow;
    // Recomputed whenever the head is painted.
    QPolygonF arrow_head;

signals:
    // Sent at the end of a drawing drag, when the item is already selected.
    void itemInserted(QGraphicsItem *item);
    void selectedChange(QGraphicsItem *item);

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

private:
    bool isDrawing() const;

    // Read again at each event, so a change of mode takes effect at once; the int must outlive the
    // item.
    int *draw_mode_ptr;
    QMenu *context_menu;
};
