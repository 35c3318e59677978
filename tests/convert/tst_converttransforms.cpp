/*
 * Checks the picture transforms of the conversion dialog: rotate, crop, scale and canvas resize.
 * Most tests set widgets on a Fixture, call one transform on an image and a JpgInfo record, and
 * compare the new size, the place of a marked pixel and the caption positions, which have to move
 * with the pixels. Scaling is also tested in parts: choosing the target, the guards that stop it,
 * resampling in memory and reading a source at reduced size. The remaining tests go through
 * applyAll() or a full convert() run, where row order, failure reports and the written files
 * count.
 */
#include "transformfixture.h"

#include "../metadata/exiffixtures.h"

#include "modalanswers.h"

#include "convert/previewdlg.h"
#include "metadata/exifinfo.h"
#include "metadata/exifsegment.h"
#include "widgets/addspacewidget.h"
#include "widgets/buttons9widget.h"
#include "widgets/colorbuttonwidget.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <cmath>

using namespace transformtest;

namespace {

// RGB32 has no usable alpha, so pictures made here are opaque; transparentFill depends on that
// when it looks for alpha in the result.
QImage plain(int w, int h, QRgb fill = qRgb(200, 200, 200))
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// Pure red differs from the grey fill and from the blue canvas colour, so one exact pixel
// comparison tells where the marked pixel went.
const QRgb kMark = qRgb(255, 0, 0);

// Accepts the run's summary and keeps its detailed text.
ModalAnswers::Handler keepDetails(QString *details)
{
    // The lambda keeps the bare pointer, so the string must outlive the ModalAnswers object;
    // callers declare it first. If the window is not a message box, the string stays as it was.
    return [details](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w))
            *details = box->detailedText();
        // The cast is unchecked and expects a dialog. Accepting it ends the modal loop, without
        // which convert() would not return.
        static_cast<QDialog *>(w)->accept();
    };
}

} // namespace

class TestConvertTransforms : public QObject
{
    Q_OBJECT

private slots:
    // Captions are points on a plane running from 0 to the full width, while pixels are indexes
    // ending at width - 1, so the two differ by one after a turn. Clockwise on 400 x 300 takes the
    // caption (10, 20) to (300 - 20, 10) = (280, 10) but the pixel to (299 - 20, 10) = (279, 10).
    // The second caption lies on the top edge and so lands exactly on the new right edge, x = 300.
    void rotate_data()
    {
        QTest::addColumn<bool>("rotate");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("flipH");
        QTest::addColumn<bool>("flipV");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("caption");  // from (10, 20)
        QTest::addColumn<QPoint>("caption2"); // from (10, 0)
        QTest::addColumn<QPoint>("pixel");    // where the pixel at (10, 20) lands

        QTest::newRow("clockwise") << true << "right" << false << false << QSize(300, 400) << QPoint(280, 10)
                                   << QPoint(300, 10) << QPoint(279, 10);
        // A left turn maps a caption (x, y) to (y, 400 - x), giving (20, 390), and the pixel to
        // (20, 399 - 10) = (20, 389).
        QTest::newRow("counter-clockwise") << true << "left" << false << false << QSize(300, 400)
                                           << QPoint(20, 390) << QPoint(0, 390) << QPoint(20, 389);
        QTest::newRow("180") << true << "180" << false << false << QSize(400, 300) << QPoint(390, 280)
                             << QPoint(390, 300) << QPoint(389, 279);
        // The flip works on the turned picture: the caption at x = 280 mirrors to 300 - 280 = 20,
        // and the pixel at 279 to 299 - 279 = 20. Flipping first would give another place.
        QTest::newRow("clockwise then flip h") << true << "right" << true << false << QSize(300, 400)
                                               << QPoint(20, 10) << QPoint(0, 10) << QPoint(20, 10);
        QTest::newRow("flip v alone") << false << "right" << false << true << QSize(400, 300)
                                      << QPoint(10, 280) << QPoint(10, 300) << QPoint(10, 279);
        // The left button is checked, but its group is off, so no turn happens. The transform
        // still counts as done, because its table row is checked.
        QTest::newRow("group unchecked keeps pixels") << false << "left" << false << false << QSize(400, 300)
                                                      << QPoint(10, 20) << QPoint(10, 0) << QPoint(10, 20);
        // An active group without a chosen direction turns nothing, yet the flip beside it still
        // applies: 400 - 10 = 390.
        QTest::newRow("no button checked") << true << "" << true << false << QSize(400, 300)
                                           << QPoint(390, 20) << QPoint(390, 0) << QPoint(389, 20);
    }
    // Runs one combination of turn and flips, and checks that pixels, captions and record stay in
    // step.
    void rotate()
    {
        QFETCH(bool, rotate);
        QFETCH(QString, button);
        QFETCH(bool, flipH);
        QFETCH(bool, flipV);
        QFETCH(QSize, size);
        QFETCH(QPoint, caption);
        QFETCH(QPoint, caption2);
        QFETCH(QPoint, pixel);
        Fixture f;
        f.check(QStringLiteral("checkBox_rotate"));
        f.ui().groupBox_rotate_rotate->setChecked(rotate);
        // An empty name selects no radio button and leaves the group as the fixture made it.
        if (button == QLatin1String("right"))
            f.ui().radioButton_rotate_right->setChecked(true);
        else if (button == QLatin1String("left"))
            f.ui().radioButton_rotate_left->setChecked(true);
        else if (button == QLatin1String("180"))
            f.ui().radioButton_rotate_180->setChecked(true);
        f.ui().checkBox_rotate_flip_h->setChecked(flipH);
        f.ui().checkBox_rotate_flip_v->setChecked(flipV);

        QImage image = plain(400, 300);
        // The marked pixel and the first caption start at the same spot, so both can be followed
        // through the same turn.
        image.setPixel(10, 20, kMark);
        JpgInfo info = recordWith({{10, 20}, {10, 0}});
        info.rotation = 90; // what an earlier re-basing would have cleared; the transform clears it too
        info.hflip = false;
        QVERIFY(f.dlg->rotate(image, info));
        QCOMPARE(image.size(), size);
        QCOMPARE(image.pixel(pixel), kMark);
        QCOMPARE(positions(info), (QList<QPoint>{caption, caption2}));
        // The turn now lives in the pixels, so the record must say "not turned"; a leftover 90
        // would turn the picture once more when the record is applied. For the two flip flags,
        // true means not mirrored.
        QCOMPARE(info.rotation, 0);
        QVERIFY(info.hflip && info.vflip);
        QCOMPARE(f.dlg->previewDlg->label_result->text(),
                 QStringLiteral("%1 x %2     ").arg(size.width()).arg(size.height()));
    }

    // The widgets hold usable values, but no table row is checked. Each transform must then return
    // false and leave pixels and captions alone: the row's check box decides, not the fields.
    void uncheckedTransformsChangeNothing()
    {
        Fixture f;
        f.ui().groupBox_rotate_rotate->setChecked(true);
        f.ui().radioButton_rotate_right->setChecked(true);
        f.ui().lineEdit_crop_pixel_w->setText(QStringLiteral("10"));
        f.ui().lineEdit_crop_pixel_h->setText(QStringLiteral("10"));
        QImage image = plain(40, 30);
        JpgInfo info = recordWith({{1, 2}});
        QVERIFY(!f.dlg->rotate(image, info));
        QVERIFY(!f.dlg->crop(image, info));
        QVERIFY(!f.dlg->setScaleImage(image, info, QString()));
        QVERIFY(!f.dlg->resizeCanvas(image, info));
        QCOMPARE(image.size(), QSize(40, 30));
        QCOMPARE(positions(info), QList<QPoint>{QPoint(1, 2)});
    }

