/*
 * Tests how a wallpaper is set through gsettings without touching the desktop. A shell script
 * takes the place of the program, logs the arguments of each run and can be told to fail or to
 * print warnings. The tests call platform::setWallpaper with this script and compare the log with
 * the calls they expect. The log and picture paths are set up once, and the log is removed before
 * each test, so a log holds the calls of one test only.
 */
#include "testsupport.h"

#include "filehelpers.h"

#include "platform/wallpaper.h"

#include <QFile>

namespace {

// Each call of the fake as its argument list, from the log it writes.
QList<QStringList> calls(const QString &log)
{
    QList<QStringList> result;
    QStringList current;
    for (const QByteArray &line : readFile(log).split('\n')) {
        // A "--" line closes a call, so the arguments before it become one list. Arguments logged
        // without that line after them are dropped, as are empty lines.
        if (line == "--") {
            result << current;
            current.clear();
        } else if (!line.isEmpty()) {
            current << QString::fromUtf8(line);
        }
    }
    return result;
}

// Builds the argument list expected for one call. The value must include its own single quotes,
// since gsettings reads it as GVariant text, in which strings are quoted.
QStringList setCall(const QString &key, const QString &value)
{
    return {"set", "org.gnome.desktop.background", key, value};
}

} // namespace

class TestPlatformWallpaper : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // The script text contains this path, so it must be set before fake() is called.
    QString log;
    QString picture;

    // A stand-in for gsettings that logs its arguments, one a line, and then behaves as `body` says.
    QString fake(const QByteArray &body = QByteArray())
    {
        // The path is the same for each call, so a new fake replaces the one before it.
        const QString path = dir.filePath(QStringLiteral("fake-gsettings"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        // The arguments are logged before the body runs, so a call that fails is still counted.
        // Quoting "$@" keeps an argument with spaces on one line, and appending keeps the earlier
        // calls. Unless the body exits by itself, the script ends with success.
        f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + QFile::encodeName(log) +
                "'\necho -- >> '" + QFile::encodeName(log) + "'\n" + body + "\nexit 0\n");
        // Closing writes out the buffered text. Linux also refuses to run a file that is still
        // open for writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        log = dir.filePath(QStringLiteral("calls.log"));
        // The space in the name makes the tests notice a URI that is not percent-encoded.
        picture =
            testsupport::writePicture(dir.path(), QStringLiteral("my wallpaper.jpg"), QSize(32, 24), "JPG");
        QVERIFY(!picture.isEmpty());
    }

    void init() { QFile::remove(log); }

    void styles()
    {
        QCOMPARE(platform::wallpaperStyles(),
                 QStringList({"Centered", "Stretched", "Fit to Screen", "Cropped to Fill", "Tiled"}));
    }

    void setsAllThreeKeys_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("option");
        QTest::newRow("Centered") << "Centered"
                                  << "'centered'";
        QTest::newRow("Stretched") << "Stretched"
                                   << "'stretched'";
        QTest::newRow("Fit to Screen") << "Fit to Screen"
                                       << "'scaled'";
        QTest::newRow("Cropped to Fill") << "Cropped to Fill"
                                         << "'zoom'";
        QTest::newRow("Tiled") << "Tiled"
                               << "'wallpaper'";
    }

    void setsAllThreeKeys()
    {
        QFETCH(QString, style);
        QFETCH(QString, option);
        QString error;
        QVERIFY2(platform::setWallpaper(picture, style, &error, fake()), qPrintable(error));
        const QString uri = "'file://" + dir.path() + "/my%20wallpaper.jpg'";
        // The order counts as well: first the two picture keys with the same URI, then the option.
        QCOMPARE(calls(log),
                 QList<QStringList>({setCall("picture-uri", uri), setCall("picture-uri-dark", uri),
                                     setCall("picture-options", option)}));
    }

    // A quote in the name must not end the settings value early.
    void quoteInName()
    {
        const QString path =
            testsupport::writePicture(dir.path(), QStringLiteral("it's.png"), QSize(8, 8), "PNG");
        QVERIFY(platform::setWallpaper(path, QStringLiteral("Tiled"), nullptr, fake()));
        const QList<QStringList> c = calls(log);
        QCOMPARE(c.size(), 3);
        QCOMPARE(c.at(0).last(), "'file://" + dir.path() + "/it\\'s.png'");
    }

    void programFromEnvironment()
    {
        // No program is passed to the call below, so the script can only be found through this
        // variable.
        qputenv("VEMLARIX_GSETTINGS", QFile::encodeName(fake()));
        const bool ok = platform::setWallpaper(picture, QStringLiteral("Centered"));
        // Unset before the result is checked, because a failing QVERIFY returns at once and would
        // leave the variable set for the tests that follow.
        qunsetenv("VEMLARIX_GSETTINGS");
        QVERIFY(ok);
        QCOMPARE(calls(log).size(), 3);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("missingPicture");
        QTest::newRow("unknown style") << "Spanned" << false;
        // Style names must match exactly: "Tiled" is accepted, "tiled" is not.
        QTest::newRow("style in other case") << "tiled" << false;
        QTest::newRow("missing picture") << "Tiled" << true;
    }

    void refused()
    {
        QFETCH(QString, style);
        QFETCH(bool, missingPicture);
        QString error;
        const QString path = missingPicture ? dir.filePath(QStringLiteral("gone.jpg")) : picture;
        QVERIFY(!platform::setWallpaper(path, style, &error, fake()));
        QVERIFY(!error.isEmpty());
        // No log means that the script was never started, so the refusal came before any setting
        // was changed.
        QVERIFY(!QFile::exists(log));
    }

    void missingBackend()
    {
        QString error;
        QVERIFY(!platform::setWallpaper(picture, QStringLiteral("Centered"), &error,
                                        dir.filePath(QStringLiteral("no-such-gsettings"))));
        QVERIFY2(error.contains(QLatin1String("not supported")), qPrintable(error));
    }

    // Failures and warnings of the backend are reported, never taken for success, in plain
    // words: the backend's own lines are no reason a user can read.
    void backendFails_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Tells how far the sequence got: 1 if the first call already ended it, 3 if only the last
        // one failed.
        QTest::addColumn<int>("callsMade");
        QTest::addColumn<QString>("raw");
        QTest::newRow("no schema")
            << QByteArray("echo 'No such schema \"org.gnome.desktop.background\"' >&2; exit 1") << 1
            << "No such schema";
        QTest::newRow("exit code only") << QByteArray("exit 3") << 1 << "exit";
        // This script exits with 0, so the message on its error output is the only sign that
        // nothing was stored.
        QTest::newRow("cannot commit")
            << QByteArray(
                   "echo 'dconf-WARNING **: failed to commit changes to dconf: Cannot autolaunch D-Bus' >&2")
            << 1 << "dconf";
        QTest::newRow("memory backend")
            << QByteArray("echo \"Using the 'memory' GSettings backend.\" >&2") << 1 << "memory";
        // The third argument is the key, after "set" and the schema, so the two picture calls
        // succeed and the third call fails.
        QTest::newRow("options refused")
            << QByteArray("case \"$3\" in picture-options) exit 1;; esac") << 3 << "exit";
    }

    void backendFails()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, callsMade);
        QFETCH(QString, raw);
        QString error;
        QVERIFY(!platform::setWallpaper(picture, QStringLiteral("Stretched"), &error, fake(body)));
        QCOMPARE(error, QStringLiteral("The desktop did not accept the wallpaper."));
        QVERIFY2(!error.contains(raw), qPrintable(error));
        QCOMPARE(calls(log).size(), callsMade);
    }

    // Desktops before the dark variant still get their wallpaper.
    void noDarkKey()
    {
        QString error;
        QVERIFY2(platform::setWallpaper(
                     picture, QStringLiteral("Tiled"), &error,
                     fake("case \"$3\" in picture-uri-dark) echo 'No such key' >&2; exit 1;; esac")),
                 qPrintable(error));
        const QList<QStringList> c = calls(log);
        // The second call fails here, yet the third must still be made and the whole must count as
        // success. A failure for either other key is an error.
        QCOMPARE(c.size(), 3);
        QCOMPARE(c.last(), setCall("picture-options", "'wallpaper'"));
    }
};

VEMLARIX_TEST_MAIN(TestPlatformWallpaper)
#include "tst_platform_wallpaper.moc"
