#pragma once

#include "store/jpginfo.h"

#include <QList>
#include <QString>
#include <QStringList>

// Order and lookup of folder lists: sub-folder entries first, then files, each block in name order.
namespace folderlist {

// Name order: case-insensitive, with a case-sensitive tie-break so that names differing only in
// letter case ("IMG.JPG", "img.jpg") keep one fixed order and each can be found.
int compareNames(const QString &a, const QString &b);
inline bool nameLess(const QString &a, const QString &b)
{
    return compareNames(a, b) < 0;
}

void sortNames(QStringList &names);

// Index of the first entry that is not a sub-folder: the end of the leading folder block.
int folderBlockEnd(const QList<JpgInfo> &list);

// Binary search for `name` (exact, case-sensitive) among list[lo..hi]. Returns the index, or -1
// with *insertAt (when given) set to where an entry of that name keeps the block in order.
int search(const QList<JpgInfo> &list, const QString &name, int lo, int hi, int *insertAt = nullptr);

// Sorts the folder block and the file block each by name order, folders staying first; folder
// records found among the files join the folder block.
void sortList(QList<JpgInfo> &list);

// Searches the file block first, then the folder block; -1 when absent.
int findFileThenFolder(const QList<JpgInfo> &list, const QString &name);
// Searches the folder block first, then the file block; -1 when absent.
int findFolderThenFile(const QList<JpgInfo> &list, const QString &name);

// Renames entries in the order the renames were carried out, each found by its exact name, and
// sorts the list again. A record already under a new name describes no file (a rename never
// replaces one) and gives way. True when an entry was renamed.
bool renameEntries(QList<JpgInfo> &list, const QStringList &from, const QStringList &to);

} // namespace folderlist
