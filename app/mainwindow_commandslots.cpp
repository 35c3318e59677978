// The window's single commands: full screen and the way back, Esc and quitting, double clicks,
// always on top, wheel zoom, the grid's scrolling flag, properties, "Open With", the selection
// ratio and the information and about dialogs.

#include "app/aboutdlg.h"
#include "app/infodlg.h"
#include "app/mainwindow.h"

#include "browse/customitemdelegate.h"
#include "browse/iconview.h"
#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "platform/fileproperties.h"
#include "platform/logging.h"
#include "prefs/preferencedlg.h"
#include "store/list_jpginfo_model.h"
#include "viewer/cursorpause.h"
#include "viewer/imageviewer.h"
#include "viewer/viewermanager.h"

#include <QAbstractItemDelegate>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QMessageBox>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

void MainWindow::setup_command_slots()
{
    // Unique, so that a row made elsewhere too is not made twice.
    connect(actionInfo, &QAction::triggered, this, &MainWindow::info, Qt::UniqueConnection);
    connect(actionAbout, &QAction::triggered, this, &MainWindow::about, Qt::UniqueConnection);
    connect(actionAlways_on_Top, &QAction::triggered, this, &MainWindow::alwaysOnTop, Qt::UniqueConnection);
    for (ImageViewer *v : image_viewer) {
        connect(v, &ImageViewer::mymouseDoubleClickEvent, this, &MainWindow::mouseDoubleClicked,
                Qt::UniqueConnection);
        connect(v, &ImageViewer::wheelEvent_zoom_in_out_signal, this, &MainWindow::wheelEvent_zoom_in_out,
                Qt::UniqueConnection);
    }
    if (auto *delegate = qobject_cast<CustomItemDelegate *>(iconView->itemDelegate()))
        connect(delegate, &CustomItemDelegate::mouseDblClicked, this, &MainWindow::thumbDblClicked,
                Qt::UniqueConnection);
    connect(iconView->verticalScrollBar(), &QScrollBar::valueChanged, this, &MainWindow::thumbNail_scrolling,
            Qt::UniqueConnection);
    connect(scrollTimer, &QTimer::timeout, this, &MainWindow::thumbNail_scrolling_finished,
            Qt::UniqueConnection);
}

// Full screen

