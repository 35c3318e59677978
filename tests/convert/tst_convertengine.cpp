/*
 * Exercises the conversion functions directly, without a dialog: choosing output names and
 * folders, turning options into encoder settings, loading a picture with the turn and mirroring of
 * its record, and encoding it to image bytes or PDF. The Exif and caption tests follow what
 * travels with the pixels: an orientation value patched in place, a segment carried into a new
 * JPEG, caption positions moved into the output's frame. Results are compared with values worked
 * out by hand, with Qt's own writer or with the raw bytes of the file formats. Inputs are
 * generated in the tests, which do not rely on running in a given order.
 */
#include "testsupport.h"

#include "convertfixtures.h"

#include "convert/convertengine.h"
#include "convert/imagecomposer.h"
#include "metadata/exifsegment.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>
#include <QtEndian>

using namespace convertfixtures;

namespace {

// A picture whose every pixel differs, so that a wrong turn or flip shows.
QImage numbered(int w, int h)
{
    // Red carries the column and green the row. qRgb keeps the low eight bits of each channel, so
    // values stay distinct only for small pictures: column 32 would give 1280, which is 0 again.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(40 * x, 40 * y, 100));
    return image;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named like another with _data added fills
// that test's table first. QFETCH looks a column up by name and type, so both slots have to change
// together. One object serves the whole run, so files in tmp survive from row to row and are
// simply written over.
class TestConvertEngine : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

    QString touch(const QString &name)
    {
        const QString path = tmp.path() + QLatin1Char('/') + name;
        writeBytes(path, "x");
        return path;
    }

private slots:
    // A trailing underscore and number is replaced, not extended, and the search starts again at
    // 1: a taken img_12.png becomes img_1.png, and img_3.png once 1 and 2 are taken as well. A
    // name without a number gets _1. A file whose name differs only in case does not make a name
    // taken.
    void numberedPath_data()
    {
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("result");
        QTest::newRow("number replaced") << QStringList{"img_12.png"} << "img_12.png"
                                         << "img_1.png";
        QTest::newRow("first free number")
            << QStringList{"img_12.png", "img_1.png", "img_2.png"} << "img_12.png"
            << "img_3.png";
        QTest::newRow("photo_3") << QStringList{"photo_3.jpg"} << "photo_3.jpg"
                                 << "photo_1.jpg";
        QTest::newRow("plain name") << QStringList{"a.jpg"} << "a.jpg"
                                    << "a_1.jpg";
        QTest::newRow("other case is free") << QStringList{"b.jpg", "B_1.jpg"} << "b.jpg"
                                            << "b_1.jpg";
        QTest::newRow("free name kept") << QStringList{} << "c.jpg"
                                        << "c.jpg";
    }
    void numberedPath()
    {
        QFETCH(QStringList, taken);
        QFETCH(QString, wanted);
        QFETCH(QString, result);
        // A fresh folder for each row, since a file left by an earlier row would occupy a number
        // and shift the expected result.
        QTemporaryDir dir;
        for (const QString &name : taken)
            writeBytes(dir.filePath(name), "x");
        QCOMPARE(convertengine::numberedPath(dir.filePath(wanted)), dir.filePath(result));
    }

    // The part of src below cur is appended to out; a source that is not below cur goes straight
    // into out. The match has to end at a folder boundary, or /pics2 would count as lying in
    // /pics. The root needs care too, as it already ends in the separator, and cur is cleaned
    // before comparing, so /C/./ equals /C.
    void outputFolder_data()
    {
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("cur");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("result");
        QTest::newRow("sub-folders kept") << "/C/a/b"
                                          << "/C"
                                          << "/O"
                                          << "/O/a/b";
        QTest::newRow("the current folder") << "/C"
                                            << "/C"
                                            << "/O"
                                            << "/O";
        QTest::newRow("sibling with a longer name") << "/pics2"
                                                    << "/pics"
                                                    << "/O"
                                                    << "/O";
        QTest::newRow("outside") << "/elsewhere/x"
                                 << "/pics"
                                 << "/O"
                                 << "/O";
        QTest::newRow("root as current folder") << "/x/y"
                                                << "/"
                                                << "/O"
                                                << "/O/x/y";
        QTest::newRow("unclean current folder") << "/C/a"
                                                << "/C/./"
                                                << "/O"
                                                << "/O/a";
        QTest::newRow("cur inside the path, not in front") << "/x/C/a"
                                                           << "/C"
                                                           << "/O"
                                                           << "/O";
    }
    void outputFolder()
    {
        QFETCH(QString, src);
        QFETCH(QString, cur);
        QFETCH(QString, out);
        QFETCH(QString, result);
        QCOMPARE(convertengine::outputFolder(src, cur, out), result);
    }

    // For PNG the quality comes from the compression level as 95 - 10 * level, so level 3 gives 65
    // and level 9 gives 5. TIFF sets only the compression, 1 or 0. A -1 is expected wherever the
    // format has no use for the option, which for BMP means both values.
    void writerSettings_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("png");
        QTest::addColumn<bool>("tiff");
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("compression");
        QTest::newRow("png 0") << "png" << 0 << false << 95 << -1;
        QTest::newRow("png 3") << "png" << 3 << false << 65 << -1;
        QTest::newRow("png 9") << "png" << 9 << false << 5 << -1;
        QTest::newRow("jpg") << "jpg" << 3 << false << 77 << -1;
        QTest::newRow("webp shares the quality") << "webp" << 0 << false << 77 << -1;
        QTest::newRow("tiff compressed") << "tiff" << 0 << true << -1 << 1;
        QTest::newRow("tif plain") << "tif" << 0 << false << -1 << 0;
        QTest::newRow("bmp defaults") << "bmp" << 5 << true << -1 << -1;
    }
    void writerSettings()
    {
        QFETCH(QString, suffix);
        QFETCH(int, png);
        QFETCH(bool, tiff);
        QFETCH(int, quality);
        QFETCH(int, compression);
        convertengine::WriteOptions o;
        o.suffix = suffix;
        // Differs from the three PNG results 95, 65 and 5, so a PNG row that took its quality from
        // this field would fail.
        o.quality = 77;
        o.pngCompression = png;
        o.tiffCompression = tiff;
        const convertengine::WriterSettings s = convertengine::writerSettings(o);
        QCOMPARE(s.quality, quality);
        QCOMPARE(s.compression, compression);
    }

