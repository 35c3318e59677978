/*
 * Holds the state of an edited picture and moves it through opening, effects, undo, saving and
 * closing. Three images carry that state: original_image is what was opened, base_image is what
 * undo returns to and current_image is what the right side shows, with a record kept beside each.
 * The view shares several of these fields by address, so an effect started there changes the
 * window's own state. The new_edit flag marks that the next effect starts from the current picture
 * instead of the old base. Operations that replace the picture first check isBusy() and do nothing
 * while an effect runs.
 */
#include "edit/editwindow.h"

#include "edit/bezieritems.h"
#include "edit/cropdpiwidget.h"
#include "edit/editview.h"
#include "edit/ellipseitems.h"
#include "edit/pathitems.h"
#include "edit/rectitems.h"
#include "edit/resizedpiwidget.h"
#include "edit/resizepixelwidget.h"
#include "platform/logging.h"
#include "store/browsingcontext.h"
#include "widgets/comparetwo.h"
#include "widgets/handleitem.h"
#include "widgets/resizingitem.h"
#include "widgets/sliderspinwidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaMethod>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QWindow>

#include <utility>

// The browsing pointer may be null, in which case the view gets no name filters. It and the
// manager stay with the caller; the destructor does not delete them.
EditWindow::EditWindow(QList<QPair<QString, QString>> list_rectRatio, const BrowsingContext *browsing,
                       Lji_manager *lji_manager, QString data_dir, QWidget *parent)
    : QMainWindow(parent), list_rectRatio(std::move(list_rectRatio)), browsing(browsing),
      lji_manager_ptr(lji_manager), data_dir(std::move(data_dir))
{
    // The interface is built by the first init().
}

EditWindow::~EditWindow()
{
    // Items that a crop took out of the scene are no longer deleted by the scene, so they have to
    // be freed here.
    forgetCropUndo();
    delete imageEffects;
}

// The record for pictures that do not bring their own: pasted ones, screen shots, new canvases and
// the cleared window.
JpgInfo EditWindow::defaultRecord(const QString &name)
{
    JpgInfo record;
    record.filename = name;
    record.rotation = 0;
    record.hflip = true;
    record.vflip = true;
    record.zoom = 100.0f;
    record.rating = 0;
    return record;
}

// Returns an ARGB32 image, or a null one when the clipboard holds no picture. Clipboard data may
// arrive as an image, a pixmap or another type that converts, so the exact types are tried first.
QImage EditWindow::clipboardImage()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasImage())
        return QImage();
    const QVariant value = data->imageData();
    QImage image;
    if (value.userType() == QMetaType::QImage)
        image = qvariant_cast<QImage>(value);
    else if (value.userType() == QMetaType::QPixmap)
        image = qvariant_cast<QPixmap>(value).toImage();
    else if (value.canConvert<QImage>())
        image = qvariant_cast<QImage>(value);
    if (image.isNull())
        return image;
    return image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
}

void EditWindow::init(SaveAsDialog *dialog)
{
    if (isBusy())
        return;
    saveAsDialog = dialog;
    effect_mode = ImageEffects::FullMode;
    last_adjust_type = NoTool;
    rect_ratio = -1.0;
    new_edit = true;
    apply_set_flag = true;

    // The engine pointer doubles as the sign that the interface exists, so it is built once and
    // later calls only reset it. This must come before the labels, settings and undo button are
    // touched.
    if (!imageEffects)
        setupUi();

    label_before->setText(tr("Before"));
    label_after->setText(tr("After"));
    hideOptionWidgets();
    readSettings();

    modified_flag = false;
    setUndoEnabled(false);
    pushDrawDefaults();
}

// Side 0 is the left caption and any other value the right one. The label is stored in the
// matching member so that its text can be changed later.
QGroupBox *EditWindow::setupCaptionBox(int side)
{
    auto *box = new QGroupBox(QString());
    auto *layout = new QVBoxLayout(box);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel;
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label->setText(side == 0 ? tr("Before") : tr("After"));
    layout->addWidget(label);
    (side == 0 ? label_before : label_after) = label;
    return box;
}

