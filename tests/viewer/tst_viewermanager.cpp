/*
 * Checks how several picture viewers share one file selection: the slot arithmetic by itself, then
 * the manager that loads, moves, clears and synchronises real viewer widgets. The fixture stands
 * in for the window: it owns the viewer array, the count and the current viewer, and the manager
 * reads and writes them through two callbacks. A change of selection reaches the manager through a
 * signal, so a test selects rows and then compares the file names the viewers report. File names
 * are there at once, while pictures arrive later, so checks on pictures or scroll ranges must
 * wait.
 */
#include "testsupport.h"

#include "store/browsingcontext.h"
#include "store/folderlist.h"
#include "store/jpginfo.h"
#include "viewer/fileinfotextitem.h"
#include "viewer/imageviewer.h"
#include "viewer/overlaymath.h"
#include "viewer/viewermanager.h"
#include "viewer/viewerslots.h"
#include "viewer/zoommath.h"

#include <QItemSelectionModel>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardItemModel>
#include <algorithm>
#include <iterator>
#include <memory>

using Plan = QList<QPair<int, int>>;
// The alias is needed because the comma inside the pair would split the macro argument in two. The
// order within a pair depends on the function under test: fillPlan gives (index in rows, viewer
// slot), the read-ahead functions give (viewer slot, table row).
Q_DECLARE_METATYPE(Plan)

namespace {

// Slot numbers of the original viewers after rotating four slots.
QList<int> rotated(int n, int s)
{
    // Only the first n cells take part in the rotation. With n = 3 and s = 2 the result is 2, 0,
    // 1, 3: slot 3 keeps its place.
    int cells[4] = {0, 1, 2, 3};
    viewerslots::rotateLeft(cells, n, s);
    return {cells[0], cells[1], cells[2], cells[3]};
}

} // namespace

