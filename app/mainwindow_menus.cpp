// The context menus of the folder tree, the file table and the grid, the favourite-folder menus,
// the "Open With" menu with its process start, and the rule that enables menu entries from the
// state just before a menu shows.

#include "app/appicons.h"
#include "app/mainwindow.h"

#include "browse/iconview.h"
#include "browse/tableview.h"
#include "browse/treemodel.h"
#include "platform/gvar.h"
#include "platform/logging.h"
#include "store/favorites.h"
#include "store/list_jpginfo_model.h"
#include "viewer/imageviewer.h"
#include "viewer/tiptionitem.h"
#include "widgets/udtabledlg.h"
#include "widgets/udtablewidget.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QTreeView>

namespace {

// A null entry is skipped, so enDisable_menuActions can list actions and menus that have not been
// made at the time it runs.
void setEntryEnabled(QAction *action, bool on)
{
    if (action)
        action->setEnabled(on);
}

// A submenu with nothing in it yet stays disabled.
void setEntryEnabled(QMenu *menu, bool on)
{
    // The emptiness test is made at the moment of the call: with no favourite folder present,
    // copyToMenu has no entries and stays grey even while files are selected. Code that fills a
    // submenu must therefore run before the enabling step.
    if (menu)
        menu->setEnabled(on && !menu->isEmpty());
}

} // namespace

