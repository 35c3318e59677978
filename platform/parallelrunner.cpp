/*
 * Cuts a range into bands that worker threads claim from a shared atomic counter, while the
 * calling thread waits, reports progress and finally joins them. A thread-local share caps the
 * thread count the constructor picks, and every worker sets its own share to one. Small jobs, and
 * those with a single band or thread, run on the caller in ascending order.
 */
#include "platform/parallelrunner.h"

#include "platform/cores.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

thread_local int tShare = 0; // 0: no share set, every usable core

void pump()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

ParallelRunner::ThreadShare::ThreadShare(int threads) : m_previous(tShare)
{
    tShare = std::max(threads, 1);
}

ParallelRunner::ThreadShare::~ThreadShare()
{
    tShare = m_previous;
}

ParallelRunner::ParallelRunner(int threads)
{
    if (threads <= 0)
        threads = platform::usableCores();
    if (tShare > 0)
        threads = std::min(threads, tShare);
    m_threads = std::clamp(threads, 1, 64);
}

void ParallelRunner::run(int count, int grain, qint64 work, const Band &band, const Finished &finished,
                         bool pumpEvents) const
{
    if (count <= 0)
        return;
    grain = std::max(grain, 1);
    // Rounds up: 10 items with a grain of 4 give 3 bands, the last holding 2 items.
    const int bands = (count + grain - 1) / grain;
    const int workers = std::min(m_threads, bands);
    if (workers <= 1 || work < kMinParallelWork) {
        for (int begin = 0; begin < count; begin += grain) {
            const int end = std::min(count, begin + grain);
            band(begin, end);
            if (finished)
                finished(end - begin);
            if (pumpEvents)
                pump();
        }
        return;
    }

    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::mutex mutex;
    std::condition_variable wake;
    auto worker = [&] {
        const ThreadShare alone(1); // a band that runs a runner of its own keeps it on this thread
        for (;;) {
            const int begin = next.fetch_add(grain);
            if (begin >= count)
                break;
            const int end = std::min(count, begin + grain);
            band(begin, end);
            {
                std::lock_guard<std::mutex> lock(mutex);
                // Counted under the lock, so that the caller cannot miss a change between testing
                // its condition and going to sleep.
                done += end - begin;
            }
            wake.notify_one();
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(size_t(workers));
    for (int i = 0; i < workers; ++i)
        pool.emplace_back(worker);

    int reported = 0;
    for (;;) {
        int now;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // The time limit wakes the caller even when no band has ended, so events still get
            // their turn during a long one.
            wake.wait_for(lock, std::chrono::milliseconds(25), [&] { return done.load() != reported; });
            now = done.load();
        }
        if (finished && now != reported)
            finished(now - reported);
        reported = now;
        if (now >= count)
            break;
        if (pumpEvents)
            pump();
    }
    // The workers use this function's locals by reference, and destroying an unjoined thread would
    // end the program.
    for (std::thread &t : pool)
        t.join();
}
