#pragma once

#include <QDateTime>
#include <QString>

namespace platform {

// Renames a file or folder without ever replacing an existing target: when `to` exists, both stay
// untouched and false is returned. A change of letter case alone ("a.jpg" to "A.JPG") works on
// case-insensitive file systems too. *error says why a rename failed.
bool renameNoReplace(const QString &from, const QString &to, QString *error = nullptr);

// What renameNoReplace() falls back to where the file system has no exclusive rename: a hard link
// and unlink for files, else a rename just after checking that no target exists (not atomic).
// Exposed so that the fallback can be tested on any file system.
bool renameNoReplaceFallback(const QString &from, const QString &to, QString *error = nullptr);

// Errors that can pass (a busy file, a short resource): worth a retry after a wait. Everything
// else fails at once.
bool isTransientError(int err);

// Sets the modification time (and the access time when `accessed` is valid) of a file or folder
// from a local date and time (UTC or local times alike). The file is neither opened for
// writing nor truncated; its contents are not touched. Fails for a missing path or an invalid time.
bool setFileTimes(const QString &path, const QDateTime &modified, const QDateTime &accessed = QDateTime(),
                  QString *error = nullptr);

// Hides a file. On Linux a leading dot already hides it, so this only reports success for an
// existing file (a dangling symbolic link counts as existing) and false for a missing one.
bool hideFile(const QString &path);

// True when both paths lie on one file system (device number), so a rename can move between them.
// A path that does not exist yet is taken to lie where its nearest existing parent folder lies.
bool sameFileSystem(const QString &a, const QString &b);

// True when both paths name one existing file or folder (device and inode; symbolic links are
// followed, hard links are one file).
bool sameFile(const QString &a, const QString &b);

// True when `path` is `folder` or lies below it, compared on canonical paths (symbolic links
// resolved): "/a/b/c" is inside "/a/b", "/a/bc" is not. The missing tail of a path that does not
// exist yet is taken as written below its nearest existing parent.
bool isInsideFolder(const QString &path, const QString &folder);

// The same rule on the texts alone, for paths that need not exist (a renamed folder's history).
bool isInsidePathText(const QString &path, const QString &folder);

// The canonical form of `path` as isInsideFolder() compares it: symbolic links resolved in the
// part that exists, the rest appended cleaned. Empty for an empty path.
QString resolvedPath(const QString &path);

// Why the folder cannot be listed, in the system's words ("Permission denied"), or an empty
// string when its listing can be read to the end.
QString folderReadError(const QString &dir);

// What a listing shows of one entry, from a single stat() that follows symbolic links. The
// modification time stays in ms since the epoch: turning each one into a local QDateTime costs
// more than the stat itself on a folder of thousands.
struct FileStat
{
    bool exists = false;
    bool isDir = false;
    qint64 size = 0;
    qint64 mtimeMs = 0;
};
FileStat fileStat(const QString &path);

} // namespace platform
