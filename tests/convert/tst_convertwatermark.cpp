/*
 * Checks how the convert dialog puts a watermark picture and a text box onto images, from choosing
 * and resizing the logo to the converted file. A typical test builds a Fixture, sets the controls
 * of its transform window, then either paints on an image in memory and compares single pixels, or
 * runs a conversion and reads the output back. The dialog holds two logo pictures: the source as
 * loaded, and the one derived from it by the resize and alpha settings, which is the one painted.
 * Handlers for blocking windows must be installed before the call that opens the window.
 */
#include "transformfixture.h"

#include "modalanswers.h"

#include "widgets/buttons9widget.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextEdit>

using namespace transformtest;

namespace {

// RGB32 keeps no alpha, so pixel() reports it as 255 and results compare exactly with qRgb values.
QImage white(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// ARGB32 gives the logo an alpha value per pixel, which the opacity tests need.
QImage logo(int w, int h, QRgb color = qRgb(255, 0, 0))
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// ReadWrite opens the file without truncating it, so its size stays valid for the size
// placeholder. A failing QVERIFY leaves just this helper: the failure is recorded, but the calling
// test runs on.
void setTime(const QString &path, const QDateTime &when)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// Chooses this file in the open-file dialog; an empty path cancels it.
ModalAnswers::Handler chooseFile(const QString &path)
{
    // The path is captured by value because the handler runs later, inside the dialog's own event
    // loop.
    return [path](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        // A window of another kind is rejected too, so that it does not hold the test in a modal
        // loop. The cast relies on it being a QDialog.
        if (!dialog || path.isEmpty()) {
            static_cast<QDialog *>(w)->reject();
            return;
        }
        modaltest::chooseFile(dialog, path);
    };
}

} // namespace

class TestConvertWatermark : public QObject
{
    Q_OBJECT

private slots:
    // Expected corners on a 1000 x 800 picture. Anchor ids run row by row from 0 at the top left
    // to 8 at the bottom right. At an edge the offset is the margin: bottom right gives x = 1000 -
    // 200 - 10 = 790 and y = 800 - 100 - 20 = 680. On a centred axis the offset has no effect: x =
    // (1000 - 200) / 2 = 400.
    void place_data()
    {
        QTest::addColumn<QSize>("box");
        QTest::addColumn<bool>("topLeft");
        QTest::addColumn<int>("px");
        QTest::addColumn<int>("py");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("ox");
        QTest::addColumn<int>("oy");
        QTest::addColumn<QPoint>("at");
        QTest::newRow("bottom right")
            << QSize(200, 100) << false << 0 << 0 << 8 << 10 << 20 << QPoint(790, 680);
        QTest::newRow("top centre") << QSize(200, 100) << false << 0 << 0 << 1 << 10 << 20 << QPoint(400, 20);
        QTest::newRow("centre") << QSize(200, 100) << false << 0 << 0 << 4 << 10 << 20 << QPoint(400, 350);
        QTest::newRow("middle left") << QSize(200, 100) << false << 0 << 0 << 3 << 10 << 20
                                     << QPoint(10, 350);
        // With topLeft set, the percentages give the corner and the anchor plays no part: half of
        // 1000 is 500, half of 800 is 400.
        QTest::newRow("percent half")
            << QSize(200, 100) << true << 50 << 50 << 8 << 0 << 0 << QPoint(500, 400);
        // 99 percent would put the corner at (990, 792), with most of the logo outside. The
        // position is held back to the last one where the logo fits: 1000 - 200 = 800 and 800 -
        // 100 = 700.
        QTest::newRow("percent to the corner")
            << QSize(200, 100) << true << 99 << 99 << 8 << 0 << 0 << QPoint(800, 700);
        // At the right edge a logo 1200 wide would start at 1000 - 1200 - 10 = -210. It starts at
        // the margin of 10 instead, so its left end stays in view.
        QTest::newRow("too wide starts at the margin")
            << QSize(1200, 100) << false << 0 << 0 << 5 << 10 << 20 << QPoint(10, 350);
        QTest::newRow("text box bottom right")
            << QSize(300, 50) << false << 0 << 0 << 8 << 10 << 20 << QPoint(690, 730);
    }
    void place()
    {
        QFETCH(QSize, box);
        QFETCH(bool, topLeft);
        QFETCH(int, px);
        QFETCH(int, py);
        QFETCH(int, anchor);
        QFETCH(int, ox);
        QFETCH(int, oy);
        QFETCH(QPoint, at);
        Fixture f;
        Ui::TransformDlg &t = f.ui();
        f.check(QStringLiteral("checkBox_watermark"));
        t.groupBox_watermark_topLeft->setChecked(topLeft);
        t.spinBox_watermark_topLeft_x->setValue(px);
        t.spinBox_watermark_topLeft_y->setValue(py);
        f.dlg->widget_watermark_buttons9->buttonGroup->button(anchor)->setChecked(true);
        t.spinBox_watermark_offset_x->setValue(ox);
        t.spinBox_watermark_offset_y->setValue(oy);
        // Setting the derived picture directly leaves resizing and alpha out, so placement is
        // measured alone.
        f.dlg->image_watermark = logo(box.width(), box.height());
        QImage image = white(1000, 800);
        QVERIFY(f.dlg->watermark(image));
        QCOMPARE(image.size(), QSize(1000, 800));
        // Three pixels pin the corner: red at the expected point, still white one step left and
        // one step up. This needs expected points with both coordinates at least 1, since pixel()
        // must stay inside the image.
        QCOMPARE(image.pixel(at), qRgb(255, 0, 0));
        QCOMPARE(image.pixel(at.x() - 1, at.y()), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(at.x(), at.y() - 1), qRgb(255, 255, 255));
    }

