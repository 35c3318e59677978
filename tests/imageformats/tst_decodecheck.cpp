#include "hostilepictures.h"
#include "testsupport.h"
#include "wildpictures.h"

#include "imageformats/decodecheck.h"
#include "imageformats/readfailure.h"

#include <QBuffer>
#include <QImageReader>

namespace {

void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// A small JPEG whose header states another size: the DCT-domain reduction makes the stated size
// cheap to read small, and only the header matters for the check.
QByteArray jpegStating(const QSize &stated)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    testsupport::makePicture(QSize(64, 48)).save(&buffer, "JPG", 90);
    const int sof = bytes.indexOf(QByteArray("\xff\xc0", 2));
    if (sof < 0)
        return QByteArray();
    bytes[sof + 5] = char(stated.height() >> 8);
    bytes[sof + 6] = char(stated.height() & 0xff);
    bytes[sof + 7] = char(stated.width() >> 8);
    bytes[sof + 8] = char(stated.width() & 0xff);
    return bytes;
}

QByteArray pngOf(const QSize &size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    testsupport::makePicture(size).save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestDecodeCheck : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    QString bomb;

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        bomb = tmp.filePath("bomb.png");
        QVERIFY(hostile::writePngBomb(bomb));
        QVERIFY(QFileInfo(bomb).size() < 2 * 1024 * 1024);
        QCOMPARE(QImageReader(bomb).size(), QSize(50000, 50000));
    }

    void init() { readfailure::clear(); }

    // Qt's PNG reader says it scales while decoding, then builds the whole picture: a small target
    // must not let a picture through that is over the budget as a whole.
    void budgetDecision_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<bool>("admitted");
        QTest::addColumn<qint64>("pixels");
        QTest::newRow("PNG bomb, small target") << "bomb.png" << QSize(160, 160) << false << 2500000000LL;
        QTest::newRow("PNG bomb, whole") << "bomb.png" << QSize() << false << 2500000000LL;
        QTest::newRow("JPEG stating 40000 x 30000, small target")
            << "large.jpg" << QSize(400, 300) << true << 5000LL * 3750;
        QTest::newRow("JPEG stating 40000 x 30000, whole") << "large.jpg" << QSize() << false << 1200000000LL;
        QTest::newRow("PNG 300 x 200, small target") << "small.png" << QSize(30, 20) << true << 60000LL;
    }
    void budgetDecision()
    {
        QFETCH(QString, name);
        QFETCH(QSize, target);
        QVERIFY(hostile::writeBytes(tmp.filePath("large.jpg"), jpegStating(QSize(40000, 30000))));
        QVERIFY(hostile::writeBytes(tmp.filePath("small.png"), pngOf(QSize(300, 200))));
        QImageReader reader(tmp.filePath(name));
        const QSize stored = reader.size();
        QTEST(decodecheck::decodedPixels(reader, stored, target), "pixels");
        QTEST(decodecheck::admit(reader, target), "admitted");
    }

    // What each kind of unreadable file leaves as the sentence the user reads, and the few words
    // of it a grid cell shows. A sound file of a kind no installed reader takes is not damaged.
    void reasons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // empty: the bomb
        QTest::addColumn<QSize>("target");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("cell");
        const QString damaged = "Cannot read this picture: the file is damaged or not a picture";
        const QString notSupported = "Cannot read this picture: this kind of picture is not supported here (%1)";
        QTest::newRow("PNG bomb") << "bomb.png" << QByteArray() << QSize(100, 100)
                                  << "Cannot read this picture: it is too large (50000 x 50000)" << "Too large";
        QTest::newRow("truncated JPEG") << "cut.jpg" << hostile::truncatedJpeg() << QSize() << damaged
                                        << "Damaged";
        QTest::newRow("text named .png")
            << "text.png" << QByteArray("just some words\n") << QSize() << damaged << "Damaged";
        QTest::newRow("empty file") << "empty.jpg" << QByteArray("") << QSize() << damaged << "Damaged";
        QTest::newRow("camera raw that kills the decoder")
            << "crash.dng" << hostile::crashingRaw() << QSize()
            << "Cannot read this picture: the camera-raw decoder failed" << "Raw decoder failed";
        if (!QImageReader::supportedImageFormats().contains("dds"))
            QTest::newRow("DDS without a DDS reader")
                << "texture.dds" << wild::ddsFile() << QSize(50, 50) << notSupported.arg("DDS") << "Not supported";
        QTest::newRow("grey TGA") << "grey.tga" << wild::tgaFile(3, 8) << QSize() << notSupported.arg("TGA")
                                  << "Not supported";
        QTest::newRow("palette TGA") << "palette.tga" << wild::tgaFile(1, 8) << QSize(2, 1)
                                     << notSupported.arg("TGA") << "Not supported";
        QTest::newRow("RLE TGA") << "rle.tga" << wild::tgaFile(10, 24) << QSize() << notSupported.arg("TGA")
                                 << "Not supported";
        QTest::newRow("TGA of the first version")
            << "old.tga" << wild::tgaFile(2, 24, false) << QSize() << notSupported.arg("TGA") << "Not supported";
        QTest::newRow("TGA header of no type") << "junk.tga" << QByteArray(40, '\x20') << QSize() << damaged
                                               << "Damaged";
        QTest::newRow("float TIFF") << "float.tif" << wild::tiffFile(32, 3) << QSize() << notSupported.arg("TIFF")
                                    << "Not supported";
        QTest::newRow("float RGB TIFF") << "floatrgb.tiff" << wild::tiffFile(32, 3, 3) << QSize(1, 1)
                                        << notSupported.arg("TIFF") << "Not supported";
        QTest::newRow("32-bit TIFF") << "int32.tif" << wild::tiffFile(32, 1) << QSize()
                                     << notSupported.arg("TIFF") << "Not supported";
        QTest::newRow("12-bit TIFF") << "int12.tif" << wild::tiffFile(12, 1) << QSize()
                                     << notSupported.arg("TIFF") << "Not supported";
        QTest::newRow("TIFF cut after its header")
            << "cut.tif" << QByteArray("II*\0\x08\0\0\0\x05\0", 10) << QSize() << damaged << "Damaged";
        QTest::newRow("BMP with a 52-byte header") << "adobe52.bmp" << wild::bmpWithHeader(52) << QSize()
                                                   << notSupported.arg("BMP") << "Not supported";
        QTest::newRow("BMP with a 56-byte header") << "adobe56.bmp" << wild::bmpWithHeader(56) << QSize()
                                                   << notSupported.arg("BMP") << "Not supported";
        QTest::newRow("BMP holding a PNG") << "png.bmp" << wild::bmpWithHeader(40, 5) << QSize()
                                           << notSupported.arg("BMP") << "Not supported";
        QTest::newRow("cursor whose directory counts its mask")
            << "mask.cur" << wild::curFile(1, true) << QSize() << notSupported.arg("CUR") << "Not supported";
        QTest::newRow("16-bit cursor")
            << "deep.cur" << wild::curFile(16) << QSize(16, 16) << notSupported.arg("CUR") << "Not supported";
        QTest::newRow("cursor cut in its mask")
            << "cut.cur" << wild::curFile(1, false, 64) << QSize() << damaged << "Damaged";
        QTest::newRow("cursor counting its mask, cut in it")
            << "cutmask.cur" << wild::curFile(1, true, 64) << QSize() << damaged << "Damaged";
        QTest::newRow("cursor directory alone")
            << "dir.cur" << wild::curFile(1).left(22) << QSize() << damaged << "Damaged";
        QTest::newRow("BMP cut after its signature")
            << "cut.bmp" << QByteArray("BM\x10\0\0\0", 6) << QSize() << damaged << "Damaged";
    }
    void reasons()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, target);
        QFETCH(QString, reason);
        const QString path = tmp.filePath(name);
        if (name != "bomb.png")
            QVERIFY(hostile::writeBytes(path, bytes));
        const QtMessageHandler previous = qInstallMessageHandler(quietMessages);
        QImageReader reader(path);
        QImage image(4, 4, QImage::Format_RGB32);
        const bool ok = decodecheck::read(reader, &image, target);
        qInstallMessageHandler(previous);
        QVERIFY(!ok);
        QVERIFY(image.isNull());
        const QString said = decodecheck::takeReason();
        QCOMPARE(said, reason);
        QTEST(decodecheck::shortText(said), "cell");
        // Taken: the next failure without a reason of its own says the generic sentence.
        QCOMPARE(readfailure::take(), QString());
    }

    // A good picture after a failed one leaves no stale reason behind.
    void goodReadAfterAFailure()
    {
        QImageReader refused(bomb);
        QVERIFY(decodecheck::read(refused).isNull());
        QVERIFY(hostile::writeBytes(tmp.filePath("good.png"), pngOf(QSize(30, 20))));
        QImageReader good(tmp.filePath("good.png"));
        const QImage image = decodecheck::read(good, QSize(15, 10));
        QCOMPARE(image.size(), QSize(15, 10));
        QCOMPARE(readfailure::take(), QString());
    }
};

VEMLARIX_TEST_MAIN(TestDecodeCheck)
#include "tst_decodecheck.moc"
