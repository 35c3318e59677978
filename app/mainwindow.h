#pragma once

#include "fileops/pasteplan.h"
#include "metadata/jpegcommenteditor.h"
#include "saveas/frommode.h"
#include "store/browsingcontext.h"
#include "store/jpginfo.h"
#include "store/pastetypes.h"

#include "ui_mainwindow.h"

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QModelIndexList>
#include <QPair>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class ExifGroupBox;
class MoviePlayer;
class SubDirSizeWidget;
class SearchDialog;
class ExifInfo;
class FileManager;
class FileProgressWidget;
class FolderWatcher;
class OverwriteDlg;
class IconView;
class ImageViewer;
class ViewerManager;
class ReadAhead;
class EditWindow;
class SaveAsDialog;
class QScreen;
struct OverlayLooks;
class QItemSelection;
class QKeySequence;
class QShortcut;
class Lji_manager;
class List_jpgInfo_model;
class PreferenceDlg;
class ConvertDlg;
class StarDelegate;
class StarSortFilterProxyModel;
class TableView;
class ThumbnailWriter;
class TiptionDlg;
class TiptionItem;
class TimerDownButton;
class TreeModel;
class UdTableDlg;
class QActionGroup;
class QCloseEvent;
class QMouseEvent;
class lastModifiedDialog;
class QLabel;
class QMenu;
class QComboBox;
class QCompleter;
class QDockWidget;
class QElapsedTimer;
class QGroupBox;
class QProcess;
class QPushButton;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;
class QTranslator;
class QTreeView;
class NivrelButton;
class NivrelDlg;
class UsbDetector;
class QBoxLayout;
class NoticeClient;
class NoticeFetch;
class QThread;

class BWskinStyle;
class BackupLji;
class Categories;
class Favorites;
class QMenu;

// The program's one main window. It is built in two stages: the constructor makes the bare
// window (form, central widget, saved geometry); main() shows it and then runs init(), which
// creates everything else in a fixed order, because later steps use what earlier ones made.
class MainWindow : public QMainWindow, public Ui::MainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

