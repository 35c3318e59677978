#include "browse/customtypefile.h"

#include "browse/gridcellpaint.h"
#include "imageformats/decodecheck.h"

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
    return QPoint(rect.left() + 20, rect.bottom() - textHeight / 2);
}

QRect CustomTypeFile::markRect(const QRect &rect, int boxWidth, int boxHeight, int textHeight)
{
    const QSize box(qMax(1, boxWidth), qMax(1, boxHeight));
    return QRect(gridcell::pixmapOrigin(rect, box, textHeight), box);
}

namespace {

QRect brokenFrame(const QRect &box)
{
    const int side = qBound(12, qMin(box.width(), box.height()) / 3, 48);
    return QRect(box.center().x() - side / 2, box.top() + qMax(2, box.height() / 8), side, side * 3 / 4);
}

} // namespace

QString CustomTypeFile::shownReason() const
{
    // The cell has room for a few words; the tool tip and the viewer say the whole sentence.
    return isBroken() ? decodecheck::shortText(broken_reason) : QString();
}

QRect CustomTypeFile::reasonRect(const QRect &box)
{
    const QRect frame = brokenFrame(box);
    return QRect(box.left() + 2, frame.bottom() + 4, box.width() - 4, box.bottom() - frame.bottom() - 4);
}

QFont CustomTypeFile::reasonFont(const QFont &base)
{
    QFont font = base;
    font.setPointSizeF(qMax(6.0, font.pointSizeF() * 0.8));
    return font;
}

namespace {

// A picture frame crossed out, with the reason below it in small type.
void drawBrokenMark(QPainter *painter, const QRect &box, const QString &reason)
{
    const QRect frame = brokenFrame(box);
    painter->setPen(QPen(QColor(150, 40, 40), 2));
    painter->setBrush(QColor(240, 230, 230));
    painter->drawRect(frame);
    painter->drawLine(frame.topLeft(), frame.bottomRight());
    painter->drawLine(frame.topRight(), frame.bottomLeft());
    painter->setFont(CustomTypeFile::reasonFont(painter->font()));
    painter->setPen(QColor(90, 20, 20));
    painter->drawText(CustomTypeFile::reasonRect(box), CustomTypeFile::ReasonFlags, reason);
}

} // namespace

void CustomTypeFile::paint(QPainter *painter, const QRect &rect, bool selected) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);

    // QPixmap goes through the pixmap cache, so an unchanged file is decoded once.
    QPixmap pixmap = thumb_path.isEmpty() ? QPixmap() : QPixmap(thumb_path);
    if (!pixmap.isNull()) {
        pixmap = pixmap.scaled(QSize(thumb_width, thumb_height), Qt::KeepAspectRatio,
                               Qt::TransformationMode(transformation_mode));
        painter->drawPixmap(gridcell::pixmapOrigin(rect, pixmap.size(), text_height), pixmap);
    } else if (isBroken()) {
        painter->save();
        drawBrokenMark(painter, markRect(rect, thumb_width, thumb_height, text_height), shownReason());
        painter->restore();
    }

    painter->setPen(QColor(Qt::black));
    painter->drawText(captionBaseline(rect, text_height), gridcell::elidedCaption(file_name, rect, false));

    if (!selected)
        gridcell::drawFrame(painter, rect, skinStyle());
    painter->restore();
}
