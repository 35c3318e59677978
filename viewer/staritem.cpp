/*
 * Draws a five-pointed star from one outline, which serves the painting, the bounds and the shape
 * alike; a new star stays hidden until its owner shows it.
 */
#include "viewer/staritem.h"

#include <QPainter>
#include <QtMath>

StarItem::StarItem(QGraphicsItem *parent) : QGraphicsPolygonItem(parent), polygon(starPolygon())
{
    // The base class works out its bounds from its own copy, so a later change to the field alone
    // would not reach them.
    setPolygon(polygon);
    setPen(Qt::NoPen);
    hide();
}

StarItem::~StarItem() = default;

QPolygonF StarItem::starPolygon()
{
    // Single precision with the program's own value of pi, so that every viewer draws the same star.
    const float step = 1.2566368f; // 0.4 pi
    QPolygonF star;
    // Each pass adds a tip and the notch after it: k = 0 gives (0, -10), then about (2.35, -3.24).
    for (int k = 0; k < 5; ++k) {
        const float outer = k * step - 1.570796f;
        const float inner = k * step + 5.3407064f;
        star << QPointF(10 * qCos(outer), 10 * qSin(outer)) << QPointF(4 * qCos(inner), 4 * qSin(inner));
    }
    return star;
}

void StarItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(color, Qt::SolidPattern));
    painter->drawPolygon(polygon, Qt::OddEvenFill);
}

QPainterPath StarItem::shape() const
{
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}
