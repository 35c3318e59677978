/*
 * Checks the binary form of an EditWindowSettings list and the presetfile functions that keep it
 * on disk. One sample record is built twice, as a struct and as hand-assembled bytes, so the
 * stream operators are measured against an independent layout and not just against each other. The
 * file tests build on this, comparing what is on disk with the serializer's own output. Short and
 * oversized input is fed straight to the reader, and failing loads and saves must leave the old
 * data alone. The tests that depend on file permissions skip that part under root.
 */
#include "testsupport.h"

#include "edit/editwindowsettings.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The stream version is pinned because Qt may encode its own types differently from one version to
// another. readBytes must name the same version.
QByteArray bytesOf(const QList<EditWindowSettings> &list)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_6);
    out << list;
    return data;
}

// Returns whatever the stream operator left in the list, so short input can be examined record by
// record. The stream status is handed out if the caller passes a pointer.
QList<EditWindowSettings> readBytes(const QByteArray &data, QDataStream::Status *status = nullptr)
{
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_5_6);
    QList<EditWindowSettings> list;
    in >> list;
    if (status)
        *status = in.status();
    return list;
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// QDataStream is big-endian by default, so the highest byte comes first: 77 gives 00 00 00 4D.
QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    b[0] = char(v >> 24);
    b[1] = char(v >> 16);
    b[2] = char(v >> 8);
    b[3] = char(v);
    return b;
}

// Matches how QDataStream writes an RGB QColor: one spec byte, four 16-bit channels with alpha
// first, then a 16-bit pad, 11 bytes in all. An 8-bit channel is widened by repeating its byte, so
// 128 becomes 80 80. It does not fit invalid or non-RGB colours.
QByteArray colorBytes(const QColor &c)
{
    QByteArray b;
    b.append(char(1));
    for (int v : {c.alpha(), c.red(), c.green(), c.blue()}) {
        b.append(char(v));
        b.append(char(v));
    }
    b.append(2, '\0');
    return b;
}

// Every field a different value, so that a swapped pair shows.
EditWindowSettings known(const QString &name)
{
    EditWindowSettings s;
    s.name = name;
    // The pointers stand in stream order, because knownBytes writes -5 to 5 as one run. That gives
    // ssw_red -5, ssw_opacity 4 and comboBox_bit 5; shortData relies on the first two.
    qint32 *ints[] = {&s.ssw_red,        &s.ssw_green,    &s.ssw_blue,    &s.ssw_alpha,
                      &s.ssw_brightness, &s.ssw_contrast, &s.ssw_gamma,   &s.ssw_hue,
                      &s.ssw_saturation, &s.ssw_opacity,  &s.comboBox_bit};
    qint32 v = -5;
    for (qint32 *p : ints)
        *p = v++;
    s.checkBox_per_channel = true;
    s.button_replceColor_source = QColor(10, 20, 30, 128);
    s.button_replceColor_target = QColor(1, 2, 3, 4);
    s.spinBox_replceColor_range = 77;
    s.button_colorArea = QColor(255, 255, 255, 255);
    s.ssw_colorArea_alpha = 200;
    s.ssw_blur = 11;
    s.ssw_sharpen = 12;
    s.comboBox_sketch_level = 13;
    s.comboBox_oil_radius = 14;
    s.ssw_oil_intensity = 15;
    s.comboBox_bumpy_radius = 16;
    s.checkBox_bumpy_negative = false;
    s.comboBox_emboss_radius = 17;
    s.checkBox_emboss_negative = true;
    s.ssw_mosaic_radius = 18;
    s.comboBox_mosaic_noise = 19;
    s.ssw_enColor_cutPercent = 20;
    s.ssw_enBright_cutPercent = 21;
    s.comboBox_noiseLocal_sigma = 22;
    s.ssw_redeye_level = 23;
    s.comboBox_redeye_blur = 24;
    s.fontCombo = 25;
    s.fontSizeCombo = 26;
    s.boldAction = true;
    s.italicAction = false;
    s.underlineAction = true;
    s.itemColor_button = QColor(0, 0, 255, 255);
    s.alpha_slider = 27;
    s.itemColorBg_button = QColor(9, 8, 7, 6);
    s.alphaBg_slider = 28;
    s.thicknessCombo = 29;
    s.checkBox_with_arrow = true;
    s.checkBox_is_closed = false;
    return s;
}

