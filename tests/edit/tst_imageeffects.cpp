/*
 * Checks that an effect number plus an option array, applied to a small synthetic picture, gives
 * the exact pixels, status and progress expected. An Editor from the fixture holds the base
 * picture, the current picture and the progress bar state, and its apply() runs the effect through
 * fx. Effects read from the base and write to current, so repeated calls do not add up unless
 * newEdit is set in between. The slots go from single-pixel arithmetic through selection geometry
 * and masks to refusals, memory limits, re-entry and progress. Slots ending in _data fill the
 * table that the slot of the same name then runs through row by row.
 */
#include "testsupport.h"

#include "effectsfixture.h"

#include <QColorSpace>
#include <QTimer>

#include <cmath>

// QTest::addColumn and QFETCH carry values through QVariant, so types Qt does not register itself
// must be declared as metatypes, at global scope and before the first slot that uses them.
Q_DECLARE_METATYPE(ImageEffects::Options)
Q_DECLARE_METATYPE(QPainterPath)
Q_DECLARE_METATYPE(ImageEffects::Status)

// The frame shared by all effects, the dispatch, and the per-pixel colour and tone operations.
class TestImageEffects : public QObject
{
    Q_OBJECT

private slots:
    // One pixel in, one pixel out: the arithmetic of each per-pixel operation.
    void pixelOperations_data()
    {
        // Element 0 of the options is 0 in all these rows, which leaves the selection uninverted.
        // The elements after it are the effect's own arguments, and their meaning changes with the
        // type.
        QTest::addColumn<int>("type");
        QTest::addColumn<ImageEffects::Options>("option");
        QTest::addColumn<QRgb>("input");
        QTest::addColumn<QRgb>("expected");

        // Elements 1 to 4 are added to red, green, blue and alpha, then limited to 0..255: 10 +
        // 300 gives 255, 20 - 300 gives 0, and 30 + 0 stays.
        QTest::newRow("rgba clamps") << 1 << ImageEffects::Options{0, 300, -300, 0, 0}
                                     << qRgba(10, 20, 30, 200) << qRgba(255, 0, 30, 200);
        QTest::newRow("rgba alpha") << 1 << ImageEffects::Options{0, 5, 0, -7, -50} << qRgba(10, 20, 30, 200)
                                    << qRgba(15, 20, 23, 150);
        // 10 + INT_MAX does not fit in an int. The expected 255 holds only if the sum is widened
        // or limited before it can wrap to a negative number.
        QTest::newRow("rgba huge amounts") << 1 << ImageEffects::Options{0, INT_MAX, INT_MIN, 0, INT_MAX}
                                           << qRgba(10, 20, 30, 40) << qRgba(255, 0, 30, 255);
        // Gamma 10: exponent 0.5, so 64 becomes trunc(sqrt(64 / 255) * 255) = 127; alpha stays.
        QTest::newRow("bcg gamma 10")
            << 2 << ImageEffects::Options{0, 0, 0, 10} << qRgba(64, 64, 0, 128) << qRgba(127, 127, 0, 128);
        // Contrast -100 pulls every level to 128; gamma 10 then gives trunc(sqrt(128 / 255) * 255).
        QTest::newRow("bcg contrast -100") << 2 << ImageEffects::Options{0, 0, -100, 10}
                                           << qRgba(50, 200, 0, 77) << qRgba(180, 180, 180, 77);
        // Level 255 is 1.0 as a fraction and survives any exponent. 254 must reach 0, and (254 /
        // 255)^n * 255 drops below 1 only for n above about 1410, so this row needs a very steep
        // curve.
        QTest::newRow("bcg gamma -100")
            << 2 << ImageEffects::Options{0, 0, 0, -100} << qRgba(255, 254, 10, 100) << qRgba(255, 0, 0, 100);
        QTest::newRow("bcg brightness")
            << 2 << ImageEffects::Options{0, 300, 0, 0} << qRgba(0, 40, 0, 255) << qRgba(255, 255, 255, 255);
        QTest::newRow("bcg dark keeps alpha")
            << 2 << ImageEffects::Options{0, -255, 0, 0} << qRgba(90, 40, 200, 255) << qRgba(0, 0, 0, 255);
        // Even with hue and saturation at 0 the pixel is written: the colour stays but alpha 50
        // becomes 255. Type 3 makes what it touches opaque.
        QTest::newRow("hue neutral") << 3 << ImageEffects::Options{0, 0, 0} << qRgba(10, 200, 30, 50)
                                     << qRgba(10, 200, 30, 255);
        // L = sqrt(0.299 * 100 + 0.587 * 40000 + 0.114 * 900) = 153.66
        QTest::newRow("saturation -100")
            << 3 << ImageEffects::Options{0, 0, -100} << qRgba(10, 200, 30, 255) << qRgba(153, 153, 153, 255);
        // L = 135.76, k = 2: L + (X - L) * 2
        QTest::newRow("saturation +100")
            << 3 << ImageEffects::Options{0, 0, 100} << qRgba(100, 150, 140, 9) << qRgba(64, 164, 144, 255);
        QTest::newRow("opacity") << 4 << ImageEffects::Options{0, 77} << qRgba(1, 2, 3, 255)
                                 << qRgba(1, 2, 3, 77);
        // Only the low byte of the amount counts: 261 & 255 = 5. It is not limited to 255 as the
        // amounts of type 1 are.
        QTest::newRow("opacity low byte")
            << 4 << ImageEffects::Options{0, 256 + 5} << qRgba(1, 2, 3, 255) << qRgba(1, 2, 3, 5);
        // Alpha 0 must leave the colour bytes in place. The comparison is on the raw QRgb, so a
        // result cleared to 0 would fail.
        QTest::newRow("cut transparent")
            << 4 << ImageEffects::Options{0, 0} << qRgba(1, 2, 3, 255) << qRgba(1, 2, 3, 0);
        // Distances 219.97 to white and 221.70 to black.
        QTest::newRow("1 bit mid grey")
            << 5 << ImageEffects::Options{0, 1, 0} << qRgba(128, 128, 128, 0) << qRgba(255, 255, 255, 255);
        // The mirror of the row above: 127 lies 219.97 from black and 221.70 from white, so the
        // switch falls between 127 and 128.
        QTest::newRow("1 bit dark grey")
            << 5 << ImageEffects::Options{0, 1, 0} << qRgba(127, 127, 127, 9) << qRgba(0, 0, 0, 255);
        // Levels are cut down to multiples of 127: 255 and 254 both give 2 * 127 = 254, and 127
        // stays. White therefore does not come back as 255.
        QTest::newRow("2 bit") << 5 << ImageEffects::Options{0, 2, 0} << qRgba(255, 254, 127, 3)
                               << qRgba(254, 254, 127, 255);
        QTest::newRow("2 bit low") << 5 << ImageEffects::Options{0, 2, 1} << qRgba(200, 100, 30, 3)
                                   << qRgba(127, 0, 0, 255);
        QTest::newRow("4 bit grey") << 5 << ImageEffects::Options{0, 4, 0} << qRgba(200, 100, 30, 3)
                                    << qRgba(108, 108, 108, 255);
        // Here the step is 31, again rounding down: 200 gives 6 * 31 = 186, 100 gives 3 * 31 = 93,
        // and 30 gives 0. With element 2 at 0, the row above, the three channels share one grey
        // level instead.
        QTest::newRow("4 bit per channel")
            << 5 << ImageEffects::Options{0, 4, 1} << qRgba(200, 100, 30, 3) << qRgba(186, 93, 0, 255);
        QTest::newRow("8 bit per channel")
            << 5 << ImageEffects::Options{0, 8, 1} << qRgba(201, 100, 31, 3) << qRgba(201, 100, 31, 255);
        QTest::newRow("full bit") << 5 << ImageEffects::Options{0, 9, 0} << qRgba(201, 100, 31, 3)
                                  << qRgba(201, 100, 31, 255);
        // Depths 0 and 10 leave the pixel entirely alone, alpha 3 included, whereas depths 8 and 9
        // keep the colour but force alpha to 255. The status is still Applied.
        QTest::newRow("bit 0 no change")
            << 5 << ImageEffects::Options{0, 0, 0} << qRgba(201, 100, 31, 3) << qRgba(201, 100, 31, 3);
        QTest::newRow("bit 10 no change")
            << 5 << ImageEffects::Options{0, 10, 1} << qRgba(201, 100, 31, 3) << qRgba(201, 100, 31, 3);
        // 87 agrees with Qt's qGray(): 255 * 11 / 32 = 87.7, truncated. Unlike the negative and
        // sepia rows below, alpha is preserved.
        QTest::newRow("grey keeps alpha")
            << 6 << ImageEffects::Options{0, 1} << qRgba(255, 0, 0, 128) << qRgba(87, 87, 87, 128);
        QTest::newRow("grey off") << 6 << ImageEffects::Options{0, 0} << qRgba(255, 0, 0, 128)
                                  << qRgba(255, 0, 0, 128);
        QTest::newRow("negative") << 7 << ImageEffects::Options{0, 1} << qRgba(10, 20, 30, 10)
                                  << qRgba(245, 235, 225, 255);
        // Switched off, the effect must not even make the pixel opaque, so alpha 10 stays where
        // the row above turns it into 255.
        QTest::newRow("negative off")
            << 7 << ImageEffects::Options{0, 0} << qRgba(10, 20, 30, 10) << qRgba(10, 20, 30, 10);
        // 135.1, 120.3, 93.7
        QTest::newRow("sepia matrix")
            << 8 << ImageEffects::Options{0, 1} << qRgba(100, 100, 100, 0) << qRgba(135, 120, 93, 255);
        // Scaling the sums of the row above by 2.55 gives 344.5, 306.8 and 238.9. The first two
        // are limited to 255 and the third is truncated to 238.
        QTest::newRow("sepia matrix white")
            << 8 << ImageEffects::Options{0, 1} << qRgba(255, 255, 255, 0) << qRgba(255, 255, 238, 255);
        QTest::newRow("sepia matrix off")
            << 8 << ImageEffects::Options{0, 0} << qRgba(1, 2, 3, 4) << qRgba(1, 2, 3, 4);
        // Y = 21.25 + 107.31 + 14.42 = 142.98
        QTest::newRow("sepia grey tint") << 9 << ImageEffects::Options{0, 1, 128, 128, 128}
                                         << qRgba(100, 150, 200, 7) << qRgba(142, 142, 142, 255);
        // The full tint channel gives 142, the same as the grey tint of 128 above, so Y is not
        // simply multiplied by tint / 255; that would have made the grey row 71.
        QTest::newRow("sepia red tint") << 9 << ImageEffects::Options{0, 1, 255, 0, 0}
                                        << qRgba(100, 150, 200, 7) << qRgba(142, 0, 0, 255);
        QTest::newRow("sepia off") << 9 << ImageEffects::Options{0, 0, 255, 0, 0} << qRgba(1, 2, 3, 4)
                                   << qRgba(1, 2, 3, 4);
        // Elements 1 to 3 are the colour sought, 4 to 6 its replacement and 7 the tolerance.
        // Channels are judged one by one: 105 and 95 lie within 100 +- 10 and become 0, while 50
        // stays although its neighbours match.
        QTest::newRow("replace per channel") << 10 << ImageEffects::Options{0, 100, 100, 100, 0, 0, 0, 10}
                                             << qRgba(105, 50, 95, 80) << qRgba(0, 50, 0, 255);
        // Both ends of the range belong to it: 90 and 110 are replaced, 111 is not.
        QTest::newRow("replace range edges") << 10 << ImageEffects::Options{0, 100, 100, 100, 1, 2, 3, 10}
                                             << qRgba(90, 110, 111, 80) << qRgba(1, 2, 111, 255);
        QTest::newRow("colour area") << 11 << ImageEffects::Options{0, 10, 20, 30, 40} << qRgba(1, 2, 3, 4)
                                     << qRgba(10, 20, 30, 40);
    }