    // watermark() returns false when its box is unticked, even with a logo present, and true when
    // it is ticked but the logo is null. The image stays as it was in both cases, so true does not
    // mean that something was painted.
    void uncheckedOrEmpty()
    {
        Fixture f;
        f.dlg->image_watermark = logo(10, 10);
        QImage image = white(50, 50);
        QVERIFY(!f.dlg->watermark(image));
        QCOMPARE(image.pixel(49, 49), qRgb(255, 255, 255));
        f.check(QStringLiteral("checkBox_watermark"));
        f.dlg->image_watermark = QImage();
        QVERIFY(f.dlg->watermark(image));
        QCOMPARE(image.pixel(49, 49), qRgb(255, 255, 255));
    }

    // set_image_alpha scales the alpha that is there instead of replacing it: 200 * 128 / 255 is
    // about 100.4 and becomes 100, 255 becomes 128, and 0 stays 0. The colour values are kept, as
    // ARGB32 is not premultiplied.
    void alphaMultiplies()
    {
        QImage image(3, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgba(10, 20, 30, 255));
        image.setPixel(1, 0, qRgba(10, 20, 30, 200));
        image.setPixel(2, 0, qRgba(10, 20, 30, 0));
        QImage half = image;
        set_image_alpha(half, 128);
        QCOMPARE(half.pixel(0, 0), qRgba(10, 20, 30, 128));
        QCOMPARE(half.pixel(1, 0), qRgba(10, 20, 30, 100));
        QCOMPARE(qAlpha(half.pixel(2, 0)), 0);
        QImage full = image;
        set_image_alpha(full, 255);
        QCOMPARE(full, image);
    }

    // The source is 400 x 200. With the aspect kept it is fitted into 100 x 100, where the width
    // decides, giving 100 x 50; without it the box is filled. Empty fields count as 0, and they do
    // not matter while the resize group is off.
    void resize_data()
    {
        QTest::addColumn<bool>("resize");
        QTest::addColumn<QString>("w");
        QTest::addColumn<QString>("h");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QString>("label");
        QTest::newRow("kept aspect") << true << "100"
                                     << "100" << true << "100 X 50";
        QTest::newRow("ignored aspect") << true << "100"
                                        << "100" << false << "100 X 100";
        QTest::newRow("empty fields") << true << ""
                                      << "" << true << "0 X 0";
        QTest::newRow("not resized") << false << ""
                                     << "" << true << "400 X 200";
    }
    void resize()
    {
        QFETCH(bool, resize);
        QFETCH(QString, w);
        QFETCH(QString, h);
        QFETCH(bool, keep);
        QFETCH(QString, label);
        Fixture f;
        Ui::TransformDlg &t = f.ui();
        f.dlg->image_watermark_src = logo(400, 200);
        t.groupBox_watermark_resize->setChecked(resize);
        t.lineEdit_watermark_pixel_w->setText(w);
        t.lineEdit_watermark_pixel_h->setText(h);
        t.checkBox_watermark_keep_aspect->setChecked(keep);
        t.spinBox_watermark_alpha->setValue(51);
        // Calling the refresh directly avoids waiting for the timer that a changed control starts.
        f.dlg->refresh_watermark();
        QCOMPARE(t.label_watermark_size->text(), label);
        // The row with empty fields can leave a null picture, which has no pixel to read.
        // Otherwise the opaque source gives 255 * 51 / 255 = 51.
        if (!f.dlg->image_watermark.isNull())
            QCOMPARE(qAlpha(f.dlg->image_watermark.pixel(0, 0)), 51);
        // Refreshing again starts from the source: nothing accumulates.
        f.dlg->refresh_watermark();
        // Working on from the previous result would give 51 * 51 / 255, about 10.
        if (!f.dlg->image_watermark.isNull())
            QCOMPARE(qAlpha(f.dlg->image_watermark.pixel(0, 0)), 51);
        QCOMPARE(f.dlg->image_watermark_src.size(), QSize(400, 200));
    }

