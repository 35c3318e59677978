#pragma once

#include <QColor>
#include <QFont>
#include <QMetaType>
#include <QString>

// The preferences as plain values, one struct per area, the way the rest of the program reads them.
// Preferences::load() and save() are the one place that knows their stored keys and defaults: the
// settings application "turva_preferencedlg" (organisation "turvanelo"), groups "fontColor",
// "options", "slideShow" and "thumbnail", each key the group, "/", a name and "_SE". The slide-show
// music keys, outside every group, belong to the dialog's music page.
//
// The defaults are the members' initial values; the thumbnail folder's default is the data folder
// followed by "/thumbnails" and is set by load().

// Font/Color page: the viewers' background and the looks drawn over a picture.
struct LookPrefs
{
    // Index into QColor::colorNames(); 140 is "transparent", which the background texture uses;
    // -1 when the stored index was outside the list.
    int bgColorIndex = 78;
    // File-information line: 0 "Always", 1 "In Full Screen", 2 "Never".
    int showFileInfoText = 1;
    QFont fileInfo_textItem_font{QStringLiteral("Arial"), 8, QFont::Normal, false};
    QColor fileInfo_textItem_color{Qt::white};
    QColor fileInfo_textItem_dropShadow_color{Qt::black};
    int fileInfo_shadow_offset = 1;
    int fileInfo_shadow_blurRadius = 5;
    // Both star colours carry the star alpha (1 to 255).
    QColor star_color{0xff, 0xd7, 0x00};
    QColor star_shadow_color{Qt::black};
    int star_shadow_offset = 1;
    int star_shadow_blurRadius = 5;
    QFont captionDetail_font{QStringLiteral("Arial"), 12, QFont::Normal, false};
    QColor caption_shadow_color{Qt::black};
    int caption_shadow_offset = 1;
    int caption_shadow_blurRadius = 5;

    // The colour name of bgColorIndex; empty outside the list.
    QString bgColorName() const;
};

// Where the program starts and what it remembers of the folders seen.
struct StartPrefs
{
    bool start_with_last = true;
    QString startFolder;
    bool restore_last_seen = true;
    bool save_folder_history = true;
};

struct ViewerPrefs
{
    bool antialiasing = true;
    bool autoRotate = false;
    bool show_gif_animation = false;
    bool exitFullScreen_by_ESC = true;
    // Percent.
    int zoomFactor = 100;
    int zoomMax = 5000;
    int zoomStep = 10;
};

struct FilePrefs
{
    bool moveToTrash = true;
    bool confirm_delete = true;
    // Folder information files are written and deleted only while this is on.
    bool saveShowInfo = true;
    bool backupImageInfo = true;
};

struct SlideShowPrefs
{
    enum Order { Forward, Backward, Random };

    // Seconds, 0 to 300.
    int interval = 5;
    Order order = Forward;
    bool loop = true;
    bool transitionEffect = true;
    bool backgroundMusic = false;

    // The interval as a timer period; 0 s runs as 1 s, never as a busy 0 ms timer.
    int interval_msec() const;
};

struct ThumbnailPrefs
{
    QString folder;
    // Capacity of the thumbnail folder in megabytes.
    int folderSize = 16;
    int width = 100;
    int height = 70;
    int spacing = 20;
    int text_height = 20;
    bool smooth = false;
};

bool operator==(const LookPrefs &a, const LookPrefs &b);
bool operator==(const StartPrefs &a, const StartPrefs &b);
bool operator==(const ViewerPrefs &a, const ViewerPrefs &b);
bool operator==(const FilePrefs &a, const FilePrefs &b);
bool operator==(const SlideShowPrefs &a, const SlideShowPrefs &b);
bool operator==(const ThumbnailPrefs &a, const ThumbnailPrefs &b);

struct Preferences
{
    // The stored groups, one per page of the preferences dialog.
    enum Group { FontColor, Options, SlideShow, Thumbnail };

    LookPrefs look;
    StartPrefs start;
    ViewerPrefs viewer;
    FilePrefs files;
    SlideShowPrefs slideShow;
    ThumbnailPrefs thumbnail;

    // Reads every key; a missing key gives the default, a stored value converts as the settings
    // store converts it (a text that is no number reads as 0). Values are not clamped here: the
    // dialog's widgets hold them to their ranges.
    static Preferences load(const QString &dataDir);
    // Writes every key of the four groups; false when the store could not be written.
    bool save() const;
    // Removes a group's keys from the store, so that the next load() gives its defaults.
    static void removeGroup(Group group);
};

bool operator==(const Preferences &a, const Preferences &b);

inline bool operator!=(const LookPrefs &a, const LookPrefs &b)
{
    return !(a == b);
}
inline bool operator!=(const StartPrefs &a, const StartPrefs &b)
{
    return !(a == b);
}
inline bool operator!=(const ViewerPrefs &a, const ViewerPrefs &b)
{
    return !(a == b);
}
inline bool operator!=(const FilePrefs &a, const FilePrefs &b)
{
    return !(a == b);
}
inline bool operator!=(const SlideShowPrefs &a, const SlideShowPrefs &b)
{
    return !(a == b);
}
inline bool operator!=(const ThumbnailPrefs &a, const ThumbnailPrefs &b)
{
    return !(a == b);
}
inline bool operator!=(const Preferences &a, const Preferences &b)
{
    return !(a == b);
}

Q_DECLARE_METATYPE(Preferences)
