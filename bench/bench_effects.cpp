// Timings of the edit window's heavier effects on a 12-megapixel picture, whole-picture runs.
// "--write-input=FILE" saves the picture instead, so that peer tools work on the same pixels.
// "--apply=TYPE,O0,O1[,O2] IN OUT" is one cold run as a peer tool does it: read IN, apply the
// effect once on a fresh engine (its first application, work memory included), write OUT.

#include "edit/imageeffects.h"

#include <QImage>
#include <QStringList>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <cstring>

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

int applyOnce(const QString &effect, const QString &in, const QString &out)
{
    const QStringList parts = effect.split(QLatin1Char(','));
    if (parts.size() < 2)
        return 2;
    ImageEffects::Options option;
    for (int i = 1; i < parts.size(); ++i)
        option.append(parts.at(i).toInt());
    QImage base(in);
    if (base.isNull())
        return 3;
    base = base.convertToFormat(QImage::Format_ARGB32);
    QImage current = base;
    int mode = ImageEffects::FullMode;
    bool newEdit = false;
    ImageEffects fx{&base, &current, &mode, &newEdit};
    if (fx.apply(parts.at(0).toInt(), QPainterPath(), option) != ImageEffects::Status::Applied)
        return 4;
    return current.save(out) ? 0 : 5;
}

int main(int argc, char **argv)
{
    if (argc == 4 && std::strncmp(argv[1], "--apply=", 8) == 0)
        return applyOnce(QString::fromLocal8Bit(argv[1] + 8), QString::fromLocal8Bit(argv[2]),
                         QString::fromLocal8Bit(argv[3]));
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
