// The browsing half of the window: models and views of the current folder, the navigation bar,
// the docks, the viewer area and the grid geometry.

#include "app/appicons.h"
#include "app/dockshares.h"
#include "app/mainwindow.h"
#include "app/pngiconengine.h"

#include "browse/customitemdelegate.h"
#include "browse/dirmodel.h"
#include "browse/gridcellvalues.h"
#include "browse/iconview.h"
#include "browse/stardelegate.h"
#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "browse/thumbnailwriter.h"
#include "browse/treemodel.h"
#include "metadata/exifgroupbox.h"
#include "platform/folderwatcher.h"
#include "prefs/preferencedlg.h"
#include "store/list_jpginfo_model.h"
#include "viewer/imageviewer.h"
#include "widgets/pathlineedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateTime>
#include <QDir>
#include <QDockWidget>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

// Builds the chain that later set-up steps lean on: the folder model, the sorting proxy, then
// table and grid on that one proxy, with the folder tree beside them. It has to run before
// create_navigation_bar(), create_docks() and setIconSize(), which take up these views and models,
// and before connect_signals(), which hooks onto the table's selection model.
void MainWindow::create_views()
{
    PreferenceDlg *prefs = preferenceDlg;
    // The lambda asks the dialog anew at each call instead of keeping a copy, so a changed
    // auto-rotate setting counts from the next call on.
    thumbnailWriter =
        new ThumbnailWriter(browsing, exifInfo, [prefs] { return prefs->preferences().viewer.autoRotate; });
    is_scrolling = false;

    // The folder's model is the context's: it reads everything it shows there.
    listModel = new List_jpgInfo_model(browsing, browsing);
    listModel->set_text_height(thumb_text_height);
    listModel->set_smooth_thumbnails(smooth_thumbnail != 0);
    listModel->set_skin_style(current_skin_style);
    listModel->set_scrolling(is_scrolling);
    listModel->lji_manager_ptr = lji_manager_ptr;
    // The grid is made further down, so the lambda tests iconView at each call and answers with an
    // empty string until it exists.
    listModel->set_cell_value_makers(gridCellValueMakers(
        [this](const QString &fileName) { return iconView ? iconView->thumbFailure(fileName) : QString(); }));

    // The views number their rows in the proxy's order, not the list's, and dynamic sorting may
    // move a row when its data changes. A row taken from a view must be mapped to the source
    // before it indexes the list.
    proxyModel = new StarSortFilterProxyModel;
    proxyModel->setDynamicSortFilter(true);
    proxyModel->setSourceModel(listModel);

    tableView = new TableView(this);
    tableView->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    tableView->setSortingEnabled(true);
    tableView->setIconSize(QSize(0, 0));
    tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Qt raises the default to the style's minimum, which may be taller than 20.
    tableView->verticalHeader()->setMinimumSectionSize(20);
    tableView->verticalHeader()->setDefaultSectionSize(20);
    tableView->verticalHeader()->hide();
    tableView->setShowGrid(false);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->setAlternatingRowColors(true);
    // The selection keeps its colour when the table loses the focus.
    QPalette palette = tableView->palette();
    // Qt paints an unfocused view with the Inactive colour group, so the Active highlight is
    // copied into it. This works on a local copy of the palette, which takes effect once it is set
    // back.
    palette.setBrush(QPalette::Inactive, QPalette::Highlight,
                     QBrush(palette.color(QPalette::Active, QPalette::Highlight)));
    tableView->setPalette(palette);

    iconView = new IconView(
        browsing, [prefs] { return prefs->preferences().viewer.autoRotate; }, exifInfo);
    iconView->setObjectName(QStringLiteral("iconView"));

    // Both views need the same model before they can share a selection: Qt refuses a selection
    // model that belongs to another model. setModel() also gives a view a fresh selection model,
    // so calling it after the sharing below would split the two again.
    tableView->setModel(proxyModel);
    iconView->setModel(proxyModel);
    connect(listModel, &List_jpgInfo_model::timer_viewportThumb_timeout_sig, iconView,
            &IconView::timer_viewportThumb_timeout_slot);

    // A view does not own its delegate; the window does, as the parent.
    starDelegate = new StarDelegate(this);
    tableView->setItemDelegate(starDelegate);

    iconView->setDragEnabled(true);
    iconView->setAcceptDrops(true);
    iconView->setDropIndicatorShown(true);
    iconView->setDragDropMode(QAbstractItemView::DragDrop);
    iconView->setDefaultDropAction(Qt::CopyAction);

    auto *gridDelegate = new CustomItemDelegate(this);
    // The delegate works on the grid's own skip flag, not on a copy of its value, so iconView must
    // exist by now.
    gridDelegate->init_pointers(browsing, proxyModel, iconView->skipNextSelectionFlag());
    gridDelegate->set_item_size(item_size);
    iconView->setItemDelegate(gridDelegate);
    // Its checkBoxClicked reaches tagClicked (create_mark_menus), its mouseDblClicked
    // thumbDblClicked (setup_command_slots).

    // Table and grid share one selection and one current index.
    iconView->setSelectionModel(tableView->selectionModel());

    treeModel = new TreeModel(this);
    // Its icons are read when drawn, without probing every image plugin.
    treeModel->setIconProvider(PngFileIconProvider::instance());
    treeView = new QTreeView(this);
    treeView->setModel(treeModel);
    treeView->setRootIndex(QModelIndex());
    treeView->setHeaderHidden(true);
    // Folder rows are all one line high: the view measures one row instead of asking every row
    // (and its icon) as it scrolls to the start folder.
    treeView->setUniformRowHeights(true);
    // Of the columns 0 to 3 the name column 0 stays. Columns can be hidden once the model is set;
    // before that the header has no sections.
    for (int column : {1, 2, 3})
        treeView->hideColumn(column);
    treeView->setAutoScroll(true);
    treeView->setDragEnabled(true);
    treeView->setAcceptDrops(true);
    treeView->setDropIndicatorShown(true);
    treeView->setDragDropMode(QAbstractItemView::DragDrop);
    // A drop on the tree moves by default, whereas one on the grid copies.
    treeView->setDefaultDropAction(Qt::MoveAction);
}

