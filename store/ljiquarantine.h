#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Copies of damaged information files, kept before a save replaces them.
namespace ljiquarantine {

// The copy's file name: hidden (the backup dialog lists plain visible files only), made from the
// folder path and the time, e.g. ".damaged_home_ann_my__trip_20240105-101530-123.lji".
QString copyName(const QString &folder, const QDateTime &when);

// Writes `bytes`, the damaged file of `folder`, as a new file in `backupFolder` (created when
// missing) and returns its path; the empty text when nothing could be kept. Never overwrites.
QString keepCopy(const QString &backupFolder, const QString &folder, const QByteArray &bytes,
                 const QDateTime &when = QDateTime::currentDateTime());

} // namespace ljiquarantine
