/*
 * Checks the stored form of picture records and the folder list that holds them. Records are built
 * with JpgInfo::newEntry, turned into bytes through a QDataStream or ljifile, and compared with
 * hand-written hex or read back, including from cut and altered input. Further tests cover name
 * order, sorting and searching in folder lists, the view transform for each EXIF orientation, and
 * thumbnail names. The helpers fix the stream version to 17 on both the writing and the reading
 * side, since the encoding of Qt types depends on it. Random tests use fixed seeds, so each run
 * sees the same data.
 */
#include "testsupport.h"

#include "store/folderlist.h"
#include "store/jpginfo.h"
#include "store/ljifile.h"
#include "store/thumbnailname.h"

#include <QBuffer>
#include <QDataStream>
#include <QRandomGenerator>

#include <functional>
#include <limits>

namespace {

// The spaces only group the digits into fields for the reader; they are removed before decoding.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Gives the bytes of a lone record, without the count in front and the last name behind that a
// whole file has.
QByteArray streamed(const JpgInfo &info)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(17);
    out << info;
    return bytes;
}

// The stream status is not looked at, so a caller must judge a failed read by the fields that come
// back.
JpgInfo readRecord(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(17);
    JpgInfo info;
    in >> info;
    return info;
}

// Either pointer may be null when a test has no interest in that part; lastNameNullAndEmpty passes
// no list and hugeInnerCounts no name.
void readFileBytes(const QByteArray &bytes, QList<JpgInfo> *list, QString *name)
{
    QDataStream in(bytes);
    in.setVersion(17);
    ljifile::read(in, list, name);
}

// The first `folders` names become folder entries and the rest file entries, so listOf({"d1",
// "d2", "f.jpg"}, 2) gives two folders and one file, in the given order and unsorted.
QList<JpgInfo> listOf(const QStringList &names, int folders = 0)
{
    QList<JpgInfo> list;
    for (int i = 0; i < names.size(); ++i)
        list.append(JpgInfo::newEntry(names.at(i), i < folders));
    return list;
}

QStringList namesOf(const QList<JpgInfo> &list)
{
    QStringList names;
    for (const JpgInfo &e : list)
        names << e.filename;
    return names;
}

// "a.jpg" in UTF-16 big-endian with its byte count.
const char *const nameAJpg = "0000000A 0061 002E 006A 0070 0067";

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test itself:
// it fills the table for the slot of the same name, which then runs once per row and gets its
// values with QFETCH.
class TestJpgInfo : public QObject
{
    Q_OBJECT

private slots:
    void newFileEntryBytes()
    {
        // After the 14-byte name come rotation (2 bytes), the two flip flags, both set, and the
        // zoom 100 as an 8-byte double. The 16 zero bytes are the two scroll points, each with two
        // 32-bit coordinates. Rating, category count and caption count end the record: 14 + 2 + 2
        // + 8 + 16 + 1 + 4 + 4 = 51.
        const QByteArray expected = hex(nameAJpg) + hex("0000 0101 4059000000000000") + QByteArray(16, '\0') +
                                    hex("00 00000000 00000000");
        QCOMPARE(expected.size(), 51);
        QCOMPARE(streamed(JpgInfo::newEntry(QStringLiteral("a.jpg"), false)), expected);
    }

    void emptyRecordSize()
    {
        // An empty name still writes its 4-byte length, so the record is the 51 bytes of "a.jpg"
        // less 10 bytes of characters, 41.
        JpgInfo info = JpgInfo::newEntry(QStringLiteral(""), false);
        QCOMPARE(streamed(info).size(), 41);
    }

    void folderRotationBytes()
    {
        // A folder record holds -1111 in the rotation field instead of an angle. The name takes
        // bytes 0 to 13, so the rotation is at 14 and 15, and 0xFBA9 as a signed 16-bit number is
        // 64425 - 65536 = -1111.
        const QByteArray bytes = streamed(JpgInfo::newEntry(QStringLiteral("a.jpg"), true));
        QCOMPARE(bytes.mid(14, 2), hex("FBA9"));
        QCOMPARE(readRecord(bytes).rotation, qint16(-1111));
        QVERIFY(readRecord(bytes).isFolder());
    }

