/*
 * Presents the browsing context's folder list to Qt views as cell texts, thumbnails, tool tips,
 * sort keys and drags. The records stay in the context, so calls read them there and changes to
 * the rows are only announced here. Painting a file cell that has no thumbnail puts its row on a
 * waiting list, and a single-shot timer hands the gathered rows out in one signal. A drag carries
 * row numbers; a drop onto a folder row turns them into a signal with the target's path, which
 * leaves the copying or moving to the receiver.
 */
#include "store/list_jpginfo_model.h"

#include "platform/fileparts.h"
#include "store/richtext.h"

#include "platform/files.h"
#include "store/browsingcontext.h"
#include "store/lji_manager.h"
#include "store/thumbnailname.h"

#include <QBrush>
#include <QColor>
#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <limits>

const QString List_jpgInfo_model::RowsMimeType = QStringLiteral("application/copy_cut_row.list");

List_jpgInfo_model::List_jpgInfo_model(BrowsingContext *browsing, QObject *parent)
    : QAbstractTableModel(parent), browsing(browsing), timer_viewportThumb(new QTimer(this))
{
    timer_viewportThumb->setSingleShot(true);
    connect(timer_viewportThumb, &QTimer::timeout, this, &List_jpgInfo_model::timer_viewportThumb_timeout);
}

List_jpgInfo_model::~List_jpgInfo_model() = default;

int List_jpgInfo_model::rowCount(const QModelIndex &) const
{
    return browsing->list().size();
}

int List_jpgInfo_model::columnCount(const QModelIndex &) const
{
    return columns;
}

QString List_jpgInfo_model::entryPath(const JpgInfo &e) const
{
    return browsing->folder() + QLatin1Char('/') + e.filename;
}

QVariant List_jpgInfo_model::displayValue(const JpgInfo &e, int column) const
{
    switch (column) {
    case listcolumn::Name:
        return e.filename;
    case listcolumn::Type: {
        if (e.isFolder())
            return tr("Folder");
        return fileparts::afterFirstDot(e.filename);
    }
    case listcolumn::Caption: {
        QString text;
        for (const Tiption &t : e.list_tiption)
            text += QStringLiteral("; ") + t.caption;
        return text;
    }
    case listcolumn::Size:
        if (e.isFolder())
            return QVariant();
        // Integer division rounds down: a file of 1023 bytes shows 0, one of 2047 bytes shows 1.
        return qint64(platform::fileStat(entryPath(e)).size / 1024);
    case listcolumn::Date: {
        const platform::FileStat st = platform::fileStat(entryPath(e));
        return st.exists ? QDateTime::fromMSecsSinceEpoch(st.mtimeMs) : QDateTime();
    }
    case listcolumn::Category: {
        QString text;
        for (qint16 id : e.categories) {
            // Id 0 has no name to show in this column; the tool tip writes it as "[Tag]".
            if (id == 0)
                continue;
            text += browsing->categories().value(id) + QStringLiteral("; ");
        }
        return text;
    }
    case listcolumn::Rating:
        if (cell_makers.rating)
            return cell_makers.rating(e.rating, 5);
        return int(e.rating);
    case listcolumn::Tooltip: {
        QString text;
        for (const Tiption &t : e.list_tiption)
            text += QStringLiteral("; ") + richtext::plainText(t.textt);
        return text;
    }
    case listcolumn::InFilter:
        return in_proxy_filters(e.filename) ? QStringLiteral("yes") : QString();
    default:
        return QVariant();
    }
}

bool List_jpgInfo_model::in_proxy_filters(const QString &name) const
{
    const QStringList &filters = browsing->filterNames();
    if (filters.isEmpty())
        return false;
    // The filter asks once per row: a list search per row is too slow for thousands of names.
    // The copy shares the list's data until the list is written to, which tells it went stale.
    if (!proxy_filters_seen.isSharedWith(filters)) {
        proxy_filters_seen = filters;
        // Built from the kept copy, so the set and the list it is compared by next time stay in
        // step. Names repeated in the filter collapse into one.
        proxy_filter_set = QSet<QString>(proxy_filters_seen.cbegin(), proxy_filters_seen.cend());
    }
    return proxy_filter_set.contains(name);
}

