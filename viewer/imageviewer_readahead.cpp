// The viewer's side of reading ahead: what a decode depends on is taken here on the GUI thread,
// the worker makes the QImage, and the pixmap is made here when it comes back.

#include "viewer/imageviewer.h"

#include "store/folderlist.h"
#include "viewer/backgrounddecode.h"
#include "viewer/zoommath.h"

void ImageViewer::set_read_ahead(ReadAhead *worker)
{
    if (readAhead && readAhead != worker) {
        readAhead->cancel(this);
        disconnect(this, &QObject::destroyed, readAhead, nullptr);
    }
    readAhead = worker;
    load->set_read_ahead(worker);
    // A viewer that goes away leaves nothing waiting for it.
    if (worker)
        connect(this, &QObject::destroyed, worker, [worker](QObject *gone) { worker->cancel(gone); });
}

ViewDecodeRequest ImageViewer::make_decode_request(int index, const QString &path, bool fit) const
{
    return decode_request_for(
        index >= 0 && shared_list && index < shared_list->size() ? shared_list->at(index) : JpgInfo(), path,
        fit);
}

ViewDecodeRequest ImageViewer::first_decode_request(const QString &path) const
{
    JpgInfo rec = JpgInfo::newEntry(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1), false);
    // A new record takes the EXIF turn when it is first shown, as apply_exif_rotation gives it.
    if (settings.autoRotate)
        take_exif_turn(path, rec);
    return decode_request_for(rec, path, fsc_mode == zoommath::FitView);
}

ViewDecodeRequest ImageViewer::decode_request_for(const JpgInfo &rec, const QString &path, bool fit) const
{
    ViewDecodeRequest r;
    r.path = path;
    r.fit = fit;
    if (fit) {
        r.fitting.widget = size();
        r.fitting.rotation = rec.rotation;
        r.fitting.mode = zoom_mode;
        r.fitting.scrollBarRoom = !fullScreen_mode && !multiView_mode;
        r.fitting.enlargeSmaller = settings.enlargeSmaller;
    }
    r.transform = viewTransform(rec);
    return r;
}

void ImageViewer::schedule_read_ahead(int index, const QString &path)
{
    // The EXIF turn is taken into the record now, as a direct read would, so that the request
    // carries the turn the picture will be shown with.
    if (settings.autoRotate && !reloading_RFR && shared_list->at(index).isUntouched())
        apply_exif_rotation(index, path);
    const ViewDecodeRequest request = make_decode_request(index, path, fsc_mode == zoommath::FitView);
    auto done = [this](const ViewDecodeRequest &req, const ViewDecodeResult &res) {
        accept_read_ahead(req, res);
    };
    if (readAhead)
        readAhead->request(this, request, done);
    else
        start_side_decode(request, Qt::FastTransformation, done);
}

void ImageViewer::start_side_decode(
    const ViewDecodeRequest &request, Qt::TransformationMode mode,
    std::function<void(const ViewDecodeRequest &, const ViewDecodeResult &)> done, bool clipboard)
{
    watch_decodes();
    side_decodes.append({request, BackgroundDecode::start(request, mode), std::move(done), clipboard});
}

void ImageViewer::poll_side_decodes()
{
    for (int i = 0; i < side_decodes.size();) {
        if (!side_decodes.at(i).job->finished()) {
            ++i;
            continue;
        }
        const SideDecode d = side_decodes.takeAt(i);
        d.done(d.request, d.job->take());
    }
}

void ImageViewer::accept_read_ahead(const ViewDecodeRequest &request, const ViewDecodeResult &result)
{
    // A failure is read again when shown, so that its reason reaches the user.
    if (!shared_list || result.image.isNull() || pixmapQueue.find(request.path, nullptr, nullptr))
        return;
    const QString prefix = current_dir + QLatin1Char('/');
    const QString name = request.path.mid(prefix.size());
    if (!request.path.startsWith(prefix) || name.isEmpty() || name.contains(QLatin1Char('/')))
        return; // another folder is open now
    const int split = first_file_index();
    int index = folderlist::search(*shared_list, name, split, shared_list->size() - 1);
    if (index < 0)
        index = folderlist::search(*shared_list, name, 0, split - 1);
    // Auto-rotation switched on while it was decoded: the record takes its turn as a new request
    // would, and the picture read without it does not match.
    if (index >= 0 && settings.autoRotate && !reloading_RFR && shared_list->at(index).isUntouched())
        apply_exif_rotation(index, request.path);
    // The size, mode, layout or the record's turn changed while it was decoded: not worth keeping.
    if (index < 0 || make_decode_request(index, request.path, fsc_mode == zoommath::FitView) != request)
        return;
    QPixmap pixmap;
    if (!result.image.isNull())
        pixmap = QPixmap::fromImage(result.image);
    pixmapQueue.insert(request.path, pixmap, result.text, result.stored);
}

void ImageViewer::drop_clipboard_reads()
{
    for (int i = side_decodes.size() - 1; i >= 0; --i) {
        if (!side_decodes.at(i).clipboard)
            continue;
        side_decodes.at(i).job->abandon();
        side_decodes.removeAt(i);
    }
}
