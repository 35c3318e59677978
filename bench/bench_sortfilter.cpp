// Sorting, shuffling and the name filter of the table over folders of 10,000 and 100,000
// pictures, with the table view attached as in the window.
//
//   bench_sortfilter [benchmark flags]

#include "bench/benchfolder.h"
#include "browse/gridcellvalues.h"
#include "browse/starsortfilterproxymodel.h"
#include "store/browsingcontext.h"
#include "store/list_jpginfo_model.h"
#include "store/listcolumns.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

namespace {

// What the main window lends the model and the proxy, over a folder of real files.
struct Folder
{
    QTemporaryDir pictures;
    QString current_dir = pictures.path();
    QString thumb_folder = pictures.path();
    QStringList name_filters = {"*.jpg"};
    QSize thumb_box{100, 70};
    BrowsingContext browsing;
    QList<JpgInfo> &list = *browsing.records();
    List_jpgInfo_model model{&browsing};
    StarSortFilterProxyModel proxy;
    QTableView table;

    explicit Folder(int entries)
    {
        const int folders = entries / 100;
        for (int i = 0; i < entries; ++i)
            list.append(benchfolder::makeEntry(current_dir, i, folders, 1000003));
        browsing.setFolder(current_dir);
        browsing.setThumbFolder(thumb_folder);
        browsing.setNameFilters(name_filters);
        browsing.setThumbBox(thumb_box);
        browsing.setCategories({{1, "Family"}, {2, "Trips"}}, {1, 2});
        model.set_text_height(20);
        model.set_cell_value_makers(gridCellValueMakers());
        proxy.setDynamicSortFilter(true);
        proxy.setSourceModel(&model);
        table.setModel(&proxy);
        table.setSortingEnabled(true);
    }
    // A new list of names, as a search hands over.
    void showOnly(QStringList names)
    {
        names.detach();
        browsing.setFilterNames(std::move(names));
    }
};

std::map<int, std::unique_ptr<Folder>> folders;

Folder &folder(int entries)
{
    auto &f = folders[entries];
    if (!f)
        f.reset(new Folder(entries));
    return *f;
}

// One column sorted as the menu sorts it, alternating the order so that every run sorts.
void BM_Sort(benchmark::State &state)
{
    Folder &f = folder(int(state.range(0)));
    const int column = int(state.range(1));
    f.table.sortByColumn(column, Qt::DescendingOrder);
    bool ascending = true;
    for (auto _ : state) {
        f.table.sortByColumn(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        ascending = !ascending;
    }
    static const std::map<int, const char *> names = {{0, "name"}, {3, "size"}, {4, "date"}, {6, "rating"}};
    state.SetLabel(names.at(column));
}
BENCHMARK(BM_Sort)->ArgsProduct({{10000, 100000}, {0, 3, 4, 6}})->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A shuffle: new keys for every row, then the shuffle column sorted in the flipped order.
void BM_Shuffle(benchmark::State &state)
{
    Folder &f = folder(int(state.range(0)));
    const int rows = f.model.rowCount();
    bool ascending = true;
    for (auto _ : state) {
        f.proxy.random_keys.clear();
        f.proxy.random_keys.reserve(rows);
        for (int row = 0; row < rows; ++row)
            f.proxy.random_keys.append(std::rand());
        f.table.sortByColumn(listcolumn::Shuffle, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        ascending = !ascending;
    }
}
BENCHMARK(BM_Shuffle)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The table filter on 10,000 rows by sorted name with 5,000 names let through: a new list of
// names, then the filter applied, as the search hand-over and "Show Tagged Only" do; then lifted.
void BM_FilterByNames(benchmark::State &state)
{
    Folder &f = folder(10000);
    f.table.sortByColumn(0, Qt::AscendingOrder);
    QStringList names;
    for (int i = 0; i < f.list.size(); i += 2)
        names << f.list.at(i).filename;
    f.proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    f.proxy.setFilterKeyColumn(8);
    for (auto _ : state) {
        f.showOnly(names);
        f.proxy.setFixedFilter(QStringLiteral("yes"));
        benchmark::DoNotOptimize(f.proxy.rowCount());
        state.PauseTiming();
        f.browsing.setFilterNames({});
        f.proxy.setFixedFilter(QString());
        state.ResumeTiming();
    }
    state.SetLabel("5000 of 10000 shown");
}
BENCHMARK(BM_FilterByNames)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same filter lifted again: every hidden row comes back in sorted place.
void BM_UnsetFilter(benchmark::State &state)
{
    Folder &f = folder(10000);
    f.table.sortByColumn(0, Qt::AscendingOrder);
    QStringList names;
    for (int i = 0; i < f.list.size(); i += 2)
        names << f.list.at(i).filename;
    f.proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    f.proxy.setFilterKeyColumn(8);
    for (auto _ : state) {
        state.PauseTiming();
        f.showOnly(names);
        f.proxy.setFixedFilter(QStringLiteral("yes"));
        state.ResumeTiming();
        f.browsing.setFilterNames({});
        f.proxy.setFixedFilter(QString());
        benchmark::DoNotOptimize(f.proxy.rowCount());
    }
}
BENCHMARK(BM_UnsetFilter)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The membership test the filter made before: a list search per row, for comparison.
void BM_ListContainsPerRow(benchmark::State &state)
{
    Folder &f = folder(10000);
    QStringList names;
    for (int i = 0; i < f.list.size(); i += 2)
        names << f.list.at(i).filename;
    for (auto _ : state) {
        int shown = 0;
        for (const JpgInfo &e : qAsConst(f.list))
            shown += names.contains(e.filename, Qt::CaseSensitive) ? 1 : 0;
        benchmark::DoNotOptimize(shown);
    }
    state.SetLabel("10000 rows x 5000 names, list search");
}
BENCHMARK(BM_ListContainsPerRow)->Unit(benchmark::kMillisecond)->MinTime(1.0);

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
    folders.clear();
    return 0;
}
