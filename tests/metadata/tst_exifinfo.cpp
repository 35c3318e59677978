/*
 * These tests check ExifInfo by feeding it JPEG bytes and files assembled in memory by the fixture
 * helpers. In most tests a TiffBuilder lays out an Exif block, app1 and jpegWith wrap it into a
 * JPEG stream, and the test compares the returned code and the public fields with known values.
 * Damaged input is made by overwriting bytes of a finished block, so those tests depend on its
 * exact layout. The file-based entry points are tested through temporary directories. Each test
 * function creates its own ExifInfo, and reuses it only where the effect of one parse on the next
 * matters.
 */
#include "testsupport.h"

#include "exiffixtures.h"
#include "metadata/exifinfo.h"

using namespace fixtures;
using Rationals = QVector<QPair<quint32, quint32>>;

// QTest columns pass their values by meta type, and the "order" column of gps_data has this type.
Q_DECLARE_METATYPE(QList<QByteArray>)

namespace {

// Returns the reader's numeric code unchanged, so that rows can tell one kind of failure from
// another. The size is passed explicitly because the data holds NUL bytes.
int parse(ExifInfo &info, const QByteArray &bytes)
{
    return info.parse_buffer(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size());
}

// Wraps the builder's block as the one APP1 segment of a JPEG. The block already starts with the
// six-byte "Exif" header, so offsets into it elsewhere begin with 6, followed by 8 for the TIFF
// header.
QByteArray exifJpeg(const TiffBuilder &b)
{
    return jpegWith({app1(b.block())});
}

// A camera-style block that sets every field the reader knows.
TiffBuilder cameraBlock(bool intel)
{
    // The byte order is the only thing that varies. cameraFields compares every value below
    // literally, so a change here needs the matching change there.
    TiffBuilder b(intel);
    b.shortValue(Ifd0, 0x0102, 8);
    b.ascii(Ifd0, 0x010E, "Harbour at dusk");
    b.ascii(Ifd0, 0x010F, "Turvacam");
    b.ascii(Ifd0, 0x0110, "TC-200 Mark II");
    b.shortValue(Ifd0, 0x0112, 6);
    b.ascii(Ifd0, 0x0131, "Firmware 1.02");
    b.ascii(Ifd0, 0x0132, "2024:05:06 15:31:02");
    b.ascii(Ifd0, 0x8298, "(c) A. Nobody");
    b.rational(ExifIfd, 0x829A, {{1, 250}});
    b.rational(ExifIfd, 0x829D, {{56, 10}});
    b.shortValue(ExifIfd, 0x8822, 3);
    b.shortValue(ExifIfd, 0x8827, 400);
    b.ascii(ExifIfd, 0x9003, "2024:05:06 15:30:00");
    b.ascii(ExifIfd, 0x9004, "2024:05:06 15:30:01");
    // The trailing 10 stores the value as a signed rational. The next entry needs this:
    // quint32(-2) over 3 must come back as -2/3 and not as about 1.4 billion.
    b.rational(ExifIfd, 0x9201, {{7965784, 1000000}}, 10);
    b.rational(ExifIfd, 0x9204, {{quint32(-2), 3}}, 10);
    b.rational(ExifIfd, 0x9206, {{35, 10}});
    b.shortValue(ExifIfd, 0x9207, 5);
    // 0x0F is binary 01111. Bit 0 says fired (1), bits 1 and 2 hold the return light (3), and bits
    // 3 and 4 hold the mode (1).
    b.shortValue(ExifIfd, 0x9209, 0x0F);
    b.rational(ExifIfd, 0x920A, {{500, 10}});
    b.ascii(ExifIfd, 0x9291, "42");
    // Width is stored as SHORT and height as LONG, so one block covers both integer sizes for
    // picture dimensions.
    b.shortValue(ExifIfd, 0xA002, 4000);
    b.longValue(ExifIfd, 0xA003, 3000);
    b.rational(ExifIfd, 0xA20E, {{4000000, 236}});
    b.rational(ExifIfd, 0xA20F, {{3000000, 158}});
    b.shortValue(ExifIfd, 0xA210, 2);
    b.shortValue(ExifIfd, 0xA405, 75);
    // Four rationals in fixed order: shortest and longest focal length, then the two f-stops, here
    // 18, 55, 3.5 and 5.6.
    b.rational(ExifIfd, 0xA432, {{18, 1}, {55, 1}, {35, 10}, {56, 10}});
    b.ascii(ExifIfd, 0xA433, "Lensmaker");
    b.ascii(ExifIfd, 0xA434, "18-55mm");
    // The explicit length keeps the NUL in the array. Two bytes fit into the entry's own four-byte
    // value field, so no offset is involved.
    b.add(GpsIfd, 1, 2, 2, QByteArray("S\0", 2));
    b.rational(GpsIfd, 2, {{48, 1}, {51, 1}, {3010, 100}});
    b.add(GpsIfd, 3, 2, 2, QByteArray("W\0", 2));
    b.rational(GpsIfd, 4, {{2, 1}, {17, 1}, {4020, 100}});
    // Reference 1 means below sea level, so the 125/10 stored next must be read as -12.5.
    b.add(GpsIfd, 5, 1, 1, QByteArray(1, '\1'));
    b.rational(GpsIfd, 6, {{125, 10}});
    b.rational(GpsIfd, 11, {{3, 2}});
    return b;
}

} // namespace

