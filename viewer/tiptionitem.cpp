/*
 * Shows a caption as a text item whose cursor tells, while the mouse is over it, whether it can be
 * moved.
 */
#include "viewer/tiptionitem.h"

#include <QCursor>

TiptionItem::TiptionItem(const Tiption &t, QGraphicsItem *parent) : QGraphicsTextItem(parent), tiption(t)
{
    setAcceptHoverEvents(true);
}

TiptionItem::~TiptionItem() = default;

void TiptionItem::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    // The flag is read at each entry, so a change of it shows at the next one.
    setCursor(flags() & ItemIsMovable ? Qt::SizeAllCursor : Qt::UpArrowCursor);
}

void TiptionItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    unsetCursor();
}
