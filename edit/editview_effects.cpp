// The editing view's way into the pixel engine: the selected outlines, the run and the result.
#include "edit/editview.h"
#include "edit/largepages.h"
#include "platform/logging.h"
#include "platform/parallelrunner.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QMessageBox>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

namespace {

// The pixels of the picture item, kept between previews: a fresh picture-sized block on every
// slider move costs more in new pages than the effect itself. A block still held by a pixmap
// somewhere else is never written again; a new one is made instead.
struct DisplayBuffer
{
    std::unique_ptr<quint32[]> data;
    qint64 pixels = 0;
};

std::shared_ptr<DisplayBuffer> &displayBuffer()
{
    static std::shared_ptr<DisplayBuffer> buffer;
    return buffer;
}

void releaseDisplayBuffer(void *info)
{
    delete static_cast<std::shared_ptr<DisplayBuffer> *>(info);
}

// The pixmap of a 32-bit ARGB picture, converted (premultiplied, or marked opaque) on all cores
// into the kept block, which the pixmap then uses without a copy.
QPixmap displayPixmap(const QImage &image, QGraphicsPixmapItem *item)
{
    if (image.isNull() || image.format() != QImage::Format_ARGB32)
        return QPixmap::fromImage(image);
    // Let go of the block the item shows, so that it can be written again.
    item->setPixmap(QPixmap());
    const int W = image.width(), H = image.height();
    const qint64 pixels = qint64(W) * H;
    std::shared_ptr<DisplayBuffer> &buffer = displayBuffer();
    if (!buffer || buffer.use_count() > 1 || buffer->pixels != pixels) {
        auto fresh = std::make_shared<DisplayBuffer>();
        fresh->data.reset(new (std::nothrow) quint32[size_t(pixels)]);
        if (!fresh->data)
            return QPixmap::fromImage(image);
        adviseLargePages(fresh->data.get(), size_t(pixels) * 4);
        fresh->pixels = pixels;
        buffer = fresh;
    }
    quint32 *to = buffer->data.get();
    std::atomic<bool> translucent{false};
    static const ParallelRunner runner;
    runner.run(H, std::clamp(16384 / std::max(W, 1), 1, 64), pixels, [&](int y0, int y1) {
        bool seen = false;
        for (int y = y0; y < y1; ++y) {
            const QRgb *from = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            quint32 *line = to + size_t(y) * W;
            // A plain copy first (opaque rows need nothing else), then the translucent pixels.
            quint32 all = 0xff000000u;
            for (int x = 0; x < W; ++x) {
                line[x] = from[x];
                all &= from[x];
            }
            if ((all & 0xff000000u) == 0xff000000u)
                continue;
            for (int x = 0; x < W; ++x) {
                const QRgb p = from[x];
                if (qAlpha(p) != 255) {
                    line[x] = qPremultiply(p);
                    seen = true;
                }
            }
        }
        if (seen)
            translucent = true;
    });
    QImage wrapped(reinterpret_cast<uchar *>(to), W, H, qsizetype(W) * 4,
                   translucent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32,
                   releaseDisplayBuffer, new std::shared_ptr<DisplayBuffer>(buffer));
    return QPixmap::fromImage(std::move(wrapped), Qt::NoFormatConversion);
}

} // namespace

bool EditView::applyEffect(int type, const ImageEffects::Options &option)
{
    if (!imageEffects_ptr || !scene())
        return false;
    // Each selected shape's outline goes to the engine on its own: a shape without area (a click
    // without a drag) is still a selection and changes no pixel, instead of counting as none.
    QVector<QPainterPath> outlines;
    const QList<QGraphicsItem *> selected = scene()->selectedItems();
    for (QGraphicsItem *item : selected) {
        if (!isSelectionShape(item))
            continue;
        const QPainterPath part = selectionPath(item);
        qCDebug(lcEdit) << "applyEffect selection" << part.boundingRect();
        outlines.append(part);
    }
    if (type < 1 || type > 22)
        return false;
    const ImageEffects::Status status = imageEffects_ptr->apply(type, outlines, option);
    switch (status) {
    case ImageEffects::Status::Applied:
        break;
    case ImageEffects::Status::NeedsRedEyeSelection:
        QMessageBox::information(this, tr("Information"), tr("Please select a circle around the red eye."));
        return false;
    case ImageEffects::Status::NeedsDotSelection:
        QMessageBox::information(this, tr("Information"), tr("Please select a region around the dot."));
        return false;
    default:
        qCDebug(lcEdit) << "applyEffect: effect" << type << "did not run, status" << int(status);
        return false;
    }
    if (pixmap_item && current_image_ptr)
        pixmap_item->setPixmap(displayPixmap(*current_image_ptr, pixmap_item));
    return true;
}
