#pragma once

#include "store/jpginfo.h"

#include <QImage>
#include <QString>

class QGraphicsTextItem;

// Picture operations without state that batch convert, its preview and printing share.
class ImageComposer
{
public:
    // The pixel operations work in place on RGB32 and ARGB32 pictures and leave any other format
    // as it is; setBCG also maps the colour table of a palette picture. Rows are split across
    // cores, each row on its own, so the result never depends on the number of threads.

    // params: brightness, contrast, gamma, each -100 to 100. Every channel (alpha too, where the
    // picture has one) goes through one 256-entry table; a palette picture has its table mapped,
    // its alpha made opaque.
    static void setBCG(QImage *image, const int params[3]);
    // The table setBCG applies, exposed so that its values can be checked.
    static void bcgTable(const int params[3], unsigned char table[256]);
    // params: hue in degrees, saturation -100 to 100: a turn about the grey axis, then a move
    // toward or away from the luminance. Alpha becomes opaque.
    static void setHueSaturation(QImage *image, const int params[2]);
    // Stretches each of red, green and blue so that params[0] percent of the pixels fall off
    // either end. Alpha becomes opaque. A level of 0 or less does nothing.
    static void improveColor(QImage *image, const int params[1]);
    // The same stretch on the HSV value alone; a picture whose ends meet stays as it is.
    static void improveBrightness(QImage *image, const int params[1]);
    static void setSepia(QImage *image);
    // Inverts red, green and blue; alpha becomes opaque.
    static void setNegative(QImage *image);
    // Adds offsets[i] to red, green, blue and alpha, clamped to 0 to 255.
    static void addChannels(QImage *image, const int offsets[4]);

    // Moves the captions from the stored picture's frame (width x height as stored) into the frame of
    // the picture turned and mirrored as the record says, scaled by ratio; the result describes that
    // picture as a plain one (rotation 0, not mirrored).
    static JpgInfo transform_tiptions(JpgInfo info, int width, int height, float ratio);
    // Paints the record's captions into the image, each centred on its position; mode -2 keeps the
    // stored point sizes, ratio scales the text. Needs the GUI thread (text items).
    static bool embed_tiptions(QImage *image, const JpgInfo &info, int mode, float ratio);
    static QImage render_textItem(QGraphicsTextItem *item, float factor);
    // Sends one file to the trash; false (the file stays) when it is missing or the trash refuses it.
    static bool moveToTrash(const QString &path);
};
