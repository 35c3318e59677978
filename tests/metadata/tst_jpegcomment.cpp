/*
 * Checks that JpegCommentEditor changes a JPEG's comment and leaves every other part of the
 * picture alone. The table of rewrite() pairs the bytes before a save with the exact bytes
 * expected after it, put together from single segments. The other tests cover what readers see
 * afterwards, saves that must be refused without touching the file, and the file's permissions. In
 * each of them set_file() picks the picture and save_comment() then does the work and reports
 * success.
 */
#include "testsupport.h"

#include "exiffixtures.h"
#include "metadata/exifinfo.h"
#include "metadata/jpegcommenteditor.h"

#include <QImageReader>

using namespace fixtures;

namespace {

const QByteArray kSoi("\xFF\xD8", 2);

// A comment segment has the marker FF FE, so 0xFE is the part that sets it apart from the APPn
// segments.
QByteArray com(const QByteArray &text)
{
    return segment(0xFE, text);
}

// Orientation 6 and the maker's name are values that pictureAndExifSurvive() reads back after the
// rewrite.
QByteArray exifBlock()
{
    TiffBuilder b(true);
    b.shortValue(Ifd0, 0x0112, 6);
    b.ascii(Ifd0, 0x010F, "Turvacam");
    return b.block();
}

} // namespace

class TestJpegComment : public QObject
{
    Q_OBJECT

private slots:
    void rewrite_data();
    void rewrite();
    void pictureAndExifSurvive();
    void refused_data();
    void refused();
    void failedLoadNeverWritesTheOldFile();
    void keepsPermissions();
};

void TestJpegComment::rewrite_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("after");

    // The picture without its two SOI bytes, so that rows can put segments of their own between
    // SOI and the remainder.
    const QByteArray rest = plainJpeg().mid(2);
    const QByteArray exif = app1(exifBlock());
    // JFIF and Exif want their segments right after SOI: a new comment follows them.
    const int app0Length = 2 + ((uchar(rest.at(2)) << 8) | uchar(rest.at(3)));
    // app0Length is valid only if the remainder opens with APP0, hence this check. The big-endian
    // length field counts itself but not the marker, so two is added: FF E0 00 10 gives 2 + 16 =
    // 18 bytes.
    QVERIFY(rest.startsWith("\xFF\xE0"));
    QTest::newRow("no comment: one after the JFIF segment")
        << plainJpeg() << QByteArray("hello") << kSoi + rest.left(app0Length) + com("hello") + rest.mid(app0Length);
    QTest::newRow("no comment: one after JFIF and Exif")
        << kSoi + rest.left(app0Length) + exif + rest.mid(app0Length) << QByteArray("hi")
        << kSoi + rest.left(app0Length) + exif + com("hi") + rest.mid(app0Length);
    // The size is given because the text contains a zero byte, where a plain C string would end.
    // The row shows that APP2 does not count among the segments the comment has to follow.
    const QByteArray icc = segment(0xE2, QByteArray("ICC_PROFILE\0\1\1", 14));
    QTest::newRow("no comment: after Exif, before the colour profile")
        << kSoi + exif + icc + rest.mid(app0Length) << QByteArray("hi")
        << kSoi + exif + com("hi") + icc + rest.mid(app0Length);
    QTest::newRow("no comment and no APP0: one after SOI")
        << kSoi + rest.mid(app0Length) << QByteArray("hi") << kSoi + com("hi") + rest.mid(app0Length);
    // Only the first comment is replaced, and at its old place. The APP0 that starts the remainder
    // comes later and does not draw the comment behind it.
    QTest::newRow("comment after APP0 and APP1 stays in place; the second is kept")
        << kSoi + segment(0xE0, "JFIF\0\1\1") + exif + com("old") + com("second") + rest
        << QByteArray("new text")
        << kSoi + segment(0xE0, "JFIF\0\1\1") + exif + com("new text") + com("second") + rest;
    // Empty text does not remove the segment. It leaves one whose length is 2, the size of the
    // length field alone.
    QTest::newRow("empty text") << jpegWith({com("something")}) << QByteArray()
                                << kSoi + QByteArray("\xFF\xFE\x00\x02", 4) + rest;
    QTest::newRow("shorter text") << jpegWith({com("a rather long old comment")}) << QByteArray("x")
                                  << jpegWith({com("x")});
    // Any number of FF bytes may stand before a marker. The three extra ones are dropped when the
    // comment is written anew.
    QTest::newRow("fill bytes before a marker") << kSoi + QByteArray("\xFF\xFF\xFF", 3) + com("old") + rest
                                                << QByteArray("new") << kSoi + com("new") + rest;
    // The old and new texts are both three letters long, so cutting each file to the same size
    // takes away the same final bytes, the EOI marker among them.
    const QByteArray whole = jpegWith({com("old")});
    QTest::newRow("truncated scan without EOI")
        << whole.left(whole.size() - 7) << QByteArray("new") << jpegWith({com("new")}).left(whole.size() - 7);
    // The trailer contains FF FE with a length behind it, which looks like a comment. Coming after
    // EOI, it must not be parsed.
    const QByteArray trailer("\0\0trailer \xFF\xFE\x00\x05zz\xFF\xE1", 17);
    QTest::newRow("bytes after EOI travel unchanged")
        << jpegWith({com("old")}) + trailer << QByteArray("new") << jpegWith({com("new")}) + trailer;
    // The segment claims 0x4000 = 16384 bytes, but five follow its length field. The comment in
    // front of it is still replaced and the broken tail is copied as it is.
    const QByteArray brokenApp2("\xFF\xE2\x40\x00short", 9);
    QTest::newRow("segment running past the end is carried over")
        << kSoi + com("old") + brokenApp2 << QByteArray("new") << kSoi + com("new") + brokenApp2;
    // A restart marker has no length field. Reading the next two bytes as one would skip past the
    // comment.
    QTest::newRow("restart marker in front of the scan")
        << kSoi + QByteArray("\xFF\xD0", 2) + com("old") + rest << QByteArray("n")
        << kSoi + QByteArray("\xFF\xD0", 2) + com("n") + rest;
    // The length field FF FF is 65535 and includes its own two bytes, which leaves 65533 for the
    // text.
    const QByteArray longest(JpegCommentEditor::max_comment_bytes, 'L');
    QTest::newRow("longest comment") << plainJpeg() << longest
                                     << kSoi + rest.left(app0Length) + QByteArray("\xFF\xFE\xFF\xFF", 4) + longest +
                                            rest.mid(app0Length);
}

