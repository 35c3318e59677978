/*
 * Checks the functions that read and set a file's modification time as twelve-digit text, and the
 * metadata edits that restore that time after rewriting the file. The tests write a JPEG to a
 * temporary directory, stamp it with kOld, call the function and then compare bytes and time. An
 * edit that rewrites the file brings its time back only to the minute, while a call that changes
 * nothing must leave the seconds too.
 */
#include "testsupport.h"

#include "exiffixtures.h"
#include "metadata/exifinfo.h"
#include "metadata/filetime.h"
#include "metadata/jpegcommenteditor.h"

using namespace fixtures;

namespace {

// The seconds must not be zero: 05:06:07 comes back as 05:06:00 once a time has gone through
// minute text, which tells a restored time from an untouched one.
const QDateTime kOld(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::LocalTime);

bool setModified(const QString &path, const QDateTime &when)
{
    // ReadWrite keeps the contents, where WriteOnly would truncate them, but it creates a missing
    // file, so write the file first.
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.setFileTime(when, QFileDevice::FileModificationTime);
}

QDateTime modified(const QString &path)
{
    return QFileInfo(path).lastModified().toLocalTime();
}

QByteArray exifJpeg()
{
    // The Exif segment is the only addition, so removing it must give plainJpeg() byte for byte.
    TiffBuilder b(true);
    b.ascii(Ifd0, 0x010F, "Turvacam");
    b.add(GpsIfd, 1, 2, 2, QByteArray("N\0", 2));
    b.rational(GpsIfd, 2, {{48, 1}, {0, 1}, {0, 1}});
    return jpegWith({app1(b.block())});
}

} // namespace

class TestExifFileTime : public QObject
{
    Q_OBJECT

private slots:
    void lastModifiedText();
    void setLastModified_data();
    void setLastModified();
    void deleteExifKeepsDate();
    void commentKeepsDate();
};

void TestExifFileTime::lastModifiedText()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/a.jpg");
    QVERIFY(writeFile(path, plainJpeg()));
    QVERIFY(setModified(path, kOld));
    QCOMPARE(file_lastModified_text(path), QStringLiteral("202103040506"));
    QVERIFY(file_lastModified_text(dir.path() + QStringLiteral("/none.jpg")).isEmpty());
}

void TestExifFileTime::setLastModified_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected"); // invalid: the old time stays

    QTest::newRow("6 May 2024 15:30")
        << "202405061530" << QDateTime(QDate(2024, 5, 6), QTime(15, 30), Qt::LocalTime);
    QTest::newRow("new year midnight")
        << "200001010000" << QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime);
    QTest::newRow("month 13") << "202413061530" << QDateTime();
    QTest::newRow("30 February") << "202402301200" << QDateTime();
    QTest::newRow("hour 24") << "202405062400" << QDateTime();
    QTest::newRow("minute 60") << "202405061260" << QDateTime();
    QTest::newRow("too short") << "2024050615" << QDateTime();
    QTest::newRow("too long") << "20240506153000" << QDateTime();
    // Twelve characters like a good value, so a length check alone would let this and the next row
    // through.
    QTest::newRow("signs") << "2024-5-06+15" << QDateTime();
    QTest::newRow("letters") << "abcdefghijkl" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
}

void TestExifFileTime::setLastModified()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);

    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/a.jpg");
    QVERIFY(writeFile(path, plainJpeg()));
    QVERIFY(setModified(path, kOld));
    const QDateTime accessed(QDate(2019, 8, 9), QTime(10, 11, 12), Qt::LocalTime);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite) && f.setFileTime(accessed, QFileDevice::FileAccessTime));
    }
    QCOMPARE(set_file_lastModified(path, text), expected.isValid());
    QCOMPARE(modified(path), expected.isValid() ? expected : kOld);
    // Checked before readFile() opens the file, since reading may move the access time on.
    QCOMPARE(QFileInfo(path).lastRead().toLocalTime(), accessed);
    QCOMPARE(readFile(path), plainJpeg());
    // A missing file must be refused, and the attempt must not create it.
    QVERIFY(!set_file_lastModified(dir.path() + QStringLiteral("/none.jpg"), QStringLiteral("202405061530")));
    QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/none.jpg")));
}

void TestExifFileTime::deleteExifKeepsDate()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/a.jpg");
    QVERIFY(writeFile(path, exifJpeg()));
    QVERIFY(setModified(path, kOld));
    QVERIFY(delete_exif_keep_date(path));
    QCOMPARE(readFile(path), plainJpeg());
    QCOMPARE(modified(path), QDateTime(kOld.date(), QTime(5, 6), Qt::LocalTime));
    ExifInfo info;
    QVERIFY(!info.parse_file(path));

    // Nothing to remove, or not a JPEG file: the file and its time stay exactly.
    QVERIFY(setModified(path, kOld));
    // Having nothing to remove counts as success, yet the time must keep even its seconds.
    QVERIFY(delete_exif_keep_date(path));
    QCOMPARE(modified(path), kOld);
    const QString png = testsupport::writePicture(dir.path(), QStringLiteral("b.png"), QSize(8, 8), "PNG");
    const QByteArray pngBytes = readFile(png);
    QVERIFY(setModified(png, kOld));
    QVERIFY(!delete_exif_keep_date(png));
    QCOMPARE(readFile(png), pngBytes);
    QCOMPARE(modified(png), kOld);
}

void TestExifFileTime::commentKeepsDate()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/a.jpg");
    QVERIFY(writeFile(path, exifJpeg()));
    QVERIFY(setModified(path, kOld));
    JpegCommentEditor editor;

    // A segment's 16-bit length counts its own two bytes, which leaves 65535 - 2 = 65533 for the
    // comment, so 70000 characters must fail with the file untouched.
    QVERIFY(!save_comment_keep_date(editor, path, QString(70000, QLatin1Char('x'))));
    QVERIFY(editor.errorString().contains(QLatin1String("65533")));
    QCOMPARE(readFile(path), exifJpeg());
    QCOMPARE(modified(path), kOld); // not reset to the minute: nothing was saved

    // The same editor must still work after the refused save.
    QVERIFY(save_comment_keep_date(editor, path, QStringLiteral("kept time")));
    QVERIFY(readFile(path).contains("kept time"));
    QCOMPARE(modified(path), QDateTime(kOld.date(), QTime(5, 6), Qt::LocalTime));
}

VEMLARIX_TEST_MAIN(TestExifFileTime)
#include "tst_exiffiletime.moc"
