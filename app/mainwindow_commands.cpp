#include "app/mainwindow.h"
#include "prefs/preferencedlg.h"

#include <QApplication>

void MainWindow::preferenceClicked()
{
    stop_mouseMovementTimer_ifFullScreen();
    preferenceDlg->initMusicPlayer();
    preferenceDlg->exec();
    start_mouseMovementTimer_ifFullScreen();
}

void MainWindow::quit()
{
    if (isFullScreen())
        onToggleFullScreen();
    QApplication::closeAllWindows();
}
