/*
 * Checks the pixel arithmetic of ImageComposer and the way the convert dialog applies it. The
 * first tests call the static operations on tiny images and compare exact values, among them
 * clamping, alpha and formats that are left alone. The later ones set the dialog's sliders and
 * boxes and call setEffects(), or run a whole conversion of a grey JPEG. Both kinds share some
 * expected values, such as the sepia of grey 100, so a change to an operation shows up in the
 * dialog tests as well.
 */
#include "transformfixture.h"

#include "convert/imagecomposer.h"
#include "platform/parallelrunner.h"
#include "widgets/sliderspinwidget.h"

#include <QDoubleSpinBox>

using namespace transformtest;

namespace {

QImage filled(QImage::Format format, QRgb color, int w = 4, int h = 3)
{
    QImage image(w, h, format);
    // This overload of fill() takes the raw pixel value. For a 32-bit format that is the colour
    // itself; for an 8-bit one just the low byte counts, so qRgb(128, 128, 128) gives grey 128.
    image.fill(color);
    return image;
}

} // namespace

// Private slots are the tests. One with a twin ending in _data runs once for each row that the
// twin adds, and QFETCH reads the columns by name.
class TestConvertComposer : public QObject
{
    Q_OBJECT

private slots:
    void bcgTable_data()
    {
        QTest::addColumn<int>("brightness");
        QTest::addColumn<int>("contrast");
        QTest::addColumn<int>("gamma");
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("out");
        // At gamma -50 the expected values follow in * in / 255 with the fraction cut: 64 * 64 /
        // 255 = 16.06 gives 16, and 192 * 192 / 255 = 144.56 gives 144.
        QTest::newRow("gamma -50 on 64") << 0 << 0 << -50 << 64 << 16;
        QTest::newRow("gamma -50 on 128") << 0 << 0 << -50 << 128 << 64;
        QTest::newRow("gamma -50 on 192") << 0 << 0 << -50 << 192 << 144;
        QTest::newRow("gamma 50 on 128") << 0 << 0 << 50 << 128 << 227;
        // The strongest darkening drops everything below full to 0, while 255 has to stay 255. The
        // pair of rows 254 and 255 pins that edge.
        QTest::newRow("gamma -100 below full") << 0 << 0 << -100 << 254 << 0;
        QTest::newRow("gamma -100 keeps full") << 0 << 0 << -100 << 255 << 255;
        // Full contrast drives values away from the middle: 64 and 10 fall to 0, 192 and 250 rise
        // to 255.
        QTest::newRow("contrast 100 on 64") << 0 << 100 << 0 << 64 << 0;
        QTest::newRow("contrast 100 on 10") << 0 << 100 << 0 << 10 << 0;
        QTest::newRow("contrast 100 on 192") << 0 << 100 << 0 << 192 << 255;
        QTest::newRow("contrast 100 on 250") << 0 << 100 << 0 << 250 << 255;
        // The fraction goes with the sum, not before it: 127 - 0.5 cuts to 126.
        QTest::newRow("contrast cuts the sum") << 0 << 50 << 0 << 127 << 126;
        // Brightness comes first: 10 - 20 is below 0, and contrast then pushes a dark value
        // further down, so the result must stop at 0 and not wrap round to a bright one.
        QTest::newRow("brightness below 0 keeps the low end") << -20 << 50 << 0 << 10 << 0;
        // The sum is clamped between the two steps. 250 + 20 stops at 255, then contrast -50
        // halves the distance from 128: 255 - 63.5 = 191.5, cut to 191. Without the clamp 270
        // would end at 199.
        QTest::newRow("brightness over the top") << 20 << -50 << 0 << 250 << 191;
    }
    void bcgTable()
    {
        QFETCH(int, brightness);
        QFETCH(int, contrast);
        QFETCH(int, gamma);
        QFETCH(int, in);
        QFETCH(int, out);
        const int p[3] = {brightness, contrast, gamma};
        unsigned char table[256];
        ImageComposer::bcgTable(p, table);
        QCOMPARE(int(table[in]), out);
    }

