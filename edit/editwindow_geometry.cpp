/*
 * Carries out the tools that change the picture's size or shape: crop, scale, canvas and tilt.
 * Their handlers, registered for the Do button, clear geometry_refusal, try the operation and show
 * the text it left if it fails. A successful step replaces current_image, updates the shown
 * picture and its size captions, and adjusts the captions in current_record to match. Crop, and
 * scaling without the source file, also move the drawn items; tilting shows a preview and then
 * goes through the crop.
 */
#include "edit/editwindow.h"

#include "edit/bezieritems.h"
#include "edit/cropdpiwidget.h"
#include "edit/editgeometry.h"
#include "edit/editview.h"
#include "edit/ellipseitems.h"
#include "edit/pathitems.h"
#include "edit/rectitems.h"
#include "edit/resizedpiwidget.h"
#include "edit/resizepixelwidget.h"
#include "platform/logging.h"
#include "store/lji_manager.h"
#include "widgets/addspacewidget.h"
#include "widgets/buttons9widget.h"
#include "widgets/colorbuttonwidget.h"
#include "widgets/comparetwo.h"
#include "widgets/handleitem.h"
#include "widgets/resizingitem.h"
#include "widgets/sliderspinwidget.h"
#include "widgets/udtabledlg.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSpinBox>
#include <QWindow>

namespace {

bool isCropShape(const QGraphicsItem *item)
{
    const int t = item->type();
    return t == RectSelectItem::Type || t == EllipseSelectItem::Type || t == PathSelectItem::Type ||
           t == BezierSelectItem::Type || t == RectCropItem::Type;
}

// Returns null for a null item or another type, so it can be used directly as a test in a loop.
RectCropItem *asCropFrame(QGraphicsItem *item)
{
    if (!item || item->type() != RectCropItem::Type)
        return nullptr;
    return static_cast<RectCropItem *>(static_cast<QGraphicsRectItem *>(item));
}

} // namespace

// Each handler returns true on success. refuse() returns false in every case, so a handler can
// show the reason and report failure in one expression.
void EditWindow::registerGeometryTools()
{
    auto refuse = [this]() {
        // An empty text means there is nothing to tell the user, and the failure stays silent.
        if (!geometry_refusal.isEmpty())
            QMessageBox::warning(this, tr("Failed"), geometry_refusal);
        return false;
    };
    setDoHandler(Crop, [this, refuse]() {
        geometry_refusal.clear();
        return setCrop() || refuse();
    });
    setDoHandler(ScaleImage, [this, refuse]() {
        // Cleared first so that a reason left by an earlier attempt is not shown again.
        geometry_refusal.clear();
        if (!setScaleImage())
            return refuse();
        // The next effect starts from the scaled picture, not from the older base.
        last_adjust_type = 24;
        return true;
    });
    setDoHandler(ResizeCanvas, [this, refuse]() {
        geometry_refusal.clear();
        if (!setResizeCanvas())
            return refuse();
        // Records the canvas step as the latest one, as the scale handler above does for scaling.
        last_adjust_type = 25;
        return true;
    });
    setDoHandler(Tilt, [this, refuse]() {
        geometry_refusal.clear();
        // The frame decides, selected or not; without one the picture stays as it is.
        RectCropItem *frame = nullptr;
        for (QGraphicsItem *item : editView->scene()->items())
            if ((frame = asCropFrame(item)))
                break;
        if (!frame) {
            geometry_refusal = tr("There is no tilt frame to crop to.");
            return refuse();
        }
        // The turned picture exists on the right side of the comparison alone, since setTilt()
        // leaves current_image unturned. It is fetched from there and brought to 32 bits with
        // alpha.
        QImage turned = compareTwo->rightPixmapItem()->pixmap().toImage();
        if (turned.format() != QImage::Format_ARGB32)
            turned = turned.convertToFormat(QImage::Format_ARGB32);
        // setCrop() takes the first selected crop shape it finds, so another selected shape could
        // be used in place of the frame.
        for (QGraphicsItem *item : editView->scene()->selectedItems())
            if (item != frame)
                item->setSelected(false);
        frame->setSelected(true);
        // setCrop() cuts from current_image, so the turned picture has to stand there during the
        // call. If the crop is refused, the unturned one returns and the tilt can still be
        // adjusted.
        const QImage before = current_image;
        current_image = turned;
        if (!setCrop()) {
            current_image = before;
            return refuse();
        }
        return true;
    });
}

