#pragma once

#include <QDateTime>
#include <QString>

// Upkeep of the thumbnail folder at exit. Only files named like thumbnails (32 lower-case hex
// digits and ".png") are ever looked at, so a folder the user shares with their own pictures
// loses nothing of theirs.
namespace thumbnailcache {

bool isThumbnailName(const QString &fileName);

// Removes thumbnails whose last use (the earlier of last read and last modified) is 4 days or more
// before `now`; when the rest still take more than `capacityMiB`, removes the least recently used
// of them until the rest fit.
// Returns the number of files removed.
int trim(const QString &thumbFolder, qint64 capacityMiB, const QDateTime &now = QDateTime::currentDateTime());

} // namespace thumbnailcache
