/*
 * Changes the items that lie on top of the picture: their style, stacking order, orientation and
 * size, and which of them an outline selects. The style setters store the value in the view and
 * also restyle the selected items of the types that use it. Flipping, turning, scaling and
 * restacking take just the first selected item. Bézier outlines have their points rewritten, while
 * other items get a transform, a new rectangle or rescaled pixels. When a rectangle, ellipse or
 * path selection is reshaped this way, the shared new_edit flag is raised for the edit window.
 */
#include "edit/editview.h"

#include "edit/bezieritems.h"
#include "edit/diagramtextitem.h"
#include "edit/ellipseitems.h"
#include "edit/inputscaledlg.h"
#include "edit/lineitem.h"
#include "edit/mypixmapitem.h"
#include "edit/pathitems.h"
#include "edit/rectitems.h"
#include "platform/logging.h"
#include "widgets/resizingitem.h"

#include <QGraphicsScene>
#include <QInputDialog>
#include <QLineEdit>
#include <QPen>
#include <QtMath>

namespace {

bool isBezier(const QGraphicsItem *item)
{
    return item->type() == BezierSelectItem::Type || item->type() == BezierDrawItem::Type;
}

// Valid only for items that pass isBezier() or an equal type check, because static_cast verifies
// nothing at run time.
BezierBaseItem *asBezier(QGraphicsItem *item)
{
    return static_cast<BezierBaseItem *>(static_cast<QGraphicsPathItem *>(item));
}

// The selection shapes whose transform the edit window's next effect must see afresh.
bool isTransformedSelection(const QGraphicsItem *item)
{
    const int t = item->type();
    return t == RectSelectItem::Type || t == EllipseSelectItem::Type || t == PathSelectItem::Type;
}

// Builds a Bézier outline from its points again after they have been changed from outside.
void rebuildBezier(QGraphicsItem *item)
{
    // A drawn curve rebuilds its path itself; a selection curve has it computed from its points
    // here. Callers change m_points first, as both ways start from them.
    BezierBaseItem *bezier = asBezier(item);
    if (item->type() == BezierDrawItem::Type)
        static_cast<BezierDrawItem *>(bezier)->rebuildPath();
    else
        bezier->m_path = bezier->pathFromPoints();
    // The toolkit path gives the bounding rectangle that the next operation measures.
    bezier->setPath(bezier->m_path);
    bezier->update();
}

void setPenBrushColor(QAbstractGraphicsShapeItem *item, const QColor &color)
{
    // The pen is copied and only its brush replaced, so width and line style survive a change of
    // colour.
    QPen pen = item->pen();
    pen.setBrush(QBrush(color));
    item->setPen(pen);
}

} // namespace

// Accepts null. The crop frame counts here although it is no selection shape, so it can be copied
// from and can gather items, but effects ignore it.
bool EditView::isCutOutShape(const QGraphicsItem *item)
{
    return item && (isSelectionShape(item) || item->type() == RectCropItem::Type);
}

QList<QGraphicsItem *> EditView::selectedSceneItems() const
{
    // Without a scene the list is empty, so the setters still store their value and simply loop
    // over nothing.
    return scene() ? scene()->selectedItems() : QList<QGraphicsItem *>();
}

