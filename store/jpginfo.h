#pragma once

#include "store/tiption.h"

#include <QList>
#include <QMetaType>
#include <QPoint>
#include <QString>
#include <QTransform>

class QDataStream;

// One entry of a folder list: a picture file or a sub-folder, with the user's data for it and
// the view state the viewer restores.
class JpgInfo
{
public:
    // Rotation value that marks a sub-folder entry.
    static constexpr qint16 FolderRotation = -1111;

    JpgInfo() = default;

    // A new entry as the folder scan makes it: not mirrored, not turned, zoom 100, nothing else.
    static JpgInfo newEntry(const QString &name, bool folder);

    bool isFolder() const { return rotation == FolderRotation; }
    // Rotation 0 and not mirrored.
    bool isUntouched() const { return rotation == 0 && hflip && vflip; }

    QString filename;
    qint16 rotation = 0; // 0, 90, 180, 270 degrees clockwise, or FolderRotation
    bool hflip = true;   // true: not mirrored left to right
    bool vflip = true;   // true: not mirrored top to bottom
    float zoom = 100;
    QPoint scroll_pos_zoom;
    QPoint scroll_pos_fit;
    qint8 rating = 0;         // 0 to 5
    QList<qint16> categories; // id 0 is the tag mark
    QList<Tiption> list_tiption;
};

Q_DECLARE_METATYPE(JpgInfo)

// The transform that shows a stored picture as the record says: turned by `rotation` first, then
// mirrored by the flips. This order gives the standard EXIF orientations for the flags the EXIF
// reader derives. Use it with QImage::transformed(), which keeps the result at the origin.
QTransform viewTransform(const JpgInfo &info);

QDataStream &operator<<(QDataStream &out, const JpgInfo &info);
QDataStream &operator>>(QDataStream &in, JpgInfo &info);

// A folder list travels as a count and the records. Reading stops where the data ends, whatever
// the count says, and never reserves room for the count.
QDataStream &operator<<(QDataStream &out, const QList<JpgInfo> &list);
QDataStream &operator>>(QDataStream &in, QList<JpgInfo> &list);
