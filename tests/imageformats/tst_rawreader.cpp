/*
 * Checks camera-raw reading at three levels: through QImageReader, through the handler and plugin
 * called directly, and through the datastream adapter that feeds LibRaw. Helpers build small
 * synthetic DNGs whose two halves differ in brightness or colour, so a test can tell which source
 * was decoded and which way it was turned by comparing the averages of opposite halves. Tests that
 * care about the decoding helper run their work on a fresh thread and compare a launch counter
 * before and after. Files pass through a temporary directory shared by the test object.
 */
#include "testsupport.h"

#include "imageformats/librawdatastream.h"
#include "imageformats/rawimageiohandler.h"
#include "imageformats/rawimageioplugin.h"
#include "syntheticfiles.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

// A linear-RGB (or CFA) DNG whose left half is bright and right half dark.
synthetic::Dng halves(int orientation, int samples = 3)
{
    // Pixels are appended row by row with the samples of one pixel next to each other, using the
    // struct's own width and height, which the size checks expect to be 64x48. The orientation is
    // only recorded, so the stored picture is bright on the left whatever its value.
    synthetic::Dng d;
    d.samples = samples;
    d.orientation = orientation;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
            for (int s = 0; s < samples; ++s)
                d.pixels.append(x < d.width / 2 ? 40000 : 8000);
    return d;
}

// A preview whose left half is blue and right half green.
QImage previewPicture()
{
    // 32x24 is half the sensor picture in each direction; the request sizes in preview_data are
    // chosen around it. The colours have no red, which is what tells the preview from the grey
    // sensor data.
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::green);
    // The painter is a temporary, so painting has ended before the image is returned.
    QPainter(&image).fillRect(0, 0, 16, 24, Qt::blue);
    return image;
}

// Stores the preview either as a JPEG stream or as bare RGB bytes. It appends to or writes into
// d.preview and sets the stated size from the real one, so a test that wants a false size must
// change it after this call.
void addPreview(synthetic::Dng &d, bool jpeg)
{
    const QImage p = previewPicture();
    d.previewJpeg = jpeg;
    d.previewWidth = p.width();
    d.previewHeight = p.height();
    if (jpeg) {
        QBuffer b(&d.preview);
        b.open(QIODevice::WriteOnly);
        p.save(&b, "JPEG", 95);
        return;
    }
    // Three bytes a pixel, in red, green, blue order and with no padding between rows: 32 * 24 * 3
    // = 2304 bytes.
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const QRgb c = p.pixel(x, y);
            d.preview.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
        }
}

struct Mean
{
    double r = 0, g = 0, b = 0;
    double grey() const { return (r + g + b) / 3; }
};

// Averages each channel over rect, on the 0 to 255 scale. The rectangle must hold at least one
// pixel and lie inside the image, since the sums are divided by the number of pixels visited.
Mean mean(const QImage &image, const QRect &rect)
{
    Mean m;
    int n = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the <=
    // in both loops.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x, ++n) {
            const QRgb c = image.pixel(x, y);
            m.r += qRed(c);
            m.g += qGreen(c);
            m.b += qBlue(c);
        }
    m.r /= n;
    m.g /= n;
    m.b /= n;
    return m;
}

// The halves of a picture, named by where they lie, and the other one.
QRect half(const QImage &image, const QString &side)
{
    // With an odd length the middle row or column belongs to neither half. A width of 31 gives
    // columns 0 to 14 on the left and 16 to 30 on the right, so the blurred seam of a scaled
    // picture is left out.
    const int w = image.width();
    const int h = image.height();
    if (side == QLatin1String("left"))
        return {0, 0, w / 2, h};
    if (side == QLatin1String("right"))
        return {w - w / 2, 0, w / 2, h};
    if (side == QLatin1String("top"))
        return {0, 0, w, h / 2};
    // Any name other than the three above ends up here, so a misspelt side is measured as the
    // bottom.
    return {0, h - h / 2, w, h / 2};
}

QString opposite(const QString &side)
{
    static const QHash<QString, QString> o = {
        {"left", "right"}, {"right", "left"}, {"top", "bottom"}, {"bottom", "top"}};
    return o.value(side);
}

