#include "viewer/readahead.h"

#include <QAtomicInt>
#include <QImageReader>
#include <QPixmap>
#include <QMetaObject>
#include <QMutexLocker>
#include <QRunnable>
#include <QStringList>

namespace {

ViewDecodeResult readFile(const ViewDecodeRequest &request)
{
    QImageReader reader;
    return viewdecode::decode(reader, request);
}

// Finished results the owners have not collected yet are kept this long, newest first.
constexpr int kKeptFinished = 8;

// The formats a pixmap keeps its pixels in, opaque and with alpha, taken on the GUI thread; -1
// until a ReadAhead was made there.
QAtomicInt opaqueFormat(-1), alphaFormat(-1);

bool hasAlphaPixels(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return false;
    // A colour table with alpha counts as transparent, as the pixmap counts it.
    if (image.format() == QImage::Format_Indexed8)
        return true;
    const QImage argb = image.format() == QImage::Format_ARGB32 ||
                                image.format() == QImage::Format_ARGB32_Premultiplied
                            ? image
                            : image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return true;
    }
    return false;
}

// Converts on the worker what QPixmap::fromImage would convert on the window's thread, so that
// there the pixmap only wraps the pixels.
QImage inDisplayFormat(QImage image)
{
    if (image.isNull() || opaqueFormat.loadRelaxed() < 0)
        return image;
    const bool alpha = hasAlphaPixels(image);
    const auto format = QImage::Format(alpha ? alphaFormat.loadRelaxed() : opaqueFormat.loadRelaxed());
    if (image.format() == format)
        return image;
    // An opaque picture with an unused alpha channel only changes its label.
    if (!alpha && format == QImage::Format_RGB32 &&
        (image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied)) {
        image.reinterpretAsFormat(QImage::Format_RGB32);
        return image;
    }
    return std::move(image).convertToFormat(format);
}

} // namespace

ReadAhead::ReadAhead(int workers, QObject *parent) : QObject(parent), decoder(readFile)
{
    if (opaqueFormat.loadRelaxed() < 0) {
        QPixmap opaque(1, 1), alpha(1, 1);
        opaque.fill(Qt::black);
        alpha.fill(Qt::transparent);
        alphaFormat.storeRelaxed(alpha.toImage().format());
        opaqueFormat.storeRelaxed(opaque.toImage().format());
    }
    pool.setMaxThreadCount(qMax(1, workers));
    pool.setExpiryTimeout(5000);
}

ReadAhead::~ReadAhead()
{
    cancel_all();
    pool.waitForDone();
}

void ReadAhead::set_decoder(Decoder d)
{
    QMutexLocker lock(&mutex);
    decoder = d ? std::move(d) : Decoder(readFile);
}

void ReadAhead::request(QObject *owner, const ViewDecodeRequest &req, Done done)
{
    QStringList dropped;
    {
        QMutexLocker lock(&mutex);
        for (auto it = jobs.begin(); it != jobs.end();) {
            if (it->state == State::Waiting && it->key == owner && it->request != req) {
                dropped.append(it->request.path);
                it = jobs.erase(it);
            } else {
                ++it;
            }
        }
        bool queued = false;
        for (Job &j : jobs) {
            if (j.request == req) {
                j.key = owner;
                j.owner = owner;
                j.done = std::move(done);
                queued = true;
                break;
            }
        }
        if (queued) {
            lock.unlock();
            emit_dropped(dropped);
            return;
        }
        drop_stale();
        Job job;
        job.id = next_id++;
        job.key = owner;
        job.owner = owner;
        job.request = req;
        job.done = std::move(done);
        jobs.push_front(std::move(job));
    }
    emit_dropped(dropped);
    // Each runnable serves whichever request is newest when a worker is free.
    pool.start(QRunnable::create([this] { run_one(); }));
}

void ReadAhead::run_one()
{
    QMutexLocker lock(&mutex);
    auto it = jobs.begin();
    while (it != jobs.end() && it->state != State::Waiting)
        ++it;
    if (it == jobs.end())
        return;
    it->state = State::Running;
    const ViewDecodeRequest req = it->request;
    const quint64 id = it->id;
    const Decoder decode = decoder;
    lock.unlock();
    ViewDecodeResult result = decode(req);
    result.image = inDisplayFormat(std::move(result.image));
    lock.relock();
    for (Job &j : jobs) {
        if (j.id != id)
            continue;
        j.result = std::move(result);
        j.state = State::Finished;
        changed.wakeAll();
        // The owner is looked at on its own thread only; this object lives there too.
        QMetaObject::invokeMethod(
            this, [this, id] { deliver(id); }, Qt::QueuedConnection);
        break;
    }
}

void ReadAhead::deliver(quint64 id)
{
    ViewDecodeRequest req;
    ViewDecodeResult result;
    Done done;
    {
        QMutexLocker lock(&mutex);
        auto it = jobs.begin();
        while (it != jobs.end() && it->id != id)
            ++it;
        if (it == jobs.end() || it->state != State::Finished)
            return; // taken by a loader in the meantime
        req = it->request;
        result = std::move(it->result);
        if (it->owner)
            done = std::move(it->done);
        jobs.erase(it);
    }
    if (done)
        done(req, result);
    emit settled(req.path);
}

void ReadAhead::emit_dropped(const QStringList &paths)
{
    for (const QString &path : paths)
        emit settled(path);
}

bool ReadAhead::take(const ViewDecodeRequest &req, ViewDecodeResult *result)
{
    QMutexLocker lock(&mutex);
    for (;;) {
        auto it = jobs.begin();
        while (it != jobs.end() && it->request != req)
            ++it;
        if (it == jobs.end())
            return false;
        switch (it->state) {
        case State::Waiting:
            jobs.erase(it);
            changed.wakeAll();
            return false;
        case State::Running:
            changed.wait(&mutex);
            continue; // the list may have changed meanwhile
        case State::Finished:
            if (result)
                *result = std::move(it->result);
            jobs.erase(it);
            return true;
        }
        return false;
    }
}

void ReadAhead::cancel(const QObject *owner)
{
    drop_waiting([owner](const QObject *key) { return key == owner; });
}

void ReadAhead::cancel_all()
{
    drop_waiting([](const QObject *) { return true; });
}

void ReadAhead::drop_waiting(const std::function<bool(const QObject *owner)> &which)
{
    QStringList dropped;
    {
        QMutexLocker lock(&mutex);
        for (auto it = jobs.begin(); it != jobs.end();) {
            if (it->state == State::Waiting && which(it->key)) {
                dropped.append(it->request.path);
                it = jobs.erase(it);
            } else {
                ++it;
            }
        }
        changed.wakeAll();
    }
    emit_dropped(dropped);
}

int ReadAhead::waiting() const
{
    QMutexLocker lock(&mutex);
    int n = 0;
    for (const Job &j : jobs)
        n += j.state == State::Waiting;
    return n;
}

void ReadAhead::wait_idle()
{
    QMutexLocker lock(&mutex);
    for (;;) {
        bool busy = false;
        for (const Job &j : jobs)
            busy = busy || j.state == State::Waiting || j.state == State::Running;
        if (!busy)
            return;
        changed.wait(&mutex);
    }
}

// Called with the mutex held: finished results whose owner went away are not kept for ever.
void ReadAhead::drop_stale()
{
    int finished = 0;
    for (auto it = jobs.begin(); it != jobs.end();) {
        if (it->state == State::Finished && (!it->owner || ++finished > kKeptFinished))
            it = jobs.erase(it);
        else
            ++it;
    }
}
