/*
 * Runs a picture decode on a detached thread, with worker and caller sharing ownership of the job.
 * The worker stores the result, sets done, then posts a queued signal. A waiter can then check
 * finished() and call take().
 */
#include "viewer/backgrounddecode.h"

#include "imageformats/decodecheck.h"
#include "platform/detachedthreads.h"
#include "platform/viewerdecodes.h"

#include <QImageReader>
#include <QMetaObject>

#include <atomic>

namespace {

std::atomic<DecodeEvents *> events{nullptr};

} // namespace

DecodeEvents *DecodeEvents::instance()
{
    if (!events.load())
        events.store(new DecodeEvents);
    return events.load();
}

void DecodeEvents::post()
{
    if (DecodeEvents *e = events.load())
        QMetaObject::invokeMethod(e, &DecodeEvents::decoded, Qt::QueuedConnection);
}

std::shared_ptr<BackgroundDecode> BackgroundDecode::start(const ViewDecodeRequest &request,
                                                          Qt::TransformationMode mode)
{
    // Made before the worker runs, since post() drops the event while the pointer is still null.
    DecodeEvents::instance();
    auto job = std::make_shared<BackgroundDecode>();
    detachedthreads::run([job, request, mode] {
        ViewDecodeResult r;
        // If abandoned before this point, nothing is read, but a default result is still stored
        // and announced.
        if (!job->stop.load()) {
            const viewerdecodes::Scope viewing;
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
