#pragma once

#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QSlider;
class QSpinBox;
class QWidget;

// The output choices that batch convert and contact sheets offer alike.
namespace outputcombos {
// One entry per writer format ("JPG image (*.jpg)", the format as its data), without WBMP, then
// `pdfText` ("pdf").
void fillFileTypes(QComboBox *combo, const QStringList &formats, const QString &pdfText);
// The pixel formats by QImage::Format order from Mono on; RGB32 is chosen.
void fillImageFormats(QComboBox *combo);

// A group box drawn without its frame.
QGroupBox *plainBox(QWidget *parent);
// A label set flush right, before the control it names.
QLabel *rightLabel(const QString &text, QWidget *parent);

// Where buildOptionBoxes puts the option controls of the output types that have options: the
// dialog's own members.
struct OptionBoxes
{
    QGroupBox *&jpeg;
    QSlider *&quality;
    QSpinBox *&qualitySpin;
    QCheckBox *&progressiveScan;
    QCheckBox *&optimized;
    QGroupBox *&png;
    QComboBox *&compressionLevel;
    QGroupBox *&tiff;
    QCheckBox *&compress;
    QGroupBox *&webp;
    QSlider *&webpQuality;
    QSpinBox *&webpQualitySpin;
};
// Builds one frameless box per type in `parent`; JPEG and WebP share one quality, shown in all
// four of their controls. `weighted` spreads each row's controls by stretch factors, else they
// keep their natural width.
void buildOptionBoxes(QWidget *parent, bool weighted, const OptionBoxes &into);
// Shows the box of the output type `suffix` alone (none for a type without options) and picks
// its pixel format in `imageFormat`: ARGB32 for PNG, RGB32 for the others.
void showOptionsFor(const QString &suffix, QComboBox *imageFormat, QGroupBox *jpeg, QGroupBox *png,
                    QGroupBox *tiff, QGroupBox *webp);
} // namespace outputcombos
