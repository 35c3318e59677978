// Opening a folder in the main window: from dirSelected to the reset model with the start row
// selected and the grid painted, for folders of 1,000, 10,000 and 50,000 pictures whose
// information file exists and whose visible thumbnails are cached; half of the pictures are small
// JPEGs, half empty files. Each open leaves a folder of
// the same size, so it includes saving that folder's list as a user's folder change does (two
// such folders, opened in turn); once with nothing changed in the folder left, once with a
// rating given there just before. And "select all" on 10,000 rows with the selected names
// collected.
#include "app/mainwindow.h"
#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "store/thumbnailname.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace {

// The window reads and writes its settings and data folder: keep them out of the user's home.
// Runs before the program's static initialisers take the standard folders.
struct PrivateHome
{
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/vemlarix-bench-home-XXXXXX")};
    PrivateHome()
    {
        const QByteArray root = QFile::encodeName(dir.path());
        for (const char *sub : {"/.config", "/.local/share", "/.cache"})
            QDir().mkpath(QFile::decodeName(root + sub));
        qputenv("HOME", root);
        qputenv("XDG_CONFIG_HOME", root + "/.config");
        qputenv("XDG_DATA_HOME", root + "/.local/share");
        qputenv("XDG_CACHE_HOME", root + "/.cache");
    }
};
__attribute__((init_priority(101))) PrivateHome privateHome;

MainWindow *window()
{
    static MainWindow *win = [] {
        auto *w = new MainWindow;
        w->show();
        w->init();
        w->resize(1200, 800);
        QCoreApplication::processEvents();
        return w;
    }();
    return win;
}

struct Folder
{
    QTemporaryDir tmp;
    QString dirs[2];
    QString dir; // the first of the two, for the cases that need one

    explicit Folder(int pictures)
    {
        QImage thumb(100, 70, QImage::Format_RGB32);
        thumb.fill(Qt::darkGreen);
        // Half the pictures are real small JPEGs, half empty files that no reader takes (as a
        // folder with broken downloads holds): the open must cost the same for both.
        QByteArray jpeg;
        {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            QImage small(64, 48, QImage::Format_RGB32);
            small.fill(Qt::darkCyan);
            small.save(&buffer, "JPEG", 85);
        }
        QDir().mkpath(window()->thumb_folder());
        for (int k = 0; k < 2; ++k) {
            dirs[k] = tmp.path() + QStringLiteral("/pictures%1").arg(k);
            QDir().mkpath(dirs[k]);
            for (int i = 0; i < pictures / 100; ++i)
                QDir(dirs[k]).mkdir(QStringLiteral("Folder %1").arg(i));
            for (int i = 0; i < pictures; ++i) {
                const QString name =
                    QStringLiteral("IMG_%1.jpg").arg(i * 7919 % 1000003, 7, 10, QLatin1Char('0'));
                QFile f(dirs[k] + QLatin1Char('/') + name);
                if (f.open(QIODevice::WriteOnly) && i % 2)
                    f.write(jpeg);
            }
            // The cells on screen find their thumbnails: the first few hundred in name order.
            const QStringList names =
                QDir(dirs[k]).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
            for (int i = 0; i < names.size() && i < 300; ++i)
                thumb.save(thumbnailFilePath(window()->thumb_folder(), dirs[k], names.at(i)), "PNG");
            // A first visit writes the information file and remembers a picture in the middle.
            window()->dirSelected(dirs[k]);
            window()->last_seen_fn = names.value(names.size() / 2);
            window()->dirSelected(tmp.path());
        }
        dir = dirs[0];
    }
};

Folder &folder(int pictures)
{
    static std::map<int, std::unique_ptr<Folder>> folders;
    auto &slot = folders[pictures];
    if (!slot)
        slot = std::make_unique<Folder>(pictures);
    return *slot;
}

void BM_OpenFolder(benchmark::State &state)
{
    Folder &f = folder(int(state.range(0)));
    MainWindow *win = window();
    int next = 0;
    // The first timed open leaves a folder as large as the one it opens.
    win->dirSelected(f.dirs[1]);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        win->dirSelected(f.dirs[next]);
        QCoreApplication::processEvents();
        if (win->tableView->selectionModel()->selectedRows().isEmpty())
            state.SkipWithError("no start row selected");
        state.PauseTiming();
        state.counters["rows"] = win->proxyModel->rowCount();
        next = 1 - next;
        state.ResumeTiming();
    }
    win->dirSelected(f.tmp.path());
    QCoreApplication::processEvents();
}
BENCHMARK(BM_OpenFolder)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// As above, but a picture of the folder being left was rated just before: leaving it must write
// its information file.
void BM_OpenFolderLeavingARating(benchmark::State &state)
{
    Folder &f = folder(int(state.range(0)));
    MainWindow *win = window();
    int next = 0;
    qint8 rating = 1;
    win->dirSelected(f.dirs[1]);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        const int row = win->list_jpginfo()->size() / 3;
        (*win->list_jpginfo())[row].rating = rating;
        rating = qint8(rating % 5 + 1);
        state.ResumeTiming();
        win->dirSelected(f.dirs[next]);
        QCoreApplication::processEvents();
        if (win->tableView->selectionModel()->selectedRows().isEmpty())
            state.SkipWithError("no start row selected");
        next = 1 - next;
    }
    win->dirSelected(f.tmp.path());
    QCoreApplication::processEvents();
}
BENCHMARK(BM_OpenFolderLeavingARating)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SelectAll(benchmark::State &state)
{
    Folder &f = folder(int(state.range(0)));
    MainWindow *win = window();
    win->dirSelected(f.dir);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        win->tableView->selectAll();
        const QStringList names = win->get_selected_fn_list(true);
        benchmark::DoNotOptimize(names.size());
        state.PauseTiming();
        win->tableView->clearSelection();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectAll)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
