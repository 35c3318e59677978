/*
 * Chooses by the type of the display value: a StarRating draws and measures itself, other values
 * go to QStyledItemDelegate.
 */
#include "browse/stardelegate.h"

#include "browse/starrating.h"

#include <QPainter>

void StarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::DisplayRole);
    if (value.userType() != qMetaTypeId<StarRating>()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const StarRating rating = value.value<StarRating>();
    // The base class is bypassed here, so the selection background is filled by hand, before the
    // stars it would otherwise cover.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, option.palette.highlight());
    rating.paint(painter, option.rect, option.palette);
}

QSize StarDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::DisplayRole);
    // Five slots at 20 pixels each ask for 100 by 20.
    if (value.userType() == qMetaTypeId<StarRating>())
        return value.value<StarRating>().sizeHint();
    return QStyledItemDelegate::sizeHint(option, index);
}
