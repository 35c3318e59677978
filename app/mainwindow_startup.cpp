// Start-up: the window's frame and menus paint first, and the window is built behind that frame.
// The first folder's grid starts its thumbnails at once, while the pictures of the start selection
// are read on the read-ahead worker; the viewers show them when they arrive, not before the window
// is on screen. The command line's picture is read from the moment the window is built.

#include "app/mainwindow.h"

#include "browse/tableview.h"
#include "viewer/imageviewer.h"
#include "viewer/readahead.h"
#include "viewer/viewermanager.h"
#include "viewer/viewerslots.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QItemSelectionModel>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <functional>

bool MainWindow::defer_start_pictures()
{
    // A selection made while start pictures are still read is the user's: it loads at once.
    start_pictures_pending.clear();
    if (!start_pictures_deferred || !readAhead || !viewerManager)
        return false;
    start_pictures_deferred = false;

    // The request carries the viewer's size: take it from the settled layout, as the first paint
    // will, or the picture would come back for a size the viewer no longer has.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    const QModelIndexList rows =
        ViewerManager::unique_row_indexes(tableView->selectionModel()->selectedIndexes());
    QStringList rowNames, slotNames;
    for (const QModelIndex &i : rows)
        rowNames << i.data(Qt::DisplayRole).toString();
    for (int i = 0; i < num_viewers; ++i)
        slotNames << image_viewer[i]->get_current_fn();
    QStringList pending;
    QList<QPair<ImageViewer *, QString>> reads;
    for (const auto &p : viewerslots::fillPlan(rowNames, slotNames)) {
        const QString &name = rowNames.at(p.first);
        const QString path = current_dir() + QLatin1Char('/') + name;
        ImageViewer *viewer = image_viewer[p.second];
        if (QFileInfo(path).isDir() || viewer->get_pixmapQueue().find(path, nullptr, nullptr))
            continue;
        pending << path;
        reads.append({viewer, name});
    }
    if (pending.isEmpty())
        return false;
    connect(readAhead, &ReadAhead::settled, this, &MainWindow::start_picture_settled, Qt::UniqueConnection);
    start_pictures_pending = pending;
    run_after_first_paint([this, reads] {
        for (const auto &r : reads) {
            const QString path = current_dir() + QLatin1Char('/') + r.second;
            // Gone when the user chose other pictures meanwhile.
            if (start_pictures_pending.contains(path) && !r.first->push_pixmap_in_queue(r.second))
                start_picture_settled(path);
        }
    });
    return true;
}

void MainWindow::start_picture_settled(const QString &path)
{
    if (!start_pictures_pending.removeAll(path) || !start_pictures_pending.isEmpty())
        return;
    // The viewers take the pictures from their rings; one the worker could not keep (the viewer
    // changed size meanwhile) is read here as any other.
    fileSelected(QModelIndexList(), QModelIndexList());
}

namespace {

// Sees the window's first expose, after which the widgets paint and the frame is flushed at once.
class FirstPaintWatch : public QObject
{
public:
    FirstPaintWatch(QWindow *window, std::function<void()> then)
        : QObject(window), window(window), then(std::move(then))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window && event->type() == QEvent::Expose && window->isExposed()) {
            window->removeEventFilter(this);
            // Queued: runs after the paint this expose starts.
            QTimer::singleShot(0, window, then);
            deleteLater();
        }
        return false;
    }

private:
    QWindow *window;
    std::function<void()> then;
};

QByteArray firstPaintMode()
{
    return qgetenv("VEMLARIX_FIRST_PAINT");
}

void report(const char *line, bool thenQuit)
{
    std::fputs(line, stdout);
    std::fflush(stdout);
    // The benchmark has what it came for; nothing of its private home is worth a tidy exit.
    if (thenQuit)
        std::_Exit(0);
}

