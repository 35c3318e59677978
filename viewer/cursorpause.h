#pragma once

// Keeps the mouse cursor over a full-screen viewer while a modal box or dialog is open: the
// viewers' cursor-hiding timer stops and a hidden cursor comes back when the first pause begins,
// and the timer runs again when the last one ends, whichever way its scope is left. Nested
// pauses (a question asked from a dialog) count as one. Every place that opens a modal window
// holds one for as long as the window is open:
//     const CursorPause pause;
class CursorPause
{
public:
    CursorPause();
    ~CursorPause();
    CursorPause(const CursorPause &) = delete;
    CursorPause &operator=(const CursorPause &) = delete;

    // For the viewers: while a pause is held the timer neither runs nor hides the cursor, and a
    // start or stop asked for meanwhile is what happens when the last pause ends.
    static bool held();
    static void ask_timer(bool running);

private:
    static int depth;
    static bool timer_wanted;
};
