/*
 * Checks the picture-editing geometry: ratio text, crop, tilt, scale, anchors and canvas building,
 * along with the moves captions make beside them. Most tests feed literal inputs to one or two
 * functions and compare with figures that can be worked out by hand; the canvas tests instead
 * compare pixel by pixel with a reference drawn by QPainter. Functions that build pictures take a
 * shared size budget, and refusal is tested as a null image or, when loading from a file, a false
 * return with an error text. Data functions fill a table whose rows the test of the same name then
 * runs through one at a time.
 */
#include "hostilepictures.h"
#include "testsupport.h"

#include "edit/editgeometry.h"

#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

using namespace editgeometry;

namespace {

// Builds one caption per point, in the same order, so a test can compare the surviving positions
// with a plain list.
QList<Tiption> captionsAt(const QList<QPoint> &points)
{
    QList<Tiption> list;
    for (const QPoint &p : points) {
        Tiption t;
        t.pos = p;
        // The text records the starting point, so a caption can still be identified after it has
        // moved: the one from (120, 80) stays "c120_80" at (20, 30).
        t.caption = QStringLiteral("c%1_%2").arg(p.x()).arg(p.y());
        list.append(t);
    }
    return list;
}

// Reduces captions to their positions in list order, so one comparison checks the coordinates,
// which captions were dropped and that the order held.
QList<QPoint> positions(const QList<Tiption> &list)
{
    QList<QPoint> out;
    for (const Tiption &t : list)
        out.append(t.pos);
    return out;
}

// 256,000,000. A 20000 x 20000 result has 400 million pixels and goes over it, while 640 x 480 has
// 307,200 and stays far below.
const qint64 Budget = qint64(256) * 1000 * 1000;

// A picture of varied opaque colours; `alphaAt` (x, y) gets alpha `alpha` when x is not negative.
QImage canvasSource(int w, int h, QImage::Format format, QPoint alphaAt = QPoint(-1, -1), int alpha = 255)
{
    // Painted as ARGB32 first, because setPixel on an indexed image expects a palette index rather
    // than a colour; the requested format is applied at the end.
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) & 0xff, (x * 5 + y * 71) & 0xff, (x * y * 3) & 0xff));
    // Only x is tested, so a caller giving a non-negative x must also give a y inside the picture.
    // The special pixel replaces the patterned one before conversion, so the target format sees
    // its alpha.
    if (alphaAt.x() >= 0)
        image.setPixel(alphaAt, qRgba(200, 100, 50, alpha));
    return image.convertToFormat(format);
}

// The picture drawn over the background by the painter, as the canvas has always been made.
QImage paintedCanvas(const QImage &base, const QSize &size, const QPointF &offset, const QColor &background)
{
    QImage result(size, QImage::Format_ARGB32);
    // The fill stores the background's alpha as well, so a transparent background stays
    // transparent where the picture does not reach.
    result.fill(background);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Matters for fractional offsets such as (0.5, 0.5), where the picture's pixels do not line up
    // with the canvas pixels and have to be sampled between neighbours.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(offset, base);
    // Painting is finished before the image is handed back, so the result is not returned with a
    // painter still active on it.
    painter.end();
    return result;
}

} // namespace