// Fills the menu and the combo box from the same list in the same order, so one index fits both.
// The old actions are deleted first, which makes the method fit to be called again.
void EditWindow::setupRatioCombo()
{
    menu_rectRatio->clear();
    const QList<QAction *> old = actionGroup_rectRatio->actions();
    for (QAction *action : old) {
        actionGroup_rectRatio->removeAction(action);
        delete action;
    }
    for (const auto &entry : qAsConst(list_rectRatio)) {
        // An action whose parent is an action group joins that group by itself, so no addAction()
        // on the group is needed.
        auto *action = new QAction(entry.first, actionGroup_rectRatio);
        action->setCheckable(true);
        menu_rectRatio->addAction(action);
    }
    // clear() and the first addItem() change the current index. With the connection cut, this does
    // not call combo_rectRatio_selected() on a half filled list, and a second call of this method
    // does not connect the slot twice.
    disconnect(comboBox_rectRatio, nullptr, this, nullptr);
    comboBox_rectRatio->clear();
    for (const auto &entry : qAsConst(list_rectRatio))
        comboBox_rectRatio->addItem(entry.first);
    connect(comboBox_rectRatio, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditWindow::combo_rectRatio_selected);
}

// Checks the menu entry with the same index, then works out the ratio.
void EditWindow::combo_rectRatio_selected()
{
    const QList<QAction *> actions = actionGroup_rectRatio->actions();
    const int i = comboBox_rectRatio->currentIndex();
    if (i >= 0 && i < actions.size())
        actions.at(i)->setChecked(true);
    applyRectRatio();
}

void EditWindow::menu_rectRatio_selected(QAction *)
{
    const QList<QAction *> actions = actionGroup_rectRatio->actions();
    // Stays -1 if no entry is checked, which empties the combo box's choice and makes the ratio
    // free.
    int i = -1;
    for (int k = 0; k < actions.size(); ++k)
        if (actions.at(k)->isChecked()) {
            i = k;
            break;
        }
    comboBox_rectRatio->setCurrentIndex(i);
    // Needed even though a changed index already leads here through the combo box: choosing the
    // same entry again sends no signal, yet the picture's size may have changed since.
    applyRectRatio();
}

// Sets rect_ratio to height divided by width, or to -1 for free. The first three entries are known
// by position (free, picture, screen) and the rest by their text, so the start of list_rectRatio
// must keep its order.
void EditWindow::applyRectRatio()
{
    const int i = comboBox_rectRatio->currentIndex();
    const QList<QAction *> actions = actionGroup_rectRatio->actions();
    if (i >= 0 && i < actions.size())
        actions.at(i)->setChecked(true);
    if (i < 0) {
        // No entry to go by: free.
        rect_ratio = -1;
    } else if (i == 0) {
        rect_ratio = -1;
    } else if (i == 1) {
        // A picture of 800 x 600 gives 0.75. An empty one gives -1 and avoids a division by zero.
        rect_ratio = current_image.width() > 0 && current_image.height() > 0
                         ? double(current_image.height()) / current_image.width()
                         : -1.0;
    } else if (i == 2) {
        // windowHandle() is null until the window has a native window; the primary screen then
        // stands in.
        QScreen *screen = windowHandle() ? windowHandle()->screen() : nullptr;
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        const QRect geometry = screen ? screen->geometry() : QRect();
        qCDebug(lcEdit) << "screenGeometry.width():  " << geometry.width()
                        << " screenGeometry.height(): " << geometry.height();
        // A screen of 1920 x 1080 gives 0.5625.
        rect_ratio = geometry.width() > 0 ? double(geometry.height()) / geometry.width() : -1.0;
    } else {
        rect_ratio = editgeometry::ratioFromText(comboBox_rectRatio->currentText());
    }
    qCDebug(lcEdit) << "rect_ratio: " << rect_ratio;
}

