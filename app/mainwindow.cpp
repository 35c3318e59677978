#include "app/mainwindow.h"
#include "app/dockshares.h"
#include "app/pngiconengine.h"

#include "browse/iconview.h"
#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "imageformats/pictureformats.h"
#include "metadata/exifinfo.h"
#include "platform/folderwatcher.h"
#include "platform/gvar.h"
#include "platform/logging.h"
#include "platform/storedstate.h"
#include "prefs/preferencedlg.h"
#include "prefs/subdirsizewidget.h"
#include "store/list_jpginfo_model.h"
#include "store/listcolumns.h"
#include "store/lji_manager.h"
#include "viewer/cursorpause.h"
#include "viewer/imageviewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QTranslator>

#include <cstdlib>
#include <ctime>

const char *const MainWindow::RectRatioFile = "rectRatio_pair_data";
const char *const MainWindow::OpenWithFile = "list_openWith_data";
const char *const MainWindow::CategoriesFile = "categories_hash_data";
const char *const MainWindow::CategoriesOrderFile = "categories_hash_keyOrder_data";

QString MainWindow::dataFolder()
{
    return Gvar::AppDataLocation + QStringLiteral("/Vemlarix");
}

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    qCDebug(lcApp) << "Gvar::AppDataLocation: " << Gvar::AppDataLocation;

    startup_timer = new QElapsedTimer;
    startup_timer->start();
    std::srand(unsigned(std::time(nullptr)));

    translator = new QTranslator(this);
    translator_qt = new QTranslator(this);
    qApp->installTranslator(translator);
    qApp->installTranslator(translator_qt);

    {
        QSettings settings(QStringLiteral("turvanelo"), QStringLiteral("turva"));
        choose_language(settings.value(QStringLiteral("locale_saved"), QStringLiteral("NIS")).toString());

        // Before the widgets, which it would otherwise polish once more.
        apply_program_style(false);
        // The first frame shows the menus only; what it does not paint is built by init().
        setupUi(this);

        if (settings.contains(QStringLiteral("saved_geometry_SE"))) {
            storedstate::restoreGeometry(this,
                                         settings.value(QStringLiteral("saved_geometry_SE")).toByteArray());
        } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            // First run: the form's own size is far too small for a picture viewer.
            const QRect available = screen->availableGeometry();
            const QSize size = available.size() * 0.85;
            setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, available));
        }
    }
    // The menus' aboutToShow -> enDisable_menuActions connections join with the actions layer.
    log_startup_time("constructor");
}

MainWindow::~MainWindow()
{
    qCDebug(lcApp) << "~MainWindow()";
    if (!in_setup) {
        // Stops the grid's thumbnail threads and trims the thumbnail folder.
        delete iconView;
        iconView = nullptr;
        QCoreApplication::quit();
    }
    // The drive watch ends before the children go.
    stop_usb_detector();
    // Views still on these models drop them when they go: the folder's model goes here, before
    // the context that holds it and the views.
    delete proxyModel;
    delete listModel;
    delete startup_timer;
    // No parent: stops and waits for a measurement still running.
    delete subDirSizeWidget;
}

const QStringList &MainWindow::written_dirs() const
{
    return lji_manager_ptr->written_dirs();
}

const QString &MainWindow::lji_file_name() const
{
    return lji_manager_ptr->lji_file_name();
}

void MainWindow::log_startup_time(const char *checkpoint) const
{
    qCDebug(lcApp) << "start-up" << checkpoint << startup_timer->elapsed() << "ms";
}

