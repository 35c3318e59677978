/*
 * Checks imagescale::lanczos and imagescale::reduced on pictures built in memory from fixed seeds
 * and formulas, so a run needs no picture files and repeats exactly. The helpers make sources
 * (noise, stripes) and compute what to expect in plain double precision, sharing no code with the
 * scaler: reference() runs resample() over rows and then columns, and resample() weighs samples
 * with kernel(). The lanczos tests go from size and format, through flat colours, means and a
 * pixel by pixel comparison, to stripes, transparency and the third argument. The last test holds
 * reduced() to exact box means computed on the spot.
 */
#include "platform/imagescale.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <vector>

namespace {

// The generator is seeded by the caller, so equal arguments give the same picture on each run and
// a failure can be repeated. Each pixel takes one draw, its low three bytes becoming red, green
// and blue, and is opaque.
QImage noise(int w, int h, quint32 seed, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(w, h, format);
    QRandomGenerator rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const quint32 r = rng.generate();
            image.setPixel(x, y, qRgba(int(r & 255), int((r >> 8) & 255), int((r >> 16) & 255), 255));
        }
    return image;
}

// Grey stripes along x: a cosine of the given period in source pixels around 128.
QImage stripes(int w, int h, double period, double amplitude = 100)
{
    // With the default amplitude the values run from 28 to 228, so nothing is clipped to the byte
    // range and the cosine keeps its shape. A larger amplitude than 127 would leave that range.
    // The period need not be whole.
    QImage image(w, h, QImage::Format_RGB32);
    for (int x = 0; x < w; ++x) {
        const int v = int(std::lround(128 + amplitude * std::cos(2 * M_PI * x / period)));
        for (int y = 0; y < h; ++y)
            image.setPixel(x, y, qRgb(v, v, v));
    }
    return image;
}

// The amplitude of a cosine of `period` (in output pixels) along the middle row's green values.
double amplitudeOf(const QImage &image, double period)
{
    // One term of a Fourier sum: the row is multiplied by a cosine and a sine of the wanted
    // period. Taking the hypotenuse of both sums makes the result independent of where the pattern
    // starts.
    const int y = image.height() / 2;
    double c = 0, s = 0;
    const int n = image.width();
    for (int x = 0; x < n; ++x) {
        const double v = qGreen(image.pixel(x, y)) - 128.0;
        c += v * std::cos(2 * M_PI * x / period);
        s += v * std::sin(2 * M_PI * x / period);
    }
    // Over whole periods a cosine of amplitude A sums to A * n / 2, hence the factor 2 / n. The
    // result is exact only when the row holds whole periods; otherwise it is close as long as the
    // row is many periods long.
    return 2 * std::hypot(c, s) / n;
}

// Lanczos-3 in double precision straight from its definition, edges extended: what the scaler
// should give apart from its 8-bit rounding.
double kernel(double x)
{
    x = std::fabs(x);
    // At zero the formula below is 0 / 0; its limit is 1.
    if (x < 1e-12)
        return 1;
    if (x >= 3)
        return 0;
    // Negative between 1 and 2: at 1.5 it is 3 * -1 * 1 / (9.87 * 2.25), about -0.135. These lobes
    // sharpen, and they are why a result can overshoot the range of its input.
    return 3 * std::sin(M_PI * x) * std::sin(M_PI * x / 3) / (M_PI * M_PI * x * x);
}

std::vector<double> resample(const std::vector<double> &in, int n)
{
    const int m = int(in.size());
    const double scale = double(m) / n;
    // When shrinking, the kernel is widened by the ratio so that it also filters out detail too
    // fine for the target; when enlarging it keeps its own width. From 250 to 120 samples the
    // scale is 2.08, so the kernel reaches 6.25 source samples to each side.
    const double stretch = std::max(1.0, scale);
    std::vector<double> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Lines up pixel centres rather than corners. From 4 samples to 2 the scale is 2, and
        // output 0 lies at 0.5, halfway between sources 0 and 1, and output 1 at 2.5. Without the
        // halves the picture would shift.
        const double center = (i + 0.5) * scale - 0.5;
        double sum = 0, wsum = 0;
        // Rounding outwards may take in a sample beyond the kernel's reach, which does no harm as
        // its weight is 0.
        for (int s = int(std::floor(center - 3 * stretch)); s <= int(std::ceil(center + 3 * stretch)); ++s) {
            const double w = kernel((s - center) / stretch);
            // A position outside the line reads its nearest end sample, so the edge is extended
            // instead of fading to black.
            sum += w * in[size_t(std::clamp(s, 0, m - 1))];
            wsum += w;
        }
        // Sampled weights do not add up to exactly 1; dividing by their sum keeps a flat line
        // flat.
        out[size_t(i)] = sum / wsum;
    }
    return out;
}

