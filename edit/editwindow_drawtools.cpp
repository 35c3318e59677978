/*
 * Links the tool buttons of the edit window to the drawing view and keeps the option controls in
 * step with the selected item. A tool click goes through buttonGroupClicked(), which ends a tilt
 * preview, resets the selection mode, prepares the view or a new base picture and then shows the
 * option panel. Selecting an item runs the other way: itemSelectedChange() loads its pen, brush,
 * font or opacity into the controls and into editView. While code writes to the controls,
 * apply_set_flag is off, so the slots that test it do not take the writing for user input.
 */
#include "edit/editwindow.h"

#include "edit/bezieritems.h"
#include "edit/diagramtextitem.h"
#include "edit/editview.h"
#include "edit/ellipseitems.h"
#include "edit/lineitem.h"
#include "edit/mypixmapitem.h"
#include "edit/pathitems.h"
#include "edit/rectitems.h"
#include "platform/logging.h"
#include "widgets/colorbuttonwidget.h"
#include "widgets/comparetwo.h"
#include "widgets/drawmode.h"
#include "widgets/sliderspinwidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <utility>

namespace {

// Puts a value into a slider-spin control without its delayed change notification.
void putBack(SliderSpinWidget *widget, int value)
{
    // Callers may pass a control that has not been created; it is skipped.
    if (!widget)
        return;
    // The flag has to enclose setValue(), because the slider sends its signals from inside that
    // call. The slider counts in steps of value times factor: with a factor of 10, a value of 5
    // puts it at 50.
    widget->resetting = true;
    widget->slider->setValue(value * widget->factor);
    widget->resetting = false;
}

void putBackDefault(SliderSpinWidget *widget)
{
    // Tested here as well as in putBack(), because defaultValue is read before that call.
    if (widget)
        putBack(widget, widget->defaultValue);
}

// The sliders of the tools whose panel is sliders only, each with the value that leaves the
// picture as it is for its default.
QList<SliderSpinWidget *> previewSliders(const EditWindow *w, int id)
{
    switch (id) {
    case EditWindow::RGB:
        return {w->ssw_red, w->ssw_green, w->ssw_blue, w->ssw_alpha};
    case EditWindow::BCG:
        return {w->ssw_brightness, w->ssw_contrast, w->ssw_gamma};
    case EditWindow::HSV:
        return {w->ssw_hue, w->ssw_saturation};
    case EditWindow::Opacity:
        return {w->ssw_opacity};
    case EditWindow::Blur:
        return {w->ssw_blur};
    case EditWindow::Sharpen:
        return {w->ssw_sharpen};
    // A tool with no entry here gives an empty list, so opening it starts no preview in
    // buttonGroupClicked().
    default:
        return {};
    }
}

// Changing the index sends the combo box's signals at once, with no flag like a slider's resetting
// to hold them back. Callers that want no effect to run must clear apply_set_flag first.
void setIndex(QComboBox *combo, int index)
{
    if (combo)
        combo->setCurrentIndex(index);
}

// Like setIndex(), this sends toggled() at once if the state changes, and it accepts a null
// button.
void setChecked(QAbstractButton *button, bool checked)
{
    if (button)
        button->setChecked(checked);
}

} // namespace

