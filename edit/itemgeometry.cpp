/*
 * Computes sizes, rectangles, grid lines and arrow heads for drawing items from plain numbers. The
 * functions keep no state between calls; lockToAxis instead updates the point and the axis that
 * its caller passes in. Both handle sizes go through usableZoom first, so their divisions stay
 * finite.
 */
#include "edit/itemgeometry.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace itemgeometry {

double usableZoom(double zoom)
{
    // Also catches NaN, for which every comparison is false.
    if (!(std::isfinite(zoom) && zoom >= kMinZoom))
        return kMinZoom;
    return zoom;
}

int handleHalfSize(double zoom)
{
    // Gives 4 at 100 % and 8 at 50 %; at 300 % the floor is 1 and is raised to 2.
    return std::max(2, int(std::floor(4.0 / usableZoom(zoom) * 100.0)));
}

int bezierPointRadius(double zoom)
{
    return std::max(1, int(1000 / usableZoom(zoom)));
}

bool isFixedRatio(const double *ratio)
{
    return ratio && std::isfinite(*ratio) && *ratio > 0;
}

QRectF drawnRect(const QRectF &r, const QPointF &p, const double *ratio, bool square)
{
    // Truncation means that a drag of 0.9 units still counts as 0 and leaves the rectangle alone.
    const int dx = int(p.x() - r.x());
    const int dy = int(p.y() - r.y());
    if (dx <= 0 || dy <= 0)
        return r;
    qreal right;
    qreal bottom;
    if (isFixedRatio(ratio)) {
        // The longer drag distance becomes the width. From corner (10, 10) to p (50, 30) with a
        // ratio of 0.5, m is 40 and the result is 40 wide and 20 high. A kept ratio takes
        // precedence over the square.
        const int m = std::max(dx, dy);
        right = qRound(r.x() + m);
        bottom = qRound(r.y() + *ratio * m);
    } else if (square) {
        const int m = std::max(dx, dy);
        right = qRound(r.x() + m);
        bottom = qRound(r.y() + m);
    } else {
        right = qRound(p.x());
        bottom = qRound(p.y());
    }
    return QRectF(r.x(), r.y(), right - r.x(), bottom - r.y());
}

CropGrid cropGridLines(const QRectF &r)
{
    CropGrid grid;
    // Sides are compared after truncation, so 805 and 800 both give 100 and count as equal.
    const int a = int(r.width() * 0.125);
    const int b = int(r.height() * 0.125);
    int step;
    bool short_vertical;
    bool short_horizontal;
    if (a > b) {
        step = int(r.width() * 0.125);
        short_vertical = true;
        short_horizontal = false;
    } else if (a < b) {
        step = int(r.height() * 0.125);
        short_horizontal = true;
        short_vertical = false;
    } else {
        step = int(r.width() * 0.125);
        short_vertical = short_horizontal = true;
    }
    // A frame under 8 units (or turned inside out) would give a step that never advances.
    if (step < 1)
        return grid;
    // For a frame of 800 x 400 at the origin the step is 100: horizontal lines fall at 100, 200
    // and 300, and vertical ones at 100 to 600, with 700 left out.
    const qreal h_end = r.bottom() - (short_horizontal ? step : 0);
    for (int y = int(r.top() + step); y < h_end; y += step)
        grid.horizontal.append(QLineF(int(r.left()), y, int(r.right()), y));
    const qreal v_end = r.right() - (short_vertical ? step : 0);
    for (int x = int(r.left() + step); x < v_end; x += step)
        grid.vertical.append(QLineF(x, int(r.top()), x, int(r.bottom())));
    return grid;
}

QPolygonF arrowHead(const QLineF &line, int pen_width)
{
    const qreal length = line.length();
    if (!(length > 0))
        return QPolygonF();
    const qreal s = 6 * pen_width;
    const qreal x2 = line.p2().x();
    const qreal y2 = line.p2().y();
    // acos covers only half a turn, so lines that run level or downwards on screen take the rest
    // of the full turn.
    qreal angle = std::acos(line.dx() / length);
    if (line.dy() >= 0)
        angle = 6.283184 - angle;
    const qreal tip = s * 0.9238795637760319;
    const qreal half = s * 0.3826833568853094;
    QPolygonF head;
    // The base is centred on the second point and the tip lies beyond it. For a level line to the
    // right with pen width 1, the tip is about 5.5 units past the end and the base reaches 2.3 to
    // each side.
    head << QPointF(x2 + tip * std::cos(angle), y2 - tip * std::sin(angle))
         << QPointF(x2 - half * std::sin(angle), y2 - half * std::cos(angle))
         << QPointF(x2 + half * std::sin(angle), y2 + half * std::cos(angle));
    return head;
}

bool lockToAxis(QPointF *p, const QPointF &c, int *direction, int threshold)
{
    const int dx = int(qAbs(p->x() - c.x()));
    const int dy = int(qAbs(p->y() - c.y()));
    // Equal distances, 0 and 0 included, take the vertical branch. With direction 1 and a
    // threshold of 10, a move of 3 across and 8 down is ignored, while 12 down switches the axis.
    if (dx > dy) {
        if (*direction == -1 && dx <= threshold)
            return false;
        p->setY(c.y());
        *direction = 1;
    } else {
        if (*direction == 1 && dy <= threshold)
            return false;
        p->setX(c.x());
        *direction = -1;
    }
    return true;
}

} // namespace itemgeometry
