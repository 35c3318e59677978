// The Edit menu and the hand-over of pictures to the edit window: the current picture (whole or at
// its displayed size, also cut to the viewer's selection), the clipboard image and a screen shot.

#include "app/appicons.h"
#include "app/mainwindow.h"
#include "saveas/saveasdialog.h"
#include "saveas/saveoptiondlg.h"

#include "edit/editview.h"
#include "edit/editwindow.h"
#include "fileops/waitmsec.h"
#include "imageformats/decodecheck.h"
#include "platform/logging.h"
#include "platform/screenshot.h"
#include "store/lji_manager.h"
#include "viewer/cursorpause.h"
#include "viewer/imageviewer.h"
#include "viewer/zoommath.h"

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>

namespace {
// Builds the Edit menu from a table and moves pictures into one shared edit window. Each table row
// ends up as an action carrying its page and tool, which a click brings to showTool() after
// editWindow() has loaded the picture. Whole picture, displayed size, clipboard image and screen
// shot all take the same path: prepare_edit_entry(), then the picture, then show_edit_window().
// create_edit_window() has to run before any of them, because edit_window and screen_grabber are
// used without a null check.
struct EditEntry
{
    // Null marks the row whose action exists already: it gets no new menu entry and uses
    // actionDraw.
    QAction *MainWindow::*member;
    const char *text;
    const char *icon;
    int tool;
    // Chooses the submenu (0 colour, 1 effects, 2 enhance, otherwise canvas) and is also the first
    // argument of showTool().
    int page;
};
} // namespace

void MainWindow::create_edit_menu()
{
    // Our own pictures throughout: the desktop themes have names for a few of these commands at
    // most, and a submenu of mixed icon sets reads worse than one set.
    menuColor->setIcon(AppIcons::own("color"));
    menuEffects->setIcon(AppIcons::own("effects"));
    menuEnhance->setIcon(AppIcons::own("improve"));
    actionDraw->setIcon(AppIcons::own("draw_freepath"));

    // QT_TR_NOOP only marks the texts for translation; the lookup is the tr() in the loop below.
    // Row order is menu order.
    const EditEntry entries[] = {
        {&MainWindow::actionRGB, QT_TR_NOOP("Red/Green/Blue"), "rgb", 1, 0},
        {&MainWindow::actionBCG, QT_TR_NOOP("Brightness/Contrast/Gamma"), "bcg", 2, 0},
        {&MainWindow::actionHue_Saturation, QT_TR_NOOP("Hue/Saturation"), "huesaturation", 3, 0},
        {&MainWindow::actionSet_Opacity, QT_TR_NOOP("Set Opacity"), "opacity", 4, 0},
        {&MainWindow::actionBits, QT_TR_NOOP("Bits"), "bit", 5, 0},
        {&MainWindow::actionGrayscale_Negative_Sepia, QT_TR_NOOP("Grayscale/Negative/Sepia"), "gns", 6, 0},
        {&MainWindow::actionChange_Color, QT_TR_NOOP("Change Color"), "changeColor", 10, 0},
        {&MainWindow::actionColoring_Area, QT_TR_NOOP("Coloring Area"), "paintarea", 11, 0},
        {&MainWindow::actionBlur, QT_TR_NOOP("Blur"), "blur", 12, 1},
        {&MainWindow::actionSharpen, QT_TR_NOOP("Sharpen"), "sharpen", 13, 1},
        {&MainWindow::actionSketch, QT_TR_NOOP("Sketch"), "sketch", 14, 1},
        {&MainWindow::actionOil_Painting, QT_TR_NOOP("Oil Painting"), "oildrop", 15, 1},
        {&MainWindow::actionBumpy, QT_TR_NOOP("Bumpy"), "bumpy", 16, 1},
        {&MainWindow::actionEmbossing, QT_TR_NOOP("Embossing"), "emboss", 17, 1},
        {&MainWindow::actionMosaic, QT_TR_NOOP("Mosaic"), "mosaic", 18, 1},
        {&MainWindow::actionImprove_Color, QT_TR_NOOP("Improve Color"), "improveColor", 19, 2},
        {&MainWindow::actionImprove_Brightness, QT_TR_NOOP("Improve Brightness"), "improveBrightness", 20, 2},
        {&MainWindow::actionRemove_Unwanted_Dot, QT_TR_NOOP("Remove Unwanted Dot"), "unwanteddot", 21, 2},
        {&MainWindow::actionFix_Red_Eye, QT_TR_NOOP("Fix Red Eye"), "redeye", 22, 2},
        {nullptr, nullptr, nullptr, 30, 3},
        {&MainWindow::actionCrop, QT_TR_NOOP("Crop"), "crop", 23, 4},
        {&MainWindow::actionScale_Image, QT_TR_NOOP("Scale Image"), "scale", 24, 4},
        {&MainWindow::actionResize_Canvas, QT_TR_NOOP("Resize Canvas"), "resize", 25, 4},
        {&MainWindow::actionTilt, QT_TR_NOOP("Tilt"), "tilt", 26, 4},
    };
    actionGroup_edit = new QActionGroup(this);
    // The group is there to bring all tool actions to one slot, not to keep one of them chosen.
    actionGroup_edit->setExclusive(false);
    for (const EditEntry &entry : entries) {
        QAction *action = actionDraw;
        if (entry.member) {
            QMenu *menu = entry.page == 0   ? menuColor
                          : entry.page == 1 ? menuEffects
                          : entry.page == 2 ? menuEnhance
                                            : menuCanvas;
            action = menu->addAction(AppIcons::own(entry.icon), tr(entry.text));
            // Stores the new action in the window's own member, so that other code can reach it by
            // name.
            this->*(entry.member) = action;
        }
        // Page is x and tool is y; actionGroup_edit_triggered() unpacks them in that order. Crop,
        // for example, carries (4, 23), the pair crop_in_edit_window() passes directly.
        action->setData(QPoint(entry.page, entry.tool));
        actionGroup_edit->addAction(action);
    }
    connect(actionGroup_edit, &QActionGroup::triggered, this, &MainWindow::actionGroup_edit_triggered);

    // "Paste Image" is offered while the clipboard holds a picture.
    connect(menuEdit, &QMenu::aboutToShow, this, [this] {
        const QMimeData *data = QApplication::clipboard()->mimeData();
        actionPaste_Image->setEnabled(data && data->hasImage());
    });
}