// QTest runs the private slots in the order declared here. A slot ending in _data fills the table
// for the slot of the same name without the suffix, which then runs once per row. The class holds
// no fields, so the tests do not depend on each other.
class TestExifInfo : public QObject
{
    Q_OBJECT

private slots:
    void clearedValues();
    void resultCodes_data();
    void resultCodes();
    void cameraFields_data();
    void cameraFields();
    void texts_data();
    void texts();
    void numbers_data();
    void numbers();
    void gps_data();
    void gps();
    void gpsPointerAsSlong();
    void cutShortPhotoKeepsItsExif_data();
    void cutShortPhotoKeepsItsExif();
    void hostileEntriesAreIgnored_data();
    void hostileEntriesAreIgnored();
    void damagedExifDirectoryKeepsIfd0();
    void recordAfterFailures();
    void parseFile();
    void readOrientation_data();
    void readOrientation();
};

// A fresh object and one reset by clear() must look alike: texts empty but not null, numbers zero,
// and directions '?'. The parse in between fills the fields first, otherwise the check after
// clear() would prove nothing.
void TestExifInfo::clearedValues()
{
    ExifInfo info;
    QVERIFY(!info.make.isNull());
    QVERIFY(info.make.isEmpty());
    QCOMPARE(info.orientation, quint16(0));
    QCOMPARE(info.gps_lat_direction, '?');
    QCOMPARE(info.gps_lon_direction, '?');
    QCOMPARE(info.intel_byte_order, false);
    QCOMPARE(parse(info, exifJpeg(cameraBlock(true))), 0);
    QVERIFY(!info.make.isEmpty());
    info.clear();
    QVERIFY(info.make.isEmpty() && !info.make.isNull());
    QCOMPARE(info.gps_latitude, 0.0);
    QCOMPARE(info.gps_lat_direction, '?');
    QCOMPARE(info.image_width, quint32(0));
}

// Expected codes as these rows use them: 0 for a readable file, 1 for data not accepted as a JPEG,
// 2 for a JPEG without Exif data, 3 for a bad byte order mark, and 4 for a damaged Exif block.
void TestExifInfo::resultCodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");

    TiffBuilder small(true);
    small.shortValue(Ifd0, 0x0112, 3);
    // Byte positions used below: 0 to 5 "Exif" header, 6 and 7 byte order, 8 and 9 magic number,
    // 10 to 13 offset of IFD0, 14 and 15 its entry count, and entries from 16 on.
    const QByteArray block = small.block();
    const QByteArray good = exifJpeg(small);

    const QByteArray png = pngBytes();
    QTest::newRow("three bytes") << QByteArray("\xFF\xD8\xFF", 3) << 1;
    QTest::newRow("png") << png << 1;
    QTest::newRow("text") << QByteArray("just some text, nothing else") << 1;
    // Cutting two bytes removes the closing FF D9. No other one is left in this file, so it is
    // refused as a whole although its Exif block is intact.
    QTest::newRow("no EOI anywhere") << good.left(good.size() - 2) << 1;
    QTest::newRow("data after EOI") << good + QByteArray("\0trailing", 9) << 0;
    QTest::newRow("no exif") << plainJpeg() << 2;
    QTest::newRow("xmp only") << jpegWith({xmpApp1()}) << 2;
    QTest::newRow("xmp before exif") << jpegWith({xmpApp1(), app1(block)}) << 0;
    // The segment has the right marker but not the full six-byte signature, so it counts as some
    // other APP1 and not as damaged Exif data.
    QTest::newRow("Exif without the two NULs") << jpegWith({app1("Exif\1\1" + block.mid(6))}) << 2;
    // A marker may be preceded by any number of FF bytes. app1(block).mid(1) drops the segment's
    // own FF, since the last of the three written here takes its place. plainJpeg().mid(2) drops
    // the second start marker.
    QTest::newRow("fill bytes before APP1")
        << QByteArray("\xFF\xD8\xFF\xFF\xFF", 5) + app1(block).mid(1) + plainJpeg().mid(2) << 0;
    QTest::newRow("two junk bytes before APP1")
        << QByteArray("\xFF\xD8\x00\x00", 4) + app1(block) + plainJpeg().mid(2) << 0;
    QTest::newRow("junk between APP0 and APP1")
        << QByteArray("\xFF\xD8", 2) + segment(0xE0, QByteArray("JFIF\0\1\1", 7)) +
               QByteArray("\x12\x34\x56", 3) + app1(block) + plainJpeg().mid(2)
        << 0;
    // FF 00 is a stuffed data byte and not a marker, so the search has to continue past it.
    QTest::newRow("junk with stuffed FF 00 before APP1")
        << QByteArray("\xFF\xD8\x01\xFF\x00\x02", 6) + app1(block) + plainJpeg().mid(2) << 0;
    QTest::newRow("junk and no exif") << QByteArray("\xFF\xD8\x00\x00", 4) + plainJpeg().mid(2) << 2;
    QTest::newRow("junk to the end") << QByteArray("\xFF\xD8\x00\x00\x00", 5) << 1;
    QTest::newRow("exif after the scan is not seen")
        << plainJpeg() + app1(block) + QByteArray("\xFF\xD9", 2) << 2;
    // A segment length counts its own two bytes, so 1 is impossible. The walk cannot step over
    // such a segment and ends there, which leaves the valid APP1 behind it unfound.
    QTest::newRow("APP0 length below 2") << jpegWith({QByteArray("\xFF\xE0\x00\x01", 4), app1(block)}) << 2;
    // The length includes its own two bytes, so 13 bytes of block give 15. That is the six-byte
    // signature plus seven bytes, one short of the TIFF header. The next row completes the header
    // but leaves no room for an entry count.
    QTest::newRow("APP1 length 15") << jpegWith({app1(block.left(13))}) << 4;
    QTest::newRow("APP1 length 16") << jpegWith({app1(block.left(14))}) << 4; // IFD0 cannot fit
    // The declared length FF F0 is 65520 bytes, far more than the file holds.
    QTest::newRow("APP1 past the end")
        << QByteArray("\xFF\xD8\xFF\xE1\xFF\xF0", 6) + block + QByteArray("\xFF\xD9", 2) << 4;

    QByteArray mixed = block;
    mixed[7] = 'M';
    QTest::newRow("I then M") << jpegWith({app1(mixed)}) << 3;
    QByteArray badMagic = block;
    // The block is little-endian, so the low byte of the magic number 42 comes first, at position
    // 8.
    badMagic[8] = 43;
    QTest::newRow("magic 43") << jpegWith({app1(badMagic)}) << 4;
    // The first three offsets wrap when a small number is added in 32 bits: 0xFFFFFFF8 + 8 and
    // 0xFFFFFFFA + 6 both give 0, which would pass a naive bounds check. 0x7FFFFFFF is the largest
    // positive signed value.
    for (const quint32 offset : {0xFFFFFFFFu, 0xFFFFFFF8u, 0xFFFFFFFAu, 0x7FFFFFFFu}) {
        QByteArray wrap = block;
        wrap.replace(10, 4, small.u32(offset));
        QTest::newRow(qPrintable(QStringLiteral("IFD0 offset %1").arg(offset, 0, 16)))
            << jpegWith({app1(wrap)}) << 4;
    }
    QByteArray manyEntries = block;
    // 65535 entries of 12 bytes need 786420 bytes, more than an APP1 segment can hold.
    manyEntries.replace(14, 2, small.u16(0xFFFF));
    QTest::newRow("IFD0 count past the end") << jpegWith({app1(manyEntries)}) << 4;

    TiffBuilder farExif(false);
    farExif.shortValue(Ifd0, 0x0112, 8);
    // A pointer that leads outside the data is skipped and the result stays 0. Compare the last
    // row, where the directory starts inside the data but its entries do not fit, which gives 4.
    farExif.setPointer(ExifIfd, 0xFFFFFFF0u);
    QTest::newRow("exif pointer past the data") << exifJpeg(farExif) << 0;
    TiffBuilder farGps(false);
    farGps.setPointer(GpsIfd, 0x00FFFFFFu);
    QTest::newRow("gps pointer past the data") << exifJpeg(farGps) << 0;

    TiffBuilder gpsCount(true);
    gpsCount.rational(GpsIfd, 2, {{1, 1}, {2, 1}, {3, 1}});
    QByteArray gpsBlock = gpsCount.block();
    // IFD0 holds one entry (the GPS pointer); the GPS directory's count follows it.
    gpsBlock.replace(6 + 8 + 2 + 12 + 4, 2, gpsCount.u16(0x4000));
    QTest::newRow("gps count past the end") << jpegWith({app1(gpsBlock)}) << 4;
}