    // The picture is uniform, so any two pixels of the result must agree; (1, 1) is checked
    // against the table and (0, 0) against (1, 1). The message prints hex so that the channels can
    // be read off directly.
    void pixelOperations()
    {
        QFETCH(int, type);
        QFETCH(ImageEffects::Options, option);
        QFETCH(QRgb, input);
        QFETCH(QRgb, expected);
        Editor e(filled(3, 2, input));
        QCOMPARE(e.apply(type, option), ImageEffects::Status::Applied);
        const QRgb got = e.current.pixel(1, 1);
        QVERIFY2(got == expected, qPrintable(QStringLiteral("got %1, expected %2")
                                                 .arg(got, 8, 16, QLatin1Char('0'))
                                                 .arg(expected, 8, 16, QLatin1Char('0'))));
        QCOMPARE(e.current.pixel(0, 0), got);
        QCOMPARE(e.base.pixel(0, 0), input); // the base is never written
    }

    // Hue rotation by 120 degrees moves red to green, green to blue, blue to red (to rounding).
    void hueRotation()
    {
        // At 120 degrees each channel takes over another's value: red gets blue's 30, green gets
        // red's 10, blue gets green's 200. Truncating a product such as 29.999 can lose one level,
        // hence the tolerance of 1.
        Editor e(filled(1, 1, qRgb(10, 200, 30)));
        QCOMPARE(e.apply(3, {0, 120, 0}), ImageEffects::Status::Applied);
        const QRgb p = e.current.pixel(0, 0);
        QVERIFY2(qAbs(qRed(p) - 30) <= 1 && qAbs(qGreen(p) - 10) <= 1 && qAbs(qBlue(p) - 200) <= 1,
                 qPrintable(QString::number(p, 16)));
    }

