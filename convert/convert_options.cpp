// The transforms' options as the dialog's widgets hold them, read in one place.

#include "convert/convertdlg.h"

#include "convert/transformdlg.h"
#include "convert/transformtablewidget.h"
#include "widgets/addspacewidget.h"
#include "widgets/buttons9widget.h"
#include "widgets/colorbuttonwidget.h"
#include "widgets/sliderspinwidget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>

using namespace convertoptions;

namespace {

// The fraction is dropped, so 0.9 and -0.9 both become 0. setEffects() skips an operation when all
// of its values are 0.
int level(const SliderSpinWidget *w)
{
    return int(w->spinBox->value()); // cut toward zero
}

// Turns are stored as one clockwise angle, so a left turn is 270 rather than -90. With the group
// unchecked the angle keeps the default that Rotate gives it.
Rotate rotateOf(const Ui::TransformDlg &t)
{
    Rotate r;
    if (t.groupBox_rotate_rotate->isChecked()) {
        if (t.radioButton_rotate_right->isChecked())
            r.angle = 90;
        else if (t.radioButton_rotate_left->isChecked())
            r.angle = 270;
        else if (t.radioButton_rotate_180->isChecked())
            r.angle = 180;
    }
    // Read outside the group's check, so a picture can be mirrored without being turned.
    r.flipH = t.checkBox_rotate_flip_h->isChecked();
    r.flipV = t.checkBox_rotate_flip_v->isChecked();
    return r;
}

// The percent fields and the pixel fields are both read, whatever inPercent says; nothing here
// picks between them.
Crop cropOf(const Ui::TransformDlg &t)
{
    Crop c;
    c.inPercent = t.groupBox_crop_inPercent->isChecked();
    c.startX = t.spinBox_crop_start_x->value();
    c.startY = t.spinBox_crop_start_y->value();
    c.endX = t.spinBox_crop_end_x->value();
    c.endY = t.spinBox_crop_end_y->value();
    c.longSideFirst = t.comboBox_crop_xyls->currentIndex() == 1;
    // toInt() gives 0 for an empty field and for text that is not a whole number, so "12.5" is
    // read as 0, not 12.
    c.x = t.lineEdit_crop_pixel_x->text().toInt();
    c.y = t.lineEdit_crop_pixel_y->text().toInt();
    c.width = t.lineEdit_crop_pixel_w->text().toInt();
    c.height = t.lineEdit_crop_pixel_h->text().toInt();
    c.matchLongSide = t.checkBox_crop_match_long_side->isChecked();
    return c;
}

// The fields of all modes are read, not just those of the checked one, so mode must be looked at
// before a number is used. If no radio button is checked, mode keeps its default.
ScaleChoice scaleOf(const Ui::TransformDlg &t)
{
    ScaleChoice c;
    if (t.radioButton_scale_wh->isChecked())
        c.mode = ScaleChoice::WidthHeight;
    else if (t.radioButton_scale_percent->isChecked())
        c.mode = ScaleChoice::Percent;
    else if (t.radioButton_scale_megaPixels->isChecked())
        c.mode = ScaleChoice::MegaPixels;
    else if (t.radioButton_scale_oneSide->isChecked())
        c.mode = ScaleChoice::OneSide;
    c.width = t.lineEdit_scale_pixel_w->text().toInt();
    c.height = t.lineEdit_scale_pixel_h->text().toInt();
    c.matchLongSide = t.checkBox_scale_match_long_side->isChecked();
    c.keepAspectRatio = t.checkBox_scale_keepAspectRatio->isChecked();
    c.percentWidth = t.spinBox_scale_w->value();
    c.percentHeight = t.spinBox_scale_h->value();
    c.megaPixels = float(t.lineEdit_scale_new_megaPixels->text().toDouble());
    // The bare combo index is stored, so reordering the entries in the form changes what a stored
    // side means.
    c.side = t.comboBox_scale_oneSide->currentIndex();
    c.sideLength = t.lineEdit_scale_pixel_oneSide->text().toInt();
    c.dontShrink = t.checkBox_scale_dont_shrink->isChecked();
    c.dontEnlarge = t.checkBox_scale_dont_enlarge->isChecked();
    c.fromSource = t.checkBox_scale_directly_from_source->isChecked();
    return c;
}

// Shared by the watermark and the text, whose pages have the same set of position widgets. Both
// ways of placing are read, and topLeft records which one is checked.
Placement placementOf(const QGroupBox *topLeft, const QSpinBox *x, const QSpinBox *y, const Buttons9Widget *anchors,
                      const QSpinBox *offsetX, const QSpinBox *offsetY)
{
    Placement p;
    p.topLeft = topLeft->isChecked();
    p.percentX = x->value();
    p.percentY = y->value();
    // checkedId() is -1 when no button of the group is checked.
    p.anchor = anchors->buttonGroup->checkedId();
    p.offsetX = offsetX->value();
    p.offsetY = offsetY->value();
    return p;
}

} // namespace

