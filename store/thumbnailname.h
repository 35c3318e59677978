#pragma once

#include <QString>

// Thumbnail files are named by the lower-case hex MD5 of the UTF-8 text "<folder>/<name>",
// followed by ".png", inside the thumbnail folder.
QString thumbnailFileName(const QString &folder, const QString &name);
QString thumbnailFilePath(const QString &thumbnailFolder, const QString &folder, const QString &name);
