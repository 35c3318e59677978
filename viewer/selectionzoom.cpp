/*
 * Turns a selected rectangle into a zoom percent with the point to centre on, and tells whether an
 * enlarged picture keeps to the pixel limit.
 */
#include "viewer/selectionzoom.h"

#include "viewer/zoommath.h"

#include <QtGlobal>
#include <cmath>

bool selectionZoom(const QRectF &selection, const QSize &viewport, int minPercent, int maxPercent,
                   int *percent, QPointF *centre)
{
    const double w = selection.width(), h = selection.height();
    // Negated so that a NaN width or height is refused too.
    if (!(w >= 1 && h >= 1) || viewport.width() <= 0 || viewport.height() <= 0)
        return false;
    const double u = qMin(viewport.width() / w, viewport.height() / h);
    // Rounded down so that the selection still fits: 800 / 300 gives 266, not 267.
    const double p = std::floor(u * 100);
    *percent = int(qBound(double(minPercent), p, double(qMax(minPercent, maxPercent))));
    *centre = QPointF(qRound(selection.x() + w / 2), qRound(selection.y() + h / 2));
    return true;
}

bool scaledFitsBudget(const QSize &size, double factor)
{
    // Multiplied as doubles, since the product of two large sizes overflows int.
    const double pixels = double(size.width()) * factor * double(size.height()) * factor;
    return std::isfinite(pixels) && pixels <= double(zoommath::kPixelBudget);
}
