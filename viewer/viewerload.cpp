/*
 * Takes one picture request at a time from asking to arrival and keeps the load state in step with
 * it. start and restart store the request and call decode, which uses a finished read-ahead
 * result, claims one still running, queues a new one or starts a job of its own. Results come
 * straight from decode, through the callback or through poll, and meet in hand_over, which drops
 * those no longer wanted. The arrived callback is expected to call settle. A result may arrive
 * before decode returns, so request_ has to be tested again after it.
 */
#include "viewer/viewerload.h"

#include "viewer/backgrounddecode.h"
#include "viewer/readahead.h"

#include <QTimer>

#include <utility>

ViewerLoad::ViewerLoad(QObject *parent, Arrived arrived) : QObject(parent), arrived(std::move(arrived))
{
    reading_timer = new QTimer(this);
    reading_timer->setSingleShot(true);
    connect(reading_timer, &QTimer::timeout, this, [this] {
        if (current == State::Requested)
            set_state(State::Reading);
    });
}

ViewerLoad::~ViewerLoad()
{
    // Whoever listens may be going too.
    blockSignals(true);
    // The callback given to the read-ahead holds this object, so the request is withdrawn before
    // the object goes.
    cancel();
}

const QString &ViewerLoad::name() const
{
    // A lasting empty value, so that a reference can be returned when nothing waits.
    static const QString none;
    return request_ ? request_->arrival.name : none;
}

const ViewDecodeRequest &ViewerLoad::request() const
{
    static const ViewDecodeRequest none;
    return request_ ? request_->request : none;
}

bool ViewerLoad::reread() const
{
    return request_ && request_->arrival.reread;
}

void ViewerLoad::set_record_zoom(bool on)
{
    if (request_)
        request_->arrival.record_zoom = on;
}

void ViewerLoad::add_after(std::function<void()> step)
{
    if (request_)
        request_->arrival.after.append(std::move(step));
}

QList<std::function<void()>> ViewerLoad::steps_for(const QString &path) const
{
    return request_ && request_->request.path == path ? request_->arrival.after
                                                       : QList<std::function<void()>>();
}

void ViewerLoad::set_read_ahead(ReadAhead *worker)
{
    readAhead = worker;
}

void ViewerLoad::set_state(State s)
{
    if (s == current)
        return;
    current = s;
    // Set before the signal: a listener may change the state again from within it, and a later
    // call here would then overwrite the newer value.
    asked.set(isPending(s));
    emit state_changed(s);
}

// The arguments are taken by value because name() and request() return references into the waiting
// request, which drop destroys.
void ViewerLoad::start(QString name, ViewDecodeRequest request, bool reread,
                       QList<std::function<void()>> after, bool reading_at_once)
{
    drop(); // a request in place of another: no state in between
    request_ = std::make_unique<Waiting>();
    request_->request = std::move(request);
    request_->arrival.name = std::move(name);
    request_->arrival.reread = reread;
    request_->arrival.after = std::move(after);
    set_state(reading_at_once ? State::Reading : State::Requested);
    decode();
    // A slow picture says so after a moment (a camera-raw file can take many seconds).
    if (request_ && current == State::Requested)
        reading_timer->start(ReadingNoticeDelayMs);
}

void ViewerLoad::restart(ViewDecodeRequest request)
{
    if (!request_)
        return;
    // Copied before drop deletes it, so that the name, the waiting steps and the zoom flag carry
    // over.
    Waiting again = *request_;
    // A picture already announced as being read stays so, without going back to Requested and
    // waiting for the timer again.
    const bool was_reading = current == State::Reading;
    drop();
    again.request = std::move(request);
    // The claim and the job belong to the request just dropped; kept, they would make poll look
    // for the old decode.
    again.claimed = false;
    again.job.reset();
    request_ = std::make_unique<Waiting>(std::move(again));
    set_state(was_reading ? State::Reading : State::Requested);
    decode();
    if (request_ && current == State::Requested)
        reading_timer->start(ReadingNoticeDelayMs);
}

void ViewerLoad::cancel()
{
    if (!request_)
        return;
    drop();
    set_state(shown);
}

void ViewerLoad::drop()
{
    if (!request_)
        return;
    if (request_->job)
        request_->job->abandon();
    if (readAhead) {
        // Both ties to the worker are cut: release gives up a claimed decode that was running, and
        // drop withdraws what was asked for under this owner.
        if (request_->claimed)
            readAhead->release(request_->request);
        readAhead->drop(this);
    }
    request_.reset();
    reading_timer->stop();
}

void ViewerLoad::settle(State s)
{
    // Remembered even while a request waits, since cancel returns to it; the visible state then
    // stays pending.
    shown = s;
    if (!request_)
        set_state(s);
}

void ViewerLoad::decode()
{
    // Connected once, at the first decode; a second connection would run poll twice for each
    // event.
    if (!watching) {
        watching = true;
        connect(DecodeEvents::instance(), &DecodeEvents::decoded, this, &ViewerLoad::poll);
    }
    // A copy, because hand_over deletes request_ before it passes the request on.
    const ViewDecodeRequest request = request_->request;
    if (!readAhead) {
        request_->job = BackgroundDecode::start(request, Qt::FastTransformation);
        return;
    }
    ViewDecodeResult r;
    switch (readAhead->take(request, &r)) {
    case ReadAhead::Taken::Yes:
        hand_over(request, std::move(r));
        return;
    case ReadAhead::Taken::Running:
        request_->claimed = true; // poll takes it when it ends
        return;
    case ReadAhead::Taken::No:
        break;
    }
    // One waiting load at a time: a newer request replaces the one still waiting.
    readAhead->ask(this, request, [this](const ViewDecodeRequest &req, const ViewDecodeResult &res) {
        hand_over(req, res);
    });
}

void ViewerLoad::poll()
{
    if (!request_)
        return;
    if (request_->job) {
        if (request_->job->finished()) {
            const ViewDecodeRequest request = request_->request;
            hand_over(request, request_->job->take());
        }
        // A request with a job of its own never goes on to the read-ahead below.
        return;
    }
    if (!request_->claimed || !readAhead)
        return;
    ViewDecodeResult r;
    const ReadAhead::Taken taken = readAhead->take(request_->request, &r);
    if (taken == ReadAhead::Taken::Yes) {
        const ViewDecodeRequest request = request_->request;
        hand_over(request, std::move(r));
    } else if (taken == ReadAhead::Taken::No) {
        decode(); // dropped meanwhile: ask again
    }
}

void ViewerLoad::hand_over(const ViewDecodeRequest &request, ViewDecodeResult result)
{
    // Compared by value, so a late result for another path, size or transform is dropped.
    if (!request_ || request != request_->request)
        return; // the user has moved on
    // The request is cleared before the callback, which may then call settle, effective only with
    // nothing waiting, or start the next picture.
    Arrival arrival = std::move(request_->arrival);
    request_.reset();
    reading_timer->stop();
    arrived(request, std::move(result), std::move(arrival));
    // Not shown (another folder or list meanwhile): the state is what the viewer still shows.
    if (!request_ && isPending(current))
        set_state(shown);
}
