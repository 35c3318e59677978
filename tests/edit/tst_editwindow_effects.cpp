/*
 * Drives the effect side of the edit window through its real controls and compares the resulting
 * pictures pixel for pixel. Expected pictures come from a separate effect engine fed the option
 * array that the controls should produce, so wiring and pixels are checked together. A new window
 * showing the same textured picture is set up for each test row. Tests then set controls quietly,
 * run a slot or click a button, and read the window's current and base pictures, flags and undo
 * state. Colour dialogs and message boxes are answered by helpers that must be in place before the
 * click that opens them.
 */
#include "testsupport.h"

#include <QSettings>

#include "../metadata/modalhelpers.h"
#include "editwindowcontrols.h"
#include "editwindowfixture.h"

#include "edit/ellipseitems.h"
#include "edit/rectitems.h"

#include <QAction>
#include <QButtonGroup>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QMessageBox>
#include <QProgressBar>
#include <QSlider>
#include <QTimer>

// Lets option arrays travel through test data columns. It has to stand at global scope and ahead
// of the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(ImageEffects::Options)

namespace {

// A picture with detail everywhere, so that every effect changes it.
QImage texture(QSize size, int alpha = 255)
{
    // A 32-bit format is needed because each scan line below is written as an array of QRgb. The
    // masks wrap the channels: at x = 7, y = 0 red is 259 & 255 = 3. Pixel (0, 0) comes out black.
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgba((x * 37 + y * 11) & 0xff, (x * 5 + y * 53) & 0xff, ((x ^ y) * 29) & 0xff, alpha);
    }
    return image;
}

// What the engine makes of `base` with one effect, run on its own.
QImage engineResult(const QImage &base, int type, const ImageEffects::Options &option)
{
    // The engine works through pointers, so both pictures, the mode and the flag are locals that
    // outlive it. The result is read from the second picture, and the empty path passed to apply
    // means no selection.
    QImage b = base, c = base;
    int mode = ImageEffects::FullMode;
    bool newEdit = false;
    ImageEffects engine(&b, &c, &mode, &newEdit);
    engine.apply(type, QPainterPath(), option);
    return c;
}

// Sets a value without starting the widget's delayed signal, so a test decides itself when the
// effect runs. The flag is up only around the write; colourAreaCancelChangesNothing expects no
// running timer after such a call.
void setSlider(SliderSpinWidget *ssw, double value)
{
    ssw->resetting = true;
    ssw->spinBox->setValue(value);
    ssw->resetting = false;
}

// Answers the colour dialog that opens next with a colour, or cancels it.
std::function<void(QWidget *)> chooseColor(QColor color, QColor *initial = nullptr)
{
    // The colour is captured by value, but the pointer is kept as it is, so the variable behind it
    // must live until the dialog has been answered. A failing QVERIFY in here leaves only this
    // lambda, not the test that opened the dialog.
    return [color, initial](QWidget *widget) {
        auto *dialog = qobject_cast<QColorDialog *>(widget);
        QVERIFY(dialog);
        if (initial)
            *initial = dialog->currentColor();
        // An invalid colour, QColor(), is the agreed sign for cancelling.
        if (!color.isValid()) {
            dialog->reject();
            return;
        }
        // Without this option the dialog reports an alpha of 255 whatever colour is set, and the
        // tests that pass an alpha of 100 would lose it.
        dialog->setOption(QColorDialog::ShowAlphaChannel);
        dialog->setCurrentColor(color);
        dialog->accept();
    };
}

} // namespace

// Each test works on the window held by the fixture pointer, which init() fills and cleanup()
// empties. The shared picture is built once with the object and only read, so it can serve as the
// "nothing changed" reference everywhere.
class TestEditWindowEffects : public QObject
{
    Q_OBJECT

    std::unique_ptr<EditWindowFixture> f;
    // A borrowed pointer, usable only between init() and cleanup(); outside that span the fixture
    // pointer is null.
    EditWindow *w() const { return f->window.get(); }
    QImage P = texture(QSize(48, 32));

    // Tests that need another picture call this again on the window that is already open. The
    // record's name p.png is what requestDuringARunWaitsForIt later looks for.
    void open(const QImage &picture)
    {
        w()->init(nullptr);
        w()->setImage(picture, EditWindow::defaultRecord(QStringLiteral("p.png")), QString());
    }

