/*
 * Turns mouse clicks into a polyline or a chain of cubic curves, and later lets a picked point be
 * dragged. The clicked points are the basis: clicks extend the path along with them, and a drag
 * rebuilds it from them. The base class handles the mouse and calls outlineEnded() when a right
 * click finishes the outline and pointsMoved() when a point is dragged; the two subclasses decide
 * there how the path is stored and closed. Its mouse handlers read the shared draw mode through a
 * pointer, so the same item draws, edits or moves depending on the tool active at that moment.
 */
#include "edit/bezieritems.h"

#include "edit/itemgeometry.h"
#include "edit/itemmenu_p.h"
#include "widgets/drawmode.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QPainterPathStroker>

// line_mode is fixed by the draw mode at creation and does not follow later tool changes. The draw
// mode itself is read through the pointer again and again, so the variable behind it must outlive
// the item.
BezierBaseItem::BezierBaseItem(int *draw_mode_ptr, QMenu *context_menu, double zoom, QGraphicsItem *parent)
    : QObject(nullptr), QGraphicsPathItem(parent),
      line_mode(drawModeOf(draw_mode_ptr) == BezierLineSelectMode ||
                drawModeOf(draw_mode_ptr) == BezierLineDrawMode),
      point_radius(itemgeometry::bezierPointRadius(zoom)), context_menu(context_menu),
      draw_mode_ptr(draw_mode_ptr)
{
    // The tiny segment gives the path some extent before the first click. That click then starts a
    // new subpath with moveTo().
    m_path.moveTo(0, 0);
    m_path.lineTo(0.001, 0.001);
    setPath(m_path);
    // Without ItemSendsGeometryChanges, itemChange() would not be told of position changes.
    setFlags(ItemSendsGeometryChanges | ItemIsMovable | ItemIsSelectable);
    setAcceptHoverEvents(true);
}

bool BezierBaseItem::isDrawing() const
{
    return isBezierMode(drawModeOf(draw_mode_ptr));
}

// Mouse hits are tested against this path as an area, so the inside counts as well as the line.
QPainterPath BezierBaseItem::shape() const
{
    return m_path;
}

int BezierBaseItem::pointNear(const QPointF &pos) const
{
    int found = -1;
    qreal best = 0;
    for (int i = 0; i < m_points.size(); ++i) {
        const qreal d = QLineF(pos, m_points.at(i)).length();
        // A point exactly point_radius away does not count, and of two equally near points the
        // lower index wins.
        if (d < point_radius && (found < 0 || d < best)) {
            found = i;
            best = d;
        }
    }
    return found;
}

void BezierBaseItem::zoomPointRadius(double zoom)
{
    point_radius = itemgeometry::bezierPointRadius(zoom);
}

QPainterPath BezierBaseItem::pathFromPoints() const
{
    QPainterPath path;
    const int n = m_points.size();
    if (n == 0)
        return path;
    path.moveTo(m_points.at(0));
    if (line_mode) {
        for (int i = 1; i < n; ++i)
            path.lineTo(m_points.at(i));
    } else {
        // Curves end at indexes 3, 6, 9 and so on. With six points only the curve ending at index
        // 3 is made; points 4 and 5 are left out.
        for (int i = 3; i < n; i += 3)
            path.cubicTo(m_points.at(i - 2), m_points.at(i - 1), m_points.at(i));
    }
    return path;
}

void BezierBaseItem::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    if (drawModeOf(draw_mode_ptr) == NoDrawMode)
        setCursor(Qt::SizeAllCursor);
}

void BezierBaseItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    unsetCursor();
}

