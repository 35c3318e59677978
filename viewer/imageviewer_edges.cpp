// Full-screen border zones that bring back the hidden panels or page, and the cursor that hides
// while the mouse rests. The state is one for all viewers.

#include "viewer/cursorpause.h"
#include "viewer/cursorstack.h"
#include "viewer/edgezones.h"
#include "viewer/imageviewer.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>

// Mouse moves in full screen are sorted into zones along the screen border, and on_edge_event
// makes one visit to the border act once: a panel is shown, or a page is turned and an arrow
// cursor pushed. Coming back to the neutral middle undoes this and restarts the idle timer. That
// timer pushes a blank cursor, and mouseCursorHidden records the push so that it is popped once,
// on the next move or when the timer is stopped.
QTimer *ImageViewer::mouseMovementTimer = nullptr;
bool ImageViewer::mouseCursorHidden = false;
QPoint ImageViewer::last_cursor_pos;
bool ImageViewer::on_edge_event = false;
bool ImageViewer::arrow_prev_shown = false;
bool ImageViewer::arrow_next_shown = false;

namespace {

// The hot spot is the middle of the picture, so a 28 by 28 image points with its pixel (14, 14).
QCursor arrowCursor(const char *path)
{
    const QPixmap pixmap{QString::fromLatin1(path)};
    return QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2);
}

} // namespace

void ImageViewer::set_panel_pointers(QWidget *menuBar, QWidget *toolBar, QWidget *thumbPanel,
                                     QWidget *treeDock)
{
    menuBar_ptr = menuBar;
    toolBar_ptr = toolBar;
    thumbPanel_ptr = thumbPanel;
    treeDock_ptr = treeDock;
}

void ImageViewer::reset_edge_arrows()
{
    cursorstack::pop(cursorstack::EdgeArrow);
    arrow_prev_shown = false;
    arrow_next_shown = false;
}

void ImageViewer::check_screen_edges(QMouseEvent *event)
{
    const QPoint global = mapToGlobal(event->localPos().toPoint());
    const edgezones::Zone zone = edgezones::zoneAt(global, screen_size);
    if (zone == edgezones::Neutral) {
        // With no zone visited there is nothing to undo, so plain moves across the middle leave
        // the panels alone.
        if (!on_edge_event)
            return;
        reset_edge_arrows();
        // The panel zones stop the timer while their panel is open, so leaving them has to start
        // it again.
        if (fullScreen_mode)
            start_mouseMovementTimer(true);
        if (thumbPanel_ptr)
            thumbPanel_ptr->hide();
        if (treeDock_ptr) {
            treeDock_ptr->hide();
            // Lifts the minimum set on entering the FolderTree zone, which would otherwise still
            // bind the dock when it is shown elsewhere.
            treeDock_ptr->setMinimumWidth(0);
        }
        if (menuBar_ptr)
            menuBar_ptr->hide();
        if (toolBar_ptr)
            toolBar_ptr->hide();
        on_edge_event = false;
        return;
    }
    // Sliding straight from one zone into another does nothing; the pointer has to cross the
    // neutral area first.
    if (on_edge_event)
        return;
    on_edge_event = true;
    switch (zone) {
    case edgezones::Thumbnails:
        stop_mouseMovementTimer_ifFullScreen();
        if (thumbPanel_ptr) {
            thumbPanel_ptr->show();
            if (auto *grid = thumbPanel_ptr->findChild<QAbstractItemView *>(QStringLiteral("iconView")))
                grid->scrollTo(grid->currentIndex(), QAbstractItemView::PositionAtCenter);
        }
        break;
    case edgezones::PreviousArrow:
        cursorstack::push(cursorstack::EdgeArrow, arrowCursor(":/icons/arrow_prev28.png"));
        emit show_previous_signal();
        // mousePressEvent reads this flag, so a click while the arrow is up turns one page more.
        arrow_prev_shown = true;
        break;
    case edgezones::NextArrow:
        cursorstack::push(cursorstack::EdgeArrow, arrowCursor(":/icons/arrow_next28.png"));
        emit show_next_signal();
        arrow_next_shown = true;
        break;
    case edgezones::FolderTree:
        stop_mouseMovementTimer_ifFullScreen();
        if (treeDock_ptr) {
            // A fifth of the screen, for example 384 on a screen 1920 wide.
            treeDock_ptr->setMinimumWidth(screen_size.width() / 5);
            treeDock_ptr->show();
        }
        break;
    case edgezones::Menu:
        stop_mouseMovementTimer_ifFullScreen();
        if (menuBar_ptr)
            menuBar_ptr->show();
        if (toolBar_ptr)
            toolBar_ptr->show();
        break;
    case edgezones::Neutral:
        break;
    }
}

void ImageViewer::start_mouseMovementTimer(bool start)
{
    if (start) {
        setMouseTracking(true);
        last_cursor_pos = QCursor::pos();
        // While CursorPause holds the cursor, the request is left with it and the timer is not
        // started here.
        if (CursorPause::held())
            CursorPause::ask_timer(true);
        else if (mouseMovementTimer)
            mouseMovementTimer->start(2000);
        return;
    }
    CursorPause::ask_timer(false);
    if (mouseMovementTimer)
        mouseMovementTimer->stop();
    if (mouseCursorHidden) {
        cursorstack::pop(cursorstack::Hidden);
        mouseCursorHidden = false;
    }
}

void ImageViewer::start_mouseMovementTimer_ifFullScreen()
{
    if (fullScreen_mode)
        start_mouseMovementTimer(true);
}

void ImageViewer::stop_mouseMovementTimer_ifFullScreen()
{
    if (fullScreen_mode)
        start_mouseMovementTimer(false);
}

void ImageViewer::update_mouseMovement()
{
    if (mouseCursorHidden) {
        cursorstack::pop(cursorstack::Hidden);
        mouseCursorHidden = false;
        if (mouseMovementTimer && !CursorPause::held())
            mouseMovementTimer->start(2000);
    }
    last_cursor_pos = QCursor::pos();
}

// The pointer must still be where the last start or recorded move left it, so a move this code did
// not see keeps the cursor visible.
void ImageViewer::mouseMovementTimer_timeout()
{
    // The timer is shared, and one a closed full-screen window left running may still fire.
    if (fullScreen_mode && !CursorPause::held() && QCursor::pos() == last_cursor_pos && !mouseCursorHidden) {
        cursorstack::push(cursorstack::Hidden, QCursor(Qt::BlankCursor));
        mouseCursorHidden = true;
    }
}
