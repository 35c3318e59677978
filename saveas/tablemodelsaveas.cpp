/*
 * Serves a folder listing to a table view from a name list and folder string that belong to the
 * caller, beside a parallel cache of per-row file facts. The lists are attached first, and a
 * reload then fills the cache; drawing and sorting both read from it. A row whose cache entry is
 * absent or not valid is built on the spot for display, while the sort treats it as equal to its
 * neighbours. The proxy at the end settles folders against other entries itself and leaves pairs
 * of the same kind to the model's column order.
 */
#include "saveas/tablemodelsaveas.h"

#include "platform/fileparts.h"
#include "platform/files.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <QFileIconProvider>

TableModelSaveAs::TableModelSaveAs(QObject *parent) : QAbstractTableModel(parent)
{
    QFileIconProvider provider;
    folderIcon = provider.icon(QFileIconProvider::Folder);
    driveIcon = provider.icon(QFileIconProvider::Drive);
}

QString TableModelSaveAs::join(const QString &dir, const QString &name)
{
    if (dir.endsWith(QLatin1Char('/')))
        return dir + name;
    return dir + QLatin1Char('/') + name;
}

// Keeps the two pointers without copying, so both objects must outlive their use here. The cache
// starts empty, so a reload should follow before the order of rows means anything.
void TableModelSaveAs::init_lists(QString *dn, QStringList *fns)
{
    beginResetModel();
    current_dn = dn;
    entry_fns = fns;
    rows.clear();
    endResetModel();
}

// Dereferences current_dn unchecked, so callers test it first.
TableModelSaveAs::Row TableModelSaveAs::make_row(const QString &name) const
{
    Row r;
    r.valid = true;
    r.isDrive = drive_roots.contains(name);
    r.folded = name.toCaseFolded();
    r.type = fileparts::afterFirstDot(name);
    // In the drive list exists, isFolder, mtime and sizeKB keep their defaults, so a drive shows
    // no date and counts as a non-folder in the proxy.
    if (*current_dn == myComputer()) {
        // Drive rows name no folder of their own here: they are opened by their root.
        return r;
    }
    // One stat an entry, the time kept in ms: a listing of thousands stays well under a frame.
    const platform::FileStat info = platform::fileStat(join(*current_dn, name));
    r.exists = info.exists;
    r.isFolder = info.isDir;
    if (r.exists) {
        r.mtime = info.mtimeMs;
        // Integer division rounds down: 1535 bytes gives 1 and 1023 bytes gives 0.
        if (!r.isFolder)
            r.sizeKB = info.size / 1024;
    }
    return r;
}

void TableModelSaveAs::reload()
{
    beginResetModel();
    rows.clear();
    if (current_dn && entry_fns) {
        rows.reserve(entry_fns->size());
        for (const QString &name : *entry_fns)
            rows.append(make_row(name));
    }
    endResetModel();
}

// Gives null unless the row lies inside both the name list and the cache and its entry is valid.
// It does not compare names, so a name replaced in place keeps its old facts until the next
// reload. The pointer goes into rows and must not be held across a change to it.
const TableModelSaveAs::Row *TableModelSaveAs::row_info(int row) const
{
    if (!entry_fns || row < 0 || row >= entry_fns->size() || row >= rows.size() || !rows.at(row).valid)
        return nullptr;
    return &rows.at(row);
}

// Counts the caller's list rather than the cache, which can be shorter, for instance between
// init_lists and reload.
int TableModelSaveAs::rowCount(const QModelIndex &) const
{
    return entry_fns ? entry_fns->size() : 0;
}

int TableModelSaveAs::columnCount(const QModelIndex &) const
{
    return 4;
}

bool TableModelSaveAs::rowIsFolder(int row) const
{
    const Row *r = row_info(row);
    return r && r->isFolder;
}

