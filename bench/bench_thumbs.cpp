// Thumbnail making over a folder of camera-sized JPEGs.
//
//   bench_thumbs generate DIR COUNT WIDTH HEIGHT   writes COUNT JPEGs for the runs below
//   bench_thumbs produce DIR THUMBDIR THREADS      one ProduceThumb run (THREADS 0: one per core)
//   bench_thumbs open PROGRAM PATH HOME COUNT      the program's own folder-open path: starts the
//                                                 program on PATH with HOME as its home, prints
//                                                 the ms to the first and to the COUNT-th thumbnail
//                                                 and to the first painted window
//   bench_thumbs floor DIR THREADS                 the decode floor: every JPEG of DIR read and decoded
//                                                 by libjpeg at 1/8 in this process (THREADS 0: one
//                                                 per core), the pixels thrown away; prints the ms
//   bench_thumbs stages DIR THUMBDIR               where each thumbnail's time goes, one thread: the
//                                                 steps of Qt's reader path and of the direct JPEG
//                                                 path, median and range per step over the pictures
//   bench_thumbs [benchmark flags]                 Google Benchmark cases on a small generated folder

#include "bench/benchpictures.h"
#include "browse/producethumb.h"
#include "browse/thumbjpeg.h"
#include "browse/thumbnailwriter.h"
#include "metadata/exifinfo.h"
#include "platform/cores.h"
#include "platform/savefile.h"
#include "store/jpginfo.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>

namespace {

const QSize box(100, 70);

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

// One JPEG decoded at libjpeg's smallest scaling and nothing else: no colour management, no
// further scaling, no writing.
bool decodeEighth(const QByteArray &bytes)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    // A damaged file ends the run: the floor is measured on the bench's own pictures.
    error.error_exit = [](j_common_ptr) { std::abort(); };
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = 8;
    jpeg_start_decompress(&info);
    std::vector<unsigned char> row(size_t(info.output_width) * size_t(info.output_components));
    JSAMPROW rows[1] = {row.data()};
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, rows, 1);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

int floorDecode(const QString &dir, int threads)
{
    QStringList paths;
    for (const QString &name : QDir(dir).entryList({"*.jpg"}, QDir::Files, QDir::Name))
        paths << dir + QLatin1Char('/') + name;
    const int n = threads > 0 ? threads : platform::usableCores();
    std::atomic<int> next{0}, done{0};
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QThread>> workers;
    for (int i = 0; i < n; ++i) {
        workers.emplace_back(QThread::create([&] {
            for (int k; (k = next++) < paths.size();) {
                QFile file(paths.at(k));
                if (file.open(QIODevice::ReadOnly) && decodeEighth(file.readAll()))
                    ++done;
            }
        }));
        workers.back()->start();
    }
    for (auto &w : workers)
        w->wait();
    const qint64 ms = clock.elapsed();
    std::printf("decoded %d of %d at 1/8 on %d threads in %lld ms\n", done.load(), int(paths.size()), n,
                (long long)ms);
    return done == paths.size() ? 0 : 1;
}

// The PNGs under `dir`, counted with readdir alone: the poll shares the program's cores and
// must cost it next to nothing (a QDirIterator with a name filter cost it a tenth of two cores).
int countPngs(const QByteArray &dir)
{
    DIR *d = ::opendir(dir.constData());
    if (!d)
        return 0;
    int n = 0;
    while (const dirent *e = ::readdir(d)) {
        const size_t length = std::strlen(e->d_name);
        if (e->d_type == DT_DIR) {
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                n += countPngs(dir + '/' + e->d_name);
        } else if (length > 4 && !std::strcmp(e->d_name + length - 4, ".png")) {
            ++n;
        }
    }
    ::closedir(d);
    return n;
}

