/*
 * Counts nested pauses in a static depth, so that only the outermost one stops the timer and only
 * the last to end starts it again.
 */
#include "viewer/cursorpause.h"

#include "viewer/cursorstack.h"
#include "viewer/imageviewer.h"

#include <QCursor>
#include <QTimer>

int CursorPause::depth = 0;
bool CursorPause::timer_wanted = false;

CursorPause::CursorPause()
{
    if (depth++ > 0)
        return;
    QTimer *timer = ImageViewer::mouseMovementTimer;
    // ask_timer() may overwrite this while the pause is held; the last destructor acts on the
    // latest value.
    timer_wanted = timer && timer->isActive();
    if (timer)
        timer->stop();
    if (ImageViewer::mouseCursorHidden) {
        cursorstack::pop(cursorstack::Hidden);
        ImageViewer::mouseCursorHidden = false;
    }
}

CursorPause::~CursorPause()
{
    if (--depth > 0)
        return;
    QTimer *timer = ImageViewer::mouseMovementTimer;
    if (timer_wanted && timer) {
        timer->start(2000);
        ImageViewer::last_cursor_pos = QCursor::pos();
    }
    timer_wanted = false;
}

bool CursorPause::held()
{
    return depth > 0;
}

void CursorPause::ask_timer(bool running)
{
    timer_wanted = running;
}
