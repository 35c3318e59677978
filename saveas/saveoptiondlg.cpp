/*
 * Offers the per-format save options and shows the source beside the picture as it will be
 * encoded. The caller names the picture with set_image or set_dirfn, either of which drops the
 * earlier preview; after set_dirfn, read_image0 must load it before a preview is made. setImage1
 * then paints the captions, gathers the options into a job and hands it to the encoder's worker,
 * and show_preview takes the result back. A generation number weeds out late results, and a key of
 * picture and options tells preview_file_for whether the encoded file can serve as the save.
 */
#include "saveas/saveoptiondlg.h"

#include "imageformats/decodecheck.h"
#include "metadata/exifsegment.h"
#include "platform/leftovers.h"
#include "platform/logging.h"
#include "platform/storedstate.h"
#include "saveas/previewencoder.h"
#include "store/lji_manager.h"
#include "viewer/imageviewer.h"
#include "widgets/captions.h"
#include "widgets/comparetwo.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSlider>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// QSettings cannot be copied; returning the temporary works because C++17 builds it directly in
// the caller's variable.
QSettings optionSettings()
{
    return QSettings(QStringLiteral("turvanelo"), SaveOptionDlg::settingsApplication());
}

// Takes a lent widget out of whichever layout holds it now, so that adding it elsewhere moves it.
void detach(QWidget *w)
{
    if (QWidget *p = w->parentWidget())
        if (QLayout *l = p->layout())
            l->removeWidget(w);
}

} // namespace

// Makes no widgets: buildWidgets does so on first need. Until then the widget pointers are unset,
// hence the null checks in the methods that can be called earlier.
SaveOptionDlg::SaveOptionDlg(Lji_manager *lji_manager, ImageViewer *imageViewer, QWidget *parent)
    : QDialog(parent), lji_manager_ptr(lji_manager), imageViewer_ptr(imageViewer)
{
    image_from_caller = 1;
    is_visible = false;
}

SaveOptionDlg::~SaveOptionDlg()
{
    // The encoder waits for its worker before the widgets go.
    delete encoder;
    encoder = nullptr;
    // The override cursor belongs to the whole application and would outlast the dialog.
    if (wait_cursor)
        QApplication::restoreOverrideCursor();
    // QImageReader is no QObject, so no parent deletes it.
    delete imageReader;
}

QString SaveOptionDlg::preview_folder()
{
    // Removed with its contents on every way out; never a fixed name in the shared folder.
    return leftovers::sessionFolder(QStringLiteral("saveas-preview"));
}

// Builds once; mainLayout marks it as done. The order counts: the timer and the encoder come
// before the option widgets, whose connections use the timer, and the settings are read only when
// there are widgets to take them.
void SaveOptionDlg::buildWidgets()
{
    if (mainLayout)
        return;
    if (!imageReader)
        imageReader = new QImageReader;
    timer_setImage1 = new QTimer(this);
    timer_setImage1->setSingleShot(true);
    timer_setImage1->setInterval(500);
    encoder = new PreviewEncoder(this);
    connect(encoder, &PreviewEncoder::finished, this, &SaveOptionDlg::show_preview);
    build_optionWidgets();
    readSettings();
    build_captionBox(0);
    build_captionBox(1);
    build_compareTwo();
    build_buttonRow();
    mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    // Only the comparison goes in here. The options box and the button row are added by
    // showOptionWidgets.
    mainLayout->addWidget(compareTwo);
    setWindowTitle(tr("Options"));
    // At least 80 % of the screen each way: 1536 x 864 on a 1920 x 1080 screen.
    QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (s)
        setMinimumSize(s->geometry().width() * 8 / 10, s->geometry().height() * 8 / 10);
}

