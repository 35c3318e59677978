// Caption editing in a viewer: the caption dialog's edit and create, the caption menu, paste of a
// copied caption and moving a caption with the mouse. Positions are kept in the stored frame.

#include "viewer/captionlink.h"
#include "viewer/cursorpause.h"
#include "viewer/imageviewer.h"
#include "viewer/tiptiondlg.h"
#include "viewer/tiptionitem.h"

#include "store/richtext.h"

#include <QAction>
#include <QCursor>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTextEdit>

#include <cmath>

namespace {

int roundHalfUp(double v)
{
    return int(std::floor(v + 0.5));
}

} // namespace

void ImageViewer::set_tiptionDlg_ptr(TiptionDlg *dlg, TiptionItem *copied)
{
    tiptionDlg_ptr = dlg;
    copied_tiptionItem = copied;
    build_tiptionMenu();
}

void ImageViewer::build_tiptionMenu()
{
    if (tiptionMenu)
        return;
    tiptionMenu = new QMenu(this);
    tiptionMenu->addAction(tr("Edit") + QStringLiteral("..."), this, &ImageViewer::editTiptionClicked);
    actionOpen_Link =
        tiptionMenu->addAction(tr("Open Link") + QStringLiteral("...\t Ctrl + ") + tr("Left Mouse Click"),
                               this, &ImageViewer::linkTiptionClicked);
    tiptionMenu->addAction(tr("Make It Movable"), this, &ImageViewer::movableTiptionClicked);
    tiptionMenu->addAction(tr("Make All Movable"), this, &ImageViewer::movableAllTiptionClicked);
    tiptionMenu->addAction(tr("Copy"), this, &ImageViewer::copyTiptionClicked);
    tiptionMenu->addAction(tr("Delete"), this, &ImageViewer::deleteTiptionClicked);
    tiptionMenu->addAction(tr("Delete All"), this, &ImageViewer::deleteAllTiptionClicked);
}

void ImageViewer::run_tiptionMenu(TiptionItem *item, QMouseEvent *event)
{
    build_tiptionMenu();
    actionOpen_Link->setEnabled(!item->tiption.link.trimmed().isEmpty());
    stop_mouseMovementTimer_ifFullScreen();
    tiption_menu_pos = QCursor::pos();
    tiptionMenu->exec(event->globalPos());
    if (fullScreen_mode)
        start_mouseMovementTimer(true);
    tiption_menu_pos = QPoint(-100, -100);
    // The right click that opened this menu must not open the viewer's menu as well.
    skip_context_menu = true;
}

bool ImageViewer::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ContextMenu && skip_context_menu) {
        skip_context_menu = false;
        event->accept();
        return true;
    }
    return QGraphicsView::viewportEvent(event);
}

QPointF ImageViewer::scene_point_of(const QPoint &global)
{
    return mapToScene(viewport()->mapFromGlobal(global));
}

QList<TiptionItem *> ImageViewer::tiption_items_at(const QPointF &scenePoint)
{
    QList<TiptionItem *> found;
    const QList<QGraphicsItem *> items =
        scene->items(scenePoint, Qt::IntersectsItemBoundingRect, Qt::DescendingOrder);
    for (QGraphicsItem *item : items)
        if (item->type() == TiptionItem::Type && item->sceneBoundingRect().contains(scenePoint))
            found.append(static_cast<TiptionItem *>(item));
    return found;
}

int ImageViewer::tiption_index_of(const TiptionItem *item, const QRectF &box)
{
    const JpgInfo *rec = current_record();
    if (!rec || !item)
        return -1;
    const double p = position_scale();
    const QString text = item->toPlainText();
    for (int i = 0; i < rec->list_tiption.size(); ++i) {
        const Tiption &t = rec->list_tiption.at(i);
        if (t.caption != text)
            continue;
        const QPointF d = orig_to_display_pos(t.pos.x(), t.pos.y());
        if (box.contains(pixmapItem->mapToScene(d * p)))
            return i;
    }
    return -1;
}

int ImageViewer::last_tiption_index_at(const QPoint &global)
{
    int index = -1;
    for (TiptionItem *item : tiption_items_at(scene_point_of(global))) {
        const int i = tiption_index_of(item, item->sceneBoundingRect());
        if (i >= 0)
            index = i;
    }
    return index;
}