// Qt Test runs the private slots as tests and pairs name() with name_data(). Column names and
// types given to addColumn must match the QFETCH calls, or the row fails at run time. A failed
// QVERIFY or QCOMPARE returns from the slot at once, so later checks may rely on earlier ones.
class TestEditGeometry : public QObject
{
    Q_OBJECT

private slots:
    void ratio_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("ratio");
        // The ratio is height over width: 9 / 16 = 0.5625.
        QTest::newRow("16:9") << "16:9" << 0.5625;
        // The expected value is divided in float and then widened. QCOMPARE on doubles tolerates
        // far less than the gap between float and double precision, so a division done in double
        // would not match here.
        QTest::newRow("1366 x 768") << "1366 x 768" << double(768.0f / 1366.0f);
        QTest::newRow("4 X 3") << "4 X 3" << 0.75;
        QTest::newRow("1:1") << "1:1" << 1.0;
        QTest::newRow("spaces") << "  3   :  2 " << double(2.0f / 3.0f);
        // Text that is not entirely two positive whole numbers around a separator gives -1:
        // trailing words, a zero on either side, decimals and empty text are refused alike.
        QTest::newRow("16:9 wide") << "16:9 wide" << -1.0;
        QTest::newRow("0:5") << "0:5" << -1.0;
        QTest::newRow("5:0") << "5:0" << -1.0;
        QTest::newRow("empty") << "" << -1.0;
        QTest::newRow("decimal") << "1.5:1" << -1.0;
        QTest::newRow("Free Ratio") << "Free Ratio" << -1.0;
    }
    void ratio()
    {
        QFETCH(QString, text);
        QFETCH(double, ratio);
        QCOMPARE(ratioFromText(text), ratio);
    }

    void cropRounding_data()
    {
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<QRect>("rect");
        // Position and size are rounded separately, not the edges. The right edge 110.6 would
        // round to 111 and give a width of 101, whereas rounding 100.2 itself gives 100.
        QTest::newRow("fractions round to nearest") << QRectF(10.4, 20.6, 100.2, 50.5) << QRect(10, 21, 100, 51);
        QTest::newRow("halves up") << QRectF(0.5, 1.5, 2.5, 3.5) << QRect(1, 2, 3, 4);
        // Halves go towards positive infinity, so -0.5 becomes 0 and not -1, while -1.6 goes to
        // its nearest whole number, -2.
        QTest::newRow("negative") << QRectF(-0.5, -1.6, 4, 4) << QRect(0, -2, 4, 4);
    }
    void cropRounding()
    {
        QFETCH(QRectF, bounds);
        QFETCH(QRect, rect);
        QCOMPARE(cropRect(bounds), rect);
    }

    void cropCaptionsMoveOrDrop()
    {
        QList<Tiption> list = captionsAt(
            {QPoint(120, 80), QPoint(10, 10), QPoint(100, 50), QPoint(300, 150), QPoint(301, 150)});
        list[0].link = QStringLiteral("http://example.org/a");
        // The crop spans x 100 to 300 and y 50 to 150 with both ends included: (300, 150) is kept
        // and lands on (200, 100), one past the last pixel, while (301, 150) and (10, 10) are
        // dropped. Kept captions lose the crop's origin, so (120, 80) becomes (20, 30).
        cropCaptions(list, QRectF(100, 50, 200, 100));
        QCOMPARE(positions(list), (QList<QPoint>{QPoint(20, 30), QPoint(0, 0), QPoint(200, 100)}));
        QCOMPARE(list.at(0).link, QStringLiteral("http://example.org/a"));
        QCOMPARE(list.at(0).caption, QStringLiteral("c120_80"));
    }

    void cropEllipseAndText()
    {
        QImage image(200, 100, QImage::Format_ARGB32);
        image.fill(qRgba(200, 10, 10, 255));
        image.setText(QStringLiteral("Description"), QStringLiteral("kept"));
        QPainterPath ellipse;
        // The path is given in the crop's own coordinates, starting at (0, 0), although the crop
        // begins at (20, 10) in the picture.
        ellipse.addEllipse(QRectF(0, 0, 100, 60));
        const QImage cut = cropImage(image, QRectF(20, 10, 100, 60), ellipse, Budget);
        QCOMPARE(cut.size(), QSize(100, 60));
        QCOMPARE(cut.format(), QImage::Format_ARGB32);
        QCOMPARE(qAlpha(cut.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(cut.pixel(99, 59)), 0);
        QCOMPARE(cut.pixel(50, 30), qRgba(200, 10, 10, 255));
        // Antialiased: some edge pixel is neither empty nor full.
        bool partial = false;
        for (int x = 0; x < 100 && !partial; ++x) {
            // Row 2 crosses the ellipse near its top, where the outline is shallow and cuts
            // through several pixels, at about x = 30 and x = 70.
            const int a = qAlpha(cut.pixel(x, 2));
            partial = a > 0 && a < 255;
        }
        QVERIFY(partial);
        // Text stored in the picture has to be carried over to the new image.
        QCOMPARE(cut.text(QStringLiteral("Description")), QStringLiteral("kept"));
    }

    void cropOutsideIsTransparentAndSmallRefused()
    {
        QImage image(10, 10, QImage::Format_ARGB32);
        image.fill(Qt::green);
        QPainterPath all;
        all.addRect(0, 0, 20, 20);
        // The crop reaches beyond the 10 x 10 picture. Pixel (0, 0) of the cut comes from (5, 5),
        // while (10, 10) would come from (15, 15), where there is no picture.
        const QImage cut = cropImage(image, QRectF(5, 5, 20, 20), all, Budget);
        QCOMPARE(cut.size(), QSize(20, 20));
        QCOMPARE(cut.pixel(0, 0), QColor(Qt::green).rgba());
        QCOMPARE(qAlpha(cut.pixel(10, 10)), 0);
        // A width of 0.6 is refused even though it would round to 1, unlike the canvas, which
        // accepts 0.5 as one pixel.
        QVERIFY(cropImage(image, QRectF(0, 0, 0.6, 5), all, Budget).isNull());
        QVERIFY(cropImage(image, QRectF(0, 0, 5, 0), all, Budget).isNull());
        // The result would need 10,000 pixels against a budget of 99.
        QVERIFY(cropImage(image, QRectF(0, 0, 100, 100), all, 99).isNull());
    }

    void tilt_data()
    {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSizeF>("frame");
        // Turning 400 x 300 by 10 degrees needs a box of about 446.0 x 364.9. The smaller of 400 /
        // 446.0 and 300 / 364.9 is 0.822139, and that times the size gives the frame 328.86 x
        // 246.64. The direction of the turn makes no difference.
        QTest::newRow("+10") << 10.0 << QSize(400, 300) << 0.822139 << QSizeF(328.86, 246.64);
        QTest::newRow("-10") << -10.0 << QSize(400, 300) << 0.822139 << QSizeF(328.86, 246.64);
        QTest::newRow("portrait") << 10.0 << QSize(300, 400) << 0.822139 << QSizeF(246.64, 328.86);
        QTest::newRow("0") << 0.0 << QSize(400, 300) << 1.0 << QSizeF(400, 300);
        // A quarter turn swaps the sides, so the scale is 300 / 400 = 0.75 and the frame 300 x
        // 225.
        QTest::newRow("90") << 90.0 << QSize(400, 300) << 0.75 << QSizeF(300, 225);
    }
    void tilt()
    {
        QFETCH(double, degrees);
        QFETCH(QSize, size);
        QFETCH(double, scale);
        QFETCH(QSizeF, frame);
        // Both tolerances are half a unit in the last digit written in the table: six decimals for
        // the scale, two for the frame.
        QVERIFY2(qAbs(tiltScale(degrees, size) - scale) < 5e-7,
                 qPrintable(QString::number(tiltScale(degrees, size))));
        const QSizeF f = tiltFrameSize(degrees, size);
        QVERIFY(qAbs(f.width() - frame.width()) < 0.005);
        QVERIFY(qAbs(f.height() - frame.height()) < 0.005);
        // Also compares the sizes as whole-number text, such as "329 x 247", since a difference
        // within the tolerance could still round to another number.
        QCOMPARE(QStringLiteral("%1 x %2").arg(f.width(), 0, 'f', 0).arg(f.height(), 0, 'f', 0),
                 QStringLiteral("%1 x %2").arg(frame.width(), 0, 'f', 0).arg(frame.height(), 0, 'f', 0));
    }

    void tiltedCornersTransparent()
    {
        QImage image(400, 300, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        const QImage turned = tiltedImage(image, 10.0);
        // The image grows to hold the turned picture, which leaves corners the picture does not
        // cover.
        QVERIFY(turned.width() > 400 && turned.height() > 300);
        QCOMPARE(qAlpha(turned.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(turned.pixel(turned.width() / 2, turned.height() / 2)), 255);
    }

    void scaleRefusals()
    {
        QImage image(100, 50, QImage::Format_ARGB32);
        image.fill(Qt::red);
        // The target size is taken exactly, without keeping proportions: a 2:1 picture becomes
        // 4:3.
        QCOMPARE(scaledImage(image, QSize(640, 480), Budget).size(), QSize(640, 480));
        QVERIFY(scaledImage(image, QSize(0, 480), Budget).isNull());
        QVERIFY(scaledImage(image, QSize(20000, 20000), Budget).isNull());
        QVERIFY(scaledImage(QImage(), QSize(10, 10), Budget).isNull());
    }

    void scaleCaptionsTruncate()
    {
        QList<Tiption> list = captionsAt({QPoint(301, 77), QPoint(-3, 5)});
        // Fractions are cut off towards zero: 301 * 0.5 = 150.5 becomes 150, and -3 * 0.5 = -1.5
        // becomes -1, where rounding down would give -2.
        scaleCaptions(list, 0.5, 1.0);
        QCOMPARE(positions(list), (QList<QPoint>{QPoint(150, 77), QPoint(-1, 5)}));
    }

    void scaleFromFileRotated()
    {
        QTemporaryDir dir;
        QImage file(1600, 1200, QImage::Format_RGB32);
        file.fill(Qt::white);
        // The temporary painter ends with this statement, so the marker is finished before the
        // file is saved.
        QPainter(&file).fillRect(0, 0, 100, 100, Qt::black); // top-left marker
        const QString path = dir.filePath(QStringLiteral("p.jpg"));
        QVERIFY(file.save(path, "JPG", 95));
        JpgInfo record = JpgInfo::newEntry(QStringLiteral("p.jpg"), false);
        record.rotation = 90;
        QImage out;
        double sw = 0, sh = 0;
        QString error;
        QVERIFY(scaleFromFile(path, record, QSize(600, 800), Budget, &out, &sw, &sh, &error));
        QCOMPARE(out.size(), QSize(600, 800));
        QCOMPARE(out.format(), QImage::Format_ARGB32);
        // The factors refer to the turned picture: 1600 x 1200 becomes 1200 x 1600, and 600 / 1200
        // = 800 / 1600 = 0.5. Against the unturned size they would be 0.375 and about 0.667.
        QCOMPARE(sw, 0.5);
        QCOMPARE(sh, 0.5);
        // Turned clockwise: the file's top-left corner is now top right.
        QVERIFY(qGray(out.pixel(590, 10)) < 60);
        QVERIFY(qGray(out.pixel(10, 10)) > 200);
    }

    void scaleFromFileRefusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("target");
        QTest::newRow("missing") << "missing" << QSize(10, 10);
        QTest::newRow("empty") << "empty" << QSize(10, 10);
        QTest::newRow("garbage") << "garbage" << QSize(10, 10);
        QTest::newRow("no path") << "nopath" << QSize(10, 10);
        // The file itself is valid here, so the refusal has to come from the target size.
        QTest::newRow("zero target") << "good" << QSize(0, 10);
        QTest::newRow("over budget") << "good" << QSize(30000, 30000);
        // Small target, but PNG builds the whole 50000 x 50000 picture before scaling it.
        QTest::newRow("PNG bomb") << "bomb" << QSize(100, 100);
    }
    void scaleFromFileRefusals()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, target);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("f.png"));
        // "missing" matches no branch, so the path points to a file that was never created. The
        // QFile objects close at the end of their blocks, before the picture is read.
        if (kind == QLatin1String("empty")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("garbage")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("\x89PNG not really a picture at all");
        } else if (kind == QLatin1String("good")) {
            QImage(40, 30, QImage::Format_RGB32).save(path);
        } else if (kind == QLatin1String("nopath")) {
            path.clear();
        } else if (kind == QLatin1String("bomb")) {
            QVERIFY(hostile::writePngBomb(path));
        }
        // Recognisable starting values: after a refusal the output image must still be 5 x 5 and
        // the width factor still -1, which shows that a failed call leaves them alone.
        QImage out(5, 5, QImage::Format_ARGB32);
        double sw = -1, sh = -1;
        QString error;
        QVERIFY(!scaleFromFile(path, JpgInfo::newEntry(QStringLiteral("f.png"), false), target, Budget, &out,
                               &sw, &sh, &error));
        QVERIFY(!error.isEmpty());
        if (kind == QLatin1String("bomb"))
            QCOMPARE(error, QStringLiteral("Cannot read this picture: it is too large (50000 x 50000)"));
        QCOMPARE(out.size(), QSize(5, 5));
        QCOMPARE(sw, -1.0);
    }

    void anchors_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QSize>("base");
        QTest::addColumn<QSizeF>("canvas");
        QTest::addColumn<QPointF>("offset");
        const QSize b(100, 50);
        const QSizeF c(300, 150);
        // Ids run row by row through a 3 x 3 grid. The spare space is 200 x 100, and column and
        // row take none, half or all of it: id 5 is column 2, row 1, giving (200, 50).
        QTest::newRow("0") << 0 << b << c << QPointF(0, 0);
        QTest::newRow("1") << 1 << b << c << QPointF(100, 0);
        QTest::newRow("2") << 2 << b << c << QPointF(200, 0);
        QTest::newRow("3") << 3 << b << c << QPointF(0, 50);
        QTest::newRow("4") << 4 << b << c << QPointF(100, 50);
        QTest::newRow("5") << 5 << b << c << QPointF(200, 50);
        QTest::newRow("6") << 6 << b << c << QPointF(0, 100);
        QTest::newRow("7") << 7 << b << c << QPointF(100, 100);
        QTest::newRow("8") << 8 << b << c << QPointF(200, 100);
        // With no anchor chosen the picture stays at the top left.
        QTest::newRow("none") << -1 << b << c << QPointF(0, 0);
        QTest::newRow("half pixel") << 4 << QSize(100, 100) << QSizeF(101, 101) << QPointF(0.5, 0.5);
        // Spare space may be negative: 100 - 200 = -100, so anchoring at the right cuts off the
        // left half of the picture.
        QTest::newRow("smaller") << 2 << QSize(200, 100) << QSizeF(100, 100) << QPointF(-100, 0);
    }
    void anchors()
    {
        QFETCH(int, id);
        QFETCH(QSize, base);
        QFETCH(QSizeF, canvas);
        QFETCH(QPointF, offset);
        QCOMPARE(anchorOffset(id, base, canvas), offset);
    }

    // Scale and canvas sizes alike: the whole pixels the size fields show.
    void pixelRounding_data()
    {
        QTest::addColumn<QSizeF>("canvas");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("640.9 x 480.2") << QSizeF(640.9, 480.2) << QSize(641, 480);
        QTest::newRow("333.6") << QSizeF(333.6, 10) << QSize(334, 10);
        // 166.5 and 100.5 both go up, which rules out rounding halves to the even neighbour.
        QTest::newRow("166.5") << QSizeF(166.5, 10) << QSize(167, 10);
        QTest::newRow("100.5") << QSizeF(100.5, 10) << QSize(101, 10);
        QTest::newRow("100.4") << QSizeF(100.4, 10) << QSize(100, 10);
        // Negative halves also go up, -1.5 to -1, and the result is not clamped at zero here.
        QTest::newRow("-0.5") << QSizeF(-0.5, -1.5) << QSize(0, -1);
    }
    void pixelRounding()
    {
        QFETCH(QSizeF, canvas);
        QFETCH(QSize, pixels);
        QCOMPARE(pixelSize(canvas), pixels);
    }

    void canvasCaptionsMove_data()
    {
        QTest::addColumn<QSize>("base");
        QTest::addColumn<QSizeF>("canvas");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<QList<QPoint>>("before");
        QTest::addColumn<QList<QPoint>>("after");
        // The offset is (0.5, 0.5); 10.5 is cut back to 10, so the caption does not move.
        QTest::newRow("centre half pixel") << QSize(100, 100) << QSizeF(101, 101) << 4
                                           << QList<QPoint>{QPoint(10, 10)} << QList<QPoint>{QPoint(10, 10)};
        // The offset is (-100, 0): x = 50 becomes -50 and is dropped, 100 becomes 0, and 200
        // becomes 100, which is kept because the canvas edge counts as inside.
        QTest::newRow("top right smaller") << QSize(200, 100) << QSizeF(100, 100) << 2
                                           << QList<QPoint>{QPoint(50, 50), QPoint(100, 50), QPoint(200, 50)}
                                           << QList<QPoint>{QPoint(0, 50), QPoint(100, 50)};
    }
    void canvasCaptionsMove()
    {
        QFETCH(QSize, base);
        QFETCH(QSizeF, canvas);
        QFETCH(int, anchor);
        QFETCH(QList<QPoint>, before);
        QFETCH(QList<QPoint>, after);
        QList<Tiption> list = captionsAt(before);
        canvasCaptions(list, anchorOffset(anchor, base, canvas), canvas);
        QCOMPARE(positions(list), after);
    }

    void addSpace()
    {
        const QSizeF original(100, 100);
        // The results show the order top, left, right, bottom: width 10 + 30 = 40, height 20 + 40
        // = 60.
        const QSizeF space = addedSpace(20, 10, 30, 40, false, original);
        QCOMPARE(space, QSizeF(40, 60));
        QCOMPARE(original + space, QSizeF(140, 160));
        QCOMPARE(addSpaceOffset(20, 10, false, original), QPointF(10, 20));
        // With the flag true the numbers are percentages of the original size: 10% of 800 is 80.
        QCOMPARE(addSpaceOffset(0, 10, true, QSizeF(800, 600)), QPointF(80, 0));
        // Width (10 + 10)% of 800 = 160, height (5 + 5)% of 600 = 60.
        QCOMPARE(addedSpace(5, 10, 10, 5, true, QSizeF(800, 600)), QSizeF(160, 60));

        QImage base(100, 100, QImage::Format_ARGB32);
        base.fill(Qt::red);
        const QImage canvas =
            canvasImage(base, QSizeF(140, 160), QPointF(10, 20), QColor(0, 0, 255, 0), Budget);
        QCOMPARE(canvas.size(), QSize(140, 160));
        QCOMPARE(canvas.format(), QImage::Format_ARGB32);
        QCOMPARE(qAlpha(canvas.pixel(5, 5)), 0);
        QCOMPARE(canvas.pixel(10, 20), QColor(Qt::red).rgba());
        // The picture covers x 10 to 109 and y 20 to 119, so this is its last pixel and (110, 120)
        // is already background.
        QCOMPARE(canvas.pixel(109, 119), QColor(Qt::red).rgba());
        QCOMPARE(qAlpha(canvas.pixel(110, 120)), 0);
    }

    // Every canvas equals the picture drawn over the background, whether rows are copied (opaque
    // pictures at whole-pixel offsets) or composited (translucent pixels, fractional offsets).
    void canvasMatchesPainter_data()
    {
        QTest::addColumn<QImage>("base");
        QTest::addColumn<QSizeF>("canvas");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<QColor>("background");
        const QImage opaque = canvasSource(37, 23, QImage::Format_ARGB32);
        const QColor white(Qt::white);
        QTest::newRow("larger, centre") << opaque << QSizeF(57, 43) << QPointF(10, 10) << white;
        QTest::newRow("larger, corner") << opaque << QSizeF(40, 30) << QPointF(3, 7) << white;
        // The canvas shows columns 7 to 26 and rows 5 to 13 of the 37 x 23 picture.
        QTest::newRow("smaller, cut on every side") << opaque << QSizeF(20, 9) << QPointF(-7, -5) << white;
        QTest::newRow("partly off to the right") << opaque << QSizeF(50, 30) << QPointF(30, 20) << white;
        // The picture's right edge lies at 37 - 40 = -3, so only background remains.
        QTest::newRow("wholly off the canvas") << opaque << QSizeF(30, 20) << QPointF(-40, 0) << white;
        QTest::newRow("half-pixel offset") << opaque << QSizeF(38, 24) << QPointF(0.5, 0.5) << white;
        QTest::newRow("rounded canvas") << opaque << QSizeF(40.6, 25.4) << QPointF(1, 1) << white;
        QTest::newRow("transparent background")
            << opaque << QSizeF(45, 30) << QPointF(4, 2) << QColor(0, 0, 255, 0);
        QTest::newRow("half-transparent background")
            << opaque << QSizeF(45, 30) << QPointF(4, 2) << QColor(10, 200, 30, 128);
        QTest::newRow("32-bit RGB picture")
            << canvasSource(37, 23, QImage::Format_RGB32) << QSizeF(45, 30) << QPointF(4, 2) << white;
        // (36, 22) is the very last pixel, so a search for translucency that stops early would
        // miss it and copy the rows instead of blending.
        QTest::newRow("translucent pixel in the last row")
            << canvasSource(37, 23, QImage::Format_ARGB32, QPoint(36, 22), 128) << QSizeF(45, 30)
            << QPointF(4, 2) << white;
        // The transparent pixel falls at (-1, -1), outside the canvas, so the pixels that remain
        // visible are opaque.
        QTest::newRow("transparent pixel, cut off the canvas")
            << canvasSource(37, 23, QImage::Format_ARGB32, QPoint(0, 0), 0) << QSizeF(45, 30)
            << QPointF(-1, -1) << QColor(0, 0, 255, 100);
        QTest::newRow("translucent picture on transparent background")
            << canvasSource(37, 23, QImage::Format_ARGB32, QPoint(5, 5), 1) << QSizeF(45, 30) << QPointF(4, 2)
            << QColor(0, 0, 0, 0);
        QTest::newRow("8-bit picture")
            << canvasSource(37, 23, QImage::Format_Indexed8) << QSizeF(45, 30) << QPointF(4, 2) << white;
    }
    void canvasMatchesPainter()
    {
        QFETCH(QImage, base);
        QFETCH(QSizeF, canvas);
        QFETCH(QPointF, offset);
        QFETCH(QColor, background);
        const QImage made = canvasImage(base, canvas, offset, background, Budget);
        // The reference receives the rounded size but the unrounded offset, so a fractional offset
        // still blends.
        const QImage expected = paintedCanvas(base, pixelSize(canvas), offset, background);
        QCOMPARE(made.format(), QImage::Format_ARGB32);
        // Equal sizes are established first, so the loop can read the same coordinates from both
        // images.
        QCOMPARE(made.size(), expected.size());
        for (int y = 0; y < made.height(); ++y)
            for (int x = 0; x < made.width(); ++x)
                if (made.pixel(x, y) != expected.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("(%1, %2): %3 instead of %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(made.pixel(x, y), 8, 16)
                                         .arg(expected.pixel(x, y), 8, 16)));
    }

    void canvasRefusals()
    {
        QImage base(10, 10, QImage::Format_ARGB32);
        base.fill(Qt::red);
        // Refusal depends on the rounded size: 0.4 gives 0 pixels and is refused, while 0.5
        // further down gives 1 and is accepted.
        QVERIFY(canvasImage(base, QSizeF(0.4, 10), QPointF(), Qt::white, Budget).isNull());
        QVERIFY(canvasImage(base, QSizeF(-3, 10), QPointF(), Qt::white, Budget).isNull());
        QVERIFY(canvasImage(base, QSizeF(20000, 20000), QPointF(), Qt::white, Budget).isNull());
        QCOMPARE(canvasImage(base, QSizeF(0.5, 10), QPointF(), Qt::white, Budget).size(), QSize(1, 10));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the definition.
VEMLARIX_TEST_MAIN(TestEditGeometry)
#include "tst_editgeometry.moc"
