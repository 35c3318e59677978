// The window's set-up wiring: each connection and window shortcut is made once, here, by its
// signature.

#include "app/mainwindow.h"

#include "browse/iconview.h"
#include "browse/tableview.h"
#include "browse/thumbnailwriter.h"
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
    connect(treeView->selectionModel(), SIGNAL(currentRowChanged(QModelIndex, QModelIndex)), this,
            SLOT(dirSelected(QModelIndex)));
    connect(tableView, SIGNAL(doubleClicked(QModelIndex)), this, SLOT(tableDblClicked(QModelIndex)));
    connect(dirCompleter, SIGNAL(activated(QString)), this, SLOT(completer_Selected(QString)));
    connect(visitedComboBox, SIGNAL(activated(QString)), this, SLOT(completer_Selected(QString)));
    connect(fsWatcherTimer, SIGNAL(timeout()), this, SLOT(refresh_after_filesystem_watcher_timeout()));

    for (ImageViewer *viewer : image_viewer) {
        connect(viewer, SIGNAL(tiption_changed()), this, SLOT(save_list_jpginfo_current_dir_temporary()));
        // A record turned by its EXIF orientation gets its thumbnail made again, and its cell shows it.
        connect(viewer, &ImageViewer::rewrite_thumbnail_signal, this, [this](int row, int) {
            if (row < 0 || row >= list_jpginfo->size())
                return;
            thumbnailWriter->writeThumbnail(row);
            iconView->update_iconView(row);
        });
    }

    // Preferences.
    connect(preferenceDlg, SIGNAL(reIconSize_sig()), this, SLOT(setIconSize()));
    for (QSpinBox *spin : {preferenceDlg->spinBox_thumb_width, preferenceDlg->spinBox_thumb_height,
                           preferenceDlg->spinBox_thumb_spacing, preferenceDlg->spinBox_thumb_text_height})
        connect(spin, SIGNAL(editingFinished()), this, SLOT(setIconSize()));
    connect(preferenceDlg->chekBox_smooth_thumbnail, SIGNAL(clicked()), this, SLOT(setIconSize()));
    connect(preferenceDlg->spinBox_folderSize, SIGNAL(valueChanged(QString)), iconView,
            SLOT(set_capacity(QString)));
    connect(preferenceDlg->checkBox_save_folder_history, SIGNAL(clicked()), this,
            SLOT(checkBox_save_folder_history_clicked()));

    // Actions.
    connect(actionMenuBar, SIGNAL(triggered()), this, SLOT(showHide_menuBar()));
    connect(actionPrevious_Folder, SIGNAL(triggered()), this, SLOT(iconView_prev()));
    connect(actionNext_Folder, SIGNAL(triggered()), this, SLOT(iconView_next()));
    connect(actionUp_Folder, SIGNAL(triggered()), this, SLOT(iconView_up()));
    connect(actionRefresh, SIGNAL(triggered()), this, SLOT(iconView_refresh()));
    connect(actionCreate_New_Folder, SIGNAL(triggered()), this, SLOT(make_dir()));
    connect(actionPreference, SIGNAL(triggered()), this, SLOT(preferenceClicked()));
    connect(actionQuit, SIGNAL(triggered()), this, SLOT(quit()));

    // Key-map actions and window keys: connected where their commands exist, disabled otherwise.
    create_key_actions();
    connect_key_actions();
    create_window_shortcuts();
    create_favorite_shortcuts();
}
