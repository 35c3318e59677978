// Keyboard shortcuts from the key map: the file "mykeymap.kmp" overrides the defaults id by id.

#include "app/keymap.h"
#include "app/mainwindow.h"

#include <QKeySequence>

void MainWindow::load_keymap()
{
    // Shortcuts of these work whether or not a menu or tool bar showing them is visible.
    // Actions whose set-up step has not joined yet are still null and are left out.
    for (QAction *a : {actionTool_Zoom_In,       actionTool_Zoom_Out,        actionTool_Default_Zoom,
                       actionKey_Rotate_Clockwise, actionKey_Rotate_Counter, actionKey_Flip_Horizontally,
                       actionKey_Flip_Vertically, actionTool_Fit_to_Window,   actionFit_to_Width,
                       actionFit_to_Height,      actionFull_Screen,          actionStart_Slideshow,
                       actionPlay_Animation,     actionOpen,                 actionTool_Save_As,
                       actionTool_Print,         actionQuit,                 actionEdit_Window,
                       actionSearch_Filter,      actionUnset_Filter,         actionPreference,
                       actionRename,             actionCopy,                 actionCut,
                       actionPaste,              actionDelete,               actionCopy_to,
                       actionMove_to,            actionInvert_Tags,          actionClear_Tags,
                       actionOpen_Folder}) {
        if (a)
            addAction(a);
    }

    KeyMap keymap;
    keymap.read(KeyMap::filePath());
    keymap.set_defaults();

    auto shortcut = [&keymap](int id, QAction *a) {
        if (a)
            a->setShortcut(QKeySequence(keymap.code(id)));
    };
    auto keyText = [&keymap](int id) { return QKeySequence(keymap.code(id)).toString(QKeySequence::NativeText); };
    // A hint shows the key in the menu text without owning it, so each key has one owner.
    auto viewHint = [&keyText](int id, QAction *a, const QString &text) {
        if (a)
            a->setText(text + QStringLiteral("\t %1").arg(keyText(id)));
    };

    shortcut(13, actionOpen);
    shortcut(16, actionQuit);
    shortcut(14, actionTool_Save_As);
    shortcut(15, actionTool_Print);
    actionSave_as->setText(tr("Save As") + QStringLiteral("...\t %1").arg(keyText(14)));
    actionPrint->setText(tr("Print") + QStringLiteral("...\t %1").arg(keyText(15)));

    shortcut(4, actionTool_Zoom_In);
    shortcut(5, actionTool_Zoom_Out);
    shortcut(6, actionTool_Default_Zoom);
    shortcut(7, actionTool_Fit_to_Window);
    shortcut(0, actionKey_Rotate_Clockwise);
    shortcut(1, actionKey_Rotate_Counter);
    shortcut(2, actionKey_Flip_Horizontally);
    shortcut(3, actionKey_Flip_Vertically);
    shortcut(10, actionFull_Screen);
    shortcut(11, actionStart_Slideshow);

    viewHint(4, actionZoom_In, tr("Zoom In"));
    viewHint(5, actionZoom_Out, tr("Zoom Out"));
    viewHint(7, actionFit_to_Window, tr("Fit to Window"));
    viewHint(6, actionDefault_Zoom, tr("Default Zoom"));

    shortcut(8, actionFit_to_Width);
    shortcut(9, actionFit_to_Height);

    viewHint(0, actionRotate_ClockWise, tr("Rotate ClockWise"));
    viewHint(1, actionRotate_Counter_ClockWise, tr("Rotate Counter-ClockWise"));
    viewHint(2, actionFlip_Horizontally, tr("Flip Horizontally"));
    viewHint(3, actionFlip_Vertically, tr("Flip Vertically"));

    shortcut(12, actionPlay_Animation);
    shortcut(17, actionEdit_Window);
    shortcut(18, actionSearch_Filter);
    shortcut(19, actionUnset_Filter);
    shortcut(20, actionPreference);
    shortcut(21, actionCreate_New_Folder);
    shortcut(22, actionRename);
    shortcut(23, actionCopy);
    shortcut(24, actionCut);
    shortcut(25, actionPaste);
    shortcut(26, actionDelete);
    shortcut(27, actionCopy_to);
    shortcut(28, actionMove_to);
    shortcut(29, actionInvert_Tags);
    shortcut(30, actionClear_Tags);
    shortcut(31, actionOpen_Folder);

    // The fixed "=" shortcut to zoomInClicked joins with the viewer's zoom commands.
}
