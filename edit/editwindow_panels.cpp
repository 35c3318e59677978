// The option panels: which controls a tool shows under the views, and where.
#include "edit/cropdpiwidget.h"
#include "edit/editview.h"
#include "edit/editwindow.h"
#include "edit/resizedpiwidget.h"
#include "edit/resizepixelwidget.h"
#include "platform/logging.h"
#include "widgets/addspacewidget.h"
#include "widgets/buttons9widget.h"
#include "widgets/colorbuttonwidget.h"
#include "widgets/sliderspinwidget.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QSpinBox>
#include <QToolBar>
#include <QWidgetAction>

// Puts a control into a cell or block of the options grid and makes it visible. The control may
// arrive hidden or still placed where another tool had it. Two widgets must not be given the same
// cell, as the grid lets them overlap without complaint.
void EditWindow::placeOption(QWidget *widget, int row, int column, int rowSpan, int columnSpan,
                             Qt::Alignment alignment)
{
    // A control moves to its new cell; it never sits in the grid twice.
    gridLayout_options->removeWidget(widget);
    gridLayout_options->addWidget(widget, row, column, rowSpan, columnSpan, alignment);
    widget->show();
}

// Adds an empty item over grid columns that a panel leaves free. The key joins all five numbers:
// placeSpacer(1, 0, 4, 1, 2) is stored as 1/0/4/1/2, and a second call with the same numbers adds
// nothing. If one number differs, as in 1/0/3/1/2 and 1/0/3/1/3, both spacers stay in the grid
// together.
void EditWindow::placeSpacer(int size, int row, int column, int rowSpan, int columnSpan)
{
    // One spacer per cell and size, kept for the next showing.
    const QString key =
        QStringLiteral("%1/%2/%3/%4/%5").arg(size).arg(row).arg(column).arg(rowSpan).arg(columnSpan);
    if (option_spacers.contains(key))
        return;
    auto *spacer = new QSpacerItem(size, size, QSizePolicy::Minimum, QSizePolicy::Minimum);
    // The layout owns the spacer from here on. Code that takes a spacer out of the grid must drop
    // its key as well, or the early return above would keep it from being placed again.
    gridLayout_options->addItem(spacer, row, column, rowSpan, columnSpan);
    option_spacers.insert(key, spacer);
}

// Lays out the common buttons in fixed columns: apply 5, default 6, undo 7, restart 8, save-as 9.
// A button that is left out leaves its column empty instead of pulling the others left, so they
// keep their places from tool to tool. A false flag only skips placing; it doesn't hide a button
// that is already showing.
void EditWindow::placeButtons(int row, bool withApply, bool withDefault, bool withUndo)
{
    if (withApply)
        placeOption(apply_button, row, 5);
    if (withDefault)
        placeOption(default_button, row, 6);
    if (withUndo)
        placeOption(undo_button, row, 7);
    placeOption(restart_button, row, 8);
    placeOption(saveAs_button, row, 9);
}

// Takes the listed controls off all three tool bars, then appends them to the wanted one in list
// order. Clearing the wanted bar matters too: after PathDraw and then TextDraw, drawToolBar still
// holds thicknessCombo, itemColorBg_button and alphaBg_slider. Going back to PathDraw lifts those
// out, so that all five return in the order of the list.
void EditWindow::putIntoToolBar(QToolBar *bar, const QList<QWidget *> &widgets)
{
    // Each drawing control has one action for its whole life; it moves between the tool bars,
    // which hand the control over when the action leaves one and joins another.
    for (QWidget *widget : widgets) {
        QWidgetAction *action = toolbar_actions.value(widget);
        if (!action) {
            action = new QWidgetAction(this);
            // The action takes ownership of the control here, so deleting the action would delete
            // the control with it.
            action->setDefaultWidget(widget);
            toolbar_actions.insert(widget, action);
        }
        for (QToolBar *holder : {textToolBar, drawToolBar, drawToolBar_shape})
            holder->removeAction(action);
    }
    for (QWidget *widget : widgets)
        bar->addAction(toolbar_actions.value(widget));
}

