#include "platform/detachedthreads.h"

#include "platform/leftovers.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace detachedthreads {

namespace {

// Never destroyed: threads still running at the end go on using it.
struct Shared
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
    int idle = 0;
    std::atomic_int unfinished{0};
};

Shared &shared()
{
    static Shared *s = new Shared;
    return *s;
}

void serve(Shared &s)
{
    std::unique_lock<std::mutex> lock(s.mutex);
    for (;;) {
        if (s.queue.empty()) {
            ++s.idle;
            const bool woken =
                s.wake.wait_for(lock, std::chrono::seconds(5), [&s] { return !s.queue.empty(); });
            --s.idle;
            if (!woken)
                return;
        }
        std::function<void()> work = std::move(s.queue.front());
        s.queue.pop_front();
        lock.unlock();
        work();
        work = nullptr; // what it held goes before it counts as done
        --s.unfinished;
        lock.lock();
    }
}

} // namespace

void run(std::function<void()> work)
{
    Shared &s = shared();
    ++s.unfinished;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.queue.push_back(std::move(work));
    if (s.idle > int(s.queue.size()) - 1) {
        s.wake.notify_one();
        return;
    }
    std::thread([&s] { serve(s); }).detach();
}

int unfinished()
{
    return shared().unfinished.load();
}

void leaveRunning()
{
    ++shared().unfinished;
}

void leftRunningEnded()
{
    --shared().unfinished;
}

void exitNow(int code)
{
    // The static destructors that would remove them do not run.
    leftovers::removeSessionFolders();
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(code);
}

} // namespace detachedthreads
