// The editing view's way into the pixel engine: the selected outlines, the run and the result.
#include "edit/editview.h"
#include "platform/logging.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QMessageBox>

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
        pixmap_item->setPixmap(QPixmap::fromImage(*current_image_ptr));
    return true;
}
