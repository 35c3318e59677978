// The search form's fields kept between runs of the program.

#include "metadata/searchdialog.h"
#include "platform/settingsarray.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>

namespace {

// Empty or unusable text is stored as 0. For an upper bound readSettings turns that back into an
// empty field, which fieldValue takes as 9999999; for a lower bound 0 and empty mean the same.
int storedValue(const QLineEdit *edit)
{
    return edit->text().toInt(nullptr, 10);
}

} // namespace

QSettings SearchDialog::searchSettings()
{
    // QSettings cannot be copied; returning the temporary works because C++17 builds it directly
    // in the caller's variable. Both names decide where the values are kept, so changing either
    // one leaves the saved form behind.
    return QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_search"));
}

// Needs the form's widgets to exist. Most missing keys fall back to the default given beside them,
// so a first run and a newly added field both work. The keys must match those of writeSettings
// exactly: a misspelt one raises no error and just yields the default.
void SearchDialog::readSettings()
{
    QSettings s = searchSettings();
    // A missing key leaves the field as it is. A stored 0 shows as an empty field for an upper
    // bound, meaning no limit, and as 0 for a lower one; a stored 800 shows as 800 in both.
    auto setNumber = [&s](QLineEdit *edit, const char *key, bool upper) {
        const QVariant v = s.value(QLatin1String(key));
        if (!v.isValid())
            return;
        const QString text = QString::number(v.toInt());
        edit->setText(upper && text == QLatin1String("0") ? QString() : text);
    };
    recursiveCheckBox->setChecked(s.value(QStringLiteral("recursiveCheckBox_SE"), false).toBool());
    spinbox_iconsPerPage->setValue(s.value(QStringLiteral("spinbox_iconsPerPage_SE"), 20).toInt());
    iconSizeComboBox->setCurrentIndex(s.value(QStringLiteral("iconSizeComboBox_SE"), 0).toInt());
    hGroupBox_dirfile->setChecked(s.value(QStringLiteral("hGroupBox_dirfile_SE"), false).toBool());
    // Combo choices are kept as indexes, so inserting or moving entries in a combo box changes
    // what a saved choice means.
    comboBox_dirfile->setCurrentIndex(s.value(QStringLiteral("comboBox_dirfile_SE"), 1).toInt());
    hGroupBox_orientation->setChecked(s.value(QStringLiteral("hGroupBox_orientation_SE"), false).toBool());
    comboBox_orientation->setCurrentIndex(s.value(QStringLiteral("comboBox_orientation_SE"), 0).toInt());
    hGroupBox_tag->setChecked(s.value(QStringLiteral("hGroupBox_tag_SE"), false).toBool());
    comboBox_tag->setCurrentIndex(s.value(QStringLiteral("comboBox_tag_SE"), 0).toInt());
    hGroupBox_dimension->setChecked(s.value(QStringLiteral("hGroupBox_dimension_SE"), false).toBool());
    setNumber(lineEdit_width_from, "lineEdit_width_from_SE", false);
    setNumber(lineEdit_width_to, "lineEdit_width_to_SE", true);
    setNumber(lineEdit_height_from, "lineEdit_height_from_SE", false);
    setNumber(lineEdit_height_to, "lineEdit_height_to_SE", true);
    hGroupBox_size->setChecked(s.value(QStringLiteral("hGroupBox_size_SE"), false).toBool());
    setNumber(lineEdit_size_from, "lineEdit_size_from_SE", false);
    setNumber(lineEdit_size_to, "lineEdit_size_to_SE", true);
    hGroupBox_date->setChecked(s.value(QStringLiteral("hGroupBox_date_SE"), false).toBool());
    // A missing or unreadable date comes back invalid and leaves the date the editor already
    // shows.
    const QDate from = s.value(QStringLiteral("dateEditFrom_SE")).toDate();
    if (from.isValid())
        dateEditFrom->setDate(from);
    const QDate to = s.value(QStringLiteral("dateEditTo_SE")).toDate();
    if (to.isValid())
        dateEditTo->setDate(to);
    hGroupBox_type->setChecked(s.value(QStringLiteral("hGroupBox_type_SE"), false).toBool());
    comboBox_type->setCurrentIndex(s.value(QStringLiteral("comboBox_type_SE"), 0).toInt());
    hGroupBox_category->setChecked(s.value(QStringLiteral("hGroupBox_category_SE"), false).toBool());
    hGroupBox_ratings->setChecked(s.value(QStringLiteral("hGroupBox_ratings_SE"), false).toBool());
    for (int i = 0; i < 6; ++i)
        ratingCheckBox[i]->setChecked(s.value(QStringLiteral("ratingCheckBox%1_SE").arg(i), false).toBool());
    gGroupBox_pattern->setChecked(s.value(QStringLiteral("gGroupBox_pattern_SE"), false).toBool());
    patternLineEdit->setText(s.value(QStringLiteral("patternLineEdit_SE")).toString());
    // With nothing saved, the keyword, file name and caption choices start checked, so switching
    // on the pattern group alone already gives the search something to look in.
    keyword_radioButton->setChecked(s.value(QStringLiteral("keyword_radioButton_SE"), true).toBool());
    regexp_radioButton->setChecked(s.value(QStringLiteral("regexp_radioButton_SE"), false).toBool());
    caseSensitivecheckBox->setChecked(s.value(QStringLiteral("caseSensitivecheckBox_SE"), false).toBool());
    filenameCheckBox->setChecked(s.value(QStringLiteral("filenameCheckBox_SE"), true).toBool());
    captionCheckBox->setChecked(s.value(QStringLiteral("captionCheckBox_SE"), true).toBool());
    commentCheckBox->setChecked(s.value(QStringLiteral("commentCheckBox_SE"), false).toBool());

    // The callback reads the two keys of one stored entry at a time. It appends, so the place list
    // must be empty when this function is called.
    const int n =
        settingsarray::read(s, QStringLiteral("gps_list_pair_str_str_SE"),
                            QStringLiteral("gps_list_pair_str_str_first_SE"), 10000, [&] {
                                gps_list_pair_str_str.append(
                                    {s.value(QStringLiteral("gps_list_pair_str_str_first_SE")).toString(),
                                     s.value(QStringLiteral("gps_list_pair_str_str_second_SE")).toString()});
                            });
    // Without a stored place three are supplied, so there is something to choose. The second part
    // of each is latitude and longitude with a comma between, and fill_criteria hands it on as
    // gps_position.
    if (n < 1) {
        gps_list_pair_str_str.append(
            {QStringLiteral("New York"), QStringLiteral("40.74997906,-73.98001693")});
        gps_list_pair_str_str.append({QStringLiteral("LA"), QStringLiteral("33.98997825,-118.1799805")});
        gps_list_pair_str_str.append({QStringLiteral("Chicago"), QStringLiteral("41.82999066,-87.75005497")});
    }
    // The places must be in the combo box before the saved index is set, because setCurrentIndex
    // cannot select an entry that is not there yet.
    reload_gps_places();
    comboBox_gps_where->setCurrentIndex(s.value(QStringLiteral("comboBox_gps_where_SE"), 0).toInt());
    groupBox_gps->setChecked(s.value(QStringLiteral("groupBox_gps_SE"), false).toBool());
    spinBox_gps_distance->setValue(s.value(QStringLiteral("spinBox_gps_distance_SE"), 20).toInt());
    comboBox_gps_unit->setCurrentIndex(s.value(QStringLiteral("comboBox_gps_unit_SE"), 0).toInt());
    move(s.value(QStringLiteral("pos_SE"), QPoint(0, 0)).toPoint());
    // QSize() has width and height -1 and is invalid, so without a stored size the dialog keeps
    // its own.
    const QSize size = s.value(QStringLiteral("size_SE"), QSize()).toSize();
    if (size.isValid())
        resize(size);
}

