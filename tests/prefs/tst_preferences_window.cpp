// The preferences as the main window uses them: what the store holds reaches the window when it
// starts, what the user changes in the dialog reaches the window at once and the store for the
// next run.

#include "windowfixture.h"
#include "testsupport.h"

#include "app/mainwindow.h"
#include "browse/iconview.h"
#include "prefs/preferencedlg.h"
#include "viewer/imageviewer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// QSettings works out the file name from the two names, so the tests touch the very file they lead
// to. The tests treat it as INI text, which is the native format of QSettings on Unix.
QString storePath()
{
    return QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_preferencedlg")).fileName();
}

// Reads the file and not a QSettings object, so a check sees only what has reached the disk. A
// file that can't be opened gives an empty array, in which a search for a key fails.
QByteArray storeBytes()
{
    QFile f(storePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Types a value into a spin box as a user does: select all, type, Enter.
void typeInto(QSpinBox *spin, int value)
{
    // The page with the spin box must be the current one by now. Without the select all, the new
    // digits would be added to the old number instead of replacing it.
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, QString::number(value));
    QTest::keyClick(spin, Qt::Key_Enter);
}

// The qualified call takes the scene of the QGraphicsView base, even if the viewer class has a
// member of that name itself.
QColor viewerBackground(const MainWindow *w)
{
    return w->image_viewer[0]->QGraphicsView::scene()->backgroundBrush().color();
}

// Used as an index into the dialog's colour box, which must therefore list the names in Qt's
// order; storedValuesReachTheWindow() confirms it by comparing the text shown.
const int BlackIndex = QColor::colorNames().indexOf(QStringLiteral("black"));

} // namespace

