// Mouse, wheel and key handling of a viewer and the press-and-hold magnifier of the fit view.

#include "imageformats/decodecheck.h"
#include "viewer/captionlink.h"
#include "viewer/cursorstack.h"
#include "viewer/fileinfotextitem.h"
#include "viewer/imageviewer.h"
#include "viewer/rectcutitem.h"
#include "viewer/tiptionitem.h"
#include "viewer/zoommath.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

namespace {

// A press is sorted by the topmost item of interest under it and then goes to the first branch
// that fits: selection rectangle, caption, new selection, page turn, plain scrolling or, in the
// fit view, the magnifier. show_magnified swaps the full-size picture into pixmapItem while the
// button is down, and the release puts current_pixmap back. magnify_pressed covers that time and a
// moment beyond it, until a delayed call clears it.
enum PressClass { None = 0, Handle, Frame, Caption };

// The viewer's item constants are offsets from UserType, so that base is taken off first. Qt's own
// items come out negative and fall to None.
PressClass classOf(int type)
{
    switch (type - QGraphicsItem::UserType) {
    case ImageViewer::HandleItemType:
        return Handle;
    case ImageViewer::ResizingItemType:
        return Frame;
    case ImageViewer::TiptionItemType:
        return Caption;
    default:
        return None;
    }
}

} // namespace

void ImageViewer::set_input_pointers(QAction *smooth, QActionGroup *selectRect_mode)
{
    actionSmooth_ptr = smooth;
    actionGroup_selectRect_mode_ptr = selectRect_mode;
}

void ImageViewer::set_selectRect_ratio(double ratio)
{
    selectRect_ratio = ratio;
    // The rectangle there keeps the new ratio from its next corner drag on.
    if (RectCutItem *rect = selectRect())
        rect->set_ratio(ratio);
}

// Goes from view to scene coordinates, clamps there and goes back. In a picture 800 wide, x = 850
// becomes 799 and x = -20 becomes 0, while exactly 800 still counts as inside and stays.
QPoint ImageViewer::clamp_pos_to_pixmap(const QPoint &pos)
{
    QPointF p = mapToScene(pos);
    const QRectF r = pixmapItem->boundingRect();
    if (!r.contains(p)) {
        const qreal w = r.width(), h = r.height();
        if (p.x() < 0)
            p.setX(0);
        else if (p.x() > w)
            p.setX(w - 1);
        if (p.y() < 0)
            p.setY(0);
        else if (p.y() > h)
            p.setY(h - 1);
    }
    return mapFromScene(p);
}

// The list runs from the top down. With last false the search stops at the topmost known item, and
// with last true it goes on to the lowest one. Other items, such as the picture, are skipped; if
// nothing fits, the result is null and the type None.
QGraphicsItem *ImageViewer::classify_items_at(const QPoint &viewPos, bool last, int *type)
{
    QGraphicsItem *found = nullptr;
    *type = None;
    const QList<QGraphicsItem *> list =
        scene->items(mapToScene(viewPos), Qt::IntersectsItemShape, Qt::DescendingOrder, transform());
    for (QGraphicsItem *item : list) {
        const PressClass c = classOf(item->type());
        if (c == None)
            continue;
        found = item;
        *type = c;
        if (!last)
            break;
    }
    return found;
}

// At most one selection rectangle is kept, so the old one goes first. The signals are connected
// after setPos, so the initial placing is not reported through them.
void ImageViewer::start_selectRect(const QPointF &scenePos)
{
    delete_existing_selectRect();
    auto *rect = new RectCutItem(selectRect_ratio);
    scene->addItem(rect);
    rect->setPos(scenePos);
    connect(rect, &RectCutItem::geometryChanged, this, &ImageViewer::set_selectRect_value);
    connect(rect, &RectCutItem::itemInserted, this, &ImageViewer::selectRect_itemInserted);
}

