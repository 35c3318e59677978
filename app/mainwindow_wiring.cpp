// The window's set-up wiring: each connection and window shortcut is made once, here, by its
// signature.

#include "app/mainwindow.h"

#include "browse/iconview.h"
#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "browse/thumbnailwriter.h"
#include "platform/folderwatcher.h"
#include "prefs/preferencedlg.h"
#include "viewer/imageviewer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeView>

void MainWindow::connect_signals()
{
    // Views and navigation. A current-row change of the tree is what loads a folder.
    connect(treeView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            QOverload<const QModelIndex &>::of(&MainWindow::dirSelected));
    connect(tableView, &QAbstractItemView::doubleClicked, this, &MainWindow::tableDblClicked);
    connect(dirCompleter, QOverload<const QString &>::of(&QCompleter::activated), this,
            &MainWindow::completer_Selected);
    connect(visitedComboBox, &QComboBox::textActivated, this, &MainWindow::completer_Selected);
    connect(folderWatcher->timer(), &QTimer::timeout, this,
            &MainWindow::refresh_after_filesystem_watcher_timeout);
    // The context hears of the views' selection once per pass of the event loop (a drag over the
    // grid changes it at every row), also when sorting reorders it or a new list clears it unsaid.
    auto *selectionNews = new QTimer(this);
    selectionNews->setSingleShot(true);
    selectionNews->setInterval(0);
    connect(selectionNews, &QTimer::timeout, this,
            [this] { browsing->setSelection(get_selected_fn_list(false)); });
    auto soon = qOverload<>(&QTimer::start);
    connect(tableView->selectionModel(), &QItemSelectionModel::selectionChanged, selectionNews, soon);
    connect(proxyModel, &QAbstractItemModel::modelReset, selectionNews, soon);
    connect(proxyModel, &QAbstractItemModel::layoutChanged, selectionNews, soon);
    connect(proxyModel, &QAbstractItemModel::rowsRemoved, selectionNews, soon);

    for (ImageViewer *viewer : image_viewer) {
        connect(viewer, &ImageViewer::tiption_changed, this,
                &MainWindow::save_list_jpginfo_current_dir_temporary);
        // A record turned by its EXIF orientation gets its thumbnail made again, and its cell shows it.
        connect(viewer, &ImageViewer::rewrite_thumbnail_signal, this, [this](int row, int) {
            if (row < 0 || row >= list_jpginfo()->size())
                return;
            thumbnailWriter->writeThumbnail(row);
            iconView->update_iconView(row);
        });
    }

    // Preferences.
    connect(preferenceDlg, &PreferenceDlg::reIconSize_sig, this, &MainWindow::setIconSize);
    connect(preferenceDlg, &PreferenceDlg::preferencesChanged, this, [this](const Preferences &before) {
        const Preferences &now = preferenceDlg->preferences();
        if (now.thumbnail.folderSize != before.thumbnail.folderSize)
            iconView->set_capacity(QString::number(now.thumbnail.folderSize));
        if (now.start.save_folder_history != before.start.save_folder_history)
            checkBox_save_folder_history_clicked();
    });

    // Actions.
    connect(actionMenuBar, &QAction::triggered, this, &MainWindow::showHide_menuBar);
    connect(actionPrevious_Folder, &QAction::triggered, this, &MainWindow::iconView_prev);
    connect(actionNext_Folder, &QAction::triggered, this, &MainWindow::iconView_next);
    connect(actionUp_Folder, &QAction::triggered, this, &MainWindow::iconView_up);
    connect(actionRefresh, &QAction::triggered, this, &MainWindow::iconView_refresh);
    // The key-action table makes these rows too; unique, so each runs once.
    connect(actionCreate_New_Folder, &QAction::triggered, this, &MainWindow::make_dir, Qt::UniqueConnection);
    connect(actionPreference, &QAction::triggered, this, &MainWindow::preferenceClicked,
            Qt::UniqueConnection);
    connect(actionQuit, &QAction::triggered, this, &MainWindow::quit, Qt::UniqueConnection);

    // Key-map actions and window keys: connected where their commands exist, disabled otherwise.
    create_key_actions();
    connect_key_actions();
    create_window_shortcuts();
    create_favorite_shortcuts();
}
