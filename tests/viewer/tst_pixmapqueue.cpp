/*
 * Checks a bounded cache of pictures, each kept with a text under its name, that drops the oldest
 * entry when full. Most tests fill a queue of their own with short names, change it, and then read
 * the order from names(), oldest first, or ask find() whether an entry is still there. The cases
 * cover eviction, moving an entry to the newest place, blanking entries, changing a text and
 * resetting to another capacity. They also check that a picture handed out outlives its entry.
 */
#include "testsupport.h"

#include "viewer/pixmapqueue.h"

class TestPixmapQueue : public QObject
{
    Q_OBJECT

    static QPixmap pic(int w) { return QPixmap::fromImage(testsupport::makePicture(QSize(w, 2))); }

    // The picture is as wide as its name is long and the text is derived from the name, so a test
    // can tell whether find() returned the right entry. insert() has to return true, so the names
    // must not be in the queue yet.
    static void fill(PixmapQueue &q, const QStringList &names)
    {
        for (const QString &n : names)
            QVERIFY(q.insert(n, pic(n.size()), n + "-text"));
    }

private slots:
    void evictionOrder_data()
    {
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QStringList>("inserted");
        QTest::addColumn<QStringList>("expected");
        // One slot always stays free, so capacity n keeps n - 1 entries, oldest evicted first.
        QTest::newRow("zoom ring") << 3 << QStringList{"A", "B", "C"} << QStringList{"B", "C"};
        // Five inserts into three slots leave two entries, so the ring passes its end and only D
        // and E remain.
        QTest::newRow("zoom ring, wrapped twice")
            << 3 << QStringList{"A", "B", "C", "D", "E"} << QStringList{"D", "E"};
        QTest::newRow("fit ring, not full") << 12 << QStringList{"A", "B", "C"} << QStringList{"A", "B", "C"};
        QStringList many;
        for (int i = 0; i < 14; ++i)
            many << QString("p%1").arg(i);
        // Twelve slots keep 11 of the 14 names: p0 to p2 are evicted and p3 to p13 stay, which is
        // mid(3).
        QTest::newRow("fit ring, overflowing") << 12 << many << QStringList(many.mid(3));
    }

    void evictionOrder()
    {
        QFETCH(int, capacity);
        QFETCH(QStringList, inserted);
        QFETCH(QStringList, expected);
        PixmapQueue q(capacity);
        fill(q, inserted);
        QCOMPARE(q.names(), expected);
        QVERIFY(q.count() <= capacity - 1);
        // Goes through the inserted names rather than the expected ones, so that evicted names are
        // also checked to be gone.
        for (const QString &n : inserted) {
            QPixmap p;
            QString text;
            const bool kept = expected.contains(n);
            QCOMPARE(q.find(n, &p, &text), kept);
            if (kept) {
                QCOMPARE(p.width(), n.size());
                QCOMPARE(text, n + "-text");
            }
        }
    }

    void reinsertMovesToNewest()
    {
        PixmapQueue q(12);
        fill(q, {"A", "B", "C"});
        // For a name already present insert() returns false and only moves the entry. Width 9 and
        // "other" differ from what fill() stored, so a replaced entry would show below.
        QVERIFY(!q.insert("B", pic(9), "other"));
        QCOMPARE(q.names(), (QStringList{"A", "C", "B"}));
        // The cached picture and text stay; the passed ones are not taken.
        QPixmap p;
        QString text;
        QVERIFY(q.find("B", &p, &text));
        QCOMPARE(p.width(), 1);
        QCOMPARE(text, QString("B-text"));
    }

    void findDoesNotProtectButInsertDoes()
    {
        PixmapQueue q(3);
        fill(q, {"A", "B"});
        // Null pointers ask only whether the entry is there. The lookup leaves A the oldest, so C
        // evicts it.
        QVERIFY(q.find("A", nullptr, nullptr));
        QVERIFY(q.insert("C", pic(1), QString()));
        QVERIFY(!q.find("A", nullptr, nullptr));

        PixmapQueue r(3);
        fill(r, {"A", "B"});
        // Inserting A again makes it the newest and B the oldest, so this time C evicts B.
        QVERIFY(!r.insert("A", pic(1), QString()));
        QVERIFY(r.insert("C", pic(1), QString()));
        QCOMPARE(r.names(), (QStringList{"A", "C"}));
    }

