#pragma once

#include "saveas/frommode.h"
#include "store/jpginfo.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QModelIndex>
#include <QPair>
#include <QString>
#include <QStringList>

class BrowsingContext;
class FolderWatcher;
class Lji_manager;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMessageBox;
class QPushButton;
class SaveOptionDlg;
class SortFilterProxyModel;
class TableModelSaveAs;
class TableViewSaveAs;

// The program's own "Save As" window for every single-picture save. It proposes a folder, a name and
// a type, browses the folders, shows the per-format options and returns the target, the format and
// the keep-date choice; it writes no picture.
class SaveAsDialog : public QDialog
{
    Q_OBJECT

public:
    // The context gives the thumbnail folder, read when a thumbnail is shown; it must outlive the
    // dialog.
    SaveAsDialog(SaveOptionDlg *saveOptionDlg, Lji_manager *lji_manager, const BrowsingContext *browsing,
                 QWidget *parent = nullptr);
    ~SaveAsDialog() override;

    static QString settingsApplication() { return QStringLiteral("turva_SaveAsDlg"); }
    // "/" and the volumes mounted below /media, /mnt and /run/media.
    static QStringList drive_list();
    // The path made unique by "_1", "_2", ... before the first '.' of its name.
    static QString unique_proposal(const QString &path);

    void prepare(const QString &dirfn);
    QString get_format() const;
    QString get_dirfn_to_save() const;
    // Told by the caller after the picture was written and checked.
    void report_saved();

    void list_dir(const QString &dir);
    void open_dir(const QString &dir, bool fromHistory);
    QImage get_current_thumb(const QString &path);
    void refill_places();

    QIcon folderIcon;
    QIcon driveIcon;
    QIcon icon_gallery, icon_home, icon_desktop, icon_documents;
    QStringList drive_roots;
    QMenu *tableMenu = nullptr;
    QAction *deleteAction = nullptr;
    QPushButton *pushButton_prev = nullptr;
    QPushButton *pushButton_next = nullptr;
    QPushButton *pushButton_up = nullptr;
    QPushButton *pushButton_new = nullptr;
    QGroupBox *groupBox_top = nullptr;
    QGroupBox *groupBox_middle = nullptr;
    QGroupBox *groupBox_bottom = nullptr;
    QComboBox *comboBox_current_dir = nullptr;
    QLineEdit *lineEdit_fileName = nullptr;
    QComboBox *comboBox_type = nullptr;
    SortFilterProxyModel *proxyModel = nullptr;
    TableModelSaveAs *tableModel = nullptr;
    TableViewSaveAs *tableView = nullptr;
    QListWidget *listWidget = nullptr;
    QLabel *label_thumb = nullptr;
    QCheckBox *checkBox_keep_original_date = nullptr;
    QGroupBox *groupBox_options = nullptr;
    QHBoxLayout *optionsRow = nullptr;
    QPushButton *pushButton_options = nullptr;
    QPushButton *pushButton_save = nullptr;
    QPushButton *pushButton_cancel = nullptr;

    SaveOptionDlg *saveOptionDlg_ptr = nullptr;
    Lji_manager *lji_manager_ptr = nullptr;
    const BrowsingContext *browsing = nullptr;
    // The window's watcher of the shown folder, told that the folder commands here are ours; may
    // be null. entries_changed() tells the window instead.
    FolderWatcher *folderWatcher = nullptr;

    QString last_saved_dirfn;
    QString dirfn_proposed;
    QString current_dn;
    QStringList entry_fns;
    QStringList dn_history;
    int dn_history_index = -1;
    // Set by the caller before each prepare().
    using FromMode = saveorigin::FromMode;
    FromMode fromMode = FromMode::Viewer;
    // The places list: a copy of the caller's favourite folders as (path, name), in its order.
    QList<QPair<QString, QString>> favorites;

signals:
    void savedSuccessfully();
    // A folder was made in `dir`, or one of its entries moved to the trash, from here.
    void entries_changed(const QString &dir);

public slots:
    void pushButton_prev_clicked();
    void pushButton_next_clicked();
    void pushButton_up_clicked();
    void set_comboBox_current_dir();
    void comboBox_current_dir_currentIndexChanged(int index);
    void tableDblClicked(const QModelIndex &index);
    void openSaveOptionDlg();
    void show_checkBox_keep_last_embed_tiption(bool show);
    void show_optionWidgets();
    void refresh();
    void listWidget_itemSelectionChanged();
    void tableView_currentRowChanged(const QModelIndex &current, const QModelIndex &previous);
    void saveClicked();
    void pushButton_new_clicked();
    void contextMenuRequested();
    void delete_selected();
    void showThumb();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QString base_of_field() const;
    QIcon place_icon(const QString &path, const QIcon &fallback) const;
    void update_history_buttons();
    QString current_row_name() const;
    // The thumbnail file of a picture, and the picture's thumbnail if one is stored.
    QString thumb_path(const QString &path) const;
    QImage stored_thumb(const QString &path) const;
    JpgInfo thumb_record(const QString &path) const;
    // The picture fitted to 120 x 84 and turned as its record says; any thread.
    static QImage decode_thumb(const QString &path, const JpgInfo &record);
    // Decodes the overwrite question's icon on a worker and shows it in `box` if still open.
    void decode_icon_later(QMessageBox *box, const QString &path);
    // Whether a typed name can name a file or folder inside the current folder; else says why.
    bool name_acceptable(const QString &name, const QString &title);
};
