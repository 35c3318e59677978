#pragma once

#include "store/jpginfo.h"
#include "viewer/overlaylooks.h"
#include "viewer/overlaymath.h"
#include "viewer/pixmapqueue.h"
#include "viewer/readahead.h"
#include "viewer/viewerload.h"
#include "viewer/viewersettings.h"
#include "viewer/zoommath.h"

#include <QColor>
#include <QGraphicsView>
#include <QImageReader>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class FileInfoTextItem;
class QAction;
class QActionGroup;
class QMenu;
class RectCutItem;
class QGraphicsDropShadowEffect;
class QGraphicsOpacityEffect;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QTimer;
class StarItem;
class TiptionDlg;
class TiptionItem;
class BackgroundDecode;

// Shows one picture of the current folder list. The viewer keeps its record by name and index
// into the main window's list and looks it up each time it needs it, so that a rebuilt list never
// leaves it pointing into freed records; pictures are held by value.
class ImageViewer : public QGraphicsView
{
    Q_OBJECT

public:
    // Graphics item types of the program's own items that the viewer must tell apart.
    enum ItemType {
        HandleItemType = 51,
        ResizingItemType = 52,
        RectCutItemType = 441,
        StarItemType = 1701,
        TiptionItemType = 1702,
        FileInfoTextItemType = 1703
    };

    explicit ImageViewer(QWidget *parent = nullptr);
    ~ImageViewer() override;

    // Set-up by the main window.
    void set_shared_list(QList<JpgInfo> *list) { shared_list = list; }
    QList<JpgInfo> *get_shared_list() const { return shared_list; }
    void set_settings(const ViewerSettings &s) { settings = s; }
    const ViewerSettings &get_settings() const { return settings; }
    // The overlays' looks; apply them with the update_*_look slots.
    void set_overlay_looks(const OverlayLooks &l) { looks = l; }
    const OverlayLooks &get_overlay_looks() const { return looks; }
    // The main window's "show captions" and "show rating" switches; null counts as checked.
    void set_overlay_actions(QAction *show_captions, QAction *show_rating);

    // The record of the shown picture in the shared list, looked up afresh; null when there is
    // none (no picture, or the list no longer holds the name). Do not keep the pointer.
    JpgInfo *current_record();
    // Its index in the shared list (files first, then folders, as the store counts rows), or -1.
    int current_record_index();

    // Shows the named file without waiting for it: the viewer names it at once (current_fn, its
    // record) while the picture shown before stays; the picture replaces it when its decode
    // arrives. A newer request replaces one still waiting, and a decode nobody wants is dropped.
    // A picture in the ring is shown at once; a request still waiting after half a second says
    // "Reading…" over the view until its picture comes. The commands on the shown picture (turns,
    // flips, zooms, reloads) read it again the same way: what they do after the read (zoom, scroll
    // position, selection rectangle, overlays) waits with it, and a command given while a picture
    // is on its way applies to that picture when it arrives.
    bool request_file(const QString &name);
    // What the viewer shows, or that a picture asked for has not arrived yet; load() tells each
    // change.
    ViewerLoad::State load_state() const { return load->state(); }
    const ViewerLoad *get_load() const { return load; }
    // A requested picture has not arrived yet.
    bool is_load_pending() const { return ViewerLoad::isPending(load->state()); }
    // Runs a command's step now, or once the picture on its way is shown, after the steps the
    // viewer's own commands left for it.
    void when_shown(std::function<void()> step);
    bool refresh_iter3(const QString &name);
    // A picture as its decode gave it.
    struct Decoded
    {
        QPixmap pixmap;
        QString text;
        QSize stored;     // size of the file's picture, invalid when unknown
        double ratio = 1; // decoded size / stored size
        QString failure;  // why there is no pixmap
        bool tooLarge = false;
        bool cutShort = false;
    };
    // The current picture into current_pixmap: from the ring, or `arrived`, the decode that came
    // for the request; without either nothing is read here.
    bool get_pixmap_by_reader(Decoded *arrived = nullptr);
    bool push_pixmap_in_queue(const QString &name);
    // Read-ahead (viewer/imageviewer_readahead.cpp): push_pixmap_in_queue queues the decode on the
    // worker set (without one, on a thread of its own) and the ring gets the picture when it is
    // ready. Loading a picture the worker has ready or in hand takes it from there.
    void set_read_ahead(ReadAhead *worker);
    ReadAhead *get_read_ahead() const { return readAhead; }
    // What this viewer will ask the worker for to show a picture of a folder not read yet, whose
    // record is therefore new: read early, the start picture is then taken from the worker.
    ViewDecodeRequest first_decode_request(const QString &path) const;
    void reload_from_file();
    bool rotate(int delta);
    void flip(bool horizontal, bool vertical);
    // "W x H" of the stored picture, or a word for a picture that could not be shown.
    QString get_size_text() const;
    // The sentence shown over the empty view when the current picture could not be read; else empty.
    QString get_unreadable_text() const { return unreadable_text; }
    // The word shown over the view while a requested picture is slow to arrive; else empty.
    QString get_reading_text() const;
    bool is_unreadable() const { return !unreadable_text.isEmpty(); }
    // The shown picture came from a file that ends before its picture does (its lower part is grey).
    bool is_cut_short() const { return cut_short; }
    // Frames the viewer as the one the commands act on (more than one viewer shown).
    void set_current_mark(const QColor &color);
    void clear_current_mark() { set_current_mark(QColor()); }
    static QString get_reader_text(QImageReader &reader);
    static bool exifRotation(const QString &path, int *rotation, bool *hflip, bool *vflip);

