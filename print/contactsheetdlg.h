#pragma once

#include "print/contactsheet.h"
#include "store/jpginfo.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QImage>
#include <QItemSelection>
#include <QSize>
#include <QStringList>

#include <memory>

namespace convertengine {
struct WriteOptions;
}
class BrowsingContext;
class FileTreeWidget;
class FolderWatcher;
class Lji_manager;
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
class QTemporaryDir;
class SimpleViewDlg;
class TblrWidget;

// Contact sheets and picture strips of the listed pictures: pages of framed cells with a header
// and a footer when both page sides are fixed, a strip of fixed width or height when one is.
// Sheets are written into the store's current folder as pictures or one-page PDFs; a preview
// shows the first one as it will be written. Options are kept when the window is closed (by its
// frame or after Create), never by Cancel.
class ContactSheetDlg : public QDialog
{
    Q_OBJECT

public:
    // The context gives the thumbnail folder and box and the picture kinds; it must outlive the dialog.
    ContactSheetDlg(Lji_manager *lji_manager, const BrowsingContext *browsing, QWidget *parent = nullptr);
    ~ContactSheetDlg() override;

    static QString settingsApplication() { return QStringLiteral("turva_contactSheet"); }

    // The window's watcher of the shown folder, told that the sheets written are ours; may be null.
    FolderWatcher *folderWatcher = nullptr;

    void setItems(const QStringList &names);

    // The build: every sheet written (create) or the first one previewed.
    void button_create_clicked(bool create);
    void create_contactSheet(const QStringList &group, int mode);
    void create_hstrip(const QStringList &group, int mode);
    void create_vstrip(const QStringList &group, int mode);
    // The picture of a file as it goes into a cell or strip: turned and mirrored by its record,
    // captions burnt in when asked. `target` is the size it will be scaled to (invalid: the whole
    // picture); without captions it may be decoded smaller than the whole. *fullSize gets the
    // size of the whole turned picture.
    QImage cellImage(const QString &path, const QSize &target = QSize(), QSize *fullSize = nullptr);
    // The whole turned picture's size, from the file's header where it tells it.
    QSize cellImageSize(const QString &path);

    void saveSheet(const QString &name, const QImage &sheet);
    // The writer options of the output widgets for a format key.
    convertengine::WriteOptions writeOptions(const QString &suffix) const;
    // The sheet in the chosen pixel format, encoded by `ext` with those options.
    bool encodeSheet(const QImage &sheet, const QString &ext, QByteArray *bytes, QString *error) const;
    static QString unique_file_name(const QString &path);
    QImage previewInfo(const QString &name, const QImage &sheet);
    void showPreview();

    void readSettings();
    void writeSettings();
    void update_label_font(QLabel *label, const QFont &font);
    // The format key of the current output type ("jpg", "tiff", "pdf", ...).
    QString currentFormatKey() const;
    QString currentFolder() const;
    // The resolution the sheets are made for, dots per inch: the width row's, which both rows share.
    int sheetDpi() const;
    contactsheet::Margins margins() const;

    Lji_manager *lji_manager_ptr = nullptr;
    const QSize *thumb_box_ptr = nullptr;
    QStringList formats; // the image writer's, sorted

    QColor bgColor;
    QColor color_fileText;
    QColor color_header;
    QColor color_footer;
    QFont font_fileText;
    QFont font_header;
    QFont font_footer;

    FileTreeWidget *fileTreeWidget = nullptr;
    QGroupBox *groupBox_files = nullptr;
    QLabel *label_thumbnail = nullptr;
    QPushButton *pushButton_add = nullptr;
    QPushButton *pushButton_remove = nullptr;
    QPushButton *pushButton_up = nullptr;
    QPushButton *pushButton_down = nullptr;

    QGroupBox *groupBox_page = nullptr;
    QCheckBox *checkBox_canvas_w = nullptr;
    QSpinBox *spinBox_canvas_w = nullptr;
    QLineEdit *lineEdit_canvas_w = nullptr;
    QComboBox *comboBox_canvas_w_mmcm = nullptr;
    QComboBox *comboBox_canvas_w_dpi = nullptr;
    QLabel *label_w_dpi = nullptr;
    QLabel *label_nrows = nullptr;
    QSpinBox *spinBox_canvas_w_nrows = nullptr;
    QCheckBox *checkBox_canvas_h = nullptr;
    QSpinBox *spinBox_canvas_h = nullptr;
    QLineEdit *lineEdit_canvas_h = nullptr;
    QComboBox *comboBox_canvas_h_mmcm = nullptr;
    QComboBox *comboBox_canvas_h_dpi = nullptr;
    QLabel *label_h_dpi = nullptr;
    QLabel *label_ncolumns = nullptr;
    QSpinBox *spinBox_canvas_h_ncolumns = nullptr;
    QLabel *label_spacing = nullptr;
    QSpinBox *spinBox_spacing = nullptr;
    QLabel *label_bgColor = nullptr;
    QPushButton *pushButton_bgColor = nullptr;
    QCheckBox *checkBox_separate = nullptr;
    QCheckBox *checkBox_embed_caption = nullptr;
    TblrWidget *tblrWidget_margins = nullptr;

