#pragma once

#include <QLineF>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QVector>

// Arithmetic of the drawing items and their handles, shared by painting, the mouse handlers and
// the tests.
namespace itemgeometry {

// Zooms are percentages. Anything below this (zero, negative, not a number) is taken as this,
// so that sizes divided by the zoom stay finite.
constexpr double kMinZoom = 0.01;
double usableZoom(double zoom);

// Half the side of a resize handle in item units: 4 screen pixels up to 200 %, never below 2.
int handleHalfSize(double zoom);

// Radius within which a Bézier point is picked and with which it is drawn; at least 1.
int bezierPointRadius(double zoom);

// A height-to-width ratio is kept only when it is a finite value above 0; null, 0, negative,
// infinite or NaN mean free resizing.
bool isFixedRatio(const double *ratio);

// The rectangle of a shape being drawn from r's top-left corner towards p (item coordinates).
// ratio: the kept height-to-width ratio, or null when none applies. square: Control held.
// Returns r unchanged unless p lies right of and below r's corner by at least one whole unit.
QRectF drawnRect(const QRectF &r, const QPointF &p, const double *ratio, bool square);

// The dotted alignment grid of a selected crop frame: square cells of an eighth of the longer
// side; the side that gives the step leaves its last cell empty. No lines when the step is
// below one unit.
struct CropGrid
{
    QVector<QLineF> horizontal;
    QVector<QLineF> vertical;
};
CropGrid cropGridLines(const QRectF &r);

// The filled head at the second point of a line drawn with a pen of this width. Empty for a
// line of length 0, which has no direction.
QPolygonF arrowHead(const QLineF &line, int pen_width);

// Control-key axis lock of free paths and Bézier previews. p is the wanted point, c the current
// point, direction the axis of the last segment (1 horizontal, -1 vertical, 0 none). Pulls p onto
// one axis through c; the axis changes only after more than threshold units along the other
// one. Returns false when the move is to be ignored (p and direction are then unchanged).
bool lockToAxis(QPointF *p, const QPointF &c, int *direction, int threshold);

} // namespace itemgeometry
