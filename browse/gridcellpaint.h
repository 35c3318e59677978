#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

// Geometry and drawing shared by the picture and folder cells of the thumbnail grid.
namespace gridcell {

// Frame colour of an unselected cell for a skin style; unknown styles are black.
QColor frameColor(int skinStyle);

// Top-left corner of a thumbnail of `pixmap` size: centred across the cell and in the height
// above a caption of `textHeight`.
QPoint pixmapOrigin(const QRect &cell, const QSize &pixmap, int textHeight);

// Width the caption is elided to: 1.24 times the cell width, less 30.
int captionWidth(const QRect &cell);

// The name `text` as shown (platform::shownFileName) elided on the right to captionWidth(),
// measured in Arial 12 (bold for folders). The metrics are made once, not per paint.
QString elidedCaption(const QString &text, const QRect &cell, bool bold);

// The rounded frame of an unselected cell, 1 pixel in the skin's frame colour, no fill.
void drawFrame(QPainter *painter, const QRect &cell, int skinStyle);

} // namespace gridcell