// Builds the three context menus largely from actions and submenus that other set-up code makes,
// so those must exist first; categoryMenu, for one, comes from create_category_menu. The same
// QAction or QMenu object sits in several menus at once, so its text or enabled state changes in
// all of them together. That is why enDisable_menuActions is told which menu is opening.
void MainWindow::create_context_menus()
{
    // Folder tree.
    dirContextMenu = new QMenu(this);
    // Appends to the folder menu and returns the action for its member, so the order of the calls
    // below is the order of the entries. The slot parameter is generic because the handlers are
    // member-function pointers whose types may differ.
    auto dirAction = [this](const QString &text, const QIcon &icon, auto slot) {
        QAction *a = dirContextMenu->addAction(icon, text);
        connect(a, &QAction::triggered, this, slot, Qt::UniqueConnection);
        return a;
    };
    actionDir_Copy = dirAction(tr("Copy"), AppIcons::themed("edit-copy", "copy.png"), &MainWindow::copy_dir);
    actionDir_Cut = dirAction(tr("Cut"), AppIcons::themed("edit-cut", "cut.png"), &MainWindow::cut_dir);
    actionDir_Paste = dirAction(tr("Paste"), AppIcons::themed("edit-paste", "paste"),
                                &MainWindow::paste_dirs_files_to_current_dir);
    actionDir_Delete =
        dirAction(tr("Delete"), AppIcons::themed("edit-delete", "delete.png"), &MainWindow::remove_dir);
    actionDir_Create_New_Folder =
        dirAction(tr("Create New Folder") + QStringLiteral("..."),
                  AppIcons::themed("folder-new", "folderadd.png"), &MainWindow::make_dir);
    // Made and connected with the rename commands.
    dirContextMenu->addAction(actionDir_Rename);
    actionDir_Refresh =
        dirAction(tr("Refresh"), AppIcons::themed("view-refresh", "refresh.png"), &MainWindow::refresh_dir);
    // Made and connected with the folder-size window.
    dirContextMenu->addAction(actionSize_of_Subfolders);
    dirContextMenu->addSeparator();
    dirContextMenu->addAction(actionOpen_Folder);
    dirContextMenu->addAction(actionProperties);

    // File table.
    fileContextMenu = new QMenu(this);
    // addMenu with an existing QMenu only inserts its entry and does not take ownership, so
    // copyToMenu, moveToMenu and the others can be added to the grid's menu below as well.
    QMenu *f = fileContextMenu;
    f->addActions({actionCopy_to, actionMove_to});
    f->addMenu(copyToMenu);
    f->addMenu(moveToMenu);
    f->addActions({actionCopy, actionCut, actionPaste});
    f->addSeparator();
    f->addActions({actionDelete, actionCreate_New_Folder, actionRename});
    f->addSeparator();
    f->addMenu(batchMenu);
    f->addMenu(categoryMenu);
    f->addMenu(filesRatingMenu);
    f->addMenu(tagMenu);
    // Made here and reused by the grid's menu, as is actionDelete_EXIF_Info, so this part has to
    // come before the grid's.
    actionInvert_Selection = f->addAction(tr("Invert Selection"));
    connect(actionInvert_Selection, &QAction::triggered, this, &MainWindow::invert_selection,
            Qt::UniqueConnection);
    f->addSeparator();
    f->addAction(actionSet_Timestamp);
    actionDelete_EXIF_Info = f->addAction(tr("Delete EXIF Info"));
    connect(actionDelete_EXIF_Info, &QAction::triggered, this, &MainWindow::deleteExif, Qt::UniqueConnection);
    f->addAction(actionCompare_Images);
    actionCopy_Text = f->addAction(tr("Copy Text"));
    connect(actionCopy_Text, &QAction::triggered, tableView, &TableView::copyText, Qt::UniqueConnection);
    f->addAction(actionRefresh);
    f->addSeparator();
    f->addActions({actionOpen_Folder, actionProperties});

    // Thumbnail grid: no Copy, Cut or Copy Text.
    iconContextMenu = new QMenu(this);
    QMenu *g = iconContextMenu;
    g->addActions({actionCopy_to, actionMove_to});
    g->addMenu(copyToMenu);
    g->addMenu(moveToMenu);
    g->addAction(actionPaste);
    g->addSeparator();
    g->addActions({actionDelete, actionCreate_New_Folder, actionRename});
    g->addSeparator();
    g->addMenu(batchMenu);
    g->addMenu(categoryMenu);
    g->addMenu(filesRatingMenu);
    g->addMenu(tagMenu);
    g->addActions({actionInvert_Selection, actionSet_Timestamp, actionDelete_EXIF_Info, actionCompare_Images,
                   actionFix_Icons, actionRefresh});
    g->addSeparator();
    g->addActions({actionOpen_Folder, actionProperties});

    // The custom policy makes a right click emit a signal instead of going to the view's own
    // handler. The disconnect drops whatever was attached to that signal before, so one click
    // opens one menu even if this set-up runs again; the connects after the loop carry no unique
    // flag of their own.
    for (QWidget *view : {static_cast<QWidget *>(treeView), static_cast<QWidget *>(tableView),
                          static_cast<QWidget *>(iconView)}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        disconnect(view, &QWidget::customContextMenuRequested, nullptr, nullptr);
    }
    connect(treeView, &QWidget::customContextMenuRequested, this, &MainWindow::dir_contextMenuRequested);
    connect(tableView, &QWidget::customContextMenuRequested, this, &MainWindow::file_contextMenuRequested);
    connect(iconView, &QWidget::customContextMenuRequested, this, &MainWindow::icon_contextMenuRequested);

    // The main menus work out their entries as they open.
    for (QMenu *menu : {menuFile, menuEdit, menuView, menuTools})
        connect(menu, &QMenu::aboutToShow, this, qOverload<>(&MainWindow::enDisable_menuActions));
}

// popup() shows the menu and returns at once, unlike exec(), so the enabling step after it runs
// with the menu already open. The signal's position is not used; the menu opens at the mouse
// pointer. An empty tree gets no menu.
void MainWindow::dir_contextMenuRequested()
{
    if (treeModel->rowCount() < 1)
        return;
    dirContextMenu->popup(QCursor::pos());
    enDisable_menuActions(2);
}