void EditWindow::buttonGroupClicked(int id)
{
    qCDebug(lcEdit) << "buttonGroupToggled()";
    if (isBusy()) {
        // The group has checked the clicked button already; the running tool stays the chosen one.
        if (QAbstractButton *shown = buttonGroup->button(shown_tool))
            shown->setChecked(true);
        // Leaving here keeps shown_tool as it was, so further clicks during the same run fall back
        // to the same button.
        return;
    }
    // Stored before the checked test below, because the busy branch needs the last click that was
    // accepted.
    shown_tool = id;
    // Has to come before the geometry tools take their base further down, so that the tilt frame
    // and the turned preview are gone by then.
    leaveTilt();
    QAbstractButton *button = buttonGroup->button(id);
    const bool checked = button && buttonGroup->buttons().contains(button) && button->isChecked();
    // The hand tool skips the hiding here; showOptionPanel() further down still runs for it.
    if (id != ScrollHand)
        hideOptionWidgets();
    if (!checked)
        return;
    qCDebug(lcEdit) << "checked";
    // Starts each tool from mode 0 with the hand drag. It must precede the switch, where
    // drawTool() replaces both for the drawing tools.
    set_noSelectionMode();

    // Shared set-up of the drawing tools. When a view leaves ScrollHandDrag, Qt removes the hand
    // cursor from its viewport; passing through that mode makes this happen whatever the mode was
    // before, and the cursor set on the view then shows.
    auto drawTool = [this](int mode, Qt::CursorShape cursor) {
        select_draw_mode = mode;
        editView->setDragMode(QGraphicsView::ScrollHandDrag);
        editView->setDragMode(QGraphicsView::NoDrag);
        editView->setCursor(cursor);
    };
    // The crop a screen shot was opened for starts with a rectangle to drag.
    const bool screenshotCrop = std::exchange(screenshot_crop_pending, false) && id == Crop;
    switch (id) {
    case RGB:
        qCDebug(lcEdit) << " AdjustType::RGB Button is clicked";
        break;
    case ResizeCanvas:
        // Just the canvas tool stores the record here; it then falls through to the base set-up
        // shared with the other geometry tools.
        base_record = current_record;
        Q_FALLTHROUGH();
    case Crop:
    case ScaleImage:
    case Tilt:
        // The geometry tools start from the picture as it is now. That picture is also what Undo
        // would give back: Undo has nothing left to take back.
        setBaseImage(current_image.copy(), current_record);
        setUndoEnabled(false);
        // Side 0 is the "Before" picture, side 1 the edited one. The caption takes its size from
        // base_image, so it has to follow setBaseImage().
        compareTwo->setImage(base_image, 0);
        label_before->setText(tr("Before") +
                              QStringLiteral(" %1 x %2").arg(base_image.width()).arg(base_image.height()));
        break;
    case TextDraw:
        drawTool(TextDrawMode, Qt::ArrowCursor);
        break;
    case LineDraw:
        drawTool(LineDrawMode, Qt::CrossCursor);
        break;
    case PathDraw:
        qCDebug(lcEdit) << "id == AdjustType::PathDraw ";
        drawTool(PathDrawMode, Qt::CrossCursor);
        break;
    case BezierLineDraw:
        qCDebug(lcEdit) << "id == AdjustType::BezierLineDraw ";
        // Raised again on each choice of a Bezier tool, as set_selectionMode() does for the
        // selection shapes.
        editView->bezier_before_drawing = true;
        drawTool(BezierLineDrawMode, Qt::CrossCursor);
        break;
    case BezierCurveDraw:
        qCDebug(lcEdit) << "id == AdjustType::BezierCurveDraw ";
        editView->bezier_before_drawing = true;
        drawTool(BezierCurveDrawMode, Qt::CrossCursor);
        break;
    case RectFillDraw:
        qCDebug(lcEdit) << "id == AdjustType::RectFillDraw ";
        drawTool(RectBorderDrawMode, Qt::CrossCursor);
        break;
    case EllipseFillDraw:
        drawTool(EllipseBorderDrawMode, Qt::CrossCursor);
        break;
    default:
        break;
    }
    // The pending flag was cleared by the exchange above, whichever tool was checked, so a tool
    // other than Crop uses it up too. The call sits after set_noSelectionMode(), which would
    // otherwise reset the chosen mode to 0.
    if (screenshotCrop)
        chooseSelectMode(1);
    // These three stop before the option panel and before the automatic preview.
    if (id == Negative || id == SepiaMS || id == Sepia)
        return;
    showOptionPanel(id);
    // A tool opens showing the picture its sliders give: values kept from before are previewed,
    // except on a picture just opened, which the last session's values leave untouched.
    if (restoring_tool)
        return;
    // Looks for the first slider away from its default. The spin value is cut to a whole number
    // first, so 0.4 counts as 0.
    for (SliderSpinWidget *ssw : previewSliders(this, id))
        if (ssw && int(ssw->spinBox->value()) != ssw->defaultValue) {
            // One run is enough, because the effect reads all sliders of the tool together. With
            // hue at its default and saturation moved, the loop stops at saturation and the run
            // uses both values.
            apply_button_clicked();
            break;
        }
}

