#pragma once

#include <QIcon>

// Icons of the windows: the desktop theme's icon where a freedesktop name fits, and behind it
// always one of our own pictures under ":/icons/", which shows when the theme lacks the name
// (Debian's Adwaita has no "transform-crop", a bare session has no theme at all). An own name
// without a suffix is an SVG file; a name with one ("copy.png") is taken as it stands.
namespace AppIcons {
QIcon themed(const char *freedesktopName, const char *own);
// The same for an icon drawn on a tool bar: the theme's file for the bar's size is read ahead.
QIcon toolBarThemed(const char *freedesktopName, const char *own);
QIcon own(const char *ownName);
} // namespace AppIcons
