#pragma once

#include "convert/convertengine.h"
#include "store/jpginfo.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class FileTreeWidget;
class Lji_manager;
class PreferenceDlg;
class PreviewDlg;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;

// Batch conversion: the pictures and folders to convert, the output type and its options, the
// overwrite policy and the output folder, and the run that converts them all.
//
// The store, the preferences and the three values are borrowed from the main window, which
// outlives the dialog.
class ConvertDlg : public QDialog
{
    Q_OBJECT

public:
    ConvertDlg(Lji_manager *lji_manager, PreferenceDlg *preferenceDlg, const QString *thumbFolder,
               const QSize *thumbSize, const QStringList *nameFilters, QWidget *parent = nullptr);

    void setItems(const QStringList &names);

    // How a clash in the output folder was settled for one picture.
    enum Outcome { NewName, Numbered, Overwrite, Skip };
    // Answers of the overwrite question, in the order of its buttons.
    enum Answer { Yes, No, Rename, YesToAll, NoToAll, RenameAll };

    // One picture: true when it was converted and written; out then describes the new file.
    bool convert(const QString &dirfn_src, const QString &dir_dst, const JpgInfo &jpginfo_src, JpgInfo &out);
    void convert_dir(const QStringList &paths);
    void applyTransform(const QString &name, QImage &image, JpgInfo &info, const QString &dirfn_src);
    // The checked transforms in the order the user gave them; empty until the transform window exists.
    QStringList checkedTransforms() const;
    bool remove_thumbnail(const QString &path);

    // The output type of the current entry of fileTypeCombo; empty when none matches.
    QString outputType() const;
    convertengine::WriteOptions writeOptions() const;
    // The current folder of the main window.
    QString currentDir() const;
    bool isRunning() const { return running; }

    // The overwrite question; a box closed without an answer counts as "No".
    Answer askOverwrite(const QString &dst);

    // Why the output folder cannot take a run; empty when it can.
    QString output_dir_error() const;

    // A written output's record into its folder's list: an entry of exactly that name among the
    // files is replaced, else the record goes in at its place in name order (folders stay first).
    static void put_record(QList<JpgInfo> &list, const JpgInfo &record);

    FileTreeWidget *fileTreeWidget = nullptr;
    QLabel *label_thumb = nullptr;
    QPushButton *pushButton_add = nullptr;
    QPushButton *pushButton_remove = nullptr;
    QGroupBox *groupBox_files = nullptr;
    QGroupBox *groupBox_output = nullptr;
    QGroupBox *groupBox_buttons = nullptr;
    QDialog *transformDialog = nullptr;
    PreviewDlg *previewDlg = nullptr;
    QPushButton *pushButton_prevFile = nullptr;
    QPushButton *pushButton_nextFile = nullptr;

    QComboBox *fileTypeCombo = nullptr;
    QComboBox *comboBox_imageFormat = nullptr;
    QPushButton *pushButton_transforms = nullptr;
    QProgressBar *progressBar_convert = nullptr;
    QLabel *label_status = nullptr;
    QCheckBox *checkBox_outDir = nullptr;
    QLineEdit *lineEdit_outDir = nullptr;
    QPushButton *pushButton_outDir = nullptr;
    QComboBox *comboBox_overwrite = nullptr;
    QCheckBox *checkBox_keep_original_date = nullptr;
    QCheckBox *checkBox_embed_tiption = nullptr;
    QCheckBox *checkBox_delete_original = nullptr;
    QGroupBox *groupBox_jpegOptions = nullptr;
    QSlider *slider_quality = nullptr;
    QSpinBox *spinBox_quality = nullptr;
    QCheckBox *checkBox_progressiveScan = nullptr;
    QCheckBox *checkBox_optimized = nullptr;
    QGroupBox *groupBox_pngOptions = nullptr;
    QComboBox *comboBox_compression = nullptr;
    QGroupBox *groupBox_tiffOptions = nullptr;
    QCheckBox *checkBox_compression = nullptr;
    QGroupBox *groupBox_webpOptions = nullptr;
    QSlider *slider_webpQuality = nullptr;
    QSpinBox *spinBox_webpQuality = nullptr;

    QPushButton *pushButton_resetSaveOptions = nullptr;
    QPushButton *pushButton_preview = nullptr;
    QPushButton *pushButton_conversion = nullptr;
    QDialogButtonBox *buttonBox_cancel = nullptr;

    // State of the last run.
    int overwrite_mode = 0;                           // 0 ask, 1 overwrite, 2 rename, 3 skip the rest
    QList<QPair<QString, QString>> list_lastModified; // output path, source time "yyyyMMddhhmm"
    int progress = 0;
    QStringList failed_files;    // could not be read or written
    QStringList skipped_files;   // left alone on the user's answer
    QStringList undeleted_files; // converted, but "Delete Original" could not remove the source
    QStringList uncreated_dirs;  // output folders that could not be made

    // Replaces the overwrite question, for callers that answer it themselves.
    std::function<Answer(const QString &dst)> overwriteAnswerer;

public slots:
    void add();
    void remove();
    void set_out_dir();
    void browse_out_dir();
    void fileTypeCombo_indexChanged();
    void treeSelectionChanged();
    void convert();
    void set_lastModified_WIN32();
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build_output_group();
    void build_button_row();
    void build_previewDlg();
    void setInputsEnabled(bool on);
    void show_run_summary();
    bool trashPreferred() const;

    Lji_manager *lji_manager = nullptr;
    PreferenceDlg *preferenceDlg = nullptr;
    const QString *thumbFolder = nullptr;
    const QSize *thumbSize = nullptr;
    const QStringList *nameFilters = nullptr;
    QStringList formats;
    bool running = false;
    QList<QWidget *> inputs; // disabled during a run
};
