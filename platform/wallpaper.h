#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The wallpaper styles the program offers, in menu order: "Centered", "Stretched",
// "Fit to Screen", "Cropped to Fill", "Tiled".
QStringList wallpaperStyles();

// Makes the picture the desktop background in one of wallpaperStyles(). Returns false with
// *error set when the style is unknown, the file is missing or no desktop backend answers.
bool setWallpaper(const QString &picturePath, const QString &style, QString *error = nullptr);

} // namespace platform
