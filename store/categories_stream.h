#pragma once

#include <QHash>
#include <QList>
#include <QString>

class QDataStream;
class QIODevice;

// The two stream parts of the category table, as the data files and the ".ctg" files hold them
// (data stream version 17): the hash part, a count and that many (qint32 id, text name) pairs,
// then the order part, a count and that many qint32 ids. Reading goes entry by entry until the
// count or the data ends, so a count from a file never sizes an allocation.
namespace CategoryStream {

constexpr int StreamVersion = 17; // QDataStream::Qt_5_6
constexpr int MinId = 1;
constexpr int MaxId = 9999;

// Each returns true only when every announced entry was read without a stream error; the
// result holds what was read either way. A repeated id keeps the name read last.
bool readHash(QDataStream &in, QHash<int, QString> &hash);
bool readOrder(QDataStream &in, QList<int> &order);

// The hash goes out in ascending id order; readers take the pairs in any order.
void writeHash(QDataStream &out, const QHash<int, QString> &hash);
void writeOrder(QDataStream &out, const QList<int> &order);

// A whole ".ctg" file: the hash part, then the order part.
QByteArray encodeCtg(const QHash<int, QString> &hash, const QList<int> &order);

// Parses a whole ".ctg" file into the two results, which are left untouched unless both parts
// parsed completely, nothing follows them and every id lies in 1..9999.
bool decodeCtg(QIODevice &device, QHash<int, QString> &hash, QList<int> &order);

} // namespace CategoryStream
