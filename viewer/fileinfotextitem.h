#pragma once

#include <QGraphicsTextItem>

// The viewer's one-line file information, kept apart from captions by its type.
class FileInfoTextItem : public QGraphicsTextItem
{
public:
    enum { Type = QGraphicsItem::UserType + 1703 };

    using QGraphicsTextItem::QGraphicsTextItem;
    ~FileInfoTextItem() override = default;

    int type() const override { return Type; }
};
