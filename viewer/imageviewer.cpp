#include "viewer/imageviewer.h"

#include "metadata/exifinfo.h"
#include "platform/freememory.h"
#include "platform/logging.h"
#include "store/folderlist.h"
#include "viewer/backgrounddecode.h"
#include "viewer/cursorpause.h"
#include "viewer/fileinfotextitem.h"
#include "viewer/readahead.h"
#include "viewer/staritem.h"
#include "viewer/viewerload.h"
#include "viewer/viewdecode.h"
#include "viewer/zoommath.h"

#include <QApplication>
#include <QGraphicsEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QMessageBox>
#include <QPainter>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

ImageViewer::ImageViewer(QWidget *parent) : QGraphicsView(parent)
{
    setStyleSheet(QStringLiteral("QGraphicsView { border-style: none; }"));
    if (QScreen *s = screen())
        screen_size = s->geometry().size();
    pixmapItem = new QGraphicsPixmapItem;
    pixmapItem->setAcceptDrops(true);
    pixmapItem->setTransformationMode(Qt::SmoothTransformation);
    // Stars follow the picture item in and out of the scene; the line is added when shown.
    for (StarItem *&star : starItems)
        star = new StarItem(pixmapItem);
    fileInfo_textItem = new FileInfoTextItem;
    fileInfo_textItem_shadow = new QGraphicsDropShadowEffect;
    fileInfo_textItem->setGraphicsEffect(fileInfo_textItem_shadow);
    fileInfo_textItem->hide();
    scene = new QGraphicsScene(this);
    setScene(scene);
    load = new ViewerLoad(this, [this](const ViewDecodeRequest &request, ViewDecodeResult result,
                                       ViewerLoad::Arrival arrival) {
        pending_arrived(request, std::move(result), std::move(arrival));
    });
    // The word "Reading…" comes and goes with the state.
    connect(load, &ViewerLoad::state_changed, this, [this] { viewport()->update(); });
    reload_timer = new QTimer(this);
    reload_timer->setSingleShot(true);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setMouseTracking(true);
    connect(reload_timer, &QTimer::timeout, this, &ImageViewer::reload_after_resize);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ImageViewer::scrollBar_changed);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &ImageViewer::scrollBar_changed);
    update_drag_mode();
    build_selectRectMenu();
    if (mouseMovementTimer)
        connect(mouseMovementTimer, &QTimer::timeout, this, &ImageViewer::mouseMovementTimer_timeout);
    connect(this, &ImageViewer::mymouseDoubleClickEvent, this, &ImageViewer::set_double_click_event);
}

ImageViewer::~ImageViewer()
{
    // Whoever listens may be going too.
    blockSignals(true);
    abandon_load();
    for (const SideDecode &d : side_decodes)
        d.job->abandon();
    unload();
    delete magnifier_pixmap;
    delete_gistems();
    // Our own items are kept out of the scene after unload; the scene deletes only what it holds.
    delete pixmapItem;
    delete fade_out_pixmapItem;
    if (fileInfo_textItem->scene())
        fileInfo_textItem->scene()->removeItem(fileInfo_textItem);
    delete fileInfo_textItem;
}

// Record access

JpgInfo *ImageViewer::current_record()
{
    const int i = current_record_index();
    return i < 0 ? nullptr : &(*shared_list)[i];
}

int ImageViewer::current_record_index()
{
    if (!shared_list || current_fn.isEmpty())
        return -1;
    // The list is the one of current_dir: a picture still shown from another folder has no record
    // in it, even where a record of the same name exists.
    if (current_dirfn != current_dir + QLatin1Char('/') + current_fn)
        return -1;
    if (iter3 < 0 || iter3 >= shared_list->size() || shared_list->at(iter3).filename != current_fn)
        iter3 = folderlist::findFileThenFolder(*shared_list, current_fn);
    return iter3;
}

int ImageViewer::first_file_index() const
{
    return folderlist::folderBlockEnd(*shared_list);
}

bool ImageViewer::refresh_iter3(const QString &name)
{
    if (name.isEmpty() || !shared_list)
        return false;
    const int i = folderlist::search(*shared_list, name, first_file_index(), shared_list->size() - 1);
    if (i < 0)
        return false;
    iter3 = i;
    current_fn = name;
    current_dirfn = current_dir + QLatin1Char('/') + name;
    return true;
}

