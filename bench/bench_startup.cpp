// Start-up as a user times it: from starting the process to its first painted window, cold (a new
// process and a new, empty private home every run, so no settings, list files or thumbnails carry
// over), beside bench_trivialwindow, a trivial Qt widget window built with this bench.
//
//   bench_startup [runs] [pictures] [other-vemlarix ...]
//                                       defaults: 11 runs, a folder of 10 pictures of 12 MP
// Further programs (another build of vemlarix, e.g. before a change) are timed in the same
// interleaving, with the same two cases, so that a comparison shares one machine state.
//
// Cases, interleaved run by run (trivial, trivial no GL, plain, 12 MP, trivial, ...):
//   trivial   bench_trivialwindow, as Qt starts it (on X11 with its GL integration)
//   no GL     bench_trivialwindow with QT_XCB_GL_INTEGRATION=none, as the program starts itself
//   plain     vemlarix without argument: it opens its first-run start folder, the home's Pictures
//             folder, here 100 pictures of 640 x 480
//   12 MP     vemlarix with the first picture of a folder of 4000 x 3000 JPEGs as its argument
// Both programs report their first painted frame the same way: VEMLARIX_FIRST_PAINT=quit makes
// vemlarix print "first paint" after the expose that paints its window (its frame and menus), then
// "window complete" after the built window's first paint and, given a picture, "picture shown"
// after the first frame in which its viewer painted that picture, and end; the trivial window
// prints "first paint" and ends. The time is taken when a line arrives here. Each case prints the
// median and the range (min-max) of its runs and the ratio of its median (and of its slowest run)
// to the trivial median, and of its median to the no-GL trivial median: the empty frame, the
// complete window and the picture shown. Each case also prints the processor time (user and
// system) its processes used from start to exit, which a busy machine inflates less than the
// times on the clock.
// Run under a display: xvfb-run -a bench_startup, or QT_QPA_PLATFORM=offscreen bench_startup.

#include "bench/benchpictures.h"
#include "platform/cores.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <sys/resource.h>

#ifndef VEMLARIX_PROGRAM
#define VEMLARIX_PROGRAM "vemlarix"
#endif
#ifndef TRIVIAL_PROGRAM
#define TRIVIAL_PROGRAM "bench_trivialwindow"
#endif

namespace {

bool copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QString &name : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name))
            return false;
    return true;
}

struct Case
{
    const char *name;
    QString program;
    QStringList arguments;
    bool picturesInHome = false;
    // Set in the program's environment for this case alone.
    QStringList environment;
    std::vector<double> ms;
    // Until the built window's first paint and until the argument's picture is shown; only the
    // program reports them.
    std::vector<double> completeMs;
    std::vector<double> pictureMs;
    // User and system time of the whole process, from start to exit.
    std::vector<double> cpuMs;
};

// Processor time of the children that have ended and been waited for, in milliseconds.
double childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// One cold start: a new home, the process started, the time until it reports its first paint.
bool startOnce(Case &c, const QString &smallPictures)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/vemlarix-startup-home-XXXXXX"));
    if (!home.isValid())
        return false;
    if (c.picturesInHome && !copyFolder(smallPictures, home.path() + QStringLiteral("/Pictures")))
        return false;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
    env.remove(QStringLiteral("XDG_PICTURES_DIR"));
    env.insert(QStringLiteral("VEMLARIX_FIRST_PAINT"), QStringLiteral("quit"));
    for (const QString &setting : c.environment)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double cpuBefore = childrenCpuMs();
    QElapsedTimer clock;
    clock.start();
    p.start(c.program, c.arguments);
    // The trivial window ends after its first paint; the program after its last report.
    double ms = -1, complete = -1, picture = -1;
    const bool wantsPicture = !c.arguments.isEmpty();
    while ((complete < 0 || (wantsPicture && picture < 0)) && clock.elapsed() < 30000) {
        if (!p.canReadLine() && !p.waitForReadyRead(1000) && p.state() != QProcess::Running)
            break;
        while (p.canReadLine()) {
            const QByteArray line = p.readLine().trimmed();
            if (line == "first paint")
                ms = clock.nsecsElapsed() / 1e6;
            else if (line == "window complete")
                complete = clock.nsecsElapsed() / 1e6;
            else if (line == "picture shown")
                picture = clock.nsecsElapsed() / 1e6;
        }
        if (ms >= 0 && p.state() != QProcess::Running && !p.canReadLine())
            break;
    }
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(5000);
    }
    if (ms < 0)
        return false;
    if (p.state() == QProcess::NotRunning)
        c.cpuMs.push_back(childrenCpuMs() - cpuBefore);
    c.ms.push_back(ms);
    if (complete >= 0)
        c.completeMs.push_back(complete);
    if (picture >= 0)
        c.pictureMs.push_back(picture);
    return true;
}

