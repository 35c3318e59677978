// The effect tools: option arrays, live preview through the editing view, Apply and the colour
// pickers.
#include "edit/editview.h"
#include "edit/editwindow.h"
#include "platform/logging.h"
#include "widgets/colorbuttonwidget.h"
#include "widgets/sliderspinwidget.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

namespace {

// The fraction is cut off towards zero, so 2.7 gives 2.
qint32 valueOf(const SliderSpinWidget *ssw)
{
    return qint32(ssw->spinBox->value());
}

// Reads the visible text, not the index. Text that is not a whole number gives 0.
qint32 valueOf(const QComboBox *combo)
{
    return combo->currentText().toInt();
}

qint32 valueOf(const QAbstractButton *box)
{
    return box->isChecked() ? 1 : 0;
}

// Writes the alpha as 255 whatever the picked colour has. The numbers are separated by a comma and
// one blank, which colorFromStyleSheet() depends on.
QString grayTextSheet(const QColor &c)
{
    return QStringLiteral("QPushButton {background-color: rgba(%1, %2, %3, %4); color: gray;}")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(255);
}

// The set-up's sepia tone; also the colour the tone dialog always opens with.
const QColor SepiaTone(162, 128, 101, 255);

} // namespace

// effect_running covers the window's own call of applyEffect(), including events handled inside
// it; imageEffects may be null and then does not count as busy.
bool EditWindow::isBusy() const
{
    return effect_running || (imageEffects && imageEffects->isBusy());
}

// The buttons' style sheets are where the chosen colours are kept, and this reads them back.
// "rgba(162, 128, 101, 255)" gives 162, 128, 101 and 255. A null button or a sheet that does not
// match gives four zeros, which is a valid, fully transparent black.
QColor EditWindow::colorFromStyleSheet(QWidget *button)
{
    const QString sheet = button ? button->styleSheet() : QString();
    qCDebug(lcEdit) << "button_Color: " << sheet;
    static const QRegularExpression pattern(
        QStringLiteral(".*\\((\\d{1,3}), (\\d{1,3}), (\\d{1,3}), (\\d{1,3}).*"));
    int v[4] = {0, 0, 0, 0};
    const QRegularExpressionMatch match = pattern.match(sheet);
    if (match.hasMatch())
        for (int k = 0; k < 4; ++k)
            v[k] = match.captured(k + 1).toInt();
    qCDebug(lcEdit) << "red: " << v[0] << " green: " << v[1] << " blue: " << v[2] << " alpha: " << v[3];
    // Three digits allow up to 999, so values above 255 are turned into an invalid colour that
    // callers can test for.
    for (int k = 0; k < 4; ++k)
        if (v[k] > 255)
            return QColor();
    return QColor(v[0], v[1], v[2], v[3]);
}

// Copies the starting state of the drawing controls into editView, so that new items are drawn
// with what the panel shows.
void EditWindow::pushDrawDefaults()
{
    if (!imageEffects)
        return;
    button_sepia->setStyleSheet(ColorButtonWidget::styleSheetFor(SepiaTone));
    editView->myThickness = thicknessCombo->currentText().toInt();
    editView->myItemColor = colorFromStyleSheet(itemColor_button);
    editView->myBgColor = colorFromStyleSheet(itemColorBg_button);
    editView->with_arrow = checkBox_with_arrow->isChecked();
    editView->is_closed = checkBox_is_closed->isChecked();
}

