#include "viewer/backgrounddecode.h"

#include "imageformats/decodecheck.h"
#include "platform/detachedthreads.h"

#include <QImageReader>
#include <QMetaObject>

#include <chrono>
#include <condition_variable>

namespace {

std::atomic<DecodeEvents *> events{nullptr};

// Never destroyed: workers still running at the end post to them.
struct Ended
{
    std::mutex mutex;
    std::condition_variable changed;
    quint64 count = 0;
};

Ended &ended()
{
    static Ended *e = new Ended;
    return *e;
}

} // namespace

DecodeEvents *DecodeEvents::instance()
{
    if (!events.load())
        events.store(new DecodeEvents);
    return events.load();
}

void DecodeEvents::post()
{
    {
        Ended &e = ended();
        std::lock_guard<std::mutex> lock(e.mutex);
        ++e.count;
        e.changed.notify_all();
    }
    if (DecodeEvents *e = events.load())
        QMetaObject::invokeMethod(e, &DecodeEvents::decoded, Qt::QueuedConnection);
}

quint64 DecodeEvents::generation()
{
    Ended &e = ended();
    std::lock_guard<std::mutex> lock(e.mutex);
    return e.count;
}

void DecodeEvents::waitFor(quint64 seen, const QDeadlineTimer &deadline)
{
    Ended &e = ended();
    std::unique_lock<std::mutex> lock(e.mutex);
    e.changed.wait_for(lock, std::chrono::milliseconds(qMax<qint64>(0, deadline.remainingTime())),
                       [&] { return e.count != seen; });
}

std::shared_ptr<BackgroundDecode> BackgroundDecode::start(const ViewDecodeRequest &request,
                                                          Qt::TransformationMode mode)
{
    DecodeEvents::instance();
    auto job = std::make_shared<BackgroundDecode>();
    detachedthreads::run([job, request, mode] {
        ViewDecodeResult r;
        if (!job->stop.load()) {
            const decodecheck::StopScope scope(&job->stop);
            QImageReader reader;
            r = viewdecode::decode(reader, request, mode);
        }
        {
            std::lock_guard<std::mutex> lock(job->mutex);
            job->result = std::move(r);
        }
        job->done.store(true);
        DecodeEvents::post();
    });
    return job;
}

ViewDecodeResult BackgroundDecode::take()
{
    std::lock_guard<std::mutex> lock(mutex);
    return std::move(result);
}
