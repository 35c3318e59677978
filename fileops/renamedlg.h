#pragma once

#include "fileops/batchrename.h"
#include "fileops/renamerules.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QSize>
#include <QStringList>

class BrowsingContext;
class FileTreeWidget;
class FolderWatcher;
class Lji_manager;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QGroupBox;
class QItemSelection;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

// Renames many files in one pass, by a template with a running number or by find/replace on
// the base names, with a preview of the new names. Nothing is ever renamed onto an existing entry.
class RenameDlg : public QDialog
{
    Q_OBJECT

public:
    using PairList = QList<std::pair<QString, QString>>;

    // The context gives the thumbnail box and folder and the picture kinds; it must outlive the dialog.
    RenameDlg(QWidget *parent, Lji_manager *lji_manager, const BrowsingContext *browsing);

    void readSettings_template();
    void readSettings_find_replace();
    renamerules::TemplateOptions templateOptions() const;
    renamerules::FindReplaceOptions findReplaceOptions() const;

    Lji_manager *lji_manager = nullptr;
    // The window's watcher of the shown folder, told that the renames are ours; may be null.
    FolderWatcher *folderWatcher = nullptr;
    const QSize *thumb_size = nullptr;
    QStringList list_template;

    FileTreeWidget *fileTreeWidget = nullptr;
    QLabel *label_thumb = nullptr;
    QPushButton *pushButton_add = nullptr;
    QPushButton *pushButton_remove = nullptr;
    QPushButton *pushButton_up = nullptr;
    QPushButton *pushButton_down = nullptr;
    QRadioButton *radio_template = nullptr;
    QRadioButton *radio_findReplace = nullptr;
    QGroupBox *groupBox_template = nullptr;
    QGroupBox *groupBox_findReplace = nullptr;
    // Holds the two pages in one place, as large as the larger, so that the rest stays put.
    QStackedWidget *stack_pages = nullptr;
    QComboBox *comboBox_template = nullptr;
    QSpinBox *spinbox_start = nullptr;
    QSpinBox *spinbox_step = nullptr;
    QComboBox *comboBox_case_name = nullptr;
    QComboBox *comboBox_case_ext = nullptr;
    QRadioButton *radio_keyword = nullptr;
    QRadioButton *radio_regExp = nullptr;
    QCheckBox *checkBox_caseSensitive = nullptr;
    QLineEdit *lineEdit_find0 = nullptr;
    QLineEdit *lineEdit_find1 = nullptr;
    QLineEdit *lineEdit_find2 = nullptr;
    QLineEdit *lineEdit_replace0 = nullptr;
    QLineEdit *lineEdit_replace1 = nullptr;
    QLineEdit *lineEdit_replace2 = nullptr;
    QPushButton *pushButton_reset = nullptr;
    QPushButton *pushButton_preview = nullptr;
    QPushButton *pushButton_rename = nullptr;

    // What the last rename pass did.
    renamerules::NamePairs renamed;
    QList<batchrename::Failure> failed;
    // The files whose new name is not the one the last preview showed: (old path, new name,
    // previewed name). A name that appeared on disk after the preview gives such a change.
    QList<QStringList> changed_since_preview;

public slots:
    void treeSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void add();
    void remove();
    void up();
    void down();
    void select_template_find_replace();
    void select_keyword_regExp();
    void resetSettings();
    void preview_rename();
    void rename();

    PairList get_list_pair_dir_fn_old__template_modified(const QStringList &dir_fns_old);
    PairList get_list_pair_dir_fn_old__fn_new(const PairList &list_pair_dir_fn_old__template_modified);
    PairList get_list_pair_dir_fn_old__fn_new_on_find_replace(const QStringList &dir_fns_old);
    PairList get_list_pair_dir_fn_old__dir_fn_new(const PairList &list_pair_dir_fn_template_sequenced);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    PairList current_pairs();
    void update_list_buttons();
    void report_failures();
    void report_changed_names();
    // The names the last preview showed, by old path.
    QHash<QString, QString> previewed;
};
