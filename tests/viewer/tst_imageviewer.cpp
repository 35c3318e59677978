/*
 * Drives the viewer widget against real picture files written to a temporary folder and checks
 * what it shows and what it writes back into the folder list. A typical test writes its files,
 * rebuilds the shared record list, points a fresh viewer at that list, asks for a picture by name,
 * then compares the pixmap, the view transform, the texts and the record. The viewer works on the
 * address of the list, so a test sees the viewer's changes in the records and the viewer sees a
 * list replaced under it. Much of the loading goes on after a call returns, so checks on reloaded
 * or resampled pictures first wait for the viewer to settle. Helpers at the top build pictures and
 * PNG chunks byte by byte where a normal writer would not give the wanted file.
 */
#include "faxtiff.h"
#include "heldpicture.h"
#include "hostilepictures.h"
#include "testsupport.h"
#include "viewerfixture.h"
#include "wildpictures.h"

#include "store/folderlist.h"
#include "store/jpginfo.h"
#include "viewer/imageviewer.h"
#include "viewer/zoommath.h"

#include <QBuffer>
#include <QGraphicsEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QImageReader>
#include <QImageWriter>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtEndian>

#include <zlib.h>

namespace {

// Four flat quarters, so that a turned or mirrored copy is easy to recognise after JPEG coding.
QImage quarters(const QSize &size)
{
    // Red is top left, green top right, blue bottom left and yellow bottom right. Integer division
    // picks the colour: in a 64 x 32 picture the pixel (40, 20) gives 80 / 64 = 1 and 40 / 32 = 1,
    // so index 1 + 2 * 1 = 3, yellow.
    QImage image(size, QImage::Format_RGB32);
    const QRgb colours[4] = {qRgb(230, 20, 20), qRgb(20, 230, 20), qRgb(20, 20, 230), qRgb(230, 230, 20)};
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, colours[(x * 2 / size.width()) + 2 * (y * 2 / size.height())]);
    return image;
}

// A PNG chunk: length, type, data and the CRC over type and data.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    // The length field counts the data alone, not the type or the CRC. Eleven bytes of data thus
    // give the length 11 in a chunk of 4 + 4 + 11 + 4 = 23 bytes.
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    chunk += type + data;
    // The length is left out of the checksum; with it included, a PNG reader would find a wrong
    // CRC in the chunk.
    const QByteArray crcOver = type + data;
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(crcOver.constData()), uInt(crcOver.size()));
    QByteArray tail(4, '\0');
    qToBigEndian<quint32>(quint32(crc), tail.data());
    return chunk + tail;
}

// A small PNG whose compressed text chunk (keyword "Comment") expands to `textBytes` bytes of
// `word` repeated, after a short plain one ("Title").
QString writePngWithLargeText(const QString &path, int textBytes, const QByteArray &word)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!testsupport::makePicture(QSize(16, 12)).save(&buffer, "PNG"))
        return QString();
    QByteArray text;
    // Whole words are added until the size is reached, so the text can run past textBytes by up to
    // one byte less than a word. The 12-byte word used below fits 6 MiB exactly, 524288 times.
    while (text.size() < textBytes)
        text += word;
    // compressBound gives the worst case for this input. compress2 takes packedSize as the room
    // available and changes it to the bytes really written, which is why the array is shortened
    // afterwards; without that, unused zero bytes would end up in the chunk.
    uLongf packedSize = compressBound(uLong(text.size()));
    QByteArray packed(int(packedSize), '\0');
    if (compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef *>(text.constData()), uLong(text.size()), 9) != Z_OK)
        return QString();
    packed.resize(int(packedSize));
    // The lengths are given by hand because the literals hold zero bytes, at which a plain C
    // string would end. "Title", a zero and "Small" make 5 + 1 + 5 = 11. After "Comment" the first
    // zero ends the keyword and the second is the compression method, so 7 + 1 + 1 = 9.
    const QByteArray chunks = pngChunk("tEXt", QByteArray("Title\0Small", 11)) +
                              pngChunk("zTXt", QByteArray("Comment\0\0", 9) + packed);
    // The 25 bytes of the header chunk are 4 for the length, 4 for the type, 13 of data and 4 for
    // the CRC. The header has to stay the first chunk of a PNG, so the texts cannot go any
    // earlier.
    png.insert(8 + 25, chunks); // after the signature and the header chunk
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(png) != png.size())
        return QString();
    return path;
}

// Builds the list as the viewer expects it, sorted, so the order of the arguments does not matter
// but positions in the result do. Folders come before files: with two folders and a.png, m.png and
// n.png, n.png is at index 4.
QList<JpgInfo> listOf(const QStringList &files, const QStringList &folders = {})
{
    QList<JpgInfo> list;
    for (const QString &d : folders)
        list.append(JpgInfo::newEntry(d, true));
    for (const QString &f : files)
        list.append(JpgInfo::newEntry(f, false));
    folderlist::sortList(list);
    return list;
}

// The tolerance of 60 per channel leaves room for JPEG losses, yet cannot confuse two quarters:
// each pair of their colours differs by 210 (230 against 20) in at least one channel.
bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 60 && qAbs(qGreen(a) - qGreen(b)) < 60 && qAbs(qBlue(a) - qBlue(b)) < 60;
}

} // namespace

// One temporary folder serves the whole class, so a file written by one test or data row is still
// there for the next. Tests that need a certain file write it again under its name, and a name
// meant to be absent, such as gone.jpg, must not be written by another test.
class TestImageViewer : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    // Viewers get the address of this member, so assigning a new list changes what a living viewer
    // works on. References taken from it through record() hold only until the next assignment.
    QList<JpgInfo> list;
    QStringList warnings;

    // Closes the next message box and keeps its text.
    void expectWarning()
    {
        // Has to be called before the action that opens the box. A modal box runs its own event
        // loop and blocks the caller, and the timer queued here fires inside that loop. If no box
        // is open when it fires, it does nothing; each call deals with one box at most.
        QTimer::singleShot(0, this, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                warnings << box->text();
                box->accept();
            }
        });
    }

    // The size given here is what the expected fitted sizes in the data tables are worked out
    // from. With no settings passed, the defaults of ViewerSettings apply.
    void setUpViewer(ImageViewer &v, const QSize &size, int zoomMode, const ViewerSettings &s = {})
    {
        showViewer(v, &list, tmp.path(), size, zoomMode, s);
    }

    // The name must be in the list, as the index found is used without a check. The reference is
    // to the list's own entry, so writing through it changes what the viewer reads.
    JpgInfo &record(const QString &name) { return list[folderlist::findFileThenFolder(list, name)]; }

