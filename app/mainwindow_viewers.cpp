// The main window's side of its four viewers: their set-up, the layouts, the selection that fills
// them, the current viewer, read-ahead, synchronised scrolling and the looks pushed to them.

#include "app/mainwindow.h"

#include "browse/iconview.h"
#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "prefs/preferencedlg.h"
#include "viewer/imageviewer.h"
#include "viewer/overlaylooks.h"
#include "viewer/viewermanager.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QGraphicsScene>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <iterator>

// Runs once the viewers, the views, the splitters, the actions and the preferences dialog exist,
// since it uses them all. The manager comes first, because several of the look updates below go
// through it.
void MainWindow::setup_viewer_management()
{
    // The viewer state stays the window's; the manager reads it and hands back what it changes.
    viewerManager = new ViewerManager(
        [this] {
            // A snapshot of pointers and a count; no viewer is duplicated. A field added to State
            // has to be filled here and written back in the second lambda, or the manager's change
            // to it is lost.
            ViewerManager::State state;
            std::copy(std::begin(image_viewer), std::end(image_viewer), state.viewers.begin());
            state.count = num_viewers;
            state.current = current_viewer;
            return state;
        },
        [this](const ViewerManager::State &state) {
            // The pointers are written back along with the count, so the order in image_viewer is
            // the manager's to change. An index kept across a call to the manager may then name
            // another viewer.
            std::copy(state.viewers.begin(), state.viewers.end(), std::begin(image_viewer));
            num_viewers = state.count;
            current_viewer = state.current;
        },
        this);
    viewerManager->set_views(proxyModel, tableView->selectionModel());
    viewerManager->set_splitters(view_splitter, view_splitter_left, view_splitter_right);
    viewerManager->set_browsing(browsing);
    // An emptied current viewer leaves the EXIF panel with nothing to describe.
    viewerManager->after_current_emptied = [this] { showEXIF(); };
    for (int i = 0; i < 4; ++i) {
        ImageViewer *v = image_viewer[i];
        // Viewers 1 to 3 show no scroll bars. A hidden bar still has its range and value in Qt, so
        // these views can still be scrolled from code.
        if (i > 0) {
            v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        v->set_overlay_actions(actionShow_captions, actionShow_rating);
        connect(v, &ImageViewer::viewer_pressed_signal, this,
                &MainWindow::change_current_viewer_current_index);
    }
    // The signals connected below report only later changes, so the present preferences are pushed
    // once by hand.
    push_viewer_settings();
    update_viewers_fileInfo_textItem_look();
    update_starColor_look();
    update_star_shadow_color();
    update_backgroundColor();

    // fileSelected has three overloads, so the one taking two QItemSelection has to be named.
    connect(tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            qOverload<const QItemSelection &, const QItemSelection &>(&MainWindow::fileSelected));
    connect(actionGroup_multiView, &QActionGroup::triggered, this,
            qOverload<QAction *>(&MainWindow::alter_multiView));
    connect(actionSync, &QAction::triggered, this, &MainWindow::toggle_sync_scrollBar);
    // toggled also fires when code changes the check state, while triggered does not. Calling
    // setChecked() on actionSync or actionThumb_nail therefore changes the tick without running
    // its slot.
    connect(actionShow_rating, &QAction::toggled, this, &MainWindow::showRating);
    connect(actionShow_captions, &QAction::toggled, this, &MainWindow::showTiption);
    connect(actionThumb_nail, &QAction::triggered, this, &MainWindow::showHide_ThumbNail);

    PreferenceDlg *p = preferenceDlg;
    connect(p, &PreferenceDlg::bgColorComboBox_indexChanged_sig, this, &MainWindow::update_backgroundColor);
    connect(p, &PreferenceDlg::update_viewers_fileInfo_textItem_look_sig, this,
            &MainWindow::update_viewers_fileInfo_textItem_look);
    connect(p, &PreferenceDlg::update_starColor_look_sig, this, &MainWindow::update_starColor_look);
    connect(p, &PreferenceDlg::update_star_shadow_color_sig, this, &MainWindow::update_star_shadow_color);
    connect(p, &PreferenceDlg::update_viewers_tiptionShadow_sig, this,
            &MainWindow::update_viewers_tiptionShadow);
    connect(p, &PreferenceDlg::update_captionDetail_font_sig, this, &MainWindow::showTiption);
    // Only the old values arrive with the signal. The new ones are read from the dialog, which
    // must hold them before it emits.
    connect(p, &PreferenceDlg::preferencesChanged, this, [this](const Preferences &before) {
        const Preferences &now = preferenceDlg->preferences();
        // The viewers read these when they next need them; the line's mode must be theirs at once.
        if (now.look.showFileInfoText != before.look.showFileInfoText)
            for (ImageViewer *v : image_viewer)
                v->set_overlay_looks(overlay_looks());
        // The transition effect lives among the slide show preferences but travels in
        // ViewerSettings, so it needs its own comparison.
        if (now.viewer != before.viewer ||
            now.slideShow.transitionEffect != before.slideShow.transitionEffect)
            push_viewer_settings();
        if (now.viewer.antialiasing != before.viewer.antialiasing)
            reload_viewers();
        // Switched on, the EXIF turn applies at once to the shown pictures and to those read ahead.
        if (now.viewer.autoRotate && !before.viewer.autoRotate) {
            // Only the change from off to on comes here; switching off leaves the shown pictures
            // as they are. The new autoRotate has already been pushed above, because now.viewer
            // differs, so the requests are made under it. Each queue is emptied before the
            // request, as its pictures may have been read without the turn.
            for (int i = 0; i < num_viewers; ++i) {
                ImageViewer *v = image_viewer[i];
                v->clear_pixmapQueue();
                if (!v->isEmpty() && !v->get_current_fn().isEmpty())
                    v->request_file(v->get_current_fn());
            }
            if (!are_viewers_empty())
                schedule_read_ahead(+1, false);
        }
    });
    // The slot takes no argument, so Qt drops the signal's bool. The push reads isChecked()
    // instead, which already has the new state when toggled is emitted.
    connect(actionEnlarge_Smaller, &QAction::toggled, this, &MainWindow::push_viewer_settings);
    setup_read_ahead();
}

// Gives the same settings to all four viewers, hidden ones included, so that a viewer brought in
// by a later layout change is already up to date.
void MainWindow::push_viewer_settings()
{
    const Preferences &p = preferenceDlg->preferences();
    ViewerSettings s;
    s.antialiasing = p.viewer.antialiasing;
    s.autoRotate = p.viewer.autoRotate;
    s.transitionEffect = p.slideShow.transitionEffect;
    s.zoomFactor = p.viewer.zoomFactor;
    s.zoomMax = p.viewer.zoomMax;
    s.zoomStep = p.viewer.zoomStep;
    s.enlargeSmaller = actionEnlarge_Smaller->isChecked();
    for (ImageViewer *v : image_viewer)
        v->set_settings(s);
}

// Returns a copy of the preferences as they are now. Viewers do not follow later changes by
// themselves, so each look update calls set_overlay_looks() again before it asks a viewer to
// redraw.
OverlayLooks MainWindow::overlay_looks() const
{
    const LookPrefs &p = preferenceDlg->preferences().look;
    OverlayLooks l;
    l.fileInfo_font = p.fileInfo_textItem_font;
    l.fileInfo_color = p.fileInfo_textItem_color;
    l.fileInfo_shadow_color = p.fileInfo_textItem_dropShadow_color;
    l.fileInfo_shadow_offset = p.fileInfo_shadow_offset;
    l.fileInfo_shadow_blurRadius = p.fileInfo_shadow_blurRadius;
    l.show_fileInfoText = p.showFileInfoText;
    // The star colour carries the star alpha.
    l.star_color = p.star_color;
    l.star_shadow_color = p.star_shadow_color;
    l.star_shadow_offset = p.star_shadow_offset;
    l.star_shadow_blurRadius = p.star_shadow_blurRadius;
    l.captionDetail_font = p.captionDetail_font;
    l.caption_shadow_color = p.caption_shadow_color;
    l.caption_shadow_offset = p.caption_shadow_offset;
    l.caption_shadow_blurRadius = p.caption_shadow_blurRadius;
    return l;
}

// Rows of the viewers

int MainWindow::get_selected_row_by_fn(const QString &name) const
{
    return viewerManager->get_selected_row_by_fn(name);
}

int MainWindow::get_selected_row_of_viewer(ImageViewer *viewer) const
{
    return viewerManager->get_selected_row_of_viewer(viewer);
}

int MainWindow::get_min_row_of_viewers() const
{
    return viewerManager->get_min_row_of_viewers();
}

int MainWindow::get_max_row_of_viewers() const
{
    return viewerManager->get_max_row_of_viewers();
}

QModelIndexList MainWindow::get_selected_column0_indexes() const
{
    return viewerManager->get_selected_column0_indexes();
}

// Layout and selection

void MainWindow::alter_multiView(int count)
{
    viewerManager->alter_multiView(count);
    // The count is read after the manager has handed its state back, so this tests the new layout.
    // A lone viewer needs no highlight.
    if (num_viewers != 1)
        highlight_current_viewer();
}

void MainWindow::alter_multiView(QAction *action)
{
    // The position in the list gives the count: actionMultiView3 is at index 2 and yields 3
    // viewers. An action not in the list gives -1, which qMax raises to 0, so the result is 1.
    const QList<QAction *> counts{actionMultiView1, actionMultiView2, actionMultiView3, actionMultiView4};
    alter_multiView(qMax(0, counts.indexOf(action)) + 1);
}

void MainWindow::fileSelected(const QItemSelection &selected, const QItemSelection &deselected)
{
    // indexes() lists cells, not rows, so a row with several selected columns appears several
    // times in each list.
    fileSelected(selected.indexes(), deselected.indexes());
}

// The newly selected indexes are ignored; the manager is passed only the deselected ones and has
// the selection model from set_views().
void MainWindow::fileSelected(const QModelIndexList &, const QModelIndexList &deselected)
{
    // The first folder's pictures come from the worker (app/mainwindow_startup.cpp).
    if (defer_start_pictures())
        return;
    // Has to precede the rest, which reads the viewers, the count and the current viewer that this
    // call may change.
    viewerManager->fileSelected(deselected);
    // The title and the lines name a picture on its way at once.
    for (int i = 0; i < num_viewers; ++i)
        if (image_viewer[i]->is_load_pending())
            set_fileInfo_text(image_viewer[i]);
    // The next page is read ahead from the first picture shown, as after paging, so that the
    // first step forward finds it ready. Paging, which selects through here, then sets its own.
    if (!are_viewers_empty())
        schedule_read_ahead(+1, false);
    update_fileNum_text();
    // An empty current viewer leaves the last name in place, so last_seen_fn keeps naming a
    // picture that was really shown.
    if (!current_viewer->get_current_fn().isEmpty())
        last_seen_fn = current_viewer->get_current_fn();
    if (num_viewers != 1)
        highlight_current_viewer();
    // Each selection uses up one count and schedules one wobble 100 ms later. With a count of 2,
    // the first two selections wobble the dock and the third does not.
    if (wobble_count > 0) {
        --wobble_count;
        QTimer::singleShot(100, this, &MainWindow::wobble_dock_viewers);
    }
    showEXIF();
}

// Passes one row to one viewer only; the title, read-ahead and EXIF steps of the overload above do
// not run here.
void MainWindow::fileSelected(int row, ImageViewer *viewer)
{
    viewerManager->fileSelected(row, viewer);
}

void MainWindow::change_current_viewer_current_index(ImageViewer *viewer)
{
    // The manager sets the current viewer first, because the info text, the highlight and the EXIF
    // panel below all follow current_viewer.
    viewerManager->change_current_viewer_current_index(viewer);
    set_fileInfo_text(current_viewer);
    if (num_viewers != 1)
        highlight_current_viewer();
    showEXIF();
}

void MainWindow::move_to_next_image_viewer()
{
    // Takes the same path as a mouse press on that viewer, so the text, highlight and EXIF panel
    // are updated too.
    change_current_viewer_current_index(viewerManager->next_viewer());
}

void MainWindow::highlight_current_viewer()
{
    viewerManager->highlight_current_viewer(preferenceDlg->preferences().look.fileInfo_textItem_color);
}

// Read-ahead

void MainWindow::pre_read_next_image1()
{
    // The step is one page and its sign is the direction: with four viewers shown it is 4 here and
    // -4 in pre_read_prev_image().
    viewerManager->pre_read_images(num_viewers);
    mark_direction_in_title(+1);
}

void MainWindow::pre_read_prev_image()
{
    viewerManager->pre_read_images(-num_viewers);
    mark_direction_in_title(-1);
}

void MainWindow::mark_direction_in_title(int direction)
{
    setWindowTitle(viewerManager->mark_direction_in_title(direction));
}

// Commands on all shown viewers

void MainWindow::reload_viewers()
{
    // The settings go out before the reload, so the pictures are loaded again under the new ones.
    // Hidden viewers receive the settings but are not reloaded.
    push_viewer_settings();
    for (int i = 0; i < num_viewers; ++i)
        image_viewer[i]->reload();
}

void MainWindow::refresh_transform()
{
    viewerManager->refresh_transform();
}

void MainWindow::showRating()
{
    viewerManager->showRating();
}

void MainWindow::showTiption()
{
    // Also runs when the caption font changes, so the looks are pushed before the captions are
    // built again.
    for (ImageViewer *v : image_viewer)
        v->set_overlay_looks(overlay_looks());
    for (int i = 0; i < num_viewers; ++i)
        image_viewer[i]->showTiption();
}

void MainWindow::reload_viewers_after_LjiBackup_restore()
{
    showHide_ThumbNail();
    for (int i = 0; i < num_viewers; ++i)
        image_viewer[i]->refresh_iter3(image_viewer[i]->get_current_fn());
    // Starts only after refresh_iter3() has run for all the shown viewers. Each queue is emptied
    // before its reload, so that pictures read ahead earlier are not kept.
    for (int i = 0; i < num_viewers; ++i) {
        image_viewer[i]->clear_pixmapQueue();
        image_viewer[i]->reload();
    }
}

void MainWindow::wobble_dock_viewers()
{
    const QSize size = dock_viewers->size();
    // Qt ignores a resize to the size a widget already has, so the size must really change for a
    // new layout pass: 800x600 goes to 798x598 and back.
    dock_viewers->resize(size - QSize(2, 2));
    dock_viewers->resize(size);
}

void MainWindow::update_backgroundColor()
{
    const LookPrefs &look = preferenceDlg->preferences().look;
    // The texture action may be null, hence the test before it is unticked.
    if (look.bgColorIndex != 140 && action_set_background_texture)
        action_set_background_texture->setChecked(false);
    const QColor color(look.bgColorName());
    // A name that QColor cannot read gives an invalid colour, and the present background then
    // stays.
    if (color.isValid())
        viewerManager->set_background(color);
}

void MainWindow::update_viewers_fileInfo_textItem_look()
{
    for (ImageViewer *v : image_viewer) {
        v->set_overlay_looks(overlay_looks());
        v->update_fileInfo_textItem_look();
    }
    // The highlight is given its colour from the same preference as the info text, so it is
    // applied again after the lines have changed.
    if (num_viewers != 1)
        highlight_current_viewer();
}

void MainWindow::update_starColor_look()
{
    for (ImageViewer *v : image_viewer) {
        v->set_overlay_looks(overlay_looks());
        v->update_starColor_look();
    }
}

void MainWindow::update_star_shadow_color()
{
    for (ImageViewer *v : image_viewer) {
        v->set_overlay_looks(overlay_looks());
        v->update_star_shadow_color();
    }
}

void MainWindow::update_viewers_tiptionShadow()
{
    // Hidden viewers take the shadow with their next captions.
    for (ImageViewer *v : image_viewer)
        v->set_overlay_looks(overlay_looks());
    for (int i = 0; i < num_viewers; ++i)
        image_viewer[i]->setTiptionShadow();
}

// Scroll bars

void MainWindow::toggle_sync_scrollBar()
{
    // triggered arrives after the check state has changed, so isChecked() is already the state the
    // user asked for.
    if (actionSync->isChecked())
        connect_sync_scrollBar();
    else
        disconnect_sync_scrollBar();
}

void MainWindow::connect_sync_scrollBar()
{
    viewerManager->connect_sync_scrollBar();
}

void MainWindow::disconnect_sync_scrollBar()
{
    viewerManager->disconnect_sync_scrollBar();
}

void MainWindow::connect_scrollBars_from_last_viewer()
{
    viewerManager->connect_scrollBars_from_last_viewer();
}

void MainWindow::showHide_ThumbNail()
{
    // In full screen the panel is left alone whatever the action says, so a change made there
    // takes effect only when this is called again outside it.
    if (current_viewer && current_viewer->fullScreen_mode)
        return;
    // During set-up the panel is shown without starting the thumbnail thread. Hiding it does not
    // stop a thread already running.
    if (actionThumb_nail->isChecked()) {
        centralGroupBox->show();
        if (!in_setup)
            iconView->start_thumb_thread();
    } else {
        centralGroupBox->hide();
    }
}
