// The tool box of the edit window and every option control its panels use.
#include "edit/cropdpiwidget.h"
#include "edit/editwindow.h"
#include "edit/resizedpiwidget.h"
#include "edit/resizepixelwidget.h"
#include "platform/appicons.h"
#include "platform/logging.h"
#include "widgets/addspacewidget.h"
#include "widgets/buttons9widget.h"
#include "widgets/colorbuttonwidget.h"
#include "widgets/sliderspinwidget.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>

namespace {

using Tool = EditWindow::AdjustType;

// One tool button. setupToolBox turns each row into a checkable button; a new row needs a free
// grid row on its page, or two buttons would lie on top of each other.
struct ToolRow
{
    // Becomes the button's id in buttonGroup, so it is the value buttonGroupClicked receives. Two
    // rows with one id could not be told apart there.
    Tool id;
    int page;
    // Grid row in column 0. Keep it below 10, because row 10 is the empty one that takes up the
    // spare height.
    int row;
    // Untranslated key. The table is filled before a translator can be installed, so tr() runs
    // only when the button is made; the context must stay EditWindow for it to match.
    const char *tooltip;
    bool leadingBlank; // the multi-line tips start every line with a blank
    const char *svg;
};

// Pages: 0 Color, 1 Effects, 2 Improve, 3 Draw, 4 Canvas.
const ToolRow toolRows[] = {
    {Tool::RGB, 0, 0, QT_TRANSLATE_NOOP("EditWindow", "Red\n Green\n Blue"), true, "rgb"},
    {Tool::BCG, 0, 1, QT_TRANSLATE_NOOP("EditWindow", "Brightness\n Contrast\n Gamma"), true, "bcg"},
    {Tool::HSV, 0, 2, QT_TRANSLATE_NOOP("EditWindow", "Hue\n Saturation"), true, "huesaturation"},
    {Tool::Opacity, 0, 3, QT_TRANSLATE_NOOP("EditWindow", "Set Opacity"), false, "opacity"},
    {Tool::Bit, 0, 4, QT_TRANSLATE_NOOP("EditWindow", "Bits"), false, "bit"},
    {Tool::GrayNegativeSepia, 0, 5, QT_TRANSLATE_NOOP("EditWindow", "GrayScale\n Negative\n Sepia"), true,
     "gns"},
    {Tool::ReplaceColor, 0, 6, QT_TRANSLATE_NOOP("EditWindow", "Change Color"), false, "changeColor"},
    {Tool::ColorArea, 0, 7, QT_TRANSLATE_NOOP("EditWindow", "Coloring Area"), false, "paintarea"},
    {Tool::Blur, 1, 0, QT_TRANSLATE_NOOP("EditWindow", "Blur"), false, "blur"},
    {Tool::Sharpen, 1, 1, QT_TRANSLATE_NOOP("EditWindow", "Sharpen"), false, "sharpen"},
    {Tool::Sketch, 1, 2, QT_TRANSLATE_NOOP("EditWindow", "Sketch"), false, "sketch"},
    {Tool::OilPainting, 1, 3, QT_TRANSLATE_NOOP("EditWindow", "Oil Painting"), false, "oildrop"},
    {Tool::Bumpy, 1, 4, QT_TRANSLATE_NOOP("EditWindow", "Bumpy"), false, "bumpy"},
    {Tool::Emboss, 1, 5, QT_TRANSLATE_NOOP("EditWindow", "Embossing"), false, "emboss"},
    {Tool::Mosaic, 1, 6, QT_TRANSLATE_NOOP("EditWindow", "Mosaic"), false, "mosaic"},
    {Tool::ImproveColor, 2, 0, QT_TRANSLATE_NOOP("EditWindow", "Improve Color"), false, "improveColor"},
    {Tool::ImproveBrightness, 2, 1, QT_TRANSLATE_NOOP("EditWindow", "Improve Brightness"), false,
     "improveBrightness"},
    {Tool::RemoveDot, 2, 2, QT_TRANSLATE_NOOP("EditWindow", "Remove Unwanted Dot"), false, "unwanteddot"},
    {Tool::RedEye, 2, 3, QT_TRANSLATE_NOOP("EditWindow", "Fix Red Eye"), false, "redeye"},
    {Tool::ScrollHand, 3, 0, QT_TRANSLATE_NOOP("EditWindow", "Scroll Hand"), false, "scrollhand"},
    {Tool::TextDraw, 3, 1, QT_TRANSLATE_NOOP("EditWindow", "Text"), false, "draw_text"},
    {Tool::LineDraw, 3, 2, QT_TRANSLATE_NOOP("EditWindow", "Line"), false, "draw_line"},
    {Tool::PathDraw, 3, 3, QT_TRANSLATE_NOOP("EditWindow", "Free Path"), false, "draw_freepath"},
    {Tool::BezierLineDraw, 3, 4, QT_TRANSLATE_NOOP("EditWindow", "Bezier Lines"), false, "draw_bezierLine"},
    {Tool::BezierCurveDraw, 3, 5, QT_TRANSLATE_NOOP("EditWindow", "Bezier Curves"), false,
     "draw_bezierCurve"},
    {Tool::RectFillDraw, 3, 6, QT_TRANSLATE_NOOP("EditWindow", "Rectangular"), false, "draw_rect"},
    {Tool::EllipseFillDraw, 3, 7, QT_TRANSLATE_NOOP("EditWindow", "Ellipse"), false, "draw_ellipse"},
    {Tool::Crop, 4, 0, QT_TRANSLATE_NOOP("EditWindow", "Crop"), false, "crop"},
    {Tool::ScaleImage, 4, 1, QT_TRANSLATE_NOOP("EditWindow", "Scale Image"), false, "scale"},
    {Tool::ResizeCanvas, 4, 2, QT_TRANSLATE_NOOP("EditWindow", "Resize Canvas"), false, "resize"},
    {Tool::Tilt, 4, 3, QT_TRANSLATE_NOOP("EditWindow", "Tilt"), false, "tilt"},
};

// Makes a combo box with the numbers first to last, both included. Its signal and the presets deal
// in entry indexes, and the index is the number minus first: with (0, 10) index 4 shows 4, with
// (1, 3) index 0 shows 1. Callers still have to pass the box to keepOption.
QComboBox *numberedCombo(int first, int last)
{
    auto *combo = new QComboBox;
    for (int n = first; n <= last; ++n)
        combo->addItem(QString::number(n));
    combo->setCurrentIndex(0);
    return combo;
}

} // namespace

