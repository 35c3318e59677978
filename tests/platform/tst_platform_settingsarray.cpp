/*
 * Checks how settingsarray::read() walks an array in an INI file whose stored size may not match
 * its entries. Each row writes a size and some entries key by key, reads them back through a
 * callback, and compares the texts, the returned count and the state of the settings object
 * afterwards.
 */
#include "platform/settingsarray.h"
#include "testsupport.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestSettingsArray : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

private slots:
    void readsTheEntriesThere_data()
    {
        QTest::addColumn<int>("storedSize");
        // The entries in the file, by position; an empty text is a missing entry.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("cap");
        QTest::addColumn<QStringList>("expected");
        const QStringList abc{"a", "b", "c"};
        QTest::newRow("as stored") << 3 << abc << 10 << abc;
        QTest::newRow("size in billions") << 2000000000 << abc << 10 << abc;
        QTest::newRow("size below the entries") << 2 << abc << 10 << QStringList{"a", "b"};
        // Position 2 is not written, so the walk ends after "a" although the size is 3 and "c"
        // sits at position 3.
        QTest::newRow("a gap ends the list") << 3 << QStringList{"a", "", "c"} << 10 << QStringList{"a"};
        QTest::newRow("capped") << 2000000000 << abc << 2 << QStringList{"a", "b"};
        QTest::newRow("negative size") << -5 << abc << 10 << QStringList();
        QTest::newRow("no entries") << 2000000000 << QStringList() << 10 << QStringList();
    }

    void readsTheEntriesThere()
    {
        QFETCH(int, storedSize);
        QFETCH(QStringList, entries);
        QFETCH(int, cap);
        QFETCH(QStringList, expected);
        const QString file = tmp.filePath(QStringLiteral("%1.conf").arg(QTest::currentDataTag()));
        {
            // The inner scope destroys the writer, which flushes the file before the reader below
            // opens it.
            QSettings s(file, QSettings::IniFormat);
            s.setValue("list/size", storedSize);
            // QSettings counts array entries from 1 in the file, hence i + 1 in the key.
            for (int i = 0; i < entries.size(); ++i)
                if (!entries.at(i).isEmpty())
                    s.setValue(QStringLiteral("list/%1/name").arg(i + 1), entries.at(i));
        }
        QSettings s(file, QSettings::IniFormat);
        QStringList read;
        // The callback runs with `s` placed inside the current entry, so the bare key "name" means
        // list/1/name, then list/2/name.
        const int n =
            settingsarray::read(s, "list", "name", cap, [&] { read << s.value("name").toString(); });
        QCOMPARE(read, expected);
        QCOMPARE(n, expected.size());
        // Back outside the array, and nothing written.
        QCOMPARE(s.value("list/size").toInt(), storedSize);
        QCOMPARE(s.group(), QString());
    }
};

VEMLARIX_TEST_MAIN(TestSettingsArray)
#include "tst_platform_settingsarray.moc"
