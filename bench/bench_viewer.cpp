// Load-to-shown time and peak memory of the image viewer for a 24-megapixel JPEG in a 1600 x 1000
// viewer. Each scenario runs in a child process of its own so that its peak memory is its own.
//   bench_viewer [scenario ...]        generates the picture and runs every scenario (or those named)
//   bench_viewer <scenario> <folder>   runs one scenario (fit, zoom, next-miss, next-hit, decode,
//                                      step, step-sync, turns, first-step, held-key,
//                                      busy-paging: only when named)
// "step" pages forward through the folder as a user does, pausing 200 ms after each step while
// the next picture is read ahead on the worker; it gives the time to show each next picture and
// the longest stall of the GUI thread during the pauses (a 1 ms timer's late ticks). "step-sync"
// is the same without the window's worker (each read ahead on a thread of its own), for
// comparison. "turns" turns the shown picture 10 times, 50 ms apart, as a held R key does: the
// longest turn command, the longest stall of the GUI thread from the first turn until the turned
// picture showed, and when it showed after the last turn. "first-step" starts the
// main window on the first picture as the command line does, pauses 300 ms, then pages forward
// through the folder (300 ms pauses): the time to show each next picture, the first step apart,
// and the longest stall of the window's thread during the pauses. "held-key" starts the main window
// on the first of 41 pictures and pages forward 40 times, 50 ms apart, as a held PageDown does: how
// many of the 40 named pictures the title showed while the key was held, how many pictures were
// shown meanwhile, the longest stall of the window's thread, and when the last picture showed.
// "busy-paging" (run only when named) pages every 300 ms while the folder's thumbnails are made,
// under BUSY busy loops: how many presses were painted before the next one.

#include "app/mainwindow.h"
#include "store/jpginfo.h"
#include "viewer/imageviewer.h"
#include "viewer/readahead.h"
#include "viewer/zoommath.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

#include <unistd.h>

namespace {

const QSize kPicture(6000, 4000);
const QSize kViewer(1600, 1000);
constexpr int kRuns = 5;

long statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

bool writeTestPicture(const QString &path)
{
    QImage image(kPicture, QImage::Format_RGB32);
    QRandomGenerator rng(11);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(rng.bounded(24));
            line[x] = qRgb((x * 255 / image.width() + n) & 0xff, (y * 255 / image.height() + n) & 0xff,
                           ((x ^ y) & 0x7f) + n);
        }
    }
    return image.save(path, "JPG", 90);
}

// CPU time of this thread: on a shared, loaded machine it says more than the wall clock.
double cpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Timing
{
    QVector<double> wall, cpu;
    void add(double w, double c)
    {
        wall << w;
        cpu << c;
    }
};

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

// Asks for the picture and returns once it has been painted.
void loadAndPaint(ImageViewer &v, const QString &name)
{
    // As paging asks for it: the window goes on while the picture is read.
    v.request_file(name);
    while (v.is_load_pending())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    v.viewport()->repaint();
}

// Time from the load request until the picture has been painted.
void timedLoad(Timing &timing, ImageViewer &v, const QString &name)
{
    QElapsedTimer t;
    t.start();
    const double c = cpuMs();
    loadAndPaint(v, name);
    timing.add(t.nsecsElapsed() / 1e6, cpuMs() - c);
}

constexpr int kSteps = 8;
constexpr int kHeldPresses = 40;

QString stepName(int i)
{
    return QStringLiteral("s%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
}

// A 1 ms timer from its making on: the longest gap between its ticks, less the 1 ms, is how long
// the GUI thread was kept from its events. `onTick` runs at each tick.
class StallWatch
{
public:
    explicit StallWatch(std::function<void()> onTick = {})
    {
        clock.start();
        last = clock.nsecsElapsed();
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [this, onTick] {
            const qint64 now = clock.nsecsElapsed();
            worst = std::max(worst, (now - last) / 1e6 - 1.0);
            last = now;
            if (onTick)
                onTick();
        });
        tick.start(1);
    }
    double longest() const { return worst; }
    qint64 elapsedMs() const { return clock.elapsed(); }

private:
    QElapsedTimer clock;
    qint64 last = 0;
    double worst = 0;
    QTimer tick;
};

