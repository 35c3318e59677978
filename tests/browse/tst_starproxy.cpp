/*
 * Checks how star ratings are drawn, how the proxy sorts and filters rows, and how the table
 * copies cells. The drawing tests paint into a transparent image and read pixels back. Most
 * sorting tests go through ListFixture, which puts real files and matching records behind the list
 * model, so sizes and dates come from disk while ratings come from the records. Expected orders
 * are then read through the proxy. The filter and copy tests use plain item models instead,
 * because they depend only on the proxy or the view.
 */
#include "testsupport.h"

#include "browse/gridcellvalues.h"
#include "browse/stardelegate.h"
#include "browse/starrating.h"
#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "platform/files.h"
#include "store/browsingcontext.h"
#include "store/list_jpginfo_model.h"

#include <QClipboard>
#include <QPainter>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>
#include <numeric>

namespace {

QImage transparentCanvas(const QSize &size)
{
    // A new QImage has undefined pixels, so without the fill, inked() could count leftover memory
    // as paint.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Bounding box of the pixels that got any paint.
QRect inked(const QImage &image)
{
    // Uniting a null QRect with another gives the other one, so the first painted pixel starts the
    // box. An image without paint returns the null rectangle, which callers test with isNull().
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

// One record of the list and its counterpart on disk. The size applies to files only; for a folder
// it is ignored.
struct Row
{
    // Not owned: the text must outlive the Row. Literals do; built names need a container that
    // stays alive.
    const char *name;
    bool folder;
    int rating;
    int kilobytes;
};

} // namespace

// A folder of real files behind the list model, through a browsing context as the main window has.
struct ListFixture
{
    // Declaration order matters here. The paths need tmp, the list reference needs browsing, and
    // the model takes its address. Destruction runs backwards, so the proxy goes before its source
    // model and the directory is removed last.
    QTemporaryDir tmp;
    QString dir = tmp.path();
    QString thumbDir = tmp.path() + "/thumbs";
    BrowsingContext browsing;
    QList<JpgInfo> &list = *browsing.records();
    List_jpgInfo_model model{&browsing};
    StarSortFilterProxyModel proxy;

    // Fills the records and the disk in the order of rows, so a source row number equals the index
    // in rows. The proxy is attached last and finds a finished model, so no insertion has to be
    // announced.
    explicit ListFixture(const QList<Row> &rows)
    {
        for (const Row &r : rows) {
            JpgInfo e = JpgInfo::newEntry(r.name, r.folder);
            e.rating = qint8(r.rating);
            list.append(e);
            const QString path = dir + "/" + r.name;
            if (r.folder) {
                QDir().mkpath(path);
            } else {
                QFile f(path);
                if (f.open(QIODevice::WriteOnly))
                    f.resize(qint64(r.kilobytes) * 1024);
            }
        }
        browsing.setFolder(dir);
        browsing.setThumbFolder(thumbDir);
        browsing.setThumbBox({100, 70});
        model.set_text_height(20);
        model.set_scrolling(true); // no thumbnail batches
        model.set_cell_value_makers(gridCellValueMakers());
        // Lets the proxy re-sort by itself when the model announces changed or inserted rows;
        // resortSeesChangedValues() relies on it.
        proxy.setDynamicSortFilter(true);
        proxy.setSourceModel(&model);
    }

    // Reads column 0 through the proxy, so the names come in the order a view would show them.
    QStringList order() const
    {
        QStringList names;
        for (int row = 0; row < proxy.rowCount(); ++row)
            names << proxy.index(row, 0).data().toString();
        return names;
    }
};

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the test of
// the same name, which then runs once per row and fetches its values by column name.
class TestStarProxy : public QObject
{
    Q_OBJECT

private slots:
    void starOutline();
    void starSizeHint();
    void starsFillFromTheLeft_data();
    void starsFillFromTheLeft();
    void starsCentredVertically_data();
    void starsCentredVertically();
    void delegatePaintsRatingCells();
    void sortOrders_data();
    void sortOrders();
    void shuffleKeysBeyondTheVector();
    void resortSeesChangedValues();
    void sortByDate();
    void largeFolderSortsByDiskValues();
    void scatteredFilterKeepsViewsInStep();
    void copyText_data();
    void copyText();
};

void TestStarProxy::starOutline()
{
    const StarRating star;
    QCOMPARE(star.star_count, 1);
    QCOMPARE(star.max_star_count, 5);
    // The points are 0.5 + 0.5 cos(a) and 0.5 + 0.5 sin(a) with a = 0.8 * 3.14 * i. For i = 1, a =
    // 2.512 gives 0.0959 and 0.7944. A more exact pi gives 0.0955 and 0.7939, which the tolerance
    // of 1e-4 rejects.
    const QList<QPointF> expected = {
        {1.0, 0.5}, {0.0959, 0.7944}, {0.6533, 0.0241}, {0.6563, 0.9749}, {0.0940, 0.2082}};
    QCOMPARE(star.star_polygon.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QVERIFY2(qAbs(star.star_polygon.at(i).x() - expected.at(i).x()) < 1e-4,
                 qPrintable(QString::number(i)));
        QVERIFY2(qAbs(star.star_polygon.at(i).y() - expected.at(i).y()) < 1e-4,
                 qPrintable(QString::number(i)));
    }
    // A variant without a rating gives the default value.
    const StarRating fromNothing = QVariant(QStringLiteral("x")).value<StarRating>();
    QCOMPARE(fromNothing.star_count, 1);
    QCOMPARE(fromNothing.max_star_count, 5);
}

// The hint is 20 pixels of width per possible star and a fixed height of 20. The number of stars
// given does not count: 3 of 5 still needs 100 pixels.
void TestStarProxy::starSizeHint()
{
    QCOMPARE(StarRating(3, 5).sizeHint(), QSize(100, 20));
    QCOMPARE(StarRating(0, 3).sizeHint(), QSize(60, 20));
    QCOMPARE(StarRating(0, 0).sizeHint(), QSize(0, 20));
}

void TestStarProxy::starsFillFromTheLeft_data()
{
    QTest::addColumn<int>("stars");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("maxRight");
    QTest::addColumn<int>("minRight");
    // A left of -1 marks the case where nothing may be painted.
    QTest::newRow("none") << 0 << -1 << -1 << -1;
    // Two slots of 20 pixels starting at x = 10 cover 10 to 49. The last star ends in a thin tip
    // at its slot's right edge, so the final pixel may stay unpainted and 48 is accepted too.
    QTest::newRow("two") << 2 << 10 << 10 + 39 << 10 + 38;
    QTest::newRow("five") << 5 << 10 << 10 + 99 << 10 + 98;
}

void TestStarProxy::starsFillFromTheLeft()
{
    QFETCH(int, stars);
    QFETCH(int, left);
    QFETCH(int, maxRight);
    QFETCH(int, minRight);
    // The canvas is wider than the target rectangle, which ends at x = 119, so paint running over
    // on the right would still be seen.
    QImage canvas = transparentCanvas(QSize(130, 20));
    QPalette palette;
    palette.setColor(QPalette::WindowText, Qt::darkRed);
    {
        QPainter painter(&canvas);
        // The rectangle is 110 wide but five stars need 100. Stars centred across it would begin
        // near 15 and fail the check on the left edge. The painter's scope closes before the
        // pixels are read, so painting has ended by then.
        StarRating(stars, 5).paint(&painter, QRect(10, 0, 110, 20), palette);
    }
    const QRect box = inked(canvas);
    if (left < 0) {
        QVERIFY(box.isNull());
        return;
    }
    // The first star's leftmost point lies 0.094 of a slot in.
    QVERIFY(box.left() >= left && box.left() <= left + 2);
    QVERIFY(box.right() <= maxRight);
    QVERIFY(box.right() >= minRight);
    // The centre of the first slot. The outline joins every second corner and crosses itself, so
    // an odd-even fill would leave this pixel empty; it has to be filled like the points.
    const QRgb middle = canvas.pixel(left + 10, 10);
    QCOMPARE(QColor(middle).rgb(), QColor(Qt::darkRed).rgb());
}

// The expected top is (height - 20) / 2 rounded down, so an odd spare pixel goes below the stars:
// 25 leaves 5, with 2 above and 3 below.
void TestStarProxy::starsCentredVertically_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("top");
    QTest::newRow("20") << 20 << 0;
    QTest::newRow("21") << 21 << 0;
    QTest::newRow("24") << 24 << 2;
    QTest::newRow("25: 2 above, 3 below") << 25 << 2;
    QTest::newRow("30") << 30 << 5;
}

void TestStarProxy::starsCentredVertically()
{
    QFETCH(int, height);
    QFETCH(int, top);
    QImage canvas = transparentCanvas(QSize(100, height));
    {
        QPainter painter(&canvas);
        StarRating(5, 5).paint(&painter, QRect(0, 0, 100, height), QPalette());
    }
    const QRect box = inked(canvas);
    QCOMPARE(box.top(), top);
    // At 20 pixels the outline runs from y = 0.48 to 19.5, so its paint spans 20 pixel rows, top
    // to top + 19.
    QCOMPARE(box.bottom(), top + 19);
}

// Paints one selected cell holding 1 of 5 stars. The cell is 24 high, so the stars begin 2 pixels
// down and y = 12 runs through their middle. Stars take the WindowText colour even on the
// highlight.
void TestStarProxy::delegatePaintsRatingCells()
{
    QStandardItemModel model(1, 2);
    model.setData(model.index(0, 0), QVariant::fromValue(StarRating(1, 5)));
    model.setData(model.index(0, 1), QStringLiteral("text"));
    StarDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 120, 24);
    option.state = QStyle::State_Enabled | QStyle::State_Selected;
    option.palette.setColor(QPalette::Highlight, QColor(10, 200, 30));
    option.palette.setColor(QPalette::WindowText, QColor(200, 0, 0));
    QImage canvas = transparentCanvas(option.rect.size());
    {
        QPainter painter(&canvas);
        delegate.paint(&painter, option, model.index(0, 0));
    }
    // Five slots end at x = 100, so this pixel is background beyond them.
    QCOMPARE(QColor(canvas.pixel(110, 12)).rgb(), QColor(10, 200, 30).rgb()); // empty slot: highlight
    QCOMPARE(QColor(canvas.pixel(10, 12)).rgb(), QColor(200, 0, 0).rgb());    // first star
    QCOMPARE(QColor(canvas.pixel(30, 12)).rgb(), QColor(10, 200, 30).rgb());  // second slot is empty

