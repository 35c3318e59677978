/*
 * Checks how the pixel and length size widgets turn typed text into a size in pixels and back into
 * text, and how the crop widget words a rectangle. Text typed into a field updates that widget's
 * current size and, with the aspect box checked, the other side, and valueEdited then carries the
 * size to the paired widget's setValue. Since setValue emits nothing, two widgets can be connected
 * both ways without a loop. Sizes stay in unrounded pixels throughout, and units, resolutions and
 * decimals affect only what the fields show and how typed text is read.
 */
#include "keyboard.h"
#include "testsupport.h"

#include "edit/cropdpiwidget.h"
#include "edit/resizedpiwidget.h"
#include "edit/resizepixelwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

namespace {

// Types a number into a field the way a user does: replace the text, then Return.
void type(QLineEdit *field, const QString &text)
{
    // Keystrokes replace a selection; without it the digits would be inserted into the text
    // already there.
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// A pixel widget and a length widget wired crosswise as a tool panel prepares them.
struct Pair
{
    // Both widgets are built with the address of this box, so it is declared before them and, as
    // members go in reverse order, destroyed after them.
    QCheckBox aspect;
    ResizePixelWidget pixels{&aspect};
    ResizeDPIWidget lengths{&aspect};

    Pair(double width, double height, bool keepAspect)
    {
        aspect.setChecked(keepAspect);
        QObject::connect(&pixels, &ResizePixelWidget::valueEdited, &lengths, &ResizeDPIWidget::setValue);
        QObject::connect(&lengths, &ResizeDPIWidget::valueEdited, &pixels, &ResizePixelWidget::setValue);
        // Each widget works out the aspect ratio from its own original size, so both need the same
        // one.
        pixels.originalWidth = lengths.originalWidth = width;
        pixels.originalHeight = lengths.originalHeight = height;
        // Each widget gets the size by hand: setValue does not emit valueEdited, so the
        // connections above would not pass it on.
        pixels.setValue(QSizeF(width, height));
        lengths.setValue(QSizeF(width, height));
    }
};

// Returns the size carried by the single recorded signal, or (-99, -99) when there were none or
// several, so one comparison checks both the count and the value.
QSizeF onlySize(const QSignalSpy &spy)
{
    return spy.count() == 1 ? spy.first().first().toSizeF() : QSizeF(-99, -99);
}

} // namespace

// QTest runs the private slots in the order of declaration; a slot with a _data partner runs once
// for each row that partner adds.
class TestSizeWidgets : public QObject
{
    Q_OBJECT

private slots:
    void freshWidgetsAreEmpty();
    void pixelWidthKeepsAspect();
    void percentWidthKeepsAspect();
    void unitSwitchOnlyRewrites();
    void lengthToPixels();
    void pixelsAsLengths_data();
    void pixelsAsLengths();
    void millimetresAt96();
    void addSpaceGrowsOriginal();
    void setValueNeverEchoes();
    void zeroOriginalKeepsOtherSide();
    void fractionsKept();
    void unreadableTextCountsAsZero();
    void tabbingOnKeepsTheTypedSize_data();
    void tabbingOnKeepsTheTypedSize();
    void cropReadout_data();
    void cropReadout();
};

void TestSizeWidgets::freshWidgetsAreEmpty()
{
    QCheckBox aspect;
    ResizePixelWidget pixels(&aspect);
    QCOMPARE(pixels.originalWidth, 1.0);
    QCOMPARE(pixels.originalHeight, 1.0);
    // Before the first setValue the current size is -1 on both sides and the fields are empty,
    // which keeps "no size yet" apart from a real size of 0.
    QCOMPARE(pixels.currentWidth, -1.0);
    QCOMPARE(pixels.currentHeight, -1.0);
    QVERIFY(pixels.widthField->text().isEmpty());
    QCOMPARE(pixels.unitCombo->itemText(0), QStringLiteral("Pixels"));
    QCOMPARE(pixels.unitCombo->itemText(1), QStringLiteral("%"));
    QCOMPARE(pixels.maximumWidth(), 205);

    ResizeDPIWidget lengths(&aspect);
    QCOMPARE(lengths.currentWidth, -1.0);
    QVERIFY(lengths.heightField->text().isEmpty());
    QCOMPARE(lengths.unitCombo->count(), 3);
    QCOMPARE(lengths.resolutionCombo->count(), 5);
    QCOMPARE(lengths.resolutionCombo->itemText(4), QStringLiteral("600"));
    QCOMPARE(lengths.maximumWidth(), 270);
}

// The height follows from the original ratio: 800 × 768 / 1024 = 600. The signal carries both
// sides, and the length widget shows 800 / 72 × 2.54 = 28.22 and 600 / 72 × 2.54 = 21.17.
void TestSizeWidgets::pixelWidthKeepsAspect()
{
    Pair pair(1024, 768, true);
    QSignalSpy spy(&pair.pixels, &ResizePixelWidget::valueEdited);
    type(pair.pixels.widthField, QStringLiteral("800"));
    QCOMPARE(pair.pixels.currentWidth, 800.0);
    QCOMPARE(pair.pixels.currentHeight, 600.0);
    QCOMPARE(pair.pixels.heightField->text(), QStringLiteral("600"));
    QCOMPARE(onlySize(spy), QSizeF(800, 600));
    // cm at 72 DPI in the paired widget.
    QCOMPARE(pair.lengths.widthField->text(), QStringLiteral("28.22"));
    QCOMPARE(pair.lengths.heightField->text(), QStringLiteral("21.17"));
}

// Percentages refer to the original size: 50 % of 1000 × 600 is 500 × 300. The typed "50" is also
// rewritten with two decimals.
void TestSizeWidgets::percentWidthKeepsAspect()
{
    Pair pair(1000, 600, true);
    pair.pixels.unitCombo->setCurrentIndex(1);
    QSignalSpy spy(&pair.pixels, &ResizePixelWidget::valueEdited);
    type(pair.pixels.widthField, QStringLiteral("50"));
    QCOMPARE(pair.pixels.currentWidth, 500.0);
    QCOMPARE(pair.pixels.currentHeight, 300.0);
    QCOMPARE(pair.pixels.widthField->text(), QStringLiteral("50.00"));
    QCOMPARE(pair.pixels.heightField->text(), QStringLiteral("50.00"));
    QCOMPARE(onlySize(spy), QSizeF(500, 300));
}

void TestSizeWidgets::unitSwitchOnlyRewrites()
{
    QCheckBox aspect;
    ResizePixelWidget pixels(&aspect);
    pixels.originalWidth = 1000;
    pixels.originalHeight = 600;
    pixels.setValue(QSizeF(250, 150));
    QSignalSpy spy(&pixels, &ResizePixelWidget::valueEdited);
    pixels.unitCombo->setCurrentIndex(1);
    // 250 of 1000 and 150 of 600 are both 25 %.
    QCOMPARE(pixels.widthField->text(), QStringLiteral("25.00"));
    QCOMPARE(pixels.heightField->text(), QStringLiteral("25.00"));
    pixels.unitCombo->setCurrentIndex(0);
    QCOMPARE(pixels.widthField->text(), QStringLiteral("250"));
    QCOMPARE(pixels.heightField->text(), QStringLiteral("150"));
    QCOMPARE(pixels.currentWidth, 250.0);
    QCOMPARE(spy.count(), 0);

    // With an original side of 0 the percent fields keep their old text.
    pixels.originalHeight = 0;
    pixels.unitCombo->setCurrentIndex(1);
    // The width keeps its text although its own original is still 1000: one side of 0 is enough to
    // leave both fields alone.
    QCOMPARE(pixels.widthField->text(), QStringLiteral("250"));
}

void TestSizeWidgets::lengthToPixels()
{
    Pair pair(2000, 1000, false);
    pair.lengths.resolutionCombo->setCurrentIndex(3); // 300
    QSignalSpy spy(&pair.lengths, &ResizeDPIWidget::valueEdited);
    type(pair.lengths.widthField, QStringLiteral("10"));
    // The factor for a centimetre is rounded to single precision, which shows in the digits: plain
    // double arithmetic gives 300 / 2.54 × 10 = 1181.1023622, too far off for QCOMPARE's tolerance
    // of about one part in 10^12. The height stays at 1000 because the aspect box is unchecked.
    QCOMPARE(pair.lengths.currentWidth, 1181.1023712158203);
    QCOMPARE(pair.lengths.currentHeight, 1000.0);
    QCOMPARE(spy.count(), 1);
    // The pixel field shows whole numbers, while the size behind it keeps its fraction.
    QCOMPARE(pair.pixels.widthField->text(), QStringLiteral("1181"));
    QCOMPARE(pair.pixels.currentWidth, 1181.1023712158203);
    pair.lengths.unitCombo->setCurrentIndex(1);
    QCOMPARE(pair.lengths.widthField->text(), QStringLiteral("100.0"));
    pair.lengths.unitCombo->setCurrentIndex(2);
    // 1181.10 pixels at 300 DPI are 3.937 inches. Going through three units leaves the pixel size
    // as it was and adds no signal.
    QCOMPARE(pair.lengths.widthField->text(), QStringLiteral("3.94"));
    QCOMPARE(pair.lengths.currentWidth, 1181.1023712158203);
    QCOMPARE(spy.count(), 1);
}

// Units are combo indexes (0 cm, 1 mm, 2 inch), and so are resolutions (0 is 72, 1 is 96, 3 is
// 300, 4 is 600). Each text is 1000 pixels converted, as in 1000 / 96 × 25.4 = 264.58, shown as
// "264.6": millimetres get one decimal, the other units two.
void TestSizeWidgets::pixelsAsLengths_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<QString>("shown");
    QTest::newRow("cm at 72") << 0 << 0 << "35.28";
    QTest::newRow("mm at 72") << 1 << 0 << "352.8";
    QTest::newRow("inch at 72") << 2 << 0 << "13.89";
    QTest::newRow("cm at 300") << 0 << 3 << "8.47";
    QTest::newRow("inch at 600") << 2 << 4 << "1.67";
    QTest::newRow("mm at 96") << 1 << 1 << "264.6";
}

