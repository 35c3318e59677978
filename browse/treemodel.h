#pragma once

#include <QDirModel>
#include <QList>
#include <QMimeData>
#include <QString>

// Drag payload of tree folders. Its own class so that a drop can tell a drag from this process.
class DirsMimeData : public QMimeData
{
    Q_OBJECT
};

// The folder tree's model: folders only, by name, ignoring case. Drops of a tree folder or of rows
// of the current folder's list onto a folder become `drop` signals for the copy and move commands.
class TreeModel : public QDirModel
{
    Q_OBJECT
public:
    static const QString DirsMimeType; // "application/copy_cut_dirdn.list"
    static const QString RowsMimeType; // "application/copy_cut_row.list"

    explicit TreeModel(QObject *parent = nullptr);

    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The payload format of the folder drag: QStrings back to back, read until the data ends.
    static QByteArray encodeDirs(const QStringList &dirs);
    static QStringList decodeDirs(const QByteArray &bytes);

signals:
    void drop(QList<int> indexes, QString target_dirdfn, Qt::DropAction drop_action);
    void drop(QString src_dirdn, QString dst_dirdn, Qt::DropAction drop_action);

private:
    bool acceptsDrop(const QMimeData *data, int column) const;
};
