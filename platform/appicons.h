#pragma once

#include <QIcon>

// Icons of the windows: the desktop theme's icon where a freedesktop name fits, else (or when
// the theme lacks it) one of our own SVG icons under ":/icons/".
namespace AppIcons {
QIcon themed(const char *freedesktopName, const char *ownSvg = nullptr);
QIcon own(const char *ownSvg);
} // namespace AppIcons