bool ImageViewer::warn(const QString &text)
{
    const CursorPause pause;
    QMessageBox::warning(this, tr("Failed"), text, QMessageBox::Ok);
    return false;
}

// Loading

void ImageViewer::show_loaded(Decoded *arrived)
{
    const bool transition = slideShow_mode && settings.transitionEffect && !reloading_RFR;
    if (transition)
        prepare_fade_out_item();

    get_pixmap_by_reader(arrived);
    if (!read_for_size.isValid())
        read_for_size = size();
    pixmapItem->setPixmap(current_pixmap);
    if (pixmapItem->scene() != scene)
        scene->addItem(pixmapItem);
    // Shown (or failed) from here on: what the zoom tells of the picture finds it so.
    settle_load();
    setSceneRect_adjusted();
    update_zoom();

    if (transition) {
        fade(pixmapItem, &fade_in_effect, true);
        fade(fade_out_pixmapItem, &fade_out_effect, false);
        if (fade_out_pixmapItem)
            fade_out_pixmapItem->setPos(mapToScene(fade_out_pixmapItem_viewPos));
        if (const JpgInfo *rec = current_record())
            previous_zoom = rec->zoom;
    }
    QTimer::singleShot(10, this, &ImageViewer::set_no_resize_false);
    // What the pictures paged past and their decodes left free goes back once paging rests.
    freememory::soon();
}

bool ImageViewer::request_file(const QString &name)
{
    const QString shown_fn = current_fn, shown_dirfn = current_dirfn;
    const int shown_index = iter3;
    if (!refresh_iter3(name)) {
        current_fn = shown_fn;
        current_dirfn = shown_dirfn;
        iter3 = shown_index;
        qCDebug(lcViewer) << "ImageViewer::request_file: no file record named" << name;
        return false;
    }
    const QString path = current_dirfn;
    // What commands left to do once this picture is shown goes on waiting for it.
    QList<std::function<void()>> carried = load->steps_for(path);
    QPixmap cached;
    if (pixmapQueue.find(path, &cached, nullptr) && !cached.isNull()) {
        abandon_load();
        loading_image_flag = true;
        show_loaded();
        run_after_shown(std::move(carried));
        return true;
    }
    // Scroll changes of the picture still shown are not the new record's.
    loading_image_flag = true;
    const int index = iter3;
    if (settings.autoRotate && !reloading_RFR && shared_list->at(index).isUntouched())
        apply_exif_rotation(index, path);
    const ViewDecodeRequest request = make_decode_request(index, path, fsc_mode == zoommath::FitView);
    if (load->waiting() && load->request() == request)
        return true;
    const bool again = load->waiting() && load->request().path == path;
    const bool reread = again ? load->reread() : !isEmpty() && path == shown_dirfn;
    // Paging on from a slow picture keeps the word up rather than letting it blink.
    const bool was_reading = load->state() == ViewerLoad::State::Reading;
    // The picture shown meanwhile is not the named one: nothing of its own stays over it.
    if (!reread) {
        current_text.clear();
        delete_existing_selectRect();
        hide_tiptionItems();
        hide_starItems();
    }
    load->start(name, request, reread, std::move(carried), was_reading);
    return true;
}

QString ImageViewer::get_reading_text() const
{
    return load->state() == ViewerLoad::State::Reading ? tr("Reading…") : QString();
}

void ImageViewer::watch_decodes()
{
    if (watching_decodes)
        return;
    watching_decodes = true;
    connect(DecodeEvents::instance(), &DecodeEvents::decoded, this, &ImageViewer::poll_side_decodes);
}

void ImageViewer::settle_load()
{
    load->settle(!unreadable_text.isEmpty() ? ViewerLoad::State::Failed
                 : isEmpty()                ? ViewerLoad::State::Empty
                                            : ViewerLoad::State::Shown);
}

