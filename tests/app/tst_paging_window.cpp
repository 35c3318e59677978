/*
 * Drives the main window's paging, zooming, slide show, full screen and title through its menus,
 * keys and tool bar. A new window is made for each test and data row, while one folder of five
 * pictures is written once and shared; tests that need other pictures make folders of their own
 * under the same temporary folder. Selection and title change at once, but pictures are decoded in
 * the background, so tests compare names right after a command and wait before they look at pixels
 * or zoom. Where the order of reads matters, the decoder is replaced by one that blocks until the
 * test lets it go.
 */
#include "helddecoder.h"
#include "windowfixture.h"
#include "modalanswers.h"
#include "testsupport.h"

#include "app/mainwindow.h"
#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "prefs/preferencedlg.h"
#include "viewer/fileinfotextitem.h"
#include "viewer/imageviewer.h"
#include "viewer/readahead.h"
#include "viewer/viewdecode.h"

#include <QActionGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSemaphore>
#include <QShortcut>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace {

// Waits long enough for a loaded machine; the tests check order, never speed.
constexpr int kWait = 30000;

// The selection holds an index for each cell, so it is cut down to one for each row first. The
// names are sorted, so expected lists must be in alphabetical order whatever order the rows were
// selected in.
QStringList selectedNames(MainWindow *w)
{
    QStringList names;
    for (const QModelIndex &i : w->unique_row_indexes(w->tableView->selectionModel()->selectedIndexes()))
        names << i.data().toString();
    names.sort();
    return names;
}

// One entry for each viewer in use, in viewer order. A viewer without a picture gives an empty
// string, which callers drop or cut off with mid().
QStringList shownNames(MainWindow *w)
{
    QStringList names;
    for (int i = 0; i < w->num_viewers; ++i)
        names << windowfixture::shownPicture(w, i);
    return names;
}

// Turns names into table rows before selecting: with the sub-folder in row 0, b.png is row 2.
void selectNames(MainWindow *w, const QStringList &names)
{
    QList<int> rows;
    for (const QString &n : names)
        rows << windowfixture::tableRow(w, n);
    // Paging is checked for what it shows at once, before any picture has arrived.
    windowtest::selectRows(w, rows, false);
}

} // namespace

class TestPagingWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    // Shared by the tests and only read by them; a test that deletes or alters pictures works in a
    // folder of its own.
    QString folder;
    std::unique_ptr<MainWindow> w;

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        // One sub-folder on top, then five pictures: rows 0 (folder) and 1 to 5.
        folder = tmp.filePath(QStringLiteral("pics"));
        // The sub-folder makes table rows and picture numbers differ by one, so code that mixes
        // them up pages to the wrong picture.
        QDir().mkpath(folder + QStringLiteral("/sub"));
        for (const char *name : {"a.png", "b.png", "c.png", "d.png", "e.png"})
            QVERIFY(!testsupport::writePicture(folder, name, QSize(320, 240), "PNG").isEmpty());
    }

    // Qt Test calls this before every test function and every data row. The preferences that
    // paging depends on are set here to loop on, forward and no music, so a test states only what
    // it needs otherwise.
    void init()
    {
        w = windowtest::startCleanWindow({QStringLiteral("turva_preferencedlg")});
        QVERIFY(windowfixture::openFolder(w, folder));
        QCOMPARE(w->get_first_file_row(), 1);
        w->preferenceDlg->checkBox_loop->setChecked(true);
        w->preferenceDlg->radioButton_forward->setChecked(true);
        w->preferenceDlg->groupBox_backgroundMusic->setChecked(false);
    }

    // Runs after a failed test too. The edge arrows' state belongs to the ImageViewer class and
    // not to one viewer, so it would outlive the window and reach the next test if it were not
    // reset here.
    void cleanup()
    {
        ImageViewer::reset_edge_arrows();
        ImageViewer::on_edge_event = false;
        w.reset();
    }

    void zoomModeGroup_data()
    {
        // Besides the two mode numbers, each row gives how many pixmaps a viewer's queue may hold
        // and which scroll bars a single viewer allows.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("viewMode");
        QTest::addColumn<int>("zoomMode");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("horizontal");
        QTest::addColumn<int>("vertical");
        const int on = Qt::ScrollBarAsNeeded, off = Qt::ScrollBarAlwaysOff;
        // The rows with view mode 0 fit the picture to the viewer and expect room for 12 pixmaps;
        // those with view mode 1 show it zoomed and expect only 3.
        QTest::newRow("Fit Both") << "actionFit_Both" << 0 << 2 << 12 << on << on;
        QTest::newRow("Previous Zoom") << "actionPrevious_Zoom" << 1 << 0 << 3 << on << on;
        QTest::newRow("Zoom by Factor") << "actionZoom_by_Factor" << 1 << 1 << 3 << on << on;
        // A picture fitted in one direction can only stick out in the other, so Fit Width turns
        // the horizontal bar off and Fit Height the vertical one.
        QTest::newRow("Fit Width") << "actionFit_Width" << 0 << 3 << 12 << off << on;
        QTest::newRow("Fit Height") << "actionFit_Height" << 0 << 4 << 12 << on << off;
    }

    void zoomModeGroup()
    {
        QFETCH(QString, action);
        QFETCH(int, viewMode);
        QFETCH(int, zoomMode);
        QFETCH(int, capacity);
        QFETCH(int, horizontal);
        QFETCH(int, vertical);
        selectNames(w.get(), {"b.png"});
        // Looked up by object name, which gives null if the action is renamed; the check after it
        // ends the test before the pointer is used.
        auto *a = w->findChild<QAction *>(action);
        QVERIFY(a);
        // From the View Mode menu, which the tool bar's button opens too.
        QVERIFY(w->menuView_Mode->actions().contains(a));
        QCOMPARE(w->toolButton_viewMode->menu(), w->menuView_Mode);
        a->trigger();
        QVERIFY(a->isChecked());
        QCOMPARE(w->actionGroup_viewMode->checkedAction(), a);
        QCOMPARE(w->view_mode, viewMode);
        // Goes over all viewers, not just the one on show, so that a viewer brought in later
        // already has the mode.
        for (ImageViewer *v : w->image_viewer) {
            QCOMPARE(v->get_zoom_mode(), zoomMode);
            QCOMPARE(v->get_view_mode(), viewMode);
            QCOMPARE(v->get_pixmapQueue().capacity(), capacity);
        }
        // The policy is an enum and the data column an int, and QCOMPARE wants both sides of one
        // type.
        QCOMPARE(int(w->image_viewer[0]->horizontalScrollBarPolicy()), horizontal);
        QCOMPARE(int(w->image_viewer[0]->verticalScrollBarPolicy()), vertical);
        // The shown picture was read again in the new mode.
        QCOMPARE(windowfixture::shownPicture(w), QStringLiteral("b.png"));

        // Several viewers never show scroll bars.
        w->alter_multiView(2);
        // Asks for the policy again with two viewers. Whatever the row's mode allowed for one
        // viewer, both bars must now be off.
        w->update_viewer_scrollBarPolicy();
        for (ImageViewer *v : w->image_viewer) {
            QCOMPARE(v->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            QCOMPARE(v->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        }
    }

    void zoomCombo_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("percent");
        // The digits at the start of the text count, held between 2 and 10000: "42xyz" gives 42,
        // "0" is raised to 2 and "25000" lowered to 10000. Text without a leading digit gives 100.
        QTest::newRow("150 %") << "150 %" << 150;
        QTest::newRow("no digits") << "abc" << 100;
        QTest::newRow("zero") << "0" << 2;
        QTest::newRow("above the top") << "25000" << 10000;
        // The blank comes before the digits, so the text counts as having no number and gives 100,
        // not 300.
        QTest::newRow("blank first") << " 300" << 100;
        // More digits than an integer can hold: the result is the lowest zoom, as for 0, and not
        // the highest.
        QTest::newRow("too long") << "99999999999999999999" << 2;
        QTest::newRow("digits then text") << "42xyz" << 42;
    }

    void zoomCombo()
    {
        QFETCH(QString, text);
        QFETCH(int, percent);
        selectNames(w.get(), {"c.png"});
        QComboBox *combo = w->comboBox_zoomTo;
        QVERIFY(w->toolBar->findChildren<QComboBox *>().contains(combo) || w->toolBar->actions().size() > 0);
        // Typed as keys and closed with Return, so that the text takes the same way through the
        // line edit as a user's input.
        combo->lineEdit()->clear();
        QTest::keyClicks(combo->lineEdit(), text);
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        // The zoom applies to the picture once it is shown.
        windowtest::waitForViewerPictures(w.get());
        // An editable combo box adds a typed text to its list on Return unless told otherwise. The
        // count and the three sampled entries show that the list of fixed zooms stayed as it was.
        QCOMPARE(combo->count(), 30);
        QCOMPARE(combo->itemText(0), QStringLiteral("2 %"));
        QCOMPARE(combo->itemText(14), QStringLiteral("200 %"));
        QCOMPARE(combo->itemText(29), QStringLiteral("10000 %"));
        // No entry is current after typing, even where the result equals one, as "0" does when it
        // ends at "2 %".
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(combo->currentText(), QStringLiteral("%1 %").arg(percent));
        const JpgInfo *rec = w->current_viewer->current_record();
        QVERIFY(rec);
        // The record keeps the zoom in percent, so 150 % is 150 here and not 1.5.
        QCOMPARE(rec->zoom, float(percent));
        // A typed zoom also takes the viewer out of the fit view, mode 0, into the zoom view, mode
        // 1.
        QCOMPARE(w->current_viewer->get_view_mode(), 1);
    }

    void zoomEntriesStep()
    {
        selectNames(w.get(), {"a.png"});
        ImageViewer *v = w->current_viewer;
        // Read from the preferences, so the checks below hold for whatever step is set there.
        const int step = w->preferenceDlg->spinBox_zoomStep->value();
        // Each zoom applies once the picture it reads again is shown.
        auto shown = [this] { windowtest::waitForViewerPictures(w.get()); };
        shown();
        w->actionZoom_In->trigger(); // menu: from the fit ratio into the zoom view
        QCOMPARE(v->get_view_mode(), 1);
        shown();
        // Where the first step lands depends on the fit ratio, and so on the viewer's size. The
        // later checks are therefore made relative to it: one step up, back again, then one step
        // up by the key.
        const float first = v->current_record()->zoom;
        // Allows 0.01 of a percent, as the zoom is a float that has gone through additions and
        // subtractions.
        auto zoomIs = [v](double z) { return qAbs(double(v->current_record()->zoom) - z) < 0.01; };
        w->actionTool_Zoom_In->trigger();
        shown();
        QVERIFY(zoomIs(first + step));
        w->actionTool_Zoom_Out->trigger();
        shown();
        QVERIFY(zoomIs(first));
        // The "=" key zooms in too.
        QShortcut *equal = nullptr;
        // Searches by key sequence; if no shortcut has that key the pointer stays null and the
        // check after the loop fails.
        for (QShortcut *s : w->findChildren<QShortcut *>())
            if (s->key() == QKeySequence(Qt::Key_Equal))
                equal = s;
        QVERIFY(equal && equal->isEnabled());
        // Emits the shortcut's signal directly, so the step does not depend on which widget has
        // the focus.
        emit equal->activated();
        shown();
        QVERIFY(zoomIs(first + step));
        w->actionDefault_Zoom->trigger();
        shown();
        QCOMPARE(v->current_record()->zoom, float(w->preferenceDlg->spinBox_zoomFactor->value()));
        // Fits the picture by a zoom of its own: the viewer says it is fitted, yet the choice in
        // the View Mode group must not move.
        w->actionFit_to_Width->trigger();
        QVERIFY(v->is_fitted_to_zoom());
        // The zoom mode itself stayed Fit Both.
        QVERIFY(w->actionFit_Both->isChecked());
    }

    void zoomWithSyncStepsEveryPicture()
    {
        // Four viewers for two pictures, so that the third shows what a synchronised zoom does to
        // a viewer with nothing in it.
        w->alter_multiView(4);
        selectNames(w.get(), {"a.png", "b.png"});
        QCOMPARE(shownNames(w.get()).mid(0, 2), (QStringList{"a.png", "b.png"}));
        windowtest::waitForViewerPictures(w.get());
        // setChecked() does not emit triggered(), so the test sets the check mark first and then
        // calls the handler itself.
        w->actionSync->setChecked(true);
        w->toggle_sync_scrollBar();
        w->actionTool_Zoom_In->trigger();
        // Checked without waiting: the viewers change mode at the command, even though their
        // pictures for the new zoom are still to be read.
        QCOMPARE(w->image_viewer[0]->get_view_mode(), 1);
        QCOMPARE(w->image_viewer[1]->get_view_mode(), 1);
        QVERIFY(w->image_viewer[2]->isEmpty());
    }

    // Zoomed in together from the fit view, each viewer applies its zoom when its picture read
    // again arrives; the last viewer still leads the scroll position when the first arrives last.
    void zoomWithSyncFollowsTheLastViewer()
    {
        const QString dir = tmp.filePath(QStringLiteral("sync"));
        QVERIFY(QDir().mkpath(dir));
        // Both pictures are 4:3, but one has four times the width of the other. At 150 % they are
        // 7200 x 5400 and 1800 x 1350, so a scroll position of the smaller one always fits into
        // the larger and can be followed exactly.
        const QString big = testsupport::writePicture(dir, "a.jpg", QSize(4800, 3600), "JPG");
        const QString small = testsupport::writePicture(dir, "b.jpg", QSize(1200, 900), "JPG");
        QVERIFY(!big.isEmpty() && !small.isEmpty());
        QVERIFY(windowfixture::openFolder(w, dir));
        w->alter_multiView(2);
        windowtest::selectRows(w.get(), {windowfixture::tableRow(w, "a.jpg"), windowfixture::tableRow(w, "b.jpg")});
        QCOMPARE(shownNames(w.get()).mid(0, 2), (QStringList{"a.jpg", "b.jpg"}));
        // Three conditions for quiet: no read-ahead about to start, none queued, and, through
        // wait_idle(), none still running in a worker.
        QTRY_VERIFY_WITH_TIMEOUT(!w->readAheadTimer->isActive() && w->readAhead->waiting() == 0, kWait);
        w->readAhead->wait_idle();
        w->actionSync->setChecked(true);
        w->toggle_sync_scrollBar();
        ImageViewer *first = w->image_viewer[0], *last = w->image_viewer[1];
        // Into the zoom view, scrolled to the middle of the smaller picture.
        w->actionTool_Zoom_In->trigger();
        windowtest::waitForViewerPictures(w.get());
        QCOMPARE(first->get_view_mode(), 1);
        QCOMPARE(last->get_view_mode(), 1);
        // Moves away from the corner, so that the zoom to come has a position other than 0, 0 to
        // carry over.
        last->horizontalScrollBar()->setValue(last->horizontalScrollBar()->maximum() / 2);
        last->verticalScrollBar()->setValue(last->verticalScrollBar()->maximum() / 2);
        QTRY_VERIFY_WITH_TIMEOUT(!w->readAheadTimer->isActive() && w->readAhead->waiting() == 0, kWait);
        w->readAhead->wait_idle();
        // Nothing read before is at hand: each zoom waits for its own read.
        first->clear_pixmapQueue();
        last->clear_pixmapQueue();

        // The test lets each picture's read end in turn: the last viewer's first.
        QSemaphore bigGate, smallGate;
        // Each read stops at the gate of its own picture, so the test decides which one ends
        // first. The function holds references to local variables, so it must be taken out before
        // this test returns; letGo does that.
        w->readAhead->set_decoder([&](const ViewDecodeRequest &r) {
            if (QFileInfo(r.path) == QFileInfo(big))
                bigGate.acquire();
            else if (QFileInfo(r.path) == QFileInfo(small))
                smallGate.acquire();
            // A reader for each call, as reads for the two pictures may be in progress at the same
            // time.
            QImageReader reader;
            return viewdecode::decode(reader, r);
        });
        // Runs on every way out, a failed check included, and before the semaphores are destroyed
        // because it is declared after them. The order inside matters: wait_idle() would never
        // return with a read still blocked, and the decoder may only be replaced once no worker is
        // in it. 1000 permits are simply more than the reads can use.
        const auto letGo = qScopeGuard([&] {
            bigGate.release(1000);
            smallGate.release(1000);
            w->readAhead->wait_idle();
            w->readAhead->set_decoder({});
        });
        // Zoomed to 150 %, past 100 %: each picture is read again for it.
        QComboBox *combo = w->comboBox_zoomTo;
        combo->lineEdit()->clear();
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("150"));
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        // Both loads have to be open at this point, or the order forced below would test nothing.
        QVERIFY(first->is_load_pending() && last->is_load_pending());
        // Opens only the smaller picture's gate, so the last viewer finishes while the first is
        // still waiting.
        smallGate.release(1000);
        QTRY_VERIFY_WITH_TIMEOUT(!last->is_load_pending(), kWait);
        // Where the last viewer's zoom put it: the first's arrival must not move it.
        const QPoint led(last->horizontalScrollBar()->value(), last->verticalScrollBar()->value());
        // A position of 0, 0 is also where an unscrolled viewer stands, so following it could not
        // be told from doing nothing.
        QVERIFY2(!led.isNull(), "the last viewer is scrolled into its picture");
        bigGate.release(1000);
        windowtest::waitForViewerPictures(w.get());
        auto position = [first] {
            return QPoint(first->horizontalScrollBar()->value(), first->verticalScrollBar()->value());
        };
        QTRY_COMPARE(position(), led);
        QCOMPARE(QPoint(last->horizontalScrollBar()->value(), last->verticalScrollBar()->value()), led);
        // Then both ways again: scrolling the first moves the last.
        first->horizontalScrollBar()->setValue(led.x() / 2);
        QCOMPARE(last->horizontalScrollBar()->value(), led.x() / 2);
    }

    // Every command here runs with no picture to act on. None may crash, and the slide show must
    // neither start its timer nor change its menu text.
    void emptyFolderZoomsAndPagesNothing()
    {
        QTemporaryDir empty;
        QVERIFY(windowfixture::openFolder(w, empty.path()));
        w->actionTool_Zoom_In->trigger();
        w->fitToWindowClicked();
        w->show_next();
        w->show_previous();
        w->actionStart_Slideshow->trigger();
        QVERIFY(!w->timer_slideShow->isActive());
        QCOMPARE(w->actionStart_Slideshow->text(), QStringLiteral("Start Slideshow"));
    }

    void paging_data()
    {
        // The names in "shown" are selected first, then one page is turned. "after" lists the page
        // expected, in alphabetical order, and both the selection and the viewers are compared
        // with it.
        QTest::addColumn<int>("viewers");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<QStringList>("after");
        using L = QStringList;
        // A page is as many pictures as there are viewers, so with one viewer paging moves by a
        // single picture.
        QTest::newRow("1 start next") << 1 << L{"a.png"} << true << false << L{"b.png"};
        QTest::newRow("1 middle previous") << 1 << L{"c.png"} << false << false << L{"b.png"};
        QTest::newRow("1 end next loop") << 1 << L{"e.png"} << true << true << L{"a.png"};
        QTest::newRow("1 start previous loop") << 1 << L{"a.png"} << false << true << L{"e.png"};
        QTest::newRow("2 start next") << 2 << L{"a.png", "b.png"} << true << false << L{"c.png", "d.png"};
        QTest::newRow("2 middle previous")
            << 2 << L{"c.png", "d.png"} << false << false << L{"a.png", "b.png"};
        // A last page may be partly filled: e.png alone in two viewers. Next then goes round to
        // the full first page.
        QTest::newRow("2 end next") << 2 << L{"e.png"} << true << true << L{"a.png", "b.png"};
        // Going back past the start takes the last two pictures together, d.png and e.png, rather
        // than e.png beside an empty viewer.
        QTest::newRow("2 start previous loop")
            << 2 << L{"a.png", "b.png"} << false << true << L{"d.png", "e.png"};
        // Only e.png is left after the first four. The page stays short and is not filled up again
        // from the start of the folder.
        QTest::newRow("4 start next")
            << 4 << L{"a.png", "b.png", "c.png", "d.png"} << true << false << L{"e.png"};
        // Two pictures lie before c.png, so the page back holds just these two, although four
        // viewers are open.
        QTest::newRow("4 middle previous")
            << 4 << L{"c.png", "d.png", "e.png"} << false << false << L{"a.png", "b.png"};
        QTest::newRow("4 end next loop")
            << 4 << L{"e.png"} << true << true << L{"a.png", "b.png", "c.png", "d.png"};
        // Without loop the ends change nothing.
        QTest::newRow("1 end next no loop") << 1 << L{"e.png"} << true << false << L{"e.png"};
        QTest::newRow("4 start previous no loop")
            << 4 << L{"a.png", "b.png"} << false << false << L{"a.png", "b.png"};
    }

    void paging()
    {
        QFETCH(int, viewers);
        QFETCH(QStringList, shown);
        QFETCH(bool, forward);
        QFETCH(bool, loop);
        QFETCH(QStringList, after);
        // The number of viewers comes before the selection, because it decides how many of the
        // selected pictures can be shown.
        w->alter_multiView(viewers);
        w->preferenceDlg->checkBox_loop->setChecked(loop);
        selectNames(w.get(), shown);
        // The tool bar's own entries page; the folder history has its own Previous and Next.
        QAction *entry =
            windowfixture::entry(w->toolBar, forward ? QStringLiteral("Next") : QStringLiteral("Previous"));
        QVERIFY(entry && w->toolBar->actions().contains(entry) && entry->isEnabled());
        entry->trigger();
        QCOMPARE(selectedNames(w.get()), after);
        // A short page leaves viewers empty: "4 start next" shows e.png and three empty names,
        // which are removed before comparing.
        QStringList inViewers = shownNames(w.get());
        inViewers.removeAll(QString());
        inViewers.sort();
        QCOMPARE(inViewers, after);
        // The first row of the page is the current one.
        QCOMPARE(w->tableView->selectionModel()->currentIndex().data().toString(), after.first());
    }

    // Goes through each way of paging in one run from b.png: first the four keys, then the wheel,
    // then the pointer at the screen's edge.
    void keysWheelAndEdgesPage()
    {
        selectNames(w.get(), {"b.png"});
        QApplication::setActiveWindow(w.get());
        // Qt hands key presses to shortcuts only in the active window, so the keys wait until the
        // window is active.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // PageDown and Space go forward, PageUp and Backspace back: b, c, d, c, b.
        QTest::keyClick(w.get(), Qt::Key_PageDown);
        QCOMPARE(selectedNames(w.get()), QStringList{"c.png"});
        QTest::keyClick(w.get(), Qt::Key_Space);
        QCOMPARE(selectedNames(w.get()), QStringList{"d.png"});
        QTest::keyClick(w.get(), Qt::Key_PageUp);
        QCOMPARE(selectedNames(w.get()), QStringList{"c.png"});
        QTest::keyClick(w.get(), Qt::Key_Backspace);
        QCOMPARE(selectedNames(w.get()), QStringList{"b.png"});

        // Wheel over a viewer: up pages back, down forward.
        ImageViewer *v = w->current_viewer;
        const QPoint mid = v->viewport()->rect().center();
        // One notch of a wheel is 120, negative when turned down. Two down and one up lead from
        // b.png over c.png and d.png back to c.png.
        for (int delta : {-120, -120, 120}) {
            QWheelEvent wheel(mid, v->viewport()->mapToGlobal(mid), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(v->viewport(), &wheel);
        }
        QCOMPARE(selectedNames(w.get()), QStringList{"c.png"});

        // The full-screen edge arrows page through the same commands.
        v = w->current_viewer;
        // Only the viewer's flag is set; the window itself stays as it is, and the screen's size
        // is made up below to bring an edge to the pointer.
        v->fullScreen_mode = true;
        const QPoint top = v->mapToGlobal(QPoint(0, 0));
        // Aims at 200 pixels below the top of the screen but at least 10 inside the viewer: with
        // the viewer's top at 50 the local height is 150, with it at 250 it is 10. That keeps the
        // pointer clear of the upper edge.
        const QPoint local(v->width() / 2, qMax(10, 200 - top.y()));
        const QPoint global = v->mapToGlobal(local);
        // Puts the right edge 3 pixels from the pointer and the bottom 400 away, so only the right
        // edge, the one for the next picture, is near.
        v->set_screen_size(QSize(global.x() + 3, global.y() + 400));
        QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // Called directly with a made-up event, so the real mouse pointer does not have to move.
        v->check_screen_edges(&move);
        QVERIFY(ImageViewer::arrow_next_shown);
        QCOMPARE(selectedNames(w.get()), QStringList{"d.png"});
        v->fullScreen_mode = false;
    }

    void slideShowRunsAndStops()
    {
        // The lowest slider value, to show what an interval of 0 turns into.
        w->preferenceDlg->hSlider_interval->setValue(0);
        selectNames(w.get(), {"c.png"});
        w->actionStart_Slideshow->trigger();
        QVERIFY(w->timer_slideShow->isActive());
        // An interval of 0 is taken as one second, never a busy loop.
        QCOMPARE(w->timer_slideShow->interval(), 1000);
        QCOMPARE(w->actionStart_Slideshow->text(), QStringLiteral("Stop Slideshow"));
        for (ImageViewer *v : w->image_viewer)
            QVERIFY(v->slideShow_mode);
        // Started in order, the shown picture stays until the first tick.
        QCOMPARE(selectedNames(w.get()), QStringList{"c.png"});

        // Slower than the polling of the checks below, so that each picture is seen in turn.
        w->timer_slideShow->setInterval(250);
        // From c.png the ticks lead to d.png and e.png, and the loop set in init() then carries on
        // at a.png.
        QTRY_COMPARE_WITH_TIMEOUT(selectedNames(w.get()), QStringList{"d.png"}, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(selectedNames(w.get()), QStringList{"e.png"}, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(selectedNames(w.get()), QStringList{"a.png"}, kWait); // looped past the end

        w->actionStart_Slideshow->trigger();
        QVERIFY(!w->timer_slideShow->isActive());
        QCOMPARE(w->actionStart_Slideshow->text(), QStringLiteral("Start Slideshow"));
        for (ImageViewer *v : w->image_viewer)
            QVERIFY(!v->slideShow_mode);
    }

    void slideShowWithoutLoopStopsAtTheEnd_data()
    {
        QTest::addColumn<bool>("backward");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // Both rows start one picture before their end, so the show turns one page and then has
        // nowhere left to go.
        QTest::newRow("forward") << false << "d.png"
                                 << "e.png";
        QTest::newRow("backward") << true << "b.png"
                                  << "a.png";
    }

    void slideShowWithoutLoopStopsAtTheEnd()
    {
        QFETCH(bool, backward);
        QFETCH(QString, start);
        QFETCH(QString, end);
        // Overrides the loop that init() switches on; with it the show would go round and never
        // stop by itself.
        w->preferenceDlg->checkBox_loop->setChecked(false);
        (backward ? w->preferenceDlg->radioButton_backward : w->preferenceDlg->radioButton_forward)
            ->setChecked(true);
        selectNames(w.get(), {start});
        w->onToggleSlideShow();
        // Short is enough here, since only the end is checked and not each picture on the way. It
        // is set after the start, which gives the timer its interval from the preferences.
        w->timer_slideShow->setInterval(20);
        QTRY_VERIFY_WITH_TIMEOUT(!w->timer_slideShow->isActive(), kWait);
        QCOMPARE(selectedNames(w.get()), QStringList{end});
        QCOMPARE(w->actionStart_Slideshow->text(), QStringLiteral("Start Slideshow"));
    }

    void randomSlideShowStartsOnTheFirstOfTheNewOrder()
    {
        w->preferenceDlg->radioButton_random->setChecked(true);
        w->alter_multiView(2);
        // A picture late in the old order; the show must leave it and begin at the top of the
        // shuffled list.
        selectNames(w.get(), {"e.png"});
        w->onToggleSlideShow();
        QVERIFY(w->timer_slideShow->isActive());
        // Folders stay on top; the first two pictures of the shuffled order are shown.
        QCOMPARE(windowfixture::tableModel(w)->index(0, 0).data().toString(), QStringLiteral("sub"));
        // The shuffled order cannot be known beforehand, so the expected names are read from the
        // table after the start. They are sorted because selectedNames() sorts too.
        QStringList firstTwo{windowfixture::tableModel(w)->index(1, 0).data().toString(),
                             windowfixture::tableModel(w)->index(2, 0).data().toString()};
        firstTwo.sort();
        QCOMPARE(selectedNames(w.get()), firstTwo);
        w->onToggleSlideShow();
    }

    void aTickWhileLoadingDoesNothing()
    {
        selectNames(w.get(), {"b.png"});
        w->onToggleSlideShow();
        // The viewer is still loading the picture it was just given: the tick is dropped.
        QVERIFY(w->current_viewer->request_file(QStringLiteral("b.png")));
        QVERIFY(w->current_viewer->is_loading());
        // The tick is made by hand rather than awaited, so that it falls inside the load.
        w->show_slide();
        QCOMPARE(selectedNames(w.get()), QStringList{"b.png"});
        QTRY_VERIFY_WITH_TIMEOUT(!w->current_viewer->is_loading(), kWait);
        // The same call once the load is over turns the page, which shows that the loading was
        // what held it back.
        w->show_slide();
        QCOMPARE(selectedNames(w.get()), QStringList{"c.png"});
        w->onToggleSlideShow();
    }

    // A held PageDown while the pictures take long to read: every press names its picture at
    // once, the window never waits for a decode, and only the last picture is shown.
    void heldKeyNamesEveryPictureAndShowsTheLast()
    {
        const QString dir = tmp.filePath(QStringLiteral("held"));
        QVERIFY(QDir().mkpath(dir));
        // Two digits with a leading zero make sorting by name follow the numbers: p02.png comes
        // before p10.png.
        auto name = [](int i) { return QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0')); };
        for (int i = 1; i <= 41; ++i)
            QVERIFY(!testsupport::writePicture(dir, name(i), QSize(60, 40), "PNG").isEmpty());
        HeldReads reads(w->readAhead);
        HeldDecoder &held = reads.held;
        // The first picture and its read-ahead go through; from then on every decode is held.
        held.gate.release(1000);
        QVERIFY(windowfixture::openFolder(w, dir));
        ImageViewer *v = w->current_viewer;
        QTRY_VERIFY_WITH_TIMEOUT(v->get_current_fn() == name(1) && !v->is_loading() && !v->isEmpty(), kWait);
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // The gate may be closed only when the read-ahead has come to rest; a read still on its
        // way would take a permit or be caught halfway.
        QTRY_VERIFY_WITH_TIMEOUT(!w->readAheadTimer->isActive() && w->readAhead->waiting() == 0, kWait);
        w->readAhead->wait_idle();
        QCoreApplication::processEvents();
        // Takes back the permits left of the 1000 given above. While any remained, the reads below
        // would run straight through instead of being held.
        while (held.gate.tryAcquire()) {
        }
        // Forgets pictures already read ahead, which could otherwise be shown during the presses
        // without a new read.
        v->clear_pixmapQueue();
        // Marks where the reads of the held part begin, so the lists below can leave out the
        // earlier ones.
        const int before = held.decoded().size();

        // Collects the name of each picture a viewer reports as loaded, and so tells what was
        // really shown apart from what was merely named in the title.
        QStringList shown;
        for (ImageViewer *viewer : w->image_viewer)
            connect(viewer, &ImageViewer::imageLoaded, this,
                    [&shown](ImageViewer *loaded) { shown << loaded->get_current_fn(); });
        // Forty presses from the first picture reach p41.png. Selection, name and position in the
        // title are checked straight after each press, with no waiting.
        for (int i = 2; i <= 41; ++i) {
            QTest::keyClick(w.get(), Qt::Key_PageDown);
            QCOMPARE(selectedNames(w.get()), QStringList{name(i)});
            QVERIFY2(w->windowTitle().startsWith(name(i) + "  "), qPrintable(w->windowTitle()));
            QVERIFY2(w->windowTitle().contains(QStringLiteral(" %1/41").arg(i)),
                     qPrintable(w->windowTitle()));
            // The picture shown before stays until the new one is read.
            QVERIFY(!v->isEmpty());
        }
        // With the gate shut, no picture can have arrived during the presses.
        QVERIFY(shown.isEmpty());
        held.gate.release(1000);
        QTRY_VERIFY_WITH_TIMEOUT(shown.contains(name(41)) && !v->is_loading(), kWait);
        // No picture passed over was shown (the last one may show again, read for a new size).
        QCOMPARE(QSet<QString>(shown.begin(), shown.end()), QSet<QString>{name(41)});
        QCOMPARE(v->get_current_fn(), name(41));
        QVERIFY2(w->windowTitle().startsWith(name(41) + "  60 x 40"), qPrintable(w->windowTitle()));
        // Of the pictures passed over, at most the two the workers were already reading were read.
        w->readAhead->wait_idle();
        const QStringList decoded = held.decoded().mid(before);
        // The last one is read once; again only for another size, should the layout settle late.
        QList<QSize> lastReads;
        QStringList asked;
        for (const ViewDecodeRequest &r : held.decodedRequests().mid(before))
            if (r.path == dir + '/' + name(41)) {
                asked << QStringLiteral("fit %1 mode %2 turn %3 room %4 enlarge %5 m11 %6")
                             .arg(r.fit)
                             .arg(r.fitting.mode)
                             .arg(r.fitting.rotation)
                             .arg(r.fitting.scrollBarRoom)
                             .arg(r.fitting.enlargeSmaller)
                             .arg(r.transform.m11());
                // A second read of the last picture is allowed only if the viewer had another size
                // by then. The details of each request are gathered in "asked" so that a failure
                // says what differed.
                QVERIFY2(!lastReads.contains(r.fitting.widget),
                         qPrintable(QStringLiteral("read twice for %1 x %2: %3 (%4)")
                                        .arg(r.fitting.widget.width())
                                        .arg(r.fitting.widget.height())
                                        .arg(decoded.join(' '), asked.join(QStringLiteral("; ")))));
                lastReads << r.fitting.widget;
            }
        // Guards the loop above, which would pass without a check if the last picture had never
        // been asked for.
        QVERIFY(!lastReads.isEmpty());
        // Which two depends on when each worker woke, not on the order of the presses.
        int passedOver = 0;
        for (int i = 2; i < 41; ++i)
            passedOver += decoded.count(dir + '/' + name(i));
        // There are two workers, and each can have been caught by the gate with one picture that
        // was passed over later. A third would mean that requests out of date are still being
        // read.
        QVERIFY2(passedOver <= 2, qPrintable(decoded.join(' ')));
    }

    // Full screen taken while the picture is still read: the picture shown in the end is read for
    // the full-screen viewer, not stretched from a read for the window's viewer.
    void fullScreenDuringALoadShowsThePictureReadForIt_data()
    {
        QTest::addColumn<bool>("startFullScreen");
        QTest::newRow("started full screen") << true;
        QTest::newRow("F pressed during the load") << false;
    }

    void fullScreenDuringALoadShowsThePictureReadForIt()
    {
        QFETCH(bool, startFullScreen);
        const QString dir = tmp.filePath(QStringLiteral("fs-%1").arg(startFullScreen));
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(!testsupport::writePicture(dir, "m.jpg", QSize(1600, 1200), "JPG").isEmpty());
        // Holds reads from the start, so the picture cannot arrive before the window is full
        // screen.
        HeldReads reads(w->readAhead);
        HeldDecoder &held = reads.held;
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // Lets the reads go once the viewers are full screen; in the second case presses F first,
        // once the picture is being read.
        bool pressed = startFullScreen, released = false;
        QTimer step;
        // Polls from the event loop, so it also works while the test is inside a call or check
        // that processes events.
        connect(&step, &QTimer::timeout, this, [&] {
            // A read is listed here before it gets past the gate: the gate opens only after F has
            // taken effect, so F cannot wait for a finished one.
            if (!pressed && !held.decoded().isEmpty()) {
                pressed = true;
                QTest::keyClick(w.get(), Qt::Key_F);
            }
            // Waits for the viewer and the window both, since the read is to end only when the
            // change to full screen has been made on both sides.
            if (!released && w->current_viewer->fullScreen_mode && w->isFullScreen()) {
                released = true;
                held.gate.release(1000);
            }
        });
        // Starts before the folder is opened, because the reads that opening brings about stay
        // blocked until this timer lets them go.
        step.start(5);
        if (startFullScreen)
            w->dirSelected_first_time(dir + QStringLiteral("/m.jpg"), true);
        else
            QVERIFY(windowfixture::openFolder(w, dir));
        ImageViewer *v = w->current_viewer;
        QTRY_VERIFY_WITH_TIMEOUT(released && v->get_current_fn() == "m.jpg" && !v->is_loading() &&
                                     !v->get_current_pixmap().isNull(),
                                 kWait);
        step.stop();
        QVERIFY(v->fullScreen_mode);
        // Fitted both ways: as wide or as high as the viewer, read at that size, not stretched.
        auto readForTheViewer = [v] {
            // Compares the pixmap with 1600 x 1200 fitted into the viewer, give or take a pixel
            // for rounding: in a viewer of 1920 x 1080 that is 1440 x 1080. An identity transform
            // rules out a smaller pixmap enlarged by the view.
            const QSize shown = v->get_current_pixmap().size();
            const QSize fitted = QSize(1600, 1200).scaled(v->size(), Qt::KeepAspectRatio);
            return qAbs(shown.width() - fitted.width()) <= 1 && qAbs(shown.height() - fitted.height()) <= 1 &&
                   v->transform().isIdentity();
        };
        // Tried repeatedly, since the viewer may still change its size after the first picture has
        // arrived and read it again.
        QTRY_VERIFY2_WITH_TIMEOUT(readForTheViewer(),
                                  qPrintable(QStringLiteral("%1x%2 shown in %3x%4")
                                                 .arg(v->get_current_pixmap().width())
                                                 .arg(v->get_current_pixmap().height())
                                                 .arg(v->width())
                                                 .arg(v->height())),
                                  kWait);
        w->onToggleFullScreen();
    }

    // With more than one viewer a thin frame shows which one the commands act on; Tab moves it.
    void currentViewerIsFramed_data()
    {
        QTest::addColumn<int>("viewers");
        QTest::newRow("one") << 1;
        QTest::newRow("two") << 2;
        QTest::newRow("four") << 4;
    }

    void currentViewerIsFramed()
    {
        QFETCH(int, viewers);
        w->alter_multiView(viewers);
        // One picture for each viewer, so no frame is looked for around an empty one.
        selectNames(w.get(), QStringList{"a.png", "b.png", "c.png", "d.png"}.mid(0, viewers));
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // Waits for every picture, as one arriving later could repaint a viewer between two grabs.
        for (int i = 0; i < viewers; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(!w->image_viewer[i]->is_loading(), kWait);
        // The frame has the colour of the current viewer's file-information line.
        auto framed = [](ImageViewer *v, const QColor &mark) {
            // Grabs what is really painted and samples the middle pixel of each of the four edges.
            // All four must have the mark's colour, so a picture that happens to match at one edge
            // is not taken for a frame.
            const QImage shot = v->viewport()->grab().toImage();
            for (const QPoint &p : {QPoint(0, shot.height() / 2), QPoint(shot.width() - 1, shot.height() / 2),
                                    QPoint(shot.width() / 2, 0), QPoint(shot.width() / 2, shot.height() - 1)})
                if (QColor(shot.pixel(p)) != mark)
                    return false;
            return true;
        };
        // One round more than there are viewers: with four, the fifth round looks at the frames
        // again after Tab has been pressed four times.
        for (int press = 0; press <= viewers; ++press) {
            // Read anew in each round, since the colour is taken from the viewer that is current
            // at the time.
            const QColor mark = w->current_viewer->get_fileInfo_textItem()->defaultTextColor();
            for (int i = 0; i < viewers; ++i) {
                ImageViewer *v = w->image_viewer[i];
                // Exactly one viewer is framed, the current one, and none at all when there is a
                // single viewer.
                QCOMPARE(framed(v, mark), viewers > 1 && v == w->current_viewer);
            }
            ImageViewer *before = w->current_viewer;
            QTest::keyClick(w.get(), Qt::Key_Tab);
            if (viewers > 1)
                QVERIFY(w->current_viewer != before);
        }
    }

    // The title names what the current viewer shows, and nothing once the viewers are emptied.
    void titleFollowsTheViewers_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("last picture of the folder deleted") << "delete";
        QTest::newRow("batch rename closed") << "batch rename";
    }

    void titleFollowsTheViewers()
    {
        QFETCH(QString, change);
        const QString dir = tmp.filePath(QStringLiteral("title-%1").arg(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(!testsupport::writePicture(dir, "e2.png", QSize(64, 48), "PNG").isEmpty());
        QVERIFY(windowfixture::openFolder(w, dir));
        ImageViewer *v = w->current_viewer;
        QTRY_VERIFY_WITH_TIMEOUT(v->get_current_fn() == "e2.png" && !v->is_loading(), kWait);
        QVERIFY2(w->windowTitle().startsWith("e2.png  64 x 48"), qPrintable(w->windowTitle()));
        if (change == "delete") {
            // Stands ready with Yes should a question come up. Unlike in the rename case, no check
            // asks whether it was used.
            ModalAnswers answers({ModalAnswers::button(QMessageBox::Yes)});
            w->delete_files({dir + "/e2.png"}, delete_silent);
            QVERIFY(!QFileInfo::exists(dir + "/e2.png"));
        } else {
            // The dialog is dismissed, so e2.png keeps its name and the title has to fit whatever
            // the viewers show after that.
            ModalAnswers answers({ModalAnswers::reject()});
            w->batch_rename();
            QCOMPARE(answers.left(), 0);
        }
        QCoreApplication::processEvents();
        // While the current viewer still names a picture, the title must begin with that name; the
        // check after the loop covers the case where it shows none.
        for (int i = 0; i < w->num_viewers; ++i) {
            ImageViewer *shown = w->image_viewer[i];
            if (shown == w->current_viewer && !shown->get_current_fn().isEmpty())
                QVERIFY2(w->windowTitle().startsWith(shown->get_current_fn() + "  "),
                         qPrintable(w->windowTitle()));
        }
        if (windowfixture::shownPicture(w).isEmpty())
            QVERIFY2(!w->windowTitle().contains("e2.png"), qPrintable(w->windowTitle()));
    }

    // The zoom box tells the zoom of a shown picture and nothing when none is shown.
    void zoomBoxIsEmptyWithoutAPicture()
    {
        const QString empty = tmp.filePath(QStringLiteral("nothing"));
        QVERIFY(QDir().mkpath(empty));
        QVERIFY(windowfixture::openFolder(w, empty));
        QCoreApplication::processEvents();
        QCOMPARE(w->comboBox_zoomTo->currentText(), QString());
        QVERIFY(windowfixture::openFolder(w, folder));
        selectNames(w.get(), {"a.png"});
        QTRY_VERIFY_WITH_TIMEOUT(!w->current_viewer->is_loading() && !w->current_viewer->isEmpty(), kWait);
        QVERIFY2(w->comboBox_zoomTo->currentText().endsWith(" %"),
                 qPrintable(w->comboBox_zoomTo->currentText()));
        QVERIFY(windowfixture::openFolder(w, empty));
        QCoreApplication::processEvents();
        QCOMPARE(w->comboBox_zoomTo->currentText(), QString());
    }

    // A JPEG that ends before its picture does is shown with its grey lower part and a word.
    void cutShortJpegIsNamedSo_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::newRow("whole file") << false;
        QTest::newRow("file cut short") << true;
    }

    void cutShortJpegIsNamedSo()
    {
        QFETCH(bool, cut);
        const QString dir = tmp.filePath(QStringLiteral("cut-%1").arg(cut));
        QVERIFY(QDir().mkpath(dir));
        const QString path = testsupport::writePicture(dir, "cut.jpg", QSize(400, 300), "JPG");
        QVERIFY(!path.isEmpty());
        if (cut) {
            QFile f(path);
            // Keeps six tenths of the file, 6000 of 10000 bytes, so the header and the upper part
            // of the picture remain. The multiplication has to come first: 6 / 10 alone is 0 in
            // whole numbers.
            QVERIFY(f.resize(f.size() * 6 / 10));
        }
        QVERIFY(windowfixture::openFolder(w, dir));
        ImageViewer *v = w->current_viewer;
        QTRY_VERIFY_WITH_TIMEOUT(v->get_current_fn() == "cut.jpg" && !v->is_loading() && !v->isEmpty(),
                                 kWait);
        // The cut file must still give a picture; the words come in addition to it and not in its
        // place.
        QVERIFY(!v->get_current_pixmap().isNull());
        // Compared with the data column, so the whole file must lack the words just as the cut one
        // must have them.
        QCOMPARE(v->fileInfo_text.contains("the file is cut short"), cut);
        QCOMPARE(w->windowTitle().contains("the file is cut short"), cut);
    }

    // Switching auto-rotation on turns the shown picture and the one read ahead at once.
    void autoRotateAppliesAtOnce()
    {
        const QString dir = tmp.filePath(QStringLiteral("exif"));
        QVERIFY(QDir().mkpath(dir));
        // Stored 64 x 32 with orientation 6, a quarter turn, so the pictures are wide as stored
        // and 32 x 64 once turned.
        for (const char *name : {"o1.jpg", "o2.jpg"})
            QVERIFY(
                !testsupport::writeJpegWithOrientation(dir, name, testsupport::makePicture(QSize(64, 32)), 6)
                     .isEmpty());
        // Off before the folder is opened, so that the first picture is surely read as stored and
        // the switch has something to change.
        w->preferenceDlg->checkBox_autoRotate->setChecked(false);
        QVERIFY(windowfixture::openFolder(w, dir));
        ImageViewer *v = w->current_viewer;
        QTRY_VERIFY_WITH_TIMEOUT(v->get_current_fn() == "o1.jpg" && !v->is_loading() && !v->isEmpty(), kWait);
        const QSize before = v->get_current_pixmap().size();
        QVERIFY2(before.width() > before.height(), "shown as stored");
        w->preferenceDlg->checkBox_autoRotate->setChecked(true);
        QTRY_VERIFY_WITH_TIMEOUT(
            !v->is_loading() && v->get_current_pixmap().height() > v->get_current_pixmap().width(), kWait);
        QVERIFY(w->windowTitle().startsWith("o1.jpg  32 x 64"));
        // The next page comes turned too.
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w.get(), Qt::Key_PageDown);
        QTRY_VERIFY_WITH_TIMEOUT(v->get_current_fn() == "o2.jpg" && !v->is_loading() && !v->isEmpty(), kWait);
        // o2.jpg could have been read ahead before the switch; a copy kept from then would still
        // be wide.
        QVERIFY(v->get_current_pixmap().height() > v->get_current_pixmap().width());
        w->preferenceDlg->checkBox_autoRotate->setChecked(false);
    }

    void resumePagesAtOnce()
    {
        selectNames(w.get(), {"a.png"});
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // Shift+S starts the show with a page turn, from a.png to b.png before any tick, whereas
        // the menu entry stays on the shown picture until the first one.
        QTest::keyClick(w.get(), Qt::Key_S, Qt::ShiftModifier);
        QCOMPARE(selectedNames(w.get()), QStringList{"b.png"});
        QVERIFY(w->timer_slideShow->isActive());
        QCOMPARE(w->actionStart_Slideshow->text(), QStringLiteral("Stop Slideshow"));
        for (ImageViewer *v : w->image_viewer)
            QVERIFY(v->slideShow_mode);
        w->onToggleSlideShow();
    }

    void musicStartsAndStopsWithTheShow()
    {
        // init() switches the music off for the other tests, so it is switched on here before the
        // show starts.
        w->preferenceDlg->groupBox_backgroundMusic->setChecked(true);
        selectNames(w.get(), {"a.png"});
        w->onToggleSlideShow();
        // The music page was built to play the list (empty here: nothing plays).
        QVERIFY(w->preferenceDlg->tableWidget_mp3s);
        QVERIFY(w->preferenceDlg->player);
        // Set by hand because nothing plays with an empty list; stopping the show must clear it
        // again, which the last check sees.
        w->preferenceDlg->continuous_play = true;
        w->onToggleSlideShow();
        QVERIFY(!w->preferenceDlg->continuous_play);
    }
};

VEMLARIX_TEST_MAIN(TestPagingWindow)
#include "tst_paging_window.moc"
