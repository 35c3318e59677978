/*
 * Carries the preference values between a Preferences object and the settings store through one
 * table. Each entry of keys() names a stored value and holds a getter and a setter for it; load()
 * starts from the defaults and runs the setters of the keys that exist, while save() runs all the
 * getters. Both build the path with keyPath(), so reading and writing use the same names. The
 * comparison operators list their members by hand, so a new stored member needs both an entry in
 * keys() and a term in its operator.
 */
#include "prefs/preferences.h"

#include "platform/logging.h"

#include <QSettings>
#include <QVariant>
#include <QVector>

#include <functional>

namespace {

// Built during static initialisation, so load() must not be called from another file's static
// initialiser, where these strings may not exist yet.
const QString Organisation = QStringLiteral("turvanelo");
const QString Application = QStringLiteral("turva_preferencedlg");

// Each enumerator needs its own case. The empty fallback would start keyPath() with a slash, and
// QSettings::remove() takes an empty key as everything in the current group, here the whole store.
QString groupName(Preferences::Group group)
{
    switch (group) {
    case Preferences::FontColor:
        return QStringLiteral("fontColor");
    case Preferences::Options:
        return QStringLiteral("options");
    case Preferences::SlideShow:
        return QStringLiteral("slideShow");
    case Preferences::Thumbnail:
        return QStringLiteral("thumbnail");
    }
    return QString();
}

// One stored key: its group, its name without the "_SE" suffix, and how it is taken from and put
// into the values.
struct Key
{
    Preferences::Group group;
    QString name;
    std::function<QVariant(const Preferences &)> get;
    std::function<void(Preferences &, const QVariant &)> set;
};

// Builds a key from two member pointers: area picks the struct inside Preferences, member the
// value inside that struct. They are tied to no object, so one table serves every Preferences. T
// comes from the member, so the setter converts to the member's own type: a stored text "25" for
// zoomStep becomes the int 25.
template <typename Area, typename T>
Key field(Preferences::Group group, const char *name, Area Preferences::*area, T Area::*member)
{
    return {group, QString::fromLatin1(name),
            [area, member](const Preferences &p) { return QVariant::fromValue((p.*area).*member); },
            [area, member](Preferences &p, const QVariant &v) { (p.*area).*member = v.value<T>(); }};
}

// The slide order is kept as three check states; read one after the other, a later true wins.
Key orderKey(const char *name, SlideShowPrefs::Order order)
{
    // With order Backward, save() writes false, true, false, and on load just the second key sets
    // the order. A false changes nothing, so three false or missing keys leave the default
    // Forward.
    return {Preferences::SlideShow, QString::fromLatin1(name),
            [order](const Preferences &p) { return QVariant(p.slideShow.order == order); },
            [order](Preferences &p, const QVariant &v) {
                if (v.toBool())
                    p.slideShow.order = order;
            }};
}

// Every key in the order it is written.
const QVector<Key> &keys()
{
    using P = Preferences;
    // Built once, on the first call. The names are the stored keys and need not resemble the
    // members: "fileInfo_simpleText_offset" holds fileInfo_shadow_offset. Changing even the
    // spelling of one, such as "chekBox_smooth_thumbnail", cuts it off from the value already
    // stored, and load() falls back to the default.
    static const QVector<Key> list = {
        field(P::FontColor, "bgColorComboBox", &P::look, &LookPrefs::bgColorIndex),
        field(P::FontColor, "comboBox_show_fileInfoText", &P::look, &LookPrefs::showFileInfoText),
        field(P::FontColor, "fileInfo_textItem_font", &P::look, &LookPrefs::fileInfo_textItem_font),
        field(P::FontColor, "fileInfo_textItem_color", &P::look, &LookPrefs::fileInfo_textItem_color),
        field(P::FontColor, "fileInfo_textItem_dropShadow_color", &P::look,
              &LookPrefs::fileInfo_textItem_dropShadow_color),
        field(P::FontColor, "fileInfo_simpleText_offset", &P::look, &LookPrefs::fileInfo_shadow_offset),
        field(P::FontColor, "fileInfo_simpleText_blurRadius", &P::look,
              &LookPrefs::fileInfo_shadow_blurRadius),
        field(P::FontColor, "star_color", &P::look, &LookPrefs::star_color),
        field(P::FontColor, "star_shadow_color", &P::look, &LookPrefs::star_shadow_color),
        field(P::FontColor, "spinBox_star_shadow_offset", &P::look, &LookPrefs::star_shadow_offset),
        field(P::FontColor, "spinBox_star_shadow_blurRadius", &P::look, &LookPrefs::star_shadow_blurRadius),
        field(P::FontColor, "captionDetail_font", &P::look, &LookPrefs::captionDetail_font),
        field(P::FontColor, "caption_shadow_color", &P::look, &LookPrefs::caption_shadow_color),
        field(P::FontColor, "spinBox_caption_shadow_offset", &P::look, &LookPrefs::caption_shadow_offset),
        field(P::FontColor, "spinBox_caption_shadow_blurRadius", &P::look,
              &LookPrefs::caption_shadow_blurRadius),

        field(P::Options, "checkBox_start_with_last", &P::start, &StartPrefs::start_with_last),
        field(P::Options, "lineEdit_startFolder", &P::start, &StartPrefs::startFolder),
        field(P::Options, "checkBox_antialiasing", &P::viewer, &ViewerPrefs::antialiasing),
        field(P::Options, "checkBox_autoRotate", &P::viewer, &ViewerPrefs::autoRotate),
        field(P::Options, "checkBox_restore_last_seen", &P::start, &StartPrefs::restore_last_seen),
        field(P::Options, "checkBox_show_gif_animation", &P::viewer, &ViewerPrefs::show_gif_animation),
        field(P::Options, "checkBox_exitFullScreen_by_ESC", &P::viewer, &ViewerPrefs::exitFullScreen_by_ESC),
        field(P::Options, "checkBox_moveToTrash", &P::files, &FilePrefs::moveToTrash),
        field(P::Options, "checkBox_confirm_delete", &P::files, &FilePrefs::confirm_delete),
        field(P::Options, "checkBox_saveShowInfo", &P::files, &FilePrefs::saveShowInfo),
        field(P::Options, "checkBox_save_folder_history", &P::start, &StartPrefs::save_folder_history),
        field(P::Options, "checkBox_backupImageInfo", &P::files, &FilePrefs::backupImageInfo),
        field(P::Options, "spinBox_zoomFactor", &P::viewer, &ViewerPrefs::zoomFactor),
        field(P::Options, "spinBox_zoomMax", &P::viewer, &ViewerPrefs::zoomMax),
        field(P::Options, "spinBox_zoomStep", &P::viewer, &ViewerPrefs::zoomStep),

        field(P::SlideShow, "hSlider_interval", &P::slideShow, &SlideShowPrefs::interval),
        orderKey("radioButton_forward", SlideShowPrefs::Forward),
        orderKey("radioButton_backward", SlideShowPrefs::Backward),
        orderKey("radioButton_random", SlideShowPrefs::Random),
        field(P::SlideShow, "checkBox_loop", &P::slideShow, &SlideShowPrefs::loop),
        field(P::SlideShow, "checkBox_transitionEffect", &P::slideShow, &SlideShowPrefs::transitionEffect),
        field(P::SlideShow, "groupBox_backgroundMusic", &P::slideShow, &SlideShowPrefs::backgroundMusic),

        field(P::Thumbnail, "lineEdit_thumbnail_folder", &P::thumbnail, &ThumbnailPrefs::folder),
        field(P::Thumbnail, "spinBox_folderSize", &P::thumbnail, &ThumbnailPrefs::folderSize),
        field(P::Thumbnail, "spinBox_thumb_width", &P::thumbnail, &ThumbnailPrefs::width),
        field(P::Thumbnail, "spinBox_thumb_height", &P::thumbnail, &ThumbnailPrefs::height),
        field(P::Thumbnail, "spinBox_thumb_spacing", &P::thumbnail, &ThumbnailPrefs::spacing),
        field(P::Thumbnail, "spinBox_thumb_text_height", &P::thumbnail, &ThumbnailPrefs::text_height),
        field(P::Thumbnail, "chekBox_smooth_thumbnail", &P::thumbnail, &ThumbnailPrefs::smooth),
    };
    return list;
}

QString keyPath(const Key &k)
{
    // For example "options/spinBox_zoomMax_SE". The part before the slash is what lets
    // removeGroup() drop all keys of a page at once.
    return groupName(k.group) + QLatin1Char('/') + k.name + QStringLiteral("_SE");
}

} // namespace