// The order matters: CompareTwo is built from the two views, and its right scene and picture item
// are then handed to the edit view. The progress bar and the engine must exist already.
void EditWindow::setupViews()
{
    compareTwoView = new CompareTwoView;
    editView = new EditView;
    progressBar->setParent(editView);
    progressBar->hide();
    QGraphicsView *views[2] = {compareTwoView, editView};
    compareTwo = new CompareTwo(views, 1, this);

    connect(compareTwo, &CompareTwo::updatingPercent_signal, this, &EditWindow::updatePercents);
    connect(editView, &EditView::wheelEvent_signal, compareTwo, &CompareTwo::zoomByWheel);
    connect(editView, &EditView::mouseDoubleClickEvent_signal, compareTwo, &CompareTwo::fullScreen);
    connect(editView, &EditView::itemSelectedChange, this, &EditWindow::itemSelectedChange);
    connect(editView, &EditView::itemInserted, this, &EditWindow::itemInserted);
    connect(editView, &EditView::geometryChanged, this, &EditWindow::geometryChanged);
    connect(editView, &EditView::replace_from_clipboard_signal, this, &EditWindow::replace_from_clipboard);
    connect(editView, &EditView::embed_from_clipboard_signal, this, &EditWindow::embed_from_clipboard);

    groupBox_before = setupCaptionBox(0);
    groupBox_after = setupCaptionBox(1);
    compareTwo->insert_groupBox(1, groupBox_before, 0);
    compareTwo->insert_groupBox(1, groupBox_after, 1);

    // The view keeps addresses of these members and writes through them; a cut, for example, sets
    // modified_flag directly. They therefore have to stay in place for as long as the view uses
    // them.
    editView->setSharedPointers(compareTwo->rightScene(), &current_image, compareTwo->rightPixmapItem(),
                                &select_draw_mode, &new_edit, &rect_ratio, &modified_flag,
                                browsing ? &browsing->nameFilters() : nullptr, imageEffects);
}

void EditWindow::showSide(const QImage &image, int side)
{
    compareTwo->setImage(image, side);
}

// The common path for every picture that is opened. All three images and records start out equal,
// so there is nothing to undo and a reset returns to this state.
void EditWindow::loadPicture(const QImage &picture, const JpgInfo &record, const QString &path,
                             bool clearSelection)
{
    if (clearSelection && editView->scene())
        editView->scene()->clearSelection();
    // Everything after this works on ARGB32. A null picture is passed on as it is, without a
    // conversion.
    const QImage image = picture.isNull() || picture.format() == QImage::Format_ARGB32
                             ? picture
                             : picture.convertToFormat(QImage::Format_ARGB32);
    editView->dirfn = path;
    editView->clearItems();
    dropPendingRuns();
    // Every picture opens with both sides, whatever the one before (a screen shot) hid.
    for (QGroupBox *side : compareTwo->sides)
        if (side)
            side->show();
    showSide(image, 0);
    showSide(image, 1);
    original_image = image;
    current_image = image;
    original_record = record;
    current_record = record;
    // This also drops what an earlier crop kept for undo, which belonged to the previous picture.
    setBaseImage(image, record);
    screenshot_crop_pending = false;
    // Nothing of the picture before stays in sight: the view fits this one, the readouts are empty.
    compareTwo->zoomFit();
    clearCropReadout();
    showSizeCaptions();
}

void EditWindow::clearCropReadout()
{
    label_crop_geometry->clear();
    widget_crop_dpi->setValue(QRectF());
}

void EditWindow::chooseSelectMode(int mode)
{
    for (QAction *action : actionGroup_selectMode->actions())
        if (action->data().toInt() == mode) {
            // Triggered instead of merely checked, so that whatever is connected to the action
            // runs too. A mode without an action changes nothing.
            action->trigger();
            break;
        }
}