void TestExifInfo::resultCodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    ExifInfo info;
    QCOMPARE(parse(info, bytes), code);
}

void TestExifInfo::cameraFields_data()
{
    QTest::addColumn<bool>("intel");
    QTest::newRow("II") << true;
    QTest::newRow("MM") << false;
}

// Checks each field that cameraBlock sets, in both byte orders, so a value read without swapping
// shows up in one of the two rows.
void TestExifInfo::cameraFields()
{
    QFETCH(bool, intel);
    ExifInfo info;
    QCOMPARE(parse(info, exifJpeg(cameraBlock(intel))), 0);
    QCOMPARE(info.intel_byte_order, intel);
    QCOMPARE(info.bits_per_sample, quint16(8));
    QCOMPARE(info.image_description, QStringLiteral("Harbour at dusk"));
    QCOMPARE(info.make, QStringLiteral("Turvacam"));
    QCOMPARE(info.model, QStringLiteral("TC-200 Mark II"));
    QCOMPARE(info.orientation, quint16(6));
    QCOMPARE(info.software, QStringLiteral("Firmware 1.02"));
    QCOMPARE(info.date_time, QStringLiteral("2024:05:06 15:31:02"));
    QCOMPARE(info.rights_notice, QStringLiteral("(c) A. Nobody"));
    QCOMPARE(info.exposure_time, 0.004);
    QCOMPARE(info.f_number, 5.6);
    QCOMPARE(info.exposure_program, quint16(3));
    QCOMPARE(info.iso_speed, quint16(400));
    QCOMPARE(info.date_time_original, QStringLiteral("2024:05:06 15:30:00"));
    QCOMPARE(info.date_time_digitized, QStringLiteral("2024:05:06 15:30:01"));
    QCOMPARE(info.sub_sec_time_original, QStringLiteral("42"));
    // Signed rationals as cameras store them.
    QCOMPARE(info.shutter_speed_value, 7.965784);
    QCOMPARE(info.exposure_bias_value, -2.0 / 3.0);
    QCOMPARE(info.subject_distance, 3.5);
    QCOMPARE(info.metering_mode, quint16(5));
    // The three flash fields come from the single value 0x0F.
    QCOMPARE(info.flash_fired, true);
    QCOMPARE(info.flash_return_light, quint16(3));
    QCOMPARE(info.flash_mode, quint16(1));
    QCOMPARE(info.focal_length, 50.0);
    QCOMPARE(info.image_width, quint32(4000));
    QCOMPARE(info.image_height, quint32(3000));
    QCOMPARE(info.focal_plane_x_resolution, 4000000.0 / 236);
    QCOMPARE(info.focal_plane_y_resolution, 3000000.0 / 158);
    QCOMPARE(info.focal_plane_resolution_unit, quint16(2));
    QCOMPARE(info.focal_length_35mm, quint16(75));
    QCOMPARE(info.lens_focal_min, 18.0);
    QCOMPARE(info.lens_focal_max, 55.0);
    QCOMPARE(info.lens_fstop_min, 3.5);
    QCOMPARE(info.lens_fstop_max, 5.6);
    QCOMPARE(info.lens_make, QStringLiteral("Lensmaker"));
    QCOMPARE(info.lens_model, QStringLiteral("18-55mm"));
    QCOMPARE(info.gps_lat_direction, 'S');
    QCOMPARE(info.gps_lat_degrees, 48.0);
    QCOMPARE(info.gps_lat_minutes, 51.0);
    QCOMPARE(info.gps_lat_seconds, 30.1);
    // South and west make the result negative, while degrees, minutes and seconds stay positive:
    // -(48 + 0.85 + 0.008361) is about -48.858361.
    QCOMPARE(info.gps_latitude, -(48 + 51 / 60.0 + 30.1 / 3600));
    QCOMPARE(info.gps_lon_direction, 'W');
    QCOMPARE(info.gps_longitude, -(2 + 17 / 60.0 + 40.2 / 3600));
    QCOMPARE(info.gps_altitude_ref, quint8(1));
    QCOMPARE(info.gps_altitude, -12.5);
    QCOMPARE(info.gps_dop, 1.5);
}