public slots:
    // ---- Construction, set-up and the window's parts, settings and shared state (app/mainwindow.cpp,
    // app/mainwindow_actions.cpp, app/mainwindow_views.cpp, app/mainwindow_settings.cpp) ----
    // Second-stage set-up, run once: by start() behind the first frame (tests call it after show()).
    void init();
    // Opens the command-line picture or folder, else the start folder.
    void dirSelected_first_time(QString dirfn_tmp, bool fullscreen_tmp);

    void setIconSize();
    void checkBox_save_folder_history_clicked();
    void showHide_menuBar();

    // ---- Window shortcuts and key-map commands (app/mainwindow_shortcuts.cpp) ----
    void test_slot();

    // ---- Command slots (app/mainwindow_commands.cpp) ----
    void preferenceClicked();
    void quit();

    // ---- Skins (app/mainwindow_skins.cpp) ----
    void setSkin(QAction *action);
    void apply_current_skin_style();

    // ---- Viewer management (app/mainwindow_viewers.cpp) ----
    void alter_multiView(int count);
    void alter_multiView(QAction *action);
    void fileSelected(const QItemSelection &selected, const QItemSelection &deselected);
    void fileSelected(const QModelIndexList &selected, const QModelIndexList &deselected);
    void fileSelected(int row, ImageViewer *viewer);
    void change_current_viewer_current_index(ImageViewer *viewer);
    void move_to_next_image_viewer();
    void highlight_current_viewer();
    void pre_read_next_image1();
    void pre_read_prev_image();
    void mark_direction_in_title(int direction);
    void reload_viewers();
    void refresh_transform();
    void showRating();
    void showTiption();
    void reload_viewers_after_LjiBackup_restore();
    void wobble_dock_viewers();
    void update_backgroundColor();
    void update_viewers_fileInfo_textItem_look();
    void update_starColor_look();
    void update_star_shadow_color();
    void update_viewers_tiptionShadow();
    void toggle_sync_scrollBar();
    void connect_sync_scrollBar();
    void disconnect_sync_scrollBar();
    void connect_scrollBars_from_last_viewer();
    void showHide_ThumbNail();

    // ---- Category, favourite and backup editors (app/mainwindow_lists.cpp) ----
    void edit_categories();
    void edit_favorites();
    void restore_lji();

    // ---- File-information text, picture commands and the viewer context menu
    // (app/mainwindow_viewercommands.cpp) ----
    void show_fileInfo_textItem();
    void actionShow_fileInfo_toggled();
    void comboBox_show_fileInfoText_currentIndexChanged();
    void show_cursorPos();
    void rotate_clockwiseClicked();
    void rotate_counterClicked();
    void flip_horizontallyClicked();
    void flip_verticallyClicked();
    void fix_icons();
    void set_wallpaper(QAction *action);
    void open();
    void open_after_contactSheetDlg(QString dirfn);
    void set_lastModified_file();
    void compareImages();
    void select_category(QAction *action);
    void tag_show();
    void filterTable();
    void filterTable_unCheckTagShow();
    void unsetFilterTable_and_show_fileInfo_textItem();
    void visitedComboBox_clearHistory();
    void view_contextMenuRequested(const QPoint &pos);
    void show_properties();
    void open_folder();

    // ---- Context menus, favourite-folder menus, "Open With" and the enabling rule
    // (app/mainwindow_menus.cpp) ----
    void enDisable_menuActions();
    void dir_contextMenuRequested();
    void file_contextMenuRequested();
    void icon_contextMenuRequested();
    void reloadFavoritesMenu();
    void switch_to_favorite(QAction *action);
    void reload_actions_openWith();
    void edit_openWith();
    void reload_actions_rectRatio();
    void edit_rectRatio();
    void actionGroup_openWith_triggered(QAction *action);

    // ---- Sorting, shuffling, tags, categories, ratings, the table filter and the search
    // hand-over (app/mainwindow_sort.cpp, app/mainwindow_tags.cpp) ----
    void sortBy(QAction *action);
    void sortBy();
    void tableView_horizontalHeader_clicked(int column);
    void shuffle_images();
    void clear_tags();
    void tagClicked(const QModelIndex &index);
    void tag_files(QAction *action);
    void toggle_tags();
    void set_category(QAction *action);
    void add_category(QAction *action);
    void remove_category(QAction *action);
    void rate_file(QAction *action);
    void rate_files(QAction *action);
    void unsetFilterTable();
    void fileSelected(const QStringList &selected, const QStringList &deselected);

    // ---- Folder loading, row lookups, visited folders and signal wiring (browse/mainwindow_*.cpp,
    // app/mainwindow_wiring.cpp) ----
    void dirSelected(const QModelIndex &index);
    bool dirSelected(const QString &path);
    void iconView_up();
    void iconView_refresh();
    void tableDblClicked(const QModelIndex &index);
    void returnFocus();
    void refresh_after_filesystem_watcher_timeout();
    void make_dir();
    bool save_list_jpginfo_current_dir();
    bool save_list_jpginfo_current_dir_temporary();
    void scrollToIndexTree();
    void scrollToCurrentIndexTableIcon();
    void iconView_prev();
    void iconView_next();
    void completer_Selected(const QString &text);
    bool dirSelected_by_searchdialog(const QString &dir);
    // Shows a picture or folder given by its full path as the selected row of its folder.
    void open_dirfn(const QString &dirfn);

    // ---- Tools: animation player and folder sizes (app/mainwindow_tools.cpp) ----
    void size_of_Subfolders();
    void show_gif_animation();

    // ---- EXIF panel and the JPEG comment (app/mainwindow_exif.cpp) ----
    void showEXIF();
    void save_current_text(QString text);

    // ---- File copy, cut and paste (app/mainwindow_fileops.cpp) ----
    void copy_files();
    void cut_files();
    bool paste_dirs_files(Copy_move_destDir_mode dest_mode, const QString &dest_dir_tmp = QString());
    bool paste_dirs_files_to_current_dir();
    void update_pasting_dir(const QString &dirdn);
    void refresh_dir_after_pasteDir(const QString &src, const QString &dst);
    void fail_copy_message(const QString &text);
    void fail_move_message(const QString &text);

    // ---- Paste destinations, tree copy/cut, drops, utility commands (app/mainwindow_pastedest.cpp) ----
    void copy_files_to_fileDialog();
    void move_files_to_fileDialog();
    void copy_to_favorites(QAction *action);
    void move_to_favorites(QAction *action);
    void copyto_favorite_by_shortcuts(int n);
    void moveto_favorite_by_shortcuts(int n);
    void copyto_favorite_by_shortcut0();
    void copyto_favorite_by_shortcut1();
    void copyto_favorite_by_shortcut2();
    void copyto_favorite_by_shortcut3();
    void copyto_favorite_by_shortcut4();
    void moveto_favorite_by_shortcut0();
    void moveto_favorite_by_shortcut1();
    void moveto_favorite_by_shortcut2();
    void moveto_favorite_by_shortcut3();
    void moveto_favorite_by_shortcut4();
    void copy_dir();
    void cut_dir();
    void dragDrop_copy_move_dirs_files_to(QList<int> src_rows, QString target_dirdfn, Qt::DropAction action);
    void dragDrop_copy_move_dir_to(QString src_dirdn, QString target_dirdfn, Qt::DropAction action);
    bool paste_dirs_files_to_currentIndex();
    void refresh_dir();
    void invert_selection();

    // ---- Viewer input: magnifier, selection mode, copies, cursor timer (app/mainwindow_viewerinput.cpp)
    // ----
    void copyImage();
    void copyImage_this_size();
    void change_magnify(QAction *action);
    void set_actionGroup_selectRect_mode(QAction *action);
    void selectRect_zoom();
    void update_mouseMovementTimer();
    void stop_mouseMovementTimer_ifFullScreen();
    void start_mouseMovementTimer_ifFullScreen();

    // ---- Renaming and batch renaming (app/mainwindow_rename.cpp) ----
    bool rename();
    bool rename_dir();
    void batch_rename();

    // ---- Full screen, quitting, window commands, Open With, selection ratio and the information
    // dialogs (app/mainwindow_commandslots.cpp) ----
    void onToggleFullScreen();
    void mouseDoubleClicked(QMouseEvent *event);
    void thumbDblClicked(const QModelIndex &index);
    void esc_quit();
    void alwaysOnTop();
    void wheelEvent_zoom_in_out(int delta);
    void thumbNail_scrolling(int value);
    void thumbNail_scrolling_finished();
    void actionGroup_selectRect_triggered(QAction *action);
    void info();
    void about();

    // ---- Batch convert (app/mainwindow_convert.cpp) ----
    void batch_convert();

    // ---- Edit window: the Edit menu and the hand-over of pictures (app/mainwindow_edit.cpp) ----
    void editWindow();
    void editWindow_this_size();
    void actionGroup_edit_triggered(QAction *action);
    void selectRect_saveAs();
    void selectRect_saveAs_this_size();
    void pasteImage();
    void shootScreen();

    // ---- Save as and saving a picture (app/mainwindow_save.cpp) ----
    void saveAs();
    void saveAs(QImage &image_edited, JpgInfo jpginfo_edited);

    // ---- Deletion and the trash (app/mainwindow_delete.cpp) ----
    void key_delete_pressed();
    void delete_files();
    void delete_files(const QStringList &dirfns, Delete_option option = delete_normal);
    void remove_dir();

    // ---- Search and filter dialog (app/mainwindow_search.cpp) ----
    void search();
    void setSelected_fn_list();
    void reload_category_actions_on_mainwindows_searchdlg();

    // ---- Caption editing, zoom commands, paging and the slide show (app/mainwindow_captions.cpp,
    // app/mainwindow_zoom.cpp, app/mainwindow_slideshow.cpp) ----
    void createTiptionClicked();
    void pasteTiptionClicked();
    void tiption_dlg_pushButton_font_clicked();
    void tiption_dlg_pushButton_color_clicked();
    void tiption_dlg_alpha_slider_valueChanged(int value);
    void set_zoom_mode();
    void update_viewer_scrollBarPolicy();
    void set_view_mode_and_reload();
    void fitToWindowClicked();
    void fitToWidthClicked();
    void fitToHeightClicked();
    void zoomInClicked();
    void zoomOutClicked();
    void zoomByFactorClicked();
    void comboBox_zoomTo_currentTextChanged(const QString &text);
    void show_next();
    void show_next_rows(int row, int col);
    void show_previous();
    void wheelEvent_prev_next(int delta);
    void onToggleSlideShow();
    void resumeSlideShow();
    void show_slide();

    // ---- Languages, the notice panel and the drive watcher (app/mainwindow_languages.cpp,
    // app/mainwindow_notice.cpp, app/mainwindow_usb.cpp) ----
    void switchLanguage(QAction *action);
    void replyFinished_popup(NoticeFetch *reply, bool ok, const QByteArray &body, const QString &error);
    void popup_func();
    void popup_exec();
    void usbDetected();

    // ---- Printing (app/mainwindow_print.cpp) ----
    // Opens the print dialog for the selected pictures and folders.
    void print();

    // ---- Contact sheets (app/mainwindow_contactsheet.cpp) ----
    // Opens the contact-sheet dialog for the selected pictures and folders.
    void contactSheet();

    // ---- Deleting the Exif data of the selected pictures (app/mainwindow_deleteexif.cpp) ----
    // Removes the Exif data of the selected JPEG files, keeping their modification times.
    void deleteExif();