// Works in three steps: empty pages, buttons from toolRows, then the tool box around the pages.
// Buttons need their grid to exist, and the final width is taken from a page that already holds
// its buttons.
void EditWindow::setupToolBox()
{
    buttonGroup = new QButtonGroup(this);
    // One group spans all five pages, so checking a tool unchecks the previous one even when that
    // sits on another page.
    buttonGroup->setExclusive(true);
    connect(buttonGroup, &QButtonGroup::idClicked, this, &EditWindow::buttonGroupClicked);

    const char *titles[] = {QT_TR_NOOP("Color"), QT_TR_NOOP("Effects"), QT_TR_NOOP("Improve"),
                            QT_TR_NOOP("Draw"), QT_TR_NOOP("Canvas")};
    QWidget *pages[5];
    for (int page = 0; page < 5; ++page) {
        pages[page] = new QWidget;
        auto *grid = new QGridLayout(pages[page]);
        // Row 10 and column 2 hold no widget; their stretch takes the spare space and keeps the
        // buttons together at the top left.
        grid->setRowStretch(10, 10);
        grid->setColumnStretch(2, page == 4 ? 5 : 10);
    }
    for (const ToolRow &row : toolRows) {
        auto *button = new QToolButton;
        const QString tip = tr(row.tooltip);
        // The blank is added after translation, so the key stays as in the table: "Red\n Green\n
        // Blue" is shown as " Red\n Green\n Blue" and its lines align.
        button->setToolTip(row.leadingBlank ? QStringLiteral(" ") + tip : tip);
        button->setCheckable(true);
        // The group does not own its buttons; the page does, once addWidget below has made it
        // their parent.
        buttonGroup->addButton(button, row.id);
        button->setIcon(AppIcons::own(row.svg));
        button->setIconSize(QSize(32, 32));
        static_cast<QGridLayout *>(pages[row.page]->layout())->addWidget(button, row.row, 0);
    }

    toolBox = new QToolBox;
    toolBox->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Ignored);
    // Bold 12px is repeated in tabFont below, because the measuring there uses a QFont and not
    // this style sheet. Change both together, or the computed width no longer fits the titles.
    toolBox->setStyleSheet(QStringLiteral("QToolBox::tab {font: bold 12px; text-align: center;}"));
    for (int page = 0; page < 5; ++page) {
        toolBox->addItem(pages[page], tr(titles[page]));
        toolBox->setItemToolTip(page, tr(titles[page]));
    }
    // Wide enough for the buttons and for every page title in the tabs' bold font, with the room
    // the style keeps on both sides of a title.
    QFont tabFont = toolBox->font();
    tabFont.setBold(true);
    tabFont.setPixelSize(12);
    const QFontMetrics metrics(tabFont);
    int title = 0;
    for (const char *text : titles)
        title = qMax(title, metrics.horizontalAdvance(tr(text)));
    // Takes the wider of two needs. The Improve page stands for all pages, as each has one column
    // of buttons with equal icons. A title needs its text plus 46 pixels: one of 60 asks for 106,
    // and against a page hint of 50, which asks for 63, the minimum becomes 106.
    toolBox->setMinimumWidth(qMax(pages[2]->sizeHint().width() + 13, title + 2 * 15 + 2 * 8));
}

