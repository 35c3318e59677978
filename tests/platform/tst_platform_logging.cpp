#include "testsupport.h"

#include "platform/logging.h"
#include "platform/savefile.h"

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
QList<Message> *captured = nullptr;

const struct
{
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
    // warnings; the terminal stays quiet unless the image-format area is switched on.
    void damagedTiffIsQuiet_data()
    {
        QTest::addColumn<bool>("areaOn");
        QTest::newRow("default") << false;
        QTest::newRow("vemlarix.imageformats.debug=true") << true;
    }

    void damagedTiffIsQuiet()
    {
        QFETCH(bool, areaOn);
        if (!QImageReader::supportedImageFormats().contains("tiff"))
            QSKIP("no TIFF reader on this machine");
        platform::installQuietMessageHandler();
        if (areaOn)
            QLoggingCategory::setFilterRules(QStringLiteral("vemlarix.imageformats.debug=true"));
        QFile f(dir.filePath("damaged.tif"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("II*\0\x08\0\0\0", 8));
        f.close();
        QImageReader reader(f.fileName());
        QVERIFY(reader.read().isNull());
        for (const Message &m : qAsConst(messages))
            QVERIFY2(m.type == QtDebugMsg, qPrintable(m.text));
        bool tiffSeen = false;
        for (const Message &m : qAsConst(messages))
            tiffSeen = tiffSeen || m.text.startsWith(QLatin1String("TIFF"));
        QCOMPARE(tiffSeen, areaOn);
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
        QLoggingCategory::setFilterRules(QStringLiteral("vemlarix.*.debug=true"));
        QVERIFY(c.isDebugEnabled());
        QLoggingCategory::setFilterRules(QString::fromLatin1(areas[area].name) + ".debug=true");
        QVERIFY(c.isDebugEnabled());
    }
};

VEMLARIX_TEST_MAIN(TestLogging)
#include "tst_platform_logging.moc"
