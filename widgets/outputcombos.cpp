/*
 * Fills the combo boxes and builds the option controls for choosing an output type, its pixel
 * format and its encoder settings. The build functions are meant to run once for a dialog:
 * buildOptionBoxes creates the controls, joins them by signals and hands them back through the
 * pointers referred to in OptionBoxes. After that showOptionsFor switches between the boxes by
 * file suffix. It also sets the pixel format by position, so it depends on the order in which
 * fillImageFormats added the names.
 */
#include "widgets/outputcombos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>

namespace {

// A quality slider and spin box in `box`, kept at one value. setValue() does nothing for an
// equal value, so the ring of connections ends.
void addQuality(QWidget *box, QSlider *&slider, QSpinBox *&spin)
{
    // The pointers are taken by reference so that the caller's own variables receive the new
    // controls; `box` owns both.
    slider = new QSlider(Qt::Horizontal, box);
    // Both ranges must stay equal: with different limits one control would clamp the other's value
    // and send it back. Setting the range also lifts the initial 0 to 1 in both, so they agree
    // before they are connected.
    slider->setRange(1, 100);
    spin = new QSpinBox(box);
    spin->setRange(1, 100);
    QObject::connect(slider, &QSlider::valueChanged, spin, &QSpinBox::setValue);
    QObject::connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), slider, &QSlider::setValue);
}

} // namespace

