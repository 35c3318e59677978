/*
 * Tests how the edit window reacts to tool buttons, inserted items and selected items. Each test
 * gets a new window with a white 400 x 300 picture, then clicks a tool, sets a control or emits a
 * view signal by hand, and reads the result from the window's and view's members. Many tests first
 * put a member into a state the expected reaction must change, so that a pass cannot come from a
 * leftover value. Items added to the scene belong to it and go away with it.
 */
#include "testsupport.h"

#include "editwindowcontrols.h"
#include "editwindowfixture.h"

#include "edit/bezieritems.h"
#include "edit/diagramtextitem.h"
#include "edit/ellipseitems.h"
#include "edit/lineitem.h"
#include "edit/mypixmapitem.h"
#include "edit/pathitems.h"
#include "edit/rectitems.h"
#include "widgets/drawmode.h"
#include "widgets/resizingitem.h"
#include "widgets/sliderspinwidget.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QSlider>
#include <QToolBar>

// QtTest runs the private slots as tests, and a slot named with the suffix _data supplies the rows
// for the slot of the same name without it. init() and cleanup() run around every row, so no row
// sees the window of the one before.
class TestDrawTools : public QObject
{
    Q_OBJECT

    std::unique_ptr<EditWindowFixture> f;

    // The pointer is valid only between init() and cleanup(), as the fixture owns the window.
    EditWindow *w() const { return f->window.get(); }
    EditView *v() const { return f->view(); }

    // A test may call this again with another size to replace the picture that init() opened.
    // Pending events are handled before it returns, so the checks do not run ahead of posted work.
    void open(QSize size = QSize(400, 300))
    {
        w()->setImage(EditWindowFixture::picture(size, Qt::white),
                      EditWindow::defaultRecord(QStringLiteral("p.png")), QString());
        QCoreApplication::processEvents();
    }
    // Goes through the button's own click(), so the window's handlers run as for a user. A failed
    // QVERIFY here leaves only this helper: the test is marked as failed, but the caller goes on.
    void click(int id)
    {
        QAbstractButton *button = w()->buttonGroup->button(id);
        QVERIFY(button);
        button->click();
    }
    // Finds an action by the number in its data, not by its position in the group. It returns null
    // when no action carries that number, and the callers use the result unchecked.
    QAction *selectionAction(int data) const
    {
        for (QAction *action : w()->actionGroup_selectMode->actions())
            if (action->data().toInt() == data)
                return action;
        return nullptr;
    }

private slots:
    // Registering the pointer type lets Qt carry it in a QVariant or a queued signal, which it can
    // do only for types known to the meta-object system.
    void initTestCase() { qRegisterMetaType<QGraphicsItem *>(); }
    void init()
    {
        f = std::make_unique<EditWindowFixture>();
        open();
    }
    void cleanup()
    {
        // This must come before the reset, since w() reaches through the fixture that the reset
        // destroys.
        w()->modified_flag = false;
        f.reset();
    }