// Turns the controls of a tool into the list its effect takes. The values carry no names, so their
// order is what identifies them; the first is the inversion flag. Sliders at 10, 0, -5 and 100
// with inversion off give {0, 10, 0, -5, 100} for RGB.
ImageEffects::Options EditWindow::effectOptions(int type) const
{
    const qint32 invert = action_invertSelection->isChecked() ? 1 : 0;
    switch (type) {
    case RGB:
        return {invert, valueOf(ssw_red), valueOf(ssw_green), valueOf(ssw_blue), valueOf(ssw_alpha)};
    case BCG:
        return {invert, valueOf(ssw_brightness), valueOf(ssw_contrast), valueOf(ssw_gamma)};
    case HSV:
        return {invert, valueOf(ssw_hue), valueOf(ssw_saturation)};
    case Opacity:
        return {invert, valueOf(ssw_opacity)};
    case Bit: {
        const QString text = comboBox_bit->currentText();
        // Just the first character is read, so an entry that starts with 4 gives 4. The full depth
        // has no digit to read and is sent as 9; the comparison needs the same translated text as
        // the entry in the combo box.
        const qint32 levels = text == tr("Full Bit") ? 9 : text.left(1).toInt();
        return {invert, levels, valueOf(checkBox_per_channel)};
    }
    case GrayNegativeSepia:
        return {invert, valueOf(checkBox_grayscale)};
    case Negative:
        return {invert, valueOf(checkBox_negative)};
    case SepiaMS:
        return {invert, valueOf(checkBox_sepiaMS)};
    case Sepia: {
        const QColor tone = colorFromStyleSheet(button_sepia);
        // The checked state comes first, so an unchecked button still sends its tone, along with a
        // 0.
        return {invert, valueOf(button_sepia), tone.red(), tone.green(), tone.blue()};
    }
    case ReplaceColor: {
        const QColor from = colorFromStyleSheet(button_replceColor_source);
        const QColor to = colorFromStyleSheet(button_replceColor_target);
        return {invert,   from.red(), from.green(), from.blue(),
                to.red(), to.green(), to.blue(),    spinBox_replceColor_range->value()};
    }
    case ColorArea: {
        const QColor c = colorFromStyleSheet(button_colorArea);
        // The alpha comes from the button's style sheet, not from the slider. Hence both colour
        // area slots write the sheet before they start the effect.
        return {invert, c.red(), c.green(), c.blue(), c.alpha()};
    }
    case Blur:
        return {invert, valueOf(ssw_blur)};
    case Sharpen:
        return {invert, valueOf(ssw_sharpen)};
    case Sketch:
        return {invert, valueOf(comboBox_sketch_level)};
    case OilPainting:
        return {invert, valueOf(comboBox_oil_radius), valueOf(ssw_oil_intensity)};
    case Bumpy:
        // The check box selects a sign here, -1 or 1, not the 0 or 1 that valueOf() would give.
        return {invert, valueOf(comboBox_bumpy_radius), checkBox_bumpy_negative->isChecked() ? -1 : 1};
    case Emboss:
        return {invert, valueOf(comboBox_emboss_radius), checkBox_emboss_negative->isChecked() ? -1 : 1};
    case Mosaic:
        return {invert, valueOf(ssw_mosaic_radius), valueOf(comboBox_mosaic_noise)};
    case ImproveColor:
        return {invert, valueOf(ssw_enColor_cutPercent)};
    case ImproveBrightness:
        return {invert, valueOf(ssw_enBright_cutPercent)};
    // The two repairs run from the Do button and never inverted.
    case RemoveDot:
        return {0, valueOf(comboBox_noiseLocal_sigma)};
    case RedEye:
        // This one passes the position in the list, while the other combo boxes pass the number in
        // their text.
        return {0, valueOf(ssw_redeye_level), comboBox_redeye_blur->currentIndex()};
    default:
        return {invert};
    }
}

// Returns true when the caller has to stop because an effect is running. What is stored is the
// slot, not its values, so the later run reads the controls as they are by then.
bool EditWindow::deferWhileBusy(void (EditWindow::*slot)())
{
    if (!isBusy())
        return false;
    // Pending events ran inside a running effect; keep only the latest request for afterwards.
    pending_effect = slot;
    return true;
}

void EditWindow::runPendingEffect()
{
    // Does nothing while an effect is still running; the request stays stored for the next call.
    if (!pending_effect || isBusy())
        return;
    const auto slot = pending_effect;
    // Cleared before the call, because the slot reaches this method again through runEffectTool()
    // and would otherwise repeat without end.
    pending_effect = nullptr;
    (this->*slot)();
}

// Common path of the effects that follow their controls. If red moves from 10 to 20 and then 40
// during a run, setRGBA() is stored twice over the same place, and one further run with 40
// follows.
void EditWindow::runEffectTool(int type, const ImageEffects::Options &option)
{
    noteAdjustType(type);
    // Set before the run, whatever the operation reports.
    modified_flag = true;
    setUndoEnabled(true);
    effect_running = true;
    applyEffect(type, option);
    // Must be lowered before runPendingEffect(), which otherwise sees a busy window and leaves the
    // request waiting.
    effect_running = false;
    runPendingEffect();
}

