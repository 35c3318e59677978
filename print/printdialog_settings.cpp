// The print dialog's choices kept between runs of the program, and their reset.

#include "print/printdialog.h"

#include "widgets/buttons9widget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>

#include <cmath>

namespace {

// Reads a number and holds it within lo..hi; text that is no finite number gives the fallback. A
// stored gamma of 250 becomes 100, and 35.7 becomes 35. The value is bounded while still a double,
// so a huge one cannot overflow the int.
int storedInt(const QSettings &s, const QString &key, int fallback, int lo, int hi)
{
    bool ok = false;
    const double v = s.value(key, fallback).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return fallback;
    return int(qBound(double(lo), v, double(hi)));
}

// An index that names an entry of a list of `count`, else the default.
int storedIndex(const QSettings &s, const QString &key, int fallback, int count)
{
    // Unlike storedInt this does not clamp, since the nearest index would be a different choice.
    // With a count of 3, the values -1, 3 and 1.5 all give the fallback.
    bool ok = false;
    const double v = s.value(key, fallback).toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0 || v >= count || v != std::floor(v))
        return fallback;
    return int(v);
}

// A margin in inches. Negative, non-finite or unreadable values give 0.05; there is no upper limit
// here.
double storedMargin(const QSettings &s, const QString &key)
{
    bool ok = false;
    const double v = s.value(key, 0.05).toDouble(&ok);
    return ok && std::isfinite(v) && v >= 0 ? v : 0.05;
}

// The common prefix of every key built below; resetSettings relies on it to remove them all at
// once.
const char *const Group = "printdialog";

// key("spinBox_gamma") gives "printdialog/spinBox_gamma_SE". Changing the form would orphan the
// values already stored.
QString key(const char *name)
{
    return QString::fromLatin1(Group) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral("_SE");
}

// The same for values kept once per text: keyHf("comboBox_hf", 1) gives
// "printdialog/comboBox_hf[1]_SE".
QString keyHf(const char *name, int i)
{
    return QString::fromLatin1(Group) + QLatin1Char('/') + QLatin1String(name) +
           QStringLiteral("[%1]_SE").arg(i);
}

} // namespace

// Used both when no font is stored and when the stored value cannot be read as one.
QFont PrintDialog::defaultFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

// Fills the widgets and the printer from the stored values, each with its own default, so it also
// works on an empty store. The printer, the widgets and the combo boxes' entries must exist
// beforehand, since the entry counts and spin box limits check what is read.
void PrintDialog::readSettings()
{
    // closeEvent and resetSettings open the store by the same two names; all three must agree.
    const QSettings s(QStringLiteral("turvanelo"), QStringLiteral("turva_printdialog"));
    const bool wasBuilding = building;
    // Held while the widgets are filled, as each change may send signals; the former value comes
    // back at the end.
    building = true;

    comboBox_mmcm->setCurrentIndex(storedIndex(s, key("comboBox_mmcm"), 0, comboBox_mmcm->count()));
    // QMarginsF takes left, top, right, bottom, and the unit is inches, as closeEvent writes them.
    printer->setPageMargins(
        QMarginsF(storedMargin(s, key("PageMargins_left")), storedMargin(s, key("PageMargins_top")),
                  storedMargin(s, key("PageMargins_right")), storedMargin(s, key("PageMargins_bottom"))),
        QPageLayout::Inch);
    comboBox_orientation->setCurrentIndex(storedIndex(s, key("comboBox_orientation"), 0, 2));
    // A stored index equal to the shown one sends no signal: the printer is set either way.
    set_comboBox_orientation();
    spinBox_percent->setValue(
        storedInt(s, key("spinBox_percent"), 35, spinBox_percent->minimum(), spinBox_percent->maximum()));
    spinBox_gamma->setValue(storedInt(s, key("spinBox_gamma"), 0, -100, 100));
    comboBox_mmcm_changed();

    checkBox_embed_tiption->setChecked(s.value(key("checkBox_embed_tiption"), false).toBool());
    // Unchecking the checked button of an exclusive group does nothing; the stored true wins.
    radio_originalSize->setChecked(s.value(key("radio_originalSize"), false).toBool());
    // The only one of the three that defaults to true, so an empty store selects fit to page.
    radio_fitPage->setChecked(s.value(key("radio_fitPage"), true).toBool());
    radio_customSize->setChecked(s.value(key("radio_customSize"), false).toBool());
    // Covers a store in which none of the three is true.
    if (!radio_originalSize->isChecked() && !radio_fitPage->isChecked() && !radio_customSize->isChecked())
        radio_fitPage->setChecked(true);
    groupBox_custom_wh->setVisible(radio_customSize->isChecked());
    radio_originalSize_toggled();
    lineEdit_custom_w->setText(s.value(key("lineEdit_custom_w"), QStringLiteral("4")).toString());
    lineEdit_custom_h->setText(s.value(key("lineEdit_custom_h"), QStringLiteral("3")).toString());
    checkBox_rotate_fit->setChecked(s.value(key("checkBox_rotate_fit"), true).toBool());
    checkBox_keep_aspect->setChecked(s.value(key("checkBox_keep_aspect"), true).toBool());
    // Positions run from 0 to 8 row by row, and 4 is the centre. closeEvent stores -1 when no
    // button is checked, which also comes back as 4.
    const int position = storedIndex(s, key("buttons9_pos"), 4, 9);
    if (QAbstractButton *button = buttons9_pos->buttonGroup->button(position))
        button->setChecked(true);

    // For the second of five files, photo.jpg, these defaults print "photo.jpg" at the top and
    // "2/5" at the bottom.
    lineEdit_hf[Header]->setText(s.value(key("lineEdit_hf[0]"), QStringLiteral("$B.$E")).toString());
    lineEdit_hf[Footer]->setText(s.value(key("lineEdit_hf[1]"), QStringLiteral("$i/$n")).toString());

    for (int i = 0; i < 2; ++i) {
        const QVariant font = s.value(keyHf("current_font_hf", i), defaultFont());
        // A value of another type falls back to the default font rather than to an empty one.
        current_font_hf[i] = font.canConvert<QFont>() ? font.value<QFont>() : defaultFont();
        update_label_font_hf(i);
        const QVariant color = s.value(keyHf("current_color_hf", i), QColor(Qt::black));
        // Besides the type, the colour itself must be valid; otherwise black is used.
        current_color_hf[i] = color.canConvert<QColor>() && color.value<QColor>().isValid()
                                  ? color.value<QColor>()
                                  : QColor(Qt::black);
        current_alpha_hf[i] = storedInt(s, keyHf("current_alpha_hf", i), 255, 0, 255);
        // The separately stored alpha overrides the one inside the stored colour, and is set
        // before the swatch is updated so that it shows the final colour.
        current_color_hf[i].setAlpha(current_alpha_hf[i]);
        alpha_slider[i]->setValue(current_alpha_hf[i]);
        label_alpha_hf[i]->setText(QString::number(current_alpha_hf[i]));
        update_swatch(i);
        comboBox_hf[i]->setCurrentIndex(storedIndex(s, keyHf("comboBox_hf", i), 2, 3));
    }
    update_label_paperSize();
    building = wasBuilding;
}

