/*
 * Converts the category table between memory and a data stream. The part readers and writers use
 * the stream's version as the caller set it; encodeCtg and decodeCtg set it themselves and chain
 * the parts, hash first and order second. Failure travels in the stream's status, so a bad hash
 * part keeps the order part from being read at all.
 */
#include "store/categories_stream.h"

#include <QDataStream>

#include <algorithm>

namespace CategoryStream {

bool readHash(QDataStream &in, QHash<int, QString> &hash)
{
    hash.clear();
    quint32 n = 0;
    in >> n;
    for (quint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
        // A count of 5 over data for 2 entries stops here at i = 2: the status becomes
        // ReadPastEnd, so the result is false while the 2 entries stay in the hash.
        if (in.atEnd()) {
            in.setStatus(QDataStream::ReadPastEnd);
            break;
        }
        qint32 id = 0;
        QString name;
        in >> id >> name;
        if (in.status() == QDataStream::Ok)
            hash.insert(id, name);
    }
    return in.status() == QDataStream::Ok;
}

bool readOrder(QDataStream &in, QList<int> &order)
{
    order.clear();
    quint32 n = 0;
    in >> n;
    for (quint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
        if (in.atEnd()) {
            in.setStatus(QDataStream::ReadPastEnd);
            break;
        }
        qint32 id = 0;
        in >> id;
        if (in.status() == QDataStream::Ok)
            order.append(id);
    }
    return in.status() == QDataStream::Ok;
}

void writeHash(QDataStream &out, const QHash<int, QString> &hash)
{
    // QHash gives its keys in no fixed order; sorting them makes equal tables produce equal bytes.
    QList<int> ids = hash.keys();
    std::sort(ids.begin(), ids.end());
    out << quint32(ids.size());
    for (int id : qAsConst(ids))
        out << qint32(id) << hash.value(id);
}

void writeOrder(QDataStream &out, const QList<int> &order)
{
    out << quint32(order.size());
    for (int id : order)
        out << qint32(id);
}

QByteArray encodeCtg(const QHash<int, QString> &hash, const QList<int> &order)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(StreamVersion);
    writeHash(out, hash);
    writeOrder(out, order);
    return bytes;
}

bool decodeCtg(QIODevice &device, QHash<int, QString> &hash, QList<int> &order)
{
    QDataStream in(&device);
    in.setVersion(StreamVersion);
    QHash<int, QString> readHashPart;
    QList<int> readOrderPart;
    // The order of these tests matters: readOrder goes on where readHash stopped, and atEnd()
    // detects trailing data only after both parts are read.
    if (!readHash(in, readHashPart) || !readOrder(in, readOrderPart) || !in.atEnd())
        return false;
    auto inRange = [](int id) { return id >= MinId && id <= MaxId; };
    const QList<int> keys = readHashPart.keys();
    if (!std::all_of(keys.begin(), keys.end(), inRange) ||
        !std::all_of(readOrderPart.begin(), readOrderPart.end(), inRange))
        return false;
    hash = readHashPart;
    order = readOrderPart;
    return true;
}

} // namespace CategoryStream
