// Opening a folder in the main window: from dirSelected to the reset model with the start row
// selected and the grid painted, for folders of 1,000, 10,000 and 50,000 pictures whose
// information file exists and whose visible thumbnails are cached; and "select all" on 10,000
// rows with the selected names collected.
#include "app/mainwindow.h"
#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "store/thumbnailname.h"

#include <QApplication>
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
    QString dir;

    explicit Folder(int pictures)
    {
        dir = tmp.path() + QStringLiteral("/pictures");
        QDir().mkpath(dir);
        for (int i = 0; i < pictures / 100; ++i)
            QDir(dir).mkdir(QStringLiteral("Folder %1").arg(i));
        QImage thumb(100, 70, QImage::Format_RGB32);
        thumb.fill(Qt::darkGreen);
        QDir().mkpath(window()->thumb_folder);
        for (int i = 0; i < pictures; ++i) {
            const QString name =
                QStringLiteral("IMG_%1.jpg").arg(i * 7919 % 1000003, 7, 10, QLatin1Char('0'));
            QFile f(dir + QLatin1Char('/') + name);
            f.open(QIODevice::WriteOnly);
        }
        // The cells on screen find their thumbnails: the first few hundred in name order.
        const QStringList names = QDir(dir).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
        for (int i = 0; i < names.size() && i < 300; ++i)
            thumb.save(thumbnailFilePath(window()->thumb_folder, dir, names.at(i)), "PNG");
        // A first visit writes the information file and remembers a picture in the middle.
        window()->dirSelected(dir);
        window()->last_seen_fn = names.value(names.size() / 2);
        window()->dirSelected(tmp.path());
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
    for (auto _ : state) {
        win->dirSelected(f.dir);
        QCoreApplication::processEvents();
        if (win->tableView->selectionModel()->selectedRows().isEmpty())
            state.SkipWithError("no start row selected");
        state.PauseTiming();
        state.counters["rows"] = win->proxyModel->rowCount();
        win->dirSelected(f.tmp.path());
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenFolder)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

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
