#pragma once

#include "store/jpginfo.h"

#include <QList>
#include <QString>

class QDataStream;

// One backup of one folder's list: the folder, the local time of the backup as
// "yyyy-MM-dd HH:mm", and the records as they were.
class JpgInfoObj
{
public:
    static const QString DateFormat; // "yyyy-MM-dd HH:mm"

    QString dirPath;
    QString dateText;
    QList<JpgInfo> list_jpginfo;
};

QDataStream &operator<<(QDataStream &out, const JpgInfoObj &obj);
QDataStream &operator>>(QDataStream &in, JpgInfoObj &obj);
