/*
 * Checks the arithmetic behind a printed page and the picture that goes onto it, without a
 * printer: colour correction, the carrying of captions, the preparing of a stored picture, its
 * placement, header and footer, placeholders and the cache. Pure functions are compared with
 * tables of numbers. The drawing tests build a page geometry at 600 DPI, paint it onto a white
 * image and read single pixels or the bounding box of the ink back. Files go into one temporary
 * folder shared by the tests, so the tests that write there use names of their own.
 */
#include "hostilepictures.h"
#include "testsupport.h"

#include "convert/imagecomposer.h"
#include "imageformats/readfailure.h"
#include "platform/files.h"
#include "print/printpage.h"
#include "print/printpicture.h"

#include <QFile>
#include <QPainter>

namespace {

// A picture whose pixel (x, y) encodes x in red and green and y in blue, so that a column and
// a row can be read back from a page.
QImage columnPicture(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    // Blue stops at 250, so no pixel comes out pure white and inkIn() counts the whole picture as
    // ink; rows from 250 down look alike. Column 700 is stored as red 188 and green 2, since 700 =
    // 2 * 256 + 188.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, x / 256, qMin(y, 250)));
    return image;
}

// Undoes the encoding of columnPicture(): red 44 and green 1 give 44 + 256 = 300. This holds where
// the picture is drawn unscaled; blending neighbouring columns would mix the two bytes.
int columnOf(QRgb p)
{
    return qRed(p) + 256 * qGreen(p);
}

// The paper is the printable area plus px left and right and py above and below: page(1000, 1400)
// gives paper of 1020 x 1440 with the printable area at (10, 20). Larger margins leave room to
// look for drawing outside that area, and margins of 0 make page and paper coordinates the same.
printpage::Geometry page(int W, int H, int px = 10, int py = 20)
{
    printpage::Geometry g;
    g.dpi = 600;
    g.printable = QRect(px, py, W, H);
    g.paper = QSize(W + 2 * px, H + 2 * py);
    return g;
}

// Paints a page onto white paper; the image's resolution is the page's, so fonts measure alike.
QImage paintPage(const printpage::Geometry &g, const printpage::Layout &layout, const QImage &picture,
                 const printpage::Text &header = {}, const printpage::Text &footer = {}, bool preview = false)
{
    QImage paper(g.paper, QImage::Format_ARGB32);
    // 600 DPI is 600 / 0.0254, cut to 23622 dots per metre. Without it the point sizes of header
    // and footer would be worked out from the image's default resolution.
    paper.setDotsPerMeterX(int(g.dpi / 0.0254));
    paper.setDotsPerMeterY(int(g.dpi / 0.0254));
    paper.fill(Qt::white);
    QPainter painter(&paper);
    // Layout positions count from the corner of the printable area, so the origin is moved there:
    // (0, 0) lands on (10, 20) of the paper with the default margins.
    painter.translate(g.printable.topLeft());
    printpage::paint(painter, g, layout, picture, picture.size(), header, footer, preview);
    // The painter is declared after the image and would still be active on it while the image is
    // being returned.
    painter.end();
    return paper;
}

// Bounding box of the pixels that are not white within `area`.
QRect inkIn(const QImage &image, const QRect &area)
{
    // Starts null, and uniting a null rectangle with another gives the other, so the first inked
    // pixel sets the box. An area without ink returns the null rectangle, which callers test with
    // isNull(). The area has to lie inside the image, as QImage::pixel() has no valid colour to
    // give outside it.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Callers that leave out align get right-aligned text, value 2. Ten points at 600 DPI are about 10
// / 72 * 600 = 83 pixels, so a line fits into the bands of 200 or 300 pixels in which the tests
// look for it.
printpage::Text text(const QString &s, int align = 2)
{
    printpage::Text t;
    t.text = s;
    t.font = QFont(QStringLiteral("DejaVu Sans"));
    t.font.setPointSize(10);
    t.color = Qt::black;
    t.align = align;
    return t;
}

} // namespace

// Qt Test runs the private slots in their order of declaration, initTestCase() first, and calls a
// test once for each row of the slot with the same name plus _data. A new column has to be added,
// filled in each row and fetched under the same name and type, or the fetch fails at run time. As
// the class is declared in a .cpp file, the .moc include at the end has to stay.
class TestPrintPage : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp;

private slots:
    void initTestCase() { QVERIFY(tmp.isValid()); }

