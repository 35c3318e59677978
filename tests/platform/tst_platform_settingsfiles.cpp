/*
 * Damages INI files on purpose and checks that settingsfiles::mend() takes out the bad lines and
 * nothing else. writeSound() lets QSettings write a healthy file; the first test plants a bad line
 * in two sections, mends, and compares with the healthy bytes before QSettings reads the result.
 * The second starts the real program over such a file, in a folder that can be written and in one
 * that cannot. The third shows that a healthy file is left as it is and a missing one is not
 * created.
 */
#include "platform/settingsfiles.h"
#include "testsupport.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "filemodes.h"

#include <sys/stat.h>

// Settings files with values in the toolkit's stream format whose counts their bytes cannot hold:
// those lines go, every other byte stays, and the toolkit's parser then reads the file.
class TestSettingsFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

    // A file replaced by a new one under the same name gets another inode, even when contents and
    // time stamp match. Gives 0 when the path cannot be examined.
    static ino_t inodeOf(const QString &path)
    {
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
    }

    // An unreadable file gives an empty array, which then fails the comparison with the non-empty
    // bytes a test expects.
    QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A file the toolkit wrote, with values of many kinds in two sections.
    QString writeSound(const QString &name)
    {
        const QString path = tmp.filePath(name + ".conf");
        QSettings s(path, QSettings::IniFormat);
        s.setValue("colour", QColor(Qt::red));
        s.setValue("one", QVariantList{QStringLiteral("a")});
        s.setValue("nested", QVariantList{QVariantList{1, QStringLiteral("b")}});
        s.setValue("map", QVariantMap{{"k", 3}, {"l", QStringList{"x", "y"}}});
        s.setValue("texts", QStringList{"p", "q"});
        // Comma, semicolon, quote, backslash and a non-ASCII letter all need care in an INI value,
        // so a healthy line with them must come through mending unchanged.
        s.setValue("text", QStringLiteral("a,b;c\"d\\e\u00e9"));
        // The explicit length keeps the leading zero byte; without it the array would be empty.
        s.setValue("bytes", QByteArray("\0\x01\xff", 3));
        s.setValue("group/when", QDateTime(QDate(2020, 2, 3), QTime(4, 5, 6)));
        s.setValue("group/size", QSize(3, 4));
        // The kinds our own settings keep in the stream format.
        s.setValue("group/font", QFont(QStringLiteral("Arial"), 20));
        s.setValue("group/day", QDate(2021, 7, 8));
        s.setValue("group/time", QTime(9, 10, 11));
        s.setValue("group/ratio", 1.5f);
        s.setValue("group/sizef", QSizeF(1.5, 2.5));
        s.setValue("group/rectf", QRectF(1, 2, 3, 4));
        s.setValue("group/pointf", QPointF(5, 6));
        s.setValue("group/mixed",
                   QVariantList{QColor(Qt::blue), QFont(QStringLiteral("Serif"), 9),
                                QDateTime(QDate(2019, 1, 2), QTime(3, 4)), 2.5, true, QRect(1, 2, 3, 4)});
        // Puts the file on disk before the path is handed out, since callers read its raw bytes.
        s.sync();
        return path;
    }