void ImageViewer::mousePressEvent(QMouseEvent *event)
{
    mouse_pressed = true;
    skip_context_menu = false;
    if (isEmpty())
        return;
    emit viewer_pressed_signal(this);
    // Kept for the whole hold: show_magnified centres on this point, and the release moves the
    // pointer back to it.
    press_pos = clamp_pos_to_pixmap(event->pos());

    int t = None;
    QGraphicsItem *item = classify_items_at(event->pos(), false, &t);
    // Past this line item is a caption or null whenever the rectangle was deleted, so the branches
    // below do not touch a deleted item.
    if (t != Handle && t != Frame)
        delete_existing_selectRect();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const QList<QAction *> modes =
        actionGroup_selectRect_mode_ptr ? actionGroup_selectRect_mode_ptr->actions() : QList<QAction *>();

    if (event->button() == Qt::LeftButton) {
        if (t == Handle || (t == Frame && ctrl)) {
            if (!modes.isEmpty()) {
                // This silences the group's signals only; the action itself still reports its
                // change.
                const QSignalBlocker block(actionGroup_selectRect_mode_ptr);
                modes.first()->setChecked(true);
            }
            QGraphicsView::mousePressEvent(event);
            return;
        }
        if (t == Frame) {
            emit selectRect_zoom_signal();
            return;
        }
        if (t == Caption && ctrl) {
            // With -1 here, the release does not take this press for the end of a caption move.
            moving_tiption_index = -1;
            captionlink::open(static_cast<TiptionItem *>(item)->tiption.link);
            return;
        }
        const bool selection_mode = modes.size() > 1 && modes.at(1)->isChecked();
        if (selection_mode || ctrl) {
            start_selectRect(mapToScene(event->pos()));
            // The base class passes the press on to the scene, where the rectangle just added can
            // receive it.
            QGraphicsView::mousePressEvent(event);
            return;
        }
        if (t == Caption && (item->flags() & QGraphicsItem::ItemIsMovable)) {
            moving_tiption_index = -1;
            press_tiption(event);
            QGraphicsView::mousePressEvent(event);
            return;
        }
        // Tested before the magnifier, so a click at a page-turning edge never enlarges the
        // picture.
        if (arrow_prev_shown) {
            emit show_previous_signal();
            return;
        }
        if (arrow_next_shown) {
            emit show_next_signal();
            return;
        }
        if (fsc_mode != zoommath::FitView) {
            QGraphicsView::mousePressEvent(event);
            return;
        }
        // The flag is still set when a press comes before the delayed cleanup of the last release.
        // Such a press is handled as a double click, and the picture is not swapped a second time.
        if (magnify_pressed) {
            emit mymouseDoubleClickEvent(event);
            return;
        }
        magnify_pressed = true;
        show_magnified();
        // This has to follow show_magnified, which turns on ScrollHandDrag; the base class starts
        // the hand drag from this press.
        QGraphicsView::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::RightButton && t == Frame) {
        // The menu runs its own event loop, in which the timer could fire and blank the cursor, so
        // it is stopped first.
        stop_mouseMovementTimer_ifFullScreen();
        selectRectMenu->exec(event->globalPos());
        if (fullScreen_mode)
            start_mouseMovementTimer(true);
    }
    if (event->button() == Qt::RightButton && t == Caption)
        run_tiptionMenu(static_cast<TiptionItem *>(item), event);
}

void ImageViewer::mouseReleaseEvent(QMouseEvent *event)
{
    mouse_pressed = false;
    if (isEmpty())
        return;
    int t = None;
    // Items are looked up before the magnifier is undone, while the view still has the transform
    // the user sees.
    QGraphicsItem *item = classify_items_at(event->pos(), true, &t);
    const bool moving_caption =
        t == Caption && (item->flags() & QGraphicsItem::ItemIsMovable) && moving_tiption_index != -1;
    if (moving_caption) {
        mouseReleaseEvent_moveTiption(event);
    } else if (t != Handle && t != Frame) {
        if (magnify_pressed)
            mouseReleaseEvent_zoom();
        else if (event->button() == Qt::LeftButton)
            showTiption();
    }
    if (fsc_mode == zoommath::FitView) {
        if (!arrow_prev_shown && !arrow_next_shown)
            cursorstack::pop(cursorstack::Magnifier);
        // Takes back the hand drag that show_magnified turned on.
        setDragMode(QGraphicsView::NoDrag);
    }
    QGraphicsView::mouseReleaseEvent(event);
}

