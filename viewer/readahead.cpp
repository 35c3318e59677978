#include "viewer/readahead.h"

#include "imageformats/decodecheck.h"
#include "platform/detachedthreads.h"
#include "platform/logging.h"
#include "platform/viewerdecodes.h"
#include "viewer/backgrounddecode.h"

#include <QAtomicInt>
#include <QImageReader>
#include <QMetaObject>
#include <QMutexLocker>
#include <QPixmap>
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
    const QImage argb =
        image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied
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

ReadAhead::ReadAhead(int workers, QObject *parent) : QObject(parent), core(std::make_shared<Core>())
{
    if (opaqueFormat.loadRelaxed() < 0) {
        QPixmap opaque(1, 1), alpha(1, 1);
        opaque.fill(Qt::black);
        alpha.fill(Qt::transparent);
        alphaFormat.storeRelaxed(alpha.toImage().format());
        opaqueFormat.storeRelaxed(opaque.toImage().format());
    }
    DecodeEvents::instance();
    core->decoder = readFile;
    core->workers = qMax(1, workers);
    core->front = this;
}

ReadAhead::~ReadAhead()
{
    QMutexLocker lock(&core->mutex);
    // Nobody waits for what still runs: our readers stop, the rest ends unseen.
    for (Job &j : core->jobs)
        j.stop->store(true);
    core->jobs.clear();
    core->front = nullptr;
    core->changed.wakeAll();
}

void ReadAhead::set_decoder(Decoder d)
{
    QMutexLocker lock(&core->mutex);
    core->decoder = d ? std::move(d) : Decoder(readFile);
}

void ReadAhead::request(QObject *owner, const ViewDecodeRequest &req, Done done)
{
    queue(owner, req, std::move(done), false, false);
}

void ReadAhead::ask(QObject *owner, const ViewDecodeRequest &req, Done done)
{
    queue(owner, req, std::move(done), false, true);
}

void ReadAhead::hold(const ViewDecodeRequest &req)
{
    queue(nullptr, req, Done(), true, false);
}

void ReadAhead::unhold(const ViewDecodeRequest &req)
{
    QMutexLocker lock(&core->mutex);
    for (auto it = core->jobs.begin(); it != core->jobs.end(); ++it) {
        if (it->request != req || !it->held || it->claimed)
            continue;
        qCDebug(lcViewer) << "ReadAhead: nobody asked for" << req.path << "as it was read";
        if (it->state == State::Running)
            it->stop->store(true); // the worker drops it when it ends
        else
            core->jobs.erase(it);
        core->changed.wakeAll();
        return;
    }
}

void ReadAhead::queue(QObject *owner, const ViewDecodeRequest &req, Done done, bool held, bool asked)
{
    QStringList dropped;
    {
        QMutexLocker lock(&core->mutex);
        auto &jobs = core->jobs;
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
            if (j.request != req)
                continue;
            // Given up while running (the user paged away and back, or the size flickered):
            // wanted again, it is the new asker's. One its loader released is not taken back.
            const bool givenUp = j.state == State::Running && j.stop->load();
            if (givenUp && j.claimed)
                continue;
            queued = true;
            if (givenUp) {
                j.stop->store(false);
                j.key = owner;
                j.owner = owner;
                j.done = std::move(done);
                j.held = held;
                j.asked = asked;
                break;
            }
            if (held)
                break;
            // One a loader waits for reaches the ring through the loader.
            if (!j.claimed && !j.asked) {
                j.asked = asked;
                j.key = owner;
                j.owner = owner;
                j.done = std::move(done);
                // A held result already in hand goes to its first asker now.
                if (j.held && j.state == State::Finished) {
                    const quint64 id = j.id;
                    QMetaObject::invokeMethod(
                        this, [this, id] { deliver(id); }, Qt::QueuedConnection);
                }
            }
            j.held = false;
            break;
        }
        if (queued) {
            lock.unlock();
            emit_dropped(dropped);
            return;
        }
        drop_stale();
        Job job;
        job.id = core->next_id++;
        job.key = owner;
        job.owner = owner;
        job.request = req;
        job.done = std::move(done);
        job.held = held;
        job.asked = asked;
        jobs.push_front(std::move(job));
        if (core->active < core->workers) {
            ++core->active;
            std::shared_ptr<Core> shared = core;
            detachedthreads::run([shared] { work(shared); });
        }
    }
    emit_dropped(dropped);
}

