/*
 * Streams a backup as folder, date text and records; reading must keep the field order used for
 * writing.
 */
#include "store/jpginfoobj.h"

#include <QDataStream>

const QString JpgInfoObj::DateFormat = QStringLiteral("yyyy-MM-dd HH:mm");

QDataStream &operator<<(QDataStream &out, const JpgInfoObj &obj)
{
    return out << obj.dirPath << obj.dateText << obj.list_jpginfo;
}

QDataStream &operator>>(QDataStream &in, JpgInfoObj &obj)
{
    return in >> obj.dirPath >> obj.dateText >> obj.list_jpginfo;
}
