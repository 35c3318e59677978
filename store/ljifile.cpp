#include "store/ljifile.h"

#include <QDataStream>
#include <QDebug>
#include <QFile>
#include <QSaveFile>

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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << "ljifile::writeFile: cannot open" << path << file.errorString();
        return false;
    }
    QDataStream out(&file);
    out.setVersion(StreamVersion);
    out << list << lastName;
    // QSaveFile::commit() can miss an error of the final buffer flush, so flush here and check.
    if (out.status() != QDataStream::Ok || !file.flush()) {
        file.cancelWriting();
        qDebug() << "ljifile::writeFile: write failed" << path;
        return false;
    }
    if (!file.commit()) {
        qDebug() << "ljifile::writeFile: commit failed" << path << file.errorString();
        return false;
    }
    return true;
}

} // namespace ljifile