void ImageViewer::edit_tiption_at(const QPoint &global)
{
    TiptionDlg *dlg = tiptionDlg_ptr;
    if (!dlg)
        return;
    dlg->setupUi();
    dlg->readSettings();
    dlg->lineEdit_caption->setFocus();
    const JpgInfo *rec = current_record();
    if (isEmpty() || !rec)
        return;
    const QString shown = current_fn;
    QList<Tiption> list = rec->list_tiption;
    if (!edit_tiption(global, list))
        return;
    // The dialog's loop may have reloaded the folder: the edit goes to the record as it is now,
    // and only while the same picture is shown.
    JpgInfo *now = current_record();
    if (!now || current_fn != shown)
        return;
    now->list_tiption = list;
    showTiption();
    movableAllTiptionClicked();
    emit tiption_changed();
}

bool ImageViewer::edit_tiption(const QPoint &global, QList<Tiption> &list)
{
    TiptionDlg *dlg = tiptionDlg_ptr;
    if (isEmpty() || !dlg)
        return false;
    dlg->setupUi();
    dlg->lineEdit_caption->clear();
    dlg->textEdit_detail->clear();
    dlg->lineEdit_link->clear();
    dlg->textEdit_detail->setFont(looks.captionDetail_font);
    dlg->lineEdit_caption->setFocus();

    const double p = position_scale();
    const QPointF Q = scene_point_of(global);
    int index = -1;
    for (TiptionItem *item : tiption_items_at(Q)) {
        const int i = tiption_index_of(item, item->sceneBoundingRect());
        if (i < 0 || i >= list.size())
            continue;
        index = i;
        const Tiption &t = list.at(i);
        dlg->lineEdit_caption->setText(t.caption);
        dlg->textEdit_detail->setHtml(t.textt);
        dlg->lineEdit_link->setText(t.link);
        dlg->caption_font = t.font;
        dlg->current_color = t.color;
        dlg->current_alpha = t.alpha;
        dlg->update_font_label();
        dlg->update_color_button(dlg->current_alpha);
        dlg->label_alpha->setText(QString::number(dlg->current_alpha));
        dlg->alpha_slider->setValue(dlg->current_alpha);
    }

    const CursorPause pause;
    if (dlg->exec() != QDialog::Accepted)
        return false;

    if (dlg->lineEdit_caption->text().isEmpty()) {
        if (index >= 0 && index < list.size())
            list.removeAt(index);
        return true;
    }
    Tiption t;
    t.caption = dlg->lineEdit_caption->text();
    t.textt = clean_tiption_detail(dlg->textEdit_detail->toHtml());
    t.link = dlg->lineEdit_link->text();
    dlg->caption_font.setUnderline(!dlg->textEdit_detail->toPlainText().trimmed().isEmpty());
    t.font = dlg->caption_font;
    t.color = dlg->current_color;
    t.alpha = quint8(qBound(0, dlg->current_alpha, 255));
    const QPointF o = display_to_orig_pos(Q.x() / p, Q.y() / p);
    t.pos = QPoint(int(std::trunc(o.x())), int(std::trunc(o.y())));
    if (index >= 0 && index < list.size()) {
        t.reserved16 = list.at(index).reserved16;
        list[index] = t;
    } else {
        t.reserved16 = 0;
        list.append(t);
    }
    return true;
}

void ImageViewer::preview_tiption_look()
{
    if (!tiptionDlg_ptr)
        return;
    const QList<TiptionItem *> items = tiption_items_at(scene_point_of(tiption_menu_pos));
    if (items.isEmpty())
        return;
    QColor color = tiptionDlg_ptr->current_color;
    color.setAlpha(qBound(0, tiptionDlg_ptr->current_alpha, 255));
    items.first()->setFont(tiptionDlg_ptr->caption_font);
    items.first()->setDefaultTextColor(color);
}

void ImageViewer::pasteTiption(const QPoint &global)
{
    JpgInfo *rec = current_record();
    if (isEmpty() || !rec || !copied_tiptionItem)
        return;
    const double p = position_scale();
    const QPointF Q = scene_point_of(global);
    Tiption t = copied_tiptionItem->tiption;
    const QPointF o = display_to_orig_pos(Q.x() / p, Q.y() / p);
    t.pos = QPoint(int(std::trunc(o.x())), int(std::trunc(o.y())));
    rec->list_tiption.append(t);
    showTiption();
    movableAllTiptionClicked();
    emit tiption_changed();
}

void ImageViewer::editTiptionClicked()
{
    edit_tiption_at(tiption_menu_pos);
}