void MainWindow::file_contextMenuRequested()
{
    if (listModel->rowCount() < 1)
        return;
    // The copy and move actions are shared between menus, so shortcut hints set for another menu
    // would still be in their texts. They are reset before popup(), which sizes the menu.
    set_favorite_actions_text(false);
    fileContextMenu->popup(QCursor::pos());
    // Kept ahead of the enabling step, which looks at whether each submenu is empty at that
    // moment.
    build_category_actions_once();
    enDisable_menuActions(3);
}

void MainWindow::icon_contextMenuRequested()
{
    if (listModel->rowCount() < 1)
        return;
    set_favorite_actions_text(false);
    iconContextMenu->popup(QCursor::pos());
    build_category_actions_once();
    enDisable_menuActions(3);
}

// The form without an argument is what the main menus' aboutToShow signals connect to. With 0 none
// of the branches on the menu kind runs, so entries handled only there, such as actionCopy_to, are
// left as they are.
void MainWindow::enDisable_menuActions()
{
    enDisable_menuActions(0);
}

// Works out two facts and spreads them over the entries. The argument names the menu: 0 for the
// main menus, 2 for the folder tree, 3 for the file table and the grid; 1 ties the file commands
// to the viewer's picture. Example for 3: the viewer shows a.jpg while b.jpg and c.jpg are
// selected. The selection is not empty, so Copy and Delete are enabled, but the viewer's file is
// not in it, so Set Timestamp and Compare Images are disabled.
void MainWindow::enDisable_menuActions(int where)
{
    const bool viewerFileSelected = get_selected_index_of_viewer(current_viewer).isValid();
    const bool selectionNotEmpty = !tableView->selectionModel()->selection().isEmpty();

    for (QAction *a : {actionSave_as, actionPrint, actionDraw, actionCopy_Image, actionCopy_Image_This_Size})
        setEntryEnabled(a, viewerFileSelected);
    for (QMenu *m : {menuColor, menuEffects, menuEnhance, menuCanvas})
        setEntryEnabled(m, viewerFileSelected);
    for (QAction *a : {actionZoom_In, actionZoom_Out, actionFit_to_Window, actionFit_to_Width,
                       actionFit_to_Height, actionDefault_Zoom, actionFlip_Horizontally,
                       actionFlip_Vertically, actionRotate_ClockWise, actionRotate_Counter_ClockWise})
        setEntryEnabled(a, viewerFileSelected);
    setEntryEnabled(actionContact_Sheet, selectionNotEmpty);
    setEntryEnabled(wallpaperMenu, viewerFileSelected);
    // These actions are shared with the file menus, where the selection decides. Here the picture
    // shown decides, and it must also be among the selected rows.
    if (where == 1) {
        for (QAction *a : {actionCopy_to, actionMove_to, actionDelete, actionRename, actionProperties})
            setEntryEnabled(a, viewerFileSelected);
        setEntryEnabled(copyToMenu, viewerFileSelected);
        setEntryEnabled(moveToMenu, viewerFileSelected);
    }
    setEntryEnabled(actionCreate_Caption, viewerFileSelected);
    // A caption can be pasted once one was copied, onto a shown picture.
    setEntryEnabled(actionPaste_Caption, current_viewer && !current_viewer->isEmpty() && copied_tiptionItem &&
                                             !copied_tiptionItem->tiption.caption.isEmpty());
    for (QMenu *m : {zoomFitMenu, rotateFlipMenu, assignCategoryMenu, ratingMenu, editMenu})
        setEntryEnabled(m, viewerFileSelected);
    // Commands on files follow the selection, whichever picture is shown; the three actions with
    // timestamps, EXIF data and comparison, and the icon fix, need the viewer's file to be
    // selected.
    if (where == 3) {
        for (QAction *a : {actionCopy_to, actionMove_to, actionCopy, actionCut, actionDelete, actionRename})
            setEntryEnabled(a, selectionNotEmpty);
        for (QMenu *m : {copyToMenu, moveToMenu, categoryMenu, filesRatingMenu})
            setEntryEnabled(m, selectionNotEmpty);
        for (QAction *a : {actionSet_Timestamp, actionDelete_EXIF_Info, actionCompare_Images})
            setEntryEnabled(a, viewerFileSelected);
        setEntryEnabled(actionProperties, selectionNotEmpty);
        setEntryEnabled(actionCopy_Text, selectionNotEmpty);
        setEntryEnabled(actionFix_Icons, viewerFileSelected);
    }
    // Properties is the same action as in the file menus, where an empty selection may have
    // disabled it. The folder tree does not depend on that selection, so it is switched on again.
    if (where == 2)
        setEntryEnabled(actionProperties, true);
    // The clipboard can return no data object at all, hence the null test before asking for an
    // image.
    const QMimeData *clip = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    setEntryEnabled(actionPaste_Image, clip && clip->hasImage());
}

