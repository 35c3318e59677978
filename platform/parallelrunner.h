#pragma once

#include <QtGlobal>

#include <functional>

// Splits [0, count) into bands and runs them, on worker threads when the work is large enough.
// The caller's thread only coordinates: it reports finished items and, when asked, lets pending
// non-input events run, so that a window stays painted during a long effect. Bands must write
// disjoint data, which keeps the result the same for any number of threads.
class ParallelRunner
{
public:
    using Band = std::function<void(int begin, int end)>;
    using Finished = std::function<void(int items)>;

    // `threads` 0 means one per core the process may run on.
    explicit ParallelRunner(int threads = 0);

    int threadCount() const { return m_threads; }

    // Runs band() over [0, count) in bands of `grain` items. `work` is the rough cost of all
    // items in pixels; small jobs stay on the calling thread. finished() gets the number of items
    // done since its last call; pumpEvents processes events (user input excluded) between reports.
    void run(int count, int grain, qint64 work, const Band &band, const Finished &finished = {},
             bool pumpEvents = false) const;

    // Jobs smaller than this many pixels are not split.
    static constexpr qint64 kMinParallelWork = 1 << 16;

    // While one lives, runners made on this thread use at most `threads` threads: a worker of
    // a pool that already runs side by side with others takes only its share of the cores, so
    // that the work has one level of threads. The runner's own bands run with a share of one.
    class ThreadShare
    {
    public:
        explicit ThreadShare(int threads);
        ~ThreadShare();
        ThreadShare(const ThreadShare &) = delete;
        ThreadShare &operator=(const ThreadShare &) = delete;

    private:
        int m_previous;
    };

private:
    int m_threads;
};
