#pragma once

#include <QIcon>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QSize>
#include <QStringList>
#include <QTreeWidget>

class FileTreeWidgetItem;
class QFileInfo;
class Lji_manager;

// The list of input pictures of the tools that work on a set of pictures. Names are resolved
// against the store's current folder; folder rows hold everything below them that matches the
// name filters. The three references are borrowed and read when used, so the host's later
// changes are seen.
class FileTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    enum Column { NameColumn, NewNameColumn, TypeColumn, PathColumn, SizeColumn, DateColumn };

    // `thumbFolder` may be null for a host that never asks for thumbnails.
    FileTreeWidget(QWidget *parent, Lji_manager *lji_manager, const QString *thumbFolder,
                   const QStringList *nameFilters);

    void setItems(const QStringList &names);
    void add_items(const QStringList &paths);
    void setItems_renamed(const QList<QPair<QString, QString>> &renamed);
    QStringList choose_new_files();
    void remove_selected();
    QStringList get_list_dirfn();
    QList<QStringList> get_list_dir_fns();
    QPixmap get_currentItem_thumb(const QSize &box);
    bool goto_next_file();
    int currentFileIndex() const;
    static bool swap_file_items(QTreeWidgetItem *a, QTreeWidgetItem *b);
    // The Up and Down buttons: the current file changes place with the one above (-1) or below
    // (+1) and stays current; the list keeps the order so made.
    void move_current_file(int direction);

    // True when `path` is `folder` itself or lies below it ("/pics2/a" is not below "/pics").
    static bool isInside(const QString &path, const QString &folder);

private:
    QString baseFolder() const;
    FileTreeWidgetItem *makeRow(const QFileInfo &info) const;
    void listFolder(FileTreeWidgetItem *row, const QString &folder) const;
    void addPath(const QString &path, const QString *newName);
    void collectPaths(QTreeWidgetItem *row, const QString &path, QStringList &out);
    void beginFill();
    void endFill();

    Lji_manager *lji_manager = nullptr;
    const QString *thumbFolder = nullptr;
    const QStringList *nameFilters = nullptr;
    QIcon folderIcon;
};
