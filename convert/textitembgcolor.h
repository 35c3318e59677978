#pragma once

#include <QColor>
#include <QGraphicsTextItem>

// A text item that fills its whole box, margins included, with a colour of its own before the
// text is drawn.
class TextItemBgColor : public QGraphicsTextItem
{
    Q_OBJECT

public:
    using QGraphicsTextItem::QGraphicsTextItem;
    ~TextItemBgColor() override = default;

    QColor bgColor{255, 255, 255, 0};

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
};