private slots:
    void damagedValuesGo_data()
    {
        QTest::addColumn<QByteArray>("line");
        // The raw strings keep the backslashes as text, just as they stand in an INI file. The
        // closing \x7f\xff\xff\xff is 2147483647 as a big-endian number, a count with no data
        // behind it.
        QTest::newRow("texts in billions") << QByteArray(R"(bad=@Variant(\0\0\0\v\x7f\xff\xff\xff))");
        QTest::newRow("values in billions") << QByteArray(R"(bad=@Variant(\0\0\0\t\x7f\xff\xff\xff))");
        QTest::newRow("a list inside a list")
            << QByteArray(R"(bad=@Variant(\0\0\0\t\0\0\0\x1\0\0\0\v\x7f\xff\xff\xff))");
        QTest::newRow("a map's list")
            << QByteArray(R"(bad=@Variant(\0\0\0\b\0\0\0\x1\0\0\0\x2\0k\0\0\0\v\x7f\xff\xff\xff))");
        QTest::newRow("numbers in billions")
            << QByteArray(R"(bad=@Variant(\0\0\0\x7f\0\0\0\vQList<int>\0\x7f\xff\xff\xff))");
        QTest::newRow("bits in billions") << QByteArray(R"(bad=@Variant(\0\0\0\r\x7f\xff\xff\xff))");
        // The damaged part is the second item of a comma-separated value; the whole line still has
        // to go, the sound "a" included.
        QTest::newRow("in a list of values") << QByteArray(R"(bad=a, @Variant(\0\0\0\v\x7f\xff\xff\xff))");
        // The x delimiter is needed because the text itself contains )" and would end a plain raw
        // string early.
        QTest::newRow("quoted, spaced") << QByteArray(R"x(bad = "@Variant(\0\0\0\v\x7f\xff\xff\xff)")x");
        // The length \0\0\x1\0 claims 256 bytes, but two follow.
        QTest::newRow("a text longer than its value")
            << QByteArray(R"(bad=@Variant(\0\0\0\n\0\0\x1\0\0\x61))");
        // The same bytes as in the first row, spelled differently: \13 is \v, and \177\377\377\377
        // is \x7f\xff\xff\xff.
        QTest::newRow("octal escapes") << QByteArray(R"(bad=@Variant(\0\0\0\13\177\377\377\377))");
        // Kinds our files never keep: Qt's reader of them believes their counts or needs a type
        // nobody registered.
        QTest::newRow("a polygon in billions") << QByteArray(R"(bad=@Variant(\0\0\0G\x7f\xff\xff\xff))");
        QTest::newRow("a polygon in a list")
            << QByteArray(R"(bad=@Variant(\0\0\0\t\0\0\0\x1\0\0\0G\x7f\xff\xff\xff))");
        QTest::newRow("a byte-array list in billions")
            << QByteArray(R"(bad=@Variant(\0\0\0\x31\x7f\xff\xff\xff))");
        QTest::newRow("a user type") << QByteArray(R"(bad=@Variant(\0\0\0\x7f\0\0\0\bMyThing\0\0\0\0\x1))");
    }

    void damagedValuesGo()
    {
        QFETCH(QByteArray, line);
        const QString path = writeSound(QTest::currentDataTag());
        const QByteArray sound = readAll(path);
        // Into the first section, after its first line, and again into the second one.
        QByteArray damaged = sound;
        const int first = damaged.indexOf('\n') + 1;
        damaged.insert(first, line + "\n");
        // 8 is the length of "[group]\n". If the section is missing, indexOf() gives -1 and the
        // sum is 7, which the next line rejects. The search comes after the first insertion, so
        // the position already allows for the added line.
        const int group = damaged.indexOf("[group]\n") + 8;
        QVERIFY(group > 8);
        // This copy ends in \r\n and the first one in \n, so mending has to remove a line together
        // with either ending to get back the healthy bytes.
        damaged.insert(group, line + "\r\n");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(damaged), qint64(damaged.size()));
        }
        QVERIFY(settingsfiles::mend(path));
        QCOMPARE(readAll(path), sound);

        // Opened after mend() and not before, so that Qt's reader does not meet the damaged
        // counts.
        const QSettings s(path, QSettings::IniFormat);
        QVERIFY(!s.contains("bad"));
        QCOMPARE(s.value("colour").value<QColor>(), QColor(Qt::red));
        QCOMPARE(s.value("nested").toList().value(0).toList().value(1).toString(), QStringLiteral("b"));
        QCOMPARE(s.value("map").toMap().value("l").toStringList(), QStringList({"x", "y"}));
        QCOMPARE(s.value("text").toString(), QStringLiteral("a,b;c\"d\\e\u00e9"));
        QCOMPARE(s.value("group/size").toSize(), QSize(3, 4));
        QCOMPARE(s.value("group/font").value<QFont>().family(), QStringLiteral("Arial"));
        QCOMPARE(s.value("group/day").toDate(), QDate(2021, 7, 8));
        QCOMPARE(s.value("group/ratio").toFloat(), 1.5f);
        // Position 5 is the last of the six mixed values, so reading it correctly means the five
        // before it were decoded at their right lengths.
        QCOMPARE(s.value("group/mixed").toList().value(5).toRect(), QRect(1, 2, 3, 4));
    }

    // The program as the user starts it over such a value, in a settings folder it may write and in
    // one it may not: it starts and ends by itself; a file it cannot mend stays as it was.
    void theProgramStarts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("a polygon") << "polygon" << false;
        QTest::newRow("a polygon, read-only folder") << "polygon" << true;
        QTest::newRow("a byte-array list, read-only folder") << "byte-array list" << true;
    }

    void theProgramStarts()
    {
        QFETCH(QString, kind);
        QFETCH(bool, readOnly);
        QTemporaryDir home;
        const QString folder = home.filePath(".config/turvanelo");
        QVERIFY(QDir().mkpath(folder));
        const QByteArray line = kind == "byte-array list"
                                    ? QByteArray(R"(zz=@Variant(\0\0\0\x31\x7f\xff\xff\xff))")
                                    : QByteArray(R"(zz=@Variant(\0\0\0G\x7f\xff\xff\xff))");
        const QString conf = folder + "/turva.conf";
        // The bad line stands in both sections with a sound one between them, so a mended file
        // must lose the first and keep plain=1.
        const QByteArray bytes = "[General]\n" + line + "\nplain=1\n[group]\n" + line + "\n";
        {
            QFile f(conf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), qint64(bytes.size()));
        }
        QVERIFY(QDir().mkpath(home.filePath("tmp")));
        // Root writes anywhere; an immutable folder holds it too.
        bool immutable = false;
        if (readOnly) {
            // Without write permission on the folder no file can be created, renamed or removed in
            // it, though the permissions of the settings file itself stay as they were.
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            if (::geteuid() == 0) {
                immutable = testsupport::setImmutable(folder, true);
                if (!immutable) {
                    // QSKIP leaves the function at once, so the permissions are put back here and
                    // not by the code further down.
                    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner);
                    QSKIP("no read-only folder for root on this file system");
                }
            }
        }
        QProcessEnvironment env = testsupport::programEnvironment(home.path());
        // Keeps the program's temporary files inside `home`, in a folder that stays writable when
        // the settings folder is not.
        env.insert("TMPDIR", home.filePath("tmp"));
        const QByteArray output = testsupport::runUntilWindowComplete(QStringLiteral(VEMLARIX_PROGRAM), env);
        // Undone before the checks, because a failing QCOMPARE returns at once and would leave a
        // folder that the temporary directory cannot clear away. The immutable flag goes first:
        // while it is set, the permissions cannot be changed.
        if (immutable)
            testsupport::setImmutable(folder, false);
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The output must match in full, so an extra line fails as surely as a start that never
        // completes its window.
        QCOMPARE(output, QByteArray("first paint\nwindow complete\n"));
        if (readOnly)
            QCOMPARE(readAll(conf), bytes);
        else
            QVERIFY(!readAll(conf).contains("zz=") && readAll(conf).contains("plain=1"));
    }

    // A file with nothing damaged is left alone, written by no one.
    void soundFileIsNotTouched()
    {
        const QString path = writeSound("sound");
        const QByteArray before = readAll(path);
        const QDateTime modified = QFileInfo(path).lastModified();
        const ino_t inode = inodeOf(path);
        QVERIFY(settingsfiles::mend(path));
        QCOMPARE(readAll(path), before);
        // Equal bytes alone would not show a rewrite with the same contents; the time stamp and
        // the inode do.
        QCOMPARE(QFileInfo(path).lastModified(), modified);
        QCOMPARE(inodeOf(path), inode);
        // A missing file counts as success, and mending must not create it.
        QVERIFY(settingsfiles::mend(tmp.filePath("missing.conf")));
        QVERIFY(!QFileInfo::exists(tmp.filePath("missing.conf")));
    }
};

VEMLARIX_TEST_MAIN(TestSettingsFiles)
#include "tst_platform_settingsfiles.moc"