public:
    // A failure box's title and text, kept while the folder watcher is suspended: an outside
    // change made while the user reads the box would otherwise be taken as ours.
    struct DeleteFailure
    {
        QString title;
        QString text;
    };

    // ---- Construction, set-up and the window's parts, settings and shared state (app/mainwindow.cpp,
    // app/mainwindow_actions.cpp, app/mainwindow_views.cpp, app/mainwindow_settings.cpp) ----
    // Where the main window keeps its data files, and the names of those files.
    static QString dataFolder();

    // ---- Skins (app/mainwindow_skins.cpp) ----
    void create_skin_menu();
    void setSkin(int index);
    void check_skin_action(int index);

    // ---- Viewer management (app/mainwindow_viewers.cpp) ----
    int get_selected_row_by_fn(const QString &name) const;
    int get_selected_row_of_viewer(ImageViewer *viewer) const;
    int get_min_row_of_viewers() const;
    int get_max_row_of_viewers() const;
    QModelIndexList get_selected_column0_indexes() const;

    // ---- Read-ahead on a worker thread (app/mainwindow_readahead.cpp) ----
    // Paging's call: reads the next (direction > 0) or previous page ahead 40 ms after the last
    // step, so that fast paging only reads ahead where the user stops.
    // Paging marks its direction in the title; opening a picture reads ahead without a mark.
    void schedule_read_ahead(int direction, bool markTitle = true);

    // ---- Start-up: the window paints before the start pictures arrive (app/mainwindow_startup.cpp) ----
    // As main() starts the program: the frame and its menus are shown and painted first; the rest
    // of the window (init) and the command line's picture or the start folder follow behind that
    // frame, unless the window was closed meanwhile.
    void start(const QString &argument, bool fullscreen);
    // Until the window's first frame is painted, what run_after_first_paint was given waits, so that
    // it does not hold up that frame. With VEMLARIX_FIRST_PAINT set to "print" or "quit" (benchmarks
    // only), it also prints "first paint" once the frame is painted and "window complete" once the
    // built window has painted after start(); "quit" then ends the process.
    void watch_first_paint();
    // Runs what waits for the first frame (once); also after a while when no frame comes, as for
    // a window the desktop keeps hidden.
    void release_first_paint_tasks();
    // The EXIF panel, built when its dock first comes to the front (most starts never show it).
    ExifGroupBox *exif_panel();

    // ---- File-information text, picture commands and the viewer context menu
    // (app/mainwindow_viewercommands.cpp) ----
    void reload_category_actions();
    bool set_fileInfo_text(ImageViewer *viewer);
    void update_fileNum_text();
    void transform_thumbnail(QString dirfn, bool hflip, bool vflip, qint16 angle);
    QImage get_transformed_image(const QString &path) const;
    void select_whole_rows(const QModelIndexList &indexes);

    // ---- Context menus, favourite-folder menus, "Open With" and the enabling rule
    // (app/mainwindow_menus.cpp) ----
    // The tree, table and grid menus; run once by init() after the rename actions.
    void create_context_menus();
    void enDisable_menuActions(int where);
    void fill_favorites_menus();
    void check_current_favorite();
    void check_favorite_in_group(QActionGroup *group);
    void set_favorite_actions_text(bool hints);

    // ---- Sorting, shuffling, tags, categories, ratings, the table filter and the search
    // hand-over (app/mainwindow_sort.cpp, app/mainwindow_tags.cpp) ----
    void reload_set_category_actions();
    void reload_add_category_actions();
    void reload_remove_category_actions();
    void reload_select_category_actions();
    void shuffle_rows();
    void set_category_files(int rating);

    // ---- Folder loading, row lookups, visited folders and signal wiring (browse/mainwindow_*.cpp,
    // app/mainwindow_wiring.cpp) ----
    int row_of_fn(const QString &fn) const;
    QModelIndex source_index_of_fn(const QString &fn) const;
    QModelIndex proxy_index_of_fn(const QString &fn) const;
    int proxy_row_of_fn(const QString &fn) const;
    QModelIndex proxy_index_of_viewer(const ImageViewer *viewer) const;
    int proxy_row_of_viewer(const ImageViewer *viewer) const;
    int get_first_file_row() const;
    bool are_viewers_empty() const;
    QModelIndex get_selected_index_by_fn(const QString &fn) const;
    QModelIndex get_selected_index_of_viewer(const ImageViewer *viewer) const;
    QList<QModelIndex> unique_row_indexes(const QList<QModelIndex> &indexes) const;
    QStringList get_selected_fn_list(bool sort) const;
    QStringList get_selected_file_fn_list(bool sort) const;
    void add_visited_dir(const QString &dir);
    void connect_signals();

    // ---- Tools: animation player and folder sizes (app/mainwindow_tools.cpp) ----
    // Makes the animation player on first need.
    MoviePlayer *get_moviePlayer();
    // Frames of a GIF file for the viewer's menu (0 for anything else); leaves the player empty.
    int gif_frame_count(const QString &dirfn);

    // ---- File copy, cut and paste (app/mainwindow_fileops.cpp) ----
    bool file_operation_running() const;
    QModelIndexList sorted_unique_row_indexes(const QModelIndexList &indexes) const;
    void fill_copy_cut_list(const QModelIndexList &indexes, bool copy);
    bool remove_index(QList<QPersistentModelIndex> &indexes, const QString &name);
    // *reason, when given, receives the system's words for why the folder is not writable.
    static bool is_dir_writable(const QString &folder, QString *reason = nullptr);
    int count_picture_files(const QString &folder) const;
    PastePlan::Outcome paste_dirs(QList<FileManager *> &managers, const QStringList &paths,
                                  QList<JpgInfo> &records, const QString &dest_dir, QList<JpgInfo> &dest_list,
                                  QList<QPersistentModelIndex> &selected_indexes);
    // `from_viewer`: the paste was given in a viewer, where a single cut picture simply moves.
    PastePlan::Outcome paste_files(QList<FileManager *> &managers, const QStringList &paths,
                                   QList<JpgInfo> &records, const QString &dest_dir,
                                   QList<JpgInfo> &dest_list, QList<QPersistentModelIndex> &selected_indexes,
                                   bool from_viewer);
    void paste_renamed_dirs();
    void paste_renamed_files();
    bool after_paste_thread();

    // ---- Paste destinations, tree copy/cut, drops, utility commands (app/mainwindow_pastedest.cpp) ----
    void copy_cut_dir(bool copy);

    // ---- Renaming and batch renaming (app/mainwindow_rename.cpp) ----
    bool rename_folder(const QString &path);
    bool rename_file(const QString &path);

    // ---- Full screen, quitting, window commands, Open With, selection ratio and the information
    // dialogs (app/mainwindow_commandslots.cpp) ----
    // Height / width of a ratio text such as "16:9" or "4 x 3"; -1 (free) for anything else.
    static double ratio_from_text(const QString &text);
    // Starts a configured program on a picture, the path as one argument; tells the user when the
    // program does not start.
    bool start_openWith_process(const QString &program, const QString &path);
    // The file or folder that Properties shows: the one of the view that has the focus.
    QString properties_path() const;

    // ---- Edit window: the Edit menu and the hand-over of pictures (app/mainwindow_edit.cpp) ----
    void create_edit_menu();
    // The zoom factor of "this size": the fit ratio in the fit view, the record's zoom / 100 in the
    // zoom view, 1 otherwise.
    static double this_size_factor(int view_mode, double fit_ratio, double record_zoom);
    // The record of a file for the edit window: captions carried into the turned and mirrored
    // picture's frame and scaled by `ratio`, then no rotation and no mirroring.
    static JpgInfo record_for_edited_picture(const JpgInfo &record, int width, int height, double ratio);

    // ---- Save as and saving a picture (app/mainwindow_save.cpp) ----
    // Makes the save options and the save-as dialog on first use; both live as long as the window.
    SaveAsDialog *get_saveAsDialog();
    // Shows the save-as dialog for the picture the entry prepared and writes the file; `dirfn_src`
    // is the file the picture comes from (its name proposed, its Exif and date carried).
    void FromEditorMode(JpgInfo jpginfo, const QString &dirfn_src);

    // ---- Deletion and the trash (app/mainwindow_delete.cpp) ----
    // These add what went wrong to `failures`; the caller shows them with show_delete_failures().
    bool remove_files(const QStringList &paths, QList<DeleteFailure> *failures);
    bool remove_file(const QString &path);
    bool remove_dir_and_thumbs(const QString &folder, QList<DeleteFailure> *failures);
    bool move_files_to_trash(const QStringList &paths, QList<DeleteFailure> *failures);
    bool move_file_to_trash(const QString &path, QList<DeleteFailure> *failures);
    bool remove_thumbnail(const QString &path);
    bool delete_viewer_cut_items();

    // ---- Languages, the notice panel and the drive watcher (app/mainwindow_languages.cpp,
    // app/mainwindow_notice.cpp, app/mainwindow_usb.cpp) ----
    // The code used at start: a saved one as it is, else the language of the locale's name.
    static QString choose_locale(const QString &saved, const QString &system_name);
    // The toolkit catalogue used at start for a code.
    static QString toolkit_locale(const QString &code);
    void createLanguageMenu();

    bool notice_popup_allowed() const;

    // ---- Construction, set-up and the window's parts, settings and shared state (app/mainwindow.cpp,
    // app/mainwindow_actions.cpp, app/mainwindow_views.cpp, app/mainwindow_settings.cpp) ----
    // Where the main window keeps its data files, and the names of those files.
    static const char *const RectRatioFile;
    static const char *const OpenWithFile;
    static const char *const CategoriesFile;
    static const char *const CategoriesOrderFile;

    QString current_locale;
    QTranslator *translator = nullptr;
    QTranslator *translator_qt = nullptr;
    PreferenceDlg *preferenceDlg = nullptr;
    // True from construction until the last step of init().
    bool in_setup = true;
    int num_viewers_fullscreen = 1;
    QIcon folderIcon;
    QFont tiption_font;

    // Tool bar (create_tool_bar).
    QToolBar *toolBar = nullptr;
    QAction *actionTool_Save_As = nullptr;
    QAction *actionTool_Print = nullptr;
    QToolButton *toolButton_multiView = nullptr;
    QToolButton *toolButton_viewMode = nullptr;
    QToolButton *toolButton_sortBy = nullptr;
    QAction *actionThumb_nail = nullptr;
    QAction *actionShow_captions = nullptr;
    QAction *actionShow_rating = nullptr;
    QComboBox *comboBox_zoomTo = nullptr;
    QAction *actionTool_Zoom_In = nullptr;
    QAction *actionTool_Zoom_Out = nullptr;
    QAction *actionTool_Default_Zoom = nullptr;
    QAction *actionTool_Fit_to_Window = nullptr;
    TimerDownButton *rotateClockwiseButton = nullptr;
    TimerDownButton *rotateCounterButton = nullptr;
    QAction *actionKey_Rotate_Clockwise = nullptr;
    QAction *actionKey_Rotate_Counter = nullptr;
    QAction *actionKey_Flip_Horizontally = nullptr;
    QAction *actionKey_Flip_Vertically = nullptr;
    QAction *actionFull_Screen = nullptr;
    QAction *actionStart_Slideshow = nullptr;

    // Exclusive choices of the View menus and the menu-bar switch (create_actions).
    QAction *actionMenuBar = nullptr;
    QActionGroup *actionGroup_viewMode = nullptr;
    QActionGroup *actionGroup_multiView = nullptr;
    QActionGroup *actionGroup_sortBy = nullptr;
    QAction *actionDescending = nullptr;

    // Made by the language and skin menus; null until those steps exist.
    QActionGroup *actionGroup_language = nullptr;
    QAction *action_set_background_texture = nullptr;
    QActionGroup *actionGroup_skin = nullptr;
    BWskinStyle *bwSkinStyle = nullptr;

    // Viewers.
    int num_viewers = 1;
    ImageViewer *image_viewer[4] = {nullptr, nullptr, nullptr, nullptr};
    ImageViewer *current_viewer = nullptr;
    float scale_magnify = 5.0f;

    // Docks and the viewer area.
    QDockWidget *dock_treeView = nullptr;
    QDockWidget *dock_tableView = nullptr;
    QDockWidget *dock_exif = nullptr;
    QDockWidget *dock_viewers = nullptr;
    QGroupBox *centralGroupBox = nullptr;
    QSplitter *view_splitter = nullptr;
    QSplitter *view_splitter_left = nullptr;
    QSplitter *view_splitter_right = nullptr;

    // Folder and file actions (create_folder_actions).
    QAction *actionPrevious_Folder = nullptr;
    QAction *actionNext_Folder = nullptr;
    QAction *actionUp_Folder = nullptr;
    QAction *actionRefresh = nullptr;
    QAction *actionCreate_New_Folder = nullptr;
    QAction *actionRename = nullptr;
    QAction *actionCopy = nullptr;
    QAction *actionCut = nullptr;
    QAction *actionPaste = nullptr;
    QAction *actionDelete = nullptr;
    QAction *actionCopy_to = nullptr;
    QAction *actionMove_to = nullptr;

    // View-menu entries (fill_view_menus).
    QAction *actionShow_fileInfo = nullptr;
    QAction *actionZoom_In = nullptr;
    QAction *actionZoom_Out = nullptr;
    QAction *actionDefault_Zoom = nullptr;
    QAction *actionFit_to_Window = nullptr;
    QAction *actionFit_to_Width = nullptr;
    QAction *actionFit_to_Height = nullptr;
    QAction *actionRotate_ClockWise = nullptr;
    QAction *actionRotate_Counter_ClockWise = nullptr;
    QAction *actionFlip_Horizontally = nullptr;
    QAction *actionFlip_Vertically = nullptr;
    QAction *actionAlways_on_Top = nullptr;

    // Made with the context menus; null until that step exists.
    QAction *actionPlay_Animation = nullptr;
    QAction *actionInvert_Tags = nullptr;
    QAction *actionClear_Tags = nullptr;
    QAction *actionOpen_Folder = nullptr;

    // Navigation bar above the grid.
    QToolBar *navigationToolBar = nullptr;
    QGroupBox *navigationBox = nullptr;
    QComboBox *visitedComboBox = nullptr;
    QPushButton *clearHistoryButton = nullptr;
    QCompleter *dirCompleter = nullptr;

    QByteArray fullscreen_saved_state;

    // Views and models of the current folder. The grid and the two models below it have no
    // parent: the destructor frees them, the grid first, so that its threads stop.
    QTreeView *treeView = nullptr;
    TableView *tableView = nullptr;
    IconView *iconView = nullptr;
    TreeModel *treeModel = nullptr;
    List_jpgInfo_model *listModel = nullptr;
    StarSortFilterProxyModel *proxyModel = nullptr;
    StarDelegate *starDelegate = nullptr;

    // The shown folder, its list and what its thumbnails need, owned by the context; the names
    // below read it.
    BrowsingContext *const browsing = new BrowsingContext(this);
    const QString &current_dir() const { return browsing->folder(); }
    const QString &thumb_folder() const { return browsing->thumbFolder(); }
    const QStringList &name_filters() const { return browsing->nameFilters(); }
    const QSize &thumb_box() const { return browsing->thumbBox(); }
    QList<JpgInfo> *list_jpginfo() const { return browsing->records(); }
    const QHash<int, QString> &categories_hash() const { return browsing->categories(); }
    const QList<int> &categories_hash_keyOrder() const { return browsing->categoryOrder(); }
    const QStringList &proxy_filters() const { return browsing->filterNames(); }

    QString slash;
    QSize item_size;
    Lji_manager *lji_manager_ptr = nullptr;
    // The store's: the folders whose information file was written in this run, and that file's name.
    const QStringList &written_dirs() const;
    const QString &lji_file_name() const;
    ExifInfo *exifInfo = nullptr;
    QString current_dir_saved;
    bool restore_selection = false;
    QString last_seen_fn;
    int thumb_text_height = 20;
    int thumb_spacing_x = 20;
    int thumb_spacing_y = 20;
    int smooth_thumbnail = 0;
    ThumbnailWriter *thumbnailWriter = nullptr;
    bool is_scrolling = false;
    QString data_dir;
    QElapsedTimer *startup_timer = nullptr;
    // Watches the shown folder and its parent; the context's.
    FolderWatcher *const folderWatcher = browsing->watcher();
    QTimer *slideTimer = nullptr;
    QTimer *scrollTimer = nullptr;

    QString paste_dest_dir_last;
    QList<QPair<QString, QString>> list_favorites;
    QList<QPair<QString, QString>> list_rectRatio;
    QList<QPair<QString, QString>> list_openWith;
    double selectRect_ratio = -1.0;
    int current_skin_style = 0;

    // ---- Window shortcuts and key-map commands (app/mainwindow_shortcuts.cpp) ----
    QList<QShortcut *> window_shortcuts;
    QList<QShortcut *> shortcuts_copyTo_favorite;
    QList<QShortcut *> shortcuts_moveTo_favorite;

    // ---- Viewer management (app/mainwindow_viewers.cpp) ----
    int wobble_count = 1;

    // ---- Read-ahead on a worker thread (app/mainwindow_readahead.cpp) ----
    ReadAhead *readAhead = nullptr;
    QTimer *readAheadTimer = nullptr;
    int readAheadDirection = 0;
    bool readAheadMarksTitle = true;

    // ---- Start-up: the window paints before the start pictures arrive (app/mainwindow_startup.cpp) ----
    // Start pictures still being read; the viewers are filled when the last one is in.
    QStringList start_pictures_pending;
    bool first_paint_pending = false;

    // ---- Category, favourite and backup editors (app/mainwindow_lists.cpp) ----
    Categories *categoriesDlg = nullptr;
    Favorites *favoritesDlg = nullptr;
    BackupLji *backupLji = nullptr;

    // ---- File-information text, picture commands and the viewer context menu
    // (app/mainwindow_viewercommands.cpp) ----
    QMenu *viewerContextMenu = nullptr;
    QPoint viewer_menu_pos;
    bool category_actions_built = false;
    QMenu *copyToMenu = nullptr;
    QMenu *moveToMenu = nullptr;
    QMenu *switchToMenu = nullptr;
    QMenu *zoomFitMenu = nullptr;
    QMenu *rotateFlipMenu = nullptr;
    QMenu *assignCategoryMenu = nullptr;
    QMenu *ratingMenu = nullptr;
    QMenu *editMenu = nullptr;
    QMenu *wallpaperMenu = nullptr;
    QActionGroup *actionGroup_wallpaper = nullptr;
    QActionGroup *actionGroup_category = nullptr;
    QActionGroup *actionGroup_rating = nullptr;
    QAction *actionCreate_Caption = nullptr;
    QAction *actionPaste_Caption = nullptr;
    QAction *actionProperties = nullptr;

    // The file table's and the grid's entries of these commands.
    QMenu *categoryMenu = nullptr;
    QMenu *categorySelectMenu = nullptr;
    QActionGroup *actionGroup_selectCategory = nullptr;
    QMenu *tagMenu = nullptr;
    QAction *actionShow_Tagged_Only = nullptr;
    QMenu *batchMenu = nullptr;
    QAction *actionSet_Timestamp = nullptr;
    QAction *actionCompare_Images = nullptr;
    QAction *actionFix_Icons = nullptr;
    lastModifiedDialog *timestampDialog = nullptr;

    // ---- Context menus, favourite-folder menus, "Open With" and the enabling rule
    // (app/mainwindow_menus.cpp) ----
    QMenu *dirContextMenu = nullptr;
    QMenu *fileContextMenu = nullptr;
    QMenu *iconContextMenu = nullptr;
    QAction *actionDir_Copy = nullptr;
    QAction *actionDir_Cut = nullptr;
    QAction *actionDir_Paste = nullptr;
    QAction *actionDir_Delete = nullptr;
    QAction *actionDir_Create_New_Folder = nullptr;
    QAction *actionDir_Refresh = nullptr;
    QAction *actionInvert_Selection = nullptr;
    QAction *actionDelete_EXIF_Info = nullptr;
    QAction *actionCopy_Text = nullptr;
    QActionGroup *actionGroup_favorites = nullptr;
    QActionGroup *actionGroup_copyTo = nullptr;
    QActionGroup *actionGroup_moveTo = nullptr;
    QAction *actions_copyTo_favorite[20] = {};
    QAction *actions_moveTo_favorite[20] = {};
    QList<QAction *> actions_favorite;
    QActionGroup *actionGroup_openWith = nullptr;
    UdTableDlg *udTableDlg_openWith = nullptr;
    QActionGroup *actionGroup_selectRect = nullptr;
    UdTableDlg *udTableDlg_rectRatio = nullptr;

    // ---- Sorting, shuffling, tags, categories, ratings, the table filter and the search
    // hand-over (app/mainwindow_sort.cpp, app/mainwindow_tags.cpp) ----
    // Submenus of the table's and grid's "Category" menu.
    QMenu *categoryAddMenu = nullptr;
    QMenu *categoryRemoveMenu = nullptr;

    // The table's and grid's "Assign Rating" (acts on every selected row).
    QMenu *filesRatingMenu = nullptr;
    QActionGroup *actionGroup_addCategory = nullptr;
    QActionGroup *actionGroup_removeCategory = nullptr;
    QActionGroup *actionGroup_filesRating = nullptr;
    QActionGroup *actionGroup_tag = nullptr;
    QList<QAction *> set_category_actionList;
    QList<QAction *> add_category_actionList;
    QList<QAction *> remove_category_actionList;
    QList<QAction *> select_category_actionList;
    // The search dialog's selected result paths; unset while there is no search dialog, when the
    // paths handed over are taken as all it has selected. Set by create_search_dialog().
    std::function<QStringList()> searchDialog_selected_dirfns;

    // ---- Tools: animation player and folder sizes (app/mainwindow_tools.cpp) ----
    MoviePlayer *moviePlayer = nullptr;
    SubDirSizeWidget *subDirSizeWidget = nullptr;
    QAction *actionSize_of_Subfolders = nullptr;

    // ---- EXIF panel and the JPEG comment (app/mainwindow_exif.cpp) ----
    ExifGroupBox *exifGroupBox = nullptr;
    JpegCommentEditor jpegCommentEditor;

    // ---- File copy, cut and paste (app/mainwindow_fileops.cpp) ----
    // The internal clipboard; the system clipboard is never used for files.
    QStringList copy_cut_src_dirdfn_list;
    QList<JpgInfo> copy_cut_src_jpgInfo_list;
    bool copy_flag = true;
    int paste_progress_step = -1;
    FileProgressWidget *fileProgressWidget = nullptr;
    QList<QPair<QString, QString>> rename_src_dirdn_dst_dirdn_list;
    QList<QPair<QString, QString>> rename_src_dirfn_dst_dirfn_list;
    AfterPasteValues apv;
    // Bytes per chunk of a pasted file's copy: between two chunks the window paints and hears Cancel.
    qint64 paste_chunk_bytes = qint64(8) << 20;

    // ---- Viewer input: magnifier, selection mode, copies, cursor timer (app/mainwindow_viewerinput.cpp)
    // ----
    QMenu *magnifierMenu = nullptr;
    QAction *actionSmooth = nullptr;
    QActionGroup *actionGroup_magnifier = nullptr;
    QActionGroup *actionGroup_selectRect_mode = nullptr;
    QAction *actionSelection_Mode_ptr = nullptr;
    QTimer *mouseMovementTimer = nullptr;

    // ---- Renaming and batch renaming (app/mainwindow_rename.cpp) ----
    QAction *actionDir_Rename = nullptr;

    // ---- Full screen, quitting, window commands, Open With, selection ratio and the information
    // dialogs (app/mainwindow_commandslots.cpp) ----
    // What was shown before full screen, restored on leaving it.
    bool visible_dock_treeView = true;
    bool visible_dock_tableView = true;
    bool visible_dock_exif = true;
    bool visible_centralGroupBox = true;
    bool visible_dock_viewers = true;
    bool visible_toolBar = true;
    bool visible_main_menubar = true;

    // ---- Batch convert (app/mainwindow_convert.cpp) ----
    // The dialog while batch_convert() runs it, else null.
    ConvertDlg *convertDlg = nullptr;

    // ---- Edit window: the Edit menu and the hand-over of pictures (app/mainwindow_edit.cpp) ----
    // The one edit window of the run (the slot editWindow() takes the name the window would have).
    EditWindow *edit_window = nullptr;
    QActionGroup *actionGroup_edit = nullptr;
    QAction *actionRGB = nullptr;
    QAction *actionBCG = nullptr;
    QAction *actionHue_Saturation = nullptr;
    QAction *actionSet_Opacity = nullptr;
    QAction *actionBits = nullptr;
    QAction *actionGrayscale_Negative_Sepia = nullptr;
    QAction *actionChange_Color = nullptr;
    QAction *actionColoring_Area = nullptr;
    QAction *actionBlur = nullptr;
    QAction *actionSharpen = nullptr;
    QAction *actionSketch = nullptr;
    QAction *actionOil_Painting = nullptr;
    QAction *actionBumpy = nullptr;
    QAction *actionEmbossing = nullptr;
    QAction *actionMosaic = nullptr;
    QAction *actionImprove_Color = nullptr;
    QAction *actionImprove_Brightness = nullptr;
    QAction *actionRemove_Unwanted_Dot = nullptr;
    QAction *actionFix_Red_Eye = nullptr;
    QAction *actionCrop = nullptr;
    QAction *actionScale_Image = nullptr;
    QAction *actionResize_Canvas = nullptr;
    QAction *actionTilt = nullptr;
    // Where the picture handed to the edit window came from, for the later save.
    saveorigin::FromMode edit_fromMode = saveorigin::FromMode::Viewer;
    // Whether something receives the edit window's saved picture.
    // Takes the screen shot; replaceable so that a failing grab can be tried.
    std::function<bool(QScreen *, QImage *, QString *)> screen_grabber;

    // ---- Save as and saving a picture (app/mainwindow_save.cpp) ----
    class SaveOptionDlg *saveOptionDlg = nullptr;
    class SaveAsDialog *saveAsDialog = nullptr;

    // ---- Search and filter dialog (app/mainwindow_search.cpp) ----
    SearchDialog *searchDialog = nullptr;

    // ---- Caption editing, zoom commands, paging and the slide show (app/mainwindow_captions.cpp,
    // app/mainwindow_zoom.cpp, app/mainwindow_slideshow.cpp) ----
    // One caption dialog and one copied caption for the four viewers.
    TiptionDlg *tiptionDlg = nullptr;
    TiptionItem *copied_tiptionItem = nullptr;

    // 0 while a fit mode is chosen, 1 for Previous Zoom and Zoom by Factor.
    int view_mode = 0;
    QTimer *timer_slideShow = nullptr;

    // ---- Languages, the notice panel and the drive watcher (app/mainwindow_languages.cpp,
    // app/mainwindow_notice.cpp, app/mainwindow_usb.cpp) ----
    NoticeClient *networkManager = nullptr;
    NoticeFetch *noticeReply = nullptr;
    QTimer *popupTimer = nullptr;
    NivrelDlg *noticeDlg = nullptr;
    NivrelButton *searchNotice = nullptr;
    NivrelButton *saveAsNotice = nullptr;
    NivrelButton *preferenceNotice = nullptr;

    UsbDetector *usbDetector = nullptr;
    QThread *usbThread = nullptr;
    QTimer *usbTimer = nullptr;
    // Counts the mounted volumes; set before init() to watch something else.
    std::function<int()> volume_counter;
    // How often the volumes are counted; set before init() to watch faster.
    int volume_poll_ms = 3000;

