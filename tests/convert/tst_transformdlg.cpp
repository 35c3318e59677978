/*
 * Checks the window where the transforms of a conversion are chosen, ordered and set up. A table
 * of check boxes gives the order, and a stack of pages holds the settings, each transform's group
 * being enabled by its box. Pixel fields, print fields, unit and resolution are kept in step by
 * the dialog, and the conversion between them is tested both alone and through typed keys. Where a
 * signal comes from user action only, a test clicks, types, emits the signal or calls the slot
 * itself, because setting a value in code would not start the same path.
 */
#include "transformfixture.h"

#include "layoutcheck.h"
#include "modalanswers.h"

#include "widgets/buttons9widget.h"
#include "widgets/sliderspinwidget.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

using namespace transformtest;

namespace {

// Picks this colour in the platform colour dialog.
ModalAnswers::Handler pickColor(const QColor &color)
{
    // The colour is captured by value, as the handler runs later inside the dialog. Another kind
    // of window is rejected so that it does not block the test.
    return [color](QWidget *w) {
        auto *dialog = qobject_cast<QColorDialog *>(w);
        if (!dialog) {
            static_cast<QDialog *>(w)->reject();
            return;
        }
        dialog->setCurrentColor(color);
        dialog->accept();
    };
}

} // namespace

class TestTransformDlg : public QObject
{
    Q_OBJECT

private slots:
    // Every page of the window, in each canvas mode, can be read: no control covers a title or
    // another control, and no text is cut.
    void everyPageCanBeRead()
    {
        Fixture f;
        TransformDlg *window = f.dlg->transformDialog;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QStringList problems;
        // Each mode hides the other mode's group, so one pass would leave one of the two groups
        // unread. The window is shown first because the layout gets its real sizes then.
        for (QRadioButton *mode : {f.dlg->radioButton_resize_wh, f.dlg->radioButton_resize_addSpace}) {
            mode->click();
            problems << layoutcheck::problemsOnEveryPage(window);
        }
        // Pages that do not depend on the mode report the same problem in both passes.
        problems.removeDuplicates();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The watermark picture's path only shows the chosen file: it takes no typing, and Return in
    // it leaves the window open.
    void watermarkPathIsShownOnly()
    {
        Fixture f;
        TransformDlg *window = f.dlg->transformDialog;
        window->show();
        // Keyboard focus needs an active window, and the field can take it only on the current
        // page with its group enabled. Without the focus check the empty text below would prove
        // nothing.
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        QLineEdit *path = f.ui().lineEdit_watermark_dirfn;
        f.ui().stackedWidget->setCurrentWidget(f.ui().groupBox_watermark_main->parentWidget());
        f.ui().groupBox_watermark_main->setEnabled(true);
        path->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(path));
        QTest::keyClicks(path, QStringLiteral("/tmp/mark.png"));
        QCOMPARE(path->text(), QString());
        QTest::keyClick(path, Qt::Key_Return);
        QVERIFY(window->isVisible());
        // The result is 0 for a rejected dialog as well, so it is the visibility check that shows
        // the window is still open.
        QCOMPARE(window->result(), 0);
    }

    void rotateChoicesHaveNoLeadingBlank()
    {
        Fixture f;
        const Ui::TransformDlg &t = f.ui();
        for (QRadioButton *choice :
             {t.radioButton_rotate_right, t.radioButton_rotate_left, t.radioButton_rotate_180})
            QCOMPARE(choice->text(), choice->text().trimmed());
        QCOMPARE(t.radioButton_rotate_180->text(), QStringLiteral("180 degree"));
    }

    void buttonOpensTheWindow()
    {
        Fixture f;
        QVERIFY(f.dlg->pushButton_transforms->isEnabled());
        QString title;
        // The click returns once the handler has closed the window, so the title is filled in by
        // the time it is compared.
        ModalAnswers modals({[&title](QWidget *w) {
            title = w->windowTitle();
            static_cast<QDialog *>(w)->reject();
        }});
        f.dlg->pushButton_transforms->click();
        QCOMPARE(modals.left(), 0);
        QCOMPARE(title, QStringLiteral("Select Transforms to Perform"));
        // Cancel keeps what the pages hold.
        QCOMPARE(modals.unexpected, 0);
    }

