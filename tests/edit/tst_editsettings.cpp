/*
 * Drives an edit window through its stored control values and its named presets, and checks what
 * reaches the settings store, the preset file and the controls. Each test starts from an empty
 * store, no preset file and a new window, set up by init(). Closing the window is what writes the
 * values; making a window, or calling its own init(nullptr), reads them back, so a round trip here
 * is set, close, read again. A dialog blocks the call that opens it, so the ModalAnswer that will
 * answer it has to exist before that call.
 */
#include "testsupport.h"

#include "../metadata/modalhelpers.h"
#include "editwindowfixture.h"

#include "edit/cropdpiwidget.h"
#include "edit/editwindowsettings.h"
#include "edit/resizedpiwidget.h"
#include "edit/resizepixelwidget.h"
#include "widgets/addspacewidget.h"
#include "widgets/buttons9widget.h"
#include "widgets/colorbuttonwidget.h"
#include "widgets/sliderspinwidget.h"
#include "widgets/udtabledlg.h"
#include "widgets/udtablewidget.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDataStream>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontComboBox>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>

#include <unistd.h>

using testmodal::ModalAnswer;

namespace {

// A QSettings can be neither copied nor moved, so returning one by value works through C++17's
// guaranteed elision; a named local variable could not be returned here.
QSettings store()
{
    return QSettings(QStringLiteral("turvanelo"), QStringLiteral("editwin"));
}

// A slider value as the stored settings put it: without running the tool.
void putSilently(SliderSpinWidget *ssw, double value)
{
    // The spin box reports its change while setValue() is still running, so the flag has to be up
    // for that call alone. Left up, it would also silence the changes a test makes later to
    // trigger the tool.
    ssw->resetting = true;
    ssw->spinBox->setValue(value);
    ssw->resetting = false;
}

QColor sheetColor(QWidget *b)
{
    return EditWindow::colorFromStyleSheet(b);
}

std::function<void(QWidget *)> typeName(const QString &name)
{
    return [name](QWidget *w) {
        auto *input = qobject_cast<QInputDialog *>(w);
        QVERIFY(input);
        input->setTextValue(name);
        input->accept();
    };
}

std::function<void(QWidget *)> cancelInput()
{
    return [](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); };
}

QStringList menuNames(EditWindow *w)
{
    QStringList names;
    // Separators are skipped so that positions count named entries alone: the two fixed ones take
    // 0 and 1 and the presets follow, which is why callers look at mid(2).
    for (QAction *a : w->menu_reloadSettings->actions())
        if (!a->isSeparator())
            names << a->text();
    return names;
}

} // namespace

class TestEditSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir dataDir;
    // Declared after dataDir, so it is destroyed first: the window is gone before its folder is
    // removed. The folder lasts as long as the test object, and files in it pass from test to test
    // unless init() removes them.
    std::unique_ptr<EditWindowFixture> f;
    EditWindow *w() const { return f->window.get(); }

    void makeWindow()
    {
        // Assignment alone would build the new window before dropping the old one. With the reset,
        // the old window is gone before the new one reads the store and the preset file.
        f.reset();
        f = std::make_unique<EditWindowFixture>(dataDir.path());
    }

    QString presetPath() const { return dataDir.filePath(QStringLiteral("editWindowSettings.ews")); }

    // A value other than the default in every preset control.
    void changeControls()
    {
        SliderSpinWidget *ssws[] = {w()->ssw_red,           w()->ssw_green,        w()->ssw_blue,
                                    w()->ssw_brightness,    w()->ssw_hue,          w()->ssw_blur,
                                    w()->ssw_oil_intensity, w()->ssw_redeye_level, w()->ssw_colorArea_alpha};
        // The sliders get 3, 4, 5 and so on up to 11 in the order of the array: red 3, blur 8,
        // ssw_colorArea_alpha 11. The values differ from each other, so two controls swapped on
        // the way through store or preset show up, and none equals its control's default.
        int v = 3;
        for (SliderSpinWidget *s : ssws)
            s->spinBox->setValue(v++);
        w()->comboBox_bit->setCurrentIndex(2);
        w()->checkBox_per_channel->setChecked(false);
        w()->button_replceColor_source->setStyleSheet(
            QStringLiteral("QPushButton {background-color: rgba(10, 20, 30, 128); color: gray;}"));
        w()->button_colorArea->setStyleSheet(QStringLiteral("background: rgba(1, 2, 3, 128);"));
        w()->spinBox_replceColor_range->setValue(9);
        w()->comboBox_redeye_blur->setCurrentIndex(4);
        w()->fontSizeCombo->setCurrentIndex(3);
        w()->boldAction->setChecked(true);
        w()->alpha_slider->setValue(100);
        w()->itemColor_button->setStyleSheet(QStringLiteral("background: rgba(200, 100, 50, 128);"));
        w()->thicknessCombo->setCurrentIndex(1);
        w()->checkBox_is_closed->setChecked(true);
    }

