/*
 * Checks the arithmetic behind fitting and zooming a picture against tables of worked results,
 * without opening a window. The fit ratio, the scaled size and the pixel budget depend on each
 * other: a ratio from zoommath::fitRatio goes through scaledSize, and the resulting size must stay
 * within kPixelBudget. Further tables cover single zoom steps and the repair of unusable zoom
 * values. The orientation test goes one stage further and transforms a small real image, so the
 * rotation and flip flags are judged by where the pixels end up.
 */
#include "testsupport.h"

#include "store/jpginfo.h"
#include "viewer/zoommath.h"

using namespace zoommath;

class TestZoomMath : public QObject
{
    Q_OBJECT

private slots:
    // Fills the table for the slot of the same name without _data, which Qt Test then runs once
    // per row. The stored size is given before rotation, so a quarter turn swaps its sides before
    // the fit is computed.
    void fitRatio_data()
    {
        QTest::addColumn<QSize>("widget");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QSize>("stored");
        // The column is an int and the rows cast the enumerators, because QFETCH needs the same
        // type as the column.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("room");
        QTest::addColumn<bool>("enlarge");
        QTest::addColumn<double>("expected");

        const QSize v(1000, 800);
        QTest::newRow("both, landscape")
            << v << 0 << QSize(4000, 3000) << int(FitBoth) << true << false << 0.25;
        // Turned, the picture is 3000 x 4000, so the ratio is the smaller of 1000/3000 and
        // 800/4000, which is 0.2.
        QTest::newRow("both, turned") << v << 90 << QSize(4000, 3000) << int(FitBoth) << true << false << 0.2;
        QTest::newRow("both, turned 270")
            << v << 270 << QSize(4000, 3000) << int(FitBoth) << true << false << 0.2;
        // At full width the picture would be 4000 pixels tall in an 800 pixel viewer and has to
        // scroll. The fit therefore gives up 17 pixels of width: (1000 - 17) / 1000 = 0.983.
        QTest::newRow("width, tall: scroll bar room")
            << v << 0 << QSize(1000, 4000) << int(FitWidth) << true << false << 0.983;
        QTest::newRow("width, tall, no room")
            << v << 0 << QSize(1000, 4000) << int(FitWidth) << false << false << 1.0;
        // Fitted to the width the picture is only 250 pixels tall, so no width is set aside even
        // though room is allowed: 1000/4000 = 0.25.
        QTest::newRow("width, wide: no scroll bar")
            << v << 0 << QSize(4000, 1000) << int(FitWidth) << true << false << 0.25;
        QTest::newRow("height, wide: scroll bar room")
            << v << 0 << QSize(4000, 400) << int(FitHeight) << true << true << (800.0 - 17) / 400;
        QTest::newRow("height, wide, capped at 1")
            << v << 0 << QSize(8000, 1600) << int(FitHeight) << true << false << (800.0 - 17) / 1600;
        QTest::newRow("height, tall")
            << v << 0 << QSize(1000, 4000) << int(FitHeight) << true << false << 0.2;
        QTest::newRow("same proportions, small")
            << v << 0 << QSize(500, 400) << int(FitBoth) << true << false << 1.0;
        QTest::newRow("same proportions, enlarged")
            << v << 0 << QSize(500, 400) << int(FitBoth) << true << true << 2.0;
        // The quarter turn makes 800 x 1000 into 1000 x 800, exactly the viewer. Nothing
        // overflows, so the ratio stays 1 instead of 0.983.
        QTest::newRow("same proportions turned, width")
            << v << 90 << QSize(800, 1000) << int(FitWidth) << true << false << 1.0;
        // This mode fits by both sides here: the smaller of 1000/2000 and 800/800.
        QTest::newRow("previous zoom fits both")
            << v << 0 << QSize(2000, 800) << int(PreviousZoom) << true << false << 0.5;
        // Without a usable picture size the ratio falls back to 1, and the next row shows that
        // enlarging does not change this.
        QTest::newRow("unknown size") << v << 0 << QSize(0, 0) << int(FitBoth) << true << false << 1.0;
        QTest::newRow("invalid size") << v << 0 << QSize(-1, -1) << int(FitWidth) << true << true << 1.0;
        // A viewer side of 0 counts as one pixel, which gives the smaller of 1/4000 and 1/2000.
        // The ratio stays above zero, so it remains usable as a scale.
        QTest::newRow("viewer not laid out")
            << QSize(0, 0) << 0 << QSize(4000, 2000) << int(FitBoth) << true << false << 1.0 / 4000;
        // A 1 x 1,000,000 strip fitted to the width would need a billion pixels.
        QTest::newRow("width, over the budget")
            << QSize(1600, 1000) << 0 << QSize(1, 1000000) << int(FitWidth) << false << true << 16.367616;
    }

