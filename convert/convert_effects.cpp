// The effects transform of batch convert: the effects page's values through ImageComposer.

#include "convert/convertdlg.h"

#include "convert/imagecomposer.h"
#include "convert/transformdlg.h"
#include "edit/sliderspinwidget.h"
#include "platform/logging.h"

#include <QDoubleSpinBox>

namespace {

int level(const SliderSpinWidget *w)
{
    return int(w->spinBox->value()); // cut toward zero
}

} // namespace

bool ConvertDlg::setEffects(QImage &image)
{
    qCDebug(lcConvert) << "setEffects()";
    if (!checkedTransforms().contains(QStringLiteral("checkBox_effects")))
        return false;
    // The operations read 32-bit pixels only: grey, palette, 16-bit and premultiplied pictures
    // are brought there first, and PNG keeps an alpha channel for the offsets to work on.
    if (!image.isNull()) {
        const bool png = outputType() == QLatin1String("png");
        if (png || image.hasAlphaChannel()) {
            if (image.format() != QImage::Format_ARGB32)
                image = image.convertToFormat(QImage::Format_ARGB32);
        } else if (image.format() != QImage::Format_RGB32) {
            image = image.convertToFormat(QImage::Format_RGB32);
        }
    }
    const Ui::TransformDlg &t = transformDialog->ui;
    const int offsets[4] = {level(ssw_red), level(ssw_green), level(ssw_blue), level(ssw_alpha)};
    const int bcg[3] = {level(ssw_brightness), level(ssw_contrast), level(ssw_gamma)};
    const int hs[2] = {level(ssw_hue), level(ssw_saturation)};
    const int color[1] = {level(ssw_enhanceRgb)};
    const int value[1] = {level(ssw_enhanceVvalue)};
    if (offsets[0] || offsets[1] || offsets[2] || offsets[3])
        ImageComposer::addChannels(&image, offsets);
    if (bcg[0] || bcg[1] || bcg[2])
        ImageComposer::setBCG(&image, bcg);
    if (hs[0] || hs[1])
        ImageComposer::setHueSaturation(&image, hs);
    if (color[0])
        ImageComposer::improveColor(&image, color);
    if (value[0])
        ImageComposer::improveBrightness(&image, value);
    if (t.checkBox_effects_negative->isChecked())
        ImageComposer::setNegative(&image);
    if (t.checkBox_effects_sepia->isChecked())
        ImageComposer::setSepia(&image);
    return true;
}
