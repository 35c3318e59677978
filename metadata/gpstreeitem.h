/*
 * Holds the column values of one tree node and owns the nodes below it, so deleting the root frees
 * the whole tree. A child is linked in two steps: its constructor takes the parent, and
 * appendChild() enters it in the parent's list.
 */
#pragma once

#include <QList>
#include <QVariant>

// One node of the world-city tree: the root (column headers), a country or a city.
class GpsTreeItem
{
public:
    explicit GpsTreeItem(const QList<QVariant> &data, GpsTreeItem *parent = nullptr)
        : m_itemData(data), m_parentItem(parent)
    {
    }
    ~GpsTreeItem() { qDeleteAll(m_childItems); }
    // A copy would hold the same child pointers, and both destructors would delete them.
    GpsTreeItem(const GpsTreeItem &) = delete;
    GpsTreeItem &operator=(const GpsTreeItem &) = delete;

    void appendChild(GpsTreeItem *child) { m_childItems.append(child); }
    GpsTreeItem *child(int row) const
    {
        return row >= 0 && row < m_childItems.size() ? m_childItems.at(row) : nullptr;
    }
    int childCount() const { return m_childItems.size(); }
    int columnCount() const { return m_itemData.size(); }
    QVariant data(int column) const { return m_itemData.value(column); }
    GpsTreeItem *parentItem() const { return m_parentItem; }
    // No position is stored: the parent's list is searched from the front. The root answers 0.
    int row() const
    {
        return m_parentItem ? m_parentItem->m_childItems.indexOf(const_cast<GpsTreeItem *>(this)) : 0;
    }

private:
    QList<QVariant> m_itemData;
    QList<GpsTreeItem *> m_childItems;
    GpsTreeItem *m_parentItem;
};
