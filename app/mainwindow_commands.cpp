/*
 * Runs the preferences dialog modally and quits by closing all windows.
 */
#include "app/mainwindow.h"
#include "prefs/preferencedlg.h"
#include "viewer/cursorpause.h"

#include <QApplication>

void MainWindow::preferenceClicked()
{
    const CursorPause pause;
    preferenceDlg->initMusicPlayer();
    preferenceDlg->exec();
}

void MainWindow::quit()
{
    // Leaving full screen first puts back the saved geometry and docks.
    if (isFullScreen())
        onToggleFullScreen();
    QApplication::closeAllWindows();
}
