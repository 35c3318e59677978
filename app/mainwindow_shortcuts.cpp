// The window's shortcut keys and the commands of the key-map actions. Each row is connected once,
// however often the window's set-up reaches it.

#include "app/mainwindow.h"

#include "app/timerdownbutton.h"
#include "metadata/searchdialog.h"
#include "platform/logging.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QShortcut>

namespace {

// A window-wide key; connected once, whatever calls it again.
template <typename Receiver, typename Slot>
QShortcut *addWindowShortcut(MainWindow *window, const QKeySequence &key, Receiver *receiver, Slot slot)
{
    // The window is the shortcut's QObject parent and so deletes it. Callers and the lists only
    // borrow the pointer.
    auto *shortcut = new QShortcut(key, window);
    // The key fires while this window is the active one. A dialog is a window of its own, so the
    // key does nothing while a dialog has the focus.
    shortcut->setContext(Qt::WindowShortcut);
    // With a null receiver the shortcut is still made, listed and returned, only disabled. Callers
    // thus get a usable pointer in either case, and the key is left to other handlers.
    if (receiver)
        QObject::connect(shortcut, &QShortcut::activated, receiver, slot, Qt::UniqueConnection);
    else
        shortcut->setEnabled(false);
    window->window_shortcuts.append(shortcut);
    return shortcut;
}

} // namespace

// Has to run before connect_key_actions(), which passes over rows whose action is still null.
void MainWindow::create_key_actions()
{
    // Key-map targets whose menus are built with the context menus; the key works before that.
    auto make = [this](QAction *&action, const QString &text, const char *name) {
        // The pointer comes in by reference, so the member itself is filled. An action that
        // already exists is kept, and its connections with it.
        if (action)
            return;
        action = new QAction(text, this);
        // The text is translated but the object name is not, so the name identifies the action in
        // any language.
        action->setObjectName(QLatin1String(name));
    };
    make(actionPlay_Animation, tr("Play Animation"), "actionPlay_Animation");
    make(actionInvert_Tags, tr("Invert Tags"), "actionInvert_Tags");
    make(actionClear_Tags, tr("Clear Tags"), "actionClear_Tags");
    make(actionOpen_Folder, tr("Open Folder"), "actionOpen_Folder");
}

