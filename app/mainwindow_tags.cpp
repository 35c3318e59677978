// The marks the user puts on the current folder's pictures (the tag, categories, ratings), the
// table filter that narrows the table and the grid to a list of names, and the hand-over of the
// search dialog's chosen results. Category and rating edits are written to the folder's list file
// at once; tags reach it with the next write (another edit, another folder, the window closing).

#include "app/appicons.h"
#include "app/mainwindow.h"

#include "browse/customitemdelegate.h"
#include "browse/iconview.h"
#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "browse/treemodel.h"
#include "platform/logging.h"
#include "prefs/preferencedlg.h"
#include "store/folderlist.h"
#include "store/list_jpginfo_model.h"
#include "store/listcolumns.h"
#include "store/marks.h"
#include "viewer/cursorpause.h"
#include "viewer/imageviewer.h"
#include "viewer/paging.h"
#include "viewer/viewermanager.h"

#include <QActionGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QSet>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {

// Each action leaves the list before it is deleted. A QAction being destroyed takes itself out of
// its menus and its group, so nothing else has to be cleared.
void delete_all_actions(QList<QAction *> &actions)
{
    while (!actions.isEmpty())
        delete actions.takeLast();
}

// Whole table rows, adjacent rows joined into one range, so that a selection of thousands of
// rows stays a handful of ranges.
QItemSelection wholeRows(const QAbstractItemModel *model, QList<int> rows)
{
    QItemSelection selection;
    // Sorting brings neighbours together. For example, 5, 3, 4, 9 becomes the ranges 3 to 5 and 9.
    std::sort(rows.begin(), rows.end());
    const int lastColumn = model->columnCount() - 1;
    for (int i = 0; i < rows.size();) {
        int j = i;
        // Comparing with "at most one more" also takes in duplicates, so 3, 3, 4 is the single
        // range 3 to 4.
        while (j + 1 < rows.size() && rows.at(j + 1) <= rows.at(j) + 1)
            ++j;
        selection.select(model->index(rows.at(i), 0), model->index(rows.at(j), lastColumn));
        i = j + 1;
    }
    return selection;
}

} // namespace