// Adds the same submenus and action the Edit menu uses, not copies, so an enabled state or icon
// changed in one place shows in both. addMenu() does not take ownership of them.
void MainWindow::fill_edit_popup(QMenu *menu)
{
    menu->addMenu(menuColor);
    menu->addMenu(menuEffects);
    menu->addMenu(menuEnhance);
    menu->addAction(actionDraw);
    menu->addMenu(menuCanvas);
}

void MainWindow::create_edit_window()
{
    edit_window = new EditWindow(list_rectRatio, browsing, lji_manager_ptr, data_dir, this);
    // A grabber that was set before this call is kept; the platform's own is only the default.
    if (!screen_grabber)
        screen_grabber = [](QScreen *screen, QImage *image, QString *error) {
            return platform::grabScreen(screen, image, error);
        };
    for (ImageViewer *viewer : image_viewer) {
        if (!viewer)
            continue;
        connect(viewer, &ImageViewer::signal_selectRect_saveAs, this, &MainWindow::selectRect_saveAs);
        connect(viewer, &ImageViewer::signal_selectRect_saveAs_this_size, this,
                &MainWindow::selectRect_saveAs_this_size);
    }
    // The edited picture goes to the window's save-as, with the edit window's own file as its
    // source: the viewers may show another picture by now.
    connect(edit_window, &EditWindow::saveAs_signal, this,
            [this](QImage &image, JpgInfo info) { save_edited(image, info, edit_window->editView->dirfn); });
}

// The origin is noted in the window and in the dialog alike, so the two agree for the save that
// follows.
SaveAsDialog *MainWindow::prepare_saveAsDialog(saveorigin::FromMode fromMode)
{
    edit_fromMode = fromMode;
    SaveAsDialog *dialog = get_saveAsDialog();
    dialog->fromMode = fromMode;
    attach_saveAsDialog(dialog);
    return dialog;
}

// Runs at every entry into the edit window. Without the unique connection each opening would add
// another one, and a single save would then call savedSuccessfully() several times. Does nothing
// while the dialog or the edit window does not exist.
void MainWindow::attach_saveAsDialog(SaveAsDialog *dialog)
{
    if (dialog && edit_window)
        connect(dialog, &SaveAsDialog::savedSuccessfully, edit_window, &EditWindow::savedSuccessfully,
                Qt::UniqueConnection);
}

