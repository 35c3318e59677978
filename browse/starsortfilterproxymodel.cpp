#include "browse/starsortfilterproxymodel.h"

#include "browse/starrating.h"
#include "platform/parallelrunner.h"
#include "store/listcolumns.h"

#include <QDateTime>
#include <QSignalBlocker>

#include <climits>
#include <limits>

namespace {
int starCount(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<StarRating>())
        return value.value<StarRating>().star_count;
    return StarRating().star_count;
}
} // namespace

void StarSortFilterProxyModel::setSourceModel(QAbstractItemModel *source)
{
    for (const QMetaObject::Connection &c : qAsConst(sourceConnections))
        disconnect(c);
    sourceConnections.clear();
    clearSortKeys();
    // Connected before the base class connects its own handlers, so that a re-sort after a change
    // of the source never sees the values from before it.
    if (source) {
        const auto clear = [this] { clearSortKeys(); };
        sourceConnections << connect(source, &QAbstractItemModel::dataChanged, this, clear)
                          << connect(source, &QAbstractItemModel::rowsInserted, this, clear)
                          << connect(source, &QAbstractItemModel::rowsRemoved, this, clear)
                          << connect(source, &QAbstractItemModel::rowsMoved, this, clear)
                          << connect(source, &QAbstractItemModel::columnsInserted, this, clear)
                          << connect(source, &QAbstractItemModel::columnsRemoved, this, clear)
                          << connect(source, &QAbstractItemModel::modelReset, this, clear)
                          << connect(source, &QAbstractItemModel::layoutChanged, this, clear);
    }
    QSortFilterProxyModel::setSourceModel(source);
}

void StarSortFilterProxyModel::sort(int column, Qt::SortOrder order)
{
    // A sort the user asks for reads the rows afresh.
    clearSortKeys();
    prefetchSortKeys(column);
    QSortFilterProxyModel::sort(column, order);
}

void StarSortFilterProxyModel::clearSortKeys()
{
    keyColumn = -1;
    keys.clear();
}

const StarSortFilterProxyModel::SortKey &StarSortFilterProxyModel::sortKey(const QModelIndex &index) const
{
    if (keyColumn != index.column()) {
        keys.clear();
        keyColumn = index.column();
    }
    if (index.row() >= keys.size())
        keys.resize(qMax(index.row() + 1, index.model()->rowCount()));
    SortKey &key = keys[index.row()];
    if (!key.known)
        fillKey(key, index);
    return key;
}

void StarSortFilterProxyModel::fillKey(SortKey &key, const QModelIndex &index)
{
    key.value = index.data(SortKeyRole);
    if (!key.value.isValid())
        key.value = index.data(Qt::DisplayRole);
    switch (key.value.userType()) {
    case QMetaType::QDateTime: {
        // Comparing local date-times converts time zones at every step; compare instants instead.
        const QDateTime time = key.value.toDateTime();
        key.number = time.isValid() ? time.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        key.isNumber = true;
        break;
    }
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
        key.number = key.value.toLongLong();
        key.isNumber = true;
        break;
    default:
        break;
    }
    if (index.column() == listcolumn::Name)
        key.folded = key.value.toString().toCaseFolded();
    else if (index.column() == listcolumn::Rating) {
        key.number = starCount(key.value);
        key.isNumber = true;
    }
    key.folder = index.data(FolderRole).toBool();
    key.known = true;
}

void StarSortFilterProxyModel::prefetchSortKeys(int column) const
{
    QAbstractItemModel *source = sourceModel();
    if (!source || column < 0 || column >= source->columnCount() || column == listcolumn::Shuffle)
        return;
    const int rows = source->rowCount();
    if (rows == 0 || !source->index(0, column).data(SortKeyRole).isValid())
        return;
    keyColumn = column;
    keys = QVector<SortKey>(rows);
    // Sort keys of this kind come from the disk, one stat a row; the rows are read on every core.
    ParallelRunner().run(rows, 1024, qint64(rows) * 64, [&](int begin, int end) {
        for (int row = begin; row < end; ++row)
            fillKey(keys[row], source->index(row, column));
    });
}

void StarSortFilterProxyModel::setFixedFilter(const QString &text)
{
    // Scattered rows that come or go one run at a time cost the views a pass over all their rows
    // per run; told as one layout change they re-lay out once. Persistent indexes and the
    // selection follow either way.
    emit layoutAboutToBeChanged();
    {
        const QSignalBlocker quiet(this);
        setFilterFixedString(text);
    }
    emit layoutChanged();
}

bool StarSortFilterProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (!left.model() || left.row() < 0 || right.row() < 0)
        return QSortFilterProxyModel::lessThan(left, right);
    const SortKey &l = sortKey(left);
    const SortKey &r = sortKey(right);
    const bool leftFolder = l.folder;
    const bool rightFolder = r.folder;
    if (leftFolder != rightFolder) {
        // Descending asks whether right < left; answer so that folders stay on top either way.
        const bool ascending = sortOrder() == Qt::AscendingOrder;
        return leftFolder ? ascending : !ascending;
    }

    switch (left.column()) {
    case listcolumn::Name: {
        const int byName = QString::compare(l.folded, r.folded, Qt::CaseSensitive);
        // "IMG.JPG" and "img.jpg" are two files; give them a fixed order of their own.
        return byName != 0 ? byName < 0
                           : QString::compare(l.value.toString(), r.value.toString(), Qt::CaseSensitive) < 0;
    }
    case listcolumn::Rating:
        return l.number < r.number;
    case listcolumn::Shuffle: {
        // Rows beyond the last shuffle (a larger folder opened since) have no key; they go first.
        const auto key = [this](int row) {
            return row >= 0 && row < random_keys.size() ? random_keys.at(row) : INT_MIN;
        };
        return key(left.row()) < key(right.row());
    }
    default:
        if (l.isNumber && r.isNumber)
            return l.number < r.number;
        return standardLess(l.value, r.value);
    }
}

bool StarSortFilterProxyModel::standardLess(const QVariant &left, const QVariant &right) const
{
    // The proxy framework's own ordering of display values, on the values read once per sort.
    if (!left.isValid())
        return false;
    if (!right.isValid())
        return true;
    switch (left.userType()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return left.toLongLong() < right.toLongLong();
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return left.toULongLong() < right.toULongLong();
    case QMetaType::Float:
    case QMetaType::Double:
        return left.toDouble() < right.toDouble();
    case QMetaType::QChar:
        return left.toChar() < right.toChar();
    case QMetaType::QDate:
        return left.toDate() < right.toDate();
    case QMetaType::QTime:
        return left.toTime() < right.toTime();
    case QMetaType::QDateTime:
        return left.toDateTime() < right.toDateTime();
    default:
        if (isSortLocaleAware())
            return left.toString().localeAwareCompare(right.toString()) < 0;
        return left.toString().compare(right.toString(), sortCaseSensitivity()) < 0;
    }
}