// Connects the marks' actions and builds their menus. The handlers hang on triggered(), which a
// user's choice emits and setChecked does not, so code may set check marks without running an
// edit.
void MainWindow::create_mark_menus()
{
    // Sorting.
    connect(actionGroup_sortBy, &QActionGroup::triggered, this,
            QOverload<QAction *>::of(&MainWindow::sortBy));
    connect(actionDescending, &QAction::triggered, this, QOverload<>::of(&MainWindow::sortBy));
    connect(tableView->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &MainWindow::tableView_horizontalHeader_clicked);
    connect(actionShuffle_Images, &QAction::triggered, this, &MainWindow::shuffle_images);

    // The grid's check box on a thumbnail.
    if (auto *delegate = qobject_cast<CustomItemDelegate *>(iconView->itemDelegate()))
        connect(delegate, &CustomItemDelegate::checkBoxClicked, this, &MainWindow::tagClicked);

    // Category groups; their entries are made from the category table when first shown.
    actionGroup_category = new QActionGroup(this);
    // Several categories can be checked together, as a picture may carry more than one.
    actionGroup_category->setExclusive(false);
    actionGroup_addCategory = new QActionGroup(this);
    actionGroup_removeCategory = new QActionGroup(this);
    actionGroup_selectCategory = new QActionGroup(this);
    connect(actionGroup_category, &QActionGroup::triggered, this, &MainWindow::set_category);
    connect(actionGroup_addCategory, &QActionGroup::triggered, this, &MainWindow::add_category);
    connect(actionGroup_removeCategory, &QActionGroup::triggered, this, &MainWindow::remove_category);
    connect(actionGroup_selectCategory, &QActionGroup::triggered, this, &MainWindow::select_category);
    assignCategoryMenu = new QMenu(tr("Assign Category"), this);
    // Either menu may be opened first, and whichever it is builds the entries of all four category
    // lists.
    for (QMenu *menu : {categoryMenu, assignCategoryMenu})
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::build_category_actions_once);
    category_actions_built = false;

    // The viewers' rating entries, with shortcuts that work anywhere in the window.
    ratingMenu = new QMenu(tr("Assign Rating"), this);
    ratingMenu->setIcon(AppIcons::own("rating"));
    actionGroup_rating = new QActionGroup(this);
    for (int n = 0; n <= 5; ++n) {
        QAction *a = new QAction(QString::number(n), this);
        a->setCheckable(true);
        a->setData(QString::number(n));
        a->setShortcut(QKeySequence::fromString(QStringLiteral("Alt+%1").arg(n), QKeySequence::NativeText));
        ratingMenu->addAction(a);
        // Adding the action to the window as well lets its shortcut work while the menu is closed.
        addAction(a);
        actionGroup_rating->addAction(a);
    }
    connect(actionGroup_rating, &QActionGroup::triggered, this, &MainWindow::rate_file);

    // The table's and the grid's rating entries act on every selected row.
    filesRatingMenu = new QMenu(tr("Assign Rating"), this);
    filesRatingMenu->setIcon(AppIcons::own("rating"));
    actionGroup_filesRating = new QActionGroup(this);
    // These entries have no shortcuts of their own: the same keys on two actions would be
    // ambiguous, and Qt would then trigger neither.
    for (int n = 0; n <= 5; ++n) {
        QAction *a = filesRatingMenu->addAction(QString::number(n));
        a->setData(QString::number(n));
        actionGroup_filesRating->addAction(a);
    }
    connect(actionGroup_filesRating, &QActionGroup::triggered, this, &MainWindow::rate_files);

    tagMenu = new QMenu(tr("Tag"), this);
    tagMenu->setIcon(AppIcons::own("tag"));
    actionShow_Tagged_Only = tagMenu->addAction(tr("Show Tagged Only"));
    actionShow_Tagged_Only->setCheckable(true);
    actionShow_Tagged_Only->setData(QStringLiteral("show"));
    connect(actionShow_Tagged_Only, &QAction::triggered, this, &MainWindow::tag_show);
    tagMenu->addSeparator();
    actionGroup_tag = new QActionGroup(this);
    // The data words are what tag_files compares. An entry with a null text stands for a
    // separator.
    const struct
    {
        const char *text;
        const char *data;
    } tagEntries[] = {{QT_TR_NOOP("Select Tagged"), "tagged"},
                      {QT_TR_NOOP("Select Untagged"), "untagged"},
                      {nullptr, nullptr},
                      {QT_TR_NOOP("Set Tags"), "set"},
                      {QT_TR_NOOP("Unset Tags"), "unset"}};
    for (const auto &entry : tagEntries) {
        if (!entry.text) {
            tagMenu->addSeparator();
            continue;
        }
        QAction *a = tagMenu->addAction(tr(entry.text));
        a->setData(QLatin1String(entry.data));
        actionGroup_tag->addAction(a);
    }
    connect(actionGroup_tag, &QActionGroup::triggered, this, &MainWindow::tag_files);
    tagMenu->addSeparator();
    // Invert and Clear Tags are key-map actions; the key-action table connects them.
    create_key_actions();
    tagMenu->addAction(actionInvert_Tags);
    tagMenu->addAction(actionClear_Tags);
}

// ---- category action lists ----

void MainWindow::build_category_actions_once()
{
    if (category_actions_built)
        return;
    reload_category_actions();
    category_actions_built = true;
}

// Can be called again whenever the category table changes, since each list is emptied before it is
// filled.
void MainWindow::reload_category_actions()
{
    reload_set_category_actions();
    reload_add_category_actions();
    reload_remove_category_actions();
    reload_select_category_actions();
}

namespace {

// One rebuild: an optional first entry with id 0, then one entry per category in display order.
void rebuild(QObject *owner, QList<QAction *> &list, QMenu *menu, QActionGroup *group,
             const QString &firstText, bool checkable, const QList<int> &order,
             const QHash<int, QString> &names)
{
    // The old actions go first; otherwise the menu and the group would show every category twice.
    delete_all_actions(list);
    auto add = [&](const QString &text, int id, bool canCheck) {
        auto *a = new QAction(text, owner);
        a->setData(id);
        a->setCheckable(canCheck);
        list.append(a);
        menu->addAction(a);
        group->addAction(a);
    };
    if (!firstText.isEmpty())
        add(firstText, 0, false);
    // The id travels in the action's data, and the handlers read it from there; the text is only
    // for show.
    for (int id : order)
        add(names.value(id), id, checkable);
}

} // namespace