void MainWindow::prepare_edit_entry(saveorigin::FromMode fromMode)
{
    // The ratios as the Selection Rectangles editor left them; init() rebuilds the choices.
    edit_window->list_rectRatio = list_rectRatio;
    edit_window->init(prepare_saveAsDialog(fromMode));
    edit_window->setSaveAsEnabled(true);
}

void MainWindow::show_edit_window(bool cursorTimers)
{
    // Stopped before the window comes up and started again after it; show() returns at once, so
    // both happen before the user edits anything.
    if (cursorTimers)
        stop_mouseMovementTimer_ifFullScreen();
    edit_window->show();
    edit_window->raise();
    edit_window->activateWindow();
    if (cursorTimers)
        start_mouseMovementTimer_ifFullScreen();
}

// Scale from picture pixels to displayed pixels. The record holds a percentage, so a zoom of 250
// gives 2.5; a view that is neither fitted nor zoomed counts as 1.0.
double MainWindow::this_size_factor(int view_mode, double fit_ratio, double record_zoom)
{
    if (view_mode == zoommath::FitView)
        return fit_ratio;
    if (view_mode == zoommath::ZoomView)
        return record_zoom / 100.0;
    return 1.0;
}

double MainWindow::current_this_size_factor() const
{
    if (!current_viewer)
        return 1.0;
    // Stays at 100, a factor of 1.0 in the zoom view, when the viewer's file has no row in the
    // list.
    double zoom = 100.0;
    const int row = row_of_fn(current_viewer->get_current_fn());
    if (row >= 0 && row < list_jpginfo()->size())
        zoom = double(list_jpginfo()->at(row).zoom);
    return this_size_factor(current_viewer->get_view_mode(), double(current_viewer->get_fv_ratio3()), zoom);
}

// Works on a copy, so the caller's record keeps its values. Width and height are the stored size
// before scaling; the scale goes separately in ratio, 1.0 for the whole picture.
JpgInfo MainWindow::record_for_edited_picture(const JpgInfo &record, int width, int height, double ratio)
{
    JpgInfo out = record;
    if (out.isFolder())
        out.rotation = 0;
    return SaveOptionDlg::transform_tiptions(out, width, height, float(ratio));
}

namespace {
// The file's own record from the store and its stored (unturned) size.
JpgInfo stored_record(Lji_manager *store, const QString &path, QSize *size)
{
    const QFileInfo info(path);
    *size = QImageReader(path).size();
    return store->get_jpginfo(info.absolutePath(), info.fileName());
}
} // namespace

// With no current picture the window still opens, on a null image with a default record and an
// empty path.
void MainWindow::editWindow()
{
    prepare_edit_entry(saveorigin::FromMode::EditWindow);
    QImage picture;
    JpgInfo record = EditWindow::defaultRecord(QStringLiteral("emptyImage.jpg"));
    QString path;
    if (current_viewer && !current_viewer->isEmpty()) {
        path = current_viewer->get_current_dirfn();
        picture = get_transformed_image(path);
        if (picture.isNull()) {
            // An edit window on nothing would say nothing: the reason is told instead.
            const CursorPause pause;
            QMessageBox::warning(this, tr("Failed"), decodecheck::takeReason());
            return;
        }
        QSize size;
        const JpgInfo stored = stored_record(lji_manager_ptr, path, &size);
        record = record_for_edited_picture(stored, size.width(), size.height(), 1.0);
    }
    edit_window->setImage(picture, record, path);
    edit_window->restoreTool();
    show_edit_window(true);
}

