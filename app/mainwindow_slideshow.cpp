// Paging through the current folder in groups of as many pictures as viewers are shown, and the
// slide show that pages on a timer with optional background music. Paging only changes the shared
// selection; the viewer management loads what it selects.

#include "app/mainwindow.h"

#include "browse/iconview.h"
#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "prefs/preferencedlg.h"
#include "viewer/imageviewer.h"
#include "viewer/paging.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>

// The timer is made here, and the paging methods ask it whether the show runs, so this comes
// before any paging. The buttons are found by their translated text; the first match of each is
// kept.
void MainWindow::create_paging_actions()
{
    timer_slideShow = new QTimer(this);
    connect(timer_slideShow, &QTimer::timeout, this, &MainWindow::show_slide);
    // The tool bar's own Previous and Next, which page (the folder history has its own pair).
    for (QAction *a : toolBar->actions()) {
        if (!actionTool_Previous && a->text() == tr("Previous"))
            actionTool_Previous = a;
        else if (!actionTool_Next && a->text() == tr("Next"))
            actionTool_Next = a;
    }
}

// Both ends are included, so from 4 to 6 selects three whole rows. A page with from greater than
// to is empty and only clears the selection.
void MainWindow::select_page(int from, int to, int col)
{
    QItemSelectionModel *selection = tableView->selectionModel();
    if (from > to) {
        selection->clearSelection();
        return;
    }
    // One change: the viewers go from the old page to the new one without being emptied between.
    selection->select(
        QItemSelection(proxyModel->index(from, 0), proxyModel->index(to, proxyModel->columnCount() - 1)),
        QItemSelectionModel::ClearAndSelect);
    const QModelIndex centre = proxyModel->index(from, 0);
    tableView->scrollTo(centre, QAbstractItemView::PositionAtCenter);
    iconView->scrollTo(centre, QAbstractItemView::PositionAtCenter);
    // The Current flag alone neither selects nor clears, so the page chosen above stays selected
    // while the current cell moves. A column of -1, from a table without a current cell, becomes
    // 0.
    selection->setCurrentIndex(proxyModel->index(from, qMax(0, col)), QItemSelectionModel::Current);
}

void MainWindow::show_next()
{
    const QModelIndex current = tableView->selectionModel()->currentIndex();
    show_next_rows(current.row(), current.column());
}

// Going forward, the next page is reckoned from the highest row the viewers show, with the given
// row passed along; show_previous uses the lowest row instead.
void MainWindow::show_next_rows(int row, int col)
{
    const int n = proxyModel->rowCount();
    if (n == 0)
        return;
    const bool loop = preferenceDlg->preferences().slideShow.loop;
    const paging::Page page = paging::next(n, get_first_file_row(), get_max_row_of_viewers(),
                                           are_viewers_empty(), row, loop, num_viewers);
    if (page.stop) {
        // onToggleSlideShow would start a show that is not running, so it is called only while the
        // timer is active.
        if (timer_slideShow->isActive())
            onToggleSlideShow();
        return;
    }
    // A random show gets a new order for each round. The page holds row numbers, not pictures, so
    // it can be worked out before the shuffle and selected after it.
    if (page.wrapped && timer_slideShow->isActive() &&
        preferenceDlg->preferences().slideShow.order == SlideShowPrefs::Random)
        shuffle_rows();
    select_page(page.from, page.to, col);
    schedule_read_ahead(+1);
}

void MainWindow::show_previous()
{
    const int n = proxyModel->rowCount();
    if (n == 0)
        return;
    const QModelIndex current = tableView->selectionModel()->currentIndex();
    const paging::Page page =
        paging::previous(n, get_first_file_row(), get_min_row_of_viewers(), current.row(),
                         preferenceDlg->preferences().slideShow.loop, num_viewers);
    if (page.stop) {
        if (timer_slideShow->isActive())
            onToggleSlideShow();
        return;
    }
    select_page(page.from, page.to, current.column());
    schedule_read_ahead(-1);
}

void MainWindow::wheelEvent_prev_next(int delta)
{
    if (delta > 0)
        show_previous();
    else if (delta < 0)
        show_next();
}

void MainWindow::set_slideShow_mode(bool on)
{
    for (ImageViewer *v : image_viewer)
        v->slideShow_mode = on;
}

// Starts the show when the timer is idle and stops it otherwise. The paging methods also use it to
// end the show at the last page, so the timer, the viewers' mode, the music and the menu text
// change together.
void MainWindow::onToggleSlideShow()
{
    if (list_jpginfo()->isEmpty())
        return;
    if (!timer_slideShow->isActive()) {
        set_slideShow_mode(true);
        if (preferenceDlg->preferences().slideShow.order == SlideShowPrefs::Random) {
            // Read before the current index is reset below, after which the column would be -1.
            const int col = qMax(0, tableView->selectionModel()->currentIndex().column());
            shuffle_rows();
            const int first = get_first_file_row();
            const int n = proxyModel->rowCount();
            tableView->setCurrentIndex(QModelIndex());
            tableView->setCurrentIndex(proxyModel->index(first, col));
            // With the first file in row 2, four viewers and five rows, this gives min(5, 4) = 4,
            // so rows 2 to 4 are selected. In a folder without files, last falls below first and
            // nothing is selected.
            const int last = qMin(first + num_viewers - 1, n - 1);
            if (last >= first)
                tableView->selectionModel()->select(
                    QItemSelection(proxyModel->index(first, 0),
                                   proxyModel->index(last, proxyModel->columnCount() - 1)),
                    QItemSelectionModel::Select);
        }
        timer_slideShow->start(preferenceDlg->preferences().slideShow.interval_msec());
        if (preferenceDlg->preferences().slideShow.backgroundMusic)
            preferenceDlg->playAll();
        actionStart_Slideshow->setText(tr("Stop Slideshow"));
    } else {
        timer_slideShow->stop();
        set_slideShow_mode(false);
        if (preferenceDlg->player)
            preferenceDlg->stopPlay();
        actionStart_Slideshow->setText(tr("Start Slideshow"));
    }
}

// Pages at once instead of waiting one interval. The step comes before the timer starts, so in
// show_next_rows it counts as paging by hand and neither toggles the show nor shuffles.
void MainWindow::resumeSlideShow()
{
    if (list_jpginfo()->isEmpty())
        return;
    set_slideShow_mode(true);
    show_next();
    timer_slideShow->start(preferenceDlg->preferences().slideShow.interval_msec());
    actionStart_Slideshow->setText(tr("Stop Slideshow"));
}

void MainWindow::show_slide()
{
    // A tick while the last step still pages or loads does nothing: the show never re-enters.
    if (slideShow_step_running)
        return;
    // A picture that takes longer than the interval is not skipped: the timer repeats, and a later
    // tick pages once the viewers have finished.
    for (int i = 0; i < num_viewers; ++i)
        if (image_viewer[i]->is_loading())
            return;
    slideShow_step_running = true;
    if (preferenceDlg->preferences().slideShow.order == SlideShowPrefs::Backward)
        show_previous();
    else
        show_next();
    slideShow_step_running = false;
}
