/*
 * Keeps the edit window's control values in a QSettings store between sessions. Reading goes from
 * the store through type-checking readers into an EditWindowSettings record and from there to the
 * controls; writing takes the same way back. The record's fields are listed once in
 * EDIT_PRESET_FIELDS, which generates both the reading and the writing of the store, whereas the
 * copying between record and controls is spelled out by hand in two methods that must name the
 * same fields. Geometry, tool bar state and the crop, scale and canvas controls bypass the record
 * and use keys of their own.
 */
#include "edit/editwindow.h"

#include "edit/cropdpiwidget.h"
#include "edit/resizedpiwidget.h"
#include "edit/resizepixelwidget.h"
#include "platform/logging.h"
#include "platform/storedstate.h"
#include "widgets/addspacewidget.h"
#include "widgets/buttons9widget.h"
#include "widgets/colorbuttonwidget.h"
#include "widgets/sliderspinwidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QToolBox>

namespace {

// QSettings cannot be copied, so the object is built directly in the caller's variable; going
// through a named local here would not compile. Reading and writing both use this function and so
// meet the same store.
QSettings editSettings()
{
    return QSettings(QStringLiteral("turvanelo"), QStringLiteral("editwin"));
}

// Stored values are checked for their type; a value that is not one takes the key's default.
int readInt(const QSettings &s, const QString &key, int def)
{
    const QVariant v = s.value(key);
    if (!v.isValid())
        return def;
    // Stores that keep text hand numbers back as strings, which toInt() converts: "12" gives 12.
    // For "abc" ok becomes false, and def is returned instead of the 0 that toInt() yields on
    // failure.
    bool ok = false;
    const int i = v.toInt(&ok);
    return ok ? i : def;
}

// Accepts a real bool or one of four words, whatever their case and surrounding blanks: " TRUE "
// gives true, "0" gives false, and "yes" gives def.
bool readBool(const QSettings &s, const QString &key, bool def)
{
    const QVariant v = s.value(key);
    if (!v.isValid())
        return def;
    if (v.userType() == QMetaType::Bool)
        return v.toBool();
    // QVariant::toBool() is not used on text because it takes nearly any non-empty string as true,
    // so a damaged value would switch the option on. A stored number arrives here too: 1 becomes
    // "1" and counts as true, 2 becomes "2" and takes the default.
    const QString text = v.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return def;
}

QColor readColor(const QSettings &s, const QString &key, const QColor &def)
{
    const QVariant v = s.value(key);
    // The type is checked before the value is taken, because QVariant would also turn a colour
    // name held as a string into a QColor. Only a stored QColor counts; text, a number or a
    // missing key leaves c invalid and gives def.
    const QColor c = v.userType() == QMetaType::QColor ? v.value<QColor>() : QColor();
    return c.isValid() ? c : def;
}

// A combo keeps an entry: an index the list does not have takes the default.
void putIndex(QComboBox *combo, int index, int def)
{
    // With 33 entries and def 15, a stored 40 or -1 selects 15. If the list is too short even for
    // def, the first entry is taken; on an empty list setCurrentIndex(0) selects nothing.
    if (index < 0 || index >= combo->count())
        index = def < combo->count() ? def : 0;
    combo->setCurrentIndex(index);
}

// Back into a slider-spin control without its delayed change signal.
void putSlider(SliderSpinWidget *ssw, int value)
{
    // The slider reports its change while setValue() is still running, so the flag has to be up
    // before the call and may come down only after it.
    ssw->resetting = true;
    // The value counts in the spin box's units, the slider in units finer by factor: with a factor
    // of 10, a value of 3 puts the slider at 30.
    ssw->slider->setValue(value * ssw->factor);
    ssw->resetting = false;
}

// Reads the spin box, not the slider, so no division by factor is needed. int() cuts a fraction
// off towards zero: 2.7 gives 2 and -2.7 gives -2, so the record holds whole numbers only.
int sliderValue(const SliderSpinWidget *ssw)
{
    return int(ssw->spinBox->value());
}

// The button's style sheet is where the colour itself is kept: presetFromControls() gets it back
// with colorFromStyleSheet(), so the text must stay in a form which that method can parse. Alpha
// is written as 0 to 255 like the other three parts, not as a fraction.
QString graySheet(const QColor &c)
{
    return QStringLiteral("QPushButton {background-color: rgba(%1, %2, %3, %4); color: gray;}")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

} // namespace

// The preset values in store order; each key is the field's name and "_SE".
#define EDIT_PRESET_FIELDS(F)                                                                                \
    F(ssw_red)                                                                                               \
    F(ssw_green)                                                                                             \
    F(ssw_blue) F(ssw_alpha) F(ssw_brightness) F(ssw_contrast) F(ssw_gamma) F(ssw_hue) F(ssw_saturation)     \
        F(ssw_opacity) F(comboBox_bit) F(checkBox_per_channel) F(button_replceColor_source)                  \
            F(button_replceColor_target) F(spinBox_replceColor_range) F(button_colorArea)                    \
                F(ssw_colorArea_alpha) F(ssw_blur) F(ssw_sharpen) F(comboBox_sketch_level)                   \
                    F(comboBox_oil_radius) F(ssw_oil_intensity) F(comboBox_bumpy_radius)                     \
                        F(checkBox_bumpy_negative) F(comboBox_emboss_radius) F(checkBox_emboss_negative)     \
                            F(ssw_mosaic_radius) F(comboBox_mosaic_noise) F(ssw_enColor_cutPercent)          \
                                F(ssw_enBright_cutPercent) F(comboBox_noiseLocal_sigma) F(ssw_redeye_level)  \
                                    F(comboBox_redeye_blur) F(fontCombo) F(fontSizeCombo) F(boldAction)      \
                                        F(italicAction) F(underlineAction) F(itemColor_button)               \
                                            F(alpha_slider) F(itemColorBg_button) F(alphaBg_slider)          \
                                                F(thicknessCombo) F(checkBox_with_arrow)                     \
                                                    F(checkBox_is_closed)

namespace {

// Values for keys that the store lacks or holds in an unusable form. Fields not set here keep what
// EditWindowSettings gives them itself. presetToControls() also uses the combo indexes as its
// fallback.
EditWindowSettings storeDefaults()
{
    EditWindowSettings d;
    d.ssw_opacity = 255;
    d.checkBox_per_channel = true;
    d.button_replceColor_source = QColor(0, 0, 0, 255);
    d.button_replceColor_target = QColor(0, 0, 0, 255);
    d.button_colorArea = QColor(255, 255, 255, 255);
    d.ssw_colorArea_alpha = 255;
    d.ssw_redeye_level = 5;
    d.comboBox_redeye_blur = 1;
    // A list index, not a size: index 15 in the list made by setupToolBars() is the entry 36.
    d.fontSizeCombo = 15;
    d.itemColor_button = QColor(0, 0, 255, 255);
    d.alpha_slider = 255;
    d.itemColorBg_button = QColor(0, 0, 255, 255);
    d.alphaBg_slider = 255;
    // Also an index: that list starts with 1 to 10, so index 5 is a thickness of 6.
    d.thicknessCombo = 5;
    return d;
}

// The overloads let one macro line serve every field, with the field's type picking the reader. v
// is a non-const reference and binds only to its exact type, so a field of some other type fails
// to compile until it has an overload here, rather than being converted silently.
void readField(const QSettings &s, const QString &key, qint32 &v, qint32 def)
{
    v = readInt(s, key, def);
}
void readField(const QSettings &s, const QString &key, bool &v, bool def)
{
    v = readBool(s, key, def);
}
void readField(const QSettings &s, const QString &key, QColor &v, const QColor &def)
{
    v = readColor(s, key, def);
}

// Each listed field gets either a stored value of the right type or its default, so a partly
// filled store still yields a complete record. Ranges are not checked here; for combo indexes
// putIndex() does that later.
EditWindowSettings readPresetValues(const QSettings &s)
{
    const EditWindowSettings d = storeDefaults();
    EditWindowSettings r;
// For ssw_red this becomes readField(s, "ssw_red_SE", r.ssw_red, d.ssw_red). As the key comes from
// the field's name, renaming a field also renames its key, and a value stored under the old one is
// no longer found.
#define READ_FIELD(name) readField(s, QStringLiteral(#name "_SE"), r.name, d.name);
    EDIT_PRESET_FIELDS(READ_FIELD)
#undef READ_FIELD
    return r;
}

void writePresetValues(QSettings &s, const EditWindowSettings &r)
{
// Uses the same list and key pattern as READ_FIELD, which keeps both directions in step. Values go
// in as the int, bool or QColor they are, the types the readers look for.
#define WRITE_FIELD(name) s.setValue(QStringLiteral(#name "_SE"), r.name);
    EDIT_PRESET_FIELDS(WRITE_FIELD)
#undef WRITE_FIELD
}

} // namespace

// Takes a snapshot of the controls without changing them. A new field needs a line here, one in
// presetToControls() and an entry in EDIT_PRESET_FIELDS; without the line here, the record's
// initial value would be stored instead of the user's choice.
EditWindowSettings EditWindow::presetFromControls() const
{
    EditWindowSettings r;
    r.ssw_red = sliderValue(ssw_red);
    r.ssw_green = sliderValue(ssw_green);
    r.ssw_blue = sliderValue(ssw_blue);
    r.ssw_alpha = sliderValue(ssw_alpha);
    r.ssw_brightness = sliderValue(ssw_brightness);
    r.ssw_contrast = sliderValue(ssw_contrast);
    r.ssw_gamma = sliderValue(ssw_gamma);
    r.ssw_hue = sliderValue(ssw_hue);
    r.ssw_saturation = sliderValue(ssw_saturation);
    r.ssw_opacity = sliderValue(ssw_opacity);
    // Combos are recorded by position, not by text, so inserting or reordering entries changes
    // what an already stored number selects.
    r.comboBox_bit = comboBox_bit->currentIndex();
    r.checkBox_per_channel = checkBox_per_channel->isChecked();
    r.button_replceColor_source = colorFromStyleSheet(button_replceColor_source);
    r.button_replceColor_target = colorFromStyleSheet(button_replceColor_target);
    r.spinBox_replceColor_range = spinBox_replceColor_range->value();
    r.button_colorArea = colorFromStyleSheet(button_colorArea);
    r.ssw_colorArea_alpha = sliderValue(ssw_colorArea_alpha);
    r.ssw_blur = sliderValue(ssw_blur);
    r.ssw_sharpen = sliderValue(ssw_sharpen);
    r.comboBox_sketch_level = comboBox_sketch_level->currentIndex();
    r.comboBox_oil_radius = comboBox_oil_radius->currentIndex();
    r.ssw_oil_intensity = sliderValue(ssw_oil_intensity);
    r.comboBox_bumpy_radius = comboBox_bumpy_radius->currentIndex();
    r.checkBox_bumpy_negative = checkBox_bumpy_negative->isChecked();
    r.comboBox_emboss_radius = comboBox_emboss_radius->currentIndex();
    r.checkBox_emboss_negative = checkBox_emboss_negative->isChecked();
    r.ssw_mosaic_radius = sliderValue(ssw_mosaic_radius);
    r.comboBox_mosaic_noise = comboBox_mosaic_noise->currentIndex();
    r.ssw_enColor_cutPercent = sliderValue(ssw_enColor_cutPercent);
    r.ssw_enBright_cutPercent = sliderValue(ssw_enBright_cutPercent);
    r.comboBox_noiseLocal_sigma = comboBox_noiseLocal_sigma->currentIndex();
    r.ssw_redeye_level = sliderValue(ssw_redeye_level);
    r.comboBox_redeye_blur = comboBox_redeye_blur->currentIndex();
    r.fontCombo = fontCombo->currentIndex();
    r.fontSizeCombo = fontSizeCombo->currentIndex();
    r.boldAction = boldAction->isChecked();
    r.italicAction = italicAction->isChecked();
    r.underlineAction = underlineAction->isChecked();
    r.itemColor_button = colorFromStyleSheet(itemColor_button);
    r.alpha_slider = alpha_slider->value();
    r.itemColorBg_button = colorFromStyleSheet(itemColorBg_button);
    r.alphaBg_slider = alphaBg_slider->value();
    r.thicknessCombo = thicknessCombo->currentIndex();
    r.checkBox_with_arrow = checkBox_with_arrow->isChecked();
    r.checkBox_is_closed = checkBox_is_closed->isChecked();
    return r;
}

// Counterpart of presetFromControls(). The record may hold numbers outside a control's range:
// putIndex() brings combo indexes into their lists, while sliders and spin boxes limit a value to
// their own range in setValue().
void EditWindow::presetToControls(const EditWindowSettings &r)
{
    const EditWindowSettings d = storeDefaults();
    putSlider(ssw_red, r.ssw_red);
    putSlider(ssw_green, r.ssw_green);
    putSlider(ssw_blue, r.ssw_blue);
    putSlider(ssw_alpha, r.ssw_alpha);
    putSlider(ssw_brightness, r.ssw_brightness);
    putSlider(ssw_contrast, r.ssw_contrast);
    putSlider(ssw_gamma, r.ssw_gamma);
    putSlider(ssw_hue, r.ssw_hue);
    putSlider(ssw_saturation, r.ssw_saturation);
    putSlider(ssw_opacity, r.ssw_opacity);
    putIndex(comboBox_bit, r.comboBox_bit, d.comboBox_bit);
    checkBox_per_channel->setChecked(r.checkBox_per_channel);
    button_replceColor_source->setStyleSheet(graySheet(r.button_replceColor_source));
    button_replceColor_target->setStyleSheet(graySheet(r.button_replceColor_target));
    spinBox_replceColor_range->setValue(r.spinBox_replceColor_range);
    putSlider(ssw_colorArea_alpha, r.ssw_colorArea_alpha);
    button_colorArea->setStyleSheet(ColorButtonWidget::styleSheetFor(r.button_colorArea));
    putSlider(ssw_blur, r.ssw_blur);
    putSlider(ssw_sharpen, r.ssw_sharpen);
    putIndex(comboBox_sketch_level, r.comboBox_sketch_level, d.comboBox_sketch_level);
    putIndex(comboBox_oil_radius, r.comboBox_oil_radius, d.comboBox_oil_radius);
    putSlider(ssw_oil_intensity, r.ssw_oil_intensity);
    putIndex(comboBox_bumpy_radius, r.comboBox_bumpy_radius, d.comboBox_bumpy_radius);
    checkBox_bumpy_negative->setChecked(r.checkBox_bumpy_negative);
    putIndex(comboBox_emboss_radius, r.comboBox_emboss_radius, d.comboBox_emboss_radius);
    checkBox_emboss_negative->setChecked(r.checkBox_emboss_negative);
    putSlider(ssw_mosaic_radius, r.ssw_mosaic_radius);
    putIndex(comboBox_mosaic_noise, r.comboBox_mosaic_noise, d.comboBox_mosaic_noise);
    putSlider(ssw_enColor_cutPercent, r.ssw_enColor_cutPercent);
    putSlider(ssw_enBright_cutPercent, r.ssw_enBright_cutPercent);
    putIndex(comboBox_noiseLocal_sigma, r.comboBox_noiseLocal_sigma, d.comboBox_noiseLocal_sigma);
    putSlider(ssw_redeye_level, r.ssw_redeye_level);
    putIndex(comboBox_redeye_blur, r.comboBox_redeye_blur, d.comboBox_redeye_blur);

    putIndex(fontCombo, r.fontCombo, d.fontCombo);
    putIndex(fontSizeCombo, r.fontSizeCombo, d.fontSizeCombo);
    // setChecked() emits toggled() but not triggered(), and setupToolBars() connects the font
    // actions through triggered(). These three lines therefore cause no handleFontChange();
    // readSettings() calls it afterwards.
    boldAction->setChecked(r.boldAction);
    italicAction->setChecked(r.italicAction);
    underlineAction->setChecked(r.underlineAction);
    // Moving the slider runs itemAlphaChanged() before setValue() returns. The style sheet is set
    // after it, so that the button ends up with the recorded colour whatever the slot has done;
    // the background pair below keeps the same order.
    alpha_slider->setValue(r.alpha_slider);
    itemColor_button->setStyleSheet(ColorButtonWidget::styleSheetFor(r.itemColor_button));
    alphaBg_slider->setValue(r.alphaBg_slider);
    itemColorBg_button->setStyleSheet(ColorButtonWidget::styleSheetFor(r.itemColorBg_button));
    putIndex(thicknessCombo, r.thicknessCombo, d.thicknessCombo);
    checkBox_with_arrow->setChecked(r.checkBox_with_arrow);
    checkBox_is_closed->setChecked(r.checkBox_is_closed);
}

// Needs the finished window: setupUi() must have created the controls first, since their pointers
// are used here without a check. The keys and their types have to match those in writeSettings().
void EditWindow::readSettings()
{
    QSettings s = editSettings();
    storedstate::restoreGeometry(this, s.value(QStringLiteral("saved_geometry_SE")).toByteArray());
    // The 0 matches the one given to saveState() in writeSettings(); Qt refuses a state saved
    // under another version number. Qt finds tool bars by object name, so they have to exist and
    // be named by now.
    storedstate::restoreMainWindow(this, s.value(QStringLiteral("saved_state_SE")).toByteArray(), 0);

    presetToControls(readPresetValues(s));
    // Hands the restored font on to the selected text items.
    handleFontChange();
    setupRatioCombo();

    putIndex(widget_crop_dpi->comboBox_unit, readInt(s, QStringLiteral("comboBox_wcd_unit_SE"), 0), 0);
    putIndex(widget_crop_dpi->comboBox_dpi, readInt(s, QStringLiteral("comboBox_wcd_dpi_SE"), 0), 0);
    checkBox_scale_preserve->setChecked(readBool(s, QStringLiteral("checkBox_scale_preserve_SE"), true));
    checkBox_scale_directly_from_source->setChecked(
        readBool(s, QStringLiteral("checkBox_scale_directly_from_source_SE"), false));
    putIndex(widget_scale_pixel->unitCombo, readInt(s, QStringLiteral("comboBox_unit_scale_pixel_SE"), 0), 0);
    putIndex(widget_scale_dpi->unitCombo, readInt(s, QStringLiteral("comboBox_unit_scale_dpi_SE"), 0), 0);
    // The default is given twice for two different cases: readInt() uses it when the key is
    // missing or not a number, putIndex() when the number lies outside the list. 3 is the fourth
    // entry.
    putIndex(widget_scale_dpi->resolutionCombo, readInt(s, QStringLiteral("comboBox_dpi_scale_dpi_SE"), 3),
             3);
    checkBox_resizeCanvas_preserve->setChecked(
        readBool(s, QStringLiteral("checkBox_resizeCanvas_preserve_SE"), true));
    putIndex(widget_resizeCanvas_pixel->unitCombo,
             readInt(s, QStringLiteral("comboBox_unit_resizeCanvas_pixel_SE"), 0), 0);
    putIndex(widget_resizeCanvas_dpi->unitCombo,
             readInt(s, QStringLiteral("comboBox_unit_resizeCanvas_dpi_SE"), 0), 0);
    putIndex(widget_resizeCanvas_dpi->resolutionCombo,
             readInt(s, QStringLiteral("comboBox_dpi_resizeCanvas_dpi_SE"), 3), 3);
    // Colour and alpha slider have separate keys, and each falls back on its own: opaque white for
    // the one, 255 for the other.
    resizeCanvas_bgColor->bgColor =
        readColor(s, QStringLiteral("resizeCanvas_bgColor_SE"), QColor(255, 255, 255, 255));
    resizeCanvas_bgColor->slider_alpha->setValue(
        readInt(s, QStringLiteral("resizeCanvas_bgColor_slider_SE"), 255));
    // The stored value is a button id, not a position. writeSettings() stores -1 when no button is
    // checked; button() returns null for an id it does not know, and the present anchor then
    // stays.
    if (QAbstractButton *anchor = widget_resizeCanvas_buttons9->buttonGroup->button(
            readInt(s, QStringLiteral("widget_resizeCanvas_buttons9_SE"), 0)))
        anchor->setChecked(true);
    AddSpaceWidget *space = widget_resizeCanvas_addspace;
    space->setChecked(readBool(s, QStringLiteral("widget_resizeCanvas_addspace_isChecked_SE"), false));
    putIndex(space->comboBox_unit,
             readInt(s, QStringLiteral("widget_resizeCanvas_addspace_comboBox_pixels_percent_SE"), 0), 0);
    // arg(i) numbers the keys from spinbox[0] to spinbox[3]. writeSettings() builds the same text
    // separately, so a change to one must be made in the other, or the values read as 0.
    for (int i = 0; i < 4; ++i)
        space->spinBox[i]->setValue(
            readInt(s, QStringLiteral("widget_resizeCanvas_addspace_spinbox[%1]_SE").arg(i), 0));
}

void EditWindow::writeSettings()
{
    qCDebug(lcEdit) << "writeSettings()";
    // Changes still pending are written out when s is destroyed at the end of the method. An early
    // return in between would leave older values under the remaining keys.
    QSettings s = editSettings();
    s.setValue(QStringLiteral("saved_geometry_SE"), saveGeometry());
    s.setValue(QStringLiteral("saved_state_SE"), saveState(0));
    s.setValue(QStringLiteral("toolBoxCurrentIndex_SE"), toolBox->currentIndex());
    qCDebug(lcEdit) << "buttonGroup->checkedId(): " << buttonGroup->checkedId();
    s.setValue(QStringLiteral("buttonGroup_checked_SE"), buttonGroup->checkedId());

    // The record is filled from the controls completely before the first of its keys is written.
    writePresetValues(s, presetFromControls());

    s.setValue(QStringLiteral("comboBox_wcd_unit_SE"), widget_crop_dpi->comboBox_unit->currentIndex());
    s.setValue(QStringLiteral("comboBox_wcd_dpi_SE"), widget_crop_dpi->comboBox_dpi->currentIndex());
    s.setValue(QStringLiteral("checkBox_scale_preserve_SE"), checkBox_scale_preserve->isChecked());
    s.setValue(QStringLiteral("checkBox_scale_directly_from_source_SE"),
               checkBox_scale_directly_from_source->isChecked());
    s.setValue(QStringLiteral("comboBox_unit_scale_pixel_SE"), widget_scale_pixel->unitCombo->currentIndex());
    s.setValue(QStringLiteral("comboBox_unit_scale_dpi_SE"), widget_scale_dpi->unitCombo->currentIndex());
    s.setValue(QStringLiteral("comboBox_dpi_scale_dpi_SE"),
               widget_scale_dpi->resolutionCombo->currentIndex());
    s.setValue(QStringLiteral("checkBox_resizeCanvas_preserve_SE"),
               checkBox_resizeCanvas_preserve->isChecked());
    s.setValue(QStringLiteral("comboBox_unit_resizeCanvas_pixel_SE"),
               widget_resizeCanvas_pixel->unitCombo->currentIndex());
    s.setValue(QStringLiteral("comboBox_unit_resizeCanvas_dpi_SE"),
               widget_resizeCanvas_dpi->unitCombo->currentIndex());
    s.setValue(QStringLiteral("comboBox_dpi_resizeCanvas_dpi_SE"),
               widget_resizeCanvas_dpi->resolutionCombo->currentIndex());
    // Goes in as a QColor, the one form that readColor() accepts; a colour name would come back as
    // the white default.
    s.setValue(QStringLiteral("resizeCanvas_bgColor_SE"), resizeCanvas_bgColor->bgColor);
    s.setValue(QStringLiteral("resizeCanvas_bgColor_slider_SE"), resizeCanvas_bgColor->slider_alpha->value());
    s.setValue(QStringLiteral("widget_resizeCanvas_buttons9_SE"),
               widget_resizeCanvas_buttons9->buttonGroup->checkedId());
    AddSpaceWidget *space = widget_resizeCanvas_addspace;
    s.setValue(QStringLiteral("widget_resizeCanvas_addspace_isChecked_SE"), space->isChecked());
    s.setValue(QStringLiteral("widget_resizeCanvas_addspace_comboBox_pixels_percent_SE"),
               space->comboBox_unit->currentIndex());
    for (int i = 0; i < 4; ++i)
        s.setValue(QStringLiteral("widget_resizeCanvas_addspace_spinbox[%1]_SE").arg(i),
                   space->spinBox[i]->value());
}