void SaveOptionDlg::build_optionWidgets()
{
    comboBox_imageFormat = new QComboBox(this);
    // The order is that of QImage::Format without its first value, Format_Invalid, so index + 1 is
    // the enum value. Inserting, sorting or leaving out an entry would make setImage1 and
    // prepare_image convert to the wrong format.
    comboBox_imageFormat->addItems({"Mono",
                                    "MonoLSB",
                                    "Indexed8",
                                    "RGB32",
                                    "ARGB32",
                                    "ARGB32_Premultiplied",
                                    "RGB16",
                                    "ARGB8565_Premultiplied",
                                    "RGB666",
                                    "ARGB6666_Premultiplied",
                                    "RGB555",
                                    "ARGB8555_Premultiplied",
                                    "RGB888",
                                    "RGB444",
                                    "ARGB4444_Premultiplied",
                                    "RGBX8888",
                                    "RGBA8888",
                                    "RGBA8888_Premultiplied",
                                    "BGR30",
                                    "A2BGR30_Premultiplied",
                                    "RGB30",
                                    "A2RGB30_Premultiplied",
                                    "Alpha8",
                                    "Grayscale8"});
    // Index 3 is RGB32, enum value 4.
    comboBox_imageFormat->setCurrentIndex(3);
    checkBox_embed_tiption = new QCheckBox(tr("Embed Caption"), this);
    label_quality = new QLabel(tr("Quality") + QLatin1Char(':'), this);
    slider_quality = new QSlider(Qt::Horizontal, this);
    slider_quality->setRange(1, 100);
    spinBox_quality = new QSpinBox(this);
    spinBox_quality->setRange(1, 100);
    // The values are set before the connections below exist, so they start no preview.
    spinBox_quality->setValue(91);
    slider_quality->setValue(91);
    checkBox_progressiveScan = new QCheckBox(tr("Progressive Scan"), this);
    checkBox_optimized = new QCheckBox(tr("&Optimized"), this);
    checkBox_optimized->setChecked(true);
    label_compression = new QLabel(tr("Compression") + QLatin1Char(':'), this);
    comboBox_compression = new QComboBox(this);
    // The item text is the level itself; writer_options reads it back as a number.
    for (int i = 0; i <= 9; ++i)
        comboBox_compression->addItem(QString::number(i));
    comboBox_compression->setCurrentIndex(5);
    label_compression->setBuddy(comboBox_compression);
    checkBox_compression = new QCheckBox(tr("Compress"), this);
    spinBox_gamma = new QDoubleSpinBox(this);
    spinBox_gamma->setDecimals(1);
    spinBox_gamma->setSingleStep(0.1);
    spinBox_gamma->setRange(0.1, 1.0);
    spinBox_gamma->setValue(1.0);
    hideOptionWidgets();

    connect(comboBox_imageFormat, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SaveOptionDlg::setImage1);
    // Slider and spin box set each other. It ends after one round, because setting a value that is
    // already there emits nothing.
    connect(slider_quality, &QSlider::valueChanged, spinBox_quality, &QSpinBox::setValue);
    connect(spinBox_quality, QOverload<int>::of(&QSpinBox::valueChanged), slider_quality, &QSlider::setValue);
    // Connected for the slider only: a change in the spin box reaches it through the slider, so
    // one change starts the timer once.
    connect(slider_quality, &QSlider::valueChanged, this, &SaveOptionDlg::reset_timer_setImage1);
    connect(timer_setImage1, &QTimer::timeout, this, &SaveOptionDlg::setImage1);
    connect(checkBox_embed_tiption, &QCheckBox::clicked, this, &SaveOptionDlg::embed_tiption);
    // clicked comes from the user alone, so readSettings can set the check boxes without an
    // encode. The combo boxes and spin boxes also signal when code sets them.
    connect(checkBox_progressiveScan, &QCheckBox::clicked, this, &SaveOptionDlg::setImage1);
    connect(checkBox_optimized, &QCheckBox::clicked, this, &SaveOptionDlg::setImage1);
    connect(checkBox_compression, &QCheckBox::clicked, this, &SaveOptionDlg::setImage1);
    connect(spinBox_gamma, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &SaveOptionDlg::reset_timer_setImage1);
    connect(comboBox_compression, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SaveOptionDlg::setImage1);
}

