#pragma once

#include <QGraphicsPathItem>
#include <QObject>
#include <QPainterPath>
#include <QPen>

class QMenu;

// A free path drawn by dragging in draw mode 3 (selection) or 8 (drawing): every mouse move adds
// a straight segment; with Control the segments keep to one axis.
class PathBaseItem : public QObject, public QGraphicsPathItem
{
    Q_OBJECT

public:
    enum { Type = UserType + 600 };

    PathBaseItem(int *draw_mode_ptr, QMenu *context_menu, QGraphicsItem *parent = nullptr);

    int type() const override { return Type; }
    QPainterPath shape() const override;

    // The outline in item coordinates. It starts as a tiny line, which lets the press that made
    // the item reach it.
    QPainterPath m_path;

signals:
    void selectedChange(QGraphicsItem *item);
    void itemInserted(QGraphicsItem *item);

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

    bool isDrawing() const;

    QMenu *context_menu;
    int *draw_mode_ptr;
    // Axis of the last segment drawn with Control: 1 horizontal, -1 vertical, 0 none.
    int direction = 0;
};

// The free-path selection, drawn with a black-and-white dash while selected.
class PathSelectItem : public PathBaseItem
{
public:
    enum { Type = UserType + 611 };

    PathSelectItem(int *draw_mode_ptr, bool *new_edit_ptr, QMenu *context_menu,
                   QGraphicsItem *parent = nullptr);

    int type() const override { return Type; }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    bool *new_edit_ptr;
    QPen marching_pen;
};

// A free path drawn over the picture with the item's pen, filled with its brush when closed.
class PathDrawItem : public PathBaseItem
{
    Q_OBJECT

public:
    enum { Type = UserType + 620 };

    PathDrawItem(int *draw_mode_ptr, QMenu *context_menu, bool closed = false,
                 QGraphicsItem *parent = nullptr);

    int type() const override { return Type; }
    // An open drawing is hit only on its line.
    QPainterPath shape() const override;
    // Closes the outline, or reopens it as it was drawn.
    void setClosed(bool closed);

    bool closed;
    // The outline before it was closed.
    QPainterPath open_path;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
};
