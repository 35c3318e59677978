/*
 * Parses the city text once, in the constructor, and then serves it to a view as a two-level tree.
 * Every valid index carries a pointer to its GpsTreeItem, from which data(), parent() and the
 * counts are answered. The root item is never given an index: an invalid index stands for it, and
 * its values serve as the column headers.
 */
#include "platform/logging.h"
#include "metadata/gpstreemodel.h"

#include "metadata/gpstreeitem.h"

#include <QDebug>

GpsTreeModel::GpsTreeModel(const QString &data, QObject *parent) : QAbstractItemModel(parent)
{
    qCDebug(lcMetadata) << "GpsTreeModel::GpsTreeModel" << data.size();
    rootItem = new GpsTreeItem({tr("Name"), tr("Latitude"), tr("Longitude")});
    setupModelData(data.split(QLatin1Char('\n')), rootItem);
}

GpsTreeModel::~GpsTreeModel()
{
    delete rootItem;
}

void GpsTreeModel::setupModelData(const QStringList &lines, GpsTreeItem *parent)
{
    QString last_country;
    GpsTreeItem *current = parent;
    for (const QString &raw : lines) {
        // Trimming also takes off the carriage return of a CRLF line end.
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char(';'));
        // Only neighbouring lines are grouped: a country that comes up again after another one
        // gets a second node.
        if (fields.at(0) != last_country) {
            last_country = fields.at(0);
            // The two empty texts give the country three columns. columnCount() reports them for
            // its children, so without them index() would refuse a city's latitude and longitude.
            auto *country = new GpsTreeItem({last_country, QString(), QString()}, parent);
            parent->appendChild(country);
            current = country;
        }
        QList<QVariant> values;
        // Field 0 is the country, so "Finland;Helsinki;60.2;24.9" gives a city with the values
        // Helsinki, 60.2 and 24.9.
        for (int i = 1; i < fields.size(); ++i)
            values << fields.at(i);
        current->appendChild(new GpsTreeItem(values, current));
    }
}

QVariant GpsTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    return static_cast<GpsTreeItem *>(index.internalPointer())->data(index.column());
}

Qt::ItemFlags GpsTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return QAbstractItemModel::flags(index);
}

QVariant GpsTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return rootItem->data(section);
    return QVariant();
}

QModelIndex GpsTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // hasIndex() checks row and column against rowCount() and columnCount() of the same parent.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    GpsTreeItem *parentItem =
        parent.isValid() ? static_cast<GpsTreeItem *>(parent.internalPointer()) : rootItem;
    GpsTreeItem *childItem = parentItem->child(row);
    return childItem ? createIndex(row, column, childItem) : QModelIndex();
}

QModelIndex GpsTreeModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    GpsTreeItem *parentItem = static_cast<GpsTreeItem *>(index.internalPointer())->parentItem();
    // A country's parent is the root, which views know as the invalid index.
    if (!parentItem || parentItem == rootItem)
        return QModelIndex();
    // Parent indexes are given in column 0, the only column for which rowCount() reports children.
    return createIndex(parentItem->row(), 0, parentItem);
}

int GpsTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    const GpsTreeItem *parentItem =
        parent.isValid() ? static_cast<GpsTreeItem *>(parent.internalPointer()) : rootItem;
    return parentItem->childCount();
}

int GpsTreeModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return static_cast<GpsTreeItem *>(parent.internalPointer())->columnCount();
    return rootItem->columnCount();
}
