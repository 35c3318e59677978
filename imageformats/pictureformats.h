#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// The kinds of picture the program lists in a folder, by file-name suffix.
namespace pictureformats {

// Every suffix the program knows, lower case, in the order of the folder name filter: the
// toolkit's formats, PSD/PSB, and the camera-raw suffixes LibRaw opens.
const QStringList &knownSuffixes();

// The folder name filter ("*.jpg", ...): the known suffixes for which one of `installed` (the
// readers' format keys, as QImageReader::supportedImageFormats() gives them) reads, so that no
// file is listed that no reader can open.
QStringList nameFilters(const QList<QByteArray> &installed);
// The same for the readers installed now.
QStringList nameFilters();

// Makes the objects of the readers linked into the program (PSD, camera raw) on this thread. Qt
// makes a static plugin's object on its first use without a lock: two workers meeting their first
// PSD at once could make two, or one find none. Called on the main thread when the application
// object is made (static_plugins.cpp), before any window or worker; later calls change nothing.
void createReaders();

} // namespace pictureformats
