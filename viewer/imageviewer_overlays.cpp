// The rating stars, the file-information line and the captions drawn over a viewer's picture.

#include "viewer/fileinfotextitem.h"
#include "viewer/imageviewer.h"
#include "viewer/overlaymath.h"
#include "viewer/staritem.h"
#include "viewer/tiptionitem.h"
#include "viewer/zoommath.h"
#include "widgets/captions.h"

#include <QAction>
#include <QGraphicsEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QTextDocument>

namespace {

// Overlays are rebuilt from the current record, with sizes and places worked out by overlaymath
// from the zoom state. The stars are a fixed set that is shown or hidden, the information line is
// one item taken out of the scene and put back, and captions are made anew by showTiption.
// Captions are tied to the record by index alone: showTiption appends them in record order and
// place_tiptionItems walks both lists together. A show action that was never set counts as
// switched on.
bool checkedOrUnset(const QAction *a)
{
    return !a || a->isChecked();
}

// Creates the effect on the first call and restyles the same one later, through a reference to the
// item's own pointer. Installing another effect on the item elsewhere would delete this one and
// leave that pointer dangling.
QGraphicsDropShadowEffect *shadowFor(QGraphicsDropShadowEffect *&effect, QObject *parent, QGraphicsItem *item,
                                     const QColor &color, int offset, int blur)
{
    if (!effect)
        effect = new QGraphicsDropShadowEffect(parent);
    effect->setColor(color);
    effect->setOffset(offset, offset);
    effect->setBlurRadius(blur);
    item->setGraphicsEffect(effect); // the item owns it from here on
    return effect;
}

} // namespace

void ImageViewer::set_overlay_actions(QAction *show_captions, QAction *show_rating)
{
    actionShow_captions_ptr = show_captions;
    actionShow_rating_ptr = show_rating;
}

overlaymath::ZoomState ImageViewer::overlay_zoom_state()
{
    overlaymath::ZoomState z;
    z.fsc_mode = fsc_mode;
    z.antialiasing = settings.antialiasing;
    z.zoomStep = settings.zoomStep;
    z.percent_tmp = percent_tmp;
    z.fv_ratio3 = fv_ratio3;
    // Without a record, record_zoom keeps the default of ZoomState.
    if (const JpgInfo *rec = current_record())
        z.record_zoom = rec->zoom;
    return z;
}

float ImageViewer::overlay_scale()
{
    return float(overlaymath::overlayScale(overlay_zoom_state()));
}

// Multiplies caption positions, whereas overlay_scale sizes the stars, the text line and the
// caption fonts.
float ImageViewer::position_scale()
{
    return float(overlaymath::positionScale(overlay_zoom_state()));
}

QPointF ImageViewer::orig_to_display_pos(double x, double y)
{
    const JpgInfo *rec = current_record();
    const JpgInfo r = rec ? *rec : JpgInfo();
    return overlaymath::origToDisplay(QPointF(x, y), r.rotation, r.hflip, r.vflip,
                                      QSize(image_width, image_height));
}

// The way back from orig_to_display_pos, with the same orientation and size; the magnifier uses it
// to find the pressed point in the unrotated picture.
QPointF ImageViewer::display_to_orig_pos(double x, double y)
{
    const JpgInfo *rec = current_record();
    const JpgInfo r = rec ? *rec : JpgInfo();
    return overlaymath::displayToOrig(QPointF(x, y), r.rotation, r.hflip, r.vflip,
                                      QSize(image_width, image_height));
}

void ImageViewer::hide_starItems()
{
    for (StarItem *star : starItems)
        star->hide();
}

// The captions stay in the scene, just unseen, until showTiption replaces them when the magnifier
// closes.
void ImageViewer::hide_tiptionItems()
{
    const QList<QGraphicsItem *> items = scene->items();
    for (QGraphicsItem *item : items)
        if (item->type() == TiptionItem::Type)
            item->hide();
}