void EditWindow::showSizeCaptions()
{
    label_before->setText(tr("Before") +
                          QStringLiteral(" %1 x %2").arg(base_image.width()).arg(base_image.height()));
    label_after->setText(tr("After") +
                         QStringLiteral(" %1 x %2").arg(current_image.width()).arg(current_image.height()));
}

// Shows the current colours on the buttons and switches the background controls on or off. The
// comparisons lean on the order of the tool ids: below PathDraw the background controls are left
// alone, from RectFillDraw up the fill is on, and in between it is on only while
// checkBox_is_closed is checked. A new tool id has to fit that order.
void EditWindow::paintItemColorButtons(int id)
{
    itemColor_button->setStyleSheet(ColorButtonWidget::styleSheetFor(editView->myItemColor));
    if (id < PathDraw)
        return;
    const bool fill = id >= RectFillDraw || checkBox_is_closed->isChecked();
    if (fill) {
        itemColorBg_button->setStyleSheet(ColorButtonWidget::styleSheetFor(editView->myBgColor));
    } else {
        // An alpha of 0 makes the button look empty. myBgColor itself isn't touched, so the colour
        // shows again when this runs for a closed shape.
        itemColorBg_button->setStyleSheet(ColorButtonWidget::styleSheetFor(QColor(255, 255, 255, 0)));
    }
    itemColorBg_button->setEnabled(fill);
    alphaBg_slider->setEnabled(fill);
}

// Stops at the first page method that knows the tool. The call both places the controls and gives
// the answer: NoPanel means try the next page, WithSelection also shows the selection bar, Alone
// leaves that bar as it is. For Crop the first three pages answer NoPanel, showCanvasPanel()
// answers WithSelection, and showDrawPanel() is not called.
void EditWindow::showOptionPanel(int id)
{
    // Each page of the tool box has its panels; a tool no page knows shows nothing.
    for (PanelBar (EditWindow::*panel)(int) :
         {&EditWindow::showColorPanel, &EditWindow::showEffectsPanel, &EditWindow::showImprovePanel,
          &EditWindow::showCanvasPanel, &EditWindow::showDrawPanel}) {
        const PanelBar shown = (this->*panel)(id);
        if (shown == PanelBar::NoPanel)
            continue;
        if (shown == PanelBar::WithSelection)
            toolBar_selectMode->show();
        return;
    }
}

// One label serves all the panels, so a panel can have a single caption; a second call would move
// it and change its text.
void EditWindow::showOptionLabel(const QString &text, int row, int column)
{
    label_option->setText(text);
    placeOption(label_option, row, column, 1, 1, Qt::AlignRight | Qt::AlignVCenter);
}

// do_button is shared in the same way: a panel sets the text for its own action and can place it
// once.
void EditWindow::placeDoButton(const QString &text, int row, int column)
{
    do_button->setText(text);
    placeOption(do_button, row, column);
}

// Starts both widgets from the size of base_image, not current_image, so sizes entered earlier are
// replaced each time the panel is shown. The DPI widget gets the same width and height in pixels
// as the pixel widget.
void EditWindow::prepareSizeWidgets(QLabel *label, ResizePixelWidget *pixel, ResizeDPIWidget *dpi)
{
    const double W = base_image.width(), H = base_image.height();
    label->setText(tr("Original Size") +
                   QStringLiteral(": %1 x %2").arg(base_image.width()).arg(base_image.height()));
    pixel->originalWidth = W;
    pixel->originalHeight = H;
    dpi->originalWidth = W;
    dpi->originalHeight = H;
    pixel->setValue(QSizeF(W, H));
    dpi->setValue(QSizeF(W, H));
}