void MainWindow::onToggleFullScreen()
{
    qCDebug(lcApp) << "onToggleFullScreen()";
    if (!isFullScreen()) {
        fullscreen_saved_geometry = saveGeometry();
        fullscreen_saved_state = saveState(0);
        QSettings settings(QStringLiteral("turvanelo"), QStringLiteral("turva"));
        settings.setValue(QStringLiteral("saved_geometry_SE"), fullscreen_saved_geometry);
        settings.setValue(QStringLiteral("saved_state_SE"), fullscreen_saved_state);

        current_viewer->setFocus(Qt::OtherFocusReason);

        visible_toolBar = !toolBar->isHidden();
        visible_main_menubar = !main_menubar->isHidden();
        visible_dock_treeView = !dock_treeView->isHidden();
        visible_dock_tableView = !dock_tableView->isHidden();
        visible_dock_exif = !dock_exif->isHidden();
        visible_centralGroupBox = !centralGroupBox->isHidden();
        visible_dock_viewers = !dock_viewers->isHidden();

        dock_viewers->setTitleBarWidget(new QWidget(dock_viewers));

        centralGroupBox->hide();
        actionThumb_nail->setChecked(false);
        dock_tableView->hide();
        dock_treeView->hide();
        dock_exif->hide();
        toolBar->hide();
        main_menubar->hide();
        actionMenuBar->setChecked(false);

        if (dock_viewers->isHidden())
            dock_viewers->show();
        dock_viewers->setFloating(false);

        showFullScreen();

        for (ImageViewer *v : image_viewer)
            v->fullScreen_mode = true;
        update_viewer_scrollBarPolicy();
        for (int i = 0; i < num_viewers; ++i)
            image_viewer[i]->setSceneRect_adjusted();
        actionFull_Screen->setText(tr("Exit Full Screen"));
    } else {
        actionFull_Screen->setText(tr("Full Screen"));
        for (ImageViewer *v : image_viewer)
            v->fullScreen_mode = false;

        showNormal();

        actionMenuBar->setChecked(visible_main_menubar);
        actionThumb_nail->setChecked(visible_centralGroupBox);
        showHide_menuBar();

        toolBar->setVisible(visible_toolBar);
        dock_treeView->setVisible(visible_dock_treeView);
        dock_tableView->setVisible(visible_dock_tableView);
        dock_exif->setVisible(visible_dock_exif);
        showHide_ThumbNail();
        dock_viewers->setVisible(visible_dock_viewers);
        // The empty title-bar widget goes; the dock gets its standard title bar back.
        if (QWidget *empty = dock_viewers->titleBarWidget()) {
            dock_viewers->setTitleBarWidget(nullptr);
            empty->deleteLater();
        }

        update_viewer_scrollBarPolicy();
        qCDebug(lcApp) << "num_viewers: " << num_viewers;

        // In a zoom view each viewer goes back to the place it was scrolled to.
        if (actionPrevious_Zoom->isChecked() || actionZoom_by_Factor->isChecked()) {
            for (int i = 0; i < num_viewers; ++i) {
                ImageViewer *v = image_viewer[i];
                if (v->isEmpty())
                    continue;
                if (const JpgInfo *record = v->current_record()) {
                    v->horizontalScrollBar()->setValue(record->scroll_pos_zoom.x() + 2);
                    v->verticalScrollBar()->setValue(record->scroll_pos_zoom.y() + 2);
                }
            }
        }

        restoreGeometry(fullscreen_saved_geometry);
        restoreState(fullscreen_saved_state, 0);
        ImageViewer::reset_edge_arrows();
        if (!dock_viewers->isHidden())
            dock_viewers->setFocus(Qt::OtherFocusReason);
        QTimer::singleShot(500, this, &MainWindow::scrollToCurrentIndexTableIcon);
    }

    QTimer::singleShot(100, this, &MainWindow::wobble_dock_viewers);
    num_viewers_fullscreen = num_viewers;
    wobble_count = num_viewers;
    update_mouseMovementTimer();
    qCDebug(lcApp) << "onToggleFullScreen() End";
}

// Leaving and quitting

void MainWindow::esc_quit()
{
    if (isFullScreen() && preferenceDlg->preferences().viewer.exitFullScreen_by_ESC)
        onToggleFullScreen();
    else
        QApplication::closeAllWindows();
}

// Double clicks

void MainWindow::mouseDoubleClicked(QMouseEvent *)
{
    onToggleFullScreen();
}

void MainWindow::thumbDblClicked(const QModelIndex &index)
{
    const QString name = index.data(Qt::DisplayRole).toString();
    qCDebug(lcApp) << "thumbDblClicked" << index.row() << name;
    const QString path = current_dir() + slash + name;
    if (!name.isEmpty() && QFileInfo(path).isDir())
        dirSelected(path);
    else
        onToggleFullScreen();
}

// Window and view

void MainWindow::alwaysOnTop()
{
    const Qt::WindowFlags hints = Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint;
    Qt::WindowFlags flags = windowFlags();
    // Only what this command added goes again; the window's other flags stay as they are.
    if (actionAlways_on_Top->isChecked()) {
        alwaysOnTop_added_hints |= hints & ~flags;
        flags |= hints;
    } else {
        flags &= ~alwaysOnTop_added_hints;
        alwaysOnTop_added_hints = {};
    }
    setWindowFlags(flags);
    // Setting the flags hides the window.
    show();
}

void MainWindow::wheelEvent_zoom_in_out(int delta)
{
    if (delta > 0)
        zoomInClicked();
    else if (delta < 0)
        zoomOutClicked();
}

void MainWindow::thumbNail_scrolling(int)
{
    is_scrolling = true;
    listModel->set_scrolling(true);
    scrollTimer->start(200);
}

