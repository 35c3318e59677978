// The thumbnail grid and the table over a folder of 20,000 entries: painting one screen of cells
// and sorting all rows by each column.
//
//   bench_grid [benchmark flags]

#include "bench/benchfolder.h"
#include "browse/customitemdelegate.h"
#include "browse/gridcellvalues.h"
#include "browse/iconview.h"
#include "browse/starsortfilterproxymodel.h"
#include "store/browsingcontext.h"
#include "store/list_jpginfo_model.h"
#include "store/thumbnailname.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QPixmapCache>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

constexpr int Folders = 200;
constexpr int Entries = 20000;
constexpr int ThumbnailsMade = 400; // more than one screen

// What the main window lends the model, the proxy, the grid and the delegate.
struct Folder
{
    QTemporaryDir pictures;
    QTemporaryDir cache;
    QString current_dir = pictures.path();
    QString thumb_folder = cache.path();
    QStringList name_filters = {"*.jpg"};
    QSize thumb_box{100, 70};
    QSize item_size{112, 102};
    BrowsingContext context;
    QList<JpgInfo> &list = *context.records();
    List_jpgInfo_model model{&context};
    StarSortFilterProxyModel proxy;
    std::unique_ptr<IconView> view;
    CustomItemDelegate delegate;

    Folder()
    {
        context.setFolder(current_dir);
        context.setThumbFolder(thumb_folder);
        context.setNameFilters(name_filters);
        context.setThumbBox(thumb_box);
        QImage thumb(100, 70, QImage::Format_RGB32);
        for (int i = 0; i < Entries; ++i) {
            list.append(benchfolder::makeEntry(current_dir, i, Folders, 100000));
            if (i >= Folders && i < Folders + ThumbnailsMade) {
                thumb.fill(QColor::fromHsv(i % 360, 200, 200));
                thumb.save(thumbnailFilePath(thumb_folder, current_dir, list.last().filename), "PNG");
            }
        }
        context.setCategories({{1, "Family"}, {2, "Trips"}}, {1, 2});
        model.set_text_height(20);
        model.set_cell_value_makers(gridCellValueMakers());
        proxy.setDynamicSortFilter(true);
        proxy.setSourceModel(&model);
        proxy.random_keys.resize(Entries);
        for (int i = 0; i < Entries; ++i)
            proxy.random_keys[i] = std::rand();

        view.reset(new IconView(&context, nullptr, nullptr));
        view->set_capacity("99  MB");
        view->setGridSize(QSize(120, 110));
        view->setModel(&proxy);
        delegate.init_pointers(&context, &proxy, view->skipNextSelectionFlag());
        delegate.set_item_size(item_size);
        view->setItemDelegate(&delegate);
        view->resize(1920, 1080);
        view->show();
        QApplication::processEvents();
    }
};

// Made on first use, freed before the application object goes.
std::unique_ptr<Folder> theFolder;

Folder &folder()
{
    if (!theFolder)
        theFolder.reset(new Folder);
    return *theFolder;
}

// One screen of the grid (about 150 cells) painted as the view paints it; thumbnails come from
// the pixmap cache as they do while the user scrolls back and forth.
void BM_PaintScreen(benchmark::State &state)
{
    Folder &f = folder();
    QPixmap target(f.view->size());
    const bool cold = state.range(0) != 0;
    // Back to list order, scrolled to the first pictures (past the folders).
    f.proxy.sort(-1);
    f.view->scrollTo(f.proxy.index(Folders + 10, 0), QAbstractItemView::PositionAtTop);
    QApplication::processEvents();
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            QPixmapCache::clear();
            state.ResumeTiming();
        }
        f.view->render(&target);
    }
    state.SetLabel(cold ? "thumbnails decoded" : "thumbnails cached");
}
BENCHMARK(BM_PaintScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// All 20,000 rows sorted by one column, alternating the order so that every run sorts.
void BM_SortColumn(benchmark::State &state)
{
    Folder &f = folder();
    const int column = int(state.range(0));
    f.proxy.sort(column, Qt::DescendingOrder);
    bool ascending = true;
    for (auto _ : state) {
        f.proxy.sort(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        ascending = !ascending;
    }
    static const char *names[] = {"name",     "type",   "caption", "size",   "date",
                                  "category", "rating", "tooltip", "filter", "shuffle"};
    state.SetLabel(names[column]);
}
BENCHMARK(BM_SortColumn)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    theFolder.reset();
    return 0;
}
