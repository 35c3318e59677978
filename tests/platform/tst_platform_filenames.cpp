// File names that are not valid UTF-8 keep the system's bytes through the program's strings.

#include "testsupport.h"

#include "platform/filenamecodec.h"
#include "platform/trash.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Goes through the POSIX calls so that the bytes of the name reach the file system with no QString
// conversion between. O_EXCL makes an existing name a failure, and a write that stores fewer bytes
// than asked also returns false.
bool writeRaw(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    // close() stands first so that the descriptor is released even when the write failed; with ok
    // in front, the short circuit would skip it.
    return ::close(fd) == 0 && ok;
}

} // namespace

class TestPlatformFileNames : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("valid"); // valid UTF-8: read as Qt's own UTF-8 reads it
        QTest::newRow("ascii") << QByteArray("photo.jpg") << true;
        QTest::newRow("utf-8") << QByteArray("caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80.jpg") << true;
        QTest::newRow("a stray byte") << QByteArray("bad\xff.jpg") << false;
        QTest::newRow("latin-1") << QByteArray("caf\xe9.jpg") << false;
        // C3 opens a two-byte sequence, but 28 is a plain "(" and cannot continue it.
        QTest::newRow("broken sequence") << QByteArray("\xc3\x28.jpg") << false;
        QTest::newRow("cut at the end") << QByteArray("end\xe2\x82") << false;
        // C0 AF is a two-byte spelling of "/", which strict UTF-8 refuses.
        QTest::newRow("overlong") << QByteArray("\xc0\xaf.jpg") << false;
        // ED A0 80 would be U+D800, half of a surrogate pair and no character by itself.
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80.jpg") << false;
        // These are U+F780 and U+F7FF: valid UTF-8, yet the row is held to the round trip only.
        QTest::newRow("the escape range itself") << QByteArray("\xef\x9e\x80\xef\x9f\xbf.jpg") << true;
    }

    // Listing, opening and naming: each name reaches its own file and no other.
    void roundTrip()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, valid);
        QCOMPARE(QFile::encodeName(QFile::decodeName(name)), name);
        // EF 9E and EF 9F begin the characters U+F780 to U+F7FF, which may decode differently from
        // fromUtf8, so names with them skip this comparison.
        if (valid && !name.contains("\xef\x9e") && !name.contains("\xef\x9f"))
            QCOMPARE(QFile::decodeName(name), QString::fromUtf8(name));

        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        // The contents repeat the name, so the later read shows which file was reached.
        QVERIFY(writeRaw(folder + '/' + name, "bytes of " + name));
        const QStringList listed = QDir(dir.path()).entryList(QDir::Files);
        QCOMPARE(listed.size(), 1);
        QCOMPARE(QFile::encodeName(listed.first()), name);
        QDirIterator it(dir.path(), QDir::Files);
        QVERIFY(it.hasNext());
        QCOMPARE(QFile::encodeName(QFileInfo(it.next()).fileName()), name);

        QFile file(dir.filePath(listed.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), "bytes of " + name);
        QVERIFY(QFileInfo(dir.filePath(listed.first())).isFile());
    }

    // A picture name of that kind goes to the trash with its bytes in the information file,
    // escaped as the trash layout asks.
    void trashKeepsTheBytes()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath());
        QVERIFY(writeRaw(folder + "/bad\xff.jpg", "picture"));
        const QString name = QDir(dir.path()).entryList(QDir::Files).value(0);
        QString error, trashed;
        QVERIFY2(platform::moveToTrash(dir.filePath(name), &error, &trashed), qPrintable(error));
        // Asks the system with the raw bytes, so a decoding error cannot pass for a file that is
        // gone.
        QCOMPARE(::access((folder + "/bad\xff.jpg").constData(), F_OK), -1);
        QFile moved(trashed);
        QVERIFY(moved.open(QIODevice::ReadOnly));
        QCOMPARE(moved.readAll(), QByteArray("picture"));
        QCOMPARE(QFileInfo(trashed).fileName(), name);
        QFile info(QFileInfo(trashed).path() + "/../info/" + name + ".trashinfo");
        QVERIFY(info.open(QIODevice::ReadOnly));
        // The slashes stay unescaped while the byte FF becomes %FF. The line breaks on both sides
        // make it match the whole line, not a part of it.
        QVERIFY(info.readAll().contains("\nPath=" + folder.toPercentEncoding("/") + "/bad%FF.jpg\n"));
    }
};

VEMLARIX_TEST_MAIN(TestPlatformFileNames)
#include "tst_platform_filenames.moc"
