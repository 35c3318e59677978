/*
 * Drives the side-by-side comparison widget through its zoom, fit, scrolling, shortcuts, overlay
 * and full-screen behaviour. Most tests build a Fixture, which puts a CompareTwo with two views of
 * a known size into a window, then call the widget or send it input and compare the state of both
 * views. Zoom tests can work on a hidden window, while those that rely on layout, visibility or
 * key input show it first. The shortcut tests also depend on a key map file on disk, which has to
 * be written before the widget is constructed and is removed before each test. The last test
 * covers a dialog that embeds the same widget with a single picture.
 */
#include "testsupport.h"

#include "widgets/comparetwo.h"
#include "widgets/handleitem.h"
#include "widgets/resizingitem.h"
#include "widgets/simpleviewdlg.h"

#include <QAction>
#include <QDataStream>
#include <QDir>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace {

// Builds the path from the first application data location, the same file CompareTwo reads its
// shortcuts from. Using value(0) instead of an index avoids an assertion if the list has no
// entries.
QString keyMapPath()
{
    return QStandardPaths::standardLocations(QStandardPaths::AppDataLocation).value(0) +
           QStringLiteral("/mykeymap.kmp");
}

// A window holding a CompareTwo whose right viewport is exactly `viewport` pixels.
struct Fixture
{
    // Held by value and the parent of compare, so destroying the fixture destroys the widget tree
    // with it. The raw pointers below must not be deleted by a test.
    QWidget window;
    CompareTwoView *left = nullptr;
    CompareTwoView *right = nullptr;
    CompareTwo *compare = nullptr;

    // The mode decides which tools and sides are shown; toolsByMode_data lists the four values.
    explicit Fixture(int mode, QSize viewport = QSize(400, 300))
    {
        left = new CompareTwoView;
        right = new CompareTwoView;
        for (CompareTwoView *v : {left, right}) {
            // Without a frame, and while no scroll bars show, the viewport covers the whole view,
            // and the fixed size keeps the layout from stretching it. The fit tests need this to
            // predict exact percentages.
            v->setFrameShape(QFrame::NoFrame);
            v->setFixedSize(viewport);
        }
        QGraphicsView *views[2] = {left, right};
        compare = new CompareTwo(views, mode, &window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(compare);
    }

    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    // Reads the horizontal factor alone, which is enough as long as a view is scaled equally both
    // ways and not rotated.
    double scale(QGraphicsView *v) const { return v->transform().m11(); }
};

int visibleToolCount(const QToolBar *bar)
{
    int n = 0;
    for (QAction *a : bar->actions())
        if (!a->isSeparator() && a->isVisible())
            ++n;
    return n;
}

} // namespace