QString LookPrefs::bgColorName() const
{
    return QColor::colorNames().value(bgColorIndex);
}

int SlideShowPrefs::interval_msec() const
{
    // An interval of 5 gives 5000. load() does not clamp, so a negative stored value can arrive
    // here, and it gives 1000 just as 0 does.
    return qMax(1, interval) * 1000;
}

Preferences Preferences::load(const QString &dataDir)
{
    Preferences p;
    // Set before the loop so that a stored folder replaces it. Since save() stores the folder too,
    // a different dataDir has no effect after that until the Thumbnail group is removed.
    p.thumbnail.folder = dataDir + QStringLiteral("/thumbnails");
    QSettings settings(Organisation, Application);
    for (const Key &k : keys()) {
        const QString path = keyPath(k);
        // Without this test a missing key would hand the setter an invalid QVariant, which
        // converts to 0, false or an empty text and would overwrite the default.
        if (settings.contains(path))
            k.set(p, settings.value(path));
    }
    return p;
}

bool Preferences::save() const
{
    QSettings settings(Organisation, Application);
    for (const Key &k : keys())
        settings.setValue(keyPath(k), k.get(*this));
    // setValue() changes the values in memory, and a write error shows in status() after they are
    // flushed. Without sync() here the result would be read too early.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        qCDebug(lcPrefs) << "Preferences::save failed:" << settings.fileName() << settings.status();
        return false;
    }
    return true;
}

