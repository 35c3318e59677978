#include "browse/customtypefile.h"

#include "browse/gridcellpaint.h"

#include <QPainter>
#include <QPixmap>

CustomTypeFile::CustomTypeFile(const QString &thumbPath, const QString &fileName, int boxWidth,
                               int boxHeight, int textHeight, int transformationMode, int *skinStyle)
    : text_height(textHeight), thumb_width(boxWidth), thumb_height(boxHeight), thumb_path(thumbPath),
      file_name(fileName), cell_size(boxWidth + 12, boxHeight + textHeight + 12),
      transformation_mode(transformationMode), skin_style(skinStyle)
{
}

QPoint CustomTypeFile::captionBaseline(const QRect &rect, int textHeight)
{
    return QPoint(rect.left() + 20, rect.bottom() - textHeight / 2);
}

void CustomTypeFile::paint(QPainter *painter, const QRect &rect, bool selected) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);

    // QPixmap goes through the pixmap cache, so an unchanged file is decoded once.
    QPixmap pixmap(thumb_path);
    if (!pixmap.isNull()) {
        pixmap = pixmap.scaled(QSize(thumb_width, thumb_height), Qt::KeepAspectRatio,
                               Qt::TransformationMode(transformation_mode));
        painter->drawPixmap(gridcell::pixmapOrigin(rect, pixmap.size(), text_height), pixmap);
    }

    painter->setPen(QColor(Qt::black));
    painter->drawText(captionBaseline(rect, text_height), gridcell::elidedCaption(file_name, rect, false));

    if (!selected)
        gridcell::drawFrame(painter, rect, skin_style ? *skin_style : 0);
    painter->restore();
}
