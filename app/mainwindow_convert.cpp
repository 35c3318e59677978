// Batch conversion of the selected pictures and folders.

#include "app/mainwindow.h"

#include "convert/convertdlg.h"
#include "platform/files.h"
#include "prefs/preferencedlg.h"
#include "store/list_jpginfo_model.h"
#include "store/lji_manager.h"
#include "viewer/cursorpause.h"
#include "viewer/imageviewer.h"
#include "viewer/paging.h"
#include "viewer/viewermanager.h"

void MainWindow::batch_convert()
{
    const int row = get_min_row_of_viewers();
    viewerManager->unload_viewers();
    {
        ConvertDlg dlg(lji_manager_ptr, preferenceDlg, browsing, this);
        convertDlg = &dlg;
        dlg.folderWatcher = folderWatcher;
        // The run's list of the shown folder becomes the window's own at once, told to the views,
        // and is written from there: a reload while the run's summary is read then starts from
        // what the run wrote, and a list the disk refuses is kept and marked as not saved.
        dlg.save_list = [this](const QString &dir, QList<JpgInfo> &list) {
            if (dir != current_dir() && !platform::sameFile(dir, current_dir())) {
                lji_manager_ptr->save_list_jpginfo(dir, list, false, Lji_manager::KeepNameMarker);
                return;
            }
            listModel->reset_list([this, &list] { browsing->setList(list); });
            save_list_jpginfo_current_dir();
        };
        dlg.setItems(get_selected_fn_list(false));
        const CursorPause pause;
        dlg.exec();
        convertDlg = nullptr;
    }
    for (int v = 0; v < num_viewers; ++v)
        image_viewer[v]->clear_pixmapQueue();
    show_rows_from(row == paging::NoneShown ? 0 : row);
}
