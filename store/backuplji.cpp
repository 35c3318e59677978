/*
 * Keeps dated copies of a folder's records and puts a chosen copy back. backup_folder() loads the
 * entries already kept, appends the present records and writes the whole list again. The table
 * goes another way: refresh_table() shows one row per entry on disk, and Remove and Restore turn
 * the selected rows back into folder and date text, read the file again and look for the matching
 * entry. The rows are therefore only keys into the files. setupUi() must have run before the
 * handlers or selection helpers use the widgets.
 */
#include "store/backuplji.h"
#include "platform/logging.h"

#include "platform/savefile.h"
#include "store/browsingcontext.h"
#include "store/lji_manager.h"
#include "store/ljifile.h"
#include "store/thumbnailname.h"
#include "widgets/fitscreen.h"

#include <QDataStream>
#include <QDateTime>
#include <QDebug>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>
#include <functional>

namespace {

// The backup files store no stream version, so every reader and writer must set this one; another
// value could lay out the same data differently.
constexpr int StreamVersion = 17; // QDataStream::Qt_5_6

// Turns records into their stored form so that two lists can be compared byte by byte. A field the
// stream operator leaves out cannot make a backup look new.
QByteArray recordBytes(const QList<JpgInfo> &list)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(StreamVersion);
    out << list;
    return bytes;
}

// The folder named by a backup file's first entry, read without the rest of the file.
QString firstFolderOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QDataStream in(&file);
    in.setVersion(StreamVersion);
    quint32 n = 0;
    QString folder;
    in >> n;
    // An empty file also ends here, since a failed read sets n to 0.
    if (n == 0 || in.atEnd())
        return QString();
    in >> folder;
    return in.status() == QDataStream::Ok ? folder : QString();
}

} // namespace

BackupLji::BackupLji(const QString &dataDir, Lji_manager *store, BrowsingContext *browsing, QWidget *parent)
    : QDialog(parent), backup_dir(dataDir + QStringLiteral("/backupLji")), lji_manager_ptr(store),
      browsing(browsing)
{
    fitscreen::keepOnScreen(this);
}

BackupLji::~BackupLji() = default;

void BackupLji::setupUi()
{
    if (treeView)
        return;
    setWindowTitle(tr("Restore ShowInfo In The Folder"));
    resize(700, 300);

    model = new QStandardItemModel(0, 2, this);
    model->setHorizontalHeaderLabels({tr("Folder"), tr("Backup Date")});
    proxyModel = new QSortFilterProxyModel(this);
    proxyModel->setSourceModel(model);
    // Rows are sorted again as the model changes, so a row number in the view is not the one in
    // the source model; selected_source_rows() maps between them.
    proxyModel->setDynamicSortFilter(true);
    proxyModel->setSortCaseSensitivity(Qt::CaseSensitive);

    treeView = new QTreeView(this);
    treeView->setModel(proxyModel);
    treeView->setRootIsDecorated(false);
    treeView->setAlternatingRowColors(true);
    treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    treeView->setSelectionBehavior(QAbstractItemView::SelectRows);
    treeView->setSortingEnabled(true);
    treeView->sortByColumn(0, Qt::AscendingOrder);
    treeView->setColumnWidth(0, 500);
    treeView->setColumnWidth(1, 10);
    treeView->header()->setStretchLastSection(true);

    pushButton_restore = new QPushButton(tr("Restore"), this);
    pushButton_remove = new QPushButton(tr("Remove"), this);
    pushButton_removeUnexisting = new QPushButton(tr("Remove nonexistent Entries"), this);
    pushButton_restore->setEnabled(false);
    pushButton_remove->setEnabled(false);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *grid = new QGridLayout(this);
    grid->addWidget(treeView, 1, 0, 1, 8);
    grid->addWidget(pushButton_restore, 2, 0);
    grid->addWidget(pushButton_remove, 2, 1);
    grid->addWidget(pushButton_removeUnexisting, 2, 2);
    grid->addWidget(buttons, 2, 6, 1, 2);

    // The connection has to come after setModel(), which gives the view a new selection model.
    connect(treeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BackupLji::setValidRestoreButton);
    connect(pushButton_restore, &QPushButton::clicked, this, &BackupLji::restoreClicked);
    connect(pushButton_remove, &QPushButton::clicked, this, &BackupLji::removeClicked);
    connect(pushButton_removeUnexisting, &QPushButton::clicked, this, &BackupLji::removeUnexistingClicked);
}

