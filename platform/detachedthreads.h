#pragma once

#include <functional>

// Threads that nobody joins, for work whose result may stop being wanted while it runs (a decode
// of a picture the user has left). The work must hold everything it touches itself. Idle threads
// are reused for a while, so that per-thread state (such as the raw reader's helper) is kept.
namespace detachedthreads {

void run(std::function<void()> work);

// Work started with run() and not yet ended, plus the threads left running for good.
int unfinished();

// A thread of someone else's left running at the end of the program, never to be joined.
void leaveRunning();
// A thread left with leaveRunning() that has ended after all and been joined.
void leftRunningEnded();

// Ends the process at once with `code`, after flushing the standard streams, without static
// destructors: for when unfinished work could still be using what they take down.
[[noreturn]] void exitNow(int code);

} // namespace detachedthreads