// "None" comes first with id 0 and cannot be checked; the categories after it can, to show what
// the viewer's picture has.
void MainWindow::reload_set_category_actions()
{
    rebuild(this, set_category_actionList, assignCategoryMenu, actionGroup_category, tr("None"), true,
            categories_hash_keyOrder(), categories_hash());
}

void MainWindow::reload_add_category_actions()
{
    rebuild(this, add_category_actionList, categoryAddMenu, actionGroup_addCategory, QString(), false,
            categories_hash_keyOrder(), categories_hash());
}

// "Clear" carries id 0, and remove_category tells it from a single category by that id.
void MainWindow::reload_remove_category_actions()
{
    rebuild(this, remove_category_actionList, categoryRemoveMenu, actionGroup_removeCategory, tr("Clear"),
            false, categories_hash_keyOrder(), categories_hash());
}

void MainWindow::reload_select_category_actions()
{
    rebuild(this, select_category_actionList, categorySelectMenu, actionGroup_selectCategory, QString(),
            false, categories_hash_keyOrder(), categories_hash());
}

// ---- common steps ----

void MainWindow::refresh_info_after_marks()
{
    // The information is shown in one of two places: mode 0, and mode 1 in full screen, use the
    // text item; otherwise the text is set for the current viewer.
    const int mode = preferenceDlg->preferences().look.showFileInfoText;
    if (mode == 0 || (mode == 1 && isFullScreen()))
        show_fileInfo_textItem();
    else
        set_fileInfo_text(current_viewer);
}

// The row is one of the folder's list, not of the sorted table, and is not checked here. No signal
// goes out, so callers announce the change or repaint the views themselves.
void MainWindow::write_back(int row, const JpgInfo &e)
{
    (*list_jpginfo())[row] = e;
}

// Turns the selection into rows of the folder's list, one for each selected table row. Those
// numbers stay valid when the proxy sorts again, which proxy rows do not.
QList<int> MainWindow::selected_list_rows() const
{
    QList<int> rows;
    for (const QModelIndex &index : unique_row_indexes(tableView->selectionModel()->selectedIndexes())) {
        const int row = proxyModel->mapToSource(index).row();
        if (row >= 0 && row < list_jpginfo()->size())
            rows.append(row);
    }
    return rows;
}

// Tells the views about edits already written. One signal covers the span from the lowest to the
// highest row: for 2, 7 and 4 it names rows 2 to 7, including unchanged ones between. A negative
// last means the single column first.
void MainWindow::announce(const QList<int> &rows, int first, int last)
{
    // The minimum and maximum of an empty list would be end iterators, which must not be read.
    if (rows.isEmpty())
        return;
    // The source model's signal: the proxy hears it and sorts again; one of its own would not.
    const auto [lo, hi] = std::minmax_element(rows.cbegin(), rows.cend());
    emit listModel->dataChanged(listModel->index(*lo, first), listModel->index(*hi, last < 0 ? first : last));
}

// ---- tags ----

void MainWindow::tagClicked(const QModelIndex &index)
{
    // The click brings a table index, while the record is found by its row in the folder's list.
    // An index that maps to no record gives -1 and is ignored.
    const int row = proxyModel->mapToSource(index).row();
    if (row < 0 || row >= list_jpginfo()->size())
        return;
    JpgInfo e = list_jpginfo()->at(row);
    marks::toggleTag(e);
    write_back(row, e);
    refresh_info_after_marks();
}

