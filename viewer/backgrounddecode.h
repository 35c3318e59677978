#pragma once

#include "viewer/viewdecode.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// Says on the GUI thread that a decode on a worker has ended, any one: each waiter looks at its own.
class DecodeEvents : public QObject
{
    Q_OBJECT

public:
    // Made on first use, which must be on the GUI thread; never destroyed.
    static DecodeEvents *instance();
    // Any thread.
    static void post();

signals:
    void decoded();
};

// One viewer decode on a thread nobody joins, so that neither moving on nor quitting waits for
// it. Abandoning it asks our own readers to stop; Qt's run to their end and the result is dropped.
class BackgroundDecode
{
public:
    static std::shared_ptr<BackgroundDecode> start(const ViewDecodeRequest &request,
                                                   Qt::TransformationMode mode);

    bool finished() const { return done.load(); }
    // The result, once finished.
    ViewDecodeResult take();
    void abandon() { stop.store(true); }

private:
    std::atomic_bool stop{false};
    std::atomic_bool done{false};
    std::mutex mutex;
    ViewDecodeResult result;
};
