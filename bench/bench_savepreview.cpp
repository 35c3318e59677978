// The save preview's latency: from `setImage1` (a settings change) to the new preview shown on the
// right, the encode and decode running on the preview's worker thread. Generated 12 and 24
// megapixel pictures, JPEG q91 optimized, PNG levels 0, 5 and 9, WebP q91, beside the same encode
// plus decode by `vips copy` (from a .v file, then `vips avg` of the result) and ImageMagick's
// `convert` (from a .ppm file, then the result to a PPM on /dev/null), at equal settings: 4:2:0
// chroma and optimized Huffman tables for JPEG (both peers turn subsampling off at q90 and above
// by default), adaptive row filters for PNG (vips writes none by default). Runs are interleaved
// (ours, vips, convert) in one process. Prints p50 and p95, the range in ms, the written sizes and
// the ratios peer p50 / our p50 (above 1: we are faster).
//
//   bench_savepreview [--runs=20] [--mp=12,24] [--no-peers]
#include "saveas/saveoptiondlg.h"
#include "store/lji_manager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Gives the process a home and config folder of its own, so that the user's saved settings neither
// change the encoder options measured here nor get overwritten. The folder goes when the object is
// destroyed at exit.
struct PrivateHome
{
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/vemlarix-bench-home-XXXXXX")};
    PrivateHome()
    {
        const QByteArray root = QFile::encodeName(dir.path());
        qputenv("HOME", root);
        qputenv("XDG_CONFIG_HOME", root + "/.config");
    }
};
// The early priority sets the environment before the program's ordinary statics are built, as one
// of them might read a settings path.
__attribute__((init_priority(101))) PrivateHome privateHome;

// Nearest-rank percentile on a sorted copy; it returns a measured value and never averages two.
// With 20 runs, p = 0.5 gives index ceil(10) - 1 = 9 and p = 0.95 gives index 18, so the slowest
// run shows only in the range. For p = 0 nothing is subtracted, which keeps the unsigned index
// from wrapping.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(std::ceil(p * v.size())) - (p > 0 ? 1 : 0));
    return v[i];
}

// A photo-like picture: gradients with some texture, so that the encoders have work to do.
QImage makePicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The shift applies to the product x * y. At x = 100, y = 10 in a 4000 x 3000 picture,
            // n = 830 ^ 31 = 801, which gives red 6 + 1 = 7, green 0 + 2 = 2 and blue 200. The
            // masks let sums above 255 wrap, which adds a few hard edges to the gradients.
            const int n = (x * 7 + y * 13) ^ (x * y >> 5);
            line[x] =
                qRgb((x * 255 / w + (n & 15)) & 255, (y * 255 / h + ((n >> 4) & 15)) & 255, (n >> 2) & 255);
        }
    }
    return image;
}

// True only if the program started, ended normally and returned 0. There is no time limit, as
// level 9 on a large picture can take long; error text passes through to our own stderr.
bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// One row of the table. A level of 0 or more also marks the case as PNG when the peers' options
// are chosen.
struct Case
{
    const char *name;
    const char *suffix;
    int level; // PNG compression level, else -1
};

// An empty ms means the tool was not run, and the printing functions below show a dash for it.
// bytes holds the size of the last run's file.
struct Stats
{
    std::vector<double> ms;
    qint64 bytes = 0;
};

// Writes p50/p95 (fastest-slowest) in whole milliseconds. The empty case must leave first, because
// minmax_element would return end iterators that may not be read.
QString summary(const Stats &s)
{
    if (s.ms.empty())
        return QStringLiteral("-");
    const auto mm = std::minmax_element(s.ms.begin(), s.ms.end());
    return QStringLiteral("%1/%2 (%3-%4)")
        .arg(percentile(s.ms, 0.5), 0, 'f', 0)
        .arg(percentile(s.ms, 0.95), 0, 'f', 0)
        .arg(*mm.first, 0, 'f', 0)
        .arg(*mm.second, 0, 'f', 0);
}

// Compares medians, so one slow run on either side hardly moves it: a peer at 300 ms against ours
// at 150 ms gives 2.00.
QString ratio(const Stats &peer, const Stats &ours)
{
    if (peer.ms.empty() || ours.ms.empty())
        return QStringLiteral("-");
    return QString::number(percentile(peer.ms, 0.5) / percentile(ours.ms, 0.5), 'f', 2);
}

