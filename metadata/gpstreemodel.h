/*
 * Declares a read-only item model that turns the city text into a tree for a view; its contents
 * are fixed once the constructor has run.
 */
#pragma once

#include <QAbstractItemModel>
#include <QStringList>

class GpsTreeItem;

// Countries and their cities from lines of "country;city;latitude;longitude".
class GpsTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit GpsTreeModel(const QString &data, QObject *parent = nullptr);
    ~GpsTreeModel() override;

    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;

private:
    void setupModelData(const QStringList &lines, GpsTreeItem *parent);

    // Owned by the model and deleted in its destructor, which takes the countries and cities with
    // it.
    GpsTreeItem *rootItem;
};
