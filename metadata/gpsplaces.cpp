/*
 * Stores the list of GPS places in a file and reads it back, and splits a position text into its
 * two parts. Writer and reader must use the same stream version and field order: the count, then
 * name and position of each place.
 */
#include "metadata/gpsplaces.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>

bool write_gpd_file(const QString &path, const GpsPlaceList &places, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_5_6);
    out << quint32(places.size());
    for (const GpsPlace &place : places)
        out << place.first << place.second;
    // Without commit() the save file is discarded and the old file stays in place.
    if (out.status() != QDataStream::Ok || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool read_gpd_file(const QString &path, GpsPlaceList *places, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_5_6);
    quint32 count = 0;
    in >> count;
    GpsPlaceList result;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok && !in.atEnd(); ++i) {
        GpsPlace place;
        in >> place.first >> place.second;
        // A place cut off in the middle is dropped; the complete ones before it are kept.
        if (in.status() != QDataStream::Ok)
            break;
        result.append(place);
    }
    *places = result;
    return true;
}

QStringList split_position(const QString &position)
{
    const int comma = position.indexOf(QLatin1Char(','));
    if (comma < 0)
        return {position, QString()};
    // The result has two items in either case: "1.5,2.5" gives "1.5" and "2.5", "1,2,3" gives "1"
    // and "2,3", and a text without a comma gets an empty second part.
    return {position.left(comma), position.mid(comma + 1)};
}
