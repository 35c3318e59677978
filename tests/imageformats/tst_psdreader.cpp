/*
 * Checks the Photoshop reader against documents assembled in memory, covering colour modes,
 * depths, both compressions, transparency, size limits, refusals and stopping. A layout is filled
 * in, its samples become planes, and the resulting bytes go to the reader as a file, a buffer or a
 * stream that cannot seek. Expected pixels come from literals or from small reference conversions
 * kept apart from the reader. Some tests call the handler directly to see that a refused read
 * leaves the caller's image alone; the rest go through QImageReader. Refusals with a sentence of
 * their own are read back from the shared failure state, which is emptied by taking it.
 */
#include "testsupport.h"

#include "imageformats/decodecheck.h"
#include "imageformats/psdimageiohandler.h"
#include "imageformats/readfailure.h"
#include "syntheticfiles.h"

#include <QBuffer>
#include <QColor>
#include <QImageReader>
#include <QPainter>

#include <cmath>

using synthetic::Psd;

namespace {

// Takes the pixels row by row: with a width of 3, entry 4 lands at column 1 of row 1. The list
// must hold width x height entries, as the image is not filled beforehand.
QImage rgbImage(int width, int height, const QVector<QRgb> &pixels)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int i = 0; i < pixels.size(); ++i)
        image.setPixel(i % width, i / width, pixels[i]);
    return image;
}

QVector<QRgb> greys(const QVector<int> &values)
{
    QVector<QRgb> out;
    for (int v : values)
        out.append(qRgb(v, v, v));
    return out;
}

// Photoshop stores inks inverted, 255 for none and 0 for full, while QColor counts upwards, hence
// the subtractions. Stored 0, 255, 255, 255 is full cyan, and four times 255 is white.
QRgb fromStoredCmyk(int c, int m, int y, int k)
{
    return QColor::fromCmyk(255 - c, 255 - m, 255 - y, 255 - k).rgb();
}

// The samples are given by channel, then by pixel, row by row. The depth must already be set in
// the document, because it decides how the values are packed into bytes.
QByteArray withPlanes(Psd p, const QVector<QVector<int>> &samples)
{
    p.planes = synthetic::planes(samples, p.depth);
    return synthetic::psd(p);
}

// The mode is the number stored in the file: 0 bitmap, 1 grey, 2 indexed, 3 RGB, 4 CMYK, 7
// multichannel, 8 duotone, 9 Lab. The channel count includes alpha and other extra channels.
Psd layout(int mode, int depth, int channels, int width, int height, int compression = 0)
{
    Psd p;
    p.mode = mode;
    p.depth = depth;
    p.channels = channels;
    p.width = quint32(width);
    p.height = quint32(height);
    p.compression = compression;
    return p;
}

// A 4 x 4 picture over transparency: an 80 % corner, a 50 % square in the middle, a 50 % and an
// 80 % pixel of other colours, the rest fully transparent.
QImage transparentPicture(bool grey)
{
    // ARGB32 without premultiplication keeps each colour exactly as set, whatever its alpha, so
    // the picture can serve both as the source of the layer and as the expected result.
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(qRgba(255, 255, 255, 0));
    const QRgb red = grey ? qRgb(90, 90, 90) : qRgb(255, 0, 0);
    // The mask drops the opaque alpha that qRgb() sets, making room for the new one: 204 of 255 is
    // 80 %, and 128 is about 50 %.
    picture.setPixel(0, 0, (red & 0xffffff) | (204u << 24));
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 2; ++x)
            picture.setPixel(x, y, (red & 0xffffff) | (128u << 24));
    picture.setPixel(3, 3, grey ? qRgba(200, 200, 200, 128) : qRgba(40, 160, 220, 128));
    picture.setPixel(0, 3, grey ? qRgba(30, 30, 30, 204) : qRgba(0, 90, 255, 204));
    return picture;
}

// A colour channel of the picture drawn on white.
int overWhite(int c, int alpha, int top)
{
    // Full alpha gives c and zero alpha gives white: with c = 0, alpha 128 and top 255 the result
    // is 127. `top` is 255 or 65535, and the product is taken as a double because 65535 x 65535
    // does not fit an int.
    return qRound(top - double(alpha) * (top - c) / top);
}

// The document Photoshop writes for the picture: the composite matted on white with the
// transparency after its colours, and the same pixels as a layer. A layer count of 0 leaves the
// layer section out.
QByteArray transparentDocument(bool grey, int depth, int version, int compression, int layerCount,
                               bool tagged = false)
{
    const QImage picture = transparentPicture(grey);
    const int colours = grey ? 1 : 3;
    Psd p = layout(grey ? 1 : 3, depth, colours + 1, picture.width(), picture.height(), compression);
    p.version = version;
    // 257 maps 8 bits onto 16 without a remainder, 255 to 65535, so a reader that divides by 257
    // gets the same level back.
    const int scale = depth == 16 ? 257 : 1;
    const int top = 255 * scale;
    // The two lists are ordered differently. The composite has its colours first and alpha last;
    // the layer has alpha at index 0 and its colours from index 1, which is why the loop writes to
    // k + 1. Layer colours are stored unmatted.
    QVector<QVector<int>> composite(colours + 1), layer(colours + 1);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb px = picture.pixel(x, y);
            const int a = qAlpha(px) * scale;
            const int c[3] = {qRed(px) * scale, qGreen(px) * scale, qBlue(px) * scale};
            for (int k = 0; k < colours; ++k) {
                composite[k].append(overWhite(c[k], a, top));
                layer[k + 1].append(c[k]);
            }
            composite[colours].append(a);
            layer[0].append(a);
        }
    }
    // The sign of the count carries meaning in the PSD format: when negative, the first extra
    // channel of the composite is the transparency of the merged picture; when positive, that
    // channel is something else. The section is built from `p`, so version and depth have to be
    // set before this.
    if (layerCount != 0)
        p.layers = synthetic::layerSection(p, layer, layerCount, tagged);
    return withPlanes(p, composite);
}