// ---- favourite folders ----

namespace {

// Compares whole strings, so a path written differently, for instance with a trailing slash, gets
// the plain folder icon. The first match wins: if the desktop and home locations are the same
// path, the home icon is used.
QIcon favoriteIcon(const QString &path, const QIcon &folderIcon)
{
    if (path == Gvar::PicturesLocation)
        return AppIcons::themed("folder-pictures", "foldergallery.png");
    if (path == Gvar::HomeLocation)
        return AppIcons::themed("user-home", "home.png");
    if (path == Gvar::DesktopLocation)
        return AppIcons::themed("user-desktop", "desktop.png");
    if (path == Gvar::DocumentsLocation)
        return AppIcons::themed("folder-documents", "folderdocument.png");
    return folderIcon;
}

bool folderExists(const QString &path)
{
    // The empty test is needed because QDir takes an empty path as the working directory, which
    // would count as existing.
    return !path.isEmpty() && QDir(path).exists();
}

} // namespace

// Needs favoritesDlg, so create_list_editors has to run first. The groups and the action pool are
// made before the two reload calls at the end, which fill them from list_openWith and
// list_favorites.
void MainWindow::create_user_list_menus()
{
    actionGroup_favorites = new QActionGroup(this);
    actionGroup_copyTo = new QActionGroup(this);
    actionGroup_moveTo = new QActionGroup(this);
    copyToMenu->setIcon(AppIcons::themed("edit-copy", "copyto"));
    moveToMenu->setIcon(AppIcons::own("moveto"));
    switchToMenu->setIcon(AppIcons::themed("go-jump", "switchto"));
    // These actions are made once and reused at every reload: slot i serves favourite i + 1. The
    // count must agree with the limit in fill_favorites_menus, which indexes both arrays.
    for (int i = 0; i < 20; ++i) {
        actions_copyTo_favorite[i] = new QAction(this);
        actions_copyTo_favorite[i]->setCheckable(true);
        actions_moveTo_favorite[i] = new QAction(this);
        actions_moveTo_favorite[i]->setCheckable(true);
    }
    connect(actionGroup_favorites, &QActionGroup::triggered, this, &MainWindow::switch_to_favorite);
    connect(actionGroup_copyTo, &QActionGroup::triggered, this, &MainWindow::copy_to_favorites,
            Qt::UniqueConnection);
    connect(actionGroup_moveTo, &QActionGroup::triggered, this, &MainWindow::move_to_favorites,
            Qt::UniqueConnection);
    connect(favoritesDlg, &Favorites::favorites_edited, this, &MainWindow::reloadFavoritesMenu);
    // Usable from the start; enDisable_menuActions follows the selection from then on.
    for (QMenu *m : {copyToMenu, moveToMenu, switchToMenu})
        m->setEnabled(true);

    actionGroup_openWith = new QActionGroup(this);
    connect(actionGroup_openWith, &QActionGroup::triggered, this,
            &MainWindow::actionGroup_openWith_triggered);
    udTableDlg_openWith = new UdTableDlg(this);
    udTableDlg_openWith->table_type = UdTableDlg::ExternalPrograms;
    udTableDlg_openWith->setWindowTitle(tr("External Programs"));
    connect(udTableDlg_openWith, &UdTableDlg::tableEdited_sig, this, [this] {
        // The new list is stored first because the reload reads list_openWith.
        list_openWith = udTableDlg_openWith->editedList();
        reload_actions_openWith();
    });

    reload_actions_openWith();
    reloadFavoritesMenu();
}