void ImageViewer::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!arrow_prev_shown && !arrow_next_shown)
        emit mymouseDoubleClickEvent(event);
    QGraphicsView::mouseDoubleClickEvent(event);
}

void ImageViewer::mouseMoveEvent(QMouseEvent *event)
{
    update_mouseMovement();
    // With a button held the zones are not checked, so dragging the picture or a rectangle to the
    // border opens no panel.
    if (fullScreen_mode && !mouse_pressed && event->type() == QEvent::MouseMove)
        check_screen_edges(event);
    QGraphicsView::mouseMoveEvent(event);
}

// The base class is not called, so the wheel does not scroll the view; the signal carries the
// signed vertical step.
void ImageViewer::wheelEvent(QWheelEvent *event)
{
    emit wheelEvent_prev_next_signal(event->angleDelta().y());
    event->accept();
}

void ImageViewer::keyPressEvent(QKeyEvent *event)
{
    // The frame's cursor shows what a press would do: with Ctrl it moves the rectangle, without
    // Ctrl it asks for a zoom. keyReleaseEvent restores the zoom cursor.
    if (event->key() == Qt::Key_Control) {
        if (hasFocus()) {
            QGraphicsItem *top = itemAt(mapFromGlobal(QCursor::pos()));
            if (top && top->type() == QGraphicsItem::UserType + ResizingItemType)
                top->setCursor(Qt::SizeAllCursor);
        }
        return;
    }
    // In the remaining cases Left and Right reach the base view, which can scroll with them.
    if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) &&
        (zoom_mode == 2 || zoom_mode == 3) && !fitted_to_zoom) {
        if (event->key() == Qt::Key_Left)
            emit show_previous_signal();
        else
            emit show_next_signal();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void ImageViewer::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control) {
        if (hasFocus()) {
            QGraphicsItem *top = itemAt(mapFromGlobal(QCursor::pos()));
            if (top && top->type() == QGraphicsItem::UserType + ResizingItemType)
                top->setCursor(zoomInCursor());
        }
        return;
    }
    QGraphicsView::keyReleaseEvent(event);
}

void ImageViewer::focusInEvent(QFocusEvent *event)
{
    QGraphicsView::focusInEvent(event);
}

void ImageViewer::show_magnified()
{
    // The full-size picture is read at the first press and then reused. A failed read leaves a
    // null pixmap behind the pointer, so it is not tried again while that pointer stays set.
    if (!magnifier_pixmap) {
        cursorstack::push(cursorstack::Wait, QCursor(Qt::WaitCursor));
        QImage image;
        const QSize stored = read_stored_size(reader_fast, current_dirfn);
        reader_fast.setFileName(current_dirfn);
        // Rotation comes from the record through the view's transform below; letting the reader
        // turn the image too would apply it twice.
        reader_fast.setAutoTransform(false);
        // The full-size read is held to the pixel budget like every other read.
        if (stored.isValid())
            decodecheck::read(reader_fast, &image);
        reader_fast.setFileName(QString());
        magnifier_pixmap = new QPixmap(QPixmap::fromImage(std::move(image)));
        cursorstack::pop(cursorstack::Wait);
    }
    const float m = magnifier_scale;
    // Must be taken before the pixmap and transform change, since the mapping still has to be that
    // of the fit view.
    const QPointF P = mapToScene(press_pos);
    const JpgInfo *rec = current_record();
    const JpgInfo r = rec ? *rec : JpgInfo();
    const qreal sx = r.hflip ? 1 : -1, sy = r.vflip ? 1 : -1;
    QTransform T;
    float s = 1;
    bool prescaled = false;
    if (m == 0) {
        pixmapItem->setPixmap(*magnifier_pixmap);
        T.scale(sx, sy).rotate(r.rotation);
    } else {
        s = m * fv_ratio3;
        // With fv_ratio3 at 0.25, a magnifier_scale of 2 gives s = 0.5 and a picture shrunk
        // beforehand, while 8 gives s = 2 and leaves the enlarging to the transform.
        if (s < 1) {
            prescaled = true;
            pixmapItem->setPixmap(magnifier_pixmap_at(s, actionSmooth_ptr && actionSmooth_ptr->isChecked()));
            T.scale(sx, sy).rotate(r.rotation);
        } else {
            pixmapItem->setPixmap(*magnifier_pixmap);
            T.scale(sx * s, sy * s).rotate(r.rotation);
        }
    }
    setTransform(T);
    setSceneRect(pixmapItem->boundingRect());
    // Dividing by the fit ratio gives full-size coordinates: 200 at 0.25 is 800. A pixmap shrunk
    // by 0.5 needs the point shrunk as well, to 400; in the other branches the scene already
    // counts full-size pixels.
    QPointF C = display_to_orig_pos(P.x() / fv_ratio3, P.y() / fv_ratio3);
    if (prescaled)
        C *= s;
    centerOn(C);
    set_selectRect_visible(false);
    hide_tiptionItems();
    hide_starItems();
    fileInfo_textItem->hide();
    setDragMode(QGraphicsView::ScrollHandDrag);
    cursorstack::push(cursorstack::Magnifier, QCursor(Qt::BlankCursor));
}

