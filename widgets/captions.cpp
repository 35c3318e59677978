/*
 * Moves captions from the frame of the stored pixels into that of the turned, mirrored and scaled
 * picture, then paints them. transform_tiptions maps positions through turnedPoint and returns a
 * record marked as unturned. embed_tiptions takes positions as they are, so a turned or mirrored
 * record has to go through transform_tiptions first. Each text is rendered by render_textItem and
 * placed by corner_inside.
 */
#include "widgets/captions.h"

#include <QGraphicsTextItem>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <cmath>

namespace {

// Nearest integer, halves upward: 2.5 -> 3, -2.5 -> -2.
int roundHalfUp(double v)
{
    return int(std::floor(v + 0.5));
}

} // namespace

namespace captions {

QPointF turnedPoint(const QPointF &point, const QSize &stored, int rotation, bool mirrorX, bool mirrorY)
{
    const bool across = rotation == 90 || rotation == 270;
    // The size after the turn: a 100 x 50 picture turned by 90 is 50 wide, so point (10, 20) lands
    // at (50 - 20, 10) = (30, 10).
    const double w = across ? stored.height() : stored.width();
    const double h = across ? stored.width() : stored.height();
    const double x = point.x();
    const double y = point.y();
    QPointF p = point;
    switch (rotation) {
    case 90:
        p = QPointF(w - y, x);
        break;
    case 180:
        p = QPointF(w - x, h - y);
        break;
    case 270:
        p = QPointF(y, h - x);
        break;
    default:
        break;
    }
    if (mirrorX)
        p.setX(w - p.x());
    if (mirrorY)
        p.setY(h - p.y());
    return p;
}

JpgInfo transform_tiptions(JpgInfo jpginfo, int width, int height, float ratio)
{
    for (Tiption &t : jpginfo.list_tiption) {
        // The record's flags say "not mirrored" when set.
        const QPointF p = turnedPoint(QPointF(t.pos), QSize(width, height), jpginfo.rotation, !jpginfo.hflip,
                                      !jpginfo.vflip);
        // The ratio comes after the turn, because width and height are the unscaled size: (30, 10)
        // at ratio 0.5 becomes (15, 5).
        t.pos = QPoint(roundHalfUp(roundHalfUp(p.x()) * double(ratio)),
                       roundHalfUp(roundHalfUp(p.y()) * double(ratio)));
    }
    // The positions now include the turn and the mirroring; with the old values kept, a second
    // pass would apply them again.
    jpginfo.rotation = 0;
    jpginfo.hflip = true;
    jpginfo.vflip = true;
    return jpginfo;
}

QPointF corner_inside(const QSize &picture, const QSizeF &box, const QPointF &centre)
{
    auto along = [](double middle, double length, int room) {
        const double start = middle - 0.5 * length;
        // The bound at zero is applied last so that it wins for oversized text. In a room of 100,
        // length 30 around 95 starts at 70 instead of 80; length 120 gives -20, then 0.
        return qMax(0.0, qMin(start, room - length));
    };
    return QPointF(along(centre.x(), box.width(), picture.width()),
                   along(centre.y(), box.height(), picture.height()));
}

QImage render_textItem(QGraphicsTextItem *item, float factor)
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

bool embed_tiptions(QImage *image, const JpgInfo &jpginfo, int mode, float ratio)
{
    Q_UNUSED(mode)
    if (!image || image->isNull() || jpginfo.list_tiption.isEmpty())
        return true;
    // A painter cannot open on 1-bit or indexed pictures: paint on a 32-bit copy.
    const QImage::Format original = image->format();
    const bool paintable = original != QImage::Format_Mono && original != QImage::Format_MonoLSB &&
                           original != QImage::Format_Indexed8 && original != QImage::Format_Alpha8 &&
                           original != QImage::Format_Grayscale8 && original != QImage::Format_Grayscale16;
    QImage copy;
    QImage *target = image;
    if (!paintable) {
        copy =
            image->convertToFormat(image->hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        target = &copy;
    }
    QPainter painter(target);
    QGraphicsTextItem item;
    for (const Tiption &t : jpginfo.list_tiption) {
        item.setPlainText(t.caption);
        QColor color = t.color;
        // The caption's separate alpha replaces the one in its colour.
        color.setAlpha(t.alpha);
        item.setDefaultTextColor(color);
        QFont font = t.font;
        font.setPointSizeF(t.font.pointSizeF());
        item.setFont(font);
        // Text, colour and font must be set by now, since the rendering and the box both read the
        // item.
        const QImage text = render_textItem(&item, ratio);
        const QSizeF box = item.boundingRect().size() * double(ratio);
        painter.drawImage(corner_inside(target->size(), box, QPointF(t.pos)), text);
    }
    // The painter has to let go of the copy before it is converted back.
    painter.end();
    if (!paintable)
        *image = copy.convertToFormat(original);
    return true;
}

} // namespace captions
