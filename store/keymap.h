#pragma once

#include <QMap>
#include <QString>

// The 32 keyboard bindings of the main window: binding id -> key code (a Qt key ORed with the
// modifier bits of QKeySequence; 0 means no key). The user may override any of them in the file
// "mykeymap.kmp", which the program reads but never writes.
class KeyMap
{
public:
    static constexpr int Count = 32;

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
