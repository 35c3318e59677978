// Paste of a folder tree by the file engine, with the progress window shown and updated as a
// paste drives it. "generate" makes the inputs; "paste" copies one folder into another and
// prints the wall time in seconds. bench/paste_vs_cp.sh runs it against cp -r.
#include "fileops/filemanager.h"
#include "fileops/fileprogresswidget.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QRandomGenerator>

#include <cstdio>

namespace {

bool generate(const QString &dir, const QString &kind)
{
    QDir().mkpath(dir);
    const bool small = kind == QLatin1String("small");
    const int files = small ? 10000 : 20;
    const qint64 size = small ? 4096 : 100LL * 1024 * 1024;
    QByteArray chunk(qMin<qint64>(size, 1 << 20), Qt::Uninitialized);
    for (int i = 0; i < files; ++i) {
        // 100 sub-folders of 100 files for the small set, one folder for the large one.
        const QString sub = small ? dir + QStringLiteral("/d%1").arg(i / 100, 3, 10, QLatin1Char('0')) : dir;
        QDir().mkpath(sub);
        QFile f(sub + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        for (qint64 done = 0; done < size; done += chunk.size()) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(chunk.data()),
                                                  chunk.size() / 4);
            if (f.write(chunk) != chunk.size())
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

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("generate"))
        return generate(args.at(2), args.at(3)) ? 0 : 1;
    if (args.size() != 4 || args.at(1) != QLatin1String("paste")) {
        std::fprintf(stderr, "usage: bench_paste generate <dir> small|large\n"
                             "       bench_paste paste <folder> <into folder>\n");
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