    QGraphicsPixmapItem *get_pixmapItem() const { return pixmapItem; }
    PixmapQueue &get_pixmapQueue() { return pixmapQueue; }
    void reset_pixmapQueue(int capacity) { pixmapQueue.reset(capacity); }
    void clear_pixmapQueue() { pixmapQueue.invalidate_all(); }

    // Zoom and fit state.
    void set_view_zoom_mode(int mode);
    void update_drag_mode();
    // A zoommath::ViewMode.
    void set_view_mode(int mode);
    int get_view_mode() const { return fsc_mode; }
    int get_zoom_mode() const { return zoom_mode; }
    float get_fv_ratio3() const { return fv_ratio3; }
    float compute_fv_ratio(int rotation, int w, int h, int mode) const;
    void update_zoom();
    void zoom_transform(float x, bool absolute);
    bool zoom_step(int a, float b);
    bool fit_in_zoom_view(int mode);
    float get_ratio_to_original() const;
    void clear_fitted_to_zoom() { fitted_to_zoom = false; }
    bool is_fitted_to_zoom() const { return fitted_to_zoom; }
    float get_percent() const { return percent_tmp; }
    float get_percent_sampled() const { return previouse_percent_sampled; }

    QPixmap get_current_pixmap() const { return current_pixmap; }
    QString get_current_text() const { return current_text; }
    // After the comment was saved into the file, so that the panel shows the stored text.
    void set_current_text(const QString &text) { current_text = text; }
    QString get_current_fn() const { return current_fn; }
    QString get_current_dirfn() const { return current_dirfn; }
    int get_image_width() const { return image_width; }
    int get_image_height() const { return image_height; }
    bool is_loading() const { return loading_image_flag || is_load_pending(); }

    // Overlays.
    float overlay_scale();
    float position_scale();
    QPointF orig_to_display_pos(double x, double y);
    QPointF display_to_orig_pos(double x, double y);
    StarItem *star_item(int i) const { return i >= 0 && i < 5 ? starItems[i] : nullptr; }
    FileInfoTextItem *get_fileInfo_textItem() const { return fileInfo_textItem; }
    // The caption items of the last rebuild, in caption order.
    const QList<QGraphicsItem *> &tiption_items() const { return list_graphicsitems_to_delete_later; }