protected:
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

    // ---- Construction, set-up and the window's parts, settings and shared state (app/mainwindow.cpp,
    // app/mainwindow_actions.cpp, app/mainwindow_views.cpp, app/mainwindow_settings.cpp) ----
private:
    QByteArray fullscreen_saved_geometry;

    void create_actions();
    void create_views();
    void create_folder_actions();
    void create_navigation_bar();
    void create_docks();
    // The docks' width on a first run: their titles and the EXIF panel's values whole.
    int first_run_docks_width() const;
    // A column of the file table: its given width, or what its title (and a date) needs.
    int table_column_width(int column, int given) const;
    void create_tool_bar();
    void fill_view_menus();
    void create_viewers();
    void create_view_splitters();
    void readSettings();
    void load_keymap();
    void write_data_files();
    // The folder start-up opens when no existing picture or folder was given.
    QString start_folder() const;
    void log_startup_time(const char *checkpoint) const;

    // ---- Window shortcuts and key-map commands (app/mainwindow_shortcuts.cpp) ----
private:
    void create_key_actions();
    void connect_key_actions();
    // The zoom box's choice reaches comboBox_zoomTo_currentTextChanged with the entry's text.
    void connect_zoomTo_combo();
    void create_window_shortcuts();
    void create_favorite_shortcuts();
    void create_zoom_key();

    // ---- Skins (app/mainwindow_skins.cpp) ----
