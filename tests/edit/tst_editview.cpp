/*
 * Sends mouse and wheel events to an edit view and checks what they leave in the scene, the menus,
 * the zoom and the picture. Each test starts with a new window and a white 600 by 400 picture at
 * 100 %, where one scene unit is one view pixel. Events go straight to the viewport with
 * sendEvent(), which returns after they were handled, so results can be read without waiting.
 * Tools are picked through select_draw_mode or by clicking a tool button, and drawnItems() reads
 * back what was made. cleanup() lowers modified_flag so that the window goes without a question.
 */
#include "testsupport.h"

#include "editwindowfixture.h"

#include "edit/bezieritems.h"
#include "edit/diagramtextitem.h"
#include "edit/ellipseitems.h"
#include "edit/lineitem.h"
#include "edit/mypixmapitem.h"
#include "edit/pathitems.h"
#include "edit/rectitems.h"
#include "widgets/handleitem.h"
#include "widgets/resizingitem.h"

#include <QAction>
#include <QClipboard>
#include <QGraphicsPixmapItem>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTextCursor>
#include <QWheelEvent>

// QSignalSpy stores the arguments of a signal as QVariants, which needs the pointer type declared
// here and registered in initTestCase() before the first spy is made.
Q_DECLARE_METATYPE(QMouseEvent *)

class TestEditView : public QObject
{
    Q_OBJECT

    std::unique_ptr<EditWindowFixture> f;

    EditWindow *w() const { return f->window.get(); }
    EditView *v() const { return f->view(); }
    QWidget *port() const { return v()->viewport(); }

    void open(QSize size = QSize(600, 400), QColor color = Qt::white)
    {
        w()->setImage(EditWindowFixture::picture(size, color),
                      EditWindow::defaultRecord(QStringLiteral("p.png")), QString());
        w()->compareTwo->zoom100();
        QCoreApplication::processEvents();
    }

    QPoint viewPoint(const QPointF &scenePos) const { return v()->mapFromScene(scenePos); }