// sRGB to CIELAB relative to D50, as Photoshop keeps Lab: the sRGB curve undone, XYZ for D65,
// then the Bradford adaptation to D50.
void srgbToLab(QRgb colour, double lab[3])
{
    // Undoes the sRGB transfer curve, which is a straight line near black and a power above it,
    // because the matrices below work on linear light.
    auto linear = [](int c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double rgb[3] = {linear(qRed(colour)), linear(qGreen(colour)), linear(qBlue(colour))};
    const double toXyz[3][3] = {{0.4124564, 0.3575761, 0.1804375},
                                {0.2126729, 0.7151522, 0.0721750},
                                {0.0193339, 0.1191920, 0.9503041}};
    const double bradford[3][3] = {{1.0478112, 0.0228866, -0.0501270},
                                   {0.0295424, 0.9904844, -0.0170491},
                                   {-0.0092345, 0.0150436, 0.7521316}};
    double xyz65[3], xyz50[3];
    for (int i = 0; i < 3; ++i)
        xyz65[i] = toXyz[i][0] * rgb[0] + toXyz[i][1] * rgb[1] + toXyz[i][2] * rgb[2];
    for (int i = 0; i < 3; ++i)
        xyz50[i] = bradford[i][0] * xyz65[0] + bradford[i][1] * xyz65[1] + bradford[i][2] * xyz65[2];
    // The D50 white point. Dividing by it makes white come out as L = 100 with a and b at about 0.
    const double white[3] = {0.96422, 1.0, 0.82521};
    double f[3];
    for (int i = 0; i < 3; ++i) {
        const double t = xyz50[i] / white[i];
        // The cube root applies above 216 / 24389, about 0.0089, and a straight line below it, so
        // the slope stays finite near zero. Black has t = 0 and f = 16 / 116, which makes L
        // exactly 116 x 16 / 116 - 16 = 0.
        f[i] = t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16) / 116;
    }
    lab[0] = 116 * f[1] - 16;
    lab[1] = 500 * (f[0] - f[1]);
    lab[2] = 200 * (f[1] - f[2]);
}

// A stream that cannot seek, as a network reply or a pipe would be.
class SequentialDevice : public QIODevice
{
public:
    // Opens itself, so a reader can be given the object straight after construction.
    explicit SequentialDevice(const QByteArray &data) : data(data) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    // QIODevice may hold bytes it has already fetched into its own buffer; its count has to be
    // added to what is still left in `data`.
    qint64 bytesAvailable() const override { return data.size() - at + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *out, qint64 max) override
    {
        // Hands out at most five bytes a call, as a slow connection might, so a reader that takes
        // a short read for the end of the data fails here. At the end n is 0 and nothing is
        // copied.
        const qint64 n = qMin<qint64>(max, qMin<qint64>(data.size() - at, 5));
        memcpy(out, data.constData() + at, size_t(n));
        at += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray data;
    qint64 at = 0;
};

} // namespace

