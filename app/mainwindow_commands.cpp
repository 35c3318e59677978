#include "app/mainwindow.h"
#include "prefs/preferencedlg.h"

#include <QApplication>

void MainWindow::preferenceClicked()
{
    // The slide-show music page and the full-screen cursor timers join here when they exist.
    preferenceDlg->exec();
}

void MainWindow::quit()
{
    if (isFullScreen())
        showNormal();
    QApplication::closeAllWindows();
}