void ImageViewer::linkTiptionClicked()
{
    for (TiptionItem *item : tiption_items_at(scene_point_of(tiption_menu_pos)))
        captionlink::open(item->tiption.link);
}

void ImageViewer::movableTiptionClicked()
{
    for (TiptionItem *item : tiption_items_at(scene_point_of(tiption_menu_pos)))
        item->setFlag(QGraphicsItem::ItemIsMovable, true);
}

void ImageViewer::movableAllTiptionClicked()
{
    const QList<QGraphicsItem *> items = scene->items();
    for (QGraphicsItem *item : items)
        if (item->type() == TiptionItem::Type)
            item->setFlag(QGraphicsItem::ItemIsMovable, true);
}

void ImageViewer::copyTiptionClicked()
{
    const QList<TiptionItem *> items = tiption_items_at(scene_point_of(tiption_menu_pos));
    if (items.isEmpty() || !copied_tiptionItem)
        return;
    copied_tiptionItem->tiption = items.first()->tiption;
}

void ImageViewer::deleteTiptionClicked()
{
    const int index = last_tiption_index_at(tiption_menu_pos);
    if (index >= 0) {
        const JpgInfo *rec = current_record();
        const QString caption = rec ? rec->list_tiption.at(index).caption : QString();
        const CursorPause pause;
        const QMessageBox::StandardButton answer = QMessageBox::question(
            this, tr("Deleting A Caption"), tr("Do you want to delete a caption [%1]?").arg(caption),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        // The question's loop may have changed the list: the caption is looked up again.
        JpgInfo *now = current_record();
        if (answer == QMessageBox::Yes && now && index < now->list_tiption.size() &&
            now->list_tiption.at(index).caption == caption) {
            now->list_tiption.removeAt(index);
            emit tiption_changed();
        }
    }
    showTiption();
}

void ImageViewer::deleteAllTiptionClicked()
{
    const CursorPause pause;
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, tr("Deleting All Captions"), tr("Do you want to delete all captions on the scene?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    if (JpgInfo *rec = current_record()) {
        rec->list_tiption.clear();
        showTiption();
        emit tiption_changed();
    }
}

void ImageViewer::press_tiption(QMouseEvent *event)
{
    const double p = position_scale();
    const QPoint P = event->pos();
    QGraphicsItem *top = itemAt(P);
    const QList<QGraphicsItem *> items =
        scene->items(mapToScene(P), Qt::IntersectsItemShape, Qt::DescendingOrder, transform());
    const TiptionItem *last = nullptr;
    for (QGraphicsItem *item : items)
        if (item->type() == TiptionItem::Type)
            last = static_cast<TiptionItem *>(item);
    if (!top || !last)
        return;
    // Another overlay on top (a star, the file line) gives no anchor inside its box: no move.
    const JpgInfo *rec = current_record();
    if (!rec)
        return;
    const QRectF box = top->sceneBoundingRect();
    const QString text = last->toPlainText();
    for (int i = 0; i < rec->list_tiption.size(); ++i) {
        const Tiption &t = rec->list_tiption.at(i);
        if (t.caption != text)
            continue;
        const QPointF d = orig_to_display_pos(t.pos.x(), t.pos.y());
        if (box.contains(pixmapItem->mapToScene(d * p))) {
            moving_tiption_index = i;
            return;
        }
    }
}

void ImageViewer::mouseReleaseEvent_moveTiption(QMouseEvent *event)
{
    JpgInfo *rec = current_record();
    if (!rec || moving_tiption_index < 0 || moving_tiption_index >= rec->list_tiption.size())
        return;
    const double p = position_scale();
    const QList<QGraphicsItem *> items =
        scene->items(mapToScene(event->pos()), Qt::IntersectsItemShape, Qt::DescendingOrder, transform());
    const QGraphicsItem *C = nullptr;
    for (QGraphicsItem *item : items)
        if (item->type() == TiptionItem::Type)
            C = item;
    if (!C || p <= 0)
        return;
    const QRectF box = C->boundingRect();
    const int cx = int(std::trunc(C->pos().x() + box.width() / 2));
    const int cy = int(std::trunc(C->pos().y() + box.height() / 2));
    const QPointF o = display_to_orig_pos(roundHalfUp(cx / p), roundHalfUp(cy / p));
    rec->list_tiption[moving_tiption_index].pos = QPoint(roundHalfUp(o.x()), roundHalfUp(o.y()));
}