    // Turned first, 400 x 300 becomes 300 x 400 and the crop cuts 100 x 50 from it. Cropped first,
    // the 100 x 50 piece is turned and ends as 50 x 100.
    void orderDecides_data()
    {
        QTest::addColumn<bool>("cropFirst");
        QTest::addColumn<QSize>("size");
        QTest::newRow("rotate then crop") << false << QSize(100, 50);
        QTest::newRow("crop then rotate") << true << QSize(50, 100);
    }
    void orderDecides()
    {
        QFETCH(bool, cropFirst);
        QFETCH(QSize, size);
        Fixture f;
        f.check(QStringLiteral("checkBox_rotate"));
        f.check(QStringLiteral("checkBox_crop"));
        f.ui().groupBox_rotate_rotate->setChecked(true);
        f.ui().radioButton_rotate_right->setChecked(true);
        for (auto *e : {f.ui().lineEdit_crop_pixel_x, f.ui().lineEdit_crop_pixel_y})
            e->setText(QStringLiteral("0"));
        f.ui().lineEdit_crop_pixel_w->setText(QStringLiteral("100"));
        f.ui().lineEdit_crop_pixel_h->setText(QStringLiteral("50"));
        // Swaps the first two rows. applyAll() follows the table from top to bottom, so moving a
        // row is what changes the order of work.
        if (cropFirst)
            QVERIFY(f.table()->move_row(0, 1));
        QImage image = plain(400, 300);
        JpgInfo info = recordWith({});
        f.applyAll(image, info);
        QCOMPARE(image.size(), size);
    }

    // Covers both ways to state a crop. Percent values name two corners, pixel values a corner and
    // a size, so the same four numbers mean different things in the two modes.
    void crop_data()
    {
        QTest::addColumn<bool>("percent");
        QTest::addColumn<int>("xyls");
        QTest::addColumn<QList<int>>("values"); // percent: sx sy ex ey; pixels: x y w h
        QTest::addColumn<bool>("matchLong");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("expected"); // in the source; a null rect: empty result
        QTest::addColumn<QList<QPoint>>("captionsIn");
        QTest::addColumn<QList<QPoint>>("captionsOut");

        const QList<QPoint> none;
        // On 1000 x 500, x runs from 100 to 600 and y from 100 to 350, giving 500 x 250. The
        // caption at (100, 100) becomes (0, 0), while the one at x = 99 lies outside and is
        // dropped.
        QTest::newRow("percent x y") << true << 0 << QList<int>{10, 20, 60, 70} << false << QSize(1000, 500)
                                     << QRect(100, 100, 500, 250) << QList<QPoint>{{100, 100}, {99, 100}}
                                     << QList<QPoint>{{0, 0}};
        // In this mode the first value of each pair belongs to the long side. On a portrait that
        // is the height: 10 to 60 percent of 1000 gives y = 100 to 600, and 20 to 70 percent of
        // 500 gives x = 100 to 350.
        QTest::newRow("percent long short on portrait")
            << true << 1 << QList<int>{10, 20, 60, 70} << false << QSize(500, 1000)
            << QRect(100, 100, 250, 500) << none << none;
        // The width is the long side here, so the result equals the plain x y mode.
        QTest::newRow("percent long short on landscape")
            << true << 1 << QList<int>{10, 20, 60, 70} << false << QSize(1000, 500)
            << QRect(100, 100, 500, 250) << none << none;
        // The end lies left of the start, so no area is left: the image becomes null and the
        // caption goes with it.
        QTest::newRow("percent start after end is empty")
            << true << 0 << QList<int>{60, 0, 40, 100} << false << QSize(1000, 500) << QRect()
            << QList<QPoint>{{700, 10}} << none;
        // From x = 900 only 100 of the 300 asked columns exist, so the width is cut to 100. The
        // right edge itself still belongs to the crop: the caption at x = 1000 stays as 100, the
        // one at 1001 is dropped.
        QTest::newRow("pixels width held to the picture")
            << false << 0 << QList<int>{900, 0, 300, 100} << false << QSize(1000, 500)
            << QRect(900, 0, 100, 100) << QList<QPoint>{{1000, 50}, {1001, 50}} << QList<QPoint>{{100, 50}};
        // The 800 x 600 frame is turned to 600 x 800 to suit the portrait; unturned it would lose
        // the lower part. The caption on the far corner is kept, since the edges are included.
        QTest::newRow("pixels match long side")
            << false << 0 << QList<int>{0, 0, 800, 600} << true << QSize(600, 800) << QRect(0, 0, 600, 800)
            << QList<QPoint>{{600, 800}} << QList<QPoint>{{600, 800}};
        // A width and height of zero mean the whole picture for the pixels, but the captions are
        // still removed, even the one at (0, 0).
        QTest::newRow("pixels zero keeps picture, drops captions")
            << false << 0 << QList<int>{0, 0, 0, 0} << false << QSize(300, 200) << QRect(0, 0, 300, 200)
            << QList<QPoint>{{0, 0}, {10, 10}} << none;
        // A start beyond the right edge, 400 on a width of 300, leaves nothing to cut out.
        QTest::newRow("start right of the picture is empty")
            << false << 0 << QList<int>{400, 0, 50, 50} << false << QSize(300, 200) << QRect() << none
            << none;
    }
    // Fills the fields for one mode, crops, and follows both the image and the captions.
    void crop()
    {
        QFETCH(bool, percent);
        QFETCH(int, xyls);
        QFETCH(QList<int>, values);
        QFETCH(bool, matchLong);
        QFETCH(QSize, picture);
        QFETCH(QRect, expected);
        QFETCH(QList<QPoint>, captionsIn);
        QFETCH(QList<QPoint>, captionsOut);
        Fixture f;
        f.check(QStringLiteral("checkBox_crop"));
        f.ui().groupBox_crop_inPercent->setChecked(percent);
        f.ui().comboBox_crop_xyls->setCurrentIndex(xyls);
        f.ui().checkBox_crop_match_long_side->setChecked(matchLong);
        if (percent) {
            f.ui().spinBox_crop_start_x->setValue(values[0]);
            f.ui().spinBox_crop_start_y->setValue(values[1]);
            f.ui().spinBox_crop_end_x->setValue(values[2]);
            f.ui().spinBox_crop_end_y->setValue(values[3]);
        } else {
            // The start fields count while disabled too.
            f.ui().lineEdit_crop_pixel_x->setText(QString::number(values[0]));
            f.ui().lineEdit_crop_pixel_y->setText(QString::number(values[1]));
            f.ui().lineEdit_crop_pixel_w->setText(QString::number(values[2]));
            f.ui().lineEdit_crop_pixel_h->setText(QString::number(values[3]));
        }
        QImage image = plain(picture.width(), picture.height());
        // The mark goes on the source pixel that should become the new top-left corner, so finding
        // it at (0, 0) proves the offset and not just the size. An empty result has no such pixel.
        if (!expected.isNull())
            image.setPixel(expected.topLeft(), kMark);
        JpgInfo info = recordWith(captionsIn);
        // crop() returns true even when the result is empty. Callers must look at the image
        // itself; emptyResultFailsTheRun covers how a run does so.
        QVERIFY(f.dlg->crop(image, info));
        if (expected.isNull()) {
            QVERIFY(image.isNull());
        } else {
            QCOMPARE(image.size(), expected.size());
            QCOMPARE(image.pixel(0, 0), kMark);
        }
        QCOMPARE(positions(info), captionsOut);
    }