void MainWindow::init()
{
    slash = QStringLiteral("/");

    setWindowIcon(QIcon(QStringLiteral(":/icons/vemlarix.svg")));
    centralGroupBox = new QGroupBox(QString());
    setCentralWidget(centralGroupBox);

    data_dir = dataFolder();
    if (!QFileInfo::exists(data_dir) && !QDir().mkpath(data_dir)) {
        const CursorPause pause;
        QMessageBox::warning(this, tr("Failed"), tr("Could not create %1").arg(data_dir));
    }

    preferenceDlg = new PreferenceDlg(this, data_dir, browsing);

    create_actions();
    current_skin_style = 0;

    folderIcon = style()->standardIcon(QStyle::SP_DirIcon);

    slideTimer = new QTimer(this);
    scrollTimer = new QTimer(this);
    scrollTimer->setSingleShot(true);

    create_notice_request();
    // The viewers connect to the cursor timer when made.
    create_mouseMovementTimer();

    // Only what an installed reader opens is listed.
    browsing->setNameFilters(pictureformats::nameFilters());

    lji_manager_ptr = new Lji_manager(browsing);
    lji_manager_ptr->set_lji_file_name(QStringLiteral(".showInfo.lji"));
    PreferenceDlg *prefs = preferenceDlg;
    lji_manager_ptr->saveShowInfo_on = [prefs] { return prefs->preferences().files.saveShowInfo; };
    lji_manager_ptr->slash = QStringLiteral("/");
    // Our list file is written through a temporary copy beside it and a rename; neither may count
    // as a change of the folder, or every rating would reload it.
    const QByteArray list = QFile::encodeName(lji_file_name());
    folderWatcher->setOwnEntries(list, list + '.');
    init_lji_warnings();

    create_list_editors();
    create_search_dialog();

    exifInfo = new ExifInfo;

    create_exif_panel();
    log_startup_time("services");

    create_views();
    create_folder_actions();
    create_navigation_bar();
    create_docks();
    create_edit_menu();
    create_tool_bar();
    fill_view_menus();
    create_viewers();
    create_view_splitters();
    setup_viewer_management();
    create_category_menu();
    create_mark_menus();
    setup_viewer_commands();
    log_startup_time("views");

    restore_selection = true;

    create_tiption_dlg();
    create_paging_actions();
    createLanguageMenu();
    create_skin_menu();

    readSettings();
    log_startup_time("settings");

    // The wiring connects the rows whose two ends exist.
    create_edit_window();
    connect_signals();
    setup_viewer_input();
    setup_command_slots();
    setup_zoom_and_paging();
    create_rename_actions();
    create_tools();
    create_context_menus();
    create_user_list_menus();

    load_keymap();

    actionMenuBar->setChecked(true);
    showHide_menuBar();

    // The stored "Thumbnails" switch shows or hides the grid; thumbnails start with the first folder.
    // Before the geometry, which starts no thumbnail making for a grid hidden during set-up.
    showHide_ThumbNail();
    setIconSize();

    dock_viewers->setStyleSheet(QStringLiteral("QDockWidget { border-style: none; }"));

    setup_fileops();

    create_usb_detector();
    embed_preference_notice();
    create_paste_destinations();

    selectRect_ratio = -1.0;

    // After the stored layout: from here on a growing window gives the docks their room back,
    // and the tabs get their titles' room.
    new DockShares(this, {dock_treeView, dock_tableView, dock_exif, dock_viewers},
                   {dock_treeView, dock_tableView, dock_exif});

    in_setup = false;
    log_startup_time("init");
}

QString MainWindow::start_folder() const
{
    const StartPrefs &start = preferenceDlg->preferences().start;
    const QString candidate = start.start_with_last ? current_dir_saved : start.startFolder;
    if (QFileInfo::exists(candidate))
        return candidate;
    if (QFileInfo::exists(Gvar::PicturesLocation))
        return Gvar::PicturesLocation;
    return QDir::homePath();
}

void MainWindow::dirSelected_first_time(QString dirfn_tmp, bool fullscreen_tmp)
{
    qCDebug(lcApp) << "dirSelected_first_time" << dirfn_tmp << fullscreen_tmp;
    // The window paints before the start pictures are decoded; full screen changes the viewer's
    // size right after, so the pictures are read for it then. The grid's thumbnails start at
    // once: their threads give way to this one, so the first frame hardly waits for them.
    start_pictures_deferred = !fullscreen_tmp;
    if (!dirfn_tmp.isEmpty() && QFileInfo::exists(dirfn_tmp))
        open_dirfn(dirfn_tmp);
    else
        dirSelected(start_folder());
    start_pictures_deferred = false;

    const int widths[] = {150, 60, 100, 75, 75, 80, 100};
    for (int column = 0; column < 7; ++column)
        tableView->setColumnWidth(column, table_column_width(column, widths[column]));
    tableView->horizontalHeader()->setStretchLastSection(true);
    tableView->hideColumn(listcolumn::InFilter);
    tableView->hideColumn(listcolumn::Shuffle);

    // Docks and the tool bar added during set-up show once the event loop runs; full screen
    // records what is shown, so it waits for them.
    if (fullscreen_tmp)
        QTimer::singleShot(0, this, [this] {
            if (!isFullScreen())
                onToggleFullScreen();
        });

    // Once the layouts have settled, show the current entry in every view.
    QTimer::singleShot(500, this, &MainWindow::scrollToCurrentIndexTableIcon);
    QTimer::singleShot(1000, this, &MainWindow::scrollToIndexTree);
}

void MainWindow::showHide_menuBar()
{
    menuBar()->setVisible(actionMenuBar->isChecked());
}