    void fitRatio()
    {
        QFETCH(QSize, widget);
        QFETCH(int, rotation);
        QFETCH(QSize, stored);
        QFETCH(int, mode);
        QFETCH(bool, room);
        QFETCH(bool, enlarge);
        QFETCH(double, expected);
        FitInput in;
        in.widget = widget;
        in.rotation = rotation;
        in.stored = stored;
        in.mode = mode;
        in.scrollBarRoom = room;
        in.enlargeSmaller = enlarge;
        // The qualification is required: inside this class the plain name finds the test slot and
        // hides the function brought in by the using directive. The same holds for stepTarget and
        // sanitizedZoom.
        const float r = zoommath::fitRatio(in);
        QVERIFY2(qAbs(r - expected) < 1e-5, qPrintable(QString::number(r, 'g', 9)));
        QVERIFY(r > 0);
        // Empty and negative sizes are left out because their ratio of 1 is a fallback, not a fit.
        if (stored.width() > 0 && stored.height() > 0) {
            // The budget is checked on the rounded size, since rounding can add up to half a pixel
            // to each side. The 1 x 1000000 strip at 16.367616 becomes 16 x 16367616, about 262
            // million pixels against a budget of about 268 million.
            const QSize s = scaledSize(stored, r);
            QVERIFY(qint64(s.width()) * s.height() <= kPixelBudget);
        }
    }

    void scaledSizeRounds()
    {
        QCOMPARE(scaledSize(QSize(4000, 3000), 0.25), QSize(1000, 750));
        QCOMPARE(scaledSize(QSize(6000, 4000), 0.2), QSize(1200, 800));
        // Halves round up: 3 * 0.5 = 1.5 gives 2.
        QCOMPARE(scaledSize(QSize(3, 3), 0.5), QSize(2, 2));
        // A side never drops to 0: 1 * 0.1 would round to 0 but is kept at 1, so the result is
        // still a valid image size.
        QCOMPARE(scaledSize(QSize(5000, 1), 0.1), QSize(500, 1));
        QCOMPARE(scaledSize(QSize(5000, 1), 0.0001), QSize(1, 1));
    }

