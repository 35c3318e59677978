#include "store/jpginfo.h"

#include <QDataStream>

JpgInfo JpgInfo::newEntry(const QString &name, bool folder)
{
    JpgInfo info;
    info.filename = name;
    info.rotation = folder ? FolderRotation : qint16(0);
    return info;
}

QTransform viewTransform(const JpgInfo &info)
{
    QTransform t;
    // QTransform applies the last operation first: scale() before rotate() turns, then mirrors.
    t.scale(info.hflip ? 1 : -1, info.vflip ? 1 : -1);
    if (!info.isFolder())
        t.rotate(info.rotation);
    return t;
}

namespace {

// Reads count-prefixed items one by one until the count or the data ends. The item during which
// the data ran out is still kept.
template <typename T> void readItems(QDataStream &in, QList<T> &list)
{
    list.clear();
    quint32 count = 0;
    in >> count;
    for (quint32 i = 0; i < count && !in.atEnd(); ++i) {
        T item{};
        in >> item;
        list.append(item);
    }
}

template <typename T> void writeItems(QDataStream &out, const QList<T> &list)
{
    out << quint32(list.size());
    for (const T &item : list)
        out << item;
}

} // namespace

QDataStream &operator<<(QDataStream &out, const JpgInfo &info)
{
    out << info.filename << info.rotation << info.hflip << info.vflip << info.zoom << info.scroll_pos_zoom
        << info.scroll_pos_fit << info.rating;
    writeItems(out, info.categories);
    writeItems(out, info.list_tiption);
    return out;
}

QDataStream &operator>>(QDataStream &in, JpgInfo &info)
{
    in >> info.filename >> info.rotation >> info.hflip >> info.vflip >> info.zoom >> info.scroll_pos_zoom >>
        info.scroll_pos_fit >> info.rating;
    readItems(in, info.categories);
    readItems(in, info.list_tiption);
    return in;
}

QDataStream &operator<<(QDataStream &out, const QList<JpgInfo> &list)
{
    writeItems(out, list);
    return out;
}

QDataStream &operator>>(QDataStream &in, QList<JpgInfo> &list)
{
    readItems(in, list);
    return in;
}
