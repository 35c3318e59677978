#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// The arithmetic of contact sheets and picture strips, apart from the dialog: lengths and pixels,
// the cells of a page, the texts under pictures and on pages, sheet names and the pixel budget.
namespace contactsheet {

constexpr int MaxPixels = 999999;

// Unit combo index (0 cm, 1 mm, 2 inch) to the unit's length of an inch, held in single precision;
// an index outside the list counts as cm.
float unitFactor(int unitIndex);

// A pixel count as a length in the unit at `dpi`: 2 decimals, 1 for mm, a point as separator.
QString pixelsToLength(int pixels, int unitIndex, int dpi);

// A length typed in the unit at `dpi` as pixels, truncated, within 0..MaxPixels. What is no
// number (or not finite) gives 0; the value is bounded before it becomes an int.
int lengthToPixels(const QString &text, int unitIndex, int dpi);

// The size in points the font is drawn at, also for fonts sized in pixels.
int pointSize(const QFont &font);

// A length in points as pixels of a sheet at `dpi`: a point is 1/72 inch on paper.
int pointsToPixels(double points, int dpi);

// Height of the text band under each picture on a sheet at `dpi`: two point sizes (two pixel
// sizes for a font sized in pixels), none without a text.
int textBand(const QString &fileText, const QFont &font, int dpi);

// A new sheet of `size` that states `dpi`, so that text in points is drawn at that resolution
// and the writers state it.
QImage newSheet(const QSize &size, int dpi);

struct Margins
{
    int top = 0;
    int left = 0;
    int right = 0;
    int bottom = 0;
};

struct PageGeometry
{
    QSize page;
    Margins margins;
    int rows = 1;
    int columns = 1;
    int spacing = 0;
    int textH = 0;
    int contentW = 0;
    int cellW = 0;
    int cellH = 0;
    int perPage = 1;
    int rx = 0; // corner radii of the cell frames
    int ry = 0;

    // Top-left corner of cell i (cells fill a page row by row).
    QPoint cellOrigin(int i) const;
    // The frame around the picture area of cell i: the cell without its text band.
    QRect frame(int i) const;
    // The box a cell's picture is fitted into; empty when the cell leaves no room.
    QSize pictureBox() const;
    // Where a picture of `size` fitted into cell i goes: centred in the picture area.
    QPoint picturePos(int i, const QSize &size) const;
    // The rectangle the file text of cell i is centred in.
    QRect textRect(int i) const;
};

PageGeometry pageGeometry(const QSize &page, int rows, int columns, int spacing, const Margins &margins,
                          int textH);

// The size a picture of `size` takes fitted into `box` keeping its aspect (enlarged or reduced),
// as QImage::scaled gives it; empty when either is empty.
QSize fitted(const QSize &size, const QSize &box);
// Width of a picture of `size` scaled to `height`, and the height at `width`, as
// QImage::scaledToHeight and scaledToWidth give them; 0 when the size is empty.
int widthAtHeight(const QSize &size, int height);
int heightAtWidth(const QSize &size, int width);

// Whether an image of `size` can be made: not empty and within the program's pixel budget.
bool holdable(const QSize &size);

// The file text of a picture with its placeholders replaced. `pictureSize` is the cell picture's
// size after its turn (invalid for an empty picture); `kbUnit` writes "$S" with " KB".
QString fileText(QString text, const QString &path, const QSize &pictureSize, bool kbUnit);
// A page's header or footer with its placeholders replaced.
QString pageText(QString text, const QString &sheetName, const QString &groupFolder, int page, int pages);

// The name a group's sheets are written under: its first picture's folder when the groups follow
// the folders, else the current folder's name; a fixed name where that is a root without a name.
QString sheetName(const QStringList &group, bool separate, const QString &currentFolder);

} // namespace contactsheet
