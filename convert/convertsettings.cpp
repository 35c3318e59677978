// The stored options of batch convert: read when the dialog is built, written when it closes.

#include "convert/convertdlg.h"

#include "convert/transformdlg.h"
#include "convert/transformtablewidget.h"
#include "widgets/addspacewidget.h"
#include "widgets/buttons9widget.h"
#include "widgets/colorbuttonwidget.h"
#include "widgets/sliderspinwidget.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QSettings>

#include <functional>
#include <vector>

namespace {

// One stored value: its key (group and suffix added), how to take it from the dialog and how
// to put it back. An entry without a key only runs its setter, at its place in the reading order.
struct Entry
{
    // Part of the name the value is stored under, and independent of the widget's identifier: when
    // a widget is renamed, the old string has to stay here for its stored value to be found.
    QString key;
    // Used when the key is not stored, which is also how a reset works: the stored group is
    // removed and then read again.
    QVariant def;
    // Null in an entry made by step(); writeGroup() tests the key before calling it, since calling
    // an empty std::function throws.
    std::function<QVariant()> get;
    std::function<void(const QVariant &)> set;
};

// setChecked() does not emit clicked(), so a slot that answers clicks has to be run by a step
// entry further down the list. The lambdas hold the bare widget pointer, so an entry must not be
// used after its widget is gone.
Entry flag(const QString &key, QAbstractButton *b, bool def)
{
    return {key, def, [b] { return QVariant(b->isChecked()); },
            [b](const QVariant &v) { b->setChecked(v.toBool()); }};
}

Entry flag(const QString &key, QGroupBox *g, bool def)
{
    return {key, def, [g] { return QVariant(g->isChecked()); },
            [g](const QVariant &v) { g->setChecked(v.toBool()); }};
}

// Stores the position in the combo box, not its text, so inserting or reordering items changes
// what a stored number selects.
Entry index(const QString &key, QComboBox *c, int def)
{
    return {key, def, [c] { return QVariant(c->currentIndex()); },
            [c](const QVariant &v) {
                const int i = v.toInt();
                // A position the combo box does not have, such as a stored -1 for no selection,
                // leaves the current one in place.
                if (i >= 0 && i < c->count())
                    c->setCurrentIndex(i);
            }};
}

// Serves spin boxes and sliders alike through value() and setValue(). A stored text that is no
// number reads as 0, and Qt's own widgets then bound the value to their range.
template <typename W> Entry number(const QString &key, W *w, int def)
{
    return {key, def, [w] { return QVariant(w->value()); },
            [w](const QVariant &v) { w->setValue(v.toInt()); }};
}

Entry text(const QString &key, QLineEdit *e)
{
    return {key, QString(), [e] { return QVariant(e->text()); },
            [e](const QVariant &v) { e->setText(v.toString()); }};
}

Entry level(const QString &key, SliderSpinWidget *w)
{
    return {key, 0, [w] { return QVariant(int(w->spinBox->value())); },
            [w](const QVariant &v) { w->spinBox->setValue(v.toDouble() / qMax(1, w->factor)); }};
}

// What is stored is the button's id in its group. An id without a button, including the -1 for
// none checked, changes nothing on reading.
Entry anchor(const QString &key, Buttons9Widget *w, int def)
{
    return {key, def, [w] { return QVariant(w->buttonGroup->checkedId()); },
            [w](const QVariant &v) {
                if (QAbstractButton *b = w->buttonGroup->button(v.toInt()))
                    b->setChecked(true);
            }};
}

// Writes a colour field directly and touches no widget, so the button's style sheet is brought up
// to date by a step entry after it. The whole colour is replaced, alpha included.
Entry color(const QString &key, QColor *c, const QColor &def)
{
    return {key, def, [c] { return QVariant(*c); }, [c](const QVariant &v) { *c = v.value<QColor>(); }};
}

Entry step(std::function<void()> run)
{
    return {QString(), QVariant(), nullptr, [run](const QVariant &) { run(); }};
}

// The slash makes the first part a QSettings group, which lets a reset remove it whole: rotate and
// checkBox_rotate_flip_h give rotate/checkBox_rotate_flip_h_SE.
QString fullKey(const QString &group, const QString &key)
{
    return group + QLatin1Char('/') + key + QStringLiteral("_SE");
}

// Setters run in list order, so later entries can rely on the widgets and fields set before them.
// A step gets an invalid QVariant, which it ignores.
void readGroup(const QString &group, const std::vector<Entry> &entries)
{
    QSettings settings(QStringLiteral("turvanelo"), QStringLiteral("turva_convert"));
    for (const Entry &e : entries)
        e.set(e.key.isEmpty() ? QVariant() : settings.value(fullKey(group, e.key), e.def));
}

void writeGroup(QSettings &settings, const QString &group, const std::vector<Entry> &entries)
{
    for (const Entry &e : entries)
        if (!e.key.isEmpty())
            settings.setValue(fullKey(group, e.key), e.get());
}

} // namespace