void ImageViewer::showRating()
{
    if (isEmpty())
        return;
    hide_starItems();
    if (!checkedOrUnset(actionShow_rating_ptr))
        return;
    const JpgInfo *rec = current_record();
    // A rating of 7 shows 5 stars, while zero, a negative value or no record shows none. starItems
    // must therefore hold at least five entries.
    const int n = rec ? qMin<int>(rec->rating, 5) : 0;
    if (n <= 0)
        return;
    const double s = overlay_scale();
    QPointF corner;
    if (slideShow_mode && settings.transitionEffect && !reloading_RFR) {
        const QRectF r = sceneRect();
        corner = QPointF(r.x() + r.width(), r.y());
    } else {
        // The corner is that of the visible viewport, mapped to the scene, so stars have to be
        // placed again once the view scrolls or scales.
        corner = mapToScene(viewport()->width() - 1 - overlaymath::kStarMargin, 0);
    }
    for (int i = 0; i < n; ++i) {
        starItems[i]->setTransform(QTransform::fromScale(s, s));
        starItems[i]->setPos(overlaymath::starPosition(corner, i, s));
        starItems[i]->show();
    }
}

void ImageViewer::refresh_transform()
{
    if (isEmpty())
        return;
    if (fsc_mode == zoommath::FitView) {
        // Going through another scale makes the view repaint even when the scale is unchanged.
        setTransform(QTransform::fromScale(0.5, 0.5));
        setTransform(QTransform::fromScale(fit_view_scale, fit_view_scale));
    }
    // Comes last because the stars' corner is mapped through the transform just set.
    showRating();
}

void ImageViewer::show_fileInfo_textItem()
{
    if (isEmpty())
        return;
    // Hidden before the setting is checked, so a refusal below also removes a line shown earlier.
    fileInfo_textItem->hide();
    if (looks.show_fileInfoText != OverlayLooks::ShowAlways &&
        !(looks.show_fileInfoText == OverlayLooks::ShowInFullScreen && fullScreen_mode))
        return;
    const QList<QGraphicsItem *> items = scene->items();
    // removeItem does not delete, so fileInfo_textItem survives and can be added again below with
    // its new text.
    for (QGraphicsItem *item : items)
        if (item->type() == FileInfoTextItem::Type)
            scene->removeItem(item);
    const double s = overlay_scale();
    fileInfo_textItem->setTransform(QTransform::fromScale(s, s));
    // The wrap width is in the item's own units: a view 800 wide gives 700, which the scale s then
    // enlarges or shrinks in the scene.
    fileInfo_textItem->setTextWidth(width() - 100);
    fileInfo_textItem->setPlainText(fileInfo_text + fileNum_text);
    scene->addItem(fileInfo_textItem);
    fileInfo_textItem->setPos(mapToScene(0, 0));
    fileInfo_textItem->show();
}

void ImageViewer::update_fileInfo_textItem_look()
{
    fileInfo_textItem->setFont(looks.fileInfo_font);
    fileInfo_textItem->setDefaultTextColor(looks.fileInfo_color);
    fileInfo_textItem_shadow->setColor(looks.fileInfo_shadow_color);
    fileInfo_textItem_shadow->setOffset(looks.fileInfo_shadow_offset, looks.fileInfo_shadow_offset);
    fileInfo_textItem_shadow->setBlurRadius(looks.fileInfo_shadow_blurRadius);
}

void ImageViewer::update_starColor_look()
{
    for (StarItem *star : starItems) {
        star->color = looks.star_color;
        // The colour is a plain field, so the star has to be told to repaint.
        star->update();
    }
}

void ImageViewer::update_star_shadow_color()
{
    for (StarItem *star : starItems)
        shadowFor(star->shadow_effect, star, star, looks.star_shadow_color, looks.star_shadow_offset,
                  looks.star_shadow_blurRadius);
}

