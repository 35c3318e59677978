#pragma once

#include <QImage>
#include <QString>

class QScreen;

namespace platform {

// The whole of `screen` as a picture, through the toolkit's grab of window id 0. Returns false
// with *error set when there is no screen or the platform gives no picture (Wayland compositors,
// for one, do not let programs read the screen this way and answer with an empty picture).
bool grabScreen(QScreen *screen, QImage *image, QString *error = nullptr);

} // namespace platform
