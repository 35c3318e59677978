// Timings of the edit window's heavier effects on a 12-megapixel picture, whole-picture runs.
// "--write-input=FILE" saves the picture instead, so that peer tools work on the same pixels.
// "--apply=TYPE,O0,O1[,O2] IN OUT" is one cold run as a peer tool does it: read IN, apply the
// effect once on a fresh engine (its first application, work memory included), write OUT.
// "--time=TYPE,O0,O1[,O2] IN RUNS" times the effect alone, as vips_blur_memory times libvips': IN
// is read first (not timed), then the effect is applied RUNS times on one engine, one line of
// milliseconds per application; the first is the first application, work memory included.
// Binary 8-bit PPM files are read and written by a lean codec of its own, as the peers use theirs;
// anything else goes through QImage.

#include "edit/imageeffects.h"
#include "edit/imageeffects_p.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const QImage &picture()
{
    static const QImage image = [] {
        QImage img(4000, 3000, QImage::Format_ARGB32);
        QRandomGenerator rng(12);
        for (int y = 0; y < img.height(); ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                // Smooth gradients, hard block edges and some grain, like a photo with detail.
                const int grain = int(rng.bounded(32u)) - 16;
                const int block = ((x / 250) + (y / 250)) % 2 ? 60 : 0;
                line[x] = qRgb(qBound(0, x * 255 / 4000 + grain + block, 255),
                               qBound(0, y * 255 / 3000 + grain, 255), qBound(0, 128 + grain - block, 255));
            }
        }
        return img;
    }();
    return image;
}

struct Editor
{
    QImage base = picture();
    QImage current = base;
    int mode = ImageEffects::FullMode;
    bool newEdit = false;
    ImageEffects fx{&base, &current, &mode, &newEdit};
};

void effect(benchmark::State &state, int type, ImageEffects::Options option, int threads)
{
    Editor e;
    e.fx.setThreadCount(threads);
    // Previews repeat on the same engine; the first run only sets up its work memory.
    e.fx.apply(type, QPainterPath(), option);
    for (auto _ : state) {
        if (e.fx.apply(type, QPainterPath(), option) != ImageEffects::Status::Applied)
            state.SkipWithError("effect failed");
        benchmark::DoNotOptimize(e.current.constBits());
    }
    state.SetItemsProcessed(state.iterations() * qint64(e.base.width()) * e.base.height());
}

} // namespace

#define EFFECT(name, type, threads, ...)                                                                     \
    BENCHMARK_CAPTURE(effect, name, type, ImageEffects::Options{__VA_ARGS__}, threads)                       \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->UseRealTime()                                                                                      \
        ->MinTime(0.5)

EFFECT(blur_sigma2, 12, 0, 0, 2);
EFFECT(blur_sigma10, 12, 0, 0, 10);
EFFECT(blur_sigma50, 12, 0, 0, 50);
EFFECT(blur_sigma10_one_thread, 12, 1, 0, 10);
EFFECT(sharpen_sigma2, 13, 0, 0, 2);
EFFECT(oil_radius3, 15, 0, 0, 3, 20);
EFFECT(oil_radius8, 15, 0, 0, 8, 20);
EFFECT(emboss_offset1, 17, 0, 0, 1, 1);
EFFECT(bumpy_radius1, 16, 0, 0, 1, 1);
EFFECT(mosaic_block10, 18, 0, 0, 10, 0);
EFFECT(improve_color_cut1, 19, 0, 0, 1);
EFFECT(negative, 7, 0, 0, 1);

// Pixel data moves through one small buffer, so that no file-sized block takes fresh pages.
constexpr qint64 kChunk = qint64(1) << 20;

// A picture-sized ARGB32 image in memory advised for large pages, freed with the image.
QImage largeImage(int w, int h)
{
    const size_t bytes = size_t(w) * size_t(h) * 4, huge = size_t(2) << 20;
    void *data = std::aligned_alloc(huge, (bytes + huge - 1) / huge * huge);
    if (!data)
        return QImage();
    effects_detail::prepareLargeBlock(data, bytes);
    return QImage(static_cast<uchar *>(data), w, h, w * 4, QImage::Format_ARGB32, std::free, data);
}

// Header "P6 <w> <h> 255" with whitespace and comments; leaves the file at the first pixel.
bool readPpmHeader(QFile &file, int &w, int &h)
{
    int values[4] = {};
    for (int n = 0; n < 4; ++n) {
        char c = 0;
        do {
            if (!file.getChar(&c))
                return false;
            if (c == '#')
                while (c != '\n' && file.getChar(&c)) {
                }
        } while (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '#');
        if (n == 0) {
            char c2 = 0;
            if (c != 'P' || !file.getChar(&c2) || c2 != '6')
                return false;
            continue;
        }
        qint64 v = 0;
        while (c >= '0' && c <= '9') {
            v = v * 10 + (c - '0');
            if (v > (1 << 20) || !file.getChar(&c))
                return false;
        }
        values[n] = int(v);
        if (n == 3 && !(c == ' ' || c == '\t' || c == '\r' || c == '\n'))
            return false;
    }
    w = values[1];
    h = values[2];
    return w > 0 && h > 0 && values[3] == 255;
}