private slots:
    void init()
    {
        // QtTest calls this before each test function and each data row. The store and the file go
        // first because the window reads both while it is made; addChangeApply() also calls it by
        // hand to start over halfway.
        store().clear();
        QFile::remove(presetPath());
        makeWindow();
    }
    void cleanup() { f.reset(); }

    // An effect's value from the last session, stored or still waiting for its run when the
    // window closed, is not applied to the next picture: a picture opened and closed at once asks
    // nothing, and it is the picture opened.
    void lastSessionsEffectLeavesAFreshPictureClean_data()
    {
        QTest::addColumn<bool>("sameWindow");
        QTest::newRow("window opened again") << true;
        QTest::newRow("new window from the store") << false;
    }
    void lastSessionsEffectLeavesAFreshPictureClean()
    {
        QFETCH(bool, sameWindow);
        const QImage first = testsupport::makePicture(QSize(50, 30)).convertToFormat(QImage::Format_ARGB32);
        f->addTool(12)->click();
        w()->setImage(first, EditWindow::defaultRecord(QStringLiteral("o.png")), QString());
        // The change is made without the resetting flag and the window is closed without waiting
        // for the slider's timer, so the effect can still be pending at the close. A dialog that
        // comes up there is answered with OK and its text is not checked; the second close is the
        // one that must be silent.
        w()->ssw_blur->spinBox->setValue(8);
        {
            QString asked;
            testmodal::ModalAnswer answer(testmodal::pressOk(&asked));
            QVERIFY(w()->close());
        }
        if (!sameWindow) {
            makeWindow();
            // Added but not clicked: in the new window the later check on button 12 can hold only
            // if the window itself chose the tool again from what was stored.
            f->addTool(12);
        }
        const QImage picture = testsupport::makePicture(QSize(60, 40)).convertToFormat(QImage::Format_ARGB32);
        w()->init(nullptr);
        w()->setImage(picture, EditWindow::defaultRecord(QStringLiteral("p.png")), QString());
        w()->restoreTool();
        w()->show();
        QVERIFY(w()->buttonGroup->button(12)->isChecked());
        QCOMPARE(w()->ssw_blur->spinBox->value(), 8.0);
        // An effect started by mistake would need time to run. Waiting until the timer is stopped
        // and the window is not busy gives it that time; comparing at once could pass merely
        // because the run had not happened yet.
        QTRY_VERIFY(!w()->ssw_blur->timer.isActive() && !w()->isBusy());
        QCoreApplication::processEvents();
        QVERIFY(!w()->modified_flag);
        QCOMPARE(w()->current_image, picture);
        QString asked;
        {
            testmodal::ModalAnswer answer(testmodal::pressOk(&asked));
            QVERIFY(w()->close());
        }
        QCOMPARE(asked, QString());
    }

    void emptyStoreGivesDefaults()
    {
        for (SliderSpinWidget *s :
             {w()->ssw_red, w()->ssw_green, w()->ssw_blue, w()->ssw_alpha, w()->ssw_brightness,
              w()->ssw_contrast, w()->ssw_gamma, w()->ssw_hue, w()->ssw_saturation, w()->ssw_blur,
              w()->ssw_sharpen, w()->ssw_mosaic_radius, w()->ssw_enColor_cutPercent,
              w()->ssw_enBright_cutPercent, w()->ssw_oil_intensity})
            QCOMPARE(s->spinBox->value(), 0.0);
        QCOMPARE(w()->ssw_opacity->spinBox->value(), 255.0);
        QCOMPARE(w()->ssw_colorArea_alpha->spinBox->value(), 255.0);
        QCOMPARE(w()->ssw_redeye_level->spinBox->value(), 5.0);
        QCOMPARE(w()->comboBox_redeye_blur->currentIndex(), 1);
        QVERIFY(w()->checkBox_per_channel->isChecked());
        QCOMPARE(sheetColor(w()->button_replceColor_source), QColor(0, 0, 0, 255));
        QCOMPARE(sheetColor(w()->button_colorArea), QColor(255, 255, 255, 255));
        QCOMPARE(sheetColor(w()->itemColor_button), QColor(0, 0, 255, 255));
        QCOMPARE(sheetColor(w()->itemColorBg_button), QColor(0, 0, 255, 255));
        QCOMPARE(w()->alpha_slider->value(), 255);
        QCOMPARE(w()->alphaBg_slider->value(), 255);
        QCOMPARE(w()->fontSizeCombo->currentText(), QStringLiteral("36"));
        QCOMPARE(w()->thicknessCombo->currentIndex(), 5);
        QVERIFY(w()->checkBox_scale_preserve->isChecked());
        QVERIFY(w()->checkBox_resizeCanvas_preserve->isChecked());
        QCOMPARE(w()->widget_crop_dpi->comboBox_dpi->currentText(), QStringLiteral("72"));
        QCOMPARE(w()->widget_scale_dpi->resolutionCombo->currentText(), QStringLiteral("300"));
        QCOMPARE(w()->widget_resizeCanvas_dpi->resolutionCombo->currentText(), QStringLiteral("300"));
        QCOMPARE(w()->resizeCanvas_bgColor->bgColor, QColor(255, 255, 255, 255));
        QCOMPARE(w()->resizeCanvas_bgColor->slider_alpha->value(), 255);
        // QButtonGroup gives -1 when nothing is checked, so 0 here means that the button with id 0
        // is really chosen.
        QCOMPARE(w()->widget_resizeCanvas_buttons9->buttonGroup->checkedId(), 0);
        QVERIFY(!w()->widget_resizeCanvas_addspace->isChecked());
        for (int i = 0; i < 4; ++i)
            QCOMPARE(w()->widget_resizeCanvas_addspace->spinBox[i]->value(), 0);
    }

    void valuesComeBackAtNextOpening()
    {
        changeControls();
        w()->widget_resizeCanvas_buttons9->buttonGroup->button(7)->setChecked(true);
        w()->widget_resizeCanvas_addspace->spinBox[2]->setValue(33);
        w()->checkBox_scale_preserve->setChecked(false);
        const EditWindowSettings before = w()->presetFromControls();
        // The moved sliders preview their effects; the picture itself is not what this is about.
        w()->modified_flag = false;
        // With the flag down the close asks nothing. Were it asked and answered with Cancel or
        // Save, the store would stay unwritten, as closeAnswersDecideTheWrite() checks, and there
        // would be nothing to read back.
        QVERIFY(w()->close());
        // Same run, same window: init reads the store again.
        w()->init(nullptr);
        QVERIFY(w()->presetFromControls() == before);
        QCOMPARE(w()->widget_resizeCanvas_buttons9->buttonGroup->checkedId(), 7);
        QCOMPARE(w()->widget_resizeCanvas_addspace->spinBox[2]->value(), 33);
        QVERIFY(!w()->checkBox_scale_preserve->isChecked());
        QCOMPARE(sheetColor(w()->button_colorArea).alpha(), 128);
        QCOMPARE(sheetColor(w()->itemColor_button), QColor(200, 100, 50, 128));
        // A new window in a new run too.
        makeWindow();
        // In the reused window the controls could still hold the old values, so equality there
        // could come about without any reading. This window starts from its defaults and has only
        // the store to take the values from.
        QVERIFY(w()->presetFromControls() == before);
    }

    void sliderValuesRestoreSilently()
    {
        store().setValue(QStringLiteral("ssw_red_SE"), 40);
        store().setValue(QStringLiteral("ssw_blur_SE"), 7);
        makeWindow();
        QCOMPARE(w()->ssw_red->spinBox->value(), 40.0);
        QCOMPARE(w()->ssw_blur->spinBox->value(), 7.0);
        QVERIFY(!w()->ssw_red->timer.isActive());
        QVERIFY(!w()->ssw_blur->timer.isActive());
    }

    void closeAnswersDecideTheWrite_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false;
        QTest::newRow("save") << int(QMessageBox::Save) << false;
        QTest::newRow("discard") << int(QMessageBox::Discard) << true;
    }
    void closeAnswersDecideTheWrite()
    {
        QFETCH(int, answer);
        QFETCH(bool, written);
        QObject receiver;
        // The slot takes the signal and does nothing with it, so the Save row asks for a save that
        // is not carried out. The receiver is local, and its destruction drops the connection at
        // the end of the row.
        connect(w(), &EditWindow::saveAs_signal, &receiver, [] {});
        w()->setImage(EditWindowFixture::picture(QSize(10, 10), Qt::red), EditWindow::defaultRecord("r.png"),
                      QString());
        w()->modified_flag = true;
        w()->ssw_red->spinBox->setValue(77);
        ModalAnswer answerer([answer](QWidget *box) {
            qobject_cast<QMessageBox *>(box)->button(QMessageBox::StandardButton(answer))->click();
        });
        w()->close();
        QCOMPARE(store().contains(QStringLiteral("ssw_red_SE")), written);
        QCOMPARE(QFile::exists(presetPath()), written);
        if (written)
            QCOMPARE(store().value(QStringLiteral("ssw_red_SE")).toInt(), 77);
    }

    void badStoredValuesTakeDefaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("combo beyond") << "comboBox_redeye_blur_SE" << QVariant(99);
        QTest::newRow("combo negative") << "comboBox_redeye_blur_SE" << QVariant(-4);
        // QVariant turns text that is no number into 0, which is a valid entry of this combo box.
        // The expected index is 1, so a conversion that is not checked would show.
        QTest::newRow("combo text") << "comboBox_redeye_blur_SE" << QVariant(QStringLiteral("abc"));
        QTest::newRow("dpi beyond") << "comboBox_dpi_scale_dpi_SE" << QVariant(42);
        QTest::newRow("int text") << "ssw_opacity_SE" << QVariant(QStringLiteral("lots"));
        QTest::newRow("bool text") << "checkBox_per_channel_SE" << QVariant(QStringLiteral("maybe"));
        QTest::newRow("colour text") << "button_colorArea_SE" << QVariant(QStringLiteral("red-ish"));
    }
    void badStoredValuesTakeDefaults()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        store().setValue(key, value);
        makeWindow();
        QCOMPARE(w()->comboBox_redeye_blur->currentIndex(), 1);
        QCOMPARE(w()->widget_scale_dpi->resolutionCombo->currentText(), QStringLiteral("300"));
        QCOMPARE(w()->ssw_opacity->spinBox->value(), 255.0);
        QVERIFY(w()->checkBox_per_channel->isChecked());
        QCOMPARE(sheetColor(w()->button_colorArea), QColor(255, 255, 255, 255));
        // A resolution that could divide by zero never shows.
        QVERIFY(w()->widget_scale_dpi->dpi() > 0);
    }

    void addChangeApply()
    {
        w()->setImage(EditWindowFixture::picture(QSize(10, 10), Qt::red), EditWindow::defaultRecord("r.png"),
                      QString());
        changeControls();
        const EditWindowSettings saved = w()->presetFromControls();
        ModalAnswer answerer(typeName(QStringLiteral("Warm")));
        w()->action_add_current_settings->trigger();
        QCOMPARE(answerer.answered, 1);
        QCOMPARE(menuNames(w()), (QStringList{QStringLiteral("Add Current Settings"),
                                              QStringLiteral("Edit..."), QStringLiteral("Warm")}));
        // Other values, and geometry choices that a preset does not touch.
        init();
        // The new window knows no presets, so the saved one is put back by hand. The settings and
        // the names are two lists that run in parallel, and both get their entry before
        // reload_actionGroup_reloadSettings() rebuilds the menu.
        w()->list_EditWindowSettings.append(saved);
        w()->list_EditWindowSettings.last().name = QStringLiteral("Warm");
        w()->list_EditWindowSettings_names.append(qMakePair(QStringLiteral("Warm"), QString()));
        w()->reload_actionGroup_reloadSettings();
        w()->widget_crop_dpi->comboBox_unit->setCurrentIndex(2);
        w()->widget_scale_dpi->resolutionCombo->setCurrentIndex(1);
        w()->widget_resizeCanvas_buttons9->buttonGroup->button(5)->setChecked(true);
        QAbstractButton *tool = f->addTool(3);
        tool->click();
        QVERIFY(w()->presetFromControls() != saved);
        QAction *warm = w()->menu_reloadSettings->actions().last();
        QCOMPARE(warm->text(), QStringLiteral("Warm"));
        warm->trigger();
        EditWindowSettings now = w()->presetFromControls();
        now.name = saved.name;
        QVERIFY(now == saved);
        QCOMPARE(sheetColor(w()->button_replceColor_source).alpha(), 128);
        QVERIFY(!w()->ssw_red->timer.isActive());
        QCOMPARE(w()->widget_crop_dpi->comboBox_unit->currentIndex(), 2);
        QCOMPARE(w()->widget_scale_dpi->resolutionCombo->currentIndex(), 1);
        QCOMPARE(w()->widget_resizeCanvas_buttons9->buttonGroup->checkedId(), 5);
        QCOMPARE(w()->buttonGroup->checkedId(), 3);
    }

    // Choosing a preset shows its picture at once: the checked tool runs with the preset's
    // values, once, as Apply would.
    void presetShowsItsPicture()
    {
        const QImage picture = testsupport::makePicture(QSize(24, 16)).convertToFormat(QImage::Format_ARGB32);
        w()->setImage(picture, EditWindow::defaultRecord(QStringLiteral("p.png")), QString());
        for (SliderSpinWidget *s : {w()->ssw_red, w()->ssw_green, w()->ssw_blue, w()->ssw_alpha})
            putSilently(s, 0);
        f->addTool(EditWindow::RGB)->click();
        QCOMPARE(w()->current_image, picture);
        // Raised silently, so the preset stores 100 while the picture stays untouched. Going back
        // to 0 in the same way leaves the preset as the one source of the 100 expected after the
        // trigger.
        putSilently(w()->ssw_red, 100);
        ModalAnswer answerer(typeName(QStringLiteral("MyPreset")));
        w()->action_add_current_settings->trigger();
        QCOMPARE(answerer.answered, 1);
        putSilently(w()->ssw_red, 0);
        QCOMPARE(w()->current_image, picture);

        QAction *preset = w()->menu_reloadSettings->actions().last();
        QCOMPARE(preset->text(), QStringLiteral("MyPreset"));
        preset->trigger();
        QCOMPARE(w()->ssw_red->spinBox->value(), 100.0);
        // Read straight after trigger() without waiting, so the run has to be finished by then.
        // Apply with the same values must give the same pixels; a run on top of the shown picture
        // would apply the 100 twice.
        const QImage shown = w()->current_image;
        QVERIFY(shown != picture);
        w()->apply_button->click();
        QCOMPARE(w()->current_image, shown);
        // Chosen again, it does not add up.
        preset->trigger();
        QCOMPARE(w()->current_image, shown);
    }

    void existsEmptyAndCase()
    {
        ModalAnswer first(typeName(QStringLiteral("Cool")));
        w()->action_add_current_settings->trigger();
        QString warning, title;
        // One trigger leads through four dialogs. The empty name is asked for again without a
        // warning; Cool is taken already, which brings the warning and then the input once more;
        // cool differs in case and is accepted.
        ModalAnswer again({
            typeName(QString()),
            typeName(QStringLiteral("Cool")),
            testmodal::pressOk(&warning, &title),
            typeName(QStringLiteral("cool")),
        });
        w()->action_add_current_settings->trigger();
        QCOMPARE(again.answered, 4);
        QCOMPARE(title, QStringLiteral("Exists"));
        QCOMPARE(warning, QStringLiteral("Cool exists already\nPlease choose another name."));
        ModalAnswer blanks(typeName(QStringLiteral("  spaced ")));
        w()->action_add_current_settings->trigger();
        ModalAnswer cancel(cancelInput());
        w()->action_add_current_settings->trigger();
        QCOMPARE(cancel.answered, 1);
        QCOMPARE(menuNames(w()).mid(2),
                 (QStringList{QStringLiteral("Cool"), QStringLiteral("cool"), QStringLiteral("  spaced ")}));
    }

    void listEditorRebuildsTheMenu()
    {
        for (const char *name : {"a", "b", "c"}) {
            ModalAnswer add(typeName(QString::fromLatin1(name)));
            w()->action_add_current_settings->trigger();
        }
        QStringList during;
        ModalAnswer editor([&](QWidget *widget) {
            auto *dlg = qobject_cast<UdTableDlg *>(widget);
            QVERIFY(dlg);
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Edit"));
            QVERIFY(dlg->pushButton_insert->isHidden());
            QVERIFY(dlg->pushButton_edit->isHidden());
            QCOMPARE(dlg->width(), 400);
            QCOMPARE(dlg->udTable->rowCount(), 3);
            QCOMPARE(dlg->udTable->item(2, 0)->text(), QStringLiteral("c"));
            // The rows are a, b, c. Removing row 0 leaves b, c, and the menu already shows that
            // while the dialog is open. Then row 1, c, moves up, which gives c, b in the menu and
            // in the window's list.
            dlg->udTable->setCurrentCell(0, 0);
            dlg->pushButton_remove->click();
            during = menuNames(w()).mid(2);
            dlg->udTable->setCurrentCell(1, 0);
            dlg->pushButton_up->click();
            dlg->close();
        });
        w()->action_edit_settings->trigger();
        QCOMPARE(editor.answered, 1);
        QCOMPARE(during, (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(menuNames(w()).mid(2), (QStringList{QStringLiteral("c"), QStringLiteral("b")}));
        QCOMPARE(w()->list_EditWindowSettings.size(), 2);
        QCOMPARE(w()->list_EditWindowSettings.at(0).name, QStringLiteral("c"));
    }

    void removingAllWritesCountZero()
    {
        ModalAnswer add(typeName(QStringLiteral("only")));
        w()->action_add_current_settings->trigger();
        QVERIFY(w()->close());
        // QDataStream writes a list as a four-byte count and then its entries, so more than four
        // bytes means that the preset is really in the file. The emptied list has to replace it
        // further down.
        QVERIFY(QFile(presetPath()).size() > 4);
        w()->init(nullptr);
        ModalAnswer editor([](QWidget *widget) {
            auto *dlg = qobject_cast<UdTableDlg *>(widget);
            dlg->udTable->setCurrentCell(0, 0);
            dlg->pushButton_remove->click();
            dlg->close();
        });
        w()->action_edit_settings->trigger();
        QCOMPARE(menuNames(w()),
                 (QStringList{QStringLiteral("Add Current Settings"), QStringLiteral("Edit...")}));
        QVERIFY(w()->close());
        QFile file(presetPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A count of 0 and nothing after it. An emptied list is written like any other; if the
        // write were skipped, the removed preset would come back at the next opening.
        QCOMPARE(file.readAll(), QByteArray(4, '\0'));
    }

    void presetsSurviveARestart()
    {
        ModalAnswer add(typeName(QStringLiteral("kept")));
        changeControls();
        w()->action_add_current_settings->trigger();
        const EditWindowSettings made = w()->list_EditWindowSettings.at(0);
        w()->modified_flag = false; // the sliders' previews, as above
        QVERIFY(w()->close());
        makeWindow();
        QCOMPARE(menuNames(w()).mid(2), QStringList{QStringLiteral("kept")});
        QVERIFY(w()->list_EditWindowSettings.at(0) == made);
    }

    void unwritableFolderWarnsKeepsOldFileAndCloses()
    {
        if (::geteuid() == 0)
            QSKIP("root writes into every folder");
        ModalAnswer add(typeName(QStringLiteral("first")));
        w()->action_add_current_settings->trigger();
        QVERIFY(w()->close());
        QFile old(presetPath());
        QVERIFY(old.open(QIODevice::ReadOnly));
        const QByteArray bytes = old.readAll();
        old.close();
        w()->init(nullptr);
        ModalAnswer add2(typeName(QStringLiteral("second")));
        w()->action_add_current_settings->trigger();
        // Only the folder loses its write permission; the old file itself stays writable. The
        // failure expected here therefore means that saving needs a new file in the folder and
        // does not write into the old one.
        QVERIFY(QFile::setPermissions(dataDir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QString text, title;
        ModalAnswer warning(testmodal::pressOk(&text, &title));
        // The result is kept and checked only after the permissions are back. A check that failed
        // before that would return at once and leave a folder that later tests and the removal of
        // the temporary directory could not write to.
        const bool closed = w()->close();
        QFile::setPermissions(dataDir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(closed);
        QCOMPARE(title, QStringLiteral("Failed"));
        QVERIFY(text.startsWith(QStringLiteral("Could not save ") + presetPath() + QStringLiteral("\n")));
        QVERIFY(text.size() > QStringLiteral("Could not save \n").size() + presetPath().size());
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), bytes);
        // Still in memory for the next close.
        QCOMPARE(w()->list_EditWindowSettings.size(), 2);
    }

    void unreadableFileIsNotOverwritten()
    {
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        QFile file(presetPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A count of 1 with no entry after it. A window without presets would write four zero
        // bytes, so the 1 tells an untouched file from an overwritten one.
        file.write(QByteArray::fromHex("00000001"));
        file.close();
        // Write permission alone: the file cannot be read but could well be replaced. The window
        // has to note this in presets_unreadable while it is made and hold back its write at the
        // close.
        QVERIFY(QFile::setPermissions(presetPath(), QFileDevice::WriteOwner));
        makeWindow();
        QVERIFY(w()->presets_unreadable);
        QVERIFY(w()->close());
        QFile::setPermissions(presetPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray::fromHex("00000001"));
    }

    void damagedFileKeepsWhatItHolds()
    {
        EditWindowSettings one;
        one.name = QStringLiteral("one");
        one.ssw_red = 12;
        QByteArray data;
        {
            QDataStream out(&data, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_5_6);
            out << QList<EditWindowSettings>{one};
        }
        // The count is stored with its high byte first, so 00 00 00 01 becomes 00 00 00 09. The
        // cut then takes the last 20 bytes off the one entry there is; its name and ssw_red must
        // survive, and the eight claimed but missing entries must not appear in the menu.
        data[3] = char(9); // claims nine
        data.chop(20);
        QFile file(presetPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
        file.close();
        makeWindow();
        QCOMPARE(menuNames(w()).mid(2), QStringList{QStringLiteral("one")});
        QCOMPARE(w()->list_EditWindowSettings.at(0).ssw_red, 12);
    }
};

VEMLARIX_TEST_MAIN(TestEditSettings)
#include "tst_editsettings.moc"