    // The chosen file's name can be read in the shown window, and its whole path is the field's
    // tool tip.
    void chosenFileNameIsReadable()
    {
        Fixture f;
        const QString path = f.root + QStringLiteral("/logo.png");
        QVERIFY(logo(40, 20).save(path));
        TransformDlg *window = f.dlg->transformDialog;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The field can be visible only on the current page, and the group is disabled until its
        // transform is ticked, so the test sets up both.
        f.ui().stackedWidget->setCurrentWidget(f.ui().groupBox_watermark_main->parentWidget());
        f.ui().groupBox_watermark_main->setEnabled(true);
        {
            // The click blocks until the file dialog is answered, so the answer has to be in place
            // first. A left() of 0 afterwards shows that the dialog did open and took it.
            ModalAnswers modals({chooseFile(path)});
            f.ui().pushButton_watermark_browse->click();
            QCOMPARE(modals.left(), 0);
        }
        QLineEdit *field = f.ui().lineEdit_watermark_dirfn;
        QCOMPARE(field->toolTip(), path);
        QTRY_VERIFY(field->isVisible());
        // The measure uses the field's own font, so it holds whatever font the platform picks.
        // Twice the name's width leaves room for the frame and margins.
        const int needed = field->fontMetrics().horizontalAdvance(QStringLiteral("/logo.png")) * 2;
        QVERIFY2(field->width() >= needed,
                 qPrintable(QStringLiteral("%1 < %2").arg(field->width()).arg(needed)));
    }

    // Cancelling empties the path field but keeps the loaded source picture, so an empty field
    // does not mean that there is no logo.
    void browseChoosesAndCancelKeeps()
    {
        Fixture f;
        const QString path = f.root + QStringLiteral("/logo.png");
        QVERIFY(logo(40, 20).save(path));
        f.ui().groupBox_watermark_main->setEnabled(true);
        {
            ModalAnswers modals({chooseFile(path)});
            f.ui().pushButton_watermark_browse->click();
            QCOMPARE(modals.left(), 0);
        }
        QCOMPARE(f.ui().lineEdit_watermark_dirfn->text(), path);
        QCOMPARE(f.dlg->image_watermark_src.size(), QSize(40, 20));
        QCOMPARE(f.ui().label_watermark_size->text(), QStringLiteral("40 X 20"));
        {
            ModalAnswers modals({chooseFile(QString())});
            f.ui().pushButton_watermark_browse->click();
            QCOMPARE(modals.left(), 0);
        }
        QCOMPARE(f.ui().lineEdit_watermark_dirfn->text(), QString());
        QCOMPARE(f.dlg->image_watermark_src.size(), QSize(40, 20));
    }

    void storedFileIsReadAgain()
    {
        const QTemporaryDir tmp;
        const QString path = tmp.path() + QStringLiteral("/logo.png");
        QVERIFY(logo(30, 10).save(path));
        // The path is stored before the dialog exists, and nothing after the construction loads a
        // picture. The size check can therefore pass only if the dialog reads the setting and then
        // the file by itself.
        QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_convert"))
            .setValue(QStringLiteral("watermark/lineEdit_watermark_dirfn_SE"), path);
        Fixture f(true);
        QCOMPARE(f.dlg->image_watermark_src.size(), QSize(30, 10));
        QCOMPARE(f.ui().label_watermark_size->text(), QStringLiteral("30 X 10"));
    }

    // A ticked watermark with no picture stops both the run and the preview with a message, and
    // the run writes no output. The input picture is a valid one, so the missing logo is the
    // cause.
    void runWithoutWatermarkDoesNotStart()
    {
        Fixture f;
        f.check(QStringLiteral("checkBox_watermark"));
        testsupport::writePicture(f.pics, QStringLiteral("a.png"), QSize(20, 10), "PNG");
        f.setOutput(f.out);
        f.setType("PNG image (*.png)");
        f.dlg->setItems({QStringLiteral("a.png")});
        {
            ModalAnswers modals({ModalAnswers::accept()});
            f.dlg->convert();
            QCOMPARE(modals.titles, QStringList{QStringLiteral("Failed")});
        }
        QVERIFY(!QFileInfo::exists(f.out + QStringLiteral("/a.png")));
        ModalAnswers again({ModalAnswers::accept()});
        f.dlg->preview_convert();
        QCOMPARE(again.titles, QStringList{QStringLiteral("Failed")});
    }

