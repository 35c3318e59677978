/*
 * Compares the files DataFiles writes with bytes put together by hand, and feeds it and KeyMap
 * hand-made files, whole and damaged. u32 and str build the expected bytes without any code under
 * test, writeBytes puts them on disk and readAll fetches them back. The tests share one temporary
 * folder for the whole run, so what one test leaves there is still present for the next; a test
 * that needs a file to be absent must use a name that no earlier test has written.
 */
#include "testsupport.h"

#include "app/datafiles.h"
#include "store/keymap.h"

#include <QFile>
#include <QKeySequence>

namespace {

// Big-endian building blocks of the expected files, written out by hand.
QByteArray u32(quint32 v)
{
    // The highest byte goes first: 0x1234 becomes 00 00 12 34.
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (24 - 8 * i)) & 0xff);
    return b;
}

QByteArray str(const QString &s)
{
    // A null text is only the marker 0xffffffff, with no characters after it, which keeps it apart
    // from an empty text of length 0.
    if (s.isNull())
        return u32(0xffffffffu);
    // The length counts bytes, two for each UTF-16 unit: "4:3" gives 6, then 00 34 00 3a 00 33.
    QByteArray b = u32(quint32(s.size() * 2));
    for (QChar c : s) {
        b.append(char(c.unicode() >> 8));
        b.append(char(c.unicode() & 0xff));
    }
    return b;
}

