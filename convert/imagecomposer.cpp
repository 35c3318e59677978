#include "convert/imagecomposer.h"

#include "platform/logging.h"
#include "saveas/captions.h"
#include "platform/trash.h"

#include <QFileInfo>
#include <QVector>

#include <cmath>

// The captions are the save options' own code; batch convert and its preview call them by these names.
JpgInfo ImageComposer::transform_tiptions(JpgInfo info, int width, int height, float ratio)
{
    return captions::transform_tiptions(std::move(info), width, height, ratio);
}

QImage ImageComposer::render_textItem(QGraphicsTextItem *item, float factor)
{
    return captions::render_textItem(item, factor);
}

bool ImageComposer::embed_tiptions(QImage *image, const JpgInfo &info, int mode, float ratio)
{
    return captions::embed_tiptions(image, info, mode, ratio);
}

bool ImageComposer::moveToTrash(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return false;
    QString error;
    if (platform::moveToTrash(info.absoluteFilePath(), &error))
        return true;
    qCDebug(lcConvert) << "ImageComposer::moveToTrash:" << path << error;
    return false;
}

void ImageComposer::bcgTable(const int params[3], unsigned char table[256])
{
    const int b = params[0];
    const int c = params[1];
    const int g = params[2];
    const int e = g > 0 ? 10 * g + 100 : g + 100;
    for (int i = 0; i < 256; ++i) {
        const int v = qBound(0, i + b, 255);
        const int w = v + (v - 128) * c / 100; // C++ division drops the fraction toward zero
        int out;
        if (w < 0)
            out = 0;
        else if (w >= 255)
            out = 255;
        else if (e == 100)
            out = w; // exponent 1: kept exact rather than through pow's rounding
        else if (e <= 0)
            out = 0; // an exponent of 100 / 0: every value below full goes to black
        else
            out = qBound(0, int(255.0 * std::pow(w / 255.0, 100.0 / e)), 255);
        table[i] = static_cast<unsigned char>(out);
    }
}

void ImageComposer::setBCG(QImage *image, const int params[3])
{
    if (!image || image->isNull())
        return;
    unsigned char t[256];
    bcgTable(params, t);

    if (image->colorCount() > 0) {
        QVector<QRgb> colors = image->colorTable();
        for (QRgb &rgb : colors)
            rgb = qRgba(t[qRed(rgb)], t[qGreen(rgb)], t[qBlue(rgb)], t[qAlpha(rgb)]);
        image->setColorTable(colors);
        return;
    }

    const bool alpha = image->hasAlphaChannel();
    // Premultiplied or narrow formats are mapped as plain 32-bit values.
    const QImage::Format work = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (image->format() != work)
        *image = image->convertToFormat(work);

    const int w = image->width();
    for (int y = 0, h = image->height(); y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image->scanLine(y));
        if (alpha) {
            for (int x = 0; x < w; ++x) {
                const QRgb p = line[x];
                line[x] = qRgba(t[qRed(p)], t[qGreen(p)], t[qBlue(p)], t[qAlpha(p)]);
            }
        } else {
            for (int x = 0; x < w; ++x) {
                const QRgb p = line[x];
                line[x] = qRgb(t[qRed(p)], t[qGreen(p)], t[qBlue(p)]);
            }
        }
    }
}