void stats(const std::vector<double> &values, double *median, double *lo, double *hi)
{
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    *median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    *lo = v.front();
    *hi = v.back();
}

} // namespace

int main(int argc, char **argv)
{
    // A client of the display of our own for the whole run: a virtual X server resets when its last
    // client leaves, and a program started meanwhile would find no display (or wait for the reset).
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = args.size() > 1 ? qMax(1, args.at(1).toInt()) : 11;
    const int pictures = args.size() > 2 ? qMax(1, args.at(2).toInt()) : 10;

    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/vemlarix-startup-XXXXXX"));
    const QString small = work.path() + QStringLiteral("/small");
    const QString large = work.path() + QStringLiteral("/large");
    std::printf("generating 100 pictures of 640x480 and %d of 4000x3000\n", pictures);
    std::fflush(stdout);
    if (!work.isValid() || !benchpictures::generate(small, 100, QSize(640, 480), 90) ||
        !benchpictures::generate(large, pictures, QSize(4000, 3000), 90)) {
        std::fprintf(stderr, "could not write the pictures\n");
        return 1;
    }

    QStringList programs{QStringLiteral(VEMLARIX_PROGRAM)};
    for (int i = 3; i < args.size(); ++i)
        programs << args.at(i);
    // Names outlive the loop: Case keeps a pointer.
    std::vector<QByteArray> names;
    for (int i = 0; i < programs.size(); ++i) {
        const QByteArray who = i == 0 ? QByteArray("vemlarix") : QByteArray("other ") + QByteArray::number(i);
        names.push_back(who + ", no argument");
        names.push_back(who + ", 12 MP picture argument");
    }

    std::vector<Case> cases;
    cases.push_back({"trivial Qt window", QStringLiteral(TRIVIAL_PROGRAM), {}, false, {}, {}, {}, {}, {}});
    // On X11 the trivial window loads the GL integration, which the program does not.
    cases.push_back({"trivial Qt window, no GL",
                     QStringLiteral(TRIVIAL_PROGRAM),
                     {},
                     false,
                     {QStringLiteral("QT_XCB_GL_INTEGRATION=none")},
                     {},
                     {},
                     {},
                     {}});
    for (int i = 0; i < programs.size(); ++i) {
        cases.push_back({names[2 * i].constData(), programs.at(i), {}, true, {}, {}, {}, {}, {}});
        cases.push_back({names[2 * i + 1].constData(),
                         programs.at(i),
                         {large + QStringLiteral("/IMG_0001.jpg")},
                         false,
                         {},
                         {},
                         {},
                         {},
                         {}});
    }
    for (int r = 0; r < runs; ++r) {
        for (Case &c : cases) {
            if (!startOnce(c, small)) {
                std::fprintf(stderr, "%s: no first paint reported\n", c.name);
                return 1;
            }
        }
    }

    std::printf("%d interleaved cold runs each, platform %s, %d cores\n", runs,
                qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qgetenv("QT_QPA_PLATFORM").constData()
                : qEnvironmentVariableIsSet("DISPLAY")       ? "xcb"
                                                             : "offscreen",
                platform::usableCores());
    double base = 0, noGl = 0, lo = 0, hi = 0;
    stats(cases.at(0).ms, &base, &lo, &hi);
    stats(cases.at(1).ms, &noGl, &lo, &hi);
    for (int i = 1; i < programs.size(); ++i)
        std::printf("other %d: %s\n", i, qPrintable(programs.at(i)));
    const auto row = [&](const char *name, const char *what, const std::vector<double> &values,
                         const char *note) {
        double m = 0;
        stats(values, &m, &lo, &hi);
        std::printf("%-34s start -> %-16s median %6.1f ms, range %6.1f-%6.1f ms, %.2fx trivial (worst %.2fx),"
                    " %.2fx no GL%s\n",
                    name, what, m, lo, hi, m / base, hi / base, m / noGl, note);
    };
    for (const Case &c : cases) {
        row(c.name, "first paint:", c.ms, "");
        if (!c.completeMs.empty())
            row("", "window complete:", c.completeMs, "");
        if (!c.pictureMs.empty())
            row("", "picture shown:", c.pictureMs,
                c.pictureMs.size() < c.ms.size() ? " (not reported by every run)" : "");
    }
    double cpuBase = 0;
    stats(cases.at(1).cpuMs, &cpuBase, &lo, &hi);
    for (const Case &c : cases) {
        if (c.cpuMs.empty())
            continue;
        double m = 0;
        stats(c.cpuMs, &m, &lo, &hi);
        std::printf(
            "%-34s processor time, start to exit: median %6.1f ms, range %6.1f-%6.1f ms, %.2fx no GL\n",
            c.name, m, lo, hi, m / cpuBase);
    }
    return 0;
}
