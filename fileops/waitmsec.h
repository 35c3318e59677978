#pragma once

#include <QtGlobal>

// Waits msec milliseconds while the event loop keeps delivering timers, input and queued slots.
// It sleeps in a local event loop instead of spinning, and returns at once for 0 or less.
void wait_msec(qint64 msec);
