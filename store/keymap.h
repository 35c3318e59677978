#pragma once

#include <QMap>
#include <QString>

// The 32 keyboard bindings of the main window: binding id -> key code (a Qt key ORed with the
// modifier bits of QKeySequence; 0 means no key). The user may override any of them in the file
// "mykeymap.kmp", which the program reads but never writes.
class KeyMap
{
public:
    // Binding ids; the numbers are those of the key-map file.
    enum Binding : qint32 {
        RotateClockwise = 0, RotateCounterClockwise = 1, FlipHorizontally = 2, FlipVertically = 3,
        ZoomIn = 4, ZoomOut = 5, DefaultZoom = 6, FitToWindow = 7, FitToWidth = 8, FitToHeight = 9,
        FullScreen = 10, StartSlideshow = 11, PlayAnimation = 12, Open = 13, SaveAs = 14, Print = 15,
        Quit = 16, OpenEditWindow = 17, SearchFilter = 18, UnsetFilter = 19, Preference = 20,
        CreateNewFolder = 21, Rename = 22, Copy = 23, Cut = 24, Paste = 25, Delete = 26, CopyTo = 27,
        MoveTo = 28, InvertTags = 29, ClearTags = 30, OpenFolder = 31
    };
    static constexpr int Count = OpenFolder + 1;

    // The default code of a binding id 0 to 31; 0 for any other id.
    static qint32 defaultCode(int id);

    // The key-map file in the application-data folder of the named application, asked at run time.
    static QString filePath();

    // Reads one map (version 17 stream: quint32 count, then id/code pairs). A missing, empty,
    // truncated or malformed file leaves the map empty and returns false. Ids outside 0 to 31 are
    // dropped; for a repeated id the pair read last counts.
    bool read(const QString &path);

    // Gives every id 0 to 31 that the map lacks its default code.
    void set_defaults();

    qint32 code(int id) const { return map.value(id, 0); }

    QMap<qint32, qint32> map;
};