void TestJpegComment::rewrite()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, after);

    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Pic.JPG");
    QVERIFY(writeFile(path, before));
    JpegCommentEditor editor;
    editor.set_file(path);
    QVERIFY2(editor.save_comment(QString::fromLatin1(text)), qPrintable(editor.errorString()));
    QCOMPARE(readFile(path), after);
    // No temporary file is left beside the picture.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Pic.JPG")});
}

void TestJpegComment::pictureAndExifSurvive()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/p.jpg");
    QVERIFY(writeFile(path, jpegWith({app1(exifBlock())})));
    // Decoded before the save, so the comparison further down sets the pixels of the old file
    // against those of the new one.
    const QImage before(path);
    QVERIFY(!before.isNull());
    JpegCommentEditor editor;
    editor.set_file(path);
    QVERIFY(editor.save_comment(QStringLiteral("Seen from the bridge")));
    QImageReader reader(path);
    // Qt's JPEG reader offers a comment that has no key of its own under the name Description.
    QCOMPARE(reader.text(QStringLiteral("Description")), QStringLiteral("Seen from the bridge"));
    QCOMPARE(reader.read(), before);
    ExifInfo info;
    QVERIFY(info.parse_file(path));
    QCOMPARE(info.make, QStringLiteral("Turvacam"));
    QCOMPARE(info.orientation, quint16(6));
    QCOMPARE(readFile(path).size(), QFileInfo(path).size());
    // The file grows by the 20 characters of the text plus 4 bytes for marker and length. Encoding
    // the picture again would be unlikely to hit that size.
    QCOMPARE(QFileInfo(path).size(), qint64(jpegWith({app1(exifBlock())}).size() + 20 + 4));
}

void TestJpegComment::refused_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("message");

    const QByteArray png = pngBytes();
    QTest::newRow("png") << png << "text" << false << true;
    QTest::newRow("text file") << QByteArray("hello\n") << "text" << false << true;
    QTest::newRow("missing file") << QByteArray() << "text" << false << true;
    QTest::newRow("read-only file") << plainJpeg() << "text" << true << true;
    // One byte above the limit would need a length of 65536, which two bytes cannot hold.
    QTest::newRow("too long") << plainJpeg()
                              << QString(JpegCommentEditor::max_comment_bytes + 1, QLatin1Char('x')) << false
                              << true;
}

void TestJpegComment::refused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, text);
    QFETCH(bool, readOnly);
    QFETCH(bool, message);

    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/f.jpg");
    if (!content.isEmpty())
        QVERIFY(writeFile(path, content));
    // The folder stays writable, so swapping in a new file by renaming would still be possible.
    // The save has to respect the mode of the file itself.
    if (readOnly)
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    JpegCommentEditor editor;
    editor.set_file(path);
    QVERIFY(!editor.save_comment(text));
    QCOMPARE(!editor.errorString().isEmpty(), message);
    QCOMPARE(readFile(path), content);
    QCOMPARE(QFileInfo::exists(path), !content.isEmpty());
    // A failed save leaves no temporary file behind either: one file if there was one before,
    // otherwise none.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), content.isEmpty() ? 0 : 1);

    JpegCommentEditor empty;
    empty.set_file(QString());
    QVERIFY(!empty.save_comment(QStringLiteral("x")));
}

void TestJpegComment::failedLoadNeverWritesTheOldFile()
{
    QTemporaryDir dir;
    const QString first = dir.path() + QStringLiteral("/a.jpg");
    const QString second = dir.path() + QStringLiteral("/b.jpg");
    QVERIFY(writeFile(first, plainJpeg()));
    QVERIFY(writeFile(second, QByteArray("not a picture")));
    JpegCommentEditor editor;
    editor.set_file(first);
    QCOMPARE(editor.file(), first);
    // The editor has already accepted a good picture. Switching to a file it cannot use must not
    // leave it saving to the earlier path or writing the earlier bytes.
    editor.set_file(second);
    QVERIFY(!editor.save_comment(QStringLiteral("x")));
    QCOMPARE(readFile(first), plainJpeg());
    QCOMPARE(readFile(second), QByteArray("not a picture"));
}

void TestJpegComment::keepsPermissions()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/p.jpg");
    QVERIFY(writeFile(path, plainJpeg()));
    // Group may read but others may not. A file created anew with the common mode 0644 would
    // differ, so the mode has to be carried over.
    const QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(path, perms));
    JpegCommentEditor editor;
    editor.set_file(path);
    QVERIFY(editor.save_comment(QStringLiteral("kept")));
    // Qt also reports the rights of the current user through separate flags. They were not in the
    // requested set, so they are masked out before the comparison.
    QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser), perms);
}

VEMLARIX_TEST_MAIN(TestJpegComment)
#include "tst_jpegcomment.moc"
