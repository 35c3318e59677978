#include "browse/gridcellpaint.h"

#include "platform/filenamecodec.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>

namespace gridcell {

QColor frameColor(int skinStyle)
{
    switch (skinStyle) {
    case 1:
    case 10:
    case 13:
        return QColor(Qt::white);
    case 2:
    case 3:
    case 4:
        return QColor(164, 92, 77);
    case 5:
    case 12:
        return QColor(QStringLiteral("hotpink"));
    case 6:
        return QColor(0, 80, 255);
    case 8:
        return QColor(185, 185, 80);
    case 9:
        return QColor(QStringLiteral("navy"));
    case 11:
        return QColor(QStringLiteral("limegreen"));
    default:
        return QColor(Qt::black);
    }
}

QPoint pixmapOrigin(const QRect &cell, const QSize &pixmap, int textHeight)
{
    const QPoint c = cell.center();
    return QPoint(c.x() - pixmap.width() / 2 + 1, c.y() - textHeight / 2 - pixmap.height() / 2 + 1);
}

int captionWidth(const QRect &cell)
{
    return int(1.24 * (cell.right() - cell.left() + 1) - 30);
}

QString elidedCaption(const QString &text, const QRect &cell, bool bold)
{
    // Painting runs on the GUI thread only; building metrics per cell would cost a font lookup.
    static const QFontMetrics normal(QFont(QStringLiteral("Arial"), 12, QFont::Normal));
    static const QFontMetrics boldMetrics(QFont(QStringLiteral("Arial"), 12, QFont::Bold));
    // A byte of the name that is not UTF-8 shows escaped, as the file manager writes it, not as a box.
    return (bold ? boldMetrics : normal)
        .elidedText(platform::shownFileName(text), Qt::ElideRight, captionWidth(cell));
}

void drawFrame(QPainter *painter, const QRect &cell, int skinStyle)
{
    painter->setPen(QPen(frameColor(skinStyle), 1, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRect(cell.left() + 1, cell.top() + 1, cell.right() - cell.left() - 1,
                                   cell.bottom() - cell.top() - 1),
                             5, 5, Qt::AbsoluteSize);
}

} // namespace gridcell
