#pragma once

#include <QByteArray>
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

// Texts of a PNG file longer than this many bytes are cut to it for reading (a few kilobytes of
// compressed text may inflate to megabytes, which Qt's reader inflates whole on every read).
constexpr int kTextBytes = 4096;
// The bytes of the PNG file at `path` with every text chunk whose text is longer than `textBytes`
// replaced by one holding its first `textBytes` bytes, uncompressed; null when the file is no PNG
// or holds no such text (read the file itself then). The pixels and every other chunk travel
// unchanged.
QByteArray withTextsCut(const QString &path, int textBytes = kTextBytes);

// As read(), kept in the pixmap cache while the file keeps its size and modification time, as
// QPixmap(fileName) keeps it.
QPixmap cachedPixmap(const QString &fileName);

} // namespace pngread