QStringList BackupLji::backup_files() const
{
    QStringList paths;
    const QDir dir(backup_dir);
    for (const QString &name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort))
        paths << dir.filePath(name);
    return paths;
}

void BackupLji::refresh_table()
{
    setupUi();
    model->removeRows(0, model->rowCount());
    for (const QString &path : backup_files()) {
        for (const JpgInfoObj &obj : read_jpgInfoObj_list(path)) {
            auto *folderItem = new QStandardItem(obj.dirPath);
            auto *dateItem = new QStandardItem;
            // The date is held as a QDateTime, not as text, so that the column sorts by time.
            // row_date_text() turns it back with the same format, because Remove and Restore
            // compare the result with dateText.
            dateItem->setData(QDateTime::fromString(obj.dateText, JpgInfoObj::DateFormat), Qt::DisplayRole);
            model->insertRow(0, {folderItem, dateItem});
        }
    }
    setValidRestoreButton(QItemSelection(), QItemSelection());
}

// Returns the entries in file order, which is oldest first as backup_folder() appends them. A
// count of 5 over data that ends inside the third entry yields the first two.
QList<JpgInfoObj> BackupLji::read_jpgInfoObj_list(const QString &path) const
{
    QList<JpgInfoObj> list;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return list;
    QDataStream in(&file);
    in.setVersion(StreamVersion);
    quint32 n = 0;
    in >> n;
    // Entry by entry: the count never sizes anything, and an entry the data cut short is
    // dropped rather than offered for a restore.
    for (quint32 i = 0; i < n && in.status() == QDataStream::Ok && !in.atEnd(); ++i) {
        JpgInfoObj obj;
        in >> obj;
        if (in.status() != QDataStream::Ok)
            break;
        list.append(obj);
    }
    return list;
}

// The folder stored in the first entry decides, not the file name. Both "/a:b" and "/a/b" map to
// "_a_b", so whichever was saved second is found by the scan below.
QString BackupLji::find_backup_file(const QString &folder) const
{
    // The name rule first; any other file only when the rule's name is taken by another folder.
    const QString named = backup_dir + QLatin1Char('/') + backup_file_name(folder);
    if (firstFolderOf(named) == folder)
        return named;
    for (const QString &path : backup_files())
        if (firstFolderOf(path) == folder)
            return path;
    return QString();
}