    // A rating cell gets the size hint of its StarRating; a cell with other data must get what
    // QStyledItemDelegate gives.
    QCOMPARE(delegate.sizeHint(option, model.index(0, 0)), QSize(100, 20));
    QStyledItemDelegate plain;
    QCOMPARE(delegate.sizeHint(option, model.index(0, 1)), plain.sizeHint(option, model.index(0, 1)));
}

// Folders lead in both directions. Only the name column is seen to reorder them; by rating or size
// they keep list order, beta before Alpha, whichever way the files run.
void TestStarProxy::sortOrders_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expected");

    // The list: b.jpg, beta/, a.jpg, Alpha/, B.jpg, C.jpg (see sortOrders()).
    QTest::newRow("name ascending") << 0 << int(Qt::AscendingOrder)
                                    << QStringList{"Alpha", "beta", "a.jpg", "B.jpg", "b.jpg", "C.jpg"};
    // Names compare without regard to case first, and case settles the tie between B.jpg and
    // b.jpg. Descending turns that tie round as well.
    QTest::newRow("name descending") << 0 << int(Qt::DescendingOrder)
                                     << QStringList{"beta", "Alpha", "C.jpg", "b.jpg", "B.jpg", "a.jpg"};
    QTest::newRow("rating ascending")
        << 6 << int(Qt::AscendingOrder) << QStringList{"beta", "Alpha", "a.jpg", "b.jpg", "C.jpg", "B.jpg"};
    // b.jpg and C.jpg both have rating 2 and stay in list order here as in the ascending case, so
    // descending is not simply the ascending order reversed.
    QTest::newRow("rating descending")
        << 6 << int(Qt::DescendingOrder) << QStringList{"beta", "Alpha", "B.jpg", "b.jpg", "C.jpg", "a.jpg"};
    // Sizes in KB sort as numbers (100 after 9), folders still first.
    QTest::newRow("size ascending") << 3 << int(Qt::AscendingOrder)
                                    << QStringList{"beta", "Alpha", "C.jpg", "b.jpg", "B.jpg", "a.jpg"};
    QTest::newRow("size descending") << 3 << int(Qt::DescendingOrder)
                                     << QStringList{"beta", "Alpha", "a.jpg", "B.jpg", "b.jpg", "C.jpg"};
    QTest::newRow("shuffle key ascending")
        << 9 << int(Qt::AscendingOrder) << QStringList{"beta", "Alpha", "B.jpg", "b.jpg", "C.jpg", "a.jpg"};
}

