/*
 * Drives the main window's edit menu, paste, screen shot and selection signals against a real
 * window, and checks what the edit window then holds. One window, opened on a temporary folder
 * with a single 640 x 480 picture, is shared by the tests, which trigger actions or emit signals
 * by hand and then read the edit window's image, record, tool button and page. Prompts that would
 * block are answered by guard objects set up before the call that raises them. State such as the
 * current viewer, zoom and stored settings carries from one test to the next, so tests that change
 * it put it back.
 */
#include "testsupport.h"

#include "../metadata/modalhelpers.h"

#include "app/mainwindow.h"
#include "browse/tableview.h"
#include "edit/editview.h"
#include "edit/editwindow.h"
#include "modalanswers.h"
#include "saveas/saveasdialog.h"
#include "store/keymap.h"
#include "store/lji_manager.h"
#include "viewer/imageviewer.h"
#include "widgets/comparetwo.h"
#include "widgets/sliderspinwidget.h"
#include "widgets/udtabledlg.h"
#include "widgets/udtableeditdlg.h"
#include "windowfixture.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QToolBox>
#include <QToolButton>

#include <memory>

// Qt Test runs the private slots in the order they are declared, and calls cleanup() after each
// test function and after each row of a data-driven one. A row therefore starts with the edit
// window closed, though the main window is the same one.
class TestMainWindowEdit : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Declared after dir, so if a window is still held at the end it is destroyed before its
    // folder is removed. The restart test replaces it, which leaves pointers taken from the old
    // window dangling.
    std::unique_ptr<MainWindow> w;
    QString picture;

    // Both accessors read through w on each call, so they follow the viewer swapped in by
    // emptyViewer() and the new window after a restart. The pointers they return are not owned
    // here.
    ImageViewer *viewer() const { return w->current_viewer; }
    EditWindow *ew() const { return w->edit_window; }

    // The tool box's buttons, as its own set-up will make them.
    void addTools()
    {
        // Pages are added only to an empty tool box, in index order, because the tests compare
        // currentIndex() with pages 0 to 4.
        if (ew()->toolBox->count() == 0)
            for (int page = 0; page < 5; ++page)
                ew()->toolBox->addItem(new QWidget, QStringLiteral("page %1").arg(page));
        // The ids are what checkedId() reports, so they must match those the tests expect, such as
        // 1 for Red/Green/Blue and 23 for Crop. The numbers 7 to 9, 28 and 29 are left out.
        for (int id :
             {1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 30}) {
            // An id that already has a button keeps it, so a repeated call adds no duplicates.
            if (ew()->buttonGroup->button(id))
                continue;
            // The buttons all sit on page 0, whatever page their tool belongs to. The tests read
            // the checked id and the current page separately, so the placing does not matter to
            // them.
            auto *button = new QToolButton(ew()->toolBox->widget(0));
            // Without this a button could not stay checked, and checkedId() would give -1.
            button->setCheckable(true);
            ew()->buttonGroup->addButton(button, id);
        }
    }

    // The window as the program starts it, on the test's folder, with the edit window built.
    void startWindowOnThePicture()
    {
        w = windowtest::startWindow();
        QVERIFY(windowfixture::openFolder(w, dir.path()));
        // The folder is read and the picture loaded while the event loop runs, so both conditions
        // are polled rather than checked once. Going on earlier could hand the edit window a
        // picture that is not there yet.
        QTRY_COMPARE(viewer()->get_current_fn(), QStringLiteral("a.png"));
        QTRY_VERIFY(!viewer()->is_loading());
        QVERIFY(ew());
        // Built by the first opening; the tool buttons join with the tool box.
        ew()->init(nullptr);
        addTools();
    }

    // The offered ratios in list order, so that an index into the result is also an index for
    // setCurrentIndex().
    QStringList ratioTexts() const
    {
        QStringList texts;
        for (int i = 0; i < ew()->comboBox_rectRatio->count(); ++i)
            texts << ew()->comboBox_rectRatio->itemText(i);
        return texts;
    }

    // Separators are skipped but fixed entries are not: the two that come before the user's
    // presets are cut off by the callers with mid(2).
    QStringList presetNames() const
    {
        QStringList names;
        for (QAction *a : ew()->menu_reloadSettings->actions())
            if (!a->isSeparator())
                names << a->text();
        return names;
    }

    // Dropping the modified flag first leaves close() no unsaved edit to ask about; a question box
    // here would wait for an answer that no guard gives.
    void closeEditWindow()
    {
        ew()->modified_flag = false;
        ew()->close();
        QVERIFY(!ew()->isVisible());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The edit window remembers tool values between openings. Values from an earlier run have
        // to go before the window is built, or the tests would start from them.
        QSettings(QStringLiteral("turvanelo"), QStringLiteral("editwin")).clear();
        picture = testsupport::writePicture(dir.path(), QStringLiteral("a.png"), QSize(640, 480), "PNG");
        QVERIFY(!picture.isEmpty());
        startWindowOnThePicture();
    }

    void cleanupTestCase() { w.reset(); }

    // Also covers a test that stopped at a failed check with the edit window still open, so that
    // the next one can tell whether its own action opened it.
    void cleanup()
    {
        if (ew() && ew()->isVisible())
            closeEditWindow();
    }

    void editWindowEntryOpensTheCurrentPicture()
    {
        QVERIFY(w->actionEdit_Window->isEnabled());
        w->actionEdit_Window->trigger();
        QVERIFY(ew()->isVisible());
        QCOMPARE(w->edit_fromMode, saveorigin::FromMode::EditWindow);
        QCOMPARE(ew()->current_image.size(), QSize(640, 480));
        QCOMPARE(ew()->current_image.format(), QImage::Format_ARGB32);
        // The view holds the full path, while the record below holds the bare file name.
        QCOMPARE(ew()->editView->dirfn, picture);
        QCOMPARE(ew()->current_record.filename, QStringLiteral("a.png"));
        QVERIFY(!ew()->modified_flag);
        QVERIFY(!ew()->undo_button->isEnabled());
        // The edited picture goes to the save-as dialog, which reports a finished save back.
        QVERIFY(ew()->action_saveAs->isEnabled());
        QVERIFY(w->saveAsDialog);
        QCOMPARE(w->saveAsDialog->fromMode, saveorigin::FromMode::EditWindow);
        // Set by hand so that the check after the signal proves something: the flag was already
        // false. Emitting the signal directly tests the connection without writing a file.
        ew()->modified_flag = true;
        emit w->saveAsDialog->savedSuccessfully();
        QVERIFY(!ew()->modified_flag);
    }

    // Each row gives a menu text, the tool box page it must bring up and the button id it must
    // check. Crop, for example, has to end on page 4 with id 23.
    void editMenuTable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("tool");
        QTest::newRow("rgb") << "Red/Green/Blue" << 0 << 1;
        QTest::newRow("colouring") << "Coloring Area" << 0 << 11;
        QTest::newRow("blur") << "Blur" << 1 << 12;
        QTest::newRow("mosaic") << "Mosaic" << 1 << 18;
        QTest::newRow("red eye") << "Fix Red Eye" << 2 << 22;
        QTest::newRow("draw") << "Draw" << 3 << 30;
        QTest::newRow("crop") << "Crop" << 4 << 23;
        QTest::newRow("tilt") << "Tilt" << 4 << 26;
    }
    void editMenuTable()
    {
        QFETCH(QString, text);
        QFETCH(int, page);
        QFETCH(int, tool);
        QAction *action = nullptr;
        // Actions are found by their exact text, so a renamed menu entry fails at the check below
        // instead of triggering something else.
        for (QAction *a : w->actionGroup_edit->actions())
            if (a->text() == text)
                action = a;
        QVERIFY(action);
        action->trigger();
        QVERIFY(ew()->isVisible());
        QCOMPARE(ew()->current_image.size(), QSize(640, 480));
        QCOMPARE(ew()->toolBox->currentIndex(), page);
        QCOMPARE(ew()->buttonGroup->checkedId(), tool);
    }

    void editMenuLayout()
    {
        QCOMPARE(w->actionGroup_edit->actions().size(), 24);
        QStringList order;
        // The filter keeps entries that have a submenu. Draw is let in by name because it is an
        // entry to be triggered itself, and its place between Improve and Canvas is part of what
        // is checked.
        for (QAction *a : w->menuEdit->actions())
            if (a->menu() || a == w->actionDraw)
                order << a->text();
        QCOMPARE(order, (QStringList{"Selection", "Color", "Effects", "Improve", "Draw", "Canvas"}));
        QCOMPARE(w->menuColor->actions().size(), 8);
        QCOMPARE(w->menuCanvas->actions().size(), 4);
        // The viewer's context menu offers the same submenus, now enabled.
        QVERIFY(w->editMenu->isEnabled());
        QStringList popup;
        for (QAction *a : w->editMenu->actions())
            popup << a->text();
        // Same order as the menu bar's list above, but without Selection.
        QCOMPARE(popup, (QStringList{"Color", "Effects", "Improve", "Draw", "Canvas"}));
    }

    // A tool entry such as Crop needs a picture and must open nothing without one, while the plain
    // edit window entry opens all the same.
    void emptyViewer()
    {
        // Remembered and put back at the end, because viewer() and the later tests go through
        // current_viewer.
        ImageViewer *shown = w->current_viewer;
        w->current_viewer = w->image_viewer[3];
        QVERIFY(w->current_viewer->isEmpty());
        w->actionCrop->trigger();
        QVERIFY(!ew()->isVisible());
        // "Edit Window..." still opens, on an empty picture.
        w->actionEdit_Window->trigger();
        QVERIFY(ew()->isVisible());
        QVERIFY(ew()->current_image.isNull());
        w->current_viewer = shown;
    }

    // The mode decides which of the two values counts. Mode 0 takes the fit factor as it is and
    // ignores the zoom of 300; mode 1 turns the zoom percentage into a factor, 50 / 100 = 0.5;
    // another mode gives 1.0.
    void thisSizeFactor_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("fit");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("factor");
        QTest::newRow("fit view") << 0 << 0.25 << 300.0 << 0.25;
        QTest::newRow("zoom view") << 1 << 0.25 << 50.0 << 0.5;
        QTest::newRow("other view") << 2 << 0.25 << 50.0 << 1.0;
    }
    void thisSizeFactor()
    {
        QFETCH(int, mode);
        QFETCH(double, fit);
        QFETCH(double, zoom);
        QFETCH(double, factor);
        QCOMPARE(MainWindow::this_size_factor(mode, fit, zoom), factor);
    }

    void selectionSaveAsThisSizeCropsTheScaledSelection()
    {
        // Mode 1 is the one whose size comes from the record's zoom, so the zoom of 50 set below
        // means a factor of 0.5.
        viewer()->set_view_mode(1);
        const int row = windowfixture::listRow(w, QStringLiteral("a.png"));
        QVERIFY(row >= 0);
        (*w->list_jpginfo())[row].zoom = 50;
        // The selection is given in pixels of the full-size picture. At factor 0.5 its 200 x 120
        // become the 100 x 60 expected below, and the 640 x 480 picture becomes 320 x 240.
        viewer()->copy_rect = QRectF(100, 60, 200, 120);
        emit viewer()->signal_selectRect_saveAs_this_size();
        QVERIFY(ew()->isVisible());
        // The picture opens at half size, then the halved selection is cut out of it.
        QCOMPARE(ew()->base_image.size(), QSize(320, 240));
        // base_image keeps the whole scaled picture while current_image holds the cut, which is
        // why the two sizes differ.
        QCOMPARE(ew()->current_image.size(), QSize(100, 60));
        QCOMPARE(ew()->buttonGroup->checkedId(), 23);
        QCOMPARE(ew()->toolBox->currentIndex(), 4);
        (*w->list_jpginfo())[row].zoom = 100;
    }

    void selectionSaveAsCropsToTheSelection()
    {
        viewer()->copy_rect = QRectF(300, 220, 50, 40);
        emit viewer()->signal_selectRect_saveAs();
        QVERIFY(ew()->isVisible());
        QCOMPARE(ew()->current_image.size(), QSize(50, 40));
        QCOMPARE(ew()->buttonGroup->checkedId(), 23);
        // The cut comes from where the selection lies on the (lossless) gradient picture.
        const QImage expected = testsupport::makePicture(QSize(640, 480))
                                    .copy(300, 220, 50, 40)
                                    .convertToFormat(QImage::Format_RGB32);
        // QImage treats pictures of different formats as unequal, so both sides are brought to
        // RGB32 before their pixels are compared.
        QCOMPARE(ew()->current_image.convertToFormat(QImage::Format_RGB32), expected);
    }

    // A zoom of 20000 is a factor of 200, which would make the picture 128000 x 96000 pixels. The
    // request has to end in a message box, with the edit window left closed.
    void thisSizeBeyondTheBudgetOpensNothing()
    {
        viewer()->set_view_mode(1);
        const int row = windowfixture::listRow(w, QStringLiteral("a.png"));
        (*w->list_jpginfo())[row].zoom = 20000;
        QString text, title;
        // Must exist before the call, since the box blocks inside it until it is answered. The
        // guard also fills in the box's title and counts the answers.
        testmodal::ModalAnswer answer(testmodal::pressOk(&text, &title));
        w->editWindow_this_size();
        QCOMPARE(answer.answered, 1);
        QCOMPARE(title, QStringLiteral("Failed"));
        QVERIFY(!ew()->isVisible());
        (*w->list_jpginfo())[row].zoom = 100;
    }

    // Turning right maps (x, y) to (height - y, x), so (20, 10) in a picture 100 high lands at
    // (90, 20). Mirroring maps x to width - x, 200 - 20 = 180. The ratio scales both coordinates.
    // An hflip of true means not mirrored.
    void recordCaptionsFollowTheTurn_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("hflip");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QPoint>("expected");
        // A 200 x 100 picture with a caption at (20, 10).
        QTest::newRow("untouched") << 0 << true << 1.0 << QPoint(20, 10);
        QTest::newRow("turned right") << 90 << true << 1.0 << QPoint(90, 20);
        QTest::newRow("mirrored") << 0 << false << 1.0 << QPoint(180, 10);
        QTest::newRow("half size") << 0 << true << 0.5 << QPoint(10, 5);
    }
    void recordCaptionsFollowTheTurn()
    {
        QFETCH(int, rotation);
        QFETCH(bool, hflip);
        QFETCH(double, ratio);
        QFETCH(QPoint, expected);
        JpgInfo record = EditWindow::defaultRecord(QStringLiteral("x.png"));
        record.rotation = qint16(rotation);
        record.hflip = hflip;
        Tiption tip;
        tip.pos = QPoint(20, 10);
        record.list_tiption.append(tip);
        const JpgInfo out = MainWindow::record_for_edited_picture(record, 200, 100, ratio);
        QCOMPARE(out.list_tiption.at(0).pos, expected);
        // The turn and the mirroring have gone into the caption positions, so the returned record
        // must be neutral: rotation 0 and both flips true. Otherwise they would count twice.
        QCOMPARE(int(out.rotation), 0);
        QVERIFY(out.hflip && out.vflip);
    }

    // A pasted picture has no file behind it, so its record gets a made-up name, and the window
    // opens with tool 1 checked.
    void pasteImageEntry()
    {
        QImage clip(50, 40, QImage::Format_RGB32);
        clip.fill(Qt::magenta);
        QApplication::clipboard()->setImage(clip);
        w->actionPaste_Image->trigger();
        QVERIFY(ew()->isVisible());
        QCOMPARE(w->edit_fromMode, saveorigin::FromMode::PastedImage);
        QCOMPARE(ew()->current_image.size(), QSize(50, 40));
        QCOMPARE(ew()->current_record.filename, QStringLiteral("pastedImage.jpg"));
        QCOMPARE(ew()->buttonGroup->checkedId(), 1);
    }

    // Values the colour tool kept from before wait for the user: the pasted picture opens as the
    // clipboard holds it, with nothing to undo and nothing to save.
    void pastedImageOpensUntouched()
    {
        w->actionEdit_Window->trigger();
        QVERIFY(ew()->isVisible());
        // Leaves a red value behind that outlives the closing. The paste below must show it in the
        // spin box without applying it to the picture.
        ew()->ssw_red->spinBox->setValue(80);
        closeEditWindow();

        QImage clip(50, 40, QImage::Format_RGB32);
        clip.fill(qRgb(20, 90, 160));
        QApplication::clipboard()->setImage(clip);
        w->actionPaste_Image->trigger();
        QVERIFY(ew()->isVisible());
        QCOMPARE(ew()->buttonGroup->checkedId(), 1);
        QCOMPARE(int(ew()->ssw_red->spinBox->value()), 80);
        // Lets queued work run first, so that a colour change applied late would still be caught
        // by the comparison.
        QCoreApplication::processEvents();
        QCOMPARE(ew()->current_image, clip.convertToFormat(QImage::Format_ARGB32));
        QVERIFY(!ew()->undo_button->isEnabled());
        QVERIFY(!ew()->action_undo->isEnabled());
        {
            // Closing asks nothing: any box that comes up fails the test.
            testmodal::ModalAnswer none(QList<std::function<void(QWidget *)>>{});
            ew()->close();
            QVERIFY(!ew()->isVisible());
        }
        // The next test opens with the defaults again.
        QSettings(QStringLiteral("turvanelo"), QStringLiteral("editwin")).clear();
    }

    // After a screen shot, which shows the right side alone at 100 %, the next picture opens
    // fitted to the two views it is shown in again, not to the one wide view of the shot.
    void afterAScreenShotThePictureFitsBothViews()
    {
        // Stands in for the real desktop grab, so the test gets a picture of known size whatever
        // is on the screen.
        w->screen_grabber = [](QScreen *, QImage *image, QString *) {
            *image = QImage(300, 200, QImage::Format_RGB32);
            image->fill(Qt::darkGreen);
            return true;
        };
        w->actionScreen_Shot->trigger();
        QVERIFY(ew()->isVisible());
        QVERIFY(!ew()->compareTwo->sides[0]->isVisible());
        closeEditWindow();
        // A wide picture, whose fit the width of the views decides.
        QImage wide(1200, 200, QImage::Format_RGB32);
        wide.fill(Qt::darkBlue);
        QApplication::clipboard()->setImage(wide);
        w->actionPaste_Image->trigger();
        QVERIFY(ew()->isVisible());
        CompareTwo *two = ew()->compareTwo;
        QVERIFY(two->sides[0]->isVisible());
        const QSize picture = ew()->current_image.size();
        QCOMPARE(picture, QSize(1200, 200));
        // Fitted: the picture lies within each view and fills one of the right view's sides.
        auto fitsBoth = [two, picture] {
            const double f = two->percent / 100.0;
            const QSizeF shown(picture.width() * f, picture.height() * f);
            for (QGraphicsView *view : two->views) {
                const QSize port = view->viewport()->size();
                if (shown.width() > port.width() + 0.5 || shown.height() > port.height() + 0.5)
                    return false;
            }
            const QSize port = two->views[1]->viewport()->size();
            return std::abs(shown.width() - port.width()) < 1.0 || std::abs(shown.height() - port.height()) < 1.0;
        };
        // Once the views have their size, the picture is fitted to it.
        QTRY_COMPARE_WITH_TIMEOUT(two->views[0]->viewport()->size(), two->views[1]->viewport()->size(), 10000);
        QVERIFY2(fitsBoth(), qPrintable(QString::number(two->percent)));
    }

    // The entry is brought up to date when the menu is about to show, so that signal is emitted by
    // hand after each clipboard change. Text comes first, so the enabled state afterwards must
    // come from the picture.
    void pasteImageIsOfferedWithAClipboardPicture()
    {
        QApplication::clipboard()->setText(QStringLiteral("words"));
        emit w->menuEdit->aboutToShow();
        QVERIFY(!w->actionPaste_Image->isEnabled());
        QApplication::clipboard()->setImage(QImage(4, 4, QImage::Format_RGB32));
        emit w->menuEdit->aboutToShow();
        QVERIFY(w->actionPaste_Image->isEnabled());
    }

    void screenShotEntry()
    {
        // Starts as true, so the check below fails both when the window was still visible during
        // the grab and when the grabber was not called at all.
        bool mainShownDuringGrab = true;
        w->screen_grabber = [&](QScreen *, QImage *image, QString *) {
            mainShownDuringGrab = w->isVisible();
            *image = QImage(300, 200, QImage::Format_RGB32);
            image->fill(Qt::darkGreen);
            return true;
        };
        w->actionScreen_Shot->trigger();
        QVERIFY(!mainShownDuringGrab);
        QVERIFY(w->isVisible());
        QVERIFY(ew()->isVisible());
        QCOMPARE(w->edit_fromMode, saveorigin::FromMode::ScreenShot);
        QCOMPARE(ew()->current_image.size(), QSize(300, 200));
        QCOMPARE(ew()->editView->dirfn, dir.path() + QStringLiteral("/capture.jpg"));
        // A shot is shown at full size on the right side alone, and opens ready for cropping: page
        // 4 and id 23, as in the Crop row of editMenuTable.
        QCOMPARE(ew()->compareTwo->percent, 100.0);
        QVERIFY(!ew()->compareTwo->sides[0]->isVisible());
        QCOMPARE(ew()->toolBox->currentIndex(), 4);
        QCOMPARE(ew()->buttonGroup->checkedId(), 23);
    }

    // The grabber reports failure through its return value and its error text. That text must
    // reach the user unchanged in the box, and the main window, hidden for the grab, must be back.
    void failedScreenShotOpensNothing()
    {
        w->screen_grabber = [](QScreen *, QImage *image, QString *error) {
            *image = QImage();
            *error = QStringLiteral("no picture from the desktop");
            return false;
        };
        QString text, title;
        testmodal::ModalAnswer answer(testmodal::pressOk(&text, &title));
        w->actionScreen_Shot->trigger();
        QCOMPARE(answer.answered, 1);
        QCOMPARE(title, QStringLiteral("Failed"));
        QCOMPARE(text, QStringLiteral("no picture from the desktop"));
        QVERIFY(w->isVisible());
        QVERIFY(!ew()->isVisible());
    }

    // The file a picture is pasted from is chosen among the kinds of picture the window lists.
    void pasteFromFileOffersTheWindowsKinds()
    {
        w->actionEdit_Window->trigger();
        QVERIFY(ew()->isVisible());
        QStringList filters;
        {
            // Reads the filters while the file dialog is up, then rejects it so that nothing is
            // pasted. If the box were no QFileDialog, the list would stay empty and the comparison
            // below would fail.
            testmodal::ModalAnswer choose([&filters](QWidget *m) {
                if (auto *files = qobject_cast<QFileDialog *>(m))
                    filters = files->nameFilters();
                static_cast<QDialog *>(m)->reject();
            });
            ew()->editView->paste_from_file();
            QCOMPARE(choose.answered, 1);
        }
        QVERIFY(windowfixture::nameFilters(w).contains(QStringLiteral("*.png")));
        // One filter is expected, with the window's patterns joined by spaces inside the
        // parentheses, the form QFileDialog parses.
        QCOMPARE(filters, QStringList{QStringLiteral("Image Files (%1)")
                                          .arg(windowfixture::nameFilters(w).join(QLatin1Char(' ')))});
    }

    // A ratio added in the window's Selection Rectangles editor is offered at the edit window's
    // next opening; it and a preset added in the edit window are both there after a restart, the
    // preset in the window's data folder.
    void ratiosAndPresetsReachTheEditWindowAndOutliveARestart()
    {
        // The editor's entry is taken by position as the last of the group; the text check guards
        // against another action having moved there.
        QAction *editRatios = w->actionGroup_selectRect->actions().last();
        QCOMPARE(editRatios->text(), QStringLiteral("Edit..."));
        editRatios->trigger();
        QVERIFY(w->udTableDlg_rectRatio->isVisible());
        // Registered before the click on insert, because the entry dialog comes up during that
        // click.
        modaltest::onNext<UdTableEditDlg>([](UdTableEditDlg *entry) {
            entry->lineEdit_first->setText(QStringLiteral("5:4"));
            entry->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        w->udTableDlg_rectRatio->pushButton_insert->click();
        w->udTableDlg_rectRatio->hide();

        w->actionEdit_Window->trigger();
        QVERIFY(ew()->isVisible());
        // Three fixed entries come first, so the added ratio is expected at index 3 in both the
        // combo box and the menu.
        QCOMPARE(ratioTexts().mid(0, 4),
                 (QStringList{QStringLiteral("Free Ratio"), QStringLiteral("Same as the original"),
                              QStringLiteral("Screen Size"), QStringLiteral("5:4")}));
        QCOMPARE(ew()->menu_rectRatio->actions().at(3)->text(), QStringLiteral("5:4"));
        ew()->comboBox_rectRatio->setCurrentIndex(3);
        // The ratio is height over width, so 5:4 gives 4 / 5. The expected value is computed in
        // float and then widened, because float 0.8 differs from double 0.8 by more than the
        // tolerance of QCOMPARE.
        QCOMPARE(ew()->rect_ratio, double(4.0f / 5.0f));
        {
            testmodal::ModalAnswer name([](QWidget *m) {
                auto *input = qobject_cast<QInputDialog *>(m);
                QVERIFY(input);
                input->setTextValue(QStringLiteral("kept"));
                input->accept();
            });
            ew()->action_add_current_settings->trigger();
            QCOMPARE(name.answered, 1);
        }
        // Taken before closing, as the list the restarted window has to reproduce in full.
        const QStringList ratios = ratioTexts();
        QCOMPARE(presetNames().mid(2), QStringList{QStringLiteral("kept")});
        closeEditWindow();
        QVERIFY(QFileInfo(MainWindow::dataFolder() + QStringLiteral("/editWindowSettings.ews")).isFile());

        // Closed and then destroyed before the new window is built, so that what the new one shows
        // can come only from stored data. From here on ew() refers to the new window.
        w->close();
        w.reset();
        startWindowOnThePicture();
        w->actionEdit_Window->trigger();
        QVERIFY(ew()->isVisible());
        QCOMPARE(ratioTexts(), ratios);
        QCOMPARE(presetNames().mid(2), QStringList{QStringLiteral("kept")});
    }
};

// Supplies the program's main function for the test class. The moc output is included after it
// because a class with Q_OBJECT is defined in this source file and not in a header.
VEMLARIX_TEST_MAIN(TestMainWindowEdit)
#include "tst_mainwindow_edit.moc"