// The order counts: resetSettings() turns a position in TransformTableWidget::transformNames()
// into a group by adding one, which skips saveOptions. The strings are stored key prefixes as
// well, so changing one abandons the values kept under it.
const QStringList &ConvertDlg::settingsGroups()
{
    static const QStringList groups{QStringLiteral("saveOptions"), QStringLiteral("rotate"),
                                    QStringLiteral("crop"),        QStringLiteral("scale"),
                                    QStringLiteral("resize"),      QStringLiteral("effects"),
                                    QStringLiteral("watermark"),   QStringLiteral("text")};
    return groups;
}

// The entries of one group in their stored order; readers run them top to bottom.
static std::vector<Entry> groupEntries(ConvertDlg *d, const QString &group)
{
    // The closures below capture t by reference; it stands for the ui member of the transform
    // dialog, not for a local object, so they stay usable after this function returns.
    // transformDialog has to exist before a group is read or written.
    Ui::TransformDlg &t = d->transformDialog->ui;
    // The image format is not stored. Its step selects position 3 on each read, and because the
    // scan, optimizing and compression entries come after it, their stored values replace anything
    // the change of format may have set in them.
    if (group == QLatin1String("saveOptions"))
        return {index("comboBox_overwrite", d->comboBox_overwrite, 0),
                flag("checkBox_keep_original_date", d->checkBox_keep_original_date, true),
                flag("checkBox_embed_tiption", d->checkBox_embed_tiption, false),
                flag("checkBox_delete_original", d->checkBox_delete_original, false),
                number("spinBox_quality", d->spinBox_quality, 91),
                step([d] { d->comboBox_imageFormat->setCurrentIndex(3); }),
                flag("checkBox_progressiveScan", d->checkBox_progressiveScan, false),
                flag("checkBox_optimized", d->checkBox_optimized, true),
                index("comboBox_compression", d->comboBox_compression, 5),
                flag("checkBox_compression", d->checkBox_compression, false)};
    if (group == QLatin1String("rotate"))
        return {flag("groupBox_rotate_rotate", t.groupBox_rotate_rotate, false),
                flag("radioButton_rotate_right", t.radioButton_rotate_right, false),
                flag("radioButton_rotate_left", t.radioButton_rotate_left, false),
                flag("radioButton_rotate_180", t.radioButton_rotate_180, false),
                flag("checkBox_rotate_flip_h", t.checkBox_rotate_flip_h, false),
                flag("checkBox_rotate_flip_v", t.checkBox_rotate_flip_v, false)};
    // Numbers given to index() are positions: 3 for the dpi box picks its fourth item. The step
    // stands last so that the two slots it calls find the boxes in their restored state.
    if (group == QLatin1String("crop"))
        return {flag("checkBox_crop_startPos_pixel", t.checkBox_crop_startPos_pixel, false),
                text("lineEdit_crop_pixel_x", t.lineEdit_crop_pixel_x),
                text("lineEdit_crop_pixel_y", t.lineEdit_crop_pixel_y),
                text("lineEdit_crop_pixel_w", t.lineEdit_crop_pixel_w),
                text("lineEdit_crop_pixel_h", t.lineEdit_crop_pixel_h),
                flag("checkBox_crop_startPos_prtSize", t.checkBox_crop_startPos_prtSize, false),
                text("lineEdit_crop_prt_x", t.lineEdit_crop_prt_x),
                text("lineEdit_crop_prt_y", t.lineEdit_crop_prt_y),
                text("lineEdit_crop_prt_w", t.lineEdit_crop_prt_w),
                text("lineEdit_crop_prt_h", t.lineEdit_crop_prt_h),
                index("comboBox_crop_mmcm", t.comboBox_crop_mmcm, 0),
                index("comboBox_crop_dpi", t.comboBox_crop_dpi, 3),
                flag("checkBox_crop_match_long_side", t.checkBox_crop_match_long_side, false),
                flag("groupBox_crop_inPercent", t.groupBox_crop_inPercent, false),
                index("comboBox_crop_xyls", t.comboBox_crop_xyls, 0),
                number("spinBox_crop_start_x", t.spinBox_crop_start_x, 0),
                number("spinBox_crop_start_y", t.spinBox_crop_start_y, 0),
                number("spinBox_crop_end_x", t.spinBox_crop_end_x, 100),
                number("spinBox_crop_end_y", t.spinBox_crop_end_y, 100),
                step([d] {
                    // The pixel box decides for both "Start Position" boxes.
                    d->checkBox_crop_startPos_pixel_clicked();
                    d->groupBox_crop_inPercent_clicked();
                })};
    if (group == QLatin1String("scale"))
        return {flag("checkBox_scale_dont_enlarge", t.checkBox_scale_dont_enlarge, false),
                flag("checkBox_scale_dont_shrink", t.checkBox_scale_dont_shrink, false),
                text("lineEdit_scale_pixel_w", t.lineEdit_scale_pixel_w),
                text("lineEdit_scale_pixel_h", t.lineEdit_scale_pixel_h),
                text("lineEdit_scale_prt_w", t.lineEdit_scale_prt_w),
                text("lineEdit_scale_prt_h", t.lineEdit_scale_prt_h),
                index("comboBox_scale_mmcm", t.comboBox_scale_mmcm, 0),
                index("comboBox_scale_dpi", t.comboBox_scale_dpi, 3),
                flag("checkBox_scale_keepAspectRatio", t.checkBox_scale_keepAspectRatio, true),
                flag("checkBox_scale_match_long_side", t.checkBox_scale_match_long_side, false),
                flag("checkBox_scale_directly_from_source", t.checkBox_scale_directly_from_source, false),
                number("spinBox_scale_w", t.spinBox_scale_w, 100),
                number("spinBox_scale_h", t.spinBox_scale_h, 100),
                text("lineEdit_scale_new_megaPixels", t.lineEdit_scale_new_megaPixels),
                index("comboBox_scale_oneSide", t.comboBox_scale_oneSide, 0),
                text("lineEdit_scale_pixel_oneSide", t.lineEdit_scale_pixel_oneSide),
                text("lineEdit_scale_prt_oneSide", t.lineEdit_scale_prt_oneSide),
                index("comboBox_scale_mmcm_oneSide", t.comboBox_scale_mmcm_oneSide, 0),
                index("comboBox_scale_dpi_oneSide", t.comboBox_scale_dpi_oneSide, 3)};
    if (group == QLatin1String("resize")) {
        ColorButtonWidget *bg = d->widget_resizeCanvas_bgColor;
        AddSpaceWidget *space = d->widget_resizeCanvas_addspace;
        std::vector<Entry> list{
            text("lineEdit_resize_pixel_width", d->lineEdit_resize_pixel_width),
            text("lineEdit_resize_pixel_height", d->lineEdit_resize_pixel_height),
            index("comboBox_resize_pixel_percent", d->comboBox_resize_pixel_percent, 0),
            text("lineEdit_resize_prt_width", d->lineEdit_resize_prt_width),
            text("lineEdit_resize_prt_height", d->lineEdit_resize_prt_height),
            index("comboBox_resize_prt_mmcm", d->comboBox_resize_prt_mmcm, 0),
            index("comboBox_resize_prt_dpi", d->comboBox_resize_prt_dpi, 3),
            flag("checkBox_resize_switch_wh", d->checkBox_resize_switch_wh, false),
            color("widget_resizeCanvas_bgColor", &bg->bgColor, QColor(Qt::white)),
            number("widget_resizeCanvas_bgColor_slider", bg->slider_alpha, 255),
            step([bg] {
                // Overwrites the alpha that came with the stored colour. It is taken from the spin
                // box although the entry above set the slider, so the two have to agree by the
                // time this runs.
                bg->bgColor.setAlpha(bg->spinBox_alpha->value());
                // An invalid colour, as from a stored value that is no colour, keeps the button's
                // present style.
                if (bg->bgColor.isValid())
                    bg->button_bgColor->setStyleSheet(ColorButtonWidget::styleSheetFor(bg->bgColor));
            }),
            anchor("widget_resizeCanvas_buttons9", d->widget_resizeCanvas_buttons9, 4),
            index("widget_resizeCanvas_addspace_comboBox_pixels_percent", space->comboBox_unit, 0)};
        // The keys end in [0] to [3] before the suffix, as in
        // resize/widget_resizeCanvas_addspace_spinbox[0]_SE. The index ties a stored value to its
        // box, so reordering the array would hand the values to other boxes.
        for (int i = 0; i < 4; ++i)
            list.push_back(number(QStringLiteral("widget_resizeCanvas_addspace_spinbox[%1]").arg(i),
                                  space->spinBox[i], 0));
        return list;
    }
    if (group == QLatin1String("effects"))
        return {level("ssw_red", d->ssw_red),
                level("ssw_green", d->ssw_green),
                level("ssw_blue", d->ssw_blue),
                level("ssw_alpha", d->ssw_alpha),
                level("ssw_brightness", d->ssw_brightness),
                level("ssw_contrast", d->ssw_contrast),
                level("ssw_gamma", d->ssw_gamma),
                level("ssw_saturation", d->ssw_saturation),
                level("ssw_enhanceRgb", d->ssw_enhanceRgb),
                level("ssw_enhanceVvalue", d->ssw_enhanceVvalue),
                flag("checkBox_effects_negative", t.checkBox_effects_negative, false),
                flag("checkBox_effects_sepia", t.checkBox_effects_sepia, false)};
    if (group == QLatin1String("watermark"))
        return {text("lineEdit_watermark_dirfn", t.lineEdit_watermark_dirfn),
                number("horizontalSlider_watermark_alpha", t.horizontalSlider_watermark_alpha, 255),
                flag("groupBox_watermark_resize", t.groupBox_watermark_resize, false),
                text("lineEdit_watermark_pixel_w", t.lineEdit_watermark_pixel_w),
                text("lineEdit_watermark_pixel_h", t.lineEdit_watermark_pixel_h),
                text("lineEdit_watermark_prt_w", t.lineEdit_watermark_prt_w),
                text("lineEdit_watermark_prt_h", t.lineEdit_watermark_prt_h),
                index("comboBox_watermark_mmcm", t.comboBox_watermark_mmcm, 0),
                index("comboBox_watermark_dpi", t.comboBox_watermark_dpi, 3),
                flag("checkBox_watermark_keep_aspect", t.checkBox_watermark_keep_aspect, true),
                anchor("widget_watermark_buttons9", d->widget_watermark_buttons9, 8),
                flag("groupBox_watermark_topLeft", t.groupBox_watermark_topLeft, false),
                number("spinBox_watermark_topLeft_x", t.spinBox_watermark_topLeft_x, 0),
                number("spinBox_watermark_topLeft_y", t.spinBox_watermark_topLeft_y, 0),
                number("spinBox_watermark_offset_x", t.spinBox_watermark_offset_x, 0),
                number("spinBox_watermark_offset_y", t.spinBox_watermark_offset_y, 0),
                step([d, &t] {
                    // Restoring the group box by code emits no clicked(), so its slot is run by
                    // hand, after the position and offset fields are back.
                    d->groupBox_watermark_topLeft_clicked_clicked();
                    // The stored file is read again, so that a run can use it without a new choice.
                    const QString path = t.lineEdit_watermark_dirfn->text();
                    const QFileInfo info(path);
                    // A path that is empty, missing, unreadable or a folder is not passed on:
                    // load_watermark() gets a null string instead.
                    if (!path.isEmpty() && info.isFile() && info.isReadable())
                        d->load_watermark(path);
                    else
                        d->load_watermark(QString());
                })};
    // Order matters in this group. The alignment flags come before the step that passes the
    // checked button's id on. For the font and background colours the slider is set first, then
    // the colour, then a step copies the slider's value into the alpha: by default the font is
    // blue at alpha 200. With the colour last, its stored alpha would win over the slider. The
    // shadow colour has no such step and keeps the alpha it was stored with.
    if (group == QLatin1String("text"))
        return {
            {QStringLiteral("textEdit_text"), QString(),
             [&t] { return QVariant(t.textEdit_text->toPlainText()); },
             [&t](const QVariant &v) { t.textEdit_text->setPlainText(v.toString()); }},
            flag("pushButton_text_alightLeft", t.pushButton_text_alightLeft, false),
            flag("pushButton_text_alightCenter", t.pushButton_text_alightCenter, false),
            flag("pushButton_text_alightRight", t.pushButton_text_alightRight, true),
            step([d] { d->buttonGroup_text_alignment_clicked(d->buttonGroup_text_alignment->checkedId()); }),
            {QStringLiteral("text_font"), QFont(QStringLiteral("Arial"), 20),
             [d] { return QVariant(d->text_font); },
             [d](const QVariant &v) { d->text_font = v.canConvert<QFont>() ? v.value<QFont>() : QFont(); }},
            number("horizontalSlider_text_alpha", t.horizontalSlider_text_alpha, 200),
            color("text_font_color", &d->text_font_color, QColor(0, 0, 255)),
            step([d, &t] { d->text_font_color.setAlpha(t.horizontalSlider_text_alpha->value()); }),
            number("horizontalSlider_text_bg_alpha", t.horizontalSlider_text_bg_alpha, 200),
            color("text_bg_color", &d->text_bg_color, QColor(Qt::white)),
            step([d, &t] { d->text_bg_color.setAlpha(t.horizontalSlider_text_bg_alpha->value()); }),
            color("text_shadow_color", &d->text_shadow_color, QColor(Qt::black)),
            step([d, &t] {
                // Runs after the three colours and their alphas are final, so the buttons are
                // styled with the values in use.
                t.pushButton_text_fontColor->setStyleSheet(
                    ColorButtonWidget::styleSheetFor(d->text_font_color));
                t.pushButton_text_shadow_color->setStyleSheet(
                    ColorButtonWidget::styleSheetFor(d->text_shadow_color));
                t.pushButton_text_bgColor->setStyleSheet(ColorButtonWidget::styleSheetFor(d->text_bg_color));
            }),
            flag("checkBox_text_shadow", t.checkBox_text_shadow, false),
            step([d] { d->checkBox_text_shadow_clicked(); }),
            number("spinBox_text_shadow_offset", t.spinBox_text_shadow_offset, 0),
            number("spinBox_text_shadow_radius", t.spinBox_text_shadow_radius, 0),
            anchor("widget_text_buttons9", d->widget_text_buttons9, 8),
            flag("groupBox_text_topLeft", t.groupBox_text_topLeft, false),
            number("spinBox_text_topLeft_x", t.spinBox_text_topLeft_x, 0),
            number("spinBox_text_topLeft_y", t.spinBox_text_topLeft_y, 0),
            number("spinBox_text_offset_x", t.spinBox_text_offset_x, 0),
            number("spinBox_text_offset_y", t.spinBox_text_offset_y, 0),
            flag("checkBox_text_smartSizeHint", t.checkBox_text_smartSizeHint, true),
            step([d] { d->groupBox_text_topLeft_clicked(); })};
    // An unknown group name gives an empty list, so reading or writing it does nothing.
    return {};
}