namespace outputcombos {

void fillFileTypes(QComboBox *combo, const QStringList &formats, const QString &pdfText)
{
    // The item data is the bare format name, which stays the same in any language while the
    // visible text is translated.
    for (const QString &name : formats)
        combo->addItem(
            QCoreApplication::translate("outputcombos", "%1 image (*.%2)").arg(name.toUpper(), name), name);
    // findData() gives -1 when the writer list has no such format, and then there is nothing to
    // take out.
    const int wbmp = combo->findData(QStringLiteral("wbmp"));
    if (wbmp >= 0)
        combo->removeItem(wbmp);
    combo->addItem(pdfText, QStringLiteral("pdf"));
}

void fillImageFormats(QComboBox *combo)
{
    // The position carries the meaning, as the entries have no data: position i is the
    // QImage::Format value i + 1, so Mono (1) is at 0 and RGB32 (4) at 3. An entry added or moved
    // in the middle would shift the positions used below and in showOptionsFor.
    combo->addItems({QStringLiteral("Mono"),
                     QStringLiteral("MonoLSB"),
                     QStringLiteral("Indexed8"),
                     QStringLiteral("RGB32"),
                     QStringLiteral("ARGB32"),
                     QStringLiteral("ARGB32_Premultiplied"),
                     QStringLiteral("RGB16"),
                     QStringLiteral("ARGB8565_Premultiplied"),
                     QStringLiteral("RGB666"),
                     QStringLiteral("ARGB6666_Premultiplied"),
                     QStringLiteral("RGB555"),
                     QStringLiteral("ARGB8555_Premultiplied"),
                     QStringLiteral("RGB888"),
                     QStringLiteral("RGB444"),
                     QStringLiteral("ARGB4444_Premultiplied"),
                     QStringLiteral("RGBX8888"),
                     QStringLiteral("RGBA8888"),
                     QStringLiteral("RGBA8888_Premultiplied"),
                     QStringLiteral("BGR30"),
                     QStringLiteral("A2BGR30_Premultiplied"),
                     QStringLiteral("RGB30"),
                     QStringLiteral("A2RGB30_Premultiplied"),
                     QStringLiteral("Alpha8"),
                     QStringLiteral("Grayscale8")});
    combo->setCurrentIndex(3);
}

QGroupBox *plainBox(QWidget *parent)
{
    auto *box = new QGroupBox(parent);
    box->setStyleSheet(QStringLiteral("QGroupBox{border:0px;}"));
    return box;
}

QLabel *rightLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

void buildOptionBoxes(QWidget *parent, bool weighted, const OptionBoxes &into)
{
    const QString quality = QCoreApplication::translate("outputcombos", "Quality") + QStringLiteral(":");
    // Stretch factors of a row: the label and the small controls, and the space after them.
    const int control = weighted ? 1 : 0;
    // With weights the PNG row divides 1:1:5 between label, combo box and space. Without them the
    // factors are 0 and the expanding space at the end takes what is left over.
    const int space = weighted ? 5 : 0;

    // `into` is const, yet its members are references to pointers, so this assignment sets the
    // pointer that the caller bound.
    into.jpeg = plainBox(parent);
    auto *jpeg = new QGridLayout(into.jpeg);
    addQuality(into.jpeg, into.quality, into.qualitySpin);
    into.progressiveScan =
        new QCheckBox(QCoreApplication::translate("outputcombos", "Progressive Scan"), into.jpeg);
    into.optimized = new QCheckBox(QCoreApplication::translate("outputcombos", "&Optimized"), into.jpeg);
    into.optimized->setChecked(true);
    jpeg->addWidget(rightLabel(quality, into.jpeg), 0, 0);
    // The grid has ten columns: label in 0, slider over 1 to 8, spin box in 9. The check boxes
    // below span columns of the same grid.
    jpeg->addWidget(into.quality, 0, 1, 1, 8);
    jpeg->addWidget(into.qualitySpin, 0, 9);
    jpeg->addWidget(into.progressiveScan, 1, 0, 1, 3);
    jpeg->addWidget(into.optimized, 1, 3, 1, 2);

    into.png = plainBox(parent);
    auto *png = new QHBoxLayout(into.png);
    into.compressionLevel = new QComboBox(into.png);
    // Levels are added from 0 up, so an entry's index equals its level.
    for (int i = 0; i <= 9; ++i)
        into.compressionLevel->addItem(QString::number(i));
    png->addWidget(
        rightLabel(QCoreApplication::translate("outputcombos", "Compression") + QStringLiteral(":"),
                   into.png),
        control);
    png->addWidget(into.compressionLevel, control);
    png->addStretch(space);

    into.tiff = plainBox(parent);
    auto *tiff = new QHBoxLayout(into.tiff);
    into.compress = new QCheckBox(QCoreApplication::translate("outputcombos", "Compress"), into.tiff);
    tiff->addWidget(into.compress, control);
    tiff->addStretch(space);

    into.webp = plainBox(parent);
    auto *webp = new QHBoxLayout(into.webp);
    addQuality(into.webp, into.webpQuality, into.webpQualitySpin);
    webp->addWidget(rightLabel(quality, into.webp), control);
    // The slider keeps its factor of 8 without weights too, so it takes the spare width of this
    // row.
    webp->addWidget(into.webpQuality, 8);
    webp->addWidget(into.webpQualitySpin, control);
    webp->addStretch(space);

    // JPEG and WebP share one quality.
    const auto spinChanged = QOverload<int>::of(&QSpinBox::valueChanged);
    // Joining the two spin boxes is enough, since addQuality has tied each to its slider. Moving
    // the JPEG slider to 70 sets its spin box, then the WebP spin box, then the WebP slider; each
    // further setValue(70) finds 70 and stops.
    QObject::connect(into.qualitySpin, spinChanged, into.webpQualitySpin, &QSpinBox::setValue);
    QObject::connect(into.webpQualitySpin, spinChanged, into.qualitySpin, &QSpinBox::setValue);
}

void showOptionsFor(const QString &suffix, QComboBox *imageFormat, QGroupBox *jpeg, QGroupBox *png,
                    QGroupBox *tiff, QGroupBox *webp)
{
    // Stays null for a suffix without options, so the loop at the end matches no box and hides all
    // four.
    QGroupBox *shown = nullptr;
    int pixelFormat = 3; // RGB32
    // The comparison is case-sensitive: "JPG" would match nothing, so the suffix has to come in
    // lower case.
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        shown = jpeg;
    } else if (suffix == QLatin1String("png")) {
        shown = png;
        pixelFormat = 4; // ARGB32
    } else if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff")) {
        shown = tiff;
    } else if (suffix == QLatin1String("webp")) {
        shown = webp;
    }
    // Set on each call, so a pixel format the user picked earlier is replaced when the type
    // changes.
    imageFormat->setCurrentIndex(pixelFormat);
    for (QGroupBox *box : {jpeg, png, tiff, webp})
        box->setVisible(box == shown);
}

} // namespace outputcombos
