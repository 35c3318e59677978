/*
 * Checks four small option widgets on their own: margin boxes, added space with a unit, a grid of
 * nine anchor buttons, and a colour button with alpha controls. The tests set child controls
 * directly or click them, then read the public fields and count signals with QSignalSpy. Added
 * space builds on the margin boxes, using the same spin boxes and grid and combining their values
 * with a base size from the host. The colour dialog is modal, so a polling timer that answers it
 * is started before the click that opens it.
 */
#include "testsupport.h"

#include "widgets/addspacewidget.h"
#include "widgets/buttons9widget.h"
#include "widgets/colorbuttonwidget.h"
#include "widgets/tblrwidget.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// Answers the next modal colour dialog: picks `color`, or cancels when it is invalid.
void answerColorDialog(const QColor &color)
{
    // The dialog runs its own event loop inside the click, so the test cannot act while it is
    // open. The timer keeps firing in that loop and looks for the dialog every 20 ms. `color` is
    // captured by copy, because the argument is gone by then.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, color] {
        auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before answering, so that no further tick can act on a dialog that is closing.
        // deleteLater is used because this code runs inside the timer's own signal.
        timer->stop();
        timer->deleteLater();
        if (color.isValid()) {
            dialog->setCurrentColor(color);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
    timer->start();
}

} // namespace

// A slot ending in _data supplies the table for the slot it is named after; the other slots run
// once.
class TestOptionWidgets : public QObject
{
    Q_OBJECT

private slots:
    void marginBoxes_data();
    void marginBoxes();
    void marginLayout();
    void addedSpace_data();
    void addedSpace();
    void unitChangeAloneEmits();
    void addSpaceIsCheckable();
    void anchorClick();
    void anchorCodeIsSilent();
    void anchorIcons_data();
    void anchorIcons();
    void checkedAnchorStandsOut_data();
    void checkedAnchorStandsOut();
    void colourAlphaControlsInStep();
    void colourBeforeChoiceUntouched();
    void colourChosen();
    void colourCancelled();
};

void TestOptionWidgets::marginBoxes_data()
{
    // The prefixes are padded to eight characters, for example "Top" with five spaces and "Bottom"
    // with two. The check on the prefix size guards this if a label is changed.
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("top") << int(TblrWidget::Top) << "Top     ";
    QTest::newRow("left") << int(TblrWidget::Left) << "Left    ";
    QTest::newRow("right") << int(TblrWidget::Right) << "Right   ";
    QTest::newRow("bottom") << int(TblrWidget::Bottom) << "Bottom  ";
}

void TestOptionWidgets::marginBoxes()
{
    QFETCH(int, side);
    QFETCH(QString, prefix);
    TblrWidget box(QStringLiteral("Margins"));
    QCOMPARE(box.title(), QStringLiteral("Margins"));
    QSpinBox *spin = box.spinBox[side];
    QCOMPARE(spin->prefix(), prefix);
    QCOMPARE(spin->prefix().size(), 8);
    QCOMPARE(spin->value(), 0);
    spin->setValue(99999);
    QCOMPARE(spin->value(), 99999);
    // Values outside 0 to 99999 are pulled to the nearest limit and not refused: 100000 stays at
    // 99999, and -1 gives 0.
    spin->setValue(100000);
    QCOMPARE(spin->value(), 99999);
    spin->setValue(-1);
    QCOMPARE(spin->value(), 0);
}

void TestOptionWidgets::marginLayout()
{
    // The boxes form a cross, each on the side it stands for, with the corners left to others; the
    // unit box of AddSpaceWidget uses the top right one.
    TblrWidget box{QString()};
    const struct
    {
        int side, row, column;
    } cells[] = {{TblrWidget::Top, 0, 1},
                 {TblrWidget::Left, 1, 0},
                 {TblrWidget::Right, 1, 2},
                 {TblrWidget::Bottom, 2, 1}};
    for (const auto &cell : cells) {
        QLayoutItem *item = box.gridLayout->itemAtPosition(cell.row, cell.column);
        QVERIFY(item);
        QCOMPARE(item->widget(), box.spinBox[cell.side]);
    }
    QCOMPARE(box.gridLayout->spacing(), 0);
}