    void oneRecordFileBytes()
    {
        // A file is a 32-bit record count, the records, then the last name: 4 + 51 + 14 = 69
        // bytes. The record itself is taken from the stream because newFileEntryBytes already pins
        // its bytes.
        const QByteArray record = streamed(JpgInfo::newEntry(QStringLiteral("a.jpg"), false));
        const QByteArray expected = hex("00000001") + record + hex(nameAJpg);
        QCOMPARE(expected.size(), 69);
        QCOMPARE(
            ljifile::serialize({JpgInfo::newEntry(QStringLiteral("a.jpg"), false)}, QStringLiteral("a.jpg")),
            expected);

        // Writing to disk must give the same bytes as serialize, with nothing added around them.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral(".showInfo.lji"));
        QVERIFY(ljifile::writeFile(path, {JpgInfo::newEntry(QStringLiteral("a.jpg"), false)},
                                   QStringLiteral("a.jpg")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), expected);
    }

    void lastNameNullAndEmpty()
    {
        // QDataStream writes a null string as length FFFFFFFF and an empty one as length 0, so the
        // two give different files. Both must read back as an empty name.
        const QByteArray withNull = ljifile::serialize({}, QString());
        const QByteArray withEmpty = ljifile::serialize({}, QStringLiteral(""));
        QCOMPARE(withNull, hex("00000000 FFFFFFFF"));
        QCOMPARE(withEmpty, hex("00000000 00000000"));
        for (const QByteArray &bytes : {withNull, withEmpty}) {
            // Starts non-empty so that a read that leaves the name alone fails the check.
            QString name = QStringLiteral("x");
            readFileBytes(bytes, nullptr, &name);
            QVERIFY(name.isEmpty());
        }
    }

    void fullRecordRoundTrip()
    {
        // Values differ from those of a new entry where possible, so a field that is skipped or
        // swapped shows up. 70000 does not fit in 16 bits, the negative coordinates test the sign,
        // and the categories are unsorted with a repeated 3, which must survive as they are. 37.5
        // is exact in binary, so the float can be compared directly.
        JpgInfo info = JpgInfo::newEntry(QStringLiteral("Ünïcode bild.JPG"), false);
        info.rotation = 270;
        info.hflip = false;
        info.zoom = 37.5f;
        info.scroll_pos_zoom = QPoint(-3, 70000);
        info.scroll_pos_fit = QPoint(12, -1);
        info.rating = 4;
        info.categories = {3, 0, 3, 9999};
        QFont font(QStringLiteral("Sans"), 17);
        font.setBold(true);
        info.list_tiption.append(Tiption(QStringLiteral("Hi"), QStringLiteral("<b>World</b>"),
                                         QStringLiteral("https://example.org"), QPoint(5, 6), font,
                                         QColor(255, 0, 0), 200, -7));
        // A caption of null strings, default font and invalid colour. It has to be the last one
        // appended, because the check on the final 14 bytes below expects its colour, alpha and
        // 16-bit value there.
        info.list_tiption.append(
            Tiption(QStringLiteral("Ho"), QString(), QString(), QPoint(), QFont(), QColor(), 0, 0));

        const QByteArray bytes = streamed(info);
        // A caption ends with its colour (colour type, alpha, three components, padding), alpha and the
        // carried 16-bit value; the record ends with its last caption.
        QCOMPARE(bytes.right(14), hex("00 FFFF 0000 0000 0000 0000 00 0000"));
        const JpgInfo back = readRecord(bytes);
        QCOMPARE(back.filename, info.filename);
        QCOMPARE(back.rotation, info.rotation);
        QCOMPARE(back.hflip, false);
        QCOMPARE(back.vflip, true);
        QCOMPARE(back.zoom, 37.5f);
        QCOMPARE(back.scroll_pos_zoom, info.scroll_pos_zoom);
        QCOMPARE(back.scroll_pos_fit, info.scroll_pos_fit);
        QCOMPARE(back.rating, qint8(4));
        QCOMPARE(back.categories, info.categories);
        QCOMPARE(back.list_tiption.size(), 2);
        const Tiption &t = back.list_tiption.at(0);
        QCOMPARE(t.caption, QStringLiteral("Hi"));
        QCOMPARE(t.textt, QStringLiteral("<b>World</b>"));
        QCOMPARE(t.link, QStringLiteral("https://example.org"));
        QCOMPARE(t.pos, QPoint(5, 6));
        QCOMPARE(t.font.family(), font.family());
        QCOMPARE(t.font.pointSize(), 17);
        QVERIFY(t.font.bold());
        QCOMPARE(t.color, QColor(255, 0, 0));
        QCOMPARE(t.alpha, quint8(200));
        QCOMPARE(t.reserved16, qint16(-7));
        QVERIFY(!back.list_tiption.at(1).color.isValid());
        // Written again, the record gives the same bytes.
        QCOMPARE(streamed(back), bytes);
        // The red colour's own bytes: RGB type, full alpha, red, no green, no blue, padding.
        QVERIFY(bytes.contains(hex("01 FFFF FFFF 0000 0000 0000 C8 FFF9")));
    }

