#pragma once

#include <QGraphicsPathItem>
#include <QLineF>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QVector>

class QMenu;

// An outline built click by click in draw modes 4, 5, 9 and 10: a polyline (line mode) or a
// chain of cubic curves, where after the first point every third point ends a curve and the two
// before it are its control points. The item keeps the mouse grab until a right click ends the
// outline. Afterwards, in draw mode 0, the editing view picks a point (pointNear) and makes the
// item grab the mouse; the drag then moves that point.
class BezierBaseItem : public QObject, public QGraphicsPathItem
{
    Q_OBJECT

public:
    enum { Type = UserType + 800 };

    // zoom: the view zoom in percent, for the size of the point markers.
    BezierBaseItem(int *draw_mode_ptr, QMenu *context_menu, double zoom, QGraphicsItem *parent = nullptr);

    int type() const override { return Type; }
    QPainterPath shape() const override;

    // Index of the point nearest to pos (item coordinates) closer than point_radius, or -1.
    int pointNear(const QPointF &pos) const;
    // Keeps the point markers' size on screen at a view zoom in percent.
    void zoomPointRadius(double zoom);
    // The outline the points make; points after the last complete curve are left out.
    QPainterPath pathFromPoints() const;

    const bool line_mode;
    QPainterPath m_path;
    QVector<QPointF> m_points;
    int point_radius;
    int m_activePoint = -1;
    // Preview from the last clicked point to the mouse; null when no drawing is in progress.
    QLineF rubber_line;

signals:
    void selectedChange(QGraphicsItem *item);
    void itemInserted(QGraphicsItem *item);

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

    // The right click has ended the outline.
    virtual void outlineEnded() = 0;
    // A point was moved in draw mode 0; path is the outline rebuilt from the points.
    virtual void pointsMoved(const QPainterPath &path) = 0;
    void paintEditOverlay(QPainter *painter);
    bool isDrawing() const;

    QMenu *context_menu;
    int *draw_mode_ptr;
    // Axis of the Control-locked preview: 1 horizontal, -1 vertical, 0 none.
    int direction = 0;
};

// A Bézier selection; its outline is closed when painted with no drawing tool active.
class BezierSelectItem : public BezierBaseItem
{
public:
    enum { Type = UserType + 811 };

    BezierSelectItem(int *draw_mode_ptr, bool *new_edit_ptr, QMenu *context_menu, double zoom,
                     QGraphicsItem *parent = nullptr);

    int type() const override { return Type; }

protected:
    void outlineEnded() override;
    void pointsMoved(const QPainterPath &path) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    bool *new_edit_ptr;
};

// A Bézier outline drawn over the picture with the item's pen, filled with its brush when closed.
class BezierDrawItem : public BezierBaseItem
{
    Q_OBJECT

public:
    enum { Type = UserType + 820 };

    BezierDrawItem(int *draw_mode_ptr, QMenu *context_menu, double zoom, bool closed = false,
                   QGraphicsItem *parent = nullptr);

    int type() const override { return Type; }
    // An open drawing is hit only on its line.
    QPainterPath shape() const override;
    // Rebuilds the outline after the points have been changed from outside.
    void rebuildPath();
    // Closes the outline, or reopens it as it was drawn.
    void setClosed(bool closed);

    bool closed;
    QPainterPath open_path;

protected:
    void outlineEnded() override;
    void pointsMoved(const QPainterPath &path) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
};