void TestOptionWidgets::addedSpace_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QSizeF>("base");
    QTest::addColumn<QSizeF>("space");
    // left 10, right 20, top 5, bottom 0 throughout
    QTest::newRow("pixels") << 0 << QSizeF(-1, -1) << QSizeF(30, 5);
    // Percentages refer to the base size: 200 * 30 / 100 = 60 wide and 100 * 5 / 100 = 5 high.
    QTest::newRow("percent of 200 x 100") << 1 << QSizeF(200, 100) << QSizeF(60, 5);
    // The base size starts at -1 x -1 and is used as it stands, giving -1 * 30 / 100 = -0.3. A
    // receiver can get negative space until the host has set a base size.
    QTest::newRow("percent before a base size") << 1 << QSizeF(-1, -1) << QSizeF(-0.3, -0.05);
    QTest::newRow("pixels ignore the base") << 0 << QSizeF(200, 100) << QSizeF(30, 5);
}

void TestOptionWidgets::addedSpace()
{
    QFETCH(int, unit);
    QFETCH(QSizeF, base);
    QFETCH(QSizeF, space);
    AddSpaceWidget box(QStringLiteral("Add Space"));
    QCOMPARE(box.baseWidth, -1.0);
    QCOMPARE(box.baseHeight, -1.0);
    box.baseWidth = base.width();
    box.baseHeight = base.height();
    box.comboBox_unit->setCurrentIndex(unit);
    // Connected after the unit is set, so only the three spin box changes are counted.
    QSignalSpy spy(&box, &AddSpaceWidget::spaceAdded);
    box.spinBox[TblrWidget::Left]->setValue(10);
    box.spinBox[TblrWidget::Right]->setValue(20);
    box.spinBox[TblrWidget::Top]->setValue(5);
    QCOMPARE(spy.count(), 3);
    // Each change emits the total so far; only the third signal holds all the values.
    const QSizeF got = spy.last().first().toSizeF();
    // Exact: the arithmetic is fixed, multiplication before division.
    QCOMPARE(got.width(), space.width());
    QCOMPARE(got.height(), space.height());
}

void TestOptionWidgets::unitChangeAloneEmits()
{
    AddSpaceWidget box(QStringLiteral("Add Space"));
    box.baseWidth = 200;
    box.baseHeight = 100;
    box.spinBox[TblrWidget::Left]->setValue(10);
    box.spinBox[TblrWidget::Right]->setValue(20);
    box.spinBox[TblrWidget::Top]->setValue(5);
    QSignalSpy spy(&box, &AddSpaceWidget::spaceAdded);
    // The signal carries finished sizes and not the unit, so a new unit has to emit by itself: the
    // same 30 and 5 become 60 and 5 percent of the base.
    box.comboBox_unit->setCurrentIndex(1);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().first().toSizeF(), QSizeF(60, 5));
    box.comboBox_unit->setCurrentIndex(0);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.last().first().toSizeF(), QSizeF(30, 5));
    // Also unchecked, and also when the result stays the same.
    box.setChecked(false);
    // Bottom is already 0, so this changes nothing and emits nothing; only the step to 7 raises
    // the count to 3, with a height of 5 + 7 = 12. Unchecking the box does not silence the signal,
    // so the receiver has to look at the check state itself.
    box.spinBox[TblrWidget::Bottom]->setValue(0);
    box.spinBox[TblrWidget::Bottom]->setValue(7);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.last().first().toSizeF(), QSizeF(30, 12));
}

void TestOptionWidgets::addSpaceIsCheckable()
{
    AddSpaceWidget box(QStringLiteral("Add Space"));
    QVERIFY(box.isCheckable());
    QCOMPARE(box.comboBox_unit->count(), 2);
    QCOMPARE(box.comboBox_unit->itemText(0), QStringLiteral("Pixels"));
    QCOMPARE(box.comboBox_unit->itemText(1), QStringLiteral("%"));
    QLayoutItem *corner = nullptr;
    for (int i = 0; i < box.gridLayout->count(); ++i) {
        int row, column, rowSpan, columnSpan;
        box.gridLayout->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        if (box.gridLayout->itemAt(i)->widget() == box.comboBox_unit) {
            QCOMPARE(row, 0);
            QCOMPARE(column, 2);
            corner = box.gridLayout->itemAt(i);
        }
    }
    // Without this check the loop would pass silently if the unit box were not in the grid at all.
    QVERIFY(corner);
}

