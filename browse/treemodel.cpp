#include "browse/treemodel.h"

#include "platform/files.h"
#include "platform/logging.h"
#include "store/list_jpginfo_model.h"

#include <QDataStream>

const QString TreeModel::DirsMimeType = QStringLiteral("application/copy_cut_dirdn.list");
const QString TreeModel::RowsMimeType = QStringLiteral("application/copy_cut_row.list");

// The synchronous directory model is what the tree's drops and lazy counting are built on.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
TreeModel::TreeModel(QObject *parent) : QDirModel(parent)
{
    setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    // Files are admitted only through the name filters; this pattern matches no name.
    setNameFilters({QStringLiteral("*/*")});
    setSorting(QDir::DirsFirst | QDir::IgnoreCase);
    sort(0, Qt::AscendingOrder);
    setLazyChildCount(true);
}
QT_WARNING_POP

QStringList TreeModel::mimeTypes() const
{
    return {DirsMimeType, RowsMimeType, QStringLiteral("text/uri-list")};
}

QByteArray TreeModel::encodeDirs(const QStringList &dirs)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_6);
    for (const QString &dir : dirs)
        out << dir;
    return bytes;
}

QStringList TreeModel::decodeDirs(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_6);
    QStringList dirs;
    while (!in.atEnd()) {
        QString dir;
        in >> dir;
        if (in.status() != QDataStream::Ok)
            break;
        dirs.append(dir);
    }
    return dirs;
}

QMimeData *TreeModel::mimeData(const QModelIndexList &indexes) const
{
    QStringList dirs;
    for (const QModelIndex &index : indexes)
        if (index.isValid())
            dirs.append(filePath(index));
    auto *data = new DirsMimeData;
    data->setData(DirsMimeType, encodeDirs(dirs));
    return data;
}

bool TreeModel::acceptsDrop(const QMimeData *data, int column) const
{
    return data && (data->hasFormat(DirsMimeType) || data->hasFormat(RowsMimeType)) && column <= 0;
}

namespace {
// Rows outside the list the drag came from are dropped; they name no record.
QList<int> decodeRows(const QByteArray &bytes, int rowCount)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_6);
    QList<int> rows;
    while (bytes.size() - in.device()->pos() >= 4) {
        qint32 row = 0;
        in >> row;
        if (row >= 0 && row < rowCount)
            rows.append(row);
    }
    return rows;
}
} // namespace

bool TreeModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int, int column,
                             const QModelIndex &parent)
{
    if (!acceptsDrop(data, column))
        return false;
    if (action == Qt::IgnoreAction)
        return true;
    // The empty area of the tree names no folder.
    if (!parent.isValid())
        return false;
    const QString target = filePath(parent);

    if (data->hasFormat(DirsMimeType)) {
        const QStringList dirs = decodeDirs(data->data(DirsMimeType));
        if (dirs.isEmpty())
            return true;
        const QString &source = dirs.first();
        // A folder cannot go into itself or into one of its own sub-folders.
        if (source.isEmpty() || platform::isInsideFolder(target, source)) {
            qCDebug(lcBrowse) << "TreeModel::dropMimeData refused" << source << "into" << target;
            return false;
        }
        emit drop(source, target, action);
        return true;
    }

    // Row numbers mean something only for a drag that began in this process's list model.
    const auto *rowsData = qobject_cast<const RowsMimeData *>(data);
    if (!rowsData)
        return false;
    const QList<int> rows = decodeRows(data->data(RowsMimeType), rowsData->source_row_count);
    if (rows.isEmpty())
        return false;
    emit drop(rows, target, action);
    return true;
}

Qt::DropActions TreeModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::ItemFlags TreeModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QDirModel::flags(index);
    // No drop target on the empty area; a dragged folder needs a real index.
    if (index.isValid())
        f |= Qt::ItemIsDropEnabled | Qt::ItemIsDragEnabled;
    return f;
}
