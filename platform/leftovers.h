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

// The start of the hidden names a copy gives its part files ("part"), incoming folders ("new") and
// the old targets it keeps until the new one stands ("old"): ".vemlarix-part-<our process id>-",
// followed by a random tail and put after ".<name>".
QString partMark(const char *kind);

// Hidden part files and incoming folders of a copy that was killed (".<name>.vemlarix-part-…",
// ".<name>.vemlarix-new-…") in `dir`: those of a run that has ended go at once, the others (and
// those of older runs, named without a process id) once older than `minAgeSecs`; never our own.
// Returns how many went.
int sweepFolder(const QString &dir, qint64 minAgeSecs = 3600);

// Thumbnail temporaries ("<md5>.png.<8 hex>.tmp") older than `minAgeSecs` in the thumbnail folder.
int sweepThumbnails(const QString &thumbFolder, qint64 minAgeSecs = 3600);

// A move into the trash (`trash` its folder), marked from before its information file is made
// until endTrashMove(), so that a kill at any moment leaves an information file that
// sweepTrash() knows as ours. Returns the mark, empty when none could be made.
QString beginTrashMove(const QString &trash);
// Notes in the mark the information file the move makes next, and once it is made (`made`) the
// file's identity.
void noteTrashInfo(const QString &mark, const QString &infoPath, bool made);
void endTrashMove(const QString &mark);

// Removes the information files that moves of dead runs made and never completed: the entry they
// describe never reached the trash's "files" folder. Returns how many went.
int sweepTrash(const QString &trash);

} // namespace leftovers