// Apart from ssw_alpha, the controls stay in columns 0 to 4, left of the shared buttons. The row
// given to placeButtons() is the last one in use: 2 for the three sliders of BCG, 1 for HSV, 0 for
// the panels with a single row.
EditWindow::PanelBar EditWindow::showColorPanel(int id)
{
    switch (id) {
    case RGB:
        placeOption(ssw_red, 0, 0, 1, 5);
        placeOption(ssw_green, 1, 0, 1, 5);
        placeOption(ssw_blue, 2, 0, 1, 5);
        // Alpha covers columns 5 to 9 of row 0, which are free because the buttons go to row 2.
        placeOption(ssw_alpha, 0, 5, 1, 5);
        placeButtons(2, true, true, true);
        return PanelBar::WithSelection;
    case BCG:
        placeOption(ssw_brightness, 0, 0, 1, 5);
        placeOption(ssw_contrast, 1, 0, 1, 5);
        placeOption(ssw_gamma, 2, 0, 1, 5);
        placeButtons(2, true, true, true);
        return PanelBar::WithSelection;
    case HSV:
        placeOption(ssw_hue, 0, 0, 1, 5);
        placeSpacer(1, 0, 5, 1, 5);
        placeOption(ssw_saturation, 1, 0, 1, 5);
        placeButtons(1, true, true, true);
        return PanelBar::WithSelection;
    case Opacity:
        placeOption(ssw_opacity, 0, 0, 1, 3);
        placeOption(help_button, 0, 3);
        placeSpacer(1, 0, 4, 1, 2);
        placeButtons(0, true, true, true);
        return PanelBar::WithSelection;
    case Bit:
        placeOption(comboBox_bit, 0, 0);
        placeOption(checkBox_per_channel, 0, 1);
        placeSpacer(1, 0, 2, 1, 3);
        placeButtons(0, true, true, true);
        return PanelBar::WithSelection;
    case GrayNegativeSepia:
        placeOption(checkBox_grayscale, 0, 0);
        placeOption(checkBox_negative, 0, 1);
        placeOption(checkBox_sepiaMS, 0, 2);
        placeOption(button_sepia, 0, 3);
        placeSpacer(1, 0, 4, 1, 2);
        placeButtons(0, false, true, true);
        return PanelBar::WithSelection;
    case ReplaceColor:
        placeOption(button_replceColor_source, 0, 0);
        placeOption(button_replceColor_target, 0, 1);
        showOptionLabel(tr("Range of Source Color"), 0, 2);
        placeOption(spinBox_replceColor_range, 0, 3);
        placeSpacer(1, 0, 4, 1, 2);
        placeButtons(0, true, true, true);
        return PanelBar::WithSelection;
    case ColorArea:
        placeOption(button_colorArea, 0, 0);
        placeOption(ssw_colorArea_alpha, 0, 1, 1, 3);
        placeSpacer(1, 0, 4, 1, 2);
        placeButtons(0, true, true, true);
        return PanelBar::WithSelection;
    default:
        return PanelBar::NoPanel;
    }
}

// Each effect fits in row 0, with a spacer starting right after the last control: Sketch uses
// columns 0 and 1 and its spacer 2 to 4, Mosaic uses 0 to 3 and its spacer 4 and 5. A spacer that
// reaches column 5 shares the cell with the apply button, which works because a spacer draws
// nothing.
EditWindow::PanelBar EditWindow::showEffectsPanel(int id)
{
    switch (id) {
    case Blur:
        placeOption(ssw_blur, 0, 0, 1, 4);
        placeSpacer(1, 0, 4, 1, 2);
        placeButtons(0, true, true, true);
        return PanelBar::WithSelection;
    case Sharpen:
        placeOption(ssw_sharpen, 0, 0, 1, 4);
        placeSpacer(1, 0, 4, 1, 2);
        placeButtons(0, true, true, true);
        return PanelBar::WithSelection;
    case Sketch:
        showOptionLabel(tr("Sketch Level"), 0, 0);
        placeOption(comboBox_sketch_level, 0, 1);
        placeSpacer(1, 0, 2, 1, 3);
        placeButtons(0, true, true, true);
        return PanelBar::WithSelection;
    case OilPainting:
        showOptionLabel(tr("Radius of Oil Painting"), 0, 0);
        placeOption(comboBox_oil_radius, 0, 1);
        placeOption(ssw_oil_intensity, 0, 2, 1, 2);
        placeSpacer(1, 0, 4, 1, 2);
        placeButtons(0, true, true, true);
        return PanelBar::WithSelection;
    case Bumpy:
        showOptionLabel(tr("Bumpy Radius"), 0, 0);
        placeOption(comboBox_bumpy_radius, 0, 1);
        placeOption(checkBox_bumpy_negative, 0, 2);
        placeSpacer(1, 0, 3, 1, 2);
        placeButtons(0, true, true, true);
        return PanelBar::WithSelection;
    case Emboss:
        showOptionLabel(tr("Embossing Radius"), 0, 0);
        placeOption(comboBox_emboss_radius, 0, 1);
        placeOption(checkBox_emboss_negative, 0, 2);
        placeSpacer(1, 0, 3, 1, 2);
        placeButtons(0, true, true, true);
        return PanelBar::WithSelection;
    case Mosaic:
        placeOption(ssw_mosaic_radius, 0, 0, 1, 2);
        showOptionLabel(tr("Add Noise"), 0, 2);
        placeOption(comboBox_mosaic_noise, 0, 3);
        placeSpacer(1, 0, 4, 1, 2);
        placeButtons(0, true, true, true);
        return PanelBar::WithSelection;
    default:
        return PanelBar::NoPanel;
    }
}

