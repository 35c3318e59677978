#include "testsupport.h"

#include "effectsfixture.h"

#include "edit/imageeffects_p.h"

#include <cmath>
#include <vector>

Q_DECLARE_METATYPE(ImageEffects::Options)

namespace {

QImage greyRow(const std::vector<int> &levels)
{
    QImage image(int(levels.size()), 1, QImage::Format_ARGB32);
    for (size_t i = 0; i < levels.size(); ++i)
        image.setPixel(int(i), 0, qRgb(levels[i], levels[i], levels[i]));
    return image;
}

// The recursive Gaussian written out one line at a time, as plainly as possible.
void referenceLine(std::vector<float> &x, const ImageEffects::GaussCoefficients &c)
{
    const int n = int(x.size());
    std::vector<float> w(x.size());
    auto wAt = [&](int i) { return w[size_t(std::max(i, 0))]; };
    w[0] = x[0];
    for (int i = 1; i < n; ++i)
        w[size_t(i)] =
            c.B * x[size_t(i)] + (c.b1 * wAt(i - 1) + c.b2 * wAt(i - 2) + c.b3 * wAt(i - 3)) / c.b0;
    auto xAt = [&](int i) { return x[size_t(std::min(i, n - 1))]; };
    for (int i = n - 1; i >= 0; --i)
        x[size_t(i)] =
            c.B * w[size_t(i)] + (c.b1 * xAt(i + 1) + c.b2 * xAt(i + 2) + c.b3 * xAt(i + 3)) / c.b0;
}

QImage referenceBlur(const QImage &in, int sigma)
{
    QImage out = in.convertToFormat(QImage::Format_ARGB32);
    const int W = out.width(), H = out.height();
    const ImageEffects::GaussCoefficients c = ImageEffects::gaussianCoefficients(sigma);
    for (const int shift : {16, 8, 0}) {
        std::vector<float> data(size_t(W) * H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                data[size_t(y) * W + x] = float((out.pixel(x, y) >> shift) & 0xff) * (1.0f / 255);
        for (int y = 0; y < H; ++y) {
            std::vector<float> line(data.begin() + y * W, data.begin() + (y + 1) * W);
            referenceLine(line, c);
            std::copy(line.begin(), line.end(), data.begin() + y * W);
        }
        for (int x = 0; x < W; ++x) {
            std::vector<float> column(static_cast<size_t>(H));
            for (int y = 0; y < H; ++y)
                column[size_t(y)] = data[size_t(y) * W + x];
            referenceLine(column, c);
            for (int y = 0; y < H; ++y)
                data[size_t(y) * W + x] = column[size_t(y)];
        }
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const float v = data[size_t(y) * W + x] * 255;
                const int level = v <= 0 ? 0 : v >= 255 ? 255 : int(v);
                const QRgb p = out.pixel(x, y);
                out.setPixel(x, y, (p & ~(0xffu << shift)) | (quint32(level) << shift) | 0xff000000u);
            }
    }
    return out;
}

// The Gaussian's vector builds a test can ask for; each must give the reference's bits.
const struct
{
    const char *name;
    int limit;
} kVectorBuilds[] = {{"widest", 0}, {"plain", 1}, {"avx2 at most", 2}};

// Puts the widest build back when a test ends, whatever it asked for.
struct VectorBuild
{
    explicit VectorBuild(int limit) { effects_detail::setGaussVectorLimit(limit); }
    ~VectorBuild() { effects_detail::setGaussVectorLimit(0); }
};

// Every sigma on the recursive filter while a test holds it against its own form; puts the usual
// choice back when the test ends.
struct RecursiveOnly
{
    RecursiveOnly() { effects_detail::setGaussRecursiveOnly(true); }
    ~RecursiveOnly() { effects_detail::setGaussRecursiveOnly(false); }
};

// The Gaussian itself, in doubles: the sampled kernel exp(-t^2 / 2 sigma^2) out to six sigmas,
// normalised, rows and columns past the edges repeating the edge ones; levels before truncation.
std::vector<double> trueGaussian(const QImage &in, int sigma, int shift)
{
    const int W = in.width(), H = in.height(), r = 6 * sigma;
    std::vector<double> k(size_t(2 * r + 1));
    double sum = 0;
    for (int t = -r; t <= r; ++t)
        sum += k[size_t(t + r)] = std::exp(-double(t * t) / (2.0 * sigma * sigma));
    for (double &w : k)
        w /= sum;
    std::vector<double> rows(size_t(W) * H), out(size_t(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double v = 0;
            for (int t = -r; t <= r; ++t)
                v += k[size_t(t + r)] * ((in.pixel(std::clamp(x + t, 0, W - 1), y) >> shift) & 0xff);
            rows[size_t(y) * W + x] = v;
        }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double v = 0;
            for (int t = -r; t <= r; ++t)
                v += k[size_t(t + r)] * rows[size_t(std::clamp(y + t, 0, H - 1)) * W + x];
            out[size_t(y) * W + x] = v;
        }
    return out;
}

// Hard edges, a bright stripe along the left and top borders, single bright pixels and a grain
// of noise, each channel its own, with varied alpha.
QImage structured(int w, int h)
{
    QImage image = noise(w, h, quint32(w * 7 + h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb n = image.pixel(x, y);
            const int red = x < 2 || y < 1 ? 255 : x > w / 2 ? 200 : 20;
            const int green = (x + y) % 9 == 0 ? 255 : y > h / 3 ? 10 : 120;
            const int blue = x == w - 1 ? 250 : (x / 3 + y / 3) % 2 ? 230 : 0;
            image.setPixel(x, y,
                           qRgba(std::min(255, red + (qRed(n) & 7)), green,
                                 std::min(255, blue + (qBlue(n) & 15)), qAlpha(n)));
        }
    return image;
}

int maxDiff(const QImage &a, const QImage &b)
{
    int d = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            d = std::max({d, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q)),
                          qAbs(qAlpha(p) - qAlpha(q))});
        }
    return d;
}

} // namespace

