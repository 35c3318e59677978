// The print command: the print dialog for the selected pictures and folders.

#include "app/mainwindow.h"

#include "browse/starsortfilterproxymodel.h"
#include "print/printdialog.h"
#include "viewer/cursorpause.h"
#include "viewer/imageviewer.h"
#include "viewer/viewermanager.h"

void MainWindow::print()
{
    // No viewer shows a picture when the lookup finds no row.
    const int first = get_min_row_of_viewers();
    const bool viewers_showed = first >= 0 && first < proxyModel->rowCount();
    viewerManager->unload_viewers();

    PrintDialog dialog(lji_manager_ptr, browsing, this);
    dialog.setItems(get_selected_fn_list(false));
    {
        const CursorPause pause;
        dialog.exec();
    }

    for (int i = 0; i < num_viewers; ++i)
        image_viewer[i]->clear_pixmapQueue();
    // The viewers show again the rows they showed; empty viewers stay empty.
    if (viewers_showed)
        reselect_rows_from(first);
}
