#pragma once

#include <QList>

class QWidget;

// Windows that fit the screen they open on, whatever its size and scale.
namespace fitscreen {

// From now on, each time `window` is shown it is kept within the free area of its screen: no
// larger than that area and moved inside it. When its layout asks for more room than the area
// has, its contents go into a scroll area first; the widgets in `inSight` (by default the
// window's button boxes, or the row that holds each of them) stay outside it, below, always in
// sight.
void keepOnScreen(QWidget *window, const QList<QWidget *> &inSight = {});

// Puts the frame of `window` centred over the frame of `over`, moved inside the free area of the
// screen as far as it fits.
void centreOn(QWidget *window, const QWidget *over);

} // namespace fitscreen
