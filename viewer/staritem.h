#pragma once

#include <QColor>
#include <QGraphicsPolygonItem>
#include <QObject>
#include <QPainterPath>
#include <QPolygonF>

class QGraphicsDropShadowEffect;

// One of the five rating stars a viewer draws in the top right corner of its visible area.
class StarItem : public QObject, public QGraphicsPolygonItem
{
    Q_OBJECT

public:
    enum { Type = QGraphicsItem::UserType + 1701 };

    explicit StarItem(QGraphicsItem *parent = nullptr);
    ~StarItem() override;

    // The five-pointed outline in item units (y down): outer radius 10, inner radius 4, top first.
    static QPolygonF starPolygon();

    int type() const override { return Type; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    QPainterPath shape() const override;

    QPolygonF polygon;
    QColor color = Qt::yellow;
    QGraphicsDropShadowEffect *shadow_effect = nullptr; // owned by the item once set
};
