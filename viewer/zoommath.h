#pragma once

#include "imageformats/decodecheck.h"

#include <QSize>
#include <QtGlobal>

// The arithmetic of the viewer's fit and zoom modes, kept free of widgets so that it can be
// checked on its own.
namespace zoommath {

enum ZoomMode { PreviousZoom = 0, ZoomByFactor = 1, FitBoth = 2, FitWidth = 3, FitHeight = 4 };
// How a viewer reads and shows its picture (its fsc_mode): the fit view decodes at the fitted size
// and does not scale; the zoom view decodes the whole picture and the view scales it.
enum ViewMode { FitView = 0, ZoomView = 1 };

// Largest picture the viewer decodes, resamples or shows at its displayed size: the decoders' own.
constexpr qint64 kPixelBudget = decodecheck::kPixelBudget;

// Smallest percent a zoom step reaches; explicit targets may go lower, down to kMinZoom.
constexpr float kStepFloor = 5.0f;
constexpr float kMinZoom = 1.0f;

struct FitInput
{
    QSize widget;              // the whole viewer widget
    int rotation = 0;          // record rotation in degrees
    QSize stored;              // picture size before rotation
    int mode = FitBoth;        // zoom mode; anything but FitWidth and FitHeight fits both ways
    bool scrollBarRoom = true; // false in full screen or with several viewers shown
    bool enlargeSmaller = false;
};

// Ratio at which the fit view decodes the picture. Never zero; an unknown size gives 1, and the
// result is lowered so that the fitted picture stays within the pixel budget.
float fitRatio(const FitInput &in);

// Size the reader decodes at for a ratio: each side rounded, at least one pixel.
QSize scaledSize(const QSize &stored, double ratio);

// Largest ratio at which a picture of this size stays within the pixel budget.
double budgetRatio(const QSize &size);

// Largest zoom percent at which a decoded picture of this size is shown within the pixel budget.
float maxPercentFor(const QSize &decoded);

// Target of a zoom step from `current` in direction `a`, or the explicit target `b` when b >= 1;
// steps stop at kStepFloor and at zoomMax.
float stepTarget(float current, int a, float b, int step, int zoomMax);

// A stored zoom made usable: non-finite or below kMinZoom gives 100.
float sanitizedZoom(float zoom);

// Rotation and flips that show a picture with the given EXIF orientation (1 to 8) upright.
bool fromExifOrientation(int orientation, int *rotation, bool *hflip, bool *vflip);

} // namespace zoommath
