#pragma once

#include <QColor>
#include <QList>
#include <QString>

class QDataStream;

// One named preset of the edit window's tool values: the effect tools, the text tool bar and the
// drawing properties, in the order the settings store keeps them. Combo boxes are entry indexes,
// slider-spin values whole numbers, colours carry their alpha.
struct EditWindowSettings
{
    QString name;
    qint32 ssw_red = 0;
    qint32 ssw_green = 0;
    qint32 ssw_blue = 0;
    qint32 ssw_alpha = 0;
    qint32 ssw_brightness = 0;
    qint32 ssw_contrast = 0;
    qint32 ssw_gamma = 0;
    qint32 ssw_hue = 0;
    qint32 ssw_saturation = 0;
    qint32 ssw_opacity = 0;
    qint32 comboBox_bit = 0;
    bool checkBox_per_channel = false;
    QColor button_replceColor_source;
    QColor button_replceColor_target;
    qint32 spinBox_replceColor_range = 0;
    QColor button_colorArea;
    qint32 ssw_colorArea_alpha = 0;
    qint32 ssw_blur = 0;
    qint32 ssw_sharpen = 0;
    qint32 comboBox_sketch_level = 0;
    qint32 comboBox_oil_radius = 0;
    qint32 ssw_oil_intensity = 0;
    qint32 comboBox_bumpy_radius = 0;
    bool checkBox_bumpy_negative = false;
    qint32 comboBox_emboss_radius = 0;
    bool checkBox_emboss_negative = false;
    qint32 ssw_mosaic_radius = 0;
    qint32 comboBox_mosaic_noise = 0;
    qint32 ssw_enColor_cutPercent = 0;
    qint32 ssw_enBright_cutPercent = 0;
    qint32 comboBox_noiseLocal_sigma = 0;
    qint32 ssw_redeye_level = 0;
    qint32 comboBox_redeye_blur = 0;
    qint32 fontCombo = 0;
    qint32 fontSizeCombo = 0;
    bool boldAction = false;
    bool italicAction = false;
    bool underlineAction = false;
    QColor itemColor_button;
    qint32 alpha_slider = 0;
    QColor itemColorBg_button;
    qint32 alphaBg_slider = 0;
    qint32 thicknessCombo = 0;
    bool checkBox_with_arrow = false;
    bool checkBox_is_closed = false;

    bool operator==(const EditWindowSettings &other) const;
    bool operator!=(const EditWindowSettings &other) const { return !(*this == other); }
};

QDataStream &operator<<(QDataStream &out, const EditWindowSettings &s);
QDataStream &operator>>(QDataStream &in, EditWindowSettings &s);

// The preset list travels as a count and the records. Reading never trusts the count: it reads
// record by record until the count or the data ends, and keeps a record the end cuts short with
// its unread fields zero, false, empty or invalid.
QDataStream &operator<<(QDataStream &out, const QList<EditWindowSettings> &list);
QDataStream &operator>>(QDataStream &in, QList<EditWindowSettings> &list);

namespace presetfile {

// "editWindowSettings.ews" in the data folder.
QString path(const QString &dataDir);

enum class LoadResult { Missing, Unreadable, Loaded };

// Reads the preset file; anything but Loaded leaves `list` untouched.
LoadResult load(const QString &path, QList<EditWindowSettings> &list);

// Writes the whole list through an atomic rewrite; on failure the old file stays whole and
// `error` holds the device's text.
bool save(const QString &path, const QList<EditWindowSettings> &list, QString *error);

} // namespace presetfile