// In a Bézier mode a left click adds a point and a right click ends the outline. In draw mode 0 a
// press with a picked point prepares its drag, and any other press goes to the base class, which
// selects and moves the item.
void BezierBaseItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    const int mode = drawModeOf(draw_mode_ptr);
    if (isBezierMode(mode)) {
        if (event->button() == Qt::LeftButton) {
            const QPointF p = event->pos();
            if (m_points.isEmpty()) {
                clearSceneSelection(this);
                // Kept until the right click that ends the outline.
                grabMouse();
                m_path.moveTo(p);
            }
            rubber_line.setP1(p);
            m_points.append(p);
            const int n = m_points.size();
            if (line_mode) {
                if (n > 1)
                    m_path.lineTo(p);
            } else if (n > 1 && n % 3 == 1) {
                // Reached at n = 4, 7, 10 and so on. At n = 4 the path stands at point 0, points 1
                // and 2 are the control points and point 3 is the end.
                m_path.cubicTo(m_points.at(n - 3), m_points.at(n - 2), m_points.at(n - 1));
            }
            // paint() draws the markers and the rubber line only for a selected item, so the
            // selection keeps them in sight while drawing.
            setSelected(true);
            updateScene(this);
        } else if (event->button() == Qt::RightButton) {
            rubber_line = QLineF();
            const int n = m_points.size();
            // Points that complete no segment are dropped; too few points leave nothing.
            const int needed = line_mode ? 2 : 4;
            if (n >= needed) {
                // (n - 1) % 3 is the number of points after the last complete curve: n = 6 gives 2
                // and keeps 4 points, n = 7 gives 0 and keeps all.
                if (!line_mode)
                    m_points.resize(n - (n - 1) % 3);
            } else {
                m_points.clear();
                updateScene(this);
            }
            // An item may only release a grab it holds; Qt warns otherwise.
            if (scene() && scene()->mouseGrabberItem() == this)
                ungrabMouse();
            // Called for a dropped outline too, so receivers of itemInserted can get an item
            // without points.
            outlineEnded();
        }
        return;
    }
    if (mode == NoDrawMode && m_activePoint != -1) {
        // The drag moves the point, not the view.
        if (QGraphicsScene *s = scene()) {
            for (QGraphicsView *view : s->views())
                view->setDragMode(QGraphicsView::NoDrag);
        }
        // Returning before the base class sees the press keeps it from starting a move of the
        // whole item.
        return;
    }
    QGraphicsPathItem::mousePressEvent(event);
}

void BezierBaseItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    const int mode = drawModeOf(draw_mode_ptr);
    if (isBezierMode(mode)) {
        QPointF p = event->pos();
        // The lock shapes the preview only; the next click takes the mouse position as it is.
        if (!(event->modifiers() & Qt::ControlModifier) ||
            itemgeometry::lockToAxis(&p, m_path.currentPosition(), &direction, 10))
            rubber_line.setP2(p);
        updateScene(this);
        return;
    }
    if (mode == NoDrawMode) {
        if (m_activePoint == -1) {
            updateScene(this);
            QGraphicsPathItem::mouseMoveEvent(event);
        } else if (m_activePoint >= 0 && m_activePoint < m_points.size()) {
            // The point must change first, because pathFromPoints() reads m_points. The subclass
            // then takes the new path and closes it if need be.
            m_points[m_activePoint] = event->pos();
            pointsMoved(pathFromPoints());
            updateScene(this);
        }
        return;
    }
    QGraphicsPathItem::mouseMoveEvent(event);
}

void BezierBaseItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    const int mode = drawModeOf(draw_mode_ptr);
    if (isBezierMode(mode)) {
        // Clears the locked axis after each click, so the next preview segment starts without one.
        direction = 0;
        setCursor(Qt::SizeAllCursor);
        return;
    }
    if (mode == NoDrawMode && m_activePoint != -1) {
        // The grab was taken for this one drag. Clearing the index makes the next drag move the
        // whole item again.
        ungrabMouse();
        m_activePoint = -1;
        return;
    }
    QGraphicsPathItem::mouseReleaseEvent(event);
}

void BezierBaseItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    selectOnly(this);
    // A right click on a point picks it for editing instead of opening the menu.
    const int near = pointNear(event->pos());
    if (near >= 0)
        m_activePoint = near;
    else if (context_menu)
        context_menu->exec(event->screenPos());
}