// Side 0 is the source, side 1 the picture to save. The box goes into compareTwo later, so this
// must run before build_compareTwo.
void SaveOptionDlg::build_captionBox(int side)
{
    captionBox[side] = new QGroupBox(this);
    auto *layout = new QVBoxLayout(captionBox[side]);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // A reference to the member pointer, so that the assignment below fills label_left or
    // label_right.
    QLabel *&label = side == 0 ? label_left : label_right;
    label = new QLabel(captionBox[side]);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

void SaveOptionDlg::build_compareTwo()
{
    QGraphicsView *views[2] = {new CompareTwoView(this), new CompareTwoView(this)};
    compareTwo = new CompareTwo(views, 2, this);
    compareTwo->insert_groupBox(1, captionBox[0], 0);
    compareTwo->insert_groupBox(1, captionBox[1], 1);
    // Made here but not yet in a layout; showOptionWidgets fills the grid and places the box.
    groupBox_saveOptions = new QGroupBox(tr("Save Options"), this);
    grid_saveOptions = new QGridLayout(groupBox_saveOptions);
}

void SaveOptionDlg::build_buttonRow()
{
    buttonRow = new QGroupBox(this);
    buttonRow->setStyleSheet(QStringLiteral("QGroupBox{border:0px;}"));
    auto *layout = new QHBoxLayout(buttonRow);
    auto *reset = new QPushButton(tr("Reset"), buttonRow);
    reset->setObjectName(QStringLiteral("pushButton_reset"));
    layout->addWidget(reset);
    layout->addStretch(1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, buttonRow);
    layout->addWidget(buttons);
    connect(reset, &QPushButton::clicked, this, &SaveOptionDlg::resetSettings);
    // accept() hides the dialog and sets its result; close() then brings closeEvent, which stores
    // the options.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        accept();
        close();
    });
    // Escape rejects the dialog without a close event, so the hidden state and its signal need
    // this second way.
    connect(this, &QDialog::rejected, this, &SaveOptionDlg::set_is_visible_false);
}

void SaveOptionDlg::hideOptionWidgets()
{
    for (QWidget *w : std::initializer_list<QWidget *>{
             comboBox_imageFormat, checkBox_embed_tiption, label_quality, slider_quality, spinBox_quality,
             checkBox_progressiveScan, checkBox_optimized, spinBox_gamma, label_compression,
             comboBox_compression, checkBox_compression})
        if (w)
            w->hide();
}

// Rebuilds the options row for the current suffix, which must be set before the call. It hides the
// option widgets first and then shows those of the format, so switching from jpg to png leaves no
// quality slider behind.
void SaveOptionDlg::showOptionWidgets()
{
    buildWidgets();
    hideOptionWidgets();
    comboBox_imageFormat->show();
    // The grid is laid out afresh: drop its spacers, take back the lent widgets.
    while (QLayoutItem *item = grid_saveOptions->takeAt(0)) {
        // Deleting a widget's layout item leaves the widget alive; for a spacer the item and the
        // spacer are one object.
        if (!item->widget())
            delete item->spacerItem();
        else
            delete item;
    }
    // All go into row 0, and the column and span set the spacing. The widget is detached first
    // because another layout may still hold it.
    auto place = [this](QWidget *w, int column, int span, Qt::Alignment align = Qt::Alignment()) {
        detach(w);
        grid_saveOptions->addWidget(w, 0, column, 1, span, align);
    };
    auto spacer = [this](int column, int span) {
        grid_saveOptions->addItem(new QSpacerItem(1, 1), 0, column, 1, span);
    };
    place(checkBox_embed_tiption, 0, 2);
    place(comboBox_imageFormat, 3, 1);
    spacer(4, 2);
    // For jpg the slider spans columns 11 to 19 and the spin box follows at 20; webp uses the same
    // places without the two check boxes.
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        for (QWidget *w : std::initializer_list<QWidget *>{label_quality, slider_quality, spinBox_quality,
                                                           checkBox_progressiveScan, checkBox_optimized})
            w->show();
        place(label_quality, 10, 1);
        place(slider_quality, 11, 9);
        place(spinBox_quality, 20, 1);
        place(checkBox_progressiveScan, 23, 2);
        place(checkBox_optimized, 27, 4);
    } else if (suffix == QLatin1String("png")) {
        label_compression->show();
        comboBox_compression->show();
        place(label_compression, 10, 1, Qt::AlignRight);
        place(comboBox_compression, 11, 1);
        spacer(12, 10);
    } else if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff")) {
        checkBox_compression->show();
        place(checkBox_compression, 10, 1);
        spacer(11, 10);
    } else if (suffix == QLatin1String("webp")) {
        for (QWidget *w : std::initializer_list<QWidget *>{label_quality, slider_quality, spinBox_quality})
            w->show();
        place(label_quality, 10, 1);
        place(slider_quality, 11, 9);
        place(spinBox_quality, 20, 1);
    } else {
        spacer(10, 10);
    }
    // Added at the first call only. Later calls find the box and the button row in the layout
    // already.
    if (mainLayout->indexOf(groupBox_saveOptions) < 0)
        mainLayout->addWidget(groupBox_saveOptions);
    if (mainLayout->indexOf(buttonRow) < 0)
        mainLayout->addWidget(buttonRow);
}