    // Distinct values in every effect control.
    void fillControls()
    {
        // While this flag is down, the slots listed in flaggedSlotsIdleWhileFlagIsOff do nothing,
        // so filling the panel does not run one effect after another. It is raised again at the
        // end, because slotsAndOptionArrays then expects those slots to work.
        w()->apply_set_flag = false;
        setSlider(w()->ssw_red, 11);
        setSlider(w()->ssw_green, -12);
        setSlider(w()->ssw_blue, 13);
        setSlider(w()->ssw_alpha, -14);
        setSlider(w()->ssw_brightness, 21);
        setSlider(w()->ssw_contrast, -22);
        setSlider(w()->ssw_gamma, 23);
        setSlider(w()->ssw_hue, 31);
        setSlider(w()->ssw_saturation, -32);
        setSlider(w()->ssw_opacity, 41);
        // The option array carries the level and not the index: 9 minus the index, so index 3
        // gives 6. bitLevels checks both ends of that rule.
        w()->comboBox_bit->setCurrentIndex(3); // "6 Bit"
        w()->checkBox_per_channel->setChecked(true);
        w()->checkBox_grayscale->setChecked(true);
        w()->checkBox_negative->setChecked(true);
        w()->checkBox_sepiaMS->setChecked(true);
        // The buttons' style sheets are where the picked colours are stored; effectOptions(10) is
        // expected to read 1, 2, 3 and 4, 5, 6 back from these two. The blanks after the commas
        // matter, see colorFromStyleSheet_data.
        w()->button_replceColor_source->setStyleSheet(
            QStringLiteral("QPushButton {background-color: rgba(1, 2, 3, 255); color: gray;}"));
        w()->button_replceColor_target->setStyleSheet(
            QStringLiteral("QPushButton {background-color: rgba(4, 5, 6, 255); color: gray;}"));
        w()->spinBox_replceColor_range->setValue(7);
        w()->button_colorArea->setStyleSheet(QStringLiteral("background: rgba(60, 70, 80, 90);"));
        setSlider(w()->ssw_blur, 3);
        setSlider(w()->ssw_sharpen, 4);
        w()->comboBox_sketch_level->setCurrentIndex(2);
        w()->comboBox_oil_radius->setCurrentIndex(1);
        setSlider(w()->ssw_oil_intensity, 9);
        w()->comboBox_bumpy_radius->setCurrentIndex(2);
        // Arrives in the option array as -1 in the last element, not as 1.
        w()->checkBox_bumpy_negative->setChecked(true);
        w()->comboBox_emboss_radius->setCurrentIndex(3);
        setSlider(w()->ssw_mosaic_radius, 5);
        w()->comboBox_mosaic_noise->setCurrentIndex(2);
        setSlider(w()->ssw_enColor_cutPercent, 6);
        setSlider(w()->ssw_enBright_cutPercent, 8);
        w()->comboBox_noiseLocal_sigma->setCurrentIndex(2);
        setSlider(w()->ssw_redeye_level, 7);
        w()->comboBox_redeye_blur->setCurrentIndex(4);
        w()->apply_set_flag = true;
    }

private slots:
    // Qt Test calls this before every data row as well as every plain test, so no row sees what
    // another one left behind. The settings must be cleared before the window exists and opens.
    void init()
    {
        // Every opening reads the tool values a previous close stored.
        QSettings(QStringLiteral("turvanelo"), QStringLiteral("editwin")).clear();
        f = std::make_unique<EditWindowFixture>();
        open(P);
    }
    void cleanup()
    {
        // Many tests leave the window marked as modified. The mark is taken off while the window
        // still exists, since w() cannot be used after the reset.
        w()->modified_flag = false;
        f.reset();
    }