// Reports the built window's first paint: the update request that paints it is handled here,
// and the report follows at once, not behind the events posted meanwhile. Given a viewer and a
// picture's name, it then reports the first frame in which the viewer painted that picture itself
// (not the one shown before it, nor a stand-in while it is read), which may be the same frame.
class CompletePaintReport : public QObject
{
public:
    CompletePaintReport(QWidget *window, bool quit, ImageViewer *viewer = nullptr,
                        const QString &name = QString())
        : QObject(window), window(window), viewer(viewer), name(name), quit(quit)
    {
        window->installEventFilter(this);
        if (viewer)
            viewer->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (viewer && watched == viewer->viewport() && event->type() == QEvent::Paint) {
            painted = painted || (viewer->get_current_fn() == name && !viewer->is_load_pending() &&
                                  !viewer->get_current_pixmap().isNull());
            return false;
        }
        if (watched != window || event->type() != QEvent::UpdateRequest)
            return false;
        static_cast<QObject *>(window)->event(event);
        const bool done = !viewer || painted;
        if (!complete) {
            complete = true;
            report("window complete\n", quit && done);
        }
        if (viewer && painted)
            report("picture shown\n", quit);
        if (done) {
            window->removeEventFilter(this);
            if (viewer)
                viewer->viewport()->removeEventFilter(this);
            deleteLater();
        }
        return true;
    }

private:
    QWidget *window;
    ImageViewer *viewer;
    QString name;
    bool quit;
    bool complete = false;
    bool painted = false;
};

} // namespace

void MainWindow::start(const QString &argument, bool fullscreen)
{
    show();
    watch_first_paint();
    run_after_first_paint([this, argument, fullscreen] {
        // Closed before it was built: the program is ending.
        if (!isVisible())
            return;
        // Reading the icon loads the SVG plugin.
        QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vemlarix.svg")));
        init();
        // The command line's picture is the longest read of the start: it begins now, for the
        // viewer's size in the built layout, and the viewer takes it when it asks for that size.
        // Full screen changes the size first, and loads the picture itself.
        const QFileInfo picture(argument);
        ViewDecodeRequest early;
        if (!fullscreen && readAhead && picture.isFile()) {
            // The docks of a shown window show, and take their first sizes, from posted events:
            // handled now, before the folder, the viewer has the size it will show the picture at.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            early = image_viewer[0]->first_decode_request(picture.absoluteFilePath());
            readAhead->hold(early);
        }
        dirSelected_first_time(argument, fullscreen);
        // Asked for by now unless the folder's record or the layout differ: then it is not wanted.
        if (!early.path.isEmpty())
            readAhead->unhold(early);
        const QByteArray mode = firstPaintMode();
        if (mode != "print" && mode != "quit")
            return;
        // With a picture to show, the report waits for it too.
        if (!argument.isEmpty() && picture.isFile())
            new CompletePaintReport(this, mode == "quit", image_viewer[0], picture.fileName());
        else
            new CompletePaintReport(this, mode == "quit");
    });
}

void MainWindow::run_after_first_paint(const std::function<void()> &task)
{
    if (first_paint_pending)
        after_first_paint_tasks.append(task);
    else
        task();
}

void MainWindow::watch_first_paint()
{
    QWindow *window = windowHandle();
    if (!window || window->isExposed())
        return;
    const QByteArray mode = firstPaintMode();
    const bool reported = mode == "print" || mode == "quit";
    first_paint_pending = true;
    new FirstPaintWatch(window, [this, reported] {
        if (reported)
            report("first paint\n", false);
        release_first_paint_tasks();
    });
    QTimer::singleShot(2000, this, &MainWindow::release_first_paint_tasks);
}

void MainWindow::release_first_paint_tasks()
{
    if (!first_paint_pending)
        return;
    first_paint_pending = false;
    const QList<std::function<void()>> tasks = std::move(after_first_paint_tasks);
    after_first_paint_tasks.clear();
    for (const auto &task : tasks)
        task();
}
