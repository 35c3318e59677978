#pragma once

#include "store/jpginfo.h"

#include <QDialog>
#include <QImage>
#include <QString>

class CompareTwo;
class ImageViewer;
class Lji_manager;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGraphicsTextItem;
class QGridLayout;
class QGroupBox;
class PreviewEncoder;
struct PreviewWriterOptions;
class QImageReader;
class QImageWriter;
class QLabel;
class QSlider;
class QSpinBox;
class QTimer;
class QVBoxLayout;

// The save options: the option widgets that decide how a picture is written, kept in the settings
// store "turva_saveoption", and the preview that shows the picture as it will be written beside its
// source. The option widgets are lent to the save-as dialog's options row while this dialog is closed.
class SaveOptionDlg : public QDialog
{
    Q_OBJECT

public:
    SaveOptionDlg(Lji_manager *lji_manager, ImageViewer *imageViewer, QWidget *parent = nullptr);
    ~SaveOptionDlg() override;

    static QString settingsApplication() { return QStringLiteral("turva_saveoption"); }

    void buildWidgets();
    void hideOptionWidgets();
    void showOptionWidgets();

    void set_dirfn(const QString &path);
    void set_image(const QString &path, const QImage &image);
    void clear_images();
    void read_image0();

    void readSettings();
    void writeSettings();

    // The writer options of the current widgets for a format key, as the preview and the save use them.
    void apply_writer_options(QImageWriter &writer, const QString &format) const;
    PreviewWriterOptions writer_options(const QString &format) const;
    // The picture converted to the chosen pixel format with the captions painted in when asked.
    QImage prepare_image(const QImage &source, const JpgInfo &record, float ratio) const;
    // The preview file, in a private folder of this process that goes at exit.
    static QString preview_folder();
    // The preview file, when it holds the current picture written in `format` with the current
    // options; else empty. A settings change still waiting for its encode is encoded first.
    QString preview_file_for(const QString &format);
    // Waits for the encode in flight (a pending timer fires at once) and shows its result.
    void finish_preview();
    // The Exif segment a JPEG save carries over from `exif_source`, fitted to a written picture of
    // `size`; false when there is none.
    bool carried_exif(const QSize &size, QByteArray *data, char length[2]) const;
    // The right caption text for the two sizes in KB.
    static QString size_text(qint64 kbNew, qint64 kbSrc);

    static JpgInfo transform_tiptions(JpgInfo jpginfo, int width, int height, float ratio);
    static bool embed_tiptions(QImage *image, JpgInfo jpginfo, int mode, float ratio);
    static QImage render_textItem(QGraphicsTextItem *item, float factor);

    Lji_manager *lji_manager_ptr = nullptr;
    ImageViewer *imageViewer_ptr = nullptr;
    QImageReader *imageReader = nullptr;
    QString dirfn;
    QString dirfn_dst;
    QString suffix;
    QString dirfn_image1;
    int image_from_caller = 1;
    // The file whose Exif segment a JPEG save carries (empty: none), and whether the pixels
    // written are turned, or otherwise not that file's own.
    QString exif_source;
    bool exif_turned = false;
    bool exif_changed = false;
    JpgInfo jpginfo;
    QImage image0;
    QImage image1;
    bool is_visible = false;
    // The format the preview file was last written in successfully; empty when there is none.
    QString image1_format;
    // What the shown preview was made of (picture, format, options); see preview_key().
    QString image1_key;
    QTimer *timer_setImage1 = nullptr;
    int encode_count = 0; // encodes run, for the dialog's own diagnostics and tests

    CompareTwo *compareTwo = nullptr;
    QLabel *label_left = nullptr;
    QLabel *label_right = nullptr;
    QGroupBox *captionBox[2] = {nullptr, nullptr};
    QGroupBox *groupBox_saveOptions = nullptr;
    QGridLayout *grid_saveOptions = nullptr;
    QGroupBox *buttonRow = nullptr;
    QVBoxLayout *mainLayout = nullptr;

    QComboBox *comboBox_imageFormat = nullptr;
    QCheckBox *checkBox_embed_tiption = nullptr;
    QLabel *label_quality = nullptr;
    QSlider *slider_quality = nullptr;
    QSpinBox *spinBox_quality = nullptr;
    QCheckBox *checkBox_progressiveScan = nullptr;
    QCheckBox *checkBox_optimized = nullptr;
    QLabel *label_compression = nullptr;
    QComboBox *comboBox_compression = nullptr;
    QCheckBox *checkBox_compression = nullptr;
    QDoubleSpinBox *spinBox_gamma = nullptr;

signals:
    void hide_saveOptionDlg_signal();
    // A preview is shown on the right (or its failure reported).
    void image1_shown();

public slots:
    void resetSettings();
    void set_is_visible_false();
    void embed_tiption();
    void setImage1();
    void reset_timer_setImage1();
    void loadImage0();
    void loadImage1();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build_optionWidgets();
    void build_captionBox(int side);
    void build_compareTwo();
    void build_buttonRow();
    // The record whose captions go into the picture; the caller's when it handed the picture over.
    JpgInfo caption_record() const;
    // The picture with its captions painted in when asked, not yet in the chosen pixel format.
    QImage captioned_image(const QImage &source, const JpgInfo &record, float ratio) const;
    // Everything a preview encoded in `format` depends on, for the current picture and widgets.
    QString preview_key(const QString &format) const;
    void forget_preview();
    void show_preview(quint64 generation);

    PreviewEncoder *encoder = nullptr;
    // Counts pictures handed to the dialog, so a preview of an earlier one never passes for this one.
    quint64 picture_serial = 0;
    // A preview was asked for the current picture; later option changes keep it up to date.
    bool preview_started = false;
    quint64 shown_generation = 0;
    bool wait_cursor = false;
};
