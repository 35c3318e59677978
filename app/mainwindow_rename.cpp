// Renaming one folder or file from the window, and the batch rename dialog on the selection.

#include "app/appicons.h"
#include "app/mainwindow.h"

#include "browse/iconview.h"
#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "browse/thumbnailwriter.h"
#include "browse/treemodel.h"
#include "fileops/batchrename.h"
#include "fileops/renamedlg.h"
#include "fileops/renamerules.h"
#include "platform/failurebox.h"
#include "platform/fileparts.h"
#include "platform/files.h"
#include "platform/folderwatcher.h"
#include "platform/logging.h"
#include "prefs/movieplayer.h"
#include "store/list_jpginfo_model.h"
#include "store/lji_manager.h"
#include "store/renamejournal.h"
#include "viewer/cursorpause.h"
#include "viewer/imageviewer.h"
#include "viewer/paging.h"
#include "viewer/viewermanager.h"
#include "widgets/filetreewidget.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryFile>
#include <QTreeView>

// Renames a single folder or file after asking for a name, and opens the batch rename dialog for
// the selection. rename() picks the target from the focused viewer or the table's current row, and
// rename_dir() takes the current folder; both lead to rename_folder or rename_file. These check
// permissions and the typed name, then let rename_entry plan the change in the store and carry it
// out on disk. Only after that succeeds are the list in memory, its saved copy and the views
// brought in line, so a failed rename leaves the records under the old name.
void MainWindow::create_rename_actions()
{
    actionDir_Rename = new QAction(AppIcons::own("rename"), tr("Rename") + QStringLiteral("..."), this);
    // The table's and the grid's "Batch" menu is made with the viewer commands.
    actionBatch_Rename = new QAction(tr("Rename") + QStringLiteral("..."), this);
    // Both batchMenu and actionConvert have to exist by now; the new entry goes directly before
    // actionConvert.
    batchMenu->insertAction(actionConvert, actionBatch_Rename);
    actionBatch_Convert = actionConvert;

    // actionRename reaches rename() through the key-action table.
    connect(actionDir_Rename, &QAction::triggered, this, &MainWindow::rename_dir);
    connect(actionBatch_Rename, &QAction::triggered, this, &MainWindow::batch_rename);
}

// Rewrites the visited folders that lie at or below the renamed one by swapping the leading part
// of the path. With /a/b renamed to /a/x, the entry /a/b/c keeps its tail "/c" and becomes /a/x/c.
// Entries are compared with forward slashes and written back with native ones.
void MainWindow::rename_visited_dirs(const QString &oldPath, const QString &newPath)
{
    for (int i = 0; i < visitedComboBox->count(); ++i) {
        const QString path = QDir::fromNativeSeparators(visitedComboBox->itemText(i));
        if (platform::isInsidePathText(path, oldPath))
            visitedComboBox->setItemText(i, QDir::toNativeSeparators(newPath + path.mid(oldPath.size())));
    }
}

void MainWindow::notify_list_renamed()
{
    const int rows = list_jpginfo()->size();
    // An empty list has no last row to name in the signal, so nothing is emitted.
    if (rows > 0)
        emit listModel->dataChanged(listModel->index(0, 0),
                                    listModel->index(rows - 1, listModel->columnCount() - 1));
}

// Selects up to num_viewers consecutive rows starting at the given one and makes the first of them
// current. It does nothing when the table holds no file rows.
void MainWindow::reselect_rows_from(int row)
{
    QAbstractItemModel *model = tableView->model();
    const int rows = model->rowCount();
    const int firstFile = get_first_file_row();
    if (rows == 0 || firstFile >= rows)
        return;
    // A row past the end wraps round, and a folder row moves on to the first file. With 10 rows,
    // files from row 3 and four viewers, row 12 wraps to 2, is raised to 3 and selects 3 to 6; row
    // 8 selects only 8 and 9.
    const int start = qMax(row % rows, firstFile);
    const int last = qMin(start + num_viewers, rows) - 1;
    QItemSelectionModel *selection = tableView->selectionModel();
    selection->clearSelection();
    selection->select(QItemSelection(model->index(start, 0), model->index(last, model->columnCount() - 1)),
                      QItemSelectionModel::Select);
    selection->setCurrentIndex(model->index(start, 0), QItemSelectionModel::Current);
}