private:
    // The program's style (the base style with its own group box frame); a new one when fresh,
    // else only when another style runs.
    void apply_program_style(bool fresh);

    // ---- Viewer management (app/mainwindow_viewers.cpp) ----
private:
    ViewerManager *viewerManager = nullptr;
    // Hands every viewer its settings, looks and switches and wires the viewer area; run once by
    // init() after create_view_splitters().
    void setup_viewer_management();
    void push_viewer_settings();
    OverlayLooks overlay_looks() const;

    // ---- Read-ahead on a worker thread (app/mainwindow_readahead.cpp) ----
private:
    // Gives the viewers their read-ahead worker; run once by setup_viewer_management().
    void setup_read_ahead();

    // ---- Start-up: the window paints before the start pictures arrive (app/mainwindow_startup.cpp) ----
private:
    // Set by dirSelected_first_time around the first folder: the selection's pictures are read on
    // the read-ahead worker and the viewers filled when they arrive.
    bool start_pictures_deferred = false;
    // fileSelected's first step: true when it queued the selection's pictures instead of loading
    // them. Any other selection drops what is still pending.
    bool defer_start_pictures();
    void start_picture_settled(const QString &path);
    // Runs the task once the first frame is painted, or at once when no frame is awaited.
    void run_after_first_paint(const std::function<void()> &task);
    QList<std::function<void()>> after_first_paint_tasks;

    // ---- Category, favourite and backup editors (app/mainwindow_lists.cpp) ----