// Rows give the format, the count and the raw bytes of one make entry, and the text expected from
// them. The marker "<unchanged>" stands for an entry that must leave the field as it was.
void TestExifInfo::texts_data()
{
    QTest::addColumn<quint16>("format");
    QTest::addColumn<quint32>("count");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("make");

    const QString unchanged = QStringLiteral("<unchanged>");
    QTest::newRow("five letters and NUL") << quint16(2) << 6u << QByteArray("Abcde\0", 6) << "Abcde";
    // Four bytes sit in the value field itself. Only the last NUL is dropped as the terminator, so
    // the expected text has three characters, the third being a NUL.
    QTest::newRow("two letters, two NULs in the value field")
        << quint16(2) << 4u << QByteArray("AB\0\0", 4) << QString::fromLatin1("AB\0", 3);
    QTest::newRow("no NUL at the end") << quint16(2) << 3u << QByteArray("XYZ") << "XYZ";
    QTest::newRow("count 0") << quint16(2) << 0u << QByteArray() << "";
    // E9 followed by "s" is not valid UTF-8, so the bytes are taken as Latin-1.
    QTest::newRow("latin-1 bytes") << quint16(2) << 6u << QByteArray("Caf\xE9s\0", 6) << "Caf\u00E9s";
    // The literal is split after \xAD because the following "a" is a hex digit and would otherwise
    // become part of the escape. The 11 bytes are valid UTF-8 and must not be read as Latin-1.
    QTest::newRow("UTF-8 bytes") << quint16(2) << 11u << QByteArray("Mar\xC3\xAD" "a G\xC3\xB3\0", 11)
                                 << QString::fromUtf8("Mar\xC3\xAD" "a G\xC3\xB3");
    QTest::newRow("latin-1 that starts like UTF-8")
        << quint16(2) << 5u << QByteArray("\xC3(ab\0", 5) << QString::fromLatin1("\xC3(ab");
    // C3 opens a two-byte character, but the text ends there. The whole text then falls back to
    // Latin-1 and no byte is lost.
    QTest::newRow("UTF-8 cut in a character")
        << quint16(2) << 5u << QByteArray("abc\xC3\0", 5) << QString::fromLatin1("abc\xC3");
    QTest::newRow("BYTE format is not text") << quint16(1) << 5u << QByteArray("Abcd\0", 5) << unchanged;
    QTest::newRow("UNDEFINED format is not read") << quint16(7) << 5u << QByteArray("Abcd\0", 5) << unchanged;
}

void TestExifInfo::texts()
{
    QFETCH(quint16, format);
    QFETCH(quint32, count);
    QFETCH(QByteArray, stored);
    QFETCH(QString, make);

    TiffBuilder b(false);
    b.add(Ifd0, 0x010F, format, count, stored);
    ExifInfo info;
    QCOMPARE(parse(info, exifJpeg(b)), 0);
    // A null QString compares equal to an empty one, so the comparison alone cannot tell them
    // apart. That is why the null check after it is needed.
    if (make == QLatin1String("<unchanged>"))
        make = QString();
    QCOMPARE(info.make, make);
    QVERIFY(!info.make.isNull());
}