void Preferences::removeGroup(Group group)
{
    QSettings settings(Organisation, Application);
    // Removes everything below the group's name. Options covers three structs, so start, viewer
    // and files all return to their defaults at the next load(); Preferences objects already
    // loaded keep their values.
    settings.remove(groupName(group));
}

bool operator==(const LookPrefs &a, const LookPrefs &b)
{
    // A member left out here would make two objects that differ in it count as equal. QColor
    // compares alpha as well, so a change of the star alpha alone is noticed.
    return a.bgColorIndex == b.bgColorIndex && a.showFileInfoText == b.showFileInfoText &&
           a.fileInfo_textItem_font == b.fileInfo_textItem_font &&
           a.fileInfo_textItem_color == b.fileInfo_textItem_color &&
           a.fileInfo_textItem_dropShadow_color == b.fileInfo_textItem_dropShadow_color &&
           a.fileInfo_shadow_offset == b.fileInfo_shadow_offset &&
           a.fileInfo_shadow_blurRadius == b.fileInfo_shadow_blurRadius && a.star_color == b.star_color &&
           a.star_shadow_color == b.star_shadow_color && a.star_shadow_offset == b.star_shadow_offset &&
           a.star_shadow_blurRadius == b.star_shadow_blurRadius &&
           a.captionDetail_font == b.captionDetail_font && a.caption_shadow_color == b.caption_shadow_color &&
           a.caption_shadow_offset == b.caption_shadow_offset &&
           a.caption_shadow_blurRadius == b.caption_shadow_blurRadius;
}

bool operator==(const StartPrefs &a, const StartPrefs &b)
{
    return a.start_with_last == b.start_with_last && a.startFolder == b.startFolder &&
           a.restore_last_seen == b.restore_last_seen && a.save_folder_history == b.save_folder_history;
}

bool operator==(const ViewerPrefs &a, const ViewerPrefs &b)
{
    return a.antialiasing == b.antialiasing && a.autoRotate == b.autoRotate &&
           a.show_gif_animation == b.show_gif_animation &&
           a.exitFullScreen_by_ESC == b.exitFullScreen_by_ESC && a.zoomFactor == b.zoomFactor &&
           a.zoomMax == b.zoomMax && a.zoomStep == b.zoomStep;
}

bool operator==(const FilePrefs &a, const FilePrefs &b)
{
    return a.moveToTrash == b.moveToTrash && a.confirm_delete == b.confirm_delete &&
           a.saveShowInfo == b.saveShowInfo && a.backupImageInfo == b.backupImageInfo;
}

bool operator==(const SlideShowPrefs &a, const SlideShowPrefs &b)
{
    // The order is compared as one value, although the store spreads it over three keys.
    return a.interval == b.interval && a.order == b.order && a.loop == b.loop &&
           a.transitionEffect == b.transitionEffect && a.backgroundMusic == b.backgroundMusic;
}

bool operator==(const ThumbnailPrefs &a, const ThumbnailPrefs &b)
{
    // The folder is compared as text, so the same path with and without a trailing slash counts as
    // different.
    return a.folder == b.folder && a.folderSize == b.folderSize && a.width == b.width &&
           a.height == b.height && a.spacing == b.spacing && a.text_height == b.text_height &&
           a.smooth == b.smooth;
}

bool operator==(const Preferences &a, const Preferences &b)
{
    // Relies on the six operators above; a new area needs a term here as well, or changes in it go
    // unnoticed.
    return a.look == b.look && a.start == b.start && a.viewer == b.viewer && a.files == b.files &&
           a.slideShow == b.slideShow && a.thumbnail == b.thumbnail;
}