void ConvertDlg::readSettings_group(const QString &group)
{
    readGroup(group, groupEntries(this, group));
}

void ConvertDlg::readSettings_saveOptions()
{
    readSettings_group(QStringLiteral("saveOptions"));
}
void ConvertDlg::readSettings_rotate()
{
    readSettings_group(QStringLiteral("rotate"));
}
void ConvertDlg::readSettings_crop()
{
    readSettings_group(QStringLiteral("crop"));
}
void ConvertDlg::readSettings_scale()
{
    readSettings_group(QStringLiteral("scale"));
}
void ConvertDlg::readSettings_resize()
{
    readSettings_group(QStringLiteral("resize"));
}
void ConvertDlg::readSettings_effects()
{
    readSettings_group(QStringLiteral("effects"));
}
void ConvertDlg::readSettings_watermark()
{
    readSettings_group(QStringLiteral("watermark"));
}
void ConvertDlg::readSettings_text()
{
    readSettings_group(QStringLiteral("text"));
}

// Names the groups one by one, while writeSettings() goes through settingsGroups(): a new group
// needs a call here too, or it is stored on closing but not read back by this function.
void ConvertDlg::readSettings()
{
    readSettings_saveOptions();
    readSettings_rotate();
    readSettings_crop();
    readSettings_scale();
    readSettings_resize();
    readSettings_effects();
    readSettings_watermark();
    readSettings_text();
}

