#pragma once

#include <QList>
#include <QSortFilterProxyModel>
#include <QVector>

// The one proxy between the folder list model and both the table and the grid. Folders stay above
// files in both orders; the name sorts without regard to case, the rating by star count and the
// shuffle column by the keys of the last shuffle.
class StarSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    static constexpr int FolderRole = Qt::UserRole + 1;
    // A source may give a cheaper value to sort by than the one it shows (sizes and dates as
    // numbers); without one the shown value is used. A source that gives it for a column gives it
    // for every row of it, and answers it (with FolderRole and index()) from worker threads too:
    // the keys of a large folder are read in parallel.
    static constexpr int SortKeyRole = Qt::UserRole + 2;

    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setSourceModel(QAbstractItemModel *source) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // setFilterFixedString() told to the views as one layout change.
    void setFixedFilter(const QString &text);

    // One key per list row, by list-model row; written by the shuffle command.
    QVector<int> random_keys;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    // The source's sizes and dates come from the disk; a sort compares each row about log n
    // times, so each row's value is read once per sort and kept until the source changes.
    struct SortKey
    {
        QVariant value;
        QString folded; // the name column: the case-folded name, compared first
        qint64 number = 0;
        bool isNumber = false; // number holds the value (whole numbers, instants, star counts)
        bool folder = false;
        bool known = false;
    };
    // The key of a row; the keys of all rows are allocated at once, so references stay valid.
    const SortKey &sortKey(const QModelIndex &index) const;
    static void fillKey(SortKey &key, const QModelIndex &index);
    void prefetchSortKeys(int column) const;
    bool standardLess(const QVariant &left, const QVariant &right) const;
    void clearSortKeys();

    mutable int keyColumn = -1;
    mutable QVector<SortKey> keys;
    QList<QMetaObject::Connection> sourceConnections;
};