    void bcgOnFormats()
    {
        const int p[3] = {0, 0, -50};
        QImage argb = filled(QImage::Format_ARGB32, qRgba(128, 64, 192, 128));
        argb.setPixel(1, 0, qRgba(0, 0, 0, 255));
        argb.setPixel(2, 0, qRgba(0, 0, 0, 0));
        ImageComposer::setBCG(&argb, p);
        // The table is applied to alpha as well as to the colours: alpha 128 becomes 64, just as
        // red 128 does. The next two checks show that full and zero alpha are fixed points of this
        // gamma.
        QCOMPARE(argb.pixel(0, 0), qRgba(64, 16, 144, 64));
        QCOMPARE(qAlpha(argb.pixel(1, 0)), 255);
        QCOMPARE(qAlpha(argb.pixel(2, 0)), 0);

        QImage palette(3, 1, QImage::Format_Indexed8);
        palette.setColorTable({qRgba(128, 128, 128, 40), qRgb(64, 64, 64)});
        palette.fill(1);
        // An indexed image is changed through its colour table. The pixels keep their indexes, and
        // the alpha of 40 in the first entry is replaced by full opacity.
        ImageComposer::setBCG(&palette, p);
        QCOMPARE(palette.format(), QImage::Format_Indexed8);
        QCOMPARE(palette.colorTable().at(0), qRgb(64, 64, 64)); // opaque
        QCOMPARE(palette.pixelIndex(2, 0), 1);

        // A format the operations do not take is left as it was.
        QImage grey = filled(QImage::Format_Grayscale8, qRgb(128, 128, 128));
        // QImage shares its data until one copy is written to, so this keeps the old pixels for
        // the comparison.
        const QImage before = grey;
        ImageComposer::setBCG(&grey, p);
        QCOMPARE(grey, before);
        const int hs[2] = {0, -100};
        ImageComposer::setHueSaturation(&grey, hs);
        ImageComposer::setSepia(&grey);
        QCOMPARE(grey, before);
    }