// Qt Test runs initTestCase once, but init and cleanup around every test function and every data
// row. Widgets, model and selection are therefore fresh each time, while the picture files and the
// records in list carry over from one test to the next.
class TestViewerManager : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    QString dir;
    // The folder and its records, as the window browses them.
    BrowsingContext browsing;
    // Must stay declared after browsing, since members are initialised in declaration order and
    // this reference binds to the records browsing holds. Viewers and browsing context thus work
    // on the same records.
    QList<JpgInfo> &list = *browsing.records();
    QStandardItemModel model;
    std::unique_ptr<QItemSelectionModel> selection;
    // The index is the slot on screen. Slots from num_viewers upward are not shown but still hold
    // live viewers, and shrinking reorders the array, so a test that follows one viewer must keep
    // its pointer, not its index.
    ImageViewer *image_viewer[4] = {};
    ImageViewer *current_viewer = nullptr;
    int num_viewers = 1;
    std::unique_ptr<QSplitter> main;
    QSplitter *left = nullptr, *right = nullptr;
    std::unique_ptr<ViewerManager> manager;

    // Table rows: the folder "sub", then a.png to f.png.
    const QStringList names{"sub", "a.png", "b.png", "c.png", "d.png", "e.png", "f.png"};

    // Selects whole rows, both columns, in the order given; that order matters, as viewers are
    // filled in it. All rows go in with one call, so the manager hears of one change and not one
    // per row.
    void select(const QList<int> &rows,
                QItemSelectionModel::SelectionFlags how = QItemSelectionModel::ClearAndSelect)
    {
        QItemSelection s;
        for (int r : rows)
            s.select(model.index(r, 0), model.index(r, 1));
        selection->select(s, how);
    }

    // Covers the shown slots only. A viewer beyond num_viewers has to be checked on its own.
    QStringList shown() const
    {
        QStringList fns;
        for (int i = 0; i < num_viewers; ++i)
            fns << image_viewer[i]->get_current_fn();
        return fns;
    }

    QList<QWidget *> widgetsOf(QSplitter *s) const
    {
        QList<QWidget *> w;
        for (int i = 0; i < s->count(); ++i)
            w << s->widget(i);
        return w;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        dir = tmp.path();
        browsing.setFolder(dir);
        QVERIFY(QDir(dir).mkdir("sub"));
        list.append(JpgInfo::newEntry("sub", true));
        for (int i = 1; i < names.size(); ++i) {
            QVERIFY(!testsupport::writePicture(dir, names.at(i), QSize(300, 200), "PNG").isEmpty());
            list.append(JpgInfo::newEntry(names.at(i), false));
        }
        // The table rows come from names, which is written in the order wanted here, folder first;
        // the records are put in order by the sort.
        folderlist::sortList(list);
    }

    void init()
    {
        model.clear();
        for (const QString &n : names)
            model.appendRow({new QStandardItem(n), new QStandardItem("x")});
        selection.reset(new QItemSelectionModel(&model));
        main.reset(new QSplitter(Qt::Horizontal));
        left = new QSplitter(Qt::Vertical, main.get());
        right = new QSplitter(Qt::Vertical, main.get());
        // Building a splitter or viewer with main as parent also inserts it there. Clearing the
        // parent takes it out again, so main starts empty, but it also leaves the widget without
        // an owner, which cleanup has to make up for.
        left->setParent(nullptr);
        right->setParent(nullptr);
        for (ImageViewer *&v : image_viewer) {
            v = new ImageViewer(main.get());
            v->set_shared_list(&list);
            v->current_dir = dir;
            v->setParent(nullptr);
        }
        main->insertWidget(0, image_viewer[0]);
        num_viewers = 1;
        current_viewer = image_viewer[0];
        // The first callback builds a new copy of the state at each call, so a test may assign
        // current_viewer directly and the manager sees it the next time it asks. The second writes
        // all three parts back, keeping array, count and current viewer consistent.
        manager.reset(new ViewerManager(
            [this] {
                ViewerManager::State state;
                std::copy(std::begin(image_viewer), std::end(image_viewer), state.viewers.begin());
                state.count = num_viewers;
                state.current = current_viewer;
                return state;
            },
            [this](const ViewerManager::State &state) {
                std::copy(state.viewers.begin(), state.viewers.end(), std::begin(image_viewer));
                num_viewers = state.count;
                current_viewer = state.current;
            }));
        manager->set_views(&model, selection.get());
        manager->set_splitters(main.get(), left, right);
        manager->set_browsing(&browsing);
        // Only the deselected indexes are handed over; what is selected has to be read from the
        // selection model. With the manager as context object the connection ends when the manager
        // is destroyed.
        connect(selection.get(), &QItemSelectionModel::selectionChanged, manager.get(),
                [this](const QItemSelection &, const QItemSelection &deselected) {
                    manager->fileSelected(deselected.indexes());
                });
        main->resize(600, 400);
        // The isVisible checks hold only for widgets within a window that is itself shown.
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    }

    void cleanup()
    {
        // The manager goes first, because it was given pointers to the selection model, the
        // splitters and the viewers deleted below.
        manager.reset();
        selection.reset();
        // Viewers outside the splitters have no parent: delete them first.
        QList<QWidget *> owned{left, right};
        for (ImageViewer *v : image_viewer)
            owned << v;
        // A widget that has a parent is skipped, since it is deleted along with main; deleting
        // only the parentless ones here frees each widget once.
        for (QWidget *w : owned)
            if (!w->parentWidget())
                delete w;
        main.reset();
    }

    void shrinkRotation_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("4 to 1, slot 3 current") << 4 << 1 << 3 << QList<int>{3, 0, 1, 2};
        // A rotation by 2 is enough: slot 3 lands at position 1, the last one shown. The expected
        // orders rotate by the smaller of the current slot and n - count, so viewers move no
        // further than needed.
        QTest::newRow("4 to 2, slot 3 current") << 4 << 2 << 3 << QList<int>{2, 3, 0, 1};
        QTest::newRow("4 to 2, slot 1 current") << 4 << 2 << 1 << QList<int>{1, 2, 3, 0};
        QTest::newRow("4 to 3, slot 0 current") << 4 << 3 << 0 << QList<int>{0, 1, 2, 3};
        QTest::newRow("3 to 1, slot 2 current") << 3 << 1 << 2 << QList<int>{2, 0, 1, 3};
        QTest::newRow("2 to 1, slot 0 current") << 2 << 1 << 0 << QList<int>{0, 1, 2, 3};
        // With -1 the expected rotation is n - count, here 3, which keeps the last viewers.
        QTest::newRow("no current viewer") << 4 << 1 << -1 << QList<int>{3, 0, 1, 2};
    }

    void shrinkRotation()
    {
        QFETCH(int, n);
        QFETCH(int, count);
        QFETCH(int, current);
        QFETCH(QList<int>, order);
        const QList<int> after = rotated(n, viewerslots::shrinkRotation(n, count, current));
        QCOMPARE(after, order);
        if (current >= 0)
            QVERIFY(after.indexOf(current) < count); // the current viewer stays shown
    }

    void fillPlan_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("viewers");
        QTest::addColumn<Plan>("plan");
        QTest::newRow("all empty") << QStringList{"a", "b"} << QStringList{"", "", ""}
                                   << Plan{{0, 0}, {1, 1}};
        // Row 2, "c", is already shown in slot 2, so neither is used again: "a" and "b" take slots
        // 0 and 1, "d" takes slot 3, and "e" and "f" find no viewer.
        QTest::newRow("six rows, one shown in slot 2")
            << QStringList{"a", "b", "c", "d", "e", "f"} << QStringList{"", "", "c", ""}
            << Plan{{0, 0}, {1, 1}, {3, 3}};
        QTest::newRow("shown rows stay") << QStringList{"b", "a"} << QStringList{"a", "b"} << Plan{};
        // This row also tells the two halves of a pair apart: row 0 goes to viewer 1, because "a"
        // does not count as "A".
        QTest::newRow("names are case-sensitive") << QStringList{"A"} << QStringList{"a", ""} << Plan{{0, 1}};
        QTest::newRow("more rows than viewers")
            << QStringList{"a", "b", "c"} << QStringList{""} << Plan{{0, 0}};
    }

    void fillPlan()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, viewers);
        QFETCH(Plan, plan);
        QCOMPARE(viewerslots::fillPlan(rows, viewers), plan);
    }

    void readAhead_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("shownRow"); // max row when forward, min row when backward
        QTest::addColumn<int>("viewers");
        QTest::addColumn<Plan>("plan");
        // Folder rows 0 and 1, pictures 2 to 9.
        QTest::newRow("next page") << true << 4 << 2 << Plan{{0, 5}, {1, 6}};
        // Only row 9 is left after row 8, so the second viewer gets nothing; a page that has begun
        // does not wrap.
        QTest::newRow("next page cut at the end") << true << 8 << 2 << Plan{{0, 9}};
        QTest::newRow("at the last picture wraps to the first")
            << true << 9 << 3 << Plan{{0, 2}, {1, 3}, {2, 4}};
        QTest::newRow("nothing shown starts at the first picture") << true << -1 << 1 << Plan{{0, 2}};
        QTest::newRow("previous page") << false << 6 << 2 << Plan{{0, 4}, {1, 5}};
        // The page before row 3 would be rows 1 and 2. Row 1 is a folder, so viewer 0 gets nothing
        // and viewer 1 keeps row 2, its own place in the page.
        QTest::newRow("previous page cut at the folders") << false << 3 << 2 << Plan{{1, 2}};
        QTest::newRow("at the first picture wraps to the end")
            << false << 2 << 3 << Plan{{0, 7}, {1, 8}, {2, 9}};
        // A huge minimum row stands for nothing shown. Unlike the forward case with -1, it does
        // not start anywhere.
        QTest::newRow("nothing shown reads nothing backward") << false << 999999 << 2 << Plan{};
    }

    void readAhead()
    {
        QFETCH(bool, forward);
        QFETCH(int, shownRow);
        QFETCH(int, viewers);
        QFETCH(Plan, plan);
        QCOMPARE(forward ? viewerslots::readAheadForward(shownRow, 2, 9, viewers)
                         : viewerslots::readAheadBackward(shownRow, 2, 9, viewers),
                 plan);
        // The first picture row, 5, lies after the last row, 4, so there is no picture to read.
        QVERIFY(viewerslots::readAheadForward(3, 5, 4, 2).isEmpty()); // only folders
    }

    void nextViewerAndHighlight()
    {
        QCOMPARE(viewerslots::nextViewerSlot(0, {false}), 0);
        // A true flag makes its slot be passed over: from slot 1, slot 2 is flagged and 3 is next.
        // The search wraps, and when no other slot qualifies it returns the starting one.
        QCOMPARE(viewerslots::nextViewerSlot(1, {false, false, true, false}), 3);
        QCOMPARE(viewerslots::nextViewerSlot(3, {true, true, false, false}), 2);
        QCOMPARE(viewerslots::nextViewerSlot(2, {true, true, false, true}), 2);
        QCOMPARE(overlaymath::highlightColor(Qt::white), QColor(135, 239, 135));
        QCOMPARE(overlaymath::highlightColor(Qt::black), QColor(120, 16, 120));
        // Red and blue move by 120 and green by 16, down from high values and up from low ones:
        // 200 becomes 80, 100 becomes 116, and 128 still counts as high and becomes 8.
        QCOMPARE(overlaymath::highlightColor(QColor(200, 100, 128)), QColor(80, 116, 8));
    }

    void layouts()
    {
        manager->alter_multiView(3);
        QCOMPARE(widgetsOf(main.get()),
                 (QList<QWidget *>{image_viewer[0], image_viewer[1], image_viewer[2]}));
        QVERIFY(image_viewer[2]->isVisible());
        QVERIFY(image_viewer[0]->multiView_mode && image_viewer[2]->multiView_mode);
        manager->alter_multiView(4);
        QCOMPARE(widgetsOf(main.get()), (QList<QWidget *>{left, right}));
        // Each inner splitter is a column, so the slots read across: 0 and 1 on top, 2 and 3
        // below.
        QCOMPARE(widgetsOf(left), (QList<QWidget *>{image_viewer[0], image_viewer[2]}));
        QCOMPARE(widgetsOf(right), (QList<QWidget *>{image_viewer[1], image_viewer[3]}));
        QCOMPARE(num_viewers, 4);
        QCOMPARE(current_viewer, image_viewer[0]);
        for (int i = 1; i < 4; ++i)
            QCOMPARE(image_viewer[i]->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

        ImageViewer *const before[4] = {image_viewer[0], image_viewer[1], image_viewer[2], image_viewer[3]};
        current_viewer = before[3];
        // Going from 4 to 2 with slot 3 current rotates by 2, so the viewers formerly in slots 2
        // and 3 remain. The current viewer ends up as the one in slot 0, which is why it is set
        // again before the next shrink.
        manager->alter_multiView(2);
        QCOMPARE(widgetsOf(main.get()), (QList<QWidget *>{before[2], before[3]}));
        QVERIFY(!left->parentWidget() && !right->parentWidget());
        QCOMPARE(current_viewer, before[2]);
        QVERIFY(!before[0]->isVisible() && !before[0]->parentWidget());

        current_viewer = before[3];
        manager->alter_multiView(1);
        QCOMPARE(widgetsOf(main.get()), QList<QWidget *>{before[3]});
        QCOMPARE(image_viewer[0], before[3]);
        QCOMPARE(current_viewer, before[3]);
        QVERIFY(!before[3]->multiView_mode);
        QVERIFY(before[3]->isVisible());
        // Viewers are only moved, never made again.
        QCOMPARE(QSet<ImageViewer *>(std::begin(image_viewer), std::end(image_viewer)),
                 QSet<ImageViewer *>(std::begin(before), std::end(before)));
    }

    void selectionLoadsAndUnloads()
    {
        manager->alter_multiView(4);
        select({2});
        QCOMPARE(shown(), (QStringList{"b.png", "", "", ""}));
        QCOMPARE(current_viewer, image_viewer[0]);

        // Six pictures, one of them shown: it stays, the empty viewers take the first others.
        select({1, 2, 3, 4, 5, 6});
        // Row 2 is selected before and after, so the signal does not report it as deselected and
        // b.png is not unloaded. Rows 1, 3 and 4 fill slots 1 to 3; rows 5 and 6 are left over.
        QCOMPARE(shown(), (QStringList{"b.png", "a.png", "c.png", "d.png"}));

        // Deselecting a shown picture empties its viewer; the next row not shown fills it.
        select({3}, QItemSelectionModel::Deselect);
        QCOMPARE(shown(), (QStringList{"b.png", "a.png", "e.png", "d.png"}));

        // A selected folder row uses up a viewer, which stays empty.
        select({0, 1});
        // a.png stays in slot 1 while the folder row takes slot 0. The current viewer was slot 0,
        // now empty, so it moves to the one viewer with a picture.
        QCOMPARE(shown(), (QStringList{"", "a.png", "", ""}));
        QCOMPARE(current_viewer, image_viewer[1]);

        // Folders only: nothing is filled, the current viewer stays when all are empty.
        select({0});
        QCOMPARE(shown(), (QStringList{"", "", "", ""}));
        QCOMPARE(current_viewer, image_viewer[1]);
        QVERIFY(manager->are_viewers_empty());
    }

    void shrinkDeselectsTheLeavingPictures()
    {
        manager->alter_multiView(4);
        // NoUpdate moves the current index without selecting anything.
        selection->setCurrentIndex(model.index(1, 0), QItemSelectionModel::NoUpdate);
        select({1, 2, 3, 4});
        QCOMPARE(shown(), (QStringList{"a.png", "b.png", "c.png", "d.png"}));
        ImageViewer *former3 = image_viewer[3];
        current_viewer = former3;
        manager->alter_multiView(1);
        QCOMPARE(image_viewer[0], former3);
        QCOMPARE(shown(), QStringList{"d.png"});
        QCOMPARE(manager->get_selected_row_of_viewer(former3), 4);
        // The three leaving pictures left the selection and their viewers.
        QCOMPARE(ViewerManager::unique_row_indexes(manager->get_selected_column0_indexes()).size(), 1);
        for (int i = 1; i < 4; ++i)
            QVERIFY(image_viewer[i]->isEmpty());
    }

    void currentViewerAndRows()
    {
        manager->alter_multiView(3);
        select({6, 2, 4});
        // Slots follow the order of selection, 6, 2, 4, not the order of rows, so the smallest and
        // largest row have to be searched for among the viewers.
        QCOMPARE(shown(), (QStringList{"f.png", "b.png", "d.png"}));
        QCOMPARE(manager->get_min_row_of_viewers(), 2);
        QCOMPARE(manager->get_max_row_of_viewers(), 6);
        QCOMPARE(manager->get_first_file_row(), 1);
        QCOMPARE(manager->get_selected_row_by_fn("d.png"), 4);
        QCOMPARE(manager->get_selected_row_by_fn("D.png"), -1);

        const QModelIndexList before = selection->selectedIndexes();
        manager->change_current_viewer_current_index(image_viewer[2]);
        QCOMPARE(current_viewer, image_viewer[2]);
        QCOMPARE(selection->currentIndex().row(), 4);
        // Switching viewers moves the current index to row 4 but must leave the selection alone; a
        // change there would load or unload pictures.
        QCOMPARE(selection->selectedIndexes(), before);
        QCOMPARE(manager->next_viewer(), image_viewer[0]); // Tab wraps round

        manager->highlight_current_viewer(Qt::white);
        QCOMPARE(image_viewer[2]->get_fileInfo_textItem()->defaultTextColor(), QColor(135, 239, 135));
        QCOMPARE(image_viewer[0]->get_fileInfo_textItem()->defaultTextColor(), QColor(Qt::white));
        // Slot 3 is not shown with three viewers, yet has the plain colour too.
        QCOMPARE(image_viewer[3]->get_fileInfo_textItem()->defaultTextColor(), QColor(Qt::white));
    }

    void readAheadFillsTheRings()
    {
        manager->alter_multiView(2);
        select({1, 2});
        // Read ahead once the two viewers have their pictures and sizes: a picture read ahead
        // for a size the viewer no longer has is not kept.
        QTRY_VERIFY(!image_viewer[0]->is_loading() && !image_viewer[1]->is_loading());
        const QString next1 = dir + "/c.png", next2 = dir + "/d.png";
        QPixmap p;
        // Makes sure c.png is not in the ring beforehand, so that finding it later proves the
        // read-ahead put it there.
        QVERIFY(!image_viewer[0]->get_pixmapQueue().find(next1, &p, nullptr));
        // Rows 1 and 2 are shown, so the next page is rows 3 and 4: c.png for viewer 0 and d.png
        // for viewer 1, each in its own ring.
        manager->pre_read_images(+1);
        QTRY_VERIFY(image_viewer[0]->get_pixmapQueue().find(next1, &p, nullptr));
        QTRY_VERIFY(image_viewer[1]->get_pixmapQueue().find(next2, &p, nullptr));
        QVERIFY(!image_viewer[0]->get_pixmapQueue().find(next2, &p, nullptr));
        // Backward from the first picture wraps to the last two.
        manager->pre_read_images(-1);
        QTRY_VERIFY(image_viewer[0]->get_pixmapQueue().find(dir + "/e.png", &p, nullptr));
        QTRY_VERIFY(image_viewer[1]->get_pixmapQueue().find(dir + "/f.png", &p, nullptr));

        image_viewer[0]->fileNum_text = "  1/6";
        image_viewer[1]->fileNum_text = "  2/6";
        image_viewer[0]->fileInfo_text = "a.png";
        // The title joins the info text, the number text and the mark. The mark is also added to
        // the number text of the other viewer.
        QCOMPARE(manager->mark_direction_in_title(+1), QString("a.png  1/6  >>"));
        QCOMPARE(image_viewer[1]->fileNum_text, QString("  2/6  >>"));
    }

    void synchronisedScrolling()
    {
        manager->alter_multiView(2);
        // Set before the selection loads the pictures, so that they come out larger than the
        // viewers and the bars get a range.
        for (JpgInfo &rec : list)
            rec.zoom = 400;
        for (ImageViewer *v : {image_viewer[0], image_viewer[1]})
            v->set_view_zoom_mode(zoommath::PreviousZoom);
        select({1, 2});
        QScrollBar *a = image_viewer[0]->horizontalScrollBar(), *b = image_viewer[1]->horizontalScrollBar();
        // A scroll bar clamps its value to its range; a maximum above 20 lets the values used
        // below, up to 15, through unchanged.
        QTRY_VERIFY(a->maximum() > 20 && b->maximum() > 20);
        manager->connect_sync_scrollBar();
        manager->connect_sync_scrollBar(); // connected once only
        a->setValue(15);
        QCOMPARE(b->value(), 15);
        b->setValue(5);
        QCOMPARE(a->value(), 5);
        manager->disconnect_sync_scrollBar();
        a->setValue(12);
        QCOMPARE(b->value(), 5);
        // From the last viewer only, one way.
        manager->connect_scrollBars_from_last_viewer();
        b->setValue(9);
        QCOMPARE(a->value(), 9);
        a->setValue(3);
        QCOMPARE(b->value(), 9);
        manager->disconnect_sync_scrollBar();

        // The records outlive this test, so the zoom is set back for whichever test runs next.
        for (JpgInfo &rec : list)
            rec.zoom = 100;
        manager->set_background(QColor("teal"));
        // All four viewers are checked although two are shown, since a hidden one may be shown
        // again later.
        for (ImageViewer *v : image_viewer)
            QCOMPARE(v->QGraphicsView::scene()->backgroundBrush().color(), QColor("teal"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// here, after the class.
VEMLARIX_TEST_MAIN(TestViewerManager)
#include "tst_viewermanager.moc"
