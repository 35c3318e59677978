#pragma once

#include "viewer/zoommath.h"

#include <QFont>
#include <QPointF>
#include <QSize>
#include <QString>

// The geometry of the viewer's overlays, kept free of widgets so that it can be checked alone.
namespace overlaymath {

// Zoom state of a viewer as far as the overlays care.
struct ZoomState
{
    int fsc_mode = zoommath::FitView; // a zoommath::ViewMode
    bool antialiasing = true; // resampling below 100 % in the zoom view
    int zoomStep = 10;        // percent per zoom step
    float record_zoom = 100;  // zoom percent of the shown record
    float percent_tmp = 100;  // percent the view shows now
    float fv_ratio3 = 1;      // fit ratio of the fit view
};

// Factor that keeps stars, the file-information line and caption fonts the same size on screen.
double overlayScale(const ZoomState &z);
// Factor from the displayed frame at full size to scene coordinates.
double positionScale(const ZoomState &z);

// Stored-frame point to displayed-frame point for a record's rotation and flips (true: not
// mirrored); `stored` is the picture's size in the file. displayToOrig is the inverse.
QPointF origToDisplay(const QPointF &p, int rotation, bool hflip, bool vflip, const QSize &stored);
QPointF displayToOrig(const QPointF &p, int rotation, bool hflip, bool vflip, const QSize &stored);

// Room left between the rightmost star and the viewer's right edge, in view pixels.
constexpr int kStarMargin = 6;
// Position of rating star i (0 is the rightmost) below and left of the reference corner.
QPointF starPosition(const QPointF &corner, int i, double s);

// Rich-text tool tip of a caption: the detail and link styled with the caption-detail font.
QString tiptionToolTip(const QFont &detailFont, const QString &textt, const QString &link);

// Text colour that marks the current viewer's file-information line against the plain colour c.
QColor highlightColor(const QColor &c);

} // namespace overlaymath
