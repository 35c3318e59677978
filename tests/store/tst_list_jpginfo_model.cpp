/*
 * Checks List_jpgInfo_model against a temporary folder: cell values, decorations, thumbnail
 * requests, drags, drops and row announcements. Each test builds a ModelFixture, writes records
 * straight into the browsing context's list through a reference, and then asks the model as a view
 * would. The cell makers are replaced by recorders, so no painting takes place and a test can read
 * which arguments the model passed. Signals are captured with QSignalSpy; where timing matters,
 * the test decides when the event loop runs.
 */
#include "testsupport.h"

#include "store/browsingcontext.h"
#include "store/list_jpginfo_model.h"
#include "store/lji_manager.h"
#include "store/thumbnailname.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace {

// Creates or truncates the file and fills it with size bytes of 'x'. With size 0 the write returns
// 0, which still counts as success.
bool touch(const QString &path, int size = 0)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QByteArray(size, 'x')) == size;
}

JpgInfo entry(const QString &name, bool folder)
{
    return JpgInfo::newEntry(name, folder);
}

// Spaces are stripped first, so payloads can be written in groups of eight digits, one group for
// each 32-bit row number.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// One recorded call of the folder maker. The skin is kept as the pointer it came as, so a test can
// look at the value again after the model's skin has changed.
struct FolderCall
{
    QString name;
    int w, h, text, mode;
    int *skin;
};
// One recorded call of the file maker; it adds the thumbnail path, which is empty for a picture
// whose thumbnail is missing.
struct FileCall
{
    QString thumb, name;
    int w, h, text, mode;
    int *skin;
};

} // namespace

Q_DECLARE_METATYPE(Qt::DropAction)

// The browsing context the model reads, around one temporary folder.
struct ModelFixture
{
    QTemporaryDir tmp;
    QTemporaryDir thumbs;
    QString dir = tmp.path();
    QString thumb_dir = thumbs.path();
    QSize box = QSize(120, 90);
    BrowsingContext browsing;
    // A reference to the context's own records. Assigning to it changes what the model reads
    // without any model signal, which is enough for tests that ask for cells directly.
    QList<JpgInfo> &list = *browsing.records();
    Lji_manager store{&browsing};
    List_jpgInfo_model model{&browsing};
    QList<FolderCall> folderCalls;
    QList<FileCall> fileCalls;

    ModelFixture()
    {
        browsing.setFolder(dir);
        browsing.setThumbFolder(thumb_dir);
        browsing.setThumbBox(box);
        browsing.setNameFilters({"*.jpg"});
        browsing.setCategories({{1, "Family"}, {2, "Friends"}}, {1, 2});

        model.set_text_height(18);
        model.set_smooth_thumbnails(true);
        model.set_skin_style(2);
        model.lji_manager_ptr = &store;

        ListCellValueMakers makers;
        // Packs both arguments into a QSize, so a test can compare stars and maximum in a single
        // value: 4 stars of 5 become QSize(4, 5).
        makers.rating = [](int stars, int max) { return QVariant(QSize(stars, max)); };
        // The lambdas hold this, so the fixture has to stay at its address for as long as the
        // model may call them.
        makers.folder = [this](const QString &n, int w, int h, int t, int m, int *s) {
            folderCalls.append({n, w, h, t, m, s});
            return QVariant(QStringLiteral("folder:") + n);
        };
        makers.file = [this](const QString &p, const QString &n, int w, int h, int t, int m, int *s) {
            fileCalls.append({p, n, w, h, t, m, s});
            return QVariant(QStringLiteral("file:") + n);
        };
        model.set_cell_value_makers(makers);
    }
    QVariant cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return model.data(model.index(row, column), role);
    }
    // Writes ten bytes of 'x' at the place where the thumbnail of that picture is looked for. That
    // is no image, but the recording makers take the path alone and decode nothing.
    void addThumbnail(const QString &name) { touch(thumbnailFilePath(thumb_dir, dir, name), 10); }
};

class TestListJpgInfoModel : public QObject
{
    Q_OBJECT

private slots:
    // The drop signal carries a Qt::DropAction, and QSignalSpy can record an argument only if its
    // type is registered with the meta-object system.
    void initTestCase() { qRegisterMetaType<Qt::DropAction>("Qt::DropAction"); }