QGraphicsItem *EditView::firstSelectedItem() const
{
    // The scene promises no particular order for selected items, so with several selected, which
    // one comes first is not defined.
    const QList<QGraphicsItem *> selected = selectedSceneItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void EditView::setItemColor(const QColor &color)
{
    myItemColor = color;
    for (QGraphicsItem *item : selectedSceneItems()) {
        // The type value is what makes the casts below valid, so a type may only be added to a
        // case whose cast fits its class.
        switch (item->type()) {
        case PathDrawItem::Type:
        case BezierDrawItem::Type:
        case RectFillItem::Type:
        case EllipseFillItem::Type:
            // For filled shapes this colours the outline; the inside belongs to setItemBgColor().
            setPenBrushColor(static_cast<QAbstractGraphicsShapeItem *>(item), color);
            break;
        case LineItem::Type: {
            auto *line = static_cast<LineItem *>(static_cast<QGraphicsLineItem *>(item));
            QPen pen = line->pen();
            pen.setBrush(QBrush(color));
            line->setPen(pen);
            break;
        }
        case DiagramTextItem::Type:
            static_cast<DiagramTextItem *>(item)->setDefaultTextColor(color);
            break;
        default:
            break;
        }
    }
}

void EditView::setItemBgColor(const QColor &color)
{
    myBgColor = color;
    for (QGraphicsItem *item : selectedSceneItems()) {
        switch (item->type()) {
        case PathDrawItem::Type:
        case BezierDrawItem::Type:
        case RectFillItem::Type:
        case EllipseFillItem::Type:
            // Only the brush changes, so the outline keeps the colour and width set through its
            // pen. Lines and text are passed over.
            static_cast<QAbstractGraphicsShapeItem *>(item)->setBrush(QBrush(color));
            break;
        default:
            break;
        }
    }
}

void EditView::setItemFont(const QFont &font)
{
    myFont = font;
    for (QGraphicsItem *item : selectedSceneItems())
        if (item->type() == DiagramTextItem::Type)
            static_cast<DiagramTextItem *>(item)->setFont(font);
}

void EditView::setThickness(int thickness)
{
    myThickness = thickness;
    for (QGraphicsItem *item : selectedSceneItems()) {
        switch (item->type()) {
        case PathDrawItem::Type:
        case BezierDrawItem::Type: {
            auto *shape = static_cast<QAbstractGraphicsShapeItem *>(item);
            QPen pen = shape->pen();
            pen.setWidth(thickness);
            shape->setPen(pen);
            break;
        }
        case LineItem::Type: {
            auto *line = static_cast<LineItem *>(static_cast<QGraphicsLineItem *>(item));
            QPen pen = line->pen();
            pen.setWidth(thickness);
            line->setPen(pen);
            break;
        }
        case RectFillItem::Type:
        case EllipseFillItem::Type: {
            ResizingItem *frame = nullptr;
            if (item->type() == RectFillItem::Type) {
                auto *rect = static_cast<RectBaseItem *>(static_cast<QGraphicsRectItem *>(item));
                // The width is kept in the item as well as in its pen, and both must be set before
                // updateTarget() fits the item to its frame.
                rect->pen_width = float(thickness);
                QPen pen = rect->pen();
                pen.setWidth(thickness);
                rect->setPen(pen);
                frame = rect->resizing_item;
            } else {
                auto *ellipse = static_cast<EllipseBaseItem *>(static_cast<QGraphicsEllipseItem *>(item));
                ellipse->pen_width = float(thickness);
                QPen pen = ellipse->pen();
                pen.setWidth(thickness);
                ellipse->setPen(pen);
                frame = ellipse->resizing_item;
            }
            // The outline grows inwards: the frame stays where it is and the item is fitted to it.
            if (frame)
                frame->updateTarget();
            break;
        }
        default:
            break;
        }
    }
}

void EditView::setWithArrow(bool arrow)
{
    with_arrow = arrow;
    if (!scene())
        return;
    const QList<QGraphicsItem *> selected = scene()->selectedItems();
    for (QGraphicsItem *item : selected)
        if (item->type() == LineItem::Type)
            static_cast<LineItem *>(static_cast<QGraphicsLineItem *>(item))->with_arrow = arrow;
    // The arrow flag is a plain field, so writing it repaints nothing; the scene has to be told to
    // redraw.
    scene()->update();
}

void EditView::setIsClosed(bool closed)
{
    is_closed = closed;
    for (QGraphicsItem *item : selectedSceneItems()) {
        if (item->type() == PathDrawItem::Type)
            static_cast<PathDrawItem *>(static_cast<QGraphicsPathItem *>(item))->setClosed(closed);
        else if (item->type() == BezierDrawItem::Type)
            static_cast<BezierDrawItem *>(asBezier(item))->setClosed(closed);
    }
}

void EditView::bringToFront()
{
    qCDebug(lcEdit) << "bringToFront()";
    QGraphicsItem *selected = firstSelectedItem();
    if (!selected)
        return;
    // Ends 0.1 above the highest colliding item, whatever order they come in: with neighbours at
    // 0, 0.1 and 0.3 the result is 0.4. With no neighbour at 0 or above, the item goes to 0.
    qreal z = 0;
    const QList<QGraphicsItem *> overlap = selected->collidingItems();
    for (QGraphicsItem *item : overlap)
        if (item->zValue() >= z)
            z = item->zValue() + 0.1;
    selected->setZValue(z);
}

void EditView::sendToBack()
{
    QGraphicsItem *selected = firstSelectedItem();
    if (!selected)
        return;
    // The mirror image of bringToFront(): neighbours at 0 and -0.2 give -0.3, and if all of them
    // lie above 0 the result is 0. The picture collides with nearly everything on it, so it is
    // left out of the comparison.
    qreal z = 0;
    const QList<QGraphicsItem *> overlap = selected->collidingItems();
    for (QGraphicsItem *item : overlap)
        if (item != pixmap_item && item->zValue() <= z)
            z = item->zValue() - 0.1;
    selected->setZValue(z);
}

void EditView::flipSelectedItems()
{
    QGraphicsItem *item = firstSelectedItem();
    if (!item)
        return;
    // The centre is in the item's own coordinates, which both the Bézier points and a combined
    // transform work in.
    const QPointF c = item->boundingRect().center();
    if (isBezier(item)) {
        BezierBaseItem *bezier = asBezier(item);
        // Reflects each point about the vertical line through the centre: with the centre at 50, a
        // point at 30 moves to 70.
        for (QPointF &p : bezier->m_points)
            p.setX(2 * c.x() - p.x());
        rebuildBezier(item);
    } else {
        // QTransform applies the last call first: the centre moves to the origin, x is negated,
        // and the centre moves back. Passing true puts this before the item's existing transform,
        // so earlier turns and flips are kept.
        const QTransform mirror = QTransform().translate(c.x(), c.y()).scale(-1, 1).translate(-c.x(), -c.y());
        item->setTransform(mirror, true);
    }
    if (isTransformedSelection(item) && new_edit_ptr)
        *new_edit_ptr = true;
}

void EditView::rotateSelectedItems()
{
    qCDebug(lcEdit) << "rotateSelectedItems() angle_itemRotate: " << angle_itemRotate;
    bool ok = false;
    const int value = QInputDialog::getInt(this, tr("Rotate"), tr("Angle") + QStringLiteral(":"),
                                           angle_itemRotate, -2147483647, 2147483647, 1, &ok);
    if (!ok)
        return;
    // Remembered as the next suggestion even when it is 0 or nothing is selected; cancelling keeps
    // the previous angle.
    angle_itemRotate = value;
    if (value == 0)
        return;
    QGraphicsItem *item = firstSelectedItem();
    if (!item)
        return;
    // The sine and cosine need radians, so 90 becomes about 1.5708. QTransform::rotate() further
    // down takes the degrees unchanged.
    const double a = value * 0.017453292519943295;
    const QPointF c = item->boundingRect().center();
    if (isBezier(item)) {
        const double cs = qCos(a);
        const double sn = qSin(a);
        BezierBaseItem *bezier = asBezier(item);
        // Since y grows downwards, a positive angle turns clockwise, just as rotate() does: at 90
        // degrees a point 10 to the right of the centre ends up 10 below it.
        for (QPointF &p : bezier->m_points) {
            const QPointF d = p - c;
            p = QPointF(c.x() + d.x() * cs - d.y() * sn, c.y() + d.x() * sn + d.y() * cs);
        }
        rebuildBezier(item);
    } else {
        const QTransform turn = QTransform().translate(c.x(), c.y()).rotate(value).translate(-c.x(), -c.y());
        item->setTransform(turn, true);
    }
    if (isTransformedSelection(item) && new_edit_ptr)
        *new_edit_ptr = true;
}

void EditView::scaleSelectedItems()
{
    InputScaleDlg dialog;
    dialog.setWindowTitle(tr("Set Scaling Factors"));
    // The factors are asked for before looking for an item, so with nothing selected an accepted
    // dialog has no effect.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const double sx = dialog.lineEdit_width->text().toDouble();
    const double sy = dialog.lineEdit_height->text().toDouble();
    if (QGraphicsItem *item = firstSelectedItem())
        scaleItem(item, sx, sy);
}

// Every kind of item is scaled by what defines its size, so that pens and handles are not
// stretched along with it. Only types without a case of their own get a scaling transform. A null
// item is ignored.
void EditView::scaleItem(QGraphicsItem *item, double sx, double sy)
{
    qCDebug(lcEdit) << "scaleItem()";
    if (!item)
        return;
    // A made-anew frame shows its handles; they follow the item's selection as at any other time.
    auto handlesFollowSelection = [item](ResizingItem *frame) {
        if (frame && !item->isSelected())
            frame->hideHandles();
    };
    switch (item->type()) {
    case BezierSelectItem::Type:
    case BezierDrawItem::Type: {
        BezierBaseItem *bezier = asBezier(item);
        // Scaling is about the item's origin, not its centre, so points away from the origin also
        // move.
        for (QPointF &p : bezier->m_points)
            p = QPointF(p.x() * sx, p.y() * sy);
        rebuildBezier(item);
        break;
    }
    case RectSelectItem::Type:
    case RectFillItem::Type: {
        auto *rect = static_cast<RectBaseItem *>(static_cast<QGraphicsRectItem *>(item));
        const QRectF r = rect->rect();
        // The top left corner stays put, and factors build up over calls: a width of 80 scaled
        // twice by 1.5 becomes 120 and then 180. The rectangle must be set before the resize frame
        // is made for it.
        rect->setRect(QRectF(r.topLeft(), QSizeF(r.width() * sx, r.height() * sy)));
        rect->makeResizingItem();
        handlesFollowSelection(rect->resizing_item);
        updateHandles();
        break;
    }
    case EllipseSelectItem::Type:
    case EllipseFillItem::Type: {
        auto *ellipse = static_cast<EllipseBaseItem *>(static_cast<QGraphicsEllipseItem *>(item));
        const QRectF r = ellipse->rect();
        ellipse->setRect(QRectF(r.topLeft(), QSizeF(r.width() * sx, r.height() * sy)));
        ellipse->makeResizingItem();
        handlesFollowSelection(ellipse->resizing_item);
        updateHandles();
        break;
    }
    case RectCropItem::Type: {
        // With a crop_rect width of 200, a factor of 1.5 gives 300 every time, because crop_rect
        // itself is not written here.
        auto *crop = static_cast<RectCropItem *>(static_cast<QGraphicsRectItem *>(item));
        // From the size the frame was made with, so that repeated scaling does not accumulate.
        crop->setRect(0, 0, crop->crop_rect.width() * sx, crop->crop_rect.height() * sy);
        crop->makeResizingItem();
        handlesFollowSelection(crop->resizing_item);
        updateHandles();
        break;
    }
    case MyPixmapItem::Type: {
        qCDebug(lcEdit) << "item->type() == MyPixmapItem::Type ";
        auto *picture = static_cast<MyPixmapItem *>(static_cast<QGraphicsPixmapItem *>(item));
        // The size builds up from call to call while the pixels do not: a width of 200 scaled by
        // 0.5 and then by 2 is 100 and then 200 again.
        const QSizeF size(picture->picture_rect.width() * sx, picture->picture_rect.height() * sy);
        picture->picture_rect = QRectF(QPointF(0, 0), size);
        // Always from the pasted pixels, so that scaling back gives them back.
        picture->setPixmap(picture->source_pixmap.scaled(qRound(size.width()), qRound(size.height()),
                                                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        picture->setOffset(0, 0);
        // The frame covers the picture itself; a selectable pixmap item's bounding rectangle is half
        // a pixel larger on every side, so the flag is off while the frame is measured.
        const bool wasSelected = picture->isSelected();
        // Taking the selectable flag away also deselects the item. Its signals are blocked so that
        // this brief deselection is not announced by the picture, and the selection is restored
        // before they are let through again.
        const bool blocked = picture->blockSignals(true);
        picture->setFlag(QGraphicsItem::ItemIsSelectable, false);
        picture->makeResizingItem();
        picture->setFlag(QGraphicsItem::ItemIsSelectable, true);
        picture->setSelected(wasSelected);
        picture->blockSignals(blocked);
        handlesFollowSelection(picture->resizing_item);
        updateHandles();
        break;
    }
    default:
        // Combined with the existing transform, so repeated scaling multiplies up.
        item->setTransform(QTransform::fromScale(sx, sy), true);
        break;
    }
    if (isTransformedSelection(item) && new_edit_ptr)
        *new_edit_ptr = true;
}

void EditView::selectItems()
{
    if (!scene())
        return;
    QList<QGraphicsItem *> found;
    QList<QGraphicsItem *> outlines;
    const QList<QGraphicsItem *> selected = scene()->selectedItems();
    for (QGraphicsItem *shape : selected) {
        if (!isCutOutShape(shape))
            continue;
        // An open outline encloses no definite area, so it is closed first. It is then mapped
        // because the scene searches in scene coordinates.
        QPainterPath outline = shape->shape();
        outline.closeSubpath();
        outline = shape->mapToScene(outline);
        found.clear();
        const QList<QGraphicsItem *> inside =
            scene()->items(outline, Qt::ContainsItemShape, Qt::DescendingOrder);
        // Only whole drawn items: not the picture, not the frames' parts, not the outlines.
        for (QGraphicsItem *item : inside)
            if (item != pixmap_item && !isFramePart(item) && !isCutOutShape(item) && !item->parentItem())
                found.append(item);
        outlines.append(shape);
    }
    // The outlines are deleted only after the search, since until then the loop and the scene
    // queries still use them. Deleting an item also takes it out of its scene.
    for (QGraphicsItem *item : qAsConst(found))
        item->setSelected(true);
    for (QGraphicsItem *shape : qAsConst(outlines))
        delete shape;
}

// Returns a frame that the scene owns, or null without a scene. Its changes are passed on through
// the view's geometryChanged signal and tooltip.
RectCropItem *EditView::createTiltFrame(const QRectF &rect)
{
    if (!scene())
        return nullptr;
    auto *frame = new RectCropItem(rect, what_draw_mode_ptr, drawItemMenu);
    // A pen of width 0 is cosmetic in Qt: it is drawn one pixel wide at any zoom.
    frame->pen_width = 0;
    frame->setPen(QPen(Qt::black, 0));
    // setFlags() replaces the whole set, so the frame can be selected but not dragged by the
    // scene's own item movement. Without ItemSendsGeometryChanges the item would not be notified
    // of position changes.
    frame->setFlags(QGraphicsItem::ItemSendsGeometryChanges | QGraphicsItem::ItemIsSelectable);
    frame->setAcceptHoverEvents(true);
    scene()->addItem(frame);
    frame->setPos(0, 0);
    connect(frame, &RectCropItem::geometryChanged, this, &EditView::geometryChanged);
    connect(frame, &RectCropItem::geometryChanged, this, &EditView::show_tooltip);
    if (frame->resizing_item)
        frame->resizing_item->zoomResizeHandles(zoom);
    return frame;
}