// Each row describes one entry and the one field to look at. An entry that feeds several fields,
// such as flash or lens range, gets a row per field.
void TestExifInfo::numbers_data()
{
    QTest::addColumn<bool>("intel");
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("format");
    QTest::addColumn<QVector<quint32>>("values"); // rationals as pairs
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("expected");

    QTest::newRow("width SHORT") << true << 0xA002 << 3 << QVector<quint32>{4000} << "image_width" << 4000.0;
    QTest::newRow("width LONG") << false << 0xA002 << 4 << QVector<quint32>{4000} << "image_width" << 4000.0;
    QTest::newRow("width LONG wide") << true << 0xA002 << 4 << QVector<quint32>{70000} << "image_width"
                                     << 70000.0;
    QTest::newRow("exposure 1/250") << false << 0x829A << 5 << QVector<quint32>{1, 250} << "exposure_time"
                                    << 0.004;
    // A zero denominator must give 0.0 and not infinity or NaN.
    QTest::newRow("denominator 0") << true << 0x829A << 5 << QVector<quint32>{1, 0} << "exposure_time" << 0.0;
    QTest::newRow("signed bias -1/3")
        << false << 0x9204 << 10 << QVector<quint32>{quint32(-1), 3} << "exposure_bias_value" << -1.0 / 3;
    QTest::newRow("signed bias, negative denominator")
        << true << 0x9204 << 10 << QVector<quint32>{1, quint32(-2)} << "exposure_bias_value" << -0.5;
    QTest::newRow("signed shutter -2")
        << true << 0x9201 << 10 << QVector<quint32>{quint32(-4), 2} << "shutter_speed_value" << -2.0;
    // The format decides the sign, not the tag: the same bits FF FF FF FF are -1 in format 10 but
    // 4294967295 in format 5.
    QTest::newRow("unsigned bias stays unsigned")
        << true << 0x9204 << 5 << QVector<quint32>{quint32(-1), 1} << "exposure_bias_value" << 4294967295.0;
    QTest::newRow("one focal plane rational")
        << false << 0xA20F << 5 << QVector<quint32>{5000, 2} << "focal_plane_y_resolution" << 2500.0;
    QTest::newRow("lens range with two values")
        << true << 0xA432 << 5 << QVector<quint32>{24, 1, 70, 1} << "lens_focal_max" << 70.0;
    // With a count of 2 only the focal lengths are present. The f-stops stay at their cleared
    // value, and nothing is read beyond the two stored pairs.
    QTest::newRow("lens range with two values, no fstop")
        << true << 0xA432 << 5 << QVector<quint32>{24, 1, 70, 1} << "lens_fstop_min" << 0.0;
    // 0x19 is binary 11001: fired 1, return light 0, mode 3.
    QTest::newRow("flash 0x19") << true << 0x9209 << 3 << QVector<quint32>{0x19} << "flash_mode" << 3.0;
    QTest::newRow("flash 0x19 fired")
        << true << 0x9209 << 3 << QVector<quint32>{0x19} << "flash_fired" << 1.0;
    QTest::newRow("flash 0x19 return")
        << true << 0x9209 << 3 << QVector<quint32>{0x19} << "flash_return_light" << 0.0;
    QTest::newRow("flash 0x10 not fired")
        << false << 0x9209 << 3 << QVector<quint32>{0x10} << "flash_fired" << 0.0;
    QTest::newRow("orientation as LONG") << true << 0x0112 << 4 << QVector<quint32>{6} << "orientation" << 6.0;
    QTest::newRow("orientation as SLONG")
        << false << 0x0112 << 9 << QVector<quint32>{8} << "orientation" << 8.0;
    QTest::newRow("width SLONG") << false << 0xA002 << 9 << QVector<quint32>{4032} << "image_width" << 4032.0;
    // A big-endian SHORT occupies the first two bytes of the value field. Read as a 32-bit number,
    // the 8 would come out as 0x00080000.
    QTest::newRow("orientation MM") << false << 0x0112 << 3 << QVector<quint32>{8} << "orientation" << 8.0;
    QTest::newRow("iso, several values, first taken")
        << false << 0x8827 << 3 << QVector<quint32>{200, 800} << "iso_speed" << 200.0;
}

void TestExifInfo::numbers()
{
    QFETCH(bool, intel);
    QFETCH(int, tag);
    QFETCH(int, format);
    QFETCH(QVector<quint32>, values);
    QFETCH(QString, field);
    QFETCH(double, expected);

    TiffBuilder b(intel);
    QByteArray stored;
    quint32 count = 0;
    // Formats 5 and 10 take two numbers per value, so the count is half the list: {24, 1, 70, 1}
    // is stored with count 2.
    if (format == 5 || format == 10) {
        for (int i = 0; i + 1 < values.size(); i += 2)
            stored += b.u32(values[i]) + b.u32(values[i + 1]);
        count = quint32(values.size() / 2);
    } else {
        // Format 3 is written in two bytes and anything else in four. A row with a one-byte format
        // would need its own branch.
        for (quint32 v : values)
            stored += format == 3 ? b.u16(quint16(v)) : b.u32(v);
        count = quint32(values.size());
    }
    // The tag number selects the directory: 0x0112 goes to IFD0, while the tags from 0x8000 up
    // used in these rows go to the Exif directory.
    b.add(tag < 0x8000 ? Ifd0 : ExifIfd, quint16(tag), quint16(format), count, stored);
    ExifInfo info;
    QCOMPARE(parse(info, exifJpeg(b)), 0);
    const QHash<QString, double> fields = {
        {"image_width", info.image_width},
        {"exposure_time", info.exposure_time},
        {"exposure_bias_value", info.exposure_bias_value},
        {"shutter_speed_value", info.shutter_speed_value},
        {"focal_plane_y_resolution", info.focal_plane_y_resolution},
        {"lens_focal_max", info.lens_focal_max},
        {"lens_fstop_min", info.lens_fstop_min},
        {"flash_mode", info.flash_mode},
        {"flash_fired", info.flash_fired ? 1 : 0},
        {"flash_return_light", info.flash_return_light},
        {"orientation", info.orientation},
        {"iso_speed", info.iso_speed},
    };
    // QHash::value returns 0.0 for an unknown key, so without this check a misspelt field name
    // would pass in each row that expects 0.0.
    QVERIFY(fields.contains(field));
    QCOMPARE(fields.value(field), expected);
}