void ConvertDlg::writeSettings()
{
    QSettings settings(QStringLiteral("turvanelo"), QStringLiteral("turva_convert"));
    for (const QString &group : settingsGroups())
        writeGroup(settings, group, groupEntries(this, group));
    // Writes pending changes to permanent storage now rather than when the object is destroyed.
    settings.sync();
}

void ConvertDlg::resetSettings_saveOptions()
{
    {
        // With the group gone, the read below finds no key and falls back to each entry's default.
        // The inner block destroys this object, which writes the removal out, before readGroup()
        // opens its own.
        QSettings settings(QStringLiteral("turvanelo"), QStringLiteral("turva_convert"));
        settings.remove(QStringLiteral("saveOptions"));
    }
    readSettings_saveOptions();
}

void ConvertDlg::resetSettings()
{
    const QCheckBox *box = transformTableWidget->checkBoxAt(transformTableWidget->currentRow());
    const QString name = box ? box->objectName() : QString();
    const int i = TransformTableWidget::transformNames().indexOf(name);
    // A name that is not among the transform names, as when the current row has no check box,
    // resets nothing.
    if (i < 0)
        return;
    // Position 0 is saveOptions, so the first transform name maps to position 1, rotate, and the
    // seventh to text. transformNames() must keep the order of settingsGroups(), or the wrong
    // group is wiped.
    const QString group = settingsGroups().at(i + 1);
    {
        QSettings settings(QStringLiteral("turvanelo"), QStringLiteral("turva_convert"));
        settings.remove(group);
    }
    readSettings_group(group);
}

void ConvertDlg::closeEvent(QCloseEvent *event)
{
    // A run in progress keeps the dialog open and nothing is stored; the options are written only
    // on a close that goes through.
    if (running) {
        event->ignore();
        return;
    }
    writeSettings();
    event->accept();
}