void MainWindow::reloadFavoritesMenu()
{
    // Deleting a QAction also takes it out of its menus and its group, so menuFavorites and
    // switchToMenu need no clearing and keep any other entries.
    while (!actions_favorite.isEmpty())
        delete actions_favorite.takeLast();
    // j is the position in the list, not in the menu, so numbers may have gaps: with the second of
    // three folders absent, the entries are numbered 1 and 3.
    for (int j = 1; j <= list_favorites.size(); ++j) {
        const QPair<QString, QString> &fav = list_favorites.at(j - 1);
        // A folder on a drive that is not there now is left out, never dropped from the list.
        if (!folderExists(fav.first))
            continue;
        auto *a = new QAction(this);
        a->setToolTip(fav.first);
        a->setWhatsThis(fav.first);
        a->setCheckable(true);
        // The number is filled in before the name, so a percent sequence inside a favourite's name
        // is not taken for a placeholder.
        a->setText(QStringLiteral("&%1  %2").arg(j).arg(fav.second));
        a->setIcon(favoriteIcon(fav.first, folderIcon));
        a->setData(fav.first);
        actions_favorite.append(a);
        menuFavorites->addAction(a);
        switchToMenu->addAction(a);
        actionGroup_favorites->addAction(a);
    }
    fill_favorites_menus();
    check_current_favorite();
}

void MainWindow::fill_favorites_menus()
{
    // clear() deletes only actions the menu itself owns. The pool belongs to the window, so it
    // survives and can be added again. The groups are emptied too, or check_favorite_in_group
    // would still find folders no longer in the menus.
    copyToMenu->clear();
    moveToMenu->clear();
    for (QAction *a : actionGroup_copyTo->actions())
        actionGroup_copyTo->removeAction(a);
    for (QAction *a : actionGroup_moveTo->actions())
        actionGroup_moveTo->removeAction(a);
    // With 25 favourites the copy and move menus offer the first 20, while reloadFavoritesMenu
    // still lists all that exist.
    const int count = qMin(list_favorites.size(), 20);
    for (int i = 1; i <= count; ++i) {
        const QPair<QString, QString> &fav = list_favorites.at(i - 1);
        if (!folderExists(fav.first))
            continue;
        for (QAction *a : {actions_copyTo_favorite[i - 1], actions_moveTo_favorite[i - 1]}) {
            a->setIcon(favoriteIcon(fav.first, folderIcon));
            a->setText(QStringLiteral("&%1 %2").arg(i).arg(fav.second));
            a->setData(fav.first);
        }
        copyToMenu->addAction(actions_copyTo_favorite[i - 1]);
        actionGroup_copyTo->addAction(actions_copyTo_favorite[i - 1]);
        moveToMenu->addAction(actions_moveTo_favorite[i - 1]);
        actionGroup_moveTo->addAction(actions_moveTo_favorite[i - 1]);
    }
}

void MainWindow::check_current_favorite()
{
    for (QActionGroup *group : {actionGroup_favorites, actionGroup_copyTo, actionGroup_moveTo})
        if (group)
            check_favorite_in_group(group);
}

// The old mark is cleared first, so a current folder that is no favourite leaves the group with
// none. setChecked() emits toggled but not triggered, so moving the mark never starts the copy,
// move or folder switch connected to the groups.
void MainWindow::check_favorite_in_group(QActionGroup *group)
{
    if (QAction *checked = group->checkedAction())
        checked->setChecked(false);
    for (QAction *a : group->actions()) {
        if (a->data().toString() == current_dir()) {
            a->setChecked(true);
            return;
        }
    }
}