// Takes the tilt preview off the screen when another tool is clicked. After a completed tilt
// crop() has set last_adjust_type to 23, so the cropped result is left alone.
void EditWindow::leaveTilt()
{
    if (last_adjust_type != Tilt)
        return;
    if (QGraphicsScene *scene = editView->scene()) {
        const QList<QGraphicsItem *> items = scene->items();
        for (QGraphicsItem *item : items)
            if (item->type() == RectCropItem::Type) {
                auto *frame = static_cast<RectCropItem *>(static_cast<QGraphicsRectItem *>(item));
                // removeItem() hands the frame back to the caller, who must then free it.
                // deleteLater() postpones that until control is back in the event loop, so events
                // still being delivered to the frame do not meet a deleted object.
                scene->removeItem(frame);
                frame->deleteLater();
                break;
            }
    }
    // setTilt() shows the turned picture without storing it in current_image, so showing
    // current_image again is all it takes to drop the preview.
    compareTwo->setImage(current_image, 1);
    compareTwo->zoomFit();
}

void EditWindow::set_selectionMode(QAction *action)
{
    qCDebug(lcEdit) << " set_selectionMode()";
    // The mode travels in the action's data; 0 stands for no selection and gives the view its hand
    // drag back.
    select_draw_mode = action->data().toInt();
    qCDebug(lcEdit) << "ssssssssssss select_draw_mode: " << select_draw_mode;
    if (select_draw_mode != 0) {
        // Same passage through ScrollHandDrag as in drawTool(), needed to clear the hand cursor
        // before the cross is set.
        editView->setDragMode(QGraphicsView::ScrollHandDrag);
        editView->setDragMode(QGraphicsView::NoDrag);
        editView->setCursor(Qt::CrossCursor);
        editView->bezier_before_drawing = true;
    } else {
        editView->setDragMode(QGraphicsView::ScrollHandDrag);
    }
}

void EditWindow::set_noSelectionMode()
{
    const QList<QAction *> actions = actionGroup_selectMode->actions();
    for (QAction *action : actions)
        if (action->data().toInt() == 0) {
            // setChecked() sends toggled() but not triggered(), so the mode and the drag mode are
            // set by hand below.
            action->setChecked(true);
            break;
        }
    select_draw_mode = 0;
    editView->setDragMode(QGraphicsView::ScrollHandDrag);
}

// Starts no effect by itself. The state of the check mark is read later, when effectOptions()
// builds the next option list.
void EditWindow::action_invertSelection_triggered()
{
    // The next effect takes the current picture as its base.
    new_edit = true;
}

// Decides which tool stays active after an item has been drawn. Lines, texts and open outlines
// keep theirs, so the user can go on; a selection shape returns to mode 0; anything else switches
// to the hand. Selection shapes do not mark the picture as modified.
void EditWindow::itemInserted(QGraphicsItem *item)
{
    qCDebug(lcEdit) << "itemInserted() item->type() : " << item->type();
    const int type = item->type();
    const bool selection = EditView::isSelectionShape(item);
    if (!selection)
        modified_flag = true;
    if (type == LineItem::Type || type == DiagramTextItem::Type) {
        // the drawing tool stays
    } else if ((type == PathDrawItem::Type || type == BezierDrawItem::Type) && !editView->is_closed) {
        // an open outline keeps its tool
    } else if (selection) {
        set_noSelectionMode();
    } else if (QAbstractButton *hand = buttonGroup->button(ScrollHand)) {
        // click() is used instead of setChecked() so that the clicked signals go out as they do
        // for a mouse click.
        hand->click();
    }
    qCDebug(lcEdit) << "zoomResizeHandles() at EditWindow::itemInserted(QGraphicsItem* item)";
    updatePercents();
}