void TestStarProxy::sortOrders()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QStringList, expected);
    ListFixture f({{"b.jpg", false, 2, 9},
                   {"beta", true, 0, 0},
                   {"a.jpg", false, 0, 100},
                   {"Alpha", true, 0, 0},
                   {"B.jpg", false, 5, 10},
                   {"C.jpg", false, 2, 0}});
    // Keys belong to source rows: b.jpg 5, beta -3, a.jpg 7, Alpha 0, B.jpg 2, C.jpg 6. Ascending,
    // the files therefore run B.jpg, b.jpg, C.jpg, a.jpg.
    f.proxy.random_keys = {5, -3, 7, 0, 2, 6};
    f.proxy.sort(column, Qt::SortOrder(order));
    QCOMPARE(f.order(), expected);
}

void TestStarProxy::shuffleKeysBeyondTheVector()
{
    // After a shuffle of a smaller folder the larger one has rows without a key; they come first
    // among their kind and nothing reads past the keys.
    ListFixture f(
        {{"d1", true, 0, 0}, {"x.jpg", false, 0, 1}, {"y.jpg", false, 0, 1}, {"z.jpg", false, 0, 1}});
    // Three keys for four rows: d1 has 0, x.jpg 9, y.jpg -2 and z.jpg none. d1 still leads y.jpg's
    // lower key, because folders come before files whatever their keys.
    f.proxy.random_keys = {0, 9, -2};
    f.proxy.sort(9, Qt::AscendingOrder);
    QCOMPARE(f.order(), (QStringList{"d1", "z.jpg", "y.jpg", "x.jpg"}));
    f.proxy.random_keys.clear();
    // With no keys left, only the folder's place is checked; the order of the files is left open.
    f.proxy.sort(9, Qt::DescendingOrder);
    QCOMPARE(f.order().first(), QString("d1"));
}

