// The contact-sheet command: the contact-sheet dialog for the selected pictures and folders.

#include "app/mainwindow.h"

#include "print/contactsheetdlg.h"
#include "viewer/cursorpause.h"

void MainWindow::contactSheet()
{
    ContactSheetDlg dialog(lji_manager_ptr, browsing, this);
    dialog.setModal(true);
    dialog.folderWatcher = folderWatcher;
    connect(&dialog, &ContactSheetDlg::creation_finished, this, &MainWindow::open_after_contactSheetDlg);
    dialog.setItems(get_selected_fn_list(false));
    const CursorPause pause;
    dialog.exec();
}