// The two repairs are started by the Do button, so they are registered as handlers that report
// success instead of going through runEffectTool().
void EditWindow::registerDoTools()
{
    for (int tool : {int(RemoveDot), int(RedEye)}) {
        setDoHandler(tool, [this, tool] {
            effect_running = true;
            const bool ok = applyEffect(tool, effectOptions(tool));
            effect_running = false;
            // Postponed to the event loop so that the handler can return its result first and no
            // other effect starts inside it. With this as context, Qt drops the call if the window
            // is gone.
            QTimer::singleShot(0, this, [this] { runPendingEffect(); });
            return ok;
        });
    }
}

// The model for the slots driven by sliders alone. They do not test apply_set_flag, because code
// that puts sliders back raises their resetting flag.
void EditWindow::setRGBA()
{
    if (deferWhileBusy(&EditWindow::setRGBA))
        return;
    runEffectTool(RGB, effectOptions(RGB));
}

void EditWindow::setBCG()
{
    if (deferWhileBusy(&EditWindow::setBCG))
        return;
    runEffectTool(BCG, effectOptions(BCG));
}

void EditWindow::setHSV()
{
    if (deferWhileBusy(&EditWindow::setHSV))
        return;
    runEffectTool(HSV, effectOptions(HSV));
}

void EditWindow::setOpacity()
{
    if (deferWhileBusy(&EditWindow::setOpacity))
        return;
    runEffectTool(Opacity, effectOptions(Opacity));
}

void EditWindow::setBit()
{
    qCDebug(lcEdit) << "apply_set_flag: " << (apply_set_flag ? "true" : "false");
    // The flag is tested first, so a change made by code is dropped and not stored for later
    // either.
    if (!apply_set_flag || deferWhileBusy(&EditWindow::setBit))
        return;
    runEffectTool(Bit, effectOptions(Bit));
}

void EditWindow::setGrayScale()
{
    if (deferWhileBusy(&EditWindow::setGrayScale))
        return;
    runEffectTool(GrayNegativeSepia, effectOptions(GrayNegativeSepia));
}

void EditWindow::setNagative()
{
    if (deferWhileBusy(&EditWindow::setNagative))
        return;
    runEffectTool(Negative, effectOptions(Negative));
}

void EditWindow::setSepiaMS()
{
    if (deferWhileBusy(&EditWindow::setSepiaMS))
        return;
    runEffectTool(SepiaMS, effectOptions(SepiaMS));
}

// Checking the button asks for a tone, unchecking it runs the effect with a 0 flag. While busy the
// click is dropped, not deferred.
void EditWindow::setSepia()
{
    if (isBusy())
        return;
    if (button_sepia->isChecked()) {
        const QColor tone = QColorDialog::getColor(SepiaTone, this, QString());
        if (!tone.isValid()) {
            // The button was checked by the click itself, so a cancelled dialog has to take that
            // back. The picture is not touched.
            button_sepia->setChecked(false);
            return;
        }
        // Has to precede the run, since effectOptions() reads the tone from this sheet.
        button_sepia->setStyleSheet(ColorButtonWidget::styleSheetFor(tone));
    }
    runEffectTool(Sepia, effectOptions(Sepia));
}

void EditWindow::replaceColorClicked()
{
    if (deferWhileBusy(&EditWindow::replaceColorClicked))
        return;
    const ImageEffects::Options option = effectOptions(ReplaceColor);
    for (int k = 0; k < option.size(); ++k)
        qCDebug(lcEdit) << "option[" << k << "]: " << option.at(k);
    runEffectTool(ReplaceColor, option);
}

void EditWindow::setColorArea()
{
    if (deferWhileBusy(&EditWindow::setColorArea))
        return;
    runEffectTool(ColorArea, effectOptions(ColorArea));
}

void EditWindow::setBlur()
{
    if (deferWhileBusy(&EditWindow::setBlur))
        return;
    runEffectTool(Blur, effectOptions(Blur));
}

void EditWindow::setSharpen()
{
    if (deferWhileBusy(&EditWindow::setSharpen))
        return;
    runEffectTool(Sharpen, effectOptions(Sharpen));
}

void EditWindow::setSketch()
{
    if (!apply_set_flag || deferWhileBusy(&EditWindow::setSketch))
        return;
    runEffectTool(Sketch, effectOptions(Sketch));
}

