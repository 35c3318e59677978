/*
 * Displays the edited picture over a checkerboard and turns mouse input into selections, drawn
 * items and pasted pictures. The draw mode, shared by pointer with the edit window and the items,
 * decides what a left press does: createItemAt() makes an item, or the press moves the tilt frame,
 * picks a Bézier point or scrolls. New items report back through signals that are mostly passed on
 * to the window. Menus and shortcuts lead to slots that delete, paste, copy or embed.
 * renderToImage() supplies the picture for the whole-picture copies and for embedding.
 * setSharedPointers() has to come first, as it provides the scene and the shared values.
 */
#include "edit/editview.h"

#include "edit/bezieritems.h"
#include "edit/diagramtextitem.h"
#include "edit/ellipseitems.h"
#include "edit/lineitem.h"
#include "edit/mypixmapitem.h"
#include "edit/pathitems.h"
#include "edit/rectitems.h"
#include "imageformats/decodecheck.h"
#include "platform/logging.h"
#include "widgets/drawmode.h"
#include "widgets/handleitem.h"
#include "widgets/resizingitem.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QImageReader>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QTextCursor>
#include <QToolTip>
#include <QWheelEvent>
#include <QtMath>

namespace {
// A copy "this size" never makes a picture larger than this.
constexpr qint64 CopyPixelBudget = qint64(256) * 1000 * 1000;
} // namespace

EditView::EditView(QWidget *parent) : QGraphicsView(parent), myFont(QApplication::font())
{
    setupShortcuts();
    setupContextMenu();

    // One tile of the checkerboard: two grey squares of 64 pixels on the diagonal of a white one,
    // so that it repeats without a seam.
    bgPixmap = QPixmap(128, 128);
    bgPixmap.fill(Qt::white);
    {
        QPainter painter(&bgPixmap);
        const QColor grey(230, 230, 230, 255);
        painter.fillRect(0, 0, 64, 64, grey);
        painter.fillRect(64, 64, 64, 64, grey);
    }
    // The checkerboard is fixed to the viewport, so every scroll repaints all of it.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), QOverload<>::of(&QWidget::update));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), QOverload<>::of(&QWidget::update));
}

// Stores addresses, not copies, and hands several of them on to the items made later. The pointed
// values must therefore outlive this view and its items.
void EditView::setSharedPointers(QGraphicsScene *scene, QImage *current_image,
                                 QGraphicsPixmapItem *pixmap_item_, int *what_draw_mode, bool *new_edit,
                                 double *rect_ratio, bool *modified_flag, const QStringList *name_filters,
                                 ImageEffects *image_effects)
{
    edit_scene = scene;
    current_image_ptr = current_image;
    pixmap_item = pixmap_item_;
    what_draw_mode_ptr = what_draw_mode;
    new_edit_ptr = new_edit;
    rect_ratio_ptr = rect_ratio;
    modified_flag_ptr = modified_flag;
    nameFilters_ptr = name_filters;
    imageEffects_ptr = image_effects;
    setScene(scene);
}

void EditView::setupShortcuts()
{
    shortcut_hand = new QShortcut(QKeySequence(QStringLiteral("H")), this);
    // Window context lets both keys work while another widget of the same window has the focus.
    shortcut_hand->setContext(Qt::WindowShortcut);
    connect(shortcut_hand, &QShortcut::activated, this, &EditView::setHandDragMode);
    shortcut_delete = new QShortcut(QKeySequence(Qt::Key_Delete), this);
    shortcut_delete->setContext(Qt::WindowShortcut);
    connect(shortcut_delete, &QShortcut::activated, this, &EditView::deleteSelectedItems);
}