    void freshWindow()
    {
        Fixture f;
        Ui::TransformDlg &t = f.ui();
        QCOMPARE(t.stackedWidget->count(), 8);
        QCOMPARE(t.stackedWidget->currentIndex(), 0);
        for (QGroupBox *box :
             {t.groupBox_rotate_main, t.groupBox_crop_main, t.groupBox_scale_main, t.groupBox_resize_main,
              t.groupBox_effects_main, t.groupBox_watermark_main, t.groupBox_text_main}) {
            QVERIFY(!box->isEnabled());
            // The style names the box by its object name, so the border is removed from the outer
            // group alone and not from the group boxes inside it.
            QCOMPARE(box->styleSheet(), QStringLiteral("QGroupBox#%1{border:0px;}").arg(box->objectName()));
        }
        QCOMPARE(t.stackedWidget_scale->currentIndex(), 0);
        QVERIFY(t.radioButton_scale_wh->isChecked());
        QVERIFY(f.dlg->radioButton_resize_wh->isChecked());
        // The window has not been shown, so isVisible() would be false for all its controls.
        // isHidden() tells whether this one was hidden on purpose.
        QVERIFY(f.dlg->groupBox_resize_addSpace->isHidden());
        // The canvas anchor's stored default, the centre.
        QCOMPARE(f.dlg->widget_resizeCanvas_buttons9->buttonGroup->checkedId(), 4);
        // Both default to 8, the bottom right corner, unlike the canvas anchor.
        QCOMPARE(f.dlg->widget_watermark_buttons9->buttonGroup->checkedId(), 8);
        QCOMPARE(f.dlg->widget_text_buttons9->buttonGroup->checkedId(), 8);
        QVERIFY(t.pushButton_text_shadow_color->isHidden());
        QVERIFY(t.checkBox_text_shadow->isHidden());
        // Splitting at line breaks gives one part more than there are breaks, so the help text has
        // six of them.
        QCOMPARE(t.label_text_help->text().split(QLatin1Char('\n')).size(), 7);
        QCOMPARE(f.dlg->ssw_hue->spinBox->value(), 0.0);
        QCOMPARE(f.dlg->ssw_enhanceRgb->spinBox->maximum(), 49.0);
        QCOMPARE(f.dlg->ssw_enhanceRgb->spinBox->minimum(), 0.0);
        QCOMPARE(f.table()->checkedTransforms(), QStringList());
    }

    void tableRows()
    {
        Fixture f;
        TransformTableWidget *table = f.table();
        QCOMPARE(table->rowCount(), 7);
        QCOMPARE(table->columnCount(), 1);
        const QStringList labels{"Rotate", "Crop", "Scale", "Resize", "Effects", "Watermark", "Text"};
        for (int row = 0; row < 7; ++row) {
            QCOMPARE(table->checkBoxAt(row)->objectName(), TransformTableWidget::transformNames().at(row));
            QCOMPARE(table->checkBoxAt(row)->text(), labels.at(row));
        }
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Order of Transform"));
        // Rows run from 0 to 6, so a source of -1 and a target of 7 are both refused.
        QVERIFY(!table->move_row(-1, 0));
        QVERIFY(!table->move_row(6, 7));
    }