    // Set by the main window.
    QString current_dir;
    bool slideShow_mode = false;
    bool fullScreen_mode = false;
    bool multiView_mode = false;
    bool magnify_pressed = false;
    // The two halves of the file-information line, written by the main window.
    QString fileInfo_text;
    QString fileNum_text;

signals:
    void viewer_pressed_signal(ImageViewer *viewer);
    void imageLoaded(ImageViewer *viewer);
    void tiption_changed();
    // A record took its rotation from the EXIF orientation: its thumbnail must be made again
    // (connect to the thumbnail writer's writeThumbnail(row, mode)).
    void rewrite_thumbnail_signal(int row, int mode);
    // The viewer let its picture go: it shows nothing now.
    void imageUnloaded(ImageViewer *viewer);

public slots:
    void set_no_resize_false() { loading_image_flag = false; }
    bool reload_for_RFR();
    // The reload timer's slot, once a resize of the fit view has settled: the pictures are read
    // again for a new size; a size that came back to the one they were read for keeps them.
    void reload_after_resize();
    void reload();
    bool isEmpty() const;
    bool unload();
    void delete_gistems();
    void set_antialiasing();
    void setSceneRect_adjusted();
    void scrollBar_changed();
    QPixmap get_unscaledPixmap();
    void showRating();
    void show_fileInfo_textItem();
    void showTiption();
    void place_tiptionItems();
    void hide_tiptionItems();
    void hide_starItems();
    void setTiptionShadow();
    void update_fileInfo_textItem_look();
    void update_starColor_look();
    void update_star_shadow_color();
    void refresh_transform();

protected:
    void resizeEvent(QResizeEvent *event) override;

    // ---- Input, magnifier, selection rectangle, clipboard and full-screen edges ----
public:
    // The window's "Smooth" entry and mode group, borrowed once after construction; either may
    // stay null.
    void set_input_pointers(QAction *smooth, QActionGroup *selectRect_mode);
    // The owner hands these over whenever they change: the magnifier factor (0 shows the
    // picture's own pixels) and the height-to-width ratio that new selections and corner drags
    // of the current one keep (0 or less: free).
    void set_magnifier_scale(float scale) { magnifier_scale = scale; }
    void set_selectRect_ratio(double ratio);
    void set_panel_pointers(QWidget *menuBar, QWidget *toolBar, QWidget *thumbPanel, QWidget *treeDock);
    void set_screen_size(const QSize &size) { screen_size = size; }
    QSize get_screen_size() const { return screen_size; }

    QPoint clamp_pos_to_pixmap(const QPoint &pos);
    void show_magnified();
    void mouseReleaseEvent_zoom();
    bool is_mouse_pressed() const { return mouse_pressed; }
    QPoint get_press_pos() const { return press_pos; }
    const QPixmap *get_magnifier_pixmap() const { return magnifier_pixmap; }

    // Scene units per displayed-frame pixel, and whether the picture item holds the picture
    // already scaled to that (otherwise the view transform does the scaling).
    double selection_scale();
    bool is_prescaled();
    RectCutItem *selectRect() const;
    void rescale_selectRect();
    void set_selectRect_visible(bool visible);
    bool copy_image_to_clipboard();
    bool copy_image_to_clipboard_this_size();

    // One shared set for the four viewers; the timer is made by the main window before them.
    static QTimer *mouseMovementTimer;
    static bool mouseCursorHidden;
    static QPoint last_cursor_pos;
    static bool on_edge_event;
    static bool arrow_prev_shown;
    static bool arrow_next_shown;
    static void reset_edge_arrows();
    void start_mouseMovementTimer(bool start);
    void update_mouseMovement();
    void check_screen_edges(QMouseEvent *event);

    QRectF copy_rect;
    QMenu *selectRectMenu = nullptr;
    QPoint tiption_menu_pos{-100, -100};
    int moving_tiption_index = -1;
    bool is_double_click_event = false;

signals:
    void show_previous_signal();
    void show_next_signal();
    void wheelEvent_prev_next_signal(int delta);
    void wheelEvent_zoom_in_out_signal(int delta);
    void selectRect_zoom_signal();
    void mymouseDoubleClickEvent(QMouseEvent *event);
    void signal_selectRect_saveAs();
    void signal_selectRect_saveAs_this_size();
    // A copy was refused (too large for the pixel budget); the text says why.
    void copy_refused_signal(const QString &text);

public slots:
    void set_double_click_event() { is_double_click_event = true; }
    void right_after_mouseReleaseEvent_zoom();
    void set_selectRect_value(QGraphicsItem *item);
    void zoomResize_selectRect_handles(QGraphicsItem *item);
    void selectRect_itemInserted(QGraphicsItem *item);
    void delete_existing_selectRect();
    bool copy_selection_to_clipboard();
    bool copy_selection_to_clipboard_this_size();
    void start_mouseMovementTimer_ifFullScreen();
    void stop_mouseMovementTimer_ifFullScreen();
    void mouseMovementTimer_timeout();

protected:
    void drawForeground(QPainter *painter, const QRectF &rect) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void build_selectRectMenu();
    QGraphicsItem *classify_items_at(const QPoint &viewPos, bool last, int *type);
    bool refuse_copy(const QSize &size, double factor);
    void start_selectRect(const QPointF &scenePos);

