#pragma once

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

class QPaintDevice;
class QPainter;
class QPrinter;

// Composing one printed page: where the picture goes and how large, the header and footer
// texts, and the painting itself. Everything is in device pixels of the printer; the painter
// handed in has its origin at the printable area's top-left corner. Preview, printer, PDF and
// plain images all go through paint().
namespace printpage {

enum SizeMode { OriginalSize = 0, FitPage = 1, CustomSize = 2 };

struct Geometry
{
    int dpi = 600;
    QRect printable; // offset (px, py) from the paper's corner and size (W, H)
    QSize paper;     // (PW, PH)
};

// The page as the printer lays it out now (paper, orientation, margins).
Geometry geometryOf(QPrinter *printer);

struct Layout
{
    SizeMode mode = FitPage;
    QSize customBox; // device pixels, see customBox()
    bool rotateFit = true;
    bool keepAspect = true;
    int anchor = 4; // 0..8 row by row; anything else counts as top left
};

struct Text
{
    QString text; // placeholders already replaced
    QFont font;
    QColor color;
    int align = 2; // 0 left, 2 right, anything else centre
};

// The room the header (top) and the footer (bottom) take of the printable area, in device
// pixels; the picture is placed in what is left between them.
struct Bands
{
    int header = 0;
    int footer = 0;
};

struct Placement
{
    bool turn = false; // a further 90° clockwise to suit the page or the box
    QSize dsize;       // the picture's size after that turn
    QSize placed;      // S
    QPointF topLeft;   // of the placed picture, in device pixels from the printable area
};

// A length typed in the dialog's unit, in device pixels: value ÷ unit_per_mm × dpi ÷ 25.4,
// truncated. Text that is no number, negative or not finite gives 0; huge values are held
// within what a page can need before the conversion to int.
int lengthToPixels(const QString &text, double unit_per_mm, int dpi);

bool isLandscape(const QSize &size);
// The size `d` takes in the box (bw, bh), as the aspect switch says; may grow or shrink.
QSize scaleInto(const QSize &d, const QSize &box, bool keepAspect);
// The bands of the texts that are not empty, set on `device` at twice their fonts' size.
Bands bandsOf(const Text &header, const Text &footer, QPaintDevice *device);
// The part of the printable area the picture is placed in, from its top-left corner.
QRect pictureArea(const Geometry &page, const Bands &bands);
// `picture`: the prepared picture's size before any rotate-to-fit turn. The page it is placed on
// is the printable area without the bands.
Placement place(const QSize &picture, const Geometry &page, const Layout &layout, const Bands &bands = {});

// Header and footer placeholders. `index`: the file's position among the file rows of its level
// from 1 (0 for none); `count`: the number of those rows (-1 for none).
QString replacePlaceholders(QString text, const QString &path, int index, int count, const QSize &dsize,
                            const QDateTime &now);

// Paints guides (preview only), the picture and the two texts. `picture` is what is drawn (the
// prepared picture or a reduced copy of it); `prepared` is the prepared picture's size, from
// which the placement is computed. The texts go at the top and bottom of the printable area,
// where a printer prints, and the picture keeps out of their bands.
void paint(QPainter &painter, const Geometry &page, const Layout &layout, const QImage &picture,
           const QSize &prepared, const Text &header, const Text &footer, bool preview);

} // namespace printpage
