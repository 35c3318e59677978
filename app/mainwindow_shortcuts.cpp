// The window's shortcut keys and the commands of the key-map actions. Each row names its slot by
// signature: a row whose slot is in the program is connected (once), a row whose command comes
// later stays present but disabled, so that no key or entry is silently dead.

#include "app/mainwindow.h"

#include "app/timerdownbutton.h"
#include "metadata/searchdialog.h"
#include "platform/logging.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMetaMethod>
#include <QShortcut>

bool MainWindow::connect_command(QObject *sender, const char *signal, QObject *receiver, const char *slot)
{
    if (!sender)
        return false;
    const QMetaObject *from = sender->metaObject();
    const int signalIndex = from->indexOfSignal(QMetaObject::normalizedSignature(signal).constData());
    const int slotIndex =
        receiver ? receiver->metaObject()->indexOfSlot(QMetaObject::normalizedSignature(slot).constData())
                 : -1;
    bool connected = false;
    if (signalIndex >= 0 && slotIndex >= 0) {
        // The same row made by signature elsewhere is not made twice.
        connect(sender, from->method(signalIndex), receiver, receiver->metaObject()->method(slotIndex),
                Qt::UniqueConnection);
        connected = true;
    }
    if (!connected) {
        // The enabling rule of the menus must not wake an entry without a command.
        sender->setProperty("noCommand", true);
        if (auto *group = qobject_cast<QActionGroup *>(sender))
            group->setEnabled(false);
        else if (auto *action = qobject_cast<QAction *>(sender))
            action->setEnabled(false);
        else if (auto *shortcut = qobject_cast<QShortcut *>(sender))
            shortcut->setEnabled(false);
        else if (auto *widget = qobject_cast<QWidget *>(sender))
            widget->setEnabled(false);
    }
    return connected;
}

void MainWindow::create_key_actions()
{
    // Key-map targets whose menus are built with the context menus; the key works before that.
    auto make = [this](QAction *&action, const QString &text, const char *name) {
        if (action)
            return;
        action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
    };
    make(actionPlay_Animation, tr("Play Animation"), "actionPlay_Animation");
    make(actionInvert_Tags, tr("Invert Tags"), "actionInvert_Tags");
    make(actionClear_Tags, tr("Clear Tags"), "actionClear_Tags");
    make(actionOpen_Folder, tr("Open Folder"), "actionOpen_Folder");
}

void MainWindow::connect_key_actions()
{
    const struct
    {
        QObject *sender;
        const char *signal;
        const char *slot;
    } rows[] = {
        // Tool bar and its key-only actions.
        {actionKey_Rotate_Clockwise, "triggered()", "rotate_clockwiseClicked()"},
        {actionKey_Rotate_Counter, "triggered()", "rotate_counterClicked()"},
        {actionKey_Flip_Horizontally, "triggered()", "flip_horizontallyClicked()"},
        {actionKey_Flip_Vertically, "triggered()", "flip_verticallyClicked()"},
        {rotateClockwiseButton, "pressed2()", "rotate_clockwiseClicked()"},
        {rotateCounterButton, "pressed2()", "rotate_counterClicked()"},
        {actionTool_Zoom_In, "triggered()", "zoomInClicked()"},
        {actionTool_Zoom_Out, "triggered()", "zoomOutClicked()"},
        {actionTool_Default_Zoom, "triggered()", "zoomByFactorClicked()"},
        {actionTool_Fit_to_Window, "triggered()", "fitToWindowClicked()"},
        {actionTool_Save_As, "triggered()", "saveAs()"},
        {actionTool_Print, "triggered()", "print()"},
        {actionFull_Screen, "triggered()", "onToggleFullScreen()"},
        {actionStart_Slideshow, "triggered()", "onToggleSlideShow()"},
        {actionTool_Previous, "triggered()", "show_previous()"},
        {actionTool_Next, "triggered()", "show_next()"},
        // View menu.
        {actionZoom_In, "triggered()", "zoomInClicked()"},
        {actionZoom_Out, "triggered()", "zoomOutClicked()"},
        {actionDefault_Zoom, "triggered()", "zoomByFactorClicked()"},
        {actionFit_to_Window, "triggered()", "fitToWindowClicked()"},
        {actionFit_to_Width, "triggered()", "fitToWidthClicked()"},
        {actionFit_to_Height, "triggered()", "fitToHeightClicked()"},
        {actionRotate_ClockWise, "triggered()", "rotate_clockwiseClicked()"},
        {actionRotate_Counter_ClockWise, "triggered()", "rotate_counterClicked()"},
        {actionFlip_Horizontally, "triggered()", "flip_horizontallyClicked()"},
        {actionFlip_Vertically, "triggered()", "flip_verticallyClicked()"},
        // Form actions.
        {actionOpen, "triggered()", "open()"},
        {actionSave_as, "triggered()", "saveAs()"},
        {actionPrint, "triggered()", "print()"},
        {actionContact_Sheet, "triggered()", "contactSheet()"},
        {actionEdit_Window, "triggered()", "editWindow()"},
        {actionPaste_Image, "triggered()", "pasteImage()"},
        {actionScreen_Shot, "triggered()", "shootScreen()"},
        {actionSearch_Filter, "triggered()", "search()"},
        {actionUnset_Filter, "triggered()", "unsetFilterTable_and_show_fileInfo_textItem()"},
        {actionPreference, "triggered()", "preferenceClicked()"},
        {actionQuit, "triggered()", "quit()"},
        // Folder, file and tag actions.
        {actionCreate_New_Folder, "triggered()", "make_dir()"},
        {actionRename, "triggered()", "rename()"},
        {actionCopy, "triggered()", "copy_files()"},
        {actionCut, "triggered()", "cut_files()"},
        {actionPaste, "triggered()", "paste_dirs_files_to_currentIndex()"},
        {actionDelete, "triggered()", "key_delete_pressed()"},
        {actionCopy_to, "triggered()", "copy_files_to_fileDialog()"},
        {actionMove_to, "triggered()", "move_files_to_fileDialog()"},
        {actionPlay_Animation, "triggered()", "show_gif_animation()"},
        {actionInvert_Tags, "triggered()", "toggle_tags()"},
        {actionClear_Tags, "triggered()", "clear_tags()"},
        {actionOpen_Folder, "triggered()", "open_folder()"},
        // Viewer menu: captions.
        {actionCreate_Caption, "triggered()", "createTiptionClicked()"},
        {actionPaste_Caption, "triggered()", "pasteTiptionClicked()"},
    };
    for (const auto &row : rows)
        connect_command(row.sender, row.signal, this, row.slot);
}