    // Hue and saturation on a colour cube, inside an ellipse (runs of every start and length) and
    // on the whole picture: each changed pixel is the formula's value, the others stay.
    void hueSaturationFormula_data()
    {
        QTest::addColumn<int>("hue");
        QTest::addColumn<int>("saturation");
        for (int hue : {-180, -121, -1, 1, 37, 90, 180})
            for (int saturation : {-100, -33, 0, 55, 100})
                QTest::addRow("hue %d saturation %d", hue, saturation) << hue << saturation;
    }
    void hueSaturationFormula()
    {
        QFETCH(int, hue);
        QFETCH(int, saturation);
        // Recomputes the effect independently of the picture loops. The comparison below is exact,
        // so precision and order matter: the angle is first formed in float, then the sine and
        // cosine in double.
        auto formula = [&](QRgb px) {
            const float a = float(hue) * 3.1415927f / 180;
            const double c = std::cos(double(a)), s = std::sin(double(a));
            const double t = (1 - c) * 0.3333333333333333, u = s * 0.5773502691896257;
            // The weights m, p and q add up to 1, so a grey pixel keeps its level under rotation,
            // up to truncation. At 120 degrees m = 0, p = 0 and q = 1, a pure swap of channels. k
            // runs from 0 at saturation -100 to 2 at +100.
            const double m = c + (1 - c) / 3, p = t - u, q = t + u, k = saturation / 100.0 + 1;
            // Truncates rather than rounds. Writing the test as !(v > 0) also sends a NaN to 0
            // before the conversion to int.
            auto cut = [](double v) { return !(v > 0) ? 0 : v >= 255 ? 255 : int(v); };
            const int R = qRed(px), G = qGreen(px), B = qBlue(px);
            const int r1 = cut(R * m + G * p + B * q), g1 = cut(R * q + G * m + B * p),
                      b1 = cut(R * p + G * q + B * m);
            // Brightness is taken from the rotated levels after they were cut to integers, not
            // from the doubles. With k = 0 all three channels collapse to L; with k above 1 they
            // move away from it and may need cutting again.
            const double L = std::sqrt(0.299 * r1 * r1 + 0.587 * g1 * g1 + 0.114 * b1 * b1);
            return qRgba(cut(L + (r1 - L) * k), cut(L + (g1 - L) * k), cut(L + (b1 - L) * k), 255);
        };
        // Every colour in steps of 5 per channel, translucent ones among them, then random ones.
        const int W = 61, H = 2400;
        QImage picture(W, H, QImage::Format_ARGB32);
        // Seeding from the row's own parameters makes a failing row repeat with the same pixels. A
        // negative seed value wraps to a large quint32, which is well defined.
        QRandomGenerator rng(quint32(hue * 1000 + saturation));
        for (int i = 0; i < W * H; ++i) {
            // Blue changes fastest and red slowest, with 52 levels from 0 to 255 in each. The cube
            // fills 52 * 52 * 52 = 140608 of the 61 * 2400 = 146400 pixels, and the remaining 5792
            // are random, alpha included. One pixel in seven of the cube has an alpha taken from i
            // % 256.
            const QRgb cube =
                qRgba(i / (52 * 52) % 52 * 5, i / 52 % 52 * 5, i % 52 * 5, i % 7 ? 255 : i % 256);
            picture.setPixel(i % W, i / W, i < 52 * 52 * 52 ? cube : rng.generate());
        }
        QPainterPath ellipse;
        // The ellipse spans x from -3.5 to 62.5, wider than the 61 columns. Rows near its middle
        // are covered from edge to edge, rows near its tips only partly, and those above y = 40.25
        // or below 2340.25 not at all.
        ellipse.addEllipse(QRectF(-3.5, 40.25, 66, 2300));
        SelectionMask inside;
        inside.build(ellipse, picture.rect(), false);
        for (const bool whole : {false, true}) {
            Editor e(picture);
            QCOMPARE(e.apply(3, {0, hue, saturation}, whole ? QPainterPath() : ellipse),
                     ImageEffects::Status::Applied);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const QRgb in = picture.pixel(x, y);
                    // Outside the ellipse the expected value is the input itself, so a translucent
                    // pixel there must also keep its alpha.
                    const QRgb expected = whole || inside.contains(x, y) ? formula(in) : in;
                    if (e.current.pixel(x, y) != expected)
                        QFAIL(qPrintable(QStringLiteral("%1 at (%2, %3): %4 instead of %5")
                                             .arg(in, 8, 16)
                                             .arg(x)
                                             .arg(y)
                                             .arg(e.current.pixel(x, y), 8, 16)
                                             .arg(expected, 8, 16)));
                }
        }
    }

    // The result is a copy of the base with its pixels changed: resolution, offset, colour space and
    // texts stay, on the first run (fresh memory) and on the next ones (the kept buffer).
    void resultKeepsPictureData()
    {
        QImage picture = noise(40, 30, 3, true);
        picture.setDotsPerMeterX(3937);
        picture.setDotsPerMeterY(2000);
        picture.setOffset(QPoint(3, 4));
        picture.setColorSpace(QColorSpace::AdobeRgb);
        picture.setText(QStringLiteral("Comment"), QStringLiteral("kept"));
        Editor e(picture);
        for (int hue : {40, -40}) {
            QCOMPARE(e.apply(3, {0, hue, 20}), ImageEffects::Status::Applied);
            // The result needs pixel memory of its own. If it still shared the base's buffer,
            // writing to it would change the base.
            QVERIFY(e.current.constBits() != e.base.constBits());
            // QImage's == does not look at resolution, offset or texts, so these are compared one
            // by one.
            QCOMPARE(e.current.dotsPerMeterX(), 3937);
            QCOMPARE(e.current.dotsPerMeterY(), 2000);
            QCOMPARE(e.current.offset(), QPoint(3, 4));
            QCOMPARE(e.current.colorSpace(), QColorSpace(QColorSpace::AdobeRgb));
            QCOMPARE(e.current.text(QStringLiteral("Comment")), QStringLiteral("kept"));
            QVERIFY(e.current != e.base);
        }
        QCOMPARE(e.base, picture.convertToFormat(QImage::Format_ARGB32));
    }

    // Brightness, contrast and gamma all 0: each level stays or drops by one (truncation).
    void bcgNeutral()
    {
        // Red and alpha rise with v while blue falls. With the neutral exponent, v / 255.0 * 255
        // can land just under v and truncate to v - 1. At v = 0 only 0 can pass, as a level is
        // never -1.
        QImage ramp(256, 1, QImage::Format_ARGB32);
        for (int v = 0; v < 256; ++v)
            ramp.setPixel(v, 0, qRgba(v, v, 255 - v, v));
        Editor e(ramp);
        e.apply(2, {0, 0, 0, 0});
        for (int v = 0; v < 256; ++v) {
            const QRgb p = e.current.pixel(v, 0);
            QVERIFY(qRed(p) == v || qRed(p) == v - 1);
            QCOMPARE(qAlpha(p), v);
        }
    }

    void selectionRect_data()
    {
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<QRect>("expected");
        // QRect's right and bottom are the last pixel inside: starting at 10 with width 20 ends at
        // 29.
        QTest::newRow("integer") << QRectF(10, 10, 20, 20) << QRect(QPoint(10, 10), QPoint(29, 29));
        QTest::newRow("half pixel outline")
            << QRectF(9.5, 9.5, 21, 21) << QRect(QPoint(10, 10), QPoint(30, 30));
        // Position and size are rounded separately: 9.49 gives 9 and width 20.49 gives 20.
        // Rounding the right edge instead, 9.49 + 20.49 = 29.98 to 30, would make the width 21.
        QTest::newRow("just below half") << QRectF(9.49, 3.2, 20.49, 1.5) << QRect(9, 3, 20, 2);
        // Halves round towards positive infinity, not away from zero: -2.5 gives -2 and -0.5 gives
        // 0.
        QTest::newRow("negative halves go up") << QRectF(-2.5, -0.5, 4, 4) << QRect(-2, 0, 4, 4);
    }

    void selectionRect()
    {
        QFETCH(QRectF, bounds);
        QFETCH(QRect, expected);
        QPainterPath p;
        p.addRect(bounds);
        QCOMPARE(ImageEffects::selectionRect(p), expected);
        QVERIFY(ImageEffects::selectionRect(QPainterPath()).isNull());
    }

    // Only pixels whose integer position lies inside the outline change; inverted, exactly the others.
    void maskFollowsOutline_data()
    {
        QTest::addColumn<QPainterPath>("selection");
        QTest::newRow("rectangle") << rectPath(10, 10, 20, 20);
        QTest::newRow("half pixel rectangle") << rectPath(9.5, 9.5, 21, 21);
        QPainterPath ellipse;
        ellipse.addEllipse(QRectF(6.5, 4.25, 27, 19));
        QTest::newRow("ellipse") << ellipse;
        // The expected pixels come from the combined path itself, so this row compares the mask
        // with that path and does not judge how the two items were joined.
        QPainterPath two = ImageEffects::combineSelections({rectPath(2, 2, 12, 12), rectPath(8, 8, 12, 12)});
        QTest::newRow("two overlapping items") << two;
        QTest::newRow("past the edges") << rectPath(-5, 20, 60, 30);
    }

    void maskFollowsOutline()
    {
        QFETCH(QPainterPath, selection);
        for (const int invert : {0, 1}) {
            Editor e(filled(40, 30, qRgba(1, 2, 3, 4)));
            QCOMPARE(e.apply(11, {invert, 200, 100, 50, 255}, selection), ImageEffects::Status::Applied);
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x) {
                    // Comparing with != acts as an exclusive or: with invert 0 the pixels inside
                    // are expected to change, with invert 1 those outside.
                    const bool inside = selection.contains(QPointF(x, y)) != bool(invert);
                    QCOMPARE(e.current.pixel(x, y), inside ? qRgba(200, 100, 50, 255) : qRgba(1, 2, 3, 4));
                }
        }
    }

    void applyRect()
    {
        Editor e(filled(40, 40, qRgb(9, 9, 9)));
        e.apply(7, {0, 1}, rectPath(10, 10, 20, 20));
        // The far edge counts here: the area runs to 30, one column and row beyond the last pixel
        // that selectionRect() gives for bounds of 10, 10, 20, 20.
        QCOMPARE(e.fx->applyRect(), QRect(QPoint(10, 10), QPoint(30, 30)));
        QVERIFY(!e.fx->wholeImage());
        e.apply(7, {1, 1}, rectPath(10, 10, 20, 20));
        // An inverted selection can touch pixels anywhere, so the area grows to the whole picture.
        QCOMPARE(e.fx->applyRect(), QRect(0, 0, 40, 40));
        e.apply(7, {0, 1}, rectPath(30, -5, 20, 20));
        // Cut to the picture: the top rises from -5 to 0 and the right side stops at column 39,
        // while the bottom edge -5 + 20 = 15 is still included.
        QCOMPARE(e.fx->applyRect(), QRect(QPoint(30, 0), QPoint(39, 15)));
        // Element 0 means nothing without a selection.
        e.apply(7, {1, 1});
        QCOMPARE(e.fx->applyRect(), QRect(0, 0, 40, 40));
        QVERIFY(e.fx->wholeImage());
        QCOMPARE(e.current.pixel(5, 5), qRgb(246, 246, 246));
    }

    void selectionOutsideChangesNothing()
    {
        Editor e(noise(20, 10, 3));
        e.current = filled(20, 10, qRgb(1, 1, 1)); // replaced by a copy of the base
        // A selection that misses the picture is not a refusal. The status is Applied and current
        // is still reset to the base, unlike the refused calls in dispatchRefusals(), which leave
        // it as it was.
        QCOMPARE(e.apply(7, {0, 1}, rectPath(50, 50, 5, 5)), ImageEffects::Status::Applied);
        QCOMPARE(e.current, e.base);
    }

    // A selection item of no area holds no pixel; it must not turn into the whole picture.
    void zeroSizeSelection_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<ImageEffects::Options>("option");
        QTest::newRow("negative") << 7 << ImageEffects::Options{0, 1};
        QTest::newRow("blur") << 12 << ImageEffects::Options{0, 3};
        QTest::newRow("mosaic") << 18 << ImageEffects::Options{0, 3, 0};
        QTest::newRow("oil") << 15 << ImageEffects::Options{0, 1, 10};
    }

    void zeroSizeSelection()
    {
        QFETCH(int, type);
        QFETCH(ImageEffects::Options, option);
        // An empty QPainterPath stands for no selection, and so for the whole picture. A list
        // holding one empty outline is a selection of nothing, so the list form of apply() is used
        // to tell the two apart.
        Editor e(noise(12, 12, 5));
        // A zero-size rectangle item has an empty outline; it is still a selected item.
        QCOMPARE(e.fx->apply(type, QVector<QPainterPath>{rectPath(4, 4, 0, 0)}, option),
                 ImageEffects::Status::Applied);
        QCOMPARE(e.current, e.base);
        // Rounds to a null rectangle and holds no pixel position.
        QCOMPARE(e.apply(type, option, rectPath(4.3, 4.3, 0.4, 0.4)), ImageEffects::Status::Applied);
        QCOMPARE(e.current, e.base);
        // Inverted, everything lies outside it.
        Editor inverted(e.base);
        Editor whole(e.base);
        ImageEffects::Options flipped = option;
        flipped[0] = 1;
        inverted.fx->apply(type, QVector<QPainterPath>{rectPath(4, 4, 0, 0)}, flipped);
        whole.apply(type, option);
        // The complement of an empty selection is the full picture, so the inverted run must match
        // a run without any selection, pixel for pixel.
        QCOMPARE(inverted.current, whole.current);
        // The repairs refuse such a selection like none at all.
        QCOMPARE(e.fx->apply(21, QVector<QPainterPath>{rectPath(4, 4, 0, 0)}, {0, 1}),
                 ImageEffects::Status::NeedsDotSelection);
        QCOMPARE(e.fx->apply(22, QVector<QPainterPath>{}, {0, 1}),
                 ImageEffects::Status::NeedsRedEyeSelection);
    }

    void dispatchRefusals_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QPainterPath>("selection");
        QTest::addColumn<ImageEffects::Status>("status");
        QTest::newRow("type 0") << 0 << QPainterPath() << ImageEffects::Status::UnknownType;
        QTest::newRow("type -1") << -1 << QPainterPath() << ImageEffects::Status::UnknownType;
        // 22 is the highest type known. A selection is given here so that the refusal can only
        // come from the number.
        QTest::newRow("type 23") << 23 << rectPath(1, 1, 4, 4) << ImageEffects::Status::UnknownType;
        QTest::newRow("red eye, no selection")
            << 22 << QPainterPath() << ImageEffects::Status::NeedsRedEyeSelection;
        QTest::newRow("dot, no selection") << 21 << QPainterPath() << ImageEffects::Status::NeedsDotSelection;
        QTest::newRow("red eye, empty selection")
            << 22 << rectPath(3, 3, 0, 0) << ImageEffects::Status::NeedsRedEyeSelection;
    }

    void dispatchRefusals()
    {
        QFETCH(int, type);
        QFETCH(QPainterPath, selection);
        QFETCH(ImageEffects::Status, status);
        Editor e(filled(8, 8, qRgb(200, 40, 40)));
        // current gets a colour different from the base, so even a plain reset to the base would
        // show up as a change.
        const QImage before = filled(8, 8, qRgb(1, 2, 3));
        e.current = before;
        QCOMPARE(e.apply(type, {0, 10, 3, 0}, selection), status);
        QCOMPARE(e.current, before); // nothing touched, not even the target
        QCOMPARE(e.shown, 0);
    }

    void startsFromBase()
    {
        Editor e(noise(16, 9, 7));
        e.apply(1, {0, 40, 0, 0, 0});
        // The second run replaces the first: red ends at base + 10, not base + 50. An amount of 0
        // therefore brings the base back, as checked at the end.
        e.apply(1, {0, 10, 0, 0, 0});
        Editor once(e.base);
        once.apply(1, {0, 10, 0, 0, 0});
        QCOMPARE(e.current, once.current);
        e.apply(1, {0, 0, 0, 0, 0});
        QCOMPARE(e.current, e.base);
    }

    void newEditTakesCurrentAsBase()
    {
        Editor e(filled(4, 4, qRgb(10, 20, 30)));
        e.apply(7, {0, 1});
        // The flag makes the next apply() adopt current as the new base and is cleared by it. Red
        // goes 10, 245, 246; without the flag the second effect would start from 10 again and give
        // 11.
        e.newEdit = true;
        e.apply(1, {0, 1, 1, 1, 0});
        QVERIFY(!e.newEdit);
        QCOMPARE(e.base.pixel(0, 0), qRgb(245, 235, 225));
        QCOMPARE(e.current.pixel(0, 0), qRgb(246, 236, 226));
    }

    void noTarget()
    {
        Editor e(filled(4, 4, qRgb(10, 20, 30)));
        // Two ways to have no target: the editor is in another mode, or the object was built from
        // null pointers only. Both must end in a status, without any pixel being written.
        e.mode = ImageEffects::FitMode;
        QCOMPARE(e.apply(7, {0, 1}), ImageEffects::Status::NoTarget);
        QCOMPARE(e.current.pixel(0, 0), qRgb(10, 20, 30));
        ImageEffects orphan(nullptr, nullptr, nullptr, nullptr);
        QCOMPARE(orphan.apply(12, QPainterPath(), {0, 2}), ImageEffects::Status::NoTarget);
    }

    void emptyPictureChangesNothing_data()
    {
        QTest::addColumn<int>("type");
        // Stops at 20 because 21 and 22 refuse to run without a selection and would not return
        // Applied.
        for (int type = 1; type <= 20; ++type)
            QTest::newRow(qPrintable(QString::number(type))) << type;
    }

    void emptyPictureChangesNothing()
    {
        QFETCH(int, type);
        // The braces matter: Editor e(QImage()) would be parsed as the declaration of a function.
        Editor e{QImage()};
        QCOMPARE(e.apply(type, {0, 3, 3, 3, 3, 3, 3, 3}), ImageEffects::Status::Applied);
        QVERIFY(e.current.isNull());
    }

    void outOfMemoryIsReported()
    {
        Editor e(noise(64, 64, 11));
        e.fx->setMemoryLimit(4096);
        QCOMPARE(e.apply(12, {0, 4}), ImageEffects::Status::OutOfMemory);
        // A run that fails for lack of memory must leave the base's pixels in current, not a
        // half-finished result.
        QCOMPARE(e.current, e.base);
        QCOMPARE(e.apply(14, {0, 2}), ImageEffects::Status::OutOfMemory);
        QCOMPARE(e.current, e.base);
        QCOMPARE(e.fx->lastStatus(), ImageEffects::Status::OutOfMemory);
        QVERIFY(!e.visible); // the bar never stays up
        // The same object is used again with a higher limit, which shows that a failed run leaves
        // nothing behind that blocks the next one.
        e.fx->setMemoryLimit(qint64(1) << 30);
        QCOMPARE(e.apply(12, {0, 4}), ImageEffects::Status::Applied);
        QVERIFY(e.current != e.base);
    }

    // Effects that let events run must turn away a second effect started from such an event.
    void busyDuringPumpedEffect_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<ImageEffects::Options>("option");
        QTest::newRow("improve colour") << 19 << ImageEffects::Options{0, 5};
        QTest::newRow("improve brightness") << 20 << ImageEffects::Options{0, 5};
        QTest::newRow("oil painting") << 15 << ImageEffects::Options{0, 1, 20};
        QTest::newRow("bumpy") << 16 << ImageEffects::Options{0, 1, 1};
    }

    void busyDuringPumpedEffect()
    {
        QFETCH(int, type);
        QFETCH(ImageEffects::Options, option);
        Editor e(noise(30, 20, 13));
        // The reference result is made before the timer is set. Started later, this run would let
        // events through itself and use up the single shot meant for the run under test.
        Editor reference(e.base);
        reference.apply(type, option);
        // Starts as Applied, a value the test rejects, so a callback that never ran cannot pass
        // for a correct refusal.
        ImageEffects::Status nested = ImageEffects::Status::Applied;
        bool busySeen = false;
        // A zero timer fires only when events are processed, so the callback runs inside the
        // apply() below if the effect lets events through. It refers to local variables and has to
        // run while they exist.
        QTimer::singleShot(0, [&] {
            busySeen = e.fx->isBusy();
            nested = e.apply(7, {0, 1});
        });
        QCOMPARE(e.apply(type, option), ImageEffects::Status::Applied);
        QVERIFY(busySeen);
        QCOMPARE(nested, ImageEffects::Status::Busy);
        QVERIFY(!e.fx->isBusy());
        // The nested negative must leave no trace: the outer effect ends with the same pixels as
        // an undisturbed run.
        QCOMPARE(e.current, reference.current);
    }

    void progress()
    {
        Editor e(filled(5, 4, qRgb(1, 2, 3)));
        e.apply(7, {0, 1});
        // Fewer than 100 pixels: every visited pixel is one step.
        QCOMPARE(e.fx->percent(), 20);
        QCOMPARE(e.lastValue, 20);
        QCOMPARE(e.shown, 1);
        QVERIFY(!e.visible);

        Editor big(filled(50, 40, qRgb(1, 2, 3)));
        big.apply(7, {0, 1});
        QCOMPARE(big.fx->percent(), 100);
        big.apply(12, {0, 2}); // three stores over the picture
        // The count runs on across passes instead of restarting or stopping at 100: three passes
        // of 100 steps give 300.
        QCOMPARE(big.fx->percent(), 300);
        const int shown = big.shown;
        big.apply(7, {0, 0}); // off: returns before the bar is shown
        QCOMPARE(big.shown, shown);
        QVERIFY(!big.visible);
    }
};

// The moc output is included after this line because a class with Q_OBJECT that is defined in a
// .cpp file needs its generated code in the same translation unit.
VEMLARIX_TEST_MAIN(TestImageEffects)
#include "tst_imageeffects.moc"
