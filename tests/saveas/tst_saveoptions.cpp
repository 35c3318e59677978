/*
 * Checks how SaveOptionDlg turns its settings into encoded bytes, how captions are moved and
 * painted into a picture, and how the preview keeps up with changes. The caption tests call static
 * functions on small pictures and compare pixels. The encoder tests set a widget, encode into
 * memory and look for the mark the setting leaves in the file's bytes. The preview tests build the
 * widgets, give a picture and a suffix, set is_visible by hand instead of showing a window, then
 * call setImage1 and wait with finish_preview. Expected preview bytes come from the same
 * apply_writer_options call, so they depend on the widgets' state at that moment.
 */
#include "modalanswers.h"
#include "testsupport.h"

#include "print/printpicture.h"
#include "saveas/saveoptiondlg.h"
#include "store/browsingcontext.h"
#include "store/lji_manager.h"
#include "widgets/captions.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImageWriter>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

namespace {

// Builds the sample caption for the tests. Each text differs and the last argument is 7, so
// transform() can tell whether a field was lost or swapped on the way.
Tiption caption(QPoint pos, quint8 alpha = 255)
{
    QFont font;
    font.setPointSizeF(20);
    return Tiption(QStringLiteral("Hello"), QStringLiteral("<b>detail</b>"),
                   QStringLiteral("https://example.org"), pos, font, Qt::red, alpha, 7);
}

// Pixels that differ between two pictures of one size, as their bounding rectangle.
QRect changedArea(const QImage &a, const QImage &b)
{
    // Starts as a null rectangle. Uniting a null QRect with another gives that other one, so the
    // first differing pixel sets the area and an empty result means the pictures are equal.
    QRect area;
    // Both sides go to one format first, so mono and indexed pictures are compared by colour and
    // not by palette index. The loops take their bounds from the first picture, hence the need for
    // equal sizes.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i)
            if (x.pixel(i, j) != y.pixel(i, j))
                area |= QRect(i, j, 1, 1);
    return area;
}

// Encodes in memory with the dialog's current options and returns an empty array if the writer
// fails. Tests compare its result byte for byte with the preview file, which works because both go
// through the same options.
QByteArray encode(SaveOptionDlg &o, const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    o.apply_writer_options(writer, QString::fromLatin1(format));
    return writer.write(image) ? bytes : QByteArray();
}

// Reads one tag's value from the first directory of a TIFF file, or 0 if the tag isn't there. The
// header holds the byte order in its first two bytes and the directory's offset at byte 4. The
// directory is a 16-bit entry count followed by entries of 12 bytes, so entry 2 of a directory at
// offset 8 starts at 8 + 2 + 24 = 34.
quint32 tiffValue(const QByteArray &tiff, quint16 wanted)
{
    if (tiff.size() < 8)
        return 0;
    const bool le = tiff.startsWith("II");
    auto u16 = [&](int at) {
        const auto *d = reinterpret_cast<const uchar *>(tiff.constData()) + at;
        return quint32(le ? d[0] | (d[1] << 8) : (d[0] << 8) | d[1]);
    };
    // u16 already returns quint32, so shifting the upper half by 16 can't overflow a signed int.
    auto u32 = [&](int at) { return le ? u16(at) | (u16(at + 2) << 16) : (u16(at) << 16) | u16(at + 2); };
    const int ifd = int(u32(4));
    const int n = int(u16(ifd));
    for (int i = 0; i < n; ++i) {
        const int e = ifd + 2 + 12 * i;
        // An entry is tag, type, count and value, at offsets 0, 2, 4 and 8. Type 3 is a 16-bit
        // value stored at the start of the 4-byte field; reading all four bytes of it in a
        // big-endian file would give the value shifted up by 16 bits.
        if (u16(e) == wanted)
            return u16(e + 2) == 3 ? u16(e + 8) : u32(e + 8);
    }
    return 0;
}

} // namespace

