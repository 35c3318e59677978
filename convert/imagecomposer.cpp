#include "convert/imagecomposer.h"

#include "platform/logging.h"
#include "platform/trash.h"

#include <QFileInfo>
#include <QGraphicsTextItem>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <cmath>

namespace {

// Halves round upward: R(2.5) = 3, R(-2.5) = -2.
int roundHalfUp(double v)
{
    return int(std::floor(v + 0.5));
}

} // namespace

JpgInfo ImageComposer::transform_tiptions(JpgInfo info, int width, int height, float ratio)
{
    const int rotation = ((info.rotation % 360) + 360) % 360;
    const bool quarter = rotation == 90 || rotation == 270;
    const double NW = quarter ? height : width;
    const double NH = quarter ? width : height;
    for (Tiption &t : info.list_tiption) {
        const double x = t.pos.x();
        const double y = t.pos.y();
        double X = x;
        double Y = y;
        switch (rotation) {
        case 90:
            X = NW - y;
            Y = x;
            break;
        case 180:
            X = NW - x;
            Y = NH - y;
            break;
        case 270:
            X = y;
            Y = NH - x;
            break;
        default:
            break;
        }
        if (!info.hflip)
            X = NW - X;
        if (!info.vflip)
            Y = NH - Y;
        t.pos =
            QPoint(roundHalfUp(roundHalfUp(X) * double(ratio)), roundHalfUp(roundHalfUp(Y) * double(ratio)));
    }
    info.rotation = 0;
    info.hflip = true;
    info.vflip = true;
    return info;
}

QImage ImageComposer::render_textItem(QGraphicsTextItem *item, float factor)
{
    const QRectF b = item->boundingRect();
    const int w = roundHalfUp(b.width() * factor);
    const int h = roundHalfUp(b.height() * factor);
    if (w <= 0 || h <= 0)
        return QImage();
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(factor, factor);
    QStyleOptionGraphicsItem option;
    option.exposedRect = b;
    item->paint(&painter, &option, nullptr);
    painter.end();
    return image;
}

bool ImageComposer::embed_tiptions(QImage *image, const JpgInfo &info, int mode, float ratio)
{
    if (!image || image->isNull() || info.list_tiption.isEmpty())
        return true;
    QPainter painter(image);
    QGraphicsTextItem item;
    for (const Tiption &t : info.list_tiption) {
        item.setPlainText(t.caption);
        QColor color = t.color;
        color.setAlpha(t.alpha);
        item.setDefaultTextColor(color);
        QFont font = t.font;
        if (mode == -2)
            font.setPointSizeF(t.font.pointSizeF());
        item.setFont(font);
        const QRectF b = item.boundingRect();
        const QPointF corner(t.pos.x() - 0.5 * b.width() * ratio, t.pos.y() - 0.5 * b.height() * ratio);
        const QImage text = render_textItem(&item, ratio);
        if (!text.isNull())
            painter.drawImage(corner, text);
    }
    painter.end();
    return true;
}

bool ImageComposer::moveToTrash(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return false;
    QString error;
    if (platform::moveToTrash(info.absoluteFilePath(), &error))
        return true;
    qCDebug(lcConvert) << "ImageComposer::moveToTrash:" << path << error;
    return false;
}
