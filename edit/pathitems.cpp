/*
 * Builds free outlines from mouse drags. In a drawing mode a press starts a new subpath in m_path
 * and each accepted move appends a segment; the subclass's release handler then ends the drag,
 * selects the item and emits itemInserted. In other modes the mouse events go to
 * QGraphicsPathItem, which selects and moves the item. m_path is the working outline, while
 * setPath() hands it to the base item, whose bounding rectangle depends on it.
 */
#include "edit/pathitems.h"

#include "edit/itemgeometry.h"
#include "edit/itemmenu_p.h"
#include "widgets/drawmode.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPixmap>

PathBaseItem::PathBaseItem(int *draw_mode_ptr, QMenu *context_menu, QGraphicsItem *parent)
    : QObject(nullptr), QGraphicsPathItem(parent), context_menu(context_menu), draw_mode_ptr(draw_mode_ptr)
{
    m_path.moveTo(0, 0);
    m_path.lineTo(0.001, 0.001);
    setPath(m_path);
    setFlags(ItemSendsGeometryChanges | ItemIsMovable | ItemIsSelectable);
    setAcceptHoverEvents(true);
}

bool PathBaseItem::isDrawing() const
{
    const int mode = drawModeOf(draw_mode_ptr);
    return mode == PathSelectMode || mode == PathDrawMode;
}

QPainterPath PathBaseItem::shape() const
{
    return m_path;
}

void PathBaseItem::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    if (drawModeOf(draw_mode_ptr) == NoDrawMode)
        setCursor(Qt::SizeAllCursor);
}

void PathBaseItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    // Unset in every mode, so a cursor set before drawing began does not stay behind.
    unsetCursor();
}

void PathBaseItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (!isDrawing()) {
        QGraphicsPathItem::mousePressEvent(event);
        return;
    }
    clearSceneSelection(this);
    // Paired with ungrabMouse() in the subclasses' release handlers; a new subclass has to release
    // the grab too.
    grabMouse();
    // The tiny starting line stays as the first subpath. The drawn outline is a subpath of its
    // own, so closeSubpath() later joins only the drawn part.
    m_path.moveTo(event->pos());
}

void PathBaseItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!isDrawing()) {
        QGraphicsPathItem::mouseMoveEvent(event);
        updateScene(this);
        return;
    }
    QPointF p = event->pos();
    // Without Control the point is added as it is. With Control, lockToAxis() measures against the
    // end of the outline so far, not the press position, and a false result drops this move.
    if (!(event->modifiers() & Qt::ControlModifier) ||
        itemgeometry::lockToAxis(&p, m_path.currentPosition(), &direction, 20))
        m_path.lineTo(p);
    updateScene(this);
}

void PathBaseItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    openItemMenu(this, context_menu, event->screenPos());
}

PathSelectItem::PathSelectItem(int *draw_mode_ptr, bool *new_edit_ptr, QMenu *context_menu,
                               QGraphicsItem *parent)
    : PathBaseItem(draw_mode_ptr, context_menu, parent), new_edit_ptr(new_edit_ptr)
{
    // One tile of the dash: pixels 0 to 3 are black, 4 stays transparent and 5 to 7 are white, as
    // the second line's end at 8 falls outside the pixmap. The zero pen width below keeps the line
    // one pixel wide at any zoom.
    QPixmap dash(8, 1);
    dash.fill(Qt::transparent);
    QPainter painter(&dash);
    painter.setPen(Qt::black);
    painter.drawLine(0, 0, 3, 0);
    painter.setPen(Qt::white);
    painter.drawLine(5, 0, 8, 0);
    painter.end();
    marching_pen = QPen(QBrush(dash), 0);
}

QVariant PathSelectItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Deselecting counts as well as selecting. Position changes arrive only because the base
    // constructor sets ItemSendsGeometryChanges. Its setFlags() call cannot reach this override,
    // so new_edit_ptr is initialized before it is read.
    if ((change == ItemSelectedHasChanged || change == ItemPositionHasChanged) && new_edit_ptr)
        *new_edit_ptr = true;
    return PathBaseItem::itemChange(change, value);
}

void PathSelectItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_path.isEmpty())
        return;
    painter->setPen(isSelected() ? marching_pen : QPen(QColor(128, 128, 128), 0));
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->setBrush(Qt::transparent);
    painter->drawPath(m_path);
    setPath(m_path);
}

void PathSelectItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (drawModeOf(draw_mode_ptr) != PathSelectMode) {
        PathBaseItem::mouseReleaseEvent(event);
        return;
    }
    // Forgets the locked axis, so the next Control drag starts without one.
    direction = 0;
    ungrabMouse();
    setSelected(true);
    setPath(m_path);
    m_path.closeSubpath();
    setCursor(Qt::SizeAllCursor);
    emit itemInserted(this);
}

PathDrawItem::PathDrawItem(int *draw_mode_ptr, QMenu *context_menu, bool closed, QGraphicsItem *parent)
    : PathBaseItem(draw_mode_ptr, context_menu, parent), closed(closed)
{
}

QPainterPath PathDrawItem::shape() const
{
    if (closed)
        return m_path;
    QPainterPathStroker stroker;
    // The hit area is as wide as the pen: with a width of 6, points up to 3 units either side of
    // the line count.
    stroker.setWidth(pen().widthF());
    stroker.setCapStyle(Qt::SquareCap);
    return stroker.createStroke(m_path);
}

// Closing adds a line back to the start that QPainterPath cannot take away again, so reopening
// restores the copy in open_path. That copy is made on release, so reopening needs a finished
// drawing.
void PathDrawItem::setClosed(bool close)
{
    closed = close;
    if (closed)
        m_path.closeSubpath();
    else
        m_path = open_path;
    update();
}

QVariant PathDrawItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemSelectedHasChanged) {
        // Editing a copy of the pen keeps its colour and width; only the style is replaced.
        QPen p = pen();
        p.setStyle(isSelected() ? Qt::DashLine : Qt::SolidLine);
        setPen(p);
        if (isSelected())
            emit selectedChange(this);
    }
    return PathBaseItem::itemChange(change, value);
}

void PathDrawItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_path.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(pen());
    // QPainter fills an open path as if it were closed, so an open drawing needs a transparent
    // brush.
    painter->setBrush(closed ? brush() : QBrush(Qt::transparent));
    painter->drawPath(m_path);
    setPath(m_path);
}

void PathDrawItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (drawModeOf(draw_mode_ptr) != PathDrawMode) {
        PathBaseItem::mouseReleaseEvent(event);
        return;
    }
    direction = 0;
    ungrabMouse();
    setSelected(true);
    // Must be copied before closeSubpath(), or setClosed(false) would bring back the closed
    // outline.
    open_path = m_path;
    if (closed) {
        m_path.closeSubpath();
        setCursor(Qt::SizeAllCursor);
    }
    setPath(m_path);
    emit itemInserted(this);
}
