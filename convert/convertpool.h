#pragma once

#include "convert/convertengine.h"

#include <QList>
#include <QMutex>
#include <QWaitCondition>

#include <functional>
#include <memory>

class QThreadPool;

// Renders the pictures of a run on a fixed number of threads and hands the results back in the
// order the items were given, with at most a bounded number queued or running at once, so that
// memory stays bounded however long the list is.
class OrderedPool
{
public:
    using Work = std::function<convertengine::Rendered()>;

    // waitStep runs on the taking thread while it waits (the GUI thread processes its events).
    OrderedPool(int workers, int inFlight, std::function<void()> waitStep);
    // Waits for the items already started; those not started are dropped.
    ~OrderedPool();
    OrderedPool(const OrderedPool &) = delete;
    OrderedPool &operator=(const OrderedPool &) = delete;

    void setItems(const QList<Work> &items);
    bool hasNext() const { return taken < work.size(); }
    // The next result in item order, waiting for it when needed.
    convertengine::Rendered take();

private:
    struct Slot;
    void startMore();

    std::unique_ptr<QThreadPool> pool;
    int inFlight = 1;
    std::function<void()> waitStep;
    QList<Work> work;
    QList<std::shared_ptr<Slot>> pending;
    int started = 0;
    int taken = 0;
    std::shared_ptr<QMutex> mutex;
    std::shared_ptr<QWaitCondition> ready;
};