    void mouse(QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(pos), QPointF(pos), QPointF(port()->mapToGlobal(pos)), button,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(port(), &event);
    }
    void press(const QPoint &pos, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonPress, pos, button, button);
    }
    void moveTo(const QPoint &pos) { mouse(QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton); }
    void release(const QPoint &pos, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
    }
    // Sends the double-click event and its release, not the click before them. A caller that needs
    // the whole sequence sends press and release first, as doubleClickWhileDrawingABezier() does.
    void doubleClick(const QPoint &pos, Qt::MouseButton button)
    {
        mouse(QEvent::MouseButtonDblClick, pos, button, button);
        release(pos, button);
    }

    // The picture and the frame parts around an item are left out, so the size counts what was
    // drawn. QGraphicsScene::items() lists the topmost item first, and first() therefore means the
    // one on top.
    QList<QGraphicsItem *> drawnItems() const
    {
        QList<QGraphicsItem *> out;
        for (QGraphicsItem *item : f->scene()->items())
            if (item != v()->pixmapItem() && !EditView::isFramePart(item))
                out.append(item);
        return out;
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QGraphicsItem *>();
        qRegisterMetaType<QMouseEvent *>();
    }

    void init()
    {
        // The clipboard outlasts a single test, so an image left there by one would change the
        // paste actions in the next.
        QApplication::clipboard()->clear();
        f = std::make_unique<EditWindowFixture>();
        open();
    }
    void cleanup()
    {
        w()->modified_flag = false;
        f.reset();
    }

    void checkerboardPixmap()
    {
        const QImage board = v()->bgPixmap.toImage();
        QCOMPARE(board.size(), QSize(128, 128));
        // Two by two squares of 64 pixels: (63, 63) is the last pixel of the first grey square,
        // and 64 in either direction begins a white one. Equal colours on the diagonal let the
        // tile repeat every 128 pixels without a seam.
        QCOMPARE(board.pixel(0, 0), qRgb(230, 230, 230));
        QCOMPARE(board.pixel(63, 63), qRgb(230, 230, 230));
        QCOMPARE(board.pixel(64, 0), qRgb(255, 255, 255));
        QCOMPARE(board.pixel(0, 64), qRgb(255, 255, 255));
        QCOMPARE(board.pixel(127, 127), qRgb(230, 230, 230));
    }

    void wheelZoomKeepsThePointUnderTheCursor_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<QPoint>("at");
        QTest::newRow("in, near the top left") << 120 << QPoint(60, 50);
        QTest::newRow("in, right part") << 120 << QPoint(300, 200);
        QTest::newRow("out") << -120 << QPoint(200, 150);
    }
    void wheelZoomKeepsThePointUnderTheCursor()
    {
        QFETCH(int, delta);
        QFETCH(QPoint, at);
        open(QSize(3000, 2000));
        w()->compareTwo->zoomTo(100);
        // Somewhere inside the picture, so that both scroll bars can move.
        v()->horizontalScrollBar()->setValue(700);
        v()->verticalScrollBar()->setValue(500);
        const QPointF before = v()->mapToScene(at);
        const int vBefore = v()->verticalScrollBar()->value();
        QWheelEvent event(QPointF(at), QPointF(port()->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(port(), &event);
        QVERIFY(delta > 0 ? w()->compareTwo->percent > 100 : w()->compareTwo->percent < 100);
        QCOMPARE(v()->zoom, w()->compareTwo->percent);
        const QPointF after = v()->mapToScene(at);
        // Scroll bars move by whole pixels, so the point may be off by one view pixel. That is 100
        // / percent in scene units: 1 at 100 %, 0.5 at 200 %; 0.01 more is left for rounding.
        const double tolerance = 100.0 / w()->compareTwo->percent + 0.01;
        QVERIFY2(qAbs(after.x() - before.x()) <= tolerance && qAbs(after.y() - before.y()) <= tolerance,
                 qPrintable(QStringLiteral("(%1, %2) moved to (%3, %4)")
                                .arg(before.x())
                                .arg(before.y())
                                .arg(after.x())
                                .arg(after.y())));
        // It zoomed rather than scrolled by a wheel step.
        QVERIFY(v()->verticalScrollBar()->value() != vBefore - delta);
    }

    void surfaceMenuEnabling_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<bool>("clipboardImage");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<bool>("deleteSelected");
        QTest::addColumn<bool>("embed");
        // The last three columns follow three rules: clearing needs something besides the picture,
        // deleting needs a selected item, and embedding needs an item that gets painted. A
        // selected rectangle selection meets the first two but not the third, since its outline is
        // not painted into the picture.
        QTest::newRow("empty, text clipboard") << "empty" << false << false << false << false;
        QTest::newRow("two lines, nothing selected") << "lines" << true << true << false << true;
        QTest::newRow("selected rectangle selection") << "selection" << true << true << true << false;
    }
    void surfaceMenuEnabling()
    {
        QFETCH(QString, scene);
        QFETCH(bool, clipboardImage);
        QFETCH(bool, clear);
        QFETCH(bool, deleteSelected);
        QFETCH(bool, embed);
        // The items are given its address and live until cleanup(), after this function has
        // returned, so it must not be on the stack. The same holds for the other static modes
        // below.
        static int mode = 0;
        if (scene == QLatin1String("lines")) {
            for (int k = 0; k < 2; ++k) {
                auto *line = new LineItem(&mode, nullptr);
                line->setLine(0, 0, 50, 50);
                f->scene()->addItem(line);
                line->setPos(100 + 100 * k, 300);
            }
        } else if (scene == QLatin1String("selection")) {
            auto *select = new RectSelectItem(&mode, &w()->new_edit, nullptr, &w()->rect_ratio);
            select->setRect(0, 0, 40, 40);
            f->scene()->addItem(select);
            select->setFlag(QGraphicsItem::ItemIsSelectable);
            select->setSelected(true);
        }
        if (clipboardImage)
            QApplication::clipboard()->setImage(EditWindowFixture::picture(QSize(4, 4), Qt::black));
        else
            QApplication::clipboard()->setText(QStringLiteral("text"));
        // Start from the opposite states, so that the right click visibly sets them.
        for (QAction *a : v()->contextMenu->actions())
            a->setEnabled(!a->isEnabled());
        // Opening the menu would hold the test until it was closed. With this off, the right click
        // still updates the actions and returns.
        v()->exec_menus = false;
        // The point lies on the picture but clear of the items: the lines cover x 100 to 250 and y
        // 300 to 350, the selection 0 to 40 both ways. So the view's own menu is prepared, not an
        // item's.
        press(viewPoint(QPointF(590, 20)), Qt::RightButton);
        release(viewPoint(QPointF(590, 20)), Qt::RightButton);
        QCOMPARE(v()->action_clearItems->isEnabled(), clear);
        QCOMPARE(v()->action_deleteSelectedItems->isEnabled(), deleteSelected);
        QCOMPARE(v()->action_embedItems->isEnabled(), embed);
        QCOMPARE(v()->action_replaceFromClipboard->isEnabled(), clipboardImage);
        QCOMPARE(v()->action_pasteFromClipboard->isEnabled(), clipboardImage);
    }

    void itemMenus()
    {
        const QList<QAction *> drawn = v()->drawItemMenu->actions();
        QCOMPARE(drawn.size(), 6);
        QCOMPARE(drawn.at(0)->text(), QStringLiteral("Delete Item"));
        QCOMPARE(drawn.at(5)->text(), QStringLiteral("Send item to back"));
        QStringList texts;
        for (QAction *a : v()->selectItemMenu->actions())
            texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
        QCOMPARE(texts, (QStringList{"Delete Item", "Rotate...", "Flip", "Scale...", "Bring item to front",
                                     "Send item to back", "Select internal items", "|", "Copy To Clipboard",
                                     "Copy This Size", "Cut To Clipboard"}));
        for (QAction *a : v()->item_actions)
            QVERIFY2(a->isEnabled(), qPrintable(a->text()));
    }

    void pressCreatesByDrawMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("type");
        QTest::newRow("rectangle selection") << 1 << int(RectSelectItem::Type);
        QTest::newRow("ellipse selection") << 2 << int(EllipseSelectItem::Type);
        QTest::newRow("free selection") << 3 << int(PathSelectItem::Type);
        QTest::newRow("bezier line selection") << 4 << int(BezierSelectItem::Type);
        QTest::newRow("text") << 6 << int(DiagramTextItem::Type);
        QTest::newRow("line") << 7 << int(LineItem::Type);
        QTest::newRow("free path") << 8 << int(PathDrawItem::Type);
        QTest::newRow("bezier curve drawing") << 10 << int(BezierDrawItem::Type);
        QTest::newRow("filled rectangle") << 11 << int(RectFillItem::Type);
        QTest::newRow("filled ellipse") << 12 << int(EllipseFillItem::Type);
        // Type 0 stands for no item: in these rows the press must leave the scene as it was and
        // start panning the view instead.
        QTest::newRow("no tool") << 0 << 0;
        QTest::newRow("unknown mode acts as none") << 13 << 0;
    }
    void pressCreatesByDrawMode()
    {
        QFETCH(int, mode);
        QFETCH(int, type);
        w()->select_draw_mode = mode;
        v()->myItemColor = QColor(200, 0, 0, 128);
        v()->myThickness = 3;
        const QPointF s(120, 80);
        const QPoint p = viewPoint(s);
        QSignalSpy inserted(v(), &EditView::itemInserted);
        // Taken before the press: a new item shows its tool's panel, which may move the view.
        const QPointF pressed = v()->mapToScene(p);
        press(p);
        const QList<QGraphicsItem *> items = drawnItems();
        // Made where the press was.
        if (!items.isEmpty())
            QCOMPARE(items.first()->pos(), pressed);
        moveTo(p + QPoint(40, 30));
        if (type == 0) {
            QVERIFY(items.isEmpty());
            // Looked at while the button is still down, because the panning lasts from press to
            // release. The release before the return ends that drag.
            QCOMPARE(v()->dragMode(), QGraphicsView::ScrollHandDrag);
            release(p + QPoint(40, 30));
            return;
        }
        QCOMPARE(items.size(), 1);
        QGraphicsItem *item = items.first();
        QCOMPARE(item->type(), type);
        if (mode == 6) {
            QCOMPARE(item->zValue(), 1000.0);
            QCOMPARE(inserted.count(), 1);
            QCOMPARE(static_cast<QGraphicsTextItem *>(item)->defaultTextColor(), QColor(200, 0, 0, 128));
        }
        if (mode == 7)
            QCOMPARE(static_cast<QGraphicsLineItem *>(item)->pen().width(), 3);
        // A Bezier outline takes several clicks. The first press must lower bezier_before_drawing,
        // and the second must then go to the same shape, so the count stays at 1. The outline is
        // left unfinished and goes with the window.
        if (mode == 4 || mode == 10) {
            QVERIFY(!v()->bezier_before_drawing);
            // A second press adds to the shape being drawn instead of starting one.
            press(p + QPoint(40, 30));
            release(p + QPoint(40, 30));
            QCOMPARE(drawnItems().size(), 1);
            return;
        }
        release(p + QPoint(40, 30));
    }

    void pressOnTextItemInDrawModeDoesNothing()
    {
        w()->select_draw_mode = 6;
        const QPoint p = viewPoint(QPointF(100, 100));
        press(p);
        release(p);
        auto *text = static_cast<DiagramTextItem *>(drawnItems().first());
        // The text has to be filled in before the item is deselected, because an empty box
        // vanishes when it loses its selection. The deselection in turn is needed for the later
        // check that the press did not select it.
        text->setPlainText(QStringLiteral("Hello"));
        text->setSelected(false);
        const QPointF where = text->pos();
        w()->select_draw_mode = 7;
        press(viewPoint(where + QPointF(5, 5)));
        release(viewPoint(where + QPointF(5, 5)));
        QCOMPARE(drawnItems().size(), 1);
        QVERIFY(!text->isSelected());
        QCOMPARE(text->pos(), where);
    }

    void emptyTextBoxVanishesWhenDeselected_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stays");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("one character") << QStringLiteral("x") << true;
    }
    void emptyTextBoxVanishesWhenDeselected()
    {
        QFETCH(QString, text);
        QFETCH(bool, stays);
        w()->select_draw_mode = 6;
        const QPoint p = viewPoint(QPointF(100, 100));
        press(p);
        release(p);
        QPointer<DiagramTextItem> item = v()->textItem;
        QVERIFY(item);
        item->setPlainText(text);
        QTextCursor cursor = item->textCursor();
        cursor.select(QTextCursor::Document);
        item->setTextCursor(cursor);
        v()->textItem_deselected(item);
        // An object given up with deleteLater() goes only when its DeferredDelete event is
        // handled, and plain event processing at this level can leave such events waiting. Sending
        // them by type makes the deletion happen now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(!item.isNull(), stays);
        if (stays) {
            QVERIFY(f->scene()->items().contains(item));
            QVERIFY(!item->textCursor().hasSelection());
        }
    }

    void doubleClicks_data()
    {
        QTest::addColumn<QString>("on");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("emitted");
        QTest::newRow("left on the picture") << "picture" << int(Qt::LeftButton) << 1;
        QTest::newRow("right on the picture") << "picture" << int(Qt::RightButton) << 0;
        QTest::newRow("left on a text item") << "text" << int(Qt::LeftButton) << 0;
    }
    void doubleClicks()
    {
        QFETCH(QString, on);
        QFETCH(int, button);
        QFETCH(int, emitted);
        // Not into full screen during the test.
        disconnect(v(), SIGNAL(mouseDoubleClickEvent_signal(QMouseEvent *)), w()->compareTwo, nullptr);
        QPoint p = viewPoint(QPointF(200, 200));
        if (on == QLatin1String("text")) {
            auto *text = new DiagramTextItem(nullptr);
            text->setPlainText(QStringLiteral("Text"));
            f->scene()->addItem(text);
            text->setPos(200, 200);
            p = viewPoint(QPointF(205, 205));
        }
        QSignalSpy spy(v(), &EditView::mouseDoubleClickEvent_signal);
        doubleClick(p, Qt::MouseButton(button));
        QCOMPARE(spy.count(), emitted);
    }

    // The Bezier tools take every click of the outline, a double click too: it does not also put
    // the comparison view into full screen. With the hand tool a double click still does.
    void doubleClickWhileDrawingABezier_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("Bezier curve") << int(EditWindow::BezierCurveDraw) << false;
        QTest::newRow("Bezier line") << int(EditWindow::BezierLineDraw) << false;
        QTest::newRow("hand") << int(EditWindow::ScrollHand) << true;
    }
    void doubleClickWhileDrawingABezier()
    {
        QFETCH(int, tool);
        QFETCH(bool, fullScreen);
        f->addTool(tool)->click();
        QVERIFY(!w()->compareTwo->isFullScreenMode());
        for (const QPointF &at : {QPointF(100, 100), QPointF(150, 60), QPointF(200, 140)}) {
            press(viewPoint(at));
            release(viewPoint(at));
        }
        // The last point, given with a double click, then the right click that ends the outline.
        const QPoint last = viewPoint(QPointF(250, 100));
        // The sequence a real double click gives: press, release, double click, release. The tool
        // must take the second click too, without passing it on to the comparison view.
        press(last);
        release(last);
        doubleClick(last, Qt::LeftButton);
        QCOMPARE(w()->compareTwo->isFullScreenMode(), fullScreen);
        if (fullScreen) {
            w()->compareTwo->fullScreen();
            QVERIFY(!w()->compareTwo->isFullScreenMode());
            return;
        }
        press(last, Qt::RightButton);
        release(last, Qt::RightButton);
        // The points, the double click and the right click that ends the outline must together
        // leave one item; a second would mean that one of them had started a new outline. Both
        // Bezier tools make a BezierDrawItem.
        int beziers = 0;
        for (QGraphicsItem *item : drawnItems())
            beziers += item->type() == BezierDrawItem::Type;
        QCOMPARE(beziers, 1);
        QVERIFY(!w()->compareTwo->isFullScreenMode());
    }

    void tooltipText()
    {
        static int mode = 0;
        auto *select = new RectSelectItem(&mode, &w()->new_edit, nullptr, &w()->rect_ratio);
        // A pen of width 0 adds nothing to a rectangle item's bounds, so the size comes out as the
        // 100 by 50 given to setRect().
        select->setPen(QPen(Qt::gray, 0));
        select->setRect(0, 0, 100, 50);
        f->scene()->addItem(select);
        select->setPos(10.5, 20);
        QCOMPARE(EditView::tooltipText(select), QStringLiteral("(10.5, 20)\n 100 x 50"));
        auto *line = new LineItem(&mode, nullptr);
        f->scene()->addItem(line);
        QCOMPARE(EditView::tooltipText(line), QString());
    }

    void updateHandlesFollowsTheZoom_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<int>("handleHalf");
        QTest::addColumn<int>("pointRadius");
        // The sizes are 4 and 10 divided by the zoom factor, which keeps them the same on screen:
        // 30 % gives 13.3 and 33.3, kept as 13 and 33. At 2000 % the division would give 0.2 and
        // 0.5; the row expects 2 for the handles and 1 for the points.
        QTest::newRow("100 %") << 100.0 << 4 << 10;
        QTest::newRow("50 %") << 50.0 << 8 << 20;
        QTest::newRow("30 %") << 30.0 << 13 << 33;
        QTest::newRow("2000 %") << 2000.0 << 2 << 1;
    }
    void updateHandlesFollowsTheZoom()
    {
        QFETCH(double, percent);
        QFETCH(int, handleHalf);
        QFETCH(int, pointRadius);
        static int mode = 0;
        auto *select = new RectSelectItem(&mode, &w()->new_edit, nullptr, &w()->rect_ratio);
        select->setRect(0, 0, 100, 50);
        f->scene()->addItem(select);
        select->makeResizingItem();
        auto *bezier = new BezierDrawItem(&mode, nullptr, 100.0);
        f->scene()->addItem(bezier);
        w()->compareTwo->zoomTo(float(percent));
        QCOMPARE(v()->zoom, percent);
        QGraphicsItem *handle = nullptr;
        for (QGraphicsItem *item : select->resizing_item->childItems())
            if (item->type() == HandleItem::Type)
                handle = item;
        QVERIFY(handle);
        QCOMPARE(static_cast<QGraphicsRectItem *>(handle)->rect(),
                 QRectF(-handleHalf, -handleHalf, 2 * handleHalf, 2 * handleHalf));
        QCOMPARE(bezier->point_radius, pointRadius);
    }

    void tiltFrameDrag_data()
    {
        QTest::addColumn<QSizeF>("frame");
        QTest::addColumn<QPoint>("motion");
        QTest::addColumn<QPointF>("moved");
        // The frame moves along its longer side alone. A wide frame dragged by (30, 20) moves by
        // (30, 0), a tall one by (0, 20), and a wide one dragged straight down stays where it is.
        QTest::newRow("wide frame, diagonal drag") << QSizeF(200, 100) << QPoint(30, 20) << QPointF(30, 0);
        QTest::newRow("tall frame, diagonal drag") << QSizeF(100, 200) << QPoint(30, 20) << QPointF(0, 20);
        QTest::newRow("wide frame, vertical drag") << QSizeF(200, 100) << QPoint(0, 25) << QPointF(0, 0);
    }
    void tiltFrameDrag()
    {
        QFETCH(QSizeF, frame);
        QFETCH(QPoint, motion);
        QFETCH(QPointF, moved);
        auto *crop = new RectCropItem(QRectF(QPointF(0, 0), frame), &w()->select_draw_mode, nullptr);
        crop->setFlags(QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemSendsGeometryChanges);
        f->scene()->addItem(crop);
        crop->setPos(100, 100);
        crop->setSelected(true);
        w()->select_draw_mode = 0;
        // (150, 150) is 50 units inside the corner at (100, 100) and so within both the wide and
        // the tall frame. The press there must take hold of the frame instead of panning, which is
        // why dragMode() has to be NoDrag in spite of draw mode 0.
        const QPoint start = viewPoint(QPointF(150, 150));
        press(start);
        QVERIFY(v()->dragging_rectCropItem);
        QCOMPARE(v()->dragMode(), QGraphicsView::NoDrag);
        // Two steps, so that the frame follows a drag rather than one jump.
        moveTo(start + motion / 2);
        // For a motion of (30, 20) the step before was (15, 10), and both are measured from the
        // start. Were this one added to the first, the wide frame would end 45 to the right
        // instead of 30.
        moveTo(start + motion);
        release(start + motion);
        QVERIFY(!v()->dragging_rectCropItem);
        QCOMPARE(crop->pos(), QPointF(100, 100) + moved);
    }

    void clearItemsKeepsOnlyThePicture()
    {
        static int mode = 0;
        auto *select = new RectSelectItem(&mode, &w()->new_edit, nullptr, &w()->rect_ratio);
        select->setRect(0, 0, 10, 10);
        f->scene()->addItem(select);
        select->makeResizingItem();
        auto *line = new LineItem(&mode, nullptr);
        f->scene()->addItem(line);
        auto *text = new DiagramTextItem(nullptr);
        f->scene()->addItem(text);
        v()->clearItems();
        // Counted over the scene itself: drawnItems() leaves out frame parts, and a handle left
        // behind would go unnoticed.
        QCOMPARE(f->scene()->items().size(), 1);
        QCOMPARE(f->scene()->items().first(), static_cast<QGraphicsItem *>(v()->pixmapItem()));
    }

    void selectionPathInSceneCoordinates()
    {
        static int mode = 0;
        auto *select = new RectSelectItem(&mode, &w()->new_edit, nullptr, &w()->rect_ratio);
        select->setPen(QPen(Qt::gray, 0));
        select->setRect(0, 0, 30, 40);
        f->scene()->addItem(select);
        select->setPos(10, 20);
        // The item's own rectangle starts at (0, 0); its position (10, 20) has to be added. A line
        // is no selection and gives an empty path.
        QCOMPARE(v()->selectionPath(select).boundingRect().toRect(), QRect(10, 20, 30, 40));
        auto *line = new LineItem(&mode, nullptr);
        line->setLine(0, 0, 10, 10);
        f->scene()->addItem(line);
        QVERIFY(v()->selectionPath(line).isEmpty());
    }

    void renderKeepsThePictureAndDrawsTheItems()
    {
        QImage picture(40, 30, QImage::Format_ARGB32);
        // Half transparent, because a trip through a premultiplied format turns green 200 at alpha
        // 128 into 100 and back into 199; a render that sent the untouched pixels that way would
        // fail the comparison.
        picture.fill(qRgba(10, 200, 30, 128));
        w()->setImage(picture, EditWindow::defaultRecord(QStringLiteral("p.png")), QString());
        static int mode = 0;
        auto *select = new RectSelectItem(&mode, &w()->new_edit, nullptr, &w()->rect_ratio);
        select->setRect(0, 0, 20, 20);
        f->scene()->addItem(select);
        // Half-transparent pixels stay as they are; the selection outline is not painted.
        QCOMPARE(v()->renderToImage(), picture);
        QVERIFY(select->isVisible());
        auto *line = new LineItem(&mode, nullptr);
        line->setPen(QPen(QColor(0, 0, 255), 4));
        // The item keeps current_line besides the line of QGraphicsLineItem, and both are given
        // the same value. The pen of 4 covers y 13 to 17, so (20, 15) is on the line and (20, 2)
        // well clear of it.
        line->current_line = QLineF(0, 15, 40, 15);
        line->setLine(line->current_line);
        f->scene()->addItem(line);
        const QImage rendered = v()->renderToImage();
        QCOMPARE(rendered.pixel(20, 15), qRgba(0, 0, 255, 255));
        QCOMPARE(rendered.pixel(20, 2), picture.pixel(20, 2));
    }

    void embedTakesTheDrawingEvenWhenTheClipboardLosesIt()
    {
        open(QSize(40, 30), Qt::white);
        static int mode = 0;
        auto *line = new LineItem(&mode, nullptr);
        line->setPen(QPen(QColor(255, 0, 0), 4));
        line->current_line = QLineF(0, 15, 40, 15);
        line->setLine(line->current_line);
        f->scene()->addItem(line);
        QPointer<LineItem> watch = line;
        // Another program takes the clipboard over at once.
        QMetaObject::Connection c = connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [] {
            if (QApplication::clipboard()->mimeData()->hasImage())
                QApplication::clipboard()->setText(QStringLiteral("someone else's"));
        });
        v()->embedItems();
        // Undone before the checks: the connection hangs on the test object, which outlives this
        // function, and the handler would wipe images that later tests put on the clipboard.
        disconnect(c);
        QVERIFY(watch.isNull());
        QCOMPARE(w()->current_image.pixel(20, 15), qRgb(255, 0, 0));
        QCOMPARE(w()->base_image.pixel(20, 15), qRgb(255, 255, 255));
        QVERIFY(w()->modified_flag);
        QVERIFY(w()->undo_button->isEnabled());
    }

    void embedLeavesSelectionShapes()
    {
        static int mode = 0;
        auto *select = new RectSelectItem(&mode, &w()->new_edit, nullptr, &w()->rect_ratio);
        select->setRect(0, 0, 20, 20);
        f->scene()->addItem(select);
        v()->embedItems();
        QVERIFY(f->scene()->items().contains(select));
        QCOMPARE(w()->current_image, w()->original_image);
    }

    void deleteSelectedItemsMarksANewEdit()
    {
        static int mode = 0;
        auto *select = new RectSelectItem(&mode, &w()->new_edit, nullptr, &w()->rect_ratio);
        select->setRect(0, 0, 20, 20);
        select->setFlag(QGraphicsItem::ItemIsSelectable);
        f->scene()->addItem(select);
        select->makeResizingItem();
        select->setSelected(true);
        // Lowered so that the deletion has to raise it again. The shortcut's signal is emitted
        // directly, since a key press would depend on the window being active.
        w()->new_edit = false;
        v()->shortcut_delete->activated();
        QCOMPARE(drawnItems().size(), 0);
        QVERIFY(w()->new_edit);
    }

    void pasteFromClipboardCentresThePicture()
    {
        QApplication::clipboard()->setImage(EditWindowFixture::picture(QSize(20, 10), Qt::blue));
        // The picture lands under the mouse, so the cursor is placed before the paste. Its size is
        // 20 by 10, so the centre lies at the item's position plus (10, 5), and a centre of (100,
        // 80) means a top left corner near (90, 75). One unit either way allows for whole-pixel
        // positions.
        QCursor::setPos(port()->mapToGlobal(viewPoint(QPointF(100, 80))));
        v()->paste_from_clipboard();
        const QList<QGraphicsItem *> items = drawnItems();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first()->type(), int(MyPixmapItem::Type));
        QVERIFY(items.first()->isSelected());
        const QPointF centre = items.first()->pos() + QPointF(10, 5);
        QVERIFY(qAbs(centre.x() - 100) <= 1 && qAbs(centre.y() - 80) <= 1);
        QVERIFY(w()->modified_flag);
    }

    void applyEffectRefusesWithoutSelection()
    {
        const QImage before = w()->current_image;
        // With 0, 23 and -1 applyEffect() must return false and leave the picture alone; type 7
        // with {0, 1} is then accepted and turns the white corner black.
        for (int type : {0, 23, -1})
            QVERIFY(!v()->applyEffect(type, {0, 1}));
        QCOMPARE(w()->current_image, before);
        QVERIFY(v()->applyEffect(7, {0, 1}));
        QCOMPARE(w()->current_image.pixel(0, 0), qRgb(0, 0, 0));
        // The view shows a pixmap of its own next to the window's image, and both have to take the
        // new pixels.
        QCOMPARE(v()->pixmapItem()->pixmap().toImage().pixel(0, 0), qRgb(0, 0, 0));
    }
};

VEMLARIX_TEST_MAIN(TestEditView)
#include "tst_editview.moc"
