// The units lengths are shown in, the Layout tab's picture size and the Header/Footer tab's
// texts, fonts and colours.

#include "print/printdialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cmath>

namespace {

// A length typed in a field; what is no number, negative or not finite counts as 0, and the
// value is held to what a page can need before anything converts it further.
double fieldNumber(const QLineEdit *edit)
{
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0)
        return 0;
    return qMin(v, 1e6);
}

// Decimals with which a length is shown: 1 for millimetres, 2 for centimetres and inches.
int decimalsFor(double unit_per_mm)
{
    // 0.5 lies between the 1.0 of millimetres and the 0.1 and 0.0393701 of centimetres and inches.
    return unit_per_mm > 0.5 ? 1 : 2;
}

} // namespace

// Units

void PrintDialog::update_label_paperSize()
{
    // Can be called before build_previewGroup() has made the label.
    if (!label_paperSize || !printer)
        return;
    // Read in millimetres and scaled to the shown unit: A4, 210 x 297 mm, appears as 21.00 x 29.70
    // in cm and 8.27 x 11.69 in inches.
    const QRectF paper = printer->paperRect(QPrinter::Millimeter);
    const int decimals = decimalsFor(unit_per_mm);
    label_paperSize->setText(QStringLiteral("%1 DPI      %2 x %3")
                                 .arg(printer->resolution())
                                 .arg(paper.width() * unit_per_mm, 0, 'f', decimals)
                                 .arg(paper.height() * unit_per_mm, 0, 'f', decimals));
}

void PrintDialog::comboBox_mmcm_changed()
{
    // Both lengths must be turned into millimetres before unit_per_mm changes, as the fields still
    // hold the old unit. 10.00 cm becomes 100 mm and then 3.94 inch. The fields keep only the
    // rounded text, so switching back gives 10.01 cm.
    const double w_mm = fieldNumber(lineEdit_custom_w) / unit_per_mm;
    const double h_mm = fieldNumber(lineEdit_custom_h) / unit_per_mm;
    // By index: the inch entry's text is translated.
    const int index = comboBox_mmcm->currentIndex();
    unit_per_mm = index == 1 ? 1.0 : index == 2 ? 0.0393701 : 0.1;
    update_label_paperSize();
    const int decimals = index == 1 ? 1 : 2;
    const QString unit = index == 1 ? QStringLiteral("mm") : index == 2 ? tr("inch") : QStringLiteral("cm");
    // An empty or unreadable field becomes a zero here. setText() emits no editingFinished, so
    // switching units neither limits the size nor refreshes the preview.
    lineEdit_custom_w->setText(QString::number(w_mm * unit_per_mm, 'f', decimals));
    lineEdit_custom_h->setText(QString::number(h_mm * unit_per_mm, 'f', decimals));
    label_unit_w->setText(unit);
    label_unit_h->setText(unit);
}

// Layout tab

void PrintDialog::radio_originalSize_toggled()
{
    // Only hidden: the box keeps its check mark, and layoutOptions() still reads it.
    checkBox_keep_aspect->setVisible(!radio_originalSize->isChecked());
}

void PrintDialog::lineEdit_custom_wh_editingFinished()
{
    // Limited first, so the preview is painted from the corrected size.
    limit_custom_wh();
    update_preview();
}

// Cuts a custom width or height that exceeds the printer's printable area down to it. Each side is
// handled alone, so the proportions of the box may change; a side that fits keeps its text as
// typed.
void PrintDialog::limit_custom_wh()
{
    if (!printer || !lineEdit_custom_w)
        return;
    const int r = printer->resolution();
    // The resolution is the divisor below.
    if (r <= 0)
        return;
    const double w_mm = fieldNumber(lineEdit_custom_w) / unit_per_mm;
    const double h_mm = fieldNumber(lineEdit_custom_h) / unit_per_mm;
    const QRect page = printer->pageRect(QPrinter::DevicePixel).toRect();
    // Device pixels to millimetres at 25.4 mm an inch: 2480 pixels at 300 DPI are about 209.97 mm,
    // written as 21.00 in cm. QRect's right edge is inclusive, hence the + 1.
    const double page_w = (page.right() - page.left() + 1) * 25.4 / r;
    const double page_h = (page.bottom() - page.top() + 1) * 25.4 / r;
    const int decimals = decimalsFor(unit_per_mm);
    if (w_mm > page_w)
        lineEdit_custom_w->setText(QString::number(page_w * unit_per_mm, 'f', decimals));
    if (h_mm > page_h)
        lineEdit_custom_h->setText(QString::number(page_h * unit_per_mm, 'f', decimals));
}

// Header and footer tab

void PrintDialog::update_label_font_hf(int i)
{
    const QFont &font = current_font_hf[i];
    // pointSize() is -1 for a font whose size was set in pixels.
    QString text = QStringLiteral("  %1  %2 ").arg(font.family()).arg(font.pointSize());
    if (font.bold())
        text += QLatin1Char(' ') + tr("Bold");
    if (font.italic())
        text += QLatin1Char(' ') + tr("Italic");
    label_font_hf[i]->setText(text);
}

void PrintDialog::update_swatch(int i)
{
    const QColor &c = current_color_hf[i];
    pushButton_color_hf[i]->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, %4);")
                                              .arg(c.red())
                                              .arg(c.green())
                                              .arg(c.blue())
                                              .arg(current_alpha_hf[i]));
}

void PrintDialog::pick_font(int i)
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, current_font_hf[i], this, QString());
    // A cancelled dialog leaves the font, label and preview untouched.
    if (!ok)
        return;
    current_font_hf[i] = font;
    update_label_font_hf(i);
    update_preview();
}

void PrintDialog::pick_color(int i)
{
    QColor color = QColorDialog::getColor(current_color_hf[i], this, QString());
    if (!color.isValid())
        return;
    // The colour dialog is opened without an alpha channel, so the opacity last settled from the
    // slider is put back on the new colour.
    color.setAlpha(current_alpha_hf[i]);
    current_color_hf[i] = color;
    update_swatch(i);
    update_preview();
}

// Takes the slider's value over into the stored alpha, the colour used for painting, the number
// label and the swatch, which must all agree.
void PrintDialog::settle_alpha(int i)
{
    current_alpha_hf[i] = alpha_slider[i]->value();
    current_color_hf[i].setAlpha(current_alpha_hf[i]);
    label_alpha_hf[i]->setText(QString::number(current_alpha_hf[i]));
    update_swatch(i);
    update_preview();
}

void PrintDialog::pushButton_font_hf0_clicked()
{
    pick_font(Header);
}

void PrintDialog::pushButton_font_hf1_clicked()
{
    pick_font(Footer);
}

void PrintDialog::pushButton_color_hf0_clicked()
{
    pick_color(Header);
}

void PrintDialog::pushButton_color_hf1_clicked()
{
    pick_color(Footer);
}

void PrintDialog::alpha_slider0_valueChanged()
{
    // Starting a running timer begins its 200 ms again: changes at 0, 50 and 120 ms lead to a
    // single timeout at about 320 ms.
    timer_alpha_hf[Header]->start(200);
}

void PrintDialog::alpha_slider1_valueChanged()
{
    timer_alpha_hf[Footer]->start(200);
}

void PrintDialog::set_alpha_slider0()
{
    // The value is read now, at the timeout, so it is the one the slider came to rest on.
    settle_alpha(Header);
}

void PrintDialog::set_alpha_slider1()
{
    settle_alpha(Footer);
}
