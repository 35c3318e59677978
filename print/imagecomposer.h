#pragma once

class QImage;

// Colour corrections applied to whole pictures by printing (and later by batch convert).
class ImageComposer
{
public:
    // params: brightness, contrast, gamma. Every channel goes through one 256-entry table; an
    // image with a colour table has its table mapped instead of its pixels. Never fails.
    static void setBCG(QImage *image, const int params[3]);

    // The table setBCG applies, exposed so that its values can be checked.
    static void bcgTable(const int params[3], unsigned char table[256]);
};
