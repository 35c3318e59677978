#pragma once

#include "fileops/renamerules.h"

#include <QList>
#include <QString>

class Lji_manager;

// The disk side of a batch rename: the renames themselves and the information files after them.
namespace batchrename {

struct Failure
{
    QString from; // full path, which keeps its name
    QString to;   // full path it was to get
    QString reason;
};

// Refuses a new name that is not a name or that empties a base name the file had.
bool isAllowedRename(const QString &oldName, const QString &newName);

// Renames (old path, new name) pairs from the last to the first, never replacing an entry.
// Returns the pairs that were renamed, in their given order; the rest land in *failed.
renamerules::NamePairs renameBackwards(const renamerules::NamePairs &pairs, QList<Failure> *failed);

// Renames the entries of the renamed files in each folder's information file, one read and one
// write per folder however many files it holds.
void updateInfoFiles(Lji_manager *lji, const renamerules::NamePairs &renamed);

// The whole pass: plans each folder's renames beside its information file, renames backwards and
// updates the information files, so that no record is lost wherever the pass is stopped. A
// folder whose plan cannot be kept renames nothing.
renamerules::NamePairs renameWithRecords(Lji_manager *lji, const renamerules::NamePairs &pairs,
                                         QList<Failure> *failed);

} // namespace batchrename
