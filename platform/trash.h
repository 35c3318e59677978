#pragma once

#include <QString>

namespace platform {

// Moves a file or folder to the desktop's trash (freedesktop.org layout: the home trash, or the
// volume's ".Trash-UID"). Never deletes for good: when no trash can take it, returns false and
// leaves the file where it is; *error then says why.
bool moveToTrash(const QString &path, QString *error = nullptr);

} // namespace platform