void ImageViewer::pending_arrived(const ViewDecodeRequest &request, ViewDecodeResult result,
                                  ViewerLoad::Arrival arrival)
{
    const QString name = arrival.name;
    const bool reread = arrival.reread;
    const bool record_zoom = arrival.record_zoom;
    QList<std::function<void()>> steps = std::move(arrival.after);
    if (!refresh_iter3(name) || current_dirfn != request.path) {
        QTimer::singleShot(10, this, &ImageViewer::set_no_resize_false);
        return; // another folder or list meanwhile
    }
    Decoded arrived = to_decoded(std::move(result));
    if (request.fit)
        read_for_size = request.fitting.widget;
    // The same picture read again (for a new size) is no new picture: no fade, no EXIF turn.
    const bool was_reloading = reloading_RFR;
    reloading_RFR = reloading_RFR || reread;
    const int mode = zoom_mode;
    if (record_zoom && zoom_mode == zoommath::ZoomByFactor)
        zoom_mode = zoommath::PreviousZoom;
    show_loaded(&arrived);
    zoom_mode = mode;
    reloading_RFR = was_reloading;
    if (reread)
        rescale_selectRect();
    run_after_shown(std::move(steps));
}

void ImageViewer::when_shown(std::function<void()> step)
{
    if (load->waiting())
        load->add_after(std::move(step));
    else
        step();
}

void ImageViewer::run_after_shown(QList<std::function<void()>> steps)
{
    for (int i = 0; i < steps.size(); ++i) {
        // A step asked for the picture again: its own steps come first, then the rest.
        if (load->waiting()) {
            for (int j = i; j < steps.size(); ++j)
                load->add_after(std::move(steps[j]));
            return;
        }
        steps[i]();
    }
}

ImageViewer::Decoded ImageViewer::to_decoded(ViewDecodeResult r)
{
    Decoded d;
    d.text = r.text;
    d.stored = r.stored;
    d.ratio = r.ratio;
    d.failure = r.failure;
    d.tooLarge = r.tooLarge;
    d.cutShort = r.cutShort;
    if (!r.image.isNull())
        d.pixmap = QPixmap::fromImage(std::move(r.image));
    return d;
}

QSize ImageViewer::read_stored_size(QImageReader &reader, const QString &path)
{
    reader.setFileName(path);
    const QSize size = reader.size();
    reader.setFileName(QString());
    return size;
}

void ImageViewer::abandon_load()
{
    load->cancel();
}

bool ImageViewer::take_exif_turn(const QString &path, JpgInfo &rec)
{
    int rotation = 0;
    bool hflip = true, vflip = true;
    if (!exifRotation(path, &rotation, &hflip, &vflip))
        return false;
    rec.rotation = qint16(rotation);
    rec.hflip = hflip;
    rec.vflip = vflip;
    return true;
}

void ImageViewer::apply_exif_rotation(int index, const QString &path)
{
    JpgInfo &rec = (*shared_list)[index];
    if (take_exif_turn(path, rec) && !rec.isUntouched())
        emit rewrite_thumbnail_signal(index, 0);
}

bool ImageViewer::get_pixmap_by_reader(Decoded *arrived)
{
    const int index = current_record_index();
    const JpgInfo rec = index >= 0 ? shared_list->at(index) : JpgInfo();
    const bool fit = fsc_mode == zoommath::FitView;
    const bool turned = rec.rotation % 180 != 0;
    QPixmap cached;
    unreadable_text.clear();
    unreadable_too_large = false;
    QSize stored;
    if (pixmapQueue.find(current_dirfn, &cached, &current_text, &stored) && !cached.isNull()) {
        current_pixmap = cached;
        // The ring knows the stored size of what a decode put there: the file is not opened.
        if (!stored.isValid())
            stored = read_stored_size(fit ? reader_fast : reader_full, current_dirfn);
        cut_short = viewdecode::endsEarly(current_dirfn);
        if (!stored.isValid() || stored.isEmpty()) {
            // The file went away after it was cached: the cached picture is all we know.
            stored = turned ? cached.size().transposed() : cached.size();
        }
        image_width = stored.width();
        image_height = stored.height();
        if (fit) {
            fv_ratio3 = compute_fv_ratio(rec.rotation, image_width, image_height, zoom_mode);
        } else {
            fv_ratio3 = 1;
            const QSize shown = turned ? cached.size().transposed() : cached.size();
            zoom_decode_ratio =
                image_width > 0 && shown.width() > 0 ? double(shown.width()) / image_width : 1;
        }
    } else if (arrived) {
        // Nothing is read here: a picture not in the ring is shown when its read arrives.
        const Decoded &d = *arrived;
        current_pixmap = d.pixmap;
        current_text = d.text;
        cut_short = d.cutShort;
        image_width = d.stored.isValid() ? d.stored.width() : 0;
        image_height = d.stored.isValid() ? d.stored.height() : 0;
        fv_ratio3 = fit ? float(d.ratio) : 1.0f;
        zoom_decode_ratio = fit ? 1.0 : d.ratio;
        if (current_pixmap.isNull()) {
            unreadable_text = d.failure.isEmpty() ? tr("Cannot read this picture") : d.failure;
            unreadable_too_large = d.tooLarge;
        }
    } else {
        return true;
    }
    source_pixmap = current_pixmap;
    // A failure is not kept: its reason would be lost, and the file may be mended meanwhile.
    if (!current_pixmap.isNull())
        pixmapQueue.insert(current_dirfn, current_pixmap, current_text, QSize(image_width, image_height));
    viewport()->update();
    return true;
}