QImage readPicture(const QString &path)
{
    QFile file(path);
    int w = 0, h = 0;
    if (!file.open(QIODevice::ReadOnly) || !readPpmHeader(file, w, h)) {
        QImage any(path);
        return any.isNull() ? any : any.convertToFormat(QImage::Format_ARGB32);
    }
    QImage image = largeImage(w, h);
    if (image.isNull())
        return image;
    std::vector<uchar> chunk(static_cast<size_t>(kChunk));
    quint32 *to = reinterpret_cast<quint32 *>(image.bits());
    const qint64 pixels = qint64(w) * h;
    qint64 done = 0;
    while (done < pixels) {
        const qint64 want = std::min(pixels - done, kChunk / 3);
        if (file.read(reinterpret_cast<char *>(chunk.data()), want * 3) != want * 3)
            return QImage();
        const uchar *p = chunk.data();
        for (qint64 i = 0; i < want; ++i, p += 3)
            to[done + i] = 0xff000000u | quint32(p[0]) << 16 | quint32(p[1]) << 8 | p[2];
        done += want;
    }
    return image;
}

bool writePicture(const QImage &image, const QString &path)
{
    if (!path.endsWith(QLatin1String(".ppm")) || image.format() != QImage::Format_ARGB32)
        return image.save(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray header =
        "P6\n" + QByteArray::number(image.width()) + ' ' + QByteArray::number(image.height()) + "\n255\n";
    if (file.write(header) != header.size())
        return false;
    // Alpha is dropped, as QImage's own PPM writer does. Pixels are packed row after row into the
    // buffer, which goes out whenever it is full.
    std::vector<uchar> chunk(static_cast<size_t>(kChunk));
    qint64 filled = 0;
    auto flush = [&] {
        const bool ok = file.write(reinterpret_cast<const char *>(chunk.data()), filled) == filled;
        filled = 0;
        return ok;
    };
    for (int y = 0; y < image.height(); ++y) {
        const quint32 *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (filled + 3 > kChunk && !flush())
                return false;
            uchar *p = chunk.data() + filled;
            p[0] = uchar(line[x] >> 16);
            p[1] = uchar(line[x] >> 8);
            p[2] = uchar(line[x]);
            filled += 3;
        }
    }
    return flush() && file.flush();
}

// "TYPE,O0,O1..." as the effect's type and options; false when malformed.
bool parseEffect(const QString &effect, int *type, ImageEffects::Options *option)
{
    const QStringList parts = effect.split(QLatin1Char(','));
    if (parts.size() < 2)
        return false;
    *type = parts.at(0).toInt();
    for (int i = 1; i < parts.size(); ++i)
        option->append(parts.at(i).toInt());
    return true;
}

int timeAlone(const QString &effect, const QString &in, int runs)
{
    int type = 0;
    ImageEffects::Options option;
    if (!parseEffect(effect, &type, &option) || runs < 1)
        return 2;
    QImage base = readPicture(in);
    if (base.isNull())
        return 3;
    QImage current = base;
    int mode = ImageEffects::FullMode;
    bool newEdit = false;
    ImageEffects fx{&base, &current, &mode, &newEdit};
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (fx.apply(type, QPainterPath(), option) != ImageEffects::Status::Applied)
            return 4;
        std::printf("%.2f\n", clock.nsecsElapsed() / 1e6);
    }
    return 0;
}

int applyOnce(const QString &effect, const QString &in, const QString &out)
{
    int type = 0;
    ImageEffects::Options option;
    if (!parseEffect(effect, &type, &option))
        return 2;
    QElapsedTimer clock;
    clock.start();
    QImage base = readPicture(in);
    if (base.isNull())
        return 3;
    const qint64 read = clock.nsecsElapsed();
    QImage current = base;
    int mode = ImageEffects::FullMode;
    bool newEdit = false;
    ImageEffects fx{&base, &current, &mode, &newEdit};
    if (fx.apply(type, QPainterPath(), option) != ImageEffects::Status::Applied)
        return 4;
    const qint64 applied = clock.nsecsElapsed();
    if (!writePicture(current, out))
        return 5;
    // Where the time of one cold run goes, for whoever wants it (the peer script ignores it).
    if (std::getenv("BENCH_EFFECTS_STAGES"))
        std::fprintf(stderr, "read %.1f ms, apply %.1f ms, write %.1f ms\n", read / 1e6,
                     (applied - read) / 1e6, (clock.nsecsElapsed() - applied) / 1e6);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc == 4 && std::strncmp(argv[1], "--apply=", 8) == 0)
        return applyOnce(QString::fromLocal8Bit(argv[1] + 8), QString::fromLocal8Bit(argv[2]),
                         QString::fromLocal8Bit(argv[3]));
    if (argc == 4 && std::strncmp(argv[1], "--time=", 7) == 0)
        return timeAlone(QString::fromLocal8Bit(argv[1] + 7), QString::fromLocal8Bit(argv[2]),
                         std::atoi(argv[3]));
    const char prefix[] = "--write-input=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix, sizeof prefix - 1) == 0)
            return picture().save(QString::fromLocal8Bit(argv[i] + sizeof prefix - 1)) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
