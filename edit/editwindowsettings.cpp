/*
 * Turns edit window presets into a binary stream and back, and keeps the list of them in a file.
 * One field list, streamFields, serves both directions: Writer and Reader give % the meaning of <<
 * or >>, and the record operators, the list operators and the equality test all rest on it. The
 * stream has no field tags, so the field order and the pinned QDataStream version together are the
 * format.
 */
#include "edit/editwindowsettings.h"

#include "platform/logging.h"
#include "platform/savefile.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

namespace {

// Field by field, in file order, so that reading and writing cannot drift apart.
template <typename Stream, typename Record> void streamFields(Stream &s, Record &r)
{
    // Runs left to right. Records follow each other without a gap, so even a field added at the
    // end breaks old files: reading the first record would then eat the start of the second one's
    // name.
    s % r.name % r.ssw_red % r.ssw_green % r.ssw_blue % r.ssw_alpha % r.ssw_brightness % r.ssw_contrast %
        r.ssw_gamma % r.ssw_hue % r.ssw_saturation % r.ssw_opacity % r.comboBox_bit % r.checkBox_per_channel %
        r.button_replceColor_source % r.button_replceColor_target % r.spinBox_replceColor_range %
        r.button_colorArea % r.ssw_colorArea_alpha % r.ssw_blur % r.ssw_sharpen % r.comboBox_sketch_level %
        r.comboBox_oil_radius % r.ssw_oil_intensity % r.comboBox_bumpy_radius % r.checkBox_bumpy_negative %
        r.comboBox_emboss_radius % r.checkBox_emboss_negative % r.ssw_mosaic_radius %
        r.comboBox_mosaic_noise % r.ssw_enColor_cutPercent % r.ssw_enBright_cutPercent %
        r.comboBox_noiseLocal_sigma % r.ssw_redeye_level % r.comboBox_redeye_blur % r.fontCombo %
        r.fontSizeCombo % r.boldAction % r.italicAction % r.underlineAction % r.itemColor_button %
        r.alpha_slider % r.itemColorBg_button % r.alphaBg_slider % r.thicknessCombo % r.checkBox_with_arrow %
        r.checkBox_is_closed;
}

struct Writer
{
    QDataStream &out;
    template <typename T> Writer &operator%(const T &v)
    {
        out << v;
        return *this;
    }
};

struct Reader
{
    QDataStream &in;
    template <typename T> Reader &operator%(T &v)
    {
        // Past the end every field keeps the empty value it was given.
        if (in.status() == QDataStream::Ok)
            in >> v;
        else
            v = T();
        return *this;
    }
};

} // namespace

bool EditWindowSettings::operator==(const EditWindowSettings &o) const
{
    // Equal when the file would hold the same bytes for both.
    QByteArray a, b;
    {
        QDataStream sa(&a, QIODevice::WriteOnly);
        // The same version as in save, so that the comparison matches what a file would hold.
        sa.setVersion(QDataStream::Qt_5_6);
        sa << *this;
        QDataStream sb(&b, QIODevice::WriteOnly);
        sb.setVersion(QDataStream::Qt_5_6);
        sb << o;
    }
    return a == b;
}

QDataStream &operator<<(QDataStream &out, const EditWindowSettings &s)
{
    Writer w{out};
    streamFields(w, s);
    return out;
}

QDataStream &operator>>(QDataStream &in, EditWindowSettings &s)
{
    // Clears what the caller's object held before, so no old value can survive a short read.
    s = EditWindowSettings();
    Reader r{in};
    streamFields(r, s);
    return in;
}

QDataStream &operator<<(QDataStream &out, const QList<EditWindowSettings> &list)
{
    out << quint32(list.size());
    for (const EditWindowSettings &s : list)
        out << s;
    return out;
}

QDataStream &operator>>(QDataStream &in, QList<EditWindowSettings> &list)
{
    list.clear();
    quint32 count = 0;
    in >> count;
    // With a count of 5 and data ending inside the third record, three records come back, the last
    // one partial. If the data ends right after the second, atEnd() stops the loop before an empty
    // third is added, and the status stays Ok.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok && !in.atEnd(); ++i) {
        EditWindowSettings s;
        in >> s;
        list.append(s);
    }
    return in;
}

namespace presetfile {

QString path(const QString &dataDir)
{
    return dataDir + QStringLiteral("/") + QStringLiteral("editWindowSettings.ews");
}

LoadResult load(const QString &path, QList<EditWindowSettings> &list)
{
    QFile file(path);
    if (!file.exists())
        return LoadResult::Missing;
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcEdit) << "presets: cannot open" << path << file.errorString();
        return LoadResult::Unreadable;
    }
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_5_6);
    QList<EditWindowSettings> read;
    in >> read;
    // Short data is only logged and still counts as Loaded. An empty file therefore replaces the
    // caller's list with an empty one.
    if (in.status() != QDataStream::Ok)
        qCDebug(lcEdit) << "presets: data ends early in" << path << "kept" << read.size();
    list = read;
    return LoadResult::Loaded;
}

bool save(const QString &path, const QList<EditWindowSettings> &list, QString *error)
{
    return platform::saveFile(
        path,
        [&list](QIODevice &device) {
            QDataStream out(&device);
            out.setVersion(QDataStream::Qt_5_6);
            out << list;
            // QDataStream reports a failed write only through its status, so this is how the
            // failure reaches saveFile.
            return out.status() == QDataStream::Ok;
        },
        error);
}

} // namespace presetfile
