// The main window's side of viewer input: the magnifier menu, the two mouse modes, the copy
// commands, zooming to a selection and the shared cursor-hiding timer.

#include "app/appicons.h"
#include "app/mainwindow.h"

#include "prefs/preferencedlg.h"
#include "viewer/cursorpause.h"
#include "viewer/imageviewer.h"
#include "viewer/selectionzoom.h"
#include "viewer/zoommath.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QMenu>
#include <QMessageBox>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>

void MainWindow::create_mouseMovementTimer()
{
    // No parent: it is one for the class of viewers, which keeps its pointer.
    if (!ImageViewer::mouseMovementTimer)
        ImageViewer::mouseMovementTimer = new QTimer;
    mouseMovementTimer = ImageViewer::mouseMovementTimer;
}

void MainWindow::setup_viewer_input()
{
    magnifierMenu = new QMenu(tr("Set Magnifier"), this);
    magnifierMenu->setIcon(AppIcons::own("magnifier"));
    actionSmooth = magnifierMenu->addAction(tr("Smooth"));
    actionSmooth->setCheckable(true);
    magnifierMenu->addSeparator();
    actionGroup_magnifier = new QActionGroup(magnifierMenu);
    for (float f : {0.0f, 0.3f, 0.5f,  1.0f,  1.5f,  2.0f,  3.0f,  4.0f,  5.0f,  6.0f,  7.0f,
                    8.0f, 9.0f, 10.0f, 15.0f, 20.0f, 30.0f, 40.0f, 50.0f, 75.0f, 100.0f}) {
        const QString number = QStringLiteral("%1").arg(double(f), 0, 'g', -1);
        QAction *a = magnifierMenu->addAction(f < 0.1f ? tr("Original Size") : number);
        a->setCheckable(true);
        a->setData(number);
        a->setChecked(qFuzzyCompare(1 + f, 1 + scale_magnify));
        actionGroup_magnifier->addAction(a);
    }
    menuView->addMenu(magnifierMenu);
    // The viewer's context menu offers the same menu, in front of "Edit Window...".
    if (viewerContextMenu) {
        if (viewerContextMenu->actions().contains(actionEdit_Window))
            viewerContextMenu->insertMenu(actionEdit_Window, magnifierMenu);
        else
            viewerContextMenu->addMenu(magnifierMenu);
    }
    connect(actionGroup_magnifier, &QActionGroup::triggered, this, &MainWindow::change_magnify);

    create_rectRatio_menu();

    for (ImageViewer *v : image_viewer) {
        v->set_input_pointers(actionSmooth, actionGroup_selectRect_mode);
        v->set_panel_pointers(main_menubar, toolBar, centralGroupBox, dock_treeView);
        connect(v, &ImageViewer::selectRect_zoom_signal, this, &MainWindow::selectRect_zoom);
        connect(v, &ImageViewer::copy_refused_signal, this, &MainWindow::show_copy_refused);
    }
    hand_viewer_values();
    connect(actionCopy_Image, &QAction::triggered, this, &MainWindow::copyImage);
    connect(actionCopy_Image_This_Size, &QAction::triggered, this, &MainWindow::copyImage_this_size);

    // An open menu keeps the cursor visible in full screen.
    const QList<QMenu *> menus = findChildren<QMenu *>();
    for (QMenu *menu : menus) {
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::stop_mouseMovementTimer_ifFullScreen);
        connect(menu, &QMenu::aboutToHide, this, &MainWindow::start_mouseMovementTimer_ifFullScreen);
    }
}

void MainWindow::copyImage()
{
    current_viewer->copy_image_to_clipboard();
}

void MainWindow::copyImage_this_size()
{
    current_viewer->copy_image_to_clipboard_this_size();
}

void MainWindow::change_magnify(QAction *action)
{
    scale_magnify = action->data().toFloat();
    hand_viewer_values();
}

void MainWindow::hand_viewer_values()
{
    for (ImageViewer *v : image_viewer) {
        v->set_magnifier_scale(scale_magnify);
        v->set_selectRect_ratio(selectRect_ratio);
    }
}

void MainWindow::set_actionGroup_selectRect_mode(QAction *) {}

void MainWindow::selectRect_zoom()
{
    ImageViewer *v = current_viewer;
    int percent = 0;
    QPointF centre;
    const int zoomMax = qMax(2, preferenceDlg->preferences().viewer.zoomMax);
    // A selection under one pixel has no zoom; the percent stays within the zoom range.
    if (!selectionZoom(v->copy_rect, v->viewport()->size(), 2, zoomMax, &percent, &centre))
        return;
    v->delete_existing_selectRect();
    // The zoom command's own path, so that synchronised viewers follow.
    zoom_viewers(+1, percent);
    // Where the zoom reads the picture again, at the zoom it reaches once shown. The scroll bars
    // the new size needs come in the next pass of the event loop and narrow the view: centred
    // again after them, the selection stays in the middle.
    v->when_shown([v, centre] {
        v->centerOn(centre * v->position_scale());
        QMetaObject::invokeMethod(
            v, [v, centre] { v->centerOn(centre * v->position_scale()); }, Qt::QueuedConnection);
    });
}

void MainWindow::update_mouseMovementTimer()
{
    current_viewer->start_mouseMovementTimer(current_viewer->fullScreen_mode);
}

void MainWindow::stop_mouseMovementTimer_ifFullScreen()
{
    for (ImageViewer *v : image_viewer)
        v->stop_mouseMovementTimer_ifFullScreen();
}

void MainWindow::start_mouseMovementTimer_ifFullScreen()
{
    current_viewer->start_mouseMovementTimer_ifFullScreen();
}

void MainWindow::show_copy_refused(const QString &text)
{
    const CursorPause pause;
    QMessageBox::warning(this, tr("Failed"), text);
}
