// The selection rectangle of a viewer, its record in picture pixels, and the clipboard copies.

#include "viewer/imageviewer.h"
#include "viewer/rectcutitem.h"
#include "viewer/selectionzoom.h"
#include "viewer/zoommath.h"
#include "widgets/resizingitem.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QMenu>
#include <QToolTip>
#include <QtMath>

void ImageViewer::build_selectRectMenu()
{
    selectRectMenu = new QMenu(this);
    connect(selectRectMenu->addAction(tr("Save As...")), &QAction::triggered, this,
            &ImageViewer::signal_selectRect_saveAs);
    connect(selectRectMenu->addAction(tr("Copy")), &QAction::triggered, this,
            &ImageViewer::copy_selection_to_clipboard);
    connect(selectRectMenu->addAction(tr("Save As This Size...")), &QAction::triggered, this,
            &ImageViewer::signal_selectRect_saveAs_this_size);
    connect(selectRectMenu->addAction(tr("Copy This Size")), &QAction::triggered, this,
            &ImageViewer::copy_selection_to_clipboard_this_size);
}

bool ImageViewer::is_prescaled()
{
    if (fsc_mode == zoommath::FitView)
        return fv_ratio3 < 1;
    const JpgInfo *rec = current_record();
    return fsc_mode == zoommath::ZoomView && settings.antialiasing && rec && percent_tmp < 100;
}

double ImageViewer::selection_scale()
{
    // In the fit view the item always holds the picture at the fit ratio, also above 1.
    return position_scale();
}

RectCutItem *ImageViewer::selectRect() const
{
    const QList<QGraphicsItem *> items = scene->items();
    for (QGraphicsItem *item : items)
        if (item->type() == RectCutItem::Type)
            return static_cast<RectCutItem *>(item);
    return nullptr;
}

void ImageViewer::set_selectRect_value(QGraphicsItem *item)
{
    if (!item)
        return;
    const QRectF r = item->mapRectToScene(static_cast<RectCutItem *>(item)->rect());
    const double s = selection_scale();
    copy_rect = s > 0 ? QRectF(r.x() / s, r.y() / s, r.width() / s, r.height() / s) : r;
    const QString text = QStringLiteral("(%1, %2)\n %3 x %4")
                             .arg(copy_rect.x(), 0, 'g', 6)
                             .arg(copy_rect.y(), 0, 'g', 6)
                             .arg(copy_rect.width(), 0, 'g', 6)
                             .arg(copy_rect.height(), 0, 'g', 6);
    QToolTip::showText(QCursor::pos(), text, this, QRect(0, 0, 30, 20), 5000);
}

void ImageViewer::zoomResize_selectRect_handles(QGraphicsItem *item)
{
    if (!item || item->type() != RectCutItem::Type)
        return;
    auto *rect = static_cast<RectCutItem *>(item);
    if (!rect->frame())
        return;
    // Handles keep their size on screen under whatever scale the view applies.
    const double view_percent = qAbs(transform().m11()) * 100;
    rect->frame()->zoomResizeHandles(view_percent > 0 ? view_percent : 100);
}

void ImageViewer::selectRect_itemInserted(QGraphicsItem *item)
{
    set_selectRect_value(item);
    zoomResize_selectRect_handles(item);
}

void ImageViewer::delete_existing_selectRect()
{
    copy_rect = QRectF();
    const QList<QGraphicsItem *> items = scene->items();
    for (QGraphicsItem *item : items)
        if (item->type() == RectCutItem::Type)
            delete item;
}

void ImageViewer::rescale_selectRect()
{
    RectCutItem *rect = selectRect();
    if (!rect)
        return;
    const QRectF c = copy_rect;
    const double s = selection_scale();
    rect->setRect(0, 0, c.width() * s, c.height() * s);
    rect->rebuild_frame();
    rect->setPos(c.x() * s, c.y() * s);
    zoomResize_selectRect_handles(rect);
    // The new place is reported through the item like a move; a place that did not change is not.
    set_selectRect_value(rect);
}

void ImageViewer::set_selectRect_visible(bool visible)
{
    const QList<QGraphicsItem *> items = scene->items();
    for (QGraphicsItem *item : items)
        if (item->type() == RectCutItem::Type)
            item->setVisible(visible);
}

bool ImageViewer::refuse_copy(const QSize &size, double factor)
{
    if (scaledFitsBudget(size, factor))
        return false;
    emit copy_refused_signal(tr("The picture at this size (%1 x %2 pixels) is too large to copy.")
                                 .arg(qRound64(size.width() * factor))
                                 .arg(qRound64(size.height() * factor)));
    return true;
}

bool ImageViewer::copy_image_to_clipboard()
{
    return copy_stored_later(QRect());
}

bool ImageViewer::copy_stored_later(const QRect &cut)
{
    const int index = current_record_index();
    if (index < 0 || isEmpty())
        return false;
    // The stored picture is read whole on a worker; the clipboard gets it when the read ends.
    drop_clipboard_reads();
    start_side_decode(
        make_decode_request(index, current_dirfn, false), Qt::FastTransformation,
        [cut](const ViewDecodeRequest &, const ViewDecodeResult &result) {
            const QImage image = cut.isNull() ? result.image : result.image.copy(cut);
            if (!image.isNull())
                QApplication::clipboard()->setPixmap(QPixmap::fromImage(image), QClipboard::Clipboard);
        },
        true);
    return true;
}

bool ImageViewer::copy_image_to_clipboard_this_size()
{
    if (isEmpty())
        return false;
    QPixmap held = pixmapItem->pixmap();
    if (held.isNull())
        return false;
    drop_clipboard_reads();
    if (fsc_mode == zoommath::ZoomView && !is_prescaled()) {
        const double f = percent_tmp / 100.0;
        if (!qFuzzyCompare(f, 1.0)) {
            if (refuse_copy(held.size(), f))
                return false;
            held = held.scaled(qMax(1, qRound(held.width() * f)), qMax(1, qRound(held.height() * f)),
                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    }
    QApplication::clipboard()->setPixmap(held, QClipboard::Clipboard);
    return true;
}

namespace {

QRect rounded(const QRectF &r)
{
    return QRect(qRound(r.x()), qRound(r.y()), qRound(r.width()), qRound(r.height()));
}

} // namespace

bool ImageViewer::copy_selection_to_clipboard()
{
    if (!selectRect())
        return false;
    const QRect cut = rounded(copy_rect);
    if (cut.isEmpty())
        return false;
    return copy_stored_later(cut);
}

bool ImageViewer::copy_selection_to_clipboard_this_size()
{
    if (!selectRect())
        return false;
    const QPixmap held = pixmapItem->pixmap();
    QPixmap cut;
    if (fsc_mode == zoommath::ZoomView && !is_prescaled()) {
        cut = held.copy(rounded(copy_rect));
        const double f = percent_tmp / 100.0;
        if (!cut.isNull() && !qFuzzyCompare(f, 1.0)) {
            if (refuse_copy(cut.size(), f))
                return false;
            cut = cut.scaled(qMax(1, qRound(cut.width() * f)), qMax(1, qRound(cut.height() * f)),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    } else {
        const double s = selection_scale();
        cut = held.copy(rounded(
            QRectF(copy_rect.x() * s, copy_rect.y() * s, copy_rect.width() * s, copy_rect.height() * s)));
    }
    if (cut.isNull())
        return false;
    drop_clipboard_reads();
    QApplication::clipboard()->setPixmap(cut, QClipboard::Clipboard);
    return true;
}