    // A negative start is not moved to zero. With x = -10 and a width of 20, result columns 0 to 9
    // lie outside the picture and turn black, and column 15 shows source column 5.
    void cropOutsideIsBlack()
    {
        Fixture f;
        f.check(QStringLiteral("checkBox_crop"));
        f.ui().lineEdit_crop_pixel_x->setText(QStringLiteral("-10"));
        f.ui().lineEdit_crop_pixel_y->setText(QStringLiteral("0"));
        f.ui().lineEdit_crop_pixel_w->setText(QStringLiteral("20"));
        f.ui().lineEdit_crop_pixel_h->setText(QStringLiteral("5"));
        QImage image = plain(30, 10);
        JpgInfo info = recordWith({});
        QVERIFY(f.dlg->crop(image, info));
        QCOMPARE(image.size(), QSize(20, 5));
        // Only the red channel is compared, which leaves the alpha of the outside area open.
        QCOMPARE(qRed(image.pixel(0, 0)), 0);
        QCOMPARE(image.pixel(15, 0), qRgb(200, 200, 200));
    }

    // The caption starts at (1000, 500) in all rows, even where the picture is smaller than that,
    // since scaling multiplies positions and drops none.
    void scale_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<int>("guards"); // 1 don't shrink, 2 don't enlarge
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("caption"); // from (1000, 500) of the picture

