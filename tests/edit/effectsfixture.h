/*
 * Gives tests of the image effects an engine without a window. Editor owns the images, mode and
 * flag that the engine reaches through pointers, and records progress reports in plain fields. The
 * free functions build input pictures and selection paths.
 */
#pragma once

#include "edit/imageeffects.h"

#include <QImage>
#include <QPainterPath>
#include <QRandomGenerator>

#include <memory>

// The edit window's picture state as the engine sees it: base and current image, mode and the
// new-edit flag, plus a record of the progress reports.
struct Editor
{
    // The engine is given the addresses of these members, and the progress callbacks capture this,
    // so an Editor must stay where it was built.
    QImage base;
    QImage current;
    int mode = ImageEffects::FullMode;
    bool newEdit = false;
    bool visible = false;
    int shown = 0;
    // Stays at -1 until a progress value is reported.
    int lastValue = -1;
    std::unique_ptr<ImageEffects> fx;

    // base is declared before current, so current starts as a copy of the already converted
    // picture.
    explicit Editor(const QImage &picture)
        : base(picture.convertToFormat(QImage::Format_ARGB32)), current(base)
    {
        EffectProgress progress;
        progress.show = [this] {
            visible = true;
            ++shown;
        };
        progress.hide = [this] { visible = false; };
        progress.setValue = [this](int v) { lastValue = v; };
        fx = std::make_unique<ImageEffects>(&base, &current, &mode, &newEdit, progress);
    }

    ImageEffects::Status apply(int type, const ImageEffects::Options &option,
                               const QPainterPath &selection = QPainterPath())
    {
        return fx->apply(type, selection, option);
    }
};

inline QImage filled(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The same seed gives the same pixels. With opaque set, the alpha byte is forced to 255 and the
// colour bits stay random.
inline QImage noise(int w, int h, quint32 seed, bool opaque = false)
{
    QImage image(w, h, QImage::Format_ARGB32);
    QRandomGenerator rng(seed);
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = rng.generate() | (opaque ? 0xff000000u : 0u);
    }
    return image;
}

inline QPainterPath rectPath(qreal x, qreal y, qreal w, qreal h)
{
    QPainterPath p;
    p.addRect(x, y, w, h);
    return p;
}