// Writes the keys readSettings reads, so a new choice has to be added in both. Most values come
// from the widgets, but the margins come from the printer, which holds them. The copy count is not
// kept.
void PrintDialog::closeEvent(QCloseEvent *event)
{
    QSettings s(QStringLiteral("turvanelo"), QStringLiteral("turva_printdialog"));
    s.setValue(key("comboBox_mmcm"), comboBox_mmcm->currentIndex());
    const QMarginsF margins = printer->pageLayout().margins(QPageLayout::Inch);
    s.setValue(key("PageMargins_left"), margins.left());
    s.setValue(key("PageMargins_top"), margins.top());
    s.setValue(key("PageMargins_right"), margins.right());
    s.setValue(key("PageMargins_bottom"), margins.bottom());
    s.setValue(key("comboBox_orientation"), comboBox_orientation->currentIndex());
    s.setValue(key("spinBox_percent"), spinBox_percent->value());
    s.setValue(key("spinBox_gamma"), spinBox_gamma->value());
    s.setValue(key("checkBox_embed_tiption"), checkBox_embed_tiption->isChecked());
    s.setValue(key("radio_originalSize"), radio_originalSize->isChecked());
    s.setValue(key("radio_fitPage"), radio_fitPage->isChecked());
    s.setValue(key("radio_customSize"), radio_customSize->isChecked());
    s.setValue(key("lineEdit_custom_w"), lineEdit_custom_w->text());
    s.setValue(key("lineEdit_custom_h"), lineEdit_custom_h->text());
    s.setValue(key("checkBox_rotate_fit"), checkBox_rotate_fit->isChecked());
    s.setValue(key("checkBox_keep_aspect"), checkBox_keep_aspect->isChecked());
    // checkedId gives -1 when no button is checked.
    s.setValue(key("buttons9_pos"), buttons9_pos->buttonGroup->checkedId());
    s.setValue(key("lineEdit_hf[0]"), lineEdit_hf[Header]->text());
    s.setValue(key("lineEdit_hf[1]"), lineEdit_hf[Footer]->text());
    for (int i = 0; i < 2; ++i) {
        s.setValue(keyHf("current_font_hf", i), current_font_hf[i]);
        s.setValue(keyHf("current_color_hf", i), current_color_hf[i]);
        s.setValue(keyHf("current_alpha_hf", i), current_alpha_hf[i]);
        s.setValue(keyHf("comboBox_hf", i), comboBox_hf[i]->currentIndex());
    }
    event->accept();
}

// Resets by removing the stored values and reading again, so the defaults live in readSettings
// alone.
void PrintDialog::resetSettings()
{
    {
        // The inner block ends this object, and so writes the removal out, before readSettings
        // opens its own.
        QSettings s(QStringLiteral("turvanelo"), QStringLiteral("turva_printdialog"));
        // Removing a group's name removes all keys under it as well.
        s.remove(QLatin1String(Group));
    }
    readSettings();
    // Comes after readSettings, which has put the building flag back by then.
    update_preview();
}
