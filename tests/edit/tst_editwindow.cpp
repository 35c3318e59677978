/*
 * Drives an EditWindow through Qt Test and compares its pictures, records, flags, captions and
 * zoom with the expected state after each action. Every test function and data row gets its own
 * window: init() builds the fixture, cleanup() destroys it. Many tests begin with openChanged(),
 * which leaves P as the base picture and K as the current one with Undo available, then trigger
 * one action and read the window's members directly. Tests that meet a message box create a
 * testmodal::ModalAnswer first, because the box opens inside the call under test. The clipboard
 * and the stored settings outlive a window, so they are cleared explicitly.
 */
#include "testsupport.h"

#include "../metadata/modalhelpers.h"
#include "editwindowfixture.h"

#include "edit/cropdpiwidget.h"
#include "edit/lineitem.h"
#include "edit/rectitems.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QGraphicsPixmapItem>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>

namespace {

// Differs from the sizes of Q, K, K2 and the 40 x 30 canvas, so comparing sizes alone is enough to
// tell which picture is shown.
const QSize PSize(60, 40);

// Inverts the three colour channels and keeps alpha: opaque green (0, 255, 0) becomes opaque
// magenta (255, 0, 255). A null image has no rows, so it comes back null.
QImage negativeOf(const QImage &image)
{
    // In Format_ARGB32 each pixel is one QRgb, which is what lets the loop read and write a scan
    // line in place.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        // The non-const scanLine() detaches the copy, so the caller's image stays unchanged even
        // when the conversion had nothing to do and returned shared data.
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] =
                qRgba(255 - qRed(line[x]), 255 - qGreen(line[x]), 255 - qBlue(line[x]), qAlpha(line[x]));
    }
    return out;
}

} // namespace

// Qt Test runs the private slots as tests, apart from init(), cleanup() and the _data() functions
// that feed the test of the same name. The helpers above "private slots" are therefore not run by
// themselves.
class TestEditWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<EditWindowFixture> f;
    // Four pictures of different size and colour, so a mix-up of base, current and clipboard
    // picture cannot pass a comparison. Tests read them and leave them unchanged.
    QImage P = EditWindowFixture::picture(PSize, Qt::red);
    QImage Q = EditWindowFixture::picture(QSize(20, 10), Qt::white);
    QImage K = EditWindowFixture::picture(QSize(30, 20), Qt::green);
    QImage K2 = EditWindowFixture::picture(QSize(25, 15), Qt::yellow);

    // The fixture owns the window; the pointer is good until cleanup() resets f, so don't keep it
    // beyond one test.
    EditWindow *w() const { return f->window.get(); }

    // The picture of "p.png" with a caption, then a clipboard picture put in its place.
    void openChanged()
    {
        // Ends with base P, current K, modified_flag set and Undo enabled. stateTable() checks
        // this state before it goes on, and the other callers rely on it.
        w()->init(nullptr);
        w()->setImage(P, EditWindowFixture::record(QStringLiteral("p.png"), QPoint(5, 5)),
                      QStringLiteral("/pics/p.png"));
        // The clipboard has to hold K before the next call, which takes its picture from there.
        QApplication::clipboard()->setImage(K);
        w()->replace_from_clipboard();
    }

    // Turns a tag from the data table into the expected picture. The table holds tags rather than
    // images, so a row stays readable.
    QImage imageFor(const QString &tag) const
    {
        if (tag == QLatin1String("P"))
            return P;
        if (tag == QLatin1String("Q"))
            return Q;
        if (tag == QLatin1String("K"))
            return K;
        if (tag == QLatin1String("K2"))
            return K2;
        if (tag == QLatin1String("negK"))
            return negativeOf(K);
        // Must match the size and colour that the "canvas" event passes to setNewImage().
        if (tag == QLatin1String("canvas"))
            return EditWindowFixture::picture(QSize(40, 30), Qt::blue);
        // Reached by the "null" tag, and by a mistyped one too. A null image has size 0 x 0, as
        // has a null pixmap, so the size check at the end of stateTable() also works after a
        // close.
        return QImage();
    }

