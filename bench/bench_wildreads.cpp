// Pictures from the wild that cost more than their size says: a fax page Qt's TIFF reader cannot
// read small, and a tiny PNG whose compressed texts inflate to megabytes. Each is read whole, as
// the viewer's fit view reads it and as the thumbnail writer reads it, the way Qt's reader does it
// alone ("qt": its scaled read, as the program read before) and the program's way, interleaved.
//
//   bench_wildreads [rounds] [row]
//
// Prints median and range in milliseconds per path; with `row`, only the rows whose name holds
// it are run (to profile one path alone, e.g. "fax.tif fit, viewer").

#include "benchstats.h"
#include "tests/support/faxtiff.h"
#include "tests/support/wildpictures.h"

#include "browse/thumbnailwriter.h"
#include "metadata/exifinfo.h"
#include "store/jpginfo.h"
#include "viewer/viewdecode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>


#include <cstdio>
#include <map>
#include <vector>

namespace {

// A page of 3307 x 4677 (A4 at 400 dpi), CCITT G4, with lines of text-like strokes.
bool writeFax(const QString &path)
{
    const int height = 4677;
    return faxtiff::write(path, 3307, height, [height](int y, std::vector<unsigned char> &row) {
        // Lines of "letters" 30 rows high with 14 rows of space between: strokes of varied width.
        const bool textLine = y % 44 < 30 && y > 300 && y < height - 300;
        for (size_t b = 40; textLine && b + 40 < row.size(); ++b) {
            const size_t k = b * 131 + size_t(y % 44) * 7 + size_t(y / 44) * 17;
            row[b] = k % 7 == 0 ? 0xff : k % 3 == 0 ? 0x18 : k % 5 == 0 ? 0xc3 : 0x00;
        }
    });
}

// A 64 x 48 PNG with three zTXt chunks of 2 MiB of text each (a few kilobytes of file).
bool writeTextPng(const QString &path)
{
    const QByteArray png = wild::pngWithBigTexts(QSize(64, 48), 3, 2 * 1024 * 1024);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(png) == png.size();
}

QSize fitted(const QSize &stored, const QSize &box)
{
    return stored.scaled(box, Qt::KeepAspectRatio);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 9;
    const std::string only = argc > 2 ? argv[2] : "";
    QTemporaryDir dir;
    const QString fax = dir.filePath("fax.tif"), png = dir.filePath("notes.png");
    if (!writeFax(fax) || !writeTextPng(png)) {
        std::fprintf(stderr, "cannot write the pictures\n");
        return 1;
    }
    std::printf("fax.tif %lld bytes, notes.png %lld bytes, %d rounds\n", QFileInfo(fax).size(),
                QFileInfo(png).size(), rounds);
    const QSize screen(1280, 800), box(160, 120);
    const QString thumbs = dir.filePath("thumbs");
    QDir().mkpath(thumbs);

    std::map<std::string, std::vector<double>> times;
    const auto timed = [&times, &only](const std::string &row, const std::function<void()> &f) {
        if (row.find(only) != std::string::npos)
            times[row].push_back(benchstats::timeMs(f));
    };
    // Read once here: Qt's PNG reader inflates the texts to tell the size.
    const std::map<QString, QSize> storedSizes{{fax, QImageReader(fax).size()}, {png, QImageReader(png).size()}};
    for (int round = 0; round < rounds; ++round) {
        for (const QString &path : {fax, png}) {
            const std::string name = QFileInfo(path).fileName().toStdString();
            const QSize stored = storedSizes.at(path);
            // Qt's reader alone: whole, and with a scaled size (as the program read before).
            timed(name + " full, qt", [&] { QImageReader(path).read(); });
            timed(name + " fit, qt", [&] {
                QImageReader r(path);
                r.setScaledSize(fitted(stored, screen));
                r.read();
            });
            timed(name + " thumbnail, qt", [&] {
                QImageReader r(path);
                r.setScaledSize(fitted(stored, box));
                r.read();
            });
            // The program's paths.
            timed(name + " full, viewer", [&] {
                QImageReader r;
                ViewDecodeRequest request;
                request.path = path;
                request.fit = false;
                viewdecode::decode(r, request);
            });
            timed(name + " fit, viewer", [&] {
                QImageReader r;
                ViewDecodeRequest request;
                request.path = path;
                request.fit = true;
                request.fitting.widget = screen;
                request.fitting.mode = zoommath::FitBoth;
                viewdecode::decode(r, request);
            });
            timed(name + " thumbnail, writer", [&] {
                ExifInfo exif;
                ThumbnailWriter writer(&exif);
                ThumbnailJob job;
                job.folder = dir.path();
                job.thumbFolder = thumbs;
                job.box = box;
                JpgInfo record = JpgInfo::newEntry(QFileInfo(path).fileName(), false);
                writer.writeThumbnail(record, job);
                writer.releaseFile();
            });
        }
    }
    for (const auto &t : times) {
        const benchstats::Stats s = benchstats::stats(t.second);
        std::printf("%-32s median %8.1f ms  range %8.1f .. %8.1f\n", t.first.c_str(), s.median, s.low, s.high);
    }
    return 0;
}