void EditWindow::setImage(QImage image, JpgInfo record, QString path)
{
    if (isBusy())
        return;
    loadPicture(image, record, path, false);
}

void EditWindow::pasteAsNewImage(QString path)
{
    if (isBusy())
        return;
    // A clipboard without a picture, or with data that is no picture, changes nothing.
    const QImage image = clipboardImage();
    if (image.isNull())
        return;
    loadPicture(image, defaultRecord(QStringLiteral("pastedImage.jpg")), path, true);
}

void EditWindow::setScreenShot(QImage image, QString path)
{
    if (isBusy())
        return;
    // Loading fits the view, shows both sides and clears screenshot_crop_pending, so the screen
    // shot's own settings have to follow it.
    loadPicture(image, defaultRecord(QStringLiteral("pastedImage.jpg")), path, true);
    compareTwo->zoom100();
    compareTwo->hideLeft();
    chooseSelectMode(1);
    screenshot_crop_pending = true;
}

void EditWindow::setNewImage(QSize size, QColor color)
{
    if (isBusy())
        return;
    // A side below 1 or a canvas beyond the budget changes nothing.
    if (size.width() < 1 || size.height() < 1 || qint64(size.width()) * size.height() > PixelBudget)
        return;
    QImage canvas(size, QImage::Format_ARGB32);
    // The image is null when its memory could not be allocated, and the picture already open then
    // stays.
    if (canvas.isNull())
        return;
    canvas.fill(color);
    loadPicture(canvas, defaultRecord(QStringLiteral("newImage.jpg")), QString(), true);
}

void EditWindow::restoreTool()
{
    if (isBusy())
        return;
    QSettings settings(QStringLiteral("turvanelo"), QStringLiteral("editwin"));
    toolBox->setCurrentIndex(settings.value(QStringLiteral("toolBoxCurrentIndex_SE"), 0).toInt());
    int id = settings.value(QStringLiteral("buttonGroup_checked_SE"), int(ScrollHand)).toInt();
    qCDebug(lcEdit) << "buttonGroup_checkedId: " << id;
    // The button group reports -1 when no button is checked, so that value may have been stored;
    // it is replaced by a fixed id.
    if (id == -1)
        id = 27;
    openWithTool(id);
    toggle_enDisable_resizeWidgets();
}

void EditWindow::openWithTool(int id)
{
    if (isBusy())
        return;
    if (auto *button = qobject_cast<QToolButton *>(buttonGroup->button(id))) {
        // The click runs its slots before it returns, so the flag is true for exactly that time
        // and they can tell a restored tool from one the user picked.
        restoring_tool = true;
        button->click();
        restoring_tool = false;
    }
}

// Unlike openWithTool(), this counts as an ordinary click, because restoring_tool stays unset.
void EditWindow::showTool(int page, int id)
{
    if (isBusy())
        return;
    toolBox->setCurrentIndex(page);
    if (QAbstractButton *button = buttonGroup->button(id))
        button->click();
}

void EditWindow::setUndoEnabled(bool enabled)
{
    undo_button->setEnabled(enabled);
    action_undo->setEnabled(enabled);
}

// The image and record are replaced together, since undo() puts both back. Crop leftovers describe
// the way to the previous base and would shift items wrongly with the new one.
void EditWindow::setBaseImage(const QImage &image, const JpgInfo &record)
{
    base_image = image;
    saved_record = record;
    forgetCropUndo();
}

void EditWindow::forgetCropUndo()
{
    crop_undo_shift = QPointF();
    // The list is emptied by the exchange before its items are deleted, so no freed pointers stay
    // behind in it.
    qDeleteAll(std::exchange(crop_undo_dropped, {}));
}

