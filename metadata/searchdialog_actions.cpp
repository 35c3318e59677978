// What the result view's context menu does with the selected results: the clipboard, copy, move
// and delete through the main window, categories and ratings, programs, folder and properties.

#include "metadata/searchdialog.h"

#include "platform/fileproperties.h"
#include "store/browsingcontext.h"
#include "store/lji_manager.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardItemModel>
#include <QUrl>

#include <algorithm>

// Builds the result view's context menu and carries out its commands on the selected results.
// Clipboard, copy, move and delete requests go to the main window as signals, while category and
// rating changes are made by change_records() in the JpgInfo lists, either the window's own or
// ones loaded from the store. An action in one of the menu's groups carries its id, rating or
// program as data, which the group's handler reads. Results are known by the path under PathRole;
// after a move or delete, those whose files are gone leave searchResult_list under its mutex.
void SearchDialog::create_context_menu()
{
    listView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(listView, &QListView::customContextMenuRequested, this,
            &SearchDialog::search_contextMenuRequested);
    contextMenu = new QMenu(this);
    actionRefresh_Icons =
        contextMenu->addAction(QIcon(QStringLiteral(":/icons/refresh.png")), tr("Refresh Icons"), this,
                               &SearchDialog::search_pushButtonClicked);
    actionCopy = contextMenu->addAction(QIcon(QStringLiteral(":/icons/copy.png")), tr("Copy"), this,
                                        &SearchDialog::copy_files);
    actionCut = contextMenu->addAction(QIcon(QStringLiteral(":/icons/cut.png")), tr("Cut"), this,
                                       &SearchDialog::cut_files);
    actionCopy_to =
        contextMenu->addAction(tr("Copy to") + QStringLiteral("..."), this, &SearchDialog::copy_files_to);
    actionMove_to =
        contextMenu->addAction(tr("Move to") + QStringLiteral("..."), this, &SearchDialog::move_files_to);
    actionDelete = contextMenu->addAction(QIcon(QStringLiteral(":/icons/delete.png")),
                                          tr("Delete Selected Items"), this, &SearchDialog::delete_files);
    categoryMenu = contextMenu->addMenu(tr("Category"));
    addCategoryMenu = categoryMenu->addMenu(tr("Add"));
    removeCategoryMenu = categoryMenu->addMenu(tr("Remove"));
    ratingMenu = contextMenu->addMenu(tr("Assign Rating"));
    // prepare() has to create openWithMenu before it calls this method; the programs are put in by
    // reload_openWith_menu() at every opening.
    contextMenu->addMenu(openWithMenu);
    actionOpen_Folder = contextMenu->addAction(tr("Open Folder"), this, &SearchDialog::open_folder);
    actionProperties = contextMenu->addAction(tr("Properties"), this, &SearchDialog::show_properties);
    // Each group has one handler, so its actions can be deleted and made anew without connecting
    // them one by one. The groups must exist before create_rating_actions() and the reload methods
    // add actions to them.
    actionGroup_addCategory = new QActionGroup(this);
    actionGroup_removeCategory = new QActionGroup(this);
    actionGroup_rating = new QActionGroup(this);
    connect(actionGroup_addCategory, &QActionGroup::triggered, this, &SearchDialog::add_category);
    connect(actionGroup_removeCategory, &QActionGroup::triggered, this, &SearchDialog::remove_category);
    connect(actionGroup_rating, &QActionGroup::triggered, this, &SearchDialog::rate_files);
}

// The rating is stored as text and turned back by toInt() in rate_files(): the action labelled 3
// gives rating 3. It needs ratingMenu and actionGroup_rating, so it runs after
// create_context_menu().
void SearchDialog::create_rating_actions()
{
    for (int i = 0; i <= 5; ++i) {
        auto *a = new QAction(QString::number(i), this);
        a->setData(QString::number(i));
        actionGroup_rating->addAction(a);
        ratingMenu->addAction(a);
    }
}

bool SearchDialog::prepare_context_menu()
{
    if (!searchResult_model || searchResult_model->rowCount() == 0)
        return false;
    // The unwanted indexes are collected first and deselected in one call, so fileSelected() hears
    // of a single change instead of one for each item.
    QItemSelection drop;
    for (const QModelIndex &index : listView->selectionModel()->selectedIndexes()) {
        const QFileInfo info(index.data(PathRole).toString());
        if (info.isDir() || !info.exists())
            drop.select(index, index);
    }
    if (!drop.isEmpty())
        listView->selectionModel()->select(drop, QItemSelectionModel::Deselect);
    return true;
}

