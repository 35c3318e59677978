#include "app/mainwindow.h"
#include "prefs/preferencedlg.h"

#include <QApplication>

void MainWindow::preferenceClicked()
{
    // The slide-show music page joins here when it exists.
    stop_mouseMovementTimer_ifFullScreen();
    preferenceDlg->exec();
    start_mouseMovementTimer_ifFullScreen();
}

void MainWindow::quit()
{
    if (isFullScreen())
        onToggleFullScreen();
    QApplication::closeAllWindows();
}