// Repeated use of one tool keeps working from the same base, while a change of tool starts from
// the current picture. RedEye twice leaves new_edit alone, and RemoveDot after it sets the flag;
// the first tool after NoTool is only noted.
void EditWindow::noteAdjustType(int type)
{
    if (last_adjust_type == NoTool) {
        last_adjust_type = type;
    } else if (last_adjust_type != type) {
        last_adjust_type = type;
        new_edit = true;
    }
}

bool EditWindow::applyEffect(int type, const ImageEffects::Options &option)
{
    // new_edit is shared with the view and can change during the call, so its value and the record
    // are taken beforehand. A flag that goes from true to false shows that a new base was taken.
    const bool takesBase = new_edit;
    const JpgInfo record = current_record;
    const bool ok = editView->applyEffect(type, option);
    // The engine has made the current picture its base.
    if (takesBase && !new_edit) {
        saved_record = record;
        forgetCropUndo();
    }
    return ok;
}

void EditWindow::undo()
{
    if (isBusy())
        return;
    qCDebug(lcEdit) << "undo()";
    // Compared before the current picture is overwritten; afterwards the two sizes would be equal
    // and the view would not be fitted again.
    const bool resized = current_image.size() != base_image.size();
    current_image = base_image;
    showSide(base_image, 1);
    current_record = saved_record;
    // The drawn items go back to where they stood on the base picture, with those a crop took.
    if (QGraphicsScene *scene = editView->scene()) {
        // With a shift of (40, 30), an item at (10, 5) goes back to (50, 35). Child items are
        // skipped because they move with their parent.
        if (!crop_undo_shift.isNull()) {
            QGraphicsItem *picture = compareTwo->rightPixmapItem();
            for (QGraphicsItem *item : scene->items())
                if (item != picture && !item->parentItem() && item->type() != HandleItem::Type &&
                    item->type() != ResizingItem::Type)
                    item->setPos(item->pos() + crop_undo_shift);
        }
        // Added after the shift, so the items a crop removed keep the position they had. The
        // exchange empties the list, otherwise forgetCropUndo() below would delete items that are
        // in the scene again.
        for (QGraphicsItem *item : std::exchange(crop_undo_dropped, {}))
            scene->addItem(item);
    }
    forgetCropUndo();
    if (resized)
        compareTwo->zoomFit();
    showSizeCaptions();
    clearCropReadout();
    // The controls of the effect taken back show what the picture now is: no effect. The scale
    // tool's check boxes are choices, not an effect, and stay.
    if (last_adjust_type != ScaleImage)
        putToolDefaults(last_adjust_type);
    // There is one level of undo: the picture now equals its base.
    setUndoEnabled(false);
}

// Goes back to the picture as opened, beyond what undo() reaches. Only the restart action also
// removes the drawn items.
void EditWindow::trigger_actionGroup_reset(QAction *action)
{
    if (isBusy())
        return;
    qCDebug(lcEdit) << "trigger_actionGroup_reset";
    if (action == action_restart)
        editView->clearItems();
    compareTwo->setImages(original_image, original_image);
    current_image = original_image;
    current_record = original_record;
    setBaseImage(original_image, original_record);
    showSizeCaptions();
    clearCropReadout();
    modified_flag = false;
    setUndoEnabled(false);
    // In fit mode the zoom is worked out anew, because the original may differ in size; otherwise
    // the current percentage is applied again.
    if (compareTwo->fit_mode) {
        compareTwo->zoomFit();
    } else {
        compareTwo->zoomTo(float(compareTwo->percent));
        compareTwo->copy_scrollBar_values();
    }
    // The scale tool displays the picture's size and computes from it, so its fields must follow
    // the size that was restored.
    if (buttonGroup->checkedId() == ScaleImage) {
        const QSizeF size(base_image.size());
        label_scale_originalSize->setText(
            tr("Original Size") +
            QStringLiteral(": %1 x %2").arg(base_image.width()).arg(base_image.height()));
        widget_scale_pixel->originalWidth = widget_scale_dpi->originalWidth = size.width();
        widget_scale_pixel->originalHeight = widget_scale_dpi->originalHeight = size.height();
        widget_scale_pixel->setValue(size);
        widget_scale_dpi->setValue(size);
    }
}

