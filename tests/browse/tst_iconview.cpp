/*
 * Tests the thumbnail grid, the trimming of its thumbnail cache and its capacity setting against
 * real files in temporary folders. Grid tests fill a GridFixture's list, start background work
 * through the view and wait until its count of walks or batches is back at 0 before they look for
 * files. Trimming tests make files with chosen sizes and ages and compare the folder's listing
 * with the expected survivors. Capacity is set as text and read back as a number, starting from a
 * stored preference. Repaint and drop tests show the view, since they depend on laid-out cells.
 */
#include "heldpicture.h"
#include "testsupport.h"

#include "browse/iconview.h"
#include "browse/thumbnailcache.h"
#include "platform/files.h"
#include "store/browsingcontext.h"
#include "store/thumbnailname.h"

#include <QCryptographicHash>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStandardItemModel>

namespace {

constexpr qint64 MiB = 1048576;

struct CacheFile
{
    QString name;
    qint64 size;
    int modifiedDaysAgo;
    int readDaysAgo;
};

// Hashing the number gives 32 lower-case hex digits plus the suffix, the shape isThumbnailName()
// accepts. Names sort by their hashes and not by i, so a list of several has to be sorted before
// it is compared with listing().
QString thumbName(int i)
{
    return QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Md5).toHex() + ".png";
}

bool makeCacheFile(const QString &dir, const CacheFile &f, const QDateTime &now)
{
    QFile file(dir + "/" + f.name);
    // Sparse files: the size counts, the disk is spared.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(f.size))
        return false;
    file.close();
    // The extra hour keeps ages off the exact day: 0 days means an hour before `now`, 3 days means
    // 73 hours.
    return platform::setFileTimes(file.fileName(), now.addDays(-f.modifiedDaysAgo).addSecs(-3600),
                                  now.addDays(-f.readDaysAgo).addSecs(-3600));
}

