#pragma once

#include <QSortFilterProxyModel>
#include <QVector>

// The one proxy between the folder list model and both the table and the grid. Folders stay above
// files in both orders; the name sorts without regard to case, the rating by star count and the
// shuffle column by the keys of the last shuffle.
class StarSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    static constexpr int NameColumn = 0;
    static constexpr int RatingColumn = 6;
    static constexpr int ShuffleColumn = 9;
    static constexpr int FolderRole = Qt::UserRole + 1;

    using QSortFilterProxyModel::QSortFilterProxyModel;

    // One key per list row, by list-model row; written by the shuffle command.
    QVector<int> random_keys;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
