#include "browse/thumbpool.h"

#include "imageformats/decodecheck.h"
#include "metadata/exifinfo.h"
#include "platform/cores.h"
#include "platform/freememory.h"
#include "platform/logging.h"
#include "platform/viewerdecodes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

// Shared by every producer alive, so that a viewport batch next to a folder walk does not
// put more decodes on the cores than there are cores.
QSemaphore &decodeSlots()
{
    static QSemaphore gate(platform::usableCores());
    return gate;
}

// How much nicer than the process thumbnail threads run: the window's thread gets twice their
// share of a core. No more: the viewer's decodes hold them back themselves, and on a machine
// busy with other programs a nice of 10 left thumbnails a tenth of their share (five times
// slower than the same decodes at the program's own priority).
constexpr int BackgroundNice = 3;

// Thumbnail decodes of all producers running now, and the workers holding back for a viewer.
std::atomic<int> thumbDecodes{0};
std::atomic<int> heldBack{0};

// While a viewer decodes, thumbnails go on one at a time: a nicer thread still takes its share of a
// loaded machine's cores and memory bandwidth, which the picture the user pages to needs. While a
// viewer waits for the picture it was asked for, none is begun: on a loaded machine every share
// of a core counts until it shows. False when the run was stopped meanwhile.
template <typename Stopped> bool takeDecodeTurn(const Stopped &stopped)
{
    bool waiting = false, taken = false;
    while (!taken && !stopped()) {
        int busy = thumbDecodes.load();
        if (viewerdecodes::asked() == 0 && (viewerdecodes::running() == 0 || busy == 0)) {
            taken = thumbDecodes.compare_exchange_weak(busy, busy + 1);
            continue;
        }
        if (!waiting) {
            waiting = true;
            ++heldBack;
        }
        QThread::msleep(5);
    }
    if (waiting)
        --heldBack;
    return taken;
}

} // namespace

void ThumbPool::runInBackground()
{
#ifdef Q_OS_LINUX
    // Linux keeps a nice value per thread: this one only gives way. The window's thread and the
    // read-ahead of the next picture get the cores first when they want them; cores nobody else
    // wants still all go to thumbnails. Once per thread, so a reused thread does not sink further.
    static thread_local bool done = false;
    if (done)
        return;
    done = true;
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, 0);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, 0, std::min(19, now + BackgroundNice));
#endif
}

bool ThumbPool::prepareFolders(const QString &folder, const QString &thumbFolder, const QString &failureText)
{
    if (!QFileInfo(folder).isDir())
        return false;
    if (QFileInfo(thumbFolder).isDir() || QDir().mkpath(thumbFolder))
        return true;
    qCDebug(lcBrowse) << "ThumbPool: cannot create" << thumbFolder;
    if (QCoreApplication *app = QCoreApplication::instance()) {
        // Widgets live on the GUI thread only; the box is raised there, once per failed run.
        QMetaObject::invokeMethod(
            app,
            [failureText] {
                QMessageBox box;
                box.setText(failureText);
                box.exec();
            },
            Qt::QueuedConnection);
    }
    return false;
}

int ThumbPool::heldBackForViewer()
{
    return heldBack.load();
}

int ThumbPool::threadCount(int wanted, int count)
{
    const int n = wanted > 0 ? std::min(wanted, platform::usableCores()) : platform::usableCores();
    return std::max(1, std::min(n, count));
}

void ThumbPool::run(int count, int threads, ThumbnailWriter &own, const std::atomic_bool &keepRunning,
                    const Task &task, const Done &done)
{
    if (count <= 0)
        return;
    std::atomic<int> next{0};
    QMutex doneLock;
    std::vector<int> results(size_t(count), -1);
    int nextDone = 0;

    auto finish = [&](int index, ThumbnailWriter::Result result) {
        if (!done)
            return;
        QMutexLocker lock(&doneLock);
        results[size_t(index)] = result;
        while (nextDone < count && results[size_t(nextDone)] >= 0) {
            done(nextDone, ThumbnailWriter::Result(results[size_t(nextDone)]));
            ++nextDone;
        }
    };
    auto stopped = [&] { return !keepRunning.load(std::memory_order_relaxed); };
    auto work = [&](ThumbnailWriter &writer) {
        runInBackground();
        // Our own readers give up the picture in hand when the run is stopped.
        const decodecheck::StopScope stopScope(&keepRunning, false);
        QSemaphore &gate = decodeSlots();
        while (!stopped()) {
            bool slot = false;
            while (!(slot = gate.tryAcquire(1, 20)) && !stopped()) {
            }
            if (!slot)
                break;
            if (!takeDecodeTurn(stopped)) {
                gate.release();
                break;
            }
            const int index = stopped() ? count : next.fetch_add(1);
            if (index >= count) {
                --thumbDecodes;
                gate.release();
                break;
            }
            const ThumbnailWriter::Result result = task(index, writer);
            --thumbDecodes;
            gate.release();
            finish(index, result);
        }
        writer.releaseFile();
    };

    std::vector<std::unique_ptr<QThread>> helpers;
    for (int i = 1; i < threads; ++i) {
        std::unique_ptr<QThread> thread(QThread::create([&work] {
            ExifInfo exif;
            ThumbnailWriter writer(&exif);
            work(writer);
        }));
        thread->start(QThread::InheritPriority);
        helpers.push_back(std::move(thread));
    }
    work(own);
    for (auto &thread : helpers)
        thread->wait();
    // The helpers' buffers and working pictures are free now, but still the process's.
    freememory::soon();
}
