#pragma once

#include <QString>

// Qt's image-reader interface has no error text of its own: a handler's read() only says false.
// Our readers, and the checks in front of every decode, leave the reason here for the caller on
// the same thread, who shows it ("Cannot read this picture: ...").
namespace readfailure {

// Replaces the reason of the calling thread.
void set(const QString &reason);
// Returns the calling thread's reason and clears it; empty when none was left.
QString take();
// Clears the calling thread's reason; call before a read whose failure you want to explain.
void clear();

} // namespace readfailure