// Makes whatever was encoded so far worthless. The serial is part of preview_key, so no key made
// earlier can match again, and the encoder is told to discard its work. image0 is left to the
// callers.
void SaveOptionDlg::forget_preview()
{
    ++picture_serial;
    // Together with the null image1 this closes the gate in setImage1: the next option change
    // encodes nothing unless the dialog is open.
    preview_started = false;
    image1 = QImage();
    image1_format.clear();
    image1_key.clear();
    if (encoder)
        encoder->invalidate();
    // Nothing that is still running counts any more: no result will end the wait.
    if (wait_cursor) {
        // Override cursors stack, so each one set needs exactly one restore; wait_cursor keeps
        // count of ours.
        QApplication::restoreOverrideCursor();
        wait_cursor = false;
    }
}

// Takes the path only. image0 still holds the earlier picture until read_image0 has run.
void SaveOptionDlg::set_dirfn(const QString &path)
{
    image_from_caller = 0;
    dirfn = path;
    forget_preview();
}

// The picture comes ready in memory. The path is still wanted, for the original's file size in
// show_preview and for the caption setting's other branch never being taken.
void SaveOptionDlg::set_image(const QString &path, const QImage &image)
{
    image_from_caller = 1;
    dirfn = path;
    image0 = image;
    forget_preview();
}

// forget_preview has emptied image1 by the time the views are set, so both sides end up blank and
// let go of their pictures.
void SaveOptionDlg::clear_images()
{
    image0 = QImage();
    forget_preview();
    if (compareTwo) {
        compareTwo->setImage(image0, 0);
        compareTwo->setImage(image1, 1);
    }
}

// Qt keeps a stored number within the range of its spin box: a quality of 500 becomes 100.
void SaveOptionDlg::readSettings()
{
    QSettings s = optionSettings();
    checkBox_embed_tiption->setChecked(s.value("saveOptionDlg/checkBox_embed_tiption_SE", false).toBool());
    spinBox_quality->setValue(s.value("saveOptionDlg/spinBox_quality_SE", 91).toInt());
    spinBox_gamma->setValue(s.value("saveOptionDlg/spinBox_gamma_SE", 1.0).toDouble());
    checkBox_progressiveScan->setChecked(
        s.value("saveOptionDlg/checkBox_progressiveScan_SE", false).toBool());
    checkBox_optimized->setChecked(s.value("saveOptionDlg/checkBox_optimized_SE", true).toBool());
    comboBox_compression->setCurrentIndex(s.value("saveOptionDlg/comboBox_compression_SE", 5).toInt());
    // An index that does not exist, such as 12, leaves the combo box with no selection, and the
    // default level 5 takes over.
    if (comboBox_compression->currentIndex() < 0)
        comboBox_compression->setCurrentIndex(5);
    checkBox_compression->setChecked(s.value("saveOptionDlg/checkBox_compression_SE", false).toBool());
    // The pixel format is never stored; each read returns it to RGB32.
    comboBox_imageFormat->setCurrentIndex(3);
    storedstate::restoreGeometry(this, s.value("saveOptionDlg/saved_geometry_SE").toByteArray());
}

void SaveOptionDlg::writeSettings()
{
    // Without widgets there is nothing to store, and writing would fail on the null pointers.
    if (!spinBox_quality)
        return;
    QSettings s = optionSettings();
    s.setValue("saveOptionDlg/checkBox_embed_tiption_SE", checkBox_embed_tiption->isChecked());
    s.setValue("saveOptionDlg/spinBox_quality_SE", spinBox_quality->value());
    s.setValue("saveOptionDlg/spinBox_gamma_SE", spinBox_gamma->value());
    s.setValue("saveOptionDlg/checkBox_progressiveScan_SE", checkBox_progressiveScan->isChecked());
    s.setValue("saveOptionDlg/checkBox_optimized_SE", checkBox_optimized->isChecked());
    s.setValue("saveOptionDlg/comboBox_compression_SE", comboBox_compression->currentIndex());
    s.setValue("saveOptionDlg/checkBox_compression_SE", checkBox_compression->isChecked());
    s.setValue("saveOptionDlg/saved_geometry_SE", saveGeometry());
}