// The picture folder is made once, but each test starts its own window through startWindow() and
// cleanup() destroys it, so the preferences file is what carries values from one window to the
// next.
class TestPreferencesWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    QString folder;
    std::unique_ptr<MainWindow> w;

    // For false the list holds the application name that storePath() uses; for true it is empty,
    // which leaves the stored values for the new window to read.
    void startWindow(bool keepPreferences)
    {
        w = windowtest::startCleanWindow(
            keepPreferences ? QStringList() : QStringList{QStringLiteral("turva_preferencedlg")});
        QVERIFY(windowfixture::openFolder(w, folder));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(windowtest::preparePictureFolder(tmp, {"pics/a.png", "pics/b.png", "pics/c.png"}));
        folder = tmp.path() + QStringLiteral("/pics");
    }

    // Runs after a failed test too, so there may be no window. Two of the tests leave a slide show
    // going, which is stopped before its window is destroyed.
    void cleanup()
    {
        if (w && w->timer_slideShow->isActive())
            w->onToggleSlideShow();
        w.reset();
    }

    // A store as the program has always written it, by hand: the window starts with its values.
    void storedValuesReachTheWindow()
    {
        const QString thumbs = tmp.path() + QStringLiteral("/thumbs");
        QFile::remove(storePath());
        QVERIFY(QDir().mkpath(QFileInfo(storePath()).absolutePath()));
        QFile f(storePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // %1 takes the colour index and %2 the folder. The interval is stored under a slider's
        // name, though the dialog shows it in spinBox_interval too. The backward button has no
        // line, so random must be chosen without one.
        f.write(QStringLiteral("[fontColor]\n"
                               "bgColorComboBox_SE=%1\n"
                               "comboBox_show_fileInfoText_SE=0\n"
                               "\n[options]\n"
                               "checkBox_antialiasing_SE=false\n"
                               "checkBox_autoRotate_SE=true\n"
                               "spinBox_zoomFactor_SE=250\n"
                               "spinBox_zoomMax_SE=3000\n"
                               "spinBox_zoomStep_SE=15\n"
                               "\n[slideShow]\n"
                               "hSlider_interval_SE=7\n"
                               "radioButton_forward_SE=false\n"
                               "radioButton_random_SE=true\n"
                               "checkBox_loop_SE=false\n"
                               "checkBox_transitionEffect_SE=false\n"
                               "\n[thumbnail]\n"
                               "lineEdit_thumbnail_folder_SE=%2\n"
                               "spinBox_thumb_width_SE=150\n"
                               "spinBox_thumb_height_SE=90\n"
                               "spinBox_thumb_spacing_SE=10\n"
                               "spinBox_thumb_text_height_SE=25\n")
                    .arg(BlackIndex)
                    .arg(thumbs)
                    .toUtf8());
        // Flushes the buffered text; the window started next could otherwise read an empty or
        // incomplete file.
        f.close();

        startWindow(true);
        PreferenceDlg *d = w->preferenceDlg;
        // The dialog shows them ...
        QCOMPARE(d->spinBox_zoomMax->value(), 3000);
        QCOMPARE(d->bgColorComboBox->currentText(), QStringLiteral("black"));
        QVERIFY(d->radioButton_random->isChecked());
        QVERIFY(!d->checkBox_loop->isChecked());
        QCOMPARE(d->spinBox_thumb_width->value(), 150);
        QCOMPARE(d->lineEdit_thumbnail_folder->text(), thumbs);
        // ... the values read hold them ...
        const Preferences &p = d->preferences();
        QCOMPARE(p.viewer.zoomMax, 3000);
        QCOMPARE(p.slideShow.order, SlideShowPrefs::Random);
        QVERIFY(!p.slideShow.loop);
        QCOMPARE(p.thumbnail.folder, thumbs);
        // ... and so does what the window does with them.
        const ViewerSettings &s = w->image_viewer[0]->get_settings();
        QCOMPARE(s.zoomMax, 3000);
        QCOMPARE(s.zoomFactor, 250);
        QCOMPARE(s.zoomStep, 15);
        QVERIFY(!s.antialiasing);
        QVERIFY(s.autoRotate);
        QVERIFY(!s.transitionEffect);
        QCOMPARE(windowfixture::thumbnailFolder(w), thumbs);
        QCOMPARE(w->thumb_box(), QSize(150, 90));
        // A cell is the thumbnail box plus one spacing each way, with the text height added below:
        // 10 + 150 = 160 wide, 10 + 90 + 25 = 125 high.
        QCOMPARE(w->iconView->gridSize(), QSize(10 + 150, 10 + 90 + 25));
        QCOMPARE(viewerBackground(w.get()), QColor(Qt::black));
        QVERIFY(w->actionShow_fileInfo->isChecked());
        windowtest::selectRows(w.get(), {0});
        w->actionStart_Slideshow->trigger();
        QVERIFY(w->timer_slideShow->isActive());
        // The preference is in seconds and QTimer counts milliseconds, so 7 becomes 7000.
        QCOMPARE(w->timer_slideShow->interval(), 7000);
    }

    // Values changed in the dialog are in the store when the window closes, under the keys the
    // program has always used, and a new window starts with them.
    void changesSurviveARestart()
    {
        startWindow(false);
        PreferenceDlg *d = w->preferenceDlg;
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        d->tabWidget_preference->setCurrentWidget(d->tab_options);
        typeInto(d->spinBox_zoomMax, 4000);
        // A click only toggles, so this one and the loop box below count on both being ticked at
        // the start; the checks further down expect them off.
        QTest::mouseClick(d->checkBox_confirm_delete, Qt::LeftButton);
        d->tabWidget_preference->setCurrentWidget(d->tab_slideShow);
        QTest::mouseClick(d->checkBox_loop, Qt::LeftButton);
        QTest::mouseClick(d->radioButton_backward, Qt::LeftButton);
        typeInto(d->spinBox_interval, 12);
        d->tabWidget_preference->setCurrentWidget(d->tab_thumbnail);
        typeInto(d->spinBox_thumb_width, 130);
        d->pushButton_close->click();
        // A copy and not a reference, because it is compared with the second window's preferences
        // after this window is gone.
        const Preferences before = d->preferences();
        QCOMPARE(before.viewer.zoomMax, 4000);
        QVERIFY(!before.files.confirm_delete);
        QVERIFY(!before.slideShow.loop);
        QCOMPARE(before.slideShow.order, SlideShowPrefs::Backward);
        QCOMPARE(before.slideShow.interval, 12);
        QCOMPARE(before.thumbnail.width, 130);
        w->close();
        w.reset();

        const QByteArray bytes = storeBytes();
        // A plain substring search that ignores the section a key stands in. Choosing backward
        // must also write false for the other two radio buttons. On failure the message is the
        // missing line.
        for (const char *line :
             {"spinBox_zoomMax_SE=4000", "checkBox_confirm_delete_SE=false", "checkBox_loop_SE=false",
              "radioButton_forward_SE=false", "radioButton_backward_SE=true", "radioButton_random_SE=false",
              "hSlider_interval_SE=12", "spinBox_thumb_width_SE=130"})
            QVERIFY2(bytes.contains(line), line);

        startWindow(true);
        QVERIFY(w->preferenceDlg->preferences() == before);
        QCOMPARE(w->image_viewer[0]->get_settings().zoomMax, 4000);
        QCOMPARE(w->thumb_box().width(), 130);
        QVERIFY(w->preferenceDlg->radioButton_backward->isChecked());
    }

    // The text is both the row's name and the value that picks the branch, so a new row needs a
    // branch with the same text or the last else fails it.
    void changeReachesTheWindowAtOnce_data()
    {
        QTest::addColumn<QString>("change");
        for (const char *c : {"thumbnail size", "zoom max", "auto rotate", "fade", "file info never",
                              "file info action", "background", "slide interval"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }

    // The window follows the dialog while it is open: no Apply, no restart.
    void changeReachesTheWindowAtOnce()
    {
        QFETCH(QString, change);
        startWindow(false);
        PreferenceDlg *d = w->preferenceDlg;
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        // Taken before the change and read after it, so the viewer has to update the object behind
        // this reference; a copy made here would keep the old values.
        const ViewerSettings &s = w->image_viewer[0]->get_settings();
        if (change == QLatin1String("thumbnail size")) {
            d->tabWidget_preference->setCurrentWidget(d->tab_thumbnail);
            const int spacing = d->spinBox_thumb_spacing->value();
            // If the width were 140 already, the check after typing would prove nothing.
            QVERIFY(w->iconView->gridSize().width() != 140 + spacing);
            typeInto(d->spinBox_thumb_width, 140);
            QCOMPARE(w->iconView->gridSize().width(), 140 + spacing);
            QCOMPARE(w->thumb_box().width(), 140);
        } else if (change == QLatin1String("zoom max")) {
            d->tabWidget_preference->setCurrentWidget(d->tab_options);
            typeInto(d->spinBox_zoomMax, 2500);
            QCOMPARE(s.zoomMax, 2500);
        } else if (change == QLatin1String("auto rotate")) {
            d->tabWidget_preference->setCurrentWidget(d->tab_options);
            QVERIFY(!s.autoRotate);
            QTest::mouseClick(d->checkBox_autoRotate, Qt::LeftButton);
            QVERIFY(s.autoRotate);
        } else if (change == QLatin1String("fade")) {
            d->tabWidget_preference->setCurrentWidget(d->tab_slideShow);
            QVERIFY(s.transitionEffect);
            QTest::mouseClick(d->checkBox_transitionEffect, Qt::LeftButton);
            QVERIFY(!s.transitionEffect);
        } else if (change == QLatin1String("file info never")) {
            d->tabWidget_preference->setCurrentWidget(d->tab_fontColor);
            // Starts at the first entry so that End is a real change: it jumps to the last entry,
            // index 2, which unchecks the action.
            d->comboBox_show_fileInfoText->setCurrentIndex(0);
            QVERIFY(w->actionShow_fileInfo->isChecked());
            d->comboBox_show_fileInfoText->setFocus();
            QTest::keyClick(d->comboBox_show_fileInfoText, Qt::Key_End);
            QCOMPARE(d->preferences().look.showFileInfoText, 2);
            QVERIFY(!w->actionShow_fileInfo->isChecked());
            QCOMPARE(w->image_viewer[0]->get_overlay_looks().show_fileInfoText, 2);
        } else if (change == QLatin1String("file info action")) {
            // The other way round: the window's action sets the preference and the dialog shows it.
            QVERIFY(!w->actionShow_fileInfo->isChecked());
            w->actionShow_fileInfo->trigger();
            QCOMPARE(d->comboBox_show_fileInfoText->currentIndex(), 0);
            QCOMPARE(d->preferences().look.showFileInfoText, 0);
            // Read while the window is still open, so the action's change must go to disk at once
            // and not wait for the close.
            QVERIFY(storeBytes().contains("comboBox_show_fileInfoText_SE=0"));
            w->actionShow_fileInfo->trigger();
            QCOMPARE(d->comboBox_show_fileInfoText->currentIndex(), 2);
        } else if (change == QLatin1String("background")) {
            d->tabWidget_preference->setCurrentWidget(d->tab_fontColor);
            QVERIFY(viewerBackground(w.get()) != QColor(Qt::black));
            // A change made from code emits currentIndexChanged but not activated, so a handler
            // tied to activated alone would miss it.
            d->bgColorComboBox->setCurrentIndex(BlackIndex);
            QCOMPARE(viewerBackground(w.get()), QColor(Qt::black));
        } else if (change == QLatin1String("slide interval")) {
            d->tabWidget_preference->setCurrentWidget(d->tab_slideShow);
            typeInto(d->spinBox_interval, 9);
            d->pushButton_close->click();
            windowtest::selectRows(w.get(), {0});
            w->actionStart_Slideshow->trigger();
            QCOMPARE(w->timer_slideShow->interval(), 9000);
        } else {
            QFAIL("unknown change");
        }
    }
};

VEMLARIX_TEST_MAIN(TestPreferencesWindow)
#include "tst_preferences_window.moc"
