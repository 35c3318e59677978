#include "app/dockshares.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStyle>
#include <QTabBar>
#include <QTimer>

DockShares::DockShares(QMainWindow *window_, const QList<QDockWidget *> &docks_,
                       const QList<QDockWidget *> &tabbed_)
    : QObject(window_), window(window_), docks(docks_), tabbed(tabbed_), settledWidth(window_->width())
{
    window->installEventFilter(this);
    for (QDockWidget *dock : qAsConst(docks))
        dock->installEventFilter(this);
    // The docks may be laid out already, and a layout that changes nothing sends no resize.
    QTimer::singleShot(0, this, [this] {
        if (!tabsFitted)
            fitTabs();
        if (widths.isEmpty())
            record();
    });
}

int DockShares::tabsWidth(const QMainWindow *window, const QList<QDockWidget *> &tabbed)
{
    // As the window's own tab bar lays them out.
    QTabBar tabs;
    tabs.setElideMode(Qt::ElideRight);
    for (const QDockWidget *dock : tabbed)
        tabs.addTab(dock->windowTitle());
    return tabs.sizeHint().width() +
           2 * window->style()->pixelMetric(QStyle::PM_DockWidgetFrameWidth, nullptr, window);
}

QList<QDockWidget *> DockShares::laidOut() const
{
    QList<QDockWidget *> out;
    for (QDockWidget *dock : docks) {
        const Qt::DockWidgetArea area = window->dockWidgetArea(dock);
        // A tab behind the raised one of its group is kept visible, off the window.
        if (dock->isVisible() && !dock->isFloating() && dock->geometry().intersects(window->rect()) &&
            (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea))
            out.append(dock);
    }
    return out;
}

void DockShares::fitTabs()
{
    const QList<QDockWidget *> shown = laidOut();
    for (QDockWidget *dock : qAsConst(tabbed)) {
        // The raised tab stands for its group.
        if (!shown.contains(dock) || window->tabifiedDockWidgets(dock).isEmpty())
            continue;
        tabsFitted = true;
        const int need = tabsWidth(window, tabbed);
        if (dock->width() < need)
            window->resizeDocks({dock}, {need}, Qt::Horizontal);
        return;
    }
}

void DockShares::record()
{
    // Without the central widget (full screen, the grid hidden) the docks share out its room too.
    const QWidget *central = window->centralWidget();
    const QList<QDockWidget *> shown = laidOut();
    if (shown.isEmpty() || window->width() <= 0 || !central || !central->isVisible())
        return;
    widths.clear();
    recordedWidth = window->width();
    for (QDockWidget *dock : shown) {
        widths.insert(dock, dock->width());
        // A tab raised later takes this one's place.
        for (QDockWidget *tab : window->tabifiedDockWidgets(dock))
            widths.insert(tab, dock->width());
    }
}

void DockShares::windowSettled()
{
    windowResizing = false;
    const bool grown = window->width() > settledWidth;
    settledWidth = window->width();
    if (grown)
        giveRoomBack();
}

void DockShares::giveRoomBack()
{
    if (window->isFullScreen() || recordedWidth <= 0)
        return;
    const int now = window->width();
    QList<QDockWidget *> sized;
    QList<int> targets;
    for (QDockWidget *dock : laidOut()) {
        const auto kept = widths.constFind(dock);
        if (kept == widths.constEnd())
            continue;
        // The share it had; past the width it was chosen at, the new room is the central widget's.
        const int target =
            now >= recordedWidth ? kept.value() : qRound(double(kept.value()) * now / recordedWidth);
        if (dock->width() + 1 < target) {
            sized.append(dock);
            targets.append(target);
        }
    }
    if (!sized.isEmpty())
        window->resizeDocks(sized, targets, Qt::Horizontal);
}

bool DockShares::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window) {
        switch (event->type()) {
        case QEvent::Resize:
            // The layout follows this event at once; what it does to the docks is the resize's.
            if (!windowResizing) {
                windowResizing = true;
                QTimer::singleShot(0, this, &DockShares::windowSettled);
            }
            break;
        case QEvent::MouseButtonPress:
            // On the window itself, not on a child: its dock separators.
            dragging = !window->childAt(static_cast<QMouseEvent *>(event)->pos());
            break;
        case QEvent::MouseButtonRelease:
            if (dragging && !window->isFullScreen())
                record();
            dragging = false;
            break;
        default:
            break;
        }
        return false;
    }
    if (event->type() != QEvent::Resize || window->isFullScreen())
        return false;
    if (!tabsFitted)
        fitTabs();
    // Laid out anew while the window keeps its width: a choice, unless the window is narrower
    // than when the last one was made (then it is the squeeze of a smaller window, laid out once
    // more) and no separator is being dragged. A window's new width may show before its resize
    // event, and a new height alone resizes the docks too.
    const auto *resize = static_cast<QResizeEvent *>(event);
    if (resize->oldSize().width() == resize->size().width() || windowResizing ||
        window->width() != settledWidth)
        return false;
    if (dragging || window->width() >= recordedWidth)
        record();
    return false;
}
