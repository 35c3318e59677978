// The save-as dialog's folder table: list_dir with the sort and the first screen's cells, then
// re-sorts by date and by size, for folders of 10,000 and 50,000 entries (files plus 500 folders),
// beside `ls -l --group-directories-first` on the same folder in the same run. Runs interleaved;
// prints median and range in ms and the ratio ls / ours (above 1: we are faster).
//
//   bench_saveas [--runs=N] [--sizes=10000,50000]
#include "bench/benchstats.h"
#include "saveas/saveasdialog.h"
#include "saveas/saveoptiondlg.h"
#include "saveas/tablemodelsaveas.h"
#include "store/browsingcontext.h"
#include "store/lji_manager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Points HOME and the XDG config, data and cache folders at a fresh temporary folder, so that
// settings and caches go there and not to the user's own. The object must live as long as the
// process, since its folder is removed with it.
struct PrivateHome
{
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/vemlarix-bench-home-XXXXXX")};
    PrivateHome()
    {
        const QByteArray root = QFile::encodeName(dir.path());
        qputenv("HOME", root);
        qputenv("XDG_CONFIG_HOME", root + "/.config");
        qputenv("XDG_DATA_HOME", root + "/.local/share");
        qputenv("XDG_CACHE_HOME", root + "/.cache");
    }
};
// Priority 101 builds this before the program's statics that carry no priority, so a static that
// reads HOME or a settings path already finds the private one.
__attribute__((init_priority(101))) PrivateHome privateHome;

using benchstats::Stats;
using benchstats::stats;

double msSince(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before QApplication, which picks its platform plugin while it is built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 7;
    QList<int> sizes{10000, 50000};
    for (const QString &arg : app.arguments().mid(1)) {
        // mid(7) cuts off the seven characters of "--runs=". Text or 0 converts to 0 and is raised
        // to 1, so the statistics have at least one sample.
        if (arg.startsWith(QLatin1String("--runs=")))
            runs = std::max(1, arg.mid(7).toInt());
        else if (arg.startsWith(QLatin1String("--sizes="))) {
            sizes.clear();
            for (const QString &s : arg.mid(8).split(QLatin1Char(',')))
                sizes << s.toInt();
        }
    }

    Lji_manager lji;
    SaveOptionDlg options(&lji, nullptr);
    BrowsingContext browsing;
    SaveAsDialog dlg(&options, &lji, &browsing);
    dlg.resize(900, 700);
    dlg.show();
    // Handles the events that showing the dialog has queued, so that the first timed listing does
    // not pay for them.
    QCoreApplication::processEvents();

    std::printf("%-8s %-22s %24s %24s %8s\n", "entries", "case", "ours ms (median [range])",
                "ls -l ms (median [range])", "ratio");
    for (int n : sizes) {
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        const int folders = 500;
        for (int i = 0; i < folders; ++i)
            QDir().mkdir(dir + QStringLiteral("/Folder %1").arg(i));
        // n counts the folders too: for 10,000 entries, 9,500 files are made.
        for (int i = 0; i < n - folders; ++i) {
            // Stepping by 7919 modulo 3n scatters the numbers, so files are not created in name
            // order. For n = 10,000, i = 1 gives 007919 and i = 4 gives 31676 % 30000 = 001676.
            QFile f(dir +
                    QStringLiteral("/picture_%1.jpg").arg((i * 7919) % (n * 3), 6, 10, QLatin1Char('0')));
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(i % 4096, 'x'));
        }
        dlg.fromMode = SaveAsDialog::FromMode::Viewer;
        dlg.prepare(dir + QStringLiteral("/x.jpg"));
        QTableView *view = dlg.tableView;
        QAbstractItemModel *model = view->model();

        std::vector<double> list, byDate, bySize, ls;
        for (int r = 0; r < runs; ++r) {
            // The previous round ended sorted by size; going back to the first column before the
            // clock starts gives each listing the same order to produce.
            view->sortByColumn(0, Qt::AscendingOrder);
            QElapsedTimer t;
            t.start();
            dlg.list_dir(dir);
            // At most 40 rows of 4 cells with 3 roles each, 480 reads, stand for what a view asks
            // for on its first screen.
            const int screen = std::min(model->rowCount(), 40);
            for (int row = 0; row < screen; ++row)
                for (int c = 0; c < 4; ++c)
                    for (int role : {int(Qt::DisplayRole), int(Qt::DecorationRole), int(Qt::ForegroundRole)})
                        model->index(row, c).data(role);
            list.push_back(msSince(t));

            t.restart();
            // The read of one cell stays inside the clock, so that work a model puts off until it
            // is asked is counted as well.
            view->sortByColumn(1, Qt::DescendingOrder);
            model->index(0, 0).data();
            byDate.push_back(msSince(t));
            t.restart();
            view->sortByColumn(3, Qt::AscendingOrder);
            model->index(0, 0).data();
            bySize.push_back(msSince(t));

            // The time for ls includes starting the process. Its output goes to the null device,
            // so no reading of a pipe is timed.
            QProcess p;
            p.setStandardOutputFile(QProcess::nullDevice());
            t.restart();
            p.start(QStringLiteral("ls"),
                    {QStringLiteral("-l"), QStringLiteral("--group-directories-first"), dir});
            p.waitForFinished(-1);
            ls.push_back(msSince(t));
        }
        const Stats o = stats(list), d = stats(byDate), s = stats(bySize), l = stats(ls);
        // With no peer the last two columns stay blank. The ratio divides the medians: 30 ms for
        // ls and 20 ms for ours print 1.50.
        auto row = [&](const char *name, const Stats &x, const Stats *peer) {
            if (peer)
                std::printf("%-8d %-22s %9.1f [%6.1f-%6.1f] %9.1f [%6.1f-%6.1f] %8.2f\n", n, name, x.median,
                            x.low, x.high, peer->median, peer->low, peer->high, peer->median / x.median);
            else
                std::printf("%-8d %-22s %9.1f [%6.1f-%6.1f] %24s %8s\n", n, name, x.median, x.low, x.high, "",
                            "");
        };
        row("list+sort+screen", o, &l);
        row("re-sort by date", d, nullptr);
        row("re-sort by size", s, nullptr);
        std::fflush(stdout);
    }
    return 0;
}
