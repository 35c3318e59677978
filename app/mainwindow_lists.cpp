// The main window's editors of its own lists: the category table, the favourite folders and the
// backups of information files, with the backup step before a folder's file is first rewritten.

#include "app/mainwindow.h"
#include "platform/logging.h"

#include "browse/iconview.h"
#include "browse/tableview.h"
#include "prefs/preferencedlg.h"
#include "store/backuplji.h"
#include "store/categories.h"
#include "store/favorites.h"
#include "store/lji_manager.h"
#include "viewer/cursorpause.h"

#include <QCheckBox>
#include <QDebug>
#include <QMenu>
#include <QPushButton>

void MainWindow::create_list_editors()
{
    categoriesDlg = new Categories(browsing, this);
    favoritesDlg = new Favorites(browsing, this);
    // The editor works on a copy; each change comes back here before favorites_edited rebuilds
    // the menus.
    connect(favoritesDlg, &Favorites::favorites_changed, this,
            [this](const Favorites::FavoriteList &favorites) { list_favorites = favorites; });
    backupLji = new BackupLji(data_dir, lji_manager_ptr, browsing, this);

    // With "Backup ShowInfo" on, what a folder's file held when the program first rewrites it in a
    // run is kept as a backup.
    PreferenceDlg *prefs = preferenceDlg;
    BackupLji *backups = backupLji;
    lji_manager_ptr->before_first_write = [prefs, backups](const QString &dir) {
        if (prefs->preferences().files.backupImageInfo && !backups->backup_folder(dir))
            qCDebug(lcApp) << "backup of the information file failed:" << dir;
    };

    connect(actionAdd_to_Favorites, &QAction::triggered, this, [this] {
        favoritesDlg->set_favorites(list_favorites);
        favoritesDlg->add();
    });
    connect(actionEdit_Favorites, &QAction::triggered, this, &MainWindow::edit_favorites);
    connect(preferenceDlg, &PreferenceDlg::restore_lji_sig, this, &MainWindow::restore_lji);
    connect(backupLji, &BackupLji::reload_viewers_signal, this,
            &MainWindow::reload_viewers_after_LjiBackup_restore);
    // favorites_edited reaches the menus it rebuilds once those menus exist.
}

void MainWindow::create_category_menu()
{
    categoryMenu = new QMenu(tr("Category"), this);
    categoryAddMenu = categoryMenu->addMenu(tr("Add"));
    categoryRemoveMenu = categoryMenu->addMenu(tr("Remove"));
    categorySelectMenu = categoryMenu->addMenu(tr("Select"));
    actionEdit_Categories = categoryMenu->addAction(tr("Edit..."));
    connect(actionEdit_Categories, &QAction::triggered, this, &MainWindow::edit_categories);
}

void MainWindow::edit_categories()
{
    categoriesDlg->setupUi();
    categoriesDlg->refresh_table();
    const CursorPause pause;
    categoriesDlg->exec();
}

void MainWindow::edit_favorites()
{
    favoritesDlg->set_favorites(list_favorites);
    favoritesDlg->setupUi();
    favoritesDlg->refresh_table();
    const CursorPause pause;
    favoritesDlg->exec();
}

void MainWindow::restore_lji()
{
    backupLji->setupUi();
    backupLji->refresh_table();
    const CursorPause pause;
    backupLji->exec();
}
