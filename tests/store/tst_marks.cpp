/*
 * Checks the mark helpers on in-memory JpgInfo entries. The toggle and pass tests are
 * table-driven: each _data slot fills rows that the slot of the same name fetches by column name
 * and type, so the two must change together. Expected category lists are compared with their
 * order, and the pass is checked through the indexes its callback records.
 */
#include "testsupport.h"

#include "store/marks.h"

Q_DECLARE_METATYPE(QList<qint16>)
Q_DECLARE_METATYPE(QList<int>)

class TestMarks : public QObject
{
    Q_OBJECT

private slots:
    void toggleCategory_data()
    {
        QTest::addColumn<QList<qint16>>("before");
        QTest::addColumn<int>("id");
        QTest::addColumn<QList<qint16>>("after");
        QTest::newRow("None keeps the tag") << QList<qint16>{0, 2, 7} << 0 << QList<qint16>{0};
        QTest::newRow("None, no tag") << QList<qint16>{2, 7} << 0 << QList<qint16>{};
        // Only the first match goes: {2, 7, 2} toggled with 2 leaves {7, 2}, so a duplicate
        // survives one toggle.
        QTest::newRow("present goes") << QList<qint16>{2, 7, 2} << 2 << QList<qint16>{7, 2};
        QTest::newRow("missing appended") << QList<qint16>{7} << 2 << QList<qint16>{7, 2};
    }

    void toggleCategory()
    {
        QFETCH(QList<qint16>, before);
        QFETCH(int, id);
        QFETCH(QList<qint16>, after);
        JpgInfo e = JpgInfo::newEntry("a.jpg", false);
        e.categories = before;
        marks::toggleCategory(e, qint16(id));
        QCOMPARE(e.categories, after);
    }

    void tagSetAndUnset()
    {
        JpgInfo e = JpgInfo::newEntry("a.jpg", false);
        e.categories = {4};
        marks::setTag(e, true);
        marks::setTag(e, true);
        // The second setTag adds no duplicate 0. The extra parentheses keep the macro from
        // splitting its arguments at the comma inside the braces.
        QCOMPARE(e.categories, (QList<qint16>{4, 0}));
        marks::setTag(e, false);
        QCOMPARE(e.categories, QList<qint16>{4});
        marks::addCategory(e, 4);
        QCOMPARE(e.categories, QList<qint16>{4});
    }

    // Names in list order; a missing name ends the pass, and so does the action's refusal.
    void forwardPass_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("stopAt");
        QTest::addColumn<QList<int>>("visited");
        // Index 3, m.jpg, is unnamed and gets passed over. A stopAt of -1 equals no index, so the
        // callback never refuses.
        QTest::newRow("all") << QStringList{"sub", "IMG.JPG", "img.jpg", "z.jpg"} << -1
                             << QList<int>{0, 1, 2, 4};
        QTest::newRow("case twin only") << QStringList{"img.jpg"} << -1 << QList<int>{2};
        QTest::newRow("missing ends it")
            << QStringList{"IMG.JPG", "nope.jpg", "z.jpg"} << -1 << QList<int>{1};
        QTest::newRow("refused") << QStringList{"IMG.JPG", "img.jpg", "z.jpg"} << 2 << QList<int>{1, 2};
        QTest::newRow("none") << QStringList{} << -1 << QList<int>{};
    }

    void forwardPass()
    {
        QFETCH(QStringList, names);
        QFETCH(int, stopAt);
        QFETCH(QList<int>, visited);
        const QList<JpgInfo> list{JpgInfo::newEntry("sub", true), JpgInfo::newEntry("IMG.JPG", false),
                                  JpgInfo::newEntry("img.jpg", false), JpgInfo::newEntry("m.jpg", false),
                                  JpgInfo::newEntry("z.jpg", false)};
        QList<int> seen;
        const int found = marks::forwardPass(list, names, [&](int i) {
            seen << i;
            return i != stopAt;
        });
        QCOMPARE(seen, visited);
        // The refused entry counts too: with stopAt 2, indexes 1 and 2 are seen and the result is
        // 2.
        QCOMPARE(found, visited.size());
    }
};

VEMLARIX_TEST_MAIN(TestMarks)
#include "tst_marks.moc"