// Start to the first and to the count-th thumbnail file under a fresh home, as a user times it.
int openFolder(const QString &program, const QString &dir, const QString &home, int count)
{
    QDir().mkpath(home);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    if (!env.contains("QT_QPA_PLATFORM") && !env.contains("DISPLAY"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
    // The program prints "first paint" on standard output once its window has painted.
    env.insert("VEMLARIX_FIRST_PAINT", "print");
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    p.start(program, {dir});
    if (!p.waitForStarted(10000))
        return 2;
    qint64 first = -1, all = -1, shown = -1;
    while (clock.elapsed() < 120000 && p.state() == QProcess::Running) {
        while (shown < 0 && p.canReadLine())
            if (p.readLine().trimmed() == "first paint")
                shown = clock.elapsed();
        const int n = countPngs(QFile::encodeName(home));
        if (n > 0 && first < 0)
            first = clock.elapsed();
        if (n >= count) {
            all = clock.elapsed();
            break;
        }
        // Polls every 5 ms; until the window has shown, the wait ends early when the line comes.
        if (shown < 0)
            p.waitForReadyRead(5);
        else
            QThread::usleep(5000);
        p.waitForFinished(0);
    }
    p.kill();
    p.waitForFinished(5000);
    std::printf("first %lld ms, all %lld ms, shown %lld ms\n", (long long)first, (long long)all,
                (long long)shown);
    return all >= 0 ? 0 : 1;
}

// Per step, the ms each picture spent in it.
struct StageTimes
{
    std::vector<std::pair<QString, std::vector<double>>> steps;
    QElapsedTimer clock;
    void start() { clock.start(); }
    void lap(const char *name)
    {
        const double ms = clock.nsecsElapsed() / 1e6;
        auto it = std::find_if(steps.begin(), steps.end(), [&](const auto &s) { return s.first == name; });
        if (it == steps.end()) {
            steps.push_back({QString::fromLatin1(name), {}});
            it = steps.end() - 1;
        }
        it->second.push_back(ms);
        clock.start();
    }
    void print(const char *title) const
    {
        std::printf("%s\n", title);
        double total = 0;
        for (const auto &s : steps) {
            std::vector<double> v = s.second;
            std::sort(v.begin(), v.end());
            const double m = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
            total += m;
            std::printf("  %-34s median %7.2f ms  range %7.2f-%7.2f\n", qPrintable(s.first), m, v.front(),
                        v.back());
        }
        std::printf("  %-34s        %7.2f ms\n", "sum of medians", total);
    }
};

// The atomic write without the sync to disk, as the writer does it by hand.
bool writeUnsynced(const QString &path, const QByteArray &bytes)
{
    const QByteArray temp = QFile::encodeName(path + QStringLiteral(".tmp"));
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && ok && ::rename(temp.constData(), QFile::encodeName(path).constData()) == 0;
}

int stages(const QString &dir, const QString &thumbDir)
{
    QDir().mkpath(thumbDir);
    const QStringList names = QDir(dir).entryList({"*.jpg"}, QDir::Files, QDir::Name);
    StageTimes qt, direct;
    ExifInfo exif;
    for (const QString &name : names) {
        const QString path = dir + QLatin1Char('/') + name;
        const QString out = thumbDir + QLatin1Char('/') + name + QStringLiteral(".png");
        int rotation = 0;
        bool hflip = true, vflip = true;
        {
            // Qt's reader, as the writer used it: the EXIF block from a read of the whole file.
            qt.start();
            QImageReader reader(path);
            reader.setAutoTransform(false);
            const QSize size = reader.size();
            const QByteArray format = reader.format();
            qt.lap("open + header (QImageReader)");
            ThumbnailWriter::exifRotation(exif, path, rotation, hflip, vflip);
            qt.lap("EXIF (whole file read again)");
            const QSize target = ThumbnailWriter::scaledReadSize(size, 0, box);
            reader.setScaledSize(ThumbJpeg::decodedSize(size, target));
            QImage image = reader.read();
            qt.lap("decode at 1/8 (Qt's reader)");
            image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            qt.lap("smooth scale");
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "png", -1);
            qt.lap("PNG encode, zlib default");
            platform::saveRegularFile(out, [&png](QIODevice &d) { return d.write(png) == png.size(); });
            qt.lap("write (QSaveFile: synced)");
            QFile::remove(out);
        }
        {
            direct.start();
            QByteArray bytes;
            ThumbnailWriter::readJpegFile(path, &bytes);
            direct.lap("open + read whole file");
            ThumbJpeg jpeg(bytes);
            jpeg.readHeader();
            direct.lap("header (libjpeg)");
            exif.parse_buffer(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size());
            direct.lap("EXIF (from the bytes in hand)");
            const QSize target = ThumbnailWriter::scaledReadSize(jpeg.size(), 0, box);
            QImage image = jpeg.decode(ThumbJpeg::decodedSize(jpeg.size(), target));
            direct.lap("decode at 1/8 (libjpeg, to rows)");
            image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            direct.lap("smooth scale");
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "png", -1);
            direct.lap("PNG encode, zlib default");
            png = ThumbnailWriter::encodePng(image);
            direct.lap("PNG encode, the writer's level");
            platform::saveRegularFile(out, [&png](QIODevice &d) { return d.write(png) == png.size(); });
            direct.lap("write (QSaveFile: synced)");
            writeUnsynced(out, png);
            direct.lap("write (temporary + rename, no sync)");
            QFile::remove(out);
        }
    }
    std::printf("%d pictures, one thread\n", int(names.size()));
    qt.print("Qt's reader path:");
    direct.print("direct JPEG path:");
    return 0;
}

// A small folder for the Google Benchmark cases, made once.
const QString &benchFolder()
{
    static QTemporaryDir dir;
    static bool made = benchpictures::generate(dir.path() + "/pictures", 8, QSize(4000, 3000), 92);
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
        return benchpictures::generate(args.at(2), args.at(3).toInt(),
                                       QSize(args.at(4).toInt(), args.at(5).toInt()), 92)
                   ? 0
                   : 1;
    if (args.size() == 5 && args.at(1) == "produce")
        return produce(args.at(2), args.at(3), args.at(4).toInt());
    if (args.size() == 4 && args.at(1) == "floor")
        return floorDecode(args.at(2), args.at(3).toInt());
    if (args.size() == 4 && args.at(1) == "stages")
        return stages(args.at(2), args.at(3));
    if (args.size() == 6 && args.at(1) == "open")
        return openFolder(args.at(2), args.at(3), args.at(4), args.at(5).toInt());

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (benchFolder().isEmpty())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