// The steps make their controls through keepOption or a helper that calls it. A control added to a
// step must do the same, or it is neither hidden at the start nor found by hideOptionWidgets.
void EditWindow::setupOptionWidgets()
{
    // In the order the controls were always made: option_widgets keeps that order.
    setupLineOptions();
    setupPanelButtons();
    setupColorOptions();
    setupEffectsOptions();
    setupImproveOptions();
    setupCropOptions();
    setupScaleOptions();
    setupResizeCanvasOptions();
    setupTiltOptions();
    setupPixmapItemOptions();
    // Registration comes last, when the control members set by the steps above already point to
    // widgets.
    registerDoTools();
    registerGeometryTools();
}

// Puts a control under the care of hideOptionWidgets. Duplicates are not checked, so call it once
// for each widget.
void EditWindow::keepOption(QWidget *widget)
{
    // An explicit hide() makes Qt keep the widget hidden when a parent it is later put into gets
    // shown; without it the control would appear along with that parent.
    widget->hide();
    option_widgets.append(widget);
}

// Translates the text itself, while optionCheck and optionButton expect text that is already
// translated. Callers wrap the literal in QT_TR_NOOP, since the translation tools could not
// collect it from the tr(text) call here.
SliderSpinWidget *EditWindow::optionSlider(const char *text, int min, int max, int defaultValue, int factor)
{
    auto *ssw = new SliderSpinWidget(tr(text), min, max, defaultValue, factor);
    keepOption(ssw);
    return ssw;
}

// Returns the box unchecked and unconnected. The caller chooses between clicked, which ignores
// setChecked() from code, and toggled, which follows it.
QCheckBox *EditWindow::optionCheck(const QString &text)
{
    auto *box = new QCheckBox(text);
    keepOption(box);
    return box;
}

QPushButton *EditWindow::optionButton(const QString &text)
{
    auto *b = new QPushButton(text);
    keepOption(b);
    return b;
}

void EditWindow::setupLineOptions()
{
    checkBox_with_arrow = optionCheck(tr("With Arrow"));
    connect(checkBox_with_arrow, &QCheckBox::clicked, this, &EditWindow::checkBox_with_arrow_clicked);
    checkBox_is_closed = optionCheck(tr("Closed"));
    connect(checkBox_is_closed, &QCheckBox::clicked, this, &EditWindow::checkBox_is_closed_clicked);
}