    // A caption colour whose type byte is damaged reads as the invalid colour; the fields after it
    // still read, and known types keep their colour.
    void damagedColourType_data()
    {
        // `kept` says whether the colour is still valid after its type byte has been replaced by
        // `type`.
        QTest::addColumn<quint8>("type");
        QTest::addColumn<bool>("kept");
        QTest::newRow("rgb") << quint8(0x01) << true;
        QTest::newRow("extended rgb") << quint8(0x05) << true;
        QTest::newRow("past the known types") << quint8(0x06) << false;
        QTest::newRow("negative") << quint8(0xFF) << false;
    }

    void damagedColourType()
    {
        QFETCH(quint8, type);
        QFETCH(bool, kept);
        JpgInfo info = JpgInfo::newEntry(QStringLiteral("a.jpg"), false);
        info.list_tiption.append(Tiption(QStringLiteral("Hi"), QString(), QString(), QPoint(1, 2), QFont(),
                                         QColor(255, 0, 0), 200, -7));
        QByteArray bytes = streamed(info);
        // The stored form of opaque red is used to find the colour in the record, since its offset
        // depends on the length of the font data before it. Its first byte is the type.
        const QByteArray red = hex("01 FFFF FFFF 0000 0000 0000");
        const int at = bytes.indexOf(red);
        QVERIFY(at > 0);
        bytes[at] = char(type);
        const JpgInfo back = readRecord(bytes);
        QCOMPARE(back.list_tiption.size(), 1);
        const Tiption &t = back.list_tiption.at(0);
        QCOMPARE(t.color.isValid(), kept);
        // Under the extended type the same component bytes mean other values, so only validity is
        // checked for that row.
        if (kept && type == 0x01)
            QCOMPARE(t.color, QColor(255, 0, 0));
        // Alpha and the 16-bit value follow the colour in the stream; reading them correctly shows
        // that a bad type byte still consumes the colour's full length.
        QCOMPARE(t.alpha, quint8(200));
        QCOMPARE(t.reserved16, qint16(-7));
    }

    // Each row gives file bytes, the names that must be recovered and the last name. A record that
    // has begun is kept even when the data ends inside it, while a count that promises more than
    // is there adds no empty records.
    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("lastName");

        const QByteArray a = streamed(JpgInfo::newEntry(QStringLiteral("a.jpg"), false));
        const QByteArray b = streamed(JpgInfo::newEntry(QStringLiteral("b.jpg"), false));
        const QByteArray nameB = hex("0000000A 0062 002E 006A 0070 0067");