    void moveToNewestAcrossTheWrap()
    {
        PixmapQueue q(4);
        fill(q, {"A", "B", "C", "D", "E"}); // head has wrapped: C, D, E
        QVERIFY(q.move_to_newest("C"));
        QCOMPARE(q.names(), (QStringList{"D", "E", "C"}));
        // Moving the entry that is already newest succeeds and leaves the order alone.
        QVERIFY(q.move_to_newest("C"));
        QCOMPARE(q.names(), (QStringList{"D", "E", "C"}));
        // A was evicted when D came in, as four slots keep three entries.
        QVERIFY(!q.move_to_newest("A"));
    }

    void invalidateKeepsTheSlot()
    {
        PixmapQueue q(3);
        fill(q, {"A", "B"});
        QVERIFY(q.invalidate("A"));
        QVERIFY(!q.find("A", nullptr, nullptr));
        // The first call blanked the name, so there is no A left to find and the second reports
        // false.
        QVERIFY(!q.invalidate("A"));
        // The blank entry still counts: a new A evicts it, and B stays.
        QVERIFY(q.insert("A", pic(1), QString()));
        QCOMPARE(q.names(), (QStringList{"B", "A"}));

        // Both slots stay in use: names() then lists two blank names instead of an empty list.
        QVERIFY(q.invalidate_all());
        QCOMPARE(q.names(), (QStringList{QString(), QString()}));
        QVERIFY(!q.find("B", nullptr, nullptr));
    }

    void namesAreCaseSensitive()
    {
        PixmapQueue q(12);
        fill(q, {"/d/IMG.JPG"});
        QVERIFY(!q.find("/d/img.jpg", nullptr, nullptr));
        QVERIFY(q.insert("/d/img.jpg", pic(2), QString()));
        // Nothing is evicted at this capacity, so a count of 2 shows that the spellings are
        // separate entries.
        QCOMPARE(q.count(), 2);
    }

    void setText()
    {
        PixmapQueue q(12);
        fill(q, {"A"});
        // An unknown name is refused, and the next check makes sure that no entry was added for
        // it.
        QVERIFY(!q.set_text("B", "x"));
        QCOMPARE(q.names(), QStringList{"A"});
        QVERIFY(q.set_text("A", "comment"));
        QString text;
        QVERIFY(q.find("A", nullptr, &text));
        QCOMPARE(text, QString("comment"));
    }

    void resetReleasesAndBoundsCapacity_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("expected");
        QTest::newRow("zoom") << 3 << 3;
        QTest::newRow("fit") << 12 << 12;
        QTest::newRow("beyond the slots") << 40 << 12;
        // With one slot always free, 2 is the smallest capacity that can hold an entry.
        QTest::newRow("too small") << 1 << 2;
    }

    void resetReleasesAndBoundsCapacity()
    {
        QFETCH(int, requested);
        QFETCH(int, expected);
        PixmapQueue q(12);
        QPixmap held = pic(5);
        // The key identifies the pixmap's contents, so an equal key after the reset shows that the
        // held copy still has the same picture.
        const qint64 key = held.cacheKey();
        fill(q, {"A", "B"});
        QVERIFY(q.insert("C", held, QString()));
        q.reset(requested);
        QCOMPARE(q.capacity(), expected);
        QCOMPARE(q.count(), 0);
        QVERIFY(!q.find("C", nullptr, nullptr));
        QVERIFY(!q.remove_oldest());
        // What the caller kept is untouched by the release.
        QCOMPARE(held.cacheKey(), key);
        QCOMPARE(held.width(), 5);
        QStringList names;
        // Two names more than there are slots force evictions at the new capacity: a request for 1
        // gives 2 slots, and of 4 names one stays.
        for (int i = 0; i < expected + 2; ++i)
            names << QString::number(i);
        fill(q, names);
        QCOMPARE(q.count(), expected - 1);
    }

    void evictedPictureStaysValidForItsHolder()
    {
        PixmapQueue q(3);
        fill(q, {"A"});
        QPixmap shown;
        QVERIFY(q.find("A", &shown, nullptr));
        // Two entries fit, so C already evicts A while shown still holds its picture.
        fill(q, {"B", "C", "D"});
        QVERIFY(!q.find("A", nullptr, nullptr));
        QCOMPARE(shown.size(), QSize(1, 2));
        // The size alone would not show that the pixels survived, so one is compared with a
        // freshly made picture.
        QCOMPARE(shown.toImage().pixel(0, 0), testsupport::makePicture(QSize(1, 2)).pixel(0, 0));
    }
};

VEMLARIX_TEST_MAIN(TestPixmapQueue)
#include "tst_pixmapqueue.moc"
