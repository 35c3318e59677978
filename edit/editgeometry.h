#pragma once

#include "store/jpginfo.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

// The computations behind the edit window's crop, tilt, scale and canvas tools, apart from the
// widgets, so that each rule can be checked on its own.
namespace editgeometry {

// Height ÷ width of a ratio entry "W x H", "W X H" or "W:H" (white space simplified first);
// -1, a free ratio, for any other text and for a width of 0.
double ratioFromText(const QString &text);

// Halves round upward, also for negative values.
int roundHalfUp(double v);

// The crop rectangle of a selection's bounding box: x, y, width and height each rounded.
QRect cropRect(const QRectF &bounds);

// The part of `image` inside `rect` clipped to `outline` (in the rectangle's own frame) on a
// transparent picture of the rectangle's whole size; the text entries stay. A null picture when a
// side is under 1 pixel or the picture would exceed `budget` pixels.
QImage cropImage(const QImage &image, const QRectF &rect, const QPainterPath &outline, qint64 budget);

// Captions inside `rect` (edges included) move with its corner; the others are dropped.
void cropCaptions(QList<Tiption> &captions, const QRectF &rect);

// The largest factor by which a picture of `size`, unrotated and centred, still fits inside
// itself turned by `degrees`.
double tiltScale(double degrees, const QSize &size);
QSizeF tiltFrameSize(double degrees, const QSize &size);

// The picture turned by `degrees` (clockwise on screen), smoothly, on its bounding box.
QImage tiltedImage(const QImage &image, double degrees);
// The crop of a tilt: the largest rectangle of whole pixels, of the picture's proportions and
// centred on it, that lies within the opaque part of tiltedImage() of a picture of `size`, so
// that no half-covered pixel of the turned outline comes into the result.
QRect tiltCropRect(double degrees, const QSize &size);

// Whether a picture of this size may be made: both sides at least 1 and within the budget.
bool sizeAllowed(const QSize &size, qint64 budget);

// `image` resampled to exactly `target`, ignoring its aspect; null when refused or failed.
QImage scaledImage(const QImage &image, const QSize &target, qint64 budget);

// Caption positions multiplied by the factors, truncated toward zero.
void scaleCaptions(QList<Tiption> &captions, double sw, double sh);

// Reads the file at a reduced size so that the decoder does the scaling (a JPEG in its DCT
// domain), then turns and mirrors it as `record` says. `target` is in the displayed
// orientation; `sw` and `sh` receive the factors in that orientation. False, with `error` set,
// for a missing, empty or unreadable file or a size that is refused.
bool scaleFromFile(const QString &path, const JpgInfo &record, const QSize &target, qint64 budget,
                   QImage *out, double *sw, double *sh, QString *error);

// Where the base picture's top-left corner lands on the canvas for an anchor id 0 to 8
// (row by row); (0, 0) for any other id.
QPointF anchorOffset(int id, const QSize &base, const QSizeF &canvas);

// The offset and the added size of the "Add Space" margins, in pixels or in percent of the
// original size.
QPointF addSpaceOffset(int top, int left, bool percent, const QSizeF &original);
QSizeF addedSpace(int top, int left, int right, int bottom, bool percent, const QSizeF &original);

// A size in whole pixels (toolkit rounding, halves up): what the size fields show and what the
// scale and canvas tools make; 0 for a side that is not a number or out of range.
QSize pixelSize(const QSizeF &size);

// `base` drawn at `offset` on a canvas filled with `background` (alpha included); null when
// the canvas is refused.
QImage canvasImage(const QImage &base, const QSizeF &canvas, const QPointF &offset, const QColor &background,
                   qint64 budget);

// Captions that stay on the canvas move by the offset; the others are dropped.
void canvasCaptions(QList<Tiption> &captions, const QPointF &offset, const QSizeF &canvas);

} // namespace editgeometry
