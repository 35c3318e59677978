// Keyboard shortcuts from the key map: the file "mykeymap.kmp" overrides the defaults id by id.

#include "store/keymap.h"
#include "app/mainwindow.h"

#include <QKeySequence>

void MainWindow::load_keymap()
{
    // Shortcuts of these work whether or not a menu or tool bar showing them is visible.
    create_key_actions();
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
    keymap.read(KeyMap::filePath());
    keymap.set_defaults();

    auto keyText = [&keymap](int id) {
        return QKeySequence(keymap.code(id)).toString(QKeySequence::NativeText);
    };

    // Id and action of each binding, in the order they are applied. A hint (non-empty text)
    // shows the key in the menu text without owning it, so each key has one owner.
    const struct
    {
        int id;
        QAction *action;
        QString hint;
    } bindings[] = {
        {13, actionOpen, {}},
        {16, actionQuit, {}},
        {14, actionTool_Save_As, {}},
        {15, actionTool_Print, {}},
        {14, actionSave_as, tr("Save As") + QStringLiteral("...")},
        {15, actionPrint, tr("Print") + QStringLiteral("...")},
        {4, actionTool_Zoom_In, {}},
        {5, actionTool_Zoom_Out, {}},
        {6, actionTool_Default_Zoom, {}},
        {7, actionTool_Fit_to_Window, {}},
        {0, actionKey_Rotate_Clockwise, {}},
        {1, actionKey_Rotate_Counter, {}},
        {2, actionKey_Flip_Horizontally, {}},
        {3, actionKey_Flip_Vertically, {}},
        {10, actionFull_Screen, {}},
        {11, actionStart_Slideshow, {}},
        {4, actionZoom_In, tr("Zoom In")},
        {5, actionZoom_Out, tr("Zoom Out")},
        {7, actionFit_to_Window, tr("Fit to Window")},
        {6, actionDefault_Zoom, tr("Default Zoom")},
        {8, actionFit_to_Width, {}},
        {9, actionFit_to_Height, {}},
        {0, actionRotate_ClockWise, tr("Rotate ClockWise")},
        {1, actionRotate_Counter_ClockWise, tr("Rotate Counter-ClockWise")},
        {2, actionFlip_Horizontally, tr("Flip Horizontally")},
        {3, actionFlip_Vertically, tr("Flip Vertically")},
        {12, actionPlay_Animation, {}},
        {17, actionEdit_Window, {}},
        {18, actionSearch_Filter, {}},
        {19, actionUnset_Filter, {}},
        {20, actionPreference, {}},
        {21, actionCreate_New_Folder, {}},
        {22, actionRename, {}},
        {23, actionCopy, {}},
        {24, actionCut, {}},
        {25, actionPaste, {}},
        {26, actionDelete, {}},
        {27, actionCopy_to, {}},
        {28, actionMove_to, {}},
        {29, actionInvert_Tags, {}},
        {30, actionClear_Tags, {}},
        {31, actionOpen_Folder, {}},
    };
    for (const auto &b : bindings) {
        if (!b.action)
            continue;
        if (b.hint.isEmpty())
            b.action->setShortcut(QKeySequence(keymap.code(b.id)));
        else
            b.action->setText(b.hint + QStringLiteral("\t %1").arg(keyText(b.id)));
    }

    create_zoom_key();
}
