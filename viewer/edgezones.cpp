/*
 * Maps a point to a border zone by testing bands in order, the first match winning.
 */
#include "viewer/edgezones.h"

namespace edgezones {

Zone zoneAt(const QPoint &p, const QSize &screen)
{
    const int x = p.x(), y = p.y(), W = screen.width(), H = screen.height();
    if ((x <= 4 || x >= W - 5) && y <= 149)
        return Thumbnails;
    // At mid-height, x from 2 to 4 matches no test and stays Neutral.
    if (x <= 1 && y > 149 && y < H - 5)
        return PreviousArrow;
    if (x >= W - 5 && y > 149)
        return NextArrow;
    if ((x <= 4 && y > 149 && y >= H - 5) || (x >= 5 && x <= 99 && (y <= 4 || y >= H - 5)))
        return FolderTree;
    if (x >= 100 && x < W - 5 && y <= 4)
        return Menu;
    return Neutral;
}

} // namespace edgezones
