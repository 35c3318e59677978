#pragma once

#include <QDateTime>
#include <QString>

namespace platform {

// Renames a file or folder without ever replacing an existing target.
bool renameNoReplace(const QString &from, const QString &to, QString *error = nullptr);

// Sets the modification time (and the access time when `accessed` is valid) of a file or folder
// from a local date and time. The file's contents are not touched.
bool setFileTimes(const QString &path, const QDateTime &modified, const QDateTime &accessed = QDateTime(),
                  QString *error = nullptr);

// Hides a file. On Linux a leading dot already hides it, so this only reports success for an
// existing file.
bool hideFile(const QString &path);

// True when both paths lie on one file system (so a rename can move between them).
bool sameFileSystem(const QString &a, const QString &b);

// True when both paths name one existing file or folder (device and inode).
bool sameFile(const QString &a, const QString &b);

// True when `path` is `folder` or lies below it, compared on canonical paths.
bool isInsideFolder(const QString &path, const QString &folder);

} // namespace platform