    // The bytes are the writer's own at that quality: the option reaches the encoder.
    void pngQualityReachesTheWriter()
    {
        const QImage image = testsupport::makePicture(QSize(64, 48)).convertToFormat(QImage::Format_ARGB32);
        convertengine::WriteOptions o;
        o.suffix = QStringLiteral("png");
        // The same format as the image, so both encoders are given the same pixels and any
        // difference in the bytes comes from the settings.
        o.pixelFormat = QImage::Format_ARGB32;
        o.pngCompression = 3;
        const QByteArray ours = convertengine::encodeImage(image, {}, o, nullptr);
        QByteArray theirs;
        QBuffer buffer(&theirs);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        // Level 3 maps to 95 - 10 * 3 = 65.
        writer.setQuality(65);
        QVERIFY(writer.write(image));
        QCOMPARE(ours, theirs);
        o.pngCompression = 9;
        // The counter-check: level 9 means quality 5 and has to change the bytes. Without it the
        // comparison above would also pass if the writer ignored the quality altogether.
        QVERIFY(convertengine::encodeImage(image, {}, o, nullptr) != theirs);
    }

    // In a record true means not mirrored, so the flag that is false names the mirrored axis. The
    // quarter turns are paired with one mirroring each, because only then does the order of
    // turning and mirroring show in the result.
    void loadTurnsThenMirrors_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("hflip");
        QTest::addColumn<bool>("vflip");
        QTest::newRow("untouched") << 0 << true << true;
        QTest::newRow("90, mirrored left to right") << 90 << false << true;
        QTest::newRow("180") << 180 << true << true;
        QTest::newRow("270, mirrored top to bottom") << 270 << true << false;
    }
    void loadTurnsThenMirrors()
    {
        QFETCH(int, rotation);
        QFETCH(bool, hflip);
        QFETCH(bool, vflip);
        // Unequal sides, so that a quarter turn also changes the size: 3 x 2 becomes 2 x 3.
        const int W = 3, H = 2;
        const QImage source = numbered(W, H);
        // PNG is lossless, which lets the pixels be compared exactly.
        const QString path = tmp.filePath(QStringLiteral("turn.png"));
        QVERIFY(source.save(path, "PNG"));
        JpgInfo record = JpgInfo::newEntry(QStringLiteral("turn.png"), false);
        record.rotation = qint16(rotation);
        record.hflip = hflip;
        record.vflip = vflip;

        QSize stored;
        const QImage got = convertengine::loadPicture(path, record, &stored, nullptr, nullptr);
        // The reported size is that of the file before the turn, even where the returned picture
        // has its sides swapped.
        QCOMPARE(stored, QSize(W, H));
        // 90 and 270 leave a remainder of 90 here and swap the sides; 0 and 180 leave none.
        const bool quarter = rotation % 180 != 0;
        const int w = quarter ? H : W, h = quarter ? W : H;
        QCOMPARE(got.size(), QSize(w, h));
        // Where each stored pixel lands: turned clockwise first, then mirrored in the turned frame.
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                int X = x, Y = y;
                // Example for 90 degrees: the stored pixel (2, 0) goes to X = 2 - 1 - 0 = 1, Y =
                // 2. With hflip false, X then becomes 2 - 1 - 1 = 0, so it is looked for at (0,
                // 2).
                if (rotation == 90) {
                    X = H - 1 - y;
                    Y = x;
                } else if (rotation == 180) {
                    X = W - 1 - x;
                    Y = H - 1 - y;
                } else if (rotation == 270) {
                    X = y;
                    Y = W - 1 - x;
                }
                // Mirroring uses w and h, the sides after the turn. With W and H a quarter turn
                // would index outside the picture or hit the wrong pixel.
                if (!hflip)
                    X = w - 1 - X;
                if (!vflip)
                    Y = h - 1 - Y;
                QCOMPARE(QColor(got.pixel(X, Y)), QColor(source.pixel(x, y)));
            }
        }
    }

    // Grey and palette pictures come back as RGB32, one with an alpha channel as ARGB32, so later
    // steps meet 32-bit pixels whatever the file stored.
    void loadGivesThirtyTwoBits_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("expected");
        QTest::newRow("grey") << int(QImage::Format_Grayscale8) << int(QImage::Format_RGB32);
        QTest::newRow("palette") << int(QImage::Format_Indexed8) << int(QImage::Format_RGB32);
        QTest::newRow("alpha") << int(QImage::Format_ARGB32) << int(QImage::Format_ARGB32);
    }
    void loadGivesThirtyTwoBits()
    {
        QFETCH(int, format);
        QFETCH(int, expected);
        QImage image = testsupport::makePicture(QSize(20, 10)).convertToFormat(QImage::Format(format));
        const QString path = tmp.filePath(QStringLiteral("fmt%1.png").arg(format));
        QVERIFY(image.save(path, "PNG"));
        JpgInfo record = JpgInfo::newEntry(QStringLiteral("x"), false);
        // The quarter turn makes the format check cover the picture after rotation, not just after
        // decoding; the swapped size below proves that the turn took place.
        record.rotation = 90;
        const QImage got = convertengine::loadPicture(path, record, nullptr, nullptr, nullptr);
        QCOMPARE(int(got.format()), expected);
        QCOMPARE(got.size(), QSize(10, 20));
    }

    void unreadableSourceGivesNothing()
    {
        const QString path = tmp.filePath(QStringLiteral("broken.jpg"));
        // The first two bytes are the JPEG start marker, so the file looks like a JPEG at its
        // beginning and fails only when decoded.
        writeBytes(path, "\xff\xd8 not a picture");
        QString error;
        QVERIFY(convertengine::loadPicture(path, JpgInfo(), nullptr, nullptr, &error).isNull());
        QVERIFY(!error.isEmpty());
        // A null picture yields empty bytes, so a failed load passed on to the encoder cannot turn
        // into a file with content.
        QVERIFY(convertengine::encodeImage(QImage(), {}, convertengine::WriteOptions(), &error).isEmpty());
    }

    // A picture's pixels go on paper at the resolution given: a point is 1/72 inch.
    void pdfPageIsThePictureAtItsResolution_data()
    {
        // Points are pixels * 72 / dpi. 960 x 720 at 96 dpi gives 720 x 540, and 2480 x 3508 at
        // 300 dpi gives 595.2 x 841.92, where rounding to whole points is what the tolerance of 1
        // below allows for.
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QSizeF>("points");
        QTest::newRow("96 dpi") << QSize(960, 720) << 96 << QSizeF(720, 540);
        QTest::newRow("A4 at 300 dpi") << QSize(2480, 3508) << 300 << QSizeF(595.2, 841.92);
        QTest::newRow("letter at 72 dpi") << QSize(612, 792) << 72 << QSizeF(612, 792);
    }
    void pdfPageIsThePictureAtItsResolution()
    {
        QFETCH(QSize, pixels);
        QFETCH(int, dpi);
        QFETCH(QSizeF, points);
        const QImage image = testsupport::makePicture(pixels);
        QString error;
        const QByteArray pdf = convertengine::encodePdf(image, dpi, &error);
        QVERIFY2(pdf.startsWith("%PDF"), qPrintable(error));
        const QSizeF box = mediaBox(pdf);
        // The page is written in whole points.
        QVERIFY2(qAbs(box.width() - points.width()) <= 1 && qAbs(box.height() - points.height()) <= 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(box.width()).arg(box.height())));
        QCOMPARE(pdf.count("/MediaBox"), 1); // one page
    }

    // The written file states the resolution asked for; without one, the picture's own.
    void writtenFilesStateTheResolution_data()
    {
        // A dpi of 0 means that no resolution is asked for, and the 150 dpi set on the picture has
        // to appear in the file.
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("stated");
        QTest::newRow("jpg at 300") << "jpg" << 300 << 300;
        QTest::newRow("jpg at 72") << "jpg" << 72 << 72;
        QTest::newRow("jpg keeps its own") << "jpg" << 0 << 150;
        QTest::newRow("png at 300") << "png" << 300 << 300;
        QTest::newRow("png at 600") << "png" << 600 << 600;
    }
    void writtenFilesStateTheResolution()
    {
        QFETCH(QString, suffix);
        QFETCH(int, dpi);
        QFETCH(int, stated);
        QImage image = testsupport::makePicture(QSize(40, 30));
        // Qt keeps the resolution in dots per metre: 5906 * 0.0254 = 150.01, which is 150 after
        // rounding.
        image.setDotsPerMeterX(5906); // 150 dpi
        image.setDotsPerMeterY(5906);
        convertengine::WriteOptions o;
        o.suffix = suffix;
        o.dpi = dpi;
        const QByteArray bytes = convertengine::encodeImage(image, {}, o, nullptr);
        QVERIFY(!bytes.isEmpty());
        if (suffix == QLatin1String("jpg")) {
            // JFIF: units 1 (dots per inch), then the two densities, big-endian.
            const int at = bytes.indexOf(QByteArray("JFIF\0", 5));
            // Offsets count from the identifier: five bytes of JFIF with its zero, two of version,
            // then the unit at 7 and the densities at 8 and 10. The search above passes the length
            // 5 explicitly because a plain C string would end before the zero.
            QVERIFY(at > 0);
            QCOMPARE(int(quint8(bytes.at(at + 7))), 1);
            QCOMPARE(qFromBigEndian<quint16>(bytes.constData() + at + 8), quint16(stated));
            QCOMPARE(qFromBigEndian<quint16>(bytes.constData() + at + 10), quint16(stated));
        } else {
            // pHYs: pixels per metre on both axes, unit 1 (metre).
            const int at = bytes.indexOf("pHYs");
            QVERIFY(at > 0);
            // The four letters of the chunk type come first, then four bytes for each axis and the
            // unit at 12. The file stores whole pixels per metre, so 300 dpi is written as 11811
            // and reads back as 299.9994; hence the rounding before the comparison.
            const double x = qFromBigEndian<quint32>(bytes.constData() + at + 4) * 0.0254;
            const double y = qFromBigEndian<quint32>(bytes.constData() + at + 8) * 0.0254;
            QCOMPARE(qRound(x), stated);
            QCOMPARE(qRound(y), stated);
            QCOMPARE(int(quint8(bytes.at(at + 12))), 1);
        }
    }

    void orientation_data()
    {
        QTest::addColumn<bool>("bigEndian");
        QTest::newRow("Intel order") << false;
        QTest::newRow("Motorola order") << true;
    }
    void orientation()
    {
        QFETCH(bool, bigEndian);
        // Both byte orders are tried because the 16-bit value has to be read and patched in the
        // order that the data itself declares.
        QByteArray data = exifData(6, bigEndian);
        const QByteArray before = data;
        QCOMPARE(exifsegment::orientation(data), 6);
        bool found = false;
        QVERIFY(exifsegment::setOrientationNormal(data, &found) && found);
        QCOMPARE(exifsegment::orientation(data), 1);
        // The patch works in place. The segment's length bytes are kept apart from the data, so a
        // change of size here would make them wrong.
        QCOMPARE(data.size(), before.size());
        // Only the two value bytes changed.
        int changed = 0;
        for (int i = 0; i < data.size(); ++i)
            changed += data.at(i) != before.at(i);
        QCOMPARE(changed, 1); // 6 and 1 differ in one byte of the 16-bit value
    }

    void damagedExifIsLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("data");
        QByteArray farOffset = exifData(6);
        // Two zero bytes stand before the TIFF header, and the offset of IFD0 begins four bytes
        // into that header, hence 2 + 4.
        farOffset[2 + 4] = char(0xf0); // IFD0 far beyond the data
        // Cut inside the Orientation entry (the second of IFD0).
        const QByteArray cut = exifData(6).left(2 + 8 + 2 + 12 + 6);
        // The cut data keeps 30 bytes: 2 zero bytes, 8 of header, 2 for the entry count, 12 for
        // the first entry and 6 of the second. A TIFF entry has its value at byte 8, so the tag is
        // still there but the value is gone.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("short") << QByteArray("\0\0II*\0", 6);
        QTest::newRow("IFD offset out of range") << farOffset;
        QTest::newRow("entries cut short") << cut;
    }
    void damagedExifIsLeftAlone()
    {
        QFETCH(QByteArray, data);
        const QByteArray before = data;
        QCOMPARE(exifsegment::orientation(data), 0);
        // Starts as true, so the check below passes only if the function clears it itself, even
        // when it gives up early.
        bool found = true;
        // Either return value is accepted for damaged data; what counts is that no orientation is
        // reported as found and that no byte changes.
        QVERIFY(!exifsegment::setOrientationNormal(data, &found) || !found);
        QVERIFY(!found);
        QCOMPARE(data, before);
    }

    void exifCopiedByteForByte_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::newRow("as it is") << false;
        QTest::newRow("orientation reset") << true;
    }
    void exifCopiedByteForByte()
    {
        QFETCH(bool, reset);
        const QByteArray data = exifData(8);
        const QByteArray source = jpegWithExif(testsupport::makePicture(QSize(16, 16)), data);
        QByteArray found;
        // The two length bytes of the segment, handed over separately from its data and written
        // back unchanged by addExif.
        char length[2];
        QVERIFY(exifsegment::find(source, found, length));

        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(testsupport::makePicture(QSize(8, 8)).save(&buffer, "JPG"));
        // Kept from before the insertion, as the reference for the encoder's own bytes.
        const QByteArray plain = out;
        QVERIFY(convertengine::addExif(out, found, length, reset, false, QSize(8, 8)));
        QByteArray copied;
        char copiedLength[2];
        QVERIFY(exifsegment::find(out, copied, copiedLength));
        // Holds with the reset too, because setting the orientation to normal does not change the
        // size of the data.
        QCOMPARE(QByteArray(copiedLength, 2), QByteArray(length, 2));
        QCOMPARE(exifsegment::orientation(copied), reset ? 1 : 8);
        if (!reset)
            QCOMPARE(copied, data);
        // SOI, the segment, then every byte the encoder wrote after its SOI.
        QCOMPARE(out.size(), plain.size() + data.size() + 6 + 2);
        // The segment adds 8 bytes to its data: two for the marker, two for the length and the
        // four letters Exif. The two zero bytes after those letters already belong to the data.
        // The encoder's bytes therefore resume at 2 + data.size() + 8.
        QCOMPARE(out.mid(2 + data.size() + 8), plain.mid(2));
    }

    // The picture is 800 x 600. A turn by 90 maps (x, y) to (600 - y, x), so (100, 50) goes to
    // (550, 100); mirroring in the turned width of 600 then gives (50, 100). Positions are
    // measured from edge to edge, so at 180 the corner (0, 0) lands on (800, 600), not on (799,
    // 599). The ratio comes with rounding: 101 * 0.5 = 50.5 gives 51.
    void captionsRebased_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("hflip");
        QTest::addColumn<float>("ratio");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("untouched") << 0 << true << 1.0f << QPoint(100, 50) << QPoint(100, 50);
        QTest::newRow("90") << 90 << true << 1.0f << QPoint(100, 50) << QPoint(550, 100);
        QTest::newRow("270") << 270 << true << 1.0f << QPoint(100, 50) << QPoint(50, 700);
        QTest::newRow("mirrored") << 0 << false << 1.0f << QPoint(100, 50) << QPoint(700, 50);
        QTest::newRow("90 and mirrored") << 90 << false << 1.0f << QPoint(100, 50) << QPoint(50, 100);
        QTest::newRow("180 full width") << 180 << true << 1.0f << QPoint(0, 0) << QPoint(800, 600);
        QTest::newRow("half rounds up") << 0 << true << 0.5f << QPoint(101, 50) << QPoint(51, 25);
    }
    void captionsRebased()
    {
        QFETCH(int, rotation);
        QFETCH(bool, hflip);
        QFETCH(float, ratio);
        QFETCH(QPoint, pos);
        QFETCH(QPoint, expected);
        JpgInfo info = JpgInfo::newEntry(QStringLiteral("a.jpg"), false);
        info.rotation = qint16(rotation);
        info.hflip = hflip;
        info.rating = 4;
        info.list_tiption.append(Tiption(QStringLiteral("cap"), QStringLiteral("<b>x</b>"),
                                         QStringLiteral("l"), pos, QFont(), Qt::red, 200, 7));
        const JpgInfo out = ImageComposer::transform_tiptions(info, 800, 600, ratio);
        QCOMPARE(out.list_tiption.first().pos, expected);
        // The positions are now in the output's frame, so the returned record has to say unturned
        // and unmirrored, or the captions would be moved a second time. Rating, text and the
        // reserved value pass through untouched.
        QCOMPARE(int(out.rotation), 0);
        QVERIFY(out.hflip && out.vflip);
        QCOMPARE(int(out.rating), 4);
        QCOMPARE(out.list_tiption.first().textt, QStringLiteral("<b>x</b>"));
        QCOMPARE(int(out.list_tiption.first().reserved16), 7);
    }

    void captionsPainted_data()
    {
        QTest::addColumn<int>("alpha");
        QTest::addColumn<bool>("visible");
        QTest::newRow("opaque") << 255 << true;
        QTest::newRow("alpha 0") << 0 << false;
    }
    void captionsPainted()
    {
        QFETCH(int, alpha);
        QFETCH(bool, visible);
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QImage before = image;
        JpgInfo info;
        QFont font;
        font.setPointSize(20);
        info.list_tiption.append(Tiption(QStringLiteral("WWW"), QString(), QString(), QPoint(100, 50), font,
                                         Qt::black, quint8(alpha)));
        // The call reports success for a caption with alpha 0 as well; only the comparison with
        // the earlier picture tells whether anything was painted.
        QVERIFY(ImageComposer::embed_tiptions(&image, info, -2, 1.0f));
        QCOMPARE(image != before, visible);
        if (visible) {
            // Centred on the position: dark pixels on both sides of it, none in the far corners.
            bool left = false, right = false;
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 200; ++x)
                    if (qGray(image.pixel(x, y)) < 128)
                        (x < 100 ? left : right) = true;
            QVERIFY(left && right);
            QCOMPARE(image.pixel(0, 0), before.pixel(0, 0));
            QCOMPARE(image.pixel(199, 99), before.pixel(199, 99));
        }
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// has to be included here, after the class.
VEMLARIX_TEST_MAIN(TestConvertEngine)
#include "tst_convertengine.moc"
