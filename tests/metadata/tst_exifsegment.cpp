/*
 * Drives the functions that find, replace, copy, delete and adjust a JPEG's Exif segment with
 * pictures assembled from byte strings. A data function pairs input bytes with the expected
 * result, and its test writes them to a temporary directory, makes the call and compares the file
 * byte for byte. The functions take a segment in two parts, its content after the first four bytes
 * of the block and its two length bytes, so the tests split a block with mid(4) and lengthOf().
 * The last test works on buffers in memory instead of files.
 */
#include "testsupport.h"

#include "exiffixtures.h"
#include "metadata/exifinfo.h"
#include "metadata/exifsegment.h"

using namespace fixtures;

namespace {

// Tables put this marker in front of their own segments and append plainJpeg().mid(2), so that the
// picture's own marker is not there twice.
const QByteArray kSoi("\xFF\xD8", 2);

// The degrees tell one block from another in the tables. The latitude adds 30 minutes, so
// gpsBlock(48) reads back as 48 + 30/60 = 48.5.
QByteArray gpsBlock(quint32 degrees)
{
    TiffBuilder b(false);
    b.ascii(Ifd0, 0x010F, "Turvacam");
    // The count of 2 includes the closing NUL, and the explicit size keeps that NUL in the array.
    b.add(GpsIfd, 1, 2, 2, QByteArray("N\0", 2));
    b.rational(GpsIfd, 2, {{degrees, 1}, {30, 1}, {0, 1}});
    return b.block();
}

// "Exif" and its length bytes as they stand in an APP1 segment made of this block.
QByteArray lengthOf(const QByteArray &block)
{
    // A JPEG segment length counts its own two bytes but not the marker, and is stored high byte
    // first: a block of 300 bytes gives 302, 0x012E, so 0x01 and then 0x2E.
    const int length = block.size() + 2;
    return QByteArray(1, char(length >> 8)) + char(length & 0xFF);
}

} // namespace

class TestExifSegment : public QObject
{
    Q_OBJECT

private slots:
    void find_data();
    void find();
    void replace_data();
    void replace();
    void refusedRewrites_data();
    void refusedRewrites();
    void copyCarriesCameraAndGps();
    void deleteRemovesExif_data();
    void deleteRemovesExif();
    void carriedOverSegmentFitsThePicture_data();
    void carriedOverSegmentFitsThePicture();
};

void TestExifSegment::find_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("block"); // empty: nothing to find

    const QByteArray block = gpsBlock(48);
    QTest::newRow("first after SOI") << jpegWith({app1(block)}) << block;
    QTest::newRow("after XMP and a comment")
        << jpegWith({xmpApp1(), segment(0xFE, "c"), app1(block)}) << block;
    QTest::newRow("none") << plainJpeg() << QByteArray();
    QTest::newRow("only XMP") << jpegWith({xmpApp1()}) << QByteArray();
    QTest::newRow("png") << pngBytes() << QByteArray();
    // The segment itself is sound, but it follows the whole picture, and the search has to end at
    // the scan.
    QTest::newRow("behind the scan") << plainJpeg() + app1(block) << QByteArray();
    // A length of 0 cannot even cover the length field, so there is no way to step over this
    // segment to the good one behind it.
    QTest::newRow("behind a broken segment")
        << jpegWith({QByteArray("\xFF\xE0\x00\x00", 4), app1(block)}) << QByteArray();
}

void TestExifSegment::find()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, block);

    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/src.jpg");
    QVERIFY(writeFile(path, bytes));
    // Finding only reads: a write-protected source works.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    QByteArray data;
    char length[2] = {0, 0};
    QCOMPARE(find_exif_app1(path, data, length), !block.isEmpty());
    if (block.isEmpty())
        return;
    // The first four bytes of the block are left out of data, which is why callers writing a
    // segment pass mid(4) too.
    QCOMPARE(data, block.mid(4));
    QCOMPARE(QByteArray(length, 2), lengthOf(block));
    QCOMPARE(readFile(path), bytes);
}

