#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

// The main window's four data files: plain QDataStream streams (version 17, big-endian) of a
// count followed by that many entries, with no header. Reading goes entry by entry, so a count
// from the file never sizes an allocation; writing is atomic.
namespace DataFiles {

using PairList = QList<QPair<QString, QString>>;

enum class ReadResult {
    Missing, // no file, or it does not open: the list is left empty
    Read,    // every entry the count announced was read
    Damaged  // the file is cut short or malformed: the list is left empty, the file kept as ".bak"
};

ReadResult readPairList(const QString &path, PairList &list);
ReadResult readCategoryHash(const QString &path, QHash<int, QString> &hash);
ReadResult readIdList(const QString &path, QList<int> &list);

// Each returns false, leaving the old file whole, when the new content could not be stored.
bool writePairList(const QString &path, const PairList &list);
// Pairs go out in ascending id order; readers take them in any order.
bool writeCategoryHash(const QString &path, const QHash<int, QString> &hash);
bool writeIdList(const QString &path, const QList<int> &list);

// Name of the copy a damaged file is kept under before defaults replace it.
QString backupPath(const QString &path);

} // namespace DataFiles