// Reads the scan lines directly as QRgb, so the image must have 32 bits a pixel. For RGB32 this
// looks at the top byte, which pixel() would report as 255 whatever is stored.
bool allOpaque(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

// Collects what is written to file descriptor 2 while it lives.
class StderrCapture
{
public:
    explicit StderrCapture(const QString &path)
    {
        // Text still buffered by stdio belongs to the old target and has to leave before
        // descriptor 2 is redirected.
        fflush(stderr);
        // A duplicate keeps the old target open while descriptor 2 points to the file. Working on
        // the descriptor also catches libraries that write to it without going through Qt's
        // message handler.
        saved = dup(2);
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        ::close(fd);
    }
    ~StderrCapture() { restore(); }
    // May be called early and again by the destructor: saved becomes -1 after the first call,
    // which makes later ones do nothing.
    void restore()
    {
        if (saved < 0)
            return;
        // Flushed while descriptor 2 is still the file, so that buffered text is counted as
        // captured and does not appear on the real stderr afterwards.
        fflush(stderr);
        dup2(saved, 2);
        ::close(saved);
        saved = -1;
    }

private:
    int saved = -1;
};

// Drops Qt's own messages, so that expected complaints from readers do not clutter the test
// output.
void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

QByteArray pictureBytes(const char *format)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    testsupport::makePicture(QSize(16, 12)).save(&b, format);
    return bytes;
}

// Runs f on a thread of its own, which has no decoding helper yet: any use of one starts it.
int helperLaunchesOn(const std::function<void()> &f)
{
    // The counter is read from this thread although the work ran on another, and the difference is
    // taken after join(), so it covers all f did. Nothing else may start a helper meanwhile. A
    // QVERIFY inside f would merely return from f, so callers copy results into variables and
    // check them here on the test thread.
    const int before = RawImageIOHandler::helperLaunches();
    std::thread(f).join();
    return RawImageIOHandler::helperLaunches() - before;
}

} // namespace

// Each _data slot fills the table for the slot of the same name, which Qt Test then runs once per
// row. The temporary directory lives as long as the object, so rows that use the same file name
// overwrite each other's file.
class TestRawReader : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Returns an empty path if the file could not be opened or fully written. The QFile closes on
    // return, so the bytes are on disk before a caller opens the path.
    QString writeFile(const QByteArray &bytes, const QString &name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return path;
    }