    void checkedInTableOrder()
    {
        Fixture f;
        // The boxes are ticked in reverse order on purpose: the list follows the table's rows, not
        // the order of ticking.
        for (const char *name : {"checkBox_text", "checkBox_crop", "checkBox_rotate"})
            f.check(QLatin1String(name));
        QCOMPARE(f.table()->checkedTransforms(),
                 (QStringList{"checkBox_rotate", "checkBox_crop", "checkBox_text"}));
        f.table()->setCurrentCell(6, 0);
        // The current row moves with the box, so repeated calls carry the same transform: from row
        // 6 it reaches row 5 after the first call and row 0 after the sixth.
        for (int i = 0; i < 6; ++i) {
            f.table()->up();
            QCOMPARE(f.table()->currentRow(), 5 - i);
            QCOMPARE(f.table()->checkBoxAt(5 - i)->objectName(), QStringLiteral("checkBox_text"));
        }
        QCOMPARE(f.table()->checkedTransforms(),
                 (QStringList{"checkBox_text", "checkBox_rotate", "checkBox_crop"}));
        // A further step up from row 0 changes nothing, and the tick has come along through the
        // moves.
        f.table()->up();
        QCOMPARE(f.table()->currentRow(), 0);
        QCOMPARE(f.table()->checkBoxAt(0)->objectName(), QStringLiteral("checkBox_text"));
        QVERIFY(f.table()->checkBoxAt(0)->isChecked());
        // Down on the last row changes nothing; an unchecked row passes a checked one unchanged.
        f.table()->setCurrentCell(6, 0);
        f.table()->down();
        QCOMPARE(f.table()->checkBoxAt(6)->objectName(), QStringLiteral("checkBox_watermark"));
        // The order is now text, rotate, crop, scale, resize, effects, watermark. Moving row 1
        // down swaps rotate with crop, and rotate keeps its tick at row 2.
        f.table()->setCurrentCell(1, 0);
        f.table()->down();
        QCOMPARE(f.table()->checkBoxAt(2)->objectName(), QStringLiteral("checkBox_rotate"));
        QVERIFY(f.table()->checkBoxAt(2)->isChecked());
        QCOMPARE(f.table()->checkBoxAt(1)->objectName(), QStringLiteral("checkBox_crop"));
        f.table()->setCurrentCell(3, 0); // scale, unchecked, past resize
        f.table()->down();
        QVERIFY(!f.table()->checkBoxAt(4)->isChecked());
        QCOMPARE(f.table()->checkBoxAt(4)->objectName(), QStringLiteral("checkBox_scale"));
    }