private slots:
    // Runs before every test function and every data row, and is not the window's own init(). The
    // clipboard belongs to the whole process, so a picture from the previous test would otherwise
    // still be there.
    void init()
    {
        QApplication::clipboard()->clear();
        f = std::make_unique<EditWindowFixture>();
    }
    void cleanup()
    {
        // With the flag down askToSave() opens no box, as unmodifiedCloseAsksNothing() shows, so
        // no question can wait for an answer during teardown. Qt Test calls this after a failed
        // test as well.
        w()->modified_flag = false;
        f.reset();
    }

    // Each row names one event and the full state expected after it. The base and current columns
    // hold tags for imageFor(); record is the file name in current_record.
    void stateTable_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("newEdit");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("undo");
        // Before each event: "p.png" was opened and the clipboard's K replaced it.
        QTest::newRow("entry") << "entry"
                               << "Q"
                               << "Q"
                               << "q.png" << true << false << false;
        // Base and current are the same canvas here, yet the window counts as modified and Undo is
        // on: the flags do not come from comparing the two pictures.
        QTest::newRow("new canvas") << "canvas"
                                    << "canvas"
                                    << "canvas"
                                    << "newImage.jpg" << true << true << true;
        // The replacement before left new_edit true, so the effect first takes K as its base and
        // then lowers new_edit. It is the one row that ends with newEdit false.
        QTest::newRow("effect") << "effect"
                                << "K"
                                << "negK"
                                << "p.png" << false << true << true;
        QTest::newRow("embed") << "embed"
                               << "K"
                               << "K"
                               << "p.png" << true << true << true;
        // The base moves on from P to K, so Undo reaches back one step and P is no longer
        // available to it.
        QTest::newRow("replace") << "replace"
                                 << "K"
                                 << "K2"
                                 << "p.png" << true << true << true;
        // The picture is P again but still counts as modified; reload and restart below give the
        // same picture and do clear the flag.
        QTest::newRow("undo") << "undo"
                              << "P"
                              << "P"
                              << "p.png" << true << true << false;
        QTest::newRow("reload") << "reload"
                                << "P"
                                << "P"
                                << "p.png" << true << false << false;
        QTest::newRow("restart") << "restart"
                                 << "P"
                                 << "P"
                                 << "p.png" << true << false << false;
        // Saving clears the modified flag and nothing else: the base stays P, so the edit can
        // still be undone after the save.
        QTest::newRow("save succeeded") << "saved"
                                        << "P"
                                        << "K"
                                        << "p.png" << true << false << true;
        // Closing empties both pictures and resets the record name, while the Undo controls keep
        // the state they had.
        QTest::newRow("close accepted") << "close"
                                        << "null"
                                        << "null"
                                        << "emptyImage.jpg" << true << false << true;
    }

    void stateTable()
    {
        QFETCH(QString, event);
        QFETCH(QString, base);
        QFETCH(QString, current);
        QFETCH(QString, record);
        QFETCH(bool, newEdit);
        QFETCH(bool, modified);
        QFETCH(bool, undo);

        openChanged();
        // Checks the common starting state first, so a failure here points to openChanged() and
        // not to the event of the row.
        QCOMPARE(w()->base_image, P);
        QCOMPARE(w()->current_image, K);
        QVERIFY(w()->modified_flag);
        QVERIFY(w()->undo_button->isEnabled());

        if (event == QLatin1String("entry")) {
            w()->init(nullptr);
            w()->setImage(Q, EditWindow::defaultRecord(QStringLiteral("q.png")),
                          QStringLiteral("/pics/q.png"));
        } else if (event == QLatin1String("canvas")) {
            w()->setNewImage(QSize(40, 30), Qt::blue);
        } else if (event == QLatin1String("effect")) {
            // The row expects this call to yield the exact negative of K, computed separately by
            // negativeOf().
            QVERIFY(w()->applyEffect(7, {0, 1}));
        } else if (event == QLatin1String("embed")) {
            w()->editView->embedItems();
        } else if (event == QLatin1String("replace")) {
            QApplication::clipboard()->setImage(K2);
            w()->replace_from_clipboard();
        } else if (event == QLatin1String("undo")) {
            w()->undo();
        } else if (event == QLatin1String("reload")) {
            w()->trigger_actionGroup_reset(w()->action_reload);
        } else if (event == QLatin1String("restart")) {
            w()->trigger_actionGroup_reset(w()->action_restart);
        } else if (event == QLatin1String("saved")) {
            w()->savedSuccessfully();
        } else if (event == QLatin1String("close")) {
            // Clears modified_flag, so close() is accepted without a save question; no answerer is
            // set up in this test.
            w()->savedSuccessfully();
            QVERIFY(w()->close());
        }

        QCOMPARE(w()->base_image, imageFor(base));
        QCOMPARE(w()->current_image, imageFor(current));
        QCOMPARE(w()->current_record.filename, record);
        QCOMPARE(w()->new_edit, newEdit);
        QCOMPARE(w()->modified_flag, modified);
        QCOMPARE(w()->undo_button->isEnabled(), undo);
        // The button and the menu action are separate objects and have to be switched together.
        QCOMPARE(w()->action_undo->isEnabled(), undo);
        // The "After" side shows the current picture.
        QCOMPARE(w()->compareTwo->rightPixmapItem()->pixmap().size(), imageFor(current).size());
    }

    // Undo has one level. After the first call base and current are both P, and a further call
    // must leave them so, even when called directly while the button is disabled.
    void secondUndoChangesNothing()
    {
        openChanged();
        w()->undo();
        QCOMPARE(w()->current_image, P);
        QVERIFY(!w()->undo_button->isEnabled());
        w()->undo();
        QCOMPARE(w()->current_image, P);
        QCOMPARE(w()->base_image, P);
        QVERIFY(!w()->undo_button->isEnabled());
    }

    void reloadKeepsItemsRestartDropsThem_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::addColumn<bool>("lineKept");
        QTest::newRow("reload") << false << true;
        QTest::newRow("restart") << true << false;
    }
    // Both actions return to P and clear the modified and Undo state; the difference is whether
    // items drawn in the scene survive.
    void reloadKeepsItemsRestartDropsThem()
    {
        QFETCH(bool, restart);
        QFETCH(bool, lineKept);
        openChanged();
        int mode = 0;
        auto *line = new LineItem(&mode, nullptr);
        line->setLine(0, 0, 10, 10);
        f->scene()->addItem(line);
        w()->trigger_actionGroup_reset(restart ? w()->action_restart : w()->action_reload);
        // contains() compares addresses and does not touch the item, so the check holds even if
        // the restart has deleted the line.
        QCOMPARE(f->scene()->items().contains(line), lineKept);
        QCOMPARE(w()->current_image, P);
        QVERIFY(!w()->modified_flag);
        QVERIFY(!w()->undo_button->isEnabled());
    }

    // Save gives mayClose false: the signal goes out once, but the answer alone does not let the
    // window close. Discard lets it close without a save, and Cancel does neither.
    void saveQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("mayClose");
        QTest::addColumn<int>("saves");
        QTest::newRow("save") << int(QMessageBox::Save) << false << 1;
        QTest::newRow("discard") << int(QMessageBox::Discard) << true << 0;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << 0;
    }
    void saveQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, mayClose);
        QFETCH(int, saves);
        openChanged();
        QSignalSpy spy(w(), &EditWindow::saveAs_signal);
        // A receiver, as the main window's save-as is.
        QObject receiver;
        connect(w(), &EditWindow::saveAs_signal, &receiver, [] {});
        QString text, title;
        // Has to exist before askToSave() is called, since the box opens inside that call.
        testmodal::ModalAnswer answerer([&](QWidget *box) {
            auto *message = qobject_cast<QMessageBox *>(box);
            // A failing check in here returns from the lambda only, not from the test function.
            QVERIFY(message);
            text = message->text();
            title = message->windowTitle();
            message->button(QMessageBox::StandardButton(answer))->click();
        });
        QCOMPARE(w()->askToSave(), mayClose);
        QCOMPARE(answerer.answered, 1);
        QCOMPARE(title, QStringLiteral("Save Changes"));
        // The text is compared exactly, including the run of 34 spaces before the line break, so
        // any change to its padding fails here.
        QCOMPARE(text, QStringLiteral("The image has been modified.") + QString(34, QLatin1Char(' ')) +
                           QStringLiteral("\n Do you want to save your changes?"));
        QCOMPARE(spy.count(), saves);
        // The window keeps its picture whatever the answer.
        QCOMPARE(w()->current_image, K);
    }

    void unmodifiedCloseAsksNothing()
    {
        w()->setImage(P, EditWindow::defaultRecord(QStringLiteral("p.png")), QString());
        // No answerer exists in this test: an unmodified window must return true without opening a
        // box.
        QVERIFY(w()->askToSave());
        QVERIFY(w()->close());
        QVERIFY(w()->current_image.isNull());
        QCOMPARE(w()->original_record.filename, QStringLiteral("emptyImage.jpg"));
    }

    // saveAs() hides the selection item while the picture is rendered and sent, then shows it
    // again unselected.
    void saveAsSendsTheRenderedPictureAndRecord()
    {
        openChanged();
        int mode = 0;
        auto *select = new RectSelectItem(&mode, &w()->new_edit, nullptr, &w()->rect_ratio);
        select->setRect(0, 0, 10, 10);
        f->scene()->addItem(select);
        select->setSelected(true);
        QImage sent;
        JpgInfo sentRecord;
        bool hiddenWhileSent = false;
        connect(w(), &EditWindow::saveAs_signal, this, [&](QImage &image, JpgInfo record) {
            sent = image;
            sentRecord = record;
            // Read inside the slot, because the item is visible again by the time saveAs()
            // returns.
            hiddenWhileSent = !select->isVisible();
        });
        w()->saveAs();
        // Equality with K in every pixel shows that the selection rectangle did not get into the
        // rendered picture.
        QCOMPARE(sent, K);
        QCOMPARE(sentRecord.filename, QStringLiteral("p.png"));
        QVERIFY(hiddenWhileSent);
        QVERIFY(select->isVisible());
        QVERIFY(!select->isSelected());
        // Saving changes none of the window's pictures.
        QCOMPARE(w()->current_image, K);
    }

    // The disabled controls keep the user from saving, but saveAs() can still be called directly.
    // It then shows one message and leaves modified_flag set, so the changes still count as
    // unsaved.
    void saveWithoutReceiverSaysSo()
    {
        openChanged();
        w()->setSaveAsEnabled(false);
        QVERIFY(!w()->action_saveAs->isEnabled());
        QVERIFY(!w()->saveAs_button->isEnabled());
        QString text;
        testmodal::ModalAnswer answerer(testmodal::pressOk(&text));
        w()->saveAs();
        QCOMPARE(answerer.answered, 1);
        QVERIFY(!text.isEmpty());
        QVERIFY(w()->modified_flag);
    }

    void textOnlyClipboardPastesNothing()
    {
        w()->setImage(P, EditWindow::defaultRecord(QStringLiteral("p.png")), QStringLiteral("/pics/p.png"));
        QApplication::clipboard()->setText(QStringLiteral("just words"));
        w()->init(nullptr);
        w()->pasteAsNewImage(QStringLiteral("/pics/other.png"));
        // Nothing was pasted, so picture, record and path all stay those of p.png, and
        // "/pics/other.png" is not taken over. The init() call after setImage() has not dropped
        // the picture either.
        QCOMPARE(w()->current_image, P);
        QCOMPARE(w()->current_record.filename, QStringLiteral("p.png"));
        QCOMPARE(w()->editView->dirfn, QStringLiteral("/pics/p.png"));
    }

    void clipboardImageThatDoesNotConvertCountsAsNone()
    {
        w()->setImage(P, EditWindow::defaultRecord(QStringLiteral("p.png")), QString());
        auto *data = new QMimeData;
        // This is the type hasImage() looks for, so the clipboard claims to hold an image although
        // the bytes are not one. A check of hasImage() alone would let a null picture through.
        data->setData(QStringLiteral("application/x-qt-image"), QByteArray("not a picture"));
        // The clipboard takes ownership of data, so it is not deleted here.
        QApplication::clipboard()->setMimeData(data);
        QVERIFY(QApplication::clipboard()->mimeData()->hasImage());
        w()->pasteAsNewImage(QString());
        QCOMPARE(w()->current_image, P);
        w()->replace_from_clipboard();
        QCOMPARE(w()->current_image, P);
        // A refused replacement must not leave an Undo step behind.
        QVERIFY(!w()->undo_button->isEnabled());
    }

    void pasteTakesTheClipboardPicture()
    {
        // Goes in as Format_RGB32 and must come out as Format_ARGB32, so the paste has to convert
        // it.
        QImage rgb(30, 20, QImage::Format_RGB32);
        rgb.fill(Qt::green);
        QApplication::clipboard()->setImage(rgb);
        w()->pasteAsNewImage(QStringLiteral("/pics/p.png"));
        QCOMPARE(w()->current_image.format(), QImage::Format_ARGB32);
        QCOMPARE(w()->current_image, K);
        // The record gets a fixed name; the path passed in goes to dirfn and does not name the
        // picture.
        QCOMPARE(w()->current_record.filename, QStringLiteral("pastedImage.jpg"));
        QCOMPARE(w()->editView->dirfn, QStringLiteral("/pics/p.png"));
    }

    // The Crop tool the screen shot opens with keeps the rectangle selection on, so that a drag
    // draws the area at once; Crop chosen later starts without a selection mode as always.
    void screenShotCropStartsWithARectangle()
    {
        w()->init(nullptr);
        w()->setScreenShot(P, QStringLiteral("/pics/capture.jpg"));
        w()->showTool(4, EditWindow::Crop);
        QCOMPARE(w()->buttonGroup->checkedId(), int(EditWindow::Crop));
        QCOMPARE(w()->select_draw_mode, 1);
        QCOMPARE(w()->actionGroup_selectMode->checkedAction()->data().toInt(), 1);
        // Leaving Crop for another tool ends the special case: the next choice of Crop sets the
        // mode back to 0.
        w()->showTool(3, EditWindow::ScrollHand);
        w()->showTool(4, EditWindow::Crop);
        QCOMPARE(w()->select_draw_mode, 0);
    }

    // Each picture opens fitted to the view, without the readouts of the picture before.
    void eachPictureOpensFittedAndClean()
    {
        w()->init(nullptr);
        w()->setImage(Q, EditWindow::defaultRecord(QStringLiteral("q.png")), QString());
        w()->showTool(4, EditWindow::Crop);
        auto *area = new RectSelectItem(&w()->select_draw_mode, &w()->new_edit, nullptr, &w()->rect_ratio);
        area->setRect(2, 2, 10, 5);
        f->scene()->addItem(area);
        // Called by hand to fill the crop readout, so there is something left over for the next
        // picture to clear.
        w()->geometryChanged(area);
        QVERIFY(!w()->label_crop_geometry->text().isEmpty());
        // A zoom far from any likely fit, so a value carried over to the next picture would be
        // noticed.
        w()->compareTwo->zoomTo(599);
        w()->close();

        w()->init(nullptr);
        w()->setImage(P, EditWindow::defaultRecord(QStringLiteral("p.png")), QString());
        w()->show();
        const double shown = w()->compareTwo->percent;
        QVERIFY(shown != 599.0);
        // Fitting again must change nothing, which proves that the zoom found on opening was
        // already the fitted one.
        w()->compareTwo->zoomFit();
        QCOMPARE(w()->compareTwo->percent, shown);
        QCOMPARE(w()->label_crop_geometry->text(), QString());
        QCOMPARE(w()->widget_crop_dpi->pixel_rect, QRectF());
    }

    void screenShotOpensForCropping()
    {
        // Starts from another zoom, so the 100 percent below must come from setScreenShot().
        w()->compareTwo->zoomTo(50);
        w()->setScreenShot(P, QStringLiteral("/pics/capture.jpg"));
        QCOMPARE(w()->compareTwo->percent, 100.0);
        QVERIFY(!w()->compareTwo->sides[0]->isVisible());
        // isVisible() is also false for a child of a hidden window. This side being visible shows
        // that the other one was hidden on its own.
        QVERIFY(w()->compareTwo->sides[1]->isVisible());
        QCOMPARE(w()->select_draw_mode, 1);
        QCOMPARE(w()->actionGroup_selectMode->checkedAction()->data().toInt(), 1);
        QCOMPARE(w()->current_record.filename, QStringLiteral("pastedImage.jpg"));
        QCOMPARE(w()->editView->dirfn, QStringLiteral("/pics/capture.jpg"));
    }

    // After a screen shot, the next picture opens with both sides again, and its size captions.
    void pictureAfterScreenShotShowsBothSides()
    {
        w()->setScreenShot(P, QStringLiteral("/pics/capture.jpg"));
        QVERIFY(!w()->compareTwo->sides[0]->isVisible());
        w()->setImage(Q, EditWindow::defaultRecord(QStringLiteral("q.png")), QString());
        QVERIFY(w()->compareTwo->sides[0]->isVisible());
        QVERIFY(w()->compareTwo->sides[1]->isVisible());
        const QString size = QStringLiteral(" %1 x %2").arg(Q.width()).arg(Q.height());
        QCOMPARE(w()->label_before->text(), "Before" + size);
        QCOMPARE(w()->label_after->text(), "After" + size);
    }

    // A crop and its Undo leave the captions with the sizes shown and no stale crop readout.
    void cropAndUndoKeepTheReadoutsCurrent()
    {
        w()->setImage(Q, EditWindow::defaultRecord(QStringLiteral("q.png")), QString());
        f->addTool(EditWindow::Crop);
        w()->showTool(4, EditWindow::Crop);
        auto *area = new RectSelectItem(&w()->select_draw_mode, &w()->new_edit, nullptr, &w()->rect_ratio);
        area->setRect(2, 2, 10, 5);
        // setSelected() has no effect on an item that is not selectable, so the flag comes before
        // it.
        area->setFlag(QGraphicsItem::ItemIsSelectable, true);
        f->scene()->addItem(area);
        area->setSelected(true);
        w()->geometryChanged(area);
        QVERIFY(!w()->label_crop_geometry->text().isEmpty());
        w()->do_button->click();
        // The size of the selected area, (2, 2) with 10 x 5, taken out of the 20 x 10 picture.
        QCOMPARE(w()->current_image.size(), QSize(10, 5));
        QCOMPARE(w()->label_crop_geometry->text(), QString());
        QCOMPARE(w()->label_after->text(), QStringLiteral("After 10 x 5"));
        w()->undo_button->click();
        const QString size = QStringLiteral(" %1 x %2").arg(Q.width()).arg(Q.height());
        QCOMPARE(w()->label_before->text(), "Before" + size);
        QCOMPARE(w()->label_after->text(), "After" + size);
        QCOMPARE(w()->label_crop_geometry->text(), QString());
    }

    void newCanvasLabels()
    {
        w()->setNewImage(QSize(400, 300), QColor(10, 20, 30, 40));
        QCOMPARE(w()->label_before->text(), QStringLiteral("Before 400 x 300"));
        QCOMPARE(w()->label_after->text(), QStringLiteral("After 400 x 300"));
        // The last pixel of the canvas: the fill reaches the far corner and keeps the alpha of 40.
        QCOMPARE(w()->current_image.pixel(399, 299), qRgba(10, 20, 30, 40));
        QCOMPARE(w()->editView->dirfn, QString());
    }

    // Each size must be refused before anything changes; the test then finds the state of
    // openChanged() untouched. The last row asks for 400 million pixels, about 1.6 GB at four
    // bytes each.
    void newCanvasRefusesBadSizes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("no width") << QSize(0, 10);
        QTest::newRow("no height") << QSize(10, 0);
        QTest::newRow("negative") << QSize(-5, 10);
        QTest::newRow("beyond the budget") << QSize(20000, 20000);
    }
    void newCanvasRefusesBadSizes()
    {
        QFETCH(QSize, size);
        openChanged();
        w()->setNewImage(size, Qt::blue);
        QCOMPARE(w()->current_image, K);
        QCOMPARE(w()->base_image, P);
        QCOMPARE(w()->current_record.filename, QStringLiteral("p.png"));
    }

    // Undo gives back the record of the picture it restores, whichever tool is checked.
    void undoRestoresTheBaseRecord_data()
    {
        QTest::addColumn<int>("toolAtUndo");
        QTest::newRow("crop still checked") << 23;
        QTest::newRow("another tool checked") << 1;
    }
    void undoRestoresTheBaseRecord()
    {
        QFETCH(int, toolAtUndo);
        QToolButton *crop = f->addTool(23);
        QToolButton *other = f->addTool(1);
        w()->setImage(P, EditWindowFixture::record(QStringLiteral("p.png"), QPoint(50, 30)), QString());
        // A small crop in place of the real one: it cuts 10 pixels off the left and top and moves
        // the captions by the same amount, so they stay on the same spot of the picture.
        w()->setDoHandler(23, [this] {
            w()->current_image = w()->current_image.copy(10, 10, w()->current_image.width() - 10,
                                                         w()->current_image.height() - 10);
            for (Tiption &tip : w()->current_record.list_tiption)
                tip.pos -= QPoint(10, 10);
            return true;
        });
        crop->click();
        // Two runs in a row: 60 x 40 becomes 50 x 30, then 40 x 20, and the caption goes from (50,
        // 30) over (40, 20) to (30, 10). Undo takes back both at once, since the base is still P.
        w()->setDo();
        w()->setDo();
        QCOMPARE(w()->current_image.size(), PSize - QSize(20, 20));
        QCOMPARE(w()->current_record.list_tiption.at(0).pos, QPoint(30, 10));
        QVERIFY(w()->modified_flag);
        QVERIFY(w()->undo_button->isEnabled());
        if (toolAtUndo == 1)
            other->click();
        w()->undo();
        QCOMPARE(w()->current_image, P);
        QCOMPARE(w()->current_record.list_tiption.at(0).pos, QPoint(50, 30));
    }

    void effectTakingTheBaseKeepsItsRecord()
    {
        w()->setImage(P, EditWindowFixture::record(QStringLiteral("p.png"), QPoint(50, 30)), QString());
        // Moves the caption before the effect runs. With new_edit true, the effect takes the
        // current picture as base, and saved_record must receive the record as it is now, with (1,
        // 2).
        w()->current_record.list_tiption[0].pos = QPoint(1, 2);
        QVERIFY(w()->new_edit);
        QVERIFY(w()->applyEffect(7, {0, 1}));
        QVERIFY(!w()->new_edit);
        QCOMPARE(w()->saved_record.list_tiption.at(0).pos, QPoint(1, 2));
        // A second run from the same base leaves the base's record alone.
        w()->current_record.list_tiption[0].pos = QPoint(7, 7);
        QVERIFY(w()->applyEffect(7, {0, 1}));
        QCOMPARE(w()->saved_record.list_tiption.at(0).pos, QPoint(1, 2));
        // Brings back (1, 2) from saved_record; the (7, 7) set after the base was taken is
        // dropped.
        w()->undo();
        QCOMPARE(w()->current_record.list_tiption.at(0).pos, QPoint(1, 2));
    }

    // Noting the first type, or the same one again, leaves new_edit alone. Changing from 12 to 13
    // raises it, so the next adjustment starts from a new base.
    void lastAdjustTypeRule()
    {
        w()->new_edit = false;
        w()->noteAdjustType(12);
        QCOMPARE(w()->last_adjust_type, 12);
        QVERIFY(!w()->new_edit);
        w()->noteAdjustType(12);
        QVERIFY(!w()->new_edit);
        w()->noteAdjustType(13);
        QCOMPARE(w()->last_adjust_type, 13);
        QVERIFY(w()->new_edit);
    }

    // The called column tells whether the tool's handler ran, and selectionKept whether the
    // selection item is still in the scene. Tool 21 drops the selection even when its handler
    // refuses; tool 22 keeps it either way.
    void doButtonRules_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("called");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("selectionKept");
        QTest::newRow("dot removal done") << 21 << true << true << true << true << false;
        QTest::newRow("dot removal refused") << 21 << false << true << true << false << false;
        QTest::newRow("red eye refused") << 22 << false << true << true << false << true;
        QTest::newRow("red eye done") << 22 << true << true << true << true << true;
        QTest::newRow("crop done") << 23 << true << true << true << true << true;
        QTest::newRow("scale refused") << 24 << false << true << true << false << true;
        // The handler would return true, but with apply_set_flag false setDo() must not reach it.
        QTest::newRow("options being set") << 23 << true << false << false << false << true;
        QTest::newRow("tool without Do") << 5 << true << true << false << false << true;
    }
    void doButtonRules()
    {
        QFETCH(int, tool);
        QFETCH(bool, result);
        QFETCH(bool, flag);
        QFETCH(bool, called);
        QFETCH(bool, modified);
        QFETCH(bool, selectionKept);
        w()->setImage(P, EditWindow::defaultRecord(QStringLiteral("p.png")), QString());
        int mode = 0;
        auto *select = new RectSelectItem(&mode, &w()->new_edit, nullptr, &w()->rect_ratio);
        select->setRect(0, 0, 10, 10);
        f->scene()->addItem(select);
        f->addTool(tool)->click();
        bool ran = false;
        // Tool 5 gets no handler, so its Do must leave picture state and selection as they are.
        if (tool != 5)
            w()->setDoHandler(tool, [&] {
                ran = true;
                return result;
            });
        w()->apply_set_flag = flag;
        w()->setDo();
        QCOMPARE(ran, called);
        QCOMPARE(w()->modified_flag, modified);
        QCOMPARE(w()->undo_button->isEnabled(), modified);
        QCOMPARE(f->scene()->items().contains(select), selectionKept);
        // The type is noted for refused runs too, not just for successful ones. The rows with ids
        // above 22 are left out of this check.
        if (called && tool <= 22)
            QCOMPARE(w()->last_adjust_type, tool);
    }

    void restoreToolFromSettings_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("checked");
        // A stored -1 falls back to tool 27. An id that no button has leaves nothing checked,
        // which QButtonGroup reports as -1.
        QTest::newRow("stored tool") << 12 << 12;
        QTest::newRow("none stored: scroll hand") << -1 << 27;
        QTest::newRow("id without a button") << 99 << -1;
    }
    void restoreToolFromSettings()
    {
        QFETCH(int, stored);
        QFETCH(int, checked);
        f->addTool(12);
        f->addTool(27);
        {
            // The inner block destroys this object before restoreTool() runs, and its destructor
            // writes out any pending values.
            QSettings settings(QStringLiteral("turvanelo"), QStringLiteral("editwin"));
            settings.setValue(QStringLiteral("toolBoxCurrentIndex_SE"), 2);
            settings.setValue(QStringLiteral("buttonGroup_checked_SE"), stored);
        }
        w()->restoreTool();
        QCOMPARE(w()->toolBox->currentIndex(), 2);
        QCOMPARE(w()->buttonGroup->checkedId(), checked);
        // Settings outlast the window, so the stored tool is removed to keep it from later tests.
        QSettings(QStringLiteral("turvanelo"), QStringLiteral("editwin")).clear();
    }

    void secondInitBuildsNothingAgain()
    {
        EditView *view = w()->editView;
        CompareTwo *compare = w()->compareTwo;
        // findChildren() searches the whole tree, so a second set of widgets, actions or layouts
        // anywhere below the window would change this count.
        const int children = w()->findChildren<QObject *>().size();
        w()->init(nullptr);
        QCOMPARE(w()->editView, view);
        QCOMPARE(w()->compareTwo, compare);
        QCOMPARE(w()->findChildren<QObject *>().size(), children);
        QCOMPARE(w()->rect_ratio, -1.0);
        QCOMPARE(w()->last_adjust_type, 0);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included at the end of
// this same file.
VEMLARIX_TEST_MAIN(TestEditWindow)
#include "tst_editwindow.moc"
