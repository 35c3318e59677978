#pragma once

#include "metadata/gpsplaces.h"
#include "metadata/searchcriteria.h"
#include "store/jpginfo.h"
#include "store/pastetypes.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QIcon>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class BrowsingContext;
class GpsTableDlg;
class GpsTreeDlg;
class Lji_manager;
class SearchThread;
class QAction;
class QActionGroup;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QIntValidator;
class QItemSelection;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QRadioButton;
class QSettings;
class QShortcut;
class QSortFilterProxyModel;
class QSpinBox;
class QStandardItemModel;
class QVBoxLayout;

// The search-and-filter dialog. With "Include Subfolders" ticked it searches a folder tree and
// lists the matches page by page; without, it searches the main window's folder alone and hands
// the matches to the main window's table filter. The search runs on a SearchThread; the dialog
// only reads the matches it hands over.
class SearchDialog : public QDialog
{
    Q_OBJECT

public:
    // Where each result row keeps its entry's full path.
    static constexpr int PathRole = Qt::UserRole + 1;

    // What the window browses (folder, list, picture kinds, thumbnail folder and box, categories)
    // is read from the context when it is wanted; the data folder is fixed for the program's run.
    SearchDialog(QWidget *parent, BrowsingContext *browsing, Lji_manager *lji_manager,
                 const QString &data_dir);
    ~SearchDialog() override;

    // The window's programs for "Open With"; the menu is made from them at every preparation.
    void set_openWith_list(const QList<QPair<QString, QString>> &programs) { list_openWith = programs; }

    // Before every show: builds the form on first use, then takes the start folder.
    void prepare(const QString &current_dir);
    bool is_built() const { return built != nullptr; }
    bool is_searching() const { return !searchThread_list.isEmpty(); }

    void build_ui();
    void create_result_model();
    void readSettings();
    void writeSettings();
    void reload_categories();
    void reload_category_comboBox();
    void reload_openWith_menu();
    void reload_gps_places();
    void reload_add_category_actions();
    void reload_remove_category_actions();
    void create_context_menu();
    void create_rating_actions();
    QIcon result_icon(const QString &path, const JpgInfo &record);
    // The cache file of a result icon at the chosen icon size.
    QString icon_cache_file(const QString &path) const;

    void fill_criteria(SearchThread *thread);
    void begin_search();
    void start_search();
    void stop_search();
    void save_current_list();
    void show_result_page();
    void remove_all_rows();
    // Takes these paths out of the result list (first equal entry each) and shows the page again.
    void remove_results(QStringList paths);

    QStringList get_selected_dirfns() const;
    QString current_dirfn() const;
    void set_selected_fn_list(const QStringList &names);
    // Deselects folders and missing files; false when there are no results to act on.
    bool prepare_context_menu();
    void fill_copy_cut_list(bool copy);
    // Sorts the paths and splits them by folder.
    static QList<QStringList> group_by_folder(QStringList paths);
    // The paths whose files are no longer there.
    static QStringList gone_paths(const QStringList &paths);
    void refresh_tooltips();
    void start_openWith_process(const QString &program, const QString &file);

    // Not owned: the window's browsing context and store.
    BrowsingContext *browsing;
    Lji_manager *lji_manager_ptr;
    // The name of the window's last-selected file when asked: the current folder's list is
    // written with it before a search reads the folder's information file.
    std::function<QString()> last_selected_fn;
    QList<QPair<QString, QString>> list_openWith;

    QString slash = QStringLiteral("/");
    GpsPlaceList gps_list_pair_str_str;
    float gps_unit_factor = 1.0f;
    GpsTableDlg *gpsTableDlg = nullptr;
    GpsTreeDlg *gpsTreeDlg = nullptr;

    QString dir_init;
    QSize iconSize{-1, -1};
    SearchResultList searchResult_list;
    QMutex searchResult_mutex;
    QList<SearchThread *> searchThread_list;
    // The folders the finished workers of this search could not read.
    QStringList unreadable_dirs;
    int current_page = 0;
    int proxy_count = 0;   // entries passed on to proxy_filters in this search
    int handled_count = 0; // entries the live update has looked at in this search
    // The count in the title changes at most this often while matches pour in.
    static constexpr qint64 count_interval_ms = 250;
    QElapsedTimer count_shown;
    int count_in_title = 0;
    QTimer count_timer;
    QStringList selected_fn_list;

    // The built marker: the top-level layout, null until build_ui() ran.
    QVBoxLayout *built = nullptr;

    QListView *listView = nullptr;
    QStandardItemModel *searchResult_model = nullptr;
    QSortFilterProxyModel *searchResult_proxy = nullptr;
    QIntValidator *intValidator = nullptr;

    QGroupBox *barGroupBox = nullptr;
    QCheckBox *recursiveCheckBox = nullptr;
    QLabel *iconSizeLabel = nullptr;
    QComboBox *iconSizeComboBox = nullptr;
    QSpinBox *spinbox_iconsPerPage = nullptr;
    QPushButton *prevPage_pushButton = nullptr;
    QPushButton *nextPage_pushButton = nullptr;
    QLabel *page_label = nullptr;
    QPushButton *search_pushButton = nullptr;
    QShortcut *shortcut_next = nullptr;
    QShortcut *shortcut_previous = nullptr;

