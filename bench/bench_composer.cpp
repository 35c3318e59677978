// Batch convert's colour operations on a generated 24-megapixel picture, one timing per call,
// so that composer_vs_convert.sh can interleave them with ImageMagick's convert.
//   bench_composer --write-input=FILE.ppm   writes the picture the timings use
//   bench_composer --op=NAME                prints the milliseconds of one run of NAME
// NAME: bcg, huesat, improvecolor, sepia, negative.

#include "convert/imagecomposer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QString>

#include <cstdio>

namespace {

QImage makeInput()
{
    const int w = 6000, h = 4000;
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb((x * 255) / w, (y * 255) / h, ((x + y) * 7) & 255);
    }
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString op;
    for (const QString &arg : app.arguments().mid(1)) {
        if (arg.startsWith(QLatin1String("--write-input="))) {
            return makeInput().save(arg.mid(14), "PPM") ? 0 : 1;
        }
        if (arg.startsWith(QLatin1String("--op=")))
            op = arg.mid(5);
    }
    QImage image = makeInput();
    image.bits(); // detached before the clock starts
    QElapsedTimer timer;
    timer.start();
    if (op == QLatin1String("bcg")) {
        const int p[3] = {0, 0, 5}; // exponent 1 / 1.5, as "-gamma 1.5"
        ImageComposer::setBCG(&image, p);
    } else if (op == QLatin1String("huesat")) {
        const int p[2] = {30, 20};
        ImageComposer::setHueSaturation(&image, p);
    } else if (op == QLatin1String("improvecolor")) {
        const int p[1] = {1};
        ImageComposer::improveColor(&image, p);
    } else if (op == QLatin1String("sepia")) {
        ImageComposer::setSepia(&image);
    } else if (op == QLatin1String("negative")) {
        ImageComposer::setNegative(&image);
    } else {
        std::fprintf(stderr, "unknown --op\n");
        return 2;
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    std::printf("%.1f\n", ms);
    // Keeps the work from being optimised away.
    return image.pixel(1, 1) == 0x12345678 ? 3 : 0;
}