// Connects a table of actions to their commands and may run repeatedly: a row that was null the
// first time is connected by a later call, while Qt::UniqueConnection refuses a pair that is
// already joined. That check works for member function pointers but not for lambdas, so keep the
// slots as members. Several actions may share one command, as the tool bar and View menu zoom
// actions do.
void MainWindow::connect_key_actions()
{
    using Command = void (MainWindow::*)();
    const struct
    {
        // The pointer is copied when the table is built, so an action created afterwards is picked
        // up only by the next call.
        QAction *action;
        Command slot;
    } rows[] = {
        // Tool bar and its key-only actions.
        {actionKey_Rotate_Clockwise, &MainWindow::rotate_clockwiseClicked},
        {actionKey_Rotate_Counter, &MainWindow::rotate_counterClicked},
        {actionKey_Flip_Horizontally, &MainWindow::flip_horizontallyClicked},
        {actionKey_Flip_Vertically, &MainWindow::flip_verticallyClicked},
        {actionTool_Zoom_In, &MainWindow::zoomInClicked},
        {actionTool_Zoom_Out, &MainWindow::zoomOutClicked},
        {actionTool_Default_Zoom, &MainWindow::zoomByFactorClicked},
        {actionTool_Fit_to_Window, &MainWindow::fitToWindowClicked},
        {actionTool_Save_As, QOverload<>::of(&MainWindow::saveAs)},
        {actionTool_Print, &MainWindow::print},
        {actionFull_Screen, &MainWindow::onToggleFullScreen},
        {actionStart_Slideshow, &MainWindow::onToggleSlideShow},
        {actionTool_Previous, &MainWindow::show_previous},
        {actionTool_Next, &MainWindow::show_next},
        // View menu.
        {actionZoom_In, &MainWindow::zoomInClicked},
        {actionZoom_Out, &MainWindow::zoomOutClicked},
        {actionDefault_Zoom, &MainWindow::zoomByFactorClicked},
        {actionFit_to_Window, &MainWindow::fitToWindowClicked},
        {actionFit_to_Width, &MainWindow::fitToWidthClicked},
        {actionFit_to_Height, &MainWindow::fitToHeightClicked},
        {actionRotate_ClockWise, &MainWindow::rotate_clockwiseClicked},
        {actionRotate_Counter_ClockWise, &MainWindow::rotate_counterClicked},
        {actionFlip_Horizontally, &MainWindow::flip_horizontallyClicked},
        {actionFlip_Vertically, &MainWindow::flip_verticallyClicked},
        // Form actions.
        {actionOpen, &MainWindow::open},
        {actionSave_as, QOverload<>::of(&MainWindow::saveAs)},
        {actionPrint, &MainWindow::print},
        {actionContact_Sheet, &MainWindow::contactSheet},
        {actionEdit_Window, &MainWindow::editWindow},
        {actionPaste_Image, &MainWindow::pasteImage},
        {actionScreen_Shot, &MainWindow::shootScreen},
        {actionSearch_Filter, &MainWindow::search},
        {actionUnset_Filter, &MainWindow::unsetFilterTable_and_show_fileInfo_textItem},
        {actionPreference, &MainWindow::preferenceClicked},
        {actionQuit, &MainWindow::quit},
        // Folder, file and tag actions.
        {actionCreate_New_Folder, &MainWindow::make_dir},
        {actionCopy, &MainWindow::copy_files},
        {actionCut, &MainWindow::cut_files},
        {actionDelete, &MainWindow::key_delete_pressed},
        {actionCopy_to, &MainWindow::copy_files_to_fileDialog},
        {actionMove_to, &MainWindow::move_files_to_fileDialog},
        {actionPlay_Animation, &MainWindow::show_gif_animation},
        {actionInvert_Tags, &MainWindow::toggle_tags},
        {actionClear_Tags, &MainWindow::clear_tags},
        {actionOpen_Folder, &MainWindow::open_folder},
        // Viewer menu: captions.
        {actionCreate_Caption, &MainWindow::createTiptionClicked},
        {actionPaste_Caption, &MainWindow::pasteTiptionClicked},
    };
    // Only the table rows are tested for null. The rename and paste actions and both rotate
    // buttons below are used directly and must exist by now.
    for (const auto &row : rows)
        if (row.action)
            connect(row.action, &QAction::triggered, this, row.slot, Qt::UniqueConnection);
    // Commands that answer whether they did anything.
    connect(actionRename, &QAction::triggered, this, &MainWindow::rename, Qt::UniqueConnection);
    // A member function with a return value does not convert to Command, so these two cannot be
    // table rows. The signal discards the answer.
    connect(actionPaste, &QAction::triggered, this, &MainWindow::paste_dirs_files_to_currentIndex,
            Qt::UniqueConnection);
    // The tool bar's held-down rotate buttons.
    connect(rotateClockwiseButton, &TimerDownButton::pressed2, this, &MainWindow::rotate_clockwiseClicked,
            Qt::UniqueConnection);
    // The buttons share their slots with the rotate actions above, so both ways of turning a
    // picture run the same code.
    connect(rotateCounterButton, &TimerDownButton::pressed2, this, &MainWindow::rotate_counterClicked,
            Qt::UniqueConnection);
}