QByteArray readAll(const QString &path)
{
    // A file that cannot be opened gives the same empty array as an empty file.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    // Opening for writing drops what the file held, and the file is closed on return, so a reader
    // called next finds all the bytes.
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestDataFiles : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test, which is not started if the temporary folder could not be made.
    void init() { QVERIFY(dir.isValid()); }

    void pairListBytes()
    {
        const QString path = dir.filePath(QStringLiteral("rectRatio_pair_data"));
        // One pair has a null second text and the other an empty one; the file must keep the two
        // apart.
        const DataFiles::PairList list{{QStringLiteral("4:3"), QString()},
                                       {QStringLiteral("Gimp"), QStringLiteral("")}};
        QVERIFY(DataFiles::writePairList(path, list));
        QCOMPARE(readAll(path),
                 u32(2) + str(QStringLiteral("4:3")) + str(QString()) + str(QStringLiteral("Gimp")) + u32(0));

        DataFiles::PairList back;
        QCOMPARE(DataFiles::readPairList(path, back), DataFiles::ReadResult::Read);
        QCOMPARE(back, list);
        // QString's == takes null and empty as equal, so the list comparison alone would not
        // notice if one had become the other.
        QVERIFY(back.at(0).second.isNull());
        QVERIFY(!back.at(1).second.isNull());
        // damagedFileReplacesOlderBackup leaves a backup under this same name, so this test has to
        // run before it, as the order of the slots provides.
        QVERIFY(!QFile::exists(DataFiles::backupPath(path)));
    }

    void categoryBytes()
    {
        const QString hashPath = dir.filePath(QStringLiteral("categories_hash_data"));
        // The ids are out of order and one is negative. They are sorted as signed numbers: -2
        // comes first in the file although its bytes, ff ff ff fe, would be the largest unsigned
        // value.
        const QHash<int, QString> hash{{9, QStringLiteral("Sea")}, {-2, QStringLiteral("Ä")}, {1, QString()}};
        QVERIFY(DataFiles::writeCategoryHash(hashPath, hash));
        // Pairs in ascending id order.
        QCOMPARE(readAll(hashPath), u32(3) + u32(quint32(-2)) + str(QStringLiteral("Ä")) + u32(1) +
                                        str(QString()) + u32(9) + str(QStringLiteral("Sea")));
        QHash<int, QString> hashBack;
        QCOMPARE(DataFiles::readCategoryHash(hashPath, hashBack), DataFiles::ReadResult::Read);
        QCOMPARE(hashBack, hash);

        const QString orderPath = dir.filePath(QStringLiteral("categories_hash_keyOrder_data"));
        // Unlike the hash, the id list keeps its order and its repeats: both 3s are written and
        // read back.
        const QList<int> order{3, 1, 2, 3};
        QVERIFY(DataFiles::writeIdList(orderPath, order));
        QCOMPARE(readAll(orderPath), u32(4) + u32(3) + u32(1) + u32(2) + u32(3));
        QList<int> orderBack;
        QCOMPARE(DataFiles::readIdList(orderPath, orderBack), DataFiles::ReadResult::Read);
        QCOMPARE(orderBack, order);
    }

    // A hash file from another writer may hold an id twice or in any order.
    void categoryPairsInAnyOrder()
    {
        const QString path = dir.filePath(QStringLiteral("categories_hash_data"));
        // Id 5 comes first with "a" and last with "c". The later text wins, so three stored pairs
        // give two entries.
        QVERIFY(writeBytes(path, u32(3) + u32(5) + str(QStringLiteral("a")) + u32(2) +
                                     str(QStringLiteral("b")) + u32(5) + str(QStringLiteral("c"))));
        QHash<int, QString> hash;
        QCOMPARE(DataFiles::readCategoryHash(path, hash), DataFiles::ReadResult::Read);
        QCOMPARE(hash, (QHash<int, QString>{{5, QStringLiteral("c")}, {2, QStringLiteral("b")}}));
    }

    void missingFileCreatesNothing()
    {
        const QString path = dir.filePath(QStringLiteral("list_openWith_data"));
        // The list starts with an entry, so finding it empty afterwards shows that the reader
        // cleared it.
        DataFiles::PairList list{{QStringLiteral("x"), QStringLiteral("y")}};
        QCOMPARE(DataFiles::readPairList(path, list), DataFiles::ReadResult::Missing);
        QVERIFY(list.isEmpty());
        QVERIFY(!QFile::exists(path));
        QVERIFY(!QFile::exists(DataFiles::backupPath(path)));
    }

    void damaged_data()
    {
        // The kind selects the reader in damaged(), since the three take different containers.
        QTest::addColumn<int>("kind"); // 0 pair list, 1 hash, 2 id list
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("pairs: empty file") << 0 << QByteArray();
        QTest::newRow("pairs: count larger than the data")
            << 0 << u32(3) + str(QStringLiteral("a")) + str(QString());
        // Only one pair follows a count of over four billion, so the count must not decide how
        // much memory is reserved.
        QTest::newRow("pairs: huge count")
            << 0 << u32(0xfffffff0u) + str(QStringLiteral("a")) + str(QStringLiteral("b"));
        // Three bytes do follow, as the length says, but an odd length cannot hold whole two-byte
        // characters.
        QTest::newRow("pairs: odd string length") << 0 << u32(1) + u32(3) + QByteArray("abc") + u32(0);
        QTest::newRow("pairs: string longer than the file")
            << 0 << u32(1) + u32(0x7ffffffe) + QByteArray(10, 'x');
        // The first pair is whole and the second stops after its id; the first must not be handed
        // back either.
        QTest::newRow("hash: cut inside a pair") << 1 << u32(2) + u32(1) + str(QStringLiteral("a")) + u32(2);
        // Read as a signed number this count would be -1.
        QTest::newRow("ids: huge count") << 2 << u32(0xffffffffu) + u32(1) + u32(2);
        // One byte short of a count. The size is passed because the zero bytes would otherwise end
        // the literal at once.
        QTest::newRow("ids: three bytes") << 2 << QByteArray("\0\0\0", 3);
    }

    void damaged()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, bytes);
        // Each row uses this name again, so a backup of the row before may lie there and has to
        // give way to the new one.
        const QString path = dir.filePath(QStringLiteral("data"));
        QVERIFY(writeBytes(path, bytes));
        DataFiles::ReadResult result;
        bool empty = false;
        // Whatever the kind, the container starts with an old entry, so empty at the end means
        // that the reader dropped it.
        if (kind == 0) {
            DataFiles::PairList list{{QStringLiteral("old"), QString()}};
            result = DataFiles::readPairList(path, list);
            empty = list.isEmpty();
        } else if (kind == 1) {
            QHash<int, QString> hash{{1, QStringLiteral("old")}};
            result = DataFiles::readCategoryHash(path, hash);
            empty = hash.isEmpty();
        } else {
            QList<int> ids{7};
            result = DataFiles::readIdList(path, ids);
            empty = ids.isEmpty();
        }
        QCOMPARE(result, DataFiles::ReadResult::Damaged);
        QVERIFY(empty);
        // The user's bytes survive beside it, and the file itself is untouched by the read.
        QCOMPARE(readAll(DataFiles::backupPath(path)), bytes);
        QCOMPARE(readAll(path), bytes);
    }

    void damagedFileReplacesOlderBackup()
    {
        const QString path = dir.filePath(QStringLiteral("rectRatio_pair_data"));
        QVERIFY(writeBytes(DataFiles::backupPath(path), "older"));
        // A count of five with nothing behind it is enough to be damaged, and differs from the
        // backup already there.
        QVERIFY(writeBytes(path, u32(5)));
        DataFiles::PairList list;
        QCOMPARE(DataFiles::readPairList(path, list), DataFiles::ReadResult::Damaged);
        QCOMPARE(readAll(DataFiles::backupPath(path)), u32(5));
    }

    void writeIntoMissingFolderFails()
    {
        // The folders on the way do not exist, and the write must report failure.
        const QString path = dir.filePath(QStringLiteral("no/such/folder/list_openWith_data"));
        QVERIFY(!DataFiles::writePairList(path, {{QStringLiteral("a"), QStringLiteral("b")}}));
        QVERIFY(!QFile::exists(path));
    }

    void keyMapDefaults_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("key");
        // The position in the array is the id, so the order matters: "R" is id 0 and "Alt+X" is id
        // 16. A text left out would shift the ids of those after it.
        const char *keys[KeyMap::Count] = {
            "R",       "Shift+R", "H",      "V", "+", "-",      "0",       "W",
            "Shift+W", "Shift+H", "F",      "S", "A", "Ctrl+O", "Ctrl+S",  "Ctrl+P",
            "Alt+X",   "E",       "Ctrl+F", "U", "P", "Ctrl+N", "F2",      "Ctrl+C",
            "Ctrl+X",  "Ctrl+V",  "Del",    "C", "M", "T",      "Shift+T", "O"};
        for (int id = 0; id < KeyMap::Count; ++id)
            QTest::addRow("id %d", id) << id << QString::fromLatin1(keys[id]);
    }

    void keyMapDefaults()
    {
        QFETCH(int, id);
        QFETCH(QString, key);
        KeyMap map;
        map.set_defaults();
        QCOMPARE(map.map.size(), KeyMap::Count);
        // Portable text reads the key names the same in every language, and [0] is the first key
        // press, its modifiers included in the number.
        QCOMPARE(map.code(id), qint32(QKeySequence(key, QKeySequence::PortableText)[0]));
        QCOMPARE(KeyMap::defaultCode(id), map.code(id));
    }

    void keyMapFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QList<int>>("expected"); // id, code pairs after set_defaults, where not default

        // A code holds modifiers and key in one number, as Qt combines them.
        const qint32 ctrlQ = qint32(Qt::CTRL | Qt::Key_Q);
        QTest::newRow("one pair") << u32(1) + u32(16) + u32(quint32(ctrlQ)) << true << QList<int>{16, ctrlQ};
        // Code 0 is a stored choice, not a gap: set_defaults must leave id 4 at 0 and not bring
        // back its "+".
        QTest::newRow("code 0 removes the key") << u32(1) + u32(4) + u32(0) << true << QList<int>{4, 0};
        QTest::newRow("last of a repeated id counts")
            << u32(2) + u32(3) + u32(0x41) + u32(3) + u32(0x42) << true << QList<int>{3, 0x42};
        // 32 and -1 lie just outside the range and 31 is its last id. The two strangers are
        // skipped without making the file unreadable.
        QTest::newRow("ids outside 0 to 31 ignored")
            << u32(3) + u32(32) + u32(0x41) + u32(quint32(-1)) + u32(0x41) + u32(31) + u32(0x42) << true
            << QList<int>{31, 0x42};
        // The one pair present is whole, yet the read fails and nothing of it is kept.
        QTest::newRow("count beyond the pairs")
            << u32(2) + u32(16) + u32(quint32(ctrlQ)) << false << QList<int>{};
        QTest::newRow("huge count") << u32(0xffffffffu) + u32(16) + u32(quint32(ctrlQ)) << false
                                    << QList<int>{};
        QTest::newRow("empty file") << QByteArray() << false << QList<int>{};
    }

    void keyMapFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, read);
        QFETCH(QList<int>, expected);
        const QString path = dir.filePath(QStringLiteral("mykeymap.kmp"));
        QVERIFY(writeBytes(path, bytes));
        KeyMap map;
        QCOMPARE(map.read(path), read);
        if (!read)
            QVERIFY(map.map.isEmpty());
        // Fills in the ids the file did not set, so the map is complete after a failed read too.
        map.set_defaults();
        QCOMPARE(map.map.size(), KeyMap::Count);
        for (int id = 0; id < KeyMap::Count; ++id) {
            // The list is flat, with ids at even places and codes at odd ones. In {4, 0}, id 0 is
            // found at place 1, which is a code, so its default is wanted; id 4 is found at place
            // 0 and wants the 0 after it.
            const int at = expected.indexOf(id);
            const qint32 want = at >= 0 && at % 2 == 0 ? expected.at(at + 1) : KeyMap::defaultCode(id);
            QCOMPARE(map.code(id), want);
        }
        // Only ever read.
        QCOMPARE(readAll(path), bytes);
    }

    void keyMapMissingFile()
    {
        KeyMap map;
        QVERIFY(!map.read(dir.filePath(QStringLiteral("none.kmp"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.kmp"))));
    }

private:
    // Made once with the test object and removed with it, not emptied between tests.
    QTemporaryDir dir;
};

VEMLARIX_TEST_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