void SaveOptionDlg::resetSettings()
{
    {
        QSettings s = optionSettings();
        // Removing the group name removes the keys below it, so readSettings finds none and falls
        // back on its defaults.
        s.remove(QStringLiteral("saveOptionDlg"));
    }
    // Reset keeps the window where it is: only the values return to their defaults.
    const QByteArray geometry = saveGeometry();
    readSettings();
    restoreGeometry(geometry);
    // Called outright, because setting the check boxes from code emits no clicked and would leave
    // the preview as it was.
    setImage1();
}

void SaveOptionDlg::set_is_visible_false()
{
    is_visible = false;
    emit hide_saveOptionDlg_signal();
}

// QDialog's own closeEvent is not called. It would reject a visible dialog, and the hide signal
// would go out a second time through set_is_visible_false.
void SaveOptionDlg::closeEvent(QCloseEvent *event)
{
    writeSettings();
    is_visible = false;
    emit hide_saveOptionDlg_signal();
    event->accept();
}

// This and the next two only pass their arguments on to the captions functions.
JpgInfo SaveOptionDlg::transform_tiptions(JpgInfo jpginfo, int width, int height, float ratio)
{
    return captions::transform_tiptions(std::move(jpginfo), width, height, ratio);
}

bool SaveOptionDlg::embed_tiptions(QImage *image, JpgInfo jpginfo, int mode, float ratio)
{
    return captions::embed_tiptions(image, jpginfo, mode, ratio);
}

QImage SaveOptionDlg::render_textItem(QGraphicsTextItem *item, float factor)
{
    return captions::render_textItem(item, factor);
}

// The preview

JpgInfo SaveOptionDlg::caption_record() const
{
    // A picture from the caller goes with the record in jpginfo; a file's record is looked up by
    // its path. Without a manager the record is empty, which means no captions and no turning.
    if (image_from_caller == 1)
        return jpginfo;
    return lji_manager_ptr ? lji_manager_ptr->get_jpginfo_by_path(dirfn) : JpgInfo();
}

// Needed after set_dirfn: it reads the file and turns it as its record says, so image0 is the
// picture as viewed. A picture from set_image is only put into the left view.
void SaveOptionDlg::read_image0()
{
    buildWidgets();
    if (image_from_caller == 0) {
        imageReader->setFileName(dirfn);
        const JpgInfo record = caption_record();
        image0 = decodecheck::read(*imageReader).transformed(viewTransform(record), Qt::FastTransformation);
        // Setting another name makes the reader let go of the picture file, so it is not held open
        // while the dialog stays.
        imageReader->setFileName(QString());
    }
    label_left->setText(tr("Source Image"));
    compareTwo->setImage(image0, 0);
}

// Translates the widgets into writer settings. The preview, its key and apply_writer_options all
// go through here, so a new option belongs here too. A format without a branch keeps the defaults
// of PreviewWriterOptions.
PreviewWriterOptions SaveOptionDlg::writer_options(const QString &format) const
{
    PreviewWriterOptions o;
    if (format == QLatin1String("jpg") || format == QLatin1String("jpeg")) {
        o.quality = spinBox_quality->value();
        o.setScanOptions = true;
        o.progressive = checkBox_progressiveScan->isChecked();
        o.optimized = checkBox_optimized->isChecked();
    } else if (format == QLatin1String("png")) {
        // In Qt's PNG writer a higher quality means less compression, so the scale is reversed:
        // level 0 gives 95, level 5 gives 45, level 9 gives 5.
        o.quality = 95 - 10 * comboBox_compression->currentText().toInt();
    } else if (format == QLatin1String("tif") || format == QLatin1String("tiff")) {
        o.compression = checkBox_compression->isChecked() ? 1 : 0;
    } else if (format == QLatin1String("webp")) {
        o.quality = spinBox_quality->value();
    }
    return o;
}