void EditWindow::setupPanelButtons()
{
    restart_button = optionButton(tr("Restart"));
    // Deleted with the button. The actions belong to actionGroup_reset, and so to the window; the
    // menu only lists them, Reload first.
    menu_restart = new QMenu(tr("Restart"), restart_button);
    actionGroup_reset = new QActionGroup(this);
    action_reload = new QAction(tr("Reload"), actionGroup_reset);
    action_restart = new QAction(tr("Restart"), actionGroup_reset);
    menu_restart->addActions(actionGroup_reset->actions());
    // With a menu set, pressing the button opens the menu. That is why clicked stays unconnected
    // and both choices arrive through the group's triggered signal, which carries the chosen
    // action.
    restart_button->setMenu(menu_restart);
    connect(actionGroup_reset, &QActionGroup::triggered, this, &EditWindow::trigger_actionGroup_reset);

    apply_button = optionButton(tr("Apply"));
    apply_button->setToolTip(tr("Apply Settings"));
    connect(apply_button, &QPushButton::clicked, this, &EditWindow::apply_button_clicked);
    default_button = optionButton(tr("Default"));
    default_button->setToolTip(tr("Default"));
    connect(default_button, &QPushButton::clicked, this, &EditWindow::default_button_clicked);
    undo_button = optionButton(tr("Undo"));
    connect(undo_button, &QPushButton::clicked, this, &EditWindow::undo);
    // Disables the button only. shortcut_undo below has its own connection, so undo() can also be
    // called while the button is disabled.
    undo_button->setEnabled(false);
    saveAs_button = optionButton(tr("Save As") + QStringLiteral("..."));
    connect(saveAs_button, &QPushButton::clicked, this, &EditWindow::saveAs);
    shortcut_undo = new QShortcut(QKeySequence::Undo, this);
    connect(shortcut_undo, &QShortcut::activated, this, &EditWindow::undo);

    label_option = new QLabel;
    keepOption(label_option);
    help_button = optionButton(tr("Help"));
    connect(help_button, &QPushButton::clicked, this, &EditWindow::showHelp);
    do_button = optionButton(tr("Try"));
    connect(do_button, &QPushButton::clicked, this, &EditWindow::setDo);
}