bool ImageViewer::push_pixmap_in_queue(const QString &name)
{
    if (!shared_list || name.isEmpty())
        return false;
    const int split = first_file_index();
    int index = folderlist::search(*shared_list, name, split, shared_list->size() - 1);
    if (index < 0)
        index = folderlist::search(*shared_list, name, 0, split - 1);
    if (index < 0)
        return false;
    const QString path = current_dir + QLatin1Char('/') + name;
    if (!pixmapQueue.move_to_newest(path))
        schedule_read_ahead(index, path);
    return true;
}

bool ImageViewer::exifRotation(const QString &path, int *rotation, bool *hflip, bool *vflip)
{
    // Only the orientation is needed: read the segments in front of the EXIF block, not the file.
    return zoommath::fromExifOrientation(ExifInfo::read_orientation(path), rotation, hflip, vflip);
}

QString ImageViewer::get_reader_text(QImageReader &reader)
{
    return viewdecode::readerText(reader);
}

QString ImageViewer::get_size_text() const
{
    if (is_unreadable())
        return unreadable_too_large ? tr("too large") : tr("unreadable");
    int w = image_width, h = image_height;
    if (shared_list && iter3 >= 0 && iter3 < shared_list->size() &&
        shared_list->at(iter3).filename == current_fn && shared_list->at(iter3).rotation % 180 != 0)
        std::swap(w, h);
    return QStringLiteral("%1 x %2").arg(w).arg(h);
}

QPixmap ImageViewer::read_whole_copy(Qt::TransformationMode mode)
{
    const int index = current_record_index();
    if (index < 0)
        return QPixmap();
    // Reading for a copy never takes the EXIF orientation into the record.
    QImageReader reader;
    QImage image = viewdecode::decode(reader, make_decode_request(index, current_dirfn, false), mode).image;
    return image.isNull() ? QPixmap() : QPixmap::fromImage(std::move(image));
}

QPixmap ImageViewer::get_unscaledPixmap()
{
    return read_whole_copy(Qt::SmoothTransformation);
}

// Unload and reload

bool ImageViewer::isEmpty() const
{
    return scene->items().isEmpty();
}

bool ImageViewer::unload()
{
    const bool was_pending = load->waiting();
    abandon_load();
    if (isEmpty()) {
        // A picture asked for while nothing was shown is named without being shown.
        if (was_pending) {
            current_fn.clear();
            current_dirfn.clear();
            iter3 = -1;
            loading_image_flag = false;
        }
        return false;
    }
    const QList<QGraphicsItem *> items = scene->items(Qt::DescendingOrder);
    for (QGraphicsItem *item : items) {
        if (item->parentItem())
            continue; // stars, handles and frames go with their parents
        if (item->type() == QGraphicsItem::UserType + RectCutItemType) {
            delete item;
            continue;
        }
        // The viewer reuses its own items; the overlays keep theirs for the next picture.
        scene->removeItem(item);
    }
    scene->clear();
    copy_rect = QRectF();
    delete magnifier_pixmap;
    magnifier_pixmap = nullptr;
    magnifier_scaled = QPixmap();
    magnifier_scaled_factor = 0;
    current_fn.clear();
    current_dirfn.clear();
    unreadable_text.clear();
    unreadable_too_large = false;
    cut_short = false;
    iter3 = -1;
    settle_load();
    viewport()->update();
    emit imageUnloaded(this);
    return true;
}

void ImageViewer::set_current_mark(const QColor &color)
{
    if (color == current_mark)
        return;
    current_mark = color;
    viewport()->update();
}