// The same record written out by hand, field by field.
QByteArray knownBytes(const QString &name)
{
    // The struct supplies only the colours here. The numbers and flags are repeated as literals,
    // so a value changed in known() must be changed below as well.
    const EditWindowSettings s = known(name);
    // The length prefix counts bytes, not characters. Each UTF-16 unit takes two, so "abc" is
    // announced as 6.
    QByteArray b = be32(quint32(name.size() * 2));
    for (QChar c : name) {
        b.append(char(c.unicode() >> 8));
        b.append(char(c.unicode() & 0xff));
    }
    // Negative values go out in two's complement: -5 becomes FF FF FF FB.
    for (qint32 v = -5; v <= 5; ++v)
        b += be32(quint32(v));
    b.append(char(1));
    b += colorBytes(s.button_replceColor_source) + colorBytes(s.button_replceColor_target);
    b += be32(77);
    b += colorBytes(s.button_colorArea);
    // The runs of integers are split wherever a one-byte flag stands between them, so a new field
    // has to go in at its exact stream position.
    for (int v : {200, 11, 12, 13, 14, 15, 16})
        b += be32(quint32(v));
    b.append(char(0));
    b += be32(17);
    b.append(char(1));
    for (int v : {18, 19, 20, 21, 22, 23, 24, 25, 26})
        b += be32(quint32(v));
    b.append(char(1)).append(char(0)).append(char(1));
    b += colorBytes(s.itemColor_button) + be32(27) + colorBytes(s.itemColorBg_button) + be32(28) + be32(29);
    b.append(char(1)).append(char(0));
    return b;
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data. A failed
// QVERIFY or QCOMPARE returns from the slot at once, so later lines can count on earlier checks.
class TestPresetFile : public QObject
{
    Q_OBJECT

private slots:
    // A list is a 32-bit count followed by its records, so an empty list is the count alone.
    void emptyListIsFourZeroBytes() { QCOMPARE(bytesOf({}), hex("00 00 00 00")); }

    // Pins the two Qt encodings that colorBytes and knownBytes imitate. If this fails, the
    // hand-written record is out of step with Qt, whatever the record operators do.
    void colourAndNameBytes()
    {
        QByteArray data;
        QDataStream out(&data, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_6);
        out << QColor(10, 20, 30, 128);
        QCOMPARE(data, hex("01 80 80 0A 0A 14 14 1E 1E 00 00"));
        data.clear();
        // A fresh stream starts at offset 0, whereas the first one would go on writing at offset
        // 11 of the cleared array.
        QDataStream out2(&data, QIODevice::WriteOnly);
        out2.setVersion(QDataStream::Qt_5_6);
        out2 << QStringLiteral("abc");
        QCOMPARE(data, hex("00 00 00 06 00 61 00 62 00 63"));
    }

    void recordSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("abc") << "abc";
        QTest::newRow("one") << "x";
        QTest::newRow("blanks") << "  spaced  ";
        // Five characters but seven bytes in UTF-8. The expected 4 + 195 + 10 = 209 holds only if
        // the name is stored as UTF-16.
        QTest::newRow("umlaut") << QString::fromUtf8("Größe");
    }
    void recordSize()
    {
        QFETCH(QString, name);
        // 4 is the list count. 195 is the fixed part of a record, including the name's own 4-byte
        // length; only the name's text varies.
        QCOMPARE(bytesOf({known(name)}).size(), 4 + 195 + 2 * name.size());
    }

    void knownRecordByteForByte()
    {
        const QByteArray expected = be32(1) + knownBytes(QStringLiteral("abc"));
        QCOMPARE(expected.size(), 4 + 195 + 6);
        QCOMPARE(bytesOf({known(QStringLiteral("abc"))}), expected);
        const QList<EditWindowSettings> back = readBytes(expected);
        QCOMPARE(back.size(), 1);
        QVERIFY(back.at(0) == known(QStringLiteral("abc")));
        // Checks the alpha by itself, so that it does not rest on the record's operator== alone.
        QCOMPARE(back.at(0).button_replceColor_source.alpha(), 128);
    }

    void roundTripThroughFile()
    {
        QTemporaryDir dir;
        const QString path = presetfile::path(dir.path());
        QCOMPARE(path, dir.path() + QStringLiteral("/editWindowSettings.ews"));
        // Two names differ only in case. Both must survive as separate records, in their original
        // order.
        const QList<EditWindowSettings> list{known(QStringLiteral("one")), known(QStringLiteral("Two")),
                                             known(QStringLiteral("two"))};
        QString error;
        QVERIFY(presetfile::save(path, list, &error));
        QList<EditWindowSettings> back;
        QCOMPARE(presetfile::load(path, back), presetfile::LoadResult::Loaded);
        QCOMPARE(back.size(), 3);
        for (int i = 0; i < 3; ++i)
            QVERIFY(back.at(i) == list.at(i));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file holds the bare stream, with no header or trailer around it.
        QCOMPARE(f.readAll(), bytesOf(list));
    }

    void shortData_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<int>("records");
        // One record named "abc" is 201 bytes. The cuts fall on the boundary after two records, 7
        // bytes into the third (its name length and half its text), or 54 bytes in, just after the
        // name and the eleven integers.
        const int rec = 195 + 6;
        QTest::newRow("two whole of five") << 4 + 2 * rec << 2;
        QTest::newRow("third cut in its name") << 4 + 2 * rec + 7 << 3;
        QTest::newRow("third cut after ints") << 4 + 2 * rec + 10 + 44 << 3;
        QTest::newRow("only the count") << 4 << 0;
    }
    void shortData()
    {
        QFETCH(int, cut);
        QFETCH(int, records);
        // The count promises five records while at most three follow, so the reader has to stop at
        // the end of the data and not at the count.
        QByteArray data = be32(5);
        for (int i = 0; i < 3; ++i)
            data += knownBytes(QStringLiteral("abc"));
        data.truncate(cut);
        const QList<EditWindowSettings> list = readBytes(data);
        QCOMPARE(list.size(), records);
        // Only the first two records are whole in these rows. A third one is kept although it is
        // cut, and is checked field by field below.
        for (int i = 0; i < qMin(records, 2); ++i)
            QVERIFY(list.at(i) == known(QStringLiteral("abc")));
        if (records == 3) {
            const EditWindowSettings &last = list.at(2);
            // Unread fields are empty, whatever was read before the cut.
            QCOMPARE(last.checkBox_is_closed, false);
            QCOMPARE(last.thicknessCombo, 0);
            QVERIFY(!last.itemColorBg_button.isValid());
            QVERIFY(!last.button_replceColor_source.isValid());
            // A name cut halfway comes back empty, not as the letters that did arrive. In the
            // other row the name and integers were complete, so they keep their values.
            if (cut == 4 + 2 * (195 + 6) + 7) {
                QVERIFY(last.name.isEmpty());
                QCOMPARE(last.ssw_red, 0);
            } else {
                QCOMPARE(last.name, QStringLiteral("abc"));
                QCOMPARE(last.ssw_red, -5);
                QCOMPARE(last.ssw_opacity, 4);
            }
        }
    }

    // The count must not be used to reserve memory or to pad the list: 0xFFFFFFFF with one record
    // behind it gives exactly one entry.
    void hugeCountAllocatesNothing()
    {
        const QList<EditWindowSettings> none = readBytes(hex("FF FF FF FF"));
        QVERIFY(none.isEmpty());
        const QList<EditWindowSettings> one = readBytes(be32(0xFFFFFFFF) + knownBytes(QStringLiteral("abc")));
        QCOMPARE(one.size(), 1);
        QVERIFY(one.at(0) == known(QStringLiteral("abc")));
    }

    void missingAndUnreadable()
    {
        QTemporaryDir dir;
        // The list starts with one entry, so a load that clears it before failing is noticed.
        QList<EditWindowSettings> list{known(QStringLiteral("stay"))};
        QCOMPARE(presetfile::load(dir.filePath(QStringLiteral("none.ews")), list),
                 presetfile::LoadResult::Missing);
        QCOMPARE(list.size(), 1);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.ews"))));
        // Root can read a file whatever its mode, so the Unreadable case cannot be produced.
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        const QString path = dir.filePath(QStringLiteral("locked.ews"));
        QVERIFY(presetfile::save(path, {}, nullptr));
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        QCOMPARE(presetfile::load(path, list), presetfile::LoadResult::Unreadable);
        QCOMPARE(list.size(), 1);
    }

    void failedSaveReportsAndCreatesNothing()
    {
        QTemporaryDir dir;
        const QString path = presetfile::path(dir.filePath(QStringLiteral("missing")));
        QString error;
        QVERIFY(!presetfile::save(path, {known(QStringLiteral("x"))}, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(path));
        // The missing parent folder must not be created either, so the temporary folder is still
        // empty.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    void failedSaveKeepsOldFile()
    {
        if (::geteuid() == 0)
            QSKIP("root writes into every folder");
        QTemporaryDir dir;
        const QString path = presetfile::path(dir.path());
        const QList<EditWindowSettings> old{known(QStringLiteral("old"))};
        QVERIFY(presetfile::save(path, old, nullptr));
        // The folder loses its write permission, not the file. Save must then fail and leave the
        // old contents whole.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QString error;
        const bool saved =
            presetfile::save(path, {known(QStringLiteral("new")), known(QStringLiteral("n2"))}, &error);
        // Write permission is given back before any check can return early; otherwise
        // QTemporaryDir could not delete its contents.
        QFile::setPermissions(dir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(!saved);
        QVERIFY(!error.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytesOf(old));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so moc's output has to be included here,
// after the definition.
VEMLARIX_TEST_MAIN(TestPresetFile)
#include "tst_presetfile.moc"