void TestSizeWidgets::pixelsAsLengths()
{
    QFETCH(int, unit);
    QFETCH(int, resolution);
    QFETCH(QString, shown);
    QCheckBox aspect;
    ResizeDPIWidget lengths(&aspect);
    // The size is set before the combos change, so the text must follow each switch while the
    // pixels stay at 1000.
    lengths.setValue(QSizeF(1000, 1000));
    QSignalSpy spy(&lengths, &ResizeDPIWidget::valueEdited);
    lengths.unitCombo->setCurrentIndex(unit);
    lengths.resolutionCombo->setCurrentIndex(resolution);
    QCOMPARE(lengths.widthField->text(), shown);
    QCOMPARE(lengths.currentWidth, 1000.0);
    QCOMPARE(spy.count(), 0);
}

void TestSizeWidgets::millimetresAt96()
{
    QCheckBox aspect;
    ResizeDPIWidget lengths(&aspect);
    lengths.unitCombo->setCurrentIndex(1);
    lengths.resolutionCombo->setCurrentIndex(1);
    lengths.setValue(QSizeF(10, 10));
    type(lengths.heightField, QStringLiteral("50"));
    QCOMPARE(lengths.currentHeight, 188.97638320922852);
    // Dividing by the 50 typed millimetres lays bare the single-precision factor; the exact 96 /
    // 25.4 would be 3.77952756.
    QCOMPARE(lengths.currentHeight / 50, 3.7795276641845703);
    QCOMPARE(lengths.currentWidth, 10.0);
}

