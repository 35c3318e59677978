// Mouse moves with the magnifier shown and zoom steps on a 24-megapixel JPEG in a 1600 x 1000
// viewer. Each move or step is timed with the repaint it causes, as the user sees it.
//   bench_viewerinput [moves]

#include "store/jpginfo.h"
#include "viewer/imageviewer.h"
#include "viewer/zoommath.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QSize kPicture(6000, 4000);
// Height limits the fit: 1000 / 4000 = 0.25 against 1600 / 6000 = 0.27. The magnifier factors used
// below multiply this 0.25, so changing either size moves the point where a factor passes full
// size.
const QSize kViewer(1600, 1000);

bool writeTestPicture(const QString &path)
{
    QImage image(kPicture, QImage::Format_RGB32);
    // The fixed seed gives the same noise, and so the same decoding work, in every run.
    QRandomGenerator rng(11);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(rng.bounded(24));
            // Red and green ramp up to 254 and the noise adds up to 23, so the mask wraps sums
            // past 255 (277 becomes 21). Blue stays at or below 127 + 23 = 150 and needs no mask.
            line[x] = qRgb((x * 255 / image.width() + n) & 0xff, (y * 255 / image.height() + n) & 0xff,
                           ((x ^ y) & 0x7f) + n);
        }
    }
    return image.save(path, "JPG", 90);
}

// Takes its own copy of the timings, so sorting leaves the caller's order alone. The list must not
// be empty, since the median, front and back are read unchecked.
void report(const char *what, std::vector<double> ms, double target)
{
    std::sort(ms.begin(), ms.end());
    // With an even count this is the upper of the two middle values: index 100 of 200. The 90th
    // percentile is picked the same way, index 180 of 200; with 10 values it is index 9, the
    // maximum.
    const double median = ms[ms.size() / 2];
    std::printf("%-34s n=%3zu  median %7.3f ms  min %7.3f  p90 %7.3f  max %7.3f  (target < %g ms)\n", what,
                ms.size(), median, ms.front(), ms[ms.size() * 9 / 10], ms.back(), target);
}

