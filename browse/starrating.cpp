#include "browse/starrating.h"

#include <QPainter>
#include <QPalette>
#include <QRect>

#include <cmath>

namespace {
constexpr int PaintScale = 20;
}

namespace {
QPolygonF makeStar()
{
    // The outline was always drawn with pi taken as 3.14; keep it so that the stars look the same.
    QPolygonF star;
    star << QPointF(1.0, 0.5);
    for (int i = 1; i < 5; ++i)
        star << QPointF(0.5 + 0.5 * std::cos(0.8 * i * 3.14), 0.5 + 0.5 * std::sin(0.8 * i * 3.14));
    return star;
}
} // namespace

// The model makes a value per request (and the sort per comparison), so the outline is shared.
StarRating::StarRating(int starCount, int maxStarCount) : star_count(starCount), max_star_count(maxStarCount)
{
    static const QPolygonF star = makeStar();
    star_polygon = star;
}

QSize StarRating::sizeHint() const
{
    return QSize(qRound(double(PaintScale) * max_star_count), PaintScale);
}

void StarRating::paint(QPainter *painter, const QRect &rect, const QPalette &palette) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette.windowText());
    painter->translate(rect.x(), rect.y() + (rect.height() - PaintScale) / 2);
    painter->scale(PaintScale, PaintScale);
    for (int i = 0; i < max_star_count; ++i) {
        if (i < star_count)
            painter->drawPolygon(star_polygon, Qt::WindingFill);
        painter->translate(1.0, 0.0);
    }
    painter->restore();
}
