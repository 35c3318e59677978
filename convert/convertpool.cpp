/*
 * Runs a list of work items on a thread pool and gives the results back in list order, whatever
 * order they finish in. startMore() queues items while fewer than inFlight are started but not yet
 * taken; take() waits for the next slot, then frees a place for another item. Check hasNext()
 * before take(), which has no slot to wait on past the end.
 */
#include "convert/convertpool.h"

#include "platform/cores.h"
#include "platform/parallelrunner.h"

#include <QMutexLocker>
#include <QRunnable>
#include <QThreadPool>

struct OrderedPool::Slot
{
    convertengine::Rendered result;
    bool done = false;
};

OrderedPool::OrderedPool(int workers, int inFlight, std::function<void()> waitStep)
    : pool(std::make_unique<QThreadPool>()), inFlight(qMax(1, inFlight)), waitStep(std::move(waitStep)),
      mutex(std::make_shared<QMutex>()), ready(std::make_shared<QWaitCondition>())
{
    pool->setMaxThreadCount(qMax(1, workers));
}

OrderedPool::~OrderedPool()
{
    pool->clear();
    pool->waitForDone();
}

void OrderedPool::setItems(const QList<Work> &items)
{
    work = items;
    pending.clear();
    for (int i = 0; i < work.size(); ++i)
        pending.append(std::make_shared<Slot>());
    started = 0;
    taken = 0;
    startMore();
}

void OrderedPool::startMore()
{
    while (started < work.size() && started - taken < inFlight) {
        const std::shared_ptr<Slot> slot = pending.at(started);
        Work item = work.at(started);
        work[started] = Work(); // the closure may hold a lot; it runs once
        const std::shared_ptr<QMutex> m = mutex;
        const std::shared_ptr<QWaitCondition> c = ready;
        // The pictures rendered side by side share the cores: their effects are not split over
        // every core again.
        const int side = qMax(1, qMin(qMin(inFlight, pool->maxThreadCount()), int(work.size())));
        // With 8 usable cores and 4 items side by side, each gets 2.
        const int share = qMax(1, platform::usableCores() / side);
        pool->start(QRunnable::create([slot, item, m, c, share] {
            const ParallelRunner::ThreadShare shared(share);
            convertengine::Rendered r = item();
            QMutexLocker lock(m.get());
            slot->result = std::move(r);
            slot->done = true;
            c->wakeAll();
        }));
        ++started;
    }
}

convertengine::Rendered OrderedPool::take()
{
    const std::shared_ptr<Slot> slot = pending.at(taken);
    for (;;) {
        {
            QMutexLocker lock(mutex.get());
            if (!slot->done)
                ready->wait(mutex.get(), 20);
            if (slot->done)
                break;
        }
        // Called with the mutex released, so that workers can store results meanwhile; the 20 ms
        // limit above brings control here even when nothing is ready.
        if (waitStep)
            waitStep();
    }
    // No lock is needed now: the worker's last write to the slot came before done was seen.
    convertengine::Rendered r = std::move(slot->result);
    pending[taken].reset();
    ++taken;
    startMore();
    return r;
}
