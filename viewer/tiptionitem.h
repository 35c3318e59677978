#pragma once

#include "store/tiption.h"

#include <QGraphicsTextItem>

class QGraphicsDropShadowEffect;

// One caption drawn over the picture at its stored position; its detail is the tool tip.
class TiptionItem : public QGraphicsTextItem
{
    Q_OBJECT

public:
    enum { Type = QGraphicsItem::UserType + 1702 };

    explicit TiptionItem(const Tiption &t, QGraphicsItem *parent = nullptr);
    ~TiptionItem() override;

    int type() const override { return Type; }

    Tiption tiption;
    QGraphicsDropShadowEffect *shadow_effect = nullptr; // owned by the item once set

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
};