        // The box is 800 x 800, but the kept ratio makes 800 x 600. Both factors are 0.2, so the
        // caption goes to (200, 100).
        QTest::newRow("width height kept")
            << "wh"
            << "800"
            << "800" << true << 0 << QSize(4000, 3000) << true << QSize(800, 600) << QPoint(200, 100);
        // Without the ratio each side gets its own factor: 800 / 4000 = 0.2 and 800 / 3000 =
        // 0.267, which takes y from 500 to 133.
        QTest::newRow("width height ignored")
            << "wh"
            << "800"
            << "800" << false << 0 << QSize(4000, 3000) << true << QSize(800, 800) << QPoint(200, 133);
        // Half of 1001 x 501 is 500.5 x 250.5 and the fractions are cut, not rounded. The caption
        // uses the real ratio: 1000 x 500 / 1001 = 499.5, cut to 499.
        QTest::newRow("percent truncates")
            << "percent"
            << "50"
            << "50" << true << 0 << QSize(1001, 501) << true << QSize(500, 250) << QPoint(499, 249);
        // Two million pixels out of twelve million need a factor of sqrt(2 / 12) = 0.408, so 4000
        // x 3000 gives 1632.99 x 1224.7, cut to 1632 x 1224.
        QTest::newRow("two mega pixels")
            << "mp"
            << "2"
            << "" << true << 0 << QSize(4000, 3000) << true << QSize(1632, 1224) << QPoint(408, 204);
        // Side index 2 is the long side, here the height: 1000 / 4000 = 0.25 and the width follows
        // as 750.
        QTest::newRow("long side") << "side"
                                   << "2"
                                   << "1000" << true << 0 << QSize(3000, 4000) << true << QSize(750, 1000)
                                   << QPoint(250, 125);
        // Side index 3 is the short side, here the width: 1500 / 3000 = 0.5 and the height follows
        // as 2000.
        QTest::newRow("short side") << "side"
                                    << "3"
                                    << "1500" << true << 0 << QSize(3000, 4000) << true << QSize(1500, 2000)
                                    << QPoint(500, 250);
        // The target exceeds the picture on both sides, so the guard stops the scale. The call
        // returns false with image and caption unchanged.
        QTest::newRow("don't enlarge stops")
            << "wh"
            << "800"
            << "600" << true << 2 << QSize(640, 480) << false << QSize(640, 480) << QPoint(1000, 500);
        // The box is wider but lower than the picture, so the guard does not act. The height
        // decides: 400 / 480 gives a width of 533.3, cut to 533. Caption factors come from the cut
        // size: 1000 x 533 / 640 = 832.8, hence 832, where the uncut factor would give 833.
        QTest::newRow("don't enlarge lets a mixed target by")
            << "wh"
            << "800"
            << "400" << true << 2 << QSize(640, 480) << true << QSize(533, 400) << QPoint(832, 416);
        QTest::newRow("don't shrink stops")
            << "wh"
            << "100"
            << "100" << true << 1 << QSize(640, 480) << false << QSize(640, 480) << QPoint(1000, 500);
        // With both guards set only the one against enlarging counts, so this shrink goes ahead:
        // 100 / 640 = 0.156 and the height becomes 75.
        QTest::newRow("both guards: enlarge wins")
            << "wh"
            << "100"
            << "100" << true << 3 << QSize(640, 480) << true << QSize(100, 75) << QPoint(156, 78);
        // A typed zero is a valid target that leaves no area. The call reports true with a null
        // image, and the caption collapses to (0, 0) because the factors are zero.
        QTest::newRow("zero target empties")
            << "wh"
            << "0"
            << "100" << true << 0 << QSize(640, 480) << true << QSize() << QPoint(0, 0);
    }
    // The strings a and b feed different widgets depending on the mode, so one table can cover the
    // four ways to state a size.
    void scale()
    {
        QFETCH(QString, mode);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, keep);
        QFETCH(int, guards);
        QFETCH(QSize, picture);
        QFETCH(bool, result);
        QFETCH(QSize, size);
        QFETCH(QPoint, caption);
        Fixture f;
        f.check(QStringLiteral("checkBox_scale"));
        Ui::TransformDlg &t = f.ui();
        t.checkBox_scale_keepAspectRatio->setChecked(keep);
        // The guards travel as a two-bit mask, so 3 sets both boxes.
        t.checkBox_scale_dont_shrink->setChecked(guards & 1);
        t.checkBox_scale_dont_enlarge->setChecked(guards & 2);
        if (mode == QLatin1String("wh")) {
            t.radioButton_scale_wh->setChecked(true);
            t.lineEdit_scale_pixel_w->setText(a);
            t.lineEdit_scale_pixel_h->setText(b);
        } else if (mode == QLatin1String("percent")) {
            t.radioButton_scale_percent->setChecked(true);
            t.spinBox_scale_w->setValue(a.toInt());
            t.spinBox_scale_h->setValue(b.toInt());
        } else if (mode == QLatin1String("mp")) {
            t.radioButton_scale_megaPixels->setChecked(true);
            t.lineEdit_scale_new_megaPixels->setText(a);
        } else {
            t.radioButton_scale_oneSide->setChecked(true);
            // The index follows the combo box: 0 width, 1 height, 2 long side, 3 short side.
            t.comboBox_scale_oneSide->setCurrentIndex(a.toInt());
            t.lineEdit_scale_pixel_oneSide->setText(b);
        }
        // A marker text: when the scale is refused, the label has to keep it, which shows that no
        // size was reported for work not done.
        f.dlg->previewDlg->label_result->setText(QStringLiteral("before"));
        QImage image = plain(picture.width(), picture.height());
        JpgInfo info = recordWith({{1000, 500}});
        QCOMPARE(f.dlg->setScaleImage(image, info, QString()), result);
        // A default QSize is (-1, -1), but a null image reports (0, 0), so the empty case is
        // translated before comparing.
        QCOMPARE(image.size(), size.isValid() ? size : QSize(0, 0));
        QCOMPARE(positions(info).value(0), caption);
        if (!result)
            QCOMPARE(f.dlg->previewDlg->label_result->text(), QStringLiteral("before"));
    }

    // Tests the choice of target size on its own, without a dialog or pixels. keepAspect tells the
    // later step whether the target is a box to fit into or the exact size to make.
    void scaleTarget_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("a"); // width, percent of width, side index or mega pixels
        QTest::addColumn<int>("b"); // height, percent of height or side length
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSizeF>("target");
        QTest::addColumn<bool>("keepAspect");
        using C = ConvertDlg::ScaleChoice;

        // Without a mode the target stays negative, which cannot be confused with the zero a user
        // may type.
        QTest::newRow("no mode") << int(C::NoMode) << 0 << 0 << QSize(40, 30) << QSizeF(-1, -1) << true;
        QTest::newRow("width height as given")
            << int(C::WidthHeight) << 50 << 20 << QSize(40, 30) << QSizeF(50, 20) << false;
        // The picture is landscape, so the larger number goes to the width: 30 x 50 becomes 50 x
        // 30.
        QTest::newRow("width height turned to the long side")
            << int(C::WidthHeight) << 30 << 50 << QSize(40, 30) << QSizeF(50, 30) << false;
        // Landscape means strictly wider than high. A square is handled like a portrait, so the
        // larger number, 30, goes to the height.
        QTest::newRow("a square is not landscape")
            << int(C::WidthHeight) << 30 << 20 << QSize(40, 40) << QSizeF(20, 30) << false;
        // Percentages are applied per side and cut to whole pixels here already: half of 41 is
        // 20.5 and becomes 20.
        QTest::newRow("percent of each side")
            << int(C::Percent) << 50 << 200 << QSize(41, 30) << QSizeF(20, 60) << false;
        // One mega pixel is 1000 x 1000, one million exactly. The factor may exceed 1, so a 500 x
        // 500 picture grows.
        QTest::newRow("one mega pixel of a square")
            << int(C::MegaPixels) << 1 << 0 << QSize(500, 500) << QSizeF(1000, 1000) << true;
        // The given side is taken as it is and the other follows the ratio: 20 x 30 / 40 = 15.
        QTest::newRow("width side") << int(C::OneSide) << 0 << 20 << QSize(40, 30) << QSizeF(20, 15) << true;
        QTest::newRow("height side") << int(C::OneSide) << 1 << 60 << QSize(40, 30) << QSizeF(80, 60) << true;
        QTest::newRow("long side of a landscape")
            << int(C::OneSide) << 2 << 20 << QSize(40, 30) << QSizeF(20, 15) << true;
        QTest::newRow("long side of a square is its height")
            << int(C::OneSide) << 2 << 10 << QSize(40, 40) << QSizeF(10, 10) << true;
        QTest::newRow("short side of a portrait")
            << int(C::OneSide) << 3 << 15 << QSize(30, 40) << QSizeF(15, 20) << true;
        // An index outside the four known sides falls back to the picture's own size, 30 x 40, and
        // ignores the typed length.
        QTest::newRow("unknown side keeps the size")
            << int(C::OneSide) << 7 << 15 << QSize(30, 40) << QSizeF(30, 40) << true;
    }
    // Puts the same two numbers into the fields of all modes, so the mode alone decides which of
    // them count.
    void scaleTarget()
    {
        QFETCH(int, mode);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(QSize, picture);
        QFETCH(QSizeF, target);
        QFETCH(bool, keepAspect);
        ConvertDlg::ScaleChoice c;
        c.mode = ConvertDlg::ScaleChoice::Mode(mode);
        c.width = c.percentWidth = c.side = a;
        c.megaPixels = float(a);
        c.height = c.percentHeight = c.sideLength = b;
        // Set for all rows; it shows its effect in the width and height rows, where the target may
        // be turned.
        c.matchLongSide = true;
        const ConvertDlg::ScaleTarget t = ConvertDlg::scaleTarget(c, picture);
        QCOMPARE(QSizeF(t.width, t.height), target);
        QCOMPARE(t.keepAspect, keepAspect);
    }

    // A guard acts when the target is beyond the picture on both sides. A mixed target, larger one
    // way and smaller the other, gets past either guard.
    void scaleGuardStops_data()
    {
        QTest::addColumn<bool>("dontShrink");
        QTest::addColumn<bool>("dontEnlarge");
        QTest::addColumn<QSizeF>("target");
        QTest::addColumn<bool>("stops"); // for a 40 x 30 picture

        QTest::newRow("no guard") << false << false << QSizeF(80, 60) << false;
        QTest::newRow("enlarging not wanted") << false << true << QSizeF(80, 60) << true;
        // 40 x 30 onto itself is refused too, which spares a needless resample.
        QTest::newRow("the same size counts as enlarging") << false << true << QSizeF(40, 30) << true;
        QTest::newRow("wider and lower passes") << false << true << QSizeF(80, 20) << false;
        QTest::newRow("shrinking not wanted") << true << false << QSizeF(20, 15) << true;
        QTest::newRow("narrower and higher passes") << true << false << QSizeF(20, 60) << false;
        // The guard against shrinking would stop 20 x 15, but with both boxes checked it is left
        // out of the decision and only enlarging is stopped.
        QTest::newRow("both: shrinking goes on") << true << true << QSizeF(20, 15) << false;
        QTest::newRow("both: enlarging stops") << true << true << QSizeF(80, 60) << true;
    }
    void scaleGuardStops()
    {
        QFETCH(bool, dontShrink);
        QFETCH(bool, dontEnlarge);
        QFETCH(QSizeF, target);
        QFETCH(bool, stops);
        ConvertDlg::ScaleChoice c;
        c.dontShrink = dontShrink;
        c.dontEnlarge = dontEnlarge;
        // Braces fill the target as width, height and keepAspect, in that order; the guard
        // decision is made on sizes alone and needs no picture.
        const ConvertDlg::ScaleTarget t{target.width(), target.height(), true};
        QCOMPARE(ConvertDlg::scaleGuardStops(c, t, QSizeF(40, 30)), stops);
    }

    // A scale in memory of a small real picture: the size it gets and that its pixels survive.
    void scaleInMemory_data()
    {
        // Gives the target box, the expected whole-pixel size and the factors handed back for
        // moving captions.
        QTest::addColumn<QSizeF>("target");
        QTest::addColumn<bool>("keepAspect");
        QTest::addColumn<QSize>("size"); // of a 40 x 30 picture
        QTest::addColumn<QSizeF>("factors");

        // Of the two factors, 100 / 40 = 2.5 and 15 / 30 = 0.5, the smaller one wins, so the
        // result stays inside the box.
        QTest::newRow("fit a wide box") << QSizeF(100, 15) << true << QSize(20, 15) << QSizeF(0.5, 0.5);
        QTest::newRow("fit a tall box") << QSizeF(20, 100) << true << QSize(20, 15) << QSizeF(0.5, 0.5);
        // The smaller of 80 / 40 = 2 and 80 / 30 = 2.67 is 2, which gives 80 x 60 inside the
        // square box.
        QTest::newRow("enlarge into a box") << QSizeF(80, 80) << true << QSize(80, 60) << QSizeF(2, 2);
        QTest::newRow("box taken as it is") << QSizeF(20, 60) << false << QSize(20, 60) << QSizeF(0.5, 2);
        // A factor of 1 / 40 would leave a height of 0.75, which is lifted to one pixel. The
        // returned factors then differ, 1 / 40 and 1 / 30, because they describe the size really
        // made.
        QTest::newRow("never below one pixel")
            << QSizeF(1, 1) << true << QSize(1, 1) << QSizeF(0.025, 1 / 30.0);
        // A zero side is not lifted to one pixel: the image becomes null and both factors are
        // zero, while the call still succeeds.
        QTest::newRow("a box without area empties") << QSizeF(0, 60) << true << QSize(0, 0) << QSizeF(0, 0);
    }
    // The last two arguments are the base size for the factors and the place where the factors are
    // returned.
    void scaleInMemory()
    {
        QFETCH(QSizeF, target);
        QFETCH(bool, keepAspect);
        QFETCH(QSize, size);
        QFETCH(QSizeF, factors);
        Fixture f;
        QImage image = plain(40, 30, qRgb(10, 120, 240));
        QSizeF got;
        QVERIFY(
            f.dlg->scaleInMemory(image, {target.width(), target.height(), keepAspect}, QSizeF(40, 30), got));
        QCOMPARE(image.size(), size);
        // qFuzzyCompare() does not work against zero, which the empty row expects, so both values
        // are shifted by one first.
        QVERIFY(qFuzzyCompare(got.width() + 1, factors.width() + 1));
        QVERIFY(qFuzzyCompare(got.height() + 1, factors.height() + 1));
        if (!image.isNull()) {
            // A plain colour must stay the same after resampling, apart from one step of rounding
            // per channel. A larger shift would mean swapped channels or a wrong pixel format.
            const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
            QVERIFY2(qAbs(middle.red() - 10) <= 1 && qAbs(middle.green() - 120) <= 1 &&
                         qAbs(middle.blue() - 240) <= 1,
                     qPrintable(middle.name()));
        }
    }

    // The marked top-left pixel of a picture read in its stored frame, where the record shows it.
    void turnedAsStored_data()
    {
        // The 4 x 2 picture is marked at (0, 0). A right turn makes it 2 x 4 and puts the mark at
        // the top right, (1, 0); a left turn puts it at the bottom left, (0, 3). Half a turn sends
        // it to the opposite corner, (3, 1).
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("hflip"); // true: not mirrored
        QTest::addColumn<bool>("vflip");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("mark");

        QTest::newRow("as stored") << 0 << true << true << QSize(4, 2) << QPoint(0, 0);
        QTest::newRow("a quarter right") << 90 << true << true << QSize(2, 4) << QPoint(1, 0);
        QTest::newRow("a quarter left") << 270 << true << true << QSize(2, 4) << QPoint(0, 3);
        QTest::newRow("half") << 180 << true << true << QSize(4, 2) << QPoint(3, 1);
        QTest::newRow("mirrored") << 0 << false << true << QSize(4, 2) << QPoint(3, 0);
        QTest::newRow("upside down") << 0 << true << false << QSize(4, 2) << QPoint(0, 1);
    }
    // Applies a stored turn or flip to pixels read straight from a file, the step a scale from the
    // source needs because it reads the file anew.
    void turnedAsStored()
    {
        QFETCH(int, rotation);
        QFETCH(bool, hflip);
        QFETCH(bool, vflip);
        QFETCH(QSize, size);
        QFETCH(QPoint, mark);
        QImage read = plain(4, 2);
        read.setPixel(0, 0, kMark);
        JpgInfo stored = JpgInfo::newEntry(QStringLiteral("a.png"), false);
        stored.rotation = qint16(rotation);
        stored.hflip = hflip;
        stored.vflip = vflip;
        const QImage shown = ConvertDlg::turnedAsStored(read, stored);
        QCOMPARE(shown.size(), size);
        QCOMPARE(shown.pixel(mark), kMark);
    }

    void readSourceScaled_data()
    {
        // 64 x 48 to 32 x 24 is a factor libjpeg can decode at directly; 21 x 15 is not, so a
        // further resample must reach the exact size. The PNG row enlarges by 1.5.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("target");

        QTest::newRow("jpeg halved") << "JPG" << QSize(32, 24);
        QTest::newRow("jpeg to an odd size") << "JPG" << QSize(21, 15);
        QTest::newRow("png enlarged") << "PNG" << QSize(96, 72);
    }
    // The call gets the full size and the wanted size and must deliver the wanted one exactly,
    // whatever the reader can do by itself.
    void readSourceScaled()
    {
        QFETCH(QString, format);
        QFETCH(QSize, target);
        Fixture f;
        const QString path = f.pics + QStringLiteral("/src.") + format.toLower();
        QVERIFY(plain(64, 48, qRgb(0, 0, 255)).save(path, format.toLatin1().constData(), 95));
        QImage read;
        QVERIFY(f.dlg->readSourceScaled(path, QSize(64, 48), target, read));
        QCOMPARE(read.size(), target);
        const QColor middle = read.pixelColor(target.width() / 2, target.height() / 2);
        // The limits leave room for JPEG loss and resampling, yet still tell blue from red if
        // channels were swapped.
        QVERIFY2(middle.blue() > 240 && middle.red() < 16 && middle.green() < 16, qPrintable(middle.name()));

        // An unreadable source returns false and leaves a reason in transformError(), which is how
        // the caller learns why.
        QVERIFY(
            !f.dlg->readSourceScaled(f.pics + QStringLiteral("/missing.jpg"), QSize(64, 48), target, read));
        QVERIFY(!f.dlg->transformError().isEmpty());
    }

    // The picture is a portrait, so the typed 80 x 60 becomes 60 x 80. The ratio is switched off
    // so that the size shows the turn alone.
    void matchLongSideTurnsTheTarget()
    {
        Fixture f;
        f.check(QStringLiteral("checkBox_scale"));
        f.ui().checkBox_scale_keepAspectRatio->setChecked(false);
        f.ui().checkBox_scale_match_long_side->setChecked(true);
        f.ui().lineEdit_scale_pixel_w->setText(QStringLiteral("80"));
        f.ui().lineEdit_scale_pixel_h->setText(QStringLiteral("60"));
        QImage image = plain(300, 400);
        JpgInfo info = recordWith({});
        QVERIFY(f.dlg->setScaleImage(image, info, QString()));
        QCOMPARE(image.size(), QSize(60, 80));
    }

    // A run scaling a JPEG to a long side of 400: the output has exactly the asked size, detail
    // the output can hold stays (the picture is not softened on the way), and detail too fine for
    // it is filtered out instead of showing as a coarser false pattern.
    void scaledRunKeepsDetail_data()
    {
        // Kept amplitude is a share of the original: 1 means untouched stripes, 0 means none left.
        // Coarse stripes must keep at least 92 percent, and too fine ones may leave at most 6
        // percent.
        QTest::addColumn<bool>("fromSource");
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("asked");   // long side 400
        QTest::addColumn<double>("period"); // of the source's stripes, in source pixels
        QTest::addColumn<double>("least");  // of the stripes' amplitude, at the output's period
        QTest::addColumn<double>("most");
        // Both sides of the even size divide by 8, so reduced JPEG decoding gives whole pixels;
        // the odd size has no such step.
        const QSize even(832, 624), odd(833, 625);
        // 8.74 source pixels times 400 / 832 make 4.2 output pixels, which is coarse enough for
        // the output to hold.
        QTest::newRow("from the file, period 4.2 px in the output")
            << true << even << QSize(400, 300) << 8.74 << 0.92 << 1.05;
        QTest::newRow("decoded whole, period 4.2 px in the output")
            << false << even << QSize(400, 300) << 8.74 << 0.92 << 1.05;
        // 3 source pixels shrink to 1.44 output pixels, below the two a stripe pattern needs, so
        // the stripes must be filtered out.
        QTest::newRow("from the file, too fine to keep")
            << true << even << QSize(400, 300) << 3.0 << 0.0 << 0.06;
        QTest::newRow("decoded whole, too fine to keep")
            << false << even << QSize(400, 300) << 3.0 << 0.0 << 0.06;
        // No libjpeg scale gives whole pixels of an odd size: read whole, resampled once, to the
        // 400 typed (833 x (400 / 833) is a hair below 400 in floating point).
        QTest::newRow("from the file, odd size") << true << odd << QSize(400, 300) << 8.74 << 0.92 << 1.05;
        // In a portrait the stripes still run along the width, so the period is scaled by 300 /
        // 624, again giving 4.2.
        QTest::newRow("from the file, portrait")
            << true << QSize(624, 832) << QSize(300, 400) << 8.74 << 0.92 << 1.05;
    }
    // Makes a picture of known stripes, sends it through a whole conversion and measures how much
    // of the pattern is left in the output.
    void scaledRunKeepsDetail()
    {
        QFETCH(bool, fromSource);
        QFETCH(QSize, source);
        QFETCH(QSize, asked);
        QFETCH(double, period);
        QFETCH(double, least);
        QFETCH(double, most);
        Fixture f;
        // Grey stripes along x around 128, amplitude 100, stored as a JPEG.
        QImage stripes(source, QImage::Format_RGB32);
        for (int x = 0; x < stripes.width(); ++x) {
            // The values run from 28 to 228, so nothing is clipped and the amplitude is really
            // 100.
            const int v = int(std::lround(128 + 100 * std::cos(2 * M_PI * x / period)));
            for (int y = 0; y < stripes.height(); ++y)
                stripes.setPixel(x, y, qRgb(v, v, v));
        }
        QVERIFY(stripes.save(f.pics + QStringLiteral("/stripes.jpg"), "JPG", 100));
        f.check(QStringLiteral("checkBox_scale"));
        f.ui().radioButton_scale_oneSide->setChecked(true);
        f.ui().comboBox_scale_oneSide->setCurrentIndex(2);
        f.ui().lineEdit_scale_pixel_oneSide->setText(QStringLiteral("400"));
        f.ui().checkBox_scale_directly_from_source->setChecked(fromSource);
        f.setOutput(f.out);
        // PNG output adds no loss of its own, so what is measured comes from the scaling and the
        // one source JPEG.
        f.setType("PNG image (*.png)");
        f.dlg->setItems({QStringLiteral("stripes.jpg")});
        f.dlg->convert();
        QVERIFY(f.dlg->failed_files.isEmpty());

        const QImage out(f.out + QStringLiteral("/stripes.png"));
        QCOMPARE(out.size(), asked);
        // Period 3 becomes 1.44, and sampling it once per pixel would show a false period of 1 /
        // |1 - 1 / 1.44| = 3.26. The amplitude is measured there, because that is where unfiltered
        // detail would appear.
        double outPeriod = period * asked.width() / source.width();
        if (outPeriod < 2) // what too fine a pattern would fold into
            outPeriod = 1 / std::fabs(1 - 1 / outPeriod);
        const int y = out.height() / 2;
        // Sums one row against a cosine and a sine of the expected period. Using both makes the
        // result independent of where the stripes start.
        double c = 0, s = 0;
        for (int x = 0; x < out.width(); ++x) {
            const double v = qGreen(out.pixel(x, y)) - 128.0;
            c += v * std::cos(2 * M_PI * x / outPeriod);
            s += v * std::sin(2 * M_PI * x / outPeriod);
        }
        // Twice the length of the two sums over the width is the amplitude in grey steps; dividing
        // by the original 100 turns it into the kept share.
        const double kept = 2 * std::hypot(c, s) / out.width() / 100;
        QVERIFY2(kept >= least && kept <= most, qPrintable(QString::number(kept)));
    }

    // The crop runs first and leaves 10 x 10, but scaling directly from the source reads the file
    // again, so the crop has no effect. Captions likewise come from the stored record and not from
    // the one passed in, whose (5, 5) must vanish.
    void scaleFromSourceIgnoresEarlierEdits()
    {
        Fixture f;
        const QString src =
            testsupport::writePicture(f.pics, QStringLiteral("turned.png"), QSize(400, 300), "PNG");
        QVERIFY(!src.isEmpty());
        JpgInfo stored = JpgInfo::newEntry(QStringLiteral("turned.png"), false);
        stored.rotation = 90;
        stored.list_tiption.append(caption(40, 30));
        // The stored record sits in the fixture's list under the file's name; its turn and caption
        // are what the scale starts from.
        f.list.append(stored);

        f.check(QStringLiteral("checkBox_crop"));
        f.check(QStringLiteral("checkBox_scale"));
        f.ui().lineEdit_crop_pixel_w->setText(QStringLiteral("10"));
        f.ui().lineEdit_crop_pixel_h->setText(QStringLiteral("10"));
        f.ui().checkBox_scale_directly_from_source->setChecked(true);
        f.ui().checkBox_scale_keepAspectRatio->setChecked(false);
        f.ui().lineEdit_scale_pixel_w->setText(QStringLiteral("150"));
        f.ui().lineEdit_scale_pixel_h->setText(QStringLiteral("200"));

        QImage image = plain(300, 400); // as a conversion loads it: turned by the record
        JpgInfo info = recordWith({{5, 5}});
        // The source path is handed along here, since the scale needs it to find both the file and
        // its record.
        f.applyAll(image, info, src);
        QCOMPARE(image.size(), QSize(150, 200));
        // The stored caption turned a quarter clockwise, (300 - 30, 40), then halved.
        QCOMPARE(positions(info), QList<QPoint>{QPoint(135, 20)});
        // The stored quarter turn has been applied to the fresh pixels, so the record must no
        // longer ask for it.
        QCOMPARE(info.rotation, 0);
        // The source's top-left corner ends at the top right after the turn.
        const QImage source(src);
        const QRgb corner = source.pixel(0, 0);
        // Column 149 is the last one of the 150 wide result. The tolerance allows for the blending
        // of neighbouring pixels when halving.
        const QRgb got = image.pixel(149, 0);
        QVERIFY(qAbs(qRed(got) - qRed(corner)) < 16 && qAbs(qGreen(got) - qGreen(corner)) < 16);
    }

    // A null image, such as an empty crop leaves, must pass later transforms without work and
    // without an error. Both calls return false and the captions stay.
    void emptyPictureIsLeftAlone()
    {
        Fixture f;
        f.check(QStringLiteral("checkBox_scale"));
        f.check(QStringLiteral("checkBox_resize"));
        f.ui().radioButton_scale_percent->setChecked(true);
        f.dlg->lineEdit_resize_pixel_width->setText(QStringLiteral("10"));
        f.dlg->lineEdit_resize_pixel_height->setText(QStringLiteral("10"));
        QImage image;
        JpgInfo info = recordWith({{1, 1}});
        QVERIFY(!f.dlg->setScaleImage(image, info, QString()));
        QVERIFY(!f.dlg->resizeCanvas(image, info));
        QVERIFY(image.isNull());
        // From a source the reader cannot size.
        f.ui().checkBox_scale_directly_from_source->setChecked(true);
        // Reading from a missing source leaves the image as it was and records no error here,
        // unlike readSourceScaled(), which sets one when called directly.
        QImage kept = plain(8, 8);
        QVERIFY(!f.dlg->setScaleImage(kept, info, f.pics + QStringLiteral("/missing.png")));
        QCOMPARE(kept.size(), QSize(8, 8));
        QCOMPARE(positions(info), QList<QPoint>{QPoint(1, 1)});
        QVERIFY(f.dlg->transform_error.isEmpty());
    }

    // All three sets of fields are filled in the test and the row name picks the one transform
    // that runs, so each must notice an oversized result by itself.
    void budget_data()
    {
        QTest::addColumn<QString>("transform");
        QTest::newRow("scale percent") << "checkBox_scale";
        QTest::newRow("canvas") << "checkBox_resize";
        QTest::newRow("crop from far left") << "checkBox_crop";
    }
    // An oversized result has to end as a listed failure with a reason and no output file, not as
    // a failed allocation.
    void budget()
    {
        QFETCH(QString, transform);
        Fixture f;
        f.check(transform);
        f.ui().radioButton_scale_percent->setChecked(true);
        // 5000 percent of 400 x 300 is 20000 x 15000, or 300 million pixels.
        f.ui().spinBox_scale_w->setValue(5000);
        f.ui().spinBox_scale_h->setValue(5000);
        // Two thousand million still fits a 32-bit int, but the area, 4e18, does not, and at four
        // bytes a pixel it passes the signed 64-bit range as well. The size check has to cope with
        // that.
        f.dlg->lineEdit_resize_pixel_width->setText(QStringLiteral("2000000000"));
        f.dlg->lineEdit_resize_pixel_height->setText(QStringLiteral("2000000000"));
        f.ui().lineEdit_crop_pixel_x->setText(QStringLiteral("-2000000000"));
        f.ui().lineEdit_crop_pixel_y->setText(QStringLiteral("-2000000000"));
        f.ui().lineEdit_crop_pixel_w->setText(QStringLiteral("2000000000"));
        f.ui().lineEdit_crop_pixel_h->setText(QStringLiteral("2000000000"));
        const QString src =
            testsupport::writePicture(f.pics, QStringLiteral("big.png"), QSize(400, 300), "PNG");
        f.setOutput(f.out);
        f.setType("PNG image (*.png)");
        f.dlg->setItems({QStringLiteral("big.png")});
        QString details;
        // The answer is queued before the run because the summary opens inside convert(), which
        // waits for it.
        ModalAnswers modals({keepDetails(&details)});
        f.dlg->convert();
        QCOMPARE(modals.left(), 0);
        QVERIFY2(details.contains(QStringLiteral("big.png: ")), qPrintable(details));
        // Failures are listed by full source path, which is also the key into failure_reasons.
        QCOMPARE(f.dlg->failed_files, QStringList{src});
        QVERIFY2(
            f.dlg->failure_reasons.value(src).contains(QStringLiteral("larger than the program can hold")),
            qPrintable(f.dlg->failure_reasons.value(src)));
        QVERIFY(!QFileInfo::exists(f.out + QStringLiteral("/big.png")));
    }

    // A crop from 60 to 40 percent succeeds as a transform but leaves a null image. The run must
    // turn that into a failure for the file, give the same reason in the summary and in
    // failure_reasons, and write nothing.
    void emptyResultFailsTheRun()
    {
        Fixture f;
        f.check(QStringLiteral("checkBox_crop"));
        f.ui().groupBox_crop_inPercent->setChecked(true);
        f.ui().spinBox_crop_start_x->setValue(60);
        f.ui().spinBox_crop_end_x->setValue(40);
        const QString src = testsupport::writePicture(f.pics, QStringLiteral("a.png"), QSize(40, 30), "PNG");
        f.setOutput(f.out);
        f.setType("PNG image (*.png)");
        f.dlg->setItems({QStringLiteral("a.png")});
        QString details;
        ModalAnswers modals({keepDetails(&details)});
        f.dlg->convert();
        QCOMPARE(modals.left(), 0);
        QCOMPARE(f.dlg->failed_files, QStringList{src});
        QVERIFY(details.contains(f.dlg->failure_reasons.value(src)));
        QVERIFY(!f.dlg->failure_reasons.value(src).isEmpty());
        QVERIFY(!QFileInfo::exists(f.out + QStringLiteral("/a.png")));
    }

    // The plain good case through a whole run: 40 x 30 turned a quarter is written as 30 x 40,
    // read back from disk.
    void runAppliesTheTransforms()
    {
        Fixture f;
        f.check(QStringLiteral("checkBox_rotate"));
        f.ui().groupBox_rotate_rotate->setChecked(true);
        f.ui().radioButton_rotate_right->setChecked(true);
        testsupport::writePicture(f.pics, QStringLiteral("r.png"), QSize(40, 30), "PNG");
        f.setOutput(f.out);
        f.setType("PNG image (*.png)");
        f.dlg->setItems({QStringLiteral("r.png")});
        f.dlg->convert();
        QVERIFY(f.dlg->failed_files.isEmpty());
        QCOMPARE(QImage(f.out + QStringLiteral("/r.png")).size(), QSize(30, 40));
    }

    // A JPEG converted with the camera's Exif segment: once a transform changed its pixels, the
    // old embedded thumbnail is gone and the segment tells the written size; a plain copy keeps
    // the segment whole.
    void exifSegmentFitsTheConvertedPicture_data()
    {
        QTest::addColumn<bool>("rotate");
        QTest::newRow("turned") << true;
        QTest::newRow("no transform") << false;
    }
    // Converts one camera JPEG with or without a turn and looks at the Exif data in the written
    // file.
    void exifSegmentFitsTheConvertedPicture()
    {
        QFETCH(bool, rotate);
        Fixture f;
        if (rotate) {
            f.check(QStringLiteral("checkBox_rotate"));
            f.ui().groupBox_rotate_rotate->setChecked(true);
            f.ui().radioButton_rotate_right->setChecked(true);
        }
        // The embedded thumbnail is kept as raw bytes, so a search through the output file tells
        // whether it was carried over.
        const QByteArray thumbnail = fixtures::encodedJpeg(testsupport::makePicture(QSize(160, 120)));
        const QByteArray source =
            fixtures::cameraJpeg(testsupport::makePicture(QSize(40, 30)), thumbnail, false);
        QByteArray exif;
        char length[2];
        // Takes the segment out of the source first; the untransformed output is later compared
        // with these bytes.
        QVERIFY(exifsegment::find(source, exif, length));
        QVERIFY(fixtures::writeFile(f.pics + QStringLiteral("/c.jpg"), source));
        f.setOutput(f.out);
        f.setType("JPG image (*.jpg)");
        f.dlg->setItems({QStringLiteral("c.jpg")});
        f.dlg->convert();
        QVERIFY(f.dlg->failed_files.isEmpty());
        const QString written = f.out + QStringLiteral("/c.jpg");
        const QByteArray out = fixtures::readFile(written);
        QByteArray carried;
        char carriedLength[2];
        QVERIFY(exifsegment::find(out, carried, carriedLength));
        ExifInfo info;
        QVERIFY(info.parse_file(written));
        // The camera data must survive in both rows, so dropping the thumbnail may not drop the
        // whole segment.
        QCOMPARE(info.make, QStringLiteral("Turvacam"));
        // The Exif size is compared with the size read from the JPEG itself, so the check suits
        // both rows: 30 x 40 when turned, 40 x 30 when not.
        QCOMPARE(QSize(int(info.image_width), int(info.image_height)), QImageReader(written).size());
        QCOMPARE(out.contains(thumbnail), !rotate);
        if (!rotate)
            QCOMPARE(carried, exif);
    }

    // The expected place is the offset of the old picture on the new canvas. It is negative where
    // the canvas cuts into the picture, and captions move by the same offset.
    void canvas_data()
    {
        QTest::addColumn<bool>("addSpace");
        QTest::addColumn<QList<int>>("values"); // set size: w h; add space: t l r b
        QTest::addColumn<int>("unit");          // 0 pixels, 1 percent
        QTest::addColumn<int>("anchor");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("at"); // where the picture's top-left pixel lands
        QTest::addColumn<QList<QPoint>>("captionsIn");
        QTest::addColumn<QList<QPoint>>("captionsOut");

        const QList<QPoint> none;
        // Centred, the offset is (800 - 1000) / 2 = -100 across and (600 - 500) / 2 = 50 down, so
        // the width is cut while the height is padded. The caption (50, 10) would land at x = -50
        // and is dropped; (500, 10) becomes (400, 60).
        QTest::newRow("set size centred cuts and pads")
            << false << QList<int>{800, 600} << 0 << 4 << false << QSize(1000, 500) << QSize(800, 600)
            << QPoint(-100, 50) << QList<QPoint>{{50, 10}, {500, 10}} << QList<QPoint>{{400, 60}};
        QTest::newRow("set size percent")
            << false << QList<int>{120, 120} << 1 << 0 << false << QSize(1000, 500) << QSize(1200, 600)
            << QPoint(0, 0) << none << none;
        // The order is top, left, right, bottom: the width is 100 + 20 + 30 and the height 100 +
        // 10 + 40. The picture starts at left 20, top 10.
        QTest::newRow("add space pixels")
            << true << QList<int>{10, 20, 30, 40} << 0 << 0 << false << QSize(100, 100) << QSize(150, 150)
            << QPoint(20, 10) << QList<QPoint>{{0, 0}} << QList<QPoint>{{20, 10}};
        // Percentages refer to the matching side: left and right are 20 and 30 percent of 200, so
        // 40 and 60, and top and bottom are 10 and 40 of 100.
        QTest::newRow("add space percent")
            << true << QList<int>{10, 20, 30, 40} << 1 << 0 << false << QSize(200, 100) << QSize(300, 150)
            << QPoint(40, 10) << none << none;
        // For a portrait the margins turn clockwise: top goes to the right, left to the top, right
        // to the bottom and bottom to the left. The picture so starts at (40, 20), and the canvas
        // is 100 + 40 + 10 by 200 + 20 + 30.
        QTest::newRow("add space portrait turns the margins")
            << true << QList<int>{10, 20, 30, 40} << 0 << 0 << true << QSize(100, 200) << QSize(150, 250)
            << QPoint(40, 20) << none << none;
        // The size becomes 600 x 800 and the anchor turns with it: top left becomes top right, so
        // the picture starts at 600 - 300 = 300.
        QTest::newRow("portrait switch turns size and anchor")
            << false << QList<int>{800, 600} << 0 << 0 << true << QSize(300, 400) << QSize(600, 800)
            << QPoint(300, 0) << none << none;
        QTest::newRow("portrait switch ignored for landscape")
            << false << QList<int>{800, 600} << 0 << 0 << true << QSize(400, 300) << QSize(800, 600)
            << QPoint(0, 0) << none << none;
    }
    // Sets up one of the two canvas modes and checks the size, the position of the picture, the
    // fill around it and the captions.
    void canvas()
    {
        QFETCH(bool, addSpace);
        QFETCH(QList<int>, values);
        QFETCH(int, unit);
        QFETCH(int, anchor);
        QFETCH(bool, portrait);
        QFETCH(QSize, picture);
        QFETCH(QSize, size);
        QFETCH(QPoint, at);
        QFETCH(QList<QPoint>, captionsIn);
        QFETCH(QList<QPoint>, captionsOut);
        Fixture f;
        f.check(QStringLiteral("checkBox_resize"));
        ConvertDlg *d = f.dlg.get();
        d->checkBox_resize_switch_wh->setChecked(portrait);
        d->widget_resizeCanvas_bgColor->bgColor = QColor(0, 0, 255, 255);
        if (addSpace) {
            d->radioButton_resize_addSpace->setChecked(true);
            // The spin boxes are indexed in the same order as the values: top, left, right,
            // bottom.
            for (int i = 0; i < 4; ++i)
                d->widget_resizeCanvas_addspace->spinBox[i]->setValue(values[i]);
            d->widget_resizeCanvas_addspace->comboBox_unit->setCurrentIndex(unit);
        } else {
            d->radioButton_resize_wh->setChecked(true);
            d->lineEdit_resize_pixel_width->setText(QString::number(values[0]));
            d->lineEdit_resize_pixel_height->setText(QString::number(values[1]));
            d->comboBox_resize_pixel_percent->setCurrentIndex(unit);
            d->widget_resizeCanvas_buttons9->buttonGroup->button(anchor)->setChecked(true);
        }
        QImage image = plain(picture.width(), picture.height());
        image.setPixel(0, 0, kMark);
        JpgInfo info = recordWith(captionsIn);
        QVERIFY(d->resizeCanvas(image, info));
        QCOMPARE(image.size(), size);
        // resizeCanvas() hands the picture's size to the margin widget, and both values must match
        // the current picture and not an earlier one.
        QCOMPARE(d->widget_resizeCanvas_addspace->baseWidth, double(picture.width()));
        QCOMPARE(d->widget_resizeCanvas_addspace->baseHeight, double(picture.height()));
        // The marked corner can be looked up only if it is still on the canvas; with an offset of
        // -100 it has been cut away.
        if (at.x() >= 0 && at.y() >= 0)
            QCOMPARE(image.pixel(at), kMark);
        // The pixel just before the picture must have the fill colour, which pins the edge
        // exactly. qMax keeps the other coordinate on the canvas when the picture starts above it.
        if (at.x() > 0)
            QCOMPARE(image.pixel(at.x() - 1, qMax(0, at.y())), qRgb(0, 0, 255));
        if (at.y() > 0)
            QCOMPARE(image.pixel(qMax(0, at.x()), at.y() - 1), qRgb(0, 0, 255));
        QCOMPARE(positions(info), captionsOut);
        QCOMPARE(d->previewDlg->label_result->text(),
                 QStringLiteral("%1 x %2     ").arg(size.width()).arg(size.height()));
    }

    // The source has no alpha channel, so the canvas must gain one for a transparent fill. The
    // five new columns have alpha 0, and the picture, which now starts at column 5, stays opaque.
    void transparentFill()
    {
        Fixture f;
        f.check(QStringLiteral("checkBox_resize"));
        f.dlg->widget_resizeCanvas_bgColor->bgColor = QColor(255, 255, 255, 0);
        f.dlg->radioButton_resize_addSpace->setChecked(true);
        f.dlg->widget_resizeCanvas_addspace->spinBox[TblrWidget::Left]->setValue(5);
        QImage image = plain(10, 10);
        JpgInfo info = recordWith({});
        QVERIFY(f.dlg->resizeCanvas(image, info));
        QCOMPARE(image.size(), QSize(15, 10));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(5, 0)), 255);
    }
};

VEMLARIX_TEST_MAIN(TestConvertTransforms)
#include "tst_converttransforms.moc"
