/*
 * Drives the editing view of a real edit window through its item commands and compares the results
 * with numbers worked out by hand. Before a test runs, a fresh window with a white 400 by 300
 * picture is built; the test then puts shapes, lines, text or pictures straight into the scene,
 * selects some and calls the view. The effect is read back from the items, the window's picture
 * and its flags, the clipboard or the stored settings. Commands that open a dialog block until it
 * closes, so the object that answers it has to exist before the call. Clipboard and stored scale
 * factors outlive a window, which is why they are emptied before a test begins.
 */
#include "modalanswers.h"
#include "testsupport.h"

#include "../metadata/modalhelpers.h"
#include "editwindowfixture.h"

#include "edit/bezieritems.h"
#include "edit/diagramtextitem.h"
#include "edit/ellipseitems.h"
#include "edit/inputscaledlg.h"
#include "edit/lineitem.h"
#include "edit/mypixmapitem.h"
#include "edit/pathitems.h"
#include "edit/rectitems.h"
#include "widgets/handleitem.h"
#include "widgets/resizingitem.h"

#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsPixmapItem>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtMath>

// Slots ending in _data fill the table for the slot of the same name, which Qt Test then runs once
// per row, with init() and cleanup() around each row.
class TestEditViewItems : public QObject
{
    Q_OBJECT

    std::unique_ptr<EditWindowFixture> f;
    // Items are handed the address of this field, so it has to outlive them. It does, because
    // cleanup() destroys the window while the test object still exists.
    int mode = 0;

    // Both accessors lend pointers owned by the fixture; they are valid between init() and
    // cleanup().
    EditWindow *w() const { return f->window.get(); }
    EditView *v() const { return f->view(); }

    // Replaces the picture and returns to 100 %, so that one picture pixel is one screen pixel
    // until a test zooms. Pending events are then handled before the test goes on to measure
    // anything.
    void open(const QImage &picture)
    {
        w()->setImage(picture, EditWindow::defaultRecord(QStringLiteral("p.png")), QString());
        w()->compareTwo->zoom100();
        QCoreApplication::processEvents();
    }

    // The pen width goes in twice because the item keeps its own pen_width beside the one in its
    // QPen, and the two must agree. The frame with the handles is made last, once rectangle, scene
    // and position are settled.
    RectFillItem *addRectFill(const QRectF &rect, const QPointF &pos, int pen_width = 0)
    {
        auto *item = new RectFillItem(&mode, v()->drawItemMenu, &w()->rect_ratio, float(pen_width));
        item->setPen(QPen(QBrush(Qt::blue), pen_width));
        item->setBrush(QBrush(Qt::yellow));
        item->setRect(rect);
        f->scene()->addItem(item);
        item->setPos(pos);
        item->makeResizingItem();
        return item;
    }
    // Gets the address of the window's new_edit flag, through which a change of the selection can
    // be reported; several tests clear that flag first and then look at it.
    RectSelectItem *addRectSelect(const QRectF &rect, const QPointF &pos)
    {
        auto *item = new RectSelectItem(&mode, &w()->new_edit, v()->selectItemMenu, &w()->rect_ratio);
        item->setRect(rect);
        f->scene()->addItem(item);
        item->setPos(pos);
        item->makeResizingItem();
        return item;
    }
    EllipseSelectItem *addEllipseSelect(const QRectF &rect, const QPointF &pos)
    {
        auto *item = new EllipseSelectItem(&mode, &w()->new_edit, v()->selectItemMenu, &w()->rect_ratio);
        item->setRect(rect);
        f->scene()->addItem(item);
        item->setPos(pos);
        item->makeResizingItem();
        return item;
    }
    LineItem *addLine(const QLineF &line, const QPointF &pos, int pen_width = 1)
    {
        auto *item = new LineItem(&mode, v()->drawItemMenu);
        item->setPen(QPen(QBrush(Qt::red), pen_width));
        // The item holds its line twice, in current_line and in the Qt base class. Both are set
        // here, since no mouse drawing takes place that would fill them.
        item->current_line = line;
        item->setLine(line);
        f->scene()->addItem(item);
        item->setPos(pos);
        return item;
    }
    // Builds a finished curve without mouse input: the points are the source, the path is computed
    // from them, and the Qt item gets that path. The three have to match, because flipping and
    // rotating rewrite the points.
    BezierBaseItem *addBezier(bool selection, const QVector<QPointF> &points, const QPointF &pos)
    {
        // Static because the item is given its address and lives on after this function has
        // returned.
        static int lineMode = 9;
        BezierBaseItem *item = nullptr;
        if (selection)
            item = new BezierSelectItem(&lineMode, &w()->new_edit, nullptr, 100.0);
        else
            item = new BezierDrawItem(&lineMode, nullptr, 100.0);
        item->m_points = points;
        item->m_path = item->pathFromPoints();
        item->setPath(item->m_path);
        // Qt adds no margin for a pen of width 0, so the bounds are those of the path itself and
        // the expected centres and mirror positions come out as whole numbers.
        item->setPen(QPen(Qt::black, 0));
        f->scene()->addItem(item);
        item->setPos(pos);
        return item;
    }
    MyPixmapItem *addPicture(const QImage &image, const QPointF &pos)
    {
        auto *item = new MyPixmapItem(QPixmap::fromImage(image), v()->drawItemMenu);
        f->scene()->addItem(item);
        item->setPos(pos);
        return item;
    }
    // The view's commands work on the scene's selection, so whatever an earlier step left selected
    // has to be dropped first.
    void selectOnly(QGraphicsItem *item)
    {
        f->scene()->clearSelection();
        item->setSelected(true);
    }