// Qt Test runs the private slots as tests, taking the rows for a test from the slot of the same
// name with _data added. The temporary folder lives as long as this object and is shared by the
// tests, so they use different file names or a subfolder in it.
class TestSaveOptions : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

private slots:
    // Runs before every test and every data row. Emptying the stored options keeps a setting left
    // by one test from changing the starting state of the next.
    void init() { QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_saveoption")).clear(); }

    void transform_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("hflip");
        QTest::addColumn<bool>("vflip");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<float>("ratio");
        QTest::addColumn<QPoint>("expected");
        const QSize s(800, 600);
        // True for hflip and vflip is the unflipped state: this row has both set and the position
        // stays as it is. A mirrored row therefore passes false.
        QTest::newRow("untouched") << 0 << true << true << s << QPoint(100, 50) << 1.0f << QPoint(100, 50);
        // Turned clockwise, the new x is the old height minus y and the new y is the old x: 600 -
        // 50 = 550 and 100. The size given is the one before the turn.
        QTest::newRow("90") << 90 << true << true << s << QPoint(100, 50) << 1.0f << QPoint(550, 100);
        // The other way round, x becomes the old y, 50, and y becomes the old width minus x, 800 -
        // 100 = 700.
        QTest::newRow("270") << 270 << true << true << s << QPoint(100, 50) << 1.0f << QPoint(50, 700);
        QTest::newRow("mirrored") << 0 << false << true << s << QPoint(100, 50) << 1.0f << QPoint(700, 50);
        QTest::newRow("upside down") << 0 << true << false << s << QPoint(100, 50) << 1.0f
                                     << QPoint(100, 550);
        // Fixes the order of the steps: turn first, then mirror in the turned frame, which is 600
        // wide. The turn gives (550, 100), and 600 - 550 = 50. Mirroring first would end at (550,
        // 700).
        QTest::newRow("90 mirrored") << 90 << false << true << s << QPoint(100, 50) << 1.0f
                                     << QPoint(50, 100);
        // 101 * 0.5 = 50.5 and 51 * 0.5 = 25.5 must round up to 51 and 26; plain truncation would
        // give 50 and 25.
        QTest::newRow("half, halves up")
            << 0 << true << true << s << QPoint(101, 51) << 0.5f << QPoint(51, 26);
        // Positions are mirrored against the full width and height, not the last pixel, so the
        // origin goes to (1000, 600) and not (999, 599).
        QTest::newRow("180 full width")
            << 180 << true << true << QSize(1000, 600) << QPoint(0, 0) << 1.0f << QPoint(1000, 600);
    }
    void transform()
    {
        QFETCH(int, rotation);
        QFETCH(bool, hflip);
        QFETCH(bool, vflip);
        QFETCH(QSize, size);
        QFETCH(QPoint, pos);
        QFETCH(float, ratio);
        QFETCH(QPoint, expected);
        JpgInfo record = JpgInfo::newEntry(QStringLiteral("a.jpg"), false);
        record.rotation = qint16(rotation);
        record.hflip = hflip;
        record.vflip = vflip;
        record.rating = 4;
        record.list_tiption = {caption(pos)};
        const JpgInfo out = SaveOptionDlg::transform_tiptions(record, size.width(), size.height(), ratio);
        QCOMPARE(out.list_tiption.size(), 1);
        QCOMPARE(out.list_tiption[0].pos, expected);
        // The turn and the flips are now part of the position, so the returned record must be back
        // in its neutral state. Otherwise whoever uses it next would apply them a second time.
        QCOMPARE(out.rotation, qint16(0));
        QVERIFY(out.hflip && out.vflip);
        QCOMPARE(out.rating, qint8(4));
        QCOMPARE(out.list_tiption[0].textt, QStringLiteral("<b>detail</b>"));
        QCOMPARE(out.list_tiption[0].link, QStringLiteral("https://example.org"));
        QCOMPARE(out.list_tiption[0].reserved16, qint16(7));
        QCOMPARE(out.list_tiption[0].caption, QStringLiteral("Hello"));
    }

    void embed_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<float>("ratio");
        QTest::addColumn<bool>("painted");
        // The rows cover formats QPainter can draw on directly as well as Indexed8, which it
        // can't, plus an alpha of 0 that must leave no trace.
        QTest::newRow("rgb32") << int(QImage::Format_RGB32) << 255 << 1.0f << true;
        QTest::newRow("invisible") << int(QImage::Format_RGB32) << 0 << 1.0f << false;
        QTest::newRow("mono") << int(QImage::Format_Mono) << 255 << 1.0f << true;
        QTest::newRow("indexed") << int(QImage::Format_Indexed8) << 255 << 1.0f << true;
        QTest::newRow("twice as large") << int(QImage::Format_RGB32) << 255 << 2.0f << true;
    }
    void embed()
    {
        QFETCH(int, format);
        QFETCH(int, alpha);
        QFETCH(float, ratio);
        QFETCH(bool, painted);
        QImage white(400, 300, QImage::Format_RGB32);
        white.fill(Qt::white);
        // The comparison picture is taken after the conversion, so any difference found later
        // comes from the caption and not from the change of format.
        const QImage before = white.convertToFormat(QImage::Format(format));
        QImage image = before;
        JpgInfo record;
        record.list_tiption = {caption(QPoint(200, 150), quint8(alpha))};
        QVERIFY(SaveOptionDlg::embed_tiptions(&image, record, -2, ratio));
        // The caller's picture must keep its own format, even where painting needs another one in
        // between.
        QCOMPARE(int(image.format()), format);
        const QRect area = changedArea(before, image);
        QCOMPARE(!area.isEmpty(), painted);
        if (painted) {
            // Centred on the caption's place.
            QVERIFY2(qAbs(area.center().x() - 200) <= 8 * ratio,
                     qPrintable(QString::number(area.center().x())));
            QVERIFY(qAbs(area.center().y() - 150) <= 8 * ratio);
        }
        if (format == QImage::Format_RGB32 && alpha == 255) {
            QImage big = before;
            // Doubling the ratio should roughly double the text's width. Asking for more than one
            // and a half times leaves room for font rounding and margins.
            QVERIFY(SaveOptionDlg::embed_tiptions(&big, record, -2, 2.0f * ratio));
            QVERIFY(changedArea(before, big).width() > area.width() * 3 / 2);
        }
        // No captions: the picture stays as it was.
        QImage untouched = before;
        // Having nothing to embed counts as success, so the call returns true here too.
        QVERIFY(SaveOptionDlg::embed_tiptions(&untouched, JpgInfo(), -2, 1.0f));
        QCOMPARE(untouched, before);
    }

    void embedAtEdges_data()
    {
        QTest::addColumn<bool>("printed");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<float>("ratio");
        // Saving and printing reach the pixels through different functions, so every position is
        // tried with both and the same rules hold for the two.
        for (const bool printed : {false, true}) {
            const char *how = printed ? "printed" : "saved";
            QTest::addRow("%s, top left corner", how) << printed << QPoint(0, 0) << 1.0f;
            QTest::addRow("%s, left edge", how) << printed << QPoint(0, 150) << 1.0f;
            QTest::addRow("%s, top edge", how) << printed << QPoint(200, 0) << 1.0f;
            QTest::addRow("%s, bottom right corner", how) << printed << QPoint(400, 300) << 1.0f;
            QTest::addRow("%s, past the right edge", how) << printed << QPoint(450, 150) << 1.0f;
            QTest::addRow("%s, top left corner, twice as large", how) << printed << QPoint(0, 0) << 2.0f;
        }
    }
    // A caption placed at or past the picture's edge is drawn whole, inside the picture, touching
    // the edge it was put on: the same pixels as the caption drawn well inside.
    void embedAtEdges()
    {
        QFETCH(bool, printed);
        QFETCH(QPoint, pos);
        QFETCH(float, ratio);
        auto draw = [&](QImage *image, const JpgInfo &record) {
            if (printed)
                printpicture::burnCaptions(*image, record.list_tiption, double(ratio));
            else
                QVERIFY(SaveOptionDlg::embed_tiptions(image, record, -2, ratio));
        };
        QImage white(400, 300, QImage::Format_RGB32);
        white.fill(Qt::white);
        JpgInfo record;
        record.list_tiption = {caption(QPoint(200, 150))};
        QImage inside = white;
        draw(&inside, record);
        const QRect whole = changedArea(white, inside);
        QVERIFY(!whole.isEmpty());
        // The reference caption must have free pixels on all four sides. If it were cut off
        // itself, an equally cut caption at the edge would pass. The last column of a 400 x 300
        // picture is 399 and the last row 299.
        QVERIFY(whole.left() > 0 && whole.top() > 0 && whole.right() < 399 && whole.bottom() < 299);

        record.list_tiption = {caption(pos)};
        QImage edge = white;
        draw(&edge, record);
        const QRect drawn = changedArea(white, edge);
        // Equal size shows that nothing was cut off, and the pixel comparison after it shows that
        // the caption was moved, not squeezed or wrapped differently.
        QCOMPARE(drawn.size(), whole.size());
        QCOMPARE(edge.copy(drawn), inside.copy(whole));
        // At the edge it was put on: nearer to it than the text's own size, only its margins between.
        if (pos.x() <= 0)
            QVERIFY2(drawn.left() < whole.width() / 2, qPrintable(QString::number(drawn.left())));
        if (pos.y() <= 0)
            QVERIFY2(drawn.top() < whole.height(), qPrintable(QString::number(drawn.top())));
        // 399 - drawn.right() is the number of free columns to the right of the text. Positions on
        // the edge (400) and past it (450) must both end up close to that edge.
        if (pos.x() >= 400)
            QVERIFY2(399 - drawn.right() < whole.width() / 2, qPrintable(QString::number(drawn.right())));
        if (pos.y() >= 300)
            QVERIFY2(299 - drawn.bottom() < whole.height(), qPrintable(QString::number(drawn.bottom())));
    }

    void pngLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("flevel");
        // zlib stores only a two-bit class of the level in its header: levels 0 and 1 give 0, 2 to
        // 5 give 1, 6 gives 2 and 7 to 9 give 3.
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("3") << 3 << 1;
        QTest::newRow("9") << 9 << 3;
    }
    void pngLevel()
    {
        QFETCH(int, level);
        QFETCH(int, flevel);
        Lji_manager lji;
        SaveOptionDlg o(&lji, nullptr);
        o.buildWidgets();
        o.comboBox_compression->setCurrentIndex(level);
        const QByteArray png = encode(o, testsupport::makePicture(QSize(64, 64)), "png");
        const int idat = png.indexOf("IDAT");
        QVERIFY(idat > 0 && idat + 6 < png.size());
        // The zlib stream starts right after the four letters of IDAT, so its second header byte
        // is at idat + 5 and the class is in the top two bits. For level 9 that byte is 0xDA, and
        // 0xDA >> 6 = 3. The uchar cast matters: where char is signed, the same byte would be
        // negative and shift to -1.
        QCOMPARE(int(uchar(png.at(idat + 5))) >> 6, flevel);
    }

    void tiffCompression_data()
    {
        QTest::addColumn<bool>("compress");
        QTest::addColumn<quint32>("tag");
        QTest::newRow("compress") << true << quint32(5);
        QTest::newRow("plain") << false << quint32(1);
    }
    void tiffCompression()
    {
        QFETCH(bool, compress);
        QFETCH(quint32, tag);
        if (!QImageWriter::supportedImageFormats().contains("tiff"))
            QSKIP("no TIFF writer");
        Lji_manager lji;
        SaveOptionDlg o(&lji, nullptr);
        o.buildWidgets();
        o.checkBox_compression->setChecked(compress);
        // Tag 259 is TIFF's compression tag, where 1 means uncompressed and 5 means LZW. A failed
        // encode yields an empty array, which tiffValue turns into 0, so it matches neither row.
        QCOMPARE(tiffValue(encode(o, testsupport::makePicture(QSize(32, 32)), "tiff"), 259), tag);
    }

    void jpegScan_data()
    {
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<QByteArray>("marker");
        // FF C2 opens a progressive frame and FF C0 a baseline one. Inside the compressed scan an
        // FF byte is followed by a zero or a restart marker, so pixel data can't produce either
        // pair.
        QTest::newRow("progressive") << true << QByteArray("\xff\xc2", 2);
        QTest::newRow("baseline") << false << QByteArray("\xff\xc0", 2);
    }
    void jpegScan()
    {
        QFETCH(bool, progressive);
        QFETCH(QByteArray, marker);
        Lji_manager lji;
        SaveOptionDlg o(&lji, nullptr);
        o.buildWidgets();
        o.checkBox_progressiveScan->setChecked(progressive);
        const QByteArray jpeg = encode(o, testsupport::makePicture(QSize(64, 48)), "jpg");
        QVERIFY(jpeg.contains(marker));
        // Quality reaches the writer: a low one gives a smaller file.
        o.spinBox_quality->setValue(10);
        QVERIFY(encode(o, testsupport::makePicture(QSize(64, 48)), "jpg").size() < jpeg.size());
    }

    void sizeText()
    {
        QCOMPARE(SaveOptionDlg::size_text(45, 120),
                 QStringLiteral("Image to save") + QString(12, QLatin1Char(' ')) +
                     QStringLiteral("File Size: 45 KB    (Original: 120 KB)"));
    }

    void preview()
    {
        const QString src =
            testsupport::writePicture(tmp.path(), QStringLiteral("p.png"), QSize(120, 80), "PNG");
        Lji_manager lji;
        SaveOptionDlg o(&lji, nullptr);
        o.buildWidgets();
        o.set_dirfn(src);
        o.suffix = QStringLiteral("png");
        // Closed and never opened: nothing is computed.
        o.setImage1();
        o.finish_preview();
        // Neither visible nor holding an earlier preview, the dialog must ignore setImage1. The
        // same call further down does the work once is_visible is set and the source has been
        // read.
        QCOMPARE(o.encode_count, 0);
        QVERIFY(o.image1.isNull());
        o.is_visible = true;
        o.read_image0();
        QCOMPARE(o.image0.size(), QSize(120, 80));
        o.setImage1();
        o.finish_preview();
        QVERIFY(!o.image1.isNull());
        QCOMPARE(o.image1.size(), QSize(120, 80));
        QVERIFY(o.dirfn_image1.startsWith(SaveOptionDlg::preview_folder() + "/savveed_image1.png"));
        QVERIFY(!o.dirfn_image1.startsWith(QDir::tempPath() + "/savveed"));
        // The preview can be reused only for the format it was encoded in; asking for another one
        // gives an empty string.
        QCOMPARE(o.preview_file_for(QStringLiteral("png")), o.dirfn_image1);
        QCOMPARE(o.preview_file_for(QStringLiteral("jpg")), QString());
        const QString label = o.label_right->text();
        QVERIFY(label.startsWith(QStringLiteral("Image to save")));
        // Sizes are whole kilobytes by integer division, so a source of 1,500 bytes is shown as 1
        // KB and one below 1,024 bytes as 0 KB.
        QVERIFY(label.endsWith(QStringLiteral("(Original: %1 KB)").arg(QFileInfo(src).size() / 1024)));
        // A picture handed over forgets the preview.
        o.set_image(src, o.image0);
        QCOMPARE(o.preview_file_for(QStringLiteral("png")), QString());
    }

    void burstMakesOneEncode()
    {
        const QString src =
            testsupport::writePicture(tmp.path(), QStringLiteral("b.jpg"), QSize(60, 40), "JPG");
        Lji_manager lji;
        SaveOptionDlg o(&lji, nullptr);
        o.buildWidgets();
        o.set_dirfn(src);
        o.suffix = QStringLiteral("jpg");
        o.is_visible = true;
        o.read_image0();
        o.setImage1();
        o.finish_preview();
        const int before = o.encode_count;
        // Ten slider steps in a row must only restart the timer. No events are processed in the
        // loop, so the count still stands at its old value right after it, and the spin box
        // already shows the last step, 59.
        for (int q = 50; q < 60; ++q)
            o.slider_quality->setValue(q);
        QCOMPARE(o.spinBox_quality->value(), 59);
        QCOMPARE(o.encode_count, before);
        QVERIFY(o.timer_setImage1->isActive());
        QCOMPARE(o.timer_setImage1->interval(), 500);
        // Lets the event loop run until the timer fires and the encode is counted. The checks
        // after it make sure that the timer doesn't keep repeating.
        QTRY_COMPARE(o.encode_count, before + 1);
        QVERIFY(!o.timer_setImage1->isActive());
        QCOMPARE(o.encode_count, before + 1);
    }

    void newestRequestWins_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("jpg") << QStringLiteral("jpg");
        QTest::newRow("png") << QStringLiteral("png");
        QTest::newRow("webp") << QStringLiteral("webp");
    }
    void newestRequestWins()
    {
        QFETCH(QString, format);
        if (!QImageWriter::supportedImageFormats().contains(format.toLatin1()))
            QSKIP("no writer for this format");
        Lji_manager lji;
        SaveOptionDlg o(&lji, nullptr);
        o.buildWidgets();
        const QImage picture = testsupport::makePicture(QSize(160, 120));
        o.set_image(tmp.filePath(QStringLiteral("none.png")), picture);
        o.suffix = format;
        o.is_visible = true;
        QSignalSpy shown(&o, &SaveOptionDlg::image1_shown);
        // Ten settings in a row, each asking for a preview at once.
        for (int i = 0; i < 10; ++i) {
            // Keeps the spin box from announcing its new value, so that the direct setImage1 call
            // below is what asks for the preview at this quality.
            const QSignalBlocker quiet(o.spinBox_quality);
            o.spinBox_quality->setValue(40 + 5 * i);
            o.comboBox_compression->setCurrentIndex(i);
            o.setImage1();
        }
        QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, 10000);
        o.finish_preview();
        QCoreApplication::processEvents();
        // Counted again after waiting and delivering pending events, so a late result of an older
        // request would show up here as a second signal.
        QCOMPARE(shown.count(), 1);
        // Overtaken requests may be skipped or may still be encoded, depending on timing, so only
        // the range is fixed. What counts is that one result is shown and that it is the last.
        QVERIFY(o.encode_count >= 1 && o.encode_count <= 10);
        // What is shown and kept is the last settings' encode.
        const QByteArray expected = encode(o, picture, qPrintable(format));
        QVERIFY(!expected.isEmpty());
        QFile file(o.preview_file_for(format));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), expected);
        // The shown picture must be the decoded file and not the source, so that the user sees
        // what a lossy format does to it.
        QCOMPARE(o.image1, QImage::fromData(expected, qPrintable(format)));
        QVERIFY(
            o.label_right->text().contains(QStringLiteral("File Size: %1 KB").arg(expected.size() / 1024)));
    }

    void previewFollowsLastChange_data()
    {
        QTest::addColumn<bool>("throughTimer");
        QTest::newRow("quality, timer still running") << true;
        QTest::newRow("progressive, encode in flight") << false;
    }
    void previewFollowsLastChange()
    {
        QFETCH(bool, throughTimer);
        Lji_manager lji;
        SaveOptionDlg o(&lji, nullptr);
        o.buildWidgets();
        const QImage picture = testsupport::makePicture(QSize(200, 150));
        o.set_image(tmp.filePath(QStringLiteral("none.jpg")), picture);
        o.suffix = QStringLiteral("jpg");
        o.is_visible = true;
        o.setImage1();
        o.finish_preview();
        const QByteArray first = encode(o, picture, "jpg");
        // The options dialog is closed; the change comes from the save-as dialog's row.
        o.is_visible = false;
        // Two ways for a change to be unfinished when the file is asked for: the slider leaves the
        // timer running, while the click needs no timer. click() is used because setChecked()
        // wouldn't emit clicked().
        if (throughTimer) {
            o.slider_quality->setValue(20);
            QVERIFY(o.timer_setImage1->isActive());
        } else {
            o.checkBox_progressiveScan->click();
        }
        // Asking for the file has to settle pending work first: afterwards the timer is stopped
        // and the file holds the new settings. Handing out the old file would save the picture
        // with options the user has already changed.
        const QString file = o.preview_file_for(QStringLiteral("jpg"));
        QVERIFY(!file.isEmpty());
        QVERIFY(!o.timer_setImage1->isActive());
        const QByteArray expected = encode(o, picture, "jpg");
        // Makes sure the change alters the bytes at all; otherwise an outdated preview would pass
        // the comparison below.
        QVERIFY(expected != first);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), expected);
    }

    void pictureChangedWhileEncoding()
    {
        Lji_manager lji;
        SaveOptionDlg o(&lji, nullptr);
        o.buildWidgets();
        o.set_image(tmp.filePath(QStringLiteral("a.png")), testsupport::makePicture(QSize(300, 200)));
        o.suffix = QStringLiteral("png");
        o.is_visible = true;
        QSignalSpy shown(&o, &SaveOptionDlg::image1_shown);
        o.setImage1();
        // The next picture comes before the first one's preview is back: it must not show up as this one's.
        o.set_image(tmp.filePath(QStringLiteral("b.png")), testsupport::makePicture(QSize(30, 20)));
        o.finish_preview();
        // Delivers whatever the dropped encode may still have queued, so that the zero count below
        // isn't just a matter of checking too early.
        QCoreApplication::processEvents();
        QCOMPARE(shown.count(), 0);
        QVERIFY(o.image1.isNull());
        QCOMPARE(o.preview_file_for(QStringLiteral("png")), QString());
        // Dropping the result must not leave an override cursor behind, or the application would
        // go on looking busy.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void embedClick_data()
    {
        QTest::addColumn<bool>("withCaption");
        QTest::newRow("no captions") << false;
        QTest::newRow("captions") << true;
    }
    void embedClick()
    {
        QFETCH(bool, withCaption);
        const QString src =
            testsupport::writePicture(tmp.path(), QStringLiteral("e.png"), QSize(60, 40), "PNG");
        Lji_manager lji;
        SaveOptionDlg o(&lji, nullptr);
        o.buildWidgets();
        JpgInfo record;
        if (withCaption)
            record.list_tiption = {caption(QPoint(30, 20))};
        o.set_image(src, testsupport::makePicture(QSize(60, 40)));
        o.jpginfo = record;
        o.suffix = QStringLiteral("png");
        o.is_visible = true;
        o.setImage1();
        o.finish_preview();
        const int before = o.encode_count;
        o.checkBox_embed_tiption->click();
        o.finish_preview();
        // Without captions the checkbox can't change the output, so clicking it must not cost an
        // encode; with one caption it costs exactly one.
        QCOMPARE(o.encode_count, before + (withCaption ? 1 : 0));
    }

    void failedPreview()
    {
        const QString src =
            testsupport::writePicture(tmp.path(), QStringLiteral("f.png"), QSize(20, 20), "PNG");
        Lji_manager lji;
        SaveOptionDlg o(&lji, nullptr);
        o.buildWidgets();
        o.set_dirfn(src);
        o.is_visible = true;
        o.read_image0();
        o.suffix = QStringLiteral("png");
        o.setImage1();
        // There is no finish_preview before this call: preview_file_for itself has to wait for the
        // encode that setImage1 asked for.
        QVERIFY(!o.preview_file_for(QStringLiteral("png")).isEmpty());
        // A format no writer has: the old preview must not survive as this one.
        o.suffix = QStringLiteral("nosuchformat");
        // Has to exist before the failing request, since the message box is modal and would
        // otherwise hold up the run until someone closed it.
        ModalAnswers answers({ModalAnswers::accept()});
        o.setImage1();
        o.finish_preview();
        QCOMPARE(answers.titles, QStringList{"Failed"});
        QCOMPARE(answers.texts, QStringList{"Could not write image."});
        QVERIFY(o.image1.isNull());
        QCOMPARE(o.preview_file_for(QStringLiteral("nosuchformat")), QString());
        QCOMPARE(o.preview_file_for(QStringLiteral("png")), QString());
        // The file must be gone from disk as well, so that a leftover from the successful preview
        // can't be picked up under its old name.
        QVERIFY(!QFileInfo::exists(o.dirfn_image1));
        // With no preview and the options dialog closed, a change computes nothing.
        o.is_visible = false;
        // Back to a format that works, so the only reasons left for computing nothing are the
        // closed dialog and the missing preview. previewFollowsLastChange covers the other case,
        // where a closed dialog still updates an existing preview.
        o.suffix = QStringLiteral("png");
        o.setImage1();
        o.finish_preview();
        QVERIFY(o.image1.isNull());
        QCOMPARE(answers.titles, QStringList{"Failed"});
    }

    void previewCaptionsTurned()
    {
        // Stored 80 x 40, shown turned by 90: the caption lands in the turned picture's frame.
        const QString dir = tmp.path() + QStringLiteral("/turned");
        QDir().mkpath(dir);
        QImage white(80, 40, QImage::Format_RGB32);
        white.fill(Qt::white);
        QVERIFY(white.save(dir + "/t.png"));
        JpgInfo record = JpgInfo::newEntry(QStringLiteral("t.png"), false);
        record.rotation = 90;
        // Placed so that the dot's box lies inside the turned picture, where nothing moves it in.
        Tiption t = caption(QPoint(60, 12));
        t.caption = QStringLiteral("•");
        t.font.setPointSizeF(8);
        record.list_tiption = {t};
        // The record reaches the dialog through the browsing list, found for the file given to
        // set_dirfn, and not by assigning jpginfo as embedClick does. This way the turn is applied
        // to both the picture and the caption.
        BrowsingContext browsing;
        browsing.setFolder(dir);
        browsing.setList({record});
        Lji_manager lji(&browsing);
        SaveOptionDlg o(&lji, nullptr);
        o.buildWidgets();
        o.set_dirfn(dir + "/t.png");
        o.suffix = QStringLiteral("png");
        o.checkBox_embed_tiption->setChecked(true);
        o.is_visible = true;
        o.read_image0();
        // The source is already turned when read, 80 x 40 becoming 40 x 80. The plain picture
        // below is made in that size because changedArea needs equal sizes.
        QCOMPARE(o.image0.size(), QSize(40, 80));
        o.setImage1();
        o.finish_preview();
        QImage plain(40, 80, QImage::Format_RGB32);
        plain.fill(Qt::white);
        const QRect area = changedArea(plain, o.image1);
        QVERIFY(!area.isEmpty());
        // (60, 12) turned clockwise in a 40-wide frame is (28, 60).
        QVERIFY2(qAbs(area.center().x() - 28) <= 6 && qAbs(area.center().y() - 60) <= 8,
                 qPrintable(QStringLiteral("%1,%2").arg(area.center().x()).arg(area.center().y())));
    }
};

VEMLARIX_TEST_MAIN(TestSaveOptions)
#include "tst_saveoptions.moc"