void TestStarProxy::resortSeesChangedValues()
{
    ListFixture f({{"a.jpg", false, 1, 5}, {"b.jpg", false, 2, 6}, {"c.jpg", false, 3, 7}});
    f.proxy.sort(6, Qt::AscendingOrder);
    QCOMPARE(f.order(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    // A rating edit announced by the model re-sorts on the new value.
    f.list[0].rating = 5;
    // The list is written directly, so the proxy learns of the edit only from this signal. The
    // range has to include the sorted column, 6, for QSortFilterProxyModel to sort again.
    emit f.model.dataChanged(f.model.index(0, 0), f.model.index(0, 9));
    QCOMPARE(f.order(), (QStringList{"b.jpg", "c.jpg", "a.jpg"}));

    f.proxy.sort(3, Qt::AscendingOrder);
    QCOMPARE(f.order(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    // A file that grew on disk counts at the next sort the user asks for.
    QFile grown(f.dir + "/a.jpg");
    QVERIFY(grown.open(QIODevice::ReadWrite));
    QVERIFY(grown.resize(9 * 1024));
    grown.close();
    // No signal tells the model about the new size, so this sort has to read it from disk: a.jpg 9
    // KB, c.jpg 7, b.jpg 6.
    f.proxy.sort(3, Qt::DescendingOrder);
    QCOMPARE(f.order(), (QStringList{"a.jpg", "c.jpg", "b.jpg"}));

    // Another folder in the same model, rows out and in: nothing of the old rows is kept.
    f.proxy.sort(6, Qt::DescendingOrder);
    // The list changes first and the model is told afterwards, both for removal and for insertion.
    // Ratings remembered by row would still be 5 and 2 and put b.jpg first; the new ones, 1 and 4,
    // put x.jpg first. No sort() is called after the insertion.
    f.list.clear();
    f.model.notifyRowsRemoved(0, 3);
    f.list = {JpgInfo::newEntry("b.jpg", false), JpgInfo::newEntry("x.jpg", false)};
    f.list[0].rating = 1;
    f.list[1].rating = 4;
    f.model.insertRows(0, 2);
    QCOMPARE(f.order(), (QStringList{"x.jpg", "b.jpg"}));
}

void TestStarProxy::sortByDate()
{
    ListFixture f(
        {{"a.jpg", false, 0, 1}, {"b.jpg", false, 0, 1}, {"c.jpg", false, 0, 1}, {"d", true, 0, 0}});
    const QDateTime base = QDateTime::currentDateTime().addDays(-30);
    // Across a change of daylight-saving time somewhere in these months, order is by instant.
    QVERIFY(platform::setFileTimes(f.dir + "/a.jpg", base.addDays(-100)));
    QVERIFY(platform::setFileTimes(f.dir + "/b.jpg", base));
    // One second before b.jpg. If times were compared only to the minute, the two could tie and
    // fall back to list order, b.jpg first. The folder d was just made and is the newest, yet it
    // leads in both directions.
    QVERIFY(platform::setFileTimes(f.dir + "/c.jpg", base.addSecs(-1)));
    f.proxy.sort(4, Qt::AscendingOrder);
    QCOMPARE(f.order(), (QStringList{"d", "a.jpg", "c.jpg", "b.jpg"}));
    f.proxy.sort(4, Qt::DescendingOrder);
    QCOMPARE(f.order(), (QStringList{"d", "b.jpg", "c.jpg", "a.jpg"}));
}

void TestStarProxy::largeFolderSortsByDiskValues()
{
    // Enough rows that the keys are read on worker threads.
    QList<Row> rows;
    // Each Row keeps only a pointer into these strings, so names must outlive rows and stay
    // unchanged.
    QVector<QByteArray> names;
    for (int i = 0; i < 3000; ++i)
        names << (i < 5 ? QByteArray("dir") : QByteArray("f")) + QByteArray::number(i) + (i < 5 ? "" : ".jpg");
    // Sizes repeat every 53 rows: rows 5 and 58 both get 4 KB. Thousands of files thus share 53
    // sizes, which makes the order of ties matter.
    for (int i = 0; i < 3000; ++i)
        rows.append({names[i].constData(), i < 5, 0, i < 5 ? 0 : int((i * 7919) % 53)});
    ListFixture f(rows);
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        f.proxy.sort(3, order);
        QCOMPARE(f.proxy.rowCount(), 3000);
        // Folders on top in their list order, then the files by size in the order asked, equal
        // sizes in list order.
        QVector<int> expected(3000);
        // Holds source row numbers, starting in list order. The sort below begins at index 5, so
        // the five folders keep their places.
        std::iota(expected.begin(), expected.end(), 0);
        // Descending uses a greater-than comparison rather than a reversed result, because
        // reversing would also turn round files of equal size.
        std::stable_sort(expected.begin() + 5, expected.end(), [&](int a, int b) {
            return order == Qt::AscendingOrder ? rows[a].kilobytes < rows[b].kilobytes
                                               : rows[a].kilobytes > rows[b].kilobytes;
        });
        for (int row = 0; row < 3000; ++row)
            QCOMPARE(f.proxy.mapToSource(f.proxy.index(row, 0)).row(), expected[row]);
    }
}

void TestStarProxy::scatteredFilterKeepsViewsInStep()
{
    // Every odd row has an empty second column, so the filter removes 1000 separate single rows
    // instead of one block.
    QStandardItemModel source(2000, 2);
    for (int row = 0; row < 2000; ++row) {
        source.setItem(row, 0, new QStandardItem(QString::number(row)));
        source.setItem(row, 1, new QStandardItem(row % 2 ? QString() : QStringLiteral("yes")));
    }
    StarSortFilterProxyModel proxy;
    proxy.setSourceModel(&source);
    proxy.setFilterKeyColumn(1);
    QTableView view;
    view.setModel(&proxy);
    view.selectionModel()->setCurrentIndex(proxy.index(10, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Adds row 11 to the selection without moving the current index from row 10. The filter will
    // hide 11 and keep 10.
    view.selectionModel()->select(proxy.index(11, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QPersistentModelIndex kept = proxy.index(500, 0);
    const QPersistentModelIndex hidden = proxy.index(501, 0);

    proxy.setFixedFilter(QStringLiteral("yes"));
    QCOMPARE(proxy.rowCount(), 1000);
    // The header keeps its own section count, updated by the proxy's signals, so a wrong or
    // missing removal shows here even when rowCount() is right.
    QCOMPARE(view.verticalHeader()->count(), 1000);
    QCOMPARE(kept.data().toString(), QStringLiteral("500"));
    QVERIFY(!hidden.isValid());
    QCOMPARE(view.currentIndex().data().toString(), QStringLiteral("10"));
    QCOMPARE(view.selectionModel()->selectedRows().size(), 1);
    QCOMPARE(view.selectionModel()->selectedRows().first().data().toString(), QStringLiteral("10"));

    // An empty pattern matches every row, so the odd rows must return between their old
    // neighbours, with the current row and its selection still on 10.
    proxy.setFixedFilter(QString());
    QCOMPARE(proxy.rowCount(), 2000);
    QCOMPARE(view.verticalHeader()->count(), 2000);
    QCOMPARE(proxy.index(11, 0).data().toString(), QStringLiteral("11"));
    QCOMPARE(view.currentIndex().data().toString(), QStringLiteral("10"));
    QVERIFY(view.selectionModel()->isRowSelected(10, QModelIndex()));
}

void TestStarProxy::copyText_data()
{
    QTest::addColumn<QList<QPoint>>("cells"); // (column, row)
    QTest::addColumn<QString>("expected");

    // The cells are selected out of order, yet the text runs by row and then by column. Row 1 has
    // no selected cell and leaves no blank line.
    QTest::newRow("two rows of three") << QList<QPoint>{{2, 2}, {0, 0}, {1, 2}, {1, 0}, {0, 2}, {2, 0}}
                                       << QString("r0c0 : \tr0c1 : \tr0c2\nr2c0 : \tr2c1 : \tr2c2");
    QTest::newRow("nothing selected") << QList<QPoint>{} << QString();
    QTest::newRow("one cell of a later row") << QList<QPoint>{{1, 3}} << QString("r3c1");
    QTest::newRow("rating cell gives empty text") << QList<QPoint>{{3, 0}, {0, 0}} << QString("r0c0 : \t");
    // Cell r1c0 is empty and comes before any text, so it adds no separator either. In the rating
    // case above, an empty cell after r0c0 does keep its separator.
    QTest::newRow("empty cells at the start add nothing")
        << QList<QPoint>{{0, 1}, {1, 1}, {0, 2}} << QString("r1c1\nr2c0");
}

void TestStarProxy::copyText()
{
    QFETCH(QList<QPoint>, cells);
    QFETCH(QString, expected);
    QStandardItemModel model(4, 4);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            model.setData(model.index(row, column), QString("r%1c%2").arg(row).arg(column));
    // Empties r1c0 for the case with empty cells at the start.
    model.setData(model.index(1, 0), QString());
    for (int row = 0; row < 4; ++row)
        model.setData(model.index(row, 3), QVariant::fromValue(StarRating(4, 5)));
    TableView view;
    view.setModel(&model);
    for (const QPoint &cell : cells)
        view.selectionModel()->select(model.index(cell.y(), cell.x()), QItemSelectionModel::Select);

    // Known text put there beforehand shows that copying with nothing selected empties the
    // clipboard rather than leaving it alone.
    QApplication::clipboard()->setText(QStringLiteral("old"));
    view.copyText();
    QCOMPARE(QApplication::clipboard()->text(), expected);
}

VEMLARIX_TEST_MAIN(TestStarProxy)
#include "tst_starproxy.moc"
