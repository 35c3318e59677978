#include "app/dockshares.h"

#include <QDockWidget>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QResizeEvent>
#include <QStyle>
#include <QTabBar>
#include <QTimer>

DockShares::DockShares(QMainWindow *window_, const QList<QDockWidget *> &docks_,
                       const QList<QDockWidget *> &tabbed_)
    : QObject(window_), window(window_), docks(docks_), tabbed(tabbed_)
{
    window->installEventFilter(this);
    // The docks may have been laid out already; else their first layout fits the tabs.
    QTimer::singleShot(0, this, [this] {
        if (!tabsFitted)
            fitTabs();
    });
    for (QDockWidget *dock : qAsConst(docks))
        dock->installEventFilter(this);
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

void DockShares::fitTabs()
{
    const QList<QDockWidget *> shown = laidOut();
    for (QDockWidget *dock : tabbed) {
        // The raised tab stands for its group.
        if (!shown.contains(dock) || window->tabifiedDockWidgets(dock).isEmpty())
            continue;
        tabsFitted = true;
        const int need = tabsWidth(window, tabbed);
        if (dock->width() >= need)
            return;
        applying = true;
        window->resizeDocks({dock}, {need}, Qt::Horizontal);
        if (window->layout())
            window->layout()->activate();
        applying = false;
        return;
    }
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

void DockShares::record(int windowWidth)
{
    if (windowWidth <= 0)
        return;
    const QList<QDockWidget *> shown = laidOut();
    if (shown.isEmpty())
        return;
    for (QDockWidget *dock : shown) {
        const double share = double(dock->width()) / windowWidth;
        shares.insert(dock, share);
        // A tab that is raised later takes the place of this one.
        for (QDockWidget *tab : window->tabifiedDockWidgets(dock))
            shares.insert(tab, share);
    }
}

void DockShares::apply()
{
    resizing = false;
    settledWidth = window->width();
    if (fullScreen || shares.isEmpty())
        return;
    const QList<QDockWidget *> shown = laidOut();
    QList<QDockWidget *> sized;
    QList<int> widths;
    for (QDockWidget *dock : shown) {
        const auto share = shares.constFind(dock);
        if (share == shares.constEnd())
            continue;
        sized.append(dock);
        widths.append(qMax(1, qRound(share.value() * window->width())));
    }
    if (sized.isEmpty())
        return;
    applying = true;
    window->resizeDocks(sized, widths, Qt::Horizontal);
    if (window->layout())
        window->layout()->activate();
    applying = false;
}

bool DockShares::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Resize)
        return false;
    const bool full = window->isFullScreen();
    if (watched == window) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        // Full screen lays the window out its own way; the layout it restores is the user's.
        if (full || fullScreen) {
            if (!full)
                settledWidth = resize->size().width();
            fullScreen = full;
            return false;
        }
        // Still at the old width: the layout applies the new one after this filter.
        if (shares.isEmpty())
            record(resize->oldSize().width());
        if (resize->oldSize().width() != resize->size().width() && !shares.isEmpty()) {
            resizing = true;
            QTimer::singleShot(0, this, &DockShares::apply);
        }
        return false;
    }
    if (applying || fullScreen || full)
        return false;
    if (settledWidth < 0)
        settledWidth = window->width();
    if (!tabsFitted)
        fitTabs();
    // The docks changed while the window kept its width: a dragged separator, a restored layout.
    // A change that comes with a new width of the window is the resize's, which apply() follows.
    if (!resizing && window->width() == settledWidth)
        record(window->width());
    return false;
}
