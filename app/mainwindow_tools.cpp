#include "app/mainwindow.h"
#include "platform/fileparts.h"
#include "saveas/saveasdialog.h"

#include "prefs/movieplayer.h"
#include "prefs/preferencedlg.h"
#include "prefs/subdirsizewidget.h"
#include "viewer/imageviewer.h"
#include "widgets/fitscreen.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

void MainWindow::create_tools()
{
    // A window of its own, kept for the program's life so that its cache lasts.
    subDirSizeWidget = new SubDirSizeWidget;
    subDirSizeWidget->setAttribute(Qt::WA_QuitOnClose, false);
    actionSize_of_Subfolders = new QAction(tr("Size of Subfolders") + QStringLiteral("..."), this);
    actionSize_of_Subfolders->setObjectName(QStringLiteral("actionSize_of_Subfolders"));
    menuTools->insertAction(actionPreference, actionSize_of_Subfolders);
    connect(actionSize_of_Subfolders, &QAction::triggered, this, &MainWindow::size_of_Subfolders);
    // The viewer's menu entry, when that menu has made it.
    if (actionPlay_Animation)
        connect(actionPlay_Animation, &QAction::triggered, this, &MainWindow::show_gif_animation,
                Qt::UniqueConnection);
}

void MainWindow::size_of_Subfolders()
{
    subDirSizeWidget->buildWidgets();
    // A window of its own: it opens over the middle of this one, not in a corner of the screen.
    if (!subDirSizeWidget->isVisible())
        fitscreen::centreOn(subDirSizeWidget, this);
    subDirSizeWidget->show();
    subDirSizeWidget->runThread(current_dir(), true);
}

MoviePlayer *MainWindow::get_moviePlayer()
{
    if (!moviePlayer) {
        moviePlayer = new MoviePlayer(this);
        // The origin is set at each save, not once: another entry may have used the dialog since.
        connect(moviePlayer, &MoviePlayer::saveAs_signal, this, [this](QImage &frame, JpgInfo info) {
            get_saveAsDialog()->fromMode = SaveAsDialog::FromMode::AnimationFrame;
            saveAs(frame, info);
        });
    }
    return moviePlayer;
}

int MainWindow::gif_frame_count(const QString &dirfn)
{
    if (fileparts::afterLastDot(dirfn).toLower() != QLatin1String("gif"))
        return 0;
    MoviePlayer *player = get_moviePlayer();
    player->load_movie(dirfn);
    const int count = player->frameCount();
    player->load_movie(QString());
    return count;
}

void MainWindow::show_gif_animation()
{
    const QString dirfn = current_viewer ? current_viewer->get_current_dirfn() : QString();
    if (fileparts::afterLastDot(dirfn).toLower() != QLatin1String("gif")) {
        if (moviePlayer)
            moviePlayer->hide();
        return;
    }
    MoviePlayer *player = get_moviePlayer();
    player->load_movie(dirfn);
    if (player->frameCount() < 2) {
        player->hide();
        return;
    }
    if (!player->isVisible())
        player->show();
    player->start_movie();
    QTimer::singleShot(5, this, &MainWindow::returnFocus);
}

void MainWindow::unload_moviePlayer()
{
    if (!moviePlayer)
        return;
    moviePlayer->hide();
    moviePlayer->load_movie(QString());
}