// Values that belong together share one slot: moving red, green, blue or alpha calls setRGBA. The
// sliders for shifts start at 0, the middle of their range, and the opacity sliders at 255, the
// top of theirs.
void EditWindow::setupColorOptions()
{
    ssw_red = optionSlider(QT_TR_NOOP("Red"), -255, 255, 0, 1);
    ssw_green = optionSlider(QT_TR_NOOP("Green"), -255, 255, 0, 1);
    ssw_blue = optionSlider(QT_TR_NOOP("Blue"), -255, 255, 0, 1);
    ssw_alpha = optionSlider(QT_TR_NOOP("Alpha"), -255, 255, 0, 1);
    for (SliderSpinWidget *ssw : {ssw_red, ssw_green, ssw_blue, ssw_alpha})
        connect(ssw, &SliderSpinWidget::valueChanged, this, &EditWindow::setRGBA);
    ssw_brightness = optionSlider(QT_TR_NOOP("Brightness"), -100, 100, 0, 1);
    ssw_contrast = optionSlider(QT_TR_NOOP("Contrast"), -100, 100, 0, 1);
    ssw_gamma = optionSlider(QT_TR_NOOP("Gamma"), -100, 100, 0, 1);
    for (SliderSpinWidget *ssw : {ssw_brightness, ssw_contrast, ssw_gamma})
        connect(ssw, &SliderSpinWidget::valueChanged, this, &EditWindow::setBCG);
    ssw_hue = optionSlider(QT_TR_NOOP("Hue"), -180, 180, 0, 1);
    ssw_saturation = optionSlider(QT_TR_NOOP("Saturation"), -100, 100, 0, 1);
    for (SliderSpinWidget *ssw : {ssw_hue, ssw_saturation})
        connect(ssw, &SliderSpinWidget::valueChanged, this, &EditWindow::setHSV);
    ssw_opacity = optionSlider(QT_TR_NOOP("Opacity"), 0, 255, 255, 1);
    connect(ssw_opacity, &SliderSpinWidget::valueChanged, this, &EditWindow::setOpacity);

    comboBox_bit = new QComboBox;
    keepOption(comboBox_bit);
    comboBox_bit->addItem(tr("Full Bit"));
    // The entries run downwards: index 0 is Full Bit, index 1 is 8 Bit and index 8 is 1 Bit, so
    // from index 1 on the bit count is 9 minus the index. Presets store the index, so reordering
    // would change what saved ones mean.
    for (int bits = 8; bits >= 1; --bits)
        comboBox_bit->addItem(tr("%1 Bit").arg(bits));
    // Connected after filling, because the first addItem moves the index from -1 to 0 and would
    // already run setBit.
    connect(comboBox_bit, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &EditWindow::setBit);
    checkBox_per_channel = optionCheck(tr("Per Channel"));
    connect(checkBox_per_channel, &QCheckBox::clicked, this, &EditWindow::setBit);

    checkBox_grayscale = optionCheck(tr("Grayscale"));
    connect(checkBox_grayscale, &QCheckBox::clicked, this, &EditWindow::setGrayScale);
    checkBox_negative = optionCheck(tr("Negative"));
    connect(checkBox_negative, &QCheckBox::clicked, this, &EditWindow::setNagative);
    checkBox_sepiaMS = optionCheck(tr("Sepia"));
    connect(checkBox_sepiaMS, &QCheckBox::clicked, this, &EditWindow::setSepiaMS);
    button_sepia = optionButton(QString());
    button_sepia->setCheckable(true);
    connect(button_sepia, &QPushButton::clicked, this, &EditWindow::setSepia);

    button_colorArea = optionButton(QString());
    connect(button_colorArea, &QPushButton::clicked, this, &EditWindow::buttonColorAreaClicked);
    ssw_colorArea_alpha = optionSlider(QT_TR_NOOP("Opacity"), 0, 255, 255, 1);
    connect(ssw_colorArea_alpha, &SliderSpinWidget::valueChanged, this, &EditWindow::colorArea_alpha);

    button_replceColor_source = optionButton(tr("From"));
    connect(button_replceColor_source, &QPushButton::clicked, this,
            &EditWindow::button_replceColor_source_clicked);
    button_replceColor_target = optionButton(tr("To"));
    connect(button_replceColor_target, &QPushButton::clicked, this,
            &EditWindow::button_replceColor_target_clicked);
    // No range is set, so Qt's default of 0 to 99 applies. No slot is connected to its value here.
    spinBox_replceColor_range = new QSpinBox;
    keepOption(spinBox_replceColor_range);
    spinBox_replceColor_range->setToolTip(tr(
        "Range of Source Color.\n For example, setting value 10 takes the source color between -10+rgb and "
        "+10+rgb for three rgb values."));
}

// An effect with two controls sends both to one slot: radius and intensity to setOil, radius and
// Negative to setBumpy. The slot can thus be started by either control, whichever one changed.
void EditWindow::setupEffectsOptions()
{
    ssw_blur = optionSlider(QT_TR_NOOP("Blur"), 0, 100, 0, 1);
    connect(ssw_blur, &SliderSpinWidget::valueChanged, this, &EditWindow::setBlur);
    ssw_sharpen = optionSlider(QT_TR_NOOP("Sharpen"), 0, 100, 0, 1);
    connect(ssw_sharpen, &SliderSpinWidget::valueChanged, this, &EditWindow::setSharpen);
    // Counting from 0 makes the index equal to the number shown. The signal is connected once the
    // entries are in, so filling the box cannot run the slot.
    comboBox_sketch_level = numberedCombo(0, 10);
    keepOption(comboBox_sketch_level);
    connect(comboBox_sketch_level, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditWindow::setSketch);
    comboBox_oil_radius = numberedCombo(0, 10);
    keepOption(comboBox_oil_radius);
    connect(comboBox_oil_radius, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditWindow::setOil);
    ssw_oil_intensity = optionSlider(QT_TR_NOOP("Intensity"), 0, 40, 20, 1);
    connect(ssw_oil_intensity, &SliderSpinWidget::valueChanged, this, &EditWindow::setOil);
    comboBox_bumpy_radius = numberedCombo(0, 10);
    keepOption(comboBox_bumpy_radius);
    connect(comboBox_bumpy_radius, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditWindow::setBumpy);
    checkBox_bumpy_negative = optionCheck(tr("Negative"));
    connect(checkBox_bumpy_negative, &QCheckBox::clicked, this, &EditWindow::setBumpy);
    comboBox_emboss_radius = numberedCombo(0, 10);
    keepOption(comboBox_emboss_radius);
    connect(comboBox_emboss_radius, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditWindow::setEmboss);
    checkBox_emboss_negative = optionCheck(tr("Negative"));
    connect(checkBox_emboss_negative, &QCheckBox::clicked, this, &EditWindow::setEmboss);
    ssw_mosaic_radius = optionSlider(QT_TR_NOOP("Mosaic Radius"), 0, 100, 0, 1);
    connect(ssw_mosaic_radius, &SliderSpinWidget::valueChanged, this, &EditWindow::setMosaic);
    comboBox_mosaic_noise = numberedCombo(0, 10);
    keepOption(comboBox_mosaic_noise);
    connect(comboBox_mosaic_noise, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditWindow::setMosaic);
}

