// Paste of a folder tree. "generate" makes the inputs; "paste" copies one folder into another by
// the file engine alone, with the progress window shown and updated as a paste drives it;
// "window" does it as the user does, through the main window: the folder is selected and copied,
// the destination opened and Paste triggered, and the time runs from the Paste to its end, the
// information files written and the destination shown. Both print the wall time in seconds and
// the progress ticks. bench/paste_vs_cp.sh runs them against cp -r. HOME and the XDG folders
// point into a private temporary folder in the window mode.
#include "app/mainwindow.h"
#include "browse/tableview.h"
#include "fileops/filemanager.h"
#include "fileops/fileprogresswidget.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

bool generate(const QString &dir, const QString &kind)
{
    QDir().mkpath(dir);
    const bool small = kind == QLatin1String("small");
    const bool huge = kind == QLatin1String("huge");
    // 5,000 pictures of 4.2 KB in 50 folders (21 MB), 20 of 100 MB in one folder, or one of 1 GiB.
    const int files = small ? 5000 : huge ? 1 : 20;
    const qint64 size = small ? 4200 : huge ? 1024LL * 1024 * 1024 : 100LL * 1024 * 1024;
    QByteArray chunk(int(qMin<qint64>(size, 1 << 20)) & ~3, Qt::Uninitialized);
    for (int i = 0; i < files; ++i) {
        const QString sub = small ? dir + QStringLiteral("/d%1").arg(i / 100, 3, 10, QLatin1Char('0')) : dir;
        QDir().mkpath(sub);
        QFile f(sub + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        for (qint64 done = 0; done < size; done += chunk.size()) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(chunk.data()),
                                                  chunk.size() / 4);
            const qint64 part = qMin<qint64>(chunk.size(), size - done);
            if (f.write(chunk.constData(), part) != part)
                return false;
        }
    }
    return true;
}

int countFiles(const QString &dir)
{
    int n = 0;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

void isolate(const QString &root)
{
    for (const char *sub : {"home", "config", "data", "cache"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
    qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));
}

int pasteByWindow(const QString &source, const QString &into)
{
    MainWindow w;
    w.show();
    w.init();
    const QFileInfo info(source);
    if (!w.dirSelected(info.absolutePath()))
        return 1;
    QCoreApplication::processEvents();
    const QModelIndex row = w.proxy_index_of_fn(info.fileName());
    if (!row.isValid())
        return 1;
    w.tableView->selectionModel()->select(row,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    w.copy_files();
    if (!w.dirSelected(into))
        return 1;
    QCoreApplication::processEvents();
    int ticks = 0;
    QObject::connect(w.fileProgressWidget->progressBar, &QProgressBar::valueChanged, [&] { ++ticks; });
    QElapsedTimer timer;
    timer.start();
    const bool ok = w.paste_dirs_files(to_current_dir);
    std::printf("%.3f %d\n", timer.nsecsElapsed() / 1e9, ticks);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir root;
    const bool window = argc == 4 && qstrcmp(argv[1], "window") == 0;
    if (window) {
        if (!root.isValid())
            return 1;
        isolate(root.path());
    }
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("generate"))
        return generate(args.at(2), args.at(3)) ? 0 : 1;
    if (window)
        return pasteByWindow(QDir(args.at(2)).absolutePath(), QDir(args.at(3)).absolutePath());
    if (args.size() != 4 || args.at(1) != QLatin1String("paste")) {
        std::fprintf(stderr, "usage: bench_paste generate <dir> small|large|huge\n"
                             "       bench_paste paste|window <folder> <into folder>\n");
        return 2;
    }

    QElapsedTimer timer;
    timer.start();
    // As the paste sets it up: at most 100 ticks, the window shown above 5 files.
    const int files = countFiles(args.at(2));
    FileProgressWidget progress;
    const int step = files > 99 ? files / 100 : 1;
    progress.progressBar->setRange(0, files > 99 ? 100 : files);
    if (files > 5)
        progress.show();
    FileManager manager(step);
    manager.copy_flag = true;
    manager.src_dirdn = args.at(2);
    manager.dst_dirdn = args.at(3);
    QObject::connect(&manager, &FileManager::files_progressed_signal, &progress,
                     &FileProgressWidget::update_progressed_steps);
    const bool ok = manager.pasteDir();
    std::printf("%.3f %d\n", timer.nsecsElapsed() / 1e9, progress.count);
    return ok ? 0 : 1;
}