private slots:
    void fullDecode_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("brightSide");
        // The values are TIFF orientation codes. The stored bright half is on the left; code 6
        // asks for a clockwise quarter turn, which carries the left edge to the top, and code 8
        // carries it to the bottom. Codes 5 to 8 swap the sides, so 64x48 becomes 48x64.
        for (int samples : {3, 1}) {
            const char *kind = samples == 3 ? "linear" : "cfa";
            QTest::addRow("%s upright", kind) << samples << 1 << QSize(64, 48) << "left";
            QTest::addRow("%s turned 180", kind) << samples << 3 << QSize(64, 48) << "right";
            QTest::addRow("%s turned clockwise", kind) << samples << 6 << QSize(48, 64) << "top";
            QTest::addRow("%s turned anticlockwise", kind) << samples << 8 << QSize(48, 64) << "bottom";
            QTest::addRow("%s mirrored", kind) << samples << 2 << QSize(64, 48) << "right";
            QTest::addRow("%s transposed", kind) << samples << 5 << QSize(48, 64) << "top";
            QTest::addRow("%s transverse", kind) << samples << 7 << QSize(48, 64) << "bottom";
        }
    }

    void fullDecode()
    {
        QFETCH(int, samples);
        QFETCH(int, orientation);
        QFETCH(QSize, size);
        QFETCH(QString, brightSide);
        const QByteArray file = synthetic::dng(halves(orientation, samples));

        QImageReader fromFile(writeFile(file, QStringLiteral("full%1%2.dng").arg(samples).arg(orientation)));
        // Asked before read(), so the size announced ahead of decoding must already take the turn
        // into account.
        QCOMPARE(fromFile.size(), size);
        const QImage image = fromFile.read();
        QVERIFY2(!image.isNull(), qPrintable(fromFile.errorString()));
        QCOMPARE(image.size(), size);
        // The exact format is checked before allOpaque(), which depends on 32-bit pixels.
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QVERIFY(allOpaque(image));
        // A margin of 50 grey levels means that a wrong turn, which would give equal or reversed
        // halves, cannot pass by rounding or noise.
        QVERIFY(mean(image, half(image, brightSide)).grey() >
                mean(image, half(image, opposite(brightSide))).grey() + 50);

        // From memory; by content alone the TIFF reader, which comes first, would claim a DNG.
        QBuffer buffer;
        buffer.setData(file);
        buffer.open(QIODevice::ReadOnly);
        QImageReader fromBuffer(&buffer, "dng");
        QCOMPARE(fromBuffer.read(), image);
    }

    void preview_data()
    {
        QTest::addColumn<bool>("jpeg");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("scaledSize");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("blueSide"); // empty: the full decode, which has no blue
        QTest::newRow("small request uses the jpeg preview")
            << true << 1 << QSize(16, 12) << QSize(16, 12) << "left";
        QTest::newRow("small request uses the bitmap preview")
            << false << 1 << QSize(16, 12) << QSize(16, 12) << "left";
        // Being under the preview's 32 columns is enough, even though 200 rows is far more than
        // its 24. The result is stretched to exactly the requested size, without keeping
        // proportions.
        QTest::newRow("narrower only uses the preview")
            << true << 1 << QSize(31, 200) << QSize(31, 200) << "left";
        // At 32x24 the request is smaller than the preview in neither direction, so the sensor
        // data is decoded. One column less, as in the row above, takes the preview.
        QTest::newRow("request as large as the preview") << true << 1 << QSize(32, 24) << QSize(32, 24) << "";
        QTest::newRow("no request") << true << 1 << QSize() << QSize(64, 48) << "";
        // The stored preview is turned along with the picture: its blue left half moves to the
        // top, and the request of 12x16 is given in turned coordinates.
        QTest::newRow("jpeg preview turned clockwise")
            << true << 6 << QSize(12, 16) << QSize(12, 16) << "top";
        QTest::newRow("bitmap preview turned clockwise")
            << false << 6 << QSize(12, 16) << QSize(12, 16) << "top";
        QTest::newRow("jpeg preview turned 180") << true << 3 << QSize(16, 12) << QSize(16, 12) << "right";
        QTest::newRow("bitmap preview turned anticlockwise")
            << false << 8 << QSize(12, 16) << QSize(12, 16) << "bottom";
        QTest::newRow("jpeg preview mirrored") << true << 2 << QSize(16, 12) << QSize(16, 12) << "right";
        QTest::newRow("jpeg preview transposed") << true << 5 << QSize(12, 16) << QSize(12, 16) << "top";
        QTest::newRow("bitmap preview transverse")
            << false << 7 << QSize(12, 16) << QSize(12, 16) << "bottom";
    }

    void preview()
    {
        QFETCH(bool, jpeg);
        QFETCH(int, orientation);
        QFETCH(QSize, scaledSize);
        QFETCH(QSize, size);
        QFETCH(QString, blueSide);
        synthetic::Dng d = halves(orientation);
        addPreview(d, jpeg);
        QImageReader reader(writeFile(synthetic::dng(d), QStringLiteral("preview.nef")));
        // An invalid size stands for no request at all, so the reader is left without a scaled
        // size.
        if (scaledSize.isValid())
            reader.setScaledSize(scaledSize);
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.size(), size);
        QVERIFY(allOpaque(image));
        const Mean whole = mean(image, image.rect());
        // The preview has practically no red and a blue average near 127, so blue below red can
        // only come from the sensor data.
        if (blueSide.isEmpty()) {
            QVERIFY(whole.b < whole.r);
            return;
        }
        const Mean blue = mean(image, half(image, blueSide));
        const Mean green = mean(image, half(image, opposite(blueSide)));
        // The painted values are 0 and 255; the limits of 60 and 200 leave room for JPEG loss and
        // for blending at the seam when scaling.
        QVERIFY(blue.b > 200 && blue.g < 60);
        QVERIFY(green.g > 200 && green.b < 60);
    }

    // A preview that cannot be had is no reason to refuse the picture: the sensor data is read.
    void brokenPreviewFallsBack_data()
    {
        QTest::addColumn<bool>("pastEnd");
        QTest::addColumn<QSize>("stated"); // the preview's size as the file states it
        QTest::addColumn<QSize>("scaledSize");
        QTest::newRow("preview that is not a JPEG") << false << QSize(32, 24) << QSize(16, 12);
        // The stated size is far larger than any request here, so the preview looks suitable by
        // its size and fails only when its bytes are fetched.
        QTest::newRow("preview entry past the end of the file") << true << QSize(3456, 2304) << QSize(16, 12);
        QTest::newRow("lost preview, a larger request") << true << QSize(3456, 2304) << QSize(48, 36);
    }
    void brokenPreviewFallsBack()
    {
        QFETCH(bool, pastEnd);
        QFETCH(QSize, stated);
        QFETCH(QSize, scaledSize);
        synthetic::Dng d = halves(1);
        addPreview(d, true);
        // fill() keeps the length, so the file still announces a JPEG of that many bytes but holds
        // none. This and the size changes below must follow addPreview(), which would overwrite
        // them.
        d.preview.fill('\x5a');
        d.previewPastEnd = pastEnd;
        d.previewWidth = stated.width();
        d.previewHeight = stated.height();
        QImageReader reader(writeFile(synthetic::dng(d), QStringLiteral("broken.dng")));
        reader.setScaledSize(scaledSize);
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        // The fallback must still honour the request, and the left-to-right contrast shows that
        // the picture came from the sensor data.
        QCOMPARE(image.size(), scaledSize);
        QVERIFY(mean(image, half(image, "left")).grey() > mean(image, half(image, "right")).grey() + 50);
    }

    void unreadableFilesFailQuietly()
    {
        const QByteArray good = synthetic::dng(halves(1, 1));
        QImage png(8, 8, QImage::Format_RGB32);
        png.fill(Qt::red);
        QByteArray pngBytes;
        QBuffer b(&pngBytes);
        b.open(QIODevice::WriteOnly);
        png.save(&b, "PNG");
        // From no bytes at all, through bytes of no known format, to a real DNG cut off after its
        // 8-byte TIFF header and then after 100 bytes.
        const QList<QPair<QString, QByteArray>> bad = {
            {"empty.nef", {}},
            {"garbage.cr2", QByteArray(5000, '\x33')},
            {"header.dng", good.left(8)},
            {"ifd.dng", good.left(100)},
        };

        const QString errPath = dir.filePath(QStringLiteral("stderr.txt"));
        // Qt's messages are silenced here while descriptor 2 goes to a file, so whatever the file
        // holds was written around Qt's message handling.
        const QtMessageHandler previous = qInstallMessageHandler(quietMessages);
        {
            // The inner scope sets how long the capture lasts. The handlers are declared after it
            // and so destroyed before it, which puts output from their clean-up in the file as
            // well.
            StderrCapture capture(errPath);
            for (const auto &f : bad) {
                RawImageIOHandler handler;
                QBuffer buffer;
                buffer.setData(f.second);
                buffer.open(QIODevice::ReadOnly);
                handler.setDevice(&buffer);
                QImage image;
                QVERIFY2(!handler.read(&image), qPrintable(f.first));
                // A file that cannot be read reports the invalid size, which callers can tell from
                // a real one.
                QCOMPARE(handler.option(QImageIOHandler::Size).toSize(), QSize(-1, -1));
            }
            // Raw data cut short still opens; whatever it gives, it must not talk.
            RawImageIOHandler handler;
            QBuffer buffer;
            buffer.setData(good.left(good.size() - 3000));
            buffer.open(QIODevice::ReadOnly);
            handler.setDevice(&buffer);
            QImage image;
            handler.read(&image);
        }
        qInstallMessageHandler(previous);
        // Through the toolkit (other readers may talk here).
        for (const auto &f : bad)
            QVERIFY2(QImageReader(writeFile(f.second, f.first)).read().isNull(), qPrintable(f.first));
        // A picture of another kind under a raw name still reads by its content.
        QCOMPARE(QImageReader(writeFile(pngBytes, QStringLiteral("png.arw"))).read().size(), QSize(8, 8));
        QFile err(errPath);
        QVERIFY(err.open(QIODevice::ReadOnly));
        // Compared as text, so a failure shows what was printed.
        QCOMPARE(QString::fromLocal8Bit(err.readAll()), QString());
    }

    void probeAndOptions()
    {
        QBuffer buffer;
        buffer.setData(synthetic::dng(halves(6)));
        buffer.open(QIODevice::ReadOnly);
        // A start away from zero shows two things: the handler looks at the data from its
        // beginning, and it puts the position back where the caller had it.
        buffer.seek(5);
        RawImageIOHandler handler;
        handler.setDevice(&buffer);
        QVERIFY(handler.canRead());
        QCOMPARE(handler.format(), QByteArray("raw"));
        QCOMPARE(buffer.pos(), qint64(5));
        // Orientation 6 turns the stored 64x48 into 48x64, and asking for it must not move the
        // device either.
        QCOMPARE(handler.option(QImageIOHandler::Size).toSize(), QSize(48, 64));
        QCOMPARE(buffer.pos(), qint64(5));
        QCOMPARE(handler.option(QImageIOHandler::ImageFormat).toInt(), int(QImage::Format_RGB32));
        QCOMPARE(handler.option(QImageIOHandler::ScaledSize).toSize(), QSize(-1, -1));
        handler.setOption(QImageIOHandler::ScaledSize, QSize(24, 32));
        QCOMPARE(handler.option(QImageIOHandler::ScaledSize).toSize(), QSize(24, 32));
        // An option the handler does not support gives an invalid QVariant, in step with
        // supportsOption() below.
        QVERIFY(!handler.option(QImageIOHandler::Quality).isValid());
        QVERIFY(handler.supportsOption(QImageIOHandler::Size));
        QVERIFY(handler.supportsOption(QImageIOHandler::ScaledSize));
        QVERIFY(handler.supportsOption(QImageIOHandler::ImageFormat));
        QVERIFY(!handler.supportsOption(QImageIOHandler::Quality));
        QImage image;
        QVERIFY(handler.read(&image));
        QCOMPARE(image.size(), QSize(24, 32));
    }

    void probeLooksAtTheBytesInProcess_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("raw");
        const QByteArray dng = synthetic::dng(halves(1));
        const QByteArray tail(200, '\x07');
        QTest::newRow("dng") << "a.dng" << dng << true;
        QTest::newRow("dng under another name") << "a.jpg" << dng << true;
        QTest::newRow("orf") << "a.orf" << QByteArray("IIRO\x08\0\0\0") + tail << true;
        // The length is passed because the literal contains zero bytes; without it QByteArray
        // would stop at the first one.
        QTest::newRow("rw2") << "a.rw2" << QByteArray("IIU\0\x08\0\0\0", 8) + tail << true;
        QTest::newRow("raf") << "a.raf" << QByteArray("FUJIFILMCCD-RAW 0201") + tail << true;
        QTest::newRow("mrw") << "a.mrw" << QByteArray("\0MRM\0\0\0\x10", 8) + tail << true;
        QTest::newRow("x3f") << "a.x3f" << QByteArray("FOVb") + tail << true;
        // The literal is split because a hex escape takes in every hex digit after it, and the f
        // of ftyp would be read as part of \x18.
        QTest::newRow("cr3") << "a.cr3" << QByteArray("\0\0\0\x18" "ftypcrx ", 12) + tail << true;
        QTest::newRow("crw") << "a.crw" << QByteArray("II\x1a\0\0\0HEAPCCDR", 14) + tail << true;
        // The directory offset, little-endian 0x000186a0, is 100000, while the data is 208 bytes
        // long. The bytes alone cannot settle what this is, so the two rows below differ only in
        // name and expect opposite answers.
        const QByteArray farDirectory = QByteArray("II*\0\xa0\x86\x01\0", 8) + tail;
        QTest::newRow("tiff header, raw name") << "far.nef" << farDirectory << true;
        QTest::newRow("tiff header, plain name") << "far.tif" << farDirectory << false;
        QTest::newRow("plain tiff") << "plain.tif" << pictureBytes("TIFF") << false;
        QTest::newRow("plain tiff under a raw name") << "plain.nef" << pictureBytes("TIFF") << false;
        QTest::newRow("empty raw name") << "empty.nef" << QByteArray() << false;
        QTest::newRow("empty jpeg") << "empty.jpg" << QByteArray() << false;
        QTest::newRow("junk raw name") << "junk.cr2" << QByteArray(5000, '\x33') << false;
        QTest::newRow("truncated jpeg") << "cut.jpg" << pictureBytes("JPEG").left(60) << false;
        QTest::newRow("png under a raw name") << "png.arw" << pictureBytes("PNG") << false;
        QTest::newRow("png under a jpeg name") << "png.jpg" << pictureBytes("PNG") << false;
        QTest::newRow("text") << "notes.dng" << QByteArray("just some words\n") << false;
    }

    void probeLooksAtTheBytesInProcess()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, raw);
        const QString path = writeFile(bytes, name);
        QVERIFY(!path.isEmpty());
        // Each result starts as the wrong answer, so if the file does not open or the lambda stops
        // early the comparisons fail.
        bool fromFile = !raw, fromBuffer = !raw, plugin = !raw;
        const int launches = helperLaunchesOn([&] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return;
            fromFile = RawImageIOHandler::canReadDevice(&file);
            // An empty format makes the plugin judge by content, the same question canReadDevice()
            // answers.
            plugin = bool(RawImageIOPlugin().capabilities(&file, QByteArray()) & QImageIOPlugin::CanRead);
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            fromBuffer = RawImageIOHandler::canReadDevice(&buffer);
        });
        QCOMPARE(launches, 0);
        QCOMPARE(fromFile, raw);
        QCOMPARE(plugin, raw);
        // Without a name only the bytes speak.
        if (!name.startsWith(QLatin1String("far.")))
            QCOMPARE(fromBuffer, raw);
    }

    void junkStartsNoHelper_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // The format is recognised from the leading bytes, so the cut JPEG is still named "jpeg"
        // although its size and picture cannot be had.
        QTest::addColumn<QByteArray>("format"); // what the readers make of it
        QTest::newRow("empty raw name") << "e.nef" << QByteArray() << QByteArray();
        QTest::newRow("junk raw name") << "j.cr2" << QByteArray(5000, '\x33') << QByteArray();
        QTest::newRow("text raw name") << "t.dng" << QByteArray("just some words\n") << QByteArray();
        QTest::newRow("empty jpeg") << "e.jpg" << QByteArray() << QByteArray();
        QTest::newRow("truncated jpeg") << "c.jpg" << pictureBytes("JPEG").left(60) << QByteArray("jpeg");
        QTest::newRow("text jpeg") << "t.jpg" << QByteArray("just some words\n") << QByteArray();
    }

    // Every reader is asked about a file the named one refuses; none of that may start the helper.
    void junkStartsNoHelper()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, format);
        const QString path = writeFile(bytes, name);
        // These start as values the checks below reject, so the test cannot pass unless the lambda
        // has set them.
        QSize size(1, 1);
        bool read = true;
        QByteArray found = "?";
        const QtMessageHandler previous = qInstallMessageHandler(quietMessages);
        const int launches = helperLaunchesOn([&] {
            found = QImageReader::imageFormat(path);
            QImageReader reader(path);
            size = reader.size();
            read = !reader.read().isNull();
        });
        qInstallMessageHandler(previous);
        QCOMPARE(launches, 0);
        QVERIFY(!size.isValid());
        QVERIFY(!read);
        QCOMPARE(found, format);
    }

    void aRawFileStillStartsTheHelperToDecode()
    {
        const QString path = writeFile(synthetic::dng(halves(1)), QStringLiteral("decode.nef"));
        QImage image;
        // The counterpart of the tests that expect no launch: it shows that the counter does move
        // when a raw file is decoded on a fresh thread.
        const int launches = helperLaunchesOn([&] { image = QImageReader(path).read(); });
        QCOMPARE(launches, 1);
        QCOMPARE(image.size(), QSize(64, 48));
    }

    void capabilities_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("withRaw");
        QTest::addColumn<bool>("canRead");
        // With a format name given, the name alone decides: these rows get a buffer of junk and
        // still expect CanRead. The rows below pair names outside the list with real raw data and
        // expect a refusal; only an empty name leaves the decision to the content.
        for (const char *f : {"nef", "cr2", "crw", "arw", "raf", "dng", "srw", "pef", "dcr", "orf", "rw2",
                              "erf", "mrw", "tif", "tiff"})
            QTest::addRow("%s", f) << QByteArray(f) << false << true;
        QTest::newRow("x3f by content only") << QByteArray("x3f") << true << false;
        // The plugin itself matches lower-case names only; file names in capitals are covered by
        // everyRawSuffixReads.
        QTest::newRow("capitals") << QByteArray("NEF") << true << false;
        QTest::newRow("png") << QByteArray("png") << true << false;
        QTest::newRow("content") << QByteArray() << true << true;
        QTest::newRow("no raw content") << QByteArray() << false << false;
    }

    void capabilities()
    {
        QFETCH(QByteArray, format);
        QFETCH(bool, withRaw);
        QFETCH(bool, canRead);
        QBuffer buffer;
        buffer.setData(withRaw ? synthetic::dng(halves(1)) : QByteArray(100, '\x11'));
        buffer.open(QIODevice::ReadOnly);
        RawImageIOPlugin plugin;
        const QImageIOPlugin::Capabilities caps = plugin.capabilities(&buffer, format);
        QCOMPARE(bool(caps & QImageIOPlugin::CanRead), canRead);
        QVERIFY(!(caps & QImageIOPlugin::CanWrite));
        QCOMPARE(buffer.pos(), qint64(0));
    }

    void everyRawSuffixReads_data()
    {
        QTest::addColumn<QString>("name");
        // The bytes are the same DNG for each name, so the rows differ in nothing but the suffix
        // and its case.
        for (const char *s :
             {"nef", "orf", "rw2", "pef", "srw", "arw", "raf", "crw", "cr2", "erf", "dcr", "mrw", "dng"}) {
            QTest::addRow("%s", s) << QStringLiteral("picture.%1").arg(QLatin1String(s));
            QTest::addRow("%s in capitals", s)
                << QStringLiteral("PICTURE.%1").arg(QString::fromLatin1(s).toUpper());
        }
    }

    void everyRawSuffixReads()
    {
        QFETCH(QString, name);
        QImageReader reader(writeFile(synthetic::dng(halves(1)), name));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.size(), QSize(64, 48));
    }

    // The raw plugin also accepts the names tif and tiff, so an ordinary TIFF must still come out
    // right, both by file name and with the format given explicitly.
    void tiffStillReadsAsTiff()
    {
        const QImage picture = testsupport::makePicture(QSize(20, 10));
        const QString path = dir.filePath(QStringLiteral("plain.tif"));
        QVERIFY(picture.save(path, "TIFF"));
        QImageReader fromFile(path);
        // Both sides are converted to RGB32 so that a different pixel format chosen by the TIFF
        // reader does not count as a difference.
        QCOMPARE(fromFile.read().convertToFormat(QImage::Format_RGB32),
                 picture.convertToFormat(QImage::Format_RGB32));

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QBuffer buffer;
        buffer.setData(f.readAll());
        buffer.open(QIODevice::ReadOnly);
        QImageReader fromBuffer(&buffer, "tiff");
        QCOMPARE(fromBuffer.read().convertToFormat(QImage::Format_RGB32),
                 picture.convertToFormat(QImage::Format_RGB32));
    }

    void concurrentReads()
    {
        synthetic::Dng d = halves(6, 1);
        addPreview(d, true);
        const QString path = writeFile(synthetic::dng(d), QStringLiteral("shared.dng"));
        // Both reference pictures are read before any thread starts: the full one from the sensor
        // data, the small one from the preview, which is 24x32 once turned.
        const QImage full = QImageReader(path).read();
        QImageReader small(path);
        small.setScaledSize(QSize(12, 16));
        const QImage thumb = small.read();
        QVERIFY(!full.isNull() && !thumb.isNull());

        QAtomicInt mismatches;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < 3; ++i) {
                    QImageReader reader(path);
                    // Kinds alternate by thread and round: thread 0 reads full, small, full while
                    // thread 1 reads small, full, small. In each round two threads are due each
                    // kind, so both paths overlap.
                    if ((t + i) % 2)
                        reader.setScaledSize(QSize(12, 16));
                    if (reader.read() != ((t + i) % 2 ? thumb : full))
                        mismatches.ref();
                }
            });
        // Workers only count differences, and the count is checked here once all are joined. A
        // failed read counts too, since neither reference is null.
        for (std::thread &t : threads)
            t.join();
        QCOMPARE(mismatches.loadRelaxed(), 0);
    }

    void datastream()
    {
        QBuffer buffer;
        // The text is 30 bytes long. The first line with its newline takes offsets 0 to 10, 42
        // lies at 13 and 14, and the x at 18.
        buffer.setData(QByteArray("first line\n  42 -7x 3.5e2;\nabc"));
        buffer.open(QIODevice::ReadOnly);
        LibRawDatastream s(&buffer);
        QVERIFY(s.valid());
        QCOMPARE(s.size(), INT64(buffer.size()));

        char line[64];
        QCOMPARE(s.gets(line, sizeof line), line);
        QCOMPARE(QByteArray(line), QByteArray("first line\n"));
        int i = 0;
        QCOMPARE(s.scanf_one("%d", &i), 1);
        QCOMPARE(i, 42);
        // Leading blanks are skipped and reading stops right after the number's last digit, so the
        // position is 15.
        QCOMPARE(s.tell(), INT64(15));
        QCOMPARE(s.scanf_one("%d", &i), 1);
        QCOMPARE(i, -7);
        QCOMPARE(s.scanf_one("%d", &i), -1); // "x" is no number
        // The failed conversion has not consumed the x, which is still the next character.
        QCOMPARE(s.get_char(), int('x'));
        float f = 0;
        QCOMPARE(s.scanf_one("%f", &f), 1);
        QCOMPARE(f, 350.0f);
        // A format other than a number is refused with 0, as distinct from the -1 for text that
        // does not convert, and the target keeps its value.
        QCOMPARE(s.scanf_one("%s", &i), 0);
        QCOMPARE(i, -7);

        QCOMPARE(s.seek(-4, SEEK_END), 0);
        QCOMPARE(s.tell(), INT64(buffer.size() - 4));
        // Seeks are held within the data: from offset 26, going back 100 lands on 0, and 1000
        // lands on the end. An unknown origin such as 3 gives -1 and leaves the position alone.
        QCOMPARE(s.seek(-100, SEEK_CUR), 0);
        QCOMPARE(s.tell(), INT64(0));
        QCOMPARE(s.seek(0, 3), -1);
        QCOMPARE(s.tell(), INT64(0));
        QCOMPARE(s.seek(1000, SEEK_SET), 0);
        QVERIFY(s.eof());
        QCOMPARE(s.get_char(), -1);

        QCOMPARE(s.seek(buffer.size() - 7, SEEK_SET), 0);
        char items[20];
        // Seven bytes are left, from offset 23. That makes three whole items of two bytes, which
        // is the count returned, but the odd last byte is consumed as well, so the stream is at
        // its end.
        QCOMPARE(s.read(items, 2, 10), 3);
        QVERIFY(s.eof());
        QCOMPARE(s.get_char(), -1);
        QCOMPARE(s.gets(line, sizeof line), static_cast<char *>(nullptr));
        QCOMPARE(s.scanf_one("%d", &i), -1);
        QCOMPARE(s.make_jas_stream(), static_cast<void *>(nullptr));
    }
};

// The class with Q_OBJECT is declared in this source file, so the generated moc code has to be
// included after it.
VEMLARIX_TEST_MAIN(TestRawReader)
#include "tst_rawreader.moc"