        QTest::newRow("empty") << QByteArray() << QStringList() << QString();
        QTest::newRow("count only") << hex("00000002") << QStringList() << QString();
        QTest::newRow("count larger than records, no name")
            << hex("00000005") + a + b << QStringList{"a.jpg", "b.jpg"} << QString();
        QTest::newRow("ends after records")
            << hex("00000002") + a + b << QStringList{"a.jpg", "b.jpg"} << QString();
        // The count claims more records, so the closing name is taken as the start of another
        // record. That gives an entry "b.jpg", and nothing is left for the last name.
        QTest::newRow("huge count") << hex("FFFFFFFF") + a + nameB << QStringList{"a.jpg", "b.jpg"}
                                    << QString();
        // Reading stops at the count, so the bytes after the first record are the last name.
        QTest::newRow("count smaller than records")
            << hex("00000001") + a + nameB << QStringList{"a.jpg"} << QStringLiteral("b.jpg");
        // 20 bytes cover b's name, rotation, both flags and 2 of the 8 zoom bytes. The name is
        // complete, so the entry appears with it.
        QTest::newRow("cut inside the second record")
            << hex("00000002") + a + b.left(20) << QStringList{"a.jpg", "b.jpg"} << QString();
        // 7 bytes are the length and 3 of the 10 character bytes. The partial name is dropped, but
        // the entry stays with an empty name.
        QTest::newRow("cut inside a name")
            << hex("00000002") + a + b.left(7) << QStringList{"a.jpg", ""} << QString();
        // The length promises almost 2 GB while 2 bytes follow; the result is one entry with an
        // empty name.
        QTest::newRow("huge name length") << hex("00000001 7FFFFFFE 0061") << QStringList{""} << QString();
        // String lengths count bytes of UTF-16, so an odd length cannot be right. a.mid(4) drops
        // the real length of "a.jpg" to put 3 in its place.
        QTest::newRow("odd name length")
            << hex("00000001 00000003") + a.mid(4) << QStringList{QString()} << QString();
    }

    void damagedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, names);
        QFETCH(QString, lastName);
        QList<JpgInfo> list;
        QString name = QStringLiteral("unchanged");
        readFileBytes(bytes, &list, &name);
        QCOMPARE(namesOf(list), names);
        QCOMPARE(name, lastName);
        // A null and an empty QString compare equal, so the comparison above cannot tell them
        // apart. After a read the name must be non-null, even when the data had none.
        QVERIFY(!name.isNull());
    }

    void hugeInnerCounts()
    {
        // A record whose id and caption counts promise far more than the bytes hold.
        QByteArray bytes = hex("00000001") + hex(nameAJpg) + hex("0000 0101 4059000000000000") +
                           QByteArray(16, '\0') + hex("00 FFFFFFFF 0003 0000");
        QList<JpgInfo> list;
        readFileBytes(bytes, &list, nullptr);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.at(0).categories, (QList<qint16>{3, 0}));
        QVERIFY(list.at(0).list_tiption.isEmpty());

        // The rating and an empty category list, then a caption count of FFFFFFF0 and a single
        // 4-byte string "Hi". The caption that was begun is kept and no others are made up. The
        // list still holds the entry of the first read, so a size of 1 also shows that reading
        // replaces its contents.
        bytes = hex("00000001") + hex(nameAJpg) + hex("0000 0101 4059000000000000") + QByteArray(16, '\0') +
                hex("00 00000000 FFFFFFF0 00000004 0048 0069");
        readFileBytes(bytes, &list, nullptr);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.at(0).list_tiption.size(), 1);
        QCOMPARE(list.at(0).list_tiption.at(0).caption, QStringLiteral("Hi"));
    }

    void randomGarbage()
    {
        QRandomGenerator rng(20240601);
        const QByteArray good =
            ljifile::serialize(listOf({"sub", "a.jpg", "b.jpg"}, 1), QStringLiteral("a.jpg"));
        // Each round overwrites 1 to 8 random bytes of a good file and cuts it at a random length
        // from 0 to its full size.
        for (int round = 0; round < 300; ++round) {
            QByteArray bytes = good;
            const int flips = 1 + int(rng.bounded(8));
            for (int i = 0; i < flips; ++i)
                bytes[int(rng.bounded(bytes.size()))] = char(rng.bounded(256));
            bytes.truncate(int(rng.bounded(bytes.size() + 1)));
            QList<JpgInfo> list;
            QString name;
            readFileBytes(bytes, &list, &name);
            // A record takes at least the 4 bytes of its name length, and one more may have been
            // started at the cut. The bound catches a reader that trusts a damaged count.
            QVERIFY(list.size() <= bytes.size() / 4 + 1);
            // Whatever was read writes and reads back to the same bytes.
            const QByteArray again = ljifile::serialize(list, name);
            QList<JpgInfo> list2;
            QString name2;
            readFileBytes(again, &list2, &name2);
            QCOMPARE(ljifile::serialize(list2, name2), again);
        }
    }

    // The file's bytes are made and read without the data stream where they are plain; they must
    // be exactly what the stream makes and reads, for whole files and for damaged ones.
    void directCodingMatchesTheStream()
    {
        // The reference encoding: the whole list and the name through QDataStream alone, with its
        // own operators for lists and strings.
        const auto viaStream = [](const QList<JpgInfo> &list, const QString &name) {
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out.setVersion(17);
            out << list << name;
            return bytes;
        };
        QList<JpgInfo> varied =
            listOf({"sub", QString::fromUtf8("Ünïcødé ✓ 🙂.jpg"), "", "b.JPG"}, 1);
        // Entry 1 has a name outside ASCII and unusual values in its fields, among them the
        // smallest int, written as -2147483647 - 1 because 2147483648 is not an int literal. Entry
        // 2 gets a null name in place of the empty one, and entry 3 an infinite zoom.
        varied[1].rotation = 270;
        varied[1].hflip = false;
        varied[1].zoom = 12.345f;
        varied[1].scroll_pos_zoom = QPoint(-5, 70000);
        varied[1].scroll_pos_fit = QPoint(3, -2147483647 - 1);
        varied[1].rating = 5;
        varied[1].categories = {0, 3, 9999, -1};
        varied[2].filename = QString();
        varied[3].zoom = std::numeric_limits<float>::infinity();
        // A copy with one caption, so that records carrying a font and a colour are compared as
        // well.
        QList<JpgInfo> captioned = varied;
        captioned[3].list_tiption.append(Tiption("Hi", "<b>x</b>", "http://x", QPoint(4, 5),
                                                 QFont("Sans", 11), QColor(1, 2, 3, 4), 9, -7));
        const QList<QPair<QList<JpgInfo>, QString>> cases = {
            {{}, QString()},
            {{}, QStringLiteral("")},
            {varied, QStringLiteral("b.JPG")},
            {varied, QString()},
            {captioned, QString::fromUtf8("Ünïcødé ✓ 🙂.jpg")},
        };
        for (const auto &c : cases) {
            const QByteArray good = viaStream(c.first, c.second);
            QCOMPARE(ljifile::serialize(c.first, c.second), good);
            // Every cut of the file, and the file with a byte changed at each place.
            QList<QByteArray> damaged;
            // n runs up to and including good.size(), so the undamaged file is among the cases.
            for (int n = 0; n <= good.size(); ++n)
                damaged << good.left(n);
            for (int i = 0; i < good.size(); ++i) {
                QByteArray b = good;
                // XOR with a non-zero value changes the byte whatever it was, so no case repeats
                // the good file by chance.
                b[i] = char(b.at(i) ^ 0x41);
                damaged << b;
            }
            damaged << good + QByteArray("tail");
            for (const QByteArray &bytes : qAsConst(damaged)) {
                QList<JpgInfo> expected, got;
                QString expectedName, gotName;
                QDataStream in(bytes);
                in.setVersion(17);
                const bool whole = ljifile::read(in, &expected, &expectedName);
                const ljifile::FileState state = ljifile::decode(bytes, &got, &gotName);
                // Empty input must be reported as Read whatever the stream reader returns for it;
                // otherwise the state follows that reader's result.
                QCOMPARE(state,
                         whole || bytes.isEmpty() ? ljifile::FileState::Read : ljifile::FileState::Damaged);
                // Comparing the re-encoded results covers every stored field at once, and also
                // works for a zoom that damage has turned into NaN, which is unequal to itself.
                QCOMPARE(viaStream(got, gotName), viaStream(expected, expectedName));
                QCOMPARE(gotName.isNull(), expectedName.isNull());
            }
        }
    }

    void readingMissingFileCreatesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral(".showInfo.lji"));
        // Both outputs start filled, to show that a failed read clears them instead of leaving old
        // entries behind.
        QList<JpgInfo> list = listOf({"x"});
        QString name = QStringLiteral("x");
        QVERIFY(!ljifile::readFile(path, &list, &name));
        QVERIFY(list.isEmpty());
        QVERIFY(name.isEmpty());
        QVERIFY(!QFile::exists(path));
    }

    void nameOrder_data()
    {
        // `first` must sort before `second`. Digits are compared as characters, so "img10.jpg"
        // comes before "img2.jpg" because '1' is less than '2'. Names that differ only in case are
        // ordered by character code, capitals first.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("case ignored") << "apple.jpg"
                                      << "Banana.jpg";
        QTest::newRow("case ignored 2") << "Banana.jpg"
                                        << "cherry.jpg";
        QTest::newRow("character order") << "img10.jpg"
                                         << "img2.jpg";
        QTest::newRow("prefix") << "a.jpg"
                                << "a.jpg.bak";
        QTest::newRow("case tie-break") << "IMG.JPG"
                                        << "img.jpg";
    }

    void nameOrder()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        // Both directions are checked, as a sort needs a strict order in which two names are never
        // each less than the other.
        QVERIFY(folderlist::nameLess(first, second));
        QVERIFY(!folderlist::nameLess(second, first));
    }

    // Sorting names takes a shortcut for ASCII names; the order must stay name order throughout,
    // mixed with names that are not ASCII, with case variants, prefixes and duplicates.
    void sortNamesKeepsNameOrder()
    {
        // The first 15 characters are ASCII. Among them '_', '[' and '`' have codes between 'Z'
        // and 'a', so their place relative to letters depends on which way case is folded.
        const QString alphabet = QString::fromUtf8("aAbBzZ_[`{~ .09-éÉßÄäİıΣσς");
        QRandomGenerator rng(7);
        for (int round = 0; round < 50; ++round) {
            QStringList names;
            for (int i = 0; i < 300; ++i) {
                QString name;
                // Lengths run from 0 to 5, which gives empty names and many prefixes and repeats.
                const int length = int(rng.bounded(6));
                // Most names ASCII only, as camera names are.
                const int letters = rng.bounded(4) == 0 ? alphabet.size() : 15;
                for (int k = 0; k < length; ++k)
                    name += alphabet.at(int(rng.bounded(letters)));
                names << name;
            }
            // Repeats the first 20 names, so duplicates are certain in each round.
            names << names.mid(0, 20);
            QStringList expected = names;
            std::stable_sort(expected.begin(), expected.end(), folderlist::nameLess);
            folderlist::sortNames(names);
            QCOMPARE(names, expected);
        }
    }

    void sortKeepsFoldersFirstAndFindsCaseVariants()
    {
        // Four spellings of a.jpg that differ only in case. They must end up in a fixed order by
        // character code, A.JPG, A.jpg, a.JPG, a.jpg, or an exact-case search could miss one of
        // them.
        const QStringList files = {"b.jpg", "A.JPG", "a.jpg", "c.jpg", "a.JPG", "A.jpg", "B.JPG"};
        QList<JpgInfo> list = listOf(QStringList{"zeta", "Alpha", "alpha"} + files, 3);
        folderlist::sortList(list);
        QCOMPARE(namesOf(list), (QStringList{"Alpha", "alpha", "zeta", "A.JPG", "A.jpg", "a.JPG", "a.jpg",
                                             "B.JPG", "b.jpg", "c.jpg"}));
        // Names are unique across folders and files here, so both search orders must lead to the
        // same index.
        for (int i = 0; i < list.size(); ++i) {
            QCOMPARE(folderlist::findFolderThenFile(list, list.at(i).filename), i);
            QCOMPARE(folderlist::findFileThenFolder(list, list.at(i).filename), i);
        }
        // A name whose case matches no entry is not found, although four entries equal it when
        // case is ignored.
        QCOMPARE(folderlist::findFileThenFolder(list, QStringLiteral("A.Jpg")), -1);
    }

    void sortFindsFolderRecordsAmongFiles_data()
    {
        // `folders` says for each name whether it is a folder. In both tables a folder stands
        // behind a file, so sorting cannot rely on the folders forming a block at the front.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<bool>>("folders");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("folder after a file")
            << QStringList{"x", "b.jpg", "a"} << QList<bool>{true, false, true}
            << QStringList{"a", "x", "b.jpg"};
        QTest::newRow("only a folder after files")
            << QStringList{"c.jpg", "b.jpg", "a"} << QList<bool>{false, false, true}
            << QStringList{"a", "b.jpg", "c.jpg"};
    }

    void sortFindsFolderRecordsAmongFiles()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<bool>, folders);
        QFETCH(QStringList, sorted);
        QList<JpgInfo> list;
        for (int i = 0; i < names.size(); ++i)
            list.append(JpgInfo::newEntry(names.at(i), folders.at(i)));
        folderlist::sortList(list);
        QCOMPARE(namesOf(list), sorted);
        for (int i = 0; i < list.size(); ++i)
            QCOMPARE(folderlist::findFolderThenFile(list, list.at(i).filename), i);
    }

    void searchMissesOtherCase()
    {
        const QList<JpgInfo> list = listOf({"a.jpg", "img_1.jpg", "z.jpg"});
        int insertAt = -1;
        // The bounds 0 and 2 are both inclusive. On a miss insertAt receives the index that keeps
        // the order: "IMG_1.JPG" sorts just before "img_1.jpg", so 1, and "m.jpg" falls between
        // "img_1.jpg" and "z.jpg", so 2.
        QCOMPARE(folderlist::search(list, QStringLiteral("IMG_1.JPG"), 0, 2, &insertAt), -1);
        QCOMPARE(insertAt, 1);
        QCOMPARE(folderlist::search(list, QStringLiteral("m.jpg"), 0, 2, &insertAt), -1);
        QCOMPARE(insertAt, 2);
        QCOMPARE(folderlist::search(list, QStringLiteral("z.jpg"), 0, 2), 2);
        // "a.jpg" is at index 0, outside the range 1 to 2, so it is a miss, and the insert
        // position stays at the start of the range.
        QCOMPARE(folderlist::search(list, QStringLiteral("a.jpg"), 1, 2, &insertAt), -1);
        QCOMPARE(insertAt, 1);
    }

    void folderBlock()
    {
        QList<JpgInfo> list = listOf({"d1", "d2", "f.jpg"}, 2);
        // Only the unbroken run of folders at the front counts, so a folder behind a file leaves
        // the end at 2. With no leading folder, or an empty list, the end is 0.
        list.append(JpgInfo::newEntry(QStringLiteral("late folder"), true));
        QCOMPARE(folderlist::folderBlockEnd(list), 2);
        QCOMPARE(folderlist::folderBlockEnd(listOf({"f.jpg", "d"})), 0);
        QCOMPARE(folderlist::folderBlockEnd(listOf({"d", "e"}, 2)), 2);
        QCOMPARE(folderlist::folderBlockEnd({}), 0);
    }

    // The EXIF orientations, as the standard defines them: where stored pixel (x, y) of a w x h
    // picture is shown. Rotation and mirror flag are what the EXIF reader derives for each.
    void viewTransformGivesExifOrientations_data()
    {
        // hflip true means not mirrored. The mirror acts on the picture after it has been turned:
        // at 90 degrees pixel (x, y) goes to (h-1-y, x), and mirroring that gives (y, x), which is
        // orientation 5. Mirroring first would give orientation 7.
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("hflip");
        QTest::addColumn<int>("orientation");
        QTest::newRow("1") << 0 << true << 1;
        QTest::newRow("2 mirrored") << 0 << false << 2;
        QTest::newRow("3 upside down") << 180 << true << 3;
        QTest::newRow("4 flipped") << 180 << false << 4;
        QTest::newRow("5 transposed") << 90 << false << 5;
        QTest::newRow("6 turned right") << 90 << true << 6;
        QTest::newRow("7 transversed") << 270 << false << 7;
        QTest::newRow("8 turned left") << 270 << true << 8;
    }

    void viewTransformGivesExifOrientations()
    {
        QFETCH(int, rotation);
        QFETCH(bool, hflip);
        QFETCH(int, orientation);
        // Unequal sides reveal a missing swap of width and height, and each pixel gets its own
        // colour from its coordinates, so a misplaced one is noticed.
        const int w = 3, h = 2;
        QImage stored(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                stored.setPixel(x, y, qRgb(10 + x, 20 + y, 0));
        JpgInfo info = JpgInfo::newEntry(QStringLiteral("p.jpg"), false);
        info.rotation = qint16(rotation);
        info.hflip = hflip;
        const QImage shown = stored.transformed(viewTransform(info));
        // Orientations 5 to 8 include a quarter turn, which swaps the sides: 3 x 2 is shown as 2 x
        // 3.
        const QSize expectedSize = orientation >= 5 ? QSize(h, w) : QSize(w, h);
        QCOMPARE(shown.size(), expectedSize);
        // Indexed by orientation - 1. For orientation 6 the stored corner (0, 0) is shown at (1,
        // 0), the top right of the turned picture.
        const std::function<QPoint(int, int)> shownAt[] = {
            [&](int x, int y) { return QPoint(x, y); },
            [&](int x, int y) { return QPoint(w - 1 - x, y); },
            [&](int x, int y) { return QPoint(w - 1 - x, h - 1 - y); },
            [&](int x, int y) { return QPoint(x, h - 1 - y); },
            [&](int x, int y) { return QPoint(y, x); },
            [&](int x, int y) { return QPoint(h - 1 - y, x); },
            [&](int x, int y) { return QPoint(h - 1 - y, w - 1 - x); },
            [&](int x, int y) { return QPoint(y, w - 1 - x); },
        };
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                QCOMPARE(shown.pixel(shownAt[orientation - 1](x, y)), stored.pixel(x, y));
            }
        }
    }

    void thumbnailName_data()
    {
        // The expected names are fixed literals, so a change in how folder and name are combined
        // or encoded makes the test fail. The second row has letters outside ASCII, where the
        // choice of encoding matters.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "/photos"
                               << "a.jpg"
                               << "92d7b1386dab0acb3268f76b725eaadb.png";
        QTest::newRow("utf-8") << "/photos" << QStringLiteral("Ünïcode.jpg")
                               << "2d3c98f5162f1b2f85843a5cafbcdba8.png";
    }

    void thumbnailName()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(thumbnailFileName(folder, name), expected);
        // The path is the thumbnail directory, a slash and the same file name that
        // thumbnailFileName gives.
        QCOMPARE(thumbnailFilePath(QStringLiteral("/t"), folder, name), QStringLiteral("/t/") + expected);
    }
};

VEMLARIX_TEST_MAIN(TestJpgInfo)
#include "tst_jpginfo.moc"
