// Deleting and moving many rows of a large folder through the main window, as the user does it:
// the folder is shown, rows are selected (every other row, the hardest case for the row removal),
// and the command runs with its list, information file and thumbnail bookkeeping.
//
//   bench_delete trash|forgood   delete 5,000 of 10,000 files (to the trash or for good)
//   bench_delete move            move 1,000 of 20,000 files into another folder
//
// Prints the seconds the command took. HOME and the XDG folders point into a private temporary
// folder, so the user's settings and trash are never touched.

#include "app/mainwindow.h"
#include "browse/tableview.h"
#include "prefs/preferencedlg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelection>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

bool makeFiles(const QString &dir, int count)
{
    QDir().mkpath(dir);
    const QByteArray bytes(1024, 'x');
    for (int i = 0; i < count; ++i) {
        QFile f(dir + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

void isolate(const QString &root)
{
    for (const char *sub : {"home", "config", "data", "cache"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
    qputenv("HOME", (root + QStringLiteral("/home")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toLocal8Bit());
}

} // namespace

int main(int argc, char *argv[])
{
    const QString mode = argc == 2 ? QString::fromLatin1(argv[1]) : QString();
    if (mode != QLatin1String("trash") && mode != QLatin1String("forgood") && mode != QLatin1String("move")) {
        std::fprintf(stderr, "usage: bench_delete trash|forgood|move\n");
        return 2;
    }
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    isolate(root.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const bool move = mode == QLatin1String("move");
    const int total = move ? 20000 : 10000;
    const int every = move ? 20 : 2;
    const QString source = root.path() + QStringLiteral("/pictures");
    const QString target = root.path() + QStringLiteral("/elsewhere");
    if (!makeFiles(source, total) || !QDir().mkpath(target))
        return 1;
    MainWindow w;
    w.show();
    w.init();
    // Deletion reads the preferences dialog's boxes.
    w.preferenceDlg->checkBox_moveToTrash->setChecked(mode == QLatin1String("trash"));
    w.preferenceDlg->checkBox_confirm_delete->setChecked(false);
    if (!w.dirSelected(source))
        return 1;
    QCoreApplication::processEvents();

    QAbstractItemModel *model = w.tableView->model();
    QItemSelection selection;
    QStringList paths;
    for (int row = 0; row < model->rowCount(); row += every) {
        selection.select(model->index(row, 0), model->index(row, model->columnCount() - 1));
        paths << source + QLatin1Char('/') + model->index(row, 0).data().toString();
    }
    w.tableView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);

    QElapsedTimer timer;
    timer.start();
    if (move) {
        w.cut_files();
        w.paste_dirs_files(to_dragDrop, target);
    } else {
        w.delete_files(paths, delete_silent);
    }
    const double seconds = timer.nsecsElapsed() / 1e9;

    const int left = QDir(source).entryList(QDir::Files).size();
    const int expected = total - paths.size();
    std::printf("%s %d of %d: %.3f s%s\n", qPrintable(mode), int(paths.size()), total, seconds,
                left == expected ? "" : " (WRONG: files left over)");
    return left == expected ? 0 : 1;
}
