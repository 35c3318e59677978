#include "store/ljifile.h"

#include <QDataStream>
#include <QDebug>
#include <QFile>
#include "platform/savefile.h"

namespace ljifile {

void read(QDataStream &in, QList<JpgInfo> *list, QString *lastName)
{
    QList<JpgInfo> records;
    QString name;
    in >> records;
    if (!in.atEnd())
        in >> name;
    if (list)
        *list = records;
    if (lastName)
        *lastName = name.isNull() ? QStringLiteral("") : name;
}

bool readFile(const QString &path, QList<JpgInfo> *list, QString *lastName)
{
    if (list)
        list->clear();
    if (lastName)
        *lastName = QStringLiteral("");
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    QDataStream in(&file);
    in.setVersion(StreamVersion);
    read(in, list, lastName);
    return true;
}

QByteArray serialize(const QList<JpgInfo> &list, const QString &lastName)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(StreamVersion);
    out << list << lastName;
    return bytes;
}

bool writeFile(const QString &path, const QList<JpgInfo> &list, const QString &lastName)
{
    return platform::saveFile(path, [&](QIODevice &device) {
        QDataStream out(&device);
        out.setVersion(StreamVersion);
        out << list << lastName;
        return out.status() == QDataStream::Ok;
    });
}

} // namespace ljifile