void EditView::setupContextMenu()
{
    const QString dots = QStringLiteral("...");
    contextMenu = new QMenu(this);
    action_clearItems = contextMenu->addAction(tr("Clear Items"));
    connect(action_clearItems, &QAction::triggered, this, &EditView::clearItems);
    action_deleteSelectedItems = contextMenu->addAction(tr("Delete Selected Items"));
    connect(action_deleteSelectedItems, &QAction::triggered, this, &EditView::deleteSelectedItems);
    action_embedItems = contextMenu->addAction(tr("Embed Items"));
    connect(action_embedItems, &QAction::triggered, this, &EditView::embedItems);
    contextMenu->addSeparator();
    action_copyWhole = contextMenu->addAction(tr("Copy To Clipboard"));
    connect(action_copyWhole, &QAction::triggered, this, &EditView::copy_to_clipboard_whole);
    action_copyThisSizeWhole = contextMenu->addAction(tr("Copy This Size"));
    connect(action_copyThisSizeWhole, &QAction::triggered, this,
            &EditView::copy_to_clipboard_this_size_whole);
    contextMenu->addSeparator();
    action_replaceFromClipboard = contextMenu->addAction(tr("Replace From Clipboard"));
    connect(action_replaceFromClipboard, &QAction::triggered, this, &EditView::replace_from_clipboard_signal);
    action_pasteFromClipboard = contextMenu->addAction(tr("Paste From Clipboard"));
    connect(action_pasteFromClipboard, &QAction::triggered, this, &EditView::paste_from_clipboard);
    action_pasteFromFile = contextMenu->addAction(tr("Paste From Image File") + dots);
    connect(action_pasteFromFile, &QAction::triggered, this, &EditView::paste_from_file);

    // The order of these rows matters: the two item menus below pick their actions by index, so a
    // row put in the middle shifts every later entry.
    const struct
    {
        QString text;
        const char *icon;
        bool tip;
        void (EditView::*slot)();
    } rows[] = {
        {tr("Delete Item"), ":/icons/delete.png", false, &EditView::deleteSelectedItems},
        {tr("Rotate") + dots, ":/icons/rotatec.png", false, &EditView::rotateSelectedItems},
        {tr("Flip"), ":/icons/hflip.png", false, &EditView::flipSelectedItems},
        {tr("Scale") + dots, nullptr, false, &EditView::scaleSelectedItems},
        {tr("Bring item to front"), ":/icons/itemFront.png", true, &EditView::bringToFront},
        {tr("Send item to back"), ":/icons/itemBack.png", true, &EditView::sendToBack},
        {tr("Select internal items"), nullptr, false, &EditView::selectItems},
        {tr("Copy To Clipboard"), nullptr, false, &EditView::copy_to_clipboard},
        {tr("Copy This Size"), nullptr, false, &EditView::copy_to_clipboard_this_size},
        {tr("Cut To Clipboard"), nullptr, false, &EditView::cut_to_clipboard},
    };
    for (const auto &row : rows) {
        auto *action = new QAction(row.icon ? QIcon(QLatin1String(row.icon)) : QIcon(), row.text, this);
        if (row.tip)
            action->setStatusTip(row.text);
        connect(action, &QAction::triggered, this, row.slot);
        item_actions.append(action);
    }

    drawItemMenu = new QMenu(this);
    // Actions 0 to 5 suit any drawn item. The selection menu adds 6 and, after a separator, the
    // clipboard actions 7 to 9. The QAction objects are shared, so disabling one affects both
    // menus.
    for (int k = 0; k < 6; ++k)
        drawItemMenu->addAction(item_actions.at(k));
    selectItemMenu = new QMenu(this);
    for (int k = 0; k < 7; ++k)
        selectItemMenu->addAction(item_actions.at(k));
    selectItemMenu->addSeparator();
    for (int k = 7; k < 10; ++k)
        selectItemMenu->addAction(item_actions.at(k));
}

bool EditView::isSelectionShape(const QGraphicsItem *item)
{
    // The four outlines that mark an area rather than add to the picture. Rendering, embedding and
    // deleting treat them apart from drawn items.
    const int t = item->type();
    return t == RectSelectItem::Type || t == EllipseSelectItem::Type || t == PathSelectItem::Type ||
           t == BezierSelectItem::Type;
}

bool EditView::isFramePart(const QGraphicsItem *item)
{
    // Frames and their handles appear in the scene's item list like other items, but belong to a
    // shape and must not be deleted on their own.
    return item->type() == HandleItem::Type || item->type() == ResizingItem::Type;
}

bool EditView::hasSelectedItemOfType(int type) const
{
    if (!scene())
        return false;
    const QList<QGraphicsItem *> selected = scene()->selectedItems();
    for (QGraphicsItem *item : selected)
        if (item->type() == type)
            return true;
    return false;
}

QGraphicsItem *EditView::lastCropItem() const
{
    // items() lists the topmost item first, so with several tilt frames the uppermost is returned.
    // The scene must not be null; callers test that beforehand.
    const QList<QGraphicsItem *> items = scene()->items();
    for (QGraphicsItem *item : items)
        if (item->type() == RectCropItem::Type)
            return item;
    return nullptr;
}

bool EditView::pickBezierPoint(QGraphicsItem *item, const QPointF &scene_pos)
{
    // The cast goes through QGraphicsPathItem because a plain static_cast from QGraphicsItem
    // checks nothing: the caller must have compared type() first.
    auto *bezier = static_cast<BezierBaseItem *>(static_cast<QGraphicsPathItem *>(item));
    // Stores the picked point in the item for its own handlers to use; a negative value stands for
    // no point near.
    bezier->m_activePoint = bezier->pointNear(scene_pos - item->pos());
    return bezier->m_activePoint >= 0;
}

