/*
 * Draws the grid cell of a sub-folder: folder picture first, then the name centred in bold, then
 * the frame. The scaled picture is cached in function statics shared by all folder cells, while
 * box, mode and caption come from the cell's own base-class fields. The skin is read through a
 * pointer at each paint, so a new skin shows at the next repaint without new cell values.
 */
#include "browse/customtypedir.h"

#include "browse/gridcellpaint.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace {
// The folder picture at the box size. Every folder cell draws the same one, so it is scaled once
// per box and mode rather than at every paint.
QPixmap folderPixmap(const QSize &box, Qt::TransformationMode mode)
{
    static QPixmap scaled;
    static QSize scaledBox;
    static int scaledMode = -1;
    // Only the last box and mode are kept, so cells of two sizes painted in turn would rescale
    // every time. An empty box leaves a null pixmap and comes through here at each call.
    if (scaled.isNull() || scaledBox != box || scaledMode != mode) {
        QPixmap source(QStringLiteral(":/icons/folder.png"));
        if (source.isNull())
            source = QApplication::style()->standardIcon(QStyle::SP_DirIcon).pixmap(256, 256);
        scaled = box.isEmpty() ? QPixmap() : source.scaled(box, Qt::IgnoreAspectRatio, mode);
        scaledBox = box;
        scaledMode = mode;
    }
    return scaled;
}
} // namespace

CustomTypeDir::CustomTypeDir(const QString &dirName, int boxWidth, int boxHeight, int textHeight,
                             int transformationMode, int *skinStyle)
    : GridCellValue(dirName, boxWidth, boxHeight, textHeight, transformationMode, skinStyle)
{
}

QRect CustomTypeDir::captionRect(const QRect &rect, int textHeight)
{
    // QRect::bottom() is top + height - 1: a cell 100 high at top 0 has bottom 99, so a text
    // height of 20 gives rows 74 to 93.
    return QRect(rect.left(), rect.bottom() - 5 - textHeight, rect.right() - rect.left() + 1, textHeight);
}

void CustomTypeDir::paint(QPainter *painter, const QRect &rect, bool selected) const
{
    painter->save();
    const int skin = skinStyle();

    const QPixmap pixmap =
        folderPixmap(QSize(thumb_width, thumb_height), Qt::TransformationMode(transformation_mode));
    if (!pixmap.isNull())
        painter->drawPixmap(gridcell::pixmapOrigin(rect, pixmap.size(), text_height), pixmap);

    painter->setPen(QColor(skin == 1 ? Qt::white : Qt::black));
    painter->drawText(captionRect(rect, text_height), Qt::AlignHCenter | Qt::AlignVCenter,
                      gridcell::elidedCaption(file_name, rect, true));

    if (!selected)
        gridcell::drawFrame(painter, rect, skin);
    painter->restore();
}