// Neighbourhood filters, the Gaussian family, the level stretches and the repairs.
class TestImageEffectsFilters : public QObject
{
    Q_OBJECT

private slots:
    void coefficients_data()
    {
        QTest::addColumn<int>("sigma");
        QTest::addColumn<double>("q");
        // q = 3.97156 - 4.14554 * sqrt(1 - 0.26891 sigma) below 2.5, else 0.98711 sigma - 0.96330
        QTest::newRow("1") << 1 << 0.426958;
        QTest::newRow("2") << 2 << 1.153232;
        QTest::newRow("3") << 3 << 1.998030;
        QTest::newRow("50") << 50 << 48.39220;
    }

    void coefficients()
    {
        QFETCH(int, sigma);
        QFETCH(double, q);
        const ImageEffects::GaussCoefficients c = ImageEffects::gaussianCoefficients(sigma);
        QVERIFY(qAbs(c.b3 - 0.422205 * q * q * q) <= 1e-4 * c.b3);
        QVERIFY(qAbs(c.b0 - (1.57825 + 2.44413 * q + 1.4281 * q * q + 0.422205 * q * q * q)) <= 1e-4 * c.b0);
        // Unit gain.
        QVERIFY(qAbs(c.B + (c.b1 + c.b2 + c.b3) / c.b0 - 1) < 1e-5);
    }

    // The recursive filter (sixteen rows or ninety-six columns at once, in every vector build) equals
    // the one-line-at-a-time form, at small sigmas too, where the blur itself takes the direct
    // convolution.
    void blurMatchesReference_data()
    {
        QTest::addColumn<int>("sigma");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("build");
        const struct
        {
            const char *name;
            int sigma;
            QSize size;
        } cases[] = {
            {"sigma 1", 1, QSize(37, 23)},
            {"sigma 2", 2, QSize(17, 40)},
            {"sigma 3", 3, QSize(33, 5)},
            {"sigma 10", 10, QSize(50, 19)},
            {"one row", 4, QSize(21, 1)},
            {"one column", 4, QSize(1, 21)},
            {"one pixel", 2, QSize(1, 1)},
            // Rows go 48 at a time (three groups of sixteen), columns in strips of 96 pixels, then
            // the narrower rest; in the AVX2 build rows 32 at a time (four groups of eight) and
            // strips of 32 pixels.
            {"one narrow strip and band exactly", 4, QSize(32, 32)},
            {"narrow strips and one pixel, a band and seven rows", 3, QSize(65, 39)},
            {"strips and the rest", 2, QSize(150, 30)},
            {"one strip exactly", 10, QSize(96, 16)},
            {"two strips and one pixel", 3, QSize(193, 12)},
            {"a band of sixteen, sixteen and one", 5, QSize(40, 33)},
            {"wide and low", 50, QSize(97, 3)},
            {"narrow and tall, two bands and one row", 2, QSize(3, 97)},
        };
        for (const auto &build : kVectorBuilds)
            for (const auto &c : cases)
                QTest::newRow(qPrintable(
                    QString::fromLatin1("%1, %2").arg(QLatin1String(c.name), QLatin1String(build.name))))
                    << c.sigma << c.size << build.limit;
    }

    void blurMatchesReference()
    {
        QFETCH(int, sigma);
        QFETCH(QSize, size);
        QFETCH(int, build);
        const VectorBuild use(build);
        const RecursiveOnly recursive;
        const QImage picture = noise(size.width(), size.height(), quint32(sigma * 131 + size.width()));
        Editor e(picture);
        QCOMPARE(e.apply(12, {0, sigma}), ImageEffects::Status::Applied);
        QCOMPARE(e.current, referenceBlur(picture, sigma));
    }

