#pragma once

// Gives the allocator's free pages back to the system where the program has just let go of much
// memory: a thumbnail run's file buffers, the pictures paged past. A global allocator threshold
// would instead put every buffer of a megabyte and more on fresh pages faulted in one by one.
namespace freememory {

// At once, on the calling thread.
void now();

// Once the program has been idle for a moment: every call from any thread restarts the wait,
// which runs on the application's thread. Does nothing without an application.
void soon();

// How long soon() waits after the last call.
constexpr int IdleMs = 1000;

} // namespace freememory