void MainWindow::thumbNail_scrolling_finished()
{
    is_scrolling = false;
    listModel->set_scrolling(false);
    iconView->refresh_layout();
}

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    qCDebug(lcApp) << "MainWindow::mousePressEvent()";
    QMainWindow::mousePressEvent(event);
}

// Properties

QString MainWindow::properties_path() const
{
    // The window's focus child stays set while a context menu is open over it.
    const QWidget *focus = focusWidget();
    auto holds = [focus](const QWidget *w) { return w && focus && (w == focus || w->isAncestorOf(focus)); };
    for (ImageViewer *v : image_viewer)
        if (holds(v))
            // The picture on its way is the one the viewer names, as the title does.
            return current_viewer->get_current_fn().isEmpty() ? QString()
                                                              : current_viewer->get_current_dirfn();
    if (holds(tableView) || holds(iconView)) {
        // The table and the grid share one current index.
        const QModelIndex current = tableView->currentIndex();
        const QString name =
            current.isValid()
                ? proxyModel->data(current.sibling(current.row(), 0), Qt::DisplayRole).toString()
                : QString();
        return name.isEmpty() ? QString() : current_dir() + slash + name;
    }
    if (holds(treeView))
        return current_dir();
    return QString();
}

void MainWindow::show_properties()
{
    // Not modal: the cursor timers need no pause.
    platform::showFileProperties(properties_path(), this);
}

// Open With

bool MainWindow::start_openWith_process(const QString &program, const QString &path)
{
    qCDebug(lcApp) << "start_openWith_process" << program << path;
    // The program and the picture each go as one argument; no shell ever reads them. Detached, so
    // that closing this window never ends the program the user is working in.
    if (!program.isEmpty() && QProcess::startDetached(program, {path}))
        return true;
    const CursorPause pause;
    QMessageBox::warning(this, tr("Failed"), tr("Could not start %1").arg(QDir::toNativeSeparators(program)));
    return false;
}

// Selection ratio

double MainWindow::ratio_from_text(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)\\s*(X|x|:)\\s*(\\d+)$"));
    const QRegularExpressionMatch m = pattern.match(text.simplified());
    if (!m.hasMatch())
        return -1;
    const float width = m.captured(1).toFloat();
    const float height = m.captured(3).toFloat();
    // A side of 0 has no rectangle: free, rather than an endless or flat frame.
    if (width <= 0 || height <= 0)
        return -1;
    return double(height / width);
}

void MainWindow::actionGroup_selectRect_triggered(QAction *action)
{
    QActionGroup *group = action ? action->actionGroup() : nullptr;
    if (!group)
        return;
    const QList<QAction *> actions = group->actions();
    int k = -1;
    for (int i = 0; i < actions.size(); ++i)
        if (actions.at(i)->isChecked()) {
            k = i;
            break;
        }
    if (k == 0) {
        selectRect_ratio = -1;
    } else if (k == 1) {
        // The stored size of the file, without decoding it; an unreadable one gives -1 x -1.
        const QSize size = QImageReader(current_viewer->get_current_dirfn()).size();
        selectRect_ratio = size.width() != 0 ? double(size.height()) / size.width() : -1;
    } else if (k == 2) {
        const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        const QRect geometry = screen ? screen->geometry() : QRect();
        selectRect_ratio = geometry.width() > 0 ? double(geometry.height()) / geometry.width() : -1;
    } else {
        selectRect_ratio = ratio_from_text(k >= 0 ? actions.at(k)->text() : action->text());
    }
    hand_viewer_values();
    if (actionGroup_selectRect_mode && actionGroup_selectRect_mode->actions().size() > 1)
        actionGroup_selectRect_mode->actions().at(1)->setChecked(true);
}

// Information and about

void MainWindow::info()
{
    qCDebug(lcApp) << "info()";
    InfoDlg dialog;
    const CursorPause pause;
    dialog.exec();
}

void MainWindow::about()
{
    AboutDlg dialog;
    const CursorPause pause;
    dialog.exec();
}