private:
    QAction *actionEdit_Categories = nullptr;
    // Made right after the store; the backup step hooks into the store's first write of a folder.
    void create_list_editors();
    // Adds the editor to the table's and the grid's "Category" menu, made with the viewer commands.
    void create_category_menu();

    // ---- File-information text, picture commands and the viewer context menu
    // (app/mainwindow_viewercommands.cpp) ----
private:
    // The file table's and the grid's entries of these commands.
    QAction *actionConvert = nullptr;
    QAction *actionTool_Open = nullptr;

    // Builds the menus and wires the commands; run once by init() after the viewers exist.
    void setup_viewer_commands();
    // The counter text of a viewer: selection mark, position among the file rows, file rows.
    QString fileNum_text_of(const ImageViewer *viewer) const;
    QString title_of_current_viewer() const;
    bool write_wallpaper_file(const QImage &image, const QString &path, QString *error) const;

    // ---- Context menus, favourite-folder menus, "Open With" and the enabling rule
    // (app/mainwindow_menus.cpp) ----
private:
    // The favourites and "Open With" menus, from lists the settings have read.
    void create_user_list_menus();
private slots:
    // Selection menu: mouse modes, the user's selection ratios and their editor.
    void create_rectRatio_menu();

    // ---- Sorting, shuffling, tags, categories, ratings, the table filter and the search
    // hand-over (app/mainwindow_sort.cpp, app/mainwindow_tags.cpp) ----