void MainWindow::clear_tags()
{
    qCDebug(lcBrowse) << "clear_tags()";
    // Walks the folder's list rather than the table, so pictures hidden by a filter lose their
    // tags too.
    for (int row = 0; row < list_jpginfo()->size(); ++row) {
        const JpgInfo &e = list_jpginfo()->at(row);
        // Folders keep their mark.
        if (e.isFolder() || !marks::isTagged(e))
            continue;
        // The record is edited as a copy, because write_back changes the list that the reference
        // points into.
        JpgInfo copy = e;
        marks::setTag(copy, false);
        write_back(row, copy);
    }
    refresh_info_after_marks();
    iconView->viewport()->update();
}

// Flips each picture's own tag, so a mixed selection stays mixed, with the tags swapped. Which
// pictures are meant depends on the keyboard focus: a focused viewer means the current viewer's
// picture, otherwise the rows selected in the table.
void MainWindow::toggle_tags()
{
    qCDebug(lcBrowse) << "Invert tags";
    QList<int> rows;
    bool viewerFocused = false;
    for (ImageViewer *viewer : image_viewer)
        viewerFocused = viewerFocused || viewer->hasFocus();
    if (viewerFocused) {
        // The picture in front of the user, not what the table has selected.
        const QModelIndex index = proxy_index_of_viewer(current_viewer);
        const int row = proxyModel->mapToSource(index).row();
        if (row >= 0 && row < list_jpginfo()->size())
            rows.append(row);
    } else {
        rows = selected_list_rows();
    }
    if (rows.isEmpty())
        return;
    for (int row : qAsConst(rows)) {
        JpgInfo e = list_jpginfo()->at(row);
        if (e.isFolder())
            continue;
        marks::toggleTag(e);
        write_back(row, e);
    }
    refresh_info_after_marks();
    iconView->viewport()->update();
}

// The action's data decides: "tagged" and "untagged" change the selection and leave the marks
// alone, while "set" and "unset" change the marks and leave the selection alone.
void MainWindow::tag_files(QAction *action)
{
    if (!action)
        return;
    const QString what = action->data().toString();
    if (what == QLatin1String("tagged") || what == QLatin1String("untagged")) {
        qCDebug(lcBrowse) << what;
        const bool tagged = what == QLatin1String("tagged");
        QList<int> proxyRows;
        for (int row = 0; row < list_jpginfo()->size(); ++row) {
            const JpgInfo &e = list_jpginfo()->at(row);
            // Folders are left out of the untagged, but a folder that does carry the mark is
            // selected with the tagged.
            const bool wanted = tagged ? marks::isTagged(e) : !marks::isTagged(e) && !e.isFolder();
            if (!wanted)
                continue;
            // By the record's own row: names that differ in case only are two rows.
            const QModelIndex index = proxyModel->mapFromSource(listModel->index(row, 0));
            // A record hidden by the table's filter has no proxy row and cannot be selected.
            if (index.isValid())
                proxyRows.append(index.row());
        }
        // The proxy rows were collected beforehand, so the old selection is dropped even when
        // nothing matches.
        tableView->selectionModel()->clearSelection();
        tableView->selectionModel()->select(wholeRows(proxyModel, proxyRows), QItemSelectionModel::Select);
    } else if (what == QLatin1String("set") || what == QLatin1String("unset")) {
        qCDebug(lcBrowse) << what;
        const QList<int> rows = selected_list_rows();
        if (rows.isEmpty())
            return;
        for (int row : rows) {
            JpgInfo e = list_jpginfo()->at(row);
            if (e.isFolder())
                continue;
            marks::setTag(e, what == QLatin1String("set"));
            write_back(row, e);
        }
        refresh_info_after_marks();
        // The thumbnails' check boxes show the new marks at once.
        iconView->viewport()->update();
    }
}

// ---- categories ----

void MainWindow::set_category(QAction *action)
{
    // Works on the picture in the current viewer and not on the table's selection, as add_category
    // and remove_category do.
    if (!action || !current_viewer || current_viewer->isEmpty())
        return;
    const qint16 id = qint16(action->data().toInt());
    // The viewer's own record: found by its exact name, so a case twin is never touched.
    const int row = current_viewer->current_record_index();
    if (row < 0)
        return;
    JpgInfo e = list_jpginfo()->at(row);
    // Choosing a category the picture already has takes it away again, so one entry serves both
    // ways.
    marks::toggleCategory(e, id);
    write_back(row, e);
    // The row of the record edited, whatever the table's current row is.
    announce({row}, listcolumn::Category);
    save_list_jpginfo_current_dir_temporary();
}

