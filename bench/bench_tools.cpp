// Folder sizes and the animation player's memory, timed by hand (see tools_vs_du.sh).
//   bench_tools tree DIR             make 100k files in 10k folders below DIR
//   bench_tools sizes DIR [RUNS]     time the folder-size walk; prints the median and range in ms
//   bench_tools stop DIR             latency from Stop to the partial result, at several points
//   bench_tools gif DIR              peak memory of 500 frames of 1000 x 1000, stepped through
#include "../tests/support/gifwriter.h"

#include "prefs/movieplayer.h"
#include "prefs/workerthread.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSlider>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// Takes the first number after `key` on the first line of /proc/self/status that starts with it:
// "VmHWM:   20480 kB" gives 20480. The key has to include the colon, because what follows it is
// parsed as the number. Answers -1 when the file can't be opened or no line matches.
long peakKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    return -1;
}

int makeTree(const QString &root)
{
    // 10 first-level folders, each 100 folders of 10 folders (10k leaves... plus 1,010 inner ones)
    // with 10 files each: 100k files in 10,010 folders.
    qint64 total = 0;
    int files = 0;
    for (int a = 0; a < 10; ++a)
        for (int b = 0; b < 100; ++b)
            for (int c = 0; c < 10; ++c) {
                const QString dir = QStringLiteral("%1/t%2/m%3/l%4").arg(root).arg(a).arg(b).arg(c);
                QDir().mkpath(dir);
                for (int i = 0; i < 10; ++i) {
                    QFile f(QStringLiteral("%1/f%2.jpg").arg(dir).arg(i));
                    // Sizes follow from the running file number, so every tree is the same: file 0
                    // is empty, file 1 has 7919 bytes, and file 26 wraps round to 205894 - 200000
                    // = 5894.
                    const qint64 size = (qint64(files) * 7919) % 200000;
                    if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
                        return 1;
                    // The printed sum can be held against the total that timeSizes reports for the
                    // same folder.
                    total += size;
                    ++files;
                }
            }
    std::printf("made %d files, %lld bytes\n", files, static_cast<long long>(total));
    return 0;
}

int timeSizes(const QString &root, int runs)
{
    std::vector<double> ms;
    qint64 total = 0;
    for (int r = 0; r < runs; ++r) {
        std::atomic<bool> running{true};
        QElapsedTimer t;
        t.start();
        const DirSizeList list = WorkerThread::dirs_size_recursive(root, running);
        ms.push_back(t.nsecsElapsed() / 1e6);
        // Starts again for each run, so the printed total is that of the last walk and not the sum
        // of all runs. The adding up comes after the clock was read and isn't timed.
        total = 0;
        for (const auto &p : list)
            total += p.second;
    }
    std::sort(ms.begin(), ms.end());
    // With 5 runs the median is the sorted entry 2; with an even count it is the upper of the two
    // middle ones.
    std::printf("ours: median %.1f ms, range %.1f-%.1f ms over %d runs, total %lld bytes\n", ms[ms.size() / 2],
                ms.front(), ms.back(), runs, static_cast<long long>(total));
    return 0;
}

int stopLatency(const QString &root)
{
    double worst = 0;
    for (int delay : {0, 5, 20, 50, 100, 150}) {
        // A stopped token stays false, so each delay needs a fresh token and worker.
        auto token = std::make_shared<std::atomic<bool>>(true);
        WorkerThread worker(root, token);
        worker.start();
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        QElapsedTimer t;
        t.start();
        token->store(false);
        // Returns once the thread has ended, so the time covers everything from the store to the
        // finished result, and `results` can then be read without a race. If the walk ended within
        // the delay, this returns at once and the latency is close to zero.
        worker.wait();
        const double ms = t.nsecsElapsed() / 1e6;
        worst = std::max(worst, ms);
        std::printf("stop after %3d ms: partial result %.2f ms later, %d sub-folders\n", delay, ms,
                    int(worker.results.size()) - 1);
    }
    std::printf("stop latency worst %.2f ms\n", worst);
    return 0;
}

int gifMemory(const QString &dir)
{
    const QSize canvas(1000, 1000);
    const QString path = dir + QStringLiteral("/big.gif");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(gifwriter::counting(canvas, 500, 40)) < 0)
        return 1;
    // Flushes what QFile still buffers, so that the player finds the whole file.
    f.close();
    // VmHWM is a high-water mark that doesn't fall when memory is freed. Read after the GIF was
    // built, it already holds that peak, and the difference shows only what the player adds beyond
    // it.
    const long before = peakKb("VmHWM:");
    MoviePlayer player;
    player.load_movie(path);
    player.start_movie();
    // Paused, the movie doesn't advance by its own timer, so the slider alone decides which frame
    // is current.
    player.movie->setPaused(true);
    QElapsedTimer t;
    t.start();
    int ok = 0;
    for (int frame = 0; frame < 500; ++frame) {
        player.frameSlider->setValue(frame);
        ok += player.movie->currentFrameNumber() == frame;
    }
    const double forward = t.nsecsElapsed() / 1e6;
    t.restart();
    // Mixes jumps back (499 to 10, 400 to 3) with jumps forward; these 4 and the 500 steps make
    // the 504 in the report.
    for (int frame : {10, 400, 3, 499}) {
        player.frameSlider->setValue(frame);
        ok += player.movie->currentFrameNumber() == frame;
    }
    const double jumps = t.nsecsElapsed() / 1e6;
    const long after = peakKb("VmHWM:");
    // The estimate for all frames is 500 x 1000 x 1000 pixels at 4 bytes, 2,000,000,000 bytes or
    // about 1907 MB.
    std::printf("gif 500 x 1000x1000: cache %s, %d/504 steps landed, forward %.0f ms, 4 jumps %.0f ms, "
                "peak memory %ld MB -> %ld MB (+%ld MB; keeping all frames would take ~1900 MB)\n",
                player.movie->cacheMode() == QMovie::CacheAll ? "all" : "none", ok, forward, jumps,
                before / 1024, after / 1024, (after - before) / 1024);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QApplication is constructed, which picks the platform plugin; it lets
    // the bench run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_tools tree|sizes|stop|gif DIR [RUNS]\n");
        return 2;
    }
    const QString mode = args.at(1), dir = args.at(2);
    if (mode == QLatin1String("tree"))
        return makeTree(dir);
    if (mode == QLatin1String("sizes"))
        return timeSizes(dir, args.value(3, QStringLiteral("5")).toInt());
    if (mode == QLatin1String("stop"))
        return stopLatency(dir);
    if (mode == QLatin1String("gif"))
        return gifMemory(dir);
    // An unknown mode gives the same exit code as missing arguments, while a failed file operation
    // in a mode gives 1.
    return 2;
}
