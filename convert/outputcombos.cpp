/*
 * Fills two combo boxes, one with a label per file format plus a closing PDF entry, the other with
 * a fixed list of pixel format names.
 */
#include "convert/outputcombos.h"

#include <QComboBox>

namespace outputcombos {

void fillFileTypes(QComboBox *combo, const QStringList &formats, const QString &pdfText)
{
    // "png" becomes "PNG image (*.png)".
    for (const QString &name : formats)
        combo->addItem(QStringLiteral("%1 image (*.%2)").arg(name.toUpper(), name));
    // The entry is found by its finished label, so this text must change together with the pattern
    // above; findText() gives -1 when there is no such entry.
    const int wbmp = combo->findText(QStringLiteral("WBMP image (*.wbmp)"));
    if (wbmp >= 0)
        combo->removeItem(wbmp);
    combo->addItem(pdfText);
}

void fillImageFormats(QComboBox *combo)
{
    // The names follow the order of QImage::Format, which starts with Format_Invalid at 0, so an
    // entry's index plus one is its enum value.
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
    // Selects RGB32. Items are appended, so this index fits only a combo box that was empty
    // before.
    combo->setCurrentIndex(3);
}

} // namespace outputcombos