    void toolSwitchTable_data()
    {
        // Enum values are stored as int, so the test casts the view's values before comparing. A
        // cursor of -1 means the row makes no claim about the cursor, and panelControl has to be a
        // key of optionControls().
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("drawMode");
        QTest::addColumn<int>("dragMode");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("panelControl");
        const int hand = QGraphicsView::ScrollHandDrag;
        const int none = QGraphicsView::NoDrag;
        QTest::newRow("rgb") << 1 << 0 << hand << -1 << "ssw_red";
        QTest::newRow("blur") << 12 << 0 << hand << -1 << "ssw_blur";
        QTest::newRow("red eye") << 22 << 0 << hand << -1 << "ssw_redeye_level";
        QTest::newRow("text") << 28 << int(TextDrawMode) << none << int(Qt::ArrowCursor) << "textToolBar";
        QTest::newRow("line") << 29 << int(LineDrawMode) << none << int(Qt::CrossCursor)
                              << "drawToolBar_shape";
        QTest::newRow("free path") << 30 << int(PathDrawMode) << none << int(Qt::CrossCursor)
                                   << "drawToolBar";
        QTest::newRow("bezier lines")
            << 31 << int(BezierLineDrawMode) << none << int(Qt::CrossCursor) << "drawToolBar";
        QTest::newRow("bezier curves")
            << 32 << int(BezierCurveDrawMode) << none << int(Qt::CrossCursor) << "drawToolBar";
        QTest::newRow("rectangle") << 33 << int(RectBorderDrawMode) << none << int(Qt::CrossCursor)
                                   << "drawToolBar";
        QTest::newRow("ellipse") << 34 << int(EllipseBorderDrawMode) << none << int(Qt::CrossCursor)
                                 << "drawToolBar";
    }
    void toolSwitchTable()
    {
        QFETCH(int, id);
        QFETCH(int, drawMode);
        QFETCH(int, dragMode);
        QFETCH(int, cursor);
        QFETCH(QString, panelControl);
        // Starts from a selection mode, so that the tool click has something to undo:
        // select_draw_mode must go from 1 to the row's value, and the action with data 0 must be
        // checked again.
        selectionAction(1)->trigger();
        QCOMPARE(w()->select_draw_mode, 1);
        QVERIFY(v()->bezier_before_drawing);
        // Triggering the selection mode has just set this flag. It is cleared by hand so that a
        // true value later can only come from the tool click, as is expected for ids 31 and 32.
        v()->bezier_before_drawing = false;
        click(id);
        QCOMPARE(w()->select_draw_mode, drawMode);
        QCOMPARE(int(v()->dragMode()), dragMode);
        if (cursor >= 0)
            QCOMPARE(int(v()->cursor().shape()), cursor);
        QVERIFY(selectionAction(0)->isChecked());
        // isVisible() is true only if all parents are visible too, so this depends on the fixture
        // having shown the window, and it proves that the whole panel around the control is open.
        QVERIFY(optionControls(w()).value(panelControl)->isVisible());
        QCOMPARE(v()->bezier_before_drawing, id == 31 || id == 32);
        // The checked tool clicked again runs the whole switch again.
        selectionAction(2)->trigger();
        QCOMPARE(w()->select_draw_mode, 2);
        click(id);
        QCOMPARE(w()->select_draw_mode, drawMode);
        QVERIFY(selectionAction(0)->isChecked());
        QVERIFY(optionControls(w()).value(panelControl)->isVisible());
    }