private slots:
    // Qt Test calls this once before the others and runs none of them if it fails, so the tests
    // can use the folder without checking it again.
    void initTestCase() { QVERIFY(tmp.isValid()); }

    void init()
    {
        // Qt Test calls this before each test function and, for a test with a data table, before
        // each row. The files in the folder are left as they are.
        list.clear();
        warnings.clear();
    }

    void findsRecordsByExactName()
    {
        QVERIFY(!testsupport::writePicture(tmp.path(), "IMG.JPG", QSize(40, 30), "JPG").isEmpty());
        ImageViewer v;
        // The list holds two folders and no file, so "sub1" is a name that exists but must still
        // be refused as a picture.
        list = listOf({}, {"sub1", "sub2"});
        setUpViewer(v, QSize(100, 80), zoommath::FitBoth);
        QVERIFY(!v.refresh_iter3("sub1"));
        // A name that is not a file record shows nothing to the user.
        expectWarning();
        QVERIFY(!v.request_file("sub1"));
        // Lets the armed timer run out here. Otherwise it would stay pending and could close a box
        // that belongs to a later step.
        QTest::qWait(0);
        QVERIFY(warnings.isEmpty());
        QVERIFY(v.isEmpty());

        list = listOf({"IMG.JPG", "b.jpg"}, {"sub1"});
        // The file is IMG.JPG, so the lower-case name must fail even on a file system that would
        // open it: names are matched against the list, not the disk. An empty name is refused too.
        QVERIFY(!v.refresh_iter3("img.jpg"));
        QVERIFY(!v.refresh_iter3(QString()));
        QVERIFY(showPicture(v, "IMG.JPG"));
        QCOMPARE(v.get_current_dirfn(), tmp.path() + "/IMG.JPG");
        // A failed name keeps the shown picture.
        QVERIFY(!v.request_file("img.jpg"));
        QCOMPARE(v.get_current_fn(), QString("IMG.JPG"));
        QVERIFY(v.current_record());
        QTRY_VERIFY(!v.is_loading());
    }

    void fitViewDecodesAtFittedSize_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QString>("sizeText");
        // The smaller of the two scales wins. For 400 x 300 in 100 x 80 they are 0.25 and 0.267,
        // which gives 100 x 75. Turned by 90 degrees the picture is 300 x 400, the scales are
        // 0.333 and 0.2, and the result is 60 x 80.
        QTest::newRow("fit both") << QSize(400, 300) << 0 << int(zoommath::FitBoth) << QSize(100, 75)
                                  << "400 x 300";
        QTest::newRow("fit both, turned")
            << QSize(400, 300) << 90 << int(zoommath::FitBoth) << QSize(60, 80) << "300 x 400";
        // Only the width limits the scale here, so the height of 332 runs far past the 80 of the
        // view. The scale is 83 / 100 = 0.83, and 400 * 0.83 = 332.
        QTest::newRow("fit width, tall")
            << QSize(100, 400) << 0 << int(zoommath::FitWidth) << QSize(83, 332) << "100 x 400";
        QTest::newRow("small stays whole")
            << QSize(50, 40) << 0 << int(zoommath::FitBoth) << QSize(50, 40) << "50 x 40";
    }

    void fitViewDecodesAtFittedSize()
    {
        QFETCH(QSize, stored);
        QFETCH(int, rotation);
        QFETCH(int, mode);
        QFETCH(QSize, shown);
        QFETCH(QString, sizeText);
        QVERIFY(!testsupport::writePicture(tmp.path(), "p.png", stored, "PNG").isEmpty());
        list = listOf({"p.png"});
        // Set before the picture is asked for, so the turn is part of the first load and not a
        // change made to a shown picture.
        record("p.png").rotation = qint16(rotation);
        ImageViewer v;
        setUpViewer(v, QSize(100, 80), mode);
        QSignalSpy loaded(&v, &ImageViewer::imageLoaded);
        QVERIFY(showPicture(v, "p.png"));
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(v.get_current_pixmap().size(), shown);
        QCOMPARE(v.get_pixmapItem()->pixmap().size(), shown);
        // The pixmap already has the fitted size, so the view must not scale it a second time.
        QVERIFY(v.transform().isIdentity());
        QCOMPARE(v.get_size_text(), sizeText);
        // The width is that of the stored file even for a turned picture: in the row turned by 90
        // degrees it stays 400 while the size text says "300 x 400".
        QCOMPARE(v.get_image_width(), stored.width());
        // The two ratios are reciprocals. A picture of 400 x 300 shown at 100 x 75 has 4 original
        // pixels to one shown, and 4 * 0.25 = 1.
        QVERIFY(qAbs(v.get_ratio_to_original() * v.get_fv_ratio3() - 1) < 1e-6);
        // From the ring the size text is the same.
        QVERIFY(v.unload());
        QVERIFY(showPicture(v, "p.png"));
        QCOMPARE(v.get_size_text(), sizeText);
        QCOMPARE(v.get_current_pixmap().size(), shown);
    }

    void exifAutoRotation_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("hflip");
        // The expected state comes from the same mapping the program offers, so these columns
        // check that it reaches the record. Whether the mapping itself is right is checked in the
        // test against Qt's own reading. The vertical flag gets no column because the test expects
        // it to be true for all eight values.
        for (int o = 1; o <= 8; ++o) {
            int r;
            bool h, vf;
            QVERIFY(zoommath::fromExifOrientation(o, &r, &h, &vf));
            QTest::addRow("orientation %d", o) << o << r << h;
        }
    }

    void exifAutoRotation()
    {
        QFETCH(int, orientation);
        QFETCH(int, rotation);
        QFETCH(bool, hflip);
        const QString name = QString("o%1.jpg").arg(orientation);
        const QString path =
            testsupport::writeJpegWithOrientation(tmp.path(), name, quarters(QSize(64, 32)), orientation);
        QVERIFY(!path.isEmpty());
        list = listOf({name});
        ViewerSettings s;
        // EXIF is only looked at with this setting on; exifLeftAloneUnlessWanted checks the
        // default.
        s.autoRotate = true;
        ImageViewer v;
        setUpViewer(v, QSize(400, 400), zoommath::PreviousZoom, s);
        QSignalSpy thumbs(&v, &ImageViewer::rewrite_thumbnail_signal);
        QVERIFY(showPicture(v, name));
        const JpgInfo &rec = record(name);
        QCOMPARE(int(rec.rotation), rotation);
        QCOMPARE(rec.hflip, hflip);
        QVERIFY(rec.vflip);
        // Orientation 1 means upright, so the record does not change and no thumbnail has to be
        // redrawn. The other seven change the record and must announce it exactly once.
        QCOMPARE(thumbs.count(), orientation == 1 ? 0 : 1);
        if (!thumbs.isEmpty())
            QCOMPARE(thumbs.first(), (QList<QVariant>{0, 0}));

        // The picture shows as the toolkit's own EXIF-aware reading shows it.
        QImageReader upright(path);
        // QImageReader ignores the orientation tag unless told otherwise, and the comparison would
        // then be with the picture as stored.
        upright.setAutoTransform(true);
        const QImage expected = upright.read();
        const QImage shown = v.get_current_pixmap().toImage();
        QCOMPARE(shown.size(), expected.size());
        // The points lie four pixels in from each corner, well inside the flat quarters. All four
        // are needed to tell a turn from a mirrored copy, as a single corner can have the right
        // colour in several orientations.
        for (const QPoint &p : {QPoint(4, 4), QPoint(shown.width() - 5, 4), QPoint(4, shown.height() - 5),
                                QPoint(shown.width() - 5, shown.height() - 5)})
            QVERIFY2(near(shown.pixel(p), expected.pixel(p)),
                     qPrintable(QString("at %1,%2").arg(p.x()).arg(p.y())));

        // Once turned, the record is no longer untouched: EXIF is not consulted again.
        v.get_pixmapQueue().invalidate_all();
        // The ring has just been emptied, so the file is decoded again with its orientation tag
        // still in place. If the tag were applied a second time, the signal count would go up.
        QVERIFY(showPicture(v, name));
        QCOMPARE(thumbs.count(), orientation == 1 ? 0 : 1);
    }

    void exifLeftAloneUnlessWanted()
    {
        const QString path =
            testsupport::writeJpegWithOrientation(tmp.path(), "six.jpg", quarters(QSize(64, 32)), 6);
        QVERIFY(!path.isEmpty());
        list = listOf({"six.jpg"});
        ImageViewer v;
        setUpViewer(v, QSize(400, 400), zoommath::FitBoth);
        QSignalSpy thumbs(&v, &ImageViewer::rewrite_thumbnail_signal);
        QVERIFY(showPicture(v, "six.jpg"));
        QVERIFY(record("six.jpg").isUntouched());
        // Orientation 6 is a quarter turn, so a picture turned by mistake would be 32 x 64.
        QCOMPARE(v.get_current_pixmap().size(), QSize(64, 32));

        // A record already turned by the user keeps its own state.
        ViewerSettings s;
        s.autoRotate = true;
        v.set_settings(s);
        // Any turn in the record counts as the user's choice. Were the tag still followed, this
        // 180 would be replaced by the quarter turn that orientation 6 asks for.
        record("six.jpg").rotation = 180;
        v.get_pixmapQueue().invalidate_all();
        QVERIFY(showPicture(v, "six.jpg"));
        QCOMPARE(int(record("six.jpg").rotation), 180);
        QCOMPARE(thumbs.count(), 0);
    }

    // Pictures whose reader states a negative height (a BMP stored top down) or no size before
    // reading (ICNS) are shown fitted, the right way up, in both view modes.
    void pictureOfUntoldSizeIsShown_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QString>("stored");
        // In the fit rows the smaller scale decides: 200 x 100 in a view of 100 x 80 is halved to
        // 100 x 50, and 128 x 128 is scaled by 80 / 128 to 80 x 80. In the zoom rows the pixmap is
        // the whole picture.
        QTest::newRow("top-down BMP, fit")
            << "top-down.bmp" << int(zoommath::FitBoth) << QSize(100, 50) << "200 x 100";
        QTest::newRow("top-down BMP, zoom")
            << "top-down.bmp" << int(zoommath::ZoomByFactor) << QSize(200, 100) << "200 x 100";
        QTest::newRow("ICNS, fit") << "icon.icns" << int(zoommath::FitBoth) << QSize(80, 80) << "128 x 128";
        QTest::newRow("ICNS, zoom") << "icon.icns" << int(zoommath::ZoomByFactor) << QSize(128, 128)
                                    << "128 x 128";
    }
    void pictureOfUntoldSizeIsShown()
    {
        QFETCH(QString, name);
        QFETCH(int, mode);
        QFETCH(QSize, shown);
        const QString path = tmp.filePath(name);
        if (name.endsWith(".icns")) {
            // Both writing and reading ICNS depend on the image plugins installed, so the rows are
            // skipped where there is no reader.
            if (!QImageReader::supportedImageFormats().contains("icns"))
                QSKIP("This system's Qt has no ICNS reader");
            // The icon is red in its upper half and blue in its lower half, the same layout the
            // checks below expect of the BMP.
            QImage icon(128, 128, QImage::Format_ARGB32);
            icon.fill(Qt::blue);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 128; ++x)
                    icon.setPixel(x, y, qRgb(255, 0, 0));
            QImageWriter writer(path, "icns");
            QVERIFY2(writer.write(icon), qPrintable(writer.errorString()));
            QImageReader told(path);
            QVERIFY(!told.size().isValid()); // the path under test: no size before the read
        } else {
            QVERIFY(hostile::writeBytes(path, wild::topDownBmp(QSize(200, 100))));
        }
        list = listOf({name});
        ImageViewer v;
        setUpViewer(v, QSize(100, 80), mode);
        QVERIFY(showPicture(v, name));
        const QImage picture = v.get_current_pixmap().toImage();
        QCOMPARE(picture.size(), shown);
        // One sample near the top and one near the bottom: red above blue proves the picture is
        // the right way up, as a BMP whose negative height was not understood would show the
        // colours swapped. Both keep a little away from the edge.
        QCOMPARE(QColor(picture.pixel(picture.width() / 2, 2)), QColor(Qt::red));
        QCOMPARE(QColor(picture.pixel(picture.width() / 2, picture.height() - 3)), QColor(Qt::blue));
        QTEST(v.get_size_text(), "stored");
        QCOMPARE(v.get_unreadable_text(), QString());
    }

    // An icon family is shown at its largest picture, as an icon file is.
    void icnsIsShownAtItsLargestIcon()
    {
        if (!QImageReader::supportedImageFormats().contains("icns"))
            QSKIP("This system's Qt has no ICNS reader");
        QVERIFY(hostile::writeBytes(tmp.filePath("app.icns"), wild::icnsFamily()));
        list = listOf({"app.icns"});
        ImageViewer v;
        setUpViewer(v, QSize(300, 300), zoommath::ZoomByFactor);
        QVERIFY(showPicture(v, "app.icns"));
        // The size text tells which picture of the family was taken; a smaller one scaled up would
        // still state its own size here.
        QCOMPARE(v.get_size_text(), QString("1024 x 1024"));
        QCOMPARE(QColor(v.get_current_pixmap().toImage().pixel(10, 10)), QColor(Qt::blue));
    }

    // Data after a JPEG's end marker (a phone's video behind its photo) is no part of the picture
    // and no sign of a cut; a file that ends before its marker is cut short.
    void endOfTheJpegIsItsEndMarker_data()
    {
        QTest::addColumn<QByteArray>("tail"); // appended to the whole file
        QTest::addColumn<int>("cut");         // bytes taken off the end first
        QTest::addColumn<bool>("cutShort");
        // The literal is split after \x18 because the "f" that follows is a hexadecimal digit and
        // would be drawn into the escape. The first four bytes hold the length of this block, 0x18
        // = 24, which is also the length passed to keep the zero bytes.
        QByteArray video("\0\0\0\x18" "ftypmp42\0\0\0\0mp42isom", 24);
        // The filler runs through the values 0 to 250, so the byte 0xff never occurs in the tail
        // and no JPEG marker can be found there by chance.
        for (int i = 0; i < 20000; ++i)
            video.append(char(i % 251));
        QTest::newRow("whole") << QByteArray() << 0 << false;
        QTest::newRow("motion photo") << video << 0 << false;
        QTest::newRow("cut short") << QByteArray() << 600 << true;
        // Taking off two bytes removes just the end marker of the outer picture. The small JPEG
        // inside the APP1 segment still has one, which a plain search for the marker bytes would
        // take for the real end.
        QTest::newRow("cut short, end marker inside a thumbnail") << QByteArray() << 2 << true;
    }
    void endOfTheJpegIsItsEndMarker()
    {
        QFETCH(QByteArray, tail);
        QFETCH(int, cut);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(testsupport::makePicture(QSize(320, 240)).save(&buffer, "JPG", 90));
        // The row is recognised by its tag, so this word has to stay in the tag of the row that
        // needs the embedded thumbnail.
        if (QByteArray(QTest::currentDataTag()).contains("thumbnail")) {
            // An APP1 segment holding a small JPEG, end marker and all, right after SOI.
            QByteArray small;
            QBuffer smallBuffer(&small);
            smallBuffer.open(QIODevice::WriteOnly);
            QVERIFY(testsupport::makePicture(QSize(32, 24)).save(&smallBuffer, "JPG", 80));
            const QByteArray payload = QByteArray("Exif\0\0", 6) + small;
            QByteArray segment("\xff\xe1", 2);
            // The segment length is stored high byte first and counts its own two bytes but not
            // the marker, hence the + 2. A payload of 1000 bytes gives 1002, stored as 0x03 and
            // 0xea. The two bytes cannot hold more than 65535, so the thumbnail has to be small.
            segment += char((payload.size() + 2) >> 8);
            segment += char((payload.size() + 2) & 0xff);
            jpeg.insert(2, segment + payload);
        }
        // The cut is made before the tail is added, so a row could use both. With a cut of 0 and
        // no tail the file stays whole.
        jpeg = jpeg.left(jpeg.size() - cut) + tail;
        QVERIFY(hostile::writeBytes(tmp.filePath("photo.jpg"), jpeg));
        list = listOf({"photo.jpg"});
        ImageViewer v;
        setUpViewer(v, QSize(200, 200), zoommath::FitBoth);
        QVERIFY(showPicture(v, "photo.jpg"));
        // A picture that was cut short is still shown; only the flag tells the two cases apart.
        QVERIFY(!v.get_current_pixmap().isNull());
        QTEST(v.is_cut_short(), "cutShort");
    }

    // A fax page Qt's TIFF reader cannot read small is fitted from the whole page, reduced right.
    void faxTiffIsFitted()
    {
        const int width = 1700, height = 2200;
        QVERIFY(faxtiff::write(tmp.filePath("fax.tif"), width, height,
                               [height](int y, std::vector<unsigned char> &row) { faxtiff::thirds(height, y, row); }));
        // Checks that the file really takes the path under test. If the reader could scale while
        // decoding, the reduction of the whole page would not be reached.
        QVERIFY(!QImageReader(tmp.filePath("fax.tif")).supportsOption(QImageIOHandler::ScaledSize));
        list = listOf({"fax.tif"});
        ImageViewer v;
        setUpViewer(v, QSize(300, 300), zoommath::FitBoth);
        QVERIFY(showPicture(v, "fax.tif"));
        const QImage shown = v.get_current_pixmap().toImage();
        QCOMPARE(shown.height(), 300);
        // The height decides the scale: 300 * 1700 / 2200 is 231 in whole numbers, and one pixel
        // either way is allowed for rounding.
        QVERIFY(qAbs(shown.width() - 300 * width / height) <= 1);
        QCOMPARE(v.get_size_text(), QString("1700 x 2200"));
        // The three samples lie in the middle column, one in each third of the 300 rows. The upper
        // must be black, the lower white and the middle near half grey, which a reduction that
        // merely picked single pixels from a black and white page would not give.
        const auto grey = [&shown](int y) { return qGray(shown.pixel(shown.width() / 2, y)); };
        QVERIFY2(grey(10) < 10, qPrintable(QString::number(grey(10))));
        QVERIFY2(qAbs(grey(150) - 128) < 16, qPrintable(QString::number(grey(150))));
        QVERIFY2(grey(290) > 245, qPrintable(QString::number(grey(290))));
    }

    void readAheadIsShownFromTheRing()
    {
        for (const char *n : {"a.png", "b.png", "c.png"})
            QVERIFY(!testsupport::writePicture(tmp.path(), n, QSize(200, 100), "PNG").isEmpty());
        list = listOf({"a.png", "b.png", "c.png"}, {"sub"});
        ImageViewer v;
        setUpViewer(v, QSize(100, 80), zoommath::FitBoth);
        QVERIFY(showPicture(v, "a.png"));
        // The return value only says that the name was found in the list. The reading goes on in
        // the background, so the result has to be waited for in the ring.
        QVERIFY(v.push_pixmap_in_queue("b.png"));
        QVERIFY(!v.push_pixmap_in_queue("missing.png"));
        QVERIFY(v.push_pixmap_in_queue("sub")); // folder entries are found too, and give no picture
        const QString b = tmp.path() + "/b.png";
        QPixmap cached;
        // The ring is keyed by the full path, not by the bare name that the viewer's calls take.
        QTRY_VERIFY(v.get_pixmapQueue().find(b, &cached, nullptr));
        QCOMPARE(cached.size(), QSize(100, 50));
        // The shown picture is not touched by reading ahead.
        QCOMPARE(v.get_current_fn(), QString("a.png"));
        QCOMPARE(v.get_current_pixmap().size(), QSize(100, 50));

        QVERIFY(showPicture(v, "b.png"));
        // A cache key is shared by copies of one pixmap and differs for a newly decoded one, so
        // equal keys prove that the read-ahead picture was used and the file was not decoded
        // again.
        QCOMPARE(v.get_current_pixmap().cacheKey(), cached.cacheKey());
        QCOMPARE(v.get_pixmapQueue().names().last(), b);

        // A resize invalidates what was read for the old size: the picture is read again for the
        // new one, and the ring keeps nothing read for the old size.
        v.resize(60, 60);
        QTRY_COMPARE(v.get_current_pixmap().size(), QSize(60, 30));
        QPixmap again;
        // Whether the new reading has already reached the ring is left open, so it is checked only
        // if found. What must not happen is that the pixmap of 100 x 50 is still there for a view
        // that now needs 60 x 30.
        if (v.get_pixmapQueue().find(b, &again, nullptr)) {
            QVERIFY(again.cacheKey() != cached.cacheKey());
            QCOMPARE(again.size(), QSize(60, 30));
        }
    }

    // The docks wobble after a selection: a size that comes back keeps what was read for it, a
    // size that changed reads again once it has settled.
    void aResizeThatComesBackKeepsWhatWasRead()
    {
        for (const char *n : {"a.png", "b.png"})
            QVERIFY(!testsupport::writePicture(tmp.path(), n, QSize(200, 100), "PNG").isEmpty());
        list = listOf({"a.png", "b.png"}, {});
        ImageViewer v;
        setUpViewer(v, QSize(100, 80), zoommath::FitBoth);
        QVERIFY(showPicture(v, "a.png"));
        QVERIFY(v.push_pixmap_in_queue("b.png"));
        const QString b = tmp.path() + "/b.png";
        QTRY_VERIFY(v.get_pixmapQueue().find(b, nullptr, nullptr));
        const qint64 shown = v.get_current_pixmap().cacheKey();
        v.set_no_resize_false(); // as the load does 10 ms later: the wobble comes after it

        v.resize(101, 80);
        // Handles the first resize before the second is made, so the viewer really passes through
        // the width of 101 instead of ending where it began.
        QCoreApplication::processEvents();
        v.resize(100, 80);
        QCoreApplication::processEvents();
        v.reload_after_resize(); // as the timer does once the size has settled
        // The settled size is the one the pictures were read for, so both the picture read ahead
        // and the one shown must be the same as before.
        QVERIFY(v.get_pixmapQueue().find(b, nullptr, nullptr));
        QCOMPARE(v.get_current_pixmap().cacheKey(), shown);

        v.resize(60, 60);
        QCoreApplication::processEvents();
        v.reload_after_resize();
        // The ring is emptied at once, while the shown picture is replaced later. The order of the
        // checks follows that: first the empty ring, then the wait for a new cache key.
        QVERIFY(!v.get_pixmapQueue().find(b, nullptr, nullptr));
        // Read again on a worker: the stretched picture stays until then.
        QTRY_VERIFY(v.get_current_pixmap().cacheKey() != shown);
        QCOMPARE(v.get_current_pixmap().size(), QSize(60, 30));
        QCOMPARE(v.get_current_fn(), QString("a.png"));
    }

    void recordFollowsTheListAcrossRebuilds()
    {
        for (const char *n : {"m.png", "n.png"})
            QVERIFY(!testsupport::writePicture(tmp.path(), n, QSize(200, 200), "PNG").isEmpty());
        list = listOf({"m.png", "n.png"});
        ImageViewer v;
        setUpViewer(v, QSize(100, 80), zoommath::PreviousZoom);
        QVERIFY(showPicture(v, "n.png"));
        QCOMPARE(v.current_record_index(), 1);

        // The main window rebuilds the list: the viewer finds its record at the new place.
        list = listOf({"a.png", "m.png", "n.png"}, {"d1", "d2"});
        // The viewer is not told about the new list. The index follows from the folder and name of
        // the shown picture, and two folders, a.png and m.png now stand before it.
        QCOMPARE(v.current_record_index(), 4);
        // A target of -1 asks for a plain step in the given direction, so the default zoom of 100
        // becomes 110. The check on m.png guards against writing to a stale position.
        QVERIFY(v.zoom_step(1, -1));
        QCOMPARE(record("n.png").zoom, 110.f);
        QCOMPARE(record("m.png").zoom, 100.f);

        // Gone from the list: nothing is written anywhere, and commands report failure.
        list = listOf({"m.png"});
        QVERIFY(!v.current_record());
        QVERIFY(!v.zoom_step(1, -1));
        QVERIFY(!v.rotate(90));
        // Moves the bar and then calls the handler directly. The only record left belongs to
        // another picture, so its scroll position and zoom must stay at their defaults.
        v.horizontalScrollBar()->setValue(5);
        v.scrollBar_changed();
        QCOMPARE(list.first().scroll_pos_zoom, QPoint());
        QCOMPARE(list.first().zoom, 100.f);
    }

    void unreadablePictureShowsEmpty_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("fit") << int(zoommath::FitWidth);
        QTest::newRow("zoom") << int(zoommath::ZoomByFactor);
    }

    void unreadablePictureShowsEmpty()
    {
        QFETCH(int, mode);
        QFile f(tmp.filePath("broken.jpg"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file begins with the start marker of a JPEG and the marker of a first segment, so it
        // looks like one at its start, and what follows cannot be decoded. The second name in the
        // list has no file at all.
        f.write("\xff\xd8\xff\xe0 not really a picture");
        f.close();
        list = listOf({"broken.jpg", "gone.jpg"});
        ImageViewer v;
        setUpViewer(v, QSize(100, 80), mode);
        for (const QString &name : {QString("broken.jpg"), QString("gone.jpg")}) {
            QSignalSpy loaded(&v, &ImageViewer::imageLoaded);
            QVERIFY(showPicture(v, name));
            // An unreadable picture still counts as the current one, unlike the state after
            // unload(): the viewer keeps its name and accepts commands for it.
            QVERIFY(!v.isEmpty());
            QVERIFY(loaded.count() >= 1);
            QVERIFY(v.get_current_pixmap().isNull());
            // No size for a picture that was not read: a word says so.
            QCOMPARE(v.get_size_text(), QString("unreadable"));
            // With no picture there is no size to divide by. The ratios must still be finite,
            // since later zoom steps and the view transform are calculated from them.
            QVERIFY(std::isfinite(v.get_fv_ratio3()) && v.get_fv_ratio3() > 0);
            QVERIFY(std::isfinite(v.get_ratio_to_original()));
            // Fitting needs a size and reports failure. Zooming and turning change the record and
            // so succeed without a pixmap.
            QVERIFY(!v.fit_in_zoom_view(zoommath::FitBoth));
            QVERIFY(v.zoom_step(-1, -1));
            QVERIFY(v.zoom_step(-1, -1));
            QVERIFY(std::isfinite(v.transform().m11()));
            QVERIFY(v.rotate(90));
            QVERIFY(v.get_unscaledPixmap().isNull());
        }
    }

    // Each kind of picture that cannot be shown puts its reason over the empty view, in both view
    // modes, and the bomb is refused before a pixel is decoded.
    void unreadablePictureSaysWhy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // empty: the 50000 x 50000 PNG
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("word");
        const QString damaged = "Cannot read this picture: the file is damaged or not a picture";
        const QString tooLarge = "Cannot read this picture: it is too large (50000 x 50000)";
        // Each kind of file is tried in both view modes. The long text goes over the view and the
        // short word takes the place of the size; a picture refused for its size has a word of its
        // own, the others share one.
        for (int mode : {int(zoommath::FitBoth), int(zoommath::ZoomByFactor)}) {
            // The mode is put in front of the row's name, as the same kinds of file occur twice in
            // the table.
            const QByteArray m = mode == zoommath::FitBoth ? "fit: " : "zoom: ";
            QTest::newRow((m + "PNG bomb").constData())
                << "bomb.png" << QByteArray() << mode << tooLarge << "too large";
            QTest::newRow((m + "truncated JPEG").constData())
                << "cut.jpg" << hostile::truncatedJpeg() << mode << damaged << "unreadable";
            QTest::newRow((m + "not a picture").constData())
                << "notes.jpg" << QByteArray("shopping list\n") << mode << damaged << "unreadable";
            QTest::newRow((m + "grey TGA").constData())
                << "grey.tga" << wild::tgaFile(3, 8) << mode
                << "Cannot read this picture: this kind of picture is not supported here (TGA)"
                << "unreadable";
            QTest::newRow((m + "cursor whose directory counts its mask").constData())
                << "mask.cur" << wild::curFile(1, true) << mode
                << "Cannot read this picture: this kind of picture is not supported here (CUR)"
                << "unreadable";
            // The same cursor with its data cut off must be called damaged and not unsupported:
            // the reason has to follow from the contents and not from the file type alone.
            QTest::newRow((m + "cursor cut in its mask").constData())
                << "cut.cur" << wild::curFile(1, true, 64) << mode << damaged << "unreadable";
            QTest::newRow((m + "raw that kills the decoder").constData())
                << "crash.dng" << hostile::crashingRaw() << mode
                << "Cannot read this picture: the camera-raw decoder failed"
                << "unreadable";
        }
    }
    void unreadablePictureSaysWhy()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, mode);
        const QString path = tmp.filePath(name);
        // A row without bytes stands for the huge PNG. It is written the first time and found
        // again when the second view mode runs. Its 50000 x 50000 pixels would take 10 GB at four
        // bytes each, so it can only pass if nothing is decoded.
        QVERIFY(bytes.isEmpty() ? QFileInfo::exists(path) || hostile::writePngBomb(path)
                                : hostile::writeBytes(path, bytes));
        testsupport::writePicture(tmp.path(), "good.png", QSize(60, 40), "PNG");
        list = listOf({name, "good.png"});
        ImageViewer v;
        setUpViewer(v, QSize(200, 160), mode);
        QVERIFY(showPicture(v, name));
        QVERIFY(v.get_current_pixmap().isNull());
        QTEST(v.get_unreadable_text(), "text");
        QTEST(v.get_size_text(), "word");
        // Drawn over the view: the text's pixels differ from the empty background.
        const QImage shown = v.viewport()->grab().toImage();
        // The corner stands for the empty background. The loop goes along the middle row, where
        // the text is expected, and stops at the first pixel that differs.
        const QRgb corner = shown.pixel(2, 2);
        bool drawn = false;
        for (int x = 0; x < shown.width() && !drawn; ++x)
            drawn = shown.pixel(x, shown.height() / 2) != corner;
        QVERIFY(drawn);
        // The next picture is shown as usual and the text goes.
        QVERIFY(showPicture(v, "good.png"));
        QVERIFY(!v.get_current_pixmap().isNull());
        QVERIFY(v.get_unreadable_text().isEmpty());
        QVERIFY(v.get_size_text() == "60 x 40");
        // Coming back reads it again and says it again.
        QVERIFY(showPicture(v, name));
        QTEST(v.get_unreadable_text(), "text");
    }

    // A picture slow to arrive says so over what is shown meanwhile, and the word goes when the
    // picture is shown in its place.
    void slowPictureSaysReading_data()
    {
        QTest::addColumn<bool>("before");
        QTest::newRow("over the picture before") << true;
        QTest::newRow("over the empty view") << false;
    }
    void slowPictureSaysReading()
    {
        QFETCH(bool, before);
        heldpicture::usePlugin();
        // While the hold is in force, reading the picture does not finish, so the test decides how
        // long the picture is slow. The hold also counts the reads that have started.
        heldpicture::Hold hold(tmp.filePath("slow.hold"));
        QVERIFY(heldpicture::write(tmp.filePath("slow.dds"), QSize(90, 60), hold));
        testsupport::writePicture(tmp.path(), "first.png", QSize(90, 60), "PNG");
        list = listOf({"first.png", "slow.dds"});
        ImageViewer v;
        setUpViewer(v, QSize(200, 160), zoommath::FitBoth);
        if (before)
            QVERIFY(showPicture(v, "first.png"));
        const QImage meanwhile = v.viewport()->grab().toImage();
        // Counts the pixels that differ from the view as grabbed before the request. It compares
        // position by position, so it may only be used while the view still has the size of that
        // first grab, which is before the resize below.
        const auto changed = [&v, &meanwhile] {
            const QImage now = v.viewport()->grab().toImage();
            int n = 0;
            for (int y = 0; y < now.height(); ++y)
                for (int x = 0; x < now.width(); ++x)
                    n += now.pixel(x, y) != meanwhile.pixel(x, y);
            return n;
        };
        QVERIFY(v.request_file("slow.dds"));
        // Waits until the reader has really begun, so the text that follows belongs to a read in
        // progress and not to a request still in the queue.
        QTRY_VERIFY(hold.started() >= 1);
        QTRY_COMPARE(v.get_reading_text(), QString("Reading…"));
        QVERIFY(v.is_load_pending());
        // The picture shown before stays on screen until the new one is ready. Without one before
        // it, the pixmap stays null.
        QCOMPARE(v.get_current_pixmap().isNull(), !before);
        QTRY_VERIFY(changed() > 200);
        // A resize meanwhile asks for the picture at the new size; the word stays.
        v.resize(210, 170);
        QCOMPARE(v.get_reading_text(), QString("Reading…"));
        QVERIFY(v.is_load_pending());

        hold.release();
        QTRY_VERIFY(!v.is_load_pending());
        QCOMPARE(v.get_reading_text(), QString());
        QCOMPARE(v.get_size_text(), QString("90 x 60"));
        // The held picture is one flat colour: no word is left over its middle.
        const QImage shown = v.viewport()->grab().toImage();
        const QRgb cyan = QColor(Qt::darkCyan).rgb();
        // The block checked reaches 40 pixels to either side and 25 up and down. The picture of 90
        // x 60 reaches 45 and 30 from its centre, so the block lies wholly inside it and any other
        // colour must be left over from the word.
        const QPoint middle = shown.rect().center();
        int off = 0;
        for (int x = middle.x() - 40; x <= middle.x() + 40; ++x)
            for (int y = middle.y() - 25; y <= middle.y() + 25; ++y)
                off += shown.pixel(x, y) != cyan;
        QCOMPARE(off, 0);
    }

    // The viewer's load state, as its signal tells it: each change once, in the order the user
    // sees them, with the picture on screen by the time the state says so.
    void loadStateFollowsWhatIsShown()
    {
        heldpicture::usePlugin();
        heldpicture::Hold hold(tmp.filePath("state.hold"));
        QVERIFY(heldpicture::write(tmp.filePath("held.dds"), QSize(90, 60), hold));
        testsupport::writePicture(tmp.path(), "plain.png", QSize(90, 60), "PNG");
        QFile broken(tmp.filePath("broken.jpg"));
        QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write("\xff\xd8\xff\xe0 not a picture") > 0);
        broken.close();
        list = listOf({"broken.jpg", "held.dds", "plain.png"});
        ImageViewer v;
        setUpViewer(v, QSize(200, 160), zoommath::FitBoth);
        using State = ViewerLoad::State;
        QCOMPARE(v.load_state(), State::Empty);
        QList<State> seen;
        QList<bool> pictureThere;
        // The pixmap is looked at inside the slot, at the moment of the signal. Checking it
        // afterwards would not notice a state announced before the picture was in place.
        connect(v.get_load(), &ViewerLoad::state_changed, &v, [&](State s) {
            seen << s;
            pictureThere << !v.get_current_pixmap().isNull();
        });

        QVERIFY(showPicture(v, "plain.png"));
        // A picture that arrives quickly goes straight from asked for to shown; the reading state
        // is left out.
        QCOMPARE(seen, (QList<State>{State::Requested, State::Shown}));
        QCOMPARE(pictureThere.last(), true);

        // A slow picture: asked for, then said to be reading, then shown.
        seen.clear();
        QVERIFY(v.request_file("held.dds"));
        QCOMPARE(v.load_state(), State::Requested);
        QVERIFY(v.is_load_pending());
        QTRY_COMPARE(v.load_state(), State::Reading);
        QCOMPARE(v.get_reading_text(), QString("Reading…"));
        // The file changes while it is read: it is asked for again, still reading.
        QVERIFY(heldpicture::write(tmp.filePath("held.dds"), QSize(70, 40), hold));
        v.reload_from_file();
        // Asking again must not fall back to Requested. The list of states seen, checked after the
        // release, would then hold a second Requested, and the size of 70 x 40 proves that the
        // newer file is the one shown.
        QCOMPARE(v.load_state(), State::Reading);
        hold.release();
        QTRY_COMPARE(v.load_state(), State::Shown);
        QCOMPARE(seen, (QList<State>{State::Requested, State::Reading, State::Shown}));
        QCOMPARE(v.get_size_text(), QString("70 x 40"));
        QVERIFY(!v.is_load_pending());

        // Stepping on while a picture is on its way: one request gives way to the next, with no
        // state in between.
        hold.hold();
        QVERIFY(heldpicture::write(tmp.filePath("held.dds"), QSize(80, 50), hold));
        // Without this the ring could hand out the picture read earlier, and the request below
        // would not have to wait for the held reader.
        v.clear_pixmapQueue();
        QVERIFY(showPicture(v, "plain.png"));
        seen.clear();
        QVERIFY(v.request_file("held.dds"));
        QVERIFY(v.request_file("broken.jpg"));
        QTRY_COMPARE(v.load_state(), State::Failed);
        // Both requests are made without returning to the event loop, and they give a single
        // Requested. The failure is that of broken.jpg; held.dds must add nothing, though its
        // reader is still held back.
        QCOMPARE(seen, (QList<State>{State::Requested, State::Failed}));
        QVERIFY(v.is_unreadable());

        // Let go of while a picture is on its way: nothing is shown and nothing is asked for.
        seen.clear();
        QVERIFY(v.request_file("held.dds"));
        QVERIFY(v.unload());
        QCOMPARE(v.load_state(), State::Empty);
        // Only the first and the last state are fixed here; what lies between is left open.
        QCOMPARE(seen.first(), State::Requested);
        QCOMPARE(seen.last(), State::Empty);
        QVERIFY(!v.is_load_pending());
        hold.release();
    }

    // A viewer left showing a picture of the folder before must not take the view state of the
    // new folder's record of the same name, nor write its own into it.
    void recordIsBoundToFolderAndName()
    {
        QVERIFY(!testsupport::writePicture(tmp.path(), "same.png", QSize(40, 30), "PNG").isEmpty());
        list = listOf({"same.png"});
        ImageViewer v;
        setUpViewer(v, QSize(100, 80), zoommath::PreviousZoom);
        QVERIFY(showPicture(v, "same.png"));
        QVERIFY(v.current_record());
        QCOMPARE(v.current_record_index(), 0);

        // Only the folder changes, while the picture stays on screen. The record is matched by
        // both folder and name, so the entry of the same name is no longer the viewer's own.
        v.current_dir = tmp.path() + "/other";
        record("same.png").zoom = 250;
        QVERIFY(!v.current_record());
        QCOMPARE(v.current_record_index(), -1);
        // A target of 400 would be plain to see in the record. The step has to be refused and the
        // 250 of the other folder's record kept.
        QVERIFY(!v.zoom_step(1, 400));
        QCOMPARE(record("same.png").zoom, 250.f);

        v.current_dir = tmp.path();
        // Compares addresses: the viewer has to point at the entry in the list itself, not at an
        // equal copy.
        QCOMPARE(v.current_record(), &record("same.png"));
    }

    void zoomViewAppliesRecordZoom_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<float>("stored");
        QTest::addColumn<float>("expected");
        // The same stored 250 is kept when the previous zoom is wanted and replaced by the factor
        // of 150 from the settings when zooming by factor.
        QTest::newRow("previous zoom") << int(zoommath::PreviousZoom) << 250.f << 250.f;
        QTest::newRow("zoom by factor") << int(zoommath::ZoomByFactor) << 250.f << 150.f;
        // A zoom that is no number, or zero, cannot be used as a scale. Both are replaced by 100,
        // and the record is corrected as well.
        QTest::newRow("damaged zoom")
            << int(zoommath::PreviousZoom) << std::numeric_limits<float>::quiet_NaN() << 100.f;
        QTest::newRow("zero zoom") << int(zoommath::PreviousZoom) << 0.f << 100.f;
        // 20000 % of 200 x 160 is far beyond what the pixel budget could hold as a picture.
        QTest::newRow("stored beyond the budget") << int(zoommath::PreviousZoom) << 20000.f << 20000.f;
    }

    void zoomViewAppliesRecordZoom()
    {
        QFETCH(int, mode);
        QFETCH(float, stored);
        QFETCH(float, expected);
        QVERIFY(!testsupport::writePicture(tmp.path(), "z.png", QSize(200, 160), "PNG").isEmpty());
        list = listOf({"z.png"});
        record("z.png").zoom = stored;
        ViewerSettings s;
        s.zoomFactor = 150;
        ImageViewer v;
        setUpViewer(v, QSize(100, 80), mode, s);
        QVERIFY(showPicture(v, "z.png"));
        QCOMPARE(record("z.png").zoom, expected);
        // The scale is the percentage divided by 100, so 250 gives 2.5, while the pixmap stays at
        // 200 x 160. For 20000 percent the scale is 200; a pixmap built at that size would be
        // 40000 x 32000 pixels.
        QVERIFY(qAbs(v.transform().m11() - expected / 100) < 1e-4);
        QCOMPARE(v.get_current_pixmap().size(), QSize(200, 160));
        QCOMPARE(v.dragMode(), QGraphicsView::ScrollHandDrag);
        QVERIFY(qAbs(v.get_ratio_to_original() - 100 / expected) < 1e-5);
    }

    void zoomSteps_data()
    {
        QTest::addColumn<bool>("antialiasing");
        QTest::addColumn<float>("from");
        QTest::addColumn<int>("direction");
        QTest::addColumn<float>("target");
        QTest::addColumn<float>("expected");
        // The zoom is split between the two scales, and their product is the expected percentage
        // divided by 100. With antialiasing the view does the work from 100 upwards and a
        // resampled pixmap does it below; without it the view does both.
        QTest::addColumn<double>("viewScale");  // of the view transform afterwards
        QTest::addColumn<double>("sceneScale"); // of the picture in the scene against the file
        QTest::addColumn<int>("zoomMax");
        QTest::newRow("in") << true << 100.f << 1 << -1.f << 110.f << 1.1 << 1.0 << 5000;
        // A step is 10, so 12 would go to 2 and is held at 5. In the next row 995 would go to 1005
        // and is held at the maximum of 1000.
        QTest::newRow("out, floor") << true << 12.f << -1 << -1.f << 5.f << 1.0 << 0.05 << 5000;
        QTest::newRow("in, max") << true << 995.f << 1 << -1.f << 1000.f << 10.0 << 1.0 << 1000;
        // A positive target decides alone: the direction is 1, yet the zoom goes down from 120 to
        // 80.
        QTest::newRow("across 100") << true << 120.f << 1 << 80.f << 80.f << 1.0 << 0.8 << 5000;
        QTest::newRow("back across 100") << true << 80.f << 1 << 150.f << 150.f << 1.5 << 1.0 << 5000;
        QTest::newRow("below 100") << true << 80.f << -1 << -1.f << 70.f << 1.0 << 0.7 << 5000;
        QTest::newRow("no antialiasing, view only")
            << false << 100.f << 1 << 50.f << 50.f << 0.5 << 1.0 << 5000;
    }

    void zoomSteps()
    {
        QFETCH(bool, antialiasing);
        QFETCH(float, from);
        QFETCH(int, direction);
        QFETCH(float, target);
        QFETCH(float, expected);
        QFETCH(double, viewScale);
        QFETCH(double, sceneScale);
        QFETCH(int, zoomMax);
        QVERIFY(!testsupport::writePicture(tmp.path(), "s.png", QSize(400, 300), "PNG").isEmpty());
        list = listOf({"s.png"});
        record("s.png").zoom = from;
        ViewerSettings s;
        s.antialiasing = antialiasing;
        s.zoomMax = zoomMax;
        ImageViewer v;
        setUpViewer(v, QSize(200, 150), zoommath::PreviousZoom, s);
        QVERIFY(showPicture(v, "s.png"));
        // Waits for the first load to end before the spy is made, so that the signals counted come
        // from the zoom step.
        QTRY_VERIFY(!v.is_loading());
        QSignalSpy loaded(&v, &ImageViewer::imageLoaded);
        QVERIFY(v.zoom_step(direction, target));
        // Below 100 percent the smaller pixmap may be made after the call returns, so the sizes
        // are checked only once the viewer has settled.
        QVERIFY(settled(v));
        QVERIFY(loaded.count() >= 1);
        QCOMPARE(record("s.png").zoom, expected);
        QVERIFY2(qAbs(v.transform().m11() - viewScale) < 1e-3,
                 qPrintable(QString::number(v.transform().m11())));
        const QSize scene = v.get_pixmapItem()->pixmap().size();
        // In the row that ends at 5 percent, 400 x 300 is resampled to 20 x 15. In the rows with a
        // scene scale of 1.0 the pixmap must be left whole.
        QCOMPARE(scene, QSize(int(400 * sceneScale), int(300 * sceneScale)));
        if (antialiasing && expected < 100)
            QCOMPARE(v.get_percent_sampled(), expected);
    }

    void acrossHundredKeepsTheCentre()
    {
        QVERIFY(!testsupport::writePicture(tmp.path(), "c.png", QSize(400, 400), "PNG").isEmpty());
        list = listOf({"c.png"});
        record("c.png").zoom = 120;
        ImageViewer v;
        setUpViewer(v, QSize(100, 100), zoommath::PreviousZoom);
        QVERIFY(showPicture(v, "c.png"));
        QTRY_VERIFY(!v.is_loading());
        // At 120 percent the view of 100 x 100 covers about 83 scene pixels, so this centre is far
        // enough from the edges for the scroll bars to reach it.
        v.centerOn(300, 100);
        const QPointF before = v.mapToScene(v.viewport()->rect().center());
        QVERIFY(v.zoom_step(1, 80));
        QVERIFY(settled(v));
        // The pixmap shrinks from 400 to 320 pixels a side, so the point (300, 100) becomes (240,
        // 80). Keeping the old scene coordinates would make the view jump to another part of the
        // picture.
        const QPointF after = v.mapToScene(v.viewport()->rect().center());
        // Scene points of the resampled picture are 0.8 of the whole picture's.
        QVERIFY(qAbs(after.x() - before.x() * 0.8) < 2);
        QVERIFY(qAbs(after.y() - before.y() * 0.8) < 2);
        QCOMPARE(record("c.png").scroll_pos_zoom,
                 QPoint(v.horizontalScrollBar()->value(), v.verticalScrollBar()->value()));
    }

    void firstZoomInTheFitView()
    {
        QVERIFY(!testsupport::writePicture(tmp.path(), "f.png", QSize(400, 300), "PNG").isEmpty());
        list = listOf({"f.png"});
        ImageViewer v;
        setUpViewer(v, QSize(100, 80), zoommath::FitBoth);
        QVERIFY(showPicture(v, "f.png"));
        // 400 pixels shown on 100, so 4 original pixels to one on screen, or 25 percent.
        QCOMPARE(v.get_ratio_to_original(), 4.f);
        QVERIFY(v.zoom_step(1, -1));
        // The step switches from the fit view to the zoom view, which is mode 1. The zoom mode
        // chosen by the user stays at fit both, as checked below, so the next picture can be
        // fitted again.
        QCOMPARE(v.get_view_mode(), 1);
        QVERIFY(v.is_fitted_to_zoom());
        QVERIFY(settled(v));
        QCOMPARE(v.get_zoom_mode(), int(zoommath::FitBoth));
        QCOMPARE(record("f.png").zoom, 35.f); // 25 % shown, one step of 10
        // 35 percent of 400 x 300. The step starts from the fitted 25 percent and not from the 100
        // the record held.
        QCOMPARE(v.get_pixmapItem()->pixmap().size(), QSize(140, 105));
        QVERIFY(v.zoom_step(1, 200));
        QVERIFY(settled(v));
        QCOMPARE(v.get_ratio_to_original(), 0.5f);

        // Fitting from the zoom view keeps the zoom view and takes the fit ratio as the percent.
        QVERIFY(v.fit_in_zoom_view(zoommath::FitBoth));
        QCOMPARE(record("f.png").zoom, 25.f);
        // Choosing the fit mode outright leaves the zoom view, and with it goes dragging by hand.
        v.set_view_zoom_mode(zoommath::FitBoth);
        QCOMPARE(v.dragMode(), QGraphicsView::NoDrag);
    }

    // The display zoom is a transform of the decoded picture: it reaches the maximum zoom
    // whatever the picture's size, and nothing larger is built for it.
    void userZoomReachesTheMaximum()
    {
        QVERIFY(!testsupport::writePicture(tmp.path(), "big.png", QSize(1000, 1000), "PNG").isEmpty());
        list = listOf({"big.png"});
        ViewerSettings s;
        s.zoomMax = 20000;
        s.zoomStep = 10;
        ImageViewer v;
        setUpViewer(v, QSize(100, 100), zoommath::PreviousZoom, s);
        QVERIFY(showPicture(v, "big.png"));
        QVERIFY(v.zoom_step(1, 20000));
        QCOMPARE(record("big.png").zoom, 20000.f);
        // 20000 percent is a scale of 200. As a pixmap this would be 200000 pixels a side, so the
        // size checked next must still be that of the file.
        QVERIFY(qAbs(v.transform().m11() - 200) < 1e-3);
        QCOMPARE(v.get_pixmapItem()->pixmap().size(), QSize(1000, 1000));
        // A step beyond the maximum stops at it.
        QVERIFY(v.zoom_step(1, 0));
        QCOMPARE(record("big.png").zoom, 20000.f);
        // A target of 0 means a plain step, as -1 does elsewhere, and the step is set to 10: 20000
        // goes down to 19990.
        QVERIFY(v.zoom_step(-1, 0));
        QCOMPARE(record("big.png").zoom, 19990.f);
        QVERIFY(v.zoom_step(1, 200));
        QCOMPARE(record("big.png").zoom, 200.f);
    }

    void scrollMemory_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("zoom view") << int(zoommath::PreviousZoom);
        QTest::newRow("fit view, fit width") << int(zoommath::FitWidth);
    }

    void scrollMemory()
    {
        QFETCH(int, mode);
        for (const char *n : {"s1.png", "s2.png"})
            QVERIFY(!testsupport::writePicture(tmp.path(), n, QSize(200, 1000), "PNG").isEmpty());
        list = listOf({"s1.png", "s2.png"});
        // At 300 percent the picture is 600 x 3000, much larger than the view. The value has no
        // effect in the fit row.
        record("s1.png").zoom = 300;
        ImageViewer v;
        setUpViewer(v, QSize(120, 100), mode);
        // Uses the plain request without waiting, so the next line scrolls while the load is still
        // settling.
        QVERIFY(v.request_file("s1.png"));
        // Scrolling right after a load is the load settling, not the user.
        v.verticalScrollBar()->setValue(30);
        const JpgInfo &rec = record("s1.png");
        // Each view has its own scroll position in the record, and the mode picks the one that
        // belongs to it. The opposite choice below checks that the other position is left alone.
        QCOMPARE(mode == zoommath::PreviousZoom ? rec.scroll_pos_zoom : rec.scroll_pos_fit, QPoint());
        QTRY_VERIFY(!v.is_loading());
        // A scroll bar limits values to its maximum, so without this room the 200 set next would
        // be cut down and the test would compare the wrong number.
        QVERIFY(v.verticalScrollBar()->maximum() > 200);
        v.verticalScrollBar()->setValue(200);
        const QPoint saved(v.horizontalScrollBar()->value(), 200);
        QCOMPARE(mode == zoommath::PreviousZoom ? rec.scroll_pos_zoom : rec.scroll_pos_fit, saved);
        QCOMPARE(mode == zoommath::PreviousZoom ? rec.scroll_pos_fit : rec.scroll_pos_zoom, QPoint());

        QVERIFY(showPicture(v, "s2.png"));
        // The second picture has no position of its own yet and must start at the top instead of
        // taking over the 200.
        QCOMPARE(v.verticalScrollBar()->value(), 0);
        QTRY_VERIFY(!v.is_loading());
        QVERIFY(showPicture(v, "s1.png"));
        QCOMPARE(v.verticalScrollBar()->value(), 200);
        QCOMPARE(v.horizontalScrollBar()->value(), saved.x());
    }

    void rotateAndFlip()
    {
        QVERIFY(!testsupport::writePicture(tmp.path(), "r.png", QSize(80, 40), "PNG").isEmpty());
        list = listOf({"r.png"});
        ImageViewer v;
        setUpViewer(v, QSize(200, 200), zoommath::FitBoth);
        QVERIFY(!v.rotate(90)); // nothing shown yet
        QVERIFY(showPicture(v, "r.png"));
        const QImage original = v.get_current_pixmap().toImage();
        QVERIFY(v.rotate(-90));
        // Angles are kept from 0 up to 360: -90 is stored as 270, and the turn by 90 that follows
        // brings 360 back to 0.
        QCOMPARE(int(record("r.png").rotation), 270);
        QVERIFY(settled(v));
        QCOMPARE(v.get_current_pixmap().size(), QSize(40, 80));
        QCOMPARE(v.get_size_text(), QString("40 x 80"));
        // A quarter turn to the left takes the top left corner of the 80 x 40 picture to the
        // bottom left corner of the 40 x 80 one.
        QCOMPARE(v.get_current_pixmap().toImage().pixel(0, 79), original.pixel(0, 0));
        QVERIFY(v.rotate(90));
        QCOMPARE(int(record("r.png").rotation), 0);

        v.flip(true, false);
        // The flag is cleared by the flip, so true means not mirrored. The pixel check below shows
        // the top left corner moved to the top right.
        QVERIFY(!record("r.png").hflip);
        QVERIFY(settled(v));
        QCOMPARE(v.get_current_pixmap().toImage().pixel(79, 0), original.pixel(0, 0));
        // Armed before the refused turn, because the message box blocks inside rotate() until it
        // is closed.
        expectWarning();
        QVERIFY(!v.rotate(90));
        QCOMPARE(warnings, QStringList{"You cannot rotate after flipping image."});
        QCOMPARE(int(record("r.png").rotation), 0);
        // Adds the vertical flip to the horizontal one. The two together equal a turn by 180,
        // which is why one more turn by 180 below gives the stored picture back.
        v.flip(false, true);
        QVERIFY(v.rotate(180));
        QCOMPARE(int(record("r.png").rotation), 180);
        QVERIFY(settled(v));
        // Turned 180 after both flips is the picture as stored.
        QCOMPARE(v.get_current_pixmap().toImage(), original);
        QCOMPARE(v.get_unscaledPixmap().size(), QSize(80, 40));
    }

    void unloadAndReload()
    {
        QVERIFY(!testsupport::writePicture(tmp.path(), "u.png", QSize(50, 50), "PNG").isEmpty());
        list = listOf({"u.png"});
        ImageViewer v;
        setUpViewer(v, QSize(100, 100), zoommath::FitBoth);
        QVERIFY(!v.unload());
        QVERIFY(showPicture(v, "u.png"));

        // Stands in for the selection rectangle, which the viewer can recognise by its type
        // number. The destructor sets a flag, so the test can tell that unload() deleted the item
        // and did not merely take it out of the scene.
        struct SelectionFrame : QGraphicsRectItem
        {
            bool *gone;
            explicit SelectionFrame(bool *g) : gone(g) {}
            ~SelectionFrame() override { *gone = true; }
            int type() const override { return UserType + ImageViewer::RectCutItemType; }
        };
        bool frameGone = false;
        v.QGraphicsView::scene()->addItem(new SelectionFrame(&frameGone));
        QVERIFY(v.unload());
        QVERIFY(frameGone);
        QVERIFY(v.isEmpty());
        QVERIFY(v.get_current_dirfn().isEmpty());
        // With the name cleared there is nothing to reload, and the call has to say so.
        QVERIFY(!v.reload_for_RFR());

        QVERIFY(showPicture(v, "u.png"));
        QVERIFY(!v.isEmpty());
        // The edit window rewrote the file: the ring must not serve the old picture.
        QVERIFY(!testsupport::writePicture(tmp.path(), "u.png", QSize(60, 30), "PNG").isEmpty());
        v.reload_from_file();
        QVERIFY(settled(v));
        QCOMPARE(v.get_current_pixmap().size(), QSize(60, 30));

        v.fullScreen_mode = true;
        // In full-screen mode the scene rectangle starts one pixel above the picture and keeps the
        // picture's size.
        v.setSceneRect_adjusted();
        QCOMPARE(v.sceneRect(), QRectF(0, -1, 60, 30));
    }

    void slideShowFades()
    {
        for (const char *n : {"x.png", "y.png"})
            QVERIFY(!testsupport::writePicture(tmp.path(), n, QSize(50, 50), "PNG").isEmpty());
        list = listOf({"x.png", "y.png"});
        ImageViewer v;
        setUpViewer(v, QSize(100, 100), zoommath::FitBoth);
        QVERIFY(showPicture(v, "x.png"));
        // Outside a slide show a picture appears without any effect.
        QVERIFY(!v.get_pixmapItem()->graphicsEffect());
        v.slideShow_mode = true;
        QVERIFY(showPicture(v, "y.png"));
        auto *in = qobject_cast<QGraphicsOpacityEffect *>(v.get_pixmapItem()->graphicsEffect());
        QVERIFY(in);
        // The new picture must still be near the start of its fade when it is first looked at.
        QVERIFY(in->opacity() < 0.5);
        QList<QGraphicsPixmapItem *> faded;
        // Looks for the outgoing picture: any pixmap item in the scene other than the current one.
        // Exactly one may be there, with an effect of its own.
        for (QGraphicsItem *item : v.QGraphicsView::scene()->items())
            if (item != v.get_pixmapItem())
                if (auto *p = dynamic_cast<QGraphicsPixmapItem *>(item))
                    faded << p;
        QCOMPARE(faded.size(), 1);
        QVERIFY(faded.first()->graphicsEffect());
        // A rotation during the show reloads without a new fade.
        const qreal opacity = in->opacity();
        QVERIFY(v.rotate(90));
        QVERIFY(settled(v));
        // The same effect object must still be in place, with its opacity no lower than before. A
        // second fade would bring a new effect that starts again near zero.
        QCOMPARE(v.get_pixmapItem()->graphicsEffect(), in);
        QVERIFY(in->opacity() >= opacity);
    }

    void readerText_data()
    {
        // The list is flat, with each key followed by its text. The description stands without its
        // key, other texts are written as "key: text", and a blank line parts them.
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("description alone") << QStringList{"Description", "A lake"} << "A lake";
        QTest::newRow("others keyed")
            << QStringList{"Author", "Me", "Description", "A lake"} << "Author: Me\n\nA lake";
    }

    void readerText()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, expected);
        QImage image = testsupport::makePicture(QSize(8, 8));
        // Goes on only while a key has a text after it, which also covers the empty list.
        for (int i = 0; i + 1 < keys.size(); i += 2)
            image.setText(keys[i], keys[i + 1]);
        const QString path = tmp.filePath("t.png");
        QVERIFY(image.save(path, "PNG"));
        QImageReader reader(path);
        // Only the reader is asked here and no pixels are read first. The viewer part below has to
        // give the same text for the same file.
        QCOMPARE(ImageViewer::get_reader_text(reader), expected);

        list = listOf({"t.png"});
        ImageViewer v;
        setUpViewer(v, QSize(100, 100), zoommath::FitBoth);
        QVERIFY(showPicture(v, "t.png"));
        QCOMPARE(v.get_current_text(), expected);
    }

    // An icon file with several sizes is shown at its largest, wherever that is in the file.
    void largestIconImageIsShown_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("small first") << QList<int>{16, 48, 32};
        QTest::newRow("large first") << QList<int>{48, 16};
    }

    void largestIconImageIsShown()
    {
        QFETCH(QList<int>, sizes);
        // One icon file of several images: each saved alone, then their directories joined.
        QByteArray entries, images;
        // An icon file is a header of 6 bytes, a directory entry of 16 bytes for each image, then
        // the images. An entry holds the length of its data at byte 8 and the offset at byte 12.
        for (int side : sizes) {
            QByteArray one;
            QBuffer buffer(&one);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(testsupport::makePicture(QSize(side, side)).save(&buffer, "ICO"));
            QCOMPARE(qFromLittleEndian<quint16>(one.constData() + 4), quint16(1));
            QByteArray entry = one.mid(6, 16);
            const quint32 offset = qFromLittleEndian<quint32>(entry.constData() + 12);
            const quint32 length = qFromLittleEndian<quint32>(entry.constData() + 8);
            // The offset changes because the joined directory is longer. With three sizes the
            // first image begins at 6 + 16 * 3 = 54, and each later one after the images already
            // gathered, so this must come before the image is added.
            qToLittleEndian<quint32>(quint32(6 + 16 * sizes.size() + images.size()), entry.data() + 12);
            entries += entry;
            images += one.mid(int(offset), int(length));
        }
        QByteArray header(6, '\0');
        // Bytes 2 and 3 give the type, 1 for an icon, and bytes 4 and 5 the number of images; the
        // first two stay zero.
        qToLittleEndian<quint16>(1, header.data() + 2);
        qToLittleEndian<quint16>(quint16(sizes.size()), header.data() + 4);
        QFile f(tmp.filePath("icons.ico"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write(header + entries + images) > 0);
        f.close();
        // Makes sure Qt finds all the images. If the joined file were wrong, the viewer could pass
        // with only one picture to choose from.
        QCOMPARE(QImageReader(f.fileName()).imageCount(), sizes.size());

        list = listOf({"icons.ico"});
        ImageViewer v;
        ViewerSettings s;
        // The view is much larger than the icon, and with enlarging on, the size could not tell
        // which image was taken.
        s.enlargeSmaller = false;
        setUpViewer(v, QSize(200, 200), zoommath::FitBoth, s);
        QVERIFY(showPicture(v, "icons.ico"));
        QCOMPARE(v.get_current_pixmap().size(), QSize(48, 48));
        QCOMPARE(v.get_size_text(), QString("48 x 48"));
    }

    // Texts that expand to megabytes from a few kilobytes of file: the picture is shown with the
    // beginning of each text, not with all of it.
    void hugeCompressedTextIsCut()
    {
        const QString path = writePngWithLargeText(tmp.filePath("ztxt.png"), 6 * 1024 * 1024, "lorem ipsum ");
        QVERIFY(!path.isEmpty());
        // Confirms the point of the file: 6 MiB of text in less than 64 KiB on disk.
        QVERIFY(QFileInfo(path).size() < 64 * 1024);
        list = listOf({"ztxt.png", "next.png"});
        testsupport::writePicture(tmp.path(), "next.png", QSize(200, 100), "PNG");
        ImageViewer v;
        setUpViewer(v, QSize(100, 100), zoommath::FitBoth);
        QVERIFY(showPicture(v, "ztxt.png"));
        QCOMPARE(v.get_current_pixmap().isNull(), false);
        const QString text = v.get_current_text();
        QVERIFY2(text.startsWith("Comment: lorem ipsum lorem"), qPrintable(text.left(80)));
        // "Title" comes first in the file but last in the text shown. It must be there whole, so
        // cutting the long text before it may not cost the texts that follow.
        QVERIFY2(text.endsWith("\n\nTitle: Small"), qPrintable(text.right(80)));
        QVERIFY2(text.size() < 64 * 1024, qPrintable(QString::number(text.size())));
        // Showing another picture afterwards checks that the viewer still works as usual: 200 x
        // 100 is fitted to 100 x 50.
        QVERIFY(showPicture(v, "next.png"));
        QCOMPARE(v.get_current_pixmap().size(), QSize(100, 50));
    }
};

// The class is declared in a source file and not in a header, so the output of moc has to be
// included here, after the class it describes.
VEMLARIX_TEST_MAIN(TestImageViewer)
#include "tst_imageviewer.moc"
