#pragma once

#include "store/jpginfo.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

class FolderWatcher;

// What the window browses: the shown folder and its list of records, where thumbnails are kept, the
// picture kinds a folder lists, the box thumbnails fit into, the names of the categories records
// carry, the names the list is filtered to, the names selected in it and the watcher of the shown
// folder. It is the one owner of each; the
// views, the thumbnail writer and the dialogs read it here and hear of changes by its signals.
// A setter that changes nothing says nothing.
class BrowsingContext : public QObject
{
    Q_OBJECT

public:
    explicit BrowsingContext(QObject *parent = nullptr);

    const QString &folder() const { return m_folder; }
    void setFolder(const QString &folder);

    const QString &thumbFolder() const { return m_thumbFolder; }
    void setThumbFolder(const QString &folder);

    const QStringList &nameFilters() const { return m_nameFilters; }
    void setNameFilters(const QStringList &filters);

    const QSize &thumbBox() const { return m_thumbBox; }
    void setThumbBox(const QSize &box);

    // The shown folder's records. A new list (a folder read or read again) comes through
    // setList; records() is for changes to records in place, which the folder's model announces.
    const QList<JpgInfo> &list() const { return m_list; }
    QList<JpgInfo> *records() { return &m_list; }
    void setList(QList<JpgInfo> list);

    // The category names by id, and the order the menus and dialogs list them in.
    const QHash<int, QString> &categories() const { return m_categories; }
    const QList<int> &categoryOrder() const { return m_categoryOrder; }
    void setCategories(QHash<int, QString> names, QList<int> order);

    // The names the list shows alone (a search's finds, the tagged pictures); empty for all.
    const QStringList &filterNames() const { return m_filterNames; }
    void setFilterNames(QStringList names);

    // The names selected in the views, in their order (folders first). The window hands them on
    // from its views; a folder read anew starts with none.
    const QStringList &selection() const { return m_selection; }
    void setSelection(QStringList names);

    // Watches the shown folder and its parent for changes made by others; made with the context.
    FolderWatcher *watcher() const { return m_watcher; }

signals:
    // Sent before the new folder's list arrives; listChanged follows once it has.
    void folderChanged(const QString &folder);
    void listChanged();
    void thumbFolderChanged(const QString &folder);
    void nameFiltersChanged(const QStringList &filters);
    void thumbBoxChanged(const QSize &box);
    void categoriesChanged();
    void filterNamesChanged();
    void selectionChanged();

private:
    QString m_folder;
    QString m_thumbFolder;
    QStringList m_nameFilters;
    QSize m_thumbBox{100, 70};
    QList<JpgInfo> m_list;
    QHash<int, QString> m_categories;
    QList<int> m_categoryOrder;
    QStringList m_filterNames;
    QStringList m_selection;
    FolderWatcher *m_watcher;
};