private:
    // Made after the category menu and before the key map, which binds Invert and Clear Tags.
    void create_mark_menus();
    void build_category_actions_once();

    // The file-information refresh after a mark changed.
    void refresh_info_after_marks();
    // Stores an edited copy back at its place in the list.
    void write_back(int row, const JpgInfo &e);
    // List rows of the selected table rows, in table order; rows that map to no record are left out.
    QList<int> selected_list_rows() const;
    // Tells the views and the proxy's sorting of new values in the columns `first`..`last` (only
    // `first` when `last` is -1) of the list rows given.
    void announce(const QList<int> &rows, int first, int last = -1);

    // ---- Folder loading, row lookups, visited folders and signal wiring (browse/mainwindow_*.cpp,
    // app/mainwindow_wiring.cpp) ----
private:
    // Reports a folder that is gone; the title is "Sorry".
    void warn_sorry(const QString &text);
    void unwatch_folders();
    void watch_folders(const QString &dir, const QString &parentDir);

    // ---- Tools: animation player and folder sizes (app/mainwindow_tools.cpp) ----
private:
    // Made by init(): the folder-size window and its command.
    void create_tools();
private slots:
    // Hides and empties the player when a folder is left.
    void unload_moviePlayer();

    // ---- EXIF panel and the JPEG comment (app/mainwindow_exif.cpp) ----
private:
    // Makes the panel on the window's ExifInfo and connects its save; run by init() before the docks.
    void create_exif_panel();

    // ---- Damaged information files, failed saves and unsaved changes (app/mainwindow_filesafety.cpp) ----
private:
    // Folders whose information file could not be written: their changes live in memory only,
    // which the status bar says, and a reload or another folder asks before throwing them away.
    QStringList unsaved_dirs;
    QLabel *unsaved_label = nullptr;
    void show_unsaved_mark();
    bool may_leave_unsaved();
    // Asks whether the changes of `dir` that could not be saved may be lost; No is the default.
    bool may_lose_unsaved(const QString &dir);
    // Before quitting: every folder with changes not saved, the shown one first, is asked about.
    bool may_quit_unsaved();
private slots:
    // Damaged information files and failed saves, told to the user.
    void init_lji_warnings();
    void warn_lji(const QString &text);

    // ---- File copy, cut and paste (app/mainwindow_fileops.cpp) ----
private:
    // Set for the whole of a file operation, from its first question to its last step.
    bool fileops_busy = false;
    bool paste_dest_ignores_case = false;
    // What failed in the running paste, summed up at its end.
    QStringList paste_failures;
    // Targets that were not replaced, and the destination records their overwrite took out.
    QStringList paste_failed_targets;
    QHash<QString, JpgInfo> overwritten_dest_records;
    QAction *navigation_copy = nullptr;
    QAction *navigation_cut = nullptr;
    QAction *navigation_paste = nullptr;
    QAction *navigation_delete = nullptr;

    void setup_fileops();
    // The "Impossible" warning of a folder that failed the writability test, with the reason.
    void warn_impossible(const QString &text, const QString &reason);

    int ask_overwrite(OverwriteDlg *dialog, bool single);
    // The steps of paste_dirs_files, in their order.
    // True when a viewer has the focus as the paste begins.
    bool note_paste_focus() const;
    // The folder the paste goes to; empty when it goes nowhere (refused, cancelled or not writable).
    QString choose_paste_dest(Copy_move_destDir_mode dest_mode, const QString &dest_dir_tmp);
    // A move takes the items out of their folders: those must be writable, and moved folders too.
    bool sources_movable(const QStringList &parents, const QStringList &dirs);
    void start_paste_progress(int total);
    // Plans and runs the paste into dest; false when nothing was run (cancelled, or nothing to do).
    bool run_paste(const QString &dest, const QStringList &dirs, QList<JpgInfo> dir_records,
                   const QStringList &files, QList<JpgInfo> file_records, bool from_viewer);
    void run_paste_jobs(const QList<FileManager *> &dir_jobs, const QList<FileManager *> &file_jobs,
                        const QString &dest);
    // Connects a paste job's signals to the window and its progress.
    void attach_paste_job(FileManager *job);
    void take_dest_record(QList<JpgInfo> &dest_list, const QString &name);
    void single_move(const QString &source, const QString &target);
    // Writes the destination's information file with the records of the items about to arrive.
    void keep_arriving_records();
    // The paste's jobs report their bytes to the progress window and stop at its Cancel.
    void attach_paste_progress(FileManager *job);
    void start_paste_bytes();
    void replace_current_list(QList<JpgInfo> &fresh, const QStringList &selected_names);
    // After the list changed: each viewer finds its picture's row again, or is emptied when the
    // picture left the list.
    void refind_viewer_rows();
    // Before a move or rename of the files or folders `sources`, and of the first of each pair
    // of `renamed` (source, target).
    void let_go_of_moving_movie(const QStringList &sources,
                                const QList<QPair<QString, QString>> &renamed = {});
    void show_rows_from(int row);
    // Refreshes these folders of the tree (the whole tree for an empty path) and keeps its
    // expanded rows, its current folder and its scroll place.
    void refresh_tree_keeping_view(const QStringList &folders);
    void show_paste_failures();
    void note_skipped_entries(const QStringList &paths);
    // Asked when the trash cannot take a folder that a paste replaces.
    bool confirm_delete_for_good(const QString &path, const QString &reason);
    // For the paste's summary: folders a cancel left with part of what they were to hold.
    void note_partial_folders(const QStringList &paths);

    // ---- Paste destinations, tree copy/cut, drops, utility commands (app/mainwindow_pastedest.cpp) ----