    void shape()
    {
        ModelFixture f;
        f.list = {entry("d", true), entry("a.jpg", false)};
        QCOMPARE(f.model.rowCount(), 2);
        QCOMPARE(f.model.columnCount(), 10);
        const QStringList headers = {"Name", "Type",     "Caption", "Size (KB)",
                                     "Date", "Category", "Rating",  "Tooltip"};
        // The list names eight of the ten columns. For columns 8 and 9, value() yields an empty
        // string, which an invalid header also converts to; the next check tells invalid from
        // empty.
        for (int c = 0; c < 10; ++c)
            QCOMPARE(f.model.headerData(c, Qt::Horizontal).toString(), headers.value(c));
        QVERIFY(!f.model.headerData(8, Qt::Horizontal).isValid());
        QVERIFY(!f.model.headerData(0, Qt::Vertical).isValid());
        QVERIFY(!f.model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
        QVERIFY(!f.model.data(QModelIndex()).isValid());
        QVERIFY(!f.cell(1, 9).isValid());
        QCOMPARE(f.model.mimeTypes(), (QStringList{"application/copy_cut_row.list", "text/uri-list"}));
        QCOMPARE(f.model.supportedDropActions(), Qt::CopyAction | Qt::MoveAction);
        // The invalid index stands for the empty area of the view: it accepts a drop as far as its
        // flags go, but cannot be dragged.
        QVERIFY(f.model.flags(QModelIndex()) & Qt::ItemIsDropEnabled);
        QVERIFY(!(f.model.flags(QModelIndex()) & Qt::ItemIsDragEnabled));
        const Qt::ItemFlags cellFlags = f.model.flags(f.model.index(1, 3));
        QVERIFY(cellFlags & Qt::ItemIsDragEnabled && cellFlags & Qt::ItemIsDropEnabled &&
                cellFlags & Qt::ItemIsSelectable && cellFlags & Qt::ItemIsEnabled);
    }

    void textColumns_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("name") << "a.jpg" << false << 0 << QVariant("a.jpg");
        // The type is what follows the first dot, not the last: "photo.tar.jpg" gives "tar.jpg".
        QTest::newRow("type of a picture") << "photo.tar.jpg" << false << 1 << QVariant("tar.jpg");
        QTest::newRow("type without a dot") << "README" << false << 1 << QVariant("");
        // A folder reports "Folder" even if its name has a dot in it.
        QTest::newRow("type of a folder") << "Trips.2019" << true << 1 << QVariant("Folder");
        // The separator stands before each caption, the first included, so "Hi" and "Ho" read ";
        // Hi; Ho".
        QTest::newRow("captions") << "a.jpg" << false << 2 << QVariant("; Hi; Ho");
        // For the ids 0, 1, 2, 77, 0 the leading 0 leaves no trace, 1 and 2 give their names, and
        // 77 and the last 0 each add a separator with nothing behind it.
        QTest::newRow("categories") << "a.jpg" << false << 5 << QVariant("Family; Friends; ; ");
        QTest::newRow("rating") << "a.jpg" << false << 6 << QVariant(QSize(4, 5));
        QTest::newRow("folder rating") << "Trips" << true << 6 << QVariant(QSize(4, 5));
        // Markup is stripped from the details: the first caption gives "World", and the second,
        // without details, leaves its bare separator.
        QTest::newRow("caption details") << "a.jpg" << false << 7 << QVariant("; World; ");
    }

    void textColumns()
    {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        QFETCH(int, column);
        QFETCH(QVariant, expected);
        ModelFixture f;
        JpgInfo e = entry(name, folder);
        // The same rating, ids and captions go into the entry for every data row, so a row differs
        // just in name, kind and column.
        e.rating = 4;
        e.categories = {0, 1, 2, 77, 0};
        e.list_tiption.append(Tiption("Hi", "<p><b>World</b></p>", "", QPoint(), QFont(), Qt::red, 255));
        e.list_tiption.append(Tiption("Ho", "", "", QPoint(), QFont(), Qt::red, 255));
        f.list = {e};
        QCOMPARE(f.cell(0, column), expected);
    }

