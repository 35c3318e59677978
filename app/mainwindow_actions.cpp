// The action layer that the form does not hold: exclusive menu choices, folder and file commands,
// the tool bar and the View and Show menu entries. Their slots join with the commands that
// implement them; here they get their texts, icons, check states and places.

#include "app/appicons.h"
#include "app/mainwindow.h"
#include "app/timerdownbutton.h"

#include <QActionGroup>
#include <QComboBox>
#include <QDockWidget>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>

// Builds the main window's actions and puts them on the tool bar and in the menus, without
// connecting a single signal. The steps share member pointers, so their order matters. The menu
// icons set in the first step are read again when the tool bar makes its drop-down buttons. The
// last step then takes icons and whole actions from the finished tool bar, and also needs the dock
// widgets to exist. The folder actions depend on none of the other steps.
void MainWindow::create_actions()
{
    actionQuit->setIcon(AppIcons::themed("application-exit", "quit"));

    // Starts unchecked and belongs to the window; it gets its menu place only in
    // fill_view_menus().
    actionMenuBar = new QAction(tr("Menu Bar"), this);
    actionMenuBar->setCheckable(true);

    // This icon serves twice: create_tool_bar() reads it back through menu->icon() for the
    // matching drop-down button, so it has to be set before that runs.
    menuView_Mode->setIcon(AppIcons::own("viewmode"));
    // A QActionGroup is exclusive by default, so checking one checkable action unchecks the
    // others. As a child of the menu, the group is deleted with it.
    actionGroup_viewMode = new QActionGroup(menuView_Mode);
    for (QAction *a :
         {actionPrevious_Zoom, actionZoom_by_Factor, actionFit_Both, actionFit_Width, actionFit_Height})
        actionGroup_viewMode->addAction(a);

    menuMulti_Views->setIcon(AppIcons::own("multiview"));
    actionGroup_multiView = new QActionGroup(menuMulti_Views);
    for (QAction *a : {actionMultiView1, actionMultiView2, actionMultiView3, actionMultiView4})
        actionGroup_multiView->addAction(a);

    menuSort_by->setIcon(AppIcons::toolBarThemed("view-sort-ascending", "sortby"));
    actionGroup_sortBy = new QActionGroup(menuSort_by);
    // keys and texts are parallel lists matched by index, so an entry added, removed or moved in
    // one needs the same change in the other. The loop runs over keys.size(), and a shorter texts
    // would be read out of range.
    const QStringList keys{QStringLiteral("name"),   QStringLiteral("type"),   QStringLiteral("caption"),
                           QStringLiteral("size"),   QStringLiteral("date"),   QStringLiteral("category"),
                           QStringLiteral("rating"), QStringLiteral("tooltip")};
    const QStringList texts{tr("Name"), tr("Type"),     tr("Caption"), tr("Size"),
                            tr("Date"), tr("Category"), tr("Rating"),  tr("Tooltip")};
    for (int k = 0; k < keys.size(); ++k) {
        // The group creates the action and owns it; adding it to the menu below only displays it
        // there.
        QAction *a = actionGroup_sortBy->addAction(texts.at(k));
        a->setCheckable(true);
        // Only index 0 starts checked, so the initial choice is "name".
        a->setChecked(k == 0);
        menuSort_by->addAction(a);
        // The untranslated key travels with the action, so code can tell the choice apart in any
        // interface language. For k = 4 the user sees the translation of "Date" while data() holds
        // "date".
        a->setData(keys.at(k));
    }
    // Kept out of actionGroup_sortBy, so the direction toggles on its own and doesn't clear the
    // chosen sort key.
    actionDescending =
        new QAction(AppIcons::themed("view-sort-descending", "descending"), tr("Descending"), menuSort_by);
    actionDescending->setCheckable(true);
    menuSort_by->addSeparator();
    menuSort_by->addAction(actionDescending);
    // The groups and actionSync are connected where their commands live (viewers, sorting).

    view_splitter = new QSplitter(Qt::Horizontal);
}