void EditWindow::embed_from_clipboard()
{
    // While an effect runs the picture stays, and so do the items the view would flatten.
    if (isBusy())
        return;
    qCDebug(lcEdit) << "embed_from_clipboard()";
    // What is on screen now becomes the undo target, so undoing the embedding keeps earlier
    // effects.
    setBaseImage(current_image, current_record);
    // The view hands over the flattened picture itself; the clipboard is only the fallback.
    // Emptying it tells the view that the picture has been taken.
    QImage image = std::exchange(editView->embedded_image, QImage());
    if (image.isNull())
        image = clipboardImage();
    else if (image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return;
    if (editView->scene())
        editView->scene()->clearSelection();
    showSide(image, 1);
    // The picture did not come from the engine, so the next effect must take it as its new base.
    new_edit = true;
    current_image = image;
    modified_flag = true;
    setUndoEnabled(true);
}

void EditWindow::removeSelectionItems()
{
    if (!editView->scene())
        return;
    const QList<QGraphicsItem *> items = editView->scene()->items();
    // Deleting an item deletes its children too, and these may still lie ahead in the list. The
    // shapes are therefore gathered first, and no item is examined once deletion has begun.
    QList<QGraphicsItem *> doomed;
    for (QGraphicsItem *item : items)
        if (EditView::isSelectionShape(item) || item->type() == RectCropItem::Type)
            doomed.append(item);
    for (QGraphicsItem *item : doomed)
        delete item;
}

void EditWindow::replace_from_clipboard()
{
    if (isBusy())
        return;
    qCDebug(lcEdit) << "replace_from_clipboard()";
    // The outlines belong to the picture being replaced and are removed; other drawn items stay.
    removeSelectionItems();
    setBaseImage(current_image, current_record);
    const QImage image = clipboardImage();
    if (image.isNull())
        return;
    if (editView->scene())
        editView->scene()->clearSelection();
    showSide(image, 1);
    new_edit = true;
    current_image = image;
    modified_flag = true;
    setUndoEnabled(true);
}

void EditWindow::setDoHandler(int tool, DoHandler handler)
{
    // A tool has one handler, so registering again replaces the earlier one.
    do_handlers.insert(tool, std::move(handler));
}

// Runs the handler of the checked tool. Success marks the picture as modified and allows undo;
// failure leaves both as they were.
void EditWindow::setDo()
{
    if (isBusy())
        return;
    if (!apply_set_flag)
        return;
    const int id = buttonGroup->checkedId();
    const DoHandler handler = do_handlers.value(id);
    if (!handler)
        return;
    if (id == RemoveDot || id == RedEye) {
        // Must come before the handler, because a change of tool sets new_edit and the effect run
        // reads it.
        noteAdjustType(id);
        const bool ok = handler();
        if (ok) {
            modified_flag = true;
            setUndoEnabled(true);
        }
        // The dot removal's outline has done its work, whatever the result.
        if (id == RemoveDot)
            removeSelectionItems();
        return;
    }
    // This comparison relies on the tool ids from Crop to Tilt being consecutive; an id placed
    // between them would be treated as one of these tools.
    if (id >= Crop && id <= Tilt) {
        if (!handler())
            return;
        // These tools can change the picture's size, so the view is fitted again.
        compareTwo->zoomFit();
        modified_flag = true;
        setUndoEnabled(true);
    }
}

void EditWindow::setSaveAsEnabled(bool enabled)
{
    action_saveAs->setEnabled(enabled);
    saveAs_button->setEnabled(enabled);
    const QString tip = enabled ? QString() : tr("Saving from the edit window is not available yet.");
    action_saveAs->setStatusTip(tip);
    saveAs_button->setToolTip(tip);
}

void EditWindow::saveAs()
{
    qCDebug(lcEdit) << "EditWindow::saveAs()";
    // The picture is written by whoever receives the signal. Without a receiver the save would
    // silently do nothing, so the user is told instead.
    if (!isSignalConnected(QMetaMethod::fromSignal(&EditWindow::saveAs_signal))) {
        QMessageBox::warning(this, tr("Failed"), tr("Saving from the edit window is not available yet."));
        return;
    }
    QGraphicsScene *scene = editView->scene();
    // Selection outlines and crop frames are aids for editing and must not show in the saved
    // picture, so they are deselected and hidden before rendering.
    scene->clearSelection();
    const QList<QGraphicsItem *> items = scene->items();
    for (QGraphicsItem *item : items)
        if (EditView::isSelectionShape(item) || item->type() == RectCropItem::Type)
            item->hide();
    QImage image = editView->renderToImage();
    // Emitting does not clear modified_flag; that waits for savedSuccessfully().
    emit saveAs_signal(image, current_record);
    // The list is fetched again because receivers may have changed the scene. It includes hidden
    // items, so the outlines reappear, while handles are left out since they show only with a
    // selection.
    const QList<QGraphicsItem *> after = scene->items();
    for (QGraphicsItem *item : after)
        if (item->type() != HandleItem::Type)
            item->show();
}

void EditWindow::savedSuccessfully()
{
    qCDebug(lcEdit) << "justClose()";
    modified_flag = false;
}

// Returns true when the window may close: nothing was modified, or the user chose to discard.
bool EditWindow::askToSave()
{
    qCDebug(lcEdit) << "modified_flag:  " << (modified_flag ? "true" : "false");
    if (!modified_flag)
        return true;
    QMessageBox box(QMessageBox::Question, tr("Save Changes"),
                    tr("The image has been modified.                                  \n"
                       " Do you want to save your changes?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    const int answer = box.exec();
    if (answer == QMessageBox::Save) {
        saveAs();
        // The window stays open after starting a save, because the result is not known here. Once
        // the save is reported, modified_flag is false and the next close asks nothing.
        return false;
    }
    return answer == QMessageBox::Discard;
}

void EditWindow::closeEvent(QCloseEvent *event)
{
    qCDebug(lcEdit) << "EditWindow::closeEvent()";
    // A running effect still uses the picture and the engine, so closing is refused until it ends.
    if (isBusy()) {
        event->ignore();
        return;
    }
    if (!imageEffects || askToSave()) {
        event->accept();
        // A window never opened has no controls and no presets to keep.
        if (imageEffects) {
            // Presets and settings are stored while the controls still hold their values; only
            // then is the picture cleared.
            savePresets();
            writeSettings();
            clearImage();
        }
    } else {
        event->ignore();
    }
}

void EditWindow::dropPendingRuns()
{
    // A value change still waiting for its run belongs to the picture before: the next one opens
    // untouched, and closing it asks nothing.
    for (QWidget *widget : qAsConst(option_widgets))
        if (auto *ssw = qobject_cast<SliderSpinWidget *>(widget))
            ssw->timer.stop();
    pending_effect = nullptr;
}

// Closing does not have to destroy the window, so the pictures, items and the engine's work memory
// are released here. The engine must exist, which closeEvent() checks before calling.
void EditWindow::clearImage()
{
    dropPendingRuns();
    if (editView->scene())
        editView->scene()->clearSelection();
    editView->dirfn.clear();
    editView->clearItems();
    // Clearing the view reaches only items in its scene; those a crop set aside are held by the
    // window and need this call.
    forgetCropUndo();
    compareTwo->setImages(QImage(), QImage());
    original_image = QImage();
    base_image = QImage();
    current_image = QImage();
    original_record = defaultRecord(QStringLiteral("emptyImage.jpg"));
    current_record = original_record;
    imageEffects->releaseWorkMemory();
}
