#pragma once

#include <QString>

#include <functional>

// Names that a paste gives to items that cannot keep their own.
namespace pastenames {

// Folder: name + "_n". File: base + "_n." + complete suffix (no dot when there is no suffix).
QString numberedDirName(const QString &name, int n);
QString numberedFileName(const QString &name, int n);
// A copy in its own folder: a trailing "_digits" of the base gives way to "_n", so photo_1.jpg
// becomes photo_2.jpg rather than photo_1_1.jpg.
QString ownFolderFileName(const QString &name, int n);

// The first name make(1), make(2), ... that is not taken.
QString firstFree(const std::function<QString(int)> &make, const std::function<bool(const QString &)> &taken);

// A typed name with the characters that no file name may hold turned into "_".
QString cleanTypedName(const QString &typed);
// False for "", "." and ".." and for anything that could leave the folder.
bool isAcceptableName(const QString &name);

} // namespace pastenames