// Creates the folder and file actions as children of the window, which deletes them. They are not
// added to a menu or tool bar here, so they stay invisible until other code places them.
void MainWindow::create_folder_actions()
{
    auto make = [this](const QString &text, const QIcon &icon) { return new QAction(icon, text, this); };
    actionPrevious_Folder = make(tr("Previous"), AppIcons::toolBarThemed("go-previous", "go-previous.png"));
    actionPrevious_Folder->setStatusTip(tr("Previous Folder"));
    actionNext_Folder = make(tr("Next"), AppIcons::toolBarThemed("go-next", "go-next.png"));
    actionUp_Folder = make(tr("Up"), AppIcons::toolBarThemed("go-up", "moveup.png"));
    actionRefresh = make(tr("Refresh"), AppIcons::toolBarThemed("view-refresh", "refresh.png"));
    // The dots are appended outside tr(), so the translation entry is the bare text and
    // translators don't have to repeat them.
    actionCreate_New_Folder = make(tr("Create New Folder") + QStringLiteral("..."),
                                   AppIcons::toolBarThemed("folder-new", "folderadd.png"));
    actionRename = make(tr("Rename") + QStringLiteral("..."), AppIcons::own("rename"));
    actionCopy = make(tr("Copy"), AppIcons::toolBarThemed("edit-copy", "copy.png"));
    actionCut = make(tr("Cut"), AppIcons::toolBarThemed("edit-cut", "cut.png"));
    actionPaste = make(tr("Paste"), AppIcons::toolBarThemed("edit-paste", "paste"));
    actionDelete = make(tr("Delete"), AppIcons::toolBarThemed("edit-delete", "delete.png"));
    actionCopy_to = make(tr("Copy to") + QStringLiteral("..."), QIcon());
    actionMove_to = make(tr("Move to") + QStringLiteral("..."), QIcon());
}

