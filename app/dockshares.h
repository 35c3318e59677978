#pragma once

#include <QHash>
#include <QList>
#include <QObject>

class QDockWidget;
class QMainWindow;

// Keeps the side docks' shares of the window's width through resizes. A window made smaller
// squeezes its docks (the central widget keeps its minimum), and a window made larger again would
// give all the room to the central widget: each resize instead lays the docks out again at the
// shares the user left them at, so the picture's dock gets its room back. The shares change only
// when the docks change while the window keeps its width (a dragged separator, a restored
// layout), never by a resize of the window, nor in full screen.
class DockShares : public QObject
{
    Q_OBJECT

public:
    // `tabbed`: docks tabbed together, whose tabs show their titles whole when they are first
    // laid out: a stored width is a minimum, and the titles of another language may need more.
    DockShares(QMainWindow *window, const QList<QDockWidget *> &docks, const QList<QDockWidget *> &tabbed);

    // The tabs of the tabbed docks side by side, each title whole, and the docks' frame.
    static int tabsWidth(const QMainWindow *window, const QList<QDockWidget *> &tabbed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QDockWidget *> laidOut() const;
    void record(int windowWidth);
    void apply();
    void fitTabs();

    QMainWindow *window;
    QList<QDockWidget *> docks;
    QList<QDockWidget *> tabbed;
    bool tabsFitted = false;
    QHash<QDockWidget *, double> shares;
    bool resizing = false;
    bool applying = false;
    bool fullScreen = false;
    int settledWidth = -1; // the window's width the docks were last laid out for
};
