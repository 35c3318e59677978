#pragma once

#include <QDirModel>

// The model of the visited-folders completer: shows each folder as its full native path.
class DirModel : public QDirModel
{
public:
    explicit DirModel(QObject *parent = nullptr);

    // Native path of `path` without a trailing separator, except for a root that is only one.
    static QString displayPath(const QString &path);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