    // The user types a value for a live effect and then takes it back with Default or Undo: the
    // picture and the slider agree again, the picture as it was and the slider at its default.
    void controlsAndPictureAgree_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("back");
        QTest::newRow("blur, Default") << 12 << "ssw_blur"
                                       << "default";
        QTest::newRow("blur, Undo") << 12 << "ssw_blur"
                                    << "undo";
        QTest::newRow("brightness, Default") << 2 << "ssw_brightness"
                                             << "default";
        QTest::newRow("brightness, Undo") << 2 << "ssw_brightness"
                                          << "undo";
    }
    void controlsAndPictureAgree()
    {
        QFETCH(int, tool);
        QFETCH(QString, control);
        QFETCH(QString, back);
        // QImage equality also looks at the pixel format, so the picture is brought to ARGB32
        // before it is used as the reference for later comparisons.
        const QImage before = testsupport::makePicture(QSize(64, 48)).convertToFormat(QImage::Format_ARGB32);
        w()->setImage(before, EditWindow::defaultRecord(QStringLiteral("p.png")), QString());
        f->addTool(tool)->click();
        auto *ssw = static_cast<SliderSpinWidget *>(optionControls(w()).value(control));
        QVERIFY(ssw && ssw->isVisible());
        const double start = ssw->spinBox->value();
        // Keyboard focus takes effect only in an active window, so the window is activated and
        // waited for before the spin box asks for focus.
        QApplication::setActiveWindow(w());
        QVERIFY(QTest::qWaitForWindowActive(w()));
        ssw->spinBox->setFocus();
        // With the old text selected the typed digits replace it; otherwise they would be added to
        // the number already there. Return then commits the entry.
        ssw->spinBox->selectAll();
        QTest::keyClicks(ssw->spinBox, QStringLiteral("30"));
        QTest::keyClick(ssw->spinBox, Qt::Key_Return);
        // The effect follows the typing with a delay, so the state is polled. Both conditions are
        // needed: the picture may already differ while a run is still going on.
        QTRY_VERIFY(w()->current_image != before && !w()->isBusy());
        (back == QLatin1String("default") ? w()->default_button : w()->undo_button)->click();
        QCOMPARE(ssw->spinBox->value(), start);
        // The slider works in whole steps, the spin box value times the factor, cut to an integer.
        QCOMPARE(ssw->slider->value(), int(start * ssw->factor));
        QCOMPARE(w()->current_image, before);
        // Holds for both ways back: after Default, as after Undo, nothing is left to undo.
        QVERIFY(!w()->undo_button->isEnabled());
    }

    // Each row pairs a slot with its effect number and the array expected from the values of
    // fillControls(). Element 0 is the inversion flag, and the rest follow the order the engine
    // reads. Since most values differ, two swapped controls show up as a wrong array.
    void slotsAndOptionArrays_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<int>("type");
        QTest::addColumn<ImageEffects::Options>("option");
        using O = ImageEffects::Options;
        QTest::newRow("rgba") << "setRGBA" << 1 << O{0, 11, -12, 13, -14};
        QTest::newRow("bcg") << "setBCG" << 2 << O{0, 21, -22, 23};
        QTest::newRow("hsv") << "setHSV" << 3 << O{0, 31, -32};
        QTest::newRow("opacity") << "setOpacity" << 4 << O{0, 41};
        QTest::newRow("bits") << "setBit" << 5 << O{0, 6, 1};
        QTest::newRow("grey") << "setGrayScale" << 6 << O{0, 1};
        QTest::newRow("negative") << "setNagative" << 7 << O{0, 1};
        QTest::newRow("sepia matrix") << "setSepiaMS" << 8 << O{0, 1};
        // Source red, green, blue, then target red, green, blue, then the range. No alpha is
        // passed here, unlike the colour area row below, whose last element, 90, is the alpha.
        QTest::newRow("replace colour") << "replaceColorClicked" << 10 << O{0, 1, 2, 3, 4, 5, 6, 7};
        QTest::newRow("colour area") << "setColorArea" << 11 << O{0, 60, 70, 80, 90};
        QTest::newRow("blur") << "setBlur" << 12 << O{0, 3};
        QTest::newRow("sharpen") << "setSharpen" << 13 << O{0, 4};
        QTest::newRow("sketch") << "setSketch" << 14 << O{0, 2};
        QTest::newRow("oil") << "setOil" << 15 << O{0, 1, 9};
        QTest::newRow("bumpy negative") << "setBumpy" << 16 << O{0, 2, -1};
        QTest::newRow("emboss") << "setEmboss" << 17 << O{0, 3, 1};
        QTest::newRow("mosaic") << "setMosaic" << 18 << O{0, 5, 2};
        QTest::newRow("improve colour") << "setEnColor" << 19 << O{0, 6};
        QTest::newRow("improve brightness") << "setEnBright" << 20 << O{0, 8};
    }
    void slotsAndOptionArrays()
    {
        QFETCH(QString, slot);
        QFETCH(int, type);
        QFETCH(ImageEffects::Options, option);
        fillControls();
        QCOMPARE(w()->effectOptions(type), option);
        // The slot is found by its name at run time, and a name the window does not know makes
        // this return false. The direct connection runs the slot before the call returns, so its
        // results can be checked at once.
        QVERIFY(QMetaObject::invokeMethod(w(), qPrintable(slot), Qt::DirectConnection));
        QCOMPARE(w()->last_adjust_type, type);
        QVERIFY(w()->modified_flag);
        QVERIFY(w()->undo_button->isEnabled());
        // The picture shows exactly what the engine makes with that array.
        QCOMPARE(w()->current_image, engineResult(P, type, option));
        // The expected picture takes the same trip through QPixmap, because that conversion may
        // change the pixel format and a direct comparison could then fail.
        QCOMPARE(w()->compareTwo->rightPixmapItem()->pixmap().toImage(),
                 QPixmap::fromImage(w()->current_image).toImage());
        // "Invert Selection" is element 0.
        w()->action_invertSelection->setChecked(true);
        QCOMPARE(w()->effectOptions(type).at(0), 1);
    }

    // The arrays of tools 21 and 22, which belong to the repairs. For tool 21 element 0 stays 0
    // even with "Invert Selection" checked, whereas the effects in slotsAndOptionArrays turn it to
    // 1.
    void doToolOptions()
    {
        fillControls();
        QCOMPARE(w()->effectOptions(21), ImageEffects::Options({0, 3}));
        QCOMPARE(w()->effectOptions(22), ImageEffects::Options({0, 7, 4}));
        w()->action_invertSelection->setChecked(true);
        QCOMPARE(w()->effectOptions(21).at(0), 0);
    }

    // Index 0 stands for full depth and is passed as 9; from there each step down the list lowers
    // the level by one, ending at index 8 with level 1.
    void bitLevels_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("levels");
        QTest::newRow("full") << 0 << 9;
        QTest::newRow("8 bit") << 1 << 8;
        QTest::newRow("1 bit") << 8 << 1;
    }
    void bitLevels()
    {
        QFETCH(int, index);
        QFETCH(int, levels);
        w()->comboBox_bit->setCurrentIndex(index);
        QCOMPARE(w()->effectOptions(5).at(1), levels);
    }

    void flaggedSlotsIdleWhileFlagIsOff_data()
    {
        QTest::addColumn<QString>("slot");
        for (const char *slot : {"setBit", "setSketch", "setOil", "setBumpy", "setEmboss", "setMosaic",
                                 "setEnColor", "setEnBright"})
            QTest::newRow(slot) << slot;
    }
    void flaggedSlotsIdleWhileFlagIsOff()
    {
        QFETCH(QString, slot);
        fillControls();
        // fillControls() leaves the flag raised, so it has to be lowered again before the slot is
        // called.
        w()->apply_set_flag = false;
        QVERIFY(QMetaObject::invokeMethod(w(), qPrintable(slot), Qt::DirectConnection));
        QCOMPARE(w()->current_image, P);
        QCOMPARE(w()->last_adjust_type, 0);
        QVERIFY(!w()->modified_flag);
        QVERIFY(!w()->undo_button->isEnabled());
        // Setting the bit combo while filling the panel runs nothing either.
        w()->comboBox_bit->setCurrentIndex(5);
        QCOMPARE(w()->current_image, P);
        w()->apply_set_flag = true;
    }

    // setBlur() is not among the flagged slots: called directly, it runs whatever the flag says.
    void unflaggedSlotsRunWithFlagOff()
    {
        setSlider(w()->ssw_blur, 2);
        w()->apply_set_flag = false;
        w()->setBlur();
        QVERIFY(w()->current_image != P);
    }

    // Repeated runs of one effect start from the base picture, not from the last preview. Going
    // 10, 20, 10 must therefore end in exactly the first picture; if the runs were stacked, the
    // last one would be blurrier.
    void blurBackAndForthGivesTheFirstPicture()
    {
        setSlider(w()->ssw_blur, 10);
        w()->setBlur();
        const QImage first = w()->current_image;
        QVERIFY(first != P);
        setSlider(w()->ssw_blur, 20);
        w()->setBlur();
        QVERIFY(w()->current_image != first);
        setSlider(w()->ssw_blur, 10);
        w()->setBlur();
        QCOMPARE(w()->current_image, first);
    }

    // Changing to another effect turns the current preview into the new base. Sharpening thus
    // works on the blurred picture, and one undo takes back the sharpening alone.
    void sharpenAfterBlurStartsFromTheBlur()
    {
        setSlider(w()->ssw_blur, 4);
        w()->setBlur();
        const QImage blurred = w()->current_image;
        setSlider(w()->ssw_sharpen, 30);
        w()->setSharpen();
        QCOMPARE(w()->base_image, blurred);
        QCOMPARE(w()->current_image, engineResult(blurred, 13, {0, 30}));
        w()->undo();
        QCOMPARE(w()->current_image, blurred);
    }

    // Grey is effect 6 and negative effect 7, so the second counts as a new effect and builds on
    // the first one's result.
    void grayThenNegativeStartsFromGrey()
    {
        w()->checkBox_grayscale->setChecked(true);
        w()->setGrayScale();
        const QImage grey = w()->current_image;
        w()->checkBox_negative->setChecked(true);
        w()->setNagative();
        QCOMPARE(w()->current_image, engineResult(grey, 7, {0, 1}));
    }

    void toneToolsKeepAlpha_data()
    {
        QTest::addColumn<int>("brightness");
        QTest::addColumn<int>("contrast");
        QTest::addColumn<int>("gamma");
        QTest::newRow("brightness") << 40 << 0 << 0;
        QTest::newRow("contrast") << 0 << 60 << 0;
        QTest::newRow("gamma") << 0 << 0 << -50;
    }
    void toneToolsKeepAlpha()
    {
        QFETCH(int, brightness);
        QFETCH(int, contrast);
        QFETCH(int, gamma);
        open(texture(QSize(20, 20), 128));
        setSlider(w()->ssw_brightness, brightness);
        setSlider(w()->ssw_contrast, contrast);
        setSlider(w()->ssw_gamma, gamma);
        w()->setBCG();
        // Guards the loop below: had the effect not run at all, the alpha would still be 128
        // everywhere and the test would pass without proving anything.
        QVERIFY(w()->current_image != w()->base_image);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                QCOMPARE(qAlpha(w()->current_image.pixel(x, y)), 128);
    }

    void sepiaTone_data()
    {
        QTest::addColumn<QColor>("answer");
        QTest::addColumn<bool>("checked");
        QTest::newRow("cancelled") << QColor() << false;
        QTest::newRow("chosen") << QColor(200, 100, 50) << true;
    }
    void sepiaTone()
    {
        QFETCH(QColor, answer);
        QFETCH(bool, checked);
        // The dialog is expected to start with 162, 128, 101 although the button holds 1, 1, 1, so
        // the starting colour does not come from the button's style sheet.
        w()->button_sepia->setStyleSheet(QStringLiteral("background: rgba(1, 1, 1, 255);"));
        QColor initial;
        testmodal::ModalAnswer dialog(chooseColor(answer, &initial));
        w()->button_sepia->click();
        QCOMPARE(dialog.answered, 1);
        QCOMPARE(initial, QColor(162, 128, 101));
        // The click toggles the button before any colour is known; after a cancelled dialog it
        // must be unchecked again.
        QCOMPARE(w()->button_sepia->isChecked(), checked);
        if (!checked) {
            QCOMPARE(w()->current_image, P);
            QVERIFY(!w()->modified_flag);
            QCOMPARE(w()->last_adjust_type, 0);
            return;
        }
        QCOMPARE(w()->button_sepia->styleSheet(),
                 QStringLiteral("QPushButton {background: rgba(200, 100, 50, 255);}"));
        QCOMPARE(w()->current_image, engineResult(P, 9, {0, 1, 200, 100, 50}));
        // Unchecking shows the base picture again.
        w()->button_sepia->click();
        QCOMPARE(w()->current_image, P);
    }

    void replaceColourPickers_data()
    {
        QTest::addColumn<bool>("source");
        QTest::newRow("from") << true;
        QTest::newRow("to") << false;
    }
    void replaceColourPickers()
    {
        QFETCH(bool, source);
        QPushButton *button = source ? w()->button_replceColor_source : w()->button_replceColor_target;
        // The answer carries an alpha of 100, yet the stored sheet must say 255: these two pickers
        // drop the transparency, while colourArea keeps it.
        testmodal::ModalAnswer dialog(chooseColor(QColor(10, 20, 30, 100)));
        button->click();
        QCOMPARE(dialog.answered, 1);
        QCOMPARE(button->styleSheet(),
                 QStringLiteral("QPushButton {background-color: rgba(10, 20, 30, 255); color: gray;}"));
        QCOMPARE(EditWindow::colorFromStyleSheet(button).alpha(), 255);
        // Picking runs nothing; replacing waits for Apply.
        QCOMPARE(w()->current_image, P);
        QVERIFY(!w()->modified_flag);
        testmodal::ModalAnswer cancel(chooseColor(QColor()));
        button->click();
        QCOMPARE(button->styleSheet(),
                 QStringLiteral("QPushButton {background-color: rgba(10, 20, 30, 255); color: gray;}"));
    }

    // Tells apart the tools for which Apply runs an effect from those where it leaves the picture
    // alone. Tool 6 belongs to the second group even with its boxes ticked by fillControls().
    void applyRunsTheCheckedTool_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<bool>("runs");
        QTest::newRow("replace colour") << 10 << true;
        QTest::newRow("blur") << 12 << true;
        QTest::newRow("grey, negative, sepia") << 6 << false;
        QTest::newRow("dot removal") << 21 << false;
        QTest::newRow("crop") << 23 << false;
        QTest::newRow("scroll hand") << 27 << false;
    }
    void applyRunsTheCheckedTool()
    {
        QFETCH(int, tool);
        QFETCH(bool, runs);
        const QImage plain = EditWindowFixture::picture(QSize(10, 10), QColor(100, 100, 100));
        open(plain);
        fillControls();
        // fillControls() stored 1, 2, 3 as the source colour. It is replaced by the colour of the
        // plain picture, so that the replacement has something to hit and pixel (3, 3) turns into
        // the target 4, 5, 6.
        w()->button_replceColor_source->setStyleSheet(
            QStringLiteral("QPushButton {background-color: rgba(100, 100, 100, 255); color: gray;}"));
        w()->buttonGroup->button(tool)->click();
        w()->apply_button->click();
        QCOMPARE(w()->current_image != plain, runs);
        if (tool == 10)
            QCOMPARE(w()->current_image.pixel(3, 3), qRgb(4, 5, 6));
    }

    // A tool opens showing what its sliders give: a value kept from before is previewed, neutral
    // values leave the picture as it is.
    void toolOpensShowingItsValues_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("slider");
        QTest::addColumn<int>("value");
        QTest::newRow("blur 5") << 12 << "ssw_blur" << 5;
        QTest::newRow("red 100") << 1 << "ssw_red" << 100;
        QTest::newRow("gamma 40") << 2 << "ssw_gamma" << 40;
        QTest::newRow("neutral blur") << 12 << "ssw_blur" << 0;
    }
    void toolOpensShowingItsValues()
    {
        QFETCH(int, tool);
        QFETCH(QString, slider);
        QFETCH(int, value);
        open(P);
        const QImage before = w()->current_image;
        // Moves to a tool that runs no effect, so that the later click on the tested tool is a
        // real change of tool.
        w()->buttonGroup->button(27)->click();
        // Tools 1, 2 and 12 read several of these sliders, so all go to their defaults first and
        // only the one named in the row can make a difference.
        for (SliderSpinWidget *s : {w()->ssw_red, w()->ssw_green, w()->ssw_blue, w()->ssw_alpha,
                                    w()->ssw_brightness, w()->ssw_contrast, w()->ssw_gamma, w()->ssw_blur})
            setSlider(s, s->defaultValue);
        auto *ssw = qobject_cast<SliderSpinWidget *>(optionControls(w()).value(slider));
        QVERIFY(ssw);
        setSlider(ssw, value);
        w()->buttonGroup->button(tool)->click();
        const QImage opened = w()->current_image;
        // Relies on 0 being the neutral value of the sliders used: the picture may change on
        // opening only when the row gives another value.
        QCOMPARE(opened != before, value != 0);
        // What Apply makes from the values shown is what is already there.
        w()->apply_button->click();
        QCOMPARE(w()->current_image, opened);
    }

    void colourArea()
    {
        testmodal::ModalAnswer dialog(chooseColor(QColor(10, 20, 30, 100)));
        w()->button_colorArea->click();
        QCOMPARE(dialog.answered, 1);
        QCOMPARE(w()->button_colorArea->styleSheet(),
                 QStringLiteral("QPushButton {background: rgba(10, 20, 30, 100);}"));
        QCOMPARE(w()->ssw_colorArea_alpha->spinBox->value(), 100.0);
        QCOMPARE(w()->current_image, engineResult(P, 11, {0, 10, 20, 30, 100}));
        // The value was put back without the slider's delayed signal.
        QVERIFY(!w()->ssw_colorArea_alpha->timer.isActive());
        // The opacity slider restyles the button and colours again.
        setSlider(w()->ssw_colorArea_alpha, 200);
        // setSlider() keeps the delayed signal from starting, so it is sent by hand and the slot
        // runs straight away. The new colour must replace the first one, starting again from the
        // untouched picture, not lie on top of it.
        emit w()->ssw_colorArea_alpha->valueChanged();
        QCOMPARE(w()->button_colorArea->styleSheet(),
                 QStringLiteral("QPushButton {background: rgba(10, 20, 30, 200);}"));
        QCOMPARE(w()->current_image, engineResult(P, 11, {0, 10, 20, 30, 200}));
    }

    void colourAreaCancelChangesNothing()
    {
        setSlider(w()->ssw_colorArea_alpha, 40);
        testmodal::ModalAnswer dialog(chooseColor(QColor()));
        w()->button_colorArea->click();
        QCOMPARE(dialog.answered, 1);
        QCOMPARE(w()->ssw_colorArea_alpha->spinBox->value(), 40.0);
        QVERIFY(!w()->ssw_colorArea_alpha->timer.isActive());
        QCOMPARE(w()->current_image, P);
        QVERIFY(!w()->modified_flag);
    }

    // Pins down how stored colours are read. An empty sheet gives a valid, fully transparent
    // black. So does a list without blanks after the commas, which means code writing these sheets
    // must keep the "1, 2, 3, 4" spacing. A channel above 255 gives an invalid colour.
    void colorFromStyleSheet_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QColor>("color");
        QTest::newRow("background") << "background: rgba(1, 22, 255, 7);" << QColor(1, 22, 255, 7);
        QTest::newRow("push button") << "QPushButton {background-color: rgba(9, 8, 7, 255); color: gray;}"
                                     << QColor(9, 8, 7, 255);
        QTest::newRow("empty") << "" << QColor(0, 0, 0, 0);
        QTest::newRow("no blanks") << "background: rgba(1,2,3,4);" << QColor(0, 0, 0, 0);
        QTest::newRow("above 255") << "background: rgba(300, 2, 3, 4);" << QColor();
    }
    void colorFromStyleSheet()
    {
        QFETCH(QString, sheet);
        QFETCH(QColor, color);
        QPushButton button;
        button.setStyleSheet(sheet);
        const QColor got = EditWindow::colorFromStyleSheet(&button);
        // Validity is compared first, because the channels of an invalid colour say nothing.
        QCOMPARE(got.isValid(), color.isValid());
        if (color.isValid())
            QCOMPARE(got.rgba(), color.rgba());
    }

    void drawDefaultsReachTheView()
    {
        // With no stored colour the sepia button is expected to get its default, 162, 128, 101,
        // from the call below.
        w()->button_sepia->setStyleSheet(QString());
        // The view must receive the number shown in the entry, 14, and not the index 11.
        w()->thicknessCombo->setCurrentIndex(11); // "14"
        w()->itemColor_button->setStyleSheet(QStringLiteral("background: rgba(1, 2, 3, 4);"));
        w()->itemColorBg_button->setStyleSheet(QStringLiteral("background: rgba(5, 6, 7, 8);"));
        w()->checkBox_with_arrow->setChecked(true);
        w()->checkBox_is_closed->setChecked(true);
        // init() runs this after putting the stored values back into the controls.
        w()->pushDrawDefaults();
        QCOMPARE(w()->button_sepia->styleSheet(),
                 QStringLiteral("QPushButton {background: rgba(162, 128, 101, 255);}"));
        QCOMPARE(f->view()->myThickness, 14);
        QCOMPARE(f->view()->myItemColor, QColor(1, 2, 3, 4));
        QCOMPARE(f->view()->myBgColor, QColor(5, 6, 7, 8));
        QVERIFY(f->view()->with_arrow);
        QVERIFY(f->view()->is_closed);
    }

    void sliderSettlingRunsThePreview()
    {
        // Moves the inner slider directly instead of using setSlider(), so the widget's own path
        // is tested: the change starts the timer, and the preview runs once it fires.
        w()->ssw_blur->slider->setValue(5);
        QVERIFY(w()->ssw_blur->timer.isActive());
        QTRY_VERIFY(w()->current_image != P);
        QCOMPARE(w()->current_image, engineResult(P, 12, {0, 5}));
    }

    void progressBarShowsWhileRunning()
    {
        open(texture(QSize(400, 300)));
        // On one thread the run lets events in after every band of rows.
        w()->imageEffects->setThreadCount(1);
        bool seen = false;
        QTimer probe;
        // A timer with no interval fires whenever events are handled, so it looks at the bar
        // during the run. The flag keeps the first sighting, as the bar is hidden again by the
        // time the slot returns.
        connect(&probe, &QTimer::timeout, this, [&] { seen = seen || w()->progressBar->isVisible(); });
        probe.start(0);
        setSlider(w()->ssw_enColor_cutPercent, 5);
        w()->setEnColor();
        QVERIFY(seen);
        QVERIFY(!w()->progressBar->isVisible());
        QCOMPARE(w()->progressBar->parentWidget(), static_cast<QWidget *>(w()->editView));
    }

    // Events run inside some effects; a request arriving then waits and runs afterwards with the
    // latest values, and nothing else may change the picture meanwhile.
    void requestDuringARunWaitsForIt()
    {
        const QImage big = texture(QSize(400, 300));
        open(big);
        w()->imageEffects->setThreadCount(1);
        int during = 0;
        // Queued before the run and delivered when events are next handled, which must be inside
        // the effect; the isBusy() check fails if it comes at any other time.
        QTimer::singleShot(0, w(), [&] {
            ++during;
            QVERIFY(w()->isBusy());
            // Two requests arrive during one run, with 3 and then 6. They must merge into a single
            // blur that uses 6.
            setSlider(w()->ssw_blur, 3);
            emit w()->ssw_blur->valueChanged();
            setSlider(w()->ssw_blur, 6);
            emit w()->ssw_blur->valueChanged();
            // Nothing else gets in either.
            w()->undo();
            w()->trigger_actionGroup_reset(w()->action_restart);
            w()->setDo();
            w()->buttonGroup->button(5)->click();
            w()->close();
            w()->setImage(P, EditWindow::defaultRecord(QStringLiteral("other.png")), QString());
        });
        w()->buttonGroup->button(19)->click();
        setSlider(w()->ssw_enColor_cutPercent, 5);
        w()->setEnColor();
        // By the time setEnColor() returns, the waiting blur has run as well, so the checks can
        // follow without polling.
        QCOMPARE(during, 1);
        QVERIFY(!w()->isBusy());
        QVERIFY(w()->isVisible());
        QCOMPARE(w()->current_record.filename, QStringLiteral("p.png"));
        QCOMPARE(w()->buttonGroup->checkedId(), 19);
        QVERIFY(w()->ssw_enColor_cutPercent->isVisible());
        QVERIFY(!w()->comboBox_bit->isVisible());
        // The improvement became the base of the blur that ran afterwards, once, with 6.
        const QImage improved = engineResult(big, 19, {0, 5});
        QCOMPARE(w()->base_image, improved);
        QCOMPARE(w()->current_image, engineResult(improved, 12, {0, 6}));
        QCOMPARE(w()->last_adjust_type, 12);
    }

    // A click without a drag leaves a selected shape of no area: it changes no pixel.
    void selectionWithoutAreaChangesNothing_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<ImageEffects::Options>("option");
        QTest::addColumn<QString>("message");
        QTest::newRow("blur") << 12 << ImageEffects::Options{0, 5} << QString();
        // An opacity of 0 would clear the whole picture if an empty selection were treated as no
        // selection, so this row shows the difference most clearly.
        QTest::newRow("opacity, as the cut does") << 4 << ImageEffects::Options{0, 0} << QString();
        QTest::newRow("red eye") << 22 << ImageEffects::Options{0, 5, 0}
                                 << "Please select a circle around the red eye.";
        QTest::newRow("dot") << 21 << ImageEffects::Options{0, 1} << "Please select a region around the dot.";
    }
    void selectionWithoutAreaChangesNothing()
    {
        QFETCH(int, type);
        QFETCH(ImageEffects::Options, option);
        QFETCH(QString, message);
        int mode = 1;
        auto *shape = new RectSelectItem(&mode, &w()->new_edit, nullptr, &w()->rect_ratio);
        shape->setRect(QRectF(10, 10, 0, 0));
        // The scene takes ownership of the shape, so the test does not delete it. It has to be in
        // the scene before it can count as selected there.
        f->scene()->addItem(shape);
        shape->setSelected(true);
        QString shown, title;
        // Set up for every row, also where no message is expected: a count of 0 afterwards proves
        // that no box was opened.
        testmodal::ModalAnswer answer(testmodal::pressOk(&shown, &title));
        // Plain effects report success even though no pixel changes, while the two repairs refuse
        // with a message and return false.
        const bool ran = f->view()->applyEffect(type, option);
        if (message.isEmpty()) {
            QVERIFY(ran);
            QCOMPARE(w()->current_image, P);
            QCOMPARE(answer.answered, 0);
        } else {
            QVERIFY(!ran);
            QCOMPARE(answer.answered, 1);
            QCOMPARE(shown, message);
            QCOMPARE(title, QStringLiteral("Information"));
            QCOMPARE(w()->current_image, P);
        }
    }

    // Each selected shape counts on its own: an empty one next to a real one leaves the real one.
    void eachSelectedShapeCounts()
    {
        int mode = 1;
        auto *empty = new RectSelectItem(&mode, &w()->new_edit, nullptr, &w()->rect_ratio);
        empty->setRect(QRectF(2, 2, 0, 0));
        auto *real = new RectSelectItem(&mode, &w()->new_edit, nullptr, &w()->rect_ratio);
        real->setRect(QRectF(20, 10, 10, 10));
        f->scene()->addItem(empty);
        f->scene()->addItem(real);
        empty->setSelected(true);
        real->setSelected(true);
        QVERIFY(f->view()->applyEffect(4, {0, 0}));
        // The real shape covers 20 to 30 across and 10 to 20 down, so (25, 15) lies inside it. (2,
        // 2) is the corner of the empty shape and (40, 28) is outside both; these two must stay
        // opaque.
        QCOMPARE(qAlpha(w()->current_image.pixel(25, 15)), 0);
        QCOMPARE(qAlpha(w()->current_image.pixel(2, 2)), 255);
        QCOMPARE(qAlpha(w()->current_image.pixel(40, 28)), 255);
        // A selected drawing item is no selection: without shapes the whole picture changes.
        real->setSelected(false);
        empty->setSelected(false);
        auto *fill = new RectFillItem(&mode, nullptr, &w()->rect_ratio, 1);
        fill->setRect(QRectF(0, 0, 5, 5));
        f->scene()->addItem(fill);
        fill->setSelected(true);
        w()->new_edit = false;
        QVERIFY(f->view()->applyEffect(4, {0, 0}));
        // This pixel lies far outside the 5 by 5 drawing item, so its clearing shows that the item
        // did not limit the effect.
        QCOMPARE(qAlpha(w()->current_image.pixel(40, 28)), 0);
    }

    void doButtonRunsTheRepairs()
    {
        int mode = 2;
        auto *circle = new EllipseSelectItem(&mode, &w()->new_edit, nullptr, &w()->rect_ratio);
        circle->setRect(QRectF(5, 5, 20, 20));
        f->scene()->addItem(circle);
        circle->setSelected(true);
        // The shape is selected before the tool is opened, and that selection must last until the
        // Do button, labelled "Remove" for this tool, is clicked.
        w()->buttonGroup->button(21)->click();
        QCOMPARE(w()->do_button->text(), QStringLiteral("Remove"));
        w()->do_button->click();
        QCOMPARE(w()->last_adjust_type, 21);
        QVERIFY(w()->modified_flag);
        QVERIFY(w()->current_image != P);
        // The outline has done its work.
        QVERIFY(!f->scene()->items().contains(circle));
    }
};

// The generated moc code is included after this because the class with Q_OBJECT is defined in this
// source file, and that code needs to see the full definition.
VEMLARIX_TEST_MAIN(TestEditWindowEffects)
#include "tst_editwindow_effects.moc"
