#include "platform/settingsfiles.h"
#include "testsupport.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Settings files with values in the toolkit's stream format whose counts their bytes cannot hold:
// those lines go, every other byte stays, and the toolkit's parser then reads the file.
class TestSettingsFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

    static ino_t inodeOf(const QString &path)
    {
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
    }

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
        s.setValue("text", QStringLiteral("a,b;c\"d\\e\u00e9"));
        s.setValue("bytes", QByteArray("\0\x01\xff", 3));
        s.setValue("group/when", QDateTime(QDate(2020, 2, 3), QTime(4, 5, 6)));
        s.setValue("group/size", QSize(3, 4));
        s.sync();
        return path;
    }

private slots:
    void damagedValuesGo_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("texts in billions") << QByteArray(R"(bad=@Variant(\0\0\0\v\x7f\xff\xff\xff))");
        QTest::newRow("values in billions") << QByteArray(R"(bad=@Variant(\0\0\0\t\x7f\xff\xff\xff))");
        QTest::newRow("a list inside a list")
            << QByteArray(R"(bad=@Variant(\0\0\0\t\0\0\0\x1\0\0\0\v\x7f\xff\xff\xff))");
        QTest::newRow("a map's list")
            << QByteArray(R"(bad=@Variant(\0\0\0\b\0\0\0\x1\0\0\0\x2\0k\0\0\0\v\x7f\xff\xff\xff))");
        QTest::newRow("numbers in billions")
            << QByteArray(R"(bad=@Variant(\0\0\0\x7f\0\0\0\vQList<int>\0\x7f\xff\xff\xff))");
        QTest::newRow("bits in billions") << QByteArray(R"(bad=@Variant(\0\0\0\r\x7f\xff\xff\xff))");
        QTest::newRow("in a list of values") << QByteArray(R"(bad=a, @Variant(\0\0\0\v\x7f\xff\xff\xff))");
        QTest::newRow("quoted, spaced") << QByteArray(R"x(bad = "@Variant(\0\0\0\v\x7f\xff\xff\xff)")x");
        QTest::newRow("a text longer than its value")
            << QByteArray(R"(bad=@Variant(\0\0\0\n\0\0\x1\0\0\x61))");
        QTest::newRow("octal escapes") << QByteArray(R"(bad=@Variant(\0\0\0\13\177\377\377\377))");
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
        const int group = damaged.indexOf("[group]\n") + 8;
        QVERIFY(group > 8);
        damaged.insert(group, line + "\r\n");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(damaged), qint64(damaged.size()));
        }
        QVERIFY(settingsfiles::mend(path));
        QCOMPARE(readAll(path), sound);

        const QSettings s(path, QSettings::IniFormat);
        QVERIFY(!s.contains("bad"));
        QCOMPARE(s.value("colour").value<QColor>(), QColor(Qt::red));
        QCOMPARE(s.value("nested").toList().value(0).toList().value(1).toString(), QStringLiteral("b"));
        QCOMPARE(s.value("map").toMap().value("l").toStringList(), QStringList({"x", "y"}));
        QCOMPARE(s.value("text").toString(), QStringLiteral("a,b;c\"d\\e\u00e9"));
        QCOMPARE(s.value("group/size").toSize(), QSize(3, 4));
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
        QCOMPARE(QFileInfo(path).lastModified(), modified);
        QCOMPARE(inodeOf(path), inode);
        QVERIFY(settingsfiles::mend(tmp.filePath("missing.conf")));
        QVERIFY(!QFileInfo::exists(tmp.filePath("missing.conf")));
    }
};

VEMLARIX_TEST_MAIN(TestSettingsFiles)
#include "tst_platform_settingsfiles.moc"