void SearchDialog::search_contextMenuRequested()
{
    // The menu opens at the cursor's global position; the position the signal offers is relative
    // to the view and is not taken.
    if (prepare_context_menu())
        contextMenu->exec(QCursor::pos());
}

void SearchDialog::fill_copy_cut_list(bool copy)
{
    if (!browsing->folder().isEmpty()) {
        QString last = Lji_manager::KeepNameMarker;
        lji_manager_ptr->scan_list_jpginfo(browsing->folder(), last, true);
    }
    QStringList dirfns;
    QList<JpgInfo> records;
    for (const QModelIndex &index : listView->selectionModel()->selectedIndexes()) {
        const QString path = index.data(PathRole).toString();
        const QFileInfo info(path);
        // A skipped path gets no record either, which keeps both lists the same length and in the
        // same order, as copy_cut_list_signal promises.
        if (!info.exists() || info.isDir())
            continue;
        dirfns.append(path);
        records.append(lji_manager_ptr->get_jpginfo(info.absolutePath(), info.fileName()));
    }
    emit copy_cut_list_signal(dirfns, records, copy);
}

void SearchDialog::copy_files()
{
    fill_copy_cut_list(true);
}

void SearchDialog::cut_files()
{
    fill_copy_cut_list(false);
}

void SearchDialog::copy_files_to()
{
    fill_copy_cut_list(true);
    // The paste works on the list handed over just before, so the two signals must keep this
    // order. Copied files stay where they are, hence no result is removed.
    emit paste_dir_files_signal(to_fileDialog);
}

void SearchDialog::remove_results(QStringList paths)
{
    std::sort(paths.begin(), paths.end());
    {
        QMutexLocker lock(&searchResult_mutex);
        // Each path takes out one entry, the first that matches. A path listed twice in the
        // argument removes two equal entries, and one that is not in the results is passed over.
        for (const QString &path : qAsConst(paths)) {
            for (int i = 0; i < searchResult_list.size(); ++i) {
                if (searchResult_list.at(i).first == path) {
                    searchResult_list.removeAt(i);
                    break;
                }
            }
        }
        // Later live updates must not look at entries that moved down.
        proxy_count = std::min(proxy_count, searchResult_list.size());
    }
    // The page is rebuilt after the block above has released the mutex, which is not recursive and
    // would lock up if taken again on this thread.
    remove_all_rows();
    show_result_page();
}

QStringList SearchDialog::gone_paths(const QStringList &paths)
{
    QStringList gone;
    // exists() follows symbolic links, so a link with a missing target counts as absent. The
    // second test keeps such a link in the results, because the link itself is still on disk.
    for (const QString &path : paths)
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            gone.append(path);
    return gone;
}

void SearchDialog::move_files_to()
{
    // The paste asks its questions in an event loop, under which the result page may be rebuilt:
    // the paths are taken before, and only the results whose files went are removed after.
    const QStringList paths = get_selected_dirfns();
    fill_copy_cut_list(false);
    // The check that follows relies on the paste being over when emit returns, as with a direct
    // connection. With a queued one the files would still be in place and their results would stay
    // listed.
    emit paste_dir_files_signal(to_fileDialog);
    remove_results(gone_paths(paths));
}

void SearchDialog::delete_files()
{
    // As for a move: a declined question or a failed deletion leaves the file, and its result.
    QStringList paths = get_selected_dirfns();
    std::sort(paths.begin(), paths.end());
    // Like the move, this needs the deletion to have finished when emit returns, or gone_paths()
    // finds nothing gone.
    emit delete_filesSignal(paths, delete_search_result);
    remove_results(gone_paths(paths));
}

QList<QStringList> SearchDialog::group_by_folder(QStringList paths)
{
    std::sort(paths.begin(), paths.end());
    QList<QStringList> groups;
    QString folder;
    // A new group starts whenever the folder changes: /b/2.jpg, /a/1.jpg, /b/1.jpg become one
    // group for /a and one for /b. A folder can come up twice when a subfolder sorts between its
    // files, as in /a/b.jpg, /a/b/c.jpg, /a/c.jpg. No group is ever empty, so callers may use
    // first().
    for (const QString &path : qAsConst(paths)) {
        const QString dir = QFileInfo(path).absolutePath();
        if (groups.isEmpty() || dir != folder) {
            groups.append(QStringList());
            folder = dir;
        }
        groups.last().append(path);
    }
    return groups;
}