    // A decode or resample stays within 256 Mi pixels (1 GiB at 32 bits a pixel): the largest
    // decode ratio for a stored size, and the same in percent. Zooming past it is a view
    // transform, which the budget does not bound.
    void budget_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<float>("percent");
        QTest::newRow("24 megapixels decode up to 334 %") << QSize(6000, 4000) << 3.3410256 << 334.f;
        // The ratio is sqrt(268435456 / 1000000) = 16.384 less 0.1 %, which is 16.367616. The
        // percentage leaves out that margin and drops the fraction: 1638.4 becomes 1638.
        QTest::newRow("1 megapixel decodes up to 1638 %") << QSize(1000, 1000) << 16.367616 << 1638.f;
        QTest::newRow("100 x 100 decodes up to 16384 %") << QSize(100, 100) << 163.67616 << 16384.f;
        QTest::newRow("40000 x 40000 decodes at 40 % at most") << QSize(40000, 40000) << 0.4091904 << 40.f;
        QTest::newRow("empty counts as one pixel") << QSize(0, 0) << 16367.616 << 1638400.f;
    }

    void budget()
    {
        QFETCH(QSize, size);
        QFETCH(double, ratio);
        QFETCH(float, percent);
        // The tolerance is relative because the expected ratios run from about 0.4 to 16000.
        QVERIFY2(qAbs(budgetRatio(size) - ratio) < ratio * 1e-7,
                 qPrintable(QString::number(budgetRatio(size), 'g', 12)));
        QCOMPARE(maxPercentFor(size), percent);
    }

    void budgetedSizeStaysWithin()
    {
        // 40000 x 40000 at the budget ratio: 16368 x 16368, just under 256 Mi pixels.
        const QSize s = scaledSize(QSize(40000, 40000), budgetRatio(QSize(40000, 40000)));
        // 40000 * 0.4091904 = 16367.616 rounds up to 16368. The 0.1 % margin in the ratio absorbs
        // this rounding.
        QCOMPARE(s, QSize(16368, 16368));
        QVERIFY(qint64(s.width()) * s.height() <= kPixelBudget);
    }

    void stepTarget_data()
    {
        QTest::addColumn<float>("current");
        QTest::addColumn<int>("direction");
        QTest::addColumn<float>("target");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("zoomMax");
        QTest::addColumn<float>("expected");
        // A target of -1 means that none is given, so the step decides. The literals carry the f
        // suffix because a double would not match the float columns.
        QTest::newRow("in") << 100.f << 1 << -1.f << 10 << 5000 << 110.f;
        QTest::newRow("out") << 100.f << -1 << -1.f << 10 << 5000 << 90.f;
        // 12 - 10 = 2 is raised to the floor of 5.
        QTest::newRow("out, floor 5") << 12.f << -1 << -1.f << 10 << 5000 << 5.f;
        QTest::newRow("out from 5 stays") << 5.f << -1 << -1.f << 40 << 5000 << 5.f;
        QTest::newRow("in, stops at max") << 4995.f << 1 << -1.f << 10 << 5000 << 5000.f;
        // The maximum applies even when the current zoom is already above it, so a step in from
        // 150 goes down to 100.
        QTest::newRow("in, small max") << 150.f << 1 << -1.f << 40 << 100 << 100.f;
        // An explicit target of at least 1 is taken as it is, ignoring direction, step, floor and
        // maximum.
        QTest::newRow("explicit target below the floor") << 300.f << 1 << 2.f << 10 << 5000 << 2.f;
        QTest::newRow("explicit target above max") << 100.f << 1 << 8000.f << 10 << 5000 << 8000.f;
        QTest::newRow("fraction below 1 is no target") << 100.f << 1 << 0.5f << 10 << 5000 << 110.f;
    }

    void stepTarget()
    {
        QFETCH(float, current);
        QFETCH(int, direction);
        QFETCH(float, target);
        QFETCH(int, step);
        QFETCH(int, zoomMax);
        QFETCH(float, expected);
        QCOMPARE(zoommath::stepTarget(current, direction, target, step, zoomMax), expected);
    }

    void sanitizedZoom()
    {
        QCOMPARE(zoommath::sanitizedZoom(250.f), 250.f);
        QCOMPARE(zoommath::sanitizedZoom(1.f), 1.f);
        QCOMPARE(zoommath::sanitizedZoom(0.f), 100.f);
        QCOMPARE(zoommath::sanitizedZoom(-40.f), 100.f);
        // NaN compares false with every number, so a plain test for values of zero or less would
        // let it through.
        QCOMPARE(zoommath::sanitizedZoom(std::numeric_limits<float>::quiet_NaN()), 100.f);
        QCOMPARE(zoommath::sanitizedZoom(std::numeric_limits<float>::infinity()), 100.f);
    }

    void exifOrientation_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("valid");
        // Where stored pixel (x, y) of a W x H picture appears once shown upright, as the EXIF
        // standard defines the eight orientations.
        QTest::addColumn<QString>("mapping");
        QTest::newRow("1 normal") << 1 << true << "x,y";
        QTest::newRow("2 mirrored") << 2 << true << "W-x,y";
        QTest::newRow("3 turned 180") << 3 << true << "W-x,H-y";
        QTest::newRow("4 flipped") << 4 << true << "x,H-y";
        QTest::newRow("5 transposed") << 5 << true << "y,x";
        QTest::newRow("6 turned 90") << 6 << true << "H-y,x";
        QTest::newRow("7 transversed") << 7 << true << "H-y,W-x";
        QTest::newRow("8 turned 270") << 8 << true << "y,W-x";
        QTest::newRow("tag missing") << 0 << false << "";
        QTest::newRow("out of range") << 9 << false << "";
        QTest::newRow("negative") << -1 << false << "";
    }

    void exifOrientation()
    {
        QFETCH(int, orientation);
        QFETCH(bool, valid);
        QFETCH(QString, mapping);
        // A value no orientation can produce, so a rejected tag can be seen to leave the caller's
        // rotation untouched.
        int rotation = -7;
        bool hflip = false, vflip = false;
        QCOMPARE(fromExifOrientation(orientation, &rotation, &hflip, &vflip), valid);
        if (!valid) {
            QCOMPARE(rotation, -7);
            return;
        }
        // All eight orientations set vflip, which leaves hflip and four quarter turns to tell them
        // apart: 2 * 4 = 8 combinations.
        QVERIFY(vflip);
        QVERIFY(rotation % 90 == 0 && rotation >= 0 && rotation < 360);

        // Unequal sides make a missing quarter turn visible in the shape of the result, and the
        // colours below differ for each of the six pixels.
        const int W = 3, H = 2;
        QImage stored(W, H, QImage::Format_RGB32);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                stored.setPixel(x, y, qRgb(x * 80, y * 80, 7));
        JpgInfo rec = JpgInfo::newEntry("a.jpg", false);
        rec.rotation = qint16(rotation);
        rec.hflip = hflip;
        rec.vflip = vflip;
        // QImage::transformed shifts the result back to the origin, so a turn leaves no negative
        // coordinates to correct for.
        const QImage shown = stored.transformed(viewTransform(rec));
        const QStringList parts = mapping.split(',');
        // Evaluates one half of a mapping for zero-based pixels, hence the extra - 1. For "H-y,x"
        // with H = 2, stored pixel (2, 1) belongs at (2 - 1 - 1, 2) = (0, 2).
        auto coord = [&](const QString &e, int x, int y) {
            const int v = e.endsWith('x') ? x : y;
            return e.startsWith("W-") ? W - 1 - v : e.startsWith("H-") ? H - 1 - v : v;
        };
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const QPoint to(coord(parts[0], x, y), coord(parts[1], x, y));
                QVERIFY(shown.rect().contains(to));
                QCOMPARE(shown.pixel(to), stored.pixel(x, y));
            }
        }
    }
};

VEMLARIX_TEST_MAIN(TestZoomMath)
#include "tst_zoommath.moc"
