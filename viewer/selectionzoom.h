#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>

// Zoom percent and centre (displayed-frame pixels at full size) that make a selection fill a
// viewport. The percent is held to minPercent..maxPercent. False for a selection less than one
// pixel wide or high, which has no zoom.
bool selectionZoom(const QRectF &selection, const QSize &viewport, int minPercent, int maxPercent,
                   int *percent, QPointF *centre);

// Whether a picture of this size enlarged by factor stays within the pixel budget.
bool scaledFitsBudget(const QSize &size, double factor);
