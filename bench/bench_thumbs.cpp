// Thumbnail making over a folder of camera-sized JPEGs.
//
//   bench_thumbs generate DIR COUNT WIDTH HEIGHT   writes COUNT JPEGs for the runs below
//   bench_thumbs produce DIR THUMBDIR THREADS      one ProduceThumb run (THREADS 0: one per core)
//   bench_thumbs [benchmark flags]                 Google Benchmark cases on a small generated folder

#include "browse/producethumb.h"
#include "browse/thumbnailwriter.h"
#include "metadata/exifinfo.h"
#include "store/jpginfo.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QSize box(100, 70);

// A picture with smooth shapes and sensor-like noise, so that it compresses like a photograph.
QImage photoLike(const QSize &size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    quint32 state = seed * 2654435761u + 1;
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise = int(state >> 28) - 8;
            const int r = (x * 255 / size.width() + noise) & 0xff;
            const int g = (((y * 255 / size.height()) ^ (x >> 5)) + noise) & 0xff;
            const int b = (((x + y) >> 3) + int(seed) * 37 + noise) & 0xff;
            line[x] = qRgb(r, g, b);
        }
    }
    return image;
}

bool generate(const QString &dir, int count, const QSize &size)
{
    if (!QDir().mkpath(dir))
        return false;
    std::atomic<int> next{0};
    std::atomic<bool> ok{true};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < std::max(1, QThread::idealThreadCount()); ++t) {
        threads.emplace_back(QThread::create([&] {
            for (int i = next++; i < count; i = next++) {
                const QString path = QString("%1/IMG_%2.jpg").arg(dir).arg(i + 1, 4, 10, QChar('0'));
                if (!photoLike(size, quint32(i)).save(path, "JPG", 92))
                    ok = false;
            }
        }));
        threads.back()->start();
    }
    for (auto &t : threads)
        t->wait();
    return ok;
}

QList<JpgInfo> folderList(const QString &dir)
{
    QList<JpgInfo> list;
    for (const QString &name : QDir(dir).entryList({"*.jpg"}, QDir::Files, QDir::Name))
        list << JpgInfo::newEntry(name, false);
    return list;
}

int produce(const QString &dir, const QString &thumbDir, int threads)
{
    const QList<JpgInfo> list = folderList(dir);
    QElapsedTimer clock;
    clock.start();
    ProduceThumb producer(dir, thumbDir, box, list, true);
    producer.setMaxThreads(threads);
    producer.start();
    producer.wait();
    const qint64 ms = clock.elapsed();
    const int made = QDir(thumbDir).entryList({"*.png"}, QDir::Files).size();
    std::printf("produced %d of %d thumbnails in %lld ms\n", made, int(list.size()), (long long)ms);
    return made == list.size() ? 0 : 1;
}

// A small folder for the Google Benchmark cases, made once.
const QString &benchFolder()
{
    static QTemporaryDir dir;
    static bool made = generate(dir.path() + "/pictures", 8, QSize(4000, 3000));
    static const QString path = made ? dir.path() + "/pictures" : QString();
    return path;
}

void BM_ProduceThumbFolder(benchmark::State &state)
{
    const QString dir = benchFolder();
    const QList<JpgInfo> list = folderList(dir);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir thumbs;
        state.ResumeTiming();
        ProduceThumb producer(dir, thumbs.path(), box, list, true);
        producer.setMaxThreads(int(state.range(0)));
        producer.start();
        producer.wait();
    }
    state.SetItemsProcessed(state.iterations() * list.size());
}
BENCHMARK(BM_ProduceThumbFolder)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteThumbnail(benchmark::State &state)
{
    const QString dir = benchFolder();
    QTemporaryDir thumbs;
    ExifInfo exif;
    ThumbnailWriter writer(&exif);
    ThumbnailJob job;
    job.folder = dir;
    job.thumbFolder = thumbs.path();
    job.box = box;
    job.autoRotate = true;
    JpgInfo record = JpgInfo::newEntry("IMG_0001.jpg", false);
    for (auto _ : state) {
        JpgInfo copy = record;
        benchmark::DoNotOptimize(writer.writeThumbnail(copy, job));
    }
}
BENCHMARK(BM_WriteThumbnail)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args.at(1) == "generate")
        return generate(args.at(2), args.at(3).toInt(), QSize(args.at(4).toInt(), args.at(5).toInt())) ? 0
                                                                                                       : 1;
    if (args.size() == 5 && args.at(1) == "produce")
        return produce(args.at(2), args.at(3), args.at(4).toInt());

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (benchFolder().isEmpty())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