// Runs the event loop for `ms` and answers the longest stall of the GUI thread meanwhile.
double longestStall(int ms)
{
    StallWatch watch;
    while (watch.elapsedMs() < ms)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return watch.longest();
}

// A fit-view viewer on `list` of `dir`, shown, reading ahead on `worker` when one is given.
void showFitViewer(ImageViewer &v, QList<JpgInfo> &list, const QString &dir, ReadAhead *worker)
{
    v.set_shared_list(&list);
    v.current_dir = dir;
    v.set_view_zoom_mode(zoommath::FitBoth);
    v.resize(kViewer);
    v.show();
    if (worker)
        v.set_read_ahead(worker);
    QApplication::processEvents();
}

int runSteps(const QString &dir, bool worker)
{
    // Steps over missing files would time nothing but failed reads.
    for (int i = 0; i < kSteps; ++i) {
        if (QImageReader(dir + QLatin1Char('/') + stepName(i)).size() != kPicture) {
            std::fprintf(stderr, "step: %s/%s is missing or not a %dx%d picture\n", qPrintable(dir),
                         qPrintable(stepName(i)), kPicture.width(), kPicture.height());
            return 1;
        }
    }
    QList<JpgInfo> list;
    for (int i = 0; i < kSteps; ++i)
        list << JpgInfo::newEntry(stepName(i), false);
    ReadAhead readAhead(2);
    ImageViewer v;
    showFitViewer(v, list, dir, worker ? &readAhead : nullptr);
    Timing shown;
    QVector<double> stalls;
    loadAndPaint(v, stepName(0));
    v.push_pixmap_in_queue(stepName(1));
    longestStall(200);
    for (int i = 1; i < kSteps; ++i) {
        timedLoad(shown, v, stepName(i));
        if (i + 1 < kSteps) {
            QElapsedTimer t;
            t.start();
            v.push_pixmap_in_queue(stepName(i + 1));
            const double scheduling = t.nsecsElapsed() / 1e6;
            stalls << std::max(scheduling, longestStall(200));
        }
    }
    std::printf("%-10s show next after a 200 ms pause: median %6.1f ms, max %6.1f ms; longest GUI stall "
                "from read-ahead: median %6.1f ms, max %6.1f ms; peak RSS %6.1f MB\n",
                worker ? "step" : "step-sync", median(shown.wall),
                *std::max_element(shown.wall.begin(), shown.wall.end()), median(stalls),
                *std::max_element(stalls.begin(), stalls.end()), statusKb("VmHWM") / 1024.0);
    return 0;
}

