#pragma once

#include <QString>

// What the program leaves behind when it is killed, and the sweep of it. Only our own leftovers
// are ever removed: each is known by its name pattern, and the ones another run of the program
// might still be using also by their age or their owner's process.
namespace leftovers {

// A private temporary folder for this run, made on first use for `purpose` ("saveas-preview") and
// removed on every way out of the program, the quick exit included. Empty when it cannot be made.
QString sessionFolder(const QString &purpose);

// Removes the session folders now (the quick exit calls it; a normal end removes them anyway).
void removeSessionFolders();

// The template for one of our private temporary folders in the shared temporary folder: its name
// carries our process id, so that the sweep knows a dead run's folder from a live one's.
QString privateTemplate();

// Removes the private temporary folders (made by privateTemplate()) of runs that are no longer
// alive, in `root` (the shared temporary folder by default). Returns how many went.
int sweepTemporaryFolders(const QString &root = QString());

// Hidden part files and incoming folders of a copy that was killed (".<name>.vemlarix-part-…",
// ".<name>.vemlarix-new-…") in `dir`, older than `minAgeSecs`: removed. Returns how many went.
int sweepFolder(const QString &dir, qint64 minAgeSecs = 3600);

// Thumbnail temporaries ("<md5>.png.<8 hex>.tmp") older than `minAgeSecs` in the thumbnail folder.
int sweepThumbnails(const QString &thumbFolder, qint64 minAgeSecs = 3600);

// A move into the trash (`trash` its folder) whose information file `infoPath` was just made:
// marked until endTrashMove(), so that a kill before the entry itself moves leaves an information
// file that sweepTrash() knows as ours. Returns the mark, empty when none could be made.
QString beginTrashMove(const QString &trash, const QString &infoPath);
void endTrashMove(const QString &mark);

// Removes the information files that moves of dead runs made and never completed: the entry they
// describe never reached the trash's "files" folder. Returns how many went.
int sweepTrash(const QString &trash);

} // namespace leftovers