QString BackupLji::target_file(const QString &folder) const
{
    const QString found = find_backup_file(folder);
    if (!found.isEmpty())
        return found;
    // Different folders can share a name under the rule (":" and "/" both become "_"); a file
    // of another folder is never overwritten.
    const QString named = backup_dir + QLatin1Char('/') + backup_file_name(folder);
    // The first pass tries the plain name and the numbers start at 2: "_a_b", "_a_b~2", "_a_b~3"
    // and so on up to "~9999".
    for (int n = 1; n < 10000; ++n) {
        const QString candidate = n == 1 ? named : named + QStringLiteral("~%1").arg(n);
        // exists() follows links and is false for one whose target is gone, so links are tested
        // separately to keep such a name from counting as free.
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
    return QString();
}

QList<JpgInfoObj> BackupLji::find_jpgInfoObj_list(const QString &folder) const
{
    const QString path = find_backup_file(folder);
    return path.isEmpty() ? QList<JpgInfoObj>() : read_jpgInfoObj_list(path);
}

// Writes the folder's whole file from the list, so callers read all entries, change them and pass
// them all back. The first entry's folder picks the file, hence the list must hold entries of one
// folder only; an empty list names none and is refused.
bool BackupLji::save_jpgInfoObj_list(const QList<JpgInfoObj> &list)
{
    if (list.isEmpty())
        return false;
    const QString path = target_file(list.first().dirPath);
    if (path.isEmpty())
        return false;
    return platform::saveFile(path, [&list](QIODevice &device) {
        QDataStream out(&device);
        out.setVersion(StreamVersion);
        out << quint32(list.size());
        for (const JpgInfoObj &obj : list)
            out << obj;
        return out.status() == QDataStream::Ok;
    });
}

QString BackupLji::backup_file_name(const QString &folder)
{
    QString name = folder;
    // Underscores are doubled before other characters become single ones; in the other order the
    // new ones would be doubled too. So "/home/my_pics" becomes "_home_my__pics".
    name.replace(QLatin1Char('_'), QStringLiteral("__"));
    for (QChar c : QStringLiteral("/:*?<>|\""))
        name.replace(c, QLatin1Char('_'));
    return name;
}

// Works out the thumbnail paths from the names now in the folder that match the filters, and does
// nothing if the folder is gone or there is no browsing context.
void BackupLji::delete_folder_thumbnails(const QString &folder)
{
    if (!browsing || !QFileInfo(folder).isDir())
        return;
    const QStringList filters = browsing->nameFilters();
    const QStringList names =
        QDir(folder).entryList(filters, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &name : names) {
        const QString thumb = thumbnailFilePath(browsing->thumbFolder(), folder, name);
        if (QFileInfo::exists(thumb))
            QFile::remove(thumb);
    }
}

bool BackupLji::backup_folder(const QString &folder)
{
    if (!lji_manager_ptr || folder.isEmpty())
        return true;
    QList<JpgInfo> records;
    ljifile::readFile(lji_manager_ptr->lji_path(folder), &records, nullptr);
    if (records.isEmpty())
        return true;
    QList<JpgInfoObj> list = find_jpgInfoObj_list(folder);
    // The last entry is the newest. Only that one is compared, so a state that comes back after a
    // change is kept again: A, B, A gives three entries.
    if (!list.isEmpty() && recordBytes(list.last().list_jpginfo) == recordBytes(records))
        return true;
    list.append({folder, QDateTime::currentDateTime().toString(JpgInfoObj::DateFormat), records});
    // The oldest entries stand first. With 20 already kept, the new one makes 21 and the first is
    // dropped; the loop also trims a file that held more.
    while (list.size() > MaxBackupsPerFolder)
        list.removeFirst();
    if (!QDir().mkpath(backup_dir)) {
        qCDebug(lcStore) << "BackupLji: cannot make" << backup_dir;
        return false;
    }
    return save_jpgInfoObj_list(list);
}

bool BackupLji::ask(const QString &title, const QString &text)
{
    return QMessageBox::warning(this, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

void BackupLji::setValidRestoreButton(const QItemSelection &, const QItemSelection &)
{
    // The signal's arguments hold only what changed, so the whole selection is asked: deselecting
    // one of two rows must leave the buttons on.
    const bool any = treeView->selectionModel()->hasSelection();
    pushButton_restore->setEnabled(any);
    pushButton_remove->setEnabled(any);
}

QList<int> BackupLji::selected_source_rows() const
{
    QList<int> rows;
    for (const QModelIndex &index : treeView->selectionModel()->selectedRows(0))
        rows << proxyModel->mapToSource(index).row();
    return rows;
}

QString BackupLji::row_folder(int sourceRow) const
{
    return model->index(sourceRow, 0).data().toString();
}

QString BackupLji::row_date_text(int sourceRow) const
{
    return model->index(sourceRow, 1).data().toDateTime().toString(JpgInfoObj::DateFormat);
}

void BackupLji::remove_source_rows(QList<int> rows)
{
    // Rows go from the highest down so that a removal does not shift those still to come. With
    // rows 2 and 5, taking 2 first would turn 5 into 4.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : qAsConst(rows))
        model->removeRow(row);
    setValidRestoreButton(QItemSelection(), QItemSelection());
}

void BackupLji::removeClicked()
{
    if (!ask(tr("Remove Backup Entries"), tr("Do you want to remove the selected entries?")))
        return;
    // Table rows stay in place until the loop over the files is done, which keeps these numbers
    // valid.
    const QList<int> rows = selected_source_rows();
    for (int row : rows) {
        const QString folder = row_folder(row);
        const QString date = row_date_text(row);
        // Read again for each row, because an earlier pass may have rewritten the same folder's
        // file.
        QList<JpgInfoObj> list = find_jpgInfoObj_list(folder);
        for (int i = list.size() - 1; i >= 0; --i) {
            if (list.at(i).dirPath == folder && list.at(i).dateText == date) {
                list.removeAt(i);
                break;
            }
        }
        if (list.isEmpty()) {
            const QString path = find_backup_file(folder);
            if (!path.isEmpty())
                QFile::remove(path);
        } else {
            save_jpgInfoObj_list(list);
        }
    }
    remove_source_rows(rows);
}

void BackupLji::removeUnexistingClicked()
{
    if (!ask(tr("Remove nonexistent Entries"), tr("Do you want to remove nonexistent entries?")))
        return;
    QList<int> rows;
    for (int proxyRow = 0; proxyRow < proxyModel->rowCount(); ++proxyRow) {
        const int row = proxyModel->mapToSource(proxyModel->index(proxyRow, 0)).row();
        const QString folder = row_folder(row);
        if (QFileInfo::exists(folder))
            continue;
        // One deletion takes all backups of the folder. Its further rows then find no file, but
        // are still collected for removal from the table.
        const QString path = find_backup_file(folder);
        if (!path.isEmpty())
            QFile::remove(path);
        rows << row;
    }
    remove_source_rows(rows);
}

void BackupLji::restoreClicked()
{
    if (!ask(tr("Restore Backup"),
             tr("Are you sure you want to restore the selected folder's ShowInfo to the selected date?")))
        return;
    // The entries are taken before anything is written, so that the backups made below are
    // never mistaken for the chosen ones.
    QList<JpgInfoObj> chosen;
    for (int row : selected_source_rows()) {
        const QString folder = row_folder(row);
        const QString date = row_date_text(row);
        for (const JpgInfoObj &obj : find_jpgInfoObj_list(folder))
            if (obj.dirPath == folder && obj.dateText == date)
                chosen << obj;
    }
    // Folders already handled: one chosen with two dates is backed up once, or warned about once.
    // When both dates are restored, the one later in the list stays.
    QSet<QString> kept;
    QSet<QString> refused;
    for (const JpgInfoObj &obj : qAsConst(chosen)) {
        const QString &folder = obj.dirPath;
        if (refused.contains(folder))
            continue;
        // What the folder holds now becomes a backup first, so a restore never loses it.
        if (!kept.contains(folder)) {
            if (!backup_folder(folder)) {
                refused.insert(folder);
                QMessageBox::warning(this, tr("Failed"),
                                     tr("Could not back up the present ShowInfo of %1, so it was not "
                                        "restored.")
                                         .arg(folder));
                continue;
            }
            kept.insert(folder);
        }
        delete_folder_thumbnails(folder);
        QList<JpgInfo> records = obj.list_jpginfo;
        if (lji_manager_ptr) {
            lji_manager_ptr->save_list_jpginfo(folder, records, false, Lji_manager::KeepNameMarker);
            QString last_fn;
            const QList<JpgInfo> rescanned = lji_manager_ptr->scan_list_jpginfo(folder, last_fn, true);
            // Only the shown folder's list lives in the browsing context. It is replaced through
            // records(), which sends no listChanged(), so reload_viewers_signal() is sent instead.
            if (browsing && folder == browsing->folder()) {
                *browsing->records() = rescanned;
                emit reload_viewers_signal();
            }
        }
    }
    if (!kept.isEmpty())
        refresh_table();
}
