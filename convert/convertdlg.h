#pragma once

#include "convert/convertengine.h"
#include "convert/transformoptions.h"
#include "store/jpginfo.h"

#include <QColor>
#include <QDateTime>
#include <QDialog>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AddSpaceWidget;
class BrowsingContext;
class Buttons9Widget;
class ColorButtonWidget;
class DeleteOptions;
class FileTreeWidget;
class FolderWatcher;
class Lji_manager;
class PreviewDlg;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QIntValidator;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QRadioButton;
class QSpinBox;
class QTimer;
class SliderSpinWidget;
class TransformDlg;
class TransformTableWidget;

// Batch conversion: the pictures and folders to convert, the output type and its options, the
// overwrite policy and the output folder, and the run that converts them all.
//
// The store, the preferences and the three values are borrowed from the main window, which
// outlives the dialog.
class ConvertDlg : public QDialog
{
    Q_OBJECT

public:
    // The context gives the thumbnail folder and box and the picture kinds; it must outlive the dialog.
    ConvertDlg(Lji_manager *lji_manager, const DeleteOptions *preferenceDlg, const BrowsingContext *browsing,
               QWidget *parent = nullptr);

    void setItems(const QStringList &names);

    // How a clash in the output folder was settled for one picture.
    enum Outcome { NewName, Numbered, Overwrite, Skip };
    // Answers of the overwrite question, in the order of its buttons.
    enum Answer { Yes, No, Rename, YesToAll, NoToAll, RenameAll };
    // How a run settles clashes: the first three are the overwrite box's entries, in its order;
    // "No to All" makes the rest of the run skip.
    enum OverwriteMode { AskEach, OverwriteAll, RenameEvery, SkipRest };

    // One picture: true when it was converted and written; out then describes the new file.
    bool convert(const QString &dirfn_src, const QString &dir_dst, const JpgInfo &jpginfo_src, JpgInfo &out);
    void convert_dir(const QStringList &paths);
    using Transform = convertoptions::Transform;
    void applyTransform(Transform transform, QImage &image, JpgInfo &info, const QString &dirfn_src);
    // The checked transforms in the order the user gave them.
    QList<Transform> checkedTransforms() const;
    // What the transforms read: during a run the options its start took, else the widgets' now.
    convertoptions::Options options() const;
    // The options as the widgets hold them now.
    convertoptions::Options readOptions() const;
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

    // The window's watcher of the shown folder, told that a run's outputs are ours; may be null.
    FolderWatcher *folderWatcher = nullptr;
    // Writes a folder's list after the run changed it (outputs in, deleted originals out). The
    // main window takes the list of the folder it shows into its own; unset, the store writes it.
    std::function<void(const QString &dir, QList<JpgInfo> &list)> save_list;

    FileTreeWidget *fileTreeWidget = nullptr;
    QLabel *label_thumb = nullptr;
    QPushButton *pushButton_add = nullptr;
    QPushButton *pushButton_remove = nullptr;
    QGroupBox *groupBox_files = nullptr;
    QGroupBox *groupBox_output = nullptr;
    QGroupBox *groupBox_buttons = nullptr;
    TransformDlg *transformDialog = nullptr;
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
    OverwriteMode overwrite_mode = AskEach;
    QList<QPair<QString, QString>> list_lastModified; // output path, source time "yyyyMMddhhmm"
    QHash<QString, QDateTime> kept_times;             // output path, the source's own time to the second
    int progress = 0;
    QStringList failed_files;    // could not be read or written
    QStringList skipped_files;   // left alone on the user's answer
    QStringList undeleted_files; // converted, but "Delete Original" could not remove the source
    QStringList renamed_files;   // written under a numbered name, beside a file of the output's name
    QStringList uncreated_dirs;  // output folders that could not be made
    QStringList deleted_sources; // originals "Delete Original" removed

    // Why each failed picture failed, where more is known than "unreadable or not written".
    QMap<QString, QString> failure_reasons;

    // Transforms and their pages.
    // Geometry transforms; false when the transform is not checked or (scale) a guard stops it.
    bool rotate(QImage &image, JpgInfo &info);
    bool crop(QImage &image, JpgInfo &info);
    bool setScaleImage(QImage &image, JpgInfo &info, const QString &dirfn_src);