void MainWindow::add_category(QAction *action)
{
    if (!action)
        return;
    // Names are gathered before any record changes, and forwardPass finds their rows in the list.
    const QStringList names = get_selected_fn_list(true);
    const qint16 id = qint16(action->data().toInt());
    QList<int> changed;
    marks::forwardPass(*list_jpginfo(), names, [&](int row) {
        JpgInfo e = list_jpginfo()->at(row);
        marks::addCategory(e, id);
        write_back(row, e);
        changed.append(row);
        return true;
    });
    // Announced once after the walk and not for each record, so the proxy does not sort again for
    // every picture.
    announce(changed, listcolumn::Category);
    save_list_jpginfo_current_dir_temporary();
}

void MainWindow::remove_category(QAction *action)
{
    if (!action)
        return;
    const QStringList names = get_selected_fn_list(true);
    const qint16 id = qint16(action->data().toInt());
    // Asked before the rows are walked: the folder's list may be loaded anew while it is open.
    const auto found = [this, &names] {
        // The callback edits nothing; only whether the returned count is above zero matters here.
        return marks::forwardPass(*list_jpginfo(), names, [](int) { return false; }) > 0;
    };
    // Only clearing everything asks first, and only when a chosen name is in the list. Removing
    // one category goes ahead without a question.
    if (id == marks::TagId && found()) {
        QMessageBox question(QMessageBox::Question, QString(),
                             tr("Do you want to clear categories set on selected files?"),
                             QMessageBox::Yes | QMessageBox::No);
        // Enter pressed without thinking keeps the categories.
        question.setDefaultButton(QMessageBox::No);
        const CursorPause pause;
        if (question.exec() != QMessageBox::Yes)
            return;
    }

    QList<int> changed;
    // The names are looked up again instead of reusing rows found before the question, since those
    // could point at other records by now.
    marks::forwardPass(*list_jpginfo(), names, [&](int row) {
        JpgInfo e = list_jpginfo()->at(row);
        if (id == marks::TagId)
            marks::clearCategories(e);
        else
            marks::removeCategory(e, id);
        write_back(row, e);
        changed.append(row);
        return true;
    });
    announce(changed, listcolumn::Category);
    save_list_jpginfo_current_dir_temporary();
}

// ---- ratings ----

void MainWindow::rate_file(QAction *action)
{
    if (!action)
        return;
    // The menu's entries carry 0 to 5, which fits the narrow type.
    const qint8 rating = qint8(action->data().toInt());
    // No current viewer gives -1, just as no record does. Then no rating is changed, but the list
    // is still saved and the viewers refreshed.
    const int row = current_viewer ? current_viewer->current_record_index() : -1;
    if (row >= 0) {
        JpgInfo e = list_jpginfo()->at(row);
        e.rating = rating;
        write_back(row, e);
        announce({row}, listcolumn::Rating);
    }
    save_list_jpginfo_current_dir_temporary();
    for (int i = 0; i < num_viewers; ++i)
        image_viewer[i]->showRating();
}

void MainWindow::rate_files(QAction *action)
{
    if (action)
        set_category_files(action->data().toInt());
}

// Sets the rating of every selected entry, not a category. rate_files passes the number from the
// menu, and the same rating goes to each record, replacing what it had.
void MainWindow::set_category_files(int rating)
{
    // Folders first, then files, each in the list's own order.
    const QStringList names = get_selected_fn_list(true);
    if (names.isEmpty())
        return;
    qCDebug(lcBrowse) << " set_category_files() : " << names;
    QList<int> changed;
    marks::forwardPass(*list_jpginfo(), names, [&](int row) {
        JpgInfo e = list_jpginfo()->at(row);
        e.rating = qint8(rating);
        write_back(row, e);
        changed.append(row);
        return true;
    });
    announce(changed, listcolumn::Rating);
    save_list_jpginfo_current_dir_temporary();
    // A rated picture may be on show in any of the viewers, so each one in use refreshes its
    // rating.
    for (int i = 0; i < num_viewers; ++i)
        image_viewer[i]->showRating();
}