double timed(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// Counts the viewport's paints and the pixels they cover.
struct PaintCounter : QObject
{
    int count = 0;
    double pixels = 0;
    // The rectangles of a region do not overlap, so their areas add up to the pixels painted.
    // Returning false lets the viewport still handle the paint.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
            for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
                pixels += double(r.width()) * r.height();
        }
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Text that is not a number gives 0 and is raised to 10, so the reports have timings to work
    // on.
    const int moves = argc > 1 ? qMax(10, atoi(argv[1])) : 200;
    QTemporaryDir dir;
    const QString name = QStringLiteral("big.jpg");
    if (!dir.isValid() || !writeTestPicture(dir.filePath(name)))
        return 1;
    // Handed to the viewer by address; being declared before it, the list is destroyed after it.
    QList<JpgInfo> list{JpgInfo::newEntry(name, false)};
    float magnify = 2;
    ImageViewer v;
    v.set_shared_list(&list);
    v.current_dir = dir.path();
    v.set_input_pointers(nullptr, nullptr);
    v.set_magnifier_scale(magnify);
    v.set_view_zoom_mode(zoommath::FitBoth);
    v.resize(kViewer);
    v.show();
    v.request_file(name);
    // Loading ends through the event loop, so it is run here until the picture is in; otherwise
    // the first timings would include the decode.
    while (v.is_loading())
        app.processEvents();

    QWidget *vp = v.viewport();
    const QPoint centre = vp->rect().center();
    // sendEvent does not take ownership, so this one event on the stack serves every release
    // below.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, vp->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // Factor 2 holds the picture below full size (0.5 of it here), factor 5 above it (1.25).
    for (const float factor : {2.0f, 5.0f}) {
        v.set_magnifier_scale(factor);
        std::vector<double> first;
        first.push_back(timed([&] {
            QMouseEvent press(QEvent::MouseButtonPress, centre, vp->mapToGlobal(centre), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(vp, &press);
            // repaint() paints before it returns, which puts the paint inside the timed call;
            // update() would only queue it.
            vp->repaint();
        }));
        std::printf("magnifier x%g press (first at this factor): %.1f ms\n", double(factor), first.front());

        // A drag as the window system shows it: the move, then the paint it asks for. The same
        // moves with the whole viewport repainted each time give the worst case.
        PaintCounter painted;
        // Installed after the press, so that the press's own paint is not counted with the drag.
        vp->installEventFilter(&painted);
        for (const bool whole : {false, true}) {
            std::vector<double> drag;
            painted.count = 0;
            for (int i = 0; i < moves; ++i) {
                // Offsets run from -60 to 57 across and from -25 to 23 down. The two cycles of 40
                // and 25 steps meet again only after 200 moves, so the default run visits no
                // position twice.
                const QPoint p = centre + QPoint((i % 40) * 3 - 60, (i % 25) * 2 - 25);
                drag.push_back(timed([&] {
                    QMouseEvent move(QEvent::MouseMove, p, vp->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                                     Qt::NoModifier);
                    QApplication::sendEvent(vp, &move);
                    if (whole)
                        vp->repaint();
                    else
                        app.processEvents();
                }));
            }
            const QByteArray what = "mouse move, magnifier x" + QByteArray::number(double(factor)) +
                                    (whole ? ", whole repaint" : ", drag");
            report(what.constData(), drag, 8);
            // Average share of the viewport per paint: 10 paints covering 1,600,000 pixels in all,
            // on a viewport of 1600 x 1000, give 10 %. A pass without paints prints 0 instead of
            // dividing by zero.
            std::printf("    %d paints, %.0f%% of the viewport's pixels each on average\n", painted.count,
                        painted.count ? 100.0 * painted.pixels / painted.count / (vp->width() * vp->height())
                                      : 0.0);
            painted.pixels = 0;
        }
        vp->removeEventFilter(&painted);
        QApplication::sendEvent(vp, &release);
        // The next press must start with the magnifier up, so events are run until the flag
        // clears.
        while (v.magnify_pressed)
            app.processEvents();
    }
    // The loop above left the factor at 5; the repeated presses are measured at 2.
    v.set_magnifier_scale(magnify);

    // Repeated magnifier presses reuse the full-size picture.
    std::vector<double> again;
    for (int i = 0; i < 20; ++i) {
        again.push_back(timed([&] {
            QMouseEvent press(QEvent::MouseButtonPress, centre, vp->mapToGlobal(centre), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(vp, &press);
            vp->repaint();
        }));
        // Release and wait stay outside the timer: only the press and its repaint count.
        QApplication::sendEvent(vp, &release);
        while (v.magnify_pressed)
            app.processEvents();
    }
    report("magnifier press, picture held", again, 16);

    std::vector<double> wheel;
    for (int i = 0; i < 50; ++i) {
        // Only the handling of the event is timed here, with no repaint forced. An angle delta of
        // 120 is one notch of a common wheel.
        wheel.push_back(timed([&] {
            QWheelEvent e(QPointF(centre), QPointF(vp->mapToGlobal(centre)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(vp, &e);
        }));
    }
    report("wheel event dispatch", wheel, 16);

    // Zoom steps in the zoom view, as the wheel-zoom and zoom keys run them.
    v.set_view_zoom_mode(zoommath::PreviousZoom);
    v.reload();
    // Steps are timed only after the reload has finished.
    while (v.is_loading())
        app.processEvents();
    std::vector<double> steps;
    for (int i = 0; i < 40; ++i) {
        // Ten steps in, ten out, twice over: i = 0..9 and 20..29 give 1, the others -1.
        const int direction = (i / 10) % 2 == 0 ? 1 : -1;
        steps.push_back(timed([&] {
            v.zoom_step(direction, -1);
            vp->repaint();
        }));
    }
    report("zoom step (100..200 %), repaint", steps, 16);
    return 0;
}
