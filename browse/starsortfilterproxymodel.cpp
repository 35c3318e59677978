#include "browse/starsortfilterproxymodel.h"

#include "browse/starrating.h"

#include <climits>

namespace {
int starCount(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<StarRating>())
        return value.value<StarRating>().star_count;
    return StarRating().star_count;
}
} // namespace

bool StarSortFilterProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QAbstractItemModel *source = left.model();
    if (!source)
        return QSortFilterProxyModel::lessThan(left, right);
    const bool leftFolder = source->data(left, FolderRole).toBool();
    const bool rightFolder = source->data(right, FolderRole).toBool();
    if (leftFolder != rightFolder) {
        // Descending asks whether right < left; answer so that folders stay on top either way.
        const bool ascending = sortOrder() == Qt::AscendingOrder;
        return leftFolder ? ascending : !ascending;
    }

    switch (left.column()) {
    case NameColumn: {
        const QString a = source->data(left, Qt::DisplayRole).toString();
        const QString b = source->data(right, Qt::DisplayRole).toString();
        const int byName = QString::compare(a, b, Qt::CaseInsensitive);
        // "IMG.JPG" and "img.jpg" are two files; give them a fixed order of their own.
        return byName != 0 ? byName < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
    }
    case RatingColumn:
        return starCount(source->data(left, Qt::DisplayRole)) < starCount(source->data(right, Qt::DisplayRole));
    case ShuffleColumn: {
        // Rows beyond the last shuffle (a larger folder opened since) have no key; they go first.
        const auto key = [this](int row) {
            return row >= 0 && row < random_keys.size() ? random_keys.at(row) : INT_MIN;
        };
        return key(left.row()) < key(right.row());
    }
    default:
        return QSortFilterProxyModel::lessThan(left, right);
    }
}
