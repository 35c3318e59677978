/*
 * Provokes diagnostics with failing saves and damaged pictures and inspects what reaches Qt's
 * message handler. init() installs capture() and aims the global `captured` pointer at the
 * fixture's list; a test then sets filter rules where it needs them, causes a message and reads
 * that list. cleanup() puts the earlier handler back and drops the rules, because both belong to
 * the whole process and would leak into the next test. The last test walks the table of areas and
 * checks each category by itself.
 */
#include "testsupport.h"

#include "platform/logging.h"
#include "platform/savefile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLoggingCategory>

namespace {
struct Message
{
    QtMsgType type;
    QString category;
    QString text;
};
// A Qt message handler is a plain function with no user pointer, so this global carries the list
// to capture(). The fixture owns the list; while the pointer is null, capture() drops the message.
QList<Message> *captured = nullptr;

const struct
{
    // A category is reached by calling its function, so the table holds the functions and a test
    // calls the one for its row.
    const QLoggingCategory &(*category)();
    const char *name;
} areas[] = {{lcApp, "vemlarix.app"},          {lcBrowse, "vemlarix.browse"},
             {lcStore, "vemlarix.store"},      {lcViewer, "vemlarix.viewer"},
             {lcFileops, "vemlarix.fileops"},  {lcMetadata, "vemlarix.metadata"},
             {lcEdit, "vemlarix.edit"},        {lcSaveas, "vemlarix.saveas"},
             {lcConvert, "vemlarix.convert"},  {lcPrint, "vemlarix.print"},
             {lcPrefs, "vemlarix.prefs"},      {lcImageformats, "vemlarix.imageformats"},
             {lcPlatform, "vemlarix.platform"}};

void capture(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (captured)
        captured->append({type, QString::fromLatin1(context.category), text});
}
} // namespace

// The program's diagnostics stay out of the terminal unless the user asks for them.
class TestLogging : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QList<Message> messages;
    QtMessageHandler previous = nullptr;

    // A write into a folder that does not exist fails and leaves a diagnostic line.
    bool failingSave() { return platform::saveFile(dir.filePath("missing/folder/file.dat"), "data"); }

private slots:
    void init()
    {
        messages.clear();
        captured = &messages;
        previous = qInstallMessageHandler(capture);
    }

    void cleanup()
    {
        qInstallMessageHandler(previous);
        captured = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }

    void quietByDefault()
    {
        QVERIFY(!failingSave());
        // value(0) gives a default Message when the list is empty, where first() would break its
        // precondition; the text serves the failure report.
        QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).text));
    }

    void rulesSwitchAnAreaOn()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("vemlarix.platform.debug=true"));
        QVERIFY(!failingSave());
        QVERIFY(!messages.isEmpty());
        QCOMPARE(messages.first().type, QtDebugMsg);
        QCOMPARE(messages.first().category, QStringLiteral("vemlarix.platform"));
        QVERIFY(messages.first().text.contains(QLatin1String("saveFile")));
    }

    void rulesOfOtherAreasStayApart()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("vemlarix.browse.debug=true"));
        QVERIFY(!failingSave());
        QVERIFY(messages.isEmpty());
    }

    // A TIFF whose first directory lies past its end makes libtiff complain, as errors and as
    // warnings; a JPEG cut short makes libjpeg warn. The terminal stays quiet unless the
    // image-format area is switched on.
    void damagedPictureIsQuiet_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("areaOn");
        QTest::addColumn<QString>("seen");
        QTest::newRow("tiff, default") << QByteArray("tiff") << false << "TIFF";
        QTest::newRow("tiff, vemlarix.imageformats.debug=true") << QByteArray("tiff") << true << "TIFF";
        QTest::newRow("jpeg, default") << QByteArray("jpeg") << false << "JPEG";
        QTest::newRow("jpeg, vemlarix.imageformats.debug=true") << QByteArray("jpeg") << true << "JPEG";
    }

    void damagedPictureIsQuiet()
    {
        QFETCH(QByteArray, format);
        QFETCH(bool, areaOn);
        QFETCH(QString, seen);
        if (!QImageReader::supportedImageFormats().contains(format))
            QSKIP("no reader for this format on this machine");
        // Installed after init() has set capture(); cleanup() later puts `previous` back, which
        // takes both handlers out of use.
        platform::installQuietMessageHandler();
        if (areaOn)
            QLoggingCategory::setFilterRules(QStringLiteral("vemlarix.imageformats.debug=true"));
        // The length is given because the bytes hold zeros: without it the array would end after
        // "II*". The header puts the first directory at offset 8, which is just where these 8
        // bytes end.
        QByteArray bytes("II*\0\x08\0\0\0", 8);
        if (format == "jpeg") {
            QBuffer whole;
            QVERIFY(whole.open(QIODevice::WriteOnly));
            QVERIFY(testsupport::makePicture(QSize(64, 48)).save(&whole, "JPG"));
            bytes = whole.data().left(whole.data().size() / 2);
        }
        QFile f(dir.filePath("damaged." + QString::fromLatin1(format)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QImageReader reader(f.fileName());
        reader.read();
        // Whatever was captured must be a debug message, with the area on or off; a library
        // complaint passed on as a warning fails here.
        for (const Message &m : qAsConst(messages))
            QVERIFY2(m.type == QtDebugMsg, qPrintable(m.text));
        bool libraryHeard = false;
        for (const Message &m : qAsConst(messages))
            libraryHeard = libraryHeard || m.text.contains(seen);
        // Checks both directions: with the area on the library's name must turn up in some
        // message, with it off in none.
        QCOMPARE(libraryHeard, areaOn);
    }

    void categories_data()
    {
        QTest::addColumn<int>("area");
        for (int i = 0; i < int(sizeof areas / sizeof areas[0]); ++i)
            QTest::newRow(areas[i].name) << i;
    }

    // Off by default (warnings still pass), on by their name or by the program's wildcard.
    void categories()
    {
        QFETCH(int, area);
        const QLoggingCategory &c = areas[area].category();
        QCOMPARE(QString::fromLatin1(c.categoryName()), QString::fromLatin1(areas[area].name));
        QVERIFY(!c.isDebugEnabled());
        QVERIFY(!c.isInfoEnabled());
        QVERIFY(c.isWarningEnabled());
        // Each call to setFilterRules() replaces the earlier rules, so the check after the second
        // call rests on the area's own name and not on the wildcard.
        QLoggingCategory::setFilterRules(QStringLiteral("vemlarix.*.debug=true"));
        QVERIFY(c.isDebugEnabled());
        QLoggingCategory::setFilterRules(QString::fromLatin1(areas[area].name) + ".debug=true");
        QVERIFY(c.isDebugEnabled());
    }
};

VEMLARIX_TEST_MAIN(TestLogging)
#include "tst_platform_logging.moc"