void EditWindow::setupImproveOptions()
{
    ssw_enColor_cutPercent = optionSlider(QT_TR_NOOP("Threshold"), 0, 49, 0, 1);
    connect(ssw_enColor_cutPercent, &SliderSpinWidget::valueChanged, this, &EditWindow::setEnColor);
    ssw_enBright_cutPercent = optionSlider(QT_TR_NOOP("Threshold"), 0, 49, 0, 1);
    connect(ssw_enBright_cutPercent, &SliderSpinWidget::valueChanged, this, &EditWindow::setEnBright);

    // Starts at 1, so the index kept in a preset is one less than the number shown: 3 is stored as
    // 2.
    comboBox_noiseLocal_sigma = numberedCombo(1, 3);
    keepOption(comboBox_noiseLocal_sigma);
    ssw_redeye_level = optionSlider(QT_TR_NOOP("Level"), 0, 10, 5, 1);
    comboBox_redeye_blur = new QComboBox;
    keepOption(comboBox_redeye_blur);
    for (int level = 0; level <= 5; ++level)
        comboBox_redeye_blur->addItem(tr("Blur Level") + QStringLiteral("  ") + QString::number(level));
}

void EditWindow::setupCropOptions()
{
    label_crop_geometry = new QLabel;
    // Room for the longest readout from the start, so that filling it moves nothing beside it.
    label_crop_geometry->setMinimumWidth(label_crop_geometry->fontMetrics().horizontalAdvance(
        QStringLiteral("  (99999, 99999)  99999 x 99999  ") + tr("Pixels") + QStringLiteral("    ")));
    keepOption(label_crop_geometry);
    widget_crop_dpi = new CropDPIWidget;
    keepOption(widget_crop_dpi);
    // Left without entries here, so its current index is -1 until some are added.
    comboBox_rectRatio = new QComboBox;
    keepOption(comboBox_rectRatio);
}

void EditWindow::setupScaleOptions()
{
    // Must be made before the two size widgets, because both take this box in their constructors.
    checkBox_scale_preserve = optionCheck(tr("Preserve aspect ratio"));
    // Uses toggled, so the slot also runs when code changes the mark with setChecked(), but not
    // when the state stays the same.
    connect(checkBox_scale_preserve, &QCheckBox::toggled, this, &EditWindow::checkBox_scale_preserve_toggled);
    checkBox_scale_directly_from_source = optionCheck(tr("Scale Directly from Source File"));
    checkBox_scale_directly_from_source->setToolTip(tr("It will show better results for Raw image files. \n "
                                                       "Please note that all previous edits are ignored."));
    label_scale_originalSize = new QLabel;
    keepOption(label_scale_originalSize);
    widget_scale_pixel = new ResizePixelWidget(checkBox_scale_preserve);
    keepOption(widget_scale_pixel);
    widget_scale_dpi = new ResizeDPIWidget(checkBox_scale_preserve);
    keepOption(widget_scale_dpi);
    // The pixel and dpi widgets follow each other: an edit in one goes to setValue of the other.
    // This relies on setValue not emitting valueEdited in turn, or the two could keep calling each
    // other.
    connect(widget_scale_pixel, &ResizePixelWidget::valueEdited, widget_scale_dpi,
            &ResizeDPIWidget::setValue);
    connect(widget_scale_dpi, &ResizeDPIWidget::valueEdited, widget_scale_pixel,
            &ResizePixelWidget::setValue);
}

