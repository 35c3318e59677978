// The bumpy relief's HSV round trip must give exactly what QColor gives.

#include "testsupport.h"

#include "edit/imageeffects_p.h"
#include "effectsfixture.h"

#include <QColor>

using effects_detail::QtHsv;

class TestImageEffectsHsv : public QObject
{
    Q_OBJECT

private:
    // First colour (0xRRGGBB) on which the replica's hue or saturation differs from getHsv(), or -1.
    static qint64 firstHueSatMismatch(quint32 rgb)
    {
        int h, s, v, h2, s2;
        QColor(rgb).getHsv(&h, &s, &v);
        QtHsv::get().hueSat(rgb, h2, s2);
        return h == h2 && s == s2 ? -1 : qint64(rgb);
    }

private slots:
    void hueSatMatchesQColor()
    {
        // Every colour on a grid of steps of 3 per channel, ties of two or three channels included.
        for (int r = 0; r < 256; r += 3)
            for (int g = 0; g < 256; g += 3)
                for (int b = 0; b < 256; b += 3)
                    QCOMPARE(firstHueSatMismatch(quint32(qRgb(r, g, b)) & 0xffffffu), qint64(-1));
        // Plus colours off that grid.
        QRandomGenerator rng(7);
        for (int i = 0; i < 300000; ++i)
            QCOMPARE(firstHueSatMismatch(rng.generate() & 0xffffffu), qint64(-1));
    }

    void fromHsvMatchesQColor()
    {
        // Every hue, greys (-1) included, at saturations in steps of 5 and every value.
        const QtHsv &hsv = QtHsv::get();
        for (int h = -1; h < 360; ++h)
            for (int s = 0; s < 256; s += 5)
                for (int v = 0; v < 256; ++v)
                    if (hsv.fromHsv(h, s, v) != QColor::fromHsv(h, s, v).rgb())
                        QFAIL(qPrintable(QString("hsv %1 %2 %3").arg(h).arg(s).arg(v)));
    }

    void roundTripMatchesQColor()
    {
        // A few thousand colours, each with every new value.
        const QtHsv &hsv = QtHsv::get();
        QRandomGenerator rng(11);
        for (int i = 0; i < 3000; ++i) {
            const QRgb c = rng.generate() | 0xff000000u;
            int h, s, v, h2, s2;
            QColor(c).getHsv(&h, &s, &v);
            hsv.hueSat(c, h2, s2);
            for (int w = 0; w < 256; ++w)
                if (hsv.fromHsv(h2, s2, w) != QColor::fromHsv(h, s, w).rgb())
                    QFAIL(qPrintable(QString("colour %1 value %2").arg(c, 8, 16).arg(w)));
        }
    }

    void bumpyKeepsQColorRounding()
    {
        // With strength 0 every pixel takes the value 128. Groups of five: a colour twice, then each
        // step changes one channel by one; dark pixels mixed in.
        QImage picture = noise(60, 48, 5);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                static const QRgb step[5] = {0, 0, 0x000001, 0x000100, 0x010000};
                if (x % 5 != 0)
                    picture.setPixel(x, y, picture.pixel(x - 1, y) ^ step[x % 5]);
                if ((x + y) % 7 == 0)
                    picture.setPixel(x, y, qRgba(10, 3, 9, 40));
            }
        QImage expected = picture.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb p = expected.pixel(x, y);
                int h, s, v;
                QColor(p).getHsv(&h, &s, &v);
                const bool dark = qRed(p) <= 10 && qGreen(p) <= 10 && qBlue(p) <= 10;
                expected.setPixel(x, y, dark ? p | 0xff000000u : QColor::fromHsv(h, s, 128).rgb());
            }
        Editor e(picture);
        QCOMPARE(e.apply(16, {0, 1, 0}), ImageEffects::Status::Applied);
        QCOMPARE(e.current, expected);
    }
};

VEMLARIX_TEST_MAIN(TestImageEffectsHsv)
#include "tst_imageeffects_hsv.moc"
