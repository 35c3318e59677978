#include "browse/dirmodel.h"

#include <QDir>

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
DirModel::DirModel(QObject *parent) : QDirModel(parent) {}
QT_WARNING_POP

QString DirModel::displayPath(const QString &path)
{
    QString text = QDir::toNativeSeparators(path);
    // "C:\" shows as "C:", but the Unix root "/" would become an empty name.
    if (text.size() > 1 && text.endsWith(QDir::separator()))
        text.chop(1);
    return text;
}

QVariant DirModel::data(const QModelIndex &index, int role) const
{
    if (index.column() == 0 && role == Qt::DisplayRole)
        return displayPath(filePath(index));
    return QDirModel::data(index, role);
}
