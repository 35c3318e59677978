/*
 * Drives a real edit window through Qt Test and checks its tool buttons, option panels, menus,
 * start values and layout. Before a test function or data row runs, init() empties the settings
 * store and builds a new window through the fixture; cleanup() destroys it, so no row depends on
 * an earlier one. Tests choose a tool by clicking its button or by calling showOptionPanel(), then
 * read the widgets back. The central check is panels(), where parsePlacements() turns a short
 * layout text into expected grid cells and visibleControls() confirms that nothing else is
 * showing. A function ending in _data supplies the rows for the function of the same name without
 * that ending.
 */
#include "testsupport.h"

#include <QSettings>

#include "../metadata/modalhelpers.h"
#include "editwindowcontrols.h"
#include "editwindowfixture.h"
#include "layoutcheck.h"

#include "edit/rectitems.h"
#include "widgets/udtabledlg.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QToolBox>
#include <QToolTip>

namespace {

// One control's expected cell in gridLayout_options. The name is a key of optionControls(), so a
// misspelt one is reported by panels() as a missing control.
struct Placement
{
    QString name;
    int row, column, rowSpan, columnSpan;
};

// "name r c [rs cs]" entries joined by ";"; "five r", "four r", "three r" and "two r" stand for
// the shared buttons of a row.
QList<Placement> parsePlacements(const QString &layout)
{
    // Placements come out in the order of the text, with a shared-button entry expanded in place.
    // An empty layout gives an empty list.
    QList<Placement> out;
    for (const QString &entry : layout.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // simplified() trims the blank left after each ";" and folds repeated blanks, so splitting
        // at single blanks yields clean fields.
        const QStringList f = entry.simplified().split(QLatin1Char(' '));
        // value() gives an empty string for a missing field, which toInt() reads as 0, so an entry
        // without a row lands in row 0.
        const int r = f.value(1).toInt();
        if (f.at(0) == QLatin1String("five") || f.at(0) == QLatin1String("four") ||
            f.at(0) == QLatin1String("three") || f.at(0) == QLatin1String("two")) {
            // The shared buttons are right-aligned at column 9, so the word decides the first
            // column: "five" begins at 5, "four" at 6, "three" at 7 and "two" at 8.
            const int first = f.at(0) == QLatin1String("five")    ? 5
                              : f.at(0) == QLatin1String("four")  ? 6
                              : f.at(0) == QLatin1String("three") ? 7
                                                                  : 8;
            // Order matters here: the entry at index c - 5 belongs to column c, so apply_button
            // sits in column 5 and saveAs_button in column 9.
            const char *names[] = {"apply_button", "default_button", "undo_button", "restart_button",
                                   "saveAs_button"};
            // For "three 1" the loop runs over columns 7, 8 and 9 and adds undo_button,
            // restart_button and saveAs_button in row 1, each one cell in size.
            for (int c = first; c <= 9; ++c)
                out.append({QLatin1String(names[c - 5]), r, c, 1, 1});
            // The field after the word has been used as the row, so the entry must not also be
            // read as a control name.
            continue;
        }
        // Spans default to one cell. "help_button 0 3" becomes row 0, column 3, 1 x 1, while
        // "ssw_red 0 0 1 5" becomes row 0, column 0, one row high and five columns wide.
        out.append({f.at(0), r, f.value(2).toInt(), f.size() > 3 ? f.at(3).toInt() : 1,
                    f.size() > 4 ? f.at(4).toInt() : 1});
    }
    return out;
}

} // namespace

// Holds the fixture that the tests share. Qt Test runs the private slots as tests, apart from
// init(), cleanup() and the _data functions, so the helpers above that section are not run as
// tests themselves.
class TestEditWindowToolBox : public QObject
{
    Q_OBJECT

    std::unique_ptr<EditWindowFixture> f;
    // Usable from init() until cleanup(), because it dereferences the fixture pointer without a
    // check. The fixture keeps ownership of the window.
    EditWindow *w() const { return f->window.get(); }

    // Names the entries of optionControls() that can be seen now. isVisible() also depends on the
    // parents, so the result means something only while the window itself is shown, which init()
    // waits for.
    QStringList visibleControls() const
    {
        QStringList names;
        const QMap<QString, QWidget *> controls = optionControls(w());
        for (auto it = controls.begin(); it != controls.end(); ++it)
            if (it.value()->isVisible())
                names.append(it.key());
        // Sorted so that the list can be compared directly with another sorted list, as panels()
        // does.
        names.sort();
        return names;
    }

private slots:
    // Runs before each test function and again before each data row.
    void init()
    {
        // Every opening reads the tool values a previous close stored.
        QSettings(QStringLiteral("turvanelo"), QStringLiteral("editwin")).clear();
        // Must come after the store is cleared: the window reads its tool values while it opens,
        // so values left by an earlier test would change what comboStartValues() and
        // sliderControls() see.
        f = std::make_unique<EditWindowFixture>();
        // Many tests ask isVisible() or measure positions, which needs a window that is really on
        // screen. A failure here keeps the test itself from running.
        QVERIFY(QTest::qWaitForWindowExposed(w()));
    }
    void cleanup()
    {
        // Tests such as entriesRunTheirCommands() edit the picture, so the flag is cleared before
        // the fixture is destroyed and the window goes down as unmodified.
        w()->modified_flag = false;
        f.reset();
    }

    // Calling init() again on a window that is already built must leave it as it is. Sizes are
    // taken first and compared afterwards, so adding a widget to the window does not break the
    // test.
    void secondInitBuildsNothingTwice()
    {
        // findChildren() searches the whole tree below the window, so a duplicated action, layout
        // or nested widget would raise this number too.
        const int objects = w()->findChildren<QObject *>().size();
        const QList<QWidget *> controls = w()->optionWidgets();
        const int fileEntries = w()->menu_file->actions().size();
        // The pointer is kept rather than a value, so the later comparison shows that the engine
        // was not replaced by a new object.
        ImageEffects *engine = w()->imageEffects;
        w()->init(nullptr);
        w()->init(nullptr);
        QCOMPARE(w()->findChildren<QObject *>().size(), objects);
        QCOMPARE(w()->optionWidgets(), controls);
        QCOMPARE(w()->menu_file->actions().size(), fileEntries);
        QCOMPARE(w()->imageEffects, engine);
        // Tool ids run from 1 to 34 without 7, 8 and 9, which leaves 31 buttons; toolBoxPages()
        // checks the ids themselves.
        QCOMPARE(w()->buttonGroup->buttons().size(), 31);
        QCOMPARE(w()->menuBar()->actions().size(), 3);
    }