void SearchDialog::change_records(RecordChange kind, int value)
{
    // Paths, not records, outlive the question: its event loop may reload the window's list (a
    // drive change, a folder rebuild) or leave the folder, so records are found once it is answered.
    const QList<QStringList> groups = group_by_folder(get_selected_dirfns());
    // The window's folder is asked for at every call, so the answer is still right if the folder
    // changed while the question was open.
    const auto in_current = [this](const QString &folder) { return folder == browsing->folder(); };
    const auto find_record = [](QList<JpgInfo> &list, const QString &name) -> JpgInfo * {
        for (JpgInfo &r : list)
            if (r.filename == name)
                return &r;
        return nullptr;
    };
    if (kind == RecordChange::RemoveCategory && value == 0) {
        bool any = false;
        for (const QStringList &group : groups) {
            const QString folder = QFileInfo(group.first()).absolutePath();
            QList<JpgInfo> loaded;
            if (!in_current(folder))
                loaded = lji_manager_ptr->load_list_jpginfo(folder);
            QList<JpgInfo> &list = in_current(folder) ? *browsing->records() : loaded;
            for (const QString &path : group)
                any = any || find_record(list, QFileInfo(path).fileName());
            // One selected file with a record is enough to ask the question, so no further folders
            // are loaded.
            if (any)
                break;
        }
        if (!any)
            return;
        const auto answer = QMessageBox::question(
            nullptr, QString(), tr("Do you want to clear categories set on selected files?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    for (const QStringList &group : groups) {
        const QString folder = QFileInfo(group.first()).absolutePath();
        const bool current = in_current(folder);
        QList<JpgInfo> loaded;
        // For the window's current folder the records are edited in place, so the window's list
        // and the saved one agree. For another folder the reference is bound to the empty list
        // first, which the next step fills from the store.
        QList<JpgInfo> &list = current ? *browsing->records() : loaded;
        if (!current)
            loaded = lji_manager_ptr->load_list_jpginfo(folder);
        for (const QString &path : group) {
            JpgInfo *record = find_record(list, QFileInfo(path).fileName());
            if (!record)
                continue;
            switch (kind) {
            case RecordChange::AddCategory:
                // An id is added once at most, which is why a single removeOne() is enough to take
                // it out again.
                if (!record->categories.contains(qint16(value)))
                    record->categories.append(qint16(value));
                break;
            case RecordChange::RemoveCategory:
                // Value 0 clears the list but keeps an id 0 that was in it: {0, 3, 7} becomes {0},
                // and {3, 7} becomes empty.
                if (value != 0)
                    record->categories.removeOne(qint16(value));
                else
                    record->categories = record->categories.contains(0) ? QList<qint16>{0} : QList<qint16>();
                break;
            case RecordChange::Rate:
                record->rating = qint8(qBound(0, value, 5));
                break;
            }
        }
        // One save covers all changes in the group. It comes before refresh_tooltips(), which asks
        // the same store for the texts.
        lji_manager_ptr->save_list_jpginfo(folder, list, false, Lji_manager::KeepNameMarker);
    }
    refresh_tooltips();
}

void SearchDialog::add_category(QAction *action)
{
    change_records(RecordChange::AddCategory, action->data().toInt());
}

void SearchDialog::remove_category(QAction *action)
{
    // The Clear action carries 0, which change_records() takes as a wish to clear; the others
    // carry the id of the category to remove.
    change_records(RecordChange::RemoveCategory, action->data().toInt());
}

void SearchDialog::rate_files(QAction *action)
{
    change_records(RecordChange::Rate, action->data().toInt());
}

void SearchDialog::refresh_tooltips()
{
    // Only the rows now in the model are redone; their paths come from the items, not from
    // searchResult_list, so no lock is needed.
    for (int row = 0; row < searchResult_model->rowCount(); ++row) {
        QStandardItem *item = searchResult_model->item(row);
        const QFileInfo info(item->data(PathRole).toString());
        item->setToolTip(lji_manager_ptr->make_tooltip_html(info.absolutePath(), info.fileName()));
    }
}

void SearchDialog::actionGroup_openWith_triggered(QAction *action)
{
    const QString file = current_dirfn();
    if (file.isEmpty())
        return;
    start_openWith_process(action->data().toString(), file);
}

void SearchDialog::start_openWith_process(const QString &program, const QString &file)
{
    // The program and the file travel as separate arguments: no shell and no quoting to get wrong.
    // Detached, so that quitting never ends the program the user is working in.
    QProcess::startDetached(QDir::toNativeSeparators(program), {QDir::toNativeSeparators(file)});
}

void SearchDialog::open_folder()
{
    const QString path = current_dirfn();
    if (path.isEmpty())
        return;
    // For a result that is itself a folder, absolutePath() gives its parent, so the folder opened
    // is the one that contains it.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

void SearchDialog::show_properties()
{
    const QString path = current_dirfn();
    if (path.isEmpty())
        return;
    platform::showFileProperties(path, this);
}