// Call after create_search_dialog(): the bracket keys are bound to the dialog object that
// searchDialog points to at this moment. Each key may be used only once per window, because Qt
// reports two enabled shortcuts on the same key as ambiguous and triggers neither command.
void MainWindow::create_window_shortcuts()
{
    addWindowShortcut(this, QKeySequence(Qt::Key_Escape), this, &MainWindow::esc_quit);
    addWindowShortcut(this, QKeySequence(Qt::SHIFT | Qt::Key_S), this, &MainWindow::resumeSlideShow);
    addWindowShortcut(this, QKeySequence(Qt::Key_PageDown), this, &MainWindow::show_next);
    // Qt offers a key to shortcuts before the focused widget. A text field claims Space and
    // Backspace for itself while typing; a focused button does not get Space.
    addWindowShortcut(this, QKeySequence(Qt::Key_Space), this, &MainWindow::show_next);
    addWindowShortcut(this, QKeySequence(Qt::Key_PageUp), this, &MainWindow::show_previous);
    addWindowShortcut(this, QKeySequence(Qt::Key_Backspace), this, &MainWindow::show_previous);
    // The search dialog's result navigation, also while the dialog is closed.
    addWindowShortcut(this, QKeySequence(Qt::Key_BracketRight), searchDialog, &SearchDialog::next_cell);
    addWindowShortcut(this, QKeySequence(Qt::Key_BracketLeft), searchDialog, &SearchDialog::previous_cell);
    // Taking Tab as a shortcut means it no longer moves the keyboard focus between the window's
    // widgets.
    addWindowShortcut(this, QKeySequence(Qt::Key_Tab), this, &MainWindow::move_to_next_image_viewer);
    addWindowShortcut(this, QKeySequence(Qt::CTRL | Qt::Key_T), this, &MainWindow::test_slot);
}

void MainWindow::create_favorite_shortcuts()
{
    // F5 and F6 are second keys for the commands of Ctrl+1 and Shift+1. They are not entered in
    // the two favorite lists below.
    addWindowShortcut(this, QKeySequence(Qt::Key_F5), this, &MainWindow::copyto_favorite_by_shortcut0);
    addWindowShortcut(this, QKeySequence(Qt::Key_F6), this, &MainWindow::moveto_favorite_by_shortcut0);
    using Command = void (MainWindow::*)();
    // The slots take no argument, so each number needs its own. The position in the array selects
    // it, and both arrays must stay as long as the loop below counts.
    const Command copySlots[] = {
        &MainWindow::copyto_favorite_by_shortcut0, &MainWindow::copyto_favorite_by_shortcut1,
        &MainWindow::copyto_favorite_by_shortcut2, &MainWindow::copyto_favorite_by_shortcut3,
        &MainWindow::copyto_favorite_by_shortcut4};
    const Command moveSlots[] = {
        &MainWindow::moveto_favorite_by_shortcut0, &MainWindow::moveto_favorite_by_shortcut1,
        &MainWindow::moveto_favorite_by_shortcut2, &MainWindow::moveto_favorite_by_shortcut3,
        &MainWindow::moveto_favorite_by_shortcut4};
    shortcuts_copyTo_favorite.clear();
    shortcuts_moveTo_favorite.clear();
    // The key number starts at 1 and the arrays at 0: for n = 3, Ctrl+3 runs copySlots[2] and its
    // shortcut lands at index 2 of the copy list.
    for (int n = 1; n <= 5; ++n) {
        // PortableText makes the key string read the same on every platform and in every interface
        // language.
        shortcuts_copyTo_favorite.append(addWindowShortcut(
            this, QKeySequence(QStringLiteral("CTRL+%1").arg(n), QKeySequence::PortableText), this,
            copySlots[n - 1]));
        shortcuts_moveTo_favorite.append(addWindowShortcut(
            this, QKeySequence(QStringLiteral("Shift+%1").arg(n), QKeySequence::PortableText), this,
            moveSlots[n - 1]));
    }
}

// On a US keyboard this is the unshifted plus key, so zooming in needs no Shift.
void MainWindow::create_zoom_key()
{
    // Fixed, whatever the key map says.
    addWindowShortcut(this, QKeySequence(Qt::Key_Equal), this, &MainWindow::zoomInClicked);
}

// Reached by Ctrl+T; it writes a debug line and changes nothing.
void MainWindow::test_slot()
{
    qCDebug(lcApp) << "This is test_slot().";
}
