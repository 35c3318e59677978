#pragma once

#include "store/jpginfo.h"
#include "store/jpginfoobj.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class BrowsingContext;
class Lji_manager;
class QItemSelection;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTreeView;

// Backups of the folders' information files in <data>/backupLji: one file per folder, named by
// backup_file_name(), holding a count and that many JpgInfoObj entries (data stream version 17).
// The dialog lists them, removes chosen ones or those of vanished folders, and restores a
// folder's information from one. backup_folder() is the writer that adds them. The store reads and
// writes the folders' files; the browsing context tells the shown folder, whose list a restore
// replaces, the picture kinds and the thumbnail folder. Both are borrowed.
class BackupLji : public QDialog
{
    Q_OBJECT

public:
    // Older backups of a folder beyond this many are dropped when a new one is added.
    static constexpr int MaxBackupsPerFolder = 20;

    BackupLji(const QString &dataDir, Lji_manager *store, BrowsingContext *browsing, QWidget *parent = nullptr);
    ~BackupLji() override;

    void setupUi();
    void refresh_table();
    QList<JpgInfoObj> read_jpgInfoObj_list(const QString &path) const;
    QList<JpgInfoObj> find_jpgInfoObj_list(const QString &folder) const;
    bool save_jpgInfoObj_list(const QList<JpgInfoObj> &list);
    static QString backup_file_name(const QString &folder);
    void delete_folder_thumbnails(const QString &folder);

    // Keeps the folder's present information file as a new backup, unless it holds no records or
    // equals the newest backup already kept. False only when there was something to keep and it
    // could not be written.
    bool backup_folder(const QString &folder);
    // The file that holds the folder's backups; empty when there is none.
    QString find_backup_file(const QString &folder) const;
    QString backupDir() const { return backup_dir; }

    QStandardItemModel *model = nullptr;
    QSortFilterProxyModel *proxyModel = nullptr;
    QTreeView *treeView = nullptr;
    QPushButton *pushButton_restore = nullptr;
    QPushButton *pushButton_remove = nullptr;
    QPushButton *pushButton_removeUnexisting = nullptr;

signals:
    void reload_viewers_signal();

public slots:
    void setValidRestoreButton(const QItemSelection &selected, const QItemSelection &deselected);
    void restoreClicked();
    void removeClicked();
    void removeUnexistingClicked();

private:
    bool ask(const QString &title, const QString &text);
    QStringList backup_files() const;
    // Where the folder's backups go: its own file, else the first free name for it.
    QString target_file(const QString &folder) const;
    QList<int> selected_source_rows() const;
    QString row_folder(int sourceRow) const;
    QString row_date_text(int sourceRow) const;
    void remove_source_rows(QList<int> rows);

    QString backup_dir;
    Lji_manager *const lji_manager_ptr;
    BrowsingContext *const browsing;
};