    // Answers the next input dialog with a value (or cancels it) and notes the value it offered.
    std::unique_ptr<testmodal::ModalAnswer> answerRotate(bool accept, int value, int *offered)
    {
        // The lambda runs while the dialog is open, after this function has returned. That is why
        // accept and value are copied, and why the caller's variable behind offered must live as
        // long as the returned answer.
        return std::make_unique<testmodal::ModalAnswer>([accept, value, offered](QWidget *widget) {
            auto *dialog = qobject_cast<QInputDialog *>(widget);
            QVERIFY(dialog);
            *offered = dialog->intValue();
            // The proposed value had to be read before this line overwrites it.
            dialog->setIntValue(value);
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
    }
    // Takes texts rather than numbers so that they pass through the dialog's own line edits. It
    // clicks the buttons instead of calling accept(), because a click on a disabled OK does
    // nothing and so the dialog's check of the input stays in play.
    std::unique_ptr<testmodal::ModalAnswer> answerScale(const QString &sx, const QString &sy, bool accept)
    {
        return std::make_unique<testmodal::ModalAnswer>([sx, sy, accept](QWidget *widget) {
            auto *dialog = qobject_cast<InputScaleDlg *>(widget);
            QVERIFY(dialog);
            dialog->lineEdit_width->setText(sx);
            dialog->lineEdit_height->setText(sy);
            if (accept)
                dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
            else
                dialog->buttonBox->button(QDialogButtonBox::Cancel)->click();
        });
    }

    // Returns a null image when the clipboard holds no picture. The content may arrive as a pixmap
    // or as an image; both end up as ARGB32, because QImage counts pictures of different formats
    // as unequal even if they look the same.
    static QImage clipboardPicture()
    {
        const QMimeData *data = QApplication::clipboard()->mimeData();
        if (!data || !data->hasImage())
            return QImage();
        const QVariant value = data->imageData();
        if (value.userType() == QMetaType::QPixmap)
            return qvariant_cast<QPixmap>(value).toImage().convertToFormat(QImage::Format_ARGB32);
        return qvariant_cast<QImage>(value).convertToFormat(QImage::Format_ARGB32);
    }

private slots:
    // The signal spy in tiltFrameRelaysItsGeometry() can record a QGraphicsItem pointer only if
    // the type is known to the meta-type system.
    void initTestCase() { qRegisterMetaType<QGraphicsItem *>(); }

    void init()
    {
        QApplication::clipboard()->clear();
        // The scale dialog remembers its factors here, beyond the end of the process. Without
        // clearing them, the tests that expect a first value of 1 would depend on what ran before.
        QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_inputScaledlg")).clear();
        f = std::make_unique<EditWindowFixture>();
        open(EditWindowFixture::picture(QSize(400, 300), Qt::white));
    }
    void cleanup()
    {
        // Several tests leave the window marked as modified; the mark is taken off before the
        // window is destroyed.
        w()->modified_flag = false;
        f.reset();
    }

    // One item of each kind is selected, and a second line is left unselected as a control. Each
    // setter must change the kinds it applies to and pass over the others.
    void settersReachOnlyTheSelectedItemsTheyApplyTo()
    {
        RectFillItem *fill = addRectFill(QRectF(0, 0, 100, 60), QPointF(10, 10), 2);
        RectSelectItem *select = addRectSelect(QRectF(0, 0, 50, 50), QPointF(200, 10));
        auto *text = new DiagramTextItem(v()->drawItemMenu);
        text->setPlainText(QStringLiteral("abc"));
        f->scene()->addItem(text);
        LineItem *line = addLine(QLineF(0, 0, 50, 0), QPointF(10, 200));
        LineItem *other = addLine(QLineF(0, 0, 50, 0), QPointF(10, 250));
        fill->setSelected(true);
        select->setSelected(true);
        text->setSelected(true);
        line->setSelected(true);

        // The alpha of 40 is part of the comparison, so a setter that dropped transparency would
        // be noticed.
        const QColor colour(10, 20, 30, 40);
        v()->setItemColor(colour);
        QCOMPARE(v()->myItemColor, colour);
        QCOMPARE(fill->pen().color(), colour);
        // The width of 2 must survive a change of colour: the setter has to alter the existing
        // pen, not put a default one in its place.
        QCOMPARE(fill->pen().width(), 2);
        QCOMPARE(line->pen().color(), colour);
        QCOMPARE(text->defaultTextColor(), colour);
        // Selection shapes keep their grey outline; unselected items keep their colours.
        QCOMPARE(select->pen().color(), QColor(128, 128, 128));
        QCOMPARE(other->pen().color(), QColor(Qt::red));

        const QColor fillColour(200, 100, 50, 64);
        v()->setItemBgColor(fillColour);
        QCOMPARE(fill->brush().color(), fillColour);
        // A selection shape stays unfilled; a brush would cover the part of the picture that is
        // being selected.
        QCOMPARE(select->brush().style(), Qt::NoBrush);

        QFont font(QStringLiteral("Sans"), 31);
        v()->setItemFont(font);
        QCOMPARE(text->font().pointSize(), 31);

        v()->setWithArrow(true);
        QVERIFY(line->with_arrow);
        QVERIFY(!other->with_arrow);
    }

    // Qt draws half of a pen outside the rectangle. For the outer frame to stay at 100 by 60 with
    // a pen of 10, the rectangle has to shrink by 5 on each side, to 90 by 50 at (5, 5).
    void thicknessKeepsTheOutlineInsideTheFrame()
    {
        RectFillItem *fill = addRectFill(QRectF(0, 0, 100, 60), QPointF(10, 10), 0);
        fill->setSelected(true);
        const QRectF frame = fill->resizing_item->boundingRect();
        v()->setThickness(10);
        QCOMPARE(v()->myThickness, 10);
        QCOMPARE(fill->pen_width, 10.0f);
        QCOMPARE(fill->pen().width(), 10);
        QCOMPARE(fill->resizing_item->boundingRect(), frame);
        QCOMPARE(fill->rect(), frame.adjusted(5, 5, -5, -5));
        QCOMPARE(fill->boundingRect(), frame);
    }

    // Closing has to be reversible without leftovers: the closed path ends at its start (0, 0),
    // and reopening must give back exactly the two segments drawn, without the closing one.
    void closedOptionClosesAndReopensSelectedPaths()
    {
        auto *path = new PathDrawItem(&mode, nullptr, false);
        QPainterPath open;
        open.moveTo(0, 0);
        open.lineTo(50, 0);
        open.lineTo(50, 50);
        // Both paths are filled by hand: open_path with the shape as drawn and m_path with the one
        // in use, which start out equal while the path is open.
        path->open_path = open;
        path->m_path = open;
        f->scene()->addItem(path);
        path->setSelected(true);
        v()->setIsClosed(true);
        QVERIFY(v()->is_closed);
        QVERIFY(path->closed);
        QCOMPARE(path->m_path.currentPosition(), QPointF(0, 0));
        v()->setIsClosed(false);
        QVERIFY(!path->closed);
        QCOMPARE(path->m_path, open);
    }

    void flipTwiceGivesTheFirstLook_data()
    {
        // Kinds 0 to 2 are mirrored through the item's transform. From 3 on they are Bezier items,
        // whose points are rewritten instead, and the test branches on that number.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("marksNewEdit");
        QTest::newRow("filled rectangle") << 0 << false;
        QTest::newRow("rectangle selection") << 1 << true;
        // Of the five kinds, the rectangle selection alone is expected to set new_edit; the Bezier
        // selection is not, although it is given the same flag.
        QTest::newRow("line") << 2 << false;
        QTest::newRow("bezier drawing") << 3 << false;
        QTest::newRow("bezier selection") << 4 << false;
    }
    void flipTwiceGivesTheFirstLook()
    {
        QFETCH(int, kind);
        QFETCH(bool, marksNewEdit);
        QGraphicsItem *item = nullptr;
        const QVector<QPointF> points{{0, 0}, {10, 0}, {30, 20}};
        switch (kind) {
        case 0:
            item = addRectFill(QRectF(0, 0, 40, 20), QPointF(10, 10));
            break;
        case 1:
            item = addRectSelect(QRectF(0, 0, 40, 20), QPointF(10, 10));
            break;
        case 2:
            item = addLine(QLineF(0, 0, 40, 20), QPointF(10, 10));
            break;
        case 3:
            item = addBezier(false, points, QPointF(10, 10));
            break;
        default:
            item = addBezier(true, points, QPointF(10, 10));
            break;
        }
        selectOnly(item);
        const QRectF before = item->sceneBoundingRect();
        // A point left of the middle that the mirror sends to the right.
        const QPointF probe = item->mapToScene(item->boundingRect().topLeft());
        // Cleared after the item has been built and selected, so that a set flag can come from
        // nothing but the flip.
        w()->new_edit = false;

        v()->flipSelectedItems();
        QCOMPARE(w()->new_edit, marksNewEdit);
        if (kind >= 3) {
            const auto *bezier = static_cast<BezierBaseItem *>(static_cast<QGraphicsPathItem *>(item));
            // The points span x from 0 to 30, so the mirror sends x to 30 - x: 0 becomes 30, 10
            // becomes 20 and 30 becomes 0. The y values and the order of the points stay.
            QCOMPARE(bezier->m_points, (QVector<QPointF>{{30, 0}, {20, 0}, {0, 20}}));
        } else {
            QVERIFY(item->transform().m11() < 0);
            const QPointF mirrored = item->mapToScene(item->boundingRect().topLeft());
            // The distance from the left edge becomes the distance from the right edge. For the
            // filled rectangle, which spans x from 10 to 50, the corner at 10 lands on 50 while
            // its y stays 10.
            QCOMPARE(mirrored, QPointF(before.right() - (probe.x() - before.left()), probe.y()));
        }
        // The mirror axis runs through the item's own middle, so a flip must not shift the place
        // it occupies.
        QCOMPARE(item->sceneBoundingRect(), before);

        v()->flipSelectedItems();
        // The second flip has to cancel the first completely, leaving no residue in the transform.
        // For Bezier items the same line shows that no transform was used in place of the points.
        QVERIFY(item->transform().isIdentity());
        QCOMPARE(item->sceneBoundingRect(), before);
        if (kind >= 3)
            QCOMPARE(static_cast<BezierBaseItem *>(static_cast<QGraphicsPathItem *>(item))->m_points, points);
    }

    void rotateAsksAndRemembersTheAngle_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("remembered");
        QTest::addColumn<bool>("turned");
        // Cancelling keeps the earlier angle of 12 even though 45 had been entered. In the next
        // row an accepted 0 is remembered, yet it turns nothing.
        QTest::newRow("cancel") << false << 45 << 12 << false;
        QTest::newRow("zero") << true << 0 << 0 << false;
        QTest::newRow("thirty") << true << 30 << 30 << true;
    }
    void rotateAsksAndRemembersTheAngle()
    {
        QFETCH(bool, accept);
        QFETCH(int, value);
        QFETCH(int, remembered);
        QFETCH(bool, turned);
        RectFillItem *item = addRectFill(QRectF(0, 0, 100, 50), QPointF(0, 0));
        selectOnly(item);
        // 12 differs from the values typed in the rows, so finding it in the dialog proves that
        // the proposal came from this field.
        v()->angle_itemRotate = 12;
        int offered = -1;
        {
            // Created before the call, because rotateSelectedItems() does not return until its
            // dialog is closed. The surrounding block ends the answer's life before the next
            // dialog is due.
            auto answer = answerRotate(accept, value, &offered);
            v()->rotateSelectedItems();
        }
        QCOMPARE(offered, 12);
        QCOMPARE(v()->angle_itemRotate, remembered);
        // The middle of the right edge lies 50 to the right of the centre. After 30 degrees it is
        // expected at about (93.3, 50): 50 + 50 * 0.866 across and 25 + 50 * 0.5 down, y growing
        // downwards.
        const QPointF rightMiddle = item->mapToScene(QPointF(100, 25));
        if (!turned) {
            QVERIFY(item->transform().isIdentity());
            return;
        }
        // Clockwise on the screen about the centre (50, 25).
        QVERIFY(qAbs(rightMiddle.x() - (50 + 50 * qCos(M_PI / 6))) < 1e-9);
        QVERIFY(qAbs(rightMiddle.y() - (25 + 50 * qSin(M_PI / 6))) < 1e-9);
        {
            // A second dialog is opened merely to read its proposal, which must now be the 30
            // accepted before; cancelling it leaves the item alone.
            auto answer = answerRotate(false, 0, &offered);
            v()->rotateSelectedItems();
        }
        QCOMPARE(offered, 30);
    }

    void rotateTurnsBezierPointsClockwise()
    {
        BezierBaseItem *bezier = addBezier(false, {{0, 0}, {100, 0}}, QPointF(5, 5));
        selectOnly(bezier);
        // Taken before the turn and in item coordinates, in which the points are stored too, so
        // the position (5, 5) plays no part.
        const QPointF c = bezier->boundingRect().center();
        int offered = 0;
        {
            auto answer = answerRotate(true, 90, &offered);
            v()->rotateSelectedItems();
        }
        // (100, 0) lies right of the centre (50, 0) and goes below it.
        QVERIFY(QLineF(bezier->m_points.at(1), QPointF(c.x(), c.y() + 50)).length() < 1e-9);
        // The turn has gone into the points; a transform on top of that would turn the curve
        // twice.
        QVERIFY(bezier->transform().isIdentity());
    }

    // The new z value is derived from the items that touch the selected one, not from the whole
    // scene.
    void zOrderFollowsTheCollidingItems()
    {
        LineItem *line = addLine(QLineF(0, 0, 100, 0), QPointF(20, 20));
        selectOnly(line);
        v()->sendToBack();
        // Nothing touches the line yet, so there is nothing to go behind and its z value stays at
        // 0.
        QCOMPARE(line->zValue(), 0.0);

        // Covers x from 50 to 90 and y from 0 to 40 in the scene, while the line runs at y = 20
        // from x = 20 to 120 and so crosses it.
        RectFillItem *under = addRectFill(QRectF(0, 0, 40, 40), QPointF(50, 0));
        QVERIFY(line->collidesWithItem(under));
        selectOnly(line);
        v()->sendToBack();
        // One step of 0.1 below the rectangle's 0. Bringing the line to the front afterwards
        // counts from that same 0 and gives 0.1, not a step up from -0.1.
        QCOMPARE(line->zValue(), -0.1);
        v()->bringToFront();
        QCOMPARE(line->zValue(), 0.1);
    }

    // Factors from 0.001 to 9999 count, with both limits included. Each rejected row pairs one bad
    // text with an acceptable 1, sometimes as width and sometimes as height, so a check that
    // looked at one field alone would fail.
    void scaleDialogOkNeedsTwoAcceptableFactors_data()
    {
        QTest::addColumn<QString>("sx");
        QTest::addColumn<QString>("sy");
        QTest::addColumn<bool>("ok");
        QTest::newRow("both fine") << "2"
                                   << "0.5" << true;
        QTest::newRow("limits") << "0.001"
                                << "9999" << true;
        QTest::newRow("empty") << ""
                               << "1" << false;
        QTest::newRow("half typed") << "0."
                                    << "1" << false;
        QTest::newRow("zero") << "1"
                              << "0" << false;
        QTest::newRow("too large") << "10000"
                                   << "1" << false;
        QTest::newRow("too fine") << "1"
                                  << "0.0005" << false;
    }
    void scaleDialogOkNeedsTwoAcceptableFactors()
    {
        QFETCH(QString, sx);
        QFETCH(QString, sy);
        QFETCH(bool, ok);
        InputScaleDlg dialog;
        // init() has emptied the stored factors, so the dialog starts with 1 and 1, a pair that OK
        // must accept without any typing.
        QCOMPARE(dialog.lineEdit_width->text(), QStringLiteral("1"));
        QCOMPARE(dialog.lineEdit_height->text(), QStringLiteral("1"));
        QVERIFY(dialog.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
        // Set directly (as a paste would), so that the gate sees text the validator would stop.
        dialog.lineEdit_width->setText(sx);
        dialog.lineEdit_height->setText(sy);
        QCOMPARE(dialog.buttonBox->button(QDialogButtonBox::Ok)->isEnabled(), ok);
    }

    // A stored value may be damaged or stem from elsewhere. Anything that is not a number within
    // the allowed range must show as 1, so that the dialog does not open with a factor it would
    // refuse itself.
    void storedFactorOutsideTheRangeReadsAsOne_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("in range") << QVariant(2.5) << "2.5";
        QTest::newRow("zero") << QVariant(0.0) << "1";
        QTest::newRow("negative") << QVariant(-3.0) << "1";
        QTest::newRow("huge") << QVariant(1e6) << "1";
        QTest::newRow("text") << QVariant(QStringLiteral("abc")) << "1";
    }
    void storedFactorOutsideTheRangeReadsAsOne()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        {
            // The block ends the settings object, whose destructor writes pending changes, before
            // the dialog reads them. The width alone is stored, so the height must show its
            // default whatever the width holds.
            QSettings settings(QStringLiteral("turvanelo"), QStringLiteral("turva_inputScaledlg"));
            settings.setValue(QStringLiteral("lineEdit_width_SE"), stored);
        }
        InputScaleDlg dialog;
        QCOMPARE(dialog.lineEdit_width->text(), shown);
        QCOMPARE(dialog.lineEdit_height->text(), QStringLiteral("1"));
    }