    void emptyTexts()
    {
        ModelFixture f;
        f.list = {entry("a.jpg", false)};
        // Compared as strings, so an invalid value, a null string and an empty one all pass here.
        for (int column : {2, 5, 7})
            QCOMPARE(f.cell(0, column).toString(), QString());
    }

    void sizeAndDate_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<qint64>("kb");
        // Sizes are whole units of 1024 bytes, rounded down: 1023 gives 0, and 3071, one byte
        // short of three units, gives 2.
        QTest::newRow("below one KB") << 1023 << qint64(0);
        QTest::newRow("two KB") << 2048 << qint64(2);
        QTest::newRow("rounded down") << 3071 << qint64(2);
    }

    void sizeAndDate()
    {
        QFETCH(int, bytes);
        QFETCH(qint64, kb);
        ModelFixture f;
        QVERIFY(touch(f.dir + "/p.jpg", bytes));
        const QDateTime when(QDate(2020, 2, 29), QTime(23, 59, 58));
        QFile file(f.dir + "/p.jpg");
        // setFileTime needs an open file. ReadWrite keeps the content, whereas WriteOnly alone
        // would truncate it and spoil the size checked below.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
        file.close();
        QVERIFY(QDir(f.dir).mkdir("sub"));
        f.list = {entry("sub", true), entry("p.jpg", false)};
        QCOMPARE(f.cell(1, 3), QVariant(kb));
        QCOMPARE(f.cell(1, 4).toDateTime(), when);
        // A folder has no size at all, rather than a size of 0, but it does have a date.
        QVERIFY(!f.cell(0, 3).isValid());
        QVERIFY(f.cell(0, 4).toDateTime().isValid());
    }

    void filterColumn()
    {
        ModelFixture f;
        f.list = {entry("a.jpg", false), entry("B.jpg", false)};
        // isNull rather than isEmpty: a row outside the filter must yield no text, not an empty
        // one.
        QVERIFY(f.cell(0, 8).toString().isNull());
        f.browsing.setFilterNames({"a.jpg", "b.jpg"});
        QCOMPARE(f.cell(0, 8).toString(), QStringLiteral("yes"));
        // The filter compares names with letter case: "b.jpg" in the filter does not select
        // "B.jpg".
        QVERIFY(f.cell(1, 8).toString().isNull());
    }

    void otherRoles()
    {
        ModelFixture f;
        QVERIFY(QDir(f.dir).mkdir("Trips"));
        QVERIFY(touch(f.dir + "/a.jpg", 10));
        f.list = {entry("Trips", true), entry("a.jpg", false)};
        // Column 9 has no display value, yet the folder and colour roles must answer there too,
        // since they depend on the row alone.
        for (int column : {0, 4, 9}) {
            QCOMPARE(f.cell(0, column, List_jpgInfo_model::FolderRole), QVariant(true));
            QCOMPARE(f.cell(1, column, List_jpgInfo_model::FolderRole), QVariant(false));
            QCOMPARE(f.cell(0, column, Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
            QVERIFY(!f.cell(1, column, Qt::ForegroundRole).isValid());
        }
        QCOMPARE(f.cell(1, 3, Qt::ToolTipRole).toString(), f.store.make_tooltip_html(f.dir, "a.jpg"));
        QVERIFY(f.cell(1, 3, Qt::ToolTipRole).toString().startsWith("<p><b>a.jpg</b></p>"));
        QVERIFY(f.cell(0, 0, Qt::ToolTipRole).toString().startsWith("<p><b>Trips</b></p>"));
        QVERIFY(!f.cell(1, 0, Qt::EditRole).isValid());
    }

    void decorations()
    {
        ModelFixture f;
        f.list = {entry("Trips", true), entry("a.jpg", false)};
        f.addThumbnail("a.jpg");
        QSignalSpy spy(&f.model, &List_jpgInfo_model::timer_viewportThumb_timeout_sig);

        QCOMPARE(f.cell(0, 0, Qt::DecorationRole), QVariant("folder:Trips"));
        QCOMPARE(f.folderCalls.size(), 1);
        // This reference into the recorded calls, like the one for files below, holds only while
        // no further call of that kind is appended.
        const FolderCall &d = f.folderCalls.at(0);
        QCOMPARE(d.name, QStringLiteral("Trips"));
        QCOMPARE(QSize(d.w, d.h), f.box);
        QCOMPARE(d.text, 18);
        // The mode follows set_smooth_thumbnails: 1 while it is on, as the fixture leaves it, and
        // 0 for the picture cell asked for after it is switched off.
        QCOMPARE(d.mode, 1);
        QCOMPARE(*d.skin, 2);

        f.model.set_smooth_thumbnails(false);
        QCOMPARE(f.cell(1, 3, Qt::DecorationRole), QVariant("file:a.jpg"));
        QCOMPARE(f.fileCalls.size(), 1);
        const FileCall &c = f.fileCalls.at(0);
        QCOMPARE(c.thumb, thumbnailFilePath(f.thumb_dir, f.dir, "a.jpg"));
        QVERIFY(QFile::exists(c.thumb));
        QCOMPARE(c.name, QStringLiteral("a.jpg"));
        QCOMPARE(QSize(c.w, c.h), f.box);
        QCOMPARE(c.mode, 0);
        QCOMPARE(*c.skin, 2);
        // The cells paint with the skin of the moment.
        f.model.set_skin_style(1);
        QCOMPARE(*d.skin, 1);
        QCOMPARE(*c.skin, 1);

        // No batch waits for its timer: nothing was missing.
        QTimer *batchTimer = f.model.findChild<QTimer *>();
        QVERIFY(batchTimer);
        QVERIFY(!batchTimer->isActive());
        // Runs anything queued for the next pass of the event loop; without it a late request
        // would escape the count below.
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 0);
    }

    // Rows 0 to 19 lack a thumbnail and row 20 has one. Cells are asked for from the last row up,
    // and the batch must list the rows in that order of asking: 19 down to 0, without 20.
    void missingThumbnailsGoOutInOneBatch()
    {
        ModelFixture f;
        for (int i = 0; i < 20; ++i)
            f.list.append(entry(QString("p%1.jpg").arg(i, 2, 10, QChar('0')), false));
        f.list.append(entry("has.jpg", false));
        f.addThumbnail("has.jpg");
        QSignalSpy spy(&f.model, &List_jpgInfo_model::timer_viewportThumb_timeout_sig);
        // Every picture has a cell, to be seen and selected; only the one with a thumbnail has its path.
        for (int i = 20; i >= 0; --i) {
            QCOMPARE(f.cell(i, 0, Qt::DecorationRole), QVariant("file:" + f.list.at(i).filename));
            QCOMPARE(f.fileCalls.last().thumb.isEmpty(), i != 20);
        }
        // Row 7 is already queued; asking for it ten more times must not add it to the batch
        // again.
        for (int column = 0; column < 10; ++column)
            f.cell(7, column, Qt::DecorationRole);
        QVERIFY(spy.wait(kTryTimeout));
        QCOMPARE(spy.count(), 1);
        QList<int> expected;
        for (int i = 19; i >= 0; --i)
            expected << i;
        QCOMPARE(spy.at(0).at(0).value<QList<int>>(), expected);

        // Once out, a row that is still missing is queued again.
        f.cell(3, 0, Qt::DecorationRole);
        QVERIFY(spy.wait(kTryTimeout));
        QCOMPARE(spy.at(1).at(0).value<QList<int>>(), QList<int>{3});
    }

    // A folder's first cells ask for their thumbnails on the event loop's next pass, after the
    // paint that found them missing; only later batches wait for the view to settle.
    void firstBatchOfEachFolderGoesOutOnTheNextPass()
    {
        ModelFixture f;
        QSignalSpy spy(&f.model, &List_jpgInfo_model::timer_viewportThumb_timeout_sig);
        for (const QStringList &names : {QStringList{"p0.jpg", "p1.jpg"}, QStringList{"q0.jpg"}}) {
            // Replacing the list inside reset_list plays the part of opening a folder. The second
            // round shows that the reset makes the next batch count as a first one again.
            f.model.reset_list([&] {
                f.list.clear();
                for (const QString &n : names)
                    f.list.append(entry(n, false));
            });
            // Makes the counts below apply to this round alone.
            spy.clear();
            for (int row = 0; row < names.size(); ++row)
                f.cell(row, 0, Qt::DecorationRole);
            // Nothing may be emitted from within data(), since a view calls it while painting.
            QCOMPARE(spy.count(), 0);
            QCoreApplication::processEvents();
            QCOMPARE(spy.count(), 1);
            QCOMPARE(spy.at(0).at(0).value<QList<int>>().size(), names.size());
        }
    }

    // Row 0 is asked for while scrolling and so is not queued; row 1 is queued and then cleared.
    // The event loop does not run in between, so no batch can leave before the clear.
    void nothingQueuedWhileScrollingOrCleared()
    {
        ModelFixture f;
        f.list = {entry("a.jpg", false), entry("b.jpg", false)};
        QSignalSpy spy(&f.model, &List_jpgInfo_model::timer_viewportThumb_timeout_sig);
        f.model.set_scrolling(true);
        f.cell(0, 0, Qt::DecorationRole);
        f.model.set_scrolling(false);
        f.cell(1, 0, Qt::DecorationRole);
        f.model.rows_viewportItems_clear();
        // Called directly instead of waiting for the timer. The signal goes out even with nothing
        // queued, carrying an empty list.
        f.model.timer_viewportThumb_timeout();
        QCOMPARE(spy.count(), 1);
        QVERIFY(spy.at(0).at(0).value<QList<int>>().isEmpty());
    }

    void dragPayload()
    {
        ModelFixture f;
        for (int i = 0; i < 8; ++i)
            f.list.append(entry(QString("p%1.jpg").arg(i), false));
        QModelIndexList indexes;
        // Two rows with ten cells each, columns reversed, plus an invalid index: the payload must
        // still name each row once, as a big-endian 32-bit number, giving 8 bytes for rows 3 and
        // 5.
        for (int row : {3, 5})
            for (int column = 9; column >= 0; --column)
                indexes << f.model.index(row, column);
        indexes << QModelIndex();
        std::unique_ptr<QMimeData> data(f.model.mimeData(indexes));
        QCOMPARE(data->formats(), QStringList{"application/copy_cut_row.list"});
        QCOMPARE(data->data("application/copy_cut_row.list"), hex("00000003 00000005"));
    }

    void drops_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("row");
        // Row, column and parent follow dropMimeData: -1 and -1 with a valid parent mean onto that
        // item, while a row without a parent means the gap above that row. A parentRow of -1
        // stands for no parent.
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("parentRow");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("target");
        // The rows reach the signal in payload order, 3 before 2, and are not sorted.
        QTest::newRow("onto a folder")
            << hex("00000003 00000002") << -1 << -1 << 0 << true << QList<int>{3, 2} << "/Trips";
        // A picture is no drop target: nothing would be done with it.
        QTest::newRow("onto a picture") << hex("00000001") << -1 << -1 << 2 << false << QList<int>{} << "";
        QTest::newRow("between rows, above a picture")
            << hex("00000003") << 1 << 0 << -1 << false << QList<int>{} << "";
        QTest::newRow("between rows, above a folder")
            << hex("00000003") << 0 << 0 << -1 << true << QList<int>{3} << "/Trips";
        QTest::newRow("between rows, other column")
            << hex("00000003") << 1 << 2 << -1 << false << QList<int>{} << "";
        QTest::newRow("onto empty space") << hex("00000003") << -1 << -1 << -1 << false << QList<int>{} << "";
        // The list has four rows, 0 to 3, so row 4 is the gap after the last one and has no entry
        // to act as target.
        QTest::newRow("below the last row") << hex("00000003") << 4 << 0 << -1 << false << QList<int>{} << "";
        // Of the words, 4 is one past the end, FFFFFFFF reads as -1, 7FFFFFFF is far too large,
        // and the final two bytes are no full word. Row 1 alone remains, and the drop is still
        // taken.
        QTest::newRow("rows out of range left out") << hex("00000004 FFFFFFFF 00000001 7FFFFFFF 0000") << -1
                                                    << -1 << 0 << true << QList<int>{1} << "/Trips";
        QTest::newRow("only bad rows")
            << hex("00000009 FFFFFFFE") << -1 << -1 << 0 << false << QList<int>{} << "";
        QTest::newRow("empty payload") << QByteArray() << -1 << -1 << 0 << false << QList<int>{} << "";
    }

    void drops()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, parentRow);
        QFETCH(bool, taken);
        QFETCH(QList<int>, rows);
        QFETCH(QString, target);
        ModelFixture f;
        f.list = {entry("Trips", true), entry("a.jpg", false), entry("b.jpg", false), entry("c.jpg", false)};
        QSignalSpy spy(&f.model, &List_jpgInfo_model::drop);
        // The object must come from the model itself, because a plain QMimeData is refused
        // whatever it holds. Its payload is then replaced by the one under test.
        std::unique_ptr<QMimeData> data(f.model.mimeData({}));
        data->setData("application/copy_cut_row.list", payload);
        const QModelIndex parent = parentRow >= 0 ? f.model.index(parentRow, 0) : QModelIndex();
        QCOMPARE(f.model.dropMimeData(data.get(), Qt::MoveAction, row, column, parent), taken);
        QCOMPARE(spy.count(), taken ? 1 : 0);
        if (taken) {
            QCOMPARE(spy.at(0).at(0).value<QList<int>>(), rows);
            QCOMPARE(spy.at(0).at(1).toString(), f.dir + target);
            QCOMPARE(spy.at(0).at(2).value<Qt::DropAction>(), Qt::MoveAction);
        }
    }

    void dropsFromElsewhereRefused()
    {
        ModelFixture f;
        f.list = {entry("Trips", true), entry("a.jpg", false)};
        QSignalSpy spy(&f.model, &List_jpgInfo_model::drop);
        const QModelIndex trips = f.model.index(0, 0);

        // The same bytes from another program (a plain mime object) name nothing here.
        QMimeData foreign;
        foreign.setData("application/copy_cut_row.list", hex("00000001"));
        QVERIFY(!f.model.dropMimeData(&foreign, Qt::CopyAction, -1, -1, trips));
        QMimeData uris;
        uris.setUrls({QUrl::fromLocalFile(f.dir + "/a.jpg")});
        // The model lists text/uri-list among its types, yet a drop of file addresses must be
        // refused, both when asked beforehand and when it happens.
        QVERIFY(!f.model.dropMimeData(&uris, Qt::CopyAction, -1, -1, trips));
        QVERIFY(!f.model.canDropMimeData(&uris, Qt::CopyAction, -1, -1, trips));
        QCOMPARE(spy.count(), 0);

        // The ignore action is taken without a request.
        std::unique_ptr<QMimeData> own(f.model.mimeData({f.model.index(1, 0)}));
        QVERIFY(f.model.dropMimeData(own.get(), Qt::IgnoreAction, -1, -1, trips));
        QCOMPARE(spy.count(), 0);
        QVERIFY(f.model.dropMimeData(own.get(), Qt::CopyAction, -1, -1, trips));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(2).value<Qt::DropAction>(), Qt::CopyAction);
    }

    void rowAnnouncements()
    {
        ModelFixture f;
        f.list = {entry("a.jpg", false), entry("b.jpg", false)};
        QSignalSpy inserted(&f.model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&f.model, &QAbstractItemModel::rowsRemoved);
        // The list is changed first and the model told afterwards: insertRows(1, 2) announces two
        // rows already in place, as rows 1 to 2, and adds none itself. Removal works the same way
        // below.
        f.list.insert(1, entry("ab.jpg", false));
        f.list.insert(2, entry("ac.jpg", false));
        QVERIFY(f.model.insertRows(1, 2));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 1);
        QCOMPARE(inserted.at(0).at(2).toInt(), 2);
        f.list.removeAt(0);
        QVERIFY(f.model.notifyRowsRemoved(0, 1));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(1).toInt(), 0);
        QCOMPARE(removed.at(0).at(2).toInt(), 0);
        // Two rows, plus two inserted, less one removed: the count comes from the shared list.
        QCOMPARE(f.model.rowCount(), 3);
        // The generic removal stays the toolkit's: it removes nothing.
        QVERIFY(!f.model.removeRows(0, 1));
        QCOMPARE(removed.count(), 1);
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included at the end for
// its slots to be compiled in.
VEMLARIX_TEST_MAIN(TestListJpgInfoModel)
#include "tst_list_jpginfo_model.moc"