void TestSizeWidgets::addSpaceGrowsOriginal()
{
    QCheckBox aspect;
    ResizePixelWidget pixels(&aspect);
    pixels.originalWidth = 100;
    pixels.originalHeight = 100;
    pixels.setValue(QSizeF(100, 100));
    QSignalSpy spy(&pixels, &ResizePixelWidget::valueEdited);
    // 100 + 40 and 100 + 60 give 140 × 160, announced by one signal, unlike a setValue call.
    pixels.addSpace(QSizeF(40, 60));
    QCOMPARE(pixels.currentWidth, 140.0);
    QCOMPARE(pixels.currentHeight, 160.0);
    QCOMPARE(pixels.widthField->text(), QStringLiteral("140"));
    QCOMPARE(onlySize(spy), QSizeF(140, 160));
    // Space is added to the original, not to what is shown.
    pixels.addSpace(QSizeF(0, 0));
    // The result is 100 + 0, not 140 + 0: the first call left originalWidth at 100, so repeated
    // calls do not add up.
    QCOMPARE(pixels.currentWidth, 100.0);
}

// A size set from code stays in the widget that received it. If setValue emitted valueEdited, the
// crosswise connections would send each size back to its sender.
void TestSizeWidgets::setValueNeverEchoes()
{
    Pair pair(640, 480, true);
    QSignalSpy pixelSpy(&pair.pixels, &ResizePixelWidget::valueEdited);
    QSignalSpy lengthSpy(&pair.lengths, &ResizeDPIWidget::valueEdited);
    const QString before = pair.lengths.widthField->text();
    pair.pixels.setValue(QSizeF(320, 240));
    QCOMPARE(pair.pixels.widthField->text(), QStringLiteral("320"));
    QCOMPARE(pair.lengths.widthField->text(), before);
    QCOMPARE(pair.lengths.currentWidth, 640.0);
    pair.lengths.setValue(QSizeF(100, 100));
    QCOMPARE(pair.pixels.currentWidth, 320.0);
    QCOMPARE(pixelSpy.count(), 0);
    QCOMPARE(lengthSpy.count(), 0);
}