// The sign must come out the same whether the reference stands before or after the coordinate.
// Without a usable reference the value stays positive and the direction stays '?'.
void TestExifInfo::gps_data()
{
    QTest::addColumn<bool>("intel");
    QTest::addColumn<QList<QByteArray>>("order"); // "ref", "lat", "lonref", "lon"
    QTest::addColumn<QByteArray>("latRef");
    QTest::addColumn<int>("latFormat");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<char>("direction");

    const double north = 48 + 51 / 60.0 + 30.1 / 3600;
    QTest::newRow("N") << true << QList<QByteArray>{"ref", "lat"} << QByteArray("N") << 5 << north << 'N';
    QTest::newRow("S before the value")
        << false << QList<QByteArray>{"ref", "lat"} << QByteArray("S") << 5 << -north << 'S';
    QTest::newRow("S after the value")
        << true << QList<QByteArray>{"lat", "ref"} << QByteArray("S") << 5 << -north << 'S';
    QTest::newRow("reference byte 0")
        << false << QList<QByteArray>{"ref", "lat"} << QByteArray("\0", 1) << 5 << north << '?';
    QTest::newRow("no reference") << true << QList<QByteArray>{"lat"} << QByteArray() << 5 << north << '?';
    QTest::newRow("SRATIONAL read unsigned")
        << true << QList<QByteArray>{"ref", "lat"} << QByteArray("N") << 10 << north << 'N';
    // Format 4 is not a rational, so the coordinate is dropped, yet the reference next to it is
    // still taken.
    QTest::newRow("wrong format ignored")
        << true << QList<QByteArray>{"ref", "lat"} << QByteArray("N") << 4 << 0.0 << 'N';
}

void TestExifInfo::gps()
{
    QFETCH(bool, intel);
    QFETCH(QList<QByteArray>, order);
    QFETCH(QByteArray, latRef);
    QFETCH(int, latFormat);
    QFETCH(double, latitude);
    QFETCH(char, direction);

    TiffBuilder b(intel);
    for (const QByteArray &what : order) {
        // The reference is padded with NULs to two bytes, so "N" becomes "N\0" and the single zero
        // byte becomes two.
        if (what == "ref")
            b.add(GpsIfd, 1, 2, 2, latRef + QByteArray(2 - latRef.size(), '\0'));
        else
            b.add(GpsIfd, 2, quint16(latFormat), 3, b.rationals({{48, 1}, {51, 1}, {3010, 100}}));
    }
    ExifInfo info;
    QCOMPARE(parse(info, exifJpeg(b)), 0);
    QCOMPARE(info.gps_latitude, latitude);
    QCOMPARE(info.gps_lat_direction, direction);
    QCOMPARE(info.gps_longitude, 0.0);
    QCOMPARE(info.gps_lon_direction, '?');
    // An independent check against a decimal constant, because the expected value in the table is
    // built with the same formula a reader would use: 51/60 + 30.1/3600 = 0.858361.
    if (latitude != 0.0)
        QVERIFY(qAbs(qAbs(info.gps_latitude) - 48.858361) < 1e-6);
}

// A phone's GPS block whose pointer in IFD0 is stored as SLONG.
void TestExifInfo::gpsPointerAsSlong()
{
    for (const bool intel : {true, false}) {
        TiffBuilder b(intel);
        b.ascii(Ifd0, 0x010F, "Phone");
        b.add(GpsIfd, 1, 2, 2, QByteArray("N\0", 2));
        b.rational(GpsIfd, 2, {{48, 1}, {51, 1}, {3010, 100}});
        b.add(GpsIfd, 3, 2, 2, QByteArray("E\0", 2));
        b.rational(GpsIfd, 4, {{2, 1}, {17, 1}, {4020, 100}});
        QByteArray block = b.block();
        // IFD0: make, then the GPS pointer; its format field follows its tag.
        const int pointer = 6 + 8 + 2 + 12;
        // Makes sure the computed position 28 really holds the GPS pointer's tag. If the builder's
        // layout changed, the patch below would hit some other bytes.
        QCOMPARE(block.mid(pointer, 2), b.u16(0x8825));
        // The format field is the two bytes after the tag. Only the type changes to 9 (SLONG),
        // while the offset stored in the entry stays as it was.
        block.replace(pointer + 2, 2, b.u16(9));
        ExifInfo info;
        QCOMPARE(parse(info, jpegWith({app1(block)})), 0);
        QCOMPARE(info.make, QStringLiteral("Phone"));
        QCOMPARE(info.gps_latitude, 48 + 51 / 60.0 + 30.1 / 3600);
        QCOMPARE(info.gps_longitude, 2 + 17 / 60.0 + 40.2 / 3600);
    }
}

// A phone's photo cut short in its picture data: the only FF D9 left ends the thumbnail inside
// the Exif block, which is whole.
void TestExifInfo::cutShortPhotoKeepsItsExif_data()
{
    QTest::addColumn<bool>("intel");
    QTest::addColumn<int>("cut"); // bytes taken off the end
    QTest::newRow("II, end marker gone") << true << 2;
    QTest::newRow("MM, cut in the scan") << false << 400;
}

