#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The wallpaper styles the program offers, in menu order: "Centered", "Stretched",
// "Fit to Screen", "Cropped to Fill", "Tiled".
QStringList wallpaperStyles();

// Makes the picture the desktop background in one of wallpaperStyles(), through GNOME's settings
// (org.gnome.desktop.background "picture-uri", "picture-uri-dark" and "picture-options") set by
// the `gsettings` program. Returns false with *error set when the style is unknown, the file is
// missing or no desktop backend answers (no `gsettings`, no schema, settings not stored).
// `gsettingsProgram` replaces the program (name or path); when empty, the environment variable
// VEMLARIX_GSETTINGS may name it, else "gsettings" is looked up in PATH.
bool setWallpaper(const QString &picturePath, const QString &style, QString *error = nullptr,
                  const QString &gsettingsProgram = QString());

} // namespace platform
