// Start-up of the main window: construction, show, the second set-up stage and the first folder,
// with the start folder a folder of 2,000 pictures whose thumbnails are already cached.
//
// The program's home is a private temporary folder, set before any static initialiser reads it,
// so the run never touches the user's settings, data or thumbnails. Run under a display, for
// example: QT_QPA_PLATFORM=offscreen bench_startup   or   xvfb-run -a bench_startup

#include "platform/gvar.h"
#include "app/mainwindow.h"
#include "browse/thumbnailwriter.h"
#include "metadata/exifinfo.h"
#include "store/jpginfo.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

QTemporaryDir *home = nullptr;

struct PrivateHome
{
    PrivateHome()
    {
        home = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/vemlarix-bench-home-XXXXXX"));
        const QByteArray root = QFile::encodeName(home->path());
        qputenv("HOME", root);
        qputenv("XDG_CONFIG_HOME", root + "/.config");
        qputenv("XDG_DATA_HOME", root + "/.local/share");
        qputenv("XDG_CACHE_HOME", root + "/.cache");
        qunsetenv("XDG_PICTURES_DIR");
    }
};
// Before Gvar takes the standard folders.
__attribute__((init_priority(101))) PrivateHome privateHome;

constexpr int PictureCount = 2000;

// The pictures go into the pictures folder, the default start folder of a first run, and their
// thumbnails into the default thumbnail folder.
bool prepareFolder()
{
    const QString pictures = Gvar::PicturesLocation;
    const QString thumbs = MainWindow::dataFolder() + QStringLiteral("/thumbnails");
    if (!QDir().mkpath(pictures) || !QDir().mkpath(thumbs))
        return false;
    QImage image(160, 120, QImage::Format_RGB32);
    ExifInfo exif;
    ThumbnailWriter writer(&exif);
    ThumbnailJob job;
    job.folder = pictures;
    job.thumbFolder = thumbs;
    job.box = QSize(100, 70);
    for (int i = 0; i < PictureCount; ++i) {
        image.fill(qRgb(i % 256, (i * 7) % 256, (i * 13) % 256));
        const QString name = QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        if (!image.save(pictures + QLatin1Char('/') + name, "JPG", 85))
            return false;
        JpgInfo record = JpgInfo::newEntry(name, false);
        if (writer.writeThumbnail(record, job) != ThumbnailWriter::Written)
            return false;
    }
    return true;
}

void BM_StartupToFirstFolder(benchmark::State &state)
{
    for (auto _ : state) {
        auto *w = new MainWindow;
        w->show();
        w->init();
        w->dirSelected_first_time(QString(), false);
        QCoreApplication::processEvents();
        state.PauseTiming();
        delete w;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToFirstFolder)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Turvanelo"));
    QCoreApplication::setApplicationName(QStringLiteral("Vemlarix"));
    if (!prepareFolder()) {
        std::fprintf(stderr, "could not prepare the picture folder\n");
        return 1;
    }
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    delete home;
    return 0;
}