    // The scale page's choices, as its controls give them.
    using ScaleChoice = convertoptions::ScaleChoice;
    // The size a scale aims at, and whether the picture's proportions hold within it.
    struct ScaleTarget
    {
        double width = -1;
        double height = -1;
        bool keepAspect = true;
    };
    ScaleChoice scaleChoice() const;
    // The size the choice asks for a picture of `reference`; -1 x -1 without a mode.
    static ScaleTarget scaleTarget(const ScaleChoice &choice, const QSizeF &reference);
    // Whether "Do not enlarge" or "Do not shrink" leaves the picture as it is.
    static bool scaleGuardStops(const ScaleChoice &choice, const ScaleTarget &target,
                                const QSizeF &reference);
    // The size a scale in memory gives: the target, or the largest size of the reference's
    // proportions within it, at least 1 x 1; 0 x 0 when the target has no area.
    static QSizeF scaledSizeWithin(const ScaleTarget &target, const QSizeF &reference);
    // The picture scaled in memory; `factors` the ratios of the new size to the reference.
    bool scaleInMemory(QImage &image, const ScaleTarget &target, const QSizeF &reference, QSizeF &factors);
    // The picture and its record read afresh from the source file at the target size.
    bool scaleFromSource(QImage &image, JpgInfo &info, const QString &dirfn_src, const QSize &reference,
                         ScaleTarget target, QSizeF &factors);
    // The record the source is converted by: during a run the one the run read, else the store's,
    // an untouched one with the file's Exif turn (convertengine::shownRecord).
    JpgInfo storedRecordOf(const QString &dirfn_src) const;
    // Decodes the source at `target`, at a reduced size where its reader can; false with the
    // reason in transformError() when it cannot be read.
    bool readSourceScaled(const QString &dirfn_src, const QSize &reference, const QSize &target,
                          QImage &read);
    // A picture read in its stored frame, turned and mirrored as its record shows it.
    static QImage turnedAsStored(const QImage &read, const JpgInfo &stored);
    static void scaleCaptions(JpgInfo &info, const QSizeF &factors);
    bool resizeCanvas(QImage &image, JpgInfo &info);
    bool setEffects(QImage &image);
    bool watermark(QImage &image);
    bool addText(QImage &image, const QString &dirfn_src);

    // Stored options ("turva_convert"): eight groups, read at construction, written on close.
    static const QStringList &settingsGroups();
    void readSettings();
    void readSettings_saveOptions();
    void readSettings_rotate();
    void readSettings_crop();
    void readSettings_scale();
    void readSettings_resize();
    void readSettings_effects();
    void readSettings_watermark();
    void readSettings_text();
    void readSettings_group(const QString &group);
    void writeSettings();

    // The conversion of one listed picture beside its source.
    void show_preview(const QString &dirfn_src);
    QImage convert_for_preview(const QString &dirfn_src);
    // The private folder the preview files go to, removed when the program ends.
    static QString previewFolder();

    // The watermark as read from its file, and as prepared (resized, given its alpha) for painting.
    QImage image_watermark_src;
    QImage image_watermark;
    // Reads the watermark file and prepares it; false when it gives no picture.
    bool load_watermark(const QString &path);
    void resize_image_watermark();
    void change_watermark_alpha();
    void set_watermark_thumb();
    // The watermark transform is checked but there is no watermark picture.
    bool watermark_missing();
    static QPointF place_box(const QSizeF &picture, const QSizeF &box, const convertoptions::Placement &place);
    // The text template with the source file's values put in for its placeholders.
    static QString expand_text(const QString &text, const QString &dirfn_src, const QSize &size);
    // Set by a transform that refused a result (too large to hold); the picture then fails with it.
    QString transform_error;

    TransformTableWidget *transformTableWidget = nullptr;
    QPushButton *pushButton_up = nullptr;
    QPushButton *pushButton_down = nullptr;
    QIntValidator *intValidator = nullptr;
    QButtonGroup *buttonGroup_scale = nullptr;
    QButtonGroup *buttonGroup_text_alignment = nullptr;
    QTimer *timer_watermark = nullptr;

    // Canvas page, built in code.
    QGroupBox *groupBox_resize_mode = nullptr;
    QRadioButton *radioButton_resize_wh = nullptr;       // "Set Size"
    QRadioButton *radioButton_resize_addSpace = nullptr; // "Add Space"
    QGroupBox *groupBox_resize_wh = nullptr;
    QLineEdit *lineEdit_resize_pixel_width = nullptr;
    QLineEdit *lineEdit_resize_pixel_height = nullptr;
    QComboBox *comboBox_resize_pixel_percent = nullptr;
    QLineEdit *lineEdit_resize_prt_width = nullptr;
    QLineEdit *lineEdit_resize_prt_height = nullptr;
    QComboBox *comboBox_resize_prt_mmcm = nullptr;
    QComboBox *comboBox_resize_prt_dpi = nullptr;
    QLabel *label_resize_dpi = nullptr;
    Buttons9Widget *widget_resizeCanvas_buttons9 = nullptr;
    QGroupBox *groupBox_resize_addSpace = nullptr;
    AddSpaceWidget *widget_resizeCanvas_addspace = nullptr;
    QGroupBox *groupBox_resize_color = nullptr;
    ColorButtonWidget *widget_resizeCanvas_bgColor = nullptr;
    QCheckBox *checkBox_resize_switch_wh = nullptr;

    // Effects page values.
    SliderSpinWidget *ssw_red = nullptr;
    SliderSpinWidget *ssw_green = nullptr;
    SliderSpinWidget *ssw_blue = nullptr;
    SliderSpinWidget *ssw_alpha = nullptr;
    SliderSpinWidget *ssw_brightness = nullptr;
    SliderSpinWidget *ssw_contrast = nullptr;
    SliderSpinWidget *ssw_gamma = nullptr;
    SliderSpinWidget *ssw_hue = nullptr;
    SliderSpinWidget *ssw_saturation = nullptr;
    SliderSpinWidget *ssw_enhanceRgb = nullptr;
    SliderSpinWidget *ssw_enhanceVvalue = nullptr;