    // Cancel must leave both the item and the stored factors untouched, and OK must change both.
    // The cancelled factors 3 and 4 differ from the accepted ones, so a leak from the first dialog
    // would show.
    void scaleDialogStoresOnOkOnly()
    {
        RectFillItem *item = addRectFill(QRectF(0, 0, 40, 20), QPointF(0, 0));
        selectOnly(item);
        {
            auto answer = answerScale(QStringLiteral("3"), QStringLiteral("4"), false);
            v()->scaleSelectedItems();
        }
        QCOMPARE(item->rect(), QRectF(0, 0, 40, 20));
        QSettings settings(QStringLiteral("turvanelo"), QStringLiteral("turva_inputScaledlg"));
        QVERIFY(!settings.contains(QStringLiteral("lineEdit_width_SE")));
        {
            auto answer = answerScale(QStringLiteral("1.5"), QStringLiteral("2"), true);
            v()->scaleSelectedItems();
        }
        // 40 * 1.5 gives 60 and 20 * 2 gives 40, counted from the unscaled rectangle because the
        // first dialog was cancelled.
        QCOMPARE(item->rect(), QRectF(0, 0, 60, 40));
        // This object was opened before the dialog stored its factors, so it is brought up to date
        // before they are read.
        settings.sync();
        QCOMPARE(settings.value(QStringLiteral("lineEdit_width_SE")).toDouble(), 1.5);
        QCOMPARE(settings.value(QStringLiteral("lineEdit_height_SE")).toDouble(), 2.0);
        InputScaleDlg again;
        QCOMPARE(again.lineEdit_width->text(), QStringLiteral("1.5"));
        QCOMPARE(again.lineEdit_height->text(), QStringLiteral("2"));
    }