// ---- the table filter ----

void MainWindow::filterTable()
{
    qCDebug(lcBrowse) << "filtered to:" << proxy_filters();
    // The viewers let go of their pictures before the rows change, as the filter may hide what
    // they show.
    viewerManager->unload_viewers();
    // The column reads "yes" exactly for the names filtered to.
    proxyModel->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Setting the key column makes the proxy filter its rows again, so it is left alone when it is
    // already right.
    if (proxyModel->filterKeyColumn() != listcolumn::InFilter)
        proxyModel->setFilterKeyColumn(listcolumn::InFilter);
    proxyModel->setFixedFilter(QStringLiteral("yes"));
}

// Undoes filterTable: the list of names is emptied before the proxy's pattern is dropped, so the
// rows are filtered again with the names already gone.
void MainWindow::unsetFilterTable()
{
    qCDebug(lcBrowse) << "unfilterTable()";
    // Into an empty folder the filter stays until a folder with entries is opened.
    if (list_jpginfo()->isEmpty())
        return;
    browsing->setFilterNames({});
    proxyModel->setFixedFilter(QString());
    // Unchecking this way emits no triggered(), so tag_show is not run by it.
    actionShow_Tagged_Only->setChecked(false);
}

// ---- search results hand-over ----

void MainWindow::fileSelected(const QStringList &selected, const QStringList &deselected_in)
{
    // A copy, because rows selected in this window may be added to it below.
    QStringList deselected = deselected_in;
    QString folder;
    // The first path stands for all: the other chosen files are looked up by name alone in this
    // folder's table.
    if (!selected.isEmpty())
        folder = QFileInfo(selected.first()).absolutePath();

    QItemSelectionModel *selection = tableView->selectionModel();
    if (folder == current_dir()) {
        // Rows selected here that the dialog no longer has chosen are let go too.
        const QStringList chosenList =
            searchDialog_selected_dirfns ? searchDialog_selected_dirfns() : selected;
        // A set keeps the check below quick even with thousands of selected cells.
        const QSet<QString> chosen(chosenList.cbegin(), chosenList.cend());
        // A selected row turns up once for each of its cells, so a path may be added several
        // times; wholeRows merges the repeated rows.
        for (const QModelIndex &index : selection->selectedIndexes()) {
            const QString path = current_dir() + slash + proxyModel->index(index.row(), 0).data().toString();
            if (!chosen.contains(path))
                deselected.append(path);
        }
    }

    QList<int> rows;
    // Turned into rows before the folder may change below, since row numbers of this table mean
    // nothing in the next one. Names the table does not show are passed over.
    for (const QString &path : qAsConst(deselected)) {
        const int row = proxy_row_of_fn(QFileInfo(path).fileName());
        if (row >= 0)
            rows.append(row);
    }
    if (!rows.isEmpty())
        selection->select(wholeRows(proxyModel, rows), QItemSelectionModel::Deselect);

    if (selected.isEmpty())
        return;
    if (folder != current_dir()) {
        // The flag is down only while the tree changes its current folder; slots connected
        // directly have run by the time setCurrentIndex returns.
        restore_selection = false;
        treeView->setCurrentIndex(treeModel->index(folder));
        restore_selection = true;
        QTimer::singleShot(500, this, &MainWindow::scrollToIndexTree);
    }
    QItemSelection chosenCells;
    // Start value for the minimum. Chosen rows 7 and 3 give 3, but one name missing from the table
    // gives -1, and then the index made from it is invalid and no cell becomes current.
    int smallest = paging::NoneShown;
    for (const QString &path : selected) {
        const QModelIndex index = proxy_index_of_fn(QFileInfo(path).fileName());
        // A name the table does not show counts as row -1.
        smallest = qMin(smallest, index.isValid() ? index.row() : -1);
        if (index.isValid())
            chosenCells.select(index, index);
    }
    tableView->setCurrentIndex(proxyModel->index(smallest, 0));
    // Added after the current cell is set, because setting it through the view can itself replace
    // the selection.
    selection->select(chosenCells, QItemSelectionModel::Select);
}