    // The 4 x 4 logo at anchor 0 covers columns and rows 0 to 3, so (4, 4) is the first pixel
    // diagonally outside it. The offsets are not set here, so the check depends on their initial
    // value being 0. PNG is lossless, which allows exact colours.
    void runPaintsTheWatermark()
    {
        Fixture f;
        f.check(QStringLiteral("checkBox_watermark"));
        const QString path = f.root + QStringLiteral("/logo.png");
        QVERIFY(logo(4, 4, qRgb(0, 0, 255)).save(path));
        QVERIFY(f.dlg->load_watermark(path));
        f.dlg->widget_watermark_buttons9->buttonGroup->button(0)->setChecked(true);
        QVERIFY(white(20, 10).save(f.pics + QStringLiteral("/a.png")));
        f.setOutput(f.out);
        f.setType("PNG image (*.png)");
        f.dlg->setItems({QStringLiteral("a.png")});
        f.dlg->convert();
        const QImage out(f.out + QStringLiteral("/a.png"));
        QCOMPARE(out.pixel(0, 0), qRgb(0, 0, 255));
        QCOMPARE(out.pixel(4, 4), qRgb(255, 255, 255));
    }

    // $B is the name up to its last dot and $E the part after it, so holiday.2018.jpg splits into
    // holiday.2018 and jpg. Letter case matters: $M is the month and $m the minute.
    void placeholders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("name and size") << "holiday.2018.jpg"
                                       << "trips" << 10 << "$B.$E ($X)"
                                       << "holiday.2018.jpg (4000 X 3000)";
        QTest::newRow("date and time") << "a.jpg"
                                       << "trips" << 10 << "$Y-$M-$D $h:$m:$s"
                                       << "2018-03-05 13:04:09";
        QTest::newRow("no dot") << "README"
                                << "trips" << 10 << "[$B][$E]"
                                << "[README][]";
        // $S counts whole kilobytes, rounded down: 1023 / 1024 gives 0.
        QTest::newRow("kilobytes cut") << "a.jpg"
                                       << "trips" << 1023 << "$S"
                                       << "0";
        QTest::newRow("a megabyte") << "a.jpg"
                                    << "trips" << 1048576 << "$S"
                                    << "1024";
        // $P gives the name of the file's folder, which here is itself $B. The inserted text is
        // expanded in turn, so $P must be replaced before $B; the other order would leave $B in
        // the result.
        QTest::newRow("folder expands again") << "pic.jpg"
                                              << "$B" << 10 << "$P"
                                              << "pic";
    }
    void placeholders()
    {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QFETCH(int, bytes);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QTemporaryDir tmp;
        QVERIFY(QDir().mkpath(tmp.path() + QLatin1Char('/') + folder));
        const QString path = tmp.path() + QLatin1Char('/') + folder + QLatin1Char('/') + name;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
        // The file is closed before its time is set, because bytes flushed later would change the
        // modification time again.
        file.close();
        setTime(path, QDateTime(QDate(2018, 3, 5), QTime(13, 4, 9), Qt::LocalTime));
        QCOMPARE(ConvertDlg::expand_text(text, path, QSize(4000, 3000)), expected);
    }

    // The box is painted even with no text, and no glyph can then cover the tested pixels. Offsets
    // 5 and 7 at anchor 0 put its corner at (5, 7): (6, 8) is inside, column 4 is left of it and
    // row 6 is above it.
    void textBoxIsDrawnAtItsPlace()
    {
        Fixture f;
        Ui::TransformDlg &t = f.ui();
        f.check(QStringLiteral("checkBox_text"));
        t.textEdit_text->clear();
        t.checkBox_text_smartSizeHint->setChecked(false);
        f.dlg->widget_text_buttons9->buttonGroup->button(0)->setChecked(true);
        t.spinBox_text_offset_x->setValue(5);
        t.spinBox_text_offset_y->setValue(7);
        f.dlg->text_bg_color = QColor(0, 0, 0, 255);
        QImage image = white(200, 100);
        QVERIFY(f.dlg->addText(image, f.pics + QStringLiteral("/a.png")));
        QCOMPARE(image.pixel(6, 8), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(4, 8), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(6, 6), qRgb(255, 255, 255));
        QVERIFY(qRed(image.pixel(150, 90)) == 255);
        // Fully transparent box and text: nothing changes.
        f.dlg->text_bg_color = QColor(0, 0, 0, 0);
        f.dlg->text_font_color = QColor(0, 0, 0, 0);
        t.textEdit_text->setPlainText(QStringLiteral("abc"));
        QImage clean = white(200, 100);
        QVERIFY(f.dlg->addText(clean, QString()));
        QCOMPARE(clean, white(200, 100));
    }

