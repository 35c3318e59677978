// Preview latency of the edit window's live tools on a generated 24-megapixel picture: from the
// settled slider value (the slider's valueChanged()) to the picture item holding the result
// (engine run, copy, pixmap), for 20 slider moves in a row.
//
//   bench_preview --tool=bcg|hsv|blur --mask=whole|path [--moves=20]
//       prints "tool mask median_ms min_ms max_ms first_ms rss_after_first_mb rss_max_mb hwm_mb"
//   bench_preview --write-input=FILE
//       writes the picture as PPM, so that a peer tool works on the same pixels.
//   bench_preview --mask-build [--moves=20]
//       times the free path's mask alone: "mask-build median_ms min_ms max_ms".
//
// The side-by-side script bench/preview_vs_convert.sh runs it against ImageMagick's convert.

#include "edit/editview.h"
#include "edit/editwindow.h"
#include "edit/pathitems.h"
#include "edit/selectionmask.h"
#include "store/browsingcontext.h"
#include "widgets/sliderspinwidget.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsScene>
#include <QRandomGenerator>
#include <QTextStream>
#include <QtMath>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QImage makePicture()
{
    QImage img(6000, 4000, QImage::Format_ARGB32);
    QRandomGenerator rng(24);
    for (int y = 0; y < img.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int grain = int(rng.bounded(32u)) - 16;
            const int block = ((x / 300) + (y / 300)) % 2 ? 60 : 0;
            line[x] = qRgb(qBound(0, x * 255 / 6000 + grain + block, 255),
                           qBound(0, y * 255 / 4000 + grain, 255), qBound(0, 128 + grain - block, 255));
        }
    }
    return img;
}

// A closed outline of 1000 vertices around the centre holding about half the picture.
QPainterPath halfPicturePath(const QSize &size)
{
    const double area = 0.5 * size.width() * size.height();
    // Mean radius for the area of a circle slightly waved (the wave adds R² × 0.05² / 2 × π).
    const double R = std::sqrt(area / (M_PI * (1 + 0.05 * 0.05 / 2)));
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    QPainterPath path;
    for (int k = 0; k < 1000; ++k) {
        const double t = 2 * M_PI * k / 1000;
        const double r = R * (1 + 0.05 * std::sin(20 * t));
        const QPointF p = c + QPointF(r * std::cos(t), r * std::sin(t));
        if (k == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray wanted(key);
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(wanted))
            return line.mid(wanted.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

QString argValue(const QStringList &args, const QString &name, const QString &fallback = QString())
{
    for (const QString &a : args)
        if (a.startsWith(name + QLatin1Char('=')))
            return a.mid(name.size() + 1);
    return fallback;
}

void setQuietly(SliderSpinWidget *ssw, double value)
{
    ssw->resetting = true;
    ssw->spinBox->setValue(value);
    ssw->resetting = false;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();

    const QString input = argValue(args, QStringLiteral("--write-input"));
    if (!input.isEmpty())
        return makePicture().convertToFormat(QImage::Format_RGB888).save(input, "PPM") ? 0 : 1;

    if (args.contains(QStringLiteral("--mask-build"))) {
        const int runs = std::max(1, argValue(args, QStringLiteral("--moves"), QStringLiteral("20")).toInt());
        const QRect area(0, 0, 6000, 4000);
        const QPainterPath path = halfPicturePath(area.size());
        std::vector<double> ms;
        qint64 covered = 0;
        for (int i = 0; i < runs; ++i) {
            SelectionMask mask;
            QElapsedTimer t;
            t.start();
            mask.build(path, area, false);
            ms.push_back(t.nsecsElapsed() / 1e6);
            covered = mask.count(area);
        }
        std::sort(ms.begin(), ms.end());
        std::printf("mask-build %.2f %.2f %.2f covered %.3f\n", ms[ms.size() / 2], ms.front(), ms.back(),
                    double(covered) / (double(area.width()) * area.height()));
        return 0;
    }

    const QString tool = argValue(args, QStringLiteral("--tool"), QStringLiteral("bcg"));
    const QString mask = argValue(args, QStringLiteral("--mask"), QStringLiteral("whole"));
    const int moves = std::max(1, argValue(args, QStringLiteral("--moves"), QStringLiteral("20")).toInt());

    BrowsingContext browsing;
    EditWindow window({}, &browsing, nullptr, QString());
    window.init(nullptr);
    const QImage picture = makePicture();
    window.setImage(picture, EditWindow::defaultRecord(QStringLiteral("bench.png")), QString());

    if (mask == QLatin1String("path")) {
        int drawMode = 0;
        auto *shape = new PathSelectItem(&drawMode, &window.new_edit, nullptr);
        shape->m_path = halfPicturePath(picture.size());
        shape->setPath(shape->m_path);
        window.editView->scene()->addItem(shape);
        shape->setSelected(true);
    }

    SliderSpinWidget *sliders[2] = {nullptr, nullptr};
    if (tool == QLatin1String("bcg")) {
        sliders[0] = window.ssw_brightness;
        sliders[1] = window.ssw_contrast;
    } else if (tool == QLatin1String("hsv")) {
        sliders[0] = window.ssw_hue;
        sliders[1] = window.ssw_saturation;
    } else if (tool == QLatin1String("blur")) {
        sliders[0] = window.ssw_blur;
    } else {
        std::fprintf(stderr, "unknown tool\n");
        return 2;
    }

    std::vector<double> ms;
    long rssFirst = 0, rssMax = 0;
    for (int i = 0; i < moves; ++i) {
        // The slider comes to rest at a new value each time (blur always at sigma 10).
        if (tool == QLatin1String("blur")) {
            setQuietly(sliders[0], 10);
        } else {
            setQuietly(sliders[0], (i % 2 ? 20 : -20) + i);
            setQuietly(sliders[1], 10 + i);
        }
        QElapsedTimer t;
        t.start();
        emit sliders[0]->valueChanged();
        ms.push_back(t.nsecsElapsed() / 1e6);
        const long rss = statusKb("VmRSS:");
        if (i == 0)
            rssFirst = rss;
        rssMax = std::max(rssMax, rss);
    }
    if (window.current_image == picture || window.last_adjust_type == 0) {
        std::fprintf(stderr, "the preview did not change the picture\n");
        return 1;
    }
    const double first = ms.front();
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted.size() % 2 ? sorted[sorted.size() / 2]
                                            : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;
    std::printf("%s %s %.1f %.1f %.1f %.1f %ld %ld %ld\n", qPrintable(tool), qPrintable(mask), median,
                sorted.front(), sorted.back(), first, rssFirst / 1024, rssMax / 1024,
                statusKb("VmHWM:") / 1024);
    window.modified_flag = false;
    return 0;
}