// One channel (shift 0 blue, 8 green, 16 red) of a picture resampled in double precision.
std::vector<double> reference(const QImage &image, const QSize &size, int shift)
{
    const int w = image.width(), h = image.height();
    // The result of the first pass: target width by source height, kept unrounded and unclamped so
    // that the second pass adds no error of its own.
    std::vector<double> rows(size_t(size.width()) * h);
    for (int y = 0; y < h; ++y) {
        std::vector<double> line(static_cast<size_t>(w));
        for (int x = 0; x < w; ++x)
            line[size_t(x)] = (image.pixel(x, y) >> shift) & 255;
        const std::vector<double> r = resample(line, size.width());
        std::copy(r.begin(), r.end(), rows.begin() + std::ptrdiff_t(y) * size.width());
    }
    std::vector<double> out(static_cast<size_t>(size.width()) * size.height());
    for (int x = 0; x < size.width(); ++x) {
        std::vector<double> column(static_cast<size_t>(h));
        for (int y = 0; y < h; ++y)
            column[size_t(y)] = rows[size_t(y) * size.width() + x];
        const std::vector<double> c = resample(column, size.height());
        // Clamped only here, after both passes, because the negative lobes can push a value below
        // 0 or above 255 beside a sharp edge, and a byte cannot hold that.
        for (int y = 0; y < size.height(); ++y)
            out[size_t(y) * size.width() + x] = std::clamp(c[size_t(y)], 0.0, 255.0);
    }
    return out;
}

} // namespace

// Qt Test runs a slot once for each row of the slot of the same name ending in _data. Each test
// builds its own pictures, so the tests share no state and can run in any order or alone.
class TestImageScale : public QObject
{
    Q_OBJECT

private slots:
    // The three 32-bit formats used here must come back unchanged, while 8-bit grey comes back as
    // RGB32 and RGBA8888 as ARGB32. The sizes include sources smaller than the kernel's reach,
    // single rows and columns, and one axis left as it is.
    void sizeAndFormat_data()
    {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("expected");
        const int rgb = QImage::Format_RGB32, argb = QImage::Format_ARGB32;
        const int pm = QImage::Format_ARGB32_Premultiplied;
        // The sizes in the name divided by ten, which keeps the ratio and saves time.
        QTest::newRow("long side 1920 of 4000 x 3000, a tenth")
            << QSize(400, 300) << QSize(192, 144) << rgb << rgb;
        QTest::newRow("odd ratio down") << QSize(1001, 501) << QSize(333, 167) << rgb << rgb;
        QTest::newRow("odd ratio up") << QSize(7, 5) << QSize(23, 11) << argb << argb;
        QTest::newRow("one axis only") << QSize(90, 40) << QSize(31, 40) << pm << pm;
        QTest::newRow("single pixel up") << QSize(1, 1) << QSize(7, 9) << rgb << rgb;
        QTest::newRow("to a single pixel") << QSize(3, 3) << QSize(1, 1) << argb << argb;
        QTest::newRow("one row") << QSize(17, 1) << QSize(5, 1) << rgb << rgb;
        QTest::newRow("one column, enlarged and thinned") << QSize(1, 5) << QSize(2, 2) << rgb << rgb;
        QTest::newRow("grey") << QSize(40, 30) << QSize(13, 9) << int(QImage::Format_Grayscale8) << rgb;
        QTest::newRow("rgba") << QSize(40, 30) << QSize(13, 9) << int(QImage::Format_RGBA8888) << argb;
        QTest::newRow("same size") << QSize(40, 30) << QSize(40, 30) << argb << argb;
    }
    void sizeAndFormat()
    {
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        QFETCH(int, format);
        QFETCH(int, expected);
        QImage source(from, QImage::Format(format));
        source.fill(Qt::darkCyan);
        const QImage out = imagescale::lanczos(source, to);
        QCOMPARE(out.size(), to);
        QCOMPARE(int(out.format()), expected);
    }