// Gives a writer of the caller's the same settings as the preview had.
void SaveOptionDlg::apply_writer_options(QImageWriter &writer, const QString &format) const
{
    writer_options(format).apply(writer);
}

// Returns the source itself when captions are off or there are none, which spares a conversion.
QImage SaveOptionDlg::captioned_image(const QImage &source, const JpgInfo &record, float ratio) const
{
    if (!checkBox_embed_tiption->isChecked() || record.list_tiption.isEmpty())
        return source;
    // Captions are painted in full colour; the chosen pixel format comes after.
    QImage painted =
        source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    embed_tiptions(&painted, record, -2, ratio);
    return painted;
}

// Does in one go what a preview splits in two: setImage1 paints the captions and leaves the
// conversion to the worker. Both must use the same index + 1, or the saved picture would differ
// from the one shown.
QImage SaveOptionDlg::prepare_image(const QImage &source, const JpgInfo &record, float ratio) const
{
    return captioned_image(source, record, ratio)
        .convertToFormat(QImage::Format(comboBox_imageFormat->currentIndex() + 1));
}

bool SaveOptionDlg::carried_exif(const QSize &size, QByteArray *data, char length[2]) const
{
    // The order matters: find_exif_app1 fills data and length, which carryOver then works on.
    // False if there is no source or either step fails, and then the buffers are not to be used.
    return !exif_source.isEmpty() && find_exif_app1(exif_source, *data, length) &&
           exifsegment::carryOver(*data, length, exif_turned, exif_changed, size);
}

QString SaveOptionDlg::size_text(qint64 kbNew, qint64 kbSrc)
{
    return tr("Image to save") + QString(12, QLatin1Char(' ')) + tr("File Size") +
           QStringLiteral(": %1 KB    ").arg(kbNew) +
           QStringLiteral("(%1: %2 KB)").arg(tr("Original")).arg(kbSrc);
}

// Names the picture and the settings a preview was made with. setImage1 stores it in the job and
// preview_file_for builds it anew; only equal keys let the file be used. For picture 3 as jpg in
// RGB32 without captions it begins "3|jpg|3|0|1|".
QString SaveOptionDlg::preview_key(const QString &format) const
{
    const bool embed = checkBox_embed_tiption->isChecked();
    // The ratio only matters for painted captions. With them off it is fixed at 1, so zooming in
    // the viewer does not outdate the preview.
    const float ratio = embed && imageViewer_ptr ? imageViewer_ptr->get_ratio_to_original() : 1.0f;
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7%8%9")
        .arg(picture_serial)
        .arg(format)
        .arg(comboBox_imageFormat->currentIndex())
        .arg(int(embed))
        .arg(double(ratio))
        .arg(writer_options(format).text())
        .arg(exif_source)
        .arg(int(exif_turned))
        .arg(int(exif_changed));
}

// Brings the preview up to date and blocks until the worker is done.
void SaveOptionDlg::finish_preview()
{
    if (!encoder)
        return;
    // A change still waiting out its delay is encoded now; otherwise the preview would lack the
    // last move of the slider.
    if (timer_setImage1 && timer_setImage1->isActive()) {
        timer_setImage1->stop();
        setImage1();
    }
    encoder->wait();
    // Called directly, without relying on the finished signal having arrived. If the signal comes
    // later, show_preview drops it, as that generation has been shown.
    show_preview(encoder->latest());
}

// Returns the encoded preview if it is exactly what a save in this format would need, else an
// empty string. A jpg preview does not serve a png save, nor one made before an option was
// changed.
QString SaveOptionDlg::preview_file_for(const QString &format)
{
    if (!comboBox_imageFormat)
        return QString();
    finish_preview();
    if (image1.isNull() || image1_format.isEmpty() || image1_format != format || dirfn_image1.isEmpty() ||
        image1_key != preview_key(format))
        return QString();
    return QFileInfo::exists(dirfn_image1) ? dirfn_image1 : QString();
}

