// What decoding camera-raw files in the helper program costs against decoding them in this
// process: a folder of generated DNGs, each read in turn through QImageReader (the helper) and
// through the decoder itself (in process), alternating, so both see the same caches.
//
//   bench_rawhelper [--files=N] [--rounds=R] [--megapixels=M]
//
// Prints, for the full decode and the preview, the median and range per file of both ways and
// the median overhead.

#include "../tests/imageformats/syntheticfiles.h"
#include "../tests/support/buildtreehelper.h"
#include "bench/benchstats.h"
#include "imageformats/rawdecoder.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// Builds one raw file in memory: a mosaic with a single sample per pixel and an embedded JPEG
// preview. The same size and seed give the same pixels, while different seeds vary both noise and
// preview.
QByteArray dngFile(int width, int height, int seed)
{
    synthetic::Dng d;
    d.width = width;
    d.height = height;
    d.samples = 1;
    d.pixels.resize(width * height);
    quint32 noise = quint32(seed) * 7919u + 777u;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Unsigned arithmetic wraps by definition, which this generator relies on.
            noise = noise * 1103515245u + 12345u;
            // Position in the 2x2 mosaic cell, 0 to 3: 0 is even row and even column, 3 is odd row
            // and odd column. These two get a horizontal and a vertical ramp, and the two between
            // them share a diagonal one.
            const int channel = (y % 2) * 2 + (x % 2);
            const int base = channel == 0 ? x * 8 : channel == 3 ? y * 12 : (x + y) * 5;
            // The noise adds 0 to 1023. The clamp comes before the cast because a larger sum,
            // possible in very wide pictures, would wrap round to a dark value in 16 bits.
            d.pixels[y * width + x] = quint16(qMin(65535, 2000 + base + int((noise >> 16) & 1023)));
        }
    QImage preview(1616, 1080, QImage::Format_RGB32);
    preview.fill(Qt::darkCyan);
    // The temporary painter is destroyed at the end of this statement, so painting has ended
    // before the image is saved.
    QPainter(&preview).fillRect(200 + seed, 200, 600, 400, Qt::yellow);
    QBuffer b(&d.preview);
    b.open(QIODevice::WriteOnly);
    preview.save(&b, "JPEG", 90);
    d.previewWidth = preview.width();
    d.previewHeight = preview.height();
    return synthetic::dng(d);
}

double ms(QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Processor time of the running children of this process (the kept helper), in ms.
double liveChildrenCpuMs()
{
    double total = 0;
    // The kernel reports these times in clock ticks. At 100 ticks a second, one tick is 10 ms, so
    // small differences are coarse.
    const long ticks = sysconf(_SC_CLK_TCK);
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        bool number = false;
        pid.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process may end between the listing and this open, so a failure just skips it.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The fields after the command name, which is in parentheses and may hold spaces.
        const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // Counting from the state field as f[0], f[1] is the parent's id, and f[11] and f[12] are
        // user and system time. Only direct children of this process match.
        if (f.size() > 12 && f[1].toLongLong() == getpid())
            total += (f[11].toLongLong() + f[12].toLongLong()) * 1e3 / ticks;
    }
    return total;
}

// Processor time of this process and its children, in ms: less at the mercy of a busy machine
// than the wall clock.
double cpuMs()
{
    // Running children come from /proc and finished ones from RUSAGE_CHILDREN, so a helper's time
    // stays in the sum after it exits and is waited for.
    double total = liveChildrenCpuMs();
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage u;
        getrusage(who, &u);
        total +=
            (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    }
    return total;
}

using benchstats::Stats;
using benchstats::stats;

// Finds the first argument of the form name=number. Checking for '=' right after the name keeps a
// longer option with the same beginning from matching; text that is not a number gives 0.
int intArg(int argc, char **argv, const char *name, int fallback)
{
    const size_t n = std::strlen(name);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=')
            return std::atoi(argv[i] + n + 1);
    return fallback;
}

} // namespace

