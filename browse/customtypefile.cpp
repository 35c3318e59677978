#include "browse/customtypefile.h"

#include "browse/gridcellpaint.h"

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

// A picture frame crossed out, with the reason below it in small type.
void drawBrokenMark(QPainter *painter, const QRect &box, const QString &reason)
{
    const int side = qBound(12, qMin(box.width(), box.height()) / 3, 48);
    const QRect frame(box.center().x() - side / 2, box.top() + qMax(2, box.height() / 8), side, side * 3 / 4);
    painter->setPen(QPen(QColor(150, 40, 40), 2));
    painter->setBrush(QColor(240, 230, 230));
    painter->drawRect(frame);
    painter->drawLine(frame.topLeft(), frame.bottomRight());
    painter->drawLine(frame.topRight(), frame.bottomLeft());
    QFont font = painter->font();
    font.setPointSizeF(qMax(6.0, font.pointSizeF() * 0.8));
    painter->setFont(font);
    painter->setPen(QColor(90, 20, 20));
    const QRect text(box.left() + 2, frame.bottom() + 4, box.width() - 4, box.bottom() - frame.bottom() - 4);
    painter->drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, reason);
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
        drawBrokenMark(painter, markRect(rect, thumb_width, thumb_height, text_height), broken_reason);
        painter->restore();
    }

    painter->setPen(QColor(Qt::black));
    painter->drawText(captionBaseline(rect, text_height), gridcell::elidedCaption(file_name, rect, false));

    if (!selected)
        gridcell::drawFrame(painter, rect, skinStyle());
    painter->restore();
}
