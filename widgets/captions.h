#pragma once

#include "store/jpginfo.h"

#include <QImage>
#include <QPointF>
#include <QSizeF>

class QGraphicsTextItem;

// Captions burnt into saved and converted pictures. Captions are stored in the frame of the file's
// pixels; these move them into the frame of the turned and mirrored picture and paint them. Static and
// without state, so that the save options and batch convert share one implementation.
namespace captions {

// Positions moved into the turned and mirrored frame of a width x height stored picture and scaled by
// ratio; the result is the record with rotation 0 and no mirroring.
JpgInfo transform_tiptions(JpgInfo jpginfo, int width, int height, float ratio);

// Where a caption's text of `box` size goes in a picture of `picture` size: centred on `centre`,
// moved as little as needed to lie whole inside the picture; a text wider or taller than the
// picture starts at its left or top edge. Returns the text's top-left corner.
// A point of the stored picture carried into the picture turned clockwise by `rotation` (0, 90,
// 180 or 270) and then mirrored across the turned picture where asked.
QPointF turnedPoint(const QPointF &point, const QSize &stored, int rotation, bool mirrorX, bool mirrorY);

QPointF corner_inside(const QSize &picture, const QSizeF &box, const QPointF &centre);

// Paints each caption's text centred on its position (kept inside the picture, see corner_inside), at `ratio`
// times its stored point size (mode -2, the only mode callers use). Mono and indexed pictures are painted on
// a 32-bit copy and converted back.
bool embed_tiptions(QImage *image, const JpgInfo &jpginfo, int mode, float ratio);

// The item drawn at `factor` into a transparent ARGB32 picture.
QImage render_textItem(QGraphicsTextItem *item, float factor);

} // namespace captions