    // The expected size is 95% of the screen's width and 90% of its height, with fractions cut
    // off: 1366 x 768 gives 1297.7 and 691.2, hence 1297 x 691.
    void windowGeometry_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("window");
        QTest::newRow("1366 x 768") << QRect(0, 0, 1366, 768) << QRect(30, 30, 1297, 691);
        QTest::newRow("1920 x 1080") << QRect(0, 0, 1920, 1080) << QRect(30, 30, 1824, 972);
        // A screen that starts at x = 1920 still gives a window at 30, 30, so the screen's origin
        // does not enter the result. Its size follows the same rule: 1280 and 1024 give 1216 and
        // 921.
        QTest::newRow("second screen") << QRect(1920, 0, 1280, 1024) << QRect(30, 30, 1216, 921);
    }
    void windowGeometry()
    {
        QFETCH(QRect, screen);
        QFETCH(QRect, window);
        QCOMPARE(EditWindow::windowGeometryFor(screen), window);
    }

    // Builds a second window without the fixture and expects the size rule of windowGeometryFor()
    // to be applied to geometry(), the whole screen, and not to the area left free by task bars.
    void builtWindowTakesItsScreensFullGeometry()
    {
        // Declared before the window that receives its address, so it is destroyed after that
        // window.
        BrowsingContext browsing;
        EditWindow fresh({}, &browsing, nullptr, QString());
        fresh.init(nullptr);
        QCOMPARE(fresh.geometry(), EditWindow::windowGeometryFor(fresh.screen()->geometry()));
        QCOMPARE(fresh.windowTitle(), QStringLiteral("Edit Window"));
        QCOMPARE(fresh.windowModality(), Qt::WindowModal);
    }

    // The rows sit on both sides of each limit: font sizes 2 to 5000 and thicknesses 1 to 9999 are
    // accepted.
    void validators_data()
    {
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("acceptable");
        QTest::newRow("font 1") << "font"
                                << "1" << false;
        QTest::newRow("font 2") << "font"
                                << "2" << true;
        QTest::newRow("font 5000") << "font"
                                   << "5000" << true;
        QTest::newRow("font 5001") << "font"
                                   << "5001" << false;
        QTest::newRow("thickness 0") << "thickness"
                                     << "0" << false;
        QTest::newRow("thickness 1") << "thickness"
                                     << "1" << true;
        QTest::newRow("thickness 9999") << "thickness"
                                        << "9999" << true;
        QTest::newRow("thickness 10000") << "thickness"
                                         << "10000" << false;
        QTest::newRow("thickness text") << "thickness"
                                        << "x" << false;
    }
    void validators()
    {
        QFETCH(QString, combo);
        QFETCH(QString, text);
        QFETCH(bool, acceptable);
        // Any combo name other than "font" selects the thickness box, so a new row for another box
        // needs a new case here.
        QComboBox *box = combo == QLatin1String("font") ? w()->fontSizeCombo : w()->thicknessCombo;
        QVERIFY(box->validator());
        // validate() takes the text and the cursor position by non-const reference, so it needs
        // variables of its own to work on.
        QString t = text;
        int pos = 0;
        // A validator can answer Invalid or Intermediate for text it does not accept, for example
        // when more digits could still make "1" valid. Both count as not acceptable here.
        QCOMPARE(box->validator()->validate(t, pos) == QValidator::Acceptable, acceptable);
    }

    // These values hold for an empty settings store, which init() provides. The item indexes
    // checked last in each list, such as 32 of 33 entries, pin where the list ends.
    void comboStartValues()
    {
        QCOMPARE(w()->fontSizeCombo->count(), 33);
        // The settings store's defaults, read at every opening: size 36, width 6.
        QCOMPARE(w()->fontSizeCombo->currentText(), QStringLiteral("36"));
        QCOMPARE(w()->fontSizeCombo->itemText(32), QStringLiteral("1000"));
        QCOMPARE(w()->thicknessCombo->count(), 34);
        QCOMPARE(w()->thicknessCombo->currentText(), QStringLiteral("6"));
        QCOMPARE(w()->thicknessCombo->itemText(33), QStringLiteral("2000"));
        QCOMPARE(w()->comboBox_bit->count(), 9);
        QCOMPARE(w()->comboBox_bit->itemText(0), QStringLiteral("Full Bit"));
        QCOMPARE(w()->comboBox_bit->itemText(1), QStringLiteral("8 Bit"));
        QCOMPARE(w()->comboBox_bit->itemText(8), QStringLiteral("1 Bit"));
        QCOMPARE(w()->comboBox_noiseLocal_sigma->currentText(), QStringLiteral("1"));
        QCOMPARE(w()->comboBox_noiseLocal_sigma->count(), 3);
        QCOMPARE(w()->comboBox_redeye_blur->count(), 6);
        // The settings store's default entry.
        QCOMPARE(w()->comboBox_redeye_blur->currentText(), QStringLiteral("Blur Level  1"));
        // Five boxes share one list, the numbers 0 to 10, so index 10 is the eleventh and last
        // entry.
        for (QComboBox *c : {w()->comboBox_sketch_level, w()->comboBox_oil_radius, w()->comboBox_bumpy_radius,
                             w()->comboBox_emboss_radius, w()->comboBox_mosaic_noise}) {
            QCOMPARE(c->count(), 11);
            QCOMPARE(c->currentText(), QStringLiteral("0"));
            QCOMPARE(c->itemText(10), QStringLiteral("10"));
        }
        // Both item alphas are stored opaque by default.
        QCOMPARE(w()->alpha_slider->value(), 255);
        QCOMPARE(w()->alphaBg_slider->value(), 255);
        QCOMPARE(w()->do_button->text(), QStringLiteral("Try"));
        QCOMPARE(w()->spinBox_replceColor_range->maximum(), 99);
    }

    // The factor says how many slider steps make up one unit of the spin box. It is 1 except for
    // the tilt angle, where 10 allows tenths of a degree on a slider that holds whole numbers.
    void sliderControls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<int>("defaultValue");
        QTest::addColumn<int>("factor");
        QTest::newRow("red") << "ssw_red" << -255.0 << 255.0 << 0 << 1;
        QTest::newRow("alpha") << "ssw_alpha" << -255.0 << 255.0 << 0 << 1;
        QTest::newRow("gamma") << "ssw_gamma" << -100.0 << 100.0 << 0 << 1;
        QTest::newRow("hue") << "ssw_hue" << -180.0 << 180.0 << 0 << 1;
        QTest::newRow("saturation") << "ssw_saturation" << -100.0 << 100.0 << 0 << 1;
        QTest::newRow("opacity") << "ssw_opacity" << 0.0 << 255.0 << 255 << 1;
        QTest::newRow("colouring opacity") << "ssw_colorArea_alpha" << 0.0 << 255.0 << 255 << 1;
        QTest::newRow("blur") << "ssw_blur" << 0.0 << 100.0 << 0 << 1;
        QTest::newRow("oil intensity") << "ssw_oil_intensity" << 0.0 << 40.0 << 20 << 1;
        QTest::newRow("mosaic") << "ssw_mosaic_radius" << 0.0 << 100.0 << 0 << 1;
        QTest::newRow("improve colour") << "ssw_enColor_cutPercent" << 0.0 << 49.0 << 0 << 1;
        QTest::newRow("red eye") << "ssw_redeye_level" << 0.0 << 10.0 << 5 << 1;
        QTest::newRow("tilt") << "ssw_tilt_angle" << -90.0 << 90.0 << 0 << 10;
        QTest::newRow("pasted picture") << "ssw_pixmapItem_alpha" << 0.0 << 255.0 << 255 << 1;
    }
    void sliderControls()
    {
        QFETCH(QString, name);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(int, defaultValue);
        QFETCH(int, factor);
        // value() returns null for an unknown name and the cast returns null for another type, so
        // the check on the next line covers both cases.
        auto *ssw = qobject_cast<SliderSpinWidget *>(optionControls(w()).value(name));
        QVERIFY(ssw);
        QCOMPARE(ssw->spinBox->minimum(), min);
        QCOMPARE(ssw->spinBox->maximum(), max);
        QCOMPARE(ssw->defaultValue, defaultValue);
        QCOMPARE(ssw->factor, factor);
        // The slider works in scaled units: for the tilt angle, -90 times 10 gives a slider
        // minimum of -900 while the spin box still shows -90.
        QCOMPARE(ssw->slider->minimum(), int(min) * factor);
        // Opening reads the settings store, whose empty defaults are the controls' own except for
        // the oil intensity (0); the pasted picture's opacity is not stored.
        const bool storeZero =
            name == QLatin1String("ssw_oil_intensity") || name == QLatin1String("ssw_pixmapItem_alpha");
        // The control's own default and its value after opening can differ: the oil intensity has
        // a default of 20 and the pasted picture's opacity one of 255, yet both start at 0.
        QCOMPARE(ssw->spinBox->value(), storeZero ? 0.0 : double(defaultValue));
        QCOMPARE(ssw->spinBox->singleStep(), factor == 10 ? 0.1 : 1.0);
    }

    // Rows count from 0 on each page in order of id. Because ids 7 to 9 do not exist, id 11 lands
    // in row 7 of page 0. Pages do not follow the ids throughout: 23 to 26 are on page 4, while 27
    // to 34 are on page 3.
    void toolButtons_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("rgb") << 1 << 0 << 0 << " Red\n Green\n Blue";
        QTest::newRow("gns") << 6 << 0 << 5 << " GrayScale\n Negative\n Sepia";
        QTest::newRow("coloring") << 11 << 0 << 7 << "Coloring Area";
        QTest::newRow("blur") << 12 << 1 << 0 << "Blur";
        QTest::newRow("mosaic") << 18 << 1 << 6 << "Mosaic";
        QTest::newRow("red eye") << 22 << 2 << 3 << "Fix Red Eye";
        QTest::newRow("scroll hand") << 27 << 3 << 0 << "Scroll Hand";
        QTest::newRow("ellipse") << 34 << 3 << 7 << "Ellipse";
        QTest::newRow("crop") << 23 << 4 << 0 << "Crop";
        QTest::newRow("tilt") << 26 << 4 << 3 << "Tilt";
    }
    void toolButtons()
    {
        QFETCH(int, id);
        QFETCH(int, page);
        QFETCH(int, row);
        QFETCH(QString, tooltip);
        auto *button = qobject_cast<QToolButton *>(w()->buttonGroup->button(id));
        QVERIFY(button);
        QVERIFY(button->isCheckable());
        // The buttons show just an icon, so the tool tip is the text that names the tool.
        QVERIFY(button->text().isEmpty());
        QCOMPARE(button->toolTip(), tooltip);
        QCOMPARE(button->iconSize(), QSize(32, 32));
        QVERIFY(!button->icon().isNull());
        QWidget *pageWidget = w()->toolBox->widget(page);
        // Settles that the button belongs to the expected page before its cell is looked up in
        // that page's grid.
        QCOMPARE(button->parentWidget(), pageWidget);
        auto *grid = qobject_cast<QGridLayout *>(pageWidget->layout());
        int r, c, rs, cs;
        grid->getItemPosition(grid->indexOf(button), &r, &c, &rs, &cs);
        QCOMPARE(r, row);
        // The tools of a page are stacked in a single column.
        QCOMPARE(c, 0);
    }

    // Checks the tool box as a whole, where toolButtons() samples single buttons.
    void toolBoxPages()
    {
        const QStringList titles{"Color", "Effects", "Improve", "Draw", "Canvas"};
        QCOMPARE(w()->toolBox->count(), 5);
        for (int k = 0; k < 5; ++k)
            QCOMPARE(w()->toolBox->itemText(k), titles.at(k));
        // Sets are compared because the order in which the group returns its buttons does not
        // matter here.
        QSet<int> ids;
        for (QAbstractButton *b : w()->buttonGroup->buttons())
            ids.insert(w()->buttonGroup->id(b));
        QSet<int> expected;
        // Builds 1 to 34 without 7, 8 and 9. An id that is added or dropped in the window shows up
        // as a difference between the two sets.
        for (int id = 1; id <= 34; ++id)
            if (id < 7 || id > 9)
                expected.insert(id);
        QCOMPARE(ids, expected);
        QVERIFY(w()->buttonGroup->exclusive());
        QVERIFY(w()->toolBox->minimumWidth() >= w()->toolBox->widget(2)->sizeHint().width() + 13);
    }

    // Each page title of the tool box shows whole at the default font, and says itself as a tip.
    void toolBoxTitlesCanBeRead()
    {
        QStringList problems;
        for (int page = 0; page < w()->toolBox->count(); ++page) {
            // The layout check looks at the tool box as it currently stands, so each page is
            // opened in turn and problems that show with just one page open are found too.
            w()->toolBox->setCurrentIndex(page);
            problems << layoutcheck::textProblems(w()->toolBox);
            QCOMPARE(w()->toolBox->itemToolTip(page), w()->toolBox->itemText(page));
        }
        // The same title can be reported once for each opened page; one mention is enough in the
        // failure message.
        problems.removeDuplicates();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The drawing panels' colour buttons and sliders, shown without a label, each say what they
    // set.
    void drawingControlsSayWhatTheySet_data()
    {
        QTest::addColumn<int>("tool");
        QTest::newRow("text") << 28;
        QTest::newRow("line") << 29;
        QTest::newRow("free path") << 30;
        QTest::newRow("rectangle") << 33;
        QTest::newRow("ellipse") << 34;
    }
    void drawingControlsSayWhatTheySet()
    {
        QFETCH(int, tool);
        // Goes through the button, as a user would, so the connection from tool to panel is
        // exercised as well.
        w()->buttonGroup->button(tool)->click();
        int shown = 0;
        for (QWidget *control : std::initializer_list<QWidget *>{w()->itemColor_button, w()->itemColorBg_button,
                                                                  w()->alpha_slider, w()->alphaBg_slider}) {
            // A panel need not use all four controls; the hidden ones have nothing to explain to
            // the user.
            if (!control->isVisible())
                continue;
            ++shown;
            QVERIFY2(!control->toolTip().isEmpty(), qPrintable(control->metaObject()->className()));
        }
        // Without this lower limit the test would pass on a panel that shows none of the controls,
        // since the loop would then check nothing.
        QVERIFY(shown >= 2);
    }

    // In an exclusive group a click on the checked button must not release it, yet the click still
    // has to be announced so that the tool can be chosen again.
    void checkedToolClickedAgainStaysChecked()
    {
        // The string form names the overload that carries the id, so the spy records a number and
        // not a button pointer.
        QSignalSpy clicked(w()->buttonGroup, SIGNAL(buttonClicked(int)));
        QAbstractButton *blur = w()->buttonGroup->button(12);
        blur->click();
        blur->click();
        QVERIFY(blur->isChecked());
        QCOMPARE(clicked.count(), 2);
        // The first index picks the second click, the next one its first argument, which is the id
        // of the blur tool.
        QCOMPARE(clicked.at(1).at(0).toInt(), 12);
        // The click showed the tool's panel.
        QVERIFY(w()->ssw_blur->isVisible());
    }

    // The position of an action in the group is also the mode it sets. Index 0 has no row because
    // it is checked at the start, and the test needs to see it lose the check.
    void selectionModes_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("mode");
        QTest::newRow("ellipse") << 2 << 2;
        QTest::newRow("bezier curve") << 5 << 5;
        QTest::newRow("rectangular") << 1 << 1;
    }
    void selectionModes()
    {
        QFETCH(int, index);
        QFETCH(int, mode);
        const QList<QAction *> actions = w()->actionGroup_selectMode->actions();
        QCOMPARE(actions.size(), 6);
        QVERIFY(actions.at(0)->isChecked());
        actions.at(index)->trigger();
        QVERIFY(!actions.at(0)->isChecked());
        QVERIFY(actions.at(index)->isChecked());
        QCOMPARE(w()->select_draw_mode, mode);
        // The bar holds the six modes and, at the end, the entry for inverting the selection. That
        // entry is not one of the modes and must stay unchecked when a mode is chosen.
        QCOMPARE(w()->toolBar_selectMode->actions().size(), 7);
        QCOMPARE(w()->toolBar_selectMode->actions().last(), w()->action_invertSelection);
        QVERIFY(!w()->action_invertSelection->isChecked());
    }

    void menus()
    {
        const QList<QAction *> top = w()->menuBar()->actions();
        QCOMPARE(top.at(0)->text(), QStringLiteral("&File"));
        QCOMPARE(top.at(1)->text(), QStringLiteral("Selection &Rectangle"));
        QCOMPARE(top.at(2)->text(), QStringLiteral("Reload Settings"));
        // Separators have no text to compare, so they are written as "-"; this way the grouping of
        // the menu is checked along with its entries.
        QStringList file;
        for (QAction *a : w()->menu_file->actions())
            file << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(file,
                 QStringList({"&New...", "&Undo", "-", "Reload", "Restart", "-", "&Save As...", "&Close"}));
        // The button's menu and the action group must hold the same action objects, so a reset
        // entry behaves alike from either place.
        QCOMPARE(w()->restart_button->menu()->actions(), w()->actionGroup_reset->actions());
        QCOMPARE(w()->restart_button->text(), QStringLiteral("Restart"));
        QCOMPARE(w()->udTableDlg_reloadSettings->table_type, 3);
        QCOMPARE(w()->udTableDlg_reloadSettings->windowTitle(), QStringLiteral("Edit"));
        QCOMPARE(w()->textToolBar->windowTitle(), QStringLiteral("Font"));
        QCOMPARE(w()->drawToolBar->windowTitle(), QStringLiteral("FFF"));
        QCOMPARE(w()->drawToolBar_shape->windowTitle(), QStringLiteral("SSS"));
        QCOMPARE(w()->toolBar_selectMode->windowTitle(), QStringLiteral("Toolbar Selection Mode"));
    }

    // The entries and buttons reach their commands.
    void entriesRunTheirCommands_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("menu undo") << "action_undo";
        QTest::newRow("undo button") << "undo_button";
        QTest::newRow("undo key") << "key";
        QTest::newRow("reload") << "action_reload";
        QTest::newRow("restart") << "action_restart";
    }
    void entriesRunTheirCommands()
    {
        QFETCH(QString, entry);
        const QImage P = EditWindowFixture::picture(QSize(30, 20), QColor(10, 200, 30));
        w()->setImage(P, EditWindow::defaultRecord(QStringLiteral("p.png")), QString());
        w()->checkBox_negative->setChecked(true);
        w()->setNagative();
        // Proves that the edit took effect. Without it, an entry that does nothing would still
        // leave a picture equal to P and pass.
        QVERIFY(w()->current_image != P);
        QVERIFY(w()->undo_button->isEnabled());
        if (entry == QLatin1String("action_undo"))
            w()->action_undo->trigger();
        else if (entry == QLatin1String("undo_button"))
            w()->undo_button->click();
        else if (entry == QLatin1String("key")) {
            // A key press reaches the window's shortcuts only when the window is active, so the
            // test waits for that; the menu and button cases do not need it.
            QApplication::setActiveWindow(w());
            QVERIFY(QTest::qWaitForWindowActive(w()));
            // QKeySequence::Undo stands for the platform's own undo keys, so the test does not fix
            // a particular combination.
            QTest::keySequence(w(), QKeySequence(QKeySequence::Undo));
        } else if (entry == QLatin1String("action_reload"))
            w()->action_reload->trigger();
        else
            w()->action_restart->trigger();
        QCOMPARE(w()->current_image, P);
        // With the one edit gone there is nothing left to undo, and the button has to say so.
        QVERIFY(!w()->undo_button->isEnabled());
    }

    void closeEntryClosesTheWindow()
    {
        // Clears the flag first so that unsaved changes play no part in how the window closes.
        w()->modified_flag = false;
        w()->action_close->trigger();
        QVERIFY(!w()->isVisible());
    }

    // Tool 0 means that no tool is clicked. Opacity and red eye have a text of their own; the blur
    // tool stands for those that fall back to the general one.
    void help_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("text");
        QTest::newRow("no tool") << 0 << "Help";
        QTest::newRow("blur") << 12 << "Help";
        QTest::newRow("red eye")
            << 22
            << "For the best result, set blur level to 0 and fix red eyes.\n Then blur it "
               "manually around the border.";
        QTest::newRow("opacity") << 4 << "Use png format to save changes of opacity";
    }
    void help()
    {
        QFETCH(int, tool);
        QFETCH(QString, text);
        if (tool)
            w()->buttonGroup->button(tool)->click();
        QString shown, title;
        // Must exist before the click, because the message box is modal and the click does not
        // return until something answers it. The box's text and title are written to the two
        // strings.
        testmodal::ModalAnswer answer(testmodal::pressOk(&shown, &title));
        // click() also works on a hidden button. That matters for the blur row and the row without
        // a tool, since the blur panel does not place the help button.
        w()->help_button->click();
        // Exactly one box may appear; a second one would raise the count.
        QCOMPARE(answer.answered, 1);
        QCOMPARE(shown, text);
        QCOMPARE(title, QStringLiteral("Help"));
    }

    // A selection of panels from each tool box page, plus 35, the panel for a pasted picture,
    // which has no button in the tool box.
    void nothingVisibleAfterHide_data()
    {
        QTest::addColumn<int>("id");
        for (int id : {1, 2, 3, 4, 5, 6, 10, 11, 12, 14, 18, 21, 22, 23, 24, 25, 26, 28, 29, 30, 33, 35})
            QTest::newRow(qPrintable(QString::number(id))) << id;
    }
    void nothingVisibleAfterHide()
    {
        QFETCH(int, id);
        w()->setImage(EditWindowFixture::picture(QSize(40, 30), Qt::white),
                      EditWindow::defaultRecord(QStringLiteral("p.png")), QString());
        w()->showOptionPanel(id);
        // Makes sure that the panel did show something, otherwise the checks after hiding would
        // pass without testing anything.
        QVERIFY(!visibleControls().isEmpty());
        w()->hideOptionWidgets();
        QCOMPARE(visibleControls(), QStringList());
        // optionWidgets() is the window's own list and visibleControls() uses the test's map of
        // names, so a control known to just one of them is still caught.
        for (QWidget *control : w()->optionWidgets())
            QVERIFY(!control->isVisible());
        for (QToolBar *bar :
             {w()->toolBar_selectMode, w()->textToolBar, w()->drawToolBar, w()->drawToolBar_shape})
            QVERIFY(!bar->isVisible());
    }

    // Each row gives the full set of visible controls with their cells, in the notation of
    // parsePlacements(). A control missing from the text makes the row fail just as a misplaced
    // one does. The selection mode bar is not written among the cells; it has a column of its own.
    void panels_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("cells");
        QTest::addColumn<bool>("selectionBar");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("doText");
        // A null string marks a label or button text that the panel does not set, and panels()
        // then leaves it unchecked.
        const QString none;
        // The alpha slider takes columns 5 to 9 of row 0, right above the shared buttons, which
        // "five 2" puts in the same columns of row 2.
        QTest::newRow("1")
            << 1 << "ssw_red 0 0 1 5; ssw_green 1 0 1 5; ssw_blue 2 0 1 5; ssw_alpha 0 5 1 5; five 2" << true
            << none << none;
        QTest::newRow("2") << 2 << "ssw_brightness 0 0 1 5; ssw_contrast 1 0 1 5; ssw_gamma 2 0 1 5; five 2"
                           << true << none << none;
        QTest::newRow("3") << 3 << "ssw_hue 0 0 1 5; ssw_saturation 1 0 1 5; five 1" << true << none << none;
        QTest::newRow("4") << 4 << "ssw_opacity 0 0 1 3; help_button 0 3; five 0" << true << none << none;
        QTest::newRow("5") << 5 << "comboBox_bit 0 0; checkBox_per_channel 0 1; five 0" << true << none
                           << none;
        QTest::newRow("6")
            << 6
            << "checkBox_grayscale 0 0; checkBox_negative 0 1; checkBox_sepiaMS 0 2; button_sepia 0 3; "
               "four 0"
            << true << none << none;
        QTest::newRow("10")
            << 10
            << "button_replceColor_source 0 0; button_replceColor_target 0 1; label_option 0 2; "
               "spinBox_replceColor_range 0 3; five 0"
            << true << "Range of Source Color" << none;
        QTest::newRow("11") << 11 << "button_colorArea 0 0; ssw_colorArea_alpha 0 1 1 3; five 0" << true
                            << none << none;
        QTest::newRow("12") << 12 << "ssw_blur 0 0 1 4; five 0" << true << none << none;
        QTest::newRow("13") << 13 << "ssw_sharpen 0 0 1 4; five 0" << true << none << none;
        QTest::newRow("14") << 14 << "label_option 0 0; comboBox_sketch_level 0 1; five 0" << true
                            << "Sketch Level" << none;
        QTest::newRow("15") << 15
                            << "label_option 0 0; comboBox_oil_radius 0 1; ssw_oil_intensity 0 2 1 2; five 0"
                            << true << "Radius of Oil Painting" << none;
        QTest::newRow("16")
            << 16 << "label_option 0 0; comboBox_bumpy_radius 0 1; checkBox_bumpy_negative 0 2; five 0"
            << true << "Bumpy Radius" << none;
        QTest::newRow("17")
            << 17 << "label_option 0 0; comboBox_emboss_radius 0 1; checkBox_emboss_negative 0 2; five 0"
            << true << "Embossing Radius" << none;
        QTest::newRow("18")
            << 18 << "ssw_mosaic_radius 0 0 1 2; label_option 0 2; comboBox_mosaic_noise 0 3; five 0" << true
            << "Add Noise" << none;
        QTest::newRow("19") << 19 << "ssw_enColor_cutPercent 0 0 1 3; five 0" << true << none << none;
        QTest::newRow("20") << 20 << "ssw_enBright_cutPercent 0 0 1 3; five 0" << true << none << none;
        QTest::newRow("21") << 21 << "label_option 0 0; comboBox_noiseLocal_sigma 0 1; do_button 0 2; four 0"
                            << true << "Sigma"
                            << "Remove";
        QTest::newRow("22")
            << 22
            << "ssw_redeye_level 0 0 1 2; comboBox_redeye_blur 0 2; do_button 0 3; help_button 0 5; "
               "four 0"
            << true << none << "Fix";
        QTest::newRow("23")
            << 23
            << "label_option 0 0; comboBox_rectRatio 0 1; do_button 0 4; label_crop_geometry 1 0; "
               "widget_crop_dpi 1 1 1 3; three 1"
            << true << "Ratio of Selection Rectangle"
            << "Crop";
        QTest::newRow("24")
            << 24
            << "label_scale_originalSize 0 0; widget_scale_pixel 0 1 1 2; "
               "checkBox_scale_directly_from_source 0 3; do_button 0 4; checkBox_scale_preserve 1 0; "
               "widget_scale_dpi 1 1 1 2; four 1"
            << false << none << "Scale";
        // The nine-button block and the added-space widget are three rows high, in columns 3 and
        // 5. The shared buttons therefore start at column 7, in row 2, below do_button in row 0.
        QTest::newRow("25")
            << 25
            << "label_resizeCanvas_originalSize 0 0; widget_resizeCanvas_pixel 0 1 1 2; "
               "widget_resizeCanvas_buttons9 0 3 3 1; widget_resizeCanvas_addspace 0 5 3 1; "
               "do_button 0 7; checkBox_resizeCanvas_preserve 1 0; widget_resizeCanvas_dpi 1 1 1 2; "
               "resizeCanvas_bgColor 2 0 1 2; three 2"
            << false << none << "Resize";
        QTest::newRow("26") << 26 << "label_option 0 0; ssw_tilt_angle 0 1 1 3; do_button 0 4; three 0"
                            << false << ""
                            << "Crop";
        // From here on the cells name a tool bar as one control. The colour buttons and sliders
        // inside it are not listed, because visibleControls() does not report them.
        QTest::newRow("28") << 28 << "textToolBar 0 0 1 4; two 0" << false << none << none;
        QTest::newRow("29") << 29 << "drawToolBar_shape 0 0 1 3; checkBox_with_arrow 0 3; two 0" << false
                            << none << none;
        QTest::newRow("30") << 30 << "drawToolBar 0 0 1 4; checkBox_is_closed 0 4; two 0" << false << none
                            << none;
        QTest::newRow("31") << 31 << "drawToolBar 0 0 1 4; checkBox_is_closed 0 4; two 0" << false << none
                            << none;
        QTest::newRow("32") << 32 << "drawToolBar 0 0 1 4; checkBox_is_closed 0 4; two 0" << false << none
                            << none;
        QTest::newRow("33") << 33 << "drawToolBar 0 0 1 4; two 0" << false << none << none;
        QTest::newRow("34") << 34 << "drawToolBar 0 0 1 4; two 0" << false << none << none;
        QTest::newRow("35") << 35 << "ssw_pixmapItem_alpha 0 0 1 3; two 0" << false << none << none;
    }
    void panels()
    {
        QFETCH(int, id);
        QFETCH(QString, cells);
        QFETCH(bool, selectionBar);
        QFETCH(QString, label);
        QFETCH(QString, doText);
        w()->setImage(EditWindowFixture::picture(QSize(64, 48), Qt::white),
                      EditWindow::defaultRecord(QStringLiteral("p.png")), QString());
        // Another panel first: what it placed must not stay visible.
        w()->showOptionPanel(id == 1 ? 12 : 1);
        // Switching panels takes both calls in this order: hide what the last panel showed, then
        // place and show the new one.
        w()->hideOptionWidgets();
        w()->showOptionPanel(id);
        const QList<Placement> expected = parsePlacements(cells);
        QStringList names;
        const QMap<QString, QWidget *> controls = optionControls(w());
        for (const Placement &p : expected) {
            names << p.name;
            QWidget *widget = controls.value(p.name);
            QVERIFY2(widget, qPrintable(p.name));
            // The index is tested before use: a control that is not in the grid gives -1, and
            // there would be no cell to read for it.
            const int index = w()->gridLayout_options->indexOf(widget);
            QVERIFY2(index >= 0, qPrintable(p.name));
            int r, c, rs, cs;
            w()->gridLayout_options->getItemPosition(index, &r, &c, &rs, &cs);
            // Name and cell are compared as one text, such as "ssw_red 0 0 1 5", so a failure
            // shows which control is wrong and where it went.
            QCOMPARE(QString("%1 %2 %3 %4 %5").arg(p.name).arg(r).arg(c).arg(rs).arg(cs),
                     QString("%1 %2 %3 %4 %5")
                         .arg(p.name)
                         .arg(p.row)
                         .arg(p.column)
                         .arg(p.rowSpan)
                         .arg(p.columnSpan));
        }
        names.sort();
        // Equality of both sorted lists works in two directions: nothing expected is hidden, and
        // nothing from the earlier panel is left visible.
        QCOMPARE(visibleControls(), names);
        QCOMPARE(w()->toolBar_selectMode->isVisible(), selectionBar);
        if (!label.isNull())
            QCOMPARE(w()->label_option->text(), label);
        if (!doText.isNull())
            QCOMPARE(w()->do_button->text(), doText);
    }

    // Showing a panel twice leaves each control in the grid once.
    void panelShownAgainPlacesNothingTwice()
    {
        w()->showOptionPanel(1);
        // Taken after the first showing, when the controls of panel 1 are already in the grid, so
        // a second entry for any of them would raise the count.
        const int count = w()->gridLayout_options->count();
        w()->hideOptionWidgets();
        w()->showOptionPanel(1);
        QCOMPARE(w()->gridLayout_options->count(), count);
        // A hidden control keeps its old cell until a panel places it again.
        w()->hideOptionWidgets();
        w()->showOptionPanel(12);
        // Being in the grid therefore says nothing about being shown. Code that wants to know what
        // a panel displays has to ask isVisible().
        QVERIFY(w()->gridLayout_options->indexOf(w()->ssw_red) >= 0);
        QVERIFY(!w()->ssw_red->isVisible());
    }

    // The ids 7 to 9 are the gap in the tool numbers, while 0, 36 and -1 lie outside the range 1
    // to 35 that has tools or panels.
    void idsWithoutPanelChangeNothing_data()
    {
        QTest::addColumn<int>("id");
        for (int id : {0, 7, 8, 9, 36, -1})
            QTest::newRow(qPrintable(QString::number(id))) << id;
    }
    void idsWithoutPanelChangeNothing()
    {
        QFETCH(int, id);
        // A known panel is shown first, so that an unwanted clearing or placing by the next call
        // has something to disturb.
        w()->showOptionPanel(12);
        const QStringList before = visibleControls();
        const int items = w()->gridLayout_options->count();
        const QString doText = w()->do_button->text();
        w()->showOptionPanel(id);
        QCOMPARE(visibleControls(), before);
        QCOMPARE(w()->gridLayout_options->count(), items);
        QCOMPARE(w()->do_button->text(), doText);
    }

    // The scroll hand has no controls of its own. Choosing it leaves the previous tool's panel in
    // place and adds the selection mode bar.
    void scrollHandKeepsThePanel()
    {
        // Tool 24 is a good starting point because its panel goes without the selection bar, so
        // the bar's later appearance must come from the scroll hand.
        w()->buttonGroup->button(24)->click();
        const QStringList before = visibleControls();
        QVERIFY(!w()->toolBar_selectMode->isVisible());
        w()->buttonGroup->button(27)->click();
        QCOMPARE(visibleControls(), before);
        QVERIFY(w()->toolBar_selectMode->isVisible());
    }

    void sizeCaptions_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("crop") << 23;
        QTest::newRow("scale") << 24;
        QTest::newRow("canvas") << 25;
        QTest::newRow("tilt") << 26;
    }
    void sizeCaptions()
    {
        QFETCH(int, id);
        w()->setImage(EditWindowFixture::picture(QSize(1024, 768), Qt::white),
                      EditWindow::defaultRecord(QStringLiteral("p.png")), QString());
        // Replaced directly, without setImage(), so the picture that was set and the current one
        // differ in size. Captions that were swapped, or both read from one picture, would then be
        // noticed.
        w()->current_image = EditWindowFixture::picture(QSize(300, 200), Qt::white);
        w()->showOptionPanel(id);
        QCOMPARE(w()->label_before->text(), QStringLiteral("Before 1024 x 768"));
        QCOMPARE(w()->label_after->text(), QStringLiteral("After 300 x 200"));
    }

    // Scaling and resizing the canvas have separate widgets of the same types, so one test serves
    // both and picks the set by id.
    void sizeWidgetsStartAtThePicture_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("scale") << 24;
        QTest::newRow("canvas") << 25;
    }
    void sizeWidgetsStartAtThePicture()
    {
        QFETCH(int, id);
        w()->setImage(EditWindowFixture::picture(QSize(640, 480), Qt::white),
                      EditWindow::defaultRecord(QStringLiteral("p.png")), QString());
        w()->showOptionPanel(id);
        QLabel *label = id == 24 ? w()->label_scale_originalSize : w()->label_resizeCanvas_originalSize;
        ResizePixelWidget *pixel = id == 24 ? w()->widget_scale_pixel : w()->widget_resizeCanvas_pixel;
        ResizeDPIWidget *dpi = id == 24 ? w()->widget_scale_dpi : w()->widget_resizeCanvas_dpi;
        QCOMPARE(label->text(), QStringLiteral("Original Size: 640 x 480"));
        QCOMPARE(pixel->originalWidth, 640.0);
        QCOMPARE(pixel->originalHeight, 480.0);
        // Packing width and height into a QSizeF compares both in one step; the start size must
        // equal the original size until the user enters something.
        QCOMPARE(QSizeF(pixel->currentWidth, pixel->currentHeight), QSizeF(640, 480));
        QCOMPARE(QSizeF(dpi->currentWidth, dpi->currentHeight), QSizeF(640, 480));
        QCOMPARE(pixel->widthField->text(), QStringLiteral("640"));
        // The widget for added space belongs to the canvas panel alone, and it needs the picture's
        // size as the base to which space is added.
        if (id == 25) {
            QCOMPARE(w()->widget_resizeCanvas_addspace->baseWidth, 640.0);
            QCOMPARE(w()->widget_resizeCanvas_addspace->baseHeight, 480.0);
        }
    }

    // The fill column says whether the background colour applies. An open path has no inside to
    // fill, so it depends on the closed box for the free path, while rectangle and ellipse are
    // filled even with the box unchecked.
    void drawingColourButtons_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("fill");
        QTest::newRow("free path open") << 30 << false << false;
        QTest::newRow("free path closed") << 30 << true << true;
        QTest::newRow("bezier curves open") << 32 << false << false;
        QTest::newRow("rectangle") << 33 << false << true;
        QTest::newRow("ellipse") << 34 << false << true;
    }
    void drawingColourButtons()
    {
        QFETCH(int, id);
        QFETCH(bool, closed);
        QFETCH(bool, fill);
        // Eight different numbers are used so that swapped channels, or the two colours taken for
        // each other, change the style sheet text.
        f->view()->myItemColor = QColor(1, 2, 3, 4);
        f->view()->myBgColor = QColor(5, 6, 7, 8);
        // Set before the panel is shown, because the panel decides at that moment whether the
        // background controls are usable.
        w()->checkBox_is_closed->setChecked(closed);
        w()->showOptionPanel(id);
        QCOMPARE(w()->itemColor_button->styleSheet(),
                 QStringLiteral("QPushButton {background: rgba(1, 2, 3, 4);}"));
        // Without a fill the button is painted with alpha 0, fully transparent, instead of the
        // stored background colour.
        QCOMPARE(w()->itemColorBg_button->styleSheet(),
                 fill ? QStringLiteral("QPushButton {background: rgba(5, 6, 7, 8);}")
                      : QStringLiteral("QPushButton {background: rgba(255, 255, 255, 0);}"));
        if (!fill) {
            QVERIFY(!w()->itemColorBg_button->isEnabled());
            QVERIFY(!w()->alphaBg_slider->isEnabled());
        }
        // The drawing controls sit in the panel's tool bar, in order, after its label.
        QList<QWidget *> inBar;
        for (QAction *a : w()->drawToolBar->actions())
            if (QWidget *widget = w()->drawToolBar->widgetForAction(a))
                inBar << widget;
        QCOMPARE(inBar.size(), 6);
        // mid(1) skips the label, leaving the five shared controls; comparing lists checks their
        // order as well as their presence.
        QCOMPARE(inBar.mid(1),
                 QList<QWidget *>({w()->thicknessCombo, w()->itemColor_button, w()->alpha_slider,
                                   w()->itemColorBg_button, w()->alphaBg_slider}));
        QVERIFY(w()->itemColor_button->isVisible());
    }

    // The colour buttons' tool tips are drawn in the tool tip's own colours, not the button's.
    void colourButtonToolTipsKeepTheirColours_data()
    {
        QTest::addColumn<bool>("background");
        QTest::newRow("colour") << false;
        QTest::newRow("background colour") << true;
    }
    // A Qt tool tip takes on the style sheet of the widget it is shown for, so a background rule
    // that is not limited to the button would colour the tip as well. The test shows the tip on a
    // red button and counts red pixels.
    void colourButtonToolTipsKeepTheirColours()
    {
        QFETCH(bool, background);
        const QColor red(255, 0, 0, 255);
        f->view()->myItemColor = red;
        f->view()->myBgColor = red;
        w()->showOptionPanel(33);
        QPushButton *b = background ? w()->itemColorBg_button : w()->itemColor_button;
        QVERIFY(!b->toolTip().isEmpty());
        // The button is passed along as the owner of the tip; this is what lets its style sheet
        // reach the tip.
        QToolTip::showText(b->mapToGlobal(QPoint(2, 2)), b->toolTip(), b);
        QWidget *tip = nullptr;
        // The macro evaluates the lambda again and again until it returns true or time runs out,
        // since the tip may not be visible at once. The label is found by the object name Qt gives
        // it.
        QTRY_VERIFY([&] {
            for (QWidget *t : QApplication::topLevelWidgets())
                if (t->objectName() == QLatin1String("qtooltip_label") && t->isVisible())
                    tip = t;
            return tip != nullptr;
        }());
        // A fixed format makes the pixel values comparable whatever format the screen uses.
        const QImage shown = tip->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        int redPixels = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                redPixels += QColor(shown.pixel(x, y)) == red;
        // Hidden before the final check, since a failing check leaves the function at once and the
        // tip would stay open.
        QToolTip::hideText();
        // Allows some red but less than a tenth of the area: a tip of 200 x 20 pixels has 4000, so
        // 400 red ones would already fail.
        QVERIFY2(redPixels < shown.width() * shown.height() / 10, qPrintable(QString::number(redPixels)));
    }

    // The picture's views keep their place whatever tool is chosen.
    void viewsKeepTheirPlaceAcrossTools()
    {
        w()->setImage(EditWindowFixture::picture(QSize(300, 200), Qt::white),
                      EditWindow::defaultRecord(QStringLiteral("p.png")), QString());
        // The list of tools with a button, with 1 repeated at the end to check the way back from a
        // drawing tool to the first panel.
        const int tools[] = {1,  2,  3,  4,  5,  6,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                             20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 1};
        QRect first;
        for (int id : tools) {
            f->addTool(id)->click();
            // Layout changes are carried out through posted events, so they are delivered before
            // measuring; otherwise the old positions could be read.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            // Measured in window coordinates, so a panel that grows and pushes the views down or
            // narrows them is noticed even though their place inside their parent is the same.
            const QRect views(w()->compareTwo->mapTo(w(), QPoint(0, 0)), w()->compareTwo->size());
            // The first tool sets the reference and the later ones are compared with it, which
            // avoids fixed numbers that depend on font and style.
            if (first.isNull())
                first = views;
            QVERIFY2(views == first, qPrintable(QStringLiteral("tool %1: %2,%3 %4x%5 instead of %6,%7 %8x%9")
                                                    .arg(id)
                                                    .arg(views.x())
                                                    .arg(views.y())
                                                    .arg(views.width())
                                                    .arg(views.height())
                                                    .arg(first.x())
                                                    .arg(first.y())
                                                    .arg(first.width())
                                                    .arg(first.height())));
        }
    }

    // Filling the crop readout moves none of the controls beside it.
    void cropReadoutMovesNothing()
    {
        // A large picture leaves room for four-digit coordinates, which make the readout long.
        w()->setImage(EditWindowFixture::picture(QSize(3000, 2000), Qt::white),
                      EditWindow::defaultRecord(QStringLiteral("p.png")), QString());
        f->addTool(EditWindow::Crop)->click();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const QList<QWidget *> beside{w()->label_option, w()->comboBox_rectRatio, w()->do_button};
        QList<QRect> before;
        for (QWidget *c : beside)
            before << QRect(c->mapTo(w(), QPoint(0, 0)), c->size());
        // Built by hand in place of a mouse drag. It is given the addresses of the window's own
        // mode, flag and ratio, and the scene owns it once it has been added.
        auto *area = new RectSelectItem(&w()->select_draw_mode, &w()->new_edit, nullptr, &w()->rect_ratio);
        // The area reaches 1234 + 1765 = 2999 across and 1234 + 765 = 1999 down, so it stays
        // inside the 3000 x 2000 picture.
        area->setRect(1234, 1234, 1765, 765);
        f->scene()->addItem(area);
        w()->geometryChanged(area);
        // Confirms that the readout was filled; an empty one would move nothing and prove nothing.
        QVERIFY(w()->label_crop_geometry->text().contains(QStringLiteral("1765 x 765")));
        // Gives the layout the chance to react to the longer text before the positions are taken
        // again.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        for (int i = 0; i < beside.size(); ++i)
            QCOMPARE(QRect(beside.at(i)->mapTo(w(), QPoint(0, 0)), beside.at(i)->size()), before.at(i));
    }

    // The drawing controls move between the tool bars as the panels change.
    void drawingControlsMoveBetweenToolBars()
    {
        // There is one set of drawing controls for three tool bars, so showing a panel has to
        // bring them over from the bar that had them last. The parent widget tells which bar holds
        // them now.
        w()->showOptionPanel(30);
        w()->hideOptionWidgets();
        w()->showOptionPanel(28);
        QCOMPARE(w()->itemColor_button->parentWidget(), w()->textToolBar);
        QVERIFY(w()->itemColor_button->isVisible());
        QVERIFY(w()->alpha_slider->isVisible());
        w()->hideOptionWidgets();
        w()->showOptionPanel(29);
        QCOMPARE(w()->itemColor_button->parentWidget(), w()->drawToolBar_shape);
        QVERIFY(w()->thicknessCombo->isVisible());
        w()->hideOptionWidgets();
        w()->showOptionPanel(33);
        QCOMPARE(w()->itemColor_button->parentWidget(), w()->drawToolBar);
        QCOMPARE(w()->thicknessCombo->parentWidget(), w()->drawToolBar);
        QVERIFY(w()->itemColorBg_button->isVisible());
        // After two more moves the text bar's last entry must not still lead to the slider, which
        // by now belongs to another bar.
        QVERIFY(w()->textToolBar->widgetForAction(w()->textToolBar->actions().last()) != w()->alpha_slider);
    }
};

// The class uses Q_OBJECT inside a source file, so the moc output has to be included here, after
// the class definition, for its slots to be known to Qt Test.
VEMLARIX_TEST_MAIN(TestEditWindowToolBox)
#include "tst_editwindow_toolbox.moc"
