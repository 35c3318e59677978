#pragma once

#include <QHash>
#include <QList>
#include <QObject>

class QDockWidget;
class QMainWindow;

// Gives the side docks their room back when the window grows again. A window made smaller
// squeezes its docks once the central widget is at its minimum, and the toolkit gives all the
// growth of a window made larger again to the central widget: the picture's dock would stay a
// strip. So the widths the docks were laid out at while the window kept its width (a dragged
// separator, a program's resizeDocks, a restored layout) are kept with that width of the window,
// and a growing window widens a dock narrower than its share of them, up to the width it had.
// A dock is never made narrower, so whatever set its width last, at any window size, wins.
class DockShares : public QObject
{
    Q_OBJECT

public:
    // `tabbed`: docks tabbed together; their tabs get room for their titles when first laid out
    // (a stored width is a minimum, and another language may need more).
    DockShares(QMainWindow *window, const QList<QDockWidget *> &docks, const QList<QDockWidget *> &tabbed);

    // The tabs of the tabbed docks side by side, each title whole, and the docks' frame.
    static int tabsWidth(const QMainWindow *window, const QList<QDockWidget *> &tabbed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QDockWidget *> laidOut() const;
    void record();
    void windowSettled();
    void giveRoomBack();
    void fitTabs();

    QMainWindow *window;
    QList<QDockWidget *> docks;
    QList<QDockWidget *> tabbed;
    // The docks' widths as last laid out by a choice, and the window's width then.
    QHash<QDockWidget *, int> widths;
    int recordedWidth = 0;
    // The window's width once its last resize was laid out.
    int settledWidth;
    bool windowResizing = false;
    bool dragging = false;
    bool tabsFitted = false;
};
