// Timing of the print dialog's page on a generated 24-megapixel JPEG on A4 at 600 DPI: the
// first preview, repaints after an anchor, header or zoom change (no re-preparation) and after
// a gamma change, and the page printed to a PDF file side by side with ImageMagick's convert
// making the same page (picture fitted into the printable area, centred on A4 at 600 DPI). Debian's
// ImageMagick refuses to write PDF (its security policy), so the peer's page is a JPEG at quality
// 94, the quality at which Qt's PDF writer embeds the picture.
// Plain wall-clock timing (QElapsedTimer) for both, runs interleaved; median and range printed.
//
//   bench_print [--runs=N]

#include "bench/benchstats.h"
#include "print/printdialog.h"
#include "store/browsingcontext.h"
#include "store/lji_manager.h"
#include "widgets/buttons9widget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using benchstats::Stats;
using benchstats::stats;
using benchstats::timeMs;

void row(const char *name, const Stats &s)
{
    std::printf("%-34s %9.1f ms  (%.1f .. %.1f)\n", name, s.median, s.low, s.high);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 7;
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--runs="))
            runs = qMax(1, QByteArray(argv[i]).mid(7).toInt());

    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir tmp;
    const QString folder = tmp.path();
    QImage picture(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qRgb((x * 255) / 6000, (y * 255) / 4000, ((x ^ y) & 0xff));
    }
    const QString jpeg = folder + QStringLiteral("/big.jpg");
    if (!picture.save(jpeg, "JPG", 90))
        return 1;
    picture = QImage();

    QStringList filters{QStringLiteral("*.jpg")};
    BrowsingContext browsing;
    browsing.setFolder(folder);
    browsing.setNameFilters(filters);
    Lji_manager store(&browsing);

    std::vector<double> first, anchor, header, zoom, gamma, ours, peer;
    // Debian's ImageMagick, ahead of any other "convert" on the path.
    QString convert = QStringLiteral("/usr/bin/convert");
    if (!QFileInfo(convert).isExecutable())
        convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    const bool haveConvert = !convert.isEmpty();
    bool peerWrote = true;
    for (int run = 0; run < runs; ++run) {
        PrintDialog dialog(&store, &browsing);
        dialog.printer->setPageSize(QPageSize(QPageSize::A4));
        dialog.printer->setResolution(600);
        dialog.resize(1200, 900);
        dialog.show();
        QCoreApplication::processEvents();

        first.push_back(timeMs([&] { dialog.setItems({QStringLiteral("big.jpg")}); }));
        int id = 0;
        anchor.push_back(timeMs([&] { dialog.buttons9_pos->buttonGroup->button(id++ % 9)->click(); }));
        header.push_back(timeMs([&] {
            dialog.lineEdit_hf[0]->setText(QStringLiteral("$B.$E $X run %1").arg(run));
            emit dialog.lineEdit_hf[0]->editingFinished();
        }));
        zoom.push_back(timeMs([&] {
            dialog.spinBox_percent->setValue(50 + run);
            dialog.update_preview();
        }));
        gamma.push_back(timeMs([&] { dialog.spinBox_gamma->setValue(10 + run); }));

        // Printing prepares the picture afresh, as a first print would.
        const QString pdf = folder + QStringLiteral("/ours.pdf");
        dialog.ask_pdf_file_name = [&] { return pdf; };
        dialog.spinBox_gamma->setValue(0);
        dialog.pictureCache.clear();
        ours.push_back(timeMs([&] { dialog.printCurrent(); }));

        if (haveConvert) {
            const QRect r = dialog.printer->pageRect(QPrinter::DevicePixel).toRect();
            const QSize paper = dialog.printer->paperRect(QPrinter::DevicePixel).toRect().size();
            const QStringList args{jpeg,
                                   QStringLiteral("-resize"),
                                   QStringLiteral("%1x%2").arg(r.width()).arg(r.height()),
                                   QStringLiteral("-background"),
                                   QStringLiteral("white"),
                                   QStringLiteral("-gravity"),
                                   QStringLiteral("center"),
                                   QStringLiteral("-extent"),
                                   QStringLiteral("%1x%2").arg(paper.width()).arg(paper.height()),
                                   QStringLiteral("-units"),
                                   QStringLiteral("PixelsPerInch"),
                                   QStringLiteral("-density"),
                                   QStringLiteral("600"),
                                   QStringLiteral("-quality"),
                                   QStringLiteral("94"),
                                   folder + QStringLiteral("/peer.jpg")};
            peer.push_back(timeMs([&] {
                QProcess p;
                p.start(convert, args);
                p.waitForFinished(-1);
            }));
            peerWrote = peerWrote && QFileInfo(folder + QStringLiteral("/peer.jpg")).size() > 0;
            QFile::remove(folder + QStringLiteral("/peer.jpg"));
        }
        dialog.reject();
    }

    std::printf("24 MP JPEG (6000 x 4000) on A4 at 600 DPI, %d runs, median (range)\n", runs);
    row("first preview (read + prepare)", stats(first));
    row("repaint after an anchor change", stats(anchor));
    row("repaint after a header change", stats(header));
    row("repaint after a zoom change", stats(zoom));
    row("repaint after a gamma change", stats(gamma));
    row("page printed to PDF (ours)", stats(ours));
    if (!peer.empty() && !peerWrote) {
        std::printf("%s did not write the page: install imagemagick to compare\n", qPrintable(convert));
    } else if (!peer.empty()) {
        row("same page by convert (JPEG)", stats(peer));
        std::printf("convert / ours: %.2f\n", stats(peer).median / stats(ours).median);
    } else {
        std::printf("convert not found: install imagemagick to compare\n");
    }
    return 0;
}