    void gammaTable_data()
    {
        QTest::addColumn<int>("brightness");
        QTest::addColumn<int>("contrast");
        QTest::addColumn<int>("gamma");
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("out");
        // The results for -50 agree with squaring the value as a share of 255: 255 * (64 / 255)^2
        // is 16.06, kept as 16, and 128 gives 64.25, kept as 64.
        QTest::newRow("-50 darkens 64") << 0 << 0 << -50 << 64 << 16;
        QTest::newRow("-50 darkens 128") << 0 << 0 << -50 << 128 << 64;
        QTest::newRow("50 lightens 128") << 0 << 0 << 50 << 128 << 227;
        // The lowest gamma takes even 254 down to 0, yet 255 stays 255. So white paper in a
        // picture stays white at any of the gamma values listed here.
        QTest::newRow("-100 blackens 254") << 0 << 0 << -100 << 254 << 0;
        QTest::newRow("-100 blackens 1") << 0 << 0 << -100 << 1 << 0;
        QTest::newRow("-100 keeps 255") << 0 << 0 << -100 << 255 << 255;
        QTest::newRow("50 keeps 0") << 0 << 0 << 50 << 0 << 0;
        QTest::newRow("50 keeps 255") << 0 << 0 << 50 << 255 << 255;
        QTest::newRow("0 keeps 77") << 0 << 0 << 0 << 77 << 77;
        QTest::newRow("brightness clamps") << 10 << 0 << 0 << 250 << 255;
        // Contrast 50 agrees with a factor of 1.5 around 128. 0 becomes -64 and is held at 0, 129
        // becomes 129.5 and is cut to 129, and 200 becomes 128 + 72 * 1.5 = 236.
        QTest::newRow("contrast below 0") << 0 << 50 << 0 << 0 << 0;
        QTest::newRow("contrast drops the fraction") << 0 << 50 << 0 << 129 << 129;
        QTest::newRow("contrast spreads") << 0 << 50 << 0 << 200 << 236;
    }
    void gammaTable()
    {
        QFETCH(int, brightness);
        QFETCH(int, contrast);
        QFETCH(int, gamma);
        QFETCH(int, in);
        QFETCH(int, out);
        // The parameters are told apart by position alone: brightness, contrast, gamma. Swapping
        // two of them would still compile, which is why the rows of the data set one parameter at
        // a time.
        const int params[3] = {brightness, contrast, gamma};
        unsigned char table[256];
        ImageComposer::bcgTable(params, table);
        QCOMPARE(int(table[in]), out);
    }

    void gammaOnImages()
    {
        // With gamma -50 the values 64 and 128 become 16 and 64, while 0 and 255 stay, as in
        // gammaTable_data(). setBCG() works in place, so the same image is read afterwards.
        const int params[3] = {0, 0, -50};
        QImage argb(2, 1, QImage::Format_ARGB32);
        argb.setPixel(0, 0, qRgba(64, 128, 255, 128));
        argb.setPixel(1, 0, qRgba(0, 0, 0, 255));
        ImageComposer::setBCG(&argb, params);
        QCOMPARE(argb.pixel(0, 0), qRgba(16, 64, 255, 64)); // alpha goes through the table too
        QCOMPARE(argb.pixel(1, 0), qRgba(0, 0, 0, 255));

        QImage rgb(1, 1, QImage::Format_RGB32);
        rgb.setPixel(0, 0, qRgb(128, 64, 0));
        ImageComposer::setBCG(&rgb, params);
        QCOMPARE(rgb.pixel(0, 0), qRgb(64, 16, 0));

        QImage indexed(3, 1, QImage::Format_Indexed8);
        indexed.setColorTable({qRgb(128, 128, 128), qRgb(64, 64, 64)});
        indexed.setPixel(0, 0, 0);
        indexed.setPixel(1, 0, 1);
        indexed.setPixel(2, 0, 0);
        // An indexed image is corrected through its colour table and the pixels keep their
        // indexes. Entry 0 is used by two pixels but must be corrected once: 128 becomes 64, and a
        // second pass would have made it 16.
        ImageComposer::setBCG(&indexed, params);
        QCOMPARE(indexed.format(), QImage::Format_Indexed8);
        QCOMPARE(indexed.colorTable().at(0), qRgb(64, 64, 64));
        QCOMPARE(indexed.colorTable().at(1), qRgb(16, 16, 16));
        QCOMPARE(indexed.pixelIndex(1, 0), 1);
    }

