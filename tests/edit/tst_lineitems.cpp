/*
 * Checks the arrow-head geometry on its own, then line and text items driven by simulated mouse
 * events in a scene. A line item is placed where the press will come, grows in its own coordinates
 * while the mouse is held and is reported as inserted on release. The items hold a pointer to the
 * test's draw_mode, so assigning to that variable switches them from drawing to moving without any
 * call. The line and its arrow head are compared after a paint. The text case needs an active
 * scene, because editing there ends with the loss of selection and focus.
 */
#include "testsupport.h"

#include "edit/diagramtextitem.h"
#include "edit/itemgeometry.h"
#include "edit/lineitem.h"
#include "scenefixture.h"
#include "widgets/drawmode.h"

#include <QSignalSpy>
#include <QTextCursor>

#include <cmath>

class TestLineItems : public QObject
{
    Q_OBJECT

private slots:
    // Lets signal spies record arguments of this pointer type, which they keep as QVariant.
    void initTestCase() { qRegisterMetaType<QGraphicsItem *>(); }

    void arrowHead_data()
    {
        // The columns a, b and c are the tip and the two base corners; b lies to the left of the
        // direction of travel as seen on screen. Sides are 6 x pen width with a tip of 45 degrees,
        // so the tip stands S·cos 22.5° beyond the end and the corners S·sin 22.5° to each side.
        // For pen 2, S is 12, which gives 11.09 and 4.59.
        QTest::addColumn<QLineF>("line");
        QTest::addColumn<int>("pen_width");
        QTest::addColumn<QPointF>("a");
        QTest::addColumn<QPointF>("b");
        QTest::addColumn<QPointF>("c");
        QTest::newRow("to the right, pen 2")
            << QLineF(0, 0, 100, 0) << 2 << QPointF(111.09, 0) << QPointF(100, -4.59) << QPointF(100, 4.59);
        QTest::newRow("downwards, pen 1")
            << QLineF(0, 0, 0, 100) << 1 << QPointF(0, 105.54) << QPointF(2.30, 100) << QPointF(-2.30, 100);
        QTest::newRow("upwards, pen 1")
            << QLineF(0, 100, 0, 0) << 1 << QPointF(0, -5.54) << QPointF(-2.30, 0) << QPointF(2.30, 0);
        QTest::newRow("to the left, pen 3")
            << QLineF(50, 10, 10, 10) << 3 << QPointF(-6.63, 10) << QPointF(10, 16.89) << QPointF(10, 3.11);
    }
    void arrowHead()
    {
        QFETCH(QLineF, line);
        QFETCH(int, pen_width);
        QFETCH(QPointF, a);
        QFETCH(QPointF, b);
        QFETCH(QPointF, c);
        const QPolygonF head = itemgeometry::arrowHead(line, pen_width);
        QCOMPARE(head.size(), 3);
        const QList<QPointF> expected = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(
                QLineF(head.at(i), expected.at(i)).length() < 0.01,
                qPrintable(
                    QStringLiteral("point %1 is (%2, %3)").arg(i).arg(head.at(i).x()).arg(head.at(i).y())));
        }
        // Two sides of length S and a 45-degree tip.
        const qreal s = 6 * pen_width;
        // Tighter than above, because s is exact and not a rounded table value.
        QVERIFY(qAbs(QLineF(head.at(0), head.at(1)).length() - s) < 0.001);
        QVERIFY(qAbs(QLineF(head.at(0), head.at(2)).length() - s) < 0.001);
    }

    void zeroLengthLineHasNoHead()
    {
        // Without length there is no direction to point the head in, so the polygon must be empty.
        QVERIFY(itemgeometry::arrowHead(QLineF(5, 5, 5, 5), 2).isEmpty());
        SceneMouse m;
        int draw_mode = LineDrawMode;
        auto *line = new LineItem(&draw_mode, nullptr, true);
        line->setPen(QPen(QBrush(Qt::red), 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        m.scene.addItem(line);
        line->setPos(40, 40);
        m.press(QPointF(40, 40));
        // A move to the very spot of the press replaces the tiny initial line by one of exactly
        // zero length.
        m.move(QPointF(40, 40));
        m.release(QPointF(40, 40));
        QCOMPARE(line->current_line, QLineF(0, 0, 0, 0));
        paintScene(m.scene);
        QVERIFY(line->arrow_head.isEmpty());
        const QRectF bounds = line->shape().boundingRect();
        // A direction worked out from zero length could turn into NaN and spread to the shape,
        // which the scene uses for hit tests.
        QVERIFY(std::isfinite(bounds.width()) && std::isfinite(bounds.height()));
    }

    void drawLineWithArrow()
    {
        SceneMouse m;
        int draw_mode = LineDrawMode;
        auto *line = new LineItem(&draw_mode, nullptr, true);
        QCOMPARE(line->type(), 66238);
        // A new line is not quite zero in length until the mouse has moved.
        QCOMPARE(line->line(), QLineF(0, 0, 0.001, 0.001));
        line->setPen(QPen(QBrush(Qt::red), 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        m.scene.addItem(line);
        line->setPos(20, 30);
        // Both slots append to one list, so the order of the two signals is checked too: selection
        // first, then insertion.
        QStringList order;
        connect(line, &LineItem::selectedChange, this, [&] { order << "selected"; });
        connect(line, &LineItem::itemInserted, this, [&] { order << "inserted"; });

        m.press(QPointF(20, 30));
        QCOMPARE(m.scene.mouseGrabberItem(), line);
        m.move(QPointF(70, 30));
        m.move(QPointF(120, 30));
        // In item coordinates: the mouse at (120, 30) less the item's position (20, 30) gives
        // (100, 0).
        QCOMPARE(line->current_line, QLineF(0, 0, 100, 0));
        m.release(QPointF(120, 30));
        QCOMPARE(order, (QStringList{"selected", "inserted"}));
        QVERIFY(!m.scene.mouseGrabberItem());
        // Dashes mark the selected line; the click on empty scene below deselects it and brings
        // the solid pen back.
        QCOMPARE(line->pen().style(), Qt::DashLine);

        // line() and arrow_head are compared only after this paint; current_line is already right
        // before it.
        paintScene(m.scene);
        QCOMPARE(line->line(), line->current_line);
        QCOMPARE(line->arrow_head, itemgeometry::arrowHead(QLineF(0, 0, 100, 0), 2));
        // The head can be hit beyond the end of the line.
        QVERIFY(line->shape().contains(QPointF(110, 0)));

        m.click(QPointF(300, 300));
        QCOMPARE(line->pen().style(), Qt::SolidLine);
        // Losing the selection must not emit the signal again.
        QCOMPARE(order.count("selected"), 1);
    }

    void lineMovesOutsideItsMode()
    {
        SceneMouse m;
        int draw_mode = LineDrawMode;
        auto *line = new LineItem(&draw_mode, nullptr, false);
        line->setPen(QPen(QBrush(Qt::red), 2));
        m.scene.addItem(line);
        // Drawn from the scene origin, so the item's position is still (0, 0) when the second drag
        // begins.
        m.drag(QPointF(0, 0), QPointF(100, 0));
        // The item reads the mode through its pointer, so from here a drag moves it instead of
        // drawing.
        draw_mode = NoDrawMode;
        // The release left the line hovered; the cursor comes with the next hover.
        m.hover(QPointF(300, 300));
        m.hover(QPointF(50, 0));
        QCOMPARE(int(line->cursor().shape()), int(Qt::SizeAllCursor));
        m.drag(QPointF(50, 1), QPointF(60, 21));
        // The drag by (10, 20) goes into pos() alone; the line's own coordinates stay as drawn.
        QCOMPARE(line->current_line, QLineF(0, 0, 100, 0));
        QCOMPARE(line->pos(), QPointF(10, 20));
        QVERIFY(line->arrow_head.isEmpty());
    }

    void textEditingFollowsDoubleClickAndFocus()
    {
        SceneMouse m;
        QApplication::setActiveWindow(&m.view);
        // Items get the focus only in an active scene, so activation is sent by hand instead of
        // waiting for the window system. The check after it keeps a failed activation from looking
        // like a text item fault.
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&m.scene, &activate);
        QVERIFY(m.scene.isActive());

        auto *text = new DiagramTextItem(nullptr);
        QCOMPARE(text->type(), 65636);
        text->setPlainText("Hello");
        m.scene.addItem(text);
        text->setPos(50, 50);
        QSignalSpy deselected(text, &DiagramTextItem::textItem_deselected);
        QSignalSpy selected(text, &DiagramTextItem::textItem_selected);

        // As the editing view makes it: editable at once, selected and with the focus.
        text->setTextInteractionFlags(Qt::TextEditorInteraction);
        text->setSelected(true);
        text->setFocus();
        QVERIFY(text->hasFocus());
        QCOMPARE(selected.count(), 1);
        QCOMPARE(deselected.count(), 0);
        // Taken now, while the text is in place, to be clicked after editing has ended.
        const QPointF inside = text->mapToScene(text->boundingRect().center());

        // Clicking elsewhere ends editing: once for the selection, once for the focus.
        m.click(QPointF(400, 400));
        QCOMPARE(text->textInteractionFlags(), Qt::NoTextInteraction);
        QCOMPARE(deselected.count(), 2);
        QCOMPARE(deselected.at(0).at(0).value<DiagramTextItem *>(), text);

        // Editing starts again only with a double click.
        m.click(inside);
        QCOMPARE(text->textInteractionFlags(), Qt::NoTextInteraction);
        m.doubleClick(inside);
        QCOMPARE(text->textInteractionFlags(), Qt::TextEditorInteraction);
        // Neither the clicks nor the restart of editing may alter the text.
        QCOMPARE(text->toPlainText(), QStringLiteral("Hello"));
    }
};

VEMLARIX_TEST_MAIN(TestLineItems)
#include "tst_lineitems.moc"