QVariant List_jpgInfo_model::decoration(const JpgInfo &e, int row) const
{
    const QSize box = browsing->thumbBox();
    const int textHeight = text_height;
    const int mode = smooth_thumbnails ? 1 : 0;
    // The makers get the address rather than the value, so a cell made earlier can follow a later
    // set_skin_style(). The model must therefore outlive the cells that use it.
    int *const skin = &skin_style;
    if (e.isFolder()) {
        if (cell_makers.folder)
            return cell_makers.folder(e.filename, box.width(), box.height(), textHeight, mode, skin);
        return QVariant();
    }
    const QString thumbPath = thumbnailFilePath(browsing->thumbFolder(), browsing->folder(), e.filename);
    const bool hasThumbnail = QFile::exists(thumbPath) || (cell_makers.held && cell_makers.held(thumbPath));
    // The set keeps a row that is painted repeatedly from being queued twice, while the list keeps
    // the order in which rows were asked for. Each new row restarts the timer, so after the first
    // batch the signal comes 100 ms after the last new row, not the first.
    if (!hasThumbnail && !scrolling && !rows_waiting.contains(row)) {
        rows_waiting.insert(row);
        rows_viewportItems.append(row);
        // The first cells of a folder go out after this paint pass; later ones (scrolling) wait
        // for the view to settle.
        timer_viewportThumb->start(first_batch_sent ? 100 : 0);
    }
    // A cell without a thumbnail still shows its frame and name: a file the grid cannot picture
    // must stay visible, to be selected, renamed or deleted.
    if (cell_makers.file)
        return cell_makers.file(hasThumbnail ? thumbPath : QString(), e.filename, box.width(), box.height(),
                                textHeight, mode, skin);
    return QVariant();
}

QVariant List_jpgInfo_model::data(const QModelIndex &index, int role) const
{
    const QList<JpgInfo> &list = browsing->list();
    // Also covers an index that a view still holds after the list in the context has become
    // shorter.
    if (!index.isValid() || index.row() < 0 || index.row() >= list.size())
        return QVariant();
    const JpgInfo &e = list.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return displayValue(e, index.column());
    case Qt::DecorationRole:
        return decoration(e, index.row());
    case Qt::ToolTipRole:
        if (!lji_manager_ptr)
            return QVariant();
        return lji_manager_ptr->make_tooltip_html(QFileInfo(browsing->folder()).absoluteFilePath(),
                                                  e.filename);
    case Qt::ForegroundRole:
        if (e.isFolder())
            return QColor(QStringLiteral("blue"));
        return QVariant();
    case FolderRole:
        return e.isFolder();
    case SortKeyRole:
        // Every row of a column answers, folders too, so that a sort can tell the column has keys.
        if (index.column() == listcolumn::Size)
            return e.isFolder() ? QVariant(qint64(-1)) : displayValue(e, listcolumn::Size);
        if (index.column() == listcolumn::Date) {
            const platform::FileStat st = platform::fileStat(entryPath(e));
            // A file that is gone still gets a key, the smallest possible one, and sorts before
            // all real dates.
            return st.exists ? st.mtimeMs : std::numeric_limits<qint64>::min();
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant List_jpgInfo_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The hidden columns InFilter and Shuffle fall through to the default below and have no title.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case listcolumn::Name:
        return tr("Name");
    case listcolumn::Type:
        return tr("Type");
    case listcolumn::Caption:
        return tr("Caption");
    case listcolumn::Size:
        return tr("Size") + QStringLiteral(" (KB)");
    case listcolumn::Date:
        return tr("Date");
    case listcolumn::Category:
        return tr("Category");
    case listcolumn::Rating:
        return tr("Rating");
    case listcolumn::Tooltip:
        return tr("Tooltip");
    default:
        return QVariant();
    }
}

QStringList List_jpgInfo_model::mimeTypes() const
{
    return {RowsMimeType, QStringLiteral("text/uri-list")};
}