class TestCompareTwo : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row. A key map left behind by
    // an earlier test would otherwise change the shortcuts of the next CompareTwo.
    void init() { QFile::remove(keyMapPath()); }

    void zoomSteps_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("in");
        QTest::addColumn<double>("out");
        // Steps go to the next entry of a fixed ladder, not by a fixed amount: 33.3 lies between
        // 25 and 40.
        QTest::newRow("33.3") << 33.3 << 40.0 << 25.0;
        QTest::newRow("100") << 100.0 << 110.0 << 75.0;
        QTest::newRow("1") << 1.0 << 2.0 << 1.0;
        QTest::newRow("1.5") << 1.5 << 2.0 << 1.0;
        // Below the ladder both directions lead to its lowest entry, so even zooming out raises
        // 0.5 to 1.
        QTest::newRow("0.5") << 0.5 << 1.0 << 1.0;
        QTest::newRow("10000") << 10000.0 << 10000.0 << 7500.0;
        // Above the ladder the value counts as 10000: a step in lands there, and a step out goes
        // on to 7500 instead of stopping at 10000.
        QTest::newRow("12000") << 12000.0 << 10000.0 << 7500.0;
    }

    void zoomSteps()
    {
        QFETCH(double, from);
        QFETCH(double, in);
        QFETCH(double, out);
        Fixture f(2);
        for (bool zoomingIn : {true, false}) {
            // Resets the start value for each direction, since the first pass has already moved
            // it. The spy is created afterwards so that it counts the step alone.
            f.compare->zoomTo(float(from));
            QSignalSpy spy(f.compare, &CompareTwo::updatingPercent_signal);
            zoomingIn ? f.compare->zoomIn() : f.compare->zoomOut();
            const double expected = zoomingIn ? in : out;
            QCOMPARE(f.compare->percent, expected);
            // The signal is expected even when the percentage cannot change, as with a step in at
            // 10000.
            QCOMPARE(spy.count(), 1);
            QCOMPARE(f.scale(f.left), expected / 100);
            QCOMPARE(f.scale(f.right), expected / 100);
        }
    }

    void wheel_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<double>("expected");
        QTest::newRow("forward") << 120 << 110.0;
        QTest::newRow("back") << -120 << 75.0;
        QTest::newRow("none") << 0 << 100.0;
    }

    void wheel()
    {
        QFETCH(int, delta);
        QFETCH(double, expected);
        Fixture f(1);
        QSignalSpy spy(f.compare, &CompareTwo::updatingPercent_signal);
        f.compare->zoomByWheel(delta);
        QCOMPARE(f.compare->percent, expected);
        // A wheel delta of zero is no step at all: it leaves the zoom alone and sends no signal.
        QCOMPARE(spy.count(), delta == 0 ? 0 : 1);
        QCOMPARE(f.scale(f.left), f.scale(f.right));
        QCOMPARE(f.scale(f.right), expected / 100);
    }

    void fit_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("viewport");
        QTest::addColumn<QString>("label");
        // The smaller of 800/4000 = 0.2 and 500/3000 = 0.166667 wins, and the label shows six
        // significant digits.
        QTest::newRow("height-bound") << QSize(4000, 3000) << QSize(800, 500) << QStringLiteral("16.6667%");
        // Fitting also enlarges: the smaller of 800/100 and 500/100 is 5, hence 500%.
        QTest::newRow("small picture enlarged")
            << QSize(100, 100) << QSize(800, 500) << QStringLiteral("500%");
        QTest::newRow("width-bound") << QSize(1600, 200) << QSize(800, 500) << QStringLiteral("50%");
    }

    void fit()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, viewport);
        QFETCH(QString, label);
        Fixture f(2, viewport);
        // The fit reads the real viewport size, which is settled once the window has been shown
        // and laid out.
        QVERIFY(f.show());
        QCOMPARE(f.right->viewport()->size(), viewport);
        f.compare->setImages(testsupport::makePicture(picture), testsupport::makePicture(picture));
        QCOMPARE(f.compare->rightScene()->sceneRect(), QRectF(QPointF(0, 0), QSizeF(picture)));
        f.compare->zoomFit();
        QVERIFY(f.compare->fit_mode);
        QCOMPARE(f.compare->percentLabel->text(), label);
        QCOMPARE(f.scale(f.left), f.scale(f.right));
        // Scroll bars are off while fitted, so none can appear and shrink the viewport the
        // percentage was computed for.
        QCOMPARE(f.left->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(f.right->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

        // A manual step ends the fit, and the scroll bars have to come back or an enlarged picture
        // could not be scrolled by them.
        f.compare->zoomIn();
        QVERIFY(!f.compare->fit_mode);
        QCOMPARE(f.right->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    }

    void fitWithoutPictureKeepsTheZoom()
    {
        Fixture f(2);
        f.compare->zoomTo(250);
        // With no picture there is no size to divide by, so the fit must leave both the percentage
        // and the view scale as they were.
        f.compare->zoomFit();
        QCOMPARE(f.compare->percent, 250.0);
        QCOMPARE(f.scale(f.right), 2.5);
    }

    void resizeRefitsOnlyWhileFitted()
    {
        Fixture f(2);
        QVERIFY(f.show());
        f.compare->setImages(testsupport::makePicture({900, 600}), testsupport::makePicture({900, 600}));
        f.compare->zoom100();
        f.window.resize(f.window.size() + QSize(40, 40));
        // Delivers pending layout and resize events, so the checks that follow see their effect,
        // or the lack of one.
        QCoreApplication::processEvents();
        QVERIFY(!f.compare->fitTimer->isActive());
        QCOMPARE(f.compare->percent, 100.0);

        f.compare->zoomFit();
        // The widget is visible, so its resize event is handled before the call returns. No events
        // are processed from here on, which keeps the timer pending while its interval is read.
        f.compare->resize(f.compare->size() + QSize(10, 10));
        QVERIFY(f.compare->fitTimer->isActive());
        QCOMPARE(f.compare->fitTimer->interval(), 30);
        f.compare->toggleShowLeft();
        // Toggling the left side restarts the same timer with 50 ms in place of the 30 ms used for
        // a resize.
        QCOMPARE(f.compare->fitTimer->interval(), 50);
        QVERIFY(f.compare->sides[0]->isHidden());
        f.compare->toggleShowLeft();
        QVERIFY(!f.compare->sides[0]->isHidden());
    }

    void scrollBarsStayLinked()
    {
        Fixture f(1);
        QVERIFY(f.show());
        f.compare->setImages(testsupport::makePicture({2000, 1500}), testsupport::makePicture({2000, 1500}));
        f.compare->zoomByWheel(120);
        f.compare->zoomByWheel(120);
        for (QGraphicsView *from :
             {static_cast<QGraphicsView *>(f.left), static_cast<QGraphicsView *>(f.right)}) {
            QGraphicsView *to = from == f.left ? f.right : f.left;
            // The offsets differ between the two passes on purpose. Setting a scroll bar to the
            // value it already has emits no signal, so with equal positions the second pass would
            // succeed even if the link worked in one direction only.
            const int h = from->horizontalScrollBar()->maximum() / 3 + (from == f.left ? 1 : 7);
            const int v = from->verticalScrollBar()->maximum() / 2 + (from == f.left ? 3 : 5);
            from->horizontalScrollBar()->setValue(h);
            from->verticalScrollBar()->setValue(v);
            QCOMPARE(to->horizontalScrollBar()->value(), h);
            QCOMPARE(to->verticalScrollBar()->value(), v);
        }
        // A zoom step changes the scroll ranges of both views, and they must still agree
        // afterwards.
        f.compare->zoomOut();
        QCOMPARE(f.left->horizontalScrollBar()->value(), f.right->horizontalScrollBar()->value());
        QCOMPARE(f.left->verticalScrollBar()->value(), f.right->verticalScrollBar()->value());
    }

    void keysStepBothViews_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("expected");
        QTest::newRow("plus") << int(Qt::Key_Plus) << 110.0;
        QTest::newRow("equal") << int(Qt::Key_Equal) << 110.0;
        QTest::newRow("minus") << int(Qt::Key_Minus) << 75.0;
        QTest::newRow("zero after a step") << int(Qt::Key_0) << 100.0;
    }

    void keysStepBothViews()
    {
        QFETCH(int, key);
        QFETCH(double, expected);
        Fixture f(2);
        QVERIFY(f.show());
        f.window.activateWindow();
        // Shortcuts are delivered to the active window, so a key sent earlier could be lost.
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.compare->setImages(testsupport::makePicture({2000, 1500}), testsupport::makePicture({2000, 1500}));
        // The zoom starts at 100, so the reset key needs another value first to show any effect.
        if (key == Qt::Key_0)
            f.compare->zoomTo(300);
        QTest::keyClick(&f.window, Qt::Key(key));
        QCOMPARE(f.compare->percent, expected);
        QCOMPARE(f.scale(f.left), expected / 100);
        QCOMPARE(f.scale(f.right), expected / 100);
    }

    void keyMapFileReplacesDefaults()
    {
        QDir().mkpath(QFileInfo(keyMapPath()).absolutePath());
        QFile file(keyMapPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QDataStream out(&file);
        // QDataStream formats depend on the version, so the writer fixes the one for the key map.
        out.setVersion(QDataStream::Qt_5_6);
        // Each pair is an action number and a key, with modifiers combined into the key value.
        // Here 4 is zoom in and 7 is fit; actions without a pair keep their default shortcuts.
        out << QMap<qint32, qint32>{{4, qint32(Qt::Key_I)}, {7, qint32(Qt::ControlModifier | Qt::Key_G)}};
        // Closing flushes the data to disk. It has to happen before the Fixture is built, because
        // CompareTwo loads the map during construction.
        file.close();

        Fixture f(2);
        QCOMPARE(f.compare->zoomInAction->shortcut(), QKeySequence(Qt::Key_I));
        QCOMPARE(f.compare->fitAction->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_G));
        QCOMPARE(f.compare->zoomOutAction->shortcut(), QKeySequence(Qt::Key_Minus));
        QCOMPARE(f.compare->zoom100Action->shortcut(), QKeySequence(Qt::Key_0));
        QCOMPARE(f.compare->fullScreenAction->shortcut(), QKeySequence(Qt::Key_F));
    }

    void damagedKeyMapLeavesDefaults()
    {
        QDir().mkpath(QFileInfo(keyMapPath()).absolutePath());
        QFile file(keyMapPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A count of a billion pairs and one pair of data.
        QDataStream out(&file);
        // Follows the layout of a serialized QMap, a count and then the pairs, but ends after the
        // first. That pair is readable and would set zoom in to I, so the default plus key shows
        // that a map cut short is dropped as a whole.
        out << quint32(1000000000) << qint32(4) << qint32(Qt::Key_I);
        file.close();
        Fixture f(2);
        QCOMPARE(f.compare->zoomInAction->shortcut(), QKeySequence(Qt::Key_Plus));
    }

    void toolsByMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("tools");
        QTest::addColumn<bool>("arrow");
        QTest::addColumn<bool>("leftShown");
        // Mode 0 shows one picture, which leaves the left side, the overlap button and the
        // separator without a use.
        QTest::newRow("single") << 0 << 5 << false << false;
        QTest::newRow("editing") << 1 << 8 << false << true;
        QTest::newRow("options") << 2 << 8 << false << true;
        QTest::newRow("overwrite") << 3 << 8 << true << true;
    }

    void toolsByMode()
    {
        QFETCH(int, mode);
        QFETCH(int, tools);
        QFETCH(bool, arrow);
        QFETCH(bool, leftShown);
        Fixture f(mode);
        // isVisible is true only when all parents are visible too, so the checks need a shown
        // window.
        QVERIFY(f.show());
        QCOMPARE(visibleToolCount(f.compare->toolBar), tools);
        int separators = 0;
        for (QAction *a : f.compare->toolBar->actions())
            separators += a->isSeparator();
        QCOMPARE(separators, mode == 0 ? 0 : 1);
        QCOMPARE(f.compare->arrowLabel->isVisible(), arrow);
        QCOMPARE(f.compare->sides[0]->isVisible(), leftShown);
        QCOMPARE(f.compare->overlapButton->isVisible(), mode != 0);
        QCOMPARE(f.compare->percent, 100.0);
        // A very low z value keeps the picture beneath everything drawn on the scene.
        QCOMPARE(f.compare->rightPixmapItem()->zValue(), -9999.0);
    }

    void overlapShowsTheLeftPicture()
    {
        // What the resize frame reads; it must outlive the frame.
        int drawMode = 0;
        float penWidth = 1;
        Fixture f(1);
        QImage before(20, 10, QImage::Format_ARGB32);
        before.fill(Qt::red);
        QImage after(20, 10, QImage::Format_ARGB32);
        after.fill(Qt::blue);
        f.compare->setImages(before, after);
        auto *drawn = f.compare->rightScene()->addRect(0, 0, 5, 5);
        auto *handle = new QGraphicsRectItem(0, 0, 2, 2);
        f.compare->rightScene()->addItem(handle);
        // A drawn shape with its resize frame, as the editing surface has them.
        auto *framed = f.compare->rightScene()->addRect(10, 0, 8, 8);
        // The frame is given the addresses of drawMode and penWidth, not copies.
        auto *frame = new ResizingItem(&drawMode, &penWidth, framed, nullptr);
        frame->showHandles();
        // The list is kept across the overlay, so the handles must be hidden and not deleted while
        // it is used.
        const QList<HandleItem *> resizeHandles = frame->handleItems();
        // An empty list would count as hidden in the check below and prove nothing.
        QVERIFY(!resizeHandles.isEmpty());
        auto handlesHidden = [&resizeHandles] {
            for (const HandleItem *h : resizeHandles)
                if (h->isVisible())
                    return false;
            return true;
        };
        QVERIFY(!handlesHidden());

        // While the button is held, the right view shows the left picture and hides the items
        // drawn on it, so that only the pictures are compared. Both images have a single colour,
        // so one pixel tells which is shown.
        f.compare->overlayPressed();
        QCOMPARE(f.compare->rightPixmapItem()->pixmap().toImage().pixelColor(3, 3), QColor(Qt::red));
        QVERIFY(!drawn->isVisible());
        QVERIFY(handlesHidden());
        f.compare->overlayReleased();
        QCOMPARE(f.compare->rightPixmapItem()->pixmap().toImage().pixelColor(3, 3), QColor(Qt::blue));
        QVERIFY(drawn->isVisible());
        QVERIFY(handle->isVisible());
        QVERIFY(framed->isVisible());
        // Release restores the drawn items, including the framed shape and the plain rectangle
        // named handle, but the resize handles stay hidden.
        QVERIFY(handlesHidden());
    }

    void doubleClickTogglesFullScreen()
    {
        Fixture f(2);
        auto *box = new QGroupBox(QStringLiteral("owner"));
        // The last argument selects the slot in insertedBoxes, as the next check shows.
        f.compare->insert_groupBox(0, box, 1);
        QCOMPARE(f.compare->insertedBoxes[1], box);
        QVERIFY(f.show());
        // A double click with another button must not toggle; either view accepts the left one.
        QTest::mouseDClick(f.right->viewport(), Qt::RightButton);
        QVERIFY(!f.compare->isFullScreen());
        QTest::mouseDClick(f.left->viewport(), Qt::LeftButton);
        QVERIFY(f.compare->isFullScreen());
        // isHidden tells whether the box itself was hidden, whatever its parents do.
        QVERIFY(box->isHidden());
        QCOMPARE(f.right->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QTest::mouseDClick(f.right->viewport(), Qt::LeftButton);
        QVERIFY(!f.compare->isFullScreen());
        QVERIFY(!box->isHidden());
        // A widget has to be a window of its own to fill the screen, so leaving full screen must
        // give it back to its former parent. Otherwise the fixture would no longer own it.
        QCOMPARE(f.compare->parentWidget(), &f.window);
    }

    void simpleViewClosesOutOfFullScreen()
    {
        SimpleViewDlg dlg(nullptr, {QStringLiteral("Create"), QStringLiteral("Close")});
        QCOMPARE(dlg.buttons.size(), 2);
        QCOMPARE(dlg.buttons.at(0)->text(), QStringLiteral("Create"));
        QCOMPARE(dlg.compareTwo->mode, 0);
        QCOMPARE(dlg.compareTwo->insertedBoxes[1], dlg.captionBox);
        // The test makes this connection itself, so that the click below runs closeDlg.
        connect(dlg.buttons.at(1), &QPushButton::clicked, &dlg, &SimpleViewDlg::closeDlg);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(dlg.compareTwo->sides[0]->isHidden());
        dlg.compareTwo->fullScreen();
        QVERIFY(dlg.compareTwo->isFullScreen());
        // Closing from full screen has to do two things: return the comparison widget to the
        // dialog, and hide the dialog. Hiding the dialog alone would leave the full-screen window
        // open with nothing behind it.
        dlg.buttons.at(1)->click();
        QVERIFY(!dlg.compareTwo->isFullScreen());
        QCOMPARE(dlg.compareTwo->parentWidget(), &dlg);
        QVERIFY(!dlg.isVisible());
    }
};

VEMLARIX_TEST_MAIN(TestCompareTwo)
#include "tst_comparetwo.moc"
