#pragma once

#include "store/jpginfo.h"

#include <QImage>
#include <QString>

class QGraphicsTextItem;

// Picture operations without state that batch convert, its preview and printing share.
class ImageComposer
{
public:
    // params: brightness, contrast, gamma. Every channel goes through one 256-entry table; an
    // image with a colour table has its table mapped instead of its pixels. Never fails.
    static void setBCG(QImage *image, const int params[3]);
    // The table setBCG applies, exposed so that its values can be checked.
    static void bcgTable(const int params[3], unsigned char table[256]);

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