void ImageViewer::drawForeground(QPainter *painter, const QRectF &rect)
{
    QGraphicsView::drawForeground(painter, rect);
    if (current_mark.isValid()) {
        // In view coordinates: a thin frame along the viewport's edges whatever the zoom.
        painter->save();
        painter->resetTransform();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(Qt::NoPen);
        painter->setBrush(current_mark);
        const QRect r = viewport()->rect();
        constexpr int t = 2;
        painter->drawRect(QRect(r.left(), r.top(), r.width(), t));
        painter->drawRect(QRect(r.left(), r.bottom() - t + 1, r.width(), t));
        painter->drawRect(QRect(r.left(), r.top(), t, r.height()));
        painter->drawRect(QRect(r.right() - t + 1, r.top(), t, r.height()));
        painter->restore();
    }
    // The word for a picture on its way stands over what is shown meanwhile, even a reason.
    const QString notice = load->state() == ViewerLoad::State::Reading ? get_reading_text() : unreadable_text;
    if (notice.isEmpty())
        return;
    // In view coordinates, so that zoom and scrolling leave the text centred and readable.
    painter->save();
    painter->resetTransform();
    QFont font = painter->font();
    font.setPointSizeF(qMax(font.pointSizeF(), 11.0));
    painter->setFont(font);
    const QRect area = viewport()->rect().adjusted(20, 20, -20, -20);
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    QRect box = painter->fontMetrics().boundingRect(area, flags, notice);
    box = box.adjusted(-12, -8, 12, 8).intersected(viewport()->rect());
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 0, 0, 170));
    painter->drawRoundedRect(box, 6, 6);
    painter->setPen(Qt::white);
    painter->drawText(box, flags, notice);
    painter->restore();
}

void ImageViewer::delete_gistems()
{
    while (!list_graphicsitems_to_delete_later.isEmpty())
        delete list_graphicsitems_to_delete_later.takeLast();
}

void ImageViewer::reload()
{
    const JpgInfo *rec = current_record();
    if (!rec)
        return;
    const QString name = rec->filename;
    request_file(name);
    when_shown([this] { rescale_selectRect(); });
}

bool ImageViewer::reload_for_RFR()
{
    // A picture on its way is asked for again as it must now be shown; a re-read stays one.
    if (load->waiting()) {
        const bool was_reloading = reloading_RFR;
        reloading_RFR = reloading_RFR || load->reread();
        const QString name = load->name(); // the request replaces what it was read from
        const bool asked = request_file(name);
        reloading_RFR = was_reloading;
        return asked;
    }
    if (isEmpty() || current_fn.isEmpty())
        return false;
    reloading_RFR = true;
    pixmapQueue.invalidate(current_dirfn);
    request_file(current_fn);
    reloading_RFR = false;
    when_shown([this] {
        if (fsc_mode == zoommath::FitView) {
            resetTransform();
            fit_view_scale = 1;
            showRating();
        }
        setSceneRect_adjusted();
        rescale_selectRect();
    });
    return true;
}

void ImageViewer::reload_from_file()
{
    if (current_fn.isEmpty())
        return;
    pixmapQueue.invalidate(current_dirfn);
    // A read already under way may have read the file before it changed.
    if (load->waiting()) {
        if (load->request().path == current_dirfn)
            load->restart(load->request());
        return;
    }
    if (!isEmpty())
        request_file(current_fn);
}

bool ImageViewer::rotate(int delta)
{
    JpgInfo *rec = current_record();
    if (!rec)
        return false;
    if (rec->hflip != rec->vflip)
        return warn(tr("You cannot rotate after flipping image."));
    const int turned = (delta + rec->rotation + 360) % 360;
    if (turned == rec->rotation)
        return true;
    rec->rotation = qint16(turned);
    reload_for_RFR();
    when_shown([this] {
        if (fsc_mode == zoommath::ZoomView) {
            showTiption();
            showRating();
            show_fileInfo_textItem();
        }
    });
    return true;
}

void ImageViewer::flip(bool horizontal, bool vertical)
{
    if (horizontal) {
        JpgInfo *rec = current_record();
        if (!rec)
            return;
        rec->hflip = !rec->hflip;
        reload_for_RFR();
    }
    if (vertical) {
        JpgInfo *rec = current_record();
        if (!rec)
            return;
        rec->vflip = !rec->vflip;
        reload_for_RFR();
    }
    when_shown([this] {
        showTiption();
        showRating();
        show_fileInfo_textItem();
    });
}