void EditView::mousePressEvent(QMouseEvent *event)
{
    if (!scene())
        return;
    const QPoint p = event->pos();
    const QPointF s = mapToScene(p);
    const int mode = drawModeOf(what_draw_mode_ptr);
    qCDebug(lcEdit) << "EditView::mousePressEvent mode" << mode << "scene" << s;

    if (event->button() == Qt::RightButton) {
        bool hit = false;
        const QList<QGraphicsItem *> selected = scene()->selectedItems();
        for (QGraphicsItem *item : selected)
            if (item->type() == BezierSelectItem::Type)
                hit = pickBezierPoint(item, s);
        // A picked point, or an outline still being drawn, takes the right click itself, so the
        // event goes to the scene and the view's menu stays closed.
        if (hit || !bezier_before_drawing) {
            QGraphicsView::mousePressEvent(event);
            return;
        }
        // Over an item other than the picture, the scene gets the click and the item can open its
        // own menu.
        QGraphicsItem *under = itemAt(p);
        if (under && under != pixmap_item) {
            QGraphicsView::mousePressEvent(event);
            return;
        }
        // Enabled states depend on the scene and the clipboard, so they are worked out just before
        // the menu opens. With exec_menus false they are still updated, but nothing is shown.
        prepareContextMenu();
        if (exec_menus)
            contextMenu->exec(viewport()->mapToGlobal(p));
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;

    // Ends a hand mode that "H" may have set, and leaves the viewport's cursor unset.
    setDragMode(QGraphicsView::ScrollHandDrag);
    setDragMode(QGraphicsView::NoDrag);

    // With a tool active, a press on an existing text box ends here, so no new item is placed on
    // top of it.
    QGraphicsItem *under = itemAt(p);
    if (under && under->type() == DiagramTextItem::Type && mode != NoDrawMode)
        return;

    // Relies on the modes that create items being numbered without a break between these two.
    if (mode >= RectSelectMode && mode <= EllipseBorderDrawMode) {
        // The item is made before the base class handles the press at the end of this method, so
        // the scene can deliver this same press to the new item and start its drag.
        createItemAt(mode, s);
    } else {
        QGraphicsItem *crop = hasSelectedItemOfType(RectCropItem::Type) ? lastCropItem() : nullptr;
        // Tested in the frame's own coordinates, so a turned frame is hit by its real outline and
        // not by its bounding box.
        if (crop && crop->contains(crop->mapFromScene(s))) {
            dragging_rectCropItem = true;
            dragging_rectCropItem_current_pos = QPointF(event->globalPos());
        } else {
            // Scrolling starts only if no item accepts the press, because the base class offers it
            // to the scene first.
            setDragMode(QGraphicsView::ScrollHandDrag);
            const QList<QGraphicsItem *> items = scene()->items();
            for (QGraphicsItem *item : items) {
                if (item->type() != BezierSelectItem::Type && item->type() != BezierDrawItem::Type)
                    continue;
                // The first outline with a point near the pointer takes the mouse, so the drag
                // reaches it even when another item lies above that point. The break leaves the
                // others without a grab.
                if (pickBezierPoint(item, s)) {
                    item->grabMouse();
                    break;
                }
            }
        }
    }
    QGraphicsView::mousePressEvent(event);
}

void EditView::createItemAt(int mode, const QPointF &s)
{
    QGraphicsScene *sc = scene();
    // Movable, selectable, and reporting position changes to itemChange(), on which geometry
    // signals depend.
    const QGraphicsItem::GraphicsItemFlags geometryFlags = QGraphicsItem::ItemIsMovable |
                                                           QGraphicsItem::ItemIsSelectable |
                                                           QGraphicsItem::ItemSendsGeometryChanges;
    QGraphicsItem *made = nullptr;
    switch (mode) {
    case RectSelectMode: {
        // Selections get selectItemMenu and the edit flag; drawn items further down get
        // drawItemMenu.
        auto *item = new RectSelectItem(what_draw_mode_ptr, new_edit_ptr, selectItemMenu, rect_ratio_ptr, 0);
        item->setRect(0, 0, 0.001, 0.001);
        item->setFlags(geometryFlags);
        item->setAcceptHoverEvents(true);
        QPen pen(QColor(128, 128, 128));
        // Width 0 is a cosmetic pen, one pixel wide on screen at every zoom.
        pen.setWidth(0);
        item->setPen(pen);
        connect(item, &RectBaseItem::itemInserted, this, &EditView::itemInserted);
        connect(item, &RectBaseItem::selectedChange, this, &EditView::itemSelectedChange);
        connect(item, &RectBaseItem::geometryChanged, this, &EditView::geometryChanged);
        connect(item, &RectBaseItem::geometryChanged, this, &EditView::show_tooltip);
        made = item;
        break;
    }
    case EllipseSelectMode: {
        auto *item =
            new EllipseSelectItem(what_draw_mode_ptr, new_edit_ptr, selectItemMenu, rect_ratio_ptr, 0);
        connect(item, &EllipseBaseItem::itemInserted, this, &EditView::itemInserted);
        connect(item, &EllipseBaseItem::selectedChange, this, &EditView::itemSelectedChange);
        connect(item, &EllipseBaseItem::geometryChanged, this, &EditView::geometryChanged);
        made = item;
        break;
    }
    case PathSelectMode: {
        auto *item = new PathSelectItem(what_draw_mode_ptr, new_edit_ptr, selectItemMenu);
        connect(item, &PathBaseItem::itemInserted, this, &EditView::itemInserted);
        made = item;
        break;
    }
    case BezierLineSelectMode:
    case BezierCurveSelectMode: {
        // An outline is built from several clicks. The first makes the item and clears the flag;
        // later ones leave here without making another, until bezierInserted() sets the flag
        // again.
        if (!bezier_before_drawing)
            return;
        bezier_before_drawing = false;
        auto *item = new BezierSelectItem(what_draw_mode_ptr, new_edit_ptr, selectItemMenu, zoom);
        connect(item, &BezierBaseItem::itemInserted, this, &EditView::bezierInserted);
        made = item;
        break;
    }
    case TextDrawMode: {
        // A text box needs no drag, so it is added, placed and announced at once, and the method
        // returns before the shared ending.
        auto *item = new DiagramTextItem(drawItemMenu);
        item->setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable);
        item->setFont(myFont);
        item->setDefaultTextColor(myItemColor);
        item->setTextInteractionFlags(Qt::TextEditorInteraction);
        // Lifts text above items that keep the default level 0.
        item->setZValue(1000);
        connect(item, &DiagramTextItem::textItem_deselected, this, &EditView::textItem_deselected);
        connect(item, &DiagramTextItem::textItem_selected, this, &EditView::itemSelectedChange);
        textItem = item;
        sc->addItem(item);
        item->setPos(s);
        emit itemInserted(item);
        return;
    }
    case LineDrawMode: {
        auto *item = new LineItem(what_draw_mode_ptr, drawItemMenu, with_arrow);
        item->setLine(0, 0, 0.001, 0.001);
        item->setFlags(geometryFlags);
        item->setAcceptHoverEvents(true);
        item->setPen(QPen(QBrush(myItemColor), myThickness, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        connect(item, &LineItem::itemInserted, this, &EditView::itemInserted);
        connect(item, &LineItem::selectedChange, this, &EditView::itemSelectedChange);
        made = item;
        break;
    }
    case PathDrawMode: {
        auto *item = new PathDrawItem(what_draw_mode_ptr, drawItemMenu, is_closed);
        item->setPen(QPen(QBrush(myItemColor), myThickness, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        item->setBrush(QBrush(myBgColor));
        connect(item, &PathBaseItem::itemInserted, this, &EditView::itemInserted);
        connect(item, &PathBaseItem::selectedChange, this, &EditView::itemSelectedChange);
        made = item;
        break;
    }
    case BezierLineDrawMode:
    case BezierCurveDrawMode: {
        // The same guard as for the selection outlines: while one is being drawn, a further click
        // makes no new item.
        if (!bezier_before_drawing)
            return;
        bezier_before_drawing = false;
        auto *item = new BezierDrawItem(what_draw_mode_ptr, drawItemMenu, zoom, is_closed);
        if (mode == BezierLineDrawMode)
            item->setPen(QPen(QBrush(myItemColor), myThickness, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        else
            item->setPen(QPen(QBrush(myItemColor), myThickness, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        item->setBrush(QBrush(myBgColor));
        connect(item, &BezierBaseItem::itemInserted, this, &EditView::bezierInserted);
        connect(item, &BezierBaseItem::selectedChange, this, &EditView::itemSelectedChange);
        made = item;
        break;
    }
    case RectBorderDrawMode: {
        // The thickness goes into the constructor as well as into the pen; both must carry the
        // same value.
        auto *item = new RectFillItem(what_draw_mode_ptr, drawItemMenu, rect_ratio_ptr, float(myThickness));
        item->setRect(0, 0, 0.001, 0.001);
        item->setFlags(geometryFlags);
        item->setAcceptHoverEvents(true);
        item->setPen(QPen(QBrush(myItemColor), myThickness, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
        item->setBrush(QBrush(myBgColor));
        connect(item, &RectBaseItem::itemInserted, this, &EditView::itemInserted);
        connect(item, &RectBaseItem::selectedChange, this, &EditView::itemSelectedChange);
        made = item;
        break;
    }
    case EllipseBorderDrawMode: {
        auto *item =
            new EllipseFillItem(what_draw_mode_ptr, drawItemMenu, rect_ratio_ptr, float(myThickness));
        item->setRect(0, 0, 0.001, 0.001);
        item->setFlags(geometryFlags);
        item->setAcceptHoverEvents(true);
        item->setPen(QPen(QBrush(myItemColor), myThickness));
        item->setBrush(QBrush(myBgColor));
        connect(item, &EllipseBaseItem::itemInserted, this, &EditView::itemInserted);
        connect(item, &EllipseBaseItem::selectedChange, this, &EditView::itemSelectedChange);
        made = item;
        break;
    }
    default:
        return;
    }
    // Shared ending for items finished by dragging or by further clicks. Their own coordinates
    // start at (0, 0), so the press point becomes their origin; itemInserted comes later, from the
    // item itself.
    sc->addItem(made);
    made->setPos(s);
}

void EditView::mouseMoveEvent(QMouseEvent *event)
{
    // The flag alone is not enough, since the frame can be deselected or deleted during the drag.
    if (dragging_rectCropItem && hasSelectedItemOfType(RectCropItem::Type)) {
        QGraphicsItem *item = lastCropItem();
        if (item && item->contains(item->mapFromScene(mapToScene(event->pos())))) {
            auto *crop = static_cast<RectCropItem *>(static_cast<QGraphicsRectItem *>(item));
            double deg = crop->degree;
            // Movement follows the long side of the turned picture, as the short side leaves no
            // room. For a landscape frame that is the tilt itself; for an upright one it is 90
            // degrees off, so 10 becomes -80.
            if (!(crop->rect().width() > crop->rect().height()))
                deg = deg > 0 ? deg - 90 : deg + 90;
            const double t = qTan(deg * 0.017453292519943295);
            double dx = event->globalPos().x() - dragging_rectCropItem_current_pos.x();
            double dy = event->globalPos().y() - dragging_rectCropItem_current_pos.y();
            // At 90 degrees the tangent has no usable value. An untilted portrait frame gets here
            // as 0 + 90 and moves straight up and down.
            if (deg <= -90 || deg >= 90) {
                dx = 0;
            } else {
                // Without a horizontal step there is nothing to derive dy from. The reference
                // point stays as it is, so the next event measures from the same place.
                if (dx == 0)
                    return;
                // Keeps the frame on its slanted track: at 10 degrees a step of 20 to the right
                // moves it down by about 3.5.
                dy = dx * t;
            }
            qCDebug(lcEdit) << "tilt-frame drag" << deg << t << dx << dy;
            // Advanced by the step applied, so the next event adds just the remaining horizontal
            // distance.
            dragging_rectCropItem_current_pos += QPointF(dx, dy);
            crop->setPos(crop->pos() + QPointF(dx, dy));
        }
    }
    QGraphicsView::mouseMoveEvent(event);
}

void EditView::mouseReleaseEvent(QMouseEvent *event)
{
    // Cleared on release of any button, before the base class passes the event on.
    dragging_rectCropItem = false;
    QGraphicsView::mouseReleaseEvent(event);
}

void EditView::wheelEvent(QWheelEvent *event)
{
    qCDebug(lcEdit) << "EditView::wheelEvent" << event->angleDelta() << event->angleDelta().y();
    const QPoint p = event->position().toPoint();
    // The scene point under the pointer, remembered before the zoom so that it can be put back
    // there afterwards.
    const QPointF s = mapToScene(p);
    // The comparison view changes the zoom before the emit returns.
    emit wheelEvent_signal(event->angleDelta().y());
    // Where that point lies after the zoom. If it went from x = 400 to 460, scrolling by 60
    // returns it to the pointer. At the end of a scroll range the bar stops and the point stays
    // displaced.
    const QPoint q = mapFromScene(s);
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + q.x() - p.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() + q.y() - p.y());
    event->accept();
}

void EditView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Double clicks on text go to the item, which starts editing; elsewhere a left one is passed
    // to the window as a signal.
    QGraphicsItem *item = itemAt(event->pos());
    if (item && item->type() == DiagramTextItem::Type)
        QGraphicsView::mouseDoubleClickEvent(event);
    else if (isBezierMode(drawModeOf(what_draw_mode_ptr)))
        return; // the outline's clicks: ending a curve does not also go full screen
    else if (event->button() == Qt::LeftButton)
        emit mouseDoubleClickEvent_signal(event);
}

void EditView::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        // Painted before the scene, and with the painter closed by the end of this block, because
        // the base class opens its own on the same viewport.
        painter.drawTiledPixmap(QRect(0, 0, width(), height()), bgPixmap, QPointF(0, 0));
    }
    QGraphicsView::paintEvent(event);
}

QString EditView::tooltipText(const QGraphicsItem *item)
{
    // A null item gets type 0, which matches none of the types below, so the text is empty and
    // show_tooltip() shows nothing.
    const int t = item ? item->type() : 0;
    if (t != RectSelectItem::Type && t != RectFillItem::Type && t != RectCropItem::Type &&
        t != MyPixmapItem::Type)
        return QString();
    // The bounding box in scene coordinates, so it includes the pen and, for a turned item, the
    // corners. Numbers have six significant digits: 1234.567 reads 1234.57.
    const QRectF r = item->sceneBoundingRect();
    return QStringLiteral("(%1, %2)\n %3 x %4")
        .arg(r.x(), 0, 'g', 6)
        .arg(r.y(), 0, 'g', 6)
        .arg(r.width(), 0, 'g', 6)
        .arg(r.height(), 0, 'g', 6);
}

void EditView::show_tooltip(QGraphicsItem *item)
{
    const QString text = tooltipText(item);
    if (text.isEmpty())
        return;
    QToolTip::showText(QCursor::pos(), text, this, QRect(0, 0, 30, 20), 5000);
}

void EditView::updateHandles()
{
    qCDebug(lcEdit) << "EditView::updateHandles()";
    if (!scene())
        return;
    const QList<QGraphicsItem *> items = scene()->items();
    for (QGraphicsItem *item : items) {
        // Stays null for items without a frame and for shapes still being drawn, whose frame is
        // made at the end of the drag.
        ResizingItem *frame = nullptr;
        switch (item->type()) {
        case RectSelectItem::Type:
        case RectFillItem::Type:
            // Goes through the Qt item class because these classes also have a second base; type()
            // has already established what the item is.
            frame = static_cast<RectBaseItem *>(static_cast<QGraphicsRectItem *>(item))->resizing_item;
            break;
        case EllipseSelectItem::Type:
        case EllipseFillItem::Type:
            frame = static_cast<EllipseBaseItem *>(static_cast<QGraphicsEllipseItem *>(item))->resizing_item;
            break;
        case RectCropItem::Type:
            frame = static_cast<RectCropItem *>(static_cast<QGraphicsRectItem *>(item))->resizing_item;
            break;
        case MyPixmapItem::Type:
            frame = static_cast<MyPixmapItem *>(static_cast<QGraphicsPixmapItem *>(item))->resizing_item;
            break;
        case BezierSelectItem::Type:
        case BezierDrawItem::Type: {
            auto *bezier = static_cast<BezierBaseItem *>(static_cast<QGraphicsPathItem *>(item));
            // The radius shrinks as the zoom grows, so points look about the same size on screen:
            // 10 at 100 percent, 5 at 200, 40 at 25. The lower limit 1 keeps them visible at high
            // zoom.
            bezier->point_radius = zoom > 0 ? qMax(1, int(1000.0 / zoom)) : 1;
            bezier->update();
            break;
        }
        default:
            break;
        }
        if (frame)
            frame->zoomResizeHandles(zoom);
    }
}

void EditView::bezierInserted(QGraphicsItem *item)
{
    // Set before the signal goes out, so a receiver already finds the view ready for the next
    // outline.
    bezier_before_drawing = true;
    emit itemInserted(item);
}

void EditView::textItem_deselected(DiagramTextItem *item)
{
    // Removes the text highlight, which would otherwise stay visible after editing has ended.
    QTextCursor cursor = item->textCursor();
    cursor.clearSelection();
    item->setTextCursor(cursor);
    if (item->toPlainText().isEmpty()) {
        // The signal can come twice, on loss of focus and on deselection; by the second time the
        // item may have left the scene.
        if (item->scene())
            item->scene()->removeItem(item);
        if (textItem == item)
            textItem = nullptr;
        // The signal is sent from inside the item's own handlers, so deleting it directly would
        // destroy it while they still run.
        item->deleteLater();
    }
}

void EditView::clearItems()
{
    qCDebug(lcEdit) << "EditView::deleteItems()";
    if (!scene())
        return;
    // Only whole items: frames and handles go with the item they belong to.
    const QList<QGraphicsItem *> items = scene()->items();
    // Gathered first and deleted in a second pass: deleting an item also deletes its children, and
    // the list from the scene would then hold dangling pointers.
    QList<QGraphicsItem *> doomed;
    for (QGraphicsItem *item : items)
        if (item != pixmap_item && !isFramePart(item) && !item->parentItem())
            doomed.append(item);
    for (QGraphicsItem *item : doomed) {
        qCDebug(lcEdit) << "deleting item->type(): " << item->type();
        // textItem is not an owner and is cleared before the object goes, or later code would
        // compare with a dead address.
        if (item == textItem)
            textItem = nullptr;
        delete item;
    }
    qCDebug(lcEdit) << "EditView::deleteItems() End";
}

QPainterPath EditView::selectionPath(QGraphicsItem *item) const
{
    if (!item || !isSelectionShape(item))
        return QPainterPath();
    // Maps the outline by the item's transform and then its position. Null and items that are no
    // selection give an empty path, which callers can test.
    return item->transform().map(item->shape()).translated(item->pos());
}

void EditView::prepareContextMenu()
{
    const QList<QGraphicsItem *> items = scene() ? scene()->items() : QList<QGraphicsItem *>();
    // The picture's own item counts as one, so a single item means there is nothing to clear.
    action_clearItems->setEnabled(items.size() != 1);
    action_deleteSelectedItems->setEnabled(scene() && !scene()->selectedItems().isEmpty());
    // Uses the same exclusions as embedItems(), apart from children: selections, frames and the
    // tilt frame do not end up in the picture.
    bool drawn = false;
    for (QGraphicsItem *item : items)
        if (item != pixmap_item && !isFramePart(item) && !isSelectionShape(item) &&
            item->type() != RectCropItem::Type)
            drawn = true;
    action_embedItems->setEnabled(drawn);
    const QMimeData *data = QApplication::clipboard()->mimeData();
    const bool image = data && data->hasImage();
    action_replaceFromClipboard->setEnabled(image);
    action_pasteFromClipboard->setEnabled(image);
}

QImage EditView::renderToImage()
{
    if (!current_image_ptr || current_image_ptr->isNull() || !scene())
        return QImage();
    // Remembers just the items hidden here, so one that was invisible before is not shown at the
    // end.
    QList<QGraphicsItem *> hidden;
    const QList<QGraphicsItem *> items = scene()->items();
    for (QGraphicsItem *item : items) {
        if ((isSelectionShape(item) || item->type() == RectCropItem::Type) && item->isVisible()) {
            item->hide();
            hidden.append(item);
        }
    }
    // Takes the selection marks out of the rendering. The selection is not restored, so callers
    // lose it as well.
    scene()->clearSelection();
    // Works on a deep copy; the current image stays unchanged whatever is painted here.
    QImage image = current_image_ptr->copy();
    // The picture is the copy itself; painting its item over it again would double any
    // semi-transparent pixel.
    const bool pictureShown = pixmap_item && pixmap_item->isVisible();
    if (pixmap_item)
        pixmap_item->hide();
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF source = scene()->sceneRect();
        // Maps the scene rectangle to the whole image. Items land on the right pixels when both
        // have the same proportions; otherwise the scene is fitted inside with its aspect kept.
        scene()->render(&painter, QRectF(image.rect()), source, Qt::KeepAspectRatio);
    }
    if (pixmap_item && pictureShown)
        pixmap_item->show();
    for (QGraphicsItem *item : hidden)
        item->show();
    return image;
}

void EditView::copy_to_clipboard_whole()
{
    if (scene())
        scene()->clearSelection();
    const QImage image = renderToImage();
    // A null picture leaves the clipboard as it was.
    if (!image.isNull())
        QApplication::clipboard()->setImage(image);
}

void EditView::copy_to_clipboard_this_size_whole()
{
    if (scene())
        scene()->clearSelection();
    const QImage image = renderToImage();
    if (image.isNull())
        return;
    // The zoom is in percent. At 150 a width of 1001 gives 1501.5, rounded up to 1502; qMax keeps
    // tiny results at one pixel.
    const double f = zoom / 100.0;
    const int w = qMax(1, int(qCeil(image.width() * f)));
    const int h = qMax(1, int(qCeil(image.height() * f)));
    // Checked in 64 bits before anything is allocated: 20000 x 15000 is 300 million pixels, above
    // the limit of 256 million.
    if (qint64(w) * h > CopyPixelBudget) {
        QMessageBox::warning(this, tr("Failed"), tr("The picture is too large to copy at this size."));
        return;
    }
    QApplication::clipboard()->setImage(image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void EditView::embedItems()
{
    if (scene())
        scene()->clearSelection();
    // Rendered once: the clipboard gets it, and the window takes it from embedded_image rather
    // than from the clipboard, which another program may have changed meanwhile.
    const QImage image = renderToImage();
    if (image.isNull())
        return;
    QApplication::clipboard()->setImage(image);
    embedded_image = image;
    // The slot has to run inside this emit, as the result is read from embedded_image straight
    // after it; a queued connection would look like a refusal.
    emit embed_from_clipboard_signal();
    // The window empties embedded_image when it takes the picture; a window that refused (an
    // effect is running) leaves it, and then the drawn items stay.
    const bool taken = embedded_image.isNull();
    embedded_image = QImage();
    if (!taken)
        return;
    // Only now, with the picture in the window, do the drawn items go.
    const QList<QGraphicsItem *> items = scene()->items();
    QList<QGraphicsItem *> doomed;
    for (QGraphicsItem *item : items)
        if (item != pixmap_item && !isFramePart(item) && !isSelectionShape(item) &&
            item->type() != RectCropItem::Type && !item->parentItem())
            doomed.append(item);
    for (QGraphicsItem *item : doomed) {
        if (item == textItem)
            textItem = nullptr;
        delete item;
    }
}

void EditView::deleteSelectedItems()
{
    if (!scene())
        return;
    const QList<QGraphicsItem *> selected = scene()->selectedItems();
    // The picture and frame parts can turn up among the selected items, but are left alone.
    QList<QGraphicsItem *> doomed;
    for (QGraphicsItem *item : selected)
        if (item != pixmap_item && !isFramePart(item))
            doomed.append(item);
    // A selected child goes with its selected parent.
    for (int k = doomed.size() - 1; k >= 0; --k) {
        QGraphicsItem *item = doomed.at(k);
        // Looks at every ancestor, not just the parent. Deleting the ancestor deletes the child
        // too, so a second delete would hit freed memory. Going backward keeps the remaining
        // indexes valid after removeAt().
        for (QGraphicsItem *p = item->parentItem(); p; p = p->parentItem())
            if (doomed.contains(p)) {
                doomed.removeAt(k);
                break;
            }
    }
    for (QGraphicsItem *item : doomed) {
        // Read before the delete, while the item's type can still be asked. Removing a selection
        // changes the area effects apply to, so the edit flag is raised.
        if (isSelectionShape(item) && new_edit_ptr)
            *new_edit_ptr = true;
        if (item == textItem)
            textItem = nullptr;
        delete item;
    }
    scene()->update();
}

void EditView::pastePixmapAt(const QPixmap &pixmap, const QPointF &s)
{
    // A picture that did not convert pastes nothing.
    if (pixmap.isNull())
        return;
    auto *item = new MyPixmapItem(pixmap, drawItemMenu);
    item->setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable |
                   QGraphicsItem::ItemSendsGeometryChanges);
    item->setAcceptHoverEvents(true);
    connect(item, &MyPixmapItem::selectedChange, this, &EditView::itemSelectedChange);
    connect(item, &MyPixmapItem::geometryChanged, this, &EditView::show_tooltip);
    // Added to the scene before it is selected, so that the scene's own selection includes it.
    scene()->addItem(item);
    // Centres the picture on the given point: 200 x 100 at (500, 400) gets its corner at (400,
    // 350).
    item->setPos(s.x() - pixmap.width() / 2.0, s.y() - pixmap.height() / 2.0);
    item->setSelected(true);
    // updateHandles() is not called for a paste, so the new handles are fitted to the current zoom
    // here.
    if (item->resizing_item)
        item->resizing_item->zoomResizeHandles(zoom);
    if (modified_flag_ptr)
        *modified_flag_ptr = true;
}

void EditView::paste_from_clipboard()
{
    qCDebug(lcEdit) << "phase_from_clipboard()";
    if (!scene())
        return;
    const QPointF s = mapToScene(mapFromGlobal(QCursor::pos()));
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasImage())
        return;
    const QVariant value = data->imageData();
    QPixmap pixmap;
    // The clipboard may deliver a pixmap or an image. A pixmap is used as it is; anything else is
    // converted by way of QImage, which turns out null for unsuitable data.
    if (value.userType() == QMetaType::QPixmap)
        pixmap = qvariant_cast<QPixmap>(value);
    else
        pixmap = QPixmap::fromImage(qvariant_cast<QImage>(value));
    // Data that does not turn into a picture pastes nothing.
    if (pixmap.isNull())
        return;
    // Done once the picture is known to be good, so a failed paste keeps the old selection.
    scene()->clearSelection();
    pastePixmapAt(pixmap, s);
}

void EditView::paste_from_file()
{
    if (!scene())
        return;
    // Taken before the file dialog opens, because the pointer will be somewhere else by the time
    // it closes.
    const QPointF s = mapToScene(mapFromGlobal(QCursor::pos()));
    // absolutePath() gives the folder that contains dirfn, so the dialog opens beside it; with no
    // path set, the working directory is used.
    const QString folder = dirfn.isEmpty() ? QDir::currentPath() : QFileInfo(dirfn).absolutePath();
    qCDebug(lcEdit) << "dirfn: " << dirfn << " qfi.absolutePath(): " << folder;
    // Builds the dialog's filter with the patterns in parentheses, separated by spaces, as
    // QFileDialog expects.
    const QString filter =
        tr("Image Files") +
        QStringLiteral(" (%1)").arg(nameFilters_ptr ? nameFilters_ptr->join(QLatin1Char(' ')) : QString());
    const QString path = QFileDialog::getOpenFileName(this, tr("Image File To Paste"), folder, filter);
    if (path.isEmpty())
        return;
    QImageReader reader(path);
    // Picks the decoder by the file's content, so a picture with a misleading extension can still
    // be pasted.
    reader.setDecideFormatFromContent(true);
    const QImage image = decodecheck::read(reader);
    if (image.isNull()) {
        QMessageBox::warning(this, tr("Failed"), decodecheck::takeReason());
        return;
    }
    scene()->clearSelection();
    pastePixmapAt(QPixmap::fromImage(image), s);
}

void EditView::setHandDragMode()
{
    qCDebug(lcEdit) << "setHandDragMode()";
    // Lasts until the next left press, when mousePressEvent() resets the drag mode and chooses
    // again by tool and position.
    setDragMode(QGraphicsView::ScrollHandDrag);
}
