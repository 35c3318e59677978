// The effects transform of batch convert: the effects page's values through ImageComposer.

#include "convert/convertdlg.h"

#include "convert/imagecomposer.h"
#include "platform/logging.h"

bool ConvertDlg::setEffects(QImage &image)
{
    qCDebug(lcConvert) << "setEffects()";
    const convertoptions::Options o = options();
    if (!o.has(Transform::Effects))
        return false;
    const convertoptions::Effects &e = o.effects;
    // The operations read 32-bit pixels only: grey, palette, 16-bit and premultiplied pictures
    // are brought there first, and PNG keeps an alpha channel for the offsets to work on.
    if (!image.isNull()) {
        const bool png = o.outputType == QLatin1String("png");
        if (png || image.hasAlphaChannel()) {
            if (image.format() != QImage::Format_ARGB32)
                image = image.convertToFormat(QImage::Format_ARGB32);
        } else if (image.format() != QImage::Format_RGB32) {
            image = image.convertToFormat(QImage::Format_RGB32);
        }
    }
    const int offsets[4] = {e.red, e.green, e.blue, e.alpha};
    const int bcg[3] = {e.brightness, e.contrast, e.gamma};
    const int hs[2] = {e.hue, e.saturation};
    const int color[1] = {e.enhanceRgb};
    const int value[1] = {e.enhanceValue};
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
    if (e.negative)
        ImageComposer::setNegative(&image);
    if (e.sepia)
        ImageComposer::setSepia(&image);
    return true;
}