// The first two tools have the apply button; RemoveDot and RedEye have do_button in its place.
EditWindow::PanelBar EditWindow::showImprovePanel(int id)
{
    switch (id) {
    case ImproveColor:
        placeOption(ssw_enColor_cutPercent, 0, 0, 1, 3);
        placeSpacer(1, 0, 3, 1, 2);
        placeButtons(0, true, true, true);
        return PanelBar::WithSelection;
    case ImproveBrightness:
        placeOption(ssw_enBright_cutPercent, 0, 0, 1, 3);
        placeSpacer(1, 0, 3, 1, 2);
        placeButtons(0, true, true, true);
        return PanelBar::WithSelection;
    case RemoveDot:
        showOptionLabel(tr("Sigma"), 0, 0);
        placeOption(comboBox_noiseLocal_sigma, 0, 1);
        placeDoButton(tr("Remove"), 0, 2);
        placeSpacer(1, 0, 3, 1, 3);
        placeButtons(0, false, true, true);
        return PanelBar::WithSelection;
    case RedEye:
        placeOption(ssw_redeye_level, 0, 0, 1, 2);
        placeOption(comboBox_redeye_blur, 0, 2);
        placeDoButton(tr("Fix"), 0, 3);
        placeSpacer(1, 0, 4, 1, 2);
        // Column 5 is free only because apply is left out on the next line; otherwise both buttons
        // would share one cell.
        placeOption(help_button, 0, 5);
        placeButtons(0, false, true, true);
        return PanelBar::WithSelection;
    default:
        return PanelBar::NoPanel;
    }
}

// Each of these tools refreshes the size captions first. Only Crop asks for the selection bar; the
// other three return Alone.
EditWindow::PanelBar EditWindow::showCanvasPanel(int id)
{
    switch (id) {
    case Crop:
        showSizeCaptions();
        showOptionLabel(tr("Ratio of Selection Rectangle"), 0, 0);
        placeOption(comboBox_rectRatio, 0, 1);
        placeSpacer(0, 0, 2, 1, 2);
        placeDoButton(tr("Crop"), 0, 4);
        placeOption(label_crop_geometry, 1, 0);
        placeOption(widget_crop_dpi, 1, 1, 1, 3);
        // This row has neither apply nor default, so the spacer fills columns 4 to 6, up to undo
        // in column 7.
        placeSpacer(0, 1, 4, 1, 3);
        placeButtons(1, false, false, true);
        return PanelBar::WithSelection;
    case ScaleImage:
        showSizeCaptions();
        prepareSizeWidgets(label_scale_originalSize, widget_scale_pixel, widget_scale_dpi);
        placeOption(label_scale_originalSize, 0, 0, 1, 1, Qt::AlignCenter);
        placeOption(widget_scale_pixel, 0, 1, 1, 2);
        placeOption(checkBox_scale_directly_from_source, 0, 3);
        placeDoButton(tr("Scale"), 0, 4);
        placeOption(checkBox_scale_preserve, 1, 0);
        placeOption(widget_scale_dpi, 1, 1, 1, 2);
        placeSpacer(0, 1, 3, 1, 3);
        placeButtons(1, false, true, true);
        return PanelBar::Alone;
    case ResizeCanvas:
        showSizeCaptions();
        prepareSizeWidgets(label_resizeCanvas_originalSize, widget_resizeCanvas_pixel,
                           widget_resizeCanvas_dpi);
        widget_resizeCanvas_addspace->baseWidth = base_image.width();
        widget_resizeCanvas_addspace->baseHeight = base_image.height();
        qCDebug(lcEdit) << "showOptionPanel(25): base" << base_image.size() << "current"
                        << current_image.size();
        placeOption(label_resizeCanvas_originalSize, 0, 0, 1, 1, Qt::AlignCenter);
        placeOption(widget_resizeCanvas_pixel, 0, 1, 1, 2);
        placeOption(widget_resizeCanvas_buttons9, 0, 3, 3, 1);
        // Covers column 5 in rows 0 to 2, so the apply button has no room in this panel.
        placeOption(widget_resizeCanvas_addspace, 0, 5, 3, 1);
        placeDoButton(tr("Resize"), 0, 7);
        placeOption(checkBox_resizeCanvas_preserve, 1, 0);
        placeOption(widget_resizeCanvas_dpi, 1, 1, 1, 2);
        placeOption(resizeCanvas_bgColor, 2, 0, 1, 2);
        placeSpacer(0, 1, 3, 1, 4);
        placeButtons(2, false, false, true);
        toggle_enDisable_resizeWidgets();
        return PanelBar::Alone;
    case Tilt:
        showSizeCaptions();
        showOptionLabel(QString(), 0, 0);
        placeOption(ssw_tilt_angle, 0, 1, 1, 3);
        placeDoButton(tr("Crop"), 0, 4);
        placeSpacer(0, 0, 5, 1, 2);
        placeButtons(0, false, false, true);
        return PanelBar::Alone;
    default:
        return PanelBar::NoPanel;
    }
}

