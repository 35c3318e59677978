// Contact sheets of 100 generated 4000 x 3000 JPEGs, 3 x 4 cells on 1024 x 768 pages written as
// JPEG, side by side with ImageMagick's montage making the same sheets (-tile 4x3 -geometry
// 237x200+6+6), once plain and once with -define jpeg:size=474x400 (montage then decodes reduced
// too). Also: the same pictures on A4 pages at 300 DPI, 99-picture horizontal strips, the time to
// the first preview, and the peak memory of each (ours from VmHWM, reset between phases; the
// peer's from /usr/bin/time). Wall-clock timing (QElapsedTimer) for all, runs interleaved,
// median and range printed. Ours runs in the GUI thread; montage uses its default threads.
//
//   bench_contactsheet [--runs=N] [--count=N]

#include "bench/benchstats.h"
#include "print/contactsheetdlg.h"
#include "store/browsingcontext.h"
#include "store/lji_manager.h"
#include "widgets/filetreewidget.h"
#include "widgets/simpleviewdlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadialGradient>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using benchstats::Stats;
using benchstats::stats;
using benchstats::timeMs;

void row(const char *name, const Stats &s, const char *unit = "ms")
{
    std::printf("%-44s %9.1f %s  (%.1f .. %.1f)\n", name, s.median, unit, s.low, s.high);
}

// Peak resident memory since the last reset, in MB.
double peakMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

QImage photo(int seed)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter p(&image);
    QRadialGradient g(400 + seed * 31 % 3000, 300 + seed * 17 % 2400, 3500);
    g.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 120, 250));
    g.setColorAt(0.6, QColor::fromHsv((seed * 37 + 120) % 360, 200, 160));
    g.setColorAt(1, QColor(20, 20, 40));
    p.fillRect(image.rect(), g);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 12; ++i) {
        p.setBrush(QColor::fromHsv((seed * 53 + i * 29) % 360, 180, 200));
        p.drawEllipse(
            QRect((seed * 97 + i * 311) % 3600, (seed * 61 + i * 197) % 2600, 300 + i * 20, 250 + i * 15));
    }
    return image;
}

// Half the memory available now, in MiB: what montage may hold before it spills to disk.
qint64 halfAvailableMib()
{
    QFile f(QStringLiteral("/proc/meminfo"));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("MemAvailable:"))
                return qMax<qint64>(256, line.mid(13).trimmed().split(' ').first().toLongLong() / 2048);
    return 1024;
}

