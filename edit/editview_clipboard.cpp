/*
 * Copies or cuts the part of the picture under a selected outline to the system clipboard. The
 * first selected cut-out shape picks an area of the rendered scene, which is clipped to the
 * outline and handed over as a pixmap with a transparent surround, at picture size or scaled by
 * the view's zoom. Cutting is such a copy followed by an effect run that clears the area, so it
 * relies on the shape being selected again once the copy is made.
 */
#include "edit/editview.h"

#include "platform/logging.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QMessageBox>
#include <QPainter>
#include <QtMath>

namespace {
// A copy "this size" never makes a picture larger than this.
constexpr qint64 ThisSizePixelBudget = qint64(256) * 1000 * 1000;
} // namespace

// A null item on return means there was nothing to cut out; callers test that and not the pixmap.
QPixmap EditView::selectionToPixmap(QGraphicsItem *&item)
{
    item = nullptr;
    if (!scene())
        return QPixmap();
    QGraphicsItem *shape = nullptr;
    const QList<QGraphicsItem *> selected = scene()->selectedItems();
    for (QGraphicsItem *candidate : selected)
        if (isCutOutShape(candidate)) {
            shape = candidate;
            break;
        }
    if (!shape)
        return QPixmap();

    const QRectF r = shape->sceneBoundingRect();
    // The outline must be in pixmap coordinates, whose origin is the corner of the bounding
    // rectangle: with the shape at scene position (100, 50) and the corner at (98, 48), it is
    // shifted by (2, 2).
    const QPainterPath outline =
        shape->transform().map(shape->shape()).translated(shape->scenePos() - r.topLeft());
    const QImage full = renderToImage();
    const QImage part = full.copy(qRound(r.x()), qRound(r.y()), qRound(r.width()), qRound(r.height()));
    QPixmap pixmap(int(r.width()), int(r.height()));
    pixmap.fill(Qt::transparent);
    if (!pixmap.isNull()) {
        QPainter painter(&pixmap);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.setClipPath(outline, Qt::ReplaceClip);
        painter.drawImage(QPointF(0, 0), part);
    }
    item = shape;
    return pixmap;
}

bool EditView::fitsThisSize(const QSize &size)
{
    // At 150 percent, 4000 x 3000 becomes 6000 x 4500, which is 27 million pixels and fits. The
    // product is formed in double, so large sides cannot overflow an integer.
    const double f = zoom / 100.0;
    const double w = qCeil(size.width() * f);
    const double h = qCeil(size.height() * f);
    if (w >= 1 && h >= 1 && w * h <= double(ThisSizePixelBudget))
        return true;
    QMessageBox::warning(this, tr("Failed"), tr("The picture is too large to copy at this size."));
    return false;
}

QGraphicsItem *EditView::selectionToClipboard(bool thisSize)
{
    QGraphicsItem *shape = nullptr;
    const QPixmap pixmap = selectionToPixmap(shape);
    if (!shape)
        return nullptr;
    if (!thisSize) {
        QApplication::clipboard()->setPixmap(pixmap);
    } else if (fitsThisSize(pixmap.size())) {
        const double f = zoom / 100.0;
        QApplication::clipboard()->setPixmap(
            pixmap.transformed(QTransform::fromScale(f, f), Qt::SmoothTransformation));
    }
    // Rendering deselected it.
    shape->setSelected(true);
    return shape;
}

void EditView::copy_to_clipboard()
{
    selectionToClipboard(false);
}

void EditView::copy_to_clipboard_this_size()
{
    selectionToClipboard(true);
}

void EditView::cut_to_clipboard()
{
    QGraphicsItem *shape = selectionToClipboard(false);
    // Without a selection shape the effect would clear the whole picture (the tilt frame is no
    // selection).
    if (!shape || !isSelectionShape(shape))
        return;
    // The area inside the shape becomes fully transparent. That changes the picture, so closing
    // must ask to save it.
    if (applyEffect(4, {0, 0}) && modified_flag_ptr)
        *modified_flag_ptr = true;
}
