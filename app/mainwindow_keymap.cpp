// Keyboard shortcuts from the key map: the file "mykeymap.kmp" overrides the defaults id by id.

#include "app/mainwindow.h"
#include "store/keymap.h"

#include <QKeySequence>

// Works in three steps: attach actions to the window, read the key map, then walk one table that
// gives each action either a real shortcut or only menu text naming the key. The key map is a
// local object, so the key codes are used here and not kept by this method.
void MainWindow::load_keymap()
{
    // Shortcuts of these work whether or not a menu or tool bar showing them is visible.
    create_key_actions();
    // Menu twins that only display a key, such as actionZoom_In beside actionTool_Zoom_In, are
    // absent here: they get no shortcut below, so attaching them would gain nothing. Attaching
    // does not transfer ownership of the action to the window.
    for (QAction *a : {actionTool_Zoom_In,
                       actionTool_Zoom_Out,
                       actionTool_Default_Zoom,
                       actionKey_Rotate_Clockwise,
                       actionKey_Rotate_Counter,
                       actionKey_Flip_Horizontally,
                       actionKey_Flip_Vertically,
                       actionTool_Fit_to_Window,
                       actionFit_to_Width,
                       actionFit_to_Height,
                       actionFull_Screen,
                       actionStart_Slideshow,
                       actionPlay_Animation,
                       actionOpen,
                       actionTool_Save_As,
                       actionTool_Print,
                       actionQuit,
                       actionEdit_Window,
                       actionSearch_Filter,
                       actionUnset_Filter,
                       actionPreference,
                       actionRename,
                       actionCopy,
                       actionCut,
                       actionPaste,
                       actionDelete,
                       actionCopy_to,
                       actionMove_to,
                       actionInvert_Tags,
                       actionClear_Tags,
                       actionOpen_Folder}) {
        if (a)
            addAction(a);
    }

    KeyMap keymap;
    // The file is read before the defaults are set, so a user's key survives only as long as
    // set_defaults() leaves ids that were read alone and fills in the rest.
    keymap.read(KeyMap::filePath());
    keymap.set_defaults();

    // Key names for display, spelled as the platform shows them. The lambda holds a reference to
    // the local key map, so it must not outlive this call.
    auto keyText = [&keymap](KeyMap::Binding id) {
        return QKeySequence(keymap.code(id)).toString(QKeySequence::NativeText);
    };

    // Id and action of each binding, in the order they are applied. A hint (non-empty text)
    // shows the key in the menu text without owning it, so each key has one owner.
    const struct
    {
        KeyMap::Binding id;
        // The pointer is copied when the table is built, so an action has to exist by then to get
        // its key.
        QAction *action;
        // Translated when the table is built, in the language active at that moment. It also picks
        // the branch below: a display-only row must have non-empty text, or its action would
        // become a second owner of the key. Qt treats a key with two enabled owners in a window as
        // ambiguous and triggers neither.
        QString hint;
    } bindings[] = {
        {KeyMap::Open, actionOpen, {}},
        {KeyMap::Quit, actionQuit, {}},
        {KeyMap::SaveAs, actionTool_Save_As, {}},
        {KeyMap::Print, actionTool_Print, {}},
        {KeyMap::SaveAs, actionSave_as, tr("Save As") + QStringLiteral("...")},
        {KeyMap::Print, actionPrint, tr("Print") + QStringLiteral("...")},
        {KeyMap::ZoomIn, actionTool_Zoom_In, {}},
        {KeyMap::ZoomOut, actionTool_Zoom_Out, {}},
        {KeyMap::DefaultZoom, actionTool_Default_Zoom, {}},
        {KeyMap::FitToWindow, actionTool_Fit_to_Window, {}},
        {KeyMap::RotateClockwise, actionKey_Rotate_Clockwise, {}},
        {KeyMap::RotateCounterClockwise, actionKey_Rotate_Counter, {}},
        {KeyMap::FlipHorizontally, actionKey_Flip_Horizontally, {}},
        {KeyMap::FlipVertically, actionKey_Flip_Vertically, {}},
        {KeyMap::FullScreen, actionFull_Screen, {}},
        {KeyMap::StartSlideshow, actionStart_Slideshow, {}},
        {KeyMap::ZoomIn, actionZoom_In, tr("Zoom In")},
        {KeyMap::ZoomOut, actionZoom_Out, tr("Zoom Out")},
        {KeyMap::FitToWindow, actionFit_to_Window, tr("Fit to Window")},
        {KeyMap::DefaultZoom, actionDefault_Zoom, tr("Default Zoom")},
        {KeyMap::FitToWidth, actionFit_to_Width, {}},
        {KeyMap::FitToHeight, actionFit_to_Height, {}},
        {KeyMap::RotateClockwise, actionRotate_ClockWise, tr("Rotate ClockWise")},
        {KeyMap::RotateCounterClockwise, actionRotate_Counter_ClockWise, tr("Rotate Counter-ClockWise")},
        {KeyMap::FlipHorizontally, actionFlip_Horizontally, tr("Flip Horizontally")},
        {KeyMap::FlipVertically, actionFlip_Vertically, tr("Flip Vertically")},
        {KeyMap::PlayAnimation, actionPlay_Animation, {}},
        {KeyMap::OpenEditWindow, actionEdit_Window, {}},
        {KeyMap::SearchFilter, actionSearch_Filter, {}},
        {KeyMap::UnsetFilter, actionUnset_Filter, {}},
        {KeyMap::Preference, actionPreference, {}},
        {KeyMap::CreateNewFolder, actionCreate_New_Folder, {}},
        {KeyMap::Rename, actionRename, {}},
        {KeyMap::Copy, actionCopy, {}},
        {KeyMap::Cut, actionCut, {}},
        {KeyMap::Paste, actionPaste, {}},
        {KeyMap::Delete, actionDelete, {}},
        {KeyMap::CopyTo, actionCopy_to, {}},
        {KeyMap::MoveTo, actionMove_to, {}},
        {KeyMap::InvertTags, actionInvert_Tags, {}},
        {KeyMap::ClearTags, actionClear_Tags, {}},
        {KeyMap::OpenFolder, actionOpen_Folder, {}},
    };
    for (const auto &b : bindings) {
        if (!b.action)
            continue;
        // For KeyMap::ZoomIn, actionTool_Zoom_In has no hint and takes the shortcut, while
        // actionZoom_In only gets the text "Zoom In", a tab and the key name. Qt menus draw what
        // follows the tab in the shortcut column. The text is rebuilt from the hint rather than
        // from the action's present text, so a repeated call does not append a second key.
        if (b.hint.isEmpty())
            b.action->setShortcut(QKeySequence(keymap.code(b.id)));
        else
            b.action->setText(b.hint + QStringLiteral("\t %1").arg(keyText(b.id)));
    }

    create_zoom_key();
}