    QGroupBox *hGroupBox_dirfile = nullptr;
    QComboBox *comboBox_dirfile = nullptr;
    QGroupBox *hGroupBox_type = nullptr;
    QComboBox *comboBox_type = nullptr;
    QGroupBox *hGroupBox_orientation = nullptr;
    QComboBox *comboBox_orientation = nullptr;
    QGroupBox *hGroupBox_tag = nullptr;
    QComboBox *comboBox_tag = nullptr;
    QGroupBox *hGroupBox_category = nullptr;
    QComboBox *comboBox_category = nullptr;
    QGroupBox *hGroupBox_ratings = nullptr;
    QCheckBox *ratingCheckBox[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    QGroupBox *hGroupBox_dimension = nullptr;
    QLineEdit *lineEdit_width_from = nullptr;
    QLineEdit *lineEdit_height_from = nullptr;
    QLineEdit *lineEdit_width_to = nullptr;
    QLineEdit *lineEdit_height_to = nullptr;
    QGroupBox *hGroupBox_size = nullptr;
    QLineEdit *lineEdit_size_from = nullptr;
    QLineEdit *lineEdit_size_to = nullptr;
    QGroupBox *hGroupBox_date = nullptr;
    QDateEdit *dateEditFrom = nullptr;
    QDateEdit *dateEditTo = nullptr;
    QPushButton *calendarFromButton = nullptr;
    QPushButton *calendarToButton = nullptr;
    QCalendarWidget *calendarFrom = nullptr;
    QCalendarWidget *calendarTo = nullptr;
    QGroupBox *gGroupBox_pattern = nullptr;
    QLineEdit *patternLineEdit = nullptr;
    QRadioButton *keyword_radioButton = nullptr;
    QRadioButton *regexp_radioButton = nullptr;
    QCheckBox *caseSensitivecheckBox = nullptr;
    QCheckBox *filenameCheckBox = nullptr;
    QCheckBox *captionCheckBox = nullptr;
    QCheckBox *commentCheckBox = nullptr;
    QGroupBox *groupBox_gps = nullptr;
    QPushButton *pushButton_gps_map = nullptr;
    QComboBox *comboBox_gps_where = nullptr;
    QSpinBox *spinBox_gps_distance = nullptr;
    QComboBox *comboBox_gps_unit = nullptr;
    QPushButton *pushButton_gps_edit = nullptr;
    QPushButton *pushButton_gps_find = nullptr;

    QMenu *contextMenu = nullptr;
    QMenu *categoryMenu = nullptr;
    QMenu *addCategoryMenu = nullptr;
    QMenu *removeCategoryMenu = nullptr;
    QMenu *ratingMenu = nullptr;
    QMenu *openWithMenu = nullptr;
    QActionGroup *actionGroup_addCategory = nullptr;
    QActionGroup *actionGroup_removeCategory = nullptr;
    QActionGroup *actionGroup_rating = nullptr;
    QActionGroup *actionGroup_openWith = nullptr;
    QList<QAction *> addCategory_actions;
    QList<QAction *> removeCategory_actions;
    QAction *actionRefresh_Icons = nullptr;
    QAction *actionCopy = nullptr;
    QAction *actionCut = nullptr;
    QAction *actionCopy_to = nullptr;
    QAction *actionMove_to = nullptr;
    QAction *actionDelete = nullptr;
    QAction *actionOpen_Folder = nullptr;
    QAction *actionProperties = nullptr;

signals:
    void dirSelectedSignal(const QString &dir);
    void fileSelectedSignal(const QStringList &selected, const QStringList &deselected);
    void setSelected_fn_list_signal();
    void filterTable_signal();
    // The selected results for the window's clipboard: their paths, their records (one each,
    // same order) and whether they were copied (true) or cut.
    void copy_cut_list_signal(const QStringList &dirfns, const QList<JpgInfo> &records, bool copy);
    void paste_dir_files_signal(Copy_move_destDir_mode mode);
    void delete_filesSignal(const QStringList &dirfns, Delete_option option);

public slots:
    void calendarFromChanged();
    void calendarToChanged();
    void dateEditFromChanged(const QDate &date);
    void dateEditToChanged(const QDate &date);
    void show_hide_listView_etc();
    void fit_to_screen();
    void next_cell();
    void previous_cell();
    void pushButton_gps_map_clicked();
    void comboBox_gps_unit_changed();
    void pushButton_gps_edit_clicked();
    void pushButton_gps_find_clicked();

    void search_pushButtonClicked();
    void update_searchResult();
    void after_finished_search_thread();
    void prevPage_pushButtonClicked();
    void nextPage_pushButtonClicked();
    void setIconSize(int index);
    void fileSelected(const QItemSelection &selected, const QItemSelection &deselected);

    void search_contextMenuRequested();
    void copy_files();
    void cut_files();
    void copy_files_to();
    void move_files_to();
    void delete_files();
    void add_category(QAction *action);
    void remove_category(QAction *action);
    void rate_files(QAction *action);
    void actionGroup_openWith_triggered(QAction *action);
    void open_folder();
    void show_properties();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    static QSettings searchSettings();
    enum class RecordChange { AddCategory, RemoveCategory, Rate };
    void change_records(RecordChange kind, int value);
    void add_result_row(const QString &path, const JpgInfo &record);
    void update_page_controls(int n);
    // Passes the new matches on to the main window's filter and to the shown page.
    void take_in_matches();
    int matches_found();
    // The number of matches in the title and the page controls, now or, when they changed
    // less than count_interval_ms ago, once that has passed.
    void show_count();
    void show_count_soon();
    QGroupBox *make_group(const QString &title, const char *name);
    QLineEdit *make_number_field(const char *name);
    // A list of choices filling its group.
    QComboBox *make_choices(QGroupBox *group, const QStringList &items);
    // The parts of build_ui; the tab order follows build_layout.
    void build_bar();
    void build_shortcuts();
    void build_dirfile_group();
    void build_orientation_group();
    void build_tag_group();
    void build_dimension_group();
    void build_size_group();
    void build_date_group();
    void build_type_group();
    void build_category_group();
    void build_ratings_group();
    void build_pattern_group();
    void build_gps_group();
    void build_layout();
};
