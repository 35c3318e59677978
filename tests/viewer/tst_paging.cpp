/*
 * Checks which picture rows a page turn selects, forward and backward, from plain numbers and
 * without a viewer. Each _data function fills a table of cases. The test of the same name runs
 * once per row, hands the numbers to paging::next or paging::previous and compares the page,
 * turned into text, with the row's last column. Rows below first are folders, so a page has to lie
 * between first and n - 1.
 */
#include "testsupport.h"

#include "viewer/paging.h"

// Pages as "from-to", "stop" or "none" (nothing selected), "+wrap" when the end was passed.
static QString text(const paging::Page &p)
{
    // A stopped page is settled first, so its range and wrap flag are not compared.
    if (p.stop)
        return QStringLiteral("stop");
    // Both ends belong to the page, so 4-4 is one picture; from > to marks an empty page.
    QString s = p.from > p.to ? QStringLiteral("none") : QStringLiteral("%1-%2").arg(p.from).arg(p.to);
    // The suffix also follows "none", so a row expecting plain "none" or "3-4" checks that no wrap
    // was reported.
    if (p.wrapped)
        s += QStringLiteral("+wrap");
    return s;
}

class TestPaging : public QObject
{
    Q_OBJECT

private slots:
    void forward_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("first");
        // The highest row on show. A page forward starts right after it, unless allEmpty is set;
        // those rows pass -1 here.
        QTest::addColumn<int>("maxShown");
        QTest::addColumn<bool>("allEmpty");
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<int>("viewers");
        QTest::addColumn<QString>("page");
        // Ten rows, folders in rows 0 to 2: pictures 3 to 9.
        QTest::newRow("1 viewer start") << 10 << 3 << 3 << false << 3 << true << 1 << "4-4";
        QTest::newRow("1 viewer middle") << 10 << 3 << 6 << false << 6 << true << 1 << "7-7";
        // Row 9 is the last of ten, so the page starts again at first, row 3, and not at folder
        // row 0.
        QTest::newRow("1 viewer end loop") << 10 << 3 << 9 << false << 9 << true << 1 << "3-3+wrap";
        QTest::newRow("1 viewer end no loop") << 10 << 3 << 9 << false << 9 << false << 1 << "stop";
        // Current is 3 but row 4 is on show too: the page starts at 4 + 1 = 5, so no shown picture
        // comes again.
        QTest::newRow("2 viewers start") << 10 << 3 << 4 << false << 3 << true << 2 << "5-6";
        QTest::newRow("2 viewers middle") << 10 << 3 << 6 << false << 5 << false << 2 << "7-8";
        // Only row 9 is left after row 8, so the page is cut short and one viewer gets no picture.
        QTest::newRow("2 viewers near end") << 10 << 3 << 8 << false << 7 << false << 2 << "9-9";
        QTest::newRow("2 viewers end loop") << 10 << 3 << 9 << false << 9 << true << 2 << "3-4+wrap";
        QTest::newRow("2 viewers end no loop") << 10 << 3 << 9 << false << 9 << false << 2 << "stop";
        QTest::newRow("4 viewers start") << 10 << 3 << 6 << false << 3 << true << 4 << "7-9";
        QTest::newRow("4 viewers middle") << 12 << 0 << 3 << false << 0 << false << 4 << "4-7";
        QTest::newRow("4 viewers end loop") << 10 << 3 << 9 << false << 7 << true << 4 << "3-6+wrap";
        QTest::newRow("4 viewers end no loop") << 10 << 3 << 9 << false << 7 << false << 4 << "stop";
        // Three pictures, two viewers: row 2 alone, then rows 0 and 1 again.
        QTest::newRow("3 pictures second page") << 3 << 0 << 1 << false << 0 << true << 2 << "2-2";
        QTest::newRow("3 pictures wrap") << 3 << 0 << 2 << false << 2 << true << 2 << "0-1+wrap";
        // Empty viewers page from the current row, never onto a folder.
        QTest::newRow("empty viewers") << 10 << 3 << -1 << true << 5 << true << 2 << "6-7";
        // 9 + 1 is past the end, so the page starts at row 3, yet without "+wrap", unlike the
        // cases where pictures are shown.
        QTest::newRow("empty viewers at last row") << 10 << 3 << -1 << true << 9 << true << 2 << "3-4";
        // 0 + 1 would still be a folder, so the start is raised to row 3. Without a current row
        // (-1) the result is the same.
        QTest::newRow("empty viewers on a folder") << 10 << 3 << -1 << true << 0 << false << 1 << "3-3";
        QTest::newRow("empty viewers no current") << 10 << 3 << -1 << true << -1 << false << 1 << "3-3";
        // Here first equals n, so there is no picture row, and looping has nothing to go back to.
        QTest::newRow("folders only") << 4 << 4 << -1 << true << 1 << true << 1 << "none";
        QTest::newRow("no rows") << 0 << 0 << -1 << true << -1 << true << 1 << "none";
    }

    void forward()
    {
        QFETCH(int, n);
        QFETCH(int, first);
        QFETCH(int, maxShown);
        QFETCH(bool, allEmpty);
        QFETCH(int, current);
        QFETCH(bool, loop);
        QFETCH(int, viewers);
        QFETCH(QString, page);
        // Five of the arguments are ints, so a swapped pair would still compile; keep the order of
        // the call.
        QCOMPARE(text(paging::next(n, first, maxShown, allEmpty, current, loop, viewers)), page);
    }

    void backward_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("first");
        // The lowest row on show. A page back ends at minShown - 1, so 7 with two viewers gives
        // 5-6.
        QTest::addColumn<int>("minShown");
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<int>("viewers");
        QTest::addColumn<QString>("page");
        // Looping backward goes to the last picture, and the expected text has no "+wrap": only
        // next is expected to report a wrap in these tables.
        QTest::newRow("1 viewer start loop") << 10 << 3 << 3 << 3 << true << 1 << "9-9";
        QTest::newRow("1 viewer start no loop") << 10 << 3 << 3 << 3 << false << 1 << "stop";
        QTest::newRow("1 viewer middle") << 10 << 3 << 6 << 6 << false << 1 << "5-5";
        QTest::newRow("1 viewer end") << 10 << 3 << 9 << 9 << false << 1 << "8-8";
        QTest::newRow("2 viewers start loop") << 10 << 3 << 3 << 3 << true << 2 << "8-9";
        QTest::newRow("2 viewers start no loop") << 10 << 3 << 3 << 3 << false << 2 << "stop";
        QTest::newRow("2 viewers middle") << 10 << 3 << 7 << 7 << false << 2 << "5-6";
        // Only row 3 lies between the folders and row 4, so the page is one picture short.
        QTest::newRow("2 viewers near start") << 10 << 3 << 4 << 4 << false << 2 << "3-3";
        QTest::newRow("2 viewers end") << 10 << 3 << 9 << 9 << true << 2 << "7-8";
        // With folders on top a wrap shows the last pictures, never a folder row.
        QTest::newRow("4 viewers start loop") << 5 << 3 << 3 << 3 << true << 4 << "3-4";
        QTest::newRow("4 viewers start no loop") << 10 << 3 << 3 << 3 << false << 4 << "stop";
        QTest::newRow("4 viewers middle") << 12 << 0 << 8 << 8 << false << 4 << "4-7";
        QTest::newRow("4 viewers end") << 10 << 3 << 8 << 8 << true << 4 << "4-7";
        // No shown picture selected: the page ends before the current row.
        QTest::newRow("none shown") << 10 << 3 << paging::NoneShown << 6 << false << 2 << "4-5";
        QTest::newRow("none shown at first") << 10 << 3 << paging::NoneShown << 3 << false << 2 << "stop";
        // Unlike row 3 above, a current row among the folders gives the last page, 10 - 2 = 8 to
        // 9, even without looping.
        QTest::newRow("none shown on a folder") << 10 << 3 << paging::NoneShown << 1 << false << 2 << "8-9";
        QTest::newRow("folders only") << 4 << 4 << paging::NoneShown << 1 << true << 1 << "none";
        QTest::newRow("no rows") << 0 << 0 << paging::NoneShown << -1 << true << 1 << "none";
    }

    void backward()
    {
        QFETCH(int, n);
        QFETCH(int, first);
        QFETCH(int, minShown);
        QFETCH(int, current);
        QFETCH(bool, loop);
        QFETCH(int, viewers);
        QFETCH(QString, page);
        QCOMPARE(text(paging::previous(n, first, minShown, current, loop, viewers)), page);
    }
};

// The class has Q_OBJECT in a .cpp file, so moc's output is included below, after the class is
// defined.
VEMLARIX_TEST_MAIN(TestPaging)
#include "tst_paging.moc"