// Whole kilobytes of 1024 bytes, rounded down.
QString kb(const Stats &s)
{
    return s.ms.empty() ? QStringLiteral("-") : QString::number(s.bytes / 1024);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 20;
    QList<int> mps{12, 24};
    bool peers = true;
    for (const QString &arg : app.arguments().mid(1)) {
        if (arg.startsWith(QLatin1String("--runs=")))
            runs = std::max(1, arg.mid(7).toInt());
        else if (arg.startsWith(QLatin1String("--mp="))) {
            mps.clear();
            for (const QString &s : arg.mid(5).split(QLatin1Char(',')))
                mps << s.toInt();
        } else if (arg == QLatin1String("--no-peers"))
            peers = false;
    }
    // Empty when vips is not on the PATH; its columns then show dashes and the benchmark still
    // runs.
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vips"));
    QString convert;
    // The first of these fixed paths that exists wins; the PATH is searched only when none does.
    for (const char *c : {"/usr/bin/convert-im6.q16", "/usr/bin/convert-im7.q16", "/usr/bin/convert"})
        if (QFile::exists(QLatin1String(c))) {
            convert = QLatin1String(c);
            break;
        }
    if (convert.isEmpty())
        convert = QStandardPaths::findExecutable(QStringLiteral("convert"));

    const Case cases[] = {{"jpeg q91 optimized", "jpg", -1},
                          {"png level 0", "png", 0},
                          {"png level 5", "png", 5},
                          {"png level 9", "png", 9},
                          {"webp q91", "webp", -1}};
    QTemporaryDir work;
    Lji_manager lji;
    SaveOptionDlg o(&lji, nullptr);
    o.buildWidgets();
    // The same 91 is written out in the peers' options below. Change them together, or the times
    // and sizes no longer compare equal settings.
    o.spinBox_quality->setValue(91);
    o.checkBox_optimized->setChecked(true);
    o.checkBox_progressiveScan->setChecked(false);

    std::printf("%-3s %-19s %24s %24s %24s %8s %8s %8s %7s %7s\n", "MP", "case", "ours p50/p95 (range) ms",
                "vips p50/p95 (range)", "convert p50/p95 (range)", "ours KB", "vips KB", "conv KB", "vips/us",
                "conv/us");
    for (int mp : mps) {
        // Width and height of a 4:3 picture with mp million pixels: 12 gives sqrt(16,000,000) =
        // 4000 by 3000, and 24 gives 5657 by 4242.
        const int w = int(std::lround(std::sqrt(mp * 1e6 * 4 / 3)));
        const int h = w * 3 / 4;
        const QImage picture = makePicture(w, h);
        const QString src = work.filePath(QStringLiteral("src_%1.png").arg(mp));
        const QString ppm = work.filePath(QStringLiteral("src_%1.ppm").arg(mp));
        const QString v = work.filePath(QStringLiteral("src_%1.v").arg(mp));
        picture.save(src, "PNG", 90);
        picture.convertToFormat(QImage::Format_RGB888).save(ppm, "PPM");
        // The .v file is made once and off the clock, so that the timed vips runs do not start by
        // parsing a PPM. If this conversion fails, vips is left out for this picture size.
        const bool haveVips = peers && !vips.isEmpty() && run(vips, {QStringLiteral("copy"), ppm, v});
        const bool haveConvert = peers && !convert.isEmpty();
        for (const Case &c : cases) {
            const QString suffix = QLatin1String(c.suffix);
            o.set_image(src, picture);
            o.is_visible = true;
            o.suffix = suffix;
            // With signals blocked, nothing connected to the two boxes reacts to these changes, so
            // no work they might start overlaps the first timed run. The index equals the PNG
            // level; the other formats leave it at 5.
            o.comboBox_compression->blockSignals(true);
            o.comboBox_compression->setCurrentIndex(c.level < 0 ? 5 : c.level);
            o.comboBox_compression->blockSignals(false);
            o.comboBox_imageFormat->blockSignals(true);
            o.comboBox_imageFormat->setCurrentIndex(3);
            o.comboBox_imageFormat->blockSignals(false);
            const QString vipsFile = work.filePath(QStringLiteral("v.") + suffix);
            const QString convFile = work.filePath(QStringLiteral("c.") + suffix);
            // vipsOut becomes the file name with save options in brackets, such as
            // v.png[compression=5,filter=all]. vipsFile keeps the plain name, which is needed to
            // read the result back and to take its size.
            QString vipsOut = vipsFile;
            QStringList convertOpts;
            if (c.level >= 0) {
                vipsOut += QStringLiteral("[compression=%1,filter=all]").arg(c.level);
                convertOpts << QStringLiteral("-define")
                            << QStringLiteral("png:compression-level=%1").arg(c.level)
                            << QStringLiteral("-define") << QStringLiteral("png:compression-filter=5");
            } else if (suffix == QLatin1String("jpg")) {
                vipsOut += QStringLiteral("[Q=91,optimize_coding,subsample_mode=on]");
                // 2x2,1x1,1x1 gives brightness two samples each way for one of each colour
                // channel, which is 4:2:0 and matches subsample_mode=on for vips.
                convertOpts << QStringLiteral("-quality") << QStringLiteral("91")
                            << QStringLiteral("-sampling-factor") << QStringLiteral("2x2,1x1,1x1")
                            << QStringLiteral("-define") << QStringLiteral("jpeg:optimize-coding=true");
            } else {
                vipsOut += QStringLiteral("[Q=91]");
                convertOpts << QStringLiteral("-quality") << QStringLiteral("91");
            }
            Stats ours, vt, ct;
            for (int r = 0; r < runs; ++r) {
                QElapsedTimer t;
                {
                    // The loop lives for one run only, and its connection goes with it, so a later
                    // signal cannot reach an old loop. Connecting comes before the clock and
                    // before setImage1(), so that the signal is not missed.
                    QEventLoop loop;
                    QObject::connect(&o, &SaveOptionDlg::image1_shown, &loop, &QEventLoop::quit);
                    t.start();
                    o.setImage1();
                    // Keeps this thread handling events until image1_shown arrives; without it a
                    // result handed over from the worker thread could not be delivered.
                    loop.exec();
                    ours.ms.push_back(t.nsecsElapsed() / 1e6);
                }
                // A preview of another size than the source means the encode or decode gave no
                // usable picture, and its time would mean nothing, so the benchmark stops.
                if (o.image1.size() != picture.size()) {
                    std::fprintf(stderr, "%s: no preview\n", c.name);
                    return 1;
                }
                // Read after the time is stored, so that the file lookup is not part of the
                // latency.
                ours.bytes = QFileInfo(o.dirfn_image1).size();
                if (haveVips) {
                    // Two processes, encode then decode: avg has to read every pixel of the
                    // written file. Both process starts are in the time.
                    t.restart();
                    run(vips, {QStringLiteral("copy"), v, vipsOut});
                    run(vips, {QStringLiteral("avg"), vipsFile});
                    vt.ms.push_back(t.nsecsElapsed() / 1e6);
                    vt.bytes = QFileInfo(vipsFile).size();
                }
                if (haveConvert) {
                    t.restart();
                    run(convert, QStringList{ppm} + convertOpts + QStringList{convFile});
                    // Decodes the file just written; the PPM goes to the null device so that no
                    // disk write is added.
                    run(convert, {convFile, QStringLiteral("ppm:") + QProcess::nullDevice()});
                    ct.ms.push_back(t.nsecsElapsed() / 1e6);
                    ct.bytes = QFileInfo(convFile).size();
                }
            }
            std::printf("%-3d %-19s %24s %24s %24s %8s %8s %8s %7s %7s\n", mp, c.name,
                        qPrintable(summary(ours)), qPrintable(summary(vt)), qPrintable(summary(ct)),
                        qPrintable(kb(ours)), qPrintable(kb(vt)), qPrintable(kb(ct)),
                        qPrintable(ratio(vt, ours)), qPrintable(ratio(ct, ours)));
            std::fflush(stdout);
        }
    }
    o.clear_images();
    return 0;
}
