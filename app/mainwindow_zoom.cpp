// The main window's zoom commands: the zoom mode chosen for all viewers with its scroll-bar
// policy, the fit commands, zoom steps and the tool bar's zoom-percent list.

#include "app/mainwindow.h"

#include "prefs/preferencedlg.h"
#include "viewer/imageviewer.h"
#include "viewer/viewermanager.h"

#include <QActionGroup>
#include <QComboBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>

#include <functional>
#include <memory>

namespace {

// Percentages in rising order. The ends, 2 and 10000, are also the limits
// comboBox_zoomTo_currentTextChanged() clamps to, so change them together.
const int zoomPercents[] = {2,    5,    10,   20,   25,   30,   40,   50,   75,   100,
                            110,  125,  150,  175,  200,  300,  400,  500,  750,  1000,
                            1100, 1250, 1500, 1750, 2000, 3000, 4000, 5000, 7500, 10000};

// Runs `end` when the last share of it goes.
class LastShare
{
public:
    explicit LastShare(std::function<void()> end) : end(std::move(end)) {}
    // A copy would run `end` a second time when it went; shares are handed out through a
    // shared_ptr instead.
    LastShare(const LastShare &) = delete;
    LastShare &operator=(const LastShare &) = delete;
    ~LastShare() { end(); }

private:
    std::function<void()> end;
};

} // namespace

// A separate method because the connection is made again after each refill of the list, which cuts
// it first.
void MainWindow::connect_zoomTo_combo()
{
    connect(comboBox_zoomTo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { comboBox_zoomTo_currentTextChanged(comboBox_zoomTo->itemText(index)); });
}

// Needs the viewers, the viewer manager and the zoom actions. The manager gets two callbacks into
// the window, and the closing set_zoom_mode() brings the viewers in line with the action checked
// at the start.
void MainWindow::setup_zoom_and_paging()
{
    connect(actionGroup_viewMode, &QActionGroup::triggered, this, &MainWindow::set_view_mode_and_reload);
    connect(actionEnlarge_Smaller, &QAction::triggered, this, &MainWindow::set_view_mode_and_reload);
    connect_zoomTo_combo();
    viewerManager->set_zoom_mode = [this] { set_zoom_mode(); };
    viewerManager->update_scrollBarPolicy = [this] { update_viewer_scrollBarPolicy(); };
    // Keys, full-screen edges and the wheel page through the folder.
    for (ImageViewer *v : image_viewer) {
        connect(v, &ImageViewer::show_next_signal, this, &MainWindow::show_next, Qt::UniqueConnection);
        connect(v, &ImageViewer::show_previous_signal, this, &MainWindow::show_previous,
                Qt::UniqueConnection);
        connect(v, &ImageViewer::wheelEvent_prev_next_signal, this, &MainWindow::wheelEvent_prev_next,
                Qt::UniqueConnection);
    }
    set_zoom_mode();
}

// Turns the checked action into a mode number: 0 previous zoom, 1 by factor, 2 fit both, 3 fit
// width, 4 fit height. With none checked it stays at 2. The first two also set view_mode to 1,
// which the scroll-bar policy reads, and cut the picture queue from 12 to 3.
void MainWindow::set_zoom_mode()
{
    int mode = 2;
    int capacity = 12;
    view_mode = 0;
    if (actionFit_Both->isChecked()) {
        mode = 2;
    } else if (actionPrevious_Zoom->isChecked()) {
        view_mode = 1;
        mode = 0;
        capacity = 3;
    } else if (actionZoom_by_Factor->isChecked()) {
        view_mode = 1;
        mode = 1;
        capacity = 3;
    } else if (actionFit_Width->isChecked()) {
        mode = 3;
    } else if (actionFit_Height->isChecked()) {
        mode = 4;
    }
    // Every viewer is set, shown or not, so one that is shown later already has the mode. Emptying
    // the queue drops pictures prepared under the old one.
    for (ImageViewer *v : image_viewer) {
        v->clear_fitted_to_zoom();
        v->set_view_zoom_mode(mode);
        v->reset_pixmapQueue(capacity);
        v->clear_pixmapQueue();
    }
    update_viewer_scrollBarPolicy();
}

// Sets the bars of the first viewer. Full screen or several viewers outrank the zoom mode and turn
// both off; a single fitted direction hides the bar along it. If no case applies, the present
// policies are written back unchanged.
void MainWindow::update_viewer_scrollBarPolicy()
{
    ImageViewer *v = image_viewer[0];
    if (!v)
        return;
    Qt::ScrollBarPolicy horizontal = v->horizontalScrollBarPolicy();
    Qt::ScrollBarPolicy vertical = v->verticalScrollBarPolicy();
    if (isFullScreen() || v->fullScreen_mode || num_viewers > 1) {
        horizontal = vertical = Qt::ScrollBarAlwaysOff;
    } else if (view_mode == 1) {
        horizontal = vertical = Qt::ScrollBarAsNeeded;
    } else if (actionFit_Both->isChecked()) {
        horizontal = vertical = Qt::ScrollBarAsNeeded;
    } else if (actionFit_Width->isChecked()) {
        vertical = Qt::ScrollBarAsNeeded;
        horizontal = Qt::ScrollBarAlwaysOff;
    } else if (actionFit_Height->isChecked()) {
        vertical = Qt::ScrollBarAlwaysOff;
        horizontal = Qt::ScrollBarAsNeeded;
    }
    v->setHorizontalScrollBarPolicy(horizontal);
    v->setVerticalScrollBarPolicy(vertical);
}