    void captionCarry_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("hflip");
        QTest::addColumn<bool>("vflip");
        QTest::addColumn<QPoint>("carried");
        // A caption at (100, 50) of a 4000 x 3000 picture.
        QTest::newRow("0") << 0 << true << true << QPoint(100, 50);
        // Turning by 90 degrees makes the picture 3000 wide and 4000 high; the old distance from
        // the top, 50, becomes the distance from the right edge, so x = 3000 - 50 = 2950 and y =
        // 100.
        QTest::newRow("90") << 90 << true << true << QPoint(2950, 100);
        QTest::newRow("180") << 180 << true << true << QPoint(3900, 2950);
        QTest::newRow("270") << 270 << true << true << QPoint(50, 3900);
        // A flag that is false means mirrored. The mirroring applies to the picture after it is
        // turned: 270 alone gives (50, 3900), and mirroring within the turned width of 3000 gives
        // x = 3000 - 50 = 2950.
        QTest::newRow("270 mirrored left to right") << 270 << false << true << QPoint(2950, 3900);
        QTest::newRow("0 mirrored top to bottom") << 0 << true << false << QPoint(100, 2950);
        QTest::newRow("90 mirrored both ways") << 90 << false << false << QPoint(50, 3900);
    }
    void captionCarry()
    {
        QFETCH(int, rotation);
        QFETCH(bool, hflip);
        QFETCH(bool, vflip);
        QFETCH(QPoint, carried);
        QCOMPARE(printpicture::carryCaptionPos(QPoint(100, 50), QSize(4000, 3000), rotation, hflip, vflip),
                 carried);
    }

    // The picture is turned and mirrored the way the captions are carried.
    void preparedOrientation_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("hflip");
        QTest::addColumn<bool>("vflip");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("marked"); // where the stored top-left corner ends up
        QTest::newRow("0") << 0 << true << true << QSize(40, 30) << QPoint(0, 0);
        // These are pixel indexes, so the far edge of a picture 30 wide is 29, whereas a caption's
        // position is measured from the full width. The corner goes to the top right here, the
        // same way as the caption at 90 degrees.
        QTest::newRow("90") << 90 << true << true << QSize(30, 40) << QPoint(29, 0);
        QTest::newRow("180") << 180 << true << true << QSize(40, 30) << QPoint(39, 29);
        QTest::newRow("270") << 270 << true << true << QSize(30, 40) << QPoint(0, 39);
        QTest::newRow("270 mirrored") << 270 << false << true << QSize(30, 40) << QPoint(29, 39);
        QTest::newRow("0 upside down") << 0 << true << false << QSize(40, 30) << QPoint(0, 29);
    }
    void preparedOrientation()
    {
        QFETCH(int, rotation);
        QFETCH(bool, hflip);
        QFETCH(bool, vflip);
        QFETCH(QSize, size);
        QFETCH(QPoint, marked);
        // A single red pixel on blue marks the stored corner. It has to be saved in a lossless
        // format such as PNG, since JPEG would blend the one pixel with its surroundings and the
        // exact comparison would fail.
        QImage stored(40, 30, QImage::Format_RGB32);
        stored.fill(Qt::blue);
        stored.setPixel(0, 0, qRgb(255, 0, 0));
        const QString path = tmp.filePath(QStringLiteral("corner.png"));
        QVERIFY(stored.save(path));
        JpgInfo record = JpgInfo::newEntry(QStringLiteral("corner.png"), false);
        record.rotation = qint16(rotation);
        record.hflip = hflip;
        record.vflip = vflip;
        const QImage prepared = printpicture::prepare(path, record, {});
        QCOMPARE(prepared.size(), size);
        QCOMPARE(prepared.format(), QImage::Format_ARGB32);
        QCOMPARE(prepared.pixel(marked), qRgb(255, 0, 0));
    }

    void captionScale()
    {
        // The larger of the two ratios counts: 4000 / 1920 is about 2.08 and 3000 / 1080 about
        // 2.78, so the height decides. Without a screen size the scale falls back to 1.
        QCOMPARE(printpicture::captionScale(QSize(4000, 3000), QSize(1920, 1080)), 3000.0 / 1080);
        QCOMPARE(printpicture::captionScale(QSize(960, 540), QSize(1920, 1080)), 0.5);
        QCOMPARE(printpicture::captionScale(QSize(960, 540), QSize()), 1.0);
    }

    // Captions are burnt in before the gamma, which then corrects them too.
    void captionsBurntInBeforeGamma_data()
    {
        QTest::addColumn<bool>("embed");
        QTest::addColumn<int>("gamma");
        QTest::addColumn<int>("captionGrey");
        QTest::newRow("no captions") << false << 0 << -1;
        QTest::newRow("captions") << true << 0 << 128;
        // This row tells the order of the steps: grey 128 drawn first and corrected afterwards
        // gives 64, while a caption drawn after the gamma would still be 128. The white ground
        // does not move, since 255 stays 255.
        QTest::newRow("captions corrected") << true << -50 << 64;
    }
    void captionsBurntInBeforeGamma()
    {
        QFETCH(bool, embed);
        QFETCH(int, gamma);
        QFETCH(int, captionGrey);
        QImage white(400, 200, QImage::Format_RGB32);
        white.fill(Qt::white);
        const QString path = tmp.filePath(QStringLiteral("white.png"));
        QVERIFY(white.save(path));
        JpgInfo record = JpgInfo::newEntry(QStringLiteral("white.png"), false);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(40);
        font.setBold(true);
        record.list_tiption.append(Tiption(QStringLiteral("MW"), QString(), QString(), QPoint(200, 100), font,
                                           QColor(128, 128, 128), 255));
        printpicture::Options options;
        options.embedCaptions = embed;
        options.gamma = gamma;
        options.screenSize = QSize(400, 200); // caption scale 1
        const QImage prepared = printpicture::prepare(path, record, options);
        int solid = 0;
        QRect ink;
        for (int y = 0; y < prepared.height(); ++y)
            for (int x = 0; x < prepared.width(); ++x) {
                const QRgb p = prepared.pixel(x, y);
                if (p != qRgb(255, 255, 255))
                    ink |= QRect(x, y, 1, 1);
                // Smoothed glyph edges take shades between the caption's grey and white, so only
                // the inside of the strokes matches exactly. The large bold font gives strokes
                // thick enough to have such an inside.
                if (captionGrey >= 0 && p == qRgb(captionGrey, captionGrey, captionGrey))
                    ++solid;
            }
        if (captionGrey < 0) {
            QVERIFY(ink.isNull());
            return;
        }
        QVERIFY(solid > 50);
        // Centred on its position.
        QVERIFY(qAbs(ink.center().x() - 200) <= 4);
        // The vertical tolerance is wider because the capitals M and W have no descenders, so the
        // middle of their ink need not be the middle of the text line.
        QVERIFY(qAbs(ink.center().y() - 100) <= 12);
    }

    void prepareRefusesWhatIsNoPicture()
    {
        // A folder with a picture's suffix and a text file with one make sure that the suffix
        // alone is not enough. Such paths, like an empty or missing one, give a null image, which
        // is what a caller has to check for.
        const QString folder = tmp.filePath(QStringLiteral("folder.png"));
        QVERIFY(QDir().mkpath(folder));
        const QString broken = tmp.filePath(QStringLiteral("broken.jpg"));
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        f.close();
        const JpgInfo record;
        QVERIFY(printpicture::prepare(QString(), record, {}).isNull());
        QVERIFY(printpicture::prepare(tmp.filePath(QStringLiteral("missing.png")), record, {}).isNull());
        QVERIFY(printpicture::prepare(folder, record, {}).isNull());
        QVERIFY(printpicture::prepare(broken, record, {}).isNull());
    }

    // Print, its preview and the contact sheets read through here: the bomb is refused unread, with
    // its reason left for the caller.
    void prepareRefusesTheBomb()
    {
        const QString bomb = tmp.filePath(QStringLiteral("bomb.png"));
        QVERIFY(hostile::writePngBomb(bomb));
        const QString tooLarge = "Cannot read this picture: it is too large (50000 x 50000)";
        // The reason is fetched straight after each call, so that both ways of preparing have to
        // leave it themselves. The covering variant also hands out the full size, and after a
        // refusal that still equals a default QSize.
        QVERIFY(printpicture::prepare(bomb, JpgInfo(), {}).isNull());
        QCOMPARE(readfailure::take(), tooLarge);
        QSize full;
        QVERIFY(printpicture::prepareCovering(bomb, JpgInfo(), {}, QSize(100, 75), &full).isNull());
        QCOMPARE(readfailure::take(), tooLarge);
        QCOMPARE(full, QSize());
    }

    void customBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("unitPerMm");
        QTest::addColumn<int>("pixels");
        // The text is divided by the units per millimetre, turned into inches and cut to whole
        // pixels: 4 / 0.1 = 40 mm, and 40 / 25.4 * 600 = 944.88 gives 944.
        QTest::newRow("4 cm") << "4" << 0.1 << 944;
        QTest::newRow("3 cm") << "3" << 0.1 << 708;
        QTest::newRow("40 mm") << "40" << 1.0 << 944;
        QTest::newRow("30 mm") << "30" << 1.0 << 708;
        // The factor 0.0393701 is slightly more than 1 / 25.4, so 4 inches come to just under 2400
        // pixels, and cutting the fraction leaves 2399. Rounding instead would change this row and
        // the centimetre rows too.
        QTest::newRow("4 inch, one pixel short") << "4" << 0.0393701 << 2399;
        QTest::newRow("3 inch, one pixel short") << "3" << 0.0393701 << 1799;
        QTest::newRow("no number") << "abc" << 0.1 << 0;
        QTest::newRow("empty") << "" << 0.1 << 0;
        // Negative, infinite and unreadable lengths give 0, which makes a box without area, while
        // a huge finite one is held at ten million, as a double beyond the range of int has no
        // defined conversion.
        QTest::newRow("negative") << "-5" << 0.1 << 0;
        QTest::newRow("not finite") << "inf" << 0.1 << 0;
        QTest::newRow("huge is held") << "1e300" << 0.1 << 10000000;
    }
    void customBox()
    {
        QFETCH(QString, text);
        QFETCH(double, unitPerMm);
        QFETCH(int, pixels);
        QCOMPARE(printpage::lengthToPixels(text, unitPerMm, 600), pixels);
    }

    void placement_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("rotateFit");
        QTest::addColumn<bool>("keepAspect");
        QTest::addColumn<QSize>("pageSize");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("turn");
        QTest::addColumn<QSize>("dsize");
        QTest::addColumn<QSize>("placed");
        const QSize portrait(4800, 6600);
        const QSize landscape(6600, 4800);
        // The smaller ratio decides when the aspect is kept: 4800 / 1600 = 3 and 6600 / 1200 =
        // 5.5, so the picture becomes 4800 x 3600. When it is not kept, both sides of the page are
        // filled.
        QTest::newRow("fit, aspect kept") << 1 << false << true << portrait << QSize() << QSize(1600, 1200)
                                          << false << QSize(1600, 1200) << QSize(4800, 3600);
        QTest::newRow("fit, aspect not kept")
            << 1 << false << false << portrait << QSize() << QSize(1600, 1200) << false << QSize(1600, 1200)
            << QSize(4800, 6600);
        // dsize is the picture's own size after the turn, and placed is that size scaled to the
        // page: 1600 x 1200 fits 6600 x 4800 at min(4.125, 4) = 4, which gives 6400 x 4800.
        QTest::newRow("fit, turned record on landscape page, rotate to fit")
            << 1 << true << true << landscape << QSize() << QSize(1200, 1600) << true << QSize(1600, 1200)
            << QSize(6400, 4800);
        QTest::newRow("fit, rotate to fit, same orientation")
            << 1 << true << true << portrait << QSize() << QSize(1200, 1600) << false << QSize(1200, 1600)
            << QSize(4800, 6400);
        QTest::newRow("fit, square picture is portrait")
            << 1 << true << true << portrait << QSize() << QSize(1000, 1000) << false << QSize(1000, 1000)
            << QSize(4800, 4800);
        QTest::newRow("fit, square picture on landscape page turns")
            << 1 << true << true << landscape << QSize() << QSize(1000, 1000) << true << QSize(1000, 1000)
            << QSize(4800, 4800);
        QTest::newRow("original, 2 inches at 600 DPI")
            << 0 << true << true << portrait << QSize() << QSize(1200, 900) << false << QSize(1200, 900)
            << QSize(1200, 900);
        // In original size the orientation alone does not cause a turn. 900 pixels fit the page
        // width of 1000, so this landscape picture stays on a portrait page, while the next one,
        // 1600 wide, is turned.
        QTest::newRow("original, landscape narrower than the page stays")
            << 0 << true << true << QSize(1000, 1400) << QSize() << QSize(900, 600) << false
            << QSize(900, 600) << QSize(900, 600);
        QTest::newRow("original, landscape wider than the page turns")
            << 0 << true << true << QSize(1000, 1400) << QSize() << QSize(1600, 1200) << true
            << QSize(1200, 1600) << QSize(1200, 1600);
        // In this mode the box decides about the turn, not the page: picture and page are both
        // portrait, but the box is landscape. Turned to 1600 x 1200, the picture fills 944 x 708
        // at scale 0.59.
        QTest::newRow("custom box turns a portrait picture")
            << 2 << true << true << portrait << QSize(944, 708) << QSize(1200, 1600) << true
            << QSize(1600, 1200) << QSize(944, 708);
        QTest::newRow("custom box, no turn")
            << 2 << false << true << portrait << QSize(944, 708) << QSize(1200, 1600) << false
            << QSize(1200, 1600) << QSize(531, 708);
        // A box with one side of 0 places nothing, but turn and dsize are still worked out: the
        // box is higher than wide and the picture is landscape, so it counts as turned.
        QTest::newRow("custom box without area")
            << 2 << true << true << portrait << QSize(0, 708) << QSize(1600, 1200) << true
            << QSize(1200, 1600) << QSize(0, 0);
    }
    void placement()
    {
        QFETCH(int, mode);
        QFETCH(bool, rotateFit);
        QFETCH(bool, keepAspect);
        QFETCH(QSize, pageSize);
        QFETCH(QSize, box);
        QFETCH(QSize, picture);
        QFETCH(bool, turn);
        QFETCH(QSize, dsize);
        QFETCH(QSize, placed);
        printpage::Layout layout;
        layout.mode = printpage::SizeMode(mode);
        layout.rotateFit = rotateFit;
        layout.keepAspect = keepAspect;
        layout.customBox = box;
        const printpage::Placement p =
            printpage::place(picture, page(pageSize.width(), pageSize.height()), layout);
        QCOMPARE(p.turn, turn);
        QCOMPARE(p.dsize, dsize);
        QCOMPARE(p.placed, placed);
    }

    void anchors_data()
    {
        QTest::addColumn<int>("anchor");
        QTest::addColumn<QPointF>("topLeft");
        // A 1600 x 1200 picture in its original size on a 1000 x 1400 page.
        QTest::newRow("top left") << 0 << QPointF(0, 0);
        // Anchors count row by row through a grid of three by three, so 4 is the centre and 8 the
        // bottom right. The space left over is 1000 - 1600 = -600 across and 1400 - 1200 = 200
        // down; the centre takes half of each, (-300, 100). Negative offsets are kept, and a
        // number outside the grid means the top left.
        QTest::newRow("top centre") << 1 << QPointF(-300, 0);
        QTest::newRow("top right") << 2 << QPointF(-600, 0);
        QTest::newRow("centre") << 4 << QPointF(-300, 100);
        QTest::newRow("bottom right") << 8 << QPointF(-600, 200);
        QTest::newRow("outside the list") << 9 << QPointF(0, 0);
        QTest::newRow("none checked") << -1 << QPointF(0, 0);
    }
    void anchors()
    {
        QFETCH(int, anchor);
        QFETCH(QPointF, topLeft);
        printpage::Layout layout;
        layout.mode = printpage::OriginalSize;
        // The picture is 1600 wide on a page of 1000, so with rotation allowed it would be turned
        // and the expected offsets would no longer apply.
        layout.rotateFit = false;
        layout.anchor = anchor;
        QCOMPARE(printpage::place(QSize(1600, 1200), page(1000, 1400), layout).topLeft, topLeft);
    }

    // The whole picture goes to its anchor and the page cuts it: no empty strip.
    void placeThenClip_data()
    {
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("firstColumn");
        QTest::addColumn<int>("top");
        QTest::newRow("centre shows columns 300..1299") << 4 << 300 << 100;
        QTest::newRow("top left shows columns 0..999") << 0 << 0 << 0;
        QTest::newRow("bottom right shows columns 600..1599") << 8 << 600 << 200;
    }
    void placeThenClip()
    {
        QFETCH(int, anchor);
        QFETCH(int, firstColumn);
        QFETCH(int, top);
        const printpage::Geometry g = page(1000, 1400);
        printpage::Layout layout;
        layout.mode = printpage::OriginalSize;
        layout.rotateFit = false;
        layout.anchor = anchor;
        const QImage paper = paintPage(g, layout, columnPicture(QSize(1600, 1200)));
        const int px = g.printable.x();
        const int py = g.printable.y();
        // The probes at 699 and 700 tell placing from cutting first: a picture cut to 1000 columns
        // and then moved by -300 would end at page column 699. Placed whole, it shows column 300 +
        // 700 = 1000 there.
        for (int x : {0, 1, 500, 699, 700, 998, 999})
            QCOMPARE(columnOf(paper.pixel(px + x, py + top + 5)), firstColumn + x);
        // Nothing beyond the printable area, and nothing above a picture placed lower.
        QCOMPARE(paper.pixel(px + 1000 + 3, py + top + 5), qRgb(255, 255, 255));
        QCOMPARE(paper.pixel(px - 3, py + top + 5), qRgb(255, 255, 255));
        if (top > 0)
            QCOMPARE(paper.pixel(px + 500, py + top - 2), qRgb(255, 255, 255));
    }

    void rotateToFitTurnsClockwise()
    {
        // Red in the stored top-left quarter; turned clockwise it lies top right.
        QImage picture(300, 200, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        // The painter is a temporary that ends with this statement, so the picture is free to be
        // drawn from afterwards.
        QPainter(&picture).fillRect(0, 0, 150, 100, Qt::red);
        printpage::Layout layout;
        layout.mode = printpage::FitPage;
        layout.anchor = 0;
        const printpage::Geometry g = page(1000, 1400);
        const QImage paper = paintPage(g, layout, picture);
        const printpage::Placement p = printpage::place(picture.size(), g, layout);
        QVERIFY(p.turn);
        // Turned, the picture is 200 x 300, and the height limits it: 1400 / 300 = 4.67, and 200 *
        // 4.67 = 933.3 is cut to 933.
        QCOMPARE(p.placed, QSize(933, 1400));
        // The probes sit in the middle of the quarters, away from the borders where scaling blends
        // red and blue. Red in the lower right or upper left would mean a turn the wrong way or
        // none at all.
        const QPoint o = g.printable.topLeft();
        QCOMPARE(paper.pixel(o + QPoint(933 * 3 / 4, 1400 / 4)), qRgb(255, 0, 0));
        QCOMPARE(paper.pixel(o + QPoint(933 / 4, 1400 / 4)), qRgb(0, 0, 255));
        QCOMPARE(paper.pixel(o + QPoint(933 * 3 / 4, 1400 * 3 / 4)), qRgb(0, 0, 255));
    }

    void guidesOnlyInPreview_data()
    {
        QTest::addColumn<bool>("preview");
        QTest::addColumn<bool>("withPicture");
        QTest::newRow("preview") << true << true;
        QTest::newRow("preview of an empty picture") << true << false;
        QTest::newRow("print") << false << false;
    }
    void guidesOnlyInPreview()
    {
        QFETCH(bool, preview);
        QFETCH(bool, withPicture);
        const printpage::Geometry g = page(1000, 1400, 40, 60);
        printpage::Layout layout;
        // A centred square picture keeps away from the lower edge of the page, so ink found in the
        // band there comes from a guide.
        layout.anchor = 4;
        const QImage picture = withPicture ? columnPicture(QSize(100, 100)) : QImage();
        const QImage paper = paintPage(g, layout, picture, {}, {}, preview);
        // The top guide runs through the left margin too.
        const QRect margin = inkIn(paper, QRect(0, 50, 40, 20));
        QCOMPARE(!margin.isNull(), preview);
        // The band reaches 6 pixels to either side of the printable area's lower edge, which is at
        // 60 + 1400 = 1460 on the paper, so it does not matter on which side the line is drawn.
        const QRect bottom = inkIn(paper, QRect(40, 60 + 1400 - 6, 1000, 12));
        QCOMPARE(!bottom.isNull(), preview);
    }

    void headerAndFooterAlignment_data()
    {
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("third"); // 0 left, 1 middle, 2 right
        QTest::newRow("left") << 0 << 0;
        QTest::newRow("centre") << 1 << 1;
        QTest::newRow("right") << 2 << 2;
        QTest::newRow("other values centre") << 7 << 1;
    }
    void headerAndFooterAlignment()
    {
        QFETCH(int, align);
        QFETCH(int, third);
        const printpage::Geometry g = page(1200, 1400, 0, 0);
        printpage::Layout layout;
        layout.mode = printpage::OriginalSize;
        const QImage picture = columnPicture(QSize(10, 10));
        const QImage paper = paintPage(g, layout, picture, text(QStringLiteral("Head"), align),
                                       text(QStringLiteral("Foot"), align));
        for (int band : {0, 1}) {
            const QRect area = band == 0 ? QRect(0, 0, 1200, 300) : QRect(0, 1100, 1200, 300);
            const QRect ink = inkIn(paper, area);
            QVERIFY(!ink.isNull());
            // 1200 / 3 = 400, so the division gives the third of the page in which the middle of
            // the ink lies: 0, 1 or 2.
            QCOMPARE(ink.center().x() / 400, third);
            // The header at the top of the paper, the footer at its bottom.
            if (band == 0)
                QVERIFY(ink.top() < 80);
            else
                QVERIFY(ink.bottom() > 1400 - 80);
        }
    }

    // The text keeps its size on paper whatever the picture's scale; a placed size without area
    // sets it at scale 1 and draws no picture.
    void textSizeFollowsNoScale_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("customBox");
        QTest::addColumn<bool>("pictureDrawn");
        QTest::newRow("original size, scale 1") << 0 << QSize() << true;
        QTest::newRow("custom, scale 1/2") << 2 << QSize(50, 50) << true;
        QTest::newRow("custom, scale 4") << 2 << QSize(400, 400) << true;
        QTest::newRow("custom without area") << 2 << QSize(0, 400) << false;
    }
    void textSizeFollowsNoScale()
    {
        QFETCH(int, mode);
        QFETCH(QSize, customBox);
        QFETCH(bool, pictureDrawn);
        const printpage::Geometry g = page(1200, 1400, 0, 0);
        printpage::Layout layout;
        layout.mode = printpage::SizeMode(mode);
        layout.customBox = customBox;
        layout.anchor = 4;
        const QImage picture = columnPicture(QSize(100, 100));
        // The reference is drawn at scale 1. Equal boxes in the top band mean the same text size
        // and place; text that grew with the picture would be four times as large in the row with
        // scale 4.
        const QImage reference = paintPage(g, printpage::Layout{printpage::OriginalSize, {}, false, true, 4},
                                           picture, text(QStringLiteral("Header text")));
        const QImage paper = paintPage(g, layout, picture, text(QStringLiteral("Header text")));
        // Even at 400 x 400 the centred picture begins at y = (1400 - 400) / 2 = 500, so the band
        // down to 200 holds nothing but the header.
        const QRect top(0, 0, 1200, 200);
        QCOMPARE(inkIn(paper, top), inkIn(reference, top));
        // The picture sits in the middle of the page below the header's band.
        QCOMPARE(!inkIn(paper, QRect(550, 600, 100, 400)).isNull(), pictureDrawn);
    }

    void placeholders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("dsize");
        QTest::addColumn<QString>("result");
        // The name is split at its last dot, into a.b and jpg. Index and count are put in as they
        // are passed, which the rows with 0 and -1 rely on.
        QTest::newRow("name with two dots")
            << "a.b.jpg" << 10 << "$B.$E ($i/$n)" << 2 << 5 << QSize() << "a.b.jpg (2/5)";
        // Sizes are whole kilobytes with the rest dropped: 1023 / 1024 gives 0 and 2048 / 1024
        // gives 2.
        QTest::newRow("1023 bytes") << "s.jpg" << 1023 << "$S" << 1 << 1 << QSize() << "0";
        QTest::newRow("2048 bytes") << "s.jpg" << 2048 << "$S KB" << 1 << 1 << QSize() << "2 KB";
        QTest::newRow("no dot") << "noext" << 10 << "$E" << 1 << 1 << QSize() << "";
        QTest::newRow("dimension") << "d.jpg" << 10 << "$X" << 1 << 1 << QSize(1600, 1200) << "1600 X 1200";
        QTest::newRow("empty picture") << "d.jpg" << 10 << "$X" << 1 << 1 << QSize(0, 0) << "0 X 0";
        QTest::newRow("folder row current") << "d.jpg" << 10 << "$i/$n" << 0 << 3 << QSize() << "0/3";
        QTest::newRow("no current row") << "d.jpg" << 10 << "$i/$n" << 0 << -1 << QSize() << "0/-1";
        QTest::newRow("parent folder") << "p.jpg" << 10 << "[$P]" << 1 << 1 << QSize() << "[pics]";
        QTest::newRow("file date") << "t.jpg" << 10 << "$Y-$M-$D $h:$m:$s" << 1 << 1 << QSize()
                                   << "2019-11-12 13:14:15";
        QTest::newRow("current date apart from the file's")
            << "t.jpg" << 10 << "$CY/$CM/$CD $Ch$Cm$Cs|$M" << 1 << 1 << QSize() << "2020/03/04 050607|11";
        // A byte count of -1 tells the test to create no file. The name still comes from the path,
        // the size reads 0 and the date stays empty.
        QTest::newRow("missing file") << "" << -1 << "$S|$Y|$B" << 1 << 1 << QSize() << "0||gone";
        QTest::newRow("case-sensitive") << "c.jpg" << 10 << "$b $e $I" << 1 << 1 << QSize() << "$b $e $I";
    }
    void placeholders()
    {
        QFETCH(QString, name);
        QFETCH(int, bytes);
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(QSize, dsize);
        QFETCH(QString, result);
        const QString folder = tmp.filePath(QStringLiteral("pics"));
        QVERIFY(QDir().mkpath(folder));
        QString path = folder + QStringLiteral("/gone.jpg");
        if (bytes >= 0) {
            path = folder + QLatin1Char('/') + name;
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(QByteArray(bytes, 'x')), qint64(bytes));
            f.close();
            // The time is set after the file is closed, because data flushed on closing would
            // renew it. The current time is passed in below as a fixed value that differs from it
            // in each part, so a mix-up of the two shows.
            QVERIFY(platform::setFileTimes(path, QDateTime(QDate(2019, 11, 12), QTime(13, 14, 15))));
        }
        const QDateTime now(QDate(2020, 3, 4), QTime(5, 6, 7));
        QCOMPARE(printpage::replacePlaceholders(text, path, index, count, dsize, now), result);
    }

    void preparedCacheKeys()
    {
        const QString path =
            testsupport::writePicture(tmp.path(), QStringLiteral("cache.png"), QSize(60, 40), "PNG");
        QVERIFY(!path.isEmpty());
        JpgInfo record = JpgInfo::newEntry(QStringLiteral("cache.png"), false);
        printpicture::Options options;
        // The counter of preparations adds up through the whole test, so the steps below depend on
        // their order: each changes one thing and expects the count either to stay or to go up by
        // one.
        printpicture::Cache cache;
        const QImage first = cache.prepared(path, record, options);
        QCOMPARE(cache.preparations(), 1);
        QCOMPARE(cache.prepared(path, record, options), first);
        QCOMPARE(cache.preparations(), 1);
        // Captions do not matter while they are not burnt in.
        record.list_tiption.append(Tiption(QStringLiteral("x"), {}, {}, QPoint(1, 1), QFont(), Qt::red, 255));
        cache.prepared(path, record, options);
        QCOMPARE(cache.preparations(), 1);
        options.embedCaptions = true;
        cache.prepared(path, record, options);
        QCOMPARE(cache.preparations(), 2);
        options.gamma = 20;
        cache.prepared(path, record, options);
        QCOMPARE(cache.preparations(), 3);
        record.rotation = 90;
        QCOMPARE(cache.prepared(path, record, options).size(), QSize(40, 60));
        QCOMPARE(cache.preparations(), 4);
        // A rewritten file is read again.
        QVERIFY(testsupport::makePicture(QSize(30, 20)).save(path, "PNG"));
        // The time is moved a minute ahead because the rewrite may follow so soon that the file's
        // own time would not differ from the one seen before.
        QVERIFY(platform::setFileTimes(path, QDateTime::currentDateTime().addSecs(60)));
        QCOMPARE(cache.prepared(path, record, options).size(), QSize(20, 30));
        QCOMPARE(cache.preparations(), 5);
        // Reduced copies come from the kept picture.
        const QImage reduced = cache.reduced(path, record, options, QSize(5, 5));
        // The copy covers the wanted size instead of fitting into it: 20 x 30 scaled by 5 / 20
        // gives 5 x 7.5, cut to 5 x 7. A wanted size larger than the picture does not enlarge it,
        // as the next check shows.
        QCOMPARE(reduced.size(), QSize(5, 7));
        QCOMPARE(cache.preparations(), 5);
        QCOMPARE(cache.reduced(path, record, options, QSize(100, 100)).size(), QSize(20, 30));
    }
};

VEMLARIX_TEST_MAIN(TestPrintPage)
#include "tst_printpage.moc"
