/*
 * Checks that the slider and the spin box of SliderSpinWidget hold one value between them: the
 * slider works in whole steps, and the spin box shows the position divided by a factor. A change
 * made on either side must appear on the other at once, while valueChanged follows late from a
 * single-shot timer. The tests drive the widget's members directly and count valueChanged with a
 * QSignalSpy, running the event loop where the late signal is due.
 */
#include "testsupport.h"

#include "widgets/sliderspinwidget.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>

namespace {

// Compared as whole strings with styleSheet(), so even a changed blank fails the tests.
const QString Grey = QStringLiteral("background-color:lightgray");
const QString Green = QStringLiteral("background-color:green");

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot ending in _data
// supplies the rows for the slot of the same name.
class TestSliderSpinWidget : public QObject
{
    Q_OBJECT

private slots:
    void spinBoxToSlider_data();
    void spinBoxToSlider();
    void sliderToSpinBox();
    void movesSettleIntoOneSignal();
    void buttonColour_data();
    void buttonColour();
    void resetSignalsLater();
    void resetWithoutEffectIsSilent();
    void labelOnlyWithText();
    void constructionSetsNoValue();
};

void TestSliderSpinWidget::spinBoxToSlider_data()
{
    // The slider position is the typed value times the factor, so -12.9 at factor 10 gives -129.
    // Decimals such as 0.3 have no exact double, and the result must still be the intended
    // integer.
    QTest::addColumn<int>("factor");
    QTest::addColumn<double>("typed");
    QTest::addColumn<int>("slider");
    QTest::newRow("0.3 at factor 10") << 10 << 0.3 << 3;
    QTest::newRow("-0.3 at factor 10") << 10 << -0.3 << -3;
    QTest::newRow("4.7 at factor 10") << 10 << 4.7 << 47;
    QTest::newRow("-12.9 at factor 10") << 10 << -12.9 << -129;
    QTest::newRow("0 at factor 10") << 10 << 0.0 << 0;
    QTest::newRow("37 at factor 1") << 1 << 37.0 << 37;
    QTest::newRow("-20 at factor 1") << 1 << -20.0 << -20;
}

void TestSliderSpinWidget::spinBoxToSlider()
{
    QFETCH(int, factor);
    QFETCH(double, typed);
    QFETCH(int, slider);
    SliderSpinWidget w(QStringLiteral("Angle"), -45, 45, 0, factor);
    // Start away from the target so that the spin box change is a real one.
    w.slider->setValue(factor * 44);
    w.spinBox->setValue(typed);
    QCOMPARE(w.slider->value(), slider);
    QCOMPARE(w.spinBox->value(), typed);
}

void TestSliderSpinWidget::sliderToSpinBox()
{
    // The limits are given in spin box units: -45 at factor 10 becomes -450 on the slider, and one
    // slider step is 0.1.
    SliderSpinWidget tenths(QString(), -45, 45, 0, 10);
    QCOMPARE(tenths.spinBox->decimals(), 1);
    QCOMPARE(tenths.spinBox->singleStep(), 0.1);
    QCOMPARE(tenths.slider->minimum(), -450);
    QCOMPARE(tenths.slider->maximum(), 450);
    QCOMPARE(tenths.spinBox->minimum(), -45.0);
    QCOMPARE(tenths.spinBox->maximum(), 45.0);
    // -123 divided by 10 keeps its fraction; integer division would leave -12.
    tenths.slider->setValue(-123);
    QCOMPARE(tenths.spinBox->value(), -12.3);

    SliderSpinWidget whole(QString(), 0, 100, 50, 1);
    QCOMPARE(whole.spinBox->decimals(), 0);
    QCOMPARE(whole.spinBox->singleStep(), 1.0);
    whole.slider->setValue(77);
    QCOMPARE(whole.spinBox->value(), 77.0);
}

void TestSliderSpinWidget::movesSettleIntoOneSignal()
{
    SliderSpinWidget w(QStringLiteral("Brightness"), -100, 100, 0, 1);
    QVERIFY(w.timer.isSingleShot());
    QSignalSpy spy(&w, &SliderSpinWidget::valueChanged);
    // The loop never returns to the event loop, so the timer cannot fire between the five moves.
    for (int v : {5, 10, 15, 20, 25})
        w.slider->setValue(v);
    QCOMPARE(spy.count(), 0);
    QVERIFY(w.timer.isActive());
    QCOMPARE(w.timer.interval(), 500);
    // wait() runs the event loop; its limit has to exceed the 500 ms interval.
    QVERIFY(spy.wait(kTryTimeout));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(w.spinBox->value(), 25.0);
    // Nothing else is pending.
    QVERIFY(!w.timer.isActive());
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 1);
}

