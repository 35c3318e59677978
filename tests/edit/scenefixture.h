#pragma once

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMap>
#include <QPainterPath>
#include <QtTest>

// A bare scene shown 1:1 in a frameless view, and mouse events sent to the scene at exact scene
// points. The system cursor follows every event, so that the items' under-mouse tests see it
// where a real mouse would be.
class SceneMouse
{
public:
    SceneMouse()
    {
        scene.setSceneRect(-200, -200, 800, 800);
        view.setScene(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFixedSize(800, 800);
        view.show();
        view.centerOn(200, 200);
        // Away from every item, so that no handle counts as under the mouse before the test moves.
        QCursor::setPos(screenPoint(QPointF(590, 590)));
    }

    QPoint screenPoint(const QPointF &scene_pos) const
    {
        return view.viewport()->mapToGlobal(view.mapFromScene(scene_pos));
    }

    void press(const QPointF &pos, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        buttons |= button;
        down[button] = pos;
        send(QEvent::GraphicsSceneMousePress, pos, button, modifiers);
    }
    void move(const QPointF &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::GraphicsSceneMouseMove, pos, Qt::NoButton, modifiers);
    }
    void release(const QPointF &pos, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        buttons &= ~button;
        send(QEvent::GraphicsSceneMouseRelease, pos, button, modifiers);
    }
    void doubleClick(const QPointF &pos)
    {
        buttons |= Qt::LeftButton;
        down[Qt::LeftButton] = pos;
        send(QEvent::GraphicsSceneMouseDoubleClick, pos, Qt::LeftButton, Qt::NoModifier);
        release(pos);
    }
    void click(const QPointF &pos, Qt::MouseButton button = Qt::LeftButton)
    {
        press(pos, button);
        release(pos, button);
    }
    void drag(const QPointF &from, const QPointF &to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(from, Qt::LeftButton, modifiers);
        move(to, modifiers);
        release(to, Qt::LeftButton, modifiers);
    }
    // Where the cursor rests without any button.
    void hover(const QPointF &pos) { move(pos); }

    QGraphicsScene scene;
    QGraphicsView view;

private:
    void send(QEvent::Type type, const QPointF &pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
    {
        const QPoint screen = screenPoint(pos);
        QCursor::setPos(screen);
        QGraphicsSceneMouseEvent event(type);
        event.setWidget(view.viewport());
        event.setScenePos(pos);
        event.setScreenPos(screen);
        event.setLastScenePos(last);
        event.setLastScreenPos(screenPoint(last));
        for (auto it = down.constBegin(); it != down.constEnd(); ++it) {
            event.setButtonDownScenePos(it.key(), it.value());
            event.setButtonDownScreenPos(it.key(), screenPoint(it.value()));
        }
        event.setButton(button);
        event.setButtons(buttons);
        event.setModifiers(modifiers);
        event.setAccepted(false);
        QCoreApplication::sendEvent(&scene, &event);
        last = pos;
    }

    Qt::MouseButtons buttons;
    QMap<Qt::MouseButton, QPointF> down;
    QPointF last;
};

// Counts the elements of a kind in a path (moves, lines, curves).
inline int countElements(const QPainterPath &path, QPainterPath::ElementType type)
{
    int n = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        n += path.elementAt(i).type == type;
    return n;
}

// Paints the scene once, as a view would.
inline void paintScene(QGraphicsScene &scene)
{
    QImage image(400, 400, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    scene.render(&painter, QRectF(0, 0, 400, 400), QRectF(0, 0, 400, 400));
}