// With an original width of 0 there is no ratio to scale by, so the other side keeps its value
// even with the aspect box checked.
void TestSizeWidgets::zeroOriginalKeepsOtherSide()
{
    QCheckBox aspect;
    aspect.setChecked(true);
    ResizePixelWidget pixels(&aspect);
    pixels.originalWidth = 0;
    pixels.originalHeight = 300;
    pixels.setValue(QSizeF(0, 300));
    type(pixels.widthField, QStringLiteral("120"));
    QCOMPARE(pixels.currentWidth, 120.0);
    QCOMPARE(pixels.currentHeight, 300.0);

    ResizeDPIWidget lengths(&aspect);
    lengths.originalWidth = 0;
    lengths.originalHeight = 300;
    lengths.setValue(QSizeF(0, 300));
    type(lengths.widthField, QStringLiteral("1"));
    QCOMPARE(lengths.currentHeight, 300.0);
}

void TestSizeWidgets::fractionsKept()
{
    QCheckBox aspect;
    ResizePixelWidget pixels(&aspect);
    pixels.originalWidth = 333;
    pixels.originalHeight = 100;
    pixels.setValue(QSizeF(333, 100));
    pixels.unitCombo->setCurrentIndex(1);
    type(pixels.widthField, QStringLiteral("50"));
    // 50 % of 333 is 166.5, which whole pixels cannot show. Switching units must not read the
    // rounded text back, or the half pixel would be lost.
    QCOMPARE(pixels.currentWidth, 166.5);
    pixels.unitCombo->setCurrentIndex(0);
    const QString shown = pixels.widthField->text();
    // 166.5 lies exactly between two whole numbers, so rounding either way is accepted.
    QVERIFY2(shown == QLatin1String("166") || shown == QLatin1String("167"), qPrintable(shown));
    QCOMPARE(pixels.currentWidth, 166.5);
}

void TestSizeWidgets::unreadableTextCountsAsZero()
{
    QCheckBox aspect;
    ResizePixelWidget pixels(&aspect);
    pixels.setValue(QSizeF(50, 50));
    pixels.widthField->setText(QStringLiteral("1e"));
    // setText does not send the signals that user editing does, so the slot is called directly.
    pixels.widthChanged();
    QCOMPARE(pixels.currentWidth, 0.0);
    QCOMPARE(sizeFieldValue(pixels.widthField), 0.0);
    // "1e" is an exponent cut short and does not parse, but a complete one does: 2.5e2 is 250.
    pixels.widthField->setText(QStringLiteral("2.5e2"));
    QCOMPARE(sizeFieldValue(pixels.widthField), 250.0);
}