void TestOptionWidgets::anchorClick()
{
    Buttons9Widget anchors(20);
    QCOMPARE(anchors.maximumWidth(), 80);
    // Nothing is checked at first, which QButtonGroup reports as -1, so users of the widget have
    // to expect that value.
    QCOMPARE(anchors.buttonGroup->checkedId(), -1);
    QSignalSpy spy(&anchors, &Buttons9Widget::buttonSelectionChanged);
    QTest::mouseClick(anchors.buttonGroup->button(4), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().first().toInt(), 4);
    QCOMPARE(anchors.buttonGroup->checkedId(), 4);
    // Counted over all buttons to show that the group is exclusive.
    int checked = 0;
    for (QAbstractButton *button : anchors.buttonGroup->buttons())
        checked += button->isChecked() ? 1 : 0;
    QCOMPARE(checked, 1);
    // A click on the checked button emits again.
    QTest::mouseClick(anchors.buttonGroup->button(4), Qt::LeftButton);
    QCOMPARE(spy.count(), 2);
    QTest::mouseClick(anchors.buttonGroup->button(8), Qt::LeftButton);
    QCOMPARE(spy.last().first().toInt(), 8);
    QCOMPARE(anchors.buttonGroup->checkedId(), 8);
}

// Only clicks emit. The host can therefore set the anchor from code without getting its own change
// back, while the group still unchecks the previous button.
void TestOptionWidgets::anchorCodeIsSilent()
{
    Buttons9Widget anchors(20);
    QSignalSpy spy(&anchors, &Buttons9Widget::buttonSelectionChanged);
    anchors.buttonGroup->button(2)->setChecked(true);
    anchors.buttonGroup->button(6)->setChecked(true);
    QCOMPARE(anchors.buttonGroup->checkedId(), 6);
    QVERIFY(!anchors.buttonGroup->button(2)->isChecked());
    QCOMPARE(spy.count(), 0);
}

void TestOptionWidgets::anchorIcons_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QPoint>("blockCorner");
    // Ids run row by row, so id 5 is row 1, column 2, and its block starts at (6, 3). Steps of 3
    // with a 6-pixel block keep id 8 inside the 12 x 12 image, from 6 to 11.
    for (int id = 0; id < 9; ++id)
        QTest::newRow(qPrintable(QString::number(id))) << id << QPoint(3 * (id % 3), 3 * (id / 3));
}

void TestOptionWidgets::anchorIcons()
{
    QFETCH(int, id);
    QFETCH(QPoint, blockCorner);
    // positionImage is static, so the picture can be checked pixel by pixel without a style
    // drawing around it.
    const QImage image = Buttons9Widget::positionImage(id);
    QCOMPARE(image.size(), QSize(12, 12));
    const QRect block(blockCorner, QSize(6, 6));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const QColor expected = block.contains(x, y) ? QColor(0, 128, 0) : QColor(237, 228, 94);
            QCOMPARE(image.pixelColor(x, y), expected);
        }

    Buttons9Widget anchors(20);
    auto *button = qobject_cast<QToolButton *>(anchors.buttonGroup->button(id));
    QVERIFY(button);
    QVERIFY(button->isCheckable());
    QCOMPARE(button->iconSize(), QSize(20, 20));
    auto *grid = qobject_cast<QGridLayout *>(anchors.layout());
    QVERIFY(grid);
    // The button sits in the same row and column that its picture shows, by the same division and
    // remainder.
    QCOMPARE(grid->itemAtPosition(id / 3, id % 3)->widget(), button);
}

void TestOptionWidgets::checkedAnchorStandsOut_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("top left") << 0;
    QTest::newRow("centre") << 4;
    QTest::newRow("bottom right") << 8;
}