    void clickingABoxShowsItsPage()
    {
        Fixture f;
        f.dlg->transformDialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.dlg->transformDialog));
        f.dlg->transformDialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.dlg->transformDialog));
        QCheckBox *box = f.table()->checkBoxAt(f.rowOf(QStringLiteral("checkBox_watermark")));
        // The click is aimed 8 pixels from the left edge at half height, where the tick square is,
        // because the widget may be wider than its contents.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QVERIFY(box->isChecked());
        QCOMPARE(f.table()->currentRow(), 5);
        QCOMPARE(f.ui().stackedWidget->currentIndex(), 5);
        QVERIFY(f.ui().groupBox_watermark_main->isEnabled());
        // Unticking keeps the page in view but disables its group, so the settings can still be
        // seen.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QVERIFY(!box->isChecked());
        QCOMPARE(f.ui().stackedWidget->currentIndex(), 5);
        QVERIFY(!f.ui().groupBox_watermark_main->isEnabled());
        // Selecting a row shows its page by its box.
        f.table()->setFocus();
        f.check(QStringLiteral("checkBox_scale"));
        f.table()->setCurrentCell(2, 0);
        QCOMPARE(f.ui().stackedWidget->currentIndex(), 2);
        QVERIFY(f.ui().groupBox_scale_main->isEnabled());
        f.dlg->transformDialog->hide();
    }

    // Units are 0 for centimetres, 1 for millimetres and 2 for inches. 100 pixels at 72 dpi are
    // 1.389 inches, or 3.528 cm, shown as 3.53. Millimetres get one decimal, the others two. A
    // lone minus sign, as seen while a number is being typed, counts as zero, but an empty field
    // stays empty.
    void units_data()
    {
        QTest::addColumn<QString>("pixels");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QString>("length");
        QTest::newRow("cm") << "100" << 0 << 72 << "3.53";
        QTest::newRow("mm") << "100" << 1 << 72 << "35.3";
        QTest::newRow("inch") << "100" << 2 << 72 << "1.39";
        QTest::newRow("negative") << "-100" << 0 << 72 << "-3.53";
        QTest::newRow("lone minus") << "-" << 0 << 72 << "0.00";
        QTest::newRow("empty") << "" << 0 << 72 << "";
    }
    void units()
    {
        QFETCH(QString, pixels);
        QFETCH(int, unit);
        QFETCH(int, dpi);
        QFETCH(QString, length);
        QCOMPARE(ConvertDlg::pixelsToLength(pixels, unit, dpi), length);
    }

    // The result is cut to whole pixels: 10 cm at 96 dpi is 377.95 and gives 377. 0.35 has no
    // exact binary form, so 0.35 * 120 may come out a hair below 42 and still must not become 41.
    // Letters count as zero, and empty stays empty.
    void lengths_data()
    {
        QTest::addColumn<QString>("length");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QString>("pixels");
        QTest::newRow("3.53 cm at 72") << "3.53" << 0 << 72 << "100";
        QTest::newRow("10 cm at 96 cuts") << "10" << 0 << 96 << "377";
        QTest::newRow("0.35 inch at 120 lifts") << "0.35" << 2 << 120 << "42";
        QTest::newRow("letters") << "abc" << 0 << 72 << "0";
        QTest::newRow("empty") << "" << 1 << 300 << "";
    }
    void lengths()
    {
        QFETCH(QString, length);
        QFETCH(int, unit);
        QFETCH(int, dpi);
        QFETCH(QString, pixels);
        QCOMPARE(ConvertDlg::lengthToPixels(length, unit, dpi), pixels);
    }

    void fieldsFollowEachOther()
    {
        Fixture f;
        Ui::TransformDlg &t = f.ui();
        // Keys sent to a disabled field are ignored, and the pages start out disabled.
        for (QGroupBox *page : {t.groupBox_crop_main, t.groupBox_scale_main, t.groupBox_resize_main})
            page->setEnabled(true);
        for (QComboBox *dpi : {t.comboBox_crop_dpi, t.comboBox_scale_dpi, f.dlg->comboBox_resize_prt_dpi})
            dpi->setCurrentIndex(0); // 72
        t.lineEdit_crop_pixel_x->setEnabled(true);
        // Text set in code does not count as typing. The matching print field is therefore
        // expected only after the keys in the next line, with 300 / 72 * 2.54 = 10.58.
        t.lineEdit_crop_pixel_w->setText(QStringLiteral("300"));
        QTest::keyClicks(t.lineEdit_crop_pixel_x, QStringLiteral("100"));
        // All four print fields follow, also those of fields not touched.
        QCOMPARE(t.lineEdit_crop_prt_x->text(), QStringLiteral("3.53"));
        QCOMPARE(t.lineEdit_crop_prt_w->text(), QStringLiteral("10.58"));
        QCOMPARE(t.lineEdit_crop_prt_y->text(), QString());
        // A new unit rewrites the print fields from the pixels: the same 100 pixels read 35.3 mm.
        t.comboBox_crop_mmcm->setCurrentIndex(1);
        QCOMPARE(t.lineEdit_crop_prt_x->text(), QStringLiteral("35.3"));
        QTest::keyClicks(t.lineEdit_scale_prt_w, QStringLiteral("10"));
        QCOMPARE(t.lineEdit_scale_pixel_w->text(), QStringLiteral("283"));
        // 283 pixels are 7.49 cm at 96 dpi. The pixels are what is kept, so the earlier 10 cm is
        // not restored.
        t.comboBox_scale_dpi->setCurrentIndex(1); // the print field follows the unchanged pixels
        QCOMPARE(t.lineEdit_scale_prt_w->text(), QStringLiteral("7.49"));
        QCOMPARE(t.lineEdit_scale_pixel_w->text(), QStringLiteral("283"));
        t.lineEdit_scale_prt_w->clear();
        // The same 10 cm now gives 377 pixels instead of 283, so the new resolution is used in
        // this direction as well.
        QTest::keyClicks(t.lineEdit_scale_prt_w, QStringLiteral("10"));
        QCOMPARE(t.lineEdit_scale_pixel_w->text(), QStringLiteral("377"));
        // Clearing a print field clears its pixel field.
        t.lineEdit_scale_prt_w->selectAll();
        QTest::keyClick(t.lineEdit_scale_prt_w, Qt::Key_Backspace);
        QCOMPARE(t.lineEdit_scale_pixel_w->text(), QString());
        // Letters are refused in a pixel field.
        QTest::keyClicks(f.dlg->lineEdit_resize_pixel_width, QStringLiteral("a-5b"));
        QCOMPARE(f.dlg->lineEdit_resize_pixel_width->text(), QStringLiteral("-5"));
        QCOMPARE(f.dlg->lineEdit_resize_prt_width->text(), QStringLiteral("-0.18"));
    }

    void startPositionBoxesAgree_data()
    {
        QTest::addColumn<bool>("fromPrint");
        QTest::newRow("pixels box") << false;
        QTest::newRow("print box") << true;
    }
    // The two boxes stand for one setting. Clicking either of them must change both, together with
    // the four position fields, in the pixel group and the print group alike.
    void startPositionBoxesAgree()
    {
        QFETCH(bool, fromPrint);
        Fixture f;
        Ui::TransformDlg &t = f.ui();
        t.groupBox_crop_main->setEnabled(true);
        QCheckBox *box = fromPrint ? t.checkBox_crop_startPos_prtSize : t.checkBox_crop_startPos_pixel;
        QCheckBox *other = fromPrint ? t.checkBox_crop_startPos_pixel : t.checkBox_crop_startPos_prtSize;
        for (bool on : {true, false}) {
            box->click();
            QCOMPARE(box->isChecked(), on);
            QCOMPARE(other->isChecked(), on);
            for (QLineEdit *e : {t.lineEdit_crop_pixel_x, t.lineEdit_crop_pixel_y, t.lineEdit_crop_prt_x,
                                 t.lineEdit_crop_prt_y})
                QCOMPARE(e->isEnabled(), on);
        }
    }

    void percentDisablesThePixelGroups()
    {
        Fixture f;
        Ui::TransformDlg &t = f.ui();
        t.groupBox_crop_main->setEnabled(true);
        t.groupBox_crop_inPercent->setChecked(true);
        // setChecked() does not emit clicked(), so the slot is called by hand after the state is
        // set. The order matters, because the slot reads the state.
        f.dlg->groupBox_crop_inPercent_clicked();
        QVERIFY(!t.groupBox_crop_inPixels->isEnabled());
        QVERIFY(!t.groupBox_crop_inPtr->isEnabled());
        QVERIFY(!t.checkBox_crop_match_long_side->isEnabled());
        t.groupBox_crop_inPercent->setChecked(false);
        f.dlg->groupBox_crop_inPercent_clicked();
        QVERIFY(t.groupBox_crop_inPixels->isEnabled());
        QVERIFY(t.checkBox_crop_match_long_side->isEnabled());
    }

    void modes_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("width height") << 0;
        QTest::newRow("percent") << 1;
        QTest::newRow("mega pixels") << 2;
        QTest::newRow("one side") << 3;
    }
    void modes()
    {
        QFETCH(int, id);
        Fixture f;
        // click() does nothing on a disabled button, so the group is enabled first.
        f.ui().groupBox_scale_main->setEnabled(true);
        f.dlg->buttonGroup_scale->button(id)->click();
        // Button ids and page numbers must stay the same, as the id picks the page.
        QCOMPARE(f.ui().stackedWidget_scale->currentIndex(), id);
    }

    void canvasModes()
    {
        Fixture f;
        ConvertDlg *d = f.dlg.get();
        f.ui().groupBox_resize_main->setEnabled(true);
        d->radioButton_resize_addSpace->click();
        QVERIFY(d->groupBox_resize_wh->isHidden());
        QVERIFY(!d->groupBox_resize_addSpace->isHidden());
        d->radioButton_resize_wh->click();
        QVERIFY(!d->groupBox_resize_wh->isHidden());
        QVERIFY(d->groupBox_resize_addSpace->isHidden());
        // Entry 1 is percent, which has no printed length, so the print field and the resolution
        // label go. Entry 0 brings the print controls back.
        d->comboBox_resize_pixel_percent->setCurrentIndex(1);
        QVERIFY(d->lineEdit_resize_prt_width->isHidden());
        QVERIFY(d->label_resize_dpi->isHidden());
        d->comboBox_resize_pixel_percent->setCurrentIndex(0);
        QVERIFY(!d->lineEdit_resize_prt_width->isHidden());
        QVERIFY(!d->comboBox_resize_prt_dpi->isHidden());
    }

    void topLeftReplacesTheAnchor()
    {
        Fixture f;
        Ui::TransformDlg &t = f.ui();
        t.groupBox_watermark_main->setEnabled(true);
        t.groupBox_text_main->setEnabled(true);
        for (auto pair : {qMakePair(t.groupBox_watermark_topLeft, t.groupBox_watermark_buttons9),
                          qMakePair(t.groupBox_text_topLeft, t.groupBox_text_buttons9)}) {
            pair.first->setChecked(true);
            // Changing the state in code does not emit clicked(), so the signal is sent by hand to
            // reach the dialog's slot.
            emit pair.first->clicked(true);
            QVERIFY(!pair.second->isEnabled());
            pair.first->setChecked(false);
            emit pair.first->clicked(false);
            QVERIFY(pair.second->isEnabled());
        }
        // Disabling the anchor buttons keeps their choice, so the old anchor applies again once
        // the top left position is switched off.
        QCOMPARE(f.dlg->widget_watermark_buttons9->buttonGroup->checkedId(), 8);
    }

    void textAlphaSurvivesANewColour()
    {
        Fixture f;
        Ui::TransformDlg &t = f.ui();
        t.horizontalSlider_text_alpha->setValue(120);
        {
            ModalAnswers modals({pickColor(QColor(10, 20, 30))});
            f.dlg->pushButton_text_fontColor_clicked();
            QCOMPARE(modals.left(), 0);
        }
        // The picked colour has an alpha of 255, yet the result has 120: red, green and blue come
        // from the dialog and the opacity stays with the slider.
        QCOMPARE(f.dlg->text_font_color, QColor(10, 20, 30, 120));
        QCOMPARE(t.pushButton_text_fontColor->styleSheet(),
                 QStringLiteral("QPushButton {background: rgba(10, 20, 30, 120);}"));
        // Moving the slider repaints the button at once, with the colour kept even at alpha 0.
        t.horizontalSlider_text_alpha->setValue(0);
        QCOMPARE(t.pushButton_text_fontColor->styleSheet(),
                 QStringLiteral("QPushButton {background: rgba(10, 20, 30, 0);}"));
        // A cancelled dialog changes nothing.
        {
            ModalAnswers cancel({ModalAnswers::reject()});
            f.dlg->pushButton_text_bgColor_clicked();
            QCOMPARE(cancel.left(), 0);
        }
        QCOMPARE(f.dlg->text_bg_color.alpha(), t.horizontalSlider_text_bg_alpha->value());
        ModalAnswers shadow({pickColor(QColor(1, 2, 3))});
        f.dlg->pushButton_text_shadow_color_clicked();
        // The shadow colour does not take its alpha from the text slider, which is at 0 by now,
        // and keeps the 255 of the picked colour.
        QCOMPARE(f.dlg->text_shadow_color, QColor(1, 2, 3, 255));
    }

    void cancelledFontKeepsTheFont()
    {
        Fixture f;
        // The size is set in code to an uncommon value, so a dialog that put back some default
        // font would be noticed.
        f.dlg->text_font = QFont(QStringLiteral("Serif"), 31);
        ModalAnswers modals({ModalAnswers::reject()});
        f.dlg->pushButton_text_font_clicked();
        QCOMPARE(modals.left(), 0);
        QCOMPARE(f.dlg->text_font.pointSize(), 31);
    }

    // Button ids are 1 for centred and 2 for right. Qt's AlignCenter joins the horizontal and the
    // vertical centre flags, so the whole value is compared.
    void alignment_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("alignment");
        QTest::newRow("three paragraphs centred") << "one\ntwo\nthree" << 1 << int(Qt::AlignCenter);
        QTest::newRow("right") << "a\nb" << 2 << int(Qt::AlignRight);
        QTest::newRow("empty text") << "" << 1 << int(Qt::AlignCenter);
    }
    void alignment()
    {
        QFETCH(QString, text);
        QFETCH(int, id);
        QFETCH(int, alignment);
        Fixture f;
        QTextEdit *edit = f.ui().textEdit_text;
        edit->setPlainText(text);
        f.ui().groupBox_text_main->setEnabled(true);
        f.dlg->buttonGroup_text_alignment->button(id)->click();
        int blocks = 0;
        // Alignment is stored per paragraph, so the blocks are walked one by one. An
        // implementation that changed just the paragraph at the cursor would fail on the rows with
        // several.
        for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next(), ++blocks)
            QCOMPARE(int(b.blockFormat().alignment()), alignment);
        // One line break separates two paragraphs, and an empty document still has one.
        QCOMPARE(blocks, qMax(1, text.count(QLatin1Char('\n')) + 1));
        // The cursor ends up after the last character. characterCount() includes the closing
        // paragraph mark, so for two one-letter lines it is 4 and the last position is 3.
        QCOMPARE(edit->textCursor().position(), edit->document()->characterCount() - 1);
    }

    void watermarkRefreshWaitsForTheLastChange()
    {
        Fixture f;
        f.ui().groupBox_watermark_main->setEnabled(true);
        QSlider *slider = f.ui().horizontalSlider_watermark_alpha;
        // The timer's signal stands for a refresh, so no watermark picture is needed.
        QSignalSpy refreshes(f.dlg->timer_watermark, &QTimer::timeout);
        // Ten changes follow each other with no event loop in between. A single shot timer that is
        // started again for each change fires once, 500 ms after the last one.
        for (int v = 200; v < 210; ++v)
            slider->setValue(v);
        QCOMPARE(f.ui().spinBox_watermark_alpha->value(), 209);
        QVERIFY(f.dlg->timer_watermark->isActive());
        QVERIFY(f.dlg->timer_watermark->isSingleShot());
        QCOMPARE(f.dlg->timer_watermark->interval(), 500);
        // No refresh can have come yet, because timers fire only while events are processed;
        // wait() does that.
        QCOMPARE(refreshes.count(), 0);
        QVERIFY(refreshes.wait(kTryTimeout));
        QCOMPARE(refreshes.count(), 1);
        // The timer must be at rest here, otherwise finding it active after the typing below would
        // show nothing.
        QVERIFY(!f.dlg->timer_watermark->isActive());
        // A pixel field rewritten from its print field restarts it too.
        f.ui().groupBox_watermark_resize->setChecked(true);
        QTest::keyClicks(f.ui().lineEdit_watermark_prt_w, QStringLiteral("1"));
        QVERIFY(!f.ui().lineEdit_watermark_pixel_w->text().isEmpty());
        QVERIFY(f.dlg->timer_watermark->isActive());
        // Slider and spin box follow each other: the loop above tested one direction and this
        // tests the other.
        f.ui().spinBox_watermark_alpha->setValue(17);
        QCOMPARE(slider->value(), 17);
    }
};

VEMLARIX_TEST_MAIN(TestTransformDlg)
#include "tst_transformdlg.moc"