QStringList listing(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Records what the view hands to the model on a drop.
class DropModel : public QStandardItemModel
{
public:
    using QStandardItemModel::QStandardItemModel;
    QStringList mimeTypes() const override { return {"application/x-test"}; }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    // A drop on a cell arrives with that cell's index as the parent, so its row tells which cell
    // was hit; an invalid parent would be recorded as -1. Nothing is inserted, and true reports
    // the drop as handled.
    bool dropMimeData(const QMimeData *, Qt::DropAction, int, int, const QModelIndex &parent) override
    {
        drops.append(parent.row());
        return true;
    }
    QList<int> drops;
};

// Collects the viewport's repainted areas.
class PaintSpy : public QObject
{
public:
    QRegion region;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

} // namespace

// QFETCH needs the element type known to QVariant for the QList<CacheFile> column. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(CacheFile)

// What the window browses, as the grid reads it.
struct GridFixture
{
    // The members depend on their order: the paths come from the two folders, the list and the
    // view from the context. Destruction runs the other way, so the view goes first, while its
    // folders and context still exist.
    QTemporaryDir pictures;
    QTemporaryDir cache;
    QString current_dir = pictures.path();
    QString thumb_folder = cache.path() + "/thumbnails";
    BrowsingContext context;
    QList<JpgInfo> &list = *context.records();
    IconView view{&context, [] { return false; }, nullptr};

    // Runs after the view is built, so the view has to read these settings through the context
    // when it works, not when it is constructed.
    GridFixture()
    {
        context.setFolder(current_dir);
        context.setThumbFolder(thumb_folder);
        context.setNameFilters({"*.jpg"});
    }

    void addPictures(const QStringList &names)
    {
        for (const QString &name : names) {
            testsupport::writePicture(current_dir, name, QSize(64, 48), "JPG");
            list.append(JpgInfo::newEntry(name, false));
        }
    }
    QString thumb(int row) const
    {
        return thumbnailFilePath(thumb_folder, current_dir, list.at(row).filename);
    }
};

class TestIconView : public QObject
{
    Q_OBJECT

private slots:
    void viewSettings();
    void thumbnailNames_data();
    void thumbnailNames();
    void trim_data();
    void trim();
    void trimAtExit();
    void trimAtExitKeepsTheNewest();
    void capacityFromText_data();
    void capacityFromText();
    void capacityFromSpinBox();
    void capacityFollowsStoredPreference();
    void producersMakeThumbnailsAndAreDeleted();
    void batchesMakeTheirRowsOnly();
    void badPictureIsNotQueuedAgain();
    void cellTheWalkIsMakingWaitsForIt();
    void repaintFollowsTheProxy();
    void dropsOnCellsOnly();

private:
    // Taken once when the test object is built, so file ages and the time passed to trim() refer
    // to the same moment however long the tests run.
    QDateTime now = QDateTime::currentDateTime();
};

void TestIconView::viewSettings()
{
    GridFixture f;
    QCOMPARE(f.view.viewMode(), QListView::IconMode);
    QCOMPARE(f.view.movement(), QListView::Snap);
    QCOMPARE(f.view.resizeMode(), QListView::Adjust);
    QVERIFY(f.view.uniformItemSizes());
    QCOMPARE(f.view.selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(f.view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(int(f.view.editTriggers()), int(QAbstractItemView::NoEditTriggers));
}

void TestIconView::thumbnailNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("thumbnail");
    // MD5 of "/home/u/Pictures/a.jpg" and of "/p/a.jpg".
    QTest::newRow("made by the naming rule") << "59cfdacb04e97f37c7c1fb901993f6f0.png" << true;
    QTest::newRow("another folder's") << "75a0aa4265d4d2bf7db12e590f9ef119.png" << true;
    // Near misses follow, then an ordinary name. The shape alone counts, 32 lower-case hex digits
    // and a lower-case .png, since no folder is passed along to compare with.
    QTest::newRow("upper-case digits") << "75A0AA4265D4D2BF7DB12E590F9EF119.png" << false;
    QTest::newRow("upper-case suffix") << "75a0aa4265d4d2bf7db12e590f9ef119.PNG" << false;
    QTest::newRow("31 digits") << "5a0aa4265d4d2bf7db12e590f9ef119.png" << false;
    QTest::newRow("not hex") << QString(32, 'g') + ".png" << false;
    QTest::newRow("own picture") << "holiday.png" << false;
}

void TestIconView::thumbnailNames()
{
    QFETCH(QString, name);
    QFETCH(bool, thumbnail);
    QCOMPARE(thumbnailcache::isThumbnailName(name), thumbnail);
}

void TestIconView::trim_data()
{
    QTest::addColumn<QList<CacheFile>>("files");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QStringList>("survivors");

    const QString t0 = thumbName(0), t1 = thumbName(1), t2 = thumbName(2), t3 = thumbName(3);
    QTest::newRow("made 5 days ago, shown today: gone; made 3 days ago: kept")
        << QList<CacheFile>{{t0, 100, 5, 0}, {t1, 100, 3, 0}} << 16 << QStringList{t1};
    QTest::newRow("read 5 days ago, made today: gone")
        << QList<CacheFile>{{t0, 100, 0, 5}, {t1, 100, 0, 1}} << 16 << QStringList{t1};
    // Last uses are 0, 1, 2 and 3 days ago, taking the earlier time of each pair. Dropping t3
    // brings 20 MiB down to 15, which fits, so removal stops there.
    QTest::newRow("20 MiB of recent thumbnails over 16: the least recently used goes")
        << QList<CacheFile>{{t0, 5 * MiB, 0, 0}, {t1, 5 * MiB, 1, 0}, {t2, 5 * MiB, 2, 1}, {t3, 5 * MiB, 3, 3}}
        << 16 << QStringList{t0, t1, t2};
    // t0 was read today but made 2 days ago; t1 is 1 day old on both counts. 18 MiB are too many,
    // and going by the read time alone would remove t1 instead.
    QTest::newRow("last use is the earlier of read and made")
        << QList<CacheFile>{{t0, 9 * MiB, 2, 0}, {t1, 9 * MiB, 1, 1}} << 16 << QStringList{t1};
    QTest::newRow("far over: only the newest that fits stays")
        << QList<CacheFile>{{t0, 10 * MiB, 0, 0}, {t1, 10 * MiB, 1, 1}, {t2, 10 * MiB, 2, 2}} << 16
        << QStringList{t0};
    QTest::newRow("15 MiB under 16: all kept")
        << QList<CacheFile>{{t0, 5 * MiB, 0, 0}, {t1, 5 * MiB, 1, 0}, {t2, 5 * MiB, 2, 1}} << 16
        << QStringList{t0, t1, t2};
    QTest::newRow("exactly 16 MiB: all kept")
        << QList<CacheFile>{{t0, 8 * MiB, 0, 0}, {t1, 8 * MiB, 1, 0}} << 16 << QStringList{t0, t1};
    QTest::newRow("old ones do not count toward the capacity")
        << QList<CacheFile>{{t0, 30 * MiB, 6, 6}, {t1, 8 * MiB, 1, 0}} << 16 << QStringList{t1};
    // t0 goes because its own 20 MiB exceed 16. The last name has upper-case digits with the
    // suffix put back to lower case, so it does not count as a thumbnail and stays in spite of its
    // 30 days.
    QTest::newRow("the user's own pictures survive age and capacity")
        << QList<CacheFile>{{t0, 20 * MiB, 0, 0},
                            {"holiday.png", 1000, 30, 30},
                            {"big.png", 40 * MiB, 0, 0},
                            {t1.toUpper().replace(".PNG", ".png"), 100, 30, 30}}
        << 16 << QStringList{"big.png", "holiday.png", t1.toUpper().replace(".PNG", ".png")};
    QTest::newRow("the user's bytes are not counted")
        << QList<CacheFile>{{t0, 2 * MiB, 0, 0}, {"big.png", 40 * MiB, 0, 0}} << 16
        << QStringList{t0, "big.png"};
    QTest::newRow("capacity 0 empties the cache")
        << QList<CacheFile>{{t0, 10, 0, 0}, {t1, 10, 1, 0}, {"mine.png", 10, 0, 0}} << 0
        << QStringList{"mine.png"};
    // Files go when the total is over the capacity, and 0 bytes are not over 0.
    QTest::newRow("capacity 0 keeps empty files") << QList<CacheFile>{{t0, 0, 0, 0}} << 0 << QStringList{t0};
}

void TestIconView::trim()
{
    QFETCH(QList<CacheFile>, files);
    QFETCH(int, capacity);
    QFETCH(QStringList, survivors);
    QTemporaryDir dir;
    for (const CacheFile &file : files)
        QVERIFY(makeCacheFile(dir.path(), file, now));
    // A folder named like a thumbnail is not a file to remove.
    const QString folderLikeThumb = thumbName(99);
    QVERIFY(QDir(dir.path()).mkdir(folderLikeThumb));
    survivors << folderLikeThumb;

    const int removed = thumbnailcache::trim(dir.path(), capacity, now);
    survivors.sort();
    QCOMPARE(listing(dir.path()), survivors);
    // By now survivors holds the folder too, hence the + 1. In the first data row, 2 files and 1
    // surviving file give 2 - 2 + 1 = 1 removed.
    QCOMPARE(removed, files.size() - survivors.size() + 1);
}

void TestIconView::trimAtExit()
{
    QTemporaryDir dir;
    const QString t0 = thumbName(0), t1 = thumbName(1);
    BrowsingContext context;
    context.setThumbFolder(dir.path());
    for (const CacheFile &file :
         {CacheFile{t0, 1000, 0, 0}, CacheFile{t1, 1000, 9, 9}, CacheFile{"mine.png", 1000, 9, 9}})
        QVERIFY(makeCacheFile(dir.path(), file, now));
    {
        // The view has its own scope because the trimming comes with closing it; the listing is
        // read once it is gone. At 1 MB, t1 goes for its 9 days and t0 fits.
        IconView view(&context, nullptr, nullptr);
        view.set_capacity("1  MB");
    }
    QCOMPARE(listing(dir.path()), (QStringList{t0, "mine.png"}));
    {
        IconView view(&context, nullptr, nullptr);
        view.set_capacity("0  MB");
    }
    QCOMPARE(listing(dir.path()), QStringList{"mine.png"});

    // An empty thumbnail folder path must not mean the working folder.
    const QString cwd = QDir::currentPath();
    // With the cache as working folder, an empty path taken as a relative one would lead here and
    // remove t0, which is both too old and over a capacity of 0.
    QVERIFY(QDir::setCurrent(dir.path()));
    QVERIFY(makeCacheFile(dir.path(), {t0, 1000, 9, 9}, now));
    context.setThumbFolder(QString());
    {
        IconView view(&context, nullptr, nullptr);
        view.set_capacity("0  MB");
    }
    // Set back before the comparison, since a failing QCOMPARE returns at once and later tests
    // would run in a folder that is deleted with `dir`.
    QDir::setCurrent(cwd);
    QCOMPARE(listing(dir.path()), (QStringList{t0, "mine.png"}));
}

// Thumbnails made minutes apart: closing the grid over capacity keeps the newest, not none.
void TestIconView::trimAtExitKeepsTheNewest()
{
    QTemporaryDir dir;
    BrowsingContext context;
    context.setThumbFolder(dir.path());
    QStringList newest;
    // 17 files of 1 MiB, 10 minutes apart, the oldest from 160 minutes ago. Without that one the
    // total is exactly 16 MiB, so the other 16 must stay. Ages counted in whole days would hardly
    // tell these files apart.
    for (int i = 0; i < 17; ++i) {
        const QString name = thumbName(i);
        QFile file(dir.path() + "/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(MiB));
        file.close();
        const QDateTime when = now.addSecs(-600 * i);
        QVERIFY(platform::setFileTimes(file.fileName(), when, when));
        if (i < 16)
            newest << name;
    }
    {
        IconView view(&context, nullptr, nullptr);
        view.set_capacity("16  MB");
    }
    newest.sort();
    QCOMPARE(listing(dir.path()), newest);
}

void TestIconView::capacityFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("capacity");
    QTest::newRow("spin box text") << "20  MB" << 20;
    QTest::newRow("zero") << "0  MB" << 0;
    QTest::newRow("largest") << "99  MB" << 99;
    QTest::newRow("bare number") << "42" << 42;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("other suffix") << "20 MB" << 0;
    // 40000 is above 32767, the largest signed 16-bit value, and gives 0, not a wrapped number.
    QTest::newRow("beyond 16 bits") << "40000  MB" << 0;
}

void TestIconView::capacityFromText()
{
    QFETCH(QString, text);
    QFETCH(int, capacity);
    GridFixture f;
    // Starting from 7 shows that unusable text sets the capacity to 0 and does not leave the old
    // value in place.
    f.view.set_capacity("7  MB");
    f.view.set_capacity(text);
    QCOMPARE(int(f.view.capacity()), capacity);
}

void TestIconView::capacityFromSpinBox()
{
    GridFixture f;
    QSpinBox spinBox;
    spinBox.setRange(0, 99);
    spinBox.setSuffix("  MB");
    spinBox.setValue(16);
    // This overload sends the text with its suffix, so 20 arrives as "20  MB". The names are
    // matched at run time: a misspelt signal or slot would still compile and show up as a capacity
    // that does not change.
    connect(&spinBox, SIGNAL(valueChanged(const QString &)), &f.view, SLOT(set_capacity(QString)));
    spinBox.setValue(20);
    QCOMPARE(int(f.view.capacity()), 20);
    spinBox.setValue(0);
    QCOMPARE(int(f.view.capacity()), 0);
}

void TestIconView::capacityFollowsStoredPreference()
{
    QSettings settings("turvanelo", "turva_preferencedlg");
    // A value stored earlier would hide the default of 16, so the key is removed first. sync()
    // writes the change out before a new view reads the preference.
    settings.remove("thumbnail/spinBox_folderSize_SE");
    settings.sync();
    {
        GridFixture f;
        QCOMPARE(int(f.view.capacity()), 16);
    }
    settings.setValue("thumbnail/spinBox_folderSize_SE", 42);
    settings.sync();
    {
        GridFixture f;
        QCOMPARE(int(f.view.capacity()), 42);
    }
    // Text that is no number falls back to 16 here, while set_capacity() turns such text into 0.
    settings.setValue("thumbnail/spinBox_folderSize_SE", "many");
    settings.sync();
    QCOMPARE(int(IconView::storedCapacity()), 16);
    settings.remove("thumbnail/spinBox_folderSize_SE");
}

void TestIconView::producersMakeThumbnailsAndAreDeleted()
{
    GridFixture f;
    f.addPictures({"a.jpg", "b.jpg", "c.jpg"});
    f.view.start_thumb_thread();
    // A restart asks the first to stop; both go once finished.
    f.view.start_thumb_thread();
    QVERIFY(f.view.producerCount() >= 1);
    QTRY_COMPARE(f.view.producerCount(), 0);
    for (int row = 0; row < 3; ++row)
        QVERIFY2(QFile::exists(f.thumb(row)), qPrintable(f.thumb(row)));
}

void TestIconView::batchesMakeTheirRowsOnly()
{
    GridFixture f;
    f.addPictures({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    // Row 17 is past the 4 records and has to be passed over without keeping rows 2 and 0 from
    // being made.
    f.view.timer_viewportThumb_timeout_slot({2, 0, 17});
    QCOMPARE(f.view.batchCount(), 1);
    QTRY_COMPARE(f.view.batchCount(), 0);
    QVERIFY(QFile::exists(f.thumb(0)));
    QVERIFY(!QFile::exists(f.thumb(1)));
    QVERIFY(QFile::exists(f.thumb(2)));
    QVERIFY(!QFile::exists(f.thumb(3)));

    // Two batches in quick succession are both deleted.
    f.view.timer_viewportThumb_timeout_slot({1});
    f.view.timer_viewportThumb_timeout_slot({3});
    QTRY_COMPARE(f.view.batchCount(), 0);
    QVERIFY(QFile::exists(f.thumb(3)));
}

void TestIconView::badPictureIsNotQueuedAgain()
{
    GridFixture f;
    f.addPictures({"a.jpg"});
    QFile bad(f.current_dir + "/bad.jpg");
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    f.list.append(JpgInfo::newEntry("bad.jpg", false));

    f.view.timer_viewportThumb_timeout_slot({1});
    QTRY_COMPARE(f.view.batchCount(), 0);
    QVERIFY(!QFile::exists(f.thumb(1)));
    // Its empty cell asks again after every repaint; no new thread is made for it.
    f.view.timer_viewportThumb_timeout_slot({1});
    QCOMPARE(f.view.batchCount(), 0);
    // Another folder load tries it once more.
    f.view.stop_viewport_threads();
    f.view.timer_viewportThumb_timeout_slot({1});
    QCOMPARE(f.view.batchCount(), 1);
    QTRY_COMPARE(f.view.batchCount(), 0);
}

// A cell whose thumbnail the folder walk is making is painted empty again and again meanwhile;
// that starts no batch of its own, and the walk's result repaints it.
void TestIconView::cellTheWalkIsMakingWaitsForIt()
{
    heldpicture::usePlugin();
    GridFixture f;
    // Decoding slow.dds waits until the hold is released, which keeps the walk in the middle of
    // row 0 as long as the test needs. The hold is declared after the fixture, so it is destroyed
    // before the folder it lies in.
    heldpicture::Hold hold(f.cache.path() + "/hold");
    QVERIFY(heldpicture::write(f.current_dir + "/slow.dds", QSize(64, 48), hold));
    f.list.append(JpgInfo::newEntry("slow.dds", false));
    f.addPictures({"a.jpg"});
    f.view.start_thumb_thread();
    // Wait until the walk is decoding the picture; asked any earlier, the request for row 0 could
    // start a batch of its own.
    QTRY_VERIFY(hold.started() >= 1);

    for (int i = 0; i < 5; ++i) {
        f.view.timer_viewportThumb_timeout_slot({0});
        QCOMPARE(f.view.batchCount(), 0);
        QCoreApplication::processEvents();
    }
    hold.release();
    QTRY_COMPARE(f.view.producerCount(), 0);
    QTRY_COMPARE(f.view.batchCount(), 0);
    QVERIFY(QFile::exists(f.thumb(0)));
    QVERIFY(QFile::exists(f.thumb(1)));
}

// update_iconView() takes rows of the browsed list, while the view shows a proxy that hides and
// reorders them. Here the cells run item5, item4, item2, item1, item0, so list row 1 is the fourth
// cell.
void TestIconView::repaintFollowsTheProxy()
{
    GridFixture f;
    QStandardItemModel model(6, 1);
    for (int row = 0; row < 6; ++row)
        model.setData(model.index(row, 0), QString("item%1").arg(row));
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setFilterRegularExpression("^item[^3]$"); // list row 3 is hidden
    proxy.sort(0, Qt::DescendingOrder);
    f.view.setGridSize(QSize(120, 110));
    f.view.setModel(&proxy);
    f.view.resize(500, 400);
    f.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    PaintSpy spy;
    f.view.viewport()->installEventFilter(&spy);
    // Lay out and paint now what the show left pending, so that only the calls below paint.
    f.view.doItemsLayout();
    f.view.viewport()->repaint();
    QVERIFY(!spy.region.isEmpty());
    QCoreApplication::processEvents();

    spy.region = QRegion();
    f.view.update_iconView(1);
    const QRect expected = f.view.visualRect(proxy.mapFromSource(model.index(1, 0)));
    QTRY_VERIFY(!spy.region.isEmpty());
    QVERIFY(spy.region.contains(expected));
    QVERIFY(!spy.region.intersects(f.view.visualRect(proxy.index(0, 0))));

    spy.region = QRegion();
    // Row 3 is hidden by the filter and row 40 does not exist, so neither may cause painting.
    // Taken as a row of the view, 3 would repaint item1.
    f.view.update_iconView(3);
    f.view.update_iconView(40);
    // A shown cell updated last (list row 5, the first cell): its paint carries whatever the two
    // calls before it asked for.
    f.view.update_iconView(5);
    const QRect first = f.view.visualRect(proxy.index(0, 0));
    QTRY_VERIFY(!spy.region.isEmpty());
    QVERIFY((spy.region - QRegion(first)).isEmpty());
}

void TestIconView::dropsOnCellsOnly()
{
    GridFixture f;
    DropModel model(2, 1);
    for (int row = 0; row < 2; ++row)
        model.setData(model.index(row, 0), QString("item%1").arg(row));
    f.view.setGridSize(QSize(120, 110));
    f.view.setModel(&model);
    f.view.setDragDropMode(QAbstractItemView::DragDrop);
    f.view.resize(500, 400);
    f.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));

    QMimeData data;
    data.setData("application/x-test", "x");
    const QPoint onCell = f.view.visualRect(model.index(1, 0)).center();
    // Two cells 120 wide leave this part of the view empty; the next line makes sure of it.
    const QPoint empty(450, 350);
    QVERIFY(!f.view.indexAt(empty).isValid());

    QDropEvent emptyDrop(empty, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.view.viewport(), &emptyDrop);
    QVERIFY(!emptyDrop.isAccepted());
    QVERIFY(model.drops.isEmpty());

    // A drag reaches a widget as enter, move and drop, and the drop on the cell is sent in that
    // order. sendEvent() delivers directly, so the model can be checked right after.
    QDragEnterEvent enter(onCell, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.view.viewport(), &enter);
    QDragMoveEvent move(onCell, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.view.viewport(), &move);
    QDropEvent cellDrop(onCell, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.view.viewport(), &cellDrop);
    QCOMPARE(model.drops, QList<int>{1});
}

VEMLARIX_TEST_MAIN(TestIconView)
#include "tst_iconview.moc"
