#pragma once

#include <QByteArray>
#include <QString>

// What a folder watcher compares to tell a real change of a folder from a notice about the
// program's own files. Entries named `skip`, or whose names start with `skipPrefix`, never count.
namespace platform {

// A snapshot of a folder, taken from its listing alone (names, kinds and file numbers) and the
// time it was taken: no entry is looked at one by one, so it costs no more than one listing.
QByteArray folderSnapshot(const QString &dir, const QByteArray &skip, const QByteArray &skipPrefix);

// Whether the folder changed since `snapshot` was taken: an entry came, went or was replaced, or a
// file (not a sub-folder) had its content or status changed since then. A file changed within the
// same tick of the file system's clock just before the snapshot counts as changed as well.
bool folderChangedSince(const QString &dir, const QByteArray &snapshot, const QByteArray &skip,
                        const QByteArray &skipPrefix);

// Returns once the coarse clock that stamps changes has passed the present moment (one or two of
// its ticks, a few milliseconds), so that a snapshot taken next counts nothing done before as changed.
void waitForTheFileClock();

} // namespace platform