// Loads the controls from a newly selected item and picks the panel to show. Being deselected
// changes nothing, so the controls keep the last item's values.
void EditWindow::itemSelectedChange(QGraphicsItem *item)
{
    qCDebug(lcEdit) << "itemSelectedChange()";
    if (!item || !item->isSelected())
        return;
    // From here to the end of the method thicknessChanged() and handleFontChange() return at once,
    // so half loaded controls are not written back to the item.
    apply_set_flag = false;
    int panel = 0;
    // Valid just for items derived from QAbstractGraphicsShapeItem, such as paths, rectangles and
    // ellipses. Lines are not among them and are read through their own class below.
    auto penOf = [](QGraphicsItem *shape) { return static_cast<QAbstractGraphicsShapeItem *>(shape)->pen(); };
    auto brushOf = [](QGraphicsItem *shape) {
        return static_cast<QAbstractGraphicsShapeItem *>(shape)->brush();
    };
    switch (item->type()) {
    case DiagramTextItem::Type: {
        auto *text = static_cast<DiagramTextItem *>(item);
        const QFont font = text->font();
        editView->myFont = font;
        // Must be set before alpha_slider moves. itemAlphaChanged() does not test apply_set_flag
        // and builds its colour from myItemColor, so a stale value would give this item the
        // previous item's colour.
        editView->myItemColor = text->defaultTextColor();
        fontCombo->setCurrentFont(font);
        // A font sized in pixels reports -1 here. handleFontChange() ignores sizes of 0 and below,
        // so such a font is not given a wrong point size.
        fontSizeCombo->setEditText(QString::number(font.pointSize()));
        // 75 is the value handleFontChange() writes for bold; any other weight shows as not bold.
        boldAction->setChecked(font.weight() == 75);
        italicAction->setChecked(font.italic());
        underlineAction->setChecked(font.underline());
        alpha_slider->setValue(text->defaultTextColor().alpha());
        panel = 28;
        break;
    }
    case PathDrawItem::Type:
    case BezierDrawItem::Type: {
        const QPen pen = penOf(item);
        const QColor fill = brushOf(item).color();
        const bool closed =
            item->type() == PathDrawItem::Type
                ? static_cast<PathDrawItem *>(static_cast<QGraphicsPathItem *>(item))->closed
                : static_cast<BezierDrawItem *>(static_cast<QGraphicsPathItem *>(item))->closed;
        editView->myThickness = pen.width();
        editView->is_closed = closed;
        // As for texts, both colours have to be in editView before the two alpha sliders are set
        // further down.
        editView->myItemColor = pen.brush().color();
        editView->myBgColor = fill;
        checkBox_is_closed->setChecked(closed);
        thicknessCombo->setCurrentText(QString::number(pen.width()));
        alpha_slider->setValue(pen.brush().color().alpha());
        alphaBg_slider->setValue(fill.alpha());
        panel = item->type() == PathDrawItem::Type ? 30 : 31;
        break;
    }
    case LineItem::Type: {
        auto *line = static_cast<LineItem *>(static_cast<QGraphicsLineItem *>(item));
        const QPen pen = line->pen();
        editView->myThickness = pen.width();
        editView->with_arrow = line->with_arrow;
        editView->myItemColor = pen.brush().color();
        checkBox_with_arrow->setChecked(line->with_arrow);
        thicknessCombo->setCurrentText(QString::number(pen.width()));
        alpha_slider->setValue(pen.brush().color().alpha());
        panel = 29;
        break;
    }
    case RectFillItem::Type:
    case EllipseFillItem::Type: {
        const bool ellipse = item->type() == EllipseFillItem::Type;
        if (ellipse)
            qCDebug(lcEdit) << "itemSelectedChange EllipseFillItem::Type ";
        const QPen pen = penOf(item);
        const QColor fill = brushOf(item).color();
        editView->myThickness = pen.width();
        editView->myItemColor = pen.brush().color();
        editView->myBgColor = fill;
        thicknessCombo->setCurrentText(QString::number(pen.width()));
        alpha_slider->setValue(pen.brush().color().alpha());
        alphaBg_slider->setValue(fill.alpha());
        if (ellipse)
            qCDebug(lcEdit) << "itemSelectedChange EllipseFillItem::Type End ";
        panel = ellipse ? 34 : 33;
        break;
    }
    case RectSelectItem::Type:
    case EllipseSelectItem::Type:
        // Selection shapes refresh the readout and leave panel at 0, so the options of the current
        // tool stay on show.
        geometryChanged(item);
        break;
    case MyPixmapItem::Type: {
        auto *picture = static_cast<MyPixmapItem *>(static_cast<QGraphicsPixmapItem *>(item));
        // Opacity runs from 0 to 1, the control from 0 to 255, with the fraction cut off: 0.5
        // gives 127. putBack() suppresses the delayed notification, so the rounded value does not
        // return to the item.
        putBack(ssw_pixmapItem_alpha, int(picture->opacity() * 255));
        panel = 35;
        break;
    }
    default:
        break;
    }
    if (panel) {
        hideOptionWidgets();
        showOptionPanel(panel);
    }
    // Each case leaves the switch by break, so this line is reached every time. A return added
    // above it would leave the controls without effect.
    apply_set_flag = true;
    qCDebug(lcEdit) << "itemSelectedChange() End";
}