void TestSliderSpinWidget::buttonColour_data()
{
    QTest::addColumn<int>("factor");
    QTest::addColumn<int>("defaultValue");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("look");
    QTest::newRow("at the default") << 1 << 0 << 0.0 << Grey;
    QTest::newRow("above the default") << 1 << 0 << 40.0 << Green;
    QTest::newRow("below the default") << 1 << 10 << -3.0 << Green;
    // The default is in spin box units too: 2 at factor 10 is slider position 20, so 2.1, position
    // 21, is green.
    QTest::newRow("tenths at the default") << 10 << 2 << 2.0 << Grey;
    QTest::newRow("tenths one step away") << 10 << 2 << 2.1 << Green;
}

void TestSliderSpinWidget::buttonColour()
{
    QFETCH(int, factor);
    QFETCH(int, defaultValue);
    QFETCH(double, value);
    QFETCH(QString, look);
    SliderSpinWidget w(QString(), -100, 100, defaultValue, factor);
    w.slider->setValue(99 * factor); // away from every value below
    w.spinBox->setValue(value);
    QCOMPARE(w.defaultButton->styleSheet(), look);
    QCOMPARE(w.defaultButton->minimumWidth(), 15);
    QCOMPARE(w.defaultButton->maximumWidth(), 15);
    QCOMPARE(w.defaultButton->toolTip(), QStringLiteral("Reset to Default"));
    QVERIFY(w.defaultButton->text().isEmpty());
}

void TestSliderSpinWidget::resetSignalsLater()
{
    SliderSpinWidget w(QString(), -100, 100, 0, 1);
    // The flag does not hold back the colour: the button turns green although the move to 40 is
    // made with resetting set.
    w.resetting = true;
    w.slider->setValue(40);
    w.resetting = false;
    QCOMPARE(w.defaultButton->styleSheet(), Green);
    QSignalSpy spy(&w, &SliderSpinWidget::valueChanged);
    QTest::mouseClick(w.defaultButton, Qt::LeftButton);
    QCOMPARE(w.spinBox->value(), 0.0);
    QCOMPARE(w.slider->value(), 0);
    QCOMPARE(w.defaultButton->styleSheet(), Grey);
    QCOMPARE(spy.count(), 0);
    QVERIFY(spy.wait(kTryTimeout));
    QCOMPARE(spy.count(), 1);
}

void TestSliderSpinWidget::resetWithoutEffectIsSilent()
{
    SliderSpinWidget w(QString(), -100, 100, -5, 10);
    w.resetting = true;
    w.slider->setValue(400);
    w.resetting = false;
    QSignalSpy spy(&w, &SliderSpinWidget::valueChanged);
    w.reset_without_effect();
    QCOMPARE(w.slider->value(), -50);
    QCOMPARE(w.spinBox->value(), -5.0);
    QCOMPARE(w.defaultButton->styleSheet(), Grey);
    QVERIFY(!w.resetting);
    // processEvents() does not wait out the 500 ms interval, so the idle timer is what rules out a
    // late signal.
    QVERIFY(!w.timer.isActive());
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 0);
}

void TestSliderSpinWidget::labelOnlyWithText()
{
    SliderSpinWidget bare(QString(), 0, 10, 0, 1);
    QVERIFY(bare.findChildren<QLabel *>().isEmpty());

    SliderSpinWidget named(QStringLiteral("Contrast"), 0, 10, 0, 1);
    const QList<QLabel *> labels = named.findChildren<QLabel *>();
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first()->text(), QStringLiteral("Contrast"));
}

void TestSliderSpinWidget::constructionSetsNoValue()
{
    // The default is only recorded: both controls start at 0, and the button stays grey although 0
    // differs from 255.
    SliderSpinWidget opacity(QStringLiteral("Opacity"), 0, 255, 255, 1);
    QCOMPARE(opacity.slider->value(), 0);
    QCOMPARE(opacity.spinBox->value(), 0.0);
    QCOMPARE(opacity.defaultButton->styleSheet(), Grey);
    QCOMPARE(opacity.defaultValue, 255);
    QVERIFY(!opacity.timer.isActive());
}

VEMLARIX_TEST_MAIN(TestSliderSpinWidget)
#include "tst_sliderspinwidget.moc"
