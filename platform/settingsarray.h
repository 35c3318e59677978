#pragma once

#include <QString>

#include <functional>

class QSettings;

namespace settingsarray {

// Reads the settings array `array` entry by entry, with `settings` at each entry while `entry`
// runs. The size stored with the array is only an upper bound, since a damaged file may claim
// billions: the first entry without `key` ends the list, and no more than `cap` entries are read.
// Returns the number of entries read.
int read(QSettings &settings, const QString &array, const QString &key, int cap,
         const std::function<void()> &entry);

} // namespace settingsarray