// Waits, serving events, until `done` holds or 20 s passed.
template <typename F> bool waitFor(F done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 20000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// A held key: `press` runs `times` times, 50 ms apart, while the events are served. False when the
// presses did not end within the wait.
bool holdKey(int times, const std::function<void()> &press)
{
    int pressed = 0;
    QTimer key;
    key.setTimerType(Qt::PreciseTimer);
    QObject::connect(&key, &QTimer::timeout, [&] {
        if (pressed < times) {
            press();
            ++pressed;
        }
    });
    key.start(50);
    return waitFor([&] { return pressed == times; });
}

int runFirstStep(const QString &dir)
{
    MainWindow w;
    w.resize(kViewer + QSize(400, 300));
    w.show();
    w.init();
    ImageViewer *v = nullptr;
    w.dirSelected_first_time(dir + QLatin1Char('/') + stepName(0), false);
    v = w.image_viewer[0];
    auto shows = [&](int i) {
        return v->get_current_fn() == stepName(i) && !v->get_current_pixmap().isNull();
    };
    if (!waitFor([&] { return shows(0); })) {
        std::fprintf(stderr, "first-step: the first picture never showed\n");
        return 1;
    }
    QVector<double> later, stalls;
    double first = -1;
    stalls << longestStall(300);
    for (int i = 1; i < kSteps; ++i) {
        QElapsedTimer t;
        t.start();
        w.show_next();
        if (!waitFor([&] { return shows(i); })) {
            std::fprintf(stderr, "first-step: step %d never showed\n", i);
            return 1;
        }
        v->viewport()->repaint();
        const double ms = t.nsecsElapsed() / 1e6;
        if (i == 1)
            first = ms;
        else
            later << ms;
        if (i + 1 < kSteps)
            stalls << longestStall(300);
    }
    std::printf("%-10s first step after opening, 300 ms pause: %6.1f ms; later steps: median %6.1f ms, "
                "max %6.1f ms; longest window-thread stall in the pauses: median %6.1f ms, max %6.1f ms\n",
                "first-step", first, median(later), *std::max_element(later.begin(), later.end()),
                median(stalls), *std::max_element(stalls.begin(), stalls.end()));
    std::printf("%-10s stall per pause (the first is right after opening):", "");
    for (double s : qAsConst(stalls))
        std::printf(" %.1f", s);
    std::printf(" ms\n");
    return 0;
}

// A held PageDown: presses 50 ms apart through big pictures, then the key is let go.
int runHeldKey(const QString &dir)
{
    MainWindow w;
    w.resize(kViewer + QSize(400, 300));
    w.show();
    w.init();
    w.dirSelected_first_time(dir + QLatin1Char('/') + stepName(0), false);
    ImageViewer *v = w.image_viewer[0];
    auto shows = [&](int i) {
        return v->get_current_fn() == stepName(i) && !v->is_load_pending() &&
               !v->get_current_pixmap().isNull();
    };
    if (!waitFor([&] { return shows(0); })) {
        std::fprintf(stderr, "held-key: the first picture never showed\n");
        return 1;
    }
    longestStall(300);

    QSet<QString> named;
    int changes = 0;
    qint64 lastShownKey = v->get_current_pixmap().cacheKey();
    // Watches the title and the shown picture as a user's eye would.
    const StallWatch watch([&] {
        const QString title = w.windowTitle();
        for (int i = 1; i <= kHeldPresses; ++i)
            if (title.startsWith(stepName(i) + QLatin1Char(' ')))
                named.insert(stepName(i));
        const qint64 key = v->get_current_pixmap().cacheKey();
        if (key != lastShownKey && !v->is_load_pending()) {
            lastShownKey = key;
            ++changes;
        }
    });
    // What the PageDown shortcut calls, once per repeat.
    if (!holdKey(kHeldPresses, [&] { w.show_next(); })) {
        std::fprintf(stderr, "held-key: the presses never ended\n");
        return 1;
    }
    const double heldStall = watch.longest();
    const int namedWhileHeld = named.size();
    const int shownWhileHeld = changes;
    QElapsedTimer after;
    after.start();
    if (!waitFor([&] { return shows(kHeldPresses); })) {
        std::fprintf(stderr, "held-key: the last picture never showed\n");
        return 1;
    }
    const double settleMs = after.nsecsElapsed() / 1e6;
    const int changesBefore = changes;
    longestStall(1000); // nothing more may change once the last picture is up
    std::printf("%-10s %d presses 50 ms apart: title named %d of %d while held, %d pictures shown "
                "meanwhile, longest window-thread stall %.1f ms; the last picture showed %.1f ms after "
                "the last press, %d changes after it\n",
                "held-key", kHeldPresses, namedWhileHeld, kHeldPresses, shownWhileHeld, heldStall, settleMs,
                changes - changesBefore);
    return 0;
}

constexpr int kBusyPresses = 20;
constexpr int kBusyThumbnails = 300;
constexpr int kBusyPaceMs = 300;

// Paging at a person's pace while the folder's thumbnails are all still to be made: PageDown every
// 300 ms through 24 MP pictures in a folder of 300 more, under the load of BUSY busy loops (none
// by default) on the same cores. How many presses had their picture on the screen before the
// next press, how long each took, the longest time the screen did not change while the keys
// came, and how many thumbnails were made meanwhile.
int runBusyPaging(const QString &dir)
{
    MainWindow w;
    w.resize(kViewer + QSize(400, 300));
    w.show();
    w.init();
    // Only the thumbnails of a private home under the temporary folder (the bench's own) are cleared.
    if (!QDir::cleanPath(w.thumb_folder()).startsWith(QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/'))) {
        std::fprintf(stderr, "busy-paging: the thumbnail folder %s is not the bench's own\n",
                     qPrintable(w.thumb_folder()));
        return 1;
    }
    QDir(w.thumb_folder()).removeRecursively();
    QList<QProcess *> busy;
    for (int i = 0, n = qEnvironmentVariableIntValue("BUSY"); i < n; ++i) {
        busy << new QProcess;
        busy.last()->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
    }
    w.dirSelected_first_time(dir + QLatin1Char('/') + stepName(0), false);
    ImageViewer *v = w.image_viewer[0];
    auto shows = [&](int i) {
        return v->get_current_fn() == stepName(i) && !v->is_load_pending() && !v->get_current_pixmap().isNull();
    };
    int result = 0;
    if (!waitFor([&] { return shows(0); })) {
        std::fprintf(stderr, "busy-paging: the first picture never showed\n");
        result = 1;
    }
    QVector<double> took;
    int painted = 0;
    double longestGap = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 lastChange = 0, lastKey = v->get_current_pixmap().cacheKey();
    auto watchScreen = [&] {
        const qint64 key = v->get_current_pixmap().cacheKey();
        if (key != lastKey && !v->is_load_pending()) {
            lastKey = key;
            longestGap = std::max(longestGap, double(clock.elapsed() - lastChange));
            lastChange = clock.elapsed();
        }
    };
    for (int i = 1; result == 0 && i <= kBusyPresses; ++i) {
        const qint64 pressed = clock.elapsed();
        w.show_next();
        bool seen = false;
        while (clock.elapsed() - pressed < kBusyPaceMs) {
            QApplication::processEvents(QEventLoop::AllEvents, 1);
            watchScreen();
            if (!seen && shows(i)) {
                seen = true;
                ++painted;
                took << double(clock.elapsed() - pressed);
            }
        }
    }
    const qint64 lastPress = clock.elapsed() - kBusyPaceMs;
    const int thumbnails = QDir(w.thumb_folder()).entryList({QStringLiteral("*.png")}, QDir::Files).size();
    if (result == 0 && !waitFor([&] {
            watchScreen();
            return shows(kBusyPresses);
        })) {
        std::fprintf(stderr, "busy-paging: the last picture never showed\n");
        result = 1;
    }
    for (QProcess *p : qAsConst(busy)) {
        p->kill();
        p->waitForFinished();
        delete p;
    }
    if (result)
        return result;
    std::sort(took.begin(), took.end());
    std::printf("%-11s %d presses %d ms apart, %d busy loops, load %.2f: %d painted before the next press "
                "(their time median %.0f ms, max %.0f ms); screen unchanged at most %.0f ms; the last "
                "picture %lld ms after the last press; %d of %d thumbnails made meanwhile\n",
                "busy-paging", kBusyPresses, kBusyPaceMs, qEnvironmentVariableIntValue("BUSY"), [] {
                    double load = 0;
                    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
                        if (std::fscanf(f, "%lf", &load) != 1)
                            load = 0;
                        std::fclose(f);
                    }
                    return load;
                }(),
                painted, took.isEmpty() ? -1.0 : took.at(took.size() / 2), took.isEmpty() ? -1.0 : took.last(),
                longestGap, (long long)(lastChange - lastPress), thumbnails, kBusyThumbnails + kBusyPresses + 1);
    return 0;
}

// A held R key: turns of the shown picture, 50 ms apart.
int runTurns(const QString &dir)
{
    constexpr int kTurns = 10;
    QList<JpgInfo> list{JpgInfo::newEntry(stepName(0), false)};
    ReadAhead readAhead(2);
    ImageViewer v;
    showFitViewer(v, list, dir, &readAhead);
    loadAndPaint(v, stepName(0));
    if (v.get_current_pixmap().isNull()) {
        std::fprintf(stderr, "turns: the picture never showed\n");
        return 1;
    }
    longestStall(300);

    double longestCall = 0;
    const StallWatch watch;
    const bool ended = holdKey(kTurns, [&] {
        QElapsedTimer call;
        call.start();
        v.rotate(90);
        longestCall = std::max(longestCall, call.nsecsElapsed() / 1e6);
    });
    if (!ended) {
        std::fprintf(stderr, "turns: the turns never ended\n");
        return 1;
    }
    QElapsedTimer after;
    after.start();
    if (!waitFor([&] { return !v.is_load_pending(); })) {
        std::fprintf(stderr, "turns: the turned picture never showed\n");
        return 1;
    }
    v.viewport()->repaint();
    const double settleMs = after.nsecsElapsed() / 1e6;
    const double worst = watch.longest();
    std::printf("%-10s %d turns 50 ms apart: longest turn command %.1f ms, longest GUI stall %.1f ms; the "
                "turned picture (%d degrees, %dx%d) showed %.1f ms after the last turn\n",
                "turns", kTurns, longestCall, worst, int(list.first().rotation),
                v.get_current_pixmap().width(), v.get_current_pixmap().height(), settleMs);
    return 0;
}

int runScenario(const QString &scenario, const QString &dir)
{
    if (scenario == QLatin1String("first-step"))
        return runFirstStep(dir);
    if (scenario == QLatin1String("held-key"))
        return runHeldKey(dir);
    if (scenario == QLatin1String("busy-paging"))
        return runBusyPaging(dir);
    if (scenario == QLatin1String("turns"))
        return runTurns(dir);
    if (scenario.startsWith(QLatin1String("step")))
        return runSteps(dir, scenario == QLatin1String("step"));
    QList<JpgInfo> list{JpgInfo::newEntry(QStringLiteral("a.jpg"), false),
                        JpgInfo::newEntry(QStringLiteral("b.jpg"), false)};
    const long baseline = statusKb("VmRSS");
    Timing ms;
    QString note;

    if (scenario == QLatin1String("decode")) {
        for (int i = 0; i < kRuns; ++i) {
            QElapsedTimer t;
            t.start();
            const double c = cpuMs();
            QImageReader reader(dir + QStringLiteral("/a.jpg"));
            const QImage image = reader.read();
            ms.add(t.nsecsElapsed() / 1e6, cpuMs() - c);
            note = QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
        }
    } else {
        ImageViewer v;
        v.set_shared_list(&list);
        v.current_dir = dir;
        const bool zoom = scenario == QLatin1String("zoom");
        v.set_view_zoom_mode(zoom ? zoommath::PreviousZoom : zoommath::FitBoth);
        v.reset_pixmapQueue(zoom ? 3 : 12); // the capacities the main window gives each mode
        v.resize(kViewer);
        v.show();
        QApplication::processEvents();
        for (int i = 0; i < kRuns; ++i) {
            v.unload();
            v.clear_pixmapQueue();
            if (scenario == QLatin1String("fit") || zoom) {
                timedLoad(ms, v, QStringLiteral("a.jpg"));
            } else {
                loadAndPaint(v, QStringLiteral("a.jpg"));
                if (scenario == QLatin1String("next-hit")) {
                    v.push_pixmap_in_queue(QStringLiteral("b.jpg"));
                    const QString b = dir + QStringLiteral("/b.jpg");
                    if (!waitFor([&] { return v.get_pixmapQueue().find(b, nullptr, nullptr); })) {
                        std::fprintf(stderr, "next-hit: b.jpg was never read ahead\n");
                        return 1;
                    }
                }
                QApplication::processEvents();
                timedLoad(ms, v, QStringLiteral("b.jpg"));
            }
            QApplication::processEvents();
        }
        note = QStringLiteral("%1x%2 shown")
                   .arg(v.get_current_pixmap().width())
                   .arg(v.get_current_pixmap().height());
    }
    std::printf("%-10s wall median %7.1f ms, min %7.1f ms; cpu median %7.1f ms; peak RSS %6.1f MB "
                "(start %4.1f MB); %s\n",
                qPrintable(scenario), median(ms.wall), *std::min_element(ms.wall.begin(), ms.wall.end()),
                median(ms.cpu), statusKb("VmHWM") / 1024.0, baseline / 1024.0, qPrintable(note));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && QFileInfo(args.at(2)).isDir())
        return runScenario(args.at(1), args.at(2));

    QTemporaryDir tmp;
    if (!tmp.isValid() || !writeTestPicture(tmp.filePath(QStringLiteral("a.jpg"))) ||
        !QFile::copy(tmp.filePath(QStringLiteral("a.jpg")), tmp.filePath(QStringLiteral("b.jpg")))) {
        std::fprintf(stderr, "cannot write the test picture\n");
        return 1;
    }
    std::printf("24-megapixel JPEG (%dx%d, %.1f MB) in a %dx%d viewer, %d runs each\n", kPicture.width(),
                kPicture.height(), QFile(tmp.filePath(QStringLiteral("a.jpg"))).size() / 1048576.0,
                kViewer.width(), kViewer.height(), kRuns);
    std::fflush(stdout);
    for (int i = 0; i <= std::max(kSteps - 1, kHeldPresses); ++i) {
        if (!QFile::copy(tmp.filePath(QStringLiteral("a.jpg")), tmp.filePath(stepName(i)))) {
            std::fprintf(stderr, "cannot copy the test picture\n");
            return 1;
        }
    }
    int failed = 0;
    // The main window reads and writes settings: a private home for every child.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = tmp.filePath(QStringLiteral("home"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    const QStringList only = args.mid(1);
    // Its own folder: the names of the pictures paged through and of those only given thumbnails,
    // all one file, so that the disk holds it once.
    const QString busyDir = tmp.filePath(QStringLiteral("busy"));
    if (only.contains(QLatin1String("busy-paging"))) {
        QDir().mkpath(busyDir);
        const QByteArray source = QFile::encodeName(tmp.filePath(QStringLiteral("a.jpg")));
        for (int i = 0; i <= kBusyPresses + kBusyThumbnails; ++i) {
            const QString name = i <= kBusyPresses ? stepName(i)
                                                   : QStringLiteral("t%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
            if (::link(source.constData(), QFile::encodeName(busyDir + QLatin1Char('/') + name).constData()) != 0) {
                std::fprintf(stderr, "cannot link the test picture\n");
                return 1;
            }
        }
    }
    for (const char *scenario : {"fit", "zoom", "next-miss", "next-hit", "decode", "step", "step-sync",
                                 "turns", "first-step", "held-key", "busy-paging"}) {
        // Only when named: it runs long and loads the cores.
        if (only.isEmpty() ? qstrcmp(scenario, "busy-paging") == 0 : !only.contains(QLatin1String(scenario)))
            continue;
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        const bool own = qstrcmp(scenario, "busy-paging") == 0;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(scenario), own ? busyDir : tmp.path()});
        if (!child.waitForFinished(300000) || child.exitStatus() != QProcess::NormalExit ||
            child.exitCode() != 0) {
            std::fprintf(stderr, "%s failed\n", scenario);
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