// Fills centralGroupBox from top to bottom with the tool bar row, the path box and the grid. The
// menu actions and iconView must exist already, because their icons and the widget itself are used
// here.
void MainWindow::create_navigation_bar()
{
    navigationToolBar = new QToolBar(this);
    navigationToolBar->addAction(actionPrevious_Folder);
    navigationToolBar->addAction(actionNext_Folder);
    navigationToolBar->addAction(actionUp_Folder);
    // Their own actions, distinct from the menus' Copy, Cut, Paste and Delete.
    navigation_copy = navigationToolBar->addAction(actionCopy->icon(), tr("Copy"));
    navigation_cut = navigationToolBar->addAction(actionCut->icon(), tr("Cut"));
    navigation_paste = navigationToolBar->addAction(actionPaste->icon(), tr("Paste"));
    navigation_delete = navigationToolBar->addAction(actionDelete->icon(), tr("Delete"));
    navigationToolBar->addAction(actionCreate_New_Folder);
    // The icon goes on the action itself, so it shows wherever else this action is placed.
    actionUnset_Filter->setIcon(AppIcons::own("unset-filter"));
    navigationToolBar->addAction(actionUnset_Filter);
    navigationToolBar->addAction(actionRefresh);

    visitedComboBox = new QComboBox;
    // Without a small minimum, the longest visited path would set how narrow the window can get.
    visitedComboBox->setMinimumWidth(10);

    clearHistoryButton = new QPushButton(this);
    clearHistoryButton->setIcon(AppIcons::themed("edit-clear", "clear"));
    clearHistoryButton->setIconSize(QSize(22, 22));
    clearHistoryButton->setToolTip(tr("Clear History"));
    clearHistoryButton->setFlat(true);

    navigationBox = new QGroupBox(QString());
    auto *navLayout = new QHBoxLayout(navigationBox);
    navLayout->setSpacing(0);
    navLayout->setContentsMargins(0, 0, 0, 0);
    navLayout->addWidget(navigationToolBar);
    navLayout->addStretch(1);
    navLayout->addWidget(clearHistoryButton);

    dirCompleter = new QCompleter(this);
    dirCompleter->setMaxVisibleItems(25);
    dirCompleter->setWrapAround(false);
    // The completer is the model's parent, so the model goes with it.
    auto *dirModel = new DirModel(dirCompleter);
    // Folders and drives pass, files do not, so completion proposes places that can be opened as a
    // folder.
    dirModel->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    dirModel->setLazyChildCount(true);
    dirCompleter->setModel(dirModel);

    visitedComboBox->setMaxVisibleItems(25);
    // Editable; a path wider than the box shows the folder's own name at its end.
    visitedComboBox->setLineEdit(new PathLineEdit(visitedComboBox));
    // A combo box hands its completer to its line edit, so the edit has to be in place first.
    visitedComboBox->setCompleter(dirCompleter);
    dirCompleter->setCompletionMode(QCompleter::PopupCompletion);

    auto *centralLayout = new QVBoxLayout(centralGroupBox);
    centralLayout->setSpacing(0);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->addWidget(navigationBox);
    centralLayout->addWidget(visitedComboBox);
    centralLayout->addWidget(iconView);
    centralGroupBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // The tool bar's copy/cut/paste/delete, the history button and the completer's and combo
    // box's activation are connected by their commands' own steps.
}