void SaveOptionDlg::setImage1()
{
    if (!comboBox_imageFormat)
        return;
    // With the dialog closed and no preview made or asked for, option changes cost nothing. Once
    // one of the three holds, each change encodes again.
    if (image1.isNull() && !is_visible && !preview_started)
        return;
    preview_started = true;
    // Several requests may come before one result; they share a single wait cursor.
    if (!wait_cursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        wait_cursor = true;
    }
    const QString folder = preview_folder();
    dirfn_image1 = folder + QStringLiteral("/savveed_image1.") + suffix;

    JpgInfo record;
    if (checkBox_embed_tiption->isChecked()) {
        if (image_from_caller == 0) {
            // size() asks for the dimensions without decoding the picture. They go into
            // transform_tiptions with the file's record, whereas a caller's record is used as it
            // stands.
            const QSize size = QImageReader(dirfn).size();
            record = transform_tiptions(caption_record(), size.width(), size.height(), 1.0f);
        } else {
            record = jpginfo;
        }
    }
    const float ratio = imageViewer_ptr ? imageViewer_ptr->get_ratio_to_original() : 1.0f;
    PreviewJob job;
    // Text items paint on this thread only; converting, encoding and decoding go to the worker.
    job.image = captioned_image(image0, record, ratio);
    job.pixelFormat = QImage::Format(comboBox_imageFormat->currentIndex() + 1);
    // Without a preview folder the path stays empty, so that the job does not point at a file in
    // the root folder.
    job.path = folder.isEmpty() ? QString() : dirfn_image1;
    job.format = suffix;
    job.options = writer_options(suffix);
    // Taken now, together with the options. If the user changes one while the worker runs, the
    // finished file carries the old key and preview_file_for refuses it.
    job.key = preview_key(suffix);
    // The preview carries what the save will, so that its size is the file's.
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        carried_exif(image0.size(), &job.exif, job.exifLength);
    encoder->request(std::move(job));
}

// Runs on the encoder's signal and straight from finish_preview, so the same generation can come
// twice. The checks let each one through once.
void SaveOptionDlg::show_preview(quint64 generation)
{
    encode_count = encoder->encodes();
    // Results of older requests, or of an earlier picture, are dropped.
    if (generation != encoder->latest() || generation <= shown_generation)
        return;
    const PreviewResult r = encoder->result();
    if (r.generation != generation)
        return;
    shown_generation = generation;
    if (wait_cursor) {
        QApplication::restoreOverrideCursor();
        wait_cursor = false;
    }
    // A failed write clears format and key, so preview_file_for offers no file.
    if (!r.written) {
        image1 = QImage();
        image1_format.clear();
        image1_key.clear();
        QMessageBox::warning(this, tr("Failed"), tr("Could not write image."), QMessageBox::Ok);
    } else {
        image1 = r.image;
        // The file may be written and yet yield no picture when read back; format and key then
        // stay empty and it is not reused.
        image1_format = image1.isNull() ? QString() : r.format;
        image1_key = image1.isNull() ? QString() : r.key;
    }
    // Without a preview, option changes compute nothing until the options dialog is open again.
    preview_started = !image1.isNull();
    // Whole kilobytes, rounded down: 2047 bytes show as 1 KB. A source that does not exist counts
    // as 0.
    const qint64 kbNew = r.written ? r.size / 1024 : 0;
    const qint64 kbSrc = QFileInfo(dirfn).exists() ? QFileInfo(dirfn).size() / 1024 : 0;
    label_right->setText(size_text(kbNew, kbSrc));
    compareTwo->setImage(image1, 1);
    // Emitted last, when the picture, the key and the size text are all in place for the
    // receivers.
    emit image1_shown();
}

// start() on a running timer begins the wait anew, so dragging the slider encodes once, half a
// second after the last move.
void SaveOptionDlg::reset_timer_setImage1()
{
    if (timer_setImage1)
        timer_setImage1->start(500);
}

// Like loadImage1, puts a picture already held back into its view; nothing is read or encoded.
void SaveOptionDlg::loadImage0()
{
    if (compareTwo)
        compareTwo->setImage(image0, 0);
}

void SaveOptionDlg::loadImage1()
{
    if (compareTwo)
        compareTwo->setImage(image1, 1);
}

// With no captions in the record the box does not change the picture, so no encode is started.
void SaveOptionDlg::embed_tiption()
{
    if (!caption_record().list_tiption.isEmpty())
        setImage1();
}
