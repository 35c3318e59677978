/*
 * Draws the grid cell of a picture. The thumbnail is looked up by path in the pixmap cache, then
 * among the thumbnails held in memory; if neither has it, the broken mark is drawn when the cell
 * carries a reason, and otherwise the box stays empty. The caption follows in each case, and the
 * frame unless the cell is selected.
 */
#include "browse/customtypefile.h"

#include "browse/gridcellpaint.h"
#include "browse/thumbnailheld.h"
#include "imageformats/decodecheck.h"
#include "platform/pngread.h"
#include "widgets/brokenmark.h"

#include <QPainter>
#include <QPixmap>

CustomTypeFile::CustomTypeFile(const QString &thumbPath, const QString &fileName, int boxWidth, int boxHeight,
                               int textHeight, int transformationMode, int *skinStyle)
    : GridCellValue(fileName, boxWidth, boxHeight, textHeight, transformationMode, skinStyle),
      thumb_path(thumbPath)
{
}

QPoint CustomTypeFile::captionBaseline(const QRect &rect, int textHeight)
{
    // This is a text baseline, not a box corner: with left 0, bottom 99 and a text height of 20
    // the caption starts at (20, 89).
    return QPoint(rect.left() + 20, rect.bottom() - textHeight / 2);
}

QRect CustomTypeFile::markRect(const QRect &rect, int boxWidth, int boxHeight, int textHeight)
{
    // A default-constructed cell has a box of -1 by -1; the lower bound of 1 keeps the rectangle
    // valid.
    const QSize box(qMax(1, boxWidth), qMax(1, boxHeight));
    return QRect(gridcell::pixmapOrigin(rect, box, textHeight), box);
}

QString CustomTypeFile::shownReason() const
{
    // The cell has room for a few words; the tool tip and the viewer say the whole sentence.
    return isBroken() ? decodecheck::shortText(broken_reason) : QString();
}

QRect CustomTypeFile::reasonRect(const QRect &box)
{
    return brokenmark::reasonRect(box);
}

QFont CustomTypeFile::reasonFont(const QFont &base)
{
    return brokenmark::reasonFont(base);
}

void CustomTypeFile::paint(QPainter *painter, const QRect &rect, bool selected) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);

    // Through the pixmap cache, so an unchanged file is decoded once.
    QPixmap pixmap = thumb_path.isEmpty() ? QPixmap() : pngread::cachedPixmap(thumb_path);
    if (pixmap.isNull() && !thumb_path.isEmpty())
        pixmap = QPixmap::fromImage(thumbnailheld::find(thumb_path)); // one that could not be stored
    if (!pixmap.isNull()) {
        // The ratio is kept, so the result can be smaller than the box: 200 x 100 in a box of 100
        // x 100 becomes 100 x 50. The origin is therefore computed from the scaled size.
        pixmap = pixmap.scaled(QSize(thumb_width, thumb_height), Qt::KeepAspectRatio,
                               Qt::TransformationMode(transformation_mode));
        painter->drawPixmap(gridcell::pixmapOrigin(rect, pixmap.size(), text_height), pixmap);
    } else if (isBroken()) {
        brokenmark::paint(painter, markRect(rect, thumb_width, thumb_height, text_height), shownReason());
    }

    painter->setPen(QColor(Qt::black));
    painter->drawText(captionBaseline(rect, text_height), gridcell::elidedCaption(file_name, rect, false));

    if (!selected)
        gridcell::drawFrame(painter, rect, skinStyle());
    painter->restore();
}