    // An empty source, a zero width and a negative height each give a null image. The later two
    // calls use a valid source, so only the target size can be the cause.
    void emptyGivesNull()
    {
        QVERIFY(imagescale::lanczos(QImage(), QSize(4, 4)).isNull());
        QImage source(8, 8, QImage::Format_RGB32);
        source.fill(Qt::red);
        QVERIFY(imagescale::lanczos(source, QSize(0, 4)).isNull());
        QVERIFY(imagescale::lanczos(source, QSize(4, -1)).isNull());
    }

    // A picture of one colour has only one right answer at any ratio. Weights that do not add up
    // to one after rounding, or an edge blended with something outside the picture, would show as
    // a step in some pixel.
    void flatStaysFlat_data()
    {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::addColumn<int>("format");
        QTest::addColumn<uint>("colour");
        QTest::addColumn<int>("slack");
        const int rgb = QImage::Format_RGB32, argb = QImage::Format_ARGB32;
        const int pm = QImage::Format_ARGB32_Premultiplied;
        // Channels at or near 0 and 255 also catch a value that leaves the byte range and wraps
        // round.
        QTest::newRow("down 2.08") << QSize(833, 625) << QSize(400, 300) << rgb << uint(qRgb(201, 37, 255))
                                   << 0;
        QTest::newRow("down a little")
            << QSize(125, 94) << QSize(120, 90) << rgb << uint(qRgb(0, 128, 17)) << 0;
        QTest::newRow("up 3.3") << QSize(10, 6) << QSize(33, 20) << rgb << uint(qRgb(250, 5, 99)) << 0;
        QTest::newRow("tiny up") << QSize(2, 1) << QSize(9, 4) << rgb << uint(qRgb(1, 254, 77)) << 0;
        // No slack is needed here: with alpha 255, premultiplying and its reverse leave a colour
        // as it was.
        QTest::newRow("opaque with alpha")
            << QSize(61, 47) << QSize(20, 13) << argb << uint(qRgb(200, 100, 50)) << 0;
        // 8-bit premultiplying and back may move a translucent colour by one step.
        QTest::newRow("translucent") << QSize(61, 47) << QSize(20, 13) << argb
                                     << uint(qRgba(200, 100, 50, 128)) << 1;
        QTest::newRow("transparent") << QSize(20, 20) << QSize(7, 30) << argb << uint(qRgba(0, 0, 0, 0)) << 0;
        // In this format no channel may exceed the alpha, and 60, 30 and 10 stay below 90.
        QTest::newRow("premultiplied")
            << QSize(61, 47) << QSize(20, 13) << pm << uint(qRgba(60, 30, 10, 90)) << 0;
    }
    void flatStaysFlat()
    {
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        QFETCH(int, format);
        QFETCH(uint, colour);
        QFETCH(int, slack);
        QImage source(from, QImage::Format(format));
        source.fill(0);
        // Writes the raw 32-bit words, since setPixel() would premultiply the colour again in the
        // premultiplied format. The check below reads raw words for the same reason: pixel() would
        // undo the premultiplying.
        for (int y = 0; y < from.height(); ++y)
            std::fill_n(reinterpret_cast<QRgb *>(source.scanLine(y)), from.width(), QRgb(colour));
        const QImage out = imagescale::lanczos(source, to);
        QCOMPARE(out.size(), to);
        QCOMPARE(int(out.format()), format);
        for (int y = 0; y < to.height(); ++y)
            for (int x = 0; x < to.width(); ++x) {
                const QRgb p = reinterpret_cast<const QRgb *>(out.constScanLine(y))[x];
                // The slack applies to the colour channels only; alpha must match exactly.
                if (qAlpha(p) != qAlpha(colour) || qAbs(qRed(p) - qRed(colour)) > slack ||
                    qAbs(qGreen(p) - qGreen(colour)) > slack || qAbs(qBlue(p) - qBlue(colour)) > slack)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, not %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(p, 8, 16)
                                         .arg(colour, 8, 16)));
            }
    }

    // Resampling must neither brighten nor darken. Noise has the strongest detail, so unevenly
    // spread weights, where some source pixels count for more than others, have the best chance of
    // moving the mean.
    void keepsTheMean_data()
    {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::newRow("down 2.08") << QSize(833, 625) << QSize(400, 300);
        QTest::newRow("down 1.04") << QSize(416, 312) << QSize(400, 300);
        QTest::newRow("down 7") << QSize(700, 350) << QSize(100, 50);
        QTest::newRow("up 2.5") << QSize(40, 30) << QSize(100, 75);
    }
    void keepsTheMean()
    {
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        const QImage source = noise(from.width(), from.height(), 7);
        const QImage out = imagescale::lanczos(source, to);
        QCOMPARE(out.size(), to);
        const auto mean = [](const QImage &image, int shift) {
            double sum = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    sum += (image.pixel(x, y) >> shift) & 255;
            return sum / (double(image.width()) * image.height());
        };
        for (int shift : {0, 8, 16})
            QVERIFY2(std::fabs(mean(out, shift) - mean(source, shift)) < 0.5,
                     qPrintable(QStringLiteral("channel %1: %2 against %3")
                                    .arg(shift)
                                    .arg(mean(out, shift))
                                    .arg(mean(source, shift))));
    }

    void matchesTheDoubleReference_data()
    {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::newRow("down 2.08") << QSize(250, 188) << QSize(120, 90);
        QTest::newRow("down 1.04") << QSize(125, 94) << QSize(120, 90);
        QTest::newRow("down 3 across, up 1.5 down") << QSize(99, 20) << QSize(33, 30);
        QTest::newRow("tiny") << QSize(3, 2) << QSize(2, 5);
    }
    void matchesTheDoubleReference()
    {
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        // Smooth detail, so that the reference's unrounded middle step matters little.
        QImage source = noise(from.width(), from.height(), 3);
        // Noise is softened by going through about half the size: 250 x 188 becomes 126 x 95 and
        // then full size again. The added pixel keeps the small size from becoming empty for tiny
        // pictures.
        source = source.scaled(from / 2 + QSize(1, 1), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .scaled(from, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage out = imagescale::lanczos(source, to);
        QCOMPARE(out.size(), to);
        for (int shift : {0, 8, 16}) {
            const std::vector<double> want = reference(source, to, shift);
            double worst = 0;
            for (int y = 0; y < to.height(); ++y)
                for (int x = 0; x < to.width(); ++x)
                    worst = std::max(worst, std::fabs(double((out.pixel(x, y) >> shift) & 255) -
                                                      want[size_t(y) * to.width() + x]));
            // Rounding the final value to a whole level can cost half a level; the rest of the 1.5
            // leaves room for rounding between the two passes.
            QVERIFY2(worst <= 1.5, qPrintable(QStringLiteral("channel %1 off by %2").arg(shift).arg(worst)));
        }
    }

    // Detail the target can hold survives nearly whole, sharper than the toolkit's smooth scale;
    // detail it cannot hold is filtered out rather than folded into a coarser false pattern.
    void keepsWhatFitsAndDropsWhatDoesNot_data()
    {
        QTest::addColumn<double>("period"); // in source pixels
        QTest::addColumn<double>("factor"); // source over target length
        QTest::addColumn<double>("least");  // of the source amplitude, at the target's period
        QTest::addColumn<double>("most");
        QTest::newRow("period 5 px after a shrink by 1.04") << 5.2 << 1.04 << 0.9 << 1.04;
        QTest::newRow("period 4.2 px after a shrink by 2.08") << 8.74 << 2.08 << 0.85 << 1.04;
        // A period of 3 source pixels becomes 3 / 2.08 = 1.44 target pixels, below the 2 that a
        // pixel grid needs to show a wave, so almost nothing of it may remain.
        QTest::newRow("finer than the target can hold") << 3.0 << 2.08 << 0.0 << 0.05;
    }
    void keepsWhatFitsAndDropsWhatDoesNot()
    {
        QFETCH(double, period);
        QFETCH(double, factor);
        QFETCH(double, least);
        QFETCH(double, most);
        const QImage source = stripes(1040, 8, period);
        // Both factors divide 1040 into a whole number, 1000 and 500, so the real ratio is exactly
        // the factor and the expected period holds along the whole row.
        const QSize to(int(std::lround(1040 / factor)), 4);
        const QImage out = imagescale::lanczos(source, to);
        // What the pattern becomes in the output: the same period, or its alias when too fine.
        double outPeriod = period / factor;
        // A wave too fine for the grid shows up at the frequency left over to one cycle per pixel.
        // Period 1.44 is 0.693 cycles per pixel, which folds to 0.307, a false period of 3.26
        // pixels. This holds for periods between 1 and 2.
        if (outPeriod < 2)
            outPeriod = 1 / std::fabs(1 - 1 / outPeriod);
        // Divided by the default amplitude of stripes(), so 1 means the pattern survived whole.
        const double kept = amplitudeOf(out, outPeriod) / 100;
        QVERIFY2(kept >= least && kept <= most, qPrintable(QString::number(kept)));
        if (least > 0) {
            const QImage smooth = source.scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const double soft = amplitudeOf(smooth, outPeriod) / 100;
            QVERIFY2(kept > soft + 0.05, qPrintable(QStringLiteral("%1 against %2").arg(kept).arg(soft)));
        }
    }

    // Filtered premultiplied: the colour of fully transparent pixels never shows.
    void transparentPixelsLendNoColour_data()
    {
        QTest::addColumn<QSize>("to");
        QTest::newRow("down") << QSize(37, 20);
        QTest::newRow("up") << QSize(230, 90);
    }
    void transparentPixelsLendNoColour()
    {
        QFETCH(QSize, to);
        QImage source(80, 40, QImage::Format_ARGB32);
        // A chequerboard of 5 pixel squares, opaque blue and fully transparent red, so that the
        // kernel mixes both kinds around each border. Any red in the output can only come from
        // pixels that nobody can see.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 80; ++x)
                source.setPixel(x, y, (x / 5 + y / 5) % 2 ? qRgba(255, 0, 0, 0) : qRgba(0, 0, 255, 255));
        const QImage out = imagescale::lanczos(source, to);
        QCOMPARE(out.format(), QImage::Format_ARGB32);
        int seen = 0;
        for (int y = 0; y < to.height(); ++y)
            for (int x = 0; x < to.width(); ++x) {
                const QRgb p = out.pixel(x, y);
                // With alpha 0 a pixel has no visible colour, so there is nothing to check.
                if (qAlpha(p) == 0)
                    continue;
                ++seen;
                QVERIFY2(qRed(p) == 0 && qGreen(p) == 0,
                         qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(p, 8, 16)));
                // Turning a premultiplied colour back divides by alpha, which magnifies rounding:
                // at alpha 32 one step of blue is about 8 levels. Fainter pixels are therefore
                // checked for red and green only.
                if (qAlpha(p) > 32)
                    QVERIFY2(qBlue(p) >= 250,
                             qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(p, 8, 16)));
            }
        // Without this, an output that is transparent throughout would skip each check above and
        // pass.
        QVERIFY(seen > 0);
    }

    // The third argument must not change a single pixel. None of the four lengths is a multiple of
    // 4, so neither rows nor columns can be split evenly into four parts, and a seam at a join
    // would show.
    void threadsGiveTheSamePicture()
    {
        const QImage source = noise(301, 203, 11, QImage::Format_ARGB32);
        const QImage one = imagescale::lanczos(source, QSize(97, 151), 1);
        const QImage four = imagescale::lanczos(source, QSize(97, 151), 4);
        QCOMPARE(four, one);
    }

    // A 1-bit page (a fax) reduced a whole number of times: each pixel is the rounded mean of its
    // box of page pixels, whatever the bit order, the box's place in the bytes or how dense the ink.
    void onePageBitReducedToBoxMeans_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("factor");
        QTest::addColumn<int>("percentInk");
        QTest::addColumn<QRgb>("paper");
        QTest::addColumn<QRgb>("ink");
        QTest::addColumn<QSize>("boxes");
        // An odd number of boxes per row with odd factors moves the boxes through the bytes: by 3,
        // they start at bits 0, 3, 6, 1, 4, 7, 2 and 5 in turn, and the row of 111 pixels ends
        // inside a byte.
        const QSize boxes(37, 23);
        const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
        QTest::newRow("sparse ink, by 5") << int(QImage::Format_Mono) << 5 << 3 << white << black << boxes;
        QTest::newRow("half ink, by 2") << int(QImage::Format_Mono) << 2 << 50 << white << black << boxes;
        QTest::newRow("half ink, by 3, low bit first") << int(QImage::Format_MonoLSB) << 3 << 50 << white << black << boxes;
        QTest::newRow("dense ink, by 7") << int(QImage::Format_Mono) << 7 << 97 << white << black << boxes;
        QTest::newRow("half ink, by 12") << int(QImage::Format_Mono) << 12 << 50 << white << black << boxes;
        QTest::newRow("white ink on black, by 29") << int(QImage::Format_Mono) << 29 << 40 << black << white << boxes;
        QTest::newRow("blue ink, by 4, low bit first")
            << int(QImage::Format_MonoLSB) << 4 << 30 << qRgb(250, 240, 200) << qRgb(20, 40, 160) << boxes;
        // Boxes taller than a count of 255 rows holds.
        QTest::newRow("dense ink, by 300") << int(QImage::Format_Mono) << 300 << 97 << white << black << QSize(3, 2);
    }

    void onePageBitReducedToBoxMeans()
    {
        QFETCH(int, format);
        QFETCH(int, factor);
        QFETCH(int, percentInk);
        QFETCH(QRgb, paper);
        QFETCH(QRgb, ink);
        QFETCH(QSize, boxes);
        const int ow = boxes.width(), oh = boxes.height();
        QImage page(ow * factor, oh * factor, QImage::Format(format));
        // In a 1-bit image setPixel() takes an index into this table, while pixel() returns the
        // colour found there. Index 0 is thus paper and 1 is ink, whichever of them is darker.
        page.setColor(0, paper);
        page.setColor(1, ink);
        // The seed comes from the row's own numbers, 503 for a factor of 5 and 3 percent, so each
        // row draws the same page on every run.
        QRandomGenerator rng(quint32(factor * 100 + percentInk));
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                page.setPixel(x, y, int(rng.bounded(100)) < percentInk ? 1 : 0);
        // Blank runs longer than a machine word, as between a fax's lines of text.
        for (int y = 0; y < page.height(); y += 3)
            for (int x = 0; x < page.width() / 2; ++x)
                page.setPixel(x, y, 0);
        const QImage out = imagescale::reduced(page, QSize(ow, oh));
        QCOMPARE(out.size(), QSize(ow, oh));
        const int n = factor * factor;
        for (int oy = 0; oy < oh; ++oy)
            for (int ox = 0; ox < ow; ++ox) {
                // Summed through pixel(), which hides the bit order, so the expected value does
                // not depend on how the page is packed. The largest box, 300 x 300 white pixels,
                // sums to 22,950,000 and fits an int.
                int r = 0, g = 0, b = 0;
                for (int y = oy * factor; y < (oy + 1) * factor; ++y)
                    for (int x = ox * factor; x < (ox + 1) * factor; ++x) {
                        const QRgb p = page.pixel(x, y);
                        r += qRed(p);
                        g += qGreen(p);
                        b += qBlue(p);
                    }
                // Adding half the count before the whole-number division rounds to nearest, with
                // halves going up. Two white pixels in a box of four give (510 + 2) / 4 = 128,
                // where plain division would give 127.
                const QRgb want = qRgb((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n);
                const QRgb got = out.pixel(ox, oy);
                if (got != want)
                    QFAIL(qPrintable(QStringLiteral("%1,%2: %3, not %4").arg(ox).arg(oy).arg(got, 8, 16).arg(want, 8, 16)));
            }
    }
};

// QImage works without a GUI application, so the core one is enough and no display is needed. The
// moc file is included after it because the class with Q_OBJECT is defined in this source file,
// not in a header.
QTEST_GUILESS_MAIN(TestImageScale)
#include "tst_imagescale.moc"