void EditWindow::setOil()
{
    if (!apply_set_flag || deferWhileBusy(&EditWindow::setOil))
        return;
    runEffectTool(OilPainting, effectOptions(OilPainting));
}

void EditWindow::setBumpy()
{
    if (!apply_set_flag || deferWhileBusy(&EditWindow::setBumpy))
        return;
    runEffectTool(Bumpy, effectOptions(Bumpy));
}

void EditWindow::setEmboss()
{
    if (!apply_set_flag || deferWhileBusy(&EditWindow::setEmboss))
        return;
    runEffectTool(Emboss, effectOptions(Emboss));
}

void EditWindow::setMosaic()
{
    if (!apply_set_flag || deferWhileBusy(&EditWindow::setMosaic))
        return;
    runEffectTool(Mosaic, effectOptions(Mosaic));
}

void EditWindow::setEnColor()
{
    if (!apply_set_flag || deferWhileBusy(&EditWindow::setEnColor))
        return;
    runEffectTool(ImproveColor, effectOptions(ImproveColor));
}

void EditWindow::setEnBright()
{
    if (!apply_set_flag || deferWhileBusy(&EditWindow::setEnBright))
        return;
    runEffectTool(ImproveBrightness, effectOptions(ImproveBrightness));
}

// Starts the effect of the checked tool through its slot, so a busy window defers it as usual.
// buttonGroupClicked() uses it for the preview on opening a tool. With no button checked the id is
// -1 and nothing happens.
void EditWindow::apply_button_clicked()
{
    switch (buttonGroup->checkedId()) {
    case RGB:
        setRGBA();
        break;
    case BCG:
        setBCG();
        break;
    case HSV:
        setHSV();
        break;
    case Opacity:
        setOpacity();
        break;
    case Bit:
        setBit();
        break;
    case ReplaceColor:
        replaceColorClicked();
        break;
    case ColorArea:
        setColorArea();
        break;
    case Blur:
        setBlur();
        break;
    case Sharpen:
        setSharpen();
        break;
    case Sketch:
        setSketch();
        break;
    case OilPainting:
        setOil();
        break;
    case Bumpy:
        setBumpy();
        break;
    case Emboss:
        setEmboss();
        break;
    case Mosaic:
        setMosaic();
        break;
    case ImproveColor:
        setEnColor();
        break;
    case ImproveBrightness:
        setEnBright();
        break;
    default:
        break;
    }
}

// Stores the colour on the button and runs no effect; replaceColorClicked() picks it up later.
void EditWindow::button_replceColor_source_clicked()
{
    const QColor color =
        QColorDialog::getColor(colorFromStyleSheet(button_replceColor_source), this, QString());
    if (!color.isValid())
        return;
    qCDebug(lcEdit) << "source color:" << color.red() << color.green() << color.blue() << color.alpha();
    button_replceColor_source->setStyleSheet(grayTextSheet(color));
}

void EditWindow::button_replceColor_target_clicked()
{
    const QColor color =
        QColorDialog::getColor(colorFromStyleSheet(button_replceColor_target), this, QString());
    if (!color.isValid())
        return;
    button_replceColor_target->setStyleSheet(grayTextSheet(color));
}

void EditWindow::buttonColorAreaClicked()
{
    // Tested before the dialog opens, so no question is asked whose answer could not be applied at
    // once.
    if (isBusy())
        return;
    const QColor color = QColorDialog::getColor(colorFromStyleSheet(button_colorArea), this, QString());
    // A cancelled dialog changes nothing, the opacity included.
    if (!color.isValid())
        return;
    // Put back without the slider's delayed signal: the colouring runs once, right here.
    ssw_colorArea_alpha->resetting = true;
    ssw_colorArea_alpha->slider->setValue(color.alpha() * ssw_colorArea_alpha->factor);
    ssw_colorArea_alpha->resetting = false;
    // Written before setColorArea(), which takes the colour and its alpha from this sheet.
    button_colorArea->setStyleSheet(ColorButtonWidget::styleSheetFor(color));
    setColorArea();
}

// The slider's side of the pair: it puts its alpha into the colour on the button and keeps red,
// green and blue.
void EditWindow::colorArea_alpha()
{
    QColor color = colorFromStyleSheet(button_colorArea);
    color.setAlpha(valueOf(ssw_colorArea_alpha));
    button_colorArea->setStyleSheet(ColorButtonWidget::styleSheetFor(color));
    setColorArea();
}
