// Decode times of the PSD/PSB and camera-raw readers on 24-megapixel generated files.
//
//   bench_formats [benchmark flags]          in-process benchmarks
//   bench_formats --write-psd=FILE           writes the 24 MP PackBits RGB PSD the benchmarks use
//   bench_formats --write-dng=FILE           writes the 24 MP CFA DNG the benchmarks use
//   bench_formats --decode=FILE [--runs=N]   reads FILE through QImageReader N times and prints
//                                            the best time in ms and the size read (used by
//                                            formats_vs_peers.sh)

#include "../tests/imageformats/syntheticfiles.h"
#include "../tests/support/buildtreehelper.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int Width = 6000;
constexpr int Height = 4000;

// A photo-like composite: smooth gradients with fine noise, so PackBits finds few long runs,
// and flat areas, where it finds many.
QByteArray psdFile(int compression)
{
    synthetic::Psd p;
    p.width = Width;
    p.height = Height;
    p.channels = 3;
    p.compression = compression;
    p.planes = QByteArray(Width * Height * 3, Qt::Uninitialized);
    uchar *out = reinterpret_cast<uchar *>(p.planes.data());
    quint32 noise = 12345;
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                noise = noise * 1103515245u + 12345u;
                const bool flat = (x / 500 + y / 500) % 3 == 0;
                const int v =
                    flat ? 40 * (c + 1) : (x * (c + 1) / 30 + y / 20 + int((noise >> 16) & 7)) & 255;
                *out++ = uchar(v);
            }
    return synthetic::psd(p);
}

QByteArray dngFile(bool withPreview)
{
    synthetic::Dng d;
    d.width = Width;
    d.height = Height;
    d.samples = 1;
    d.pixels.resize(Width * Height);
    quint32 noise = 777;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            noise = noise * 1103515245u + 12345u;
            // RGGB mosaic of a colourful gradient.
            const int channel = (y % 2) * 2 + (x % 2);
            const int base = channel == 0 ? x * 8 : channel == 3 ? y * 12 : (x + y) * 5;
            d.pixels[y * Width + x] = quint16(qMin(65535, 2000 + base + int((noise >> 16) & 1023)));
        }
    if (withPreview) {
        QImage preview(1616, 1080, QImage::Format_RGB32);
        preview.fill(Qt::darkCyan);
        QPainter(&preview).fillRect(200, 200, 600, 400, Qt::yellow);
        QBuffer b(&d.preview);
        b.open(QIODevice::WriteOnly);
        preview.save(&b, "JPEG", 90);
        d.previewWidth = preview.width();
        d.previewHeight = preview.height();
    }
    return synthetic::dng(d);
}

QImage readFrom(const QByteArray &bytes, const char *format, const QSize &scaled = QSize())
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    if (scaled.isValid())
        reader.setScaledSize(scaled);
    return reader.read();
}

void decodeBench(benchmark::State &state, const QByteArray &bytes, const char *format, const QSize &scaled)
{
    for (auto _ : state) {
        const QImage image = readFrom(bytes, format, scaled);
        if (image.isNull()) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_PsdPackBits24MP(benchmark::State &state)
{
    static const QByteArray file = psdFile(1);
    decodeBench(state, file, "psd", {});
}
BENCHMARK(BM_PsdPackBits24MP)->Unit(benchmark::kMillisecond);

void BM_PsdRaw24MP(benchmark::State &state)
{
    static const QByteArray file = psdFile(0);
    decodeBench(state, file, "psd", {});
}
BENCHMARK(BM_PsdRaw24MP)->Unit(benchmark::kMillisecond);

void BM_DngFull24MP(benchmark::State &state)
{
    static const QByteArray file = dngFile(false);
    decodeBench(state, file, "dng", {});
}
BENCHMARK(BM_DngFull24MP)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DngThumbnailFromPreview(benchmark::State &state)
{
    static const QByteArray file = dngFile(true);
    decodeBench(state, file, "dng", QSize(160, 120));
}
BENCHMARK(BM_DngThumbnailFromPreview)->Unit(benchmark::kMillisecond);

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

QString valueOf(const char *arg, const char *name)
{
    const size_t n = strlen(name);
    return strncmp(arg, name, n) == 0 ? QString::fromLocal8Bit(arg + n) : QString();
}

} // namespace

int main(int argc, char **argv)
{
    testsupport::useBuildTreeRawHelper();
    // A timed decode is a whole process, as the peers' are: it starts no more than reading needs,
    // like a command-line decoder, and none of a window system's set-up.
    bool decoding = false;
    for (int i = 1; i < argc; ++i)
        decoding = decoding || strncmp(argv[i], "--decode=", 9) == 0;
    std::unique_ptr<QCoreApplication> app(decoding ? new QCoreApplication(argc, argv)
                                                   : new QGuiApplication(argc, argv));
    QString writePsd, writeDng, decode;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (!valueOf(argv[i], "--write-psd=").isEmpty())
            writePsd = valueOf(argv[i], "--write-psd=");
        else if (!valueOf(argv[i], "--write-dng=").isEmpty())
            writeDng = valueOf(argv[i], "--write-dng=");
        else if (!valueOf(argv[i], "--decode=").isEmpty())
            decode = valueOf(argv[i], "--decode=");
        else if (!valueOf(argv[i], "--runs=").isEmpty())
            runs = qMax(1, valueOf(argv[i], "--runs=").toInt());
    }
    if (!writePsd.isEmpty() || !writeDng.isEmpty()) {
        if (!writePsd.isEmpty() && !writeFile(writePsd, psdFile(1)))
            return 1;
        if (!writeDng.isEmpty() && !writeFile(writeDng, dngFile(false)))
            return 1;
        return 0;
    }
    if (!decode.isEmpty()) {
        qint64 best = -1;
        QSize size;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            QImageReader reader(decode);
            const QImage image = reader.read();
            const qint64 ms = timer.elapsed();
            if (image.isNull()) {
                fprintf(stderr, "%s: %s\n", qPrintable(decode), qPrintable(reader.errorString()));
                return 1;
            }
            best = best < 0 ? ms : qMin(best, ms);
            size = image.size();
        }
        // The size says what was decoded: a raw file's full picture or its embedded preview.
        printf("%lld %dx%d\n", static_cast<long long>(best), size.width(), size.height());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