// Debian's ImageMagick policy caps the pixel cache at 256 MiB of memory and 1 GiB of disk, which a
// hundred 12 MP pictures (about 96 MB each at 16 bits a sample) exceed: montage stops with "cache
// resources exhausted". A policy of its own, found before the system's, lets montage hold half
// the available memory and spill the rest into the bench's temporary folder. The user's own
// MAGICK_CONFIGURE_PATH stands.
QProcessEnvironment montageEnvironment(const QString &dir, QString *limits)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (env.contains(QStringLiteral("MAGICK_CONFIGURE_PATH"))) {
        *limits = QStringLiteral("the policy under MAGICK_CONFIGURE_PATH");
        return env;
    }
    const qint64 memory = halfAvailableMib();
    QDir().mkpath(dir);
    QFile policy(dir + QStringLiteral("/policy.xml"));
    if (!policy.open(QIODevice::WriteOnly)) {
        *limits = QStringLiteral("the system's policy");
        return env;
    }
    policy.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<policymap>\n"
                                "  <policy domain=\"resource\" name=\"memory\" value=\"%1MiB\"/>\n"
                                "  <policy domain=\"resource\" name=\"map\" value=\"%2MiB\"/>\n"
                                "  <policy domain=\"resource\" name=\"area\" value=\"16GP\"/>\n"
                                "  <policy domain=\"resource\" name=\"disk\" value=\"64GiB\"/>\n"
                                "</policymap>\n")
                     .arg(memory)
                     .arg(memory * 2)
                     .toUtf8());
    policy.close();
    env.insert(QStringLiteral("MAGICK_CONFIGURE_PATH"), dir);
    env.insert(QStringLiteral("MAGICK_TEMPORARY_PATH"), dir);
    *limits = QStringLiteral("memory %1 MiB, map %2 MiB, disk 64 GiB").arg(memory).arg(memory * 2);
    return env;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    int runs = 5;
    int count = 100;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a.startsWith("--runs="))
            runs = qMax(1, a.mid(7).toInt());
        if (a.startsWith("--count="))
            count = qMax(12, a.mid(8).toInt());
    }

    QStandardPaths::setTestModeEnabled(true);
    QSettings(QStringLiteral("turvanelo"), ContactSheetDlg::settingsApplication()).clear();
    QTemporaryDir tmp;
    const QString folder = tmp.path() + QStringLiteral("/Pictures");
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(folder);
    QDir().mkpath(out);
    std::printf("generating %d JPEGs of 4000 x 3000 ...\n", count);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        names << QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        if (!photo(i).save(folder + QLatin1Char('/') + names.last(), "JPG", 90))
            return 1;
    }

    // Sheets go into the current folder, the pictures' own (the list takes only files below it);
    // they are removed after each run.
    QStringList filters{QStringLiteral("*.jpg")};
    BrowsingContext browsing;
    browsing.setFolder(folder);
    Lji_manager store(&browsing);
    store.saveShowInfo_on = [] { return false; };
    QString thumbFolder;
    QSize thumbBox(100, 70);
    browsing.setThumbBox(thumbBox);
    browsing.setNameFilters(filters);
    QStringList paths;
    for (const QString &n : names)
        paths << folder + QLatin1Char('/') + n;

    auto clearOut = [&] {
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        for (const QString &name : QDir(folder).entryList(QDir::Files))
            if (!names.contains(name))
                QFile::remove(folder + QLatin1Char('/') + name);
    };
    auto makeDialog = [&](bool w, bool h, const QSize &size, int rows, int columns) {
        auto *d = new ContactSheetDlg(&store, &browsing);
        d->checkBox_canvas_w->setChecked(w);
        d->checkBox_canvas_h->setChecked(h);
        d->setEnableDisableWidgets();
        d->spinBox_canvas_w->setValue(size.width());
        d->spinBox_canvas_h->setValue(size.height());
        d->spinBox_canvas_w_nrows->setValue(rows);
        d->spinBox_canvas_h_ncolumns->setValue(columns);
        d->fileTypeCombo->setCurrentIndex(d->fileTypeCombo->findText(QStringLiteral("JPG image (*.jpg)")));
        d->fileTreeWidget->add_items(paths);
        return d;
    };

    QString montage = QStringLiteral("/usr/bin/montage");
    if (!QFileInfo(montage).isExecutable())
        montage = QStandardPaths::findExecutable(QStringLiteral("montage"));
    const bool haveTime = QFileInfo(QStringLiteral("/usr/bin/time")).isExecutable();
    QString limits;
    const QProcessEnvironment magickEnv = montageEnvironment(tmp.path() + QStringLiteral("/magick"), &limits);
    if (!montage.isEmpty())
        std::printf("montage's limits: %s\n", qPrintable(limits));
    auto runMontage = [&](bool reduced, double *peak) {
        QStringList args;
        if (reduced)
            args << QStringLiteral("-define") << QStringLiteral("jpeg:size=474x400");
        args << paths << QStringLiteral("-tile") << QStringLiteral("4x3") << QStringLiteral("-geometry")
             << QStringLiteral("237x200+6+6") << QStringLiteral("-quality") << QStringLiteral("90")
             << out + QStringLiteral("/montage.jpg");
        QProcess p;
        p.setProcessEnvironment(magickEnv);
        if (haveTime) {
            p.start(QStringLiteral("/usr/bin/time"),
                    QStringList{QStringLiteral("-f"), QStringLiteral("%M"), montage} + args);
        } else {
            p.start(montage, args);
        }
        p.waitForFinished(-1);
        const QByteArray err = p.readAllStandardError();
        if (haveTime) {
            const QList<QByteArray> lines = err.trimmed().split('\n');
            *peak = lines.isEmpty() ? 0 : lines.last().trimmed().toDouble() / 1024.0;
        }
        if (p.exitCode() != 0)
            std::printf("montage failed: %s\n", err.constData());
        return p.exitCode() == 0;
    };

    std::vector<double> ours, plain, sized, oursMem, plainMem, sizedMem, a4, a4Mem, strips, stripsMem,
        preview;
    int ourSheets = 0, peerSheets = 0;
    bool plainOk = !montage.isEmpty(), sizedOk = plainOk;
    for (int run = 0; run < runs; ++run) {
        clearOut();
        resetPeak();
        {
            std::unique_ptr<ContactSheetDlg> d(makeDialog(true, true, QSize(1024, 768), 3, 4));
            ours.push_back(timeMs([&] { d->button_create_clicked(true); }));
        }
        oursMem.push_back(peakMb());
        ourSheets = QDir(folder).entryList(QDir::Files).size() - names.size();
        clearOut();

        // Each montage run counts only while it succeeds; a plain run over the policy's memory
        // limits does not hide the reduced-size one.
        double peak = 0;
        if (plainOk) {
            const double ms = timeMs([&] { plainOk = runMontage(false, &peak); });
            if (plainOk) {
                plain.push_back(ms);
                plainMem.push_back(peak);
                peerSheets = QDir(out).entryList(QDir::Files).size();
            }
            clearOut();
        }
        if (sizedOk) {
            const double ms = timeMs([&] { sizedOk = runMontage(true, &peak); });
            if (sizedOk) {
                sized.push_back(ms);
                sizedMem.push_back(peak);
                peerSheets = QDir(out).entryList(QDir::Files).size();
            }
            clearOut();
        }

        resetPeak();
        {
            // A4 at 300 DPI: 2480 x 3508 pixels, 5 x 4 cells.
            std::unique_ptr<ContactSheetDlg> d(makeDialog(true, true, QSize(2480, 3508), 5, 4));
            a4.push_back(timeMs([&] { d->button_create_clicked(true); }));
        }
        a4Mem.push_back(peakMb());
        clearOut();

        resetPeak();
        {
            std::unique_ptr<ContactSheetDlg> d(makeDialog(false, true, QSize(0, 200), 1, 99));
            strips.push_back(timeMs([&] { d->button_create_clicked(true); }));
        }
        stripsMem.push_back(peakMb());
        clearOut();

        {
            std::unique_ptr<ContactSheetDlg> d(makeDialog(true, true, QSize(1024, 768), 3, 4));
            QElapsedTimer t;
            double shown = 0;
            // The preview window is up when its first event arrives.
            QTimer poll;
            poll.setInterval(1);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                auto *w = qobject_cast<SimpleViewDlg *>(QApplication::activeModalWidget());
                if (!w)
                    return;
                shown = t.nsecsElapsed() / 1e6;
                poll.stop();
                w->closeDlg();
            });
            poll.start();
            t.start();
            d->button_create_clicked(false);
            preview.push_back(shown);
        }
        clearOut();
    }

    std::printf("\n%d JPEGs of 4000 x 3000, %d runs, median (range)\n", count, runs);
    std::printf("3 x 4 sheets of 1024 x 768 as JPEG: ours %d files, montage %d files\n", ourSheets,
                peerSheets);
    row("ours", stats(ours));
    if (montage.isEmpty())
        std::printf("montage not found: install imagemagick to compare\n");
    const auto peerRow = [&](const char *name, const std::vector<double> &times, bool ok) {
        if (!ok || times.empty()) {
            std::printf("%-44s failed (see its message above)\n", name);
            return;
        }
        row(name, stats(times));
        std::printf("%-44s %9.2f x ours\n", "", stats(times).median / stats(ours).median);
    };
    if (!montage.isEmpty()) {
        peerRow("montage", plain, plainOk);
        peerRow("montage -define jpeg:size=474x400", sized, sizedOk);
    }
    row("A4 at 300 DPI, 5 x 4 cells (ours)", stats(a4));
    row("99-picture horizontal strips, height 200", stats(strips));
    row("first preview (press to window shown)", stats(preview));
    std::printf("peak memory\n");
    row("ours, 1024 x 768 sheets", stats(oursMem), "MB");
    if (haveTime) {
        if (!plainMem.empty())
            row("montage", stats(plainMem), "MB");
        if (!sizedMem.empty())
            row("montage -define jpeg:size=474x400", stats(sizedMem), "MB");
    }
    row("ours, A4 at 300 DPI", stats(a4Mem), "MB");
    row("ours, 99-picture strips", stats(stripsMem), "MB");
    return 0;
}