QVariant TableModelSaveAs::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !entry_fns || !current_dn || index.row() < 0 || index.column() < 0 ||
        index.row() >= entry_fns->size() || index.column() >= 4)
        return QVariant();
    const QString &name = entry_fns->at(index.row());
    // Declared outside the branch because r may point to it for the rest of the call.
    Row fresh;
    const Row *r = row_info(index.row());
    if (!r) {
        // Rows changed since the last listing: read this one now.
        fresh = make_row(name);
        r = &fresh;
    }
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return name;
        case 1:
            return r->exists ? QVariant(QDateTime::fromMSecsSinceEpoch(r->mtime)) : QVariant();
        case 2:
            if (r->isFolder)
                return tr("Folder");
            if (r->isDrive)
                return tr("Drive");
            return r->type;
        case 3:
            if (r->isFolder || r->isDrive)
                return QVariant();
            return r->sizeKB;
        }
        break;
    case Qt::DecorationRole:
        if (index.column() == 0) {
            if (r->isFolder)
                return folderIcon;
            if (r->isDrive)
                return driveIcon;
        }
        break;
    case Qt::ForegroundRole:
        if (r->isFolder)
            return QColor(QStringLiteral("blue"));
        break;
    // The folder flag for the proxy's fallback path, when its source is another kind of model.
    case Qt::UserRole + 1:
        return r->isFolder;
    default:
        break;
    }
    return QVariant();
}

QVariant TableModelSaveAs::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return tr("Name");
    case 1:
        return tr("Date");
    case 2:
        return tr("Type");
    case 3:
        return tr("Size") + QStringLiteral(" (KB)");
    }
    return QVariant();
}

bool TableModelSaveAs::insertRows(int row, int count, const QModelIndex &parent)
{
    if (!entry_fns || count <= 0 || row < 0 || row > entry_fns->size())
        return false;
    beginInsertRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        entry_fns->insert(row, QString());
        // The default Row is not valid, so data() reads the entry afresh once the blank name has
        // been filled in. The bound matters because the cache may be shorter than the list.
        if (row <= rows.size())
            rows.insert(row, Row());
    }
    endInsertRows();
    return true;
}

bool TableModelSaveAs::removeRows(int row, int count, const QModelIndex &parent)
{
    if (!entry_fns || count <= 0 || row < 0 || row + count > entry_fns->size())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    // Later entries move up after each removal, so the index stays put: removing 2 at row 1 from
    // a, b, c, d takes b, then c.
    for (int i = 0; i < count; ++i) {
        if (row < entry_fns->size())
            entry_fns->removeAt(row);
        if (row < rows.size())
            rows.remove(row);
    }
    endRemoveRows();
    return true;
}

Qt::ItemFlags TableModelSaveAs::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsEnabled;
    return QAbstractTableModel::flags(index) | Qt::ItemNeverHasChildren;
}

bool TableModelSaveAs::rowLessThan(int left, int right, int column) const
{
    const Row *a = row_info(left);
    const Row *b = row_info(right);
    // Answering false both ways makes the pair equal, which keeps the ordering consistent.
    if (!a || !b)
        return false;
    switch (column) {
    case 0: {
        const int c = a->folded.compare(b->folded);
        if (c != 0)
            return c < 0;
        // Names differing only in case keep one fixed order.
        return entry_fns->at(left) < entry_fns->at(right);
    }
    case 1:
        // Missing entries come before existing ones, and two missing ones are equal.
        return a->exists && b->exists ? a->mtime < b->mtime : (!a->exists && b->exists);
    case 2: {
        const QString ta = a->isFolder ? tr("Folder") : a->isDrive ? tr("Drive") : a->type;
        const QString tb = b->isFolder ? tr("Folder") : b->isDrive ? tr("Drive") : b->type;
        return ta < tb;
    }
    case 3: {
        const bool ha = !a->isFolder && !a->isDrive;
        const bool hb = !b->isFolder && !b->isDrive;
        if (ha && hb)
            return a->sizeKB < b->sizeKB;
        // Entries without a size, folders and drives, come before files.
        return !ha && hb;
    }
    }
    return false;
}

bool SortFilterProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const auto *model = qobject_cast<const TableModelSaveAs *>(sourceModel());
    const bool a = model ? model->rowIsFolder(left.row()) : left.data(Qt::UserRole + 1).toBool();
    const bool b = model ? model->rowIsFolder(right.row()) : right.data(Qt::UserRole + 1).toBool();
    // For a descending sort the proxy reverses the comparison, so the answer has to flip with the
    // order to keep folders on top. With a folder on the left and a file on the right, ascending
    // returns true and descending returns false; either way the folder is placed first.
    if (a && !b)
        return sortOrder() == Qt::AscendingOrder;
    if (b && !a)
        return sortOrder() == Qt::DescendingOrder;
    if (model)
        return model->rowLessThan(left.row(), right.row(), left.column());
    if (left.column() != 0)
        return QSortFilterProxyModel::lessThan(left, right);
    return left.data().toString().compare(right.data().toString(), Qt::CaseInsensitive) < 0;
}