void MainWindow::set_view_mode_and_reload()
{
    set_zoom_mode();
    for (int i = 0; i < num_viewers; ++i)
        image_viewer[i]->reload();
}

// Fits the current viewer or, with Sync on, the first num_viewers. The numbers 2, 3 and 4 are
// those of set_zoom_mode(), but the checked mode stays as it is.
void MainWindow::fit_viewers(int mode)
{
    if (list_jpginfo()->isEmpty())
        return;
    if (actionSync->isChecked()) {
        for (int i = 0; i < num_viewers; ++i)
            image_viewer[i]->fit_in_zoom_view(mode);
    } else {
        current_viewer->fit_in_zoom_view(mode);
    }
}

void MainWindow::fitToWindowClicked()
{
    fit_viewers(2);
}

void MainWindow::fitToWidthClicked()
{
    fit_viewers(3);
}

void MainWindow::fitToHeightClicked()
{
    fit_viewers(4);
}

// Zooms the current viewer, or every viewer with Sync on. In the second case the scroll-bar links
// are swapped for one-way ones, and end_sync_zoom() restores them when the last share is gone.
void MainWindow::zoom_viewers(int direction, int target)
{
    if (list_jpginfo()->isEmpty())
        return;
    if (!actionSync->isChecked()) {
        current_viewer->zoom_step(direction, float(target));
        return;
    }
    // Each viewer applies its zoom when its picture read again arrives. Until all have, the last
    // viewer leads the others one way; two-way, whichever arrived last would move them all.
    disconnect_sync_scrollBar();
    connect_scrollBars_from_last_viewer();
    // The number tells this zoom from later ones: if run 5 starts before run 4 has ended, the end
    // of run 4 finds 5 in sync_zoom_run and does nothing.
    const int run = ++sync_zoom_run;
    const QPointer<MainWindow> self(this);
    // Every viewer holds a share until its zoom is applied, or given up for another picture.
    const std::shared_ptr<LastShare> together = std::make_shared<LastShare>([self, run] {
        // Queued: the last share may go while the viewers are destroyed.
        if (self)
            QMetaObject::invokeMethod(
                self.data(), [self, run] { self->end_sync_zoom(run); }, Qt::QueuedConnection);
    });
    for (ImageViewer *v : image_viewer) {
        v->zoom_step(direction, float(target));
        // The empty callback matters for what it captures: its copy of `together` lives until the
        // viewer drops it. The local copy lasts to the end of the method, so the end cannot come
        // while the loop is still running.
        v->when_shown([together] {});
    }
}

void MainWindow::end_sync_zoom(int run)
{
    if (run != sync_zoom_run)
        return; // a later zoom is still being applied
    disconnect_sync_scrollBar();
    // Sync may have been switched off while pictures were arriving; the temporary links are gone
    // by then and no new ones are made.
    if (!actionSync->isChecked())
        return;
    // The others take the last viewer's position before the two-way links return.
    viewerManager->follow_last_viewer();
    connect_sync_scrollBar();
}

void MainWindow::zoomInClicked()
{
    zoom_viewers(+1, -1);
}

void MainWindow::zoomOutClicked()
{
    zoom_viewers(-1, -1);
}

void MainWindow::zoomByFactorClicked()
{
    zoom_viewers(+1, preferenceDlg->preferences().viewer.zoomFactor);
}

// Reads the percentage from the text, rebuilds the list and zooms to it. "75 %" gives 75, "1 %" is
// raised to 2, and text without leading digits gives 100.
void MainWindow::comboBox_zoomTo_currentTextChanged(const QString &text)
{
    // Refilling the list below must not come back here.
    disconnect(comboBox_zoomTo, nullptr, this, nullptr);
    comboBox_zoomTo->clear();
    for (int percent : zoomPercents)
        comboBox_zoomTo->addItem(QStringLiteral("%1 %").arg(percent));
    // Adding the first item to an empty combo box selects it; this clears that choice before the
    // percentage is written into the edit field.
    comboBox_zoomTo->setCurrentIndex(-1);

    int percent = 100;
    static const QRegularExpression leadingDigits(QStringLiteral("^(\\d+)\\s*.*$"));
    const QRegularExpressionMatch m = leadingDigits.match(text);
    if (m.hasMatch()) {
        bool ok = false;
        percent = m.captured(1).toInt(&ok);
        // Digits too many for an int end up as 0 here and so as 2 after the clamp.
        if (!ok)
            percent = 0;
        percent = qBound(2, percent, 10000);
    }
    comboBox_zoomTo->setEditText(QStringLiteral("%1 %").arg(percent));
    zoom_viewers(+1, percent);

    // Comes last, so that neither the refill nor the edit text above starts another zoom.
    connect_zoomTo_combo();
    current_viewer->setFocus();
}
