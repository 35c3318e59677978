#include "app/mainwindow.h"
#include "prefs/preferencedlg.h"

#include <QApplication>

void MainWindow::preferenceClicked()
{
    // The full-screen cursor timers join here when they exist.
    preferenceDlg->initMusicPlayer();
    preferenceDlg->exec();
}

void MainWindow::quit()
{
    if (isFullScreen())
        showNormal();
    QApplication::closeAllWindows();
}
