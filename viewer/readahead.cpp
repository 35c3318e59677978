#include "viewer/readahead.h"

#include <QImageReader>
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

} // namespace

ReadAhead::ReadAhead(int workers, QObject *parent) : QObject(parent), decoder(readFile)
{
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