void TestExifInfo::cutShortPhotoKeepsItsExif()
{
    QFETCH(bool, intel);
    QFETCH(int, cut);
    QImage picture(160, 120, QImage::Format_RGB32);
    // The uneven pattern compresses poorly, which keeps the scan long enough for a cut of 400
    // bytes to fall inside it.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 37) & 0xFF, (y * 91) & 0xFF, (x * y) & 0xFF));
    TiffBuilder b(intel);
    b.ascii(Ifd0, 0x010F, "Turvacam");
    b.ascii(Ifd0, 0x0110, "Pocket 3");
    b.shortValue(Ifd0, 0x0112, 6);
    b.ascii(ExifIfd, 0x9003, "2024:05:06 07:08:09");
    b.setThumbnail(encodedJpeg(picture.scaled(32, 24)));
    // Cameras pad their Exif block behind the thumbnail.
    const QByteArray block = b.block() + QByteArray(512, '\0');
    const QByteArray whole = QByteArray("\xFF\xD8", 2) + app1(block) + encodedJpeg(picture).mid(2);
    const QByteArray bytes = whole.left(whole.size() - cut);
    // Start marker (2), APP1 marker (2) and length field (2) come before the block, hence the 6.
    const int app1End = 4 + 2 + block.size();
    // Precondition of the test: no FF D9 may be left behind the APP1 segment. Otherwise the file
    // would still have an ordinary end marker and the case would not be reached.
    QVERIFY(bytes.lastIndexOf(QByteArray("\xFF\xD9", 2)) < app1End);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/cut.jpg");
    QVERIFY(writeFile(path, bytes));
    ExifInfo info;
    QVERIFY(info.parse_file(path));
    QCOMPARE(info.make, QStringLiteral("Turvacam"));
    QCOMPARE(info.model, QStringLiteral("Pocket 3"));
    QCOMPARE(info.orientation, quint16(6));
    QCOMPARE(info.date_time_original, QStringLiteral("2024:05:06 07:08:09"));
    QCOMPARE(int(ExifInfo::read_orientation(path)), 6);
}

// Each row is a single entry whose data cannot lie where it says. It must be skipped without an
// error and without harm to its neighbours.
void TestExifInfo::hostileEntriesAreIgnored_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("format");
    QTest::addColumn<quint32>("count");
    QTest::addColumn<quint32>("valueField");

    // Offsets and counts chosen so that 32-bit arithmetic would wrap into the buffer.
    QTest::newRow("text offset near 4 GiB") << 0x010F << 2 << 16u << 0xFFFFFFF6u;
    QTest::newRow("text offset just past the data") << 0x010F << 2 << 16u << 0x00000400u;
    QTest::newRow("text count 4 Gi") << 0x010F << 2 << 0xFFFFFFFFu << 8u;
    // 0x80000001 values of 2 bytes wrap to 2 bytes, small enough to pass for data held in the
    // entry itself. In the next row 0x20000001 times 8 wraps to 8.
    QTest::newRow("short count wraps ×2") << 0x0112 << 3 << 0x80000001u << 8u;
    QTest::newRow("rational count wraps ×8") << 0x829A << 5 << 0x20000001u << 8u;
    QTest::newRow("rational offset wraps") << 0x829A << 5 << 1u << 0xFFFFFFFCu;
    // Three rationals take 24 bytes, and 0xFFFFFFF0 + 24 wraps to 8.
    QTest::newRow("gps latitude offset wraps") << 2 << 5 << 3u << 0xFFFFFFF0u;
    QTest::newRow("gps altitude past the data") << 6 << 5 << 1u << 0x7FFFFFF0u;
}

void TestExifInfo::hostileEntriesAreIgnored()
{
    QFETCH(int, tag);
    QFETCH(int, format);
    QFETCH(quint32, count);
    QFETCH(quint32, valueField);

    TiffBuilder b(true);
    b.ascii(Ifd0, 0x0110, "kept");
    // Tags below 0x20 in these rows are GPS tags, those below 0x8000 belong to IFD0 and the rest
    // to the Exif directory.
    const Ifd ifd = tag < 0x20 ? GpsIfd : tag < 0x8000 ? Ifd0 : ExifIfd;
    b.addRaw(ifd, quint16(tag), quint16(format), count, valueField);
    b.shortValue(ExifIfd, 0x8827, 100);
    ExifInfo info;
    // The result is still 0. The model and ISO entries around the bad one must be read, and each
    // field a bad entry aims at must keep its cleared value.
    QCOMPARE(parse(info, exifJpeg(b)), 0);
    QCOMPARE(info.model, QStringLiteral("kept"));
    QCOMPARE(info.iso_speed, quint16(100));
    QVERIFY(info.make.isEmpty());
    QCOMPARE(info.orientation, quint16(0));
    QCOMPARE(info.exposure_time, 0.0);
    QCOMPARE(info.gps_latitude, 0.0);
    QCOMPARE(info.gps_altitude, 0.0);
}

// Code 4 does not mean an empty record: what was read before the damage stays available to the
// caller.
void TestExifInfo::damagedExifDirectoryKeepsIfd0()
{
    TiffBuilder b(false);
    b.ascii(Ifd0, 0x010F, "Turvacam");
    b.shortValue(Ifd0, 0x0112, 3);
    b.shortValue(ExifIfd, 0x8827, 100);
    QByteArray block = b.block();
    // IFD0: count, three entries, link; the Exif directory's count follows.
    block.replace(6 + 8 + 2 + 3 * 12 + 4, 2, b.u16(0x7000));
    ExifInfo info;
    QCOMPARE(parse(info, jpegWith({app1(block)})), 4);
    QCOMPARE(info.make, QStringLiteral("Turvacam"));
    QCOMPARE(info.orientation, quint16(3));
    QCOMPARE(info.iso_speed, quint16(0));

    // A later duplicate wins.
    TiffBuilder twice(true);
    twice.shortValue(Ifd0, 0x0112, 3);
    twice.shortValue(Ifd0, 0x0112, 6);
    QCOMPARE(parse(info, exifJpeg(twice)), 0);
    QCOMPARE(info.orientation, quint16(6));
}

