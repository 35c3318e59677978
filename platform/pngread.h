#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

class QImageReader;

// Files that are PNGs by their making (our thumbnails and icons, the theme's icons) are read by Qt's
// own PNG reader alone. Otherwise Qt asks every image plugin in turn whether it takes the file and
// re-reads the description of each plugin linked into the program for every question: for a small
// PNG, many times the cost of its decode.
namespace pngread {

// Makes `reader`, set to a file or device, use Qt's PNG reader and no plugin.
void useBuiltInReader(QImageReader &reader);

// The picture of a PNG file; a file that holds another format after all is read by its content.
QImage read(const QString &fileName);

// As read(), kept in the pixmap cache while the file keeps its size and modification time, as
// QPixmap(fileName) keeps it.
QPixmap cachedPixmap(const QString &fileName);

} // namespace pngread