// Pens of width 0 are cosmetic and stay one pixel wide at any zoom. The closing polyline joins all
// points in click order, which for curves shows the control polygon.
void BezierBaseItem::paintEditOverlay(QPainter *painter)
{
    const QColor on_curve(130, 130, 210, 120);
    const QColor control(200, 200, 210, 120);
    painter->setPen(QPen(QColor(50, 100, 120, 200), 0));
    painter->setBrush(control);
    painter->drawLine(rubber_line);
    for (int i = 0; i < m_points.size(); ++i) {
        // In curve mode indexes 0, 3, 6 and so on lie on the curve and get their own colour; in
        // line mode all markers look alike.
        painter->setBrush(!line_mode && i % 3 == 0 ? on_curve : control);
        painter->drawEllipse(m_points.at(i), point_radius, point_radius);
    }
    painter->setPen(QPen(QColor(192, 192, 192), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPolyline(m_points.constData(), m_points.size());
}

BezierSelectItem::BezierSelectItem(int *draw_mode_ptr, bool *new_edit_ptr, QMenu *context_menu, double zoom,
                                   QGraphicsItem *parent)
    : BezierBaseItem(draw_mode_ptr, context_menu, zoom, parent), new_edit_ptr(new_edit_ptr)
{
}

void BezierSelectItem::outlineEnded()
{
    emit itemInserted(this);
    updateScene(this);
}

void BezierSelectItem::pointsMoved(const QPainterPath &path)
{
    m_path = path;
}

// Both a change of selection and a move set the flag behind new_edit_ptr; the pointer may be null.
QVariant BezierSelectItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemSelectedHasChanged) {
        updateScene(this);
        if (new_edit_ptr)
            *new_edit_ptr = true;
    } else if (change == ItemPositionHasChanged && new_edit_ptr) {
        *new_edit_ptr = true;
    }
    return BezierBaseItem::itemChange(change, value);
}

void BezierSelectItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // An outline ended with too few points has none left and paints nothing.
    if (m_points.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(QColor(128, 128, 128), 0));
    painter->setBrush(Qt::transparent);
    // A selection is an area, so it is shown closed once no drawing tool is active.
    if (drawModeOf(draw_mode_ptr) == NoDrawMode)
        m_path.closeSubpath();
    painter->drawPath(m_path);
    if (isSelected())
        paintEditOverlay(painter);
    // QGraphicsPathItem takes its bounding rectangle from its own path, so m_path has to be handed
    // over. setPath() returns at once for an equal path, so painting does not keep asking for
    // another repaint.
    setPath(m_path);
}

BezierDrawItem::BezierDrawItem(int *draw_mode_ptr, QMenu *context_menu, double zoom, bool closed,
                               QGraphicsItem *parent)
    : BezierBaseItem(draw_mode_ptr, context_menu, zoom, parent), closed(closed)
{
}

// A closed drawing is hit anywhere inside. An open one is hit on a stroke as wide as the pen,
// which the square caps lengthen by half that width at both ends.
QPainterPath BezierDrawItem::shape() const
{
    if (closed)
        return m_path;
    QPainterPathStroker stroker;
    stroker.setWidth(pen().widthF());
    stroker.setCapStyle(Qt::SquareCap);
    return stroker.createStroke(m_path);
}

void BezierDrawItem::rebuildPath()
{
    pointsMoved(pathFromPoints());
}

// A closing line cannot be taken out of a QPainterPath again, so reopening restores the copy in
// open_path. That copy is empty until the outline has ended or a point has been moved.
void BezierDrawItem::setClosed(bool close)
{
    closed = close;
    if (closed)
        m_path.closeSubpath();
    else
        m_path = open_path;
    update();
}

void BezierDrawItem::outlineEnded()
{
    // Saved before closing, so that the copy stays open.
    open_path = m_path;
    if (closed)
        m_path.closeSubpath();
    emit itemInserted(this);
    updateScene(this);
}

void BezierDrawItem::pointsMoved(const QPainterPath &path)
{
    m_path = open_path = path;
    if (closed)
        m_path.closeSubpath();
}

QVariant BezierDrawItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemSelectedHasChanged) {
        QPen p = pen();
        // The dash marks the selection on the item's own pen, so pen() returns a dashed style
        // while the item is selected.
        p.setStyle(isSelected() ? Qt::DashLine : Qt::SolidLine);
        setPen(p);
        if (isSelected())
            emit selectedChange(this);
        updateScene(this);
    }
    return BezierBaseItem::itemChange(change, value);
}

void BezierDrawItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_points.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(pen());
    // drawPath() would fill an open path as if it were closed, so an open drawing gets a
    // transparent brush.
    painter->setBrush(closed ? brush() : QBrush(Qt::transparent));
    painter->drawPath(m_path);
    if (isSelected())
        paintEditOverlay(painter);
    setPath(m_path);
}
