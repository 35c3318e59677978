#pragma once

// Gives the allocator's free pages back to the system where the program has just let go of much
// memory: a thumbnail run's file buffers, the pictures paged past. A global allocator threshold
// would instead put every buffer of a megabyte and more on fresh pages faulted in one by one.
namespace freememory {

// First thing in main, before any thread exists: the threads share two heaps, however many
// there are. The allocator keeps the free end of every heap but the first resident, out of now()'s
// reach, so the pictures each decode thread read and the window let go of stayed the process's.
// A single heap would give back more, but the window's thread would wait for it behind the
// thumbnail threads' turns. A count of heaps the user gave the allocator stands.
void setUp();

// At once, on the calling thread.
void now();

// Once the program has been idle for a moment: every call from any thread restarts the wait,
// which runs on the application's thread. Does nothing without an application.
void soon();

// How long soon() waits after the last call.
constexpr int IdleMs = 1000;

} // namespace freememory