    QLabel *label_fileText = nullptr;
    QLineEdit *lineEdit_fileText = nullptr;
    QLabel *label_font_fileText = nullptr;
    QPushButton *pushButton_font_fileText = nullptr;
    QPushButton *pushButton_color_fileText = nullptr;
    QLabel *label_header = nullptr;
    QLineEdit *lineEdit_header = nullptr;
    QLabel *label_font_header = nullptr;
    QPushButton *pushButton_font_header = nullptr;
    QPushButton *pushButton_color_header = nullptr;
    QComboBox *comboBox_alignment_header = nullptr;
    QLabel *label_footer = nullptr;
    QLineEdit *lineEdit_footer = nullptr;
    QLabel *label_font_footer = nullptr;
    QPushButton *pushButton_font_footer = nullptr;
    QPushButton *pushButton_color_footer = nullptr;
    QComboBox *comboBox_alignment_footer = nullptr;
    QLabel *label_placeholders = nullptr;

    QGroupBox *groupBox_output = nullptr;
    QComboBox *fileTypeCombo = nullptr;
    QComboBox *comboBox_imageFormat = nullptr;
    QProgressBar *progressBar = nullptr;
    QGroupBox *groupBox_jpeg = nullptr;
    QSlider *slider_quality = nullptr;
    QSpinBox *spinBox_quality = nullptr;
    QCheckBox *checkBox_progressiveScan = nullptr;
    QCheckBox *checkBox_optimized = nullptr;
    QGroupBox *groupBox_png = nullptr;
    QComboBox *comboBox_compression = nullptr;
    QGroupBox *groupBox_tiff = nullptr;
    QCheckBox *checkBox_compression = nullptr;
    QGroupBox *groupBox_webp = nullptr;
    QSlider *slider_quality_webp = nullptr;
    QSpinBox *spinBox_quality_webp = nullptr;

    QGroupBox *groupBox_buttons = nullptr;
    QPushButton *pushButton_reset = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    QPushButton *button_preview = nullptr;
    QPushButton *button_create = nullptr;

    SimpleViewDlg *previewDlg = nullptr;
    int progress_count = 0;
    int page_number = 1;
    QString first_written;
    bool last_written_pdf = false;
    // Sheets that could not be written in this run, each with the writer's reason.
    QStringList failed_sheets;
    // Whether a run is going on; no second one starts inside it.
    bool running = false;
    // The screen captions are measured against; the dialog's screen when not valid.
    QSize caption_screen_size;
    // The preview's encoded file, in a private folder; replaced by the next preview.
    QString preview_file;
    // The message of the last run that failed, for the caller's record.
    QString last_message;

signals:
    void creation_finished(QString path);

public slots:
    void resetSettings();
    void setEnableDisableWidgets();
    void treeSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void add();
    void remove();
    void up();
    void down();
    void spinBox_canvas_wh_edited();
    void lineEdit_canvas_wh_edited();
    void comboBox_canvas_w_mmcm_currentIndexChanged();
    void comboBox_canvas_h_mmcm_currentIndexChanged();
    void comboBox_canvas_w_dpi_currentIndexChanged();
    void comboBox_canvas_h_dpi_currentIndexChanged();
    void pushButton_bgColor_clicked();
    void pushButton_color_fileText_clicked();
    void pushButton_color_header_clicked();
    void pushButton_color_footer_clicked();
    void pushButton_font_fileText_clicked();
    void pushButton_font_header_clicked();
    void pushButton_font_footer_clicked();
    void button_preview_clicked();
    void button_create_clicked();
    void button_create_of_preview_clicked();
    void fileTypeCombo_indexChanged();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build_fileGroup();
    void build_pageGroup();
    void build_outputGroup(QWidget *parent);
    void build_buttonRow();
    void update_listButtons();
    void paint_colorButton(QPushButton *button, const QColor &color);
    void pick_color(QColor &color, QPushButton *button);
    void pick_font(QFont &font, QLabel *label);
    void rewrite_lengths();
    void set_running(bool on);
    // Hands a finished sheet on: written in a Create run, previewed in a Preview run (which then
    // ends). Returns false when the run is to stop.
    bool sheetFinished(const QString &name, const QImage &sheet, int mode);
    // Says that a sheet of `size` cannot be made; false then.
    bool checkHoldable(const QSize &size);
    QSize screenSizeForCaptions() const;
    void report_failures();
    JpgInfo recordOf(const QString &path);
    std::unique_ptr<QTemporaryDir> preview_folder;
    QString record_path;
    JpgInfo record;
    bool stop_run = false;
    bool preview_shown = false;
};
