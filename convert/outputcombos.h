#pragma once

#include <QString>
#include <QStringList>

class QComboBox;

// The output choices that batch convert and contact sheets offer alike.
namespace outputcombos {
// One entry per writer format ("JPG image (*.jpg)"), without WBMP, then `pdfText`.
void fillFileTypes(QComboBox *combo, const QStringList &formats, const QString &pdfText);
// The pixel formats by QImage::Format order from Mono on; RGB32 is chosen.
void fillImageFormats(QComboBox *combo);
} // namespace outputcombos
