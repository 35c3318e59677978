#pragma once

#include <QTreeWidgetItem>

// A row of FileTreeWidget. Its ordering keeps folder rows ahead of file rows in both sort
// directions and compares sizes as numbers.
class FileTreeWidgetItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    // Column 2 of a folder row.
    static const QString FolderType; // "Folder"

    bool isFolderRow() const { return text(2) == FolderType; }

    bool operator<(const QTreeWidgetItem &other) const override;
};
