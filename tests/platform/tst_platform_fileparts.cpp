/*
 * Checks how a file name is cut into base and suffix, once at the first dot and once at the last.
 * Each row gives one name with the four parts expected from it, and the test compares them with
 * the four functions of fileparts. The functions take text only, so no file is made.
 */
#include "platform/fileparts.h"

#include <QTest>

class TestFileParts : public QObject
{
    Q_OBJECT

private slots:
    // The commands split at the first dot, a file's type is after the last one.
    void split_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("firstBase");
        QTest::addColumn<QString>("firstSuffix");
        QTest::addColumn<QString>("lastBase");
        QTest::addColumn<QString>("lastSuffix");
        // The only row where the two cuts differ: the first dot leaves "2018.jpg" as suffix, the
        // last one "jpg".
        QTest::newRow("two dots") << "holiday.2018.jpg"
                                  << "holiday"
                                  << "2018.jpg"
                                  << "holiday.2018"
                                  << "jpg";
        QTest::newRow("one dot") << "a.JPG"
                                 << "a"
                                 << "JPG"
                                 << "a"
                                 << "JPG";
        // Without a dot the whole name is the base and the suffix is empty.
        QTest::newRow("none") << "README"
                              << "README"
                              << ""
                              << "README"
                              << "";
        // A leading dot counts as a separator, so the base is empty.
        QTest::newRow("leading dot") << ".hidden"
                                     << ""
                                     << "hidden"
                                     << ""
                                     << "hidden";
        // Gives the same kind of parts as a name without a dot, so the parts alone don't tell
        // whether a dot was there.
        QTest::newRow("trailing dot") << "name."
                                      << "name"
                                      << ""
                                      << "name"
                                      << "";
    }
    void split()
    {
        QFETCH(QString, name);
        QFETCH(QString, firstBase);
        QFETCH(QString, firstSuffix);
        QFETCH(QString, lastBase);
        QFETCH(QString, lastSuffix);
        QCOMPARE(fileparts::beforeFirstDot(name), firstBase);
        QCOMPARE(fileparts::afterFirstDot(name), firstSuffix);
        QCOMPARE(fileparts::beforeLastDot(name), lastBase);
        QCOMPARE(fileparts::afterLastDot(name), lastSuffix);
    }
};

QTEST_GUILESS_MAIN(TestFileParts)
#include "tst_platform_fileparts.moc"
