/*
 * Checks that exifsegment::setOrientationNormal() sets a segment's Orientation to 1 in place, in
 * both byte orders, and refuses data it can't follow. exifData() builds the input and also the
 * expected result, with 1 in place of the given value. damaged() feeds broken headers and expects
 * a false return with the bytes left as they were.
 */
#include "testsupport.h"

#include "metadata/exifsegment.h"

namespace {

// Segment data as find() gives it: two NULs, a TIFF header in the given byte order and an IFD0
// with a make tag and, when asked, Orientation.
QByteArray exifData(bool little, int orientation)
{
    QByteArray d("\0\0", 2);
    auto put16 = [&](quint16 v) {
        if (little)
            d.append(char(v & 0xff)).append(char(v >> 8));
        else
            d.append(char(v >> 8)).append(char(v & 0xff));
    };
    auto put32 = [&](quint32 v) {
        if (little)
            put16(quint16(v & 0xffff)), put16(quint16(v >> 16));
        else
            put16(quint16(v >> 16)), put16(quint16(v & 0xffff));
    };
    d.append(little ? "II" : "MM");
    put16(42);
    put32(8);
    // The count has to match the entries written below; orientation 0 leaves the tag out, so the
    // block shrinks from 40 to 28 bytes.
    put16(orientation > 0 ? 2 : 1);
    put16(0x010f), put16(2), put32(4), d.append("Cam", 4);
    if (orientation > 0)
        put16(0x0112), put16(3), put32(1), put16(quint16(orientation)), put16(0);
    put32(0);
    return d;
}

} // namespace

class TestExifOrientation : public QObject
{
    Q_OBJECT

private slots:
    void normal_data()
    {
        QTest::addColumn<bool>("little");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("found");
        QTest::newRow("intel 6") << true << 6 << true;
        QTest::newRow("motorola 8") << false << 8 << true;
        QTest::newRow("intel 1") << true << 1 << true;
        QTest::newRow("no tag") << true << 0 << false;
    }
    void normal()
    {
        QFETCH(bool, little);
        QFETCH(int, orientation);
        QFETCH(bool, found);
        QByteArray data = exifData(little, orientation);
        const QByteArray before = data;
        // Starts as the opposite of the expected answer, so the comparison fails if the call
        // leaves the flag unset.
        bool tag = !found;
        QVERIFY(exifsegment::setOrientationNormal(data, &tag));
        QCOMPARE(tag, found);
        QCOMPARE(data.size(), before.size());
        QCOMPARE(data, found ? exifData(little, 1) : before);
    }

    void damaged_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("no byte order") << QByteArray("\0\0XX\0*\0\0\0\x08", 10);
        QTest::newRow("IFD beyond the data") << QByteArray("\0\0II*\0\xff\0\0\0", 10);
        // The data ends after 20 bytes, inside the first 12-byte entry (bytes 12 to 23), while the
        // count still says two.
        QTest::newRow("cut entries") << exifData(true, 6).left(20);
    }
    void damaged()
    {
        QFETCH(QByteArray, data);
        QByteArray copy = data;
        QVERIFY(!exifsegment::setOrientationNormal(copy));
        QCOMPARE(copy, data);
    }
};

VEMLARIX_TEST_MAIN(TestExifOrientation)
#include "tst_exiforientation.moc"