    // Large enough to be split over threads; any split and any vector build gives the same bits,
    // with a selection or without.
    void blurSameForAnySplit_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("build");
        QTest::addColumn<bool>("selection");
        QTest::newRow("odd sizes, two threads") << QSize(301, 243) << 2 << 0 << false;
        QTest::newRow("odd sizes, selection, three threads") << QSize(301, 243) << 3 << 0 << true;
        QTest::newRow("tall, seven threads") << QSize(70, 1100) << 7 << 0 << false;
        QTest::newRow("wide, five threads, plain") << QSize(1200, 61) << 5 << 1 << false;
        QTest::newRow("wide, selection, four threads, avx2") << QSize(1200, 61) << 4 << 2 << true;
    }

    void blurSameForAnySplit()
    {
        QFETCH(QSize, size);
        QFETCH(int, threads);
        QFETCH(int, build);
        QFETCH(bool, selection);
        const RecursiveOnly recursive;
        const QImage picture = noise(size.width(), size.height(), quint32(size.width() + threads));
        QPainterPath sel;
        if (selection)
            sel.addEllipse(QRectF(10.5, 7, size.width() * 0.7, size.height() * 0.8));
        Editor one(picture);
        one.fx->setThreadCount(1);
        QCOMPARE(one.apply(12, {0, 3}, sel), ImageEffects::Status::Applied);
        const VectorBuild use(build);
        Editor many(picture);
        many.fx->setThreadCount(threads);
        QCOMPARE(many.apply(12, {0, 3}, sel), ImageEffects::Status::Applied);
        QVERIFY(many.current == one.current);
        // And both are the plain one-line-at-a-time filter, only where the selection lets it in.
        const QImage whole = referenceBlur(picture, 3);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const bool in = !selection || sel.contains(QPointF(x, y));
                if (many.current.pixel(x, y) != (in ? whole.pixel(x, y) : picture.pixel(x, y)))
                    QFAIL(qPrintable(QString::fromLatin1("pixel %1, %2 differs").arg(x).arg(y)));
            }
    }

    // Whichever method a sigma takes, the result is the Gaussian of that sigma: every level within
    // `tolerance` of the true Gaussian's truncated level, edges repeated, every pixel opaque; and
    // every vector build gives the same bits. The recursive filter approximates the Gaussian, and
    // its backward pass starts from the last input value, not from the repeated edge: the last
    // `farMargin` columns and rows are left out for it.
    void blurIsGaussian_data()
    {
        QTest::addColumn<int>("sigma");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<int>("farMargin");
        const struct
        {
            const char *name;
            int sigma;
            QSize size;
            int tolerance;
            int farMargin;
        } cases[] = {
            // The direct convolution.
            {"sigma 1", 1, QSize(41, 29), 1, 0},
            {"sigma 2", 2, QSize(53, 38), 1, 0},
            {"sigma 2, narrower and lower than the kernel", 2, QSize(5, 3), 1, 0},
            {"sigma 2, one column", 2, QSize(1, 30), 1, 0},
            {"sigma 2, one row", 2, QSize(30, 1), 1, 0},
            {"sigma 3", 3, QSize(70, 45), 1, 0},
            {"sigma 3, narrower than the kernel", 3, QSize(9, 40), 1, 0},
            // The recursive filter.
            {"sigma 4", 4, QSize(70, 45), 6, 12},
            {"sigma 6", 6, QSize(90, 60), 6, 18},
        };
        for (const auto &c : cases)
            QTest::newRow(c.name) << c.sigma << c.size << c.tolerance << c.farMargin;
    }

    void blurIsGaussian()
    {
        QFETCH(int, sigma);
        QFETCH(QSize, size);
        QFETCH(int, tolerance);
        QFETCH(int, farMargin);
        const QImage picture = structured(size.width(), size.height());
        Editor e(picture);
        QCOMPARE(e.apply(12, {0, sigma}), ImageEffects::Status::Applied);
        QCOMPARE(e.current.format(), QImage::Format_ARGB32);
        QCOMPARE(e.current.size(), picture.size());
        int worst = 0;
        QString where;
        for (const int shift : {16, 8, 0}) {
            const std::vector<double> want = trueGaussian(picture, sigma, shift);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    const QRgb p = e.current.pixel(x, y);
                    QCOMPARE(qAlpha(p), 255);
                    if (x >= size.width() - farMargin || y >= size.height() - farMargin)
                        continue;
                    const int d = qAbs(int((p >> shift) & 0xff) - int(want[size_t(y) * size.width() + x]));
                    if (d > worst) {
                        worst = d;
                        where = QString::fromLatin1("%1, %2, channel at bit %3").arg(x).arg(y).arg(shift);
                    }
                }
        }
        if (worst > tolerance)
            QFAIL(qPrintable(QString::fromLatin1("%1 levels off at %2").arg(worst).arg(where)));
        for (const auto &build : kVectorBuilds) {
            const VectorBuild use(build.limit);
            Editor other(picture);
            other.apply(12, {0, sigma});
            QVERIFY2(other.current == e.current, build.name);
        }
    }

    // The direct convolution: any split over threads gives the same bits; with a selection only
    // the pixels inside take the blurred values, and those are the whole picture's blur.
    void directBlurSplitAndSelection_data()
    {
        QTest::addColumn<int>("sigma");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("threads");
        QTest::newRow("sigma 1, odd sizes, three threads") << 1 << QSize(301, 243) << 3;
        QTest::newRow("sigma 2, tall, seven threads") << 2 << QSize(70, 1100) << 7;
        QTest::newRow("sigma 3, wide, four threads") << 3 << QSize(1203, 61) << 4;
    }

    void directBlurSplitAndSelection()
    {
        QFETCH(int, sigma);
        QFETCH(QSize, size);
        QFETCH(int, threads);
        const QImage picture = noise(size.width(), size.height(), quint32(size.width() + sigma));
        Editor one(picture), many(picture);
        one.fx->setThreadCount(1);
        many.fx->setThreadCount(threads);
        QCOMPARE(one.apply(12, {0, sigma}), ImageEffects::Status::Applied);
        QCOMPARE(many.apply(12, {0, sigma}), ImageEffects::Status::Applied);
        QVERIFY(one.current == many.current);
        QVERIFY(one.current != picture);
        QPainterPath sel;
        sel.addEllipse(QRectF(10.5, 7, size.width() * 0.7, size.height() * 0.8));
        for (const bool invert : {false, true}) {
            Editor part(picture);
            part.fx->setThreadCount(threads);
            QCOMPARE(part.apply(12, {invert ? 1 : 0, sigma}, sel), ImageEffects::Status::Applied);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    const bool in = sel.contains(QPointF(x, y)) != invert;
                    if (part.current.pixel(x, y) != (in ? one.current : picture).pixel(x, y))
                        QFAIL(qPrintable(QString::fromLatin1("pixel %1, %2 differs").arg(x).arg(y)));
                }
        }
    }

    // The blurred picture is a new picture in place of the old one: it keeps the picture's
    // resolution, offset and texts, and stays as it is while the engine blurs again and after the
    // engine is gone.
    void blurKeepsPictureAndOutlivesEngine_data()
    {
        QTest::addColumn<int>("sigma");
        QTest::newRow("direct") << 2;
        QTest::newRow("recursive") << 10;
    }

    void blurKeepsPictureAndOutlivesEngine()
    {
        QFETCH(int, sigma);
        QImage picture = noise(64, 48, 9);
        picture.setDotsPerMeterX(5905);
        picture.setDotsPerMeterY(2835);
        picture.setOffset(QPoint(3, 4));
        picture.setText(QStringLiteral("Title"), QStringLiteral("harbour"));
        QImage first, second;
        {
            Editor e(picture);
            QCOMPARE(e.apply(12, {0, sigma}), ImageEffects::Status::Applied);
            first = e.current;
            // Again with the next sigma, as a slider moved on does.
            QCOMPARE(e.apply(12, {0, sigma + 1}), ImageEffects::Status::Applied);
            second = e.current;
            QCOMPARE(second.dotsPerMeterX(), 5905);
            QCOMPARE(second.dotsPerMeterY(), 2835);
            QCOMPARE(second.offset(), QPoint(3, 4));
            QCOMPARE(second.text(QStringLiteral("Title")), QStringLiteral("harbour"));
            QVERIFY(e.base == picture);
        }
        Editor one(picture), two(picture);
        QCOMPARE(one.apply(12, {0, sigma}), ImageEffects::Status::Applied);
        QCOMPARE(two.apply(12, {0, sigma + 1}), ImageEffects::Status::Applied);
        QVERIFY(one.current != two.current);
        QVERIFY(first == one.current);
        QVERIFY(second == two.current);
    }

    // The recursive filter's properties, held against its one-line-at-a-time form.
    void blurProperties()
    {
        const RecursiveOnly recursive;
        Editor none(noise(9, 9, 1));
        none.apply(12, {0, 0});
        QCOMPARE(none.current, none.base);

        Editor flat(filled(30, 20, qRgba(90, 150, 210, 100)));
        flat.apply(12, {0, 5});
        QVERIFY(maxDiff(flat.current, filled(30, 20, qRgba(90, 150, 210, 255))) <= 1);

        // One pixel high: the column pass leaves each value as it is, up to rounding.
        Editor thin(filled(12, 1, qRgb(77, 77, 77)));
        thin.apply(12, {0, 3});
        QVERIFY(maxDiff(thin.current, thin.base) <= 1);

        // With a selection the filter still reads outside it, but only pixels inside change.
        const QImage picture = noise(24, 24, 2);
        Editor part(picture);
        const QPainterPath sel = rectPath(6, 6, 10, 10);
        part.apply(12, {0, 2}, sel);
        const QImage whole = referenceBlur(picture, 2);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                QCOMPARE(part.current.pixel(x, y),
                         sel.contains(QPointF(x, y)) ? whole.pixel(x, y) : picture.pixel(x, y));
    }

    // Sharpening with the blur taken from the recursive filter, held against its own form.
    void sharpen()
    {
        const RecursiveOnly recursive;
        Editor flat(filled(10, 10, qRgba(90, 150, 210, 80)));
        flat.apply(13, {0, 3});
        QCOMPARE(flat.current, filled(10, 10, qRgba(90, 150, 210, 255)));

        // v = 2 value(o) - value(blurred): a dark pixel next to a bright area becomes darker.
        QImage step = filled(20, 6, qRgb(60, 40, 20));
        for (int y = 0; y < 6; ++y)
            for (int x = 10; x < 20; ++x)
                step.setPixel(x, y, qRgb(200, 160, 120));
        Editor e(step);
        e.apply(13, {0, 2});
        const QImage blurred = referenceBlur(step, 2);
        const int vb = qRed(blurred.pixel(9, 3));
        QVERIFY(vb > 60);
        const QRgb p = e.current.pixel(9, 3);
        QCOMPARE(QColor(p).value(), std::max(0, 2 * 60 - vb));
        const QRgb bright = e.current.pixel(10, 3);
        QCOMPARE(QColor(bright).value(), std::min(255, 2 * 200 - qRed(blurred.pixel(10, 3))));
        QCOMPARE(QColor(e.current.pixel(0, 0)).value(), 60); // far from the edge the value stays

        Editor off(step);
        off.apply(13, {0, 0});
        QCOMPARE(off.current, off.base);
    }

    // The sketch with the blur taken from the recursive filter, held against its own form.
    void sketch()
    {
        const RecursiveOnly recursive;
        // A flat area has no gradient: white inside, the blurred colour on the outermost pixels.
        Editor flat(filled(8, 6, qRgb(100, 100, 100)));
        flat.apply(14, {0, 1});
        const QImage blurred = referenceBlur(flat.base, 1);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool border = x == 0 || y == 0 || x == 7 || y == 5;
                QCOMPARE(flat.current.pixel(x, y), border ? blurred.pixel(x, y) : qRgb(255, 255, 255));
            }
        // A sharp edge between black and white saturates the gradient: black.
        QImage edge = filled(24, 10, qRgb(0, 0, 0));
        for (int y = 0; y < 10; ++y)
            for (int x = 12; x < 24; ++x)
                edge.setPixel(x, y, qRgb(255, 255, 255));
        Editor e(edge);
        e.apply(14, {0, 3});
        QCOMPARE(e.current.pixel(11, 5), qRgb(0, 0, 0));
        QCOMPARE(e.current.pixel(2, 5), qRgb(255, 255, 255));

        Editor off(edge);
        off.apply(14, {0, 0});
        QCOMPARE(off.current, off.base);
    }

    void oilPainting_data()
    {
        QTest::addColumn<std::vector<int>>("levels");
        QTest::addColumn<ImageEffects::Options>("option");
        QTest::addColumn<std::vector<int>>("expected");
        // Intensity 0: the plain mean of the 3 x 3 window, edge pixels repeated (120/9, 360/9, 600/9).
        QTest::newRow("mean") << std::vector<int>{10, 20, 90} << ImageEffects::Options{0, 1, 0}
                              << std::vector<int>{13, 40, 66};
        QTest::newRow("negative intensity") << std::vector<int>{10, 20, 90} << ImageEffects::Options{0, 1, -7}
                                            << std::vector<int>{13, 40, 66};
        // Two levels: bin 0 below 127.5, bin 1 from there; the biggest bin's mean wins.
        QTest::newRow("two levels") << std::vector<int>{10, 200, 250} << ImageEffects::Options{0, 1, 2}
                                    << std::vector<int>{10, 225, 233};
        // Three bins with three pixels each in the middle window: the lowest bin wins the tie.
        QTest::newRow("tie") << std::vector<int>{250, 10, 100} << ImageEffects::Options{0, 1, 3}
                             << std::vector<int>{250, 10, 100};
        // A huge intensity puts everything in the top bin, never past the tables.
        QTest::newRow("huge intensity") << std::vector<int>{10, 20, 90} << ImageEffects::Options{0, 1, 100000}
                                        << std::vector<int>{13, 40, 66};
        QTest::newRow("radius 0") << std::vector<int>{10, 20, 90} << ImageEffects::Options{0, 0, 20}
                                  << std::vector<int>{10, 20, 90};
    }

    void oilPainting()
    {
        QFETCH(std::vector<int>, levels);
        QFETCH(ImageEffects::Options, option);
        QFETCH(std::vector<int>, expected);
        Editor e(greyRow(levels));
        e.apply(15, option);
        QCOMPARE(e.current, greyRow(expected));
    }

    void oilPaintingSlidingWindow()
    {
        // Compare the sliding window with a direct count over every window, mask included.
        const QImage picture = noise(23, 17, 9, true);
        QPainterPath sel;
        sel.addEllipse(QRectF(2, 1, 18, 13));
        Editor e(picture);
        e.apply(15, {0, 3, 7}, sel);
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 23; ++x) {
                if (!sel.contains(QPointF(x, y))) {
                    QCOMPARE(e.current.pixel(x, y), picture.pixel(x, y));
                    continue;
                }
                int count[256] = {};
                qint64 sum[3][256] = {};
                for (int dy = -3; dy <= 3; ++dy)
                    for (int dx = -3; dx <= 3; ++dx) {
                        const QRgb p = picture.pixel(qBound(0, x + dx, 22), qBound(0, y + dy, 16));
                        const int bin = int(((qRed(p) + qGreen(p) + qBlue(p)) / 3.0) * 7 / 255);
                        ++count[bin];
                        sum[0][bin] += qRed(p);
                        sum[1][bin] += qGreen(p);
                        sum[2][bin] += qBlue(p);
                    }
                int best = 0;
                for (int b = 1; b < 256; ++b)
                    if (count[b] > count[best])
                        best = b;
                const int n = count[best];
                QCOMPARE(e.current.pixel(x, y),
                         qRgb(int(sum[0][best] / n), int(sum[1][best] / n), int(sum[2][best] / n)));
            }
    }

    void bumpy_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<ImageEffects::Options>("option");
        QTest::addColumn<QImage>("expected");
        QTest::newRow("black stays black")
            << filled(4, 3, qRgba(10, 5, 0, 20)) << ImageEffects::Options{0, 2, 1}
            << filled(4, 3, qRgba(10, 5, 0, 255));
        QTest::newRow("flat grey") << filled(4, 3, qRgb(100, 100, 100)) << ImageEffects::Options{0, 1, -1}
                                   << filled(4, 3, qRgb(128, 128, 128));
        // Greys 100 and 110: w = 128 +- (110 + 100 + 110 - 100 - 100 - 100) at both pixels.
        QTest::newRow("slope") << greyRow({100, 110}) << ImageEffects::Options{0, 1, 1}
                               << greyRow({148, 148});
        QTest::newRow("slope negative")
            << greyRow({100, 110}) << ImageEffects::Options{0, 1, -1} << greyRow({108, 108});
        // A red pixel keeps hue and saturation and takes the value w = 128.
        QTest::newRow("red") << filled(2, 2, qRgb(200, 0, 0)) << ImageEffects::Options{0, 1, 1}
                             << filled(2, 2, qRgb(128, 0, 0));
        QTest::newRow("radius 0") << greyRow({100, 110}) << ImageEffects::Options{0, 0, 1}
                                  << greyRow({100, 110});
    }

    void bumpy()
    {
        QFETCH(QImage, picture);
        QFETCH(ImageEffects::Options, option);
        QFETCH(QImage, expected);
        Editor e(picture);
        e.apply(16, option);
        QCOMPARE(e.current, expected.convertToFormat(QImage::Format_ARGB32));
    }

    void emboss_data()
    {
        QTest::addColumn<ImageEffects::Options>("option");
        QTest::addColumn<std::vector<int>>("expected");
        // Greys 10, 20, 30, 40, 50, offset 3: the last columns compare with the last one.
        QTest::newRow("up") << ImageEffects::Options{0, 3, 1} << std::vector<int>{158, 158, 148, 138, 128};
        QTest::newRow("down") << ImageEffects::Options{0, 3, -1} << std::vector<int>{98, 98, 108, 118, 128};
        QTest::newRow("saturates") << ImageEffects::Options{0, 1, 13}
                                   << std::vector<int>{255, 255, 255, 255, 128};
        QTest::newRow("black") << ImageEffects::Options{0, 1, -13} << std::vector<int>{0, 0, 0, 0, 128};
        QTest::newRow("offset 0") << ImageEffects::Options{0, 0, 1} << std::vector<int>{10, 20, 30, 40, 50};
    }

    void emboss()
    {
        QFETCH(ImageEffects::Options, option);
        QFETCH(std::vector<int>, expected);
        Editor e(greyRow({10, 20, 30, 40, 50}));
        e.apply(17, option);
        QCOMPARE(e.current, greyRow(expected));
    }

    void mosaic()
    {
        // 25 x 25, red = 10 x column: blocks at 0, 10 and 20 (the last 5 wide) average 45, 145, 220.
        QImage picture(25, 25, QImage::Format_ARGB32);
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 25; ++x)
                picture.setPixel(x, y, qRgba(10 * x, 0, 0, 9));
        Editor e(picture);
        QCOMPARE(e.apply(18, {0, 10, 1}), ImageEffects::Status::Applied);
        const int means[3] = {45, 145, 220};
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 25; ++x)
                QCOMPARE(e.current.pixel(x, y), qRgba(means[x / 10] + 1, 3, 2, 255));

        for (const int size : {1, 0, 13}) {
            Editor same(picture);
            same.apply(18, {0, size, 0});
            QCOMPARE(same.current, same.base);
        }

        // With a selection the grid starts at the selection, and only selected pixels take the colour.
        Editor sel(picture);
        const QPainterPath p = rectPath(3, 3, 8, 8);
        sel.apply(18, {0, 4, 0}, p);
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 25; ++x) {
                if (!p.contains(QPointF(x, y))) {
                    QCOMPARE(sel.current.pixel(x, y), picture.pixel(x, y));
                    continue;
                }
                const int bx = 3 + (x - 3) / 4 * 4;
                const int mean = (10 * bx + 10 * (bx + 1) + 10 * (bx + 2) + 10 * (bx + 3)) / 4;
                QCOMPARE(sel.current.pixel(x, y), qRgb(mean, 0, 0));
            }
    }

    void improveColor()
    {
        // Red 50..150 once each, green and blue flat: a 1 % cut gives red 51..149.
        QImage picture(101, 1, QImage::Format_ARGB32);
        for (int x = 0; x <= 100; ++x)
            picture.setPixel(x, 0, qRgba(50 + x, 80, 30, 100));
        Editor e(picture);
        e.apply(19, {0, 1});
        auto red = [&](int level) { return qRed(e.current.pixel(level - 50, 0)); };
        QCOMPARE(red(50), 0);
        QCOMPARE(red(51), 0);
        QCOMPARE(red(100), 127); // 49 * 255 / 98 = 127.5
        QCOMPARE(red(149), 255);
        QCOMPARE(red(150), 255);
        QCOMPARE(e.current.pixel(30, 0) & 0xff00ffffu, qRgba(0, 80, 30, 255) & 0xff00ffffu);

        Editor off(picture);
        off.apply(19, {0, 0});
        QCOMPARE(off.current, off.base);

        // A cut of 100 finds no threshold: only the alpha changes.
        Editor all(picture);
        all.apply(19, {0, 100});
        QCOMPARE(all.current,
                 picture.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32));

        // Thresholds come from the whole picture, the change only from the selection.
        Editor part(picture);
        const QPainterPath sel = rectPath(40, 0, 21, 1);
        part.apply(19, {0, 1}, sel);
        for (int x = 0; x <= 100; ++x)
            QCOMPARE(part.current.pixel(x, 0),
                     sel.contains(QPointF(x, 0)) ? e.current.pixel(x, 0) : picture.pixel(x, 0));
    }

    void improveBrightness()
    {
        QImage picture(101, 1, QImage::Format_ARGB32);
        for (int x = 0; x <= 100; ++x)
            picture.setPixel(x, 0, qRgba(50 + x, 50 + x, 50 + x, 100));
        Editor e(picture);
        e.apply(20, {0, 1});
        QCOMPARE(e.current.pixel(50, 0), qRgb(127, 127, 127)); // (100 - 51) / 98 * 255
        QCOMPARE(e.current.pixel(0, 0), qRgb(0, 0, 0));
        QCOMPARE(e.current.pixel(100, 0), qRgb(255, 255, 255));

        // Hue and saturation stay.
        QImage tinted = picture;
        tinted.setPixel(50, 0, qRgb(100, 50, 50));
        Editor t(tinted);
        t.apply(20, {0, 1});
        const QColor c(t.current.pixel(50, 0));
        QCOMPARE(c.hsvHue(), 0);
        QCOMPARE(c.value(), 127);

        for (const int cut : {0, 100}) {
            Editor same(picture);
            same.apply(20, {0, cut});
            QCOMPARE(same.current, same.base);
        }
    }

    void removeUnwantedDot()
    {
        // Grey 128 around one black pixel: peak 128, the walk goes down, the sixth low level is 122.
        QImage picture = filled(8, 8, qRgba(128, 128, 128, 200));
        picture.setPixel(4, 4, qRgb(0, 0, 0));
        picture.setPixel(3, 4, qRgb(125, 131, 128));
        const QPainterPath sel = rectPath(1, 1, 6, 6);
        Editor e(picture);
        QCOMPARE(e.apply(21, {0, 1}, sel), ImageEffects::Status::Applied);
        QCOMPARE(e.fx->histPeak()[0], 128);
        QCOMPARE(e.current.pixel(4, 4), qRgb(128, 128, 128));
        QCOMPARE(e.current.pixel(3, 4), qRgb(125, 131, 128)); // within 6 of the peak
        QCOMPARE(e.current.pixel(2, 2), qRgb(128, 128, 128));
        QCOMPARE(e.current.pixel(0, 0), qRgba(128, 128, 128, 200)); // outside the selection

        Editor off(picture);
        off.apply(21, {0, 0}, sel);
        QCOMPARE(off.current, off.base);
    }

    void fixRedEye_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QRgb>("input");
        QTest::addColumn<QRgb>("expected");
        // Redness (800 - 160) / 200 = 3.2 > 1.3: v = 10, green and blue (40 + 10) / 3.
        QTest::newRow("level 10") << 10 << qRgb(200, 40, 40) << qRgb(10, 16, 16);
        QTest::newRow("level 0 keeps 2.0") << 0 << qRgb(200, 100, 100) << qRgb(200, 100, 100);
        QTest::newRow("no red") << 10 << qRgba(0, 50, 50, 90) << qRgba(0, 50, 50, 90);
        QTest::newRow("black") << 10 << qRgba(0, 0, 0, 90) << qRgba(0, 0, 0, 90);
    }

    void fixRedEye()
    {
        QFETCH(int, level);
        QFETCH(QRgb, input);
        QFETCH(QRgb, expected);
        Editor e(filled(6, 6, input));
        QPainterPath eye;
        eye.addEllipse(QRectF(0, 0, 6, 6));
        QCOMPARE(e.apply(22, {0, level, 0}, eye), ImageEffects::Status::Applied);
        QCOMPARE(e.current.pixel(3, 3), expected);
        QCOMPARE(e.current.pixel(0, 0), input); // outside the circle
    }

    void fixRedEyeBlursInside()
    {
        QImage picture = noise(12, 12, 4, true);
        QPainterPath eye;
        eye.addEllipse(QRectF(2, 2, 8, 8));
        Editor e(picture);
        e.apply(22, {0, 0, 2}, eye);
        Editor plain(picture);
        plain.apply(22, {0, 0, 0}, eye);
        QVERIFY(e.current != plain.current);
        QCOMPARE(e.current.pixel(0, 0), picture.pixel(0, 0));
    }

    // Splitting rows over threads must not change a single bit.
    void threadsGiveSameResult_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<ImageEffects::Options>("option");
        QTest::newRow("hue") << 3 << ImageEffects::Options{0, 40, 30};
        QTest::newRow("blur") << 12 << ImageEffects::Options{0, 3};
        QTest::newRow("sharpen") << 13 << ImageEffects::Options{0, 2};
        QTest::newRow("sketch") << 14 << ImageEffects::Options{0, 2};
        QTest::newRow("oil") << 15 << ImageEffects::Options{0, 2, 20};
        QTest::newRow("bumpy") << 16 << ImageEffects::Options{0, 2, -1};
        QTest::newRow("emboss") << 17 << ImageEffects::Options{1, 2, 1};
        QTest::newRow("mosaic") << 18 << ImageEffects::Options{0, 7, 3};
        QTest::newRow("improve colour") << 19 << ImageEffects::Options{0, 2};
        QTest::newRow("improve brightness") << 20 << ImageEffects::Options{0, 2};
    }

    void threadsGiveSameResult()
    {
        QFETCH(int, type);
        QFETCH(ImageEffects::Options, option);
        const QImage picture = noise(300, 240, quint32(type));
        QPainterPath sel;
        sel.addEllipse(QRectF(20.5, 10, 250, 200));
        Editor one(picture), four(picture);
        one.fx->setThreadCount(1);
        four.fx->setThreadCount(4);
        QCOMPARE(one.apply(type, option, sel), ImageEffects::Status::Applied);
        QCOMPARE(four.apply(type, option, sel), ImageEffects::Status::Applied);
        QVERIFY(one.current != picture);
        QVERIFY(one.current == four.current);
    }
};

VEMLARIX_TEST_MAIN(TestImageEffectsFilters)
#include "tst_imageeffects_filters.moc"
