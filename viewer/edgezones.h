#pragma once

#include <QPoint>
#include <QSize>

// The full-screen border zones of the viewers, in global screen coordinates.
namespace edgezones {

enum Zone { Neutral, Thumbnails, PreviousArrow, NextArrow, FolderTree, Menu };

// The zone of a point on a screen of the given size, tested in the zones' order.
Zone zoneAt(const QPoint &p, const QSize &screen);

} // namespace edgezones
