#pragma once

#include <QColor>
#include <QFont>

// The preference values the overlays are drawn with, filled by the main window from the
// preferences dialog whenever they change. Defaults are those of a fresh installation.
struct OverlayLooks
{
    enum FileInfoShow { ShowAlways = 0, ShowInFullScreen = 1, ShowNever = 2 };

    QFont fileInfo_font{QStringLiteral("Arial"), 8, QFont::Normal};
    QColor fileInfo_color = Qt::white;
    QColor fileInfo_shadow_color = Qt::black;
    int fileInfo_shadow_offset = 1;
    int fileInfo_shadow_blurRadius = 5;
    int show_fileInfoText = ShowInFullScreen;

    QColor star_color{0xff, 0xd7, 0x00}; // alpha already that of the star-alpha slider
    QColor star_shadow_color = Qt::black;
    int star_shadow_offset = 1;
    int star_shadow_blurRadius = 5;

    QFont captionDetail_font{QStringLiteral("Arial"), 12, QFont::Normal};
    QColor caption_shadow_color = Qt::black;
    int caption_shadow_offset = 1;
    int caption_shadow_blurRadius = 5;
};
