// Scan + merge + save of a large folder, with and without a stored information file, and reading
// that file back.
#include "store/browsingcontext.h"
#include "store/lji_manager.h"
#include "store/ljifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// A generated folder in a temporary directory, plus the bytes of an information file that fits it.
// One instance serves several benchmark runs, so the file on disk is whatever the last setStored()
// call left, and a run has to call it before it measures.
struct Folder
{
    QTemporaryDir tmp;
    QString dir;
    BrowsingContext browsing;
    Lji_manager store{&browsing};
    QByteArray storedFile; // the information file with captions on 10 % of the records

    explicit Folder(int entries)
    {
        dir = tmp.path();
        browsing.setNameFilters({"*.jpg", "*.png", "*.nef"});
        // One entry in a hundred is a subfolder: 10000 entries give 100 folders and 9900 files.
        for (int i = 0; i < entries / 100; ++i)
            QDir(dir).mkdir(QStringLiteral("Folder %1").arg(i));
        for (int i = 0; i < entries - entries / 100; ++i) {
            // Multiplying by 7919 modulo the prime 1000003 scatters the numbers without repeating
            // any, so creation order is not name order: i = 1 gives IMG_0007919, i = 127 gives
            // IMG_0005710.
            QFile f(dir + QStringLiteral("/IMG_%1.jpg").arg(i * 7919 % 1000003, 7, 10, QLatin1Char('0')));
            f.open(QIODevice::WriteOnly);
        }
        QString last;
        QList<JpgInfo> list = store.scan_list_jpginfo(dir, last, false);
        for (int i = 0; i < list.size(); i += 10) {
            list[i].rating = 3;
            list[i].list_tiption.append(Tiption(QStringLiteral("Caption %1").arg(i),
                                                QStringLiteral("<p>Some <b>detail</b> text</p>"), QString(),
                                                QPoint(10, 20), QFont(), QColor(Qt::yellow), 255));
        }
        // last() needs a non-empty list, so the scan above must have found at least one entry.
        storedFile = ljifile::serialize(list, list.last().filename);
    }
    void setStored(bool withFile)
    {
        if (withFile) {
            // WriteOnly truncates, so repeated calls leave the same bytes.
            QFile f(dir + QStringLiteral("/.showInfo.lji"));
            f.open(QIODevice::WriteOnly);
            f.write(storedFile);
        } else {
            QFile::remove(dir + QStringLiteral("/.showInfo.lji"));
        }
    }
};

Folder &folder(int entries)
{
    static std::map<int, std::unique_ptr<Folder>> folders;
    // A new key yields a null pointer, which triggers the costly build once per size; later calls
    // reuse that folder.
    auto &f = folders[entries];
    if (!f)
        f.reset(new Folder(entries));
    return *f;
}

void BM_ScanMergeSave(benchmark::State &state)
{
    Folder &f = folder(int(state.range(0)));
    const bool withFile = state.range(1) != 0;
    for (auto _ : state) {
        // Resetting the file stays outside the measured time, and each pass starts from the same
        // state whatever the previous scan left on disk.
        state.PauseTiming();
        f.setStored(withFile);
        state.ResumeTiming();
        QString last;
        const QList<JpgInfo> list = f.store.scan_list_jpginfo(f.dir, last, true);
        benchmark::DoNotOptimize(list.size());
    }
    state.SetComplexityN(state.range(0));
}

void BM_ReadFile(benchmark::State &state)
{
    Folder &f = folder(int(state.range(0)));
    // Once is enough here, since the loop only reads the file.
    f.setStored(true);
    for (auto _ : state) {
        QList<JpgInfo> list;
        QString last;
        ljifile::readFile(f.dir + QStringLiteral("/.showInfo.lji"), &list, &last);
        benchmark::DoNotOptimize(list.size());
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_ScanMergeSave)
    ->ArgNames({"entries", "stored"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFile)->ArgName("entries")->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