int main(int argc, char **argv)
{
    testsupport::useBuildTreeRawHelper();
    // Must be set before the application object, which picks its platform plugin on construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int files = intArg(argc, argv, "--files", 8);
    const int rounds = intArg(argc, argv, "--rounds", 3);
    const double megapixels = intArg(argc, argv, "--megapixels", 12);
    // A 3:2 picture has width² × 2/3 pixels, hence the root. Clearing the lowest bit keeps both
    // sides even, so the mosaic has whole 2x2 cells. 12 megapixels give 4242 x 2828.
    const int width = int(std::sqrt(megapixels * 1e6 * 3 / 2)) & ~1;
    const int height = (width * 2 / 3) & ~1;

    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < files; ++i) {
        const QString path = dir.filePath(QStringLiteral("raw%1.dng").arg(i));
        QFile f(path);
        const QByteArray bytes = dngFile(width, height, i);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 1;
        paths << path;
    }
    std::printf("%d DNGs of %dx%d (%.1f MP, RGGB, 1616x1080 JPEG preview), %d rounds\n", files, width, height,
                width * double(height) / 1e6, rounds);

    // An invalid wanted size stands for the full decode; a valid one is requested from both ways
    // alike.
    struct Mode
    {
        const char *name;
        QSize wanted;
    } modes[] = {{"full decode", QSize(-1, -1)}, {"preview (320x214)", QSize(320, 214)}};
    for (const Mode &mode : modes) {
        std::vector<double> helper, local, overhead, helperCpu, localCpu, overheadCpu;
        for (int r = 0; r < rounds; ++r)
            for (const QString &path : qAsConst(paths)) {
                QElapsedTimer t;
                // The processor time is read before the timer starts, and again after the elapsed
                // time is taken, so walking /proc does not count in the wall time.
                double c = cpuMs();
                t.start();
                QImageReader reader(path);
                if (mode.wanted.isValid())
                    reader.setScaledSize(mode.wanted);
                const QImage a = reader.read();
                const double h = ms(t);
                const double hc = cpuMs() - c;

                c = cpuMs();
                t.start();
                QFile file(path);
                file.open(QIODevice::ReadOnly);
                const QImage b = rawdecode::decode(&file, mode.wanted).image;
                const double l = ms(t);
                const double lc = cpuMs() - c;
                // Timings compare only if both ways did the same work, so the pixels must match.
                // The null check is needed as well, because two failed reads would give equal null
                // images.
                if (a.isNull() || a != b) {
                    std::printf("%s: results differ for %s\n", mode.name, qPrintable(path));
                    return 1;
                }
                helper.push_back(h);
                local.push_back(l);
                // Overhead is worked out for each pair of reads of the same file: 110 ms against
                // 100 ms is +10 %. The median printed later is taken over these pairs, so it can
                // differ from the ratio of the two medians.
                overhead.push_back(100.0 * (h - l) / l);
                helperCpu.push_back(hc);
                localCpu.push_back(lc);
                overheadCpu.push_back(100.0 * (hc - lc) / lc);
            }
        const Stats h = stats(helper), l = stats(local), o = stats(overhead);
        std::printf("%-18s in process: median %8.1f ms (%.1f-%.1f)   helper: median %8.1f ms (%.1f-%.1f)   "
                    "overhead: median %+.1f %% (%+.1f to %+.1f %%), %+.1f ms\n",
                    mode.name, l.median, l.low, l.high, h.median, h.low, h.high, o.median, o.low, o.high,
                    h.median - l.median);
        const Stats hc = stats(helperCpu), lc = stats(localCpu), oc = stats(overheadCpu);
        std::printf("%-18s processor time: in process median %8.1f ms (%.1f-%.1f)   helper median %8.1f ms "
                    "(%.1f-%.1f)   overhead: median %+.1f %% (%+.1f to %+.1f %%)\n",
                    "", lc.median, lc.low, lc.high, hc.median, hc.low, hc.high, oc.median, oc.low, oc.high);
    }
    return 0;
}
