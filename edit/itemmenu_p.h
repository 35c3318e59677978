#pragma once

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QMenu>
#include <QPoint>

// A right click on a drawing item makes it the only selected item and opens its menu, if it has
// one.
inline void selectOnly(QGraphicsItem *item)
{
    if (QGraphicsScene *scene = item->scene())
        scene->clearSelection();
    item->setSelected(true);
}

inline void openItemMenu(QGraphicsItem *item, QMenu *menu, const QPoint &screen_pos)
{
    selectOnly(item);
    if (menu)
        menu->exec(screen_pos);
}

// Deselects everything before a new drawing starts.
inline void clearSceneSelection(QGraphicsItem *item)
{
    if (QGraphicsScene *scene = item->scene())
        scene->clearSelection();
}

inline void updateScene(QGraphicsItem *item)
{
    if (QGraphicsScene *scene = item->scene())
        scene->update();
}