class TestPsdReader : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString writeFile(const QByteArray &bytes, const QString &suffix)
    {
        // The counter is static and runs on across tests, so a file is not overwritten by a later
        // one in the same folder. A suffix such as alpha.psd just becomes part of the name.
        static int serial = 0;
        const QString path = dir.filePath(QStringLiteral("picture%1.%2").arg(++serial).arg(suffix));
        QFile f(path);
        // An empty path tells of a failed write; the reader opened on it then fails, and with it
        // the calling test.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return path;
    }

    // QVERIFY and QCOMPARE leave just the function they stand in. After a mismatch the caller
    // carries on, but Qt Test has already recorded the failure. The size is compared first, so the
    // loop stays inside both images.
    static void compareImages(const QImage &actual, const QImage &expected)
    {
        QVERIFY(!actual.isNull());
        QCOMPARE(actual.size(), expected.size());
        // Indexed and one-bit results are brought to RGB32, so that they can be held against the
        // same kind of expected image. modes() checks the original format separately.
        const QImage a = actual.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                QVERIFY2(a.pixel(x, y) == expected.pixel(x, y),
                         qPrintable(QStringLiteral("pixel %1,%2: %3 instead of %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(a.pixel(x, y), 8, 16)
                                        .arg(expected.pixel(x, y), 8, 16)));
    }

private slots:
    void modes_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QImage>("expected");
        QTest::addColumn<int>("format");

        // Holds a run of five, single values and a run of three, so the packed rows mix repeats
        // with literals. Both compressions must give the same picture.
        const QVector<int> g = {5, 5, 5, 5, 5, 9, 1, 2, 3, 4, 4, 4};
        for (int compression : {0, 1}) {
            const char *name = compression ? "packbits" : "raw";
            QTest::addRow("gray8 %s", name) << withPlanes(layout(1, 8, 1, 6, 2, compression), {g})
                                            << rgbImage(6, 2, greys(g)) << int(QImage::Format_RGB32);
            QTest::addRow("rgb8 %s", name)
                << withPlanes(layout(3, 8, 3, 3, 2, compression),
                              {{255, 0, 0, 10, 10, 10}, {0, 255, 0, 20, 20, 20}, {0, 0, 255, 30, 30, 31}})
                << rgbImage(3, 2,
                            {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(10, 20, 30),
                             qRgb(10, 20, 30), qRgb(10, 20, 31)})
                << int(QImage::Format_RGB32);
        }
        // The values sit around the edges of the division: 0xFFFE / 257 is 254.99 and gives 254,
        // 256 / 257 gives 0, and 0x8000 / 257 is 127.5 and gives 127. Rounding would make them
        // 255, 1 and 128.
        QTest::newRow("gray16 reduced by floor(v / 257)")
            << withPlanes(layout(1, 16, 1, 3, 2), {{0xFFFF, 0xFFFE, 257, 256, 0, 0x8000}})
            << rgbImage(3, 2, greys({255, 254, 1, 0, 0, 127})) << int(QImage::Format_RGB32);
        QTest::newRow("gray8 extra channel ignored")
            << withPlanes(layout(1, 8, 2, 2, 1), {{7, 200}, {1, 2}}) << rgbImage(2, 1, greys({7, 200}))
            << int(QImage::Format_RGB32);
        // Three different samples a channel would hide nothing: 0x0101 is exactly 257 and gives 1,
        // while 0x00FF is 255 and falls to 0. The planes are packed here, so wide samples go
        // through PackBits too.
        QTest::newRow("rgb16") << withPlanes(layout(3, 16, 3, 2, 1, 1),
                                             {{0xFFFF, 0x0101}, {0x8000, 0}, {0x00FF, 0xFFFE}})
                               << rgbImage(2, 1, {qRgb(255, 127, 0), qRgb(1, 0, 254)})
                               << int(QImage::Format_RGB32);

        // Colours matted on white come back through the alpha plane; darker values clamp to 0.
        const QVector<int> stored = {200, 200, 200, 0, 10, 255};
        // Un-matting is (stored + alpha - 255) x 255 / alpha. Stored 200 under alpha 128 gives 73
        // x 255 / 128 = 145; 10 under 128 would be negative and becomes 0; 255 under 200 stays
        // 255. Alpha 0 has no quotient, and the stored 200 is kept.
        QTest::newRow("rgb8 alpha un-matting")
            << withPlanes(layout(3, 8, 4, 3, 2), {stored, stored, stored, {0, 128, 255, 1, 128, 200}})
            << rgbImage(3, 2, greys({200, 145, 200, 0, 0, 255})) << int(QImage::Format_RGB32);
        // Unlike the 8-bit row above, an alpha of 128 leaves the stored 200, 100 and 50 alone.
        QTest::newRow("rgb16 alpha kept as stored")
            << withPlanes(layout(3, 16, 4, 1, 1), {{200 * 257}, {100 * 257}, {50 * 257}, {128 * 257}})
            << rgbImage(1, 1, {qRgb(200, 100, 50)}) << int(QImage::Format_RGB32);
        QTest::newRow("rgb8 spot channel ignored")
            << withPlanes(layout(3, 8, 5, 1, 1), {{1}, {2}, {3}, {255}, {99}})
            << rgbImage(1, 1, {qRgb(1, 2, 3)}) << int(QImage::Format_RGB32);

        // Stored values, so 0 is full ink and 255 none. The first two columns are the extremes,
        // black and white; the others mix inks and blacks.
        const QVector<int> c = {0, 255, 128, 40, 255, 0};
        const QVector<int> m = {0, 255, 64, 200, 0, 255};
        const QVector<int> y = {0, 255, 32, 90, 0, 255};
        const QVector<int> k = {0, 255, 255, 170, 128, 1};
        QVector<QRgb> cmyk;
        QVector<QRgb> cmy;
        for (int i = 0; i < c.size(); ++i) {
            cmyk.append(fromStoredCmyk(c[i], m[i], y[i], k[i]));
            // Without a black plane the expected colour is that of black at 255, no black ink at
            // all.
            cmy.append(fromStoredCmyk(c[i], m[i], y[i], 255));
        }
        // Widens to 16 bits with 200 added, which is less than 257 and so must vanish when
        // divided: 128 becomes 33096, and 33096 / 257 = 128.8 has to give 128. 255 gets no
        // addition, as 65535 is already the largest sample.
        auto wide = [](const QVector<int> &v) {
            QVector<int> out;
            for (int x : v)
                out.append(x * 257 + (x < 255 ? 200 : 0));
            return out;
        };
        QTest::newRow("cmyk8") << withPlanes(layout(4, 8, 4, 3, 2, 1), {c, m, y, k}) << rgbImage(3, 2, cmyk)
                               << int(QImage::Format_RGB32);
        // The fifth plane repeats black as an extra channel and must not change the result.
        QTest::newRow("cmyk16") << withPlanes(layout(4, 16, 5, 3, 2),
                                              {wide(c), wide(m), wide(y), wide(k), wide(k)})
                                << rgbImage(3, 2, cmyk) << int(QImage::Format_RGB32);
        // A multichannel document names no colours in its mode; three channels are expected to be
        // taken as cyan, magenta and yellow.
        QTest::newRow("multichannel8 three inks") << withPlanes(layout(7, 8, 3, 3, 2), {c, m, y})
                                                  << rgbImage(3, 2, cmy) << int(QImage::Format_RGB32);
        QTest::newRow("multichannel16 three inks")
            << withPlanes(layout(7, 16, 3, 3, 2), {wide(c), wide(m), wide(y)}) << rgbImage(3, 2, cmy)
            << int(QImage::Format_RGB32);

        // The palette is stored by colour, not by entry: 256 reds, then 256 greens, then 256
        // blues. Entry 5 is therefore red 5, green 250 and blue 35, and entry 255 has blue 1785 &
        // 255 = 249.
        Psd indexed = layout(2, 8, 1, 4, 1);
        for (int i = 0; i < 256; ++i)
            indexed.colorData.append(char(i));
        for (int i = 0; i < 256; ++i)
            indexed.colorData.append(char(255 - i));
        for (int i = 0; i < 256; ++i)
            indexed.colorData.append(char((i * 7) & 255));
        QTest::newRow("indexed 256 colours")
            << withPlanes(indexed, {{0, 5, 255, 128}})
            << rgbImage(4, 1, {qRgb(0, 255, 0), qRgb(5, 250, 35), qRgb(255, 0, 249), qRgb(128, 127, 128)})
            << int(QImage::Format_Indexed8);
        // Six bytes are two entries, so the greens start at byte 2 and the blues at byte 4: entry
        // 0 is 10 30 50 and entry 1 is 20 40 60. Index 7 lies beyond them and must come out black.
        Psd shortPalette = layout(2, 8, 1, 3, 1, 1);
        shortPalette.colorData = QByteArray("\x10\x20\x30\x40\x50\x60", 6);
        QTest::newRow("indexed past the palette is black")
            << withPlanes(shortPalette, {{0, 1, 7}})
            << rgbImage(3, 1, {qRgb(0x10, 0x30, 0x50), qRgb(0x20, 0x40, 0x60), qRgb(0, 0, 0)})
            << int(QImage::Format_Indexed8);

        // The 40 bytes of colour data describe no palette. The picture is expected as plain grey,
        // with that data skipped by its length.
        Psd duotone = layout(8, 8, 1, 3, 1);
        duotone.colorData = QByteArray(40, '\x07');
        QTest::newRow("duotone") << withPlanes(duotone, {{0, 77, 255}}) << rgbImage(3, 1, greys({0, 77, 255}))
                                 << int(QImage::Format_RGB32);

        // With a and b at their neutral value the result is a pure grey. A stored L of 128 is 128
        // / 255 x 100 = 50.2, which is sRGB level 119.
        const QVector<QRgb> lab = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(119, 119, 119)};
        QTest::newRow("lab8") << withPlanes(layout(9, 8, 3, 3, 1),
                                            {{0, 255, 128}, {128, 128, 128}, {128, 128, 128}})
                              << rgbImage(3, 1, lab) << int(QImage::Format_RGB32);
        // 0x8080 is 128 x 257, the 16-bit neutral value of a and b. The fourth channel has to be
        // ignored.
        QTest::newRow("lab16") << withPlanes(layout(9, 16, 4, 3, 1), {{0, 0xFFFF, 128 * 257},
                                                                      {0x8080, 0x8080, 0x8080},
                                                                      {0x8080, 0x8080, 0x8080},
                                                                      {1, 2, 3}})
                               << rgbImage(3, 1, lab) << int(QImage::Format_RGB32);

        // Width 10: rows of two bytes, set bits black.
        Psd bitmap = layout(0, 1, 1, 10, 2, 0);
        // B0 is 1011 0000 and 40 starts with 01, so row 0 is black, white, two blacks, five
        // whites, black. The last six bits of the second byte are padding; C0 sets the last two
        // pixels of row 1.
        bitmap.planes = QByteArray("\xB0\x40\x00\xC0", 4);
        const QRgb k0 = qRgb(0, 0, 0);
        const QRgb w0 = qRgb(255, 255, 255);
        QTest::newRow("bitmap width 10")
            << synthetic::psd(bitmap) << rgbImage(10, 2, {k0, w0, k0, k0, w0, w0, w0, w0, w0, k0,
                                                          w0, w0, w0, w0, w0, w0, w0, w0, k0, k0})
            << int(QImage::Format_Mono);

        Psd said = layout(3, 8, 3, 2, 1);
        // The version information stands behind another resource, so the reader has to step over
        // that one first, and a flag that says yes must not lead to a refusal.
        said.resources = synthetic::resource(1039, "icc") + synthetic::versionInfo(true);
        QTest::newRow("rgb8 whose version information says it has a composite")
            << withPlanes(said, {{1, 2}, {3, 4}, {5, 6}}) << rgbImage(2, 1, {qRgb(1, 3, 5), qRgb(2, 4, 6)})
            << int(QImage::Format_RGB32);

        Psd sections = layout(3, 8, 3, 2, 2, 1);
        sections.version = 2;
        // Filler that forms no valid resource or layer data, in odd lengths. The picture must
        // still be found by stepping over the sections by their stated sizes.
        sections.resources = QByteArray(33, 'r');
        sections.layers = QByteArray(17, 'l');
        QTest::newRow("psb with sections, packbits")
            << withPlanes(sections, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}})
            << rgbImage(2, 2, {qRgb(1, 5, 9), qRgb(2, 6, 10), qRgb(3, 7, 11), qRgb(4, 8, 12)})
            << int(QImage::Format_RGB32);
    }

    void modes()
    {
        QFETCH(QByteArray, file);
        QFETCH(QImage, expected);
        QFETCH(int, format);

        // Bytes 4 and 5 hold the version, big-endian; 2 means PSB. The suffix is taken from the
        // content so that file name and format agree, and it doubles as the format name expected
        // from the reader.
        const QByteArray suffix = file.mid(4, 2) == QByteArray("\x00\x02", 2) ? "psb" : "psd";
        QImageReader fromFile(writeFile(file, QString::fromLatin1(suffix)));
        QCOMPARE(fromFile.format(), suffix);
        const QImage viaFile = fromFile.read();
        QVERIFY2(!viaFile.isNull(), qPrintable(fromFile.errorString()));
        QCOMPARE(int(viaFile.format()), format);
        compareImages(viaFile, expected);

        // Without a name the content decides.
        QBuffer buffer;
        // The file is read a second time from memory, where no suffix can hint at the format.
        buffer.setData(file);
        buffer.open(QIODevice::ReadOnly);
        QImageReader fromBuffer(&buffer);
        compareImages(fromBuffer.read(), expected);

        // The format is named here, because recognising it from content needs to look at the first
        // bytes and go back. Reading itself must get by without seeking.
        SequentialDevice stream(file);
        QImageReader fromStream(&stream, suffix);
        compareImages(fromStream.read(), expected);
    }

    void transparencyKept_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("grey");
        QTest::addColumn<bool>("transparent");
        // A layer count of -1 marks the extra channel as the picture's transparency; the rows
        // below with 1 or 0 expect the same planes to come out opaque.
        QTest::newRow("rgb8") << transparentDocument(false, 8, 1, 0, -1) << false << true;
        QTest::newRow("rgb8 psb packbits") << transparentDocument(false, 8, 2, 1, -1) << false << true;
        QTest::newRow("rgb16") << transparentDocument(false, 16, 1, 0, -1) << false << true;
        QTest::newRow("rgb16 layers in Lr16")
            << transparentDocument(false, 16, 1, 1, -1, true) << false << true;
        QTest::newRow("rgb16 psb layers in Lr16")
            << transparentDocument(false, 16, 2, 0, -1, true) << false << true;
        QTest::newRow("grey8") << transparentDocument(true, 8, 1, 1, -1) << true << true;
        QTest::newRow("grey16 layers in Lr16")
            << transparentDocument(true, 16, 1, 0, -1, true) << true << true;
        // The extra channel is a saved selection or mask: the picture stays opaque.
        QTest::newRow("rgb8 positive layer count")
            << transparentDocument(false, 8, 1, 0, 1) << false << false;
        QTest::newRow("rgb16 positive layer count in Lr16")
            << transparentDocument(false, 16, 1, 0, 1, true) << false << false;
        QTest::newRow("rgb8 without layers") << transparentDocument(false, 8, 1, 0, 0) << false << false;
        QTest::newRow("grey8 without layers") << transparentDocument(true, 8, 1, 0, 0) << true << false;
    }

    void transparencyKept()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, grey);
        QFETCH(bool, transparent);
        const bool psb = file.mid(4, 2) == QByteArray("\x00\x02", 2);
        QImageReader reader(writeFile(file, psb ? QStringLiteral("psb") : QStringLiteral("psd")));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        // For an opaque result the format alone is checked: RGB32 has no alpha, so the extra
        // channel cannot have been applied as one.
        if (!transparent) {
            QCOMPARE(image.format(), QImage::Format_RGB32);
            return;
        }
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        const QImage picture = transparentPicture(grey);
        QCOMPARE(image.size(), picture.size());
        // Exact here, without the tolerance used below: green 0 at alpha 128 is stored as 127, and
        // 127 + 128 - 255 is 0 again, while red 255 is untouched by white.
        if (!grey)
            QCOMPARE(image.pixel(1, 1), qRgba(255, 0, 0, 128));
        // Rounding on the white matte may cost a level on the way back. A value of 40 at alpha 128
        // is stored as 147, and (147 + 128 - 255) x 255 / 128 is 39.8. Alpha itself is stored as
        // it is and has to match exactly.
        auto near = [](int a, int b) { return qAbs(a - b) <= 1; };
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb got = image.pixel(x, y);
                const QRgb want = picture.pixel(x, y);
                const QString where = QStringLiteral("pixel %1,%2: %3 instead of %4")
                                          .arg(x)
                                          .arg(y)
                                          .arg(got, 8, 16)
                                          .arg(want, 8, 16);
                QVERIFY2(qAlpha(got) == qAlpha(want), qPrintable(where));
                // Where alpha is 0 the matted value is white whatever the colour was, so there is
                // no colour to compare.
                if (qAlpha(want) != 0)
                    QVERIFY2(near(qRed(got), qRed(want)) && near(qGreen(got), qGreen(want)) &&
                                 near(qBlue(got), qBlue(want)),
                             qPrintable(where));
            }
        }

        // Drawn on white, as the viewer and the thumbnails draw it, it looks as the document does.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        // The painter is a temporary and ends with this statement, so the image is no longer being
        // painted on when its pixels are read.
        QPainter(&flat).drawImage(0, 0, image);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb got = flat.pixel(x, y);
                const QRgb px = picture.pixel(x, y);
                const int a = qAlpha(px);
                QVERIFY2(
                    near(qRed(got), overWhite(qRed(px), a, 255)) &&
                        near(qGreen(got), overWhite(qGreen(px), a, 255)) &&
                        near(qBlue(got), overWhite(qBlue(px), a, 255)),
                    qPrintable(QStringLiteral("flattened pixel %1,%2: %3").arg(x).arg(y).arg(got, 8, 16)));
            }
        }
    }

    void labToSrgb_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<QVector<QRgb>>("colours");
        const QVector<QRgb> greys = {qRgb(255, 255, 255), qRgb(0, 0, 0),       qRgb(128, 128, 128),
                                     qRgb(50, 50, 50),    qRgb(200, 200, 200), qRgb(1, 1, 1)};
        // Saturated colours, where a and b lie far from neutral, against greys, where they must
        // stay at it.
        const QVector<QRgb> some = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 255), qRgb(255, 0, 255)};
        // A unit of a or b in 8 bits is too coarse at the gamut's edge to hold pure green or yellow
        // within a few levels of sRGB; 16 bits hold them.
        const QVector<QRgb> edge = {qRgb(0, 255, 0), qRgb(255, 255, 0)};
        QTest::newRow("lab8") << 8 << some + greys;
        QTest::newRow("lab16") << 16 << some + edge + greys;
    }

    void labToSrgb()
    {
        QFETCH(int, depth);
        QFETCH(QVector<QRgb>, colours);
        QVector<QVector<int>> planes(3);
        for (QRgb c : colours) {
            double lab[3];
            srgbToLab(c, lab);
            // Eight bits store L from 0 to 100 as 0 to 255, and a and b with 128 added. Sixteen
            // bits stretch L to 65535 and multiply the shifted a and b by 257, so neutral is 128
            // in the one and 32896 in the other.
            if (depth == 8) {
                planes[0].append(qRound(lab[0] * 2.55));
                planes[1].append(qRound(lab[1] + 128));
                planes[2].append(qRound(lab[2] + 128));
            } else {
                planes[0].append(qRound(lab[0] / 100 * 65535));
                planes[1].append(qRound((lab[1] + 128) * 257));
                planes[2].append(qRound((lab[2] + 128) * 257));
            }
        }
        // One row with a column for each colour, so that column i of the result belongs to entry i
        // of the list.
        QImageReader reader(
            writeFile(withPlanes(layout(9, depth, 3, colours.size(), 1), planes), QStringLiteral("psd")));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        for (int i = 0; i < colours.size(); ++i) {
            const QRgb got = image.pixel(i, 0);
            const QRgb want = colours[i];
            // Two levels of slack cover the rounding of L, a and b to stored integers and of the
            // colour back to 8 bits.
            QVERIFY2(qAbs(qRed(got) - qRed(want)) <= 2 && qAbs(qGreen(got) - qGreen(want)) <= 2 &&
                         qAbs(qBlue(got) - qBlue(want)) <= 2,
                     qPrintable(QStringLiteral("%1 instead of %2").arg(got, 8, 16).arg(want, 8, 16)));
        }
    }

    void refusedWithReason_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("reason");
        const QString noComposite = QStringLiteral("This document was saved without a composite picture");
        const QString depth32 =
            QStringLiteral("Cannot read this picture: 32-bit documents are not supported");
        // An all-white composite looks like a valid picture in its pixels; the version resource
        // alone says that it stands for nothing.
        const QVector<QVector<int>> white = {{255, 255}, {255, 255}, {255, 255}};

        Psd placeholder = layout(3, 8, 3, 2, 1);
        placeholder.resources = synthetic::versionInfo(false);
        QTest::newRow("psd without composite") << withPlanes(placeholder, white) << noComposite;
        // The flag has to be found between other blocks. The data \"odd\" has three bytes, and PSD
        // pads resource data to an even length, so a reader that forgets the pad byte loses its
        // place before the version information.
        placeholder.resources = synthetic::resource(1039, "odd") +
                                synthetic::resource(1005, QByteArray(16, 'r')) +
                                synthetic::versionInfo(false) + synthetic::resource(1036, "thumb");
        QTest::newRow("among other resources") << withPlanes(placeholder, white) << noComposite;
        // The same resources in a PSB, with packed planes: neither the version nor the compression
        // may change the verdict.
        placeholder.version = 2;
        placeholder.compression = 1;
        QTest::newRow("psb without composite, packbits") << withPlanes(placeholder, white) << noComposite;

        // Each pair is a mode and its number of colour channels: RGB, grey and Lab.
        for (const auto &l : {std::make_pair(3, 3), std::make_pair(1, 1), std::make_pair(9, 3)}) {
            Psd p = layout(l.first, 32, l.second, 2, 1);
            // Two pixels of four bytes make 8 bytes a channel, so the data has the full length and
            // the depth is what gets the document refused.
            p.planes = QByteArray(8 * l.second, '\x3f');
            QTest::addRow("mode %d depth 32", l.first) << synthetic::psd(p) << depth32;
        }
    }

    void refusedWithReason()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        const bool psb = file.mid(4, 2) == QByteArray("\x00\x02", 2);
        const QString path = writeFile(file, psb ? QStringLiteral("psb") : QStringLiteral("psd"));

        // Neither the probe nor the size present it as a picture; each leaves the reason.
        readfailure::clear();
        // A new reader is made for each question, so none can answer from what another has read.
        // take() empties the reason each time, which means that the next one must come from the
        // next call.
        QVERIFY(!QImageReader(path).canRead());
        QCOMPARE(readfailure::take(), reason);
        QVERIFY(!QImageReader(path).size().isValid());
        QCOMPARE(readfailure::take(), reason);

        QImageReader reader(path);
        QVERIFY(reader.read().isNull());
        QCOMPARE(readfailure::take(), reason);

        QBuffer buffer;
        buffer.setData(file);
        buffer.open(QIODevice::ReadOnly);
        PsdImageIOHandler handler;
        handler.setDevice(&buffer);
        QImage image(1, 1, QImage::Format_RGB32);
        // fill() sets the pixel to 0x123456, which an RGB32 image reports with its alpha as
        // 0xff123456. Finding it again below shows that a refused read writes nothing into the
        // caller's image.
        image.fill(0x123456);
        QVERIFY(!handler.read(&image));
        QCOMPARE(readfailure::take(), reason);
        QCOMPARE(image.pixel(0, 0), QRgb(0xff123456));
    }

    void sideLimits_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("accepted");
        // The longest side is 30000 in a PSD and 300000 in a PSB. The other side is kept at 1, so
        // the pixel count stays small and the side alone decides.
        QTest::newRow("psd 30000 wide") << 1 << 30000 << 1 << true;
        QTest::newRow("psd 30000 high") << 1 << 1 << 30000 << true;
        QTest::newRow("psd 30001 wide") << 1 << 30001 << 1 << false;
        QTest::newRow("psd 30001 high") << 1 << 1 << 30001 << false;
        QTest::newRow("psb 300000 wide") << 2 << 300000 << 1 << true;
        QTest::newRow("psb 300001 high") << 2 << 1 << 300001 << false;
        QTest::newRow("width 0") << 1 << 0 << 1 << false;
        QTest::newRow("height 0") << 2 << 1 << 0 << false;
    }

    void sideLimits()
    {
        QFETCH(int, version);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, accepted);
        Psd p = layout(1, 8, 1, width, height, 1);
        p.version = version;
        // One byte a pixel, at most 300001 of them. For a side of 0 there are no planes at all,
        // and the header has to be refused on its own.
        p.planes = QByteArray(width * height, '\x2a');
        QBuffer buffer;
        buffer.setData(synthetic::psd(p));
        buffer.open(QIODevice::ReadOnly);
        PsdImageIOHandler handler;
        handler.setDevice(&buffer);
        QImage image;
        QCOMPARE(handler.read(&image), accepted);
        if (accepted) {
            QCOMPARE(image.size(), QSize(width, height));
            // 0x2a is 42. The last pixel is checked because it shows that the data was followed to
            // its end.
            QCOMPARE(image.pixel(width - 1, height - 1), qRgb(42, 42, 42));
        }
    }

    void packBitsRuns_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("accepted");
        // One row of 131 bytes: -128 adds nothing, -1 repeats twice, 0 copies one, 127 copies 128.
        QByteArray runs("\x80\xFF\x07\x00\x09\x7F", 6);
        // The six bytes above end in 7F, which announces these 128 literals. Before them stand two
        // repeats of 7 and one 9, so the row has 2 + 1 + 128 = 131 bytes.
        for (int i = 0; i < 128; ++i)
            runs.append(char(i));
        QTest::newRow("every run kind") << runs << true;
        // The code 80 produces nothing, so it may follow a full row; the literal in the next case
        // would add a 132nd byte and must be refused.
        QTest::newRow("trailing no-op run") << runs + "\x80" << true;
        QTest::newRow("trailing extra byte") << runs + QByteArray("\x00\x41", 2) << false;
        QTest::newRow("literal cut short") << runs.left(runs.size() - 1) << false;
        // FF asks for the next byte twice, and there is none.
        QTest::newRow("repeat without byte") << QByteArray("\x80\xFF", 2) << false;
        // 81 is -127 as a signed byte and repeats the next one 1 + 127 = 128 times. Two of them
        // make 256 bytes for a row of 131.
        QTest::newRow("repeat past the image") << QByteArray("\x81\x01\x81\x01", 4) << false;
    }

    void packBitsRuns()
    {
        QFETCH(QByteArray, stream);
        QFETCH(bool, accepted);
        Psd p = layout(1, 8, 1, 131, 1, 1);
        // Put together by hand from the header on, because the packed stream has to reach the
        // reader exactly as written in the table, broken or not.
        QByteArray file = synthetic::header(p);
        file.append(QByteArray(12, '\0'));              // three empty sections
        file.append(QByteArray("\x00\x01\x00\x00", 4)); // PackBits, one row count (ignored)
        file.append(stream);
        QBuffer buffer;
        buffer.setData(file);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "psd");
        const QImage image = reader.read();
        QCOMPARE(!image.isNull(), accepted);
        if (accepted) {
            QCOMPARE(image.width(), 131);
            QCOMPARE(image.pixel(0, 0), qRgb(7, 7, 7));
            QCOMPARE(image.pixel(1, 0), qRgb(7, 7, 7));
            QCOMPARE(image.pixel(2, 0), qRgb(9, 9, 9));
            // Literals start at column 3 with the value 0, so column 130 holds 127.
            QCOMPARE(image.pixel(130, 0), qRgb(127, 127, 127));
        }
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("file");

        const Psd base = layout(3, 8, 3, 2, 2);
        const QVector<QVector<int>> planes = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
        const QByteArray good = withPlanes(base, planes);
        // Overwrites bytes of a good file in place, keeping its length. The offsets are those of a
        // PSD with empty sections: signature 0, version 4, channels 12, depth 22, mode 24, then
        // the lengths of colour data at 26, resources at 30 and layers at 34, and the compression
        // at 38. One field at a time is wrong.
        auto patched = [&](int offset, const QByteArray &bytes) {
            QByteArray f = good;
            f.replace(offset, bytes.size(), bytes);
            return f;
        };
        QTest::newRow("signature") << patched(0, "8BPX");
        QTest::newRow("version 3") << patched(4, QByteArray("\x00\x03", 2));
        QTest::newRow("no channels") << patched(12, QByteArray("\x00\x00", 2));
        QTest::newRow("depth 4") << patched(22, QByteArray("\x00\x04", 2));
        QTest::newRow("mode 5") << patched(24, QByteArray("\x00\x05", 2));
        QTest::newRow("mode 10") << patched(24, QByteArray("\x00\x0A", 2));
        QTest::newRow("compression zip") << patched(38, QByteArray("\x00\x02", 2));
        QTest::newRow("compression 7") << patched(38, QByteArray("\x00\x07", 2));
        // As a signed 32-bit number this length is -16, and adding it to a position without a
        // wider type would move backwards.
        QTest::newRow("colour data longer than the file") << patched(26, QByteArray("\xFF\xFF\xFF\xF0", 4));
        QTest::newRow("resources longer than the file") << patched(30, QByteArray("\x7F\xFF\xFF\xFF", 4));
        QTest::newRow("layers longer than the file") << patched(34, QByteArray("\x80\x00\x00\x00", 4));

        Psd psb = base;
        psb.version = 2;
        const QByteArray goodPsb = withPlanes(psb, planes);
        // The layer length of a PSB has eight bytes, again at offset 34. The first value is the
        // most negative signed 64-bit number, the second is -8 when read as signed, and the third,
        // 2^32, turns into 0 when cut to 32 bits.
        for (const QByteArray &length : {QByteArray("\x80\x00\x00\x00\x00\x00\x00\x00", 8),
                                         QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xF8", 8),
                                         QByteArray("\x00\x00\x00\x01\x00\x00\x00\x00", 8)}) {
            QByteArray f = goodPsb;
            f.replace(34, 8, length);
            QTest::addRow("psb layers length %s", length.toHex().constData()) << f;
        }

        // Short data at every stage.
        for (int cut : {0, 3, 5, 13, 25, 27, 31, 35, 38, 39, 41, good.size() - 1})
            QTest::addRow("raw cut at %d", cut) << good.left(cut);
        // The packed file has its table of row lengths at offset 40: two rows of three channels at
        // two bytes each, 12 bytes. The cuts fall before the table, inside it, right behind it at
        // 52, and one byte before the end.
        Psd packed = base;
        packed.compression = 1;
        const QByteArray goodPacked = withPlanes(packed, {{1, 1, 1, 1}, {5, 6, 7, 8}, {9, 10, 11, 12}});
        for (int cut : {40, 45, 52, goodPacked.size() - 1})
            QTest::addRow("packbits cut at %d", cut) << goodPacked.left(cut);

        // Depths and channel counts a mode does not take.
        const struct
        {
            const char *name;
            int mode, depth, channels;
        } layouts[] = {
            {"bitmap depth 8", 0, 8, 1},     {"gray depth 1", 1, 1, 1},
            {"gray depth 32", 1, 32, 1},     {"indexed depth 16", 2, 16, 1},
            {"indexed 2 channels", 2, 8, 2}, {"indexed depth 32", 2, 32, 1},
            {"rgb depth 1", 3, 1, 3},        {"rgb depth 32", 3, 32, 3},
            {"rgb 2 channels", 3, 8, 2},     {"cmyk depth 32", 4, 32, 4},
            {"cmyk 2 channels", 4, 8, 2},    {"multichannel depth 32", 7, 32, 3},
            {"duotone depth 16", 8, 16, 1},  {"duotone 2 channels", 8, 8, 2},
            {"lab depth 32", 9, 32, 3},      {"lab 2 channels", 9, 8, 2},
        };
        for (const auto &l : layouts) {
            Psd p = layout(l.mode, l.depth, l.channels, 4, 2);
            // 768 bytes are a full palette of 256 entries, so the indexed cases cannot fail for
            // want of one and have to be refused for their depth or channel count.
            p.colorData = QByteArray(768, '\x01');
            // Rows are rounded up to whole bytes: 4 pixels take 1 byte at depth 1 and 16 bytes at
            // depth 32. Times two rows and the channels, the data has the right length for what
            // the header states.
            p.planes = QByteArray(int(((4 * l.depth + 7) / 8) * 2 * l.channels), '\x40');
            QTest::newRow(l.name) << synthetic::psd(p);
        }
        // Depth and channel count are right for an indexed document here; the colour data is what
        // it lacks.
        Psd noPalette = layout(2, 8, 1, 2, 1);
        noPalette.planes = QByteArray(2, '\0');
        QTest::newRow("indexed without palette") << synthetic::psd(noPalette);

        // Sizes the file cannot hold, or that pass the pixel budget, fail before allocating.
        QTest::newRow("over the pixel budget") << withPlanes(layout(1, 8, 1, 30000, 30000), {{0}});
        // The header promises 400 million bytes and three are there.
        QTest::newRow("raw data missing") << withPlanes(layout(1, 8, 1, 20000, 20000), {{0, 1, 2}});
        QTest::newRow("packbits data missing") << withPlanes(layout(3, 8, 3, 20000, 20000, 1), {{0, 1, 2}});
        // 65535 channels of 100 x 100 samples at two bytes come to 1.3 GB, although the picture
        // itself is small. The channel count has to enter the estimate.
        QTest::newRow("many channels, little data") << withPlanes(layout(3, 16, 65535, 100, 100), {{0}});

        // 16384 x 16384 RGB in 12.6 MB of packed rows: within the pixel limit, but the planes and
        // the picture together would take 1.75 GB, beyond what one read may hold.
        Psd big = layout(3, 8, 3, 16384, 16384, 1);
        QByteArray file = synthetic::psd(big); // header and an empty row table
        // A repeat code covers at most 128 bytes and takes two, so a row of 16384 equal bytes
        // shrinks to 256. The 49152 rows together are 12.6 MB.
        const QByteArray row = synthetic::packBits(QByteArray(16384, '\x40'));
        const int rows = 16384 * 3;
        QByteArray table;
        // PackBits data in a PSD is preceded by the packed length of each row of each channel, two
        // bytes big-endian. The lengths are true ones, so the file is well formed and its size
        // when unpacked is the reason to refuse it.
        for (int r = 0; r < rows; ++r)
            synthetic::putBE(table, quint64(row.size()), 2);
        file.append(table);
        file.reserve(file.size() + rows * row.size());
        for (int r = 0; r < rows; ++r)
            file.append(row);
        QTest::newRow("planes and picture beyond the budget") << file;
    }

    void refused()
    {
        QFETCH(QByteArray, file);
        QBuffer buffer;
        buffer.setData(file);
        buffer.open(QIODevice::ReadOnly);
        PsdImageIOHandler handler;
        handler.setDevice(&buffer);
        QImage image(1, 1, QImage::Format_RGB32);
        image.fill(0x123456);
        // The one-pixel image must keep both its size and its colour, which means that a refusal
        // may not leave a half-read picture behind.
        QVERIFY(!handler.read(&image));
        QCOMPARE(image.size(), QSize(1, 1));
        QCOMPARE(image.pixel(0, 0), QRgb(0xff123456));

        // The same bytes once more through QImageReader, from a file, to cover the path the
        // application code takes. Files with version 2 get the suffix psd here as well.
        QImageReader reader(writeFile(file, QStringLiteral("psd")));
        QVERIFY(reader.read().isNull());
    }

    void probeAndSize()
    {
        Psd p = layout(3, 8, 3, 7, 5);
        p.version = 2;
        // 7 x 5 pixels make 35 samples a channel. The mode is the two bytes at 24, so the
        // assignment below changes its low byte and leaves the size fields as they are.
        QByteArray file = withPlanes(p, {QVector<int>(35, 1), QVector<int>(35, 2), QVector<int>(35, 3)});
        // A bad mode later on does not hide the size.
        file[25] = 6;
        QBuffer buffer;
        buffer.setData(file);
        buffer.open(QIODevice::ReadOnly);
        buffer.seek(0);

        PsdImageIOHandler handler;
        handler.setDevice(&buffer);
        // The probe and the size must put the device back where it was. Qt tries one handler after
        // another on the same device, and the read that follows expects the document to start at
        // the position it was given.
        QVERIFY(handler.canRead());
        QCOMPARE(handler.format(), QByteArray("psb"));
        QCOMPARE(buffer.pos(), qint64(0));
        QVERIFY(handler.supportsOption(QImageIOHandler::Size));
        // Since the handler does not claim to scale, QImageReader scales the finished picture
        // itself; scaledThroughReader() relies on that.
        QVERIFY(!handler.supportsOption(QImageIOHandler::ScaledSize));
        QCOMPARE(handler.option(QImageIOHandler::Size).toSize(), QSize(7, 5));
        QCOMPARE(buffer.pos(), qint64(0));
        QVERIFY(!handler.option(QImageIOHandler::ImageFormat).isValid());

        QImageReader reader(writeFile(file, QStringLiteral("psb")));
        // The size is available although the read right after it fails on the mode.
        QCOMPARE(reader.size(), QSize(7, 5));
        QVERIFY(reader.read().isNull());

        QBuffer other;
        other.setData(QByteArray("8BPS\x00\x03", 6) + QByteArray(30, '\0'));
        other.open(QIODevice::ReadOnly);
        // The handler has already answered for another document. With the new device it must look
        // again and not repeat the 7 x 5 it found before.
        handler.setDevice(&other);
        QVERIFY(!handler.canRead());
        QVERIFY(!handler.option(QImageIOHandler::Size).isValid());

        const QList<QByteArray> formats = QImageReader::supportedImageFormats();
        QVERIFY(formats.contains("psd"));
        QVERIFY(formats.contains("psb"));
    }

    void scaledThroughReader()
    {
        Psd p = layout(1, 8, 1, 40, 20, 1);
        // 40 x 20 samples of one value, so the result does not depend on how the scaling blends
        // neighbours.
        p.planes = QByteArray(800, '\x50');
        QImageReader reader(writeFile(synthetic::psd(p), QStringLiteral("psd")));
        reader.setScaledSize(QSize(10, 5));
        const QImage image = reader.read();
        QCOMPARE(image.size(), QSize(10, 5));
        QCOMPARE(image.pixel(4, 2), qRgb(0x50, 0x50, 0x50));
    }

    // CMYK and Lab documents keep their transparency as RGB and grey ones do: each pixel has the
    // document's alpha, and drawn on white it looks as the document's own composite.
    void transparencyKeptInOtherModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("depth");
        QTest::newRow("cmyk8") << 4 << 8;
        QTest::newRow("cmyk16") << 4 << 16;
        QTest::newRow("lab8") << 9 << 8;
        QTest::newRow("lab16") << 9 << 16;
    }
    void transparencyKeptInOtherModes()
    {
        QFETCH(int, mode);
        QFETCH(int, depth);
        const int colours = mode == 4 ? 4 : 3;
        const int scale = depth == 16 ? 257 : 1;
        const int w = 4, h = 2;
        // One alpha for each of the eight pixels, from fully transparent to opaque.
        const QVector<int> alphas = {0, 51, 128, 204, 255, 255, 10, 230};
        // Stored inks are inverted (255: none); Lab is L, a + 128, b + 128.
        const QVector<int> cmyk = {200, 220, 180, 240}, lab = {180, 150, 110};
        QVector<QVector<int>> composite(colours + 1), layer(colours + 1);
        for (int i = 0; i < w * h; ++i) {
            for (int k = 0; k < colours; ++k) {
                // Adds 0, 5 or 10 so that neighbouring pixels differ. The largest value is 240 +
                // 10 = 250, which still fits 8 bits.
                const int v = (mode == 4 ? cmyk : lab).at(k) + (i % 3) * 5;
                composite[k].append(v * scale);
                layer[k + 1].append(v * scale);
            }
            composite[colours].append(alphas.at(i) * scale);
            layer[0].append(alphas.at(i) * scale);
        }
        // Builds the same planes twice, with just the layer count changed. With -1 the extra
        // channel is transparency and the colours are un-matted; with 1 it is ignored and the
        // composite appears as stored. The second picture is therefore what the first should look
        // like on white.
        auto document = [&](int layerCount) {
            Psd p = layout(mode, depth, colours + 1, w, h);
            p.layers = synthetic::layerSection(p, layer, layerCount, depth == 16);
            return withPlanes(p, composite);
        };
        QImageReader transparentReader(writeFile(document(-1), QStringLiteral("alpha.psd")));
        const QImage image = transparentReader.read();
        QImageReader opaqueReader(writeFile(document(1), QStringLiteral("opaque.psd")));
        const QImage opaque = opaqueReader.read();
        QVERIFY2(!image.isNull(), qPrintable(transparentReader.errorString()));
        QVERIFY(!opaque.isNull());
        QCOMPARE(opaque.format(), QImage::Format_RGB32);
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, image);
        // Three levels of slack, more than for RGB: the colours pass through a conversion from ink
        // or Lab, un-matting and drawing, each with its own rounding.
        auto near = [](int a, int b) { return qAbs(a - b) <= 3; };
        for (int i = 0; i < w * h; ++i) {
            const int x = i % w, y = i / w;
            const QRgb got = image.pixel(x, y);
            // Checked for each pixel, before the nearly transparent ones are skipped for their
            // colours.
            QCOMPARE(qAlpha(got), alphas.at(i));
            // Under more transparency the stored colours here are darker than any matted on white.
            if (alphas.at(i) < 200)
                continue;
            const QRgb drawn = flat.pixel(x, y), want = opaque.pixel(x, y);
            QVERIFY2(near(qRed(drawn), qRed(want)) && near(qGreen(drawn), qGreen(want)) &&
                         near(qBlue(drawn), qBlue(want)),
                     qPrintable(QStringLiteral("pixel %1: %2 on white instead of %3")
                                    .arg(i)
                                    .arg(drawn, 8, 16)
                                    .arg(want, 8, 16)));
        }
    }

    void stopsWhenNoLongerWanted_data()
    {
        QTest::addColumn<int>("compression");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("raw planes, wanted") << 0 << false;
        QTest::newRow("raw planes, stopped") << 0 << true;
        QTest::newRow("PackBits, wanted") << 1 << false;
        QTest::newRow("PackBits, stopped") << 1 << true;
    }

    // A decode whose result nobody wants any more gives up instead of reading on.
    void stopsWhenNoLongerWanted()
    {
        QFETCH(int, compression);
        QFETCH(bool, stopped);
        Psd p = layout(1, 8, 1, 40, 20, compression);
        p.planes = QByteArray(800, '\x50');
        QImageReader reader(writeFile(synthetic::psd(p), QStringLiteral("psd")));
        // Reads the header before the stop is set up, so the same reader is then stopped on the
        // way to the pixels.
        QCOMPARE(reader.size(), QSize(40, 20));
        // Declared before the scope that holds its address, so it is destroyed after it.
        std::atomic_bool stop{stopped};
        const decodecheck::StopScope scope(&stop);
        // Confirms that the scope is in force for this thread of work, so a null image below can
        // be put down to the stop.
        QCOMPARE(decodecheck::stopRequested(), stopped);
        const QImage image = reader.read();
        QCOMPARE(image.isNull(), stopped);
        if (!stopped)
            QCOMPARE(image.pixel(4, 2), qRgb(0x50, 0x50, 0x50));
    }

    void cmykMatchesQColorEverywhere()
    {
        // Every stored ink and black pair, as four one-pixel-high planes.
        const int w = 256;
        const int h = 256;
        // The column gives the stored ink and the row the stored black, so 256 x 256 pixels hold
        // all 65536 pairs. Magenta and yellow stay at 255, no ink.
        QVector<int> ink(w * h), black(w * h), none(w * h, 255);
        for (int i = 0; i < w * h; ++i) {
            ink[i] = i % 256;
            black[i] = i / 256;
        }
        QBuffer buffer;
        buffer.setData(withPlanes(layout(4, 8, 4, w, h), {ink, none, none, black}));
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "psd");
        const QImage image = reader.read();
        QVERIFY(!image.isNull());
        // Compared without a tolerance: the reader's conversion has to agree with QColor to the
        // last level, including its rounding.
        for (int i = 0; i < w * h; ++i)
            QVERIFY2(image.pixel(i % w, i / w) == fromStoredCmyk(ink[i], 255, 255, black[i]),
                     qPrintable(QStringLiteral("ink %1 black %2").arg(ink[i]).arg(black[i])));
    }
};

// As a Q_OBJECT class defined in a source file, the test needs its moc output included below.
VEMLARIX_TEST_MAIN(TestPsdReader)
#include "tst_psdreader.moc"