// Refreshes the readout for the crop or the tilt tool, whichever is checked. With another tool
// active it changes nothing.
void EditWindow::geometryChanged(QGraphicsItem *item)
{
    if (!item)
        return;
    qCDebug(lcEdit) << "geometryChanged() item->type() : " << item->type() - QGraphicsItem::UserType;
    QAbstractButton *cropTool = buttonGroup->button(Crop);
    QAbstractButton *tiltTool = buttonGroup->button(Tilt);
    if (cropTool && cropTool->isChecked()) {
        // A shape that is neither a rectangle nor an ellipse keeps 0, 0 and a size of -1 x -1.
        double x = 0, y = 0, w = -1, h = -1;
        QRectF r;
        if (auto *rect = qgraphicsitem_cast<RectSelectItem *>(item))
            r = rect->rect();
        else if (auto *ellipse = qgraphicsitem_cast<EllipseSelectItem *>(item))
            r = ellipse->rect();
        if (item->type() == RectSelectItem::Type || item->type() == EllipseSelectItem::Type) {
            // The rectangle is in the item's own coordinates, so the scene position is added: a
            // corner at (5, 5) on an item at (100, 40) reads (105, 45).
            x = r.x() + item->scenePos().x();
            y = r.y() + item->scenePos().y();
            w = r.width();
            h = r.height();
        }
        label_crop_geometry->setText(QStringLiteral("  (%1, %2)  %3 x %4  %5    ")
                                         .arg(x, 0, 'f', 0)
                                         .arg(y, 0, 'f', 0)
                                         .arg(w, 0, 'f', 0)
                                         .arg(h, 0, 'f', 0)
                                         .arg(tr("Pixels")));
        widget_crop_dpi->pixel_rect = QRectF(x, y, w, h);
        // Writes out the rectangle just stored, so pixel_rect has to be set first.
        widget_crop_dpi->writeRect();
    } else if (tiltTool && tiltTool->isChecked()) {
        if (RectCropItem *frame = asCropFrame(item))
            label_option->setText(QStringLiteral("%1 x %2 %3")
                                      .arg(frame->rect().width(), 0, 'f', 0)
                                      .arg(frame->rect().height(), 0, 'f', 0)
                                      .arg(tr("Pixels")));
    }
}

// Works out the area from the first selected crop shape and hands it to crop() in two forms: whole
// pixels in the picture, and the outline moved to start at 0, 0.
bool EditWindow::setCrop()
{
    qCDebug(lcEdit) << "crop()";
    QGraphicsItem *shape = nullptr;
    for (QGraphicsItem *item : editView->scene()->selectedItems())
        if (isCropShape(item)) {
            shape = item;
            break;
        }
    if (!shape) {
        geometry_refusal = tr("Please select an area to crop to.");
        return false;
    }
    // Takes the item's transform into account but not yet its position. An outline with bounds at
    // (10, 10) on an item at (50, 30) gives an inner path at (0, 0) and picture bounds at (60,
    // 40).
    QPainterPath outline = shape->transform().map(shape->shape());
    const QRectF own = outline.boundingRect();
    const QPainterPath inner = outline.translated(-own.topLeft());
    outline.translate(shape->pos());
    const QRectF bounds = outline.boundingRect();
    const QRect rect = editgeometry::cropRect(bounds);
    qCDebug(lcEdit) << "item_sceneRect: " << rect << "path.boundingRect(): " << bounds;
    // Refused before anything goes, so a too small selection stays to be corrected.
    if (!editgeometry::sizeAllowed(rect.size(), PixelBudget)) {
        geometry_refusal = tr("The selection is too small or too large to crop to: %1 x %2 pixels.")
                               .arg(rect.width())
                               .arg(rect.height());
        return false;
    }
    // The outline and the rectangle are copies by now. Deleting the shape also takes it out of the
    // scene, so crop() does not move it along with the drawn items.
    delete shape;
    return crop(QRectF(rect), inner);
}

bool EditWindow::crop(QRectF rect, QPainterPath path)
{
    // Cut into a separate image, so a failure leaves the picture and the items as they were.
    const QImage cut = editgeometry::cropImage(current_image, rect, path, PixelBudget);
    if (cut.isNull()) {
        geometry_refusal = tr("The picture cannot be cropped to %1 x %2 pixels.")
                               .arg(rect.width(), 0, 'f', 0)
                               .arg(rect.height(), 0, 'f', 0);
        return false;
    }
    last_adjust_type = 23;
    current_image = cut;

    QGraphicsScene *scene = editView->scene();
    QGraphicsItem *picture = compareTwo->rightPixmapItem();
    // The loops below remove items from the scene, so they work on lists taken beforehand.
    const QList<QGraphicsItem *> items = scene->items(Qt::DescendingOrder);
    QList<QGraphicsItem *> outside;
    for (QGraphicsItem *item : items) {
        // Children go with their parents; handles and frames follow their items.
        if (item == picture || item->parentItem() || item->type() == HandleItem::Type ||
            item->type() == ResizingItem::Type)
            continue;
        // An item stays if its position lies inside the cut, whatever its extent. With the cut
        // starting at (60, 40), an item at (100, 50) moves to (40, 10).
        const QPointF p = item->scenePos();
        if (rect.contains(p))
            item->setPos(p - rect.topLeft());
        else
            outside.append(item);
    }
    // Kept for Undo, placed on the base picture the crops started from.
    for (QGraphicsItem *item : outside) {
        // Once removed from the scene the item belongs to the window, and crop_undo_dropped keeps
        // hold of it.
        scene->removeItem(item);
        item->setPos(item->pos() + crop_undo_shift);
        crop_undo_dropped.append(item);
    }
    // Added after the loop, because items dropped now still have positions from before this cut.
    // After cuts at (60, 40) and (10, 5), an item dropped by the second one at (5, 2) is kept at
    // (65, 42), and the sum is then (70, 45).
    crop_undo_shift += rect.topLeft();

    showSide(current_image, 1);
    showSizeCaptions();
    clearCropReadout();
    // Adjusts the captions stored in the record to the same cut, so they match the items that
    // moved.
    editgeometry::cropCaptions(current_record.list_tiption, rect);
    return true;
}

