#pragma once

#include "print/printpage.h"
#include "print/printpicture.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QSize>
#include <QStringList>

#include <functional>

class BrowsingContext;
class Buttons9Widget;
class FileTreeWidget;
class Lji_manager;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTimer;
class QTreeWidgetItem;
class QVBoxLayout;

// The print dialog: the pictures to print, the printer and its page, the layout and the header
// and footer, a live preview of the current picture's page, and printing one page or all.
// Settings are stored when it closes by "Print" or its frame, never by "Cancel".
class PrintDialog : public QDialog
{
    Q_OBJECT

public:
    // Which of the two texts: the index into the *_hf arrays and the number in their settings keys.
    enum HeaderFooter { Header = 0, Footer = 1 };

    // The context gives the picture kinds a listed folder shows; it must outlive the dialog.
    PrintDialog(Lji_manager *lji_manager, const BrowsingContext *browsing, QWidget *parent = nullptr);
    ~PrintDialog() override;

    void setItems(const QStringList &names);

    // Prepares the picture of `path` and paints one page on `device` (guides in a preview).
    // Returns false when nothing was sent: no device, no printable picture outside a preview,
    // or a painter that could not begin.
    bool paintPage(const QString &path, QPrinter *device, bool preview);
    // Paints the page of `path` with the dialog's options on a painter already begun, whose
    // origin is the printable area's top-left corner.
    void composePage(QPainter &painter, const QString &path, const printpage::Geometry &page, bool preview);
    // The current row's file, or an empty path.
    QString currentPath() const;
    printpage::Layout layoutOptions(int dpi) const;
    printpicture::Options pictureOptions() const;
    // The HeaderFooter `i` for the file of `path`, placeholders replaced.
    printpage::Text headerFooter(int i, const QString &path, const QSize &dsize) const;
    void limit_custom_wh();
    void update_label_font_hf(int i);
    void readSettings();

    Lji_manager *lji_manager = nullptr;
    QPrinter *printer = nullptr;
    FileTreeWidget *fileTreeWidget = nullptr;
    QGroupBox *groupBox_files = nullptr;
    QPushButton *pushButton_up = nullptr;
    QPushButton *pushButton_down = nullptr;
    QPushButton *pushButton_remove = nullptr;
    QGroupBox *groupBox_preview = nullptr;
    QVBoxLayout *layout_preview = nullptr;
    QPrintPreviewWidget *printPreviewWidget = nullptr;
    QLabel *label_paperSize = nullptr;
    QComboBox *comboBox_mmcm = nullptr;
    double unit_per_mm = 0.1;
    QComboBox *comboBox_orientation = nullptr;
    QSpinBox *spinBox_percent = nullptr;
    QSpinBox *spinBox_gamma = nullptr;
    QGroupBox *groupBox_printer = nullptr;
    QComboBox *comboBox_printer = nullptr;
    QCheckBox *checkBox_embed_tiption = nullptr;
    QSpinBox *spinBox_num_copies = nullptr;
    QPushButton *pushButton_printCurrent = nullptr;

    // Layout tab.
    QGroupBox *groupBox_layout = nullptr;
    QRadioButton *radio_originalSize = nullptr;
    QRadioButton *radio_fitPage = nullptr;
    QRadioButton *radio_customSize = nullptr;
    QGroupBox *groupBox_custom_wh = nullptr;
    QLineEdit *lineEdit_custom_w = nullptr;
    QLineEdit *lineEdit_custom_h = nullptr;
    QLabel *label_unit_w = nullptr;
    QLabel *label_unit_h = nullptr;
    QCheckBox *checkBox_rotate_fit = nullptr;
    QCheckBox *checkBox_keep_aspect = nullptr;
    Buttons9Widget *buttons9_pos = nullptr;

    // Header (0) and footer (1) tab.
    QGroupBox *groupBox_hf = nullptr;
    QLineEdit *lineEdit_hf[2] = {nullptr, nullptr};
    QPushButton *pushButton_font_hf[2] = {nullptr, nullptr};
    QLabel *label_font_hf[2] = {nullptr, nullptr};
    QPushButton *pushButton_color_hf[2] = {nullptr, nullptr};
    QSlider *alpha_slider[2] = {nullptr, nullptr};
    QLabel *label_alpha_hf[2] = {nullptr, nullptr};
    QComboBox *comboBox_hf[2] = {nullptr, nullptr};
    QFont current_font_hf[2];
    QColor current_color_hf[2];
    int current_alpha_hf[2] = {255, 255};
    QTimer *timer_alpha_hf[2] = {nullptr, nullptr};

    QDialogButtonBox *buttonBox = nullptr;
    QPushButton *pushButton_reset = nullptr;
    QPushButton *pushButton_print = nullptr;

    // The entry offered when the system lists no printer: pages go to a PDF file.
    static QString pdfEntryText();
    bool printsToPdf() const;
    // Asks where the PDF goes; empty for a cancel. Replaceable so that tests need no file dialog.
    std::function<QString()> ask_pdf_file_name;
    // The names of the system's printers; replaceable so that tests need no print server.
    std::function<QStringList()> printer_names;
    // The screen the captions are measured against; the dialog's screen when not valid.
    QSize caption_screen_size;
    // Prepared pictures, kept while the options and the file stay the same.
    printpicture::Cache pictureCache;
    bool use_picture_cache = true;
    // Files that could not be printed in the last run, and whether its message was shown.
    QStringList failed_files;
    QString output_error; // the printer or PDF file that could not be written
    QString last_failure_message;

public slots:
    void resetSettings();
    void treeSelectionChanged();
    void comboBox_mmcm_changed();
    void set_comboBox_orientation();
    void spinBox_percent_valueChanged(int percent);
    void update_comboBox_orientation();
    void printCurrent();
    void previewCurrent(QPrinter *printer);
    void printAll();
    void add();
    void remove();
    void up();
    void down();
    void refreshAvailablePrinters();
    void show_printerSetupDlg();
    void changePrinter();
    void update_label_paperSize();
    void spinBox_num_copies_valueChanged(int copies);
    void update_preview();
    void radio_originalSize_toggled();
    void lineEdit_custom_wh_editingFinished();
    void pushButton_font_hf0_clicked();
    void pushButton_font_hf1_clicked();
    void pushButton_color_hf0_clicked();
    void pushButton_color_hf1_clicked();
    void alpha_slider0_valueChanged();
    void alpha_slider1_valueChanged();
    void set_alpha_slider0();
    void set_alpha_slider1();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    static QFont defaultFont();
    void buildWidgets();
    void build_fileGroup();
    void build_printerGroup();
    void build_previewGroup();
    void build_layoutGroup();
    void build_hfGroup();
    QWidget *build_copiesRow();
    void build_buttonBox();
    void recreate_preview();
    void update_listButtons();
    void pick_font(int i);
    void pick_color(int i);
    void settle_alpha(int i);
    void update_swatch(int i);
    // Prints the rows' pages as one PDF file or one printer job a page; a null row prints the
    // empty path (and so nothing but its failure).
    void printRows(const QList<QTreeWidgetItem *> &rows);
    void printToPdf(const QList<QTreeWidgetItem *> &rows,
                    const std::function<QString(QTreeWidgetItem *)> &pathOf);
    // Whether the file is there and decodes.
    bool printable(const QString &path);
    QPrinter *takeNewPrinter() const;
    void report_failures();
    QSize screenSizeForCaptions() const;

    bool building = true;
};
