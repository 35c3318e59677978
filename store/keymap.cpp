#include "store/keymap.h"

#include <QDataStream>
#include <QFile>
#include <QStandardPaths>

namespace {
// Indexed by binding id.
constexpr qint32 Defaults[KeyMap::Count] = {
    0x52,      0x2000052, 0x48,      0x56, 0x2b, 0x2d,      0x30,      0x57,
    0x2000057, 0x2000048, 0x46,      0x53, 0x41, 0x400004f, 0x4000053, 0x4000050,
    0x8000058, 0x45,      0x4000046, 0x55, 0x50, 0x400004e, 0x1000031, 0x4000043,
    0x4000058, 0x4000056, 0x1000007, 0x43, 0x4d, 0x54,      0x2000054, 0x4f,
};
} // namespace

qint32 KeyMap::defaultCode(int id)
{
    return id >= 0 && id < Count ? Defaults[id] : 0;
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
        if (!map.contains(id))
            map.insert(id, Defaults[id]);
    }
}