// Shows the picture turned by the slider's angle, with a frame for the later crop. It leaves
// current_image as it is; the handler for Tilt does the cutting.
void EditWindow::setTilt()
{
    // Tells leaveTilt() that there is a preview to take down.
    last_adjust_type = 26;
    if (current_image.isNull())
        return;
    const double a = ssw_tilt_angle->spinBox->value();
    // Turned from the unturned picture each time, so going from 5 to 7 degrees shows 7 and not 12.
    showSide(editgeometry::tiltedImage(current_image, a), 1);
    compareTwo->zoomFit();

    auto findFrame = [this]() -> RectCropItem * {
        for (QGraphicsItem *item : editView->scene()->items(Qt::DescendingOrder))
            if (RectCropItem *frame = asCropFrame(item))
                return frame;
        return nullptr;
    };
    RectCropItem *frame = findFrame();
    if (!frame) {
        // Made on the first call and then reused. createTiltFrame() is not asked for a pointer, so
        // the scene is searched a second time.
        editView->createTiltFrame(QRectF(0, 0, current_image.width(), current_image.height()));
        frame = findFrame();
    }
    if (!frame)
        return;
    frame->degree = a;
    // On whole pixels within the turned picture's opaque part: the readout is the size made.
    const QRect crop = editgeometry::tiltCropRect(a, current_image.size());
    // The rectangle starts at 0, 0 and the item's position carries the offset, so both have to be
    // set for the frame to lie right.
    frame->setRect(0, 0, crop.width(), crop.height());
    frame->makeResizingItem();
    label_option->setText(
        QStringLiteral("%1 x %2 %3").arg(crop.width()).arg(crop.height()).arg(tr("Pixels")));
    qCDebug(lcEdit) << "cropRect: " << crop << " pixmapRect: " << compareTwo->rightPixmapItem()->boundingRect();
    frame->setPos(crop.topLeft());
    qCDebug(lcEdit) << " zoomResizeHandles() at setTilt()";
    // Comes after size and position, so the handles are laid out for the final frame.
    updatePercents();
    frame->setSelected(true);
}

// Scales either the picture as edited or the file read anew. The target is checked before anything
// changes, and each refusal leaves the picture as it was.
bool EditWindow::setScaleImage()
{
    const QSize target = widget_scale_pixel->pixelSize();
    if (!editgeometry::sizeAllowed(target, PixelBudget)) {
        geometry_refusal =
            tr("A picture of %1 x %2 pixels cannot be made.").arg(target.width()).arg(target.height());
        return false;
    }
    double sw = 1, sh = 1;
    if (checkBox_scale_directly_from_source->isChecked()) {
        const QString path = editView->dirfn;
        const QFileInfo info(path);
        // The default record serves when there is no manager or no path to look the file up with.
        JpgInfo stored = defaultRecord(info.fileName());
        if (lji_manager_ptr && !path.isEmpty())
            stored = lji_manager_ptr->get_jpginfo(info.absolutePath(), info.fileName());
        QImage image;
        QString error;
        if (!editgeometry::scaleFromFile(path, stored, target, PixelBudget, &image, &sw, &sh, &error)) {
            geometry_refusal = path.isEmpty()
                                   ? tr("This picture has no file to read again.")
                                   : tr("Could not read %1").arg(path) + QStringLiteral("\n") + error;
            return false;
        }
        // The file holds none of the edits made since, so the record goes back to the original one
        // too; its captions are then scaled below.
        current_record = original_record;
        current_image = image;
        removeSelectionItems();
    } else {
        if (current_image.isNull()) {
            geometry_refusal = tr("There is no picture to scale.");
            return false;
        }
        // Has to be computed before current_image is replaced, or both factors would come out as
        // 1. From 1600 to 800 pixels in width gives 0.5.
        sw = double(target.width()) / current_image.width();
        sh = double(target.height()) / current_image.height();
        const QImage scaled = editgeometry::scaledImage(current_image, target, PixelBudget);
        if (scaled.isNull()) {
            geometry_refusal =
                tr("A picture of %1 x %2 pixels cannot be made.").arg(target.width()).arg(target.height());
            return false;
        }
        current_image = scaled;
        QGraphicsItem *picture = compareTwo->rightPixmapItem();
        const QList<QGraphicsItem *> items = editView->scene()->items(Qt::DescendingOrder);
        for (QGraphicsItem *item : items) {
            // Children follow their parents, so scaling them here as well would apply the factors
            // twice.
            if (item == picture || item->parentItem() || item->type() == HandleItem::Type ||
                item->type() == ResizingItem::Type)
                continue;
            // Read before scaleItem(), so that the new position comes from the old one even if
            // that call moves the item. With factors of 0.5, (100, 50) becomes (50, 25).
            const QPointF p = item->pos();
            editView->scaleItem(item, sw, sh);
            item->setPos(p.x() * sw, p.y() * sh);
        }
    }
    // Both ways meet here with sw and sh set, so captions and picture change by the same factors.
    editgeometry::scaleCaptions(current_record.list_tiption, sw, sh);
    showSide(current_image, 1);
    showSizeCaptions();
    return true;
}