// Returns false, after telling the user, when the picture cannot be loaded or would be too large.
// prepare_edit_entry() comes after these checks, so a refusal leaves the edit window as it was.
bool MainWindow::open_edit_window_this_size()
{
    const double f = current_this_size_factor();
    QImage picture;
    JpgInfo record = EditWindow::defaultRecord(QStringLiteral("emptyImage.jpg"));
    QString path;
    if (current_viewer && !current_viewer->isEmpty()) {
        path = current_viewer->get_current_dirfn();
        picture = get_transformed_image(path);
        if (picture.isNull()) {
            const CursorPause pause;
            QMessageBox::warning(this, tr("Failed"), decodecheck::takeReason());
            return false;
        }
        // Kept in double because the product can leave the range of int: 6000 x 4000 at 20000 % is
        // 1200000 x 800000, or 960000000000 pixels.
        const double w = picture.width() * f;
        const double h = picture.height() * f;
        // A zoom of up to 20000 % must not make a picture the program cannot hold.
        if (w * h > double(EditWindow::PixelBudget)) {
            const CursorPause pause;
            QMessageBox::warning(
                this, tr("Failed"),
                tr("The picture would be too large at this size: %1 x %2").arg(qRound64(w)).arg(qRound64(h)));
            return false;
        }
        // A side never drops below one pixel: 3 rows at 10 % are 0.3, which rounds to 0 and is
        // raised to 1.
        picture = picture.scaled(qMax(1, qRound(w)), qMax(1, qRound(h)), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
        QSize size;
        const JpgInfo stored = stored_record(lji_manager_ptr, path, &size);
        record = record_for_edited_picture(stored, size.width(), size.height(), f);
    }
    prepare_edit_entry(saveorigin::FromMode::EditWindow);
    edit_window->setImage(picture, record, path);
    show_edit_window(false);
    return true;
}

void MainWindow::editWindow_this_size()
{
    open_edit_window_this_size();
}

// The tool is chosen after editWindow(), whose restoreTool() would otherwise replace the choice
// with the earlier tool.
void MainWindow::actionGroup_edit_triggered(QAction *action)
{
    if (!current_viewer || current_viewer->isEmpty())
        return;
    editWindow();
    const QVariant data = action ? action->data() : QVariant();
    if (data.userType() == QMetaType::QPoint)
        edit_window->showTool(data.toPoint().x(), data.toPoint().y());
}

// The rectangle is in pixels of the picture now in the edit window, while the outline is relative
// to the rectangle's own corner: a 200 x 100 cut at (50, 40) has an outline from (0, 0) to (200,
// 100).
bool MainWindow::crop_in_edit_window(const QRectF &rect)
{
    edit_window->showTool(4, 23);
    QPainterPath outline;
    outline.addRect(0, 0, rect.width(), rect.height());
    return edit_window->crop(rect, outline);
}

void MainWindow::selectRect_saveAs()
{
    if (!current_viewer || current_viewer->isEmpty())
        return;
    const QRectF rect = current_viewer->copy_rect;
    qCDebug(lcApp) << "crop_scene_rect : " << rect;
    editWindow();
    crop_in_edit_window(rect);
}

void MainWindow::selectRect_saveAs_this_size()
{
    qCDebug(lcApp) << "MainWindow::selectRect_saveAs_this_size()";
    if (!current_viewer || current_viewer->isEmpty())
        return;
    const double f = current_this_size_factor();
    const QRectF r = current_viewer->copy_rect;
    // The selection is in unscaled pixels and has to follow the picture: at 50 %, (100, 50) with
    // 40 x 20 becomes (50, 25) with 20 x 10.
    const QRectF rect(r.x() * f, r.y() * f, r.width() * f, r.height() * f);
    // Going on after a refusal would cut whatever picture the edit window still held.
    if (!open_edit_window_this_size())
        return;
    crop_in_edit_window(rect);
}

void MainWindow::pasteImage()
{
    prepare_edit_entry(saveorigin::FromMode::PastedImage);
    edit_window->pasteAsNewImage(current_viewer ? current_viewer->get_current_dirfn() : QString());
    show_edit_window(true);
    // The pasted picture opens untouched, whatever the colour tool kept from before.
    edit_window->openWithTool(EditWindow::RGB);
}

void MainWindow::shootScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // The screen showing this window is preferred; the primary one serves while there is no native
    // window yet.
    if (windowHandle() && windowHandle()->screen())
        screen = windowHandle()->screen();
    if (!screen)
        return;
    // The window must not be in its own picture, and the wait gives the desktop time to take it
    // off the screen.
    hide();
    wait_msec(250);
    QImage shot;
    QString error;
    const bool grabbed = screen_grabber(screen, &shot, &error);
    // Comes before the result is checked, so the window returns after a failed grab too.
    show();
    if (!grabbed || shot.isNull()) {
        const CursorPause pause;
        QMessageBox::warning(this, tr("Failed"),
                             error.isEmpty() ? tr("The screen could not be captured.") : error);
        return;
    }
    // The shot is named beside the current picture, or in the current folder when there is none:
    // with /photos/a.jpg open it becomes /photos/capture.jpg.
    QString folder = current_dir();
    if (current_viewer && !current_viewer->isEmpty())
        folder = QFileInfo(current_viewer->get_current_dirfn()).absolutePath();
    prepare_edit_entry(saveorigin::FromMode::ScreenShot);
    edit_window->setScreenShot(shot, folder + QStringLiteral("/") + QStringLiteral("capture.jpg"));
    show_edit_window(true);
    edit_window->showTool(4, 23);
}
