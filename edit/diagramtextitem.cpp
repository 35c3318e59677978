/*
 * A scene text box that switches between a movable item and a text editor, and reports selection
 * changes and loss of focus as signals.
 */
#include "edit/diagramtextitem.h"

#include "edit/itemmenu_p.h"

#include <QGraphicsSceneContextMenuEvent>

DiagramTextItem::DiagramTextItem(QMenu *context_menu, QGraphicsItem *parent)
    : QGraphicsTextItem(parent), context_menu(context_menu)
{
    setFlags(ItemIsMovable | ItemIsSelectable);
}

void DiagramTextItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    // Switched on before the base class gets the event, so that this same double click already
    // reaches the text editor.
    if (textInteractionFlags() == Qt::NoTextInteraction)
        setTextInteractionFlags(Qt::TextEditorInteraction);
    QGraphicsTextItem::mouseDoubleClickEvent(event);
}

void DiagramTextItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    openItemMenu(this, context_menu, event->screenPos());
}

void DiagramTextItem::focusOutEvent(QFocusEvent *event)
{
    setTextInteractionFlags(Qt::NoTextInteraction);
    // Sent on loss of focus even if the item stays selected, so a receiver must cope with a second
    // signal from itemChange().
    emit textItem_deselected(this);
    QGraphicsTextItem::focusOutEvent(event);
}

QVariant DiagramTextItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemSelectedHasChanged) {
        if (isSelected())
            emit textItem_selected(this);
        else
            emit textItem_deselected(this);
    }
    return value;
}