    // Scaling changes the rectangle itself, 40 by 20 becoming 80 by 60, and the frame has to
    // follow the bounds including the pen of 4.
    void scaleRemakesTheFrame()
    {
        RectFillItem *item = addRectFill(QRectF(0, 0, 40, 20), QPointF(0, 0), 4);
        selectOnly(item);
        // Zoomed before scaling, so the remade handles have to take the current zoom into account.
        // At 50 % a handle 16 units wide covers 8 pixels on the screen.
        w()->compareTwo->zoomTo(50);
        v()->scaleItem(item, 2, 3);
        QCOMPARE(item->rect(), QRectF(0, 0, 80, 60));
        QCOMPARE(item->resizing_item->boundingRect(), item->boundingRect());
        // Handles for the zoom of 50 %.
        QCOMPARE(item->resizing_item->handleItems().first()->rect(), QRectF(-8, -8, 16, 16));
        QVERIFY(item->resizing_item->handleItems().first()->isVisible());
    }

    // Factors for this frame apply to the size it was made with and do not add up. Doubling 120 by
    // 60 twice therefore gives 240 by 120, whereas repeated scaling would reach 480 by 240.
    void scalingTheTiltFrameStartsFromItsMadeSize()
    {
        RectCropItem *frame = v()->createTiltFrame(QRectF(0, 0, 120, 60));
        QVERIFY(frame);
        QCOMPARE(frame->pos(), QPointF(0, 0));
        QVERIFY(!(frame->flags() & QGraphicsItem::ItemIsMovable));
        QVERIFY(frame->flags() & QGraphicsItem::ItemIsSelectable);
        // Height divided by width, here 60 / 120.
        QCOMPARE(frame->frame_ratio, 0.5);
        v()->scaleItem(frame, 2, 2);
        v()->scaleItem(frame, 2, 2);
        QCOMPARE(frame->rect(), QRectF(0, 0, 240, 120));
        QCOMPARE(frame->resizing_item->boundingRect(), QRectF(0, 0, 240, 120));
    }