void EditWindow::thicknessChanged(QString thickness)
{
    if (!apply_set_flag)
        return;
    // Not a number gives 0.
    editView->setThickness(thickness.toInt());
}

// Asks for a new outline or text colour. A cancelled dialog gives an invalid colour and changes
// nothing.
void EditWindow::itemColorChanged()
{
    QColor color = QColorDialog::getColor(editView->myItemColor, this, QString(), {});
    if (!color.isValid())
        return;
    // The slider owns the alpha, not the dialog, so picking another colour keeps the transparency.
    color.setAlpha(alpha_slider->value());
    // The style sheet does more than paint the button: pushDrawDefaults() reads the colour back
    // from it.
    itemColor_button->setStyleSheet(ColorButtonWidget::styleSheetFor(color));
    editView->setItemColor(color);
}

void EditWindow::itemColorBgChanged()
{
    QColor color = QColorDialog::getColor(editView->myBgColor, this, QString(), {});
    if (!color.isValid())
        return;
    color.setAlpha(alphaBg_slider->value());
    itemColorBg_button->setStyleSheet(ColorButtonWidget::styleSheetFor(color));
    editView->setItemBgColor(color);
}

void EditWindow::itemAlphaChanged(int alpha_value)
{
    QColor color = editView->myItemColor;
    // The stored colour can be invalid, since colorFromStyleSheet() returns such a colour when a
    // channel exceeds 255.
    if (!color.isValid())
        return;
    color.setAlpha(alpha_value);
    itemColor_button->setStyleSheet(ColorButtonWidget::styleSheetFor(color));
    editView->setItemColor(color);
}

void EditWindow::itemAlphaBgChanged(int alpha_value)
{
    QColor color = editView->myBgColor;
    if (!color.isValid())
        return;
    color.setAlpha(alpha_value);
    itemColorBg_button->setStyleSheet(ColorButtonWidget::styleSheetFor(color));
    editView->setItemBgColor(color);
}

// The argument is ignored; handleFontChange() reads the whole font from the controls again.
void EditWindow::currentFontChanged(QFont)
{
    handleFontChange();
}

void EditWindow::fontSizeChanged(QString)
{
    handleFontChange();
}

// Builds one complete font from all the font controls, so a change to one of them applies the
// others along with it.
void EditWindow::handleFontChange()
{
    if (!apply_set_flag)
        return;
    QFont font = fontCombo->currentFont();
    // Sizes of 0 and below leave the font's size as it is.
    const int size = fontSizeCombo->currentText().toInt();
    if (size > 0)
        font.setPointSize(size);
    // 75 and 50 are bold and normal on the weight scale that itemSelectedChange() compares with.
    font.setWeight(boldAction->isChecked() ? 75 : 50);
    font.setItalic(italicAction->isChecked());
    font.setUnderline(underlineAction->isChecked());
    editView->setItemFont(font);
}

void EditWindow::checkBox_with_arrow_clicked()
{
    editView->setWithArrow(checkBox_with_arrow->isChecked());
}

void EditWindow::checkBox_is_closed_clicked()
{
    // Panel 30 enables and paints the fill colour only while "Closed" is checked.
    showOptionPanel(PathDraw);
    editView->setIsClosed(checkBox_is_closed->isChecked());
}

void EditWindow::setPixmapItemAlpha()
{
    qCDebug(lcEdit) << "setPixmapItemAlpha()";
    // The reverse of the conversion in itemSelectedChange(): 51 gives an opacity of 0.2 and 255
    // gives 1.
    const int v = int(ssw_pixmapItem_alpha->spinBox->value());
    const QList<QGraphicsItem *> selected = editView->scene()->selectedItems();
    for (QGraphicsItem *item : selected)
        if (item->type() == MyPixmapItem::Type)
            item->setOpacity(v / 255.0);
}