    void geometryToolsStartFromTheCurrentPicture_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("crop") << 23;
        QTest::newRow("scale") << 24;
        QTest::newRow("canvas") << 25;
        QTest::newRow("tilt") << 26;
    }
    void geometryToolsStartFromTheCurrentPicture()
    {
        QFETCH(int, id);
        open(QSize(120, 80));
        // The current picture gets a size and colour different from the opened 120 x 80 one. The
        // caption "Before 90 x 70" can then only come from the current image having become the
        // base.
        w()->current_image = EditWindowFixture::picture(QSize(90, 70), Qt::red);
        w()->current_record = EditWindow::defaultRecord(QStringLiteral("now.png"));
        w()->base_record = EditWindow::defaultRecord(QStringLiteral("old.png"));
        click(id);
        QCOMPARE(w()->base_image, w()->current_image);
        QCOMPARE(w()->label_before->text(), QStringLiteral("Before 90 x 70"));
        QCOMPARE(w()->compareTwo->pixmapItems[0]->pixmap().size(), QSize(90, 70));
        // Only id 25 also takes over the current record. The other three tools replace the base
        // image but leave the base record as it was, so the two file names tell the cases apart.
        QCOMPARE(w()->base_record.filename, id == 25 ? QStringLiteral("now.png") : QStringLiteral("old.png"));
    }

    void scrollHandAfterBlurKeepsTheBlurPanel()
    {
        click(12);
        QVERIFY(w()->ssw_blur->isVisible());
        // Id 27 changes the drag mode and shows the selection tool bar, but opens no panel of its
        // own, so the controls of the tool used before stay in place.
        click(27);
        QVERIFY(w()->ssw_blur->isVisible());
        QVERIFY(w()->toolBar_selectMode->isVisible());
        QCOMPARE(int(v()->dragMode()), int(QGraphicsView::ScrollHandDrag));
    }

    void leavingTiltRemovesTheFrameAndFits()
    {
        // A fixed zoom switches fit mode off, so the later check can tell that the tool switch
        // turned it on again.
        w()->compareTwo->zoomTo(200);
        QVERIFY(!w()->compareTwo->fit_mode);
        // Set by hand, as no tilt is really applied here. The window decides by this id whether
        // leaving a tool has to refit the picture.
        w()->last_adjust_type = 26;
        // QPointer turns null when the object is destroyed, so the test can check the deletion
        // without touching freed memory.
        QPointer<RectCropItem> frame = v()->createTiltFrame(QRectF(0, 0, 100, 50));
        w()->current_image = EditWindowFixture::picture(QSize(70, 30), Qt::blue);
        click(12);
        // An object passed to deleteLater() is destroyed only when its deferred delete event is
        // handled. No event loop runs inside the test, so that event is delivered explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(frame.isNull());
        QVERIFY(w()->compareTwo->fit_mode);
        QCOMPARE(w()->compareTwo->rightPixmapItem()->pixmap().size(), QSize(70, 30));
        // Every later switch fits again while the last operation is still the tilt.
        w()->compareTwo->zoomTo(200);
        click(13);
        QVERIFY(w()->compareTwo->fit_mode);
        // Without a tilt, nothing is refitted.
        w()->last_adjust_type = 12;
        w()->compareTwo->zoomTo(200);
        click(13);
        QVERIFY(!w()->compareTwo->fit_mode);
    }

    void itemInsertedChoosesWhatFollows_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("toolAfter");
        QTest::addColumn<bool>("modified");
        // The tool after insertion depends on the shape. Filled shapes and closed paths lead to id
        // 27, while lines, texts and open paths keep their tool so that another can be drawn. A
        // selection keeps the tool as well and, unlike the others, does not mark the picture as
        // modified.
        QTest::newRow("filled rectangle") << 33 << "rect" << false << 27 << true;
        QTest::newRow("filled ellipse") << 34 << "ellipse" << false << 27 << true;
        QTest::newRow("line") << 29 << "line" << false << 29 << true;
        QTest::newRow("text") << 28 << "text" << false << 28 << true;
        QTest::newRow("open path") << 30 << "path" << false << 30 << true;
        QTest::newRow("closed path") << 30 << "path" << true << 27 << true;
        QTest::newRow("closed bezier") << 31 << "bezier" << true << 27 << true;
        QTest::newRow("selection") << 12 << "selection" << false << 12 << false;
    }
    void itemInsertedChoosesWhatFollows()
    {
        QFETCH(int, tool);
        QFETCH(QString, kind);
        QFETCH(bool, closed);
        QFETCH(int, toolAfter);
        QFETCH(bool, modified);
        click(tool);
        // The view's flag is set to match the item built below, so that both sources say the same
        // about whether the path is closed.
        v()->is_closed = closed;
        if (kind == QLatin1String("selection")) {
            selectionAction(1)->trigger();
            QCOMPARE(w()->select_draw_mode, 1);
        }
        // The items take the address of this variable and stay in the scene after the function
        // returns, until cleanup(). Static storage keeps the address valid for that time.
        static int mode = 0;
        QGraphicsItem *item = nullptr;
        if (kind == QLatin1String("rect"))
            item = new RectFillItem(&mode, nullptr, nullptr, 1);
        else if (kind == QLatin1String("ellipse"))
            item = new EllipseFillItem(&mode, nullptr, nullptr, 1);
        else if (kind == QLatin1String("line"))
            item = new LineItem(&mode, nullptr);
        else if (kind == QLatin1String("text"))
            item = new DiagramTextItem(nullptr);
        else if (kind == QLatin1String("path"))
            item = new PathDrawItem(&mode, nullptr, closed);
        else if (kind == QLatin1String("bezier"))
            item = new BezierDrawItem(&mode, nullptr, 100.0, closed);
        else
            item = new RectSelectItem(&mode, &w()->new_edit, nullptr, &w()->rect_ratio);
        f->scene()->addItem(item);
        w()->modified_flag = false;
        // The two zoom values are made to differ. After the signal the view must have taken over
        // the 50 of the compare widget in place of its own 100.
        w()->compareTwo->zoomTo(50);
        v()->zoom = 100;
        // Emitting the signal directly stands in for drawing with the mouse and tests just what
        // the window does once an item is there.
        emit v()->itemInserted(item);
        QCOMPARE(w()->buttonGroup->checkedId(), toolAfter);
        QCOMPARE(w()->modified_flag, modified);
        QCOMPARE(v()->zoom, 50.0);
        if (kind == QLatin1String("selection")) {
            QVERIFY(selectionAction(0)->isChecked());
            QCOMPARE(w()->select_draw_mode, 0);
            QCOMPARE(int(v()->dragMode()), int(QGraphicsView::ScrollHandDrag));
        }
    }

    void selectedRectangleShowsItsProperties()
    {
        // Opens the blur panel first. Selecting the item must swap that panel for the drawing tool
        // bar while the checked tool stays 12, so the panel follows the selection and not the
        // button.
        click(12);
        static int mode = 0;
        auto *rect = new RectFillItem(&mode, nullptr, nullptr, 3);
        rect->setPen(QPen(QBrush(QColor(255, 0, 0, 128)), 3));
        rect->setBrush(QBrush(QColor(0, 255, 0, 64)));
        rect->setRect(0, 0, 50, 40);
        f->scene()->addItem(rect);
        // With this connection, setSelected(true) below is enough to reach the window, and no
        // signal has to be emitted by hand.
        QObject::connect(rect, &RectFillItem::selectedChange, v(), &EditView::itemSelectedChange);
        rect->makeResizingItem();
        rect->setSelected(true);
        QCOMPARE(w()->thicknessCombo->currentText(), QStringLiteral("3"));
        QCOMPARE(w()->alpha_slider->value(), 128);
        QCOMPARE(w()->alphaBg_slider->value(), 64);
        QVERIFY(w()->drawToolBar->isVisible());
        QVERIFY(!w()->ssw_blur->isVisible());
        QCOMPARE(w()->buttonGroup->checkedId(), 12);
        // Filling the controls from an item must not write back to the item. The flag has to be on
        // again afterwards, or later changes by the user would not reach the selected items.
        QVERIFY(w()->apply_set_flag);
        // The item keeps its own colours.
        QCOMPARE(rect->pen().color(), QColor(255, 0, 0, 128));
        QCOMPARE(rect->brush().color(), QColor(0, 255, 0, 64));
        QCOMPARE(v()->myThickness, 3);
        QCOMPARE(v()->myItemColor, QColor(255, 0, 0, 128));
        QCOMPARE(v()->myBgColor, QColor(0, 255, 0, 64));
        // Deselection changes no control.
        w()->alpha_slider->blockSignals(true);
        w()->alpha_slider->setValue(7);
        w()->alpha_slider->blockSignals(false);
        rect->setSelected(false);
        // Runs the handler with an item that is no longer selected. The slider must keep 7 and not
        // go back to the item's alpha of 128.
        emit v()->itemSelectedChange(rect);
        QCOMPARE(w()->alpha_slider->value(), 7);
    }

    void selectedTextShowsItsFont()
    {
        auto *text = new DiagramTextItem(nullptr);
        QFont font(QStringLiteral("Sans"), 37);
        font.setBold(true);
        font.setUnderline(true);
        text->setFont(font);
        text->setDefaultTextColor(QColor(1, 2, 3, 99));
        f->scene()->addItem(text);
        text->setSelected(true);
        // The item was added straight to the scene, so the view's signal is emitted by hand.
        emit v()->itemSelectedChange(text);
        QCOMPARE(w()->fontSizeCombo->currentText(), QStringLiteral("37"));
        QVERIFY(w()->boldAction->isChecked());
        QVERIFY(!w()->italicAction->isChecked());
        QVERIFY(w()->underlineAction->isChecked());
        QCOMPARE(w()->alpha_slider->value(), 99);
        QVERIFY(w()->textToolBar->isVisible());
        QCOMPARE(v()->myFont.pointSize(), 37);
    }

    void pastedPictureOpacity()
    {
        auto *first =
            new MyPixmapItem(QPixmap::fromImage(EditWindowFixture::picture(QSize(10, 10), Qt::red)), nullptr);
        auto *second =
            new MyPixmapItem(QPixmap::fromImage(EditWindowFixture::picture(QSize(10, 10), Qt::red)), nullptr);
        f->scene()->addItem(first);
        f->scene()->addItem(second);
        // Two different opacities show which item a change reaches: only the first is selected, so
        // the second must stay at 0.25 to the end.
        first->setOpacity(0.5);
        second->setOpacity(0.25);
        first->setSelected(true);
        emit v()->itemSelectedChange(first);
        // 0.5 * 255 is 127.5, which the slider holds as 127. Writing that back would give 127 /
        // 255, about 0.498, so the unchanged 0.5 on the next line proves that showing the value
        // does not alter the item. The timer must be idle for the same reason, as a delayed change
        // would do the same harm later.
        QCOMPARE(w()->ssw_pixmapItem_alpha->slider->value(), 127);
        QCOMPARE(first->opacity(), 0.5);
        QVERIFY(!w()->ssw_pixmapItem_alpha->timer.isActive());
        QVERIFY(w()->ssw_pixmapItem_alpha->isVisible());
        w()->ssw_pixmapItem_alpha->slider->setValue(128);
        // Emitted by hand so that the test does not wait for the control's timer. The item then
        // gets 128 / 255, about 0.502.
        emit w()->ssw_pixmapItem_alpha->valueChanged();
        QCOMPARE(first->opacity(), 128 / 255.0);
        QCOMPARE(second->opacity(), 0.25);
    }

    void drawingControlsReachTheSelectedItems()
    {
        static int mode = 0;
        auto *line = new LineItem(&mode, nullptr);
        line->setPen(QPen(QBrush(QColor(10, 20, 30, 255)), 2));
        f->scene()->addItem(line);
        line->setSelected(true);
        // The slider supplies only the alpha, and the other three parts come from the view's
        // colour. With 10, 20, 30 here and 40 on the slider, both the pen and the button's style
        // end up as 10, 20, 30, 40.
        v()->myItemColor = QColor(10, 20, 30, 255);
        w()->alpha_slider->setValue(40);
        QCOMPARE(line->pen().color(), QColor(10, 20, 30, 40));
        QCOMPARE(w()->itemColor_button->styleSheet(),
                 QStringLiteral("QPushButton {background: rgba(10, 20, 30, 40);}"));
        w()->thicknessCombo->setCurrentIndex(w()->thicknessCombo->findText(QStringLiteral("12")));
        QCOMPARE(line->pen().width(), 12);
        // While the flag is off, a control may change without touching the items: the combo box
        // moves to 20, but the pen keeps the 12 set before.
        w()->apply_set_flag = false;
        w()->thicknessCombo->setCurrentIndex(w()->thicknessCombo->findText(QStringLiteral("20")));
        QCOMPARE(line->pen().width(), 12);
        w()->apply_set_flag = true;
        w()->checkBox_with_arrow->click();
        QCOMPARE(line->with_arrow, w()->checkBox_with_arrow->isChecked());
        // An unset colour changes nothing.
        v()->myBgColor = QColor();
        // A marker text shows whether the handler restyles the button. It survives because a
        // default-constructed QColor is invalid.
        w()->itemColorBg_button->setStyleSheet(QStringLiteral("kept"));
        w()->alphaBg_slider->setValue(77);
        QCOMPARE(w()->itemColorBg_button->styleSheet(), QStringLiteral("kept"));
    }

    void closedCheckBoxClosesSelectedPaths()
    {
        click(30);
        static int mode = 0;
        auto *path = new PathDrawItem(&mode, nullptr, false);
        QPainterPath open;
        open.moveTo(0, 0);
        open.lineTo(40, 0);
        open.lineTo(40, 40);
        // Both paths are filled with the same two open segments, as the item was not drawn through
        // the view and would otherwise be empty.
        path->open_path = path->m_path = open;
        f->scene()->addItem(path);
        path->setSelected(true);
        // Gives the box a known start, so that the first click closes the path and the second
        // opens it again. The background colour button follows, being enabled only while the box
        // is checked.
        w()->checkBox_is_closed->setChecked(false);
        w()->checkBox_is_closed->click();
        QVERIFY(path->closed);
        QVERIFY(v()->is_closed);
        QVERIFY(w()->itemColorBg_button->isEnabled());
        w()->checkBox_is_closed->click();
        QVERIFY(!path->closed);
        QVERIFY(!w()->itemColorBg_button->isEnabled());
    }

    void defaultButtonPutsTheToolBack()
    {
        click(22);
        w()->ssw_redeye_level->slider->setValue(9);
        w()->comboBox_redeye_blur->setCurrentIndex(4);
        QCoreApplication::processEvents();
        const QImage before = w()->current_image;
        // Stops the delayed change started by moving the slider to 9, so that a timer found
        // running after the default button could only have been started by that button.
        w()->ssw_redeye_level->timer.stop();
        w()->default_button->click();
        QCOMPARE(int(w()->ssw_redeye_level->spinBox->value()), 5);
        QCOMPARE(w()->comboBox_redeye_blur->currentIndex(), 1);
        QVERIFY(!w()->ssw_redeye_level->timer.isActive());
        // Putting the controls back must not run the effect: the values return to 5 and index 1,
        // but the picture stays as it was.
        QCOMPARE(w()->current_image, before);
        QVERIFY(w()->apply_set_flag);
        // A drawing tool has nothing to put back.
        click(33);
        w()->thicknessCombo->setEditText(QStringLiteral("9"));
        w()->default_button->click();
        QCOMPARE(w()->thicknessCombo->currentText(), QStringLiteral("9"));
    }

    void invertSelectionStartsANewEdit()
    {
        QVERIFY(w()->action_invertSelection->isEnabled());
        // Cleared first, so that the true value below must come from the action.
        w()->new_edit = false;
        w()->action_invertSelection->trigger();
        QVERIFY(w()->new_edit);
    }

    void captionBoxes()
    {
        // Both captions carry the size of the 400 x 300 picture the fixture opened.
        QCOMPARE(w()->label_before->text(), QStringLiteral("Before 400 x 300"));
        QCOMPARE(w()->label_after->text(), QStringLiteral("After 400 x 300"));
        QCOMPARE(w()->label_before->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
        // The captions are shown by the labels, so the group box has an empty title and its layout
        // adds no margins.
        QCOMPARE(w()->groupBox_before->title(), QString());
        QCOMPARE(w()->groupBox_before->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included below for its meta-object code to be compiled.
VEMLARIX_TEST_MAIN(TestDrawTools)
#include "tst_drawtools.moc"