// A focused viewer takes precedence over the table, and if it has no picture the command ends
// there instead of falling through to the table's current row.
bool MainWindow::rename()
{
    for (ImageViewer *viewer : image_viewer) {
        if (!viewer->hasFocus())
            continue;
        // A viewer without a picture has nothing to rename.
        if (!current_viewer || current_viewer->get_current_fn().isEmpty())
            return false;
        return rename_file(current_dir() + slash + current_viewer->get_current_fn());
    }
    const QModelIndex current = tableView->selectionModel()->currentIndex();
    if (!current.isValid())
        return false;
    const QString name = proxyModel->index(current.row(), 0).data(Qt::DisplayRole).toString();
    if (name.isEmpty())
        return false;
    // The disk decides between folder and file. An entry that has vanished since it was listed is
    // neither, and the result is false.
    const QFileInfo info(current_dir() + slash + name);
    if (info.isDir())
        return rename_folder(info.filePath());
    if (info.isFile())
        return rename_file(info.filePath());
    return false;
}

bool MainWindow::rename_dir()
{
    return rename_folder(current_dir());
}

// Returns the step that failed, or Done, so that the callers can word the message; the reason goes
// into error. The store's plan comes before the disk change, so no rename happens that the store
// has not been told of.
MainWindow::RenameStep MainWindow::rename_entry(const QString &folder, const QString &oldName,
                                                const QString &newName, QString *error)
{
    // Over before any failure box opens: what another program does meanwhile is its change.
    const FolderWatcher::Suspension quiet(folderWatcher);
    if (!lji_manager_ptr->plan_renames(folder, {oldName}, {newName}, error))
        return RenameStep::Plan;
    if (!platform::renameNoReplace(folder + slash + oldName, folder + slash + newName, error)) {
        // The plan is withdrawn because the entry still has its old name on disk.
        lji_manager_ptr->drop_renames(folder);
        return RenameStep::Rename;
    }
    renamejournal::stepTaken();
    return RenameStep::Done;
}

bool MainWindow::rename_folder(const QString &folderPath)
{
    // A copy: the caller may hand in current_dir(), which leaving the folder changes.
    const QString path = folderPath;
    const QFileInfo info(path);
    const QString parent = info.absolutePath();
    const QString oldName = info.fileName();
    if (oldName.isEmpty() || !info.isDir())
        return false;
    QString reason;
    // Renaming changes an entry of the parent, so the parent must be writable, and the folder
    // itself is required to be writable too.
    if (!is_dir_writable(parent, &reason)) {
        warn_impossible(tr("Folder %1 is not writable").arg(parent), reason);
        return false;
    }
    if (!is_dir_writable(path, &reason)) {
        warn_impossible(tr("Folder %1 cannot be renamed").arg(path), reason);
        return false;
    }
    bool ok = false;
    const CursorPause pause;
    const QString typed = QInputDialog::getText(this, tr("Rename"), tr("Rename to") + QStringLiteral(": "),
                                                QLineEdit::Normal, oldName, &ok);
    const QString newName = renamerules::cleanName(typed);
    // Cancelling and leaving the name as it was both end quietly; the comparison uses the cleaned
    // name, so a change that cleaning undoes counts as none.
    if (!ok || newName == oldName)
        return false;
    if (!renamerules::isAcceptableName(newName)) {
        QMessageBox::warning(this, tr("Impossible"), tr("\"%1\" cannot be used as a name.").arg(newName),
                             QMessageBox::Cancel);
        return false;
    }

    // Decided before the window moves, since current_dir() no longer equals path afterwards. The
    // window goes to the parent because the list updated and saved further down has to be the one
    // that contains the renamed folder.
    const bool renamingCurrent = path == current_dir();
    if (renamingCurrent)
        dirSelected(parent);
    const QString newPath = parent + slash + newName;
    let_go_of_moving_movie({path});
    QString error;
    const RenameStep failed = rename_entry(parent, oldName, newName, &error);
    if (failed == RenameStep::Plan) {
        platform::showFailure(
            this, tr("Failed"),
            platform::withReason(tr("Fail to rename %1\n to %2.").arg(path, newPath), error));
        return false;
    }
    if (failed == RenameStep::Rename) {
        qCDebug(lcFileops) << "rename_folder" << error;
        QString text =
            tr("Fail to rename %1\n to %2.\n Check if other applications use %3.").arg(path, newPath, path);
        // The rename refuses to replace an existing entry, so a name already taken is a likely
        // cause and is added to the message.
        if (renamerules::existsOnDisk(newPath))
            text += QLatin1Char('\n') + tr("A file or folder of that name exists already.");
        QMessageBox::warning(this, tr("Failed"), text, QMessageBox::Ok);
        return false;
    }

    treeModel->refresh();
    // The record takes its new name in memory before the list is saved; the other order would
    // store the old name.
    Lji_manager::rename_list_jpginfo(*list_jpginfo(), oldName, newName);
    QList<JpgInfo> copy = *list_jpginfo();
    lji_manager_ptr->save_list_jpginfo(current_dir(), copy, false, Lji_manager::KeepNameMarker);
    rename_visited_dirs(path, newPath);
    if (renamingCurrent) {
        // Opening the folder under its new path loads its own list, so the parent's rows need no
        // notice.
        dirSelected(newPath);
    } else {
        // The list was sorted again, so every row may show another entry now.
        notify_list_renamed();
    }
    return true;
}

