#pragma once

#include <QMetaType>
#include <QPolygonF>
#include <QSize>

class QPainter;
class QPalette;
class QRect;

// The value of the rating column: a row of `max_star_count` slots, the first `star_count` of them
// filled with a star. Drawn at 20 pixels a slot.
class StarRating
{
public:
    explicit StarRating(int starCount = 1, int maxStarCount = 5);

    void paint(QPainter *painter, const QRect &rect, const QPalette &palette) const;
    QSize sizeHint() const;

    QPolygonF star_polygon;
    int star_count;
    int max_star_count;
};

Q_DECLARE_METATYPE(StarRating)
