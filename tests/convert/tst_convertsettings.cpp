/*
 * Checks how the conversion dialog keeps its widget values in a QSettings store between runs. The
 * usual path is to open a Fixture, change widgets, and end with close(), which writes the values,
 * or reject(), which does not. A later Fixture(true) then shows the stored values again, and the
 * reset buttons put one group back to its defaults. The tests share that one store, so init()
 * empties it before each of them runs.
 */
#include "transformfixture.h"

#include "widgets/addspacewidget.h"
#include "widgets/buttons9widget.h"
#include "widgets/colorbuttonwidget.h"
#include "widgets/sliderspinwidget.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTextEdit>

using namespace transformtest;

namespace {

// A fresh QSettings object sees what the dialog wrote, because objects opened on the same store
// within one process share their data.
bool stored(const QString &key)
{
    return QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_convert")).contains(key);
}

QStringList storedKeys()
{
    return QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_convert")).allKeys();
}

// Asks QSettings for the file's place, so tests can look at the file itself and not just at the
// keys.
QString storeFile()
{
    return QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_convert")).fileName();
}

} // namespace

class TestConvertSettings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. The temporary QSettings
    // syncs when it is destroyed, so the file is removed after the clearing; in the other order it
    // could be written again, and cancelWritesNothing needs it absent.
    void init()
    {
        QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_convert")).clear();
        QFile::remove(storeFile());
    }

    // Guards the other tests: init() clears this store, so it must lie under the test home and not
    // among a user's real settings.
    void storeLivesInTheTestHome()
    {
        QVERIFY(storeFile().startsWith(testsupport::homePath()));
        QVERIFY(storeFile().endsWith(QStringLiteral("/turva_convert.conf")));
    }

    // With an empty store the widgets must show built-in defaults. The values here are also what
    // the reset tests expect, such as quality 91 and image format RGB32.
    void defaults()
    {
        Fixture f;
        ConvertDlg *d = f.dlg.get();
        Ui::TransformDlg &t = f.ui();
        QCOMPARE(d->comboBox_overwrite->currentIndex(), 0);
        QVERIFY(d->checkBox_keep_original_date->isChecked());
        QVERIFY(!d->checkBox_embed_tiption->isChecked());
        QVERIFY(!d->checkBox_delete_original->isChecked());
        QCOMPARE(d->spinBox_quality->value(), 91);
        QVERIFY(!d->checkBox_progressiveScan->isChecked());
        QVERIFY(d->checkBox_optimized->isChecked());
        QCOMPARE(d->comboBox_compression->currentText(), QStringLiteral("5"));
        QVERIFY(!d->checkBox_compression->isChecked());
        QCOMPARE(t.spinBox_crop_end_x->value(), 100);
        QCOMPARE(t.spinBox_crop_end_y->value(), 100);
        QCOMPARE(t.comboBox_crop_dpi->currentText(), QStringLiteral("300"));
        QCOMPARE(t.spinBox_scale_w->value(), 100);
        QCOMPARE(t.spinBox_scale_h->value(), 100);
        QVERIFY(t.checkBox_scale_keepAspectRatio->isChecked());
        QCOMPARE(d->widget_watermark_buttons9->buttonGroup->checkedId(), 8);
        QCOMPARE(d->widget_text_buttons9->buttonGroup->checkedId(), 8);
        // Id 4 is the centre of the nine anchors; the canvas test in tst_converttransforms.cpp
        // uses it to centre a picture.
        QCOMPARE(d->widget_resizeCanvas_buttons9->buttonGroup->checkedId(), 4);
        QCOMPARE(d->widget_resizeCanvas_bgColor->bgColor, QColor(255, 255, 255, 255));
        QCOMPARE(d->widget_resizeCanvas_bgColor->spinBox_alpha->value(), 255);
        QCOMPARE(d->text_font.family(), QStringLiteral("Arial"));
        QCOMPARE(d->text_font.pointSize(), 20);
        QVERIFY(!d->text_font.bold() && !d->text_font.italic());
        QCOMPARE(d->text_font_color, QColor(0, 0, 255, 200));
        QCOMPARE(d->text_bg_color, QColor(255, 255, 255, 200));
        // The button's colour is carried as style sheet text, which is compared exactly, so even a
        // changed space fails here.
        QCOMPARE(t.pushButton_text_fontColor->styleSheet(),
                 QStringLiteral("QPushButton {background: rgba(0, 0, 255, 200);}"));
        QVERIFY(t.pushButton_text_alightRight->isChecked());
        QCOMPARE(t.textEdit_text->alignment(), Qt::AlignRight);
        QVERIFY(t.checkBox_text_smartSizeHint->isChecked());
        // isHidden() is used because isVisible() is false for any child of a window that has not
        // been shown, and so would prove nothing.
        QVERIFY(t.pushButton_text_shadow_color->isHidden());
        QCOMPARE(t.horizontalSlider_watermark_alpha->value(), 255);
        QVERIFY(t.checkBox_watermark_keep_aspect->isChecked());
        // These fields start empty and not at zero; a typed zero has an effect of its own in the
        // scale and crop tests.
        for (QLineEdit *e : {t.lineEdit_crop_pixel_w, t.lineEdit_scale_pixel_w, t.lineEdit_watermark_dirfn,
                             d->lineEdit_resize_pixel_width})
            QVERIFY(e->text().isEmpty());
        QCOMPARE(d->ssw_hue->spinBox->value(), 0.0);
        QCOMPARE(d->comboBox_imageFormat->currentText(), QStringLiteral("RGB32"));
    }

    // Closing an untouched dialog writes the defaults too, not just changed values. The inner
    // block destroys the dialog before the store is read.
    void closeWritesEveryValue()
    {
        {
            Fixture f;
            f.dlg->close();
        }
        QSettings s(QStringLiteral("turvanelo"), QStringLiteral("turva_convert"));
        // The total over all groups: storing one more widget, or dropping one, has to be matched
        // here.
        QCOMPARE(s.allKeys().size(), 117);
        // childGroups() returns the names sorted, so this list must stay in alphabetical order.
        QCOMPARE(s.childGroups(), (QStringList{"crop", "effects", "resize", "rotate", "saveOptions", "scale",
                                               "text", "watermark"}));
        // The four margins are stored one by one, with the spin box index as part of the key.
        for (int i = 0; i < 4; ++i)
            QVERIFY(s.contains(QStringLiteral("resize/widget_resizeCanvas_addspace_spinbox[%1]_SE").arg(i)));
        // Hue is left out of the store on purpose of the check: valuesComeBack sets it to 40 and
        // finds 0 after reopening.
        QVERIFY(!s.contains(QStringLiteral("effects/ssw_hue_SE")));
        QCOMPARE(s.value(QStringLiteral("saveOptions/spinBox_quality_SE")).toInt(), 91);
    }

    // Leaving through reject() must drop the changed quality and must not even create the store
    // file.
    void cancelWritesNothing()
    {
        {
            Fixture f;
            f.dlg->spinBox_quality->setValue(40);
            f.dlg->reject();
        }
        QVERIFY(storedKeys().isEmpty());
        QVERIFY(!QFileInfo::exists(storeFile()));
    }

    // Sets values in one dialog, closes it and reads them in a second one. Besides the plain
    // values it checks that linked widgets agree after loading, since restoring them one after
    // another also fires their change handlers.
    void valuesComeBack()
    {
        {
            Fixture f;
            f.dlg->ssw_gamma->spinBox->setValue(25);
            f.dlg->ssw_hue->spinBox->setValue(40);
            f.dlg->spinBox_quality->setValue(55);
            f.ui().lineEdit_crop_pixel_w->setText(QStringLiteral("321"));
            f.ui().checkBox_crop_startPos_pixel->setChecked(true);
            f.ui().groupBox_crop_inPercent->setChecked(true);
            f.dlg->widget_resizeCanvas_addspace->spinBox[TblrWidget::Right]->setValue(17);
            f.dlg->widget_text_buttons9->buttonGroup->button(2)->setChecked(true);
            // The line break and the dollar sign have to survive the round trip through the store.
            f.ui().textEdit_text->setPlainText(QStringLiteral("$B\nsecond"));
            f.ui().groupBox_text_topLeft->setChecked(true);
            f.dlg->close();
        }
        Fixture f(true);
        Ui::TransformDlg &t = f.ui();
        QCOMPARE(f.dlg->ssw_gamma->spinBox->value(), 25.0);
        QCOMPARE(f.dlg->ssw_hue->spinBox->value(), 0.0);
        QCOMPARE(f.dlg->spinBox_quality->value(), 55);
        // 321 pixels at 300 per inch are 1.07 inches, or 2.718 cm, which the print width field
        // rounds to 2.72.
        QCOMPARE(t.lineEdit_crop_pixel_w->text(), QStringLiteral("321"));
        // The restored resolution (300 after 72) rewrites the print fields from the restored pixels.
        QCOMPARE(t.lineEdit_crop_prt_w->text(), QStringLiteral("2.72"));
        // The page rules hold for what came back.
        QVERIFY(t.checkBox_crop_startPos_prtSize->isChecked());
        // isEnabledTo() asks for the field's own state below its group box. The box itself is off
        // because the percent group is checked, so isEnabled() would be false whatever the start
        // position rule did.
        QVERIFY(t.lineEdit_crop_pixel_x->isEnabledTo(t.groupBox_crop_inPixels));
        QVERIFY(!t.groupBox_crop_inPixels->isEnabled());
        QCOMPARE(f.dlg->widget_resizeCanvas_addspace->spinBox[TblrWidget::Right]->value(), 17);
        QCOMPARE(f.dlg->widget_text_buttons9->buttonGroup->checkedId(), 2);
        QCOMPARE(t.textEdit_text->toPlainText(), QStringLiteral("$B\nsecond"));
        // Choosing the top-left offset group switches the nine-anchor group off, and this must
        // hold after loading too.
        QVERIFY(!t.groupBox_text_buttons9->isEnabled());
    }

    // Transparency is stored twice, in the colour and in its slider. The slider's value replaces
    // the alpha of the colour: 50 becomes 120 for the text, and 255 becomes 33 for the canvas
    // fill.
    void alphaSliderWins()
    {
        QSettings s(QStringLiteral("turvanelo"), QStringLiteral("turva_convert"));
        s.setValue(QStringLiteral("text/text_font_color_SE"), QColor(1, 2, 3, 50));
        s.setValue(QStringLiteral("text/horizontalSlider_text_alpha_SE"), 120);
        s.setValue(QStringLiteral("resize/widget_resizeCanvas_bgColor_SE"), QColor(9, 8, 7, 255));
        s.setValue(QStringLiteral("resize/widget_resizeCanvas_bgColor_slider_SE"), 33);
        // Pushes the values out to the store before the dialog opens and reads them.
        s.sync();
        Fixture f(true);
        QCOMPARE(f.dlg->text_font_color, QColor(1, 2, 3, 120));
        QCOMPARE(f.dlg->widget_resizeCanvas_bgColor->bgColor, QColor(9, 8, 7, 33));
        QCOMPARE(f.dlg->widget_resizeCanvas_bgColor->button_bgColor->styleSheet(),
                 QStringLiteral("QPushButton {background: rgba(9, 8, 7, 33);}"));
    }

    void transformResetTouchesOneGroup_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("watermarkReset");
        QTest::newRow("watermark row") << "checkBox_watermark" << true;
        QTest::newRow("no current row") << "" << false;
    }
    // Reset works on the group of the table's current row. With the watermark row current its
    // offset falls from 33 to 0 and its key leaves the store; with no current row both stay. The
    // text offset of 44 is kept in either case.
    void transformResetTouchesOneGroup()
    {
        QFETCH(QString, row);
        QFETCH(bool, watermarkReset);
        {
            Fixture f;
            f.ui().spinBox_watermark_offset_x->setValue(33);
            f.ui().spinBox_text_offset_x->setValue(44);
            f.dlg->close();
        }
        Fixture f(true);
        Ui::TransformDlg &t = f.ui();
        QCOMPARE(t.spinBox_watermark_offset_x->value(), 33);
        // The empty row name relies on a fresh table having no current cell, so nothing is
        // selected here.
        if (!row.isEmpty())
            f.table()->setCurrentCell(f.rowOf(row), 0);
        t.pushButton_reset->click();
        QCOMPARE(t.spinBox_watermark_offset_x->value(), watermarkReset ? 0 : 33);
        QCOMPARE(t.spinBox_text_offset_x->value(), 44);
        // The key is removed and not overwritten with the default, so the store tells a reset
        // value from a saved one.
        QCOMPARE(stored(QStringLiteral("watermark/spinBox_watermark_offset_x_SE")), !watermarkReset);
        QVERIFY(stored(QStringLiteral("text/spinBox_text_offset_x_SE")));
    }

    // Resetting the save options covers quality and image format together: PNG had switched the
    // format to ARGB32, and the reset returns it to RGB32 although PNG was the chosen type. The
    // text offset belongs to a transform and keeps its 44.
    void saveOptionsReset()
    {
        Fixture f;
        f.setType("PNG image (*.png)");
        QCOMPARE(f.dlg->comboBox_imageFormat->currentText(), QStringLiteral("ARGB32"));
        f.dlg->spinBox_quality->setValue(30);
        f.ui().spinBox_text_offset_x->setValue(44);
        f.dlg->pushButton_resetSaveOptions->click();
        QCOMPARE(f.dlg->spinBox_quality->value(), 91);
        QCOMPARE(f.dlg->comboBox_imageFormat->currentText(), QStringLiteral("RGB32"));
        QCOMPARE(f.ui().spinBox_text_offset_x->value(), 44);
    }
};

VEMLARIX_TEST_MAIN(TestConvertSettings)
#include "tst_convertsettings.moc"