// fresh has to be built from the same degrees as the block that replace() writes, or no row can
// match.
void TestExifSegment::replace_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    const QByteArray fresh = app1(gpsBlock(10));
    const QByteArray old = app1(gpsBlock(48));
    const QByteArray rest = plainJpeg().mid(2);
    QTest::newRow("exif first") << kSoi + old + rest << kSoi + fresh + rest;
    QTest::newRow("no exif: gains one after SOI") << plainJpeg() << kSoi + fresh + rest;
    // The new segment goes straight after SOI, even where the old one stood behind other segments.
    QTest::newRow("XMP stays, old exif goes") << kSoi + xmpApp1() + segment(0xFE, "note") + old + rest
                                              << kSoi + fresh + xmpApp1() + segment(0xFE, "note") + rest;
    QTest::newRow("two exif segments")
        << kSoi + old + segment(0xE2, "icc") + old + rest << kSoi + fresh + segment(0xE2, "icc") + rest;
    // The literal is split because \x08 followed by E would be read as one longer hex escape. The
    // size of 10 keeps the two NULs, and the length 8 is 2 for itself plus 6 for the text, so this
    // looks like a real Exif segment.
    const QByteArray tail = QByteArray("\xFF\xE1\x00\x08"
                                       "Exif\0\0",
                                       10);
    QTest::newRow("bytes after the scan are copied as they are")
        << kSoi + old + rest + tail << kSoi + fresh + rest + tail;
    // FF D0 is a marker without a length and stays. old.mid(1) starts at E1, so the two FF bytes
    // before it are one fill byte and the marker's own FF, and both go with the old segment.
    QTest::newRow("restart marker and fill bytes kept")
        << kSoi + QByteArray("\xFF\xD0\xFF\xFF", 4) + old.mid(1) + rest
        << kSoi + fresh + QByteArray("\xFF\xD0", 2) + rest;
}

void TestExifSegment::replace()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/dst.jpg");
    QVERIFY(writeFile(path, before));
    const QByteArray block = gpsBlock(10);
    QVERIFY(replace_exif_app1(path, block.mid(4), lengthOf(block).constData()));
    QCOMPARE(readFile(path), after);
    // No temporary file may be left beside the picture after the rewrite.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("dst.jpg")});
}

void TestExifSegment::refusedRewrites_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("badLength");

    QTest::newRow("png") << pngBytes() << false;
    QTest::newRow("empty file") << QByteArray("") << false;
    QTest::newRow("segment length 1") << jpegWith({QByteArray("\xFF\xE0\x00\x01", 4)}) << false;
    QTest::newRow("stray bytes between segments")
        << jpegWith({app1(gpsBlock(1)), QByteArray("junk")}) << false;
    // The cut leaves a length field that promises more bytes than the file has.
    QTest::newRow("header running past the end") << kSoi + app1(gpsBlock(1)).left(20) << false;
    QTest::newRow("length bytes that do not match") << plainJpeg() << true;
}

void TestExifSegment::refusedRewrites()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, badLength);

    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/dst.jpg");
    QVERIFY(writeFile(path, before));
    const QByteArray block = gpsBlock(10);
    QByteArray length = lengthOf(block);
    // Raising the low byte by one is enough to make the length disagree with the data.
    if (badLength)
        length[1] = char(length[1] + 1);
    QVERIFY(!replace_exif_app1(path, block.mid(4), length.constData()));
    QCOMPARE(readFile(path), before);
    // The row with bad length bytes has a sound picture, which a delete would accept, so the
    // delete is tried on the damaged files alone.
    if (!badLength) {
        QVERIFY(!delete_exif_app1(path));
        QCOMPARE(readFile(path), before);
    }
    QVERIFY(!replace_exif_app1(dir.path() + QStringLiteral("/missing.jpg"), block.mid(4),
                               lengthOf(block).constData()));
    QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/missing.jpg")));
}

void TestExifSegment::copyCarriesCameraAndGps()
{
    QTemporaryDir dir;
    const QString source = dir.path() + QStringLiteral("/source.jpg");
    const QString saved = dir.path() + QStringLiteral("/saved.jpg");
    QVERIFY(writeFile(source, jpegWith({app1(gpsBlock(48))})));
    QVERIFY(
        !testsupport::writePicture(dir.path(), QStringLiteral("saved.jpg"), QSize(40, 30), "JPG").isEmpty());
    // Decoded before the copy, so that the comparison below proves the pixels did not change.
    const QImage picture(saved);
    ExifInfo info;
    QVERIFY(!info.parse_file(saved));

    QVERIFY(copy_exif_app1(source, saved));
    QVERIFY(info.parse_file(saved));
    QCOMPARE(info.make, QStringLiteral("Turvacam"));
    QCOMPARE(info.gps_latitude, 48.5);
    QCOMPARE(QImage(saved), picture);

    // A copy from a missing source has to fail and leave the Exif already in the target readable.
    QVERIFY(!copy_exif_app1(dir.path() + QStringLiteral("/saved-nothing.jpg"), saved));
    QVERIFY(info.parse_file(saved));
}

