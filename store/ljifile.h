#pragma once

#include "store/jpginfo.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QDataStream;

// The per-folder information file: a count, the records, then the last-selected name, streamed
// at data stream version 17 with no header.
namespace ljifile {

constexpr int StreamVersion = 17; // QDataStream::Qt_5_6

// Reads the records and the name from a stream; damaged or short data gives what it holds.
// A missing name reads as the empty (not null) text.
void read(QDataStream &in, QList<JpgInfo> *list, QString *lastName);

// Reads a file opened read-only. A missing or unreadable file gives an empty list and the empty
// name, and false; nothing is ever created.
bool readFile(const QString &path, QList<JpgInfo> *list, QString *lastName);

// The exact bytes of a file holding `list` and `lastName`.
QByteArray serialize(const QList<JpgInfo> &list, const QString &lastName);

// Replaces the file atomically; on failure the old file stays whole and false is returned.
bool writeFile(const QString &path, const QList<JpgInfo> &list, const QString &lastName);

} // namespace ljifile
