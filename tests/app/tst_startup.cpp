#include "testsupport.h"

#include "platform/gvar.h"

#include <QTranslator>

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    // The standard folders are taken before main(); they must already see the test's home.
    void standardFoldersAreIsolated()
    {
        const QString home = testsupport::homePath();
        QVERIFY(!home.isEmpty());
        QCOMPARE(Gvar::HomeLocation, home);
        QVERIFY2(Gvar::AppDataLocation.startsWith(home + '/'), qPrintable(Gvar::AppDataLocation));
        QVERIFY(Gvar::PicturesLocation.startsWith(home + '/'));
        // Taken before the application names exist: the bare per-user data root.
        QVERIFY(!Gvar::AppDataLocation.contains(QStringLiteral("Vemlarix")));
    }

    void embeddedTranslationLoads()
    {
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":/translations/lang_de.qm")));
        QCOMPARE(translator.translate("main", "Full Screen Mode"), QStringLiteral("Vollbildmodus"));
    }

    void embeddedIconLoads()
    {
        const QIcon icon(QStringLiteral(":/icons/vemlarix.svg"));
        QVERIFY(!icon.pixmap(32, 32).isNull());
    }
};

VEMLARIX_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
