/*
 * Derives a thumbnail's file name from the picture's folder and name alone, so a renamed or moved
 * picture maps to a different thumbnail file.
 */
#include "store/thumbnailname.h"

#include <QCryptographicHash>

QString thumbnailFileName(const QString &folder, const QString &name)
{
    const QByteArray key = (folder + QLatin1Char('/') + name).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}

QString thumbnailFilePath(const QString &thumbnailFolder, const QString &folder, const QString &name)
{
    return thumbnailFolder + QLatin1Char('/') + thumbnailFileName(folder, name);
}