    void tiltFrameRelaysItsGeometry()
    {
        RectCropItem *frame = v()->createTiltFrame(QRectF(0, 0, 100, 50));
        // Attached after the frame has been made, so that signals from its creation cannot enter
        // the count.
        QSignalSpy spy(v(), &EditView::geometryChanged);
        frame->resizing_item->setRight(80);
        QCOMPARE(spy.count(), 1);
        // Compared as base class pointers, since that is the type the signal carries.
        QCOMPARE(spy.first().first().value<QGraphicsItem *>(), static_cast<QGraphicsItem *>(frame));
        QCOMPARE(frame->rect(), QRectF(0, 0, 80, 50));
    }

    // Enlarging and then shrinking has to return the very same pixels. Resampling the doubled
    // pixmap could not guarantee that, so the item must go back to the picture it was given. The
    // odd size of 37 by 23 makes rounding errors visible.
    void pastedPictureScaledBackGivesItsPixels()
    {
        const QImage source = testsupport::makePicture(QSize(37, 23)).convertToFormat(QImage::Format_ARGB32);
        MyPixmapItem *item = addPicture(source, QPointF(30, 40));
        selectOnly(item);
        v()->scaleItem(item, 2, 2);
        QCOMPARE(item->pixmap().size(), QSize(74, 46));
        QCOMPARE(item->picture_rect, QRectF(0, 0, 74, 46));
        QCOMPARE(item->resizing_item->boundingRect(), QRectF(0, 0, 74, 46));
        QVERIFY(item->isSelected());
        v()->scaleItem(item, 0.5, 0.5);
        QCOMPARE(item->pixmap().toImage().convertToFormat(QImage::Format_ARGB32), source);
        QCOMPARE(item->pos(), QPointF(30, 40));
    }