// Places the base picture on a canvas of the chosen size. With added space the offset comes from
// the top and left margins, otherwise from the checked one of the nine anchor buttons.
bool EditWindow::setResizeCanvas()
{
    const QSize base = base_image.size();
    const QSizeF canvas(widget_resizeCanvas_pixel->currentWidth, widget_resizeCanvas_pixel->currentHeight);
    QPointF offset(0, 0);
    AddSpaceWidget *space = widget_resizeCanvas_addspace;
    if (space->isChecked())
        offset = editgeometry::addSpaceOffset(
            space->spinBox[TblrWidget::Top]->value(), space->spinBox[TblrWidget::Left]->value(),
            space->comboBox_unit->currentIndex() == 1, QSizeF(space->baseWidth, space->baseHeight));
    else
        offset =
            editgeometry::anchorOffset(widget_resizeCanvas_buttons9->buttonGroup->checkedId(), base, canvas);
    const QImage image =
        editgeometry::canvasImage(base_image, canvas, offset, resizeCanvas_bgColor->bgColor, PixelBudget);
    if (base_image.isNull() || image.isNull()) {
        // The widget's sizes can have fractions; the message names the whole pixels they stand
        // for.
        const QSize pixels = editgeometry::pixelSize(canvas);
        geometry_refusal =
            tr("A canvas of %1 x %2 pixels cannot be made.").arg(pixels.width()).arg(pixels.height());
        return false;
    }
    current_image = image;
    showSide(current_image, 1);
    showSizeCaptions();
    // Always from the base picture and the record that belongs to it, so previews never add up.
    JpgInfo record = saved_record;
    editgeometry::canvasCaptions(record.list_tiption, offset, canvas);
    // Assigned after the image has been made, so a refused canvas leaves the record alone too.
    current_record = record;
    return true;
}

// With added space the margins determine the canvas, and setResizeCanvas() does not read the
// anchor. The size fields, the proportion box and the nine buttons are therefore locked.
void EditWindow::toggle_enDisable_resizeWidgets()
{
    const bool checked = widget_resizeCanvas_addspace->isChecked();
    checkBox_resizeCanvas_preserve->setEnabled(!checked);
    widget_resizeCanvas_pixel->widthField->setEnabled(!checked);
    widget_resizeCanvas_pixel->heightField->setEnabled(!checked);
    widget_resizeCanvas_dpi->widthField->setEnabled(!checked);
    widget_resizeCanvas_dpi->heightField->setEnabled(!checked);
    for (QAbstractButton *button : widget_resizeCanvas_buttons9->buttonGroup->buttons())
        button->setEnabled(!checked);
    // Brings the size up to date from the margins on switching on; switching off keeps the last
    // size.
    if (checked)
        widget_resizeCanvas_addspace->valueChanged();
}

void EditWindow::checkBox_scale_preserve_toggled(bool checked)
{
    // Takes the width as given when the box is switched on. Switching it off changes no numbers.
    if (checked)
        widget_scale_pixel->widthChanged();
}

void EditWindow::checkBox_resizeCanvas_preserve_toggled(bool checked)
{
    if (checked)
        widget_resizeCanvas_pixel->widthChanged();
}