// Fills the tool bar from left to right; the order of the calls is the order on screen. Run it
// after create_actions(), whose menu icons it reads, and before fill_view_menus(), which reads its
// results.
void MainWindow::create_tool_bar()
{
    toolBar = addToolBar(tr("Tool Bar"));
    // QMainWindow::saveState() and restoreState() identify a tool bar by its object name, so
    // changing this string would lose its saved position.
    toolBar->setObjectName(QStringLiteral("toolBar"));

    const QIcon openIcon = AppIcons::toolBarThemed("document-open", "fileopen.png");
    const QIcon saveIcon = AppIcons::toolBarThemed("document-save-as", "save");
    const QIcon printIcon = AppIcons::toolBarThemed("document-print", "print");
    actionOpen->setIcon(openIcon);
    actionSave_as->setIcon(saveIcon);
    actionPrint->setIcon(printIcon);

    // These are separate objects from actionOpen, actionSave_as and actionPrint and share only the
    // icons. Disabling or connecting one of a pair has no effect on its partner.
    actionTool_Open = toolBar->addAction(openIcon, tr("Open"));
    actionTool_Save_As = toolBar->addAction(saveIcon, tr("Save As") + QStringLiteral("..."));
    actionTool_Print = toolBar->addAction(printIcon, tr("Print") + QStringLiteral("..."));

    // Makes a button that opens an existing menu. The icon is copied at this moment, so a later
    // change to the menu's icon doesn't reach the button. setMenu() leaves ownership of the menu
    // alone, while addWidget() hands the button to the tool bar.
    auto menuButton = [this](QMenu *menu, const QString &tip) {
        auto *button = new QToolButton;
        button->setIcon(menu->icon());
        button->setToolTip(tip);
        button->setMenu(menu);
        // A plain click opens the menu at once, as the button has no action of its own.
        button->setPopupMode(QToolButton::InstantPopup);
        toolBar->addWidget(button);
        return button;
    };
    toolButton_multiView = menuButton(menuMulti_Views, tr("Multi Views"));
    toolButton_viewMode = menuButton(menuView_Mode, tr("View Mode"));
    toolButton_sortBy = menuButton(menuSort_by, tr("Sort by"));

    actionThumb_nail = toolBar->addAction(AppIcons::own("thumbnails"), tr("Thumbnails"));
    actionShow_captions = toolBar->addAction(AppIcons::own("caption"), tr("Caption"));
    actionShow_rating = toolBar->addAction(AppIcons::own("rating"), tr("Rating"));
    for (QAction *a : {actionThumb_nail, actionShow_captions, actionShow_rating})
        a->setCheckable(true);
    toolBar->addSeparator();

    // Distinct from actionPrevious_Folder and actionNext_Folder, although the texts and theme icon
    // names are the same.
    toolBar->addAction(AppIcons::toolBarThemed("go-previous", "arrow_prev22.png"), tr("Previous"));
    toolBar->addAction(AppIcons::toolBarThemed("go-next", "arrow_next22.png"), tr("Next"));

    comboBox_zoomTo = new QComboBox(this);
    // Users can type their own value, so code reading the text can't assume it is one of the
    // listed entries.
    comboBox_zoomTo->setEditable(true);
    // Above the 30 entries added below, so the popup has room for the whole list without
    // scrolling.
    comboBox_zoomTo->setMaxVisibleItems(35);
    // Items carry text only, with no item data: 75 becomes "75 %", and the number has to be parsed
    // back out of it.
    for (int percent :
         {2,   5,   10,  20,  25,   30,   40,   50,   75,   100,  110,  125,  150,  175,  200,
          300, 400, 500, 750, 1000, 1100, 1250, 1500, 1750, 2000, 3000, 4000, 5000, 7500, 10000})
        comboBox_zoomTo->addItem(QStringLiteral("%1 %").arg(percent));
    // Adding the first item to an empty combo box selects it, so without this the box would start
    // at "2 %".
    comboBox_zoomTo->setCurrentIndex(-1); // no picture yet, no zoom
    toolBar->addWidget(comboBox_zoomTo);

    actionTool_Zoom_In = toolBar->addAction(AppIcons::toolBarThemed("zoom-in", "zoomin.png"), tr("Zoom In"));
    actionTool_Zoom_Out = toolBar->addAction(AppIcons::toolBarThemed("zoom-out", "zoomout"), tr("Zoom Out"));
    actionTool_Default_Zoom =
        toolBar->addAction(AppIcons::toolBarThemed("zoom-original", "zoomdefault"), tr("Default Zoom"));
    actionTool_Fit_to_Window =
        toolBar->addAction(AppIcons::toolBarThemed("zoom-fit-best", "fitboth"), tr("Fit to Window"));

    // Created without a parent; addWidget() below gives both buttons to the tool bar. Their icons
    // are read again in fill_view_menus().
    rotateClockwiseButton = new TimerDownButton;
    rotateClockwiseButton->setIcon(AppIcons::toolBarThemed("object-rotate-right", "rotatec.png"));
    rotateClockwiseButton->setToolTip(tr("Rotate Clockwise"));
    rotateCounterButton = new TimerDownButton;
    rotateCounterButton->setIcon(AppIcons::toolBarThemed("object-rotate-left", "rotatecc"));
    rotateCounterButton->setToolTip(tr("Rotate Counter-Clockwise"));
    toolBar->addWidget(rotateClockwiseButton);
    toolBar->addWidget(rotateCounterButton);
    toolBar->addSeparator();

    // Keys only: no text, no icon, not on the tool bar.
    actionKey_Rotate_Clockwise = new QAction(this);
    // A parent alone doesn't make a shortcut work: Qt triggers it only once the action has been
    // added to a widget.
    actionKey_Rotate_Counter = new QAction(this);
    actionKey_Flip_Horizontally = new QAction(this);
    actionKey_Flip_Vertically = new QAction(this);

    actionFull_Screen =
        toolBar->addAction(AppIcons::toolBarThemed("view-fullscreen", "fullscreen"), tr("Full Screen"));
    actionStart_Slideshow = toolBar->addAction(AppIcons::toolBarThemed("media-playback-start", "slideshow"),
                                               tr("Start Slideshow"));
    // From here on the form's own actions go on the bar, so a menu entry and its button are one
    // object and share enabled state, text and icon.
    actionEdit_Window->setIcon(AppIcons::toolBarThemed("applications-graphics", "editwindow"));
    toolBar->addAction(actionEdit_Window);
    toolBar->addAction(actionCrop);
    toolBar->addAction(actionScale_Image);
    toolBar->addSeparator();
    actionSearch_Filter->setIcon(AppIcons::toolBarThemed("edit-find", "find"));
    toolBar->addAction(actionSearch_Filter);
    actionScreen_Shot->setIcon(AppIcons::toolBarThemed("camera-photo", "camera"));
    toolBar->addAction(actionScreen_Shot);
    actionPreference->setIcon(AppIcons::toolBarThemed("preferences-system", "preference"));
    toolBar->addAction(actionPreference);
    // The tool-bar commands (open, save as, print, previous, next, zoom list, zoom and fit,
    // rotate buttons and keys, full screen, slide show) are connected by the commands' own steps.
}