// Wraps the finished tree, table, EXIF box and viewer splitter in docks: the first three as tabs
// on the left, the viewers on the right. Those widgets must have been made before.
void MainWindow::create_docks()
{
    auto make = [this](const QString &title, const char *name, QWidget *widget, Qt::DockWidgetArea area) {
        auto *dock = new QDockWidget(title, this);
        // QMainWindow finds docks by object name when it saves and restores a layout. The name is
        // therefore fixed and untranslated, unlike the title; renaming one loses its saved place.
        dock->setObjectName(QLatin1String(name));
        if (widget)
            dock->setWidget(widget);
        dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        addDockWidget(area, dock);
        return dock;
    };
    dock_treeView = make(tr("Tree View"), "dock_treeView", treeView, Qt::LeftDockWidgetArea);
    dock_tableView = make(tr("Table View"), "dock_tableView", tableView, Qt::LeftDockWidgetArea);
    dock_exif = make(tr("EXIF Info"), "dock_exif", exifGroupBox, Qt::LeftDockWidgetArea);
    // For a tabbed dock this signal also comes when its tab is brought to the front or covered,
    // not just when the dock is opened or closed.
    connect(dock_exif, &QDockWidget::visibilityChanged, this, &MainWindow::showEXIF);
    dock_viewers = make(tr("Viewer"), "dock_viewers", view_splitter, Qt::RightDockWidgetArea);

    tabifyDockWidget(dock_treeView, dock_tableView);
    tabifyDockWidget(dock_tableView, dock_exif);
    // Tabifying lays the second dock over the first, so the tree has to be raised to be the tab in
    // front.
    dock_treeView->raise();
    dock_viewers->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

namespace {
// The folder list model's "Date" column.
constexpr int DateColumn = 4;

} // namespace

// Takes the widest of three needs: the tree dock's own hint, the three tabs side by side, and the
// EXIF box with its frame. With 256, 240 and 300 plus a frame of 2 on either side, the result is
// 304. The docks must exist.
int MainWindow::first_run_docks_width() const
{
    const int frame = 2 * style()->pixelMetric(QStyle::PM_DockWidgetFrameWidth, nullptr, this);
    return qMax(dock_treeView->sizeHint().width(),
                qMax(DockShares::tabsWidth(this, {dock_treeView, dock_tableView, dock_exif}),
                     ExifGroupBox::preferred_width(this) + frame));
}

// Widens a column where its title or, for dates, its longest text needs more than the given width;
// it never narrows it. Given 60, with a title needing 45 and a date needing 130, it returns 130.
int MainWindow::table_column_width(int column, int given) const
{
    const QHeaderView *header = tableView->horizontalHeader();
    const QString title = tableView->model()->headerData(column, Qt::Horizontal).toString();
    const int headerMargins = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int need = header->fontMetrics().horizontalAdvance(title) + headerMargins;
    if (column == DateColumn) {
        // A date as this language writes it, with the widest digits.
        const auto *delegate =
            qobject_cast<const QStyledItemDelegate *>(tableView->itemDelegateForColumn(column));
        // No delegate for the column, or one of another class, leaves a null pointer; the view's
        // general delegate is tried next, and after that the locale's short format.
        if (!delegate)
            delegate = qobject_cast<const QStyledItemDelegate *>(tableView->itemDelegate());
        // Day 28, month 12 and hour 20 each take two digits.
        const QDateTime widest(QDate(2000, 12, 28), QTime(20, 58, 58));
        const QString text = delegate ? delegate->displayText(widest, tableView->locale())
                                      : tableView->locale().toString(widest, QLocale::ShortFormat);
        // Qt's item views keep the focus margin plus one pixel free on both sides of the text: a
        // margin of 2 gives 2 * (2 + 1) = 6.
        const int cellMargins =
            2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tableView) + 1);
        need = qMax(need, tableView->fontMetrics().horizontalAdvance(text) + cellMargins);
    }
    return qMax(given, need);
}