// One object is reused on purpose, to show which failures keep the old values and which clear
// them. Code 1 leaves the record alone, while later stages begin by clearing it, so values of two
// pictures never mix.
void TestExifInfo::recordAfterFailures()
{
    ExifInfo info;
    QCOMPARE(parse(info, exifJpeg(cameraBlock(true))), 0);
    // Not a JPEG file: the previous values stay.
    QCOMPARE(parse(info, QByteArray("GIF89a......")), 1);
    QCOMPARE(info.make, QStringLiteral("Turvacam"));
    QVERIFY(info.gps_latitude < 0);
    // A JPEG file without Exif data starts from cleared values.
    QCOMPARE(parse(info, jpegWith({xmpApp1()})), 2);
    QVERIFY(info.make.isEmpty());
    QCOMPARE(info.gps_latitude, 0.0);
    QCOMPARE(info.gps_lat_direction, '?');
    // A GPS pointer past the data after a file with GPS leaves no GPS values behind.
    QCOMPARE(parse(info, exifJpeg(cameraBlock(false))), 0);
    TiffBuilder farGps(true);
    farGps.ascii(Ifd0, 0x010F, "Other");
    // 0x10000 lies beyond any APP1 segment, whose length field ends at 0xFFFF.
    farGps.setPointer(GpsIfd, 0x10000);
    QCOMPARE(parse(info, exifJpeg(farGps)), 0);
    QCOMPARE(info.make, QStringLiteral("Other"));
    QCOMPARE(info.gps_latitude, 0.0);
    QCOMPARE(info.gps_longitude, 0.0);
}

void TestExifInfo::parseFile()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Bild \u00E4\u6F22\u5B57.JPG");
    QVERIFY(writeFile(path, exifJpeg(cameraBlock(false))));
    ExifInfo info;
    QVERIFY(info.parse_file(path));
    QCOMPARE(info.model, QStringLiteral("TC-200 Mark II"));
    // This name differs from the written one only in case, so the check needs a file system that
    // tells them apart. A file that cannot be opened leaves the previous values in place, and so
    // does a directory.
    QVERIFY(!info.parse_file(dir.path() + QStringLiteral("/bild \u00E4\u6F22\u5B57.jpg")));
    QCOMPARE(info.model, QStringLiteral("TC-200 Mark II"));
    QVERIFY(!info.parse_file(dir.path()));
    QCOMPARE(info.model, QStringLiteral("TC-200 Mark II"));

    const QString plain = dir.path() + QStringLiteral("/plain.jpg");
    QVERIFY(writeFile(plain, plainJpeg()));
    // Here the file is a JPEG, so the record is cleared before the missing Exif data makes the
    // call fail. False alone therefore does not tell whether old values remain.
    QVERIFY(!info.parse_file(plain));
    QVERIFY(info.model.isEmpty());

    // Reading never writes.
    const QString readOnly = dir.path() + QStringLiteral("/ro.jpg");
    QVERIFY(writeFile(readOnly, exifJpeg(cameraBlock(true))));
    QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner));
    QVERIFY(info.parse_file(readOnly));
    QCOMPARE(info.orientation, quint16(6));
}

void TestExifInfo::readOrientation_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("orientation");

    TiffBuilder six(true);
    six.shortValue(Ifd0, 0x0112, 6);
    six.ascii(ExifIfd, 0x9003, "2024:01:01 00:00:00");
    const QByteArray block = six.block();
    TiffBuilder eight(false);
    eight.shortValue(Ifd0, 0x0112, 8);
    TiffBuilder nine(false);
    nine.shortValue(Ifd0, 0x0112, 9);
    // Three such segments put the Exif block about 195000 bytes into the file. It is found only by
    // stepping over segments, not by looking at a fixed-size start of the file.
    const QByteArray big = segment(0xE2, QByteArray(65000, 'x'));

    QTest::newRow("II 6") << jpegWith({app1(block)}) << 6;
    QTest::newRow("MM 8 after XMP") << jpegWith({xmpApp1(), app1(eight.block())}) << 8;
    QTest::newRow("no exif") << plainJpeg() << 0;
    QTest::newRow("not a jpeg") << QByteArray("\x89PNG\r\n\x1a\n", 8) << 0;
    // Valid orientations run from 1 to 8, so 9 is reported as 0, the same answer as for no
    // orientation.
    QTest::newRow("out of range") << jpegWith({app1(nine.block())}) << 0;
    // The cut leaves the APP1 segment whole but takes away the end of the picture.
    // read_orientation does not need the end marker that parse_buffer asks for.
    QTest::newRow("truncated picture data") << jpegWith({app1(block)}).left(plainJpeg().size() / 2) << 6;
    QTest::newRow("exif behind large segments") << jpegWith({big, big, big, app1(block)}) << 6;
    QByteArray damaged = block;
    damaged.replace(14, 2, six.u16(0xFFFF));
    QTest::newRow("damaged directory") << jpegWith({app1(damaged)}) << 0;
}

void TestExifInfo::readOrientation()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, orientation);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/p.jpg");
    QVERIFY(writeFile(path, bytes));
    // Zero is the single answer for a missing value, damaged data, a missing file and a directory,
    // so callers cannot tell these apart.
    QCOMPARE(int(ExifInfo::read_orientation(path)), orientation);
    // The full reader agrees wherever it accepts the file.
    ExifInfo info;
    // parse_file refuses some of these files, for which there is nothing to compare. It also
    // stores an orientation of 9 as found, so values above 8 are mapped to 0 before the
    // comparison.
    if (info.parse_file(path))
        QCOMPARE(info.orientation <= 8 ? int(info.orientation) : 0, orientation);
    QCOMPARE(int(ExifInfo::read_orientation(dir.path() + QStringLiteral("/missing.jpg"))), 0);
    QCOMPARE(int(ExifInfo::read_orientation(dir.path())), 0);
}

// The Q_OBJECT class is defined in a source file and not in a header, so its moc output has to be
// included after the class, at the end.
VEMLARIX_TEST_MAIN(TestExifInfo)
#include "tst_exifinfo.moc"