void TestExifSegment::deleteRemovesExif_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    const QByteArray exif = app1(gpsBlock(48));
    const QByteArray rest = plainJpeg().mid(2);
    QTest::newRow("exif first") << kSoi + exif + rest << kSoi + rest;
    QTest::newRow("XMP kept, every exif segment removed")
        << kSoi + xmpApp1() + exif + segment(0xFE, "c") + exif + rest
        << kSoi + xmpApp1() + segment(0xFE, "c") + rest;
    QTest::newRow("no exif: untouched") << plainJpeg() << plainJpeg();
}

void TestExifSegment::deleteRemovesExif()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/p.jpg");
    QVERIFY(writeFile(path, before));
    // Read access for others but not for the group is an unusual mix, so a rewritten file with
    // default permissions would show up.
    const QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther;
    QVERIFY(QFile::setPermissions(path, perms));
    // Starts as true so that the row without Exif proves the call sets it to false.
    bool changed = true;
    QVERIFY(delete_exif_app1(path, &changed));
    QCOMPARE(changed, before != after);
    QCOMPARE(readFile(path), after);
    // Qt may also report the rights of the current user, which were not part of what was set, so
    // those two flags are masked out.
    QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser), perms);
    ExifInfo info;
    QVERIFY(!info.parse_file(path));
    QCOMPARE(info.gps_latitude, 0.0);
    QVERIFY(info.make.isEmpty());
    QVERIFY(!QImage(path).isNull());
}

void TestExifSegment::carriedOverSegmentFitsThePicture_data()
{
    QTest::addColumn<bool>("intel");
    QTest::addColumn<bool>("changed");
    QTest::newRow("Intel, edited") << true << true;
    QTest::newRow("Motorola, edited") << false << true;
    QTest::newRow("Intel, unchanged copy") << true << false;
    QTest::newRow("Motorola, unchanged copy") << false << false;
}

// A picture written with its source's segment: once its pixels changed, the old thumbnail and
// pixel size go and the camera's tags stay; an unchanged copy keeps the segment as it was.
void TestExifSegment::carriedOverSegmentFitsThePicture()
{
    QFETCH(bool, intel);
    QFETCH(bool, changed);
    QByteArray thumbnail;
    {
        // The inner scope ends the buffer before the thumbnail's bytes are used.
        QBuffer buffer(&thumbnail);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(testsupport::makePicture(QSize(160, 120)).save(&buffer, "JPG", 80));
    }
    const QByteArray block = cameraBlockWithThumbnail(intel, QSize(4000, 3000), thumbnail);
    QByteArray data;
    char length[2];
    QVERIFY(exifsegment::find(jpegWith({app1(block)}), data, length));
    // carryOver() changes data in place, so the original is kept for comparison.
    const QByteArray source = data;

    // A width of 70000 does not fit in 16 bits (at most 65535), so the new size must be stored in
    // a wider field to read back whole.
    QVERIFY(exifsegment::carryOver(data, length, false, changed, QSize(70000, 1500)));
    QByteArray written;
    QVERIFY(exifsegment::replace(plainJpeg(), data, length, &written));
    ExifInfo info;
    QVERIFY(info.parse_buffer(reinterpret_cast<const uchar *>(written.constData()), written.size()) ==
            ExifInfo::Success);
    QCOMPARE(info.make, QStringLiteral("Turvacam"));
    QCOMPARE(info.model, QStringLiteral("Model 7"));
    QCOMPARE(info.date_time_original, QStringLiteral("2024:05:06 07:08:09"));
    if (changed) {
        QVERIFY(!written.contains(thumbnail));
        // Strictly smaller than the source less the thumbnail: the entries describing the
        // thumbnail have to go as well as its bytes.
        QVERIFY(data.size() < source.size() - thumbnail.size());
        QCOMPARE(info.image_width, 70000u);
        QCOMPARE(info.image_height, 1500u);
    } else {
        // For an unchanged picture the size passed in is ignored and the segment stays identical,
        // thumbnail included.
        QCOMPARE(data, source);
        QCOMPARE(info.image_width, 4000u);
        QCOMPARE(info.image_height, 3000u);
    }
    QVERIFY(!QImage::fromData(written).isNull());
}

VEMLARIX_TEST_MAIN(TestExifSegment)
#include "tst_exifsegment.moc"