void ImageViewer::setSceneRect_adjusted()
{
    if (isEmpty())
        return;
    QRectF r = pixmapItem->sceneBoundingRect();
    if (fullScreen_mode)
        r.translate(0, -1);
    setSceneRect(r);
}

// Slide-show fades

void ImageViewer::prepare_fade_out_item()
{
    if (!fade_out_pixmapItem)
        fade_out_pixmapItem = new QGraphicsPixmapItem;
    const QPixmap previous = pixmapItem->pixmap();
    if (fsc_mode == zoommath::ZoomView) {
        const JpgInfo *rec = current_record();
        const double b = previous_zoom, c = rec ? zoommath::sanitizedZoom(rec->zoom) : 100.0;
        double a = 1;
        if (!settings.antialiasing)
            a = b / c;
        else if (b < 100 && c >= 100)
            a = 100 / c;
        else if (c < 100 && b >= 100)
            a = b / 100;
        else if (c >= 100)
            a = b / c;
        // The copy only has to look right for 5 s: never build it beyond the pixel budget.
        a = qMin(a, zoommath::budgetRatio(previous.size()));
        fade_out_pixmapItem->setPixmap(previous.scaled(int(a * previous.width() + 0.0001),
                                                       int(a * previous.height() + 0.0001),
                                                       Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        fade_out_pixmapItem->setPixmap(previous);
    }
    if (fade_out_pixmapItem->scene() != scene)
        scene->addItem(fade_out_pixmapItem);
    fade_out_pixmapItem_viewPos = mapFromScene(pixmapItem->pos());
}

void ImageViewer::fade(QGraphicsPixmapItem *item, QGraphicsOpacityEffect **effect, bool in)
{
    if (!item)
        return;
    // The item owns the effect once it is set; it is made again if the item dropped it.
    if (!*effect || item->graphicsEffect() != *effect) {
        *effect = new QGraphicsOpacityEffect(this);
        item->setGraphicsEffect(*effect);
    }
    auto *animation = new QPropertyAnimation(*effect, "opacity", *effect);
    animation->setDuration(5000);
    animation->setStartValue(in ? 0.0 : 1.0);
    animation->setEndValue(in ? 1.0 : 0.0);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Zoom, fit and scroll state

void ImageViewer::set_view_zoom_mode(int mode)
{
    if (mode >= zoommath::PreviousZoom && mode <= zoommath::FitHeight) {
        zoom_mode = mode;
        fsc_mode = mode <= zoommath::ZoomByFactor ? zoommath::ZoomView : zoommath::FitView;
    }
    update_drag_mode();
}

void ImageViewer::update_drag_mode()
{
    setDragMode(fsc_mode == zoommath::ZoomView ? QGraphicsView::ScrollHandDrag : QGraphicsView::NoDrag);
}

void ImageViewer::set_view_mode(int mode)
{
    fsc_mode = zoommath::ViewMode(mode);
    update_drag_mode();
}

float ImageViewer::compute_fv_ratio(int rotation, int w, int h, int mode) const
{
    zoommath::FitInput in;
    in.widget = size();
    in.rotation = rotation;
    in.stored = QSize(w, h);
    in.mode = mode;
    in.scrollBarRoom = !fullScreen_mode && !multiView_mode;
    in.enlargeSmaller = settings.enlargeSmaller;
    return zoommath::fitRatio(in);
}

void ImageViewer::place_overlays_later()
{
    QTimer::singleShot(2, this, &ImageViewer::showRating);
    QTimer::singleShot(2, this, &ImageViewer::show_fileInfo_textItem);
}

void ImageViewer::update_zoom()
{
    resetTransform();
    fit_view_scale = 1;
    JpgInfo *rec = current_record();
    if (fsc_mode == zoommath::ZoomView && rec) {
        // Zooming is a view transform and allocates nothing; the stored zoom is shown as it is,
        // only a damaged value (not finite, below the minimum) is replaced.
        previouse_percent_sampled = zoommath::sanitizedZoom(rec->zoom);
        const float x = zoom_mode == zoommath::ZoomByFactor ? float(settings.zoomFactor) : rec->zoom;
        zoom_transform(zoommath::sanitizedZoom(x), true);
        if ((rec = current_record())) {
            horizontalScrollBar()->setValue(rec->scroll_pos_zoom.x());
            verticalScrollBar()->setValue(rec->scroll_pos_zoom.y());
        }
        return;
    }
    percent_tmp = fv_ratio3 * 100;
    if (rec) {
        horizontalScrollBar()->setValue(rec->scroll_pos_fit.x());
        verticalScrollBar()->setValue(rec->scroll_pos_fit.y());
    }
    emit imageLoaded(this);
    showTiption();
    place_overlays_later();
}

void ImageViewer::zoom_transform(float x, bool absolute)
{
    JpgInfo *rec = current_record();
    if (!rec)
        return;
    const float old = zoommath::sanitizedZoom(rec->zoom);
    percent_tmp = x;
    rec->zoom = x;
    const float d = absolute ? 100.0f : old;
    if (x == d) {
        showTiption();
        place_overlays_later();
        emit imageLoaded(this);
        return;
    }
    const float s = previouse_percent_sampled;
    if (!settings.antialiasing || (x >= 100 && s >= 100)) {
        scale(x / d, x / d);
        showTiption();
        place_overlays_later();
    } else if ((x < 100) != (s < 100)) {
        // Read again at the new zoom, the record's one even in Zoom by Factor.
        const int mode = zoom_mode;
        if (zoom_mode == zoommath::ZoomByFactor)
            zoom_mode = zoommath::PreviousZoom;
        const double j = x < 100 ? x / 100.0 : 100.0 / s;
        const QPointF c = mapToScene(viewport()->rect().center());
        reload();
        zoom_mode = mode;
        load->set_record_zoom(mode == zoommath::ZoomByFactor);
        when_shown([this, c, j] {
            centerOn(c * j);
            if (JpgInfo *shown = current_record())
                shown->scroll_pos_zoom = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
            previouse_percent_sampled = percent_tmp;
            place_overlays_later();
        });
    } else {
        below100_pending = true;
        set_antialiasing();
    }
    when_shown([this] {
        rescale_selectRect();
        emit imageLoaded(this);
    });
}

void ImageViewer::set_antialiasing()
{
    if (isEmpty()) {
        below100_pending = false;
        return;
    }
    const float p = percent_tmp;
    const float s = previouse_percent_sampled > 0 ? previouse_percent_sampled : p;
    const QPointF target = mapToScene(viewport()->rect().center()) * (p / s);
    const QSize size(qMax(1, int(source_pixmap.width() * p / 100)),
                     qMax(1, int(p * source_pixmap.height() / 100)));
    const QPixmap resampled =
        source_pixmap.isNull()
            ? source_pixmap
            : source_pixmap.scaled(size, Qt::IgnoreAspectRatio,
                                   settings.antialiasing ? Qt::SmoothTransformation : Qt::FastTransformation);
    pixmapItem->setPixmap(resampled);
    previouse_percent_sampled = p;
    setSceneRect_adjusted();
    centerOn(target);
    showTiption();
    place_overlays_later();
    below100_pending = false;
}

bool ImageViewer::zoom_step(int a, float b)
{
    if (!shared_list || shared_list->isEmpty() || !current_record())
        return false;
    // A picture on its way is zoomed once it is shown.
    if (load->waiting()) {
        when_shown([this, a, b] { zoom_step(a, b); });
        return true;
    }
    if (isEmpty())
        return false;
    float f;
    if (fsc_mode == zoommath::ZoomView || fitted_to_zoom) {
        f = float(settings.zoomStep) * a + current_record()->zoom;
    } else {
        const float start = fv_ratio3 * 100;
        set_view_mode(zoommath::ZoomView);
        pixmapQueue.invalidate(current_dirfn);
        reload();
        fitted_to_zoom = true;
        f = float(settings.zoomStep) * a + start;
        if (f < 0)
            f = start;
    }
    const float target = zoommath::stepTarget(f, 0, b, 0, settings.zoomMax);
    // After the reload, when the fitted view is left for the zoom.
    when_shown([this, target] { apply_user_zoom(target); });
    return true;
}

bool ImageViewer::apply_user_zoom(float x)
{
    if (!current_record())
        return false;
    zoom_transform(x, false);
    showTiption();
    return true;
}

bool ImageViewer::fit_in_zoom_view(int mode)
{
    if (!shared_list || shared_list->isEmpty() || !current_record())
        return false;
    if (load->waiting()) {
        when_shown([this, mode] { fit_in_zoom_view(mode); });
        return true;
    }
    if (isEmpty())
        return false;
    const QSize stored = read_stored_size(reader_full, current_dirfn);
    if (stored.width() <= 0 || stored.height() <= 0)
        return false; // nothing to fit to
    image_width = stored.width();
    image_height = stored.height();
    const float x = compute_fv_ratio(current_record()->rotation, image_width, image_height, mode) * 100;
    if (fsc_mode == zoommath::FitView && !fitted_to_zoom) {
        set_view_mode(zoommath::ZoomView);
        pixmapQueue.invalidate(current_dirfn);
        reload();
        fitted_to_zoom = true;
    }
    when_shown([this, x] { apply_user_zoom(x); });
    return true;
}

void ImageViewer::scrollBar_changed()
{
    if (isEmpty() || loading_image_flag || magnify_pressed)
        return;
    JpgInfo *rec = current_record();
    if (!rec)
        return;
    const QPoint pos(horizontalScrollBar()->value(), verticalScrollBar()->value());
    if (fsc_mode == zoommath::ZoomView)
        rec->scroll_pos_zoom = pos;
    else
        rec->scroll_pos_fit = pos;
    showRating();
    show_fileInfo_textItem();
}

float ImageViewer::get_ratio_to_original() const
{
    if (fsc_mode == zoommath::ZoomView) {
        const float zoom = percent_tmp > 0 ? percent_tmp : 100;
        return float(100.0 / zoom / zoom_decode_ratio);
    }
    return fv_ratio3 > 0 ? 1 / fv_ratio3 : 1;
}

void ImageViewer::resizeEvent(QResizeEvent *event)
{
    // A picture on its way is asked for again for the new size: shown, it must be read for it.
    if (load->waiting() && fsc_mode == zoommath::FitView && !magnify_pressed) {
        const int index = current_record_index();
        const ViewDecodeRequest request = make_decode_request(index, load->request().path, true);
        if (index >= 0 && request != load->request())
            load->restart(request);
    }
    // The fit view stretches the picture read for the old size now and reads again once the size
    // has settled, also right after a load (a picture read for the old size must not stay);
    // elsewhere what was read for the old size goes at once.
    // Back at (or still at) the size the shown picture was read for, as when only the scroll bars
    // come or go, the picture is shown as read: nothing is stretched and nothing read again.
    const bool as_read = !magnify_pressed && fsc_mode == zoommath::FitView && !load->waiting() && !isEmpty() &&
                         read_for_size.isValid() && size() == read_for_size;
    if (as_read) {
        reload_timer->stop();
        if (fit_view_scale != 1) {
            resetTransform();
            fit_view_scale = 1;
        }
        return;
    }
    const bool settling = !magnify_pressed && fsc_mode == zoommath::FitView && !load->waiting() &&
                          !isEmpty() && stretch_to_size();
    if (!magnify_pressed && !settling) {
        pixmapQueue.invalidate_all();
        if (!load->waiting())
            read_for_size = size();
    }
    if (isEmpty())
        return;
    if (fsc_mode == zoommath::ZoomView) {
        QGraphicsView::resizeEvent(event);
        showRating();
        show_fileInfo_textItem();
        return;
    }
    if (settling)
        reload_timer->start(400);
}

void ImageViewer::reload_after_resize()
{
    // The docks' wobble after a selection ends at the size it started from.
    if (size() == read_for_size || load->waiting() || isEmpty() || current_fn.isEmpty())
        return;
    pixmapQueue.invalidate_all();
    // Read again on a worker; the stretched picture stays until then.
    request_file(current_fn);
}

bool ImageViewer::stretch_to_size()
{
    const JpgInfo *rec = current_record();
    if (!rec || image_width <= 0 || image_height <= 0 || fv_ratio3 <= 0)
        return false;
    zoommath::FitInput in;
    in.widget = size();
    in.rotation = rec->rotation;
    in.stored = QSize(image_width, image_height);
    in.mode = zoom_mode;
    in.scrollBarRoom = false;
    in.enlargeSmaller = true;
    float r = zoommath::fitRatio(in);
    if (!settings.enlargeSmaller && r > 1)
        r = 1;
    fit_view_scale = r / fv_ratio3;
    resetTransform();
    scale(fit_view_scale, fit_view_scale);
    return true;
}