    void otherItemsScaleByTransform()
    {
        LineItem *line = addLine(QLineF(0, 0, 10, 10), QPointF(5, 5));
        w()->new_edit = false;
        v()->scaleItem(line, 2, 3);
        // (10, 10) is a point in item coordinates: scaled by 2 and 3 it becomes (20, 30), and the
        // position (5, 5) moves it to (25, 35). The position itself is not scaled.
        QCOMPARE(line->mapToScene(QPointF(10, 10)), QPointF(25, 35));
        QVERIFY(!w()->new_edit);
        RectSelectItem *select = addRectSelect(QRectF(0, 0, 10, 10), QPointF(0, 0));
        // Cleared again so that the flag checked below is due to scaling the selection; scaling
        // the line before must not have set it.
        w()->new_edit = false;
        v()->scaleItem(select, 2, 2);
        QVERIFY(w()->new_edit);
    }

    // The selection covers (10, 10) to (210, 210). The line from (40, 40) to (100, 80) lies wholly
    // inside; the text starts at x = 180 and runs over the right edge, and partly inside is not
    // enough.
    void selectInternalItemsTakesWhatLiesInside()
    {
        LineItem *line = addLine(QLineF(0, 0, 60, 40), QPointF(40, 40));
        auto *text = new DiagramTextItem(v()->drawItemMenu);
        text->setPlainText(QStringLiteral("across the edge"));
        f->scene()->addItem(text);
        text->setPos(180, 100);
        // The command deletes the selection shape once it has done its work. The guarded pointer
        // turns null at that moment, where a plain one would dangle.
        QPointer<DragShapeSignals> select = addRectSelect(QRectF(0, 0, 200, 200), QPointF(10, 10));
        selectOnly(static_cast<RectSelectItem *>(select.data()));
        v()->selectItems();
        QVERIFY(select.isNull());
        QVERIFY(line->isSelected());
        QVERIFY(!text->isSelected());
        QCOMPARE(f->scene()->selectedItems(), QList<QGraphicsItem *>{line});
    }