// Most drawing tools have their controls in a tool bar, which is placed in the grid like a single
// control. The bar is filled first, then placed, and the colours are painted last. With all three
// flags false, placeButtons() still places restart and save-as.
EditWindow::PanelBar EditWindow::showDrawPanel(int id)
{
    switch (id) {
    // There is nothing to place, but the answer must not be NoPanel, or the selection bar would
    // not be shown.
    case ScrollHand:
        return PanelBar::WithSelection;
    case TextDraw:
        putIntoToolBar(textToolBar, {itemColor_button, alpha_slider});
        placeOption(textToolBar, 0, 0, 1, 4);
        placeSpacer(1, 0, 5, 1, 3);
        placeButtons(0, false, false, false);
        paintItemColorButtons(id);
        return PanelBar::Alone;
    case LineDraw:
        putIntoToolBar(drawToolBar_shape, {thicknessCombo, itemColor_button, alpha_slider});
        placeOption(drawToolBar_shape, 0, 0, 1, 3);
        placeOption(checkBox_with_arrow, 0, 3);
        placeSpacer(1, 0, 5, 1, 3);
        placeButtons(0, false, false, false);
        paintItemColorButtons(id);
        return PanelBar::Alone;
    // paintItemColorButtons() reads checkBox_is_closed to decide whether the two background
    // controls in this bar can be used.
    case PathDraw:
    case BezierLineDraw:
    case BezierCurveDraw:
        putIntoToolBar(drawToolBar,
                       {thicknessCombo, itemColor_button, alpha_slider, itemColorBg_button, alphaBg_slider});
        placeOption(drawToolBar, 0, 0, 1, 4);
        placeOption(checkBox_is_closed, 0, 4);
        placeSpacer(1, 0, 5, 1, 3);
        placeButtons(0, false, false, false);
        paintItemColorButtons(id);
        return PanelBar::Alone;
    case RectFillDraw:
    case EllipseFillDraw:
        putIntoToolBar(drawToolBar,
                       {thicknessCombo, itemColor_button, alpha_slider, itemColorBg_button, alphaBg_slider});
        placeOption(drawToolBar, 0, 0, 1, 4);
        placeSpacer(1, 0, 5, 1, 3);
        placeButtons(0, false, false, false);
        paintItemColorButtons(id);
        return PanelBar::Alone;
    // The slider ends at column 2, so the spacer takes columns 3 to 7, up to restart in column 8.
    case PixmapItem:
        placeOption(ssw_pixmapItem_alpha, 0, 0, 1, 3);
        placeSpacer(0, 0, 3, 1, 5);
        placeButtons(0, false, false, false);
        return PanelBar::Alone;
    default:
        return PanelBar::NoPanel;
    }
}
