#pragma once

#include "store/jpginfo.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// The renames planned in one folder, kept beside its information file until the file holds their
// new names. Written before the first rename, so that a kill or a failed write between a rename
// and the information file's update loses no record: the next read of the folder finds which
// renames were carried out (by device and inode) and gives their records the new names.
namespace renamejournal {

struct Planned
{
    QString from; // name in the folder before the rename
    QString to;   // name after it
    quint64 device = 0;
    quint64 inode = 0;
};

// The journal's path for the information file at `infoPath`.
QString pathFor(const QString &infoPath);

// Keeps the plan (renames in the order they will be carried out) for the information file whose
// content is `infoBytes` now. False, with the system's reason, when it cannot be kept.
bool write(const QString &infoPath, const QByteArray &infoBytes, const QList<Planned> &plan,
           QString *reason = nullptr);

// Whether a plan is kept for the information file, whatever it holds.
bool exists(const QString &infoPath);

// Gives the records of the renames carried out their new names, when a plan was kept for the
// content `infoBytes` (a plan made for other content was already carried into the file). Reads
// only. True when a record was renamed.
bool replay(const QString &infoPath, const QByteArray &infoBytes, QList<JpgInfo> *records);

// Forgets the plan: the information file holds it now, or nothing was renamed.
void remove(const QString &infoPath);

// Marks a moment between two changes on disk of a planned rename (the plan kept, each entry
// renamed, the information file written) or of a paste (each item moved, each folder's
// information file written): where a kill would leave the disk as it stands.
void stepTaken();
// Runs at each such moment when set, so that a test can keep what a kill there would leave.
extern std::function<void()> onStep;

} // namespace renamejournal