    QPoint press_pos;
    float magnifier_scale = 0.0f;
    QAction *actionSmooth_ptr = nullptr;
    QActionGroup *actionGroup_selectRect_mode_ptr = nullptr;
    double selectRect_ratio = -1.0;
    QPixmap *magnifier_pixmap = nullptr;
    // The full-size picture scaled once to a magnifier scale below 1, so that a drag only moves
    // it instead of scaling the whole picture again on every repaint.
    QPixmap magnifier_scaled;
    float magnifier_scaled_factor = 0;
    bool magnifier_scaled_smooth = false;
    const QPixmap &magnifier_pixmap_at(float s, bool smooth);
    QWidget *menuBar_ptr = nullptr;
    QWidget *toolBar_ptr = nullptr;
    QWidget *thumbPanel_ptr = nullptr;
    QWidget *treeDock_ptr = nullptr;
    // ---- end of input ----

    // ---- Caption editing: the caption dialog, the caption menu, paste and moves
    // (viewer/imageviewer_tiption.cpp) ----
public:
    // The dialog and the copied caption, one of each for the four viewers; set once.
    void set_tiptionDlg_ptr(TiptionDlg *dlg, TiptionItem *copied);
    TiptionDlg *tiptionDlg_ptr = nullptr;
    TiptionItem *copied_tiptionItem = nullptr;
    QMenu *tiptionMenu = nullptr;
    QAction *actionOpen_Link = nullptr;

    // The scene point under a global position, the caption items there (topmost first) and the
    // record entry an item stands for (-1 for none).
    QPointF scene_point_of(const QPoint &global);
    QList<TiptionItem *> tiption_items_at(const QPointF &scenePoint);
    int tiption_index_of(const TiptionItem *item, const QRectF &box);
    void edit_tiption_at(const QPoint &global);
    bool edit_tiption(const QPoint &global, QList<Tiption> &list);
    void pasteTiption(const QPoint &global);
    void preview_tiption_look();
    void press_tiption(QMouseEvent *event);
    void mouseReleaseEvent_moveTiption(QMouseEvent *event);
    // A smoothed re-render of the zoom view is still due.
    bool is_below100_pending() const { return below100_pending; }

public slots:
    void editTiptionClicked();
    void linkTiptionClicked();
    void movableTiptionClicked();
    void movableAllTiptionClicked();
    void copyTiptionClicked();
    void deleteTiptionClicked();
    void deleteAllTiptionClicked();

protected:
    bool viewportEvent(QEvent *event) override;

private:
    void build_tiptionMenu();
    void run_tiptionMenu(TiptionItem *item, QMouseEvent *event);
    // The entry index the last matching item under the point gives, or -1.
    int last_tiption_index_at(const QPoint &global);
    // Set while the caption menu's right click must not open the viewer's own menu too.
    bool skip_context_menu = false;
    // ---- end of caption editing ----

private:
    // What request_file waits for without waiting, and the state it leaves the viewer in. Steps
    // left for the picture on its way (in their order) go with the request when the user moves on.
    ViewerLoad *load = nullptr;
    void pending_arrived(const ViewDecodeRequest &request, ViewDecodeResult result,
                         ViewerLoad::Arrival arrival);
    // Tells the load state what the viewer shows now.
    void settle_load();
    void run_after_shown(QList<std::function<void()>> steps);
    void watch_decodes();
    // Reads without a worker set (read-ahead) and clipboard copies, each on a thread of its own.
    struct SideDecode
    {
        ViewDecodeRequest request;
        std::shared_ptr<BackgroundDecode> job;
        std::function<void(const ViewDecodeRequest &, const ViewDecodeResult &)> done;
        bool clipboard = false;
    };
    QList<SideDecode> side_decodes;
    void start_side_decode(const ViewDecodeRequest &request, Qt::TransformationMode mode,
                           std::function<void(const ViewDecodeRequest &, const ViewDecodeResult &)> done,
                           bool clipboard = false);
    void poll_side_decodes();
    // Copies the stored picture (or the part `cut` of it) to the clipboard once it is read.
    bool copy_stored_later(const QRect &cut);
    // A newer copy wins over one still being read.
    void drop_clipboard_reads();
    static Decoded to_decoded(ViewDecodeResult result);
    // Steps of a load after the decode: the picture, the scene, the zoom and the fades. `arrived`
    // is the decode that came for the request; without it the picture is the ring's.
    void show_loaded(Decoded *arrived = nullptr);

