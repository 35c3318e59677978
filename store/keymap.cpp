/*
 * Holds the built-in key for each binding and lets a user's stream file take precedence over it.
 * read() replaces the map with the file's valid pairs, and set_defaults() then fills in the ids
 * still missing, so it has to run second: read() begins by clearing the map. A compile-time check
 * ties the order of the defaults table to the binding ids, because lookups index the table
 * directly.
 */
#include "store/keymap.h"

#include <QDataStream>
#include <QFile>
#include <QStandardPaths>

namespace {
constexpr struct
{
    KeyMap::Binding id;
    qint32 code;
} Defaults[] = {
    {KeyMap::RotateClockwise, Qt::Key_R},
    {KeyMap::RotateCounterClockwise, Qt::SHIFT | Qt::Key_R},
    {KeyMap::FlipHorizontally, Qt::Key_H},
    {KeyMap::FlipVertically, Qt::Key_V},
    {KeyMap::ZoomIn, Qt::Key_Plus},
    {KeyMap::ZoomOut, Qt::Key_Minus},
    {KeyMap::DefaultZoom, Qt::Key_0},
    {KeyMap::FitToWindow, Qt::Key_W},
    {KeyMap::FitToWidth, Qt::SHIFT | Qt::Key_W},
    {KeyMap::FitToHeight, Qt::SHIFT | Qt::Key_H},
    {KeyMap::FullScreen, Qt::Key_F},
    {KeyMap::StartSlideshow, Qt::Key_S},
    {KeyMap::PlayAnimation, Qt::Key_A},
    {KeyMap::Open, Qt::CTRL | Qt::Key_O},
    {KeyMap::SaveAs, Qt::CTRL | Qt::Key_S},
    {KeyMap::Print, Qt::CTRL | Qt::Key_P},
    {KeyMap::Quit, Qt::ALT | Qt::Key_X},
    {KeyMap::OpenEditWindow, Qt::Key_E},
    {KeyMap::SearchFilter, Qt::CTRL | Qt::Key_F},
    {KeyMap::UnsetFilter, Qt::Key_U},
    {KeyMap::Preference, Qt::Key_P},
    {KeyMap::CreateNewFolder, Qt::CTRL | Qt::Key_N},
    {KeyMap::Rename, Qt::Key_F2},
    {KeyMap::Copy, Qt::CTRL | Qt::Key_C},
    {KeyMap::Cut, Qt::CTRL | Qt::Key_X},
    {KeyMap::Paste, Qt::CTRL | Qt::Key_V},
    {KeyMap::Delete, Qt::Key_Delete},
    {KeyMap::CopyTo, Qt::Key_C},
    {KeyMap::MoveTo, Qt::Key_M},
    {KeyMap::InvertTags, Qt::Key_T},
    {KeyMap::ClearTags, Qt::SHIFT | Qt::Key_T},
    {KeyMap::OpenFolder, Qt::Key_O},
};

// The table is indexed by binding id.
constexpr bool inIdOrder()
{
    int id = 0;
    for (const auto &d : Defaults) {
        if (d.id != id++)
            return false;
    }
    // Catches a table that is too short as well: with 31 entries the loop ends at id 31, while
    // Count is 32.
    return id == KeyMap::Count;
}
static_assert(inIdOrder(), "one default per binding id, in id order");
} // namespace

qint32 KeyMap::defaultCode(int id)
{
    return id >= 0 && id < Count ? Defaults[id].code : 0;
}

QString KeyMap::filePath()
{
    return QStandardPaths::standardLocations(QStandardPaths::AppDataLocation).value(0) +
           QStringLiteral("/mykeymap.kmp");
}

bool KeyMap::read(const QString &path)
{
    map.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_5_6);
    quint32 n = 0;
    in >> n;
    // Collected apart from the map, so a file that breaks off in its third pair leaves nothing of
    // the first two behind.
    QMap<qint32, qint32> read;
    // Pair by pair: the count alone never sizes anything.
    for (quint32 i = 0; in.status() == QDataStream::Ok && i < n; ++i) {
        qint32 id = 0;
        qint32 code = 0;
        in >> id >> code;
        if (in.status() == QDataStream::Ok && id >= 0 && id < Count)
            read.insert(id, code);
    }
    if (in.status() != QDataStream::Ok)
        return false;
    map = read;
    return true;
}

void KeyMap::set_defaults()
{
    for (int id = 0; id < Count; ++id) {
        // Tests for the id, not for a non-zero code: a pair such as {Quit, 0} read from the file
        // stays, and that binding has no key.
        if (!map.contains(id))
            map.insert(id, Defaults[id].code);
    }
}