bool MainWindow::rename_file(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    QString reason;
    if (!is_dir_writable(folder, &reason)) {
        warn_impossible(tr("Folder %1 is not writable").arg(folder), reason);
        return false;
    }
    // The list, the rows and the viewers used below belong to the current folder, so a file from
    // elsewhere is turned down.
    if (folder != current_dir() || !info.isFile())
        return false;
    const QString oldName = info.fileName();
    // The user edits only the base; the suffix is set aside and joined on again, so the extension
    // cannot be changed here.
    const QString base = fileparts::beforeFirstDot(oldName);
    const QString suffix = fileparts::afterFirstDot(oldName);
    // Read while the viewers still show their pictures, because they are unloaded before the rows
    // are selected again.
    const int firstRow = get_min_row_of_viewers();

    bool ok = false;
    const CursorPause pause;
    const QString typed = QInputDialog::getText(this, tr("Rename"), tr("Rename to") + QStringLiteral(":"),
                                                QLineEdit::Normal, base, &ok);
    const QString cleaned = renamerules::cleanName(typed);
    if (!ok || cleaned == base)
        return false;
    const QString newName = renamerules::joinName(cleaned, suffix);
    // The check sees the old and the new full name, suffix included, while the warning shows only
    // the part the user typed.
    if (!batchrename::isAllowedRename(oldName, newName)) {
        QMessageBox::warning(this, tr("Impossible"), tr("\"%1\" cannot be used as a name.").arg(cleaned),
                             QMessageBox::Cancel);
        return false;
    }
    const QString newPath = folder + slash + newName;

    let_go_of_moving_movie({path});
    QString error;
    const RenameStep failed = rename_entry(folder, oldName, newName, &error);
    if (failed == RenameStep::Plan) {
        platform::showFailure(
            this, tr("Failed"),
            platform::withReason(tr("%1 could not be renamed to %2").arg(path, newPath), error));
        return false;
    }
    if (failed == RenameStep::Rename) {
        qCDebug(lcFileops) << "rename_file" << error;
        QString text = tr("%1 could not be renamed to %2").arg(path, newPath);
        if (renamerules::existsOnDisk(newPath))
            text += QLatin1Char('\n') + tr("A file or folder of that name exists already.");
        QMessageBox::warning(this, tr("Failed"), text, QMessageBox::Ok);
        return false;
    }

    Lji_manager::rename_list_jpginfo(*list_jpginfo(), oldName, newName);
    QList<JpgInfo> copy = *list_jpginfo();
    lji_manager_ptr->save_list_jpginfo(current_dir(), copy, false, Lji_manager::KeepNameMarker);
    viewerManager->unload_viewers();
    notify_list_renamed();
    // The viewers show again the rows they showed; with none shown, the renamed file.
    reselect_rows_from(firstRow != paging::NoneShown ? firstRow : proxy_row_of_fn(newName));
    // The thumbnail writer takes a row of the list, not of the proxy, hence row_of_fn here and
    // proxy_row_of_fn for the selection above.
    thumbnailWriter->writeThumbnail(row_of_fn(newName));
    return true;
}

void MainWindow::batch_rename()
{
    // The animation player lets go of whatever file it holds.
    if (moviePlayer)
        moviePlayer->load_movie(QString());
    // The viewers are emptied before the dialog opens, so they do not go on showing files under
    // names that are about to change.
    viewerManager->unload_viewers();
    RenameDlg dlg(this, lji_manager_ptr, browsing);
    dlg.folderWatcher = folderWatcher;
    dlg.readSettings_template();
    dlg.readSettings_find_replace();
    // The selected names are handed to the dialog before the table's filter is removed, so the set
    // is the one the user chose in the filtered view.
    dlg.fileTreeWidget->setItems(get_selected_fn_list(false));
    unsetFilterTable();
    const CursorPause pause;
    dlg.exec();
    // The current folder's list may have been re-sorted under the views.
    if (!dlg.renamed.isEmpty())
        notify_list_renamed();
}