    void smartSizeEnlargesForBigPictures()
    {
        Fixture f;
        Ui::TransformDlg &t = f.ui();
        f.check(QStringLiteral("checkBox_text"));
        t.textEdit_text->setPlainText(QStringLiteral("Mm"));
        f.dlg->widget_text_buttons9->buttonGroup->button(0)->setChecked(true);
        f.dlg->text_bg_color = QColor(0, 0, 0, 255);
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        const QSize big = screen * 3;
        // Counts black pixels along row 1 from the left edge, which is the box's width as long as
        // the box starts at column 0. The bounds test comes first, so a box reaching the right
        // edge ends the loop instead of reading outside the image.
        auto boxWidth = [](const QImage &image) {
            int x = 0;
            while (x < image.width() && qRed(image.pixel(x, 1)) == 0)
                ++x;
            return x;
        };
        t.checkBox_text_smartSizeHint->setChecked(false);
        QImage plainImage = white(big.width(), big.height());
        QVERIFY(f.dlg->addText(plainImage, QString()));
        t.checkBox_text_smartSizeHint->setChecked(true);
        QImage smart = white(big.width(), big.height());
        QVERIFY(f.dlg->addText(smart, QString()));
        // The picture is three screens wide and high, so the text should grow three times. The
        // tolerance covers rounding to whole pixels. A plain width of 0 gives no ratio near 3, so
        // a missing box fails as well.
        const double ratio = double(boxWidth(smart)) / boxWidth(plainImage);
        QVERIFY2(qAbs(ratio - 3.0) < 0.1, qPrintable(QString::number(ratio)));
        // A picture that fits the screen keeps the nominal size.
        QImage small = white(screen.width() / 2, screen.height() / 2);
        QVERIFY(f.dlg->addText(small, QString()));
        QImage smallPlain = white(screen.width() / 2, screen.height() / 2);
        t.checkBox_text_smartSizeHint->setChecked(false);
        QVERIFY(f.dlg->addText(smallPlain, QString()));
        QCOMPARE(small, smallPlain);
    }

    void rightAlignedLinesEndTogether()
    {
        Fixture f;
        Ui::TransformDlg &t = f.ui();
        f.check(QStringLiteral("checkBox_text"));
        // Alignment belongs to paragraphs, so the text goes in before the alignment is chosen.
        t.textEdit_text->setPlainText(QStringLiteral("ab\nabcdef"));
        f.dlg->buttonGroup_text_alignment_clicked(2);
        t.checkBox_text_smartSizeHint->setChecked(false);
        f.dlg->widget_text_buttons9->buttonGroup->button(0)->setChecked(true);
        // With a transparent box the glyphs are the only dark pixels, so the scan finds ink and
        // not background.
        f.dlg->text_bg_color = QColor(0, 0, 0, 0);
        f.dlg->text_font_color = QColor(0, 0, 0, 255);
        QImage image = white(400, 200);
        QVERIFY(f.dlg->addText(image, QString()));
        // The rightmost ink of each line: the two lines end at about the same column.
        const QFontMetrics metrics(f.dlg->text_font);
        const int lineHeight = metrics.lineSpacing();
        // Returns -1 for a band without ink, which the check for positive columns turns into a
        // failure. The threshold skips the pale edges of smoothed glyphs.
        auto rightmost = [&](int top, int bottom) {
            int best = -1;
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qRed(image.pixel(x, y)) < 128)
                        best = qMax(best, x);
            return best;
        };
        const int first = rightmost(4, 4 + lineHeight);
        const int second = rightmost(4 + lineHeight, 4 + 2 * lineHeight);
        QVERIFY(first > 0 && second > 0);
        // The last letters b and f need not fill their cells equally, so one width of f is
        // allowed. Aligned left, the first line would end about four letters earlier and fail.
        QVERIFY2(qAbs(first - second) <= metrics.horizontalAdvance(QLatin1Char('f')),
                 qPrintable(QStringLiteral("%1 %2").arg(first).arg(second)));
    }
};

VEMLARIX_TEST_MAIN(TestConvertWatermark)
#include "tst_convertwatermark.moc"
