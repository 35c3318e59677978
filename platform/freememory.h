#pragma once

// Gives the allocator's free pages back to the system where the program has just let go of much
// memory: a thumbnail run's file buffers, the pictures paged past. A global allocator threshold
// would instead put every buffer of a megabyte and more on fresh pages faulted in one by one.
namespace freememory {

// First thing in main, before any thread exists: every thread allocates from the one heap, whose
// free pages now() can all give back. The allocator keeps a heap of its own for each further
// thread, and the free end of those it keeps resident: the pictures a decode thread read and the
// window let go of stayed the process's. A count of heaps the user gave the allocator stands.
void setUp();

// At once, on the calling thread.
void now();

// Once the program has been idle for a moment: every call from any thread restarts the wait,
// which runs on the application's thread. Does nothing without an application.
void soon();

// How long soon() waits after the last call.
constexpr int IdleMs = 1000;

} // namespace freememory