void TestSizeWidgets::tabbingOnKeepsTheTypedSize_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    // The expected height is the unrounded 150.15, though its field shows "150". Reading that text
    // back would turn the width into 150 × 329 / 247 = 199.80 instead of 200.
    QTest::newRow("pixel width") << "pixel width" << "200" << 200.0 << 200.0 * 247 / 329;
    QTest::newRow("pixel height") << "pixel height" << "150" << 150.0 * 329 / 247 << 150.0;
    // 10 cm at 72 DPI, in pixels: 10 × single(72 × 0.39370078).
    const double cm = 10 * double(72 * 0.39370078f);
    QTest::newRow("cm width") << "length width" << "10" << cm << cm * 247 / 329;
    QTest::newRow("cm height") << "length height" << "10" << cm * 329 / 247 << cm;
}

// Typing one field and tabbing through all the others leaves the size the typed text gives: the
// fields that were only passed through are not read back from their rounded text.
void TestSizeWidgets::tabbingOnKeepsTheTypedSize()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(double, width);
    QFETCH(double, height);
    QWidget host; // made first, so that the pair leaves it before it goes
    Pair pair(329, 247, true);
    auto *layout = new QHBoxLayout(&host);
    // The layout makes host the parent of both widgets. A parent deletes the children it still
    // has, which must not happen to members of pair.
    layout->addWidget(&pair.pixels);
    layout->addWidget(&pair.lengths);
    host.show();
    QApplication::setActiveWindow(&host);
    // Qt reports a focus widget only while one of the application's windows is active.
    QVERIFY(QTest::qWaitForWindowActive(&host));
    const QMap<QString, QWidget *> fields{{QStringLiteral("pixel width"), pair.pixels.widthField},
                                            {QStringLiteral("pixel height"), pair.pixels.heightField},
                                            {QStringLiteral("length width"), pair.lengths.widthField},
                                            {QStringLiteral("length height"), pair.lengths.heightField}};
    auto *edit = qobject_cast<QLineEdit *>(fields.value(field));
    edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit));
    edit->selectAll();
    // No Return here, unlike type(): leaving the field with Tab has to commit the text.
    QTest::keyClicks(edit, typed);
    QVERIFY(testkeys::tabThrough(fields.values()));
    QCOMPARE(pair.pixels.currentWidth, width);
    QCOMPARE(pair.pixels.currentHeight, height);
    QCOMPARE(pair.lengths.currentWidth, width);
    QCOMPARE(pair.lengths.currentHeight, height);
    QCOMPARE(pair.pixels.widthField->text(), QString::number(width, 'f', 0));
    QCOMPARE(pair.pixels.heightField->text(), QString::number(height, 'f', 0));
}

void TestSizeWidgets::cropReadout_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<QString>("text");
    QTest::newRow("cm at 72") << 0 << 0 << "(3.53, 1.76)  10.58 x 7.06";
    QTest::newRow("inch at 300") << 2 << 3 << "(0.33, 0.17)  1.00 x 0.67";
    QTest::newRow("mm at 96") << 1 << 1 << "(26.5, 13.2)  79.4 x 52.9";
}

void TestSizeWidgets::cropReadout()
{
    QFETCH(int, unit);
    QFETCH(int, resolution);
    QFETCH(QString, text);
    CropDPIWidget crop;
    QCOMPARE(crop.pixel_rect, QRectF(0, 0, 0, 0));
    // The rectangle is given in pixels before the combos are set, so the label has to be rewritten
    // when the unit or resolution changes.
    crop.setValue(QRectF(100, 50, 300, 200));
    QCOMPARE(crop.pixel_rect, QRectF(100, 50, 300, 200));
    crop.comboBox_unit->setCurrentIndex(unit);
    crop.comboBox_dpi->setCurrentIndex(resolution);
    QCOMPARE(crop.label_size->text(), text);
}

VEMLARIX_TEST_MAIN(TestSizeWidgets)
#include "tst_sizewidgets.moc"
