/*
 * Computes fit ratios, decode sizes and zoom percents from plain numbers, keeping no state between
 * calls. The fit ratio passes through the pixel budget last, and the same budget gives the percent
 * limit for decoded pictures. Stored zooms and EXIF orientations are checked before use.
 */
#include "viewer/zoommath.h"

#include <QtMath>

#include <cmath>

namespace zoommath {

namespace {
constexpr int kScrollBarRoom = 17;
}

float fitRatio(const FitInput &in)
{
    const int w = in.stored.width();
    const int h = in.stored.height();
    if (w <= 0 || h <= 0)
        return 1.0f;
    // A viewer that has not been laid out yet fits into a single pixel; its resize reloads it.
    const double W = qMax(1, in.widget.width());
    const double H = qMax(1, in.widget.height());
    const bool turned = in.rotation % 180 != 0;
    const double dw = turned ? h : w;
    const double dh = turned ? w : h;
    const double rw = W / dw;
    const double rh = H / dh;

    int room = in.scrollBarRoom ? kScrollBarRoom : 0;
    const double proportion = double(h) / w;
    // A picture with the viewer's own proportions fits both ways at once, so no scroll bar needs
    // room.
    if (qAbs(proportion - (turned ? W / H : H / W)) < 0.001)
        room = 0;

    double r;
    // The height overflows only when rw exceeds rh, and just then a vertical bar takes width: W
    // 1017, H 500 and a 2000 x 2000 picture give 1000 / 2000 = 0.5.
    if (in.mode == FitWidth)
        r = rw > rh ? qMax(1.0, W - room) / dw : rw;
    else if (in.mode == FitHeight)
        r = rh > rw ? qMax(1.0, H - room) / dh : rh;
    else
        r = qMin(rw, rh);

    float ratio = float(r);
    if (ratio > 1.0f && !in.enlargeSmaller)
        ratio = 1.0f;
    // Applied after the enlargement rule, so that an allowed enlargement is bounded too.
    const double cap = budgetRatio(QSize(w, h));
    if (ratio > cap)
        ratio = float(cap);
    return ratio;
}

QSize scaledSize(const QSize &stored, double ratio)
{
    return QSize(qMax(1, int(std::floor(stored.width() * ratio + 0.5))),
                 qMax(1, int(std::floor(stored.height() * ratio + 0.5))));
}

double budgetRatio(const QSize &size)
{
    const double pixels = double(qMax(1, size.width())) * qMax(1, size.height());
    // Slightly under the exact root, so that rounding the sides up cannot cross the budget.
    return std::sqrt(double(kPixelBudget) / pixels) * 0.999;
}

float maxPercentFor(const QSize &decoded)
{
    const double pixels = double(qMax(1, decoded.width())) * qMax(1, decoded.height());
    return float(std::floor(100.0 * std::sqrt(double(kPixelBudget) / pixels)));
}

float stepTarget(float current, int a, float b, int step, int zoomMax)
{
    // An explicit target skips both the floor and zoomMax.
    if (b >= 1.0f)
        return b;
    const float f = float(step) * a + current;
    if (f < kStepFloor)
        return kStepFloor;
    if (f > zoomMax)
        return float(zoomMax);
    return f;
}

float sanitizedZoom(float zoom)
{
    // NaN compares false with everything, so the range test alone would let it through.
    if (!std::isfinite(zoom) || zoom < kMinZoom)
        return 100.0f;
    return zoom;
}

bool fromExifOrientation(int orientation, int *rotation, bool *hflip, bool *vflip)
{
    // True means an axis is not mirrored: orientation 1, already upright, gives rotation 0 with
    // both flags true. Mirroring is expressed through hflip and the rotation alone, so vflip stays
    // true.
    static const struct
    {
        int rotation;
        bool hflip;
    } table[8] = {{0, true},   {0, false}, {180, true},  {180, false},
                  {90, false}, {90, true}, {270, false}, {270, true}};
    // The outputs are left untouched on failure.
    if (orientation < 1 || orientation > 8)
        return false;
    *rotation = table[orientation - 1].rotation;
    *hflip = table[orientation - 1].hflip;
    *vflip = true;
    return true;
}

} // namespace zoommath