void SearchDialog::writeSettings()
{
    // The lines below use the form's widgets unchecked, so an unbuilt dialog must leave here,
    // which also keeps the values saved earlier.
    if (!is_built())
        return;
    QSettings s = searchSettings();
    s.setValue(QStringLiteral("recursiveCheckBox_SE"), recursiveCheckBox->isChecked());
    s.setValue(QStringLiteral("spinbox_iconsPerPage_SE"), spinbox_iconsPerPage->value());
    s.setValue(QStringLiteral("hGroupBox_dirfile_SE"), hGroupBox_dirfile->isChecked());
    // Choices are saved whether or not their group is checked, so switching a group on later
    // brings back what was last set in it.
    s.setValue(QStringLiteral("comboBox_dirfile_SE"), comboBox_dirfile->currentIndex());
    s.setValue(QStringLiteral("hGroupBox_orientation_SE"), hGroupBox_orientation->isChecked());
    s.setValue(QStringLiteral("hGroupBox_tag_SE"), hGroupBox_tag->isChecked());
    s.setValue(QStringLiteral("comboBox_orientation_SE"), comboBox_orientation->currentIndex());
    s.setValue(QStringLiteral("comboBox_tag_SE"), comboBox_tag->currentIndex());
    s.setValue(QStringLiteral("hGroupBox_dimension_SE"), hGroupBox_dimension->isChecked());
    s.setValue(QStringLiteral("iconSizeComboBox_SE"), iconSizeComboBox->currentIndex());
    s.setValue(QStringLiteral("lineEdit_width_from_SE"), storedValue(lineEdit_width_from));
    s.setValue(QStringLiteral("lineEdit_width_to_SE"), storedValue(lineEdit_width_to));
    s.setValue(QStringLiteral("lineEdit_height_from_SE"), storedValue(lineEdit_height_from));
    s.setValue(QStringLiteral("lineEdit_height_to_SE"), storedValue(lineEdit_height_to));
    s.setValue(QStringLiteral("hGroupBox_size_SE"), hGroupBox_size->isChecked());
    s.setValue(QStringLiteral("lineEdit_size_from_SE"), storedValue(lineEdit_size_from));
    s.setValue(QStringLiteral("lineEdit_size_to_SE"), storedValue(lineEdit_size_to));
    s.setValue(QStringLiteral("hGroupBox_date_SE"), hGroupBox_date->isChecked());
    s.setValue(QStringLiteral("dateEditFrom_SE"), dateEditFrom->date());
    s.setValue(QStringLiteral("dateEditTo_SE"), dateEditTo->date());
    s.setValue(QStringLiteral("hGroupBox_type_SE"), hGroupBox_type->isChecked());
    s.setValue(QStringLiteral("comboBox_type_SE"), comboBox_type->currentIndex());
    s.setValue(QStringLiteral("hGroupBox_category_SE"), hGroupBox_category->isChecked());
    s.setValue(QStringLiteral("comboBox_category_SE"), comboBox_category->currentText());
    s.setValue(QStringLiteral("hGroupBox_ratings_SE"), hGroupBox_ratings->isChecked());
    for (int i = 0; i < 6; ++i)
        s.setValue(QStringLiteral("ratingCheckBox%1_SE").arg(i), ratingCheckBox[i]->isChecked());
    s.setValue(QStringLiteral("gGroupBox_pattern_SE"), gGroupBox_pattern->isChecked());
    s.setValue(QStringLiteral("patternLineEdit_SE"), patternLineEdit->text());
    s.setValue(QStringLiteral("keyword_radioButton_SE"), keyword_radioButton->isChecked());
    s.setValue(QStringLiteral("regexp_radioButton_SE"), regexp_radioButton->isChecked());
    s.setValue(QStringLiteral("caseSensitivecheckBox_SE"), caseSensitivecheckBox->isChecked());
    s.setValue(QStringLiteral("filenameCheckBox_SE"), filenameCheckBox->isChecked());
    s.setValue(QStringLiteral("captionCheckBox_SE"), captionCheckBox->isChecked());
    s.setValue(QStringLiteral("commentCheckBox_SE"), commentCheckBox->isChecked());
    // An old, longer array must not leave entries behind.
    s.remove(QStringLiteral("gps_list_pair_str_str_SE"));
    // No size is given here; endArray writes it from the highest index used, so three places give
    // the indexes 0 to 2 and the size 3.
    s.beginWriteArray(QStringLiteral("gps_list_pair_str_str_SE"));
    for (int i = 0; i < gps_list_pair_str_str.size(); ++i) {
        s.setArrayIndex(i);
        s.setValue(QStringLiteral("gps_list_pair_str_str_first_SE"), gps_list_pair_str_str.at(i).first);
        s.setValue(QStringLiteral("gps_list_pair_str_str_second_SE"), gps_list_pair_str_str.at(i).second);
    }
    // Must come before the keys below, which would otherwise be written inside the array, where
    // readSettings does not look for them.
    s.endArray();
    s.setValue(QStringLiteral("groupBox_gps_SE"), groupBox_gps->isChecked());
    // This is a position in the place list, so it stays meaningful because the array above keeps
    // the list's order.
    s.setValue(QStringLiteral("comboBox_gps_where_SE"), comboBox_gps_where->currentIndex());
    s.setValue(QStringLiteral("spinBox_gps_distance_SE"), spinBox_gps_distance->value());
    s.setValue(QStringLiteral("comboBox_gps_unit_SE"), comboBox_gps_unit->currentIndex());
    // pos() counts the window frame just as move() does, and size() leaves it out just as resize()
    // does, so saving and restoring does not make the window creep or grow.
    s.setValue(QStringLiteral("pos_SE"), pos());
    s.setValue(QStringLiteral("size_SE"), size());
}