// Has the same pairing as the scale panel but its own widgets, so the sizes and the aspect ratio
// box of one panel do not touch the other's.
void EditWindow::setupResizeCanvasOptions()
{
    checkBox_resizeCanvas_preserve = optionCheck(tr("Preserve aspect ratio"));
    connect(checkBox_resizeCanvas_preserve, &QCheckBox::toggled, this,
            &EditWindow::checkBox_resizeCanvas_preserve_toggled);
    label_resizeCanvas_originalSize = new QLabel;
    keepOption(label_resizeCanvas_originalSize);
    widget_resizeCanvas_pixel = new ResizePixelWidget(checkBox_resizeCanvas_preserve);
    keepOption(widget_resizeCanvas_pixel);
    widget_resizeCanvas_dpi = new ResizeDPIWidget(checkBox_resizeCanvas_preserve);
    keepOption(widget_resizeCanvas_dpi);
    connect(widget_resizeCanvas_pixel, &ResizePixelWidget::valueEdited, widget_resizeCanvas_dpi,
            &ResizeDPIWidget::setValue);
    connect(widget_resizeCanvas_dpi, &ResizeDPIWidget::valueEdited, widget_resizeCanvas_pixel,
            &ResizePixelWidget::setValue);
    resizeCanvas_bgColor = new ColorButtonWidget;
    keepOption(resizeCanvas_bgColor);
    widget_resizeCanvas_buttons9 = new Buttons9Widget(20);
    widget_resizeCanvas_buttons9->setMaximumWidth(80);
    keepOption(widget_resizeCanvas_buttons9);
    connect(widget_resizeCanvas_buttons9, &Buttons9Widget::buttonSelectionChanged, this,
            &EditWindow::setResizeCanvas);
    widget_resizeCanvas_addspace = new AddSpaceWidget(tr("Add Space"));
    widget_resizeCanvas_addspace->setCheckable(true);
    keepOption(widget_resizeCanvas_addspace);
    // Added space goes to the pixel widget alone; no direct connection leads to the dpi widget.
    connect(widget_resizeCanvas_addspace, &AddSpaceWidget::spaceAdded, widget_resizeCanvas_pixel,
            &ResizePixelWidget::addSpace);
    connect(widget_resizeCanvas_addspace, &AddSpaceWidget::clicked, this,
            &EditWindow::toggle_enDisable_resizeWidgets);
}

void EditWindow::setupTiltOptions()
{
    // The only option slider made with a factor other than 1, so the factor must not be dropped
    // when the slider calls are tidied up.
    ssw_tilt_angle = optionSlider(QT_TR_NOOP("Angle"), -90, 90, 0, 10);
    connect(ssw_tilt_angle, &SliderSpinWidget::valueChanged, this, &EditWindow::setTilt);
}

void EditWindow::setupPixmapItemOptions()
{
    // Shares label, range and default with ssw_opacity and ssw_colorArea_alpha, but has a slot of
    // its own, so the three members are not interchangeable.
    ssw_pixmapItem_alpha = optionSlider(QT_TR_NOOP("Opacity"), 0, 255, 255, 1);
    connect(ssw_pixmapItem_alpha, &SliderSpinWidget::valueChanged, this, &EditWindow::setPixmapItemAlpha);
}

// Hides the general buttons such as Apply and Undo as well, since they went through keepOption
// too; whatever the next tool needs has to be shown afterwards. shortcut_undo is no widget and is
// not affected.
void EditWindow::hideOptionWidgets()
{
    qCDebug(lcEdit) << "hideOptionWidgets()";
    // The tool bars are not added to option_widgets by the setup steps above, so they are named
    // here. All four must exist before the first call, as the pointers are used unchecked.
    for (QToolBar *bar : {toolBar_selectMode, textToolBar, drawToolBar, drawToolBar_shape})
        bar->hide();
    // qAsConst keeps the loop from detaching, and so copying, the shared list.
    for (QWidget *widget : qAsConst(option_widgets))
        widget->hide();
}