// Rewrites the texts of the first five favourites, with or without the shortcut column that
// follows the tab. With hints, the first copy entry shows F5 and Ctrl+1, the second Ctrl+2; the
// move entries show F6 and Shift instead. Without hints the text equals the one from
// fill_favorites_menus, so the two formats must stay the same. It sets text only and binds no
// keys.
void MainWindow::set_favorite_actions_text(bool hints)
{
    if (list_favorites.isEmpty() || !actions_copyTo_favorite[0])
        return;
    const int count = qMin(list_favorites.size(), 5);
    for (int j = 1; j <= count; ++j) {
        const QPair<QString, QString> &fav = list_favorites.at(j - 1);
        if (!folderExists(fav.first))
            continue;
        const QString text = QStringLiteral("&%1 %2").arg(j).arg(fav.second);
        QString copyText = text;
        QString moveText = text;
        if (hints && j == 1) {
            copyText += QStringLiteral(" \t F5,   Ctrl+%1").arg(1);
            moveText += QStringLiteral(" \t F6,   Shift+%1").arg(1);
        } else if (hints) {
            copyText += QStringLiteral(" \t Ctrl+%1").arg(j);
            moveText += QStringLiteral(" \t Shift+%1").arg(j);
        }
        actions_copyTo_favorite[j - 1]->setText(copyText);
        actions_moveTo_favorite[j - 1]->setText(moveText);
    }
}

void MainWindow::switch_to_favorite(QAction *action)
{
    if (!action)
        return;
    // The folder is checked again because it may have disappeared since the menu was built.
    const QString path = action->data().toString();
    if (!favorite_folder_exists(path))
        return;
    treeView->setCurrentIndex(treeModel->index(path));
    // scrollToIndexTree reads the tree's current index when the timer fires, so after two quick
    // switches both scrolls go to the later folder.
    QTimer::singleShot(500, this, &MainWindow::scrollToIndexTree);
}

// ---- "Open With" ----

void MainWindow::reload_actions_openWith()
{
    // This also deletes the old Edit entry, which the menu owns. The program actions belong to the
    // group and are deleted in the loop, which runs over a copy of the group's list.
    menuOpen_With->clear();
    for (QAction *a : actionGroup_openWith->actions()) {
        actionGroup_openWith->removeAction(a);
        delete a;
    }
    for (const QPair<QString, QString> &program : qAsConst(list_openWith)) {
        QAction *a = actionGroup_openWith->addAction(program.first);
        a->setData(program.second);
        menuOpen_With->addAction(a);
    }
    // Not added to the group, so choosing it does not reach actionGroup_openWith_triggered; it is
    // there even when the list is empty.
    QAction *edit = menuOpen_With->addAction(tr("Edit...", "open the list for editing"));
    connect(edit, &QAction::triggered, this, &MainWindow::edit_openWith);
}

void MainWindow::edit_openWith()
{
    const QScreen *screen = this->screen();
    // The table gets half the screen's usable height, 520 for 1040, or 300 if no screen is known.
    // show() does not wait for the user; edits come back through tableEdited_sig.
    const int h = screen ? screen->availableGeometry().height() : 600;
    udTableDlg_openWith->buildWidgets(list_openWith, {tr("Name"), tr("Command")}, QSize(800, int(h * 0.5)),
                                      true, true, 0);
    udTableDlg_openWith->udTable->fill_table();
    udTableDlg_openWith->show();
}

void MainWindow::actionGroup_openWith_triggered(QAction *action)
{
    // The menu is not disabled here when no picture is shown, so the choice is simply ignored in
    // that case.
    if (!action || !current_viewer || current_viewer->isEmpty())
        return;
    qCDebug(lcApp) << "actionGroup_openWith_triggered() "
                   << " action->data(): " << action->data();
    const QString program = action->data().toString();
    // The picture's path is one argument as it stands: quotes or blanks in it reach the program
    // untouched, and nothing in it is read by a shell.
    start_openWith_process(program, QDir::toNativeSeparators(current_viewer->get_current_dirfn()));
}