// The checked position looks plainly different from itself unchecked, not just framed.
void TestOptionWidgets::checkedAnchorStandsOut()
{
    QFETCH(int, id);
    Buttons9Widget anchors(20);
    anchors.show();
    // Waits until the window is on screen, so both grabs show the button in its final layout.
    QVERIFY(QTest::qWaitForWindowExposed(&anchors));
    QAbstractButton *button = anchors.buttonGroup->button(id);
    const QImage before = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    button->setChecked(true);
    const QImage after = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(after.size(), before.size());
    int changed = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            const QColor a(before.pixel(x, y)), b(after.pixel(x, y));
            // The comparison yields 0 or 1, so this counts pixels whose three channel differences
            // add up to more than 150. A change from the yellow to the green of the icon gives 237
            // + 100 + 94 = 431 and counts.
            changed +=
                qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) > 150;
        }
    // More than a quarter of the pixels must change, which a thin frame cannot reach: one pixel
    // round a 24 x 24 button is 92 of 576, below the limit of 144.
    QVERIFY2(changed > after.width() * after.height() / 4, qPrintable(QString::number(changed)));
}

void TestOptionWidgets::colourAlphaControlsInStep()
{
    ColorButtonWidget colour;
    QCOMPARE(colour.slider_alpha->maximum(), 255);
    QCOMPARE(colour.spinBox_alpha->maximum(), 255);
    // Checked in both directions, since each control has to drive the other.
    colour.slider_alpha->setValue(200);
    QCOMPARE(colour.spinBox_alpha->value(), 200);
    colour.spinBox_alpha->setValue(17);
    QCOMPARE(colour.slider_alpha->value(), 17);
}

// An invalid bgColor means that no colour has been chosen. Moving the alpha must not turn it into
// a valid one, or the host would take it for a choice.
void TestOptionWidgets::colourBeforeChoiceUntouched()
{
    ColorButtonWidget colour;
    QVERIFY(!colour.bgColor.isValid());
    colour.slider_alpha->setValue(90);
    colour.spinBox_alpha->setValue(30);
    QVERIFY(!colour.bgColor.isValid());
    QVERIFY(colour.button_bgColor->styleSheet().isEmpty());

    // Once set by the host, the alpha restyles it.
    colour.bgColor = QColor(10, 20, 30);
    // Only the alpha part is replaced: the colour was opaque when assigned and becomes 10, 20, 30
    // with alpha 40.
    colour.spinBox_alpha->setValue(40);
    QCOMPARE(colour.bgColor, QColor(10, 20, 30, 40));
    QCOMPARE(colour.button_bgColor->styleSheet(),
             QStringLiteral("QPushButton {background: rgba(10, 20, 30, 40);}"));
}

void TestOptionWidgets::colourChosen()
{
    ColorButtonWidget colour;
    // Alpha set before any colour exists is kept in the controls and applied to the later choice:
    // the dialog returns opaque red and the result has alpha 128.
    colour.spinBox_alpha->setValue(128);
    answerColorDialog(QColor(255, 0, 0));
    QTest::mouseClick(colour.button_bgColor, Qt::LeftButton);
    QCOMPARE(colour.bgColor, QColor(255, 0, 0, 128));
    QCOMPARE(colour.button_bgColor->styleSheet(),
             QStringLiteral("QPushButton {background: rgba(255, 0, 0, 128);}"));
}

void TestOptionWidgets::colourCancelled()
{
    ColorButtonWidget colour;
    colour.bgColor = QColor(0, 0, 255, 64);
    // Assigning the field does not restyle the button, so the style is set by hand to match; the
    // last check can then show that a cancel leaves it alone.
    colour.button_bgColor->setStyleSheet(ColorButtonWidget::styleSheetFor(colour.bgColor));
    // An invalid colour tells the answerer to cancel.
    answerColorDialog(QColor());
    colour.button_bgColor_clicked();
    QCOMPARE(colour.bgColor, QColor(0, 0, 255, 64));
    QCOMPARE(colour.button_bgColor->styleSheet(),
             QStringLiteral("QPushButton {background: rgba(0, 0, 255, 64);}"));
}

// As the class is defined in this source file, its moc output has to be included after it.
VEMLARIX_TEST_MAIN(TestOptionWidgets)
#include "tst_optionwidgets.moc"