// Makes the whole set of viewers at once and shows the first. They read one shared list, and code
// that loops over image_viewer relies on no entry being null. create_view_splitters() and
// connect_signals() come after this.
void MainWindow::create_viewers()
{
    // A reference to the array's slot, so that the new pointer is stored in image_viewer itself.
    for (ImageViewer *&viewer : image_viewer) {
        viewer = new ImageViewer(this);
        viewer->set_shared_list(list_jpginfo());
        viewer->hide();
    }
    image_viewer[0]->show();
    num_viewers = 1;
    current_viewer = image_viewer[0];
}

void MainWindow::create_view_splitters()
{
    view_splitter->setStyleSheet(QStringLiteral("QSplitter {  width: 2px;  }"));
    // These two are prepared but not put into view_splitter here; at the start it holds the first
    // viewer alone.
    view_splitter_left = new QSplitter(Qt::Vertical);
    view_splitter_right = new QSplitter(Qt::Vertical);
    view_splitter_left->setHandleWidth(2);
    view_splitter_right->setHandleWidth(2);
    view_splitter_left->setStyleSheet(
        QStringLiteral("QSplitter::handle { image: url(:/icons/arrowj-down.svg); }"));
    view_splitter->insertWidget(0, image_viewer[0]);
    // Keeps a viewer from being dragged down to zero size.
    view_splitter->setChildrenCollapsible(false);
}

// Carries the thumbnail preferences to all places that hold a copy: the context, the model, the
// delegate and the grid. For width 160, height 120, text 20 and spacing 20, a cell is 172 x 152,
// the grid step 180 x 160 and the grid's minimum width 200.
void MainWindow::setIconSize()
{
    const ThumbnailPrefs &t = preferenceDlg->preferences().thumbnail;
    const int width = t.width;
    const int height = t.height;
    const int textHeight = t.text_height;
    const int spacing = t.spacing;

    // The box for the picture alone; the text height is added just for the cell and the grid step.
    browsing->setThumbBox(QSize(width, height));
    thumb_text_height = textHeight;
    smooth_thumbnail = t.smooth ? 1 : 0;
    listModel->set_text_height(thumb_text_height);
    listModel->set_smooth_thumbnails(t.smooth);
    item_size = QSize(width + 12, height + textHeight + 12);
    if (auto *cells = qobject_cast<CustomItemDelegate *>(iconView->itemDelegate()))
        cells->set_item_size(item_size);
    thumb_spacing_x = spacing;
    thumb_spacing_y = spacing;

    iconView->setGridSize(QSize(spacing + width, spacing + height + textHeight));
    iconView->setMinimumWidth(spacing + width + 20);
    // Loading is held back only when both hold: the window is still being set up and the central
    // box is hidden. A later change of size starts it even with the box hidden.
    if (!(centralGroupBox->isHidden() && in_setup))
        iconView->start_thumb_thread();
}

void MainWindow::checkBox_save_folder_history_clicked()
{
    // Each entry now in the list gets the same mark, 1 to keep or -1 not to, so switching the
    // option also covers folders visited earlier.
    const int mark = preferenceDlg->preferences().start.save_folder_history ? 1 : -1;
    for (int i = 0; i < visitedComboBox->count(); ++i)
        visitedComboBox->setItemData(i, mark, Qt::UserRole);
}
