#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// A GPS place: its name, and "latitude,longitude" in decimal degrees as typed or read.
using GpsPlace = QPair<QString, QString>;
using GpsPlaceList = QList<GpsPlace>;

// Writes the places as a ".gpd" file (data stream version 17, big-endian: a 32-bit count, then
// name and position strings), replacing the file atomically. On false, *error says why.
bool write_gpd_file(const QString &path, const GpsPlaceList &places, QString *error = nullptr);

// Reads a ".gpd" file. The stored count is not trusted: places are read one by one until the count
// or the data ends, so a damaged file gives the places before the damage. False only when the
// file cannot be opened; *error then holds the file system's text.
bool read_gpd_file(const QString &path, GpsPlaceList *places, QString *error = nullptr);

// The latitude and longitude texts of a position; everything after the first comma is the
// longitude, so no part of an odd position text is lost from view.
QStringList split_position(const QString &position);