    // Watermark and text page anchors, and the text's font and colours.
    Buttons9Widget *widget_watermark_buttons9 = nullptr;
    Buttons9Widget *widget_text_buttons9 = nullptr;
    QFont text_font;
    QColor text_font_color{0, 0, 0, 255};
    QColor text_bg_color{255, 255, 255, 255};
    QColor text_shadow_color{0, 0, 0, 255};

    // Pixels to a print length and back for unit index (cm, mm, inch) and resolution.
    static QString pixelsToLength(const QString &pixels, int unitIndex, int dpi);
    static QString lengthToPixels(const QString &length, int unitIndex, int dpi);

    // Conversion on all cores. A run takes the options once (runOptions) so that the pictures are
    // loaded, transformed and encoded on convert_workers threads (0: one per core) while naming,
    // the overwrite question, writing, lists, dates and the trash stay on the GUI thread in list
    // order.
    std::optional<convertoptions::Options> runOptions;
    bool inRun() const { return runOptions.has_value(); }
    int convert_workers = 0;
    int workerCount() const;
    void takeRunOptions();
    // One picture up to its encoded bytes; safe on a pool thread while the run's options are taken.
    convertengine::Rendered render(const QString &dirfn_src, const JpgInfo &jpginfo_src,
                                   const convertengine::WriteOptions &options);
    // Names, writes and files one rendered picture; true and out as convert() gives them.
    bool commit(const QString &dirfn_src, const QString &dir_dst, convertengine::Rendered rendered,
                const convertengine::WriteOptions &options, JpgInfo &out);
    // Where the transforms report a refusal: transform_error, or during a run the current thread's own.
    QString &transformError();
    // During a run, the stored record of the picture the current thread renders.
    static JpgInfo &renderSource();
    // The size of the dialog's screen; during a run as it was at the start.
    QSize screenSize() const;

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

    void show_transformTabs();
    void show_transformGroupBox();
    void lineEdit_resize_pixel_edited();
    void lineEdit_resize_prt_edited();
    void lineEdit_crop_pixel_edited();
    void lineEdit_crop_prt_edited();
    void lineEdit_scale_pixel_edited();
    void lineEdit_scale_prt_edited();
    void lineEdit_scale_pixel_oneSide_edited();
    void lineEdit_scale_prt_oneSide_edited();
    void lineEdit_watermark_pixel_edited();
    void lineEdit_watermark_prt_edited();
    void select_resize_wh_addSpace();
    void comboBox_resize_pixel_percent_changed();
    void groupBox_crop_inPercent_clicked();
    void checkBox_crop_startPos_pixel_clicked();
    void checkBox_crop_startPos_prtSize_clicked();
    void buttonGroup_scale_clicked(int id);
    void groupBox_text_topLeft_clicked();
    void groupBox_watermark_topLeft_clicked_clicked();
    void checkBox_text_shadow_clicked();
    void pushButton_text_font_clicked();
    void pushButton_text_fontColor_clicked();
    void horizontalSlider_text_alpha_valueChanged(int value);
    void pushButton_text_bgColor_clicked();
    void horizontalSlider_text_bg_alpha_valueChanged(int value);
    void pushButton_text_shadow_color_clicked();
    void buttonGroup_text_alignment_clicked(int id);
    void timer_watermark_start();
    void refresh_watermark();
    void pushButton_watermark_browse_clicked();
    void preview_convert();
    void resetSettings_saveOptions();
    void resetSettings();
    void previous();
    void next();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build_output_group();
    void build_button_row();
    void build_previewDlg();
    void setUp_transform_dlg();
    void setUp_rotate_page();
    void setUp_crop_page();
    void setUp_scale_page();
    void setUp_canvas_page();
    void setUp_effects_page();
    void setUp_text_page();
    void setUp_watermark_page();
    void show_result_size(const QImage &image);
    // Paints the record's captions in when "Embed Caption" is on, scaled for the dialog's screen.
    void embed_for_output(QImage &image, const JpgInfo &info);
    QString currentRowPath() const;
    bool fitsBudget(double width, double height, const QString &what);
    // Threads for resampling one picture.
    int scaleThreads() const;
    void setInputsEnabled(bool on);
    void show_run_summary();
    bool trashPreferred() const;
    // The checked rows of the order table.
    QList<Transform> tableTransforms() const;
    void write_list(const QString &dir, QList<JpgInfo> &list);

    Lji_manager *lji_manager = nullptr;
    const DeleteOptions *preferenceDlg = nullptr;
    const QString *thumbFolder = nullptr;
    const QSize *thumbSize = nullptr;
    const QStringList *nameFilters = nullptr;
    QStringList formats;
    bool running = false;
    QList<QWidget *> inputs; // disabled during a run
};

// A copy of the picture as ARGB32 whose every pixel's alpha is multiplied by alpha / 255.
void set_image_alpha(QImage &image, int alpha);