// The cast is unchecked, so pass nothing but a TiptionItem; the callers here test the type or have
// just created the item.
void ImageViewer::apply_tiption_shadow(QGraphicsItem *item)
{
    auto *t = static_cast<TiptionItem *>(item);
    shadowFor(t->shadow_effect, t, t, looks.caption_shadow_color, looks.caption_shadow_offset,
              looks.caption_shadow_blurRadius);
}

void ImageViewer::setTiptionShadow()
{
    const QList<QGraphicsItem *> items = scene->items();
    for (QGraphicsItem *item : items)
        if (item->type() == TiptionItem::Type)
            apply_tiption_shadow(item);
}

void ImageViewer::showTiption()
{
    if (isEmpty())
        return;
    // The list must hold nothing but this pass's captions once appending starts, or the indexes no
    // longer match the record. The scene is listed after this call, so items it disposes of are
    // not met in the loop.
    delete_gistems();
    const QList<QGraphicsItem *> items = scene->items();
    for (QGraphicsItem *item : items)
        if (item->type() == TiptionItem::Type)
            scene->removeItem(item);
    const JpgInfo *rec = current_record();
    if (!checkedOrUnset(actionShow_captions_ptr) || !rec || rec->list_tiption.isEmpty())
        return;
    const double s = overlay_scale();
    for (const Tiption &t : rec->list_tiption) {
        auto *item = new TiptionItem(t, pixmapItem);
        list_graphicsitems_to_delete_later.append(item);
        item->setPlainText(t.caption);
        item->setToolTip(overlaymath::tiptionToolTip(looks.captionDetail_font, t.textt, t.link));
        QColor color = t.color;
        // The caption's separate alpha replaces whatever alpha its colour carries.
        color.setAlpha(t.alpha);
        item->setDefaultTextColor(color);
        QFont font = t.font;
        // The font is scaled here, not the item, so boundingRect already has the drawn size when
        // the caption is placed. A QFont reports -1 for whichever unit it was not set in. 12
        // points at 0.5 become 6, and pixel sizes stop at 1 because 0 is not valid.
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * s);
        else if (font.pixelSize() > 0)
            font.setPixelSize(qMax(1, qRound(font.pixelSize() * s)));
        item->setFont(font);
        // Every caption carries the shadow, also those made after the shadow was last changed.
        apply_tiption_shadow(item);
    }
    // Needs the final text and fonts, since placing depends on each caption's box.
    place_tiptionItems();
}

void ImageViewer::place_tiptionItems()
{
    if (!checkedOrUnset(actionShow_captions_ptr))
        return;
    const JpgInfo *rec = current_record();
    if (!rec)
        return;
    const double p = position_scale();
    // Kept whole inside the picture, as the saved and printed captions are.
    const QSize picture = pixmapItem ? pixmapItem->boundingRect().size().toSize() : QSize();
    // Stops at the shorter list, so a record changed since the captions were made cannot lead past
    // the end of either.
    const int n = qMin(rec->list_tiption.size(), list_graphicsitems_to_delete_later.size());
    for (int k = 0; k < n; ++k) {
        QGraphicsItem *item = list_graphicsitems_to_delete_later.at(k);
        const QPoint pos = rec->list_tiption.at(k).pos;
        const QPointF d = orig_to_display_pos(pos.x(), pos.y());
        const QRectF box = item->boundingRect();
        // The stored point is the caption's middle. With p = 0.5 and d = (400, 300) the centre is
        // (200, 150), and with no picture size a box of 100 by 20 goes to (150, 140).
        const QPointF centre(p * d.x(), p * d.y());
        item->setPos(picture.isEmpty() ? centre - box.center() + box.topLeft()
                                       : captions::corner_inside(picture, box.size(), centre));
        // mousePressEvent and mouseReleaseEvent test this flag, so captions stay fixed until it is
        // set again.
        item->setFlag(QGraphicsItem::ItemIsMovable, false);
    }
}
