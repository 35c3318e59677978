/*
 * Reads and writes small lists and hashes as QDataStream files. Every read goes through readWhole,
 * which opens the file, runs the body it is given and settles the result; the public readers fill
 * a local container and hand it over only when that result is Read. Every write goes through
 * platform::saveFile, either as ready bytes from encode or through a stream on the device it
 * passes in.
 */
#include "app/datafiles.h"

#include "platform/logging.h"
#include "platform/savefile.h"
#include <QDataStream>
#include <QFile>
#include "store/categories_stream.h"

#include <functional>

namespace {

// Shared by readers and writers: the stream version decides how values are laid out, so changing
// it can make stored files unreadable.
constexpr QDataStream::Version StreamVersion = QDataStream::Qt_5_6;

// Opens the file and lets readBody read it; readBody returns false when the data was short or
// malformed, and the damaged file is then kept beside it.
DataFiles::ReadResult readWhole(const QString &path, const std::function<bool(QDataStream &)> &readBody)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return DataFiles::ReadResult::Missing;
    QDataStream in(&file);
    in.setVersion(StreamVersion);
    if (readBody(in) && in.status() == QDataStream::Ok)
        return DataFiles::ReadResult::Read;

    // Keep what the user had; the defaults that follow reach the file only at the next save.
    file.close();
    // Opened afresh to start from the first byte again; the failed read had already moved on, and
    // readAll would give only the rest. A copy that fails is logged and the result stays Damaged.
    if (file.open(QIODevice::ReadOnly)) {
        if (!platform::saveFile(DataFiles::backupPath(path), file.readAll()))
            qCDebug(lcApp) << "DataFiles: could not keep the damaged file" << path;
    }
    qCDebug(lcApp) << "DataFiles: damaged" << path;
    return DataFiles::ReadResult::Damaged;
}

// Reads the count and calls readEntry until the count or the data ends.
// readEntry returns false when the stream failed inside the entry.
DataFiles::ReadResult readCounted(const QString &path, const std::function<bool(QDataStream &)> &readEntry)
{
    return readWhole(path, [&readEntry](QDataStream &in) {
        quint32 n = 0;
        in >> n;
        // Tested before the loop, so a file too short for its count reads no entry. With a count
        // of 3 and two entries stored, the third read fails and the result is false; a count of 0
        // gives true and an empty list.
        bool ok = in.status() == QDataStream::Ok;
        for (quint32 i = 0; ok && i < n; ++i)
            ok = readEntry(in) && in.status() == QDataStream::Ok;
        return ok;
    });
}

// The caller must make writeEntries write exactly n entries: the count goes out first and is not
// compared with what follows.
QByteArray encode(quint32 n, const std::function<void(QDataStream &)> &writeEntries)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(StreamVersion);
    out << n;
    writeEntries(out);
    return bytes;
}

} // namespace

namespace DataFiles {

QString backupPath(const QString &path)
{
    return path + QStringLiteral(".bak");
}

ReadResult readPairList(const QString &path, PairList &list)
{
    PairList read;
    const ReadResult r = readCounted(path, [&read](QDataStream &in) {
        QPair<QString, QString> pair;
        in >> pair.first >> pair.second;
        read.append(pair);
        return in.status() == QDataStream::Ok;
    });
    // The caller's list is replaced whatever the result, so old entries never mix with a partial
    // read.
    list = r == ReadResult::Read ? read : PairList();
    return r;
}

ReadResult readCategoryHash(const QString &path, QHash<int, QString> &hash)
{
    QHash<int, QString> read;
    const ReadResult r = readWhole(path, [&read](QDataStream &in) { return CategoryStream::readHash(in, read); });
    hash = r == ReadResult::Read ? read : QHash<int, QString>();
    return r;
}

ReadResult readIdList(const QString &path, QList<int> &list)
{
    QList<int> read;
    const ReadResult r = readWhole(path, [&read](QDataStream &in) { return CategoryStream::readOrder(in, read); });
    list = r == ReadResult::Read ? read : QList<int>();
    return r;
}

bool writePairList(const QString &path, const PairList &list)
{
    return platform::saveFile(path, encode(quint32(list.size()), [&list](QDataStream &out) {
                         for (const auto &pair : list)
                             out << pair.first << pair.second;
                     }));
}

bool writeCategoryHash(const QString &path, const QHash<int, QString> &hash)
{
    // No count is written here: all the content comes from CategoryStream. The stream's status
    // tells saveFile whether the writing worked.
    return platform::saveFile(path, [&hash](QIODevice &device) {
        QDataStream out(&device);
        out.setVersion(StreamVersion);
        CategoryStream::writeHash(out, hash);
        return out.status() == QDataStream::Ok;
    });
}

bool writeIdList(const QString &path, const QList<int> &list)
{
    return platform::saveFile(path, [&list](QIODevice &device) {
        QDataStream out(&device);
        out.setVersion(StreamVersion);
        CategoryStream::writeOrder(out, list);
        return out.status() == QDataStream::Ok;
    });
}

} // namespace DataFiles
