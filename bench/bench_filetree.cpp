// The input list of the batch tools: filling it from a folder tree, and the first previews.
//
//   bench_filetree tree DIR COUNT          writes COUNT small JPEG files in folders of 100 under DIR
//   bench_filetree setitems DIR RUNS       times setItems on DIR's entries RUNS times: each run,
//                                          then median and range, in milliseconds
//   bench_filetree thumbs DIR THUMBDIR     one preview in the 100 x 70 box for every picture of
//                                          DIR, written to THUMBDIR (the run timed from outside)

#include "store/browsingcontext.h"
#include "store/lji_manager.h"
#include "widgets/filetreewidget.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool makeTree(const QString &dir, int count)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    for (int i = 0; i < count; ++i) {
        // Two levels of folders, a hundred pictures in each leaf.
        const QString folder =
            QString("%1/set%2/roll%3").arg(dir).arg(i / 1000, 3, 10, QChar('0')).arg(i / 100 % 10);
        if (i % 100 == 0 && !QDir().mkpath(folder))
            return false;
        QFile f(QString("%1/IMG_%2.jpg").arg(folder).arg(i, 6, 10, QChar('0')));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

QStringList topNames(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

int setItemsRuns(QString dir, int runs)
{
    QStringList filters{"*.jpg", "*.jpeg", "*.png", "*.gif", "*.bmp", "*.tif", "*.tiff", "*.webp"};
    BrowsingContext browsing;
    browsing.setFolder(dir);
    Lji_manager lji(&browsing);
    const QStringList names = topNames(dir);
    std::vector<double> ms;
    int rows = 0;
    for (int r = 0; r < runs; ++r) {
        FileTreeWidget tree(nullptr, &lji, nullptr, &filters);
        QElapsedTimer timer;
        timer.start();
        tree.setItems(names);
        ms.push_back(timer.nsecsElapsed() / 1e6);
        rows = tree.get_list_dirfn().size();
        std::printf("run %d: %.1f ms\n", r + 1, ms.back());
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
    std::printf("setItems %d pictures: median %.1f ms, range %.1f-%.1f ms (%d runs)\n", rows, median,
                ms.front(), ms.back(), runs);
    return 0;
}

int thumbs(QString dir, QString thumbDir)
{
    QStringList filters{"*.jpg"};
    BrowsingContext browsing;
    browsing.setFolder(dir);
    Lji_manager lji(&browsing);
    FileTreeWidget tree(nullptr, &lji, &thumbDir, &filters);
    tree.setItems(QDir(dir).entryList(filters, QDir::Files, QDir::Name));
    int made = 0;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        tree.setCurrentItem(tree.topLevelItem(i));
        made += tree.get_currentItem_thumb(QSize(100, 70)).isNull() ? 0 : 1;
    }
    std::printf("%d previews\n", made);
    return made == tree.topLevelItemCount() ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == "tree")
        return makeTree(args[2], args[3].toInt()) ? 0 : 1;
    if (args.size() == 4 && args[1] == "setitems")
        return setItemsRuns(args[2], std::max(1, args[3].toInt()));
    if (args.size() == 4 && args[1] == "thumbs")
        return thumbs(args[2], args[3]);
    std::fprintf(stderr, "usage: bench_filetree tree DIR COUNT | setitems DIR RUNS | thumbs DIR THUMBDIR\n");
    return 2;
}
