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

enum class FileState {
    Missing,    // nothing by that name: a new file may be created
    Read,       // a regular file, read whole
    Damaged,    // read, but cut short or inconsistent: the records are what it holds
    Untouchable // a link, a special file, or a file that cannot be read: never read nor replaced
};

// Reads the records and the name from a stream; damaged or short data gives what it holds.
// A missing name reads as the empty (not null) text. Returns false when the data was damaged.
bool read(QDataStream &in, QList<JpgInfo> *list, QString *lastName);

// Reads a file opened read-only. Anything but a readable regular file gives an empty list and
// the empty name, and false; nothing is ever created.
bool readFile(const QString &path, QList<JpgInfo> *list, QString *lastName);

// As readFile, telling why; `bytes`, when given, receives the file's content as read.
FileState readFileState(const QString &path, QList<JpgInfo> *list, QString *lastName,
                        QByteArray *bytes = nullptr);

// Reads the file's content as it stands, under the same rules as readFileState, without decoding
// it: Missing, Read (the content is in `bytes`) or Untouchable.
FileState readBytes(const QString &path, QByteArray *bytes);

// Decodes a file's content as read: Read when it is whole (or empty), else Damaged.
FileState decode(const QByteArray &bytes, QList<JpgInfo> *list, QString *lastName);

// The exact bytes of a file holding `list` and `lastName`.
QByteArray serialize(const QList<JpgInfo> &list, const QString &lastName);

// Replaces the file atomically; on failure the old file stays whole and false is returned.
// A path that is a link or not a regular file is never written through.
bool writeFile(const QString &path, const QList<JpgInfo> &list, const QString &lastName);
bool writeBytes(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace ljifile
