#pragma once

#include <QGraphicsTextItem>

class QMenu;

// A text box placed by a click in draw mode 6. It is edited while it has the focus; losing the
// focus ends editing until the next double click.
class DiagramTextItem : public QGraphicsTextItem
{
    Q_OBJECT

public:
    enum { Type = UserType + 100 };

    explicit DiagramTextItem(QMenu *context_menu, QGraphicsItem *parent = nullptr);

    int type() const override { return Type; }

signals:
    void textItem_deselected(DiagramTextItem *item);
    void textItem_selected(QGraphicsItem *item);

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    QMenu *context_menu;
};
