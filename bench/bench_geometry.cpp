// The edit window's geometry tools as single runs from a file to a file, so that a script can time
// them the same way as peer command-line tools (whole process, decode and encode included):
//   bench_geometry --write-input=BASE        writes BASE.ppm and BASE.jpg, 6000 x 4000
//   bench_geometry scale IN OUT W H          Scale Image from the picture (decoded whole)
//   bench_geometry scale-file IN OUT W H     Scale Image from the file (decoder scales)
//   bench_geometry tilt IN OUT DEGREES       Tilt: rotate, then crop to the largest frame
//   bench_geometry canvas IN OUT W H         Resize Canvas, centre anchor, white

#include "edit/editgeometry.h"

#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

const qint64 Budget = qint64(256) * 1000 * 1000;

QImage makePicture()
{
    QImage img(6000, 4000, QImage::Format_ARGB32);
    QRandomGenerator rng(37);
    for (int y = 0; y < img.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int grain = int(rng.bounded(24u)) - 12;
            const int block = ((x / 300) + (y / 300)) % 2 ? 50 : 0;
            line[x] = qRgb(qBound(0, x * 255 / 6000 + grain + block, 255),
                           qBound(0, y * 255 / 4000 + grain, 255), qBound(0, 128 + grain - block, 255));
        }
    }
    return img;
}

QImage load(const char *path)
{
    QImage image(QString::fromLocal8Bit(path));
    // In place where the toolkit can (32-bit RGB is already the same bytes), as the edit window
    // holds its picture in this format before any tool runs.
    if (!image.isNull() && image.format() != QImage::Format_ARGB32)
        image = std::move(image).convertToFormat(QImage::Format_ARGB32);
    return image;
}

bool save(QImage image, const char *path)
{
    // The same output for every tool: plain 8-bit RGB, converted in place.
    return std::move(image).convertToFormat(QImage::Format_RGB32).save(QString::fromLocal8Bit(path));
}

int fail(const char *what)
{
    std::fprintf(stderr, "bench_geometry: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && std::strncmp(argv[1], "--write-input=", 14) == 0) {
        const QString base = QString::fromLocal8Bit(argv[1] + 14);
        const QImage image = makePicture().convertToFormat(QImage::Format_RGB32);
        if (!image.save(base + QStringLiteral(".ppm")) ||
            !image.save(base + QStringLiteral(".jpg"), "JPG", 90))
            return fail("cannot write the input");
        return 0;
    }
    if (argc < 5)
        return fail("usage: scale|scale-file|tilt|canvas IN OUT ARGS");
    const QByteArray op = argv[1];
    const char *in = argv[2];
    const char *out = argv[3];
    if (op == "scale-file") {
        if (argc < 6)
            return fail("scale-file IN OUT W H");
        QImage image;
        double sw = 0, sh = 0;
        QString error;
        if (!editgeometry::scaleFromFile(
                QString::fromLocal8Bit(in), JpgInfo::newEntry(QStringLiteral("in"), false),
                QSize(atoi(argv[4]), atoi(argv[5])), Budget, &image, &sw, &sh, &error))
            return fail("scale from file failed");
        return save(std::move(image), out) ? 0 : fail("cannot write");
    }
    const QImage image = load(in);
    if (image.isNull())
        return fail("cannot read the input");
    QImage result;
    if (op == "scale") {
        if (argc < 6)
            return fail("scale IN OUT W H");
        result = editgeometry::scaledImage(image, QSize(atoi(argv[4]), atoi(argv[5])), Budget);
    } else if (op == "tilt") {
        const double degrees = atof(argv[4]);
        const QImage turned = editgeometry::tiltedImage(image, degrees);
        const QSizeF frame = editgeometry::tiltFrameSize(degrees, image.size());
        const QRectF rect((turned.width() - frame.width()) / 2, (turned.height() - frame.height()) / 2,
                          frame.width(), frame.height());
        const QRect cut = editgeometry::cropRect(rect);
        QPainterPath outline;
        outline.addRect(0, 0, cut.width(), cut.height());
        result = editgeometry::cropImage(turned, QRectF(cut), outline, Budget);
    } else if (op == "canvas") {
        if (argc < 6)
            return fail("canvas IN OUT W H");
        const QSizeF canvas(atof(argv[4]), atof(argv[5]));
        result = editgeometry::canvasImage(image, canvas, editgeometry::anchorOffset(4, image.size(), canvas),
                                           Qt::white, Budget);
    } else {
        return fail("unknown operation");
    }
    if (result.isNull())
        return fail("operation refused");
    return save(std::move(result), out) ? 0 : fail("cannot write");
}
