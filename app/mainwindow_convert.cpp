// Batch conversion of the selected pictures and folders.

#include "app/mainwindow.h"

#include "convert/convertdlg.h"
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

    // The run rewrites the current folder's list when it writes into that folder. It works on a
    // copy, so that the views never see a list whose length their model was not told of; the
    // result comes in with one model reset.
    QList<JpgInfo> working = *list_jpginfo;
    QList<JpgInfo> *shown = lji_manager_ptr->list_jpginfo_ptr;
    lji_manager_ptr->list_jpginfo_ptr = &working;
    {
        ConvertDlg dlg(lji_manager_ptr, preferenceDlg, &thumb_folder, &thumb_box, &name_filters, this);
        convertDlg = &dlg;
        dlg.folderWatcher = folderWatcher;
        dlg.setItems(get_selected_fn_list(false));
        const CursorPause pause;
        dlg.exec();
        convertDlg = nullptr;
    }
    lji_manager_ptr->list_jpginfo_ptr = shown;
    listModel->reset_list([this, &working] { list_jpginfo->swap(working); });

    for (int v = 0; v < num_viewers; ++v)
        image_viewer[v]->clear_pixmapQueue();
    show_rows_from(row == paging::NoneShown ? 0 : row);
}