// Keeps one scaled copy, reused while factor and smoothing stay the same. The picture is not part
// of that test, so whoever replaces magnifier_pixmap has to empty magnifier_scaled too. The next
// call may overwrite what the returned reference shows.
const QPixmap &ImageViewer::magnifier_pixmap_at(float s, bool smooth)
{
    if (magnifier_scaled.isNull() || magnifier_scaled_factor != s || magnifier_scaled_smooth != smooth) {
        // At least one pixel each way: a strip 3 pixels high at 0.1 would round to 0 and give a
        // null pixmap.
        const QSize size(qMax(1, qRound(magnifier_pixmap->width() * s)),
                         qMax(1, qRound(magnifier_pixmap->height() * s)));
        if (smooth) {
            magnifier_scaled = magnifier_pixmap->scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        } else {
            // The same bilinear look the view's own scaling gives, made once.
            QPixmap scaled(size);
            // A new pixmap starts with undefined content, which would show through the transparent
            // parts of the picture.
            scaled.fill(Qt::transparent);
            QPainter painter(&scaled);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawPixmap(QRect(QPoint(0, 0), size), *magnifier_pixmap);
            painter.end();
            magnifier_scaled = scaled;
        }
        magnifier_scaled_factor = s;
        magnifier_scaled_smooth = smooth;
    }
    return magnifier_scaled;
}

// Picture, transform and scene rectangle are restored before the overlays return, because their
// places are worked out from the view. The timed calls run from the event loop, after the release
// handler has finished.
void ImageViewer::mouseReleaseEvent_zoom()
{
    pixmapItem->setPixmap(current_pixmap);
    resetTransform();
    setSceneRect_adjusted();
    // After a double click the pointer stays where it is, and the flag is used up.
    if (is_double_click_event)
        is_double_click_event = false;
    else
        QCursor::setPos(mapToGlobal(press_pos));
    set_selectRect_visible(true);
    showTiption();
    QTimer::singleShot(2, this, &ImageViewer::showRating);
    QTimer::singleShot(2, this, &ImageViewer::show_fileInfo_textItem);
    QTimer::singleShot(2, this, &ImageViewer::right_after_mouseReleaseEvent_zoom);
}

// Ends the time in which a new press counts as a double click, then brings back the scroll
// position the record holds for the fit view.
void ImageViewer::right_after_mouseReleaseEvent_zoom()
{
    magnify_pressed = false;
    if (fsc_mode == zoommath::FitView) {
        if (const JpgInfo *rec = current_record()) {
            horizontalScrollBar()->setValue(rec->scroll_pos_fit.x());
            verticalScrollBar()->setValue(rec->scroll_pos_fit.y());
        }
    }
}