    // The odd width shows the rounding: 1001 at 50 % is 500.5 and becomes 501, and at 200 % it is
    // 2002.
    void copyThisSizeFollowsTheZoom_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QSize>("size");
        QTest::newRow("50") << 50.0 << QSize(501, 300);
        QTest::newRow("100") << 100.0 << QSize(1001, 600);
        QTest::newRow("200") << 200.0 << QSize(2002, 1200);
    }
    void copyThisSizeFollowsTheZoom()
    {
        QFETCH(double, percent);
        QFETCH(QSize, size);
        open(testsupport::makePicture(QSize(1001, 600)).convertToFormat(QImage::Format_ARGB32));
        w()->compareTwo->zoomTo(percent);
        QCOMPARE(v()->zoom, percent);
        v()->copy_to_clipboard_this_size_whole();
        const QImage thisSize = clipboardPicture();
        QCOMPARE(thisSize.size(), size);
        // This variant ignores the zoom and copies at picture size. At 100 % both variants must
        // agree pixel for pixel, so no resampling may take place there.
        v()->copy_to_clipboard_whole();
        const QImage whole = clipboardPicture();
        QCOMPARE(whole.size(), QSize(1001, 600));
        if (percent == 100.0)
            QCOMPARE(thisSize, whole);
    }

    void copyThisSizeBeyondTheBudgetFails_data()
    {
        QTest::addColumn<bool>("selection");
        QTest::newRow("whole picture") << false;
        QTest::newRow("selection") << true;
    }
    void copyThisSizeBeyondTheBudgetFails()
    {
        QFETCH(bool, selection);
        open(EditWindowFixture::picture(QSize(1001, 600), Qt::green));
        if (selection)
            selectOnly(addRectSelect(QRectF(0, 0, 1000, 600), QPointF(0, 0)));
        // Set directly, without going through the zoom control. 10000 % is a factor of 100, so the
        // 1001 by 600 picture would become 100100 by 60000 pixels, too many to be made.
        v()->zoom = 10000;
        // A marker: a copy that fails must tell the user and leave the earlier clipboard content
        // in place.
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        QString text;
        QString title;
        {
            testmodal::ModalAnswer answer(testmodal::pressOk(&text, &title));
            if (selection)
                v()->copy_to_clipboard_this_size();
            else
                v()->copy_to_clipboard_this_size_whole();
        }
        QCOMPARE(title, QStringLiteral("Failed"));
        QVERIFY(!text.isEmpty());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
    }

    // The ellipse's rectangle covers (10, 20) to (70, 60) in the picture. Its corners lie outside
    // the ellipse, so they have to be transparent in the copy, and its centre (30, 20) must keep
    // the opaque red.
    void ellipticCopyAndCut()
    {
        open(EditWindowFixture::picture(QSize(100, 80), Qt::red));
        EllipseSelectItem *ellipse = addEllipseSelect(QRectF(0, 0, 60, 40), QPointF(10, 20));
        selectOnly(ellipse);
        v()->copy_to_clipboard();
        QVERIFY(ellipse->isSelected());
        const QImage copy = clipboardPicture();
        QCOMPARE(copy.size(), QSize(60, 40));
        QCOMPARE(qAlpha(copy.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(copy.pixel(59, 39)), 0);
        QCOMPARE(copy.pixel(30, 20), qRgba(255, 0, 0, 255));

        // Cleared here so that the check at the end speaks for the cut alone.
        w()->modified_flag = false;
        v()->cut_to_clipboard();
        QCOMPARE(clipboardPicture(), copy);
        const QImage &picture = w()->current_image;
        // (40, 40) is the centre of the ellipse in picture coordinates, where the cut leaves full
        // transparency.
        QCOMPARE(qAlpha(picture.pixel(40, 40)), 0);
        // The corners of the ellipse's rectangle and everything outside it stay.
        QCOMPARE(picture.pixel(11, 21), qRgba(255, 0, 0, 255));
        QCOMPARE(picture.pixel(5, 5), qRgba(255, 0, 0, 255));
        QCOMPARE(picture.pixel(90, 70), qRgba(255, 0, 0, 255));
        QVERIFY(w()->modified_flag);
    }

    // A line is selected, but it is no selection shape. Copy, copy at this size and cut then have
    // no area to work on and must change neither the clipboard nor the picture.
    void selectionCopyWithoutShapeLeavesTheClipboard()
    {
        LineItem *line = addLine(QLineF(0, 0, 50, 50), QPointF(0, 0));
        selectOnly(line);
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        v()->copy_to_clipboard();
        v()->copy_to_clipboard_this_size();
        const QImage before = w()->current_image;
        v()->cut_to_clipboard();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
        QCOMPARE(w()->current_image, before);
    }

    void renderLeavesAHalfTransparentPictureAsItIs()
    {
        QImage picture(30, 20, QImage::Format_ARGB32);
        // With an alpha of 128, any background blended in while rendering would change the stored
        // colours or the alpha, and the exact comparison would fail.
        picture.fill(qRgba(40, 80, 120, 128));
        open(picture);
        QCOMPARE(v()->renderToImage(), picture);
        v()->copy_to_clipboard_whole();
        QCOMPARE(clipboardPicture(), picture);
    }

    // A selection shape marks an area and is not drawn content, so embedding must neither delete
    // it nor alter the picture.
    void embedWithOnlyASelectionDeletesNothing()
    {
        RectSelectItem *select = addRectSelect(QRectF(0, 0, 50, 50), QPointF(5, 5));
        v()->embedItems();
        QVERIFY(f->scene()->items().contains(select));
        QCOMPARE(w()->current_image, w()->original_image);
        // The outline is not part of the picture the window got.
        QCOMPARE(w()->current_image.pixel(5, 5), qRgb(255, 255, 255));
        QVERIFY(v()->embedded_image.isNull());
    }

    // Items may be deleted only once the window has taken over the picture they were drawn into;
    // otherwise a refused embed would lose them.
    void itemsSurviveAnEmbedTheWindowRefuses()
    {
        LineItem *line = addLine(QLineF(0, 20, 100, 20), QPointF(0, 0), 4);
        QPointer<LineItem> watch = line;
        const QImage before = w()->current_image;
        // An effect that is running when the embed comes (its progress hook runs mid-effect).
        ImageEffects *own = w()->imageEffects;
        bool embeddedWhileBusy = false;
        EffectProgress progress;
        progress.show = [&] {
            // The hook can be called many times during one effect. The flag limits the attempt to
            // one and later proves that it took place; without that proof the checks after it
            // would pass for nothing.
            if (!embeddedWhileBusy) {
                embeddedWhileBusy = true;
                v()->embedItems();
            }
        };
        // The effect works on copies, so a change in the window's picture could come only from the
        // embed.
        QImage base = w()->current_image;
        QImage current = w()->current_image;
        int effectMode = ImageEffects::FullMode;
        bool newEdit = false;
        ImageEffects busy(&base, &current, &effectMode, &newEdit, progress);
        w()->imageEffects = &busy;
        busy.apply(4, QPainterPath(), {0, 255});
        w()->imageEffects = own;
        QVERIFY(embeddedWhileBusy);
        QVERIFY(!watch.isNull());
        QCOMPARE(w()->current_image, before);
        QVERIFY(!w()->modified_flag);
        // Once the effect is over the same embed goes through.
        v()->embedItems();
        QVERIFY(watch.isNull());
        // The line runs at y = 20 with a pen of 4, so this pixel lies in the middle of the stroke
        // and must now be part of the picture.
        QCOMPARE(w()->current_image.pixel(50, 20), qRgb(255, 0, 0));
    }

    // The content column decides what the chosen file holds; an empty one means that the file
    // dialog is cancelled and no file is written.
    void pasteFromFile_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("pasted");
        QTest::newRow("picture") << "png" << true;
        QTest::newRow("not a picture") << "text" << false;
        QTest::newRow("cancelled") << "" << false;
    }
    void pasteFromFile()
    {
        QFETCH(QString, content);
        QFETCH(bool, pasted);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("paste.png"));
        if (content == QLatin1String("png")) {
            QVERIFY(EditWindowFixture::picture(QSize(40, 20), Qt::blue).save(path, "PNG"));
        } else if (content == QLatin1String("text")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("no picture here");
        }
        // The file dialog is expected to open in the folder of this path. The file it names does
        // not exist; its folder is what counts.
        v()->dirfn = dir.filePath(QStringLiteral("edited.jpg"));
        w()->compareTwo->zoomTo(50);
        // The pasted picture is expected to be centred under the mouse pointer, so the pointer is
        // put over the scene point (200, 150), after zooming because the mapping depends on the
        // zoom.
        QCursor::setPos(v()->viewport()->mapToGlobal(v()->mapFromScene(QPointF(200, 150))));
        QString startFolder, message;
        {
            QList<std::function<void(QWidget *)>> answers{[&](QWidget *widget) {
                auto *dialog = qobject_cast<QFileDialog *>(widget);
                QVERIFY(dialog);
                // Read before the dialog is cancelled, so the start folder can be checked in all
                // three rows.
                startFolder = dialog->directory().absolutePath();
                if (content.isEmpty()) {
                    dialog->reject();
                    return;
                }
                modaltest::chooseFile(dialog, path);
            }};
            // A file that is no picture is not pasted silently: the user is told why.
            if (content == QLatin1String("text"))
                answers.append([&](QWidget *widget) {
                    auto *box = qobject_cast<QMessageBox *>(widget);
                    QVERIFY(box);
                    message = box->text();
                    box->accept();
                });
            testmodal::ModalAnswer answer(answers);
            v()->paste_from_file();
        }
        if (content == QLatin1String("text"))
            QCOMPARE(message,
                     QStringLiteral("Cannot read this picture: the file is damaged or not a picture"));
        QCOMPARE(startFolder, QDir(dir.path()).absolutePath());
        QList<MyPixmapItem *> pictures;
        // A z-ordered list of everything in the scene, handles included, so the type is tested
        // before the cast.
        for (QGraphicsItem *item : f->scene()->items())
            if (item->type() == MyPixmapItem::Type)
                pictures.append(static_cast<MyPixmapItem *>(static_cast<QGraphicsPixmapItem *>(item)));
        QCOMPARE(pictures.size(), pasted ? 1 : 0);
        // A cancelled dialog or an unreadable file must not leave the window marked as modified.
        QCOMPARE(w()->modified_flag, pasted);
        if (!pasted)
            return;
        MyPixmapItem *item = pictures.first();
        QVERIFY(item->isSelected());
        const QPointF centre = item->sceneBoundingRect().center();
        // One screen pixel is two picture pixels at 50 %.
        QVERIFY2(QLineF(centre, QPointF(200, 150)).length() <= 3,
                 qPrintable(QStringLiteral("%1 %2").arg(centre.x()).arg(centre.y())));
        QCOMPARE(item->resizing_item->handleItems().first()->rect(), QRectF(-8, -8, 16, 16));
    }

    // Triggers the actions by their place in the list, so a change of order there has to be
    // repeated here. The steps build on each other, with deletion last because the rectangle is
    // needed until then.
    void itemMenuActionsRunTheirCommands()
    {
        // QAction ignores trigger() while it is disabled, so a disabled entry would otherwise show
        // up later as a command without effect.
        for (QAction *action : v()->item_actions)
            QVERIFY2(action->isEnabled(), qPrintable(action->text()));
        RectFillItem *fill = addRectFill(QRectF(0, 0, 40, 20), QPointF(10, 10));
        selectOnly(fill);
        v()->item_actions.at(2)->trigger(); // Flip
        QVERIFY(fill->transform().m11() < 0);
        int offered = 0;
        {
            auto answer = answerRotate(true, 90, &offered);
            v()->item_actions.at(1)->trigger(); // Rotate...
        }
        QCOMPARE(v()->angle_itemRotate, 90);
        // A quarter turn swaps the sides of the 40 by 20 rectangle. Its pen has width 0, so no
        // margin is added to the bounds.
        QCOMPARE(fill->sceneBoundingRect().size(), QSizeF(20, 40));
        {
            auto answer = answerScale(QStringLiteral("2"), QStringLiteral("3"), true);
            v()->item_actions.at(3)->trigger(); // Scale...
        }
        // The factors act on the item's own width and height, not on the sides as they appear
        // after the turn: 40 * 2 and 20 * 3.
        QCOMPARE(fill->rect(), QRectF(0, 0, 80, 60));
        // Gives the rectangle something to touch; without a colliding item the two commands below
        // would leave its z value at 0.
        addLine(QLineF(0, 0, 80, 0), QPointF(0, 15));
        selectOnly(fill);
        v()->item_actions.at(4)->trigger(); // Bring item to front
        QCOMPARE(fill->zValue(), 0.1);
        v()->item_actions.at(5)->trigger(); // Send item to back
        QCOMPARE(fill->zValue(), -0.1);

        RectSelectItem *select = addRectSelect(QRectF(0, 0, 30, 30), QPointF(100, 100));
        selectOnly(select);
        v()->item_actions.at(7)->trigger(); // Copy To Clipboard
        QCOMPARE(clipboardPicture().size(), QSize(30, 30));
        w()->compareTwo->zoomTo(200);
        v()->item_actions.at(8)->trigger(); // Copy This Size
        // The 30 by 30 selection at 200 %. The zoom then returns to 100 before the cut.
        QCOMPARE(clipboardPicture().size(), QSize(60, 60));
        w()->compareTwo->zoomTo(100);
        v()->item_actions.at(9)->trigger(); // Cut To Clipboard
        // The selection covers (100, 100) to (130, 130), so this pixel lies within the cut area.
        QCOMPARE(qAlpha(w()->current_image.pixel(110, 110)), 0);
        // The selection shape outlives the cut and is used once more; selecting the items inside
        // it is what deletes it.
        QPointer<DragShapeSignals> watch = select;
        selectOnly(select);
        v()->item_actions.at(6)->trigger(); // Select internal items
        QVERIFY(watch.isNull());

        // Counts the filled rectangles still in the scene. Deletion is checked this way because
        // the pointer to the deleted item must no longer be followed.
        auto fills = [this] {
            int n = 0;
            for (QGraphicsItem *item : f->scene()->items())
                n += item->type() == RectFillItem::Type;
            return n;
        };
        QCOMPARE(fills(), 1);
        selectOnly(fill);
        v()->item_actions.at(0)->trigger(); // Delete Item
        QCOMPARE(fills(), 0);
    }
};

// The generated moc source is included after this because the class with Q_OBJECT is declared in a
// source file rather than in a header.
VEMLARIX_TEST_MAIN(TestEditViewItems)
#include "tst_editview_items.moc"