// Keeps the order in which the table returns its checked names; the preview applies the transforms
// in that order.
QList<Transform> ConvertDlg::tableTransforms() const
{
    QList<Transform> list;
    // The table may not have been built yet, which counts as nothing checked.
    if (!transformTableWidget)
        return list;
    // A name's position in this list is cast straight to Transform, so the third name becomes
    // Transform(2). The list and the enum must therefore keep the same order.
    const QStringList &names = TransformTableWidget::transformNames();
    for (const QString &name : transformTableWidget->checkedTransforms())
        list.append(Transform(names.indexOf(name)));
    return list;
}

// Reads live widgets, so it must run on the GUI thread. The result is a plain value that later
// edits in the dialog do not change.
Options ConvertDlg::readOptions() const
{
    const Ui::TransformDlg &t = transformDialog->ui;
    Options o;
    o.transforms = tableTransforms();
    o.outputType = outputType();
    o.screenSize = screenSize();
    o.embedCaptions = checkBox_embed_tiption->isChecked();
    o.rotate = rotateOf(t);
    o.crop = cropOf(t);
    o.scale = scaleOf(t);

    Canvas &c = o.canvas;
    c.switchForPortrait = checkBox_resize_switch_wh->isChecked();
    if (radioButton_resize_wh->isChecked())
        c.mode = Canvas::SetSize;
    else if (radioButton_resize_addSpace->isChecked())
        c.mode = Canvas::AddSpace;
    c.width = lineEdit_resize_pixel_width->text().toInt();
    c.height = lineEdit_resize_pixel_height->text().toInt();
    // Entry 1 means percent here, whereas for the added space below it is entry 0 that means
    // pixels.
    c.inPercent = comboBox_resize_pixel_percent->currentIndex() == 1;
    c.anchor = widget_resizeCanvas_buttons9->buttonGroup->checkedId();
    const AddSpaceWidget *space = widget_resizeCanvas_addspace;
    c.top = space->spinBox[TblrWidget::Top]->value();
    c.left = space->spinBox[TblrWidget::Left]->value();
    c.right = space->spinBox[TblrWidget::Right]->value();
    c.bottom = space->spinBox[TblrWidget::Bottom]->value();
    c.spaceInPixels = space->comboBox_unit->currentIndex() == 0;
    c.fill = widget_resizeCanvas_bgColor->bgColor;
    // The opacity comes from its own spin box, apart from the fill colour, so the two have to be
    // carried together.
    c.fillAlpha = widget_resizeCanvas_bgColor->spinBox_alpha->value();

    Effects &e = o.effects;
    e.red = level(ssw_red);
    e.green = level(ssw_green);
    e.blue = level(ssw_blue);
    e.alpha = level(ssw_alpha);
    e.brightness = level(ssw_brightness);
    e.contrast = level(ssw_contrast);
    e.gamma = level(ssw_gamma);
    e.hue = level(ssw_hue);
    e.saturation = level(ssw_saturation);
    e.enhanceRgb = level(ssw_enhanceRgb);
    e.enhanceValue = level(ssw_enhanceVvalue);
    e.negative = t.checkBox_effects_negative->isChecked();
    e.sepia = t.checkBox_effects_sepia->isChecked();

    // The picture, like the text's font and colours below, comes from a member of the dialog and
    // not from a widget.
    o.watermark.image = image_watermark;
    o.watermark.place =
        placementOf(t.groupBox_watermark_topLeft, t.spinBox_watermark_topLeft_x, t.spinBox_watermark_topLeft_y,
                    widget_watermark_buttons9, t.spinBox_watermark_offset_x, t.spinBox_watermark_offset_y);

    o.text.text = t.textEdit_text->toPlainText();
    o.text.alignment = t.textEdit_text->alignment();
    o.text.smartSizeHint = t.checkBox_text_smartSizeHint->isChecked();
    o.text.place = placementOf(t.groupBox_text_topLeft, t.spinBox_text_topLeft_x, t.spinBox_text_topLeft_y,
                               widget_text_buttons9, t.spinBox_text_offset_x, t.spinBox_text_offset_y);
    o.text.font = text_font;
    o.text.color = text_font_color;
    o.text.background = text_bg_color;
    return o;
}

// While runOptions is set its values win, so edits in the dialog do not reach the code that asks
// here. Otherwise each call reads the widgets afresh.
Options ConvertDlg::options() const
{
    return runOptions ? *runOptions : readOptions();
}

// Follows the same rule as options(), but without reading the whole dialog when only the list is
// wanted.
QList<Transform> ConvertDlg::checkedTransforms() const
{
    return runOptions ? runOptions->transforms : tableTransforms();
}
