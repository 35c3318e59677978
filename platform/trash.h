#pragma once

#include <QString>

namespace platform {

// Moves a file or folder to the desktop's trash (freedesktop.org layout: the home trash
// "$XDG_DATA_HOME/Trash" for files on its file system, else the volume's "$topdir/.Trash/UID" or
// ".Trash-UID"). Never deletes for good and never copies: when no trash on the file's own file
// system can take it, returns false and leaves the file where it is; *error then says why.
// *trashedPath receives the entry's new place below the trash's "files" folder.
bool moveToTrash(const QString &path, QString *error = nullptr, QString *trashedPath = nullptr);

// Removes what moves into the home trash left that were killed before they ended (see
// leftovers::sweepTrash); the start calls it.
void sweepTrashLeftovers();

// Puts an entry that moveToTrash() placed at `trashedPath` back at `path` (which must be free) and
// removes its information file: for an operation that must undo its own step.
bool restoreFromTrash(const QString &trashedPath, const QString &path, QString *error = nullptr);

// The trash folder of the volume whose top folder is `topDir`: "topDir/.Trash/UID" when an
// administrator made "topDir/.Trash" (a real, sticky folder), else "topDir/.Trash-UID". Creates it
// when missing; refuses (empty result, *error set) one that is a symbolic link or not our own.
QString volumeTrashDir(const QString &topDir, QString *error = nullptr);

} // namespace platform
