// The effects transform of batch convert: the effects page's values through ImageComposer.

#include "convert/convertdlg.h"

#include "convert/imagecomposer.h"
#include "convert/transformdlg.h"
#include "platform/logging.h"
#include "widgets/sliderspinwidget.h"

#include <QDoubleSpinBox>

namespace {

int level(const ControlValues &values, const SliderSpinWidget *w)
{
    return int(values.value(w->spinBox)); // cut toward zero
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
        const bool png = (values.isFrozen() ? values.outputType : outputType()) == QLatin1String("png");
        if (png || image.hasAlphaChannel()) {
            if (image.format() != QImage::Format_ARGB32)
                image = image.convertToFormat(QImage::Format_ARGB32);
        } else if (image.format() != QImage::Format_RGB32) {
            image = image.convertToFormat(QImage::Format_RGB32);
        }
    }
    const Ui::TransformDlg &t = transformDialog->ui;
    const int offsets[4] = {level(values, ssw_red), level(values, ssw_green), level(values, ssw_blue),
                            level(values, ssw_alpha)};
    const int bcg[3] = {level(values, ssw_brightness), level(values, ssw_contrast), level(values, ssw_gamma)};
    const int hs[2] = {level(values, ssw_hue), level(values, ssw_saturation)};
    const int color[1] = {level(values, ssw_enhanceRgb)};
    const int value[1] = {level(values, ssw_enhanceVvalue)};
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
    if (values.checked(t.checkBox_effects_negative))
        ImageComposer::setNegative(&image);
    if (values.checked(t.checkBox_effects_sepia))
        ImageComposer::setSepia(&image);
    return true;
}