private:
    // Connects the drops of the table, the grid and the tree; run by init().
    void create_paste_destinations();
    // Says so when a favourite's folder is missing, and takes it out of the menus.
    bool favorite_folder_exists(const QString &folder);

    bool viewer_has_focus() const;
    bool fill_copy_cut_list_from_viewer(bool copy);
    void copy_move_files_to_fileDialog(bool copy);
    void copy_move_to_favorite(const QString &folder, bool copy, bool viewer_only);
    void copy_move_to_favorite_by_shortcut(int n, bool copy);

    // ---- Viewer input: magnifier, selection mode, copies, cursor timer (app/mainwindow_viewerinput.cpp)
    // ----
private:
    QAction *actionNormal_Mode = nullptr;
    // The shared cursor timer, made before the viewers so that they connect to it.
    void create_mouseMovementTimer();
    // The menus and hand-overs of viewer input; run once by init() after the wiring.
    void setup_viewer_input();
    // Gives every viewer scale_magnify and selectRect_ratio as they are now; run whenever either
    // changes.
    void hand_viewer_values();
private slots:
    void show_copy_refused(const QString &text);

    // ---- Renaming and batch renaming (app/mainwindow_rename.cpp) ----
private:
    QAction *actionBatch_Rename = nullptr;
    QAction *actionBatch_Convert = nullptr;
    // Makes the folder-tree and batch entries and connects the rename commands; run by init().
    void create_rename_actions();

    // Which step of a single rename failed.
    enum class RenameStep { Done, Plan, Rename };
    // Renames one entry of `folder` on disk, its records following through the rename plan.
    RenameStep rename_entry(const QString &folder, const QString &oldName, const QString &newName,
                            QString *error);
    void rename_visited_dirs(const QString &oldPath, const QString &newPath);
    void notify_list_renamed();
    void reselect_rows_from(int row);

    // ---- Full screen, quitting, window commands, Open With, selection ratio and the information
    // dialogs (app/mainwindow_commandslots.cpp) ----
private:
    // The hints "Always on Top" added to the window's flags, taken back when it is unchecked.
    Qt::WindowFlags alwaysOnTop_added_hints;
    // Connects the sources of these commands that the key-action table does not hold; run by init().
    void setup_command_slots();

    // ---- Edit window: the Edit menu and the hand-over of pictures (app/mainwindow_edit.cpp) ----
private:
    // Puts the Edit menu's submenus into the viewer's context menu.
    void fill_edit_popup(QMenu *menu);
    void create_edit_window();
    double current_this_size_factor() const;
    SaveAsDialog *prepare_saveAsDialog(saveorigin::FromMode fromMode);
    // Connects the save-as dialog's savedSuccessfully() to the edit window once.
    void attach_saveAsDialog(SaveAsDialog *dialog);
    void prepare_edit_entry(saveorigin::FromMode fromMode);
    void show_edit_window(bool cursorTimers);
    bool crop_in_edit_window(const QRectF &rect);
    bool open_edit_window_this_size();

    // ---- Save as and saving a picture (app/mainwindow_save.cpp) ----
private:
    // An edited picture's save, `dirfn_src` the file it was made from.
    void save_edited(QImage &image_edited, const JpgInfo &jpginfo_edited, const QString &dirfn_src);
    // Puts a written file's record into the current folder's list at its sorted row.
    void put_saved_record(const JpgInfo &record, bool *added, int *row);
    // The save-as dialog made a folder or trashed an entry in `dir`: the tree and the list follow.
    void saveAs_entries_changed(const QString &dir);

    // ---- Deletion and the trash (app/mainwindow_delete.cpp) ----
private:
    void show_delete_failures(const QList<DeleteFailure> &failures);
    // Removes the current folder's rows (source rows) in contiguous ranges, last range first.
    void remove_source_rows(QList<int> rows);

    // ---- Search and filter dialog (app/mainwindow_search.cpp) ----
private:
    // Makes the dialog with its pointers into the window and connects its signals; run by init().
    void create_search_dialog();

    // ---- Caption editing, zoom commands, paging and the slide show (app/mainwindow_captions.cpp,
    // app/mainwindow_zoom.cpp, app/mainwindow_slideshow.cpp) ----
private:
    QAction *actionTool_Previous = nullptr;
    QAction *actionTool_Next = nullptr;
    // Set while a slide-show step pages, so that a tick during its waits does nothing.
    bool slideShow_step_running = false;
    // Made before the wiring: the dialog and the copied caption, the slide-show timer and the tool
    // bar's paging entries. Then, after the settings and the wiring, the zoom mode and the viewers'
    // paging and zoom signals.
    void create_tiption_dlg();
    void create_paging_actions();
    void setup_zoom_and_paging();
    // A zoom step (target -1) or a zoom to the target percent on the current or all viewers.
    void zoom_viewers(int direction, int target);
    // The synchronised zoom numbered `run` is applied in every viewer: the two-way wiring is back.
    void end_sync_zoom(int run);
    int sync_zoom_run = 0;
    void fit_viewers(int mode);
    // Selects the rows as the new page and makes (from, col) current.
    void select_page(int from, int to, int col);
    void set_slideShow_mode(bool on);

    // ---- Languages, the notice panel and the drive watcher (app/mainwindow_languages.cpp,
    // app/mainwindow_notice.cpp, app/mainwindow_usb.cpp) ----
private:
    // A code's fixed menu text.
    static QString language_menu_text(const QString &code);
    void load_translations(const QString &code, const QString &toolkit_code);
    // Run by the constructor before the form is built.
    void choose_language(const QString &saved);

    // Pop-up interval from the start-up page's reply (at least a minute).
    static int popup_interval_ms(bool failed, const QByteArray &body);
    void create_notice_request();
    void send_startup_notice_request();
    NivrelButton *embed_notice(QBoxLayout *layout, int position, QWidget *dialog);
    void embed_preference_notice();
    void start_search_notice();
    void embed_saveAs_notice();

    void create_usb_detector();
    void stop_usb_detector();
};