    void pixelOps_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QList<int>>("params");
        QTest::addColumn<QRgb>("in");
        QTest::addColumn<QRgb>("out");
        QTest::newRow("grey out red")
            << "huesat" << QList<int>{0, -100} << qRgb(255, 0, 0) << qRgb(139, 139, 139);
        QTest::newRow("saturate red") << "huesat" << QList<int>{0, 100} << qRgb(255, 0, 0) << qRgb(255, 0, 0);
        QTest::newRow("grey out makes alpha opaque")
            << "huesat" << QList<int>{0, -100} << qRgba(255, 0, 0, 40) << qRgb(139, 139, 139);
        QTest::newRow("sepia white") << "sepia" << QList<int>{} << qRgb(255, 255, 255) << qRgb(255, 255, 238);
        QTest::newRow("sepia grey") << "sepia" << QList<int>{} << qRgb(100, 100, 100) << qRgb(135, 120, 93);
        QTest::newRow("negative opaque")
            << "negative" << QList<int>{} << qRgba(10, 20, 30, 128) << qRgb(245, 235, 225);
        // The four offsets are red, green, blue and alpha. 10 + 255 stops at 255, 5 - 10 stops at
        // 0, 7 + 0 stays, and 200 - 255 stops at 0.
        QTest::newRow("offsets clamp")
            << "offsets" << QList<int>{255, -10, 0, -255} << qRgba(10, 5, 7, 200) << qRgba(255, 0, 7, 0);
    }
    void pixelOps()
    {
        QFETCH(QString, op);
        QFETCH(QList<int>, params);
        QFETCH(QRgb, in);
        QFETCH(QRgb, out);
        QImage image = filled(QImage::Format_ARGB32, in);
        if (op == QLatin1String("huesat")) {
            const int p[2] = {params[0], params[1]};
            ImageComposer::setHueSaturation(&image, p);
        } else if (op == QLatin1String("sepia")) {
            ImageComposer::setSepia(&image);
        } else if (op == QLatin1String("negative")) {
            ImageComposer::setNegative(&image);
        } else {
            const int p[4] = {params[0], params[1], params[2], params[3]};
            ImageComposer::addChannels(&image, p);
        }
        // The last pixel of the 4 x 3 image, so an operation that stops short of the final row or
        // column fails here.
        QCOMPARE(image.pixel(3, 2), out);
    }

    void improveColorStretches()
    {
        QImage image(10, 10, QImage::Format_ARGB32);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                image.setPixel(x, y, qRgba(y < 5 ? 10 : 200, 77, 9 * y, 100));
        const int p[1] = {10};
        ImageComposer::improveColor(&image, p);
        QCOMPARE(qRed(image.pixel(0, 0)), 0);
        QCOMPARE(qRed(image.pixel(0, 9)), 255);
        QCOMPARE(qGreen(image.pixel(3, 3)), 77); // one value everywhere: kept
        QCOMPARE(qAlpha(image.pixel(3, 3)), 255);
        // A strength of 0 must leave the pixel as it is, alpha included, although a strength of 10
        // sets alpha to 255.
        const int none[1] = {0};
        QImage kept = filled(QImage::Format_ARGB32, qRgba(1, 2, 3, 4));
        ImageComposer::improveColor(&kept, none);
        QCOMPARE(kept.pixel(0, 0), qRgba(1, 2, 3, 4));
    }

    void improveBrightness()
    {
        const int p[1] = {10};
        QImage flat = filled(QImage::Format_ARGB32, qRgba(50, 60, 70, 30));
        ImageComposer::improveBrightness(&flat, p);
        QCOMPARE(flat.pixel(0, 0), qRgba(50, 60, 70, 30)); // ends meet: untouched, alpha too
        QImage image(2, 10, QImage::Format_RGB32);
        for (int y = 0; y < 10; ++y) {
            image.setPixel(0, y, qRgb(y < 5 ? 20 : 120, 0, 0));
            image.setPixel(1, y, qRgb(y < 5 ? 20 : 120, 0, 0));
        }
        ImageComposer::improveBrightness(&image, p);
        // The range 20 to 120 is stretched to 0 to 255. Green and blue are 0 throughout and stay
        // there.
        QCOMPARE(image.pixel(0, 0), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(0, 9), qRgb(255, 0, 0));
    }

    // Rows split across threads give the same bytes as one thread.
    void threadsDoNotChangeTheResult()
    {
        const QImage source =
            testsupport::makePicture(QSize(700, 500)).convertToFormat(QImage::Format_ARGB32);
        QImage a = source, b = source;
        const int hs[2] = {33, 40};
        ImageComposer::setHueSaturation(&a, hs);
        // The same work done in bands of one row, on the calling thread.
        for (int y = 0; y < b.height(); ++y) {
            // copy() makes a separate one-row image, so writing its result back to b cannot
            // disturb rows that are still to be read.
            QImage row = b.copy(0, y, b.width(), 1);
            ImageComposer::setHueSaturation(&row, hs);
            for (int x = 0; x < b.width(); ++x)
                b.setPixel(x, y, row.pixel(x, 0));
        }
        QCOMPARE(a, b);
    }

    void setEffects_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("formatAfter");
        QTest::newRow("unchecked") << false << "PNG image (*.png)" << int(QImage::Format_RGB32) << false
                                   << int(QImage::Format_RGB32);
        // With the transform ticked, the format follows the output type even when no level changes
        // anything: PNG output gets an alpha channel, JPG output keeps RGB32.
        QTest::newRow("png gets alpha")
            << true << "PNG image (*.png)" << int(QImage::Format_RGB32) << true << int(QImage::Format_ARGB32);
        QTest::newRow("grey to 32 bits") << true << "JPG image (*.jpg)" << int(QImage::Format_Grayscale8)
                                         << true << int(QImage::Format_RGB32);
        QTest::newRow("premultiplied to plain")
            << true << "JPG image (*.jpg)" << int(QImage::Format_ARGB32_Premultiplied) << true
            << int(QImage::Format_ARGB32);
    }
    void setEffects()
    {
        QFETCH(bool, checked);
        QFETCH(QString, type);
        QFETCH(int, format);
        QFETCH(bool, result);
        QFETCH(int, formatAfter);
        Fixture f;
        f.check(QStringLiteral("checkBox_effects"), checked);
        f.setType(qPrintable(type));
        // Set by hand so that the pixel comparison at the end rests on a level of 0, whatever
        // value the dialog starts with.
        f.dlg->ssw_brightness->spinBox->setValue(0);
        QImage image =
            filled(QImage::Format_RGB32, qRgb(100, 100, 100)).convertToFormat(QImage::Format(format));
        const QImage before = image;
        QCOMPARE(f.dlg->setEffects(image), result);
        QCOMPARE(int(image.format()), formatAfter);
        QCOMPARE(image.pixel(0, 0), before.pixel(0, 0)); // all levels at 0
    }

    void setEffectsRunsTheSteps()
    {
        Fixture f;
        f.check(QStringLiteral("checkBox_effects"));
        f.setType("PNG image (*.png)");
        f.dlg->ssw_red->spinBox->setValue(255);
        f.dlg->ssw_alpha->spinBox->setValue(-255);
        QImage image = filled(QImage::Format_RGB32, qRgb(10, 20, 30));
        QVERIFY(f.dlg->setEffects(image));
        // Colour and alpha are stored apart in ARGB32, so red, green and blue survive an alpha of
        // 0. A premultiplied format would lose them.
        QCOMPARE(image.pixel(0, 0), qRgba(255, 20, 30, 0));
        // Both sliders go back to 0 first; otherwise their offsets would be added to the sepia
        // result.
        f.dlg->ssw_alpha->spinBox->setValue(0);
        f.dlg->ssw_red->spinBox->setValue(0);
        f.ui().checkBox_effects_sepia->setChecked(true);
        QImage grey = filled(QImage::Format_RGB32, qRgb(100, 100, 100));
        QVERIFY(f.dlg->setEffects(grey));
        QCOMPARE(grey.pixel(0, 0), qRgb(135, 120, 93));
    }

    void greyJpegRunsCleanly()
    {
        Fixture f;
        QImage grey(40, 30, QImage::Format_Grayscale8);
        grey.fill(90);
        QVERIFY(grey.save(f.pics + QStringLiteral("/g.jpg"), "JPG"));
        f.check(QStringLiteral("checkBox_effects"));
        f.dlg->ssw_saturation->spinBox->setValue(-100);
        f.dlg->ssw_brightness->spinBox->setValue(20);
        f.ui().checkBox_effects_negative->setChecked(true);
        f.setOutput(f.out);
        f.setType("PNG image (*.png)");
        f.dlg->setItems({QStringLiteral("g.jpg")});
        f.dlg->convert();
        QVERIFY(f.dlg->failed_files.isEmpty());
        const QImage out(f.out + QStringLiteral("/g.png"));
        QCOMPARE(out.size(), QSize(40, 30));
        // 90 + 20 = 110, and its negative is 255 - 110 = 145. Taking the negative first would give
        // 165 + 20 = 185, so this also pins the order. The margin of 3 allows for JPEG loss.
        QVERIFY2(qAbs(qRed(out.pixel(5, 5)) - 145) <= 3, qPrintable(QString::number(qRed(out.pixel(5, 5)))));
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its generated moc code has to be included here,
// below the class, for the test to link.
VEMLARIX_TEST_MAIN(TestConvertComposer)
#include "tst_convertcomposer.moc"