// Finds the checked tool and resets it. If its effect is the latest one and Undo is available,
// undo() is called; otherwise just the controls go back. Scaling takes the second way even when it
// was the last step, so the scaled picture stays.
void EditWindow::default_button_clicked()
{
    // The first checked id wins. With none of these checked, tool stays 0.
    static const int order[] = {1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24};
    int tool = 0;
    for (int id : order) {
        QAbstractButton *button = buttonGroup->button(id);
        if (button && button->isChecked()) {
            tool = id;
            break;
        }
    }
    // The picture follows the controls: this tool's effect on it goes with its values.
    if (tool != NoTool && tool != ScaleImage && tool == last_adjust_type && undo_button->isEnabled())
        undo();
    else
        putToolDefaults(tool);
}

void EditWindow::putToolDefaults(int tool)
{
    // Combo and check boxes signal as soon as they change. Slots such as setBit() or setSketch()
    // test this flag, so resetting several controls starts no effect in between. The sliders are
    // kept quiet by putBack() instead.
    apply_set_flag = false;
    switch (tool) {
    case RGB:
        putBackDefault(ssw_red);
        putBackDefault(ssw_green);
        putBackDefault(ssw_blue);
        putBackDefault(ssw_alpha);
        break;
    case BCG:
        putBackDefault(ssw_brightness);
        putBackDefault(ssw_contrast);
        putBackDefault(ssw_gamma);
        break;
    case HSV:
        putBackDefault(ssw_hue);
        putBackDefault(ssw_saturation);
        break;
    case Opacity:
        putBackDefault(ssw_opacity);
        break;
    case Bit:
        setIndex(comboBox_bit, 0);
        setChecked(checkBox_per_channel, true);
        break;
    case ReplaceColor:
        if (spinBox_replceColor_range)
            spinBox_replceColor_range->setValue(0);
        break;
    case ColorArea:
        // Resets the alpha slider alone; the colour kept on button_colorArea is left as it is.
        putBackDefault(ssw_colorArea_alpha);
        break;
    case Blur:
        putBackDefault(ssw_blur);
        break;
    case Sharpen:
        putBackDefault(ssw_sharpen);
        break;
    case Sketch:
        setIndex(comboBox_sketch_level, 0);
        break;
    case OilPainting:
        setIndex(comboBox_oil_radius, 0);
        putBackDefault(ssw_oil_intensity);
        break;
    case Bumpy:
        setIndex(comboBox_bumpy_radius, 0);
        setChecked(checkBox_bumpy_negative, false);
        break;
    case Emboss:
        setIndex(comboBox_emboss_radius, 0);
        setChecked(checkBox_emboss_negative, false);
        break;
    case Mosaic:
        putBackDefault(ssw_mosaic_radius);
        setIndex(comboBox_mosaic_noise, 0);
        break;
    case ImproveColor:
        putBackDefault(ssw_enColor_cutPercent);
        break;
    case ImproveBrightness:
        putBackDefault(ssw_enBright_cutPercent);
        break;
    case RemoveDot:
        setIndex(comboBox_noiseLocal_sigma, 0);
        break;
    case RedEye:
        putBackDefault(ssw_redeye_level);
        setIndex(comboBox_redeye_blur, 1);
        break;
    case ScaleImage:
        setChecked(checkBox_scale_preserve, true);
        setChecked(checkBox_scale_directly_from_source, false);
        break;
    default:
        break;
    }
    // Has to be raised again on the way out, or those slots would go on ignoring the user.
    apply_set_flag = true;
}

void EditWindow::updatePercents()
{
    qCDebug(lcEdit) << "EditWindow::updatePercents()";
    // The zoom is copied from the comparison widget before updateHandles(), so the handles are not
    // laid out for an older zoom.
    editView->zoom = compareTwo->percent;
    editView->updateHandles();
}

void EditWindow::mouseMoveEvent(QMouseEvent *event)
{
    qCDebug(lcEdit) << "EditWindow::mouseMoveEvent()";
    QMainWindow::mouseMoveEvent(event);
}