QMimeData *List_jpgInfo_model::mimeData(const QModelIndexList &indexes) const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // A selected row brings one index per selected column. Taking only the Name column writes each
    // row once: three rows selected over ten columns give 30 indexes but three numbers, 12 bytes.
    for (const QModelIndex &index : indexes)
        if (index.isValid() && index.column() == listcolumn::Name)
            out << qint32(index.row());
    auto *data = new RowsMimeData;
    data->source_row_count = rowCount();
    data->setData(RowsMimeType, bytes);
    return data;
}

bool List_jpgInfo_model::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int column,
                                         const QModelIndex &)
{
    // Column -1 stands for a drop on an item or on empty space, 0 for one at the Name column;
    // drops at other columns are refused.
    return data && column <= 0 && data->hasFormat(RowsMimeType);
}

bool List_jpgInfo_model::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                      const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    if (action == Qt::IgnoreAction)
        return true;
    // Row numbers mean something only for a drag out of this model in this process.
    if (!qobject_cast<const RowsMimeData *>(data))
        return false;
    const int count = rowCount();
    // Qt passes row -1 when the drop lands on an item, which is then the parent. On empty space
    // there is no parent, and row becomes count, which the range check below refuses.
    if (row == -1)
        row = parent.isValid() ? parent.row() : count;
    if (row < 0 || row >= count)
        return false;
    // Only a folder row takes a drop; on a picture nothing would happen, so the drop is refused.
    if (!browsing->list().at(row).isFolder())
        return false;

    const QByteArray bytes = data->data(RowsMimeType);
    QDataStream in(bytes);
    QList<int> rows;
    // Each row number takes 4 bytes in the stream, so a remainder of 1 to 3 bytes is left unread.
    while (bytes.size() - in.device()->pos() >= 4) {
        qint32 r = 0;
        in >> r;
        // The list may have become shorter since the drag began; numbers past its end are dropped,
        // and the drop fails if none are left.
        if (r >= 0 && r < count)
            rows.append(r);
    }
    if (rows.isEmpty())
        return false;
    // Nothing is moved here. True tells the view that the drop was taken, not that the files have
    // arrived.
    emit drop(rows, entryPath(browsing->list().at(row)), action);
    return true;
}

Qt::DropActions List_jpgInfo_model::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

// Only announces rows: the list itself is the context's and is not touched here. Row 5 with count
// 2 announces rows 5 and 6, as the end of the range is inclusive.
bool List_jpgInfo_model::insertRows(int row, int count, const QModelIndex &)
{
    if (count < 1)
        return false;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    endInsertRows();
    return true;
}

bool List_jpgInfo_model::notifyRowsRemoved(int row, int count, const QModelIndex &)
{
    if (count < 1)
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    endRemoveRows();
    return true;
}

void List_jpgInfo_model::reset_list(const std::function<void()> &change)
{
    beginResetModel();
    // The waiting numbers belong to the old list and would point at other files in the new one.
    rows_viewportItems_clear();
    // Lets the first cells of the new list ask for thumbnails without the 100 ms wait.
    first_batch_sent = false;
    if (change)
        change();
    endResetModel();
}

Qt::ItemFlags List_jpgInfo_model::flags(const QModelIndex &index) const
{
    // Drops are enabled for every index, even the invalid one; dropMimeData() decides which rows
    // really take one.
    Qt::ItemFlags f = QAbstractTableModel::flags(index) | Qt::ItemIsDropEnabled;
    if (index.isValid())
        f |= Qt::ItemIsDragEnabled;
    return f;
}

void List_jpgInfo_model::timer_viewportThumb_timeout()
{
    // The rows are copied and both containers emptied before the signal, so that a cell repainted
    // by a receiver can queue its row again for the next batch instead of being lost with this
    // one.
    const QList<int> rows = rows_viewportItems;
    rows_viewportItems.clear();
    rows_waiting.clear();
    first_batch_sent = true;
    emit timer_viewportThumb_timeout_sig(rows);
}

void List_jpgInfo_model::rows_viewportItems_clear()
{
    // List and set are cleared together: a row left in the set alone would never be queued again.
    // The timer keeps running, and a timeout with nothing waiting emits an empty list.
    rows_viewportItems.clear();
    rows_waiting.clear();
}
