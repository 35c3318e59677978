/*
 * Stores the browsing state and sends each signal only after the new value is in place, so a slot
 * that reads the context back sees the new value.
 */
#include "store/browsingcontext.h"

#include "platform/folderwatcher.h"

#include <utility>

BrowsingContext::BrowsingContext(QObject *parent) : QObject(parent), m_watcher(new FolderWatcher(this)) {}

void BrowsingContext::setFolder(const QString &folder)
{
    if (folder == m_folder)
        return;
    m_folder = folder;
    emit folderChanged(m_folder);
    // Cleared after folderChanged() is sent, so direct slots of that signal still find the old
    // folder's names in selection().
    setSelection({});
}

void BrowsingContext::setThumbFolder(const QString &folder)
{
    if (folder == m_thumbFolder)
        return;
    m_thumbFolder = folder;
    emit thumbFolderChanged(m_thumbFolder);
}

void BrowsingContext::setNameFilters(const QStringList &filters)
{
    if (filters == m_nameFilters)
        return;
    m_nameFilters = filters;
    emit nameFiltersChanged(m_nameFilters);
}

void BrowsingContext::setThumbBox(const QSize &box)
{
    if (box == m_thumbBox)
        return;
    m_thumbBox = box;
    emit thumbBoxChanged(m_thumbBox);
}

// A list read again is news even when it holds the same records.
void BrowsingContext::setList(QList<JpgInfo> list)
{
    m_list.swap(list);
    emit listChanged();
}

void BrowsingContext::setCategories(QHash<int, QString> names, QList<int> order)
{
    // Both are compared because moving a category changes only the order. Both are swapped in
    // before the one signal, so a slot does not meet new names with the old order.
    if (names == m_categories && order == m_categoryOrder)
        return;
    m_categories.swap(names);
    m_categoryOrder.swap(order);
    emit categoriesChanged();
}

void BrowsingContext::setFilterNames(QStringList names)
{
    if (names == m_filterNames)
        return;
    m_filterNames.swap(names);
    emit filterNamesChanged();
}

void BrowsingContext::setSelection(QStringList names)
{
    if (names == m_selection)
        return;
    m_selection.swap(names);
    emit selectionChanged();
}
