#pragma once

#include <QCursor>

// The viewers' pushes on the application's override-cursor stack. Each push is taken back by
// exactly one pop of the same kind; a pop of a kind the viewers did not push does nothing, so a
// release or a move never takes away a cursor that the main window or a dialog set.
namespace cursorstack {

enum Kind { Wait = 1, Magnifier, Hidden, EdgeArrow };

void push(Kind kind, const QCursor &cursor);
// Removes the latest push of this kind, wherever it is among the viewers' pushes.
bool pop(Kind kind);
bool holds(Kind kind);
int depth();

} // namespace cursorstack