QShortcut *MainWindow::add_window_shortcut(const QKeySequence &key, QObject *receiver, const char *slot)
{
    auto *shortcut = new QShortcut(key, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect_command(shortcut, "activated()", receiver, slot);
    window_shortcuts.append(shortcut);
    return shortcut;
}

void MainWindow::create_window_shortcuts()
{
    add_window_shortcut(QKeySequence(Qt::Key_Escape), this, "esc_quit()");
    add_window_shortcut(QKeySequence(Qt::SHIFT | Qt::Key_S), this, "resumeSlideShow()");
    add_window_shortcut(QKeySequence(Qt::Key_PageDown), this, "show_next()");
    add_window_shortcut(QKeySequence(Qt::Key_Space), this, "show_next()");
    add_window_shortcut(QKeySequence(Qt::Key_PageUp), this, "show_previous()");
    add_window_shortcut(QKeySequence(Qt::Key_Backspace), this, "show_previous()");
    // The search dialog's result navigation, also while the dialog is closed.
    add_window_shortcut(QKeySequence(Qt::Key_BracketRight), searchDialog, "next_cell()");
    add_window_shortcut(QKeySequence(Qt::Key_BracketLeft), searchDialog, "previous_cell()");
    add_window_shortcut(QKeySequence(Qt::Key_Tab), this, "move_to_next_image_viewer()");
    add_window_shortcut(QKeySequence(Qt::CTRL | Qt::Key_T), this, "test_slot()");
}

void MainWindow::create_favorite_shortcuts()
{
    add_window_shortcut(QKeySequence(Qt::Key_F5), this, "copyto_favorite_by_shortcut0()");
    add_window_shortcut(QKeySequence(Qt::Key_F6), this, "moveto_favorite_by_shortcut0()");
    shortcuts_copyTo_favorite.clear();
    shortcuts_moveTo_favorite.clear();
    for (int n = 1; n <= 5; ++n) {
        const QByteArray copySlot =
            QByteArray("copyto_favorite_by_shortcut") + QByteArray::number(n - 1) + "()";
        const QByteArray moveSlot =
            QByteArray("moveto_favorite_by_shortcut") + QByteArray::number(n - 1) + "()";
        shortcuts_copyTo_favorite.append(
            add_window_shortcut(QKeySequence(QStringLiteral("CTRL+%1").arg(n), QKeySequence::PortableText),
                                this, copySlot.constData()));
        shortcuts_moveTo_favorite.append(
            add_window_shortcut(QKeySequence(QStringLiteral("Shift+%1").arg(n), QKeySequence::PortableText),
                                this, moveSlot.constData()));
    }
}

void MainWindow::create_zoom_key()
{
    // Fixed, whatever the key map says.
    add_window_shortcut(QKeySequence(Qt::Key_Equal), this, "zoomInClicked()");
}

void MainWindow::test_slot()
{
    qCDebug(lcApp) << "This is test_slot().";
}