    int first_file_index() const;
    QSize read_stored_size(QImageReader &reader, const QString &path);
    void abandon_load();
    QPixmap read_whole_copy(Qt::TransformationMode mode);
    // The picture's EXIF turn on the record; false (the record as it was) for a picture without one.
    static bool take_exif_turn(const QString &path, JpgInfo &rec);
    void apply_exif_rotation(int index, const QString &path);
    ViewDecodeRequest make_decode_request(int index, const QString &path, bool fit) const;
    ViewDecodeRequest decode_request_for(const JpgInfo &rec, const QString &path, bool fit) const;
    void schedule_read_ahead(int index, const QString &path);
    void accept_read_ahead(const ViewDecodeRequest &request, const ViewDecodeResult &result);
    bool apply_user_zoom(float x);
    void place_overlays_later();
    void apply_tiption_shadow(QGraphicsItem *item);
    overlaymath::ZoomState overlay_zoom_state();
    void prepare_fade_out_item();
    void fade(QGraphicsPixmapItem *item, QGraphicsOpacityEffect **effect, bool in);
    bool warn(const QString &text);

    QGraphicsScene *scene = nullptr;
    QImageReader reader_fast;
    QImageReader reader_full;
    QPixmap current_pixmap;
    QPixmap source_pixmap;
    QGraphicsPixmapItem *pixmapItem = nullptr;
    QList<QGraphicsItem *> list_graphicsitems_to_delete_later;
    StarItem *starItems[5] = {};
    FileInfoTextItem *fileInfo_textItem = nullptr;
    QGraphicsDropShadowEffect *fileInfo_textItem_shadow = nullptr;
    OverlayLooks looks;
    QAction *actionShow_captions_ptr = nullptr;
    QAction *actionShow_rating_ptr = nullptr;
    QGraphicsPixmapItem *fade_out_pixmapItem = nullptr;
    PixmapQueue pixmapQueue{12};
    QPointer<ReadAhead> readAhead;
    int zoom_mode = 2;
    zoommath::ViewMode fsc_mode = zoommath::FitView;
    ViewerSettings settings;
    bool mouse_pressed = false;
    int image_width = 0;
    int image_height = 0;
    QTimer *reload_timer = nullptr;
    // The size the ring's and the shown picture's reads were made for (the fit view).
    QSize read_for_size;
    // Fits the picture read for the old size to the new one; false when there is none.
    bool stretch_to_size();
    bool loading_image_flag = false;
    float percent_tmp = 100;
    float previouse_percent_sampled = 100;
    QSize screen_size;
    QGraphicsOpacityEffect *fade_out_effect = nullptr;
    QGraphicsOpacityEffect *fade_in_effect = nullptr;
    QPoint fade_out_pixmapItem_viewPos;
    float previous_zoom = 100;
    bool reloading_RFR = false;
    float fv_ratio3 = 1;
    double zoom_decode_ratio = 1; // below 1 only for pictures larger than the pixel budget
    double fit_view_scale = 1;
    QString current_fn;
    QString current_dirfn;
    QString current_text;
    QString unreadable_text; // why the current picture is not shown; empty when it is
    bool unreadable_too_large = false;
    bool cut_short = false;
    QColor current_mark;
    QList<JpgInfo> *shared_list = nullptr;
    int iter3 = -1; // index of the current record, checked against current_fn on every use
    bool below100_pending = false;
    bool fitted_to_zoom = false;
    bool watching_decodes = false;
};