// Completes the Show and View menus. It dereferences the tool bar, its zoom actions, the rotate
// buttons and the docks, so all of them must have been created first.
void MainWindow::fill_view_menus()
{
    menuShow->addAction(actionMenuBar);
    // Qt keeps a toggleViewAction() in step with the widget: it shows or hides it and updates the
    // check mark, even when the user closes a dock by its own button.
    menuShow->addAction(toolBar->toggleViewAction());
    menuShow->addSeparator();
    menuShow->addAction(dock_treeView->toggleViewAction());
    menuShow->addAction(dock_tableView->toggleViewAction());
    menuShow->addAction(dock_exif->toggleViewAction());
    // The same object as on the tool bar, so the check mark here and the pressed button there
    // always agree.
    menuShow->addAction(actionThumb_nail);
    menuShow->addAction(dock_viewers->toggleViewAction());
    menuShow->addSeparator();
    menuShow->addAction(actionShow_captions);
    menuShow->addAction(actionShow_rating);
    actionShow_fileInfo = menuShow->addAction(tr("File Info"));
    actionShow_fileInfo->setCheckable(true);

    menuView->addSeparator();
    // The same pictures as the tool bar's buttons for the same commands.
    actionZoom_In = menuView->addAction(actionTool_Zoom_In->icon(), tr("Zoom In"));
    // A new action that borrows only the icon, so it needs its own connection besides that of
    // actionTool_Zoom_Out.
    actionZoom_Out = menuView->addAction(actionTool_Zoom_Out->icon(), tr("Zoom Out"));
    actionDefault_Zoom = menuView->addAction(actionTool_Default_Zoom->icon(), tr("Default Zoom"));
    actionFit_to_Window = menuView->addAction(actionTool_Fit_to_Window->icon(), tr("Fit to Window"));
    actionFit_to_Width = menuView->addAction(AppIcons::own("fit-width"), tr("Fit to Width"));
    actionFit_to_Height = menuView->addAction(AppIcons::own("fit-height"), tr("Fit to Height"));
    menuView->addSeparator();
    // The capital W makes this a different source string from the button's tooltip, so each needs
    // its own translation.
    actionRotate_ClockWise = menuView->addAction(rotateClockwiseButton->icon(), tr("Rotate ClockWise"));
    actionRotate_Counter_ClockWise =
        menuView->addAction(rotateCounterButton->icon(), tr("Rotate Counter-ClockWise"));
    actionFlip_Horizontally =
        menuView->addAction(AppIcons::themed("object-flip-horizontal", "hflip.png"), tr("Flip Horizontally"));
    actionFlip_Vertically =
        menuView->addAction(AppIcons::themed("object-flip-vertical", "vflip"), tr("Flip Vertically"));
    menuView->addSeparator();
    actionAlways_on_Top = menuView->addAction(tr("Always on Top"));
    actionAlways_on_Top->setCheckable(true);
    // Shared with the tool bar rather than duplicated, so one connection serves both places.
    menuView->addAction(actionFull_Screen);
    menuView->addAction(actionStart_Slideshow);
}