// A worker serves whichever request is newest until none waits.
void ReadAhead::work(const std::shared_ptr<Core> &core)
{
    QMutexLocker lock(&core->mutex);
    for (;;) {
        auto it = core->jobs.begin();
        while (it != core->jobs.end() && it->state != State::Waiting)
            ++it;
        if (it == core->jobs.end() || !core->front) {
            --core->active;
            return;
        }
        it->state = State::Running;
        const ViewDecodeRequest req = it->request;
        const quint64 id = it->id;
        const Decoder decode = core->decoder;
        const std::shared_ptr<std::atomic_bool> stop = it->stop;
        lock.unlock();
        ViewDecodeResult result;
        bool gaveUp = false;
        {
            // The thumbnail workers hold back until the picture is ready to show.
            const viewerdecodes::Scope viewing;
            {
                const decodecheck::StopScope scope(stop.get());
                result = decode(req);
                gaveUp = scope.seen();
            }
            if (!stop->load())
                result.image = inDisplayFormat(std::move(result.image));
        }
        lock.relock();
        for (auto j = core->jobs.begin(); j != core->jobs.end(); ++j) {
            if (j->id != id)
                continue;
            if (stop->load()) {
                core->jobs.erase(j); // nobody wants it any more
                break;
            }
            if (gaveUp) {
                // Wanted again after its reader had given up part way: read it again.
                j->state = State::Waiting;
                j->stop = std::make_shared<std::atomic_bool>(false);
                break;
            }
            j->result = std::move(result);
            j->state = State::Finished;
            // The owner is looked at on its own thread only; the front object lives there too.
            if (ReadAhead *front = core->front)
                QMetaObject::invokeMethod(
                    front, [front, id] { front->deliver(id); }, Qt::QueuedConnection);
            break;
        }
        core->changed.wakeAll();
        DecodeEvents::post();
    }
}

void ReadAhead::deliver(quint64 id)
{
    ViewDecodeRequest req;
    ViewDecodeResult result;
    Done done;
    {
        QMutexLocker lock(&core->mutex);
        auto &jobs = core->jobs;
        auto it = jobs.begin();
        while (it != jobs.end() && it->id != id)
            ++it;
        if (it == jobs.end() || it->state != State::Finished || it->claimed || it->held)
            return; // taken by a loader in the meantime, or kept for one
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

ReadAhead::Taken ReadAhead::take(const ViewDecodeRequest &req, ViewDecodeResult *result)
{
    QMutexLocker lock(&core->mutex);
    auto &jobs = core->jobs;
    auto it = jobs.begin();
    while (it != jobs.end() && it->request != req)
        ++it;
    if (it == jobs.end())
        return Taken::No;
    switch (it->state) {
    case State::Waiting:
        jobs.erase(it);
        core->changed.wakeAll();
        return Taken::No;
    case State::Running:
        it->claimed = true;
        it->stop->store(false); // given up a moment ago, as when the size flickered: wanted again
        return Taken::Running;
    case State::Finished:
        if (result)
            *result = std::move(it->result);
        jobs.erase(it);
        core->changed.wakeAll();
        return Taken::Yes;
    }
    return Taken::No;
}

void ReadAhead::release(const ViewDecodeRequest &req)
{
    QMutexLocker lock(&core->mutex);
    for (auto it = core->jobs.begin(); it != core->jobs.end(); ++it) {
        if (it->request != req || !it->claimed)
            continue;
        if (it->state == State::Finished)
            core->jobs.erase(it);
        else
            it->stop->store(true); // still running: our readers stop, the rest is dropped
        core->changed.wakeAll();
        return;
    }
}

void ReadAhead::cancel(const QObject *owner)
{
    drop_waiting([owner](const QObject *key) { return key == owner; });
}

void ReadAhead::drop(const QObject *owner)
{
    {
        QMutexLocker lock(&core->mutex);
        for (Job &j : core->jobs)
            if (j.key == owner && j.state == State::Running && !j.claimed)
                j.stop->store(true);
    }
    cancel(owner);
}

void ReadAhead::drop_waiting(const std::function<bool(const QObject *owner)> &which)
{
    QStringList dropped;
    {
        QMutexLocker lock(&core->mutex);
        auto &jobs = core->jobs;
        for (auto it = jobs.begin(); it != jobs.end();) {
            if (it->state == State::Waiting && which(it->key)) {
                dropped.append(it->request.path);
                it = jobs.erase(it);
            } else {
                ++it;
            }
        }
        core->changed.wakeAll();
    }
    emit_dropped(dropped);
}

int ReadAhead::waiting() const
{
    QMutexLocker lock(&core->mutex);
    int n = 0;
    for (const Job &j : core->jobs)
        n += j.state == State::Waiting;
    return n;
}

void ReadAhead::wait_idle()
{
    QMutexLocker lock(&core->mutex);
    for (;;) {
        bool busy = false;
        for (const Job &j : core->jobs)
            busy = busy || j.state == State::Waiting || j.state == State::Running;
        if (!busy)
            return;
        core->changed.wait(&core->mutex);
    }
}

// Called with the mutex held: finished results whose owner went away are not kept for ever.
void ReadAhead::drop_stale()
{
    int finished = 0;
    for (auto it = core->jobs.begin(); it != core->jobs.end();) {
        if (it->state == State::Finished && !it->claimed && !it->held &&
            (!it->owner || ++finished > kKeptFinished))
            it = core->jobs.erase(it);
        else
            ++it;
    }
}
