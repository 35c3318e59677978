/*
 * Drives an edit window's crop, tilt, scale and canvas tools as a user would, and checks the
 * picture, captions, drawn items, undo state and readouts they leave. A test opens a plain
 * coloured picture with a record of captions, picks a tool by its button id, sets the tool's
 * widgets or adds a selection to the scene, and then presses Do or calls the window's method
 * directly. The window, its scene and the ratio list belong to a fixture that is rebuilt for each
 * test run, so nothing carries over. Expected sizes are whole pixels, and many rows sit close to a
 * rounding boundary on purpose.
 */
#include "testsupport.h"

#include "../convert/transformfixture.h"
#include "../metadata/modalhelpers.h"
#include "editwindowfixture.h"
#include "keyboard.h"

#include "edit/cropdpiwidget.h"
#include "edit/ellipseitems.h"
#include "edit/lineitem.h"
#include "edit/rectitems.h"
#include "edit/resizedpiwidget.h"
#include "edit/resizepixelwidget.h"
#include "widgets/addspacewidget.h"
#include "widgets/buttons9widget.h"
#include "widgets/colorbuttonwidget.h"
#include "widgets/sliderspinwidget.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Order matters here: tests pick entry 0 as the free ratio and entry 1 as the picture's own ratio
// by index. The last two labels are malformed as ratios and must fall back to -1, the value for no
// fixed ratio.
QList<QPair<QString, QString>> defaultRatios()
{
    QList<QPair<QString, QString>> list;
    for (const char *t : {"Free Ratio", "Same as the original", "Screen Size", "1366 x 768", "1024 x 768",
                          "800 x 600", "1:1", "3:2", "4:3", "16:9", "16:9 wide", "0:5"})
        list.append(qMakePair(QString::fromLatin1(t), QString()));
    return list;
}

// Keeps the record's order, so a comparison against an expected list also catches captions that
// were reordered, not just moved or dropped.
QList<QPoint> captionPositions(const JpgInfo &r)
{
    QList<QPoint> out;
    for (const Tiption &t : r.list_tiption)
        out.append(t.pos);
    return out;
}

// Starts from the window's default record, so fields other than the captions hold the values the
// window itself would give them.
JpgInfo recordWith(const QList<QPoint> &points)
{
    JpgInfo r = EditWindow::defaultRecord(QStringLiteral("p.png"));
    for (const QPoint &p : points) {
        Tiption t;
        t.pos = p;
        t.caption = QStringLiteral("caption");
        r.list_tiption.append(t);
    }
    return r;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot of the same name
// ending in _data. Tools are chosen by number: 23 is crop, 24 scale, 25 resize canvas and 26 tilt;
// 13 is used as an effect.
class TestGeometryTools : public QObject
{
    Q_OBJECT

    std::unique_ptr<EditWindowFixture> f;
    // The fixture owns the window. The pointer is good from init() to cleanup(), so it must not be
    // kept across tests.
    EditWindow *w() const { return f->window.get(); }

    // With the default empty path the picture has no source file, which matters for scaling
    // directly from the source.
    void open(QSize size, const QList<QPoint> &captions = {}, const QString &path = QString())
    {
        w()->init(nullptr);
        w()->setImage(EditWindowFixture::picture(size, Qt::darkCyan), recordWith(captions), path);
    }

    void chooseTool(int id)
    {
        // Goes through a real click so that the window's own tool switching runs. When the group
        // has no button with this id, the fixture adds one.
        QAbstractButton *b = w()->buttonGroup->button(id);
        if (!b)
            b = f->addTool(id);
        b->click();
    }

    RectSelectItem *selection(const QRectF &rect)
    {
        // The item is handed pointers to the window's own fields, so it works on live state and
        // must not outlive the window.
        auto *item = new RectSelectItem(&w()->select_draw_mode, &w()->new_edit, nullptr, &w()->rect_ratio);
        item->setRect(rect);
        // Must come before setSelected(): Qt ignores a request to select an item that is not
        // selectable, and the crop would then find no selection.
        item->setFlag(QGraphicsItem::ItemIsSelectable, true);
        f->scene()->addItem(item);
        item->setSelected(true);
        return item;
    }

    // Runs the Do button, answering a message box if one comes; returns its text.
    QString pressDo()
    {
        // Declared before the answer object so that it outlives it, since the answer writes
        // through this pointer. It stays empty when no box appears, which is how callers tell
        // success from a refusal.
        QString text;
        // Has to be in place before the click: a modal box holds up click() until something
        // answers it.
        testmodal::ModalAnswer answer(testmodal::pressOk(&text));
        w()->do_button->click();
        QCoreApplication::processEvents();
        return text;
    }

private slots:
    // Runs before each test and each data row. The ratio list is replaced first because
    // setupRatioCombo() builds the combo box and the menu from it.
    void init()
    {
        f = std::make_unique<EditWindowFixture>();
        w()->list_rectRatio = defaultRatios();
        w()->setupRatioCombo();
    }
    void cleanup() { f.reset(); }

    // Ratios are height over width: 16:9 gives 9 / 16 = 0.5625. Trailing text and a zero width
    // both give -1, the same as the free ratio.
    void ratioComboAndMenuAgree_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("ratio");
        QTest::newRow("16:9") << "16:9" << 0.5625;
        // Divided as floats and then widened, to match a ratio held at float precision. A division
        // in doubles would differ by more than QCOMPARE allows for doubles.
        QTest::newRow("1366 x 768") << "1366 x 768" << double(768.0f / 1366.0f);
        QTest::newRow("1:1") << "1:1" << 1.0;
        QTest::newRow("16:9 wide") << "16:9 wide" << -1.0;
        QTest::newRow("0:5") << "0:5" << -1.0;
        QTest::newRow("free") << "Free Ratio" << -1.0;
    }
    void ratioComboAndMenuAgree()
    {
        QFETCH(QString, text);
        QFETCH(double, ratio);
        open(QSize(300, 200));
        QComboBox *combo = w()->comboBox_rectRatio;
        QCOMPARE(combo->count(), defaultRatios().size());
        QCOMPARE(w()->menu_rectRatio->actions().size(), defaultRatios().size());
        const int index = combo->findText(text);
        QVERIFY(index >= 0);
        // Moves to another entry first, because QComboBox reports a change only when the index
        // really changes. Entry 0 needs 1 as its starting point.
        combo->setCurrentIndex(index == 0 ? 1 : 0);
        combo->setCurrentIndex(index);
        QCOMPARE(w()->rect_ratio, ratio);
        // The menu's actions stand in the same order as the combo box entries, so one index serves
        // both.
        QVERIFY(w()->actionGroup_rectRatio->actions().at(index)->isChecked());
        // And from the menu.
        combo->setCurrentIndex(index == 0 ? 1 : 0);
        // 42 is a value no entry gives, so the ratio can match below only if the menu action sets
        // it again.
        w()->rect_ratio = 42;
        w()->actionGroup_rectRatio->actions().at(index)->trigger();
        QCOMPARE(combo->currentIndex(), index);
        QCOMPARE(w()->rect_ratio, ratio);
    }

    // The entry is worked out from the current picture, so it has to be applied again when the
    // picture changes shape.
    void sameAsOriginalFollowsThePicture()
    {
        open(QSize(3000, 2000));
        w()->comboBox_rectRatio->setCurrentIndex(1);
        // 2000 / 3000 = 0.66667, which times 10000 rounds to 6667. Comparing four digits leaves
        // room for float precision.
        QCOMPARE(qRound(w()->rect_ratio * 10000), 6667);
        chooseTool(23);
        // The crop takes its rectangle and a function that returns the outline to cut along. Here
        // both describe the same square, so the picture becomes 1000 x 1000 and its ratio 1.
        QVERIFY(w()->crop(QRectF(0, 0, 1000, 1000), [] {
            QPainterPath p;
            p.addRect(0, 0, 1000, 1000);
            return p;
        }()));
        w()->applyRectRatio();
        QCOMPARE(w()->rect_ratio, 1.0);
        // No picture, no ratio.
        w()->clearImage();
        w()->applyRectRatio();
        QCOMPARE(w()->rect_ratio, -1.0);
    }

    void emptyComboIsFree()
    {
        // With no entries the combo box has no current index (-1), so both ways of reading the
        // ratio must cope with that and fall back to free.
        w()->list_rectRatio.clear();
        w()->setupRatioCombo();
        // Starts from a fixed ratio so that the -1 below must have been written by the call.
        w()->rect_ratio = 0.5;
        w()->applyRectRatio();
        QCOMPARE(w()->rect_ratio, -1.0);
        w()->combo_rectRatio_selected();
        QCOMPARE(w()->rect_ratio, -1.0);
    }

    // Rebuilding the list must not disturb a ratio in use: 4:3 stays at 3 / 4 = 0.75 while the
    // combo box returns to its first entry and no menu action is ticked.
    void rebuildKeepsTheRatio()
    {
        open(QSize(300, 200));
        w()->comboBox_rectRatio->setCurrentIndex(w()->comboBox_rectRatio->findText(QStringLiteral("4:3")));
        QCOMPARE(w()->rect_ratio, 0.75);
        w()->setupRatioCombo();
        QCOMPARE(w()->rect_ratio, 0.75);
        QCOMPARE(w()->comboBox_rectRatio->currentIndex(), 0);
        for (QAction *a : w()->actionGroup_rectRatio->actions())
            QVERIFY(!a->isChecked());
    }

    // A fractional selection is rounded to whole pixels, and everything on the picture shifts by
    // the rounded corner.
    void cropToSelectionWithItemsAndCaptions()
    {
        // The cut's corner is (10, 21). Caption (50, 60) moves to (40, 39); (5, 5) lies above and
        // left of the cut and is dropped; (110, 71) becomes (100, 50) and is kept although x
        // equals the new width.
        open(QSize(400, 300), {QPoint(50, 60), QPoint(5, 5), QPoint(110, 71)});
        // Text stored in the image must survive, although a crop makes a new image.
        w()->current_image.setText(QStringLiteral("Description"), QStringLiteral("kept"));
        chooseTool(23);
        auto *inside = new LineItem(&w()->select_draw_mode, nullptr);
        inside->setLine(0, 0, 10, 10);
        inside->setPos(30, 40);
        f->scene()->addItem(inside);
        auto *outside = new LineItem(&w()->select_draw_mode, nullptr);
        outside->setPos(300, 200);
        f->scene()->addItem(outside);
        // Position and size are rounded separately: 10.4 and 20.6 give the corner (10, 21), 100.2
        // and 50.5 give 100 x 51. Rounding the far edges instead would give 101 x 50.
        selection(QRectF(10.4, 20.6, 100.2, 50.5));
        QCOMPARE(pressDo(), QString());
        QCOMPARE(w()->current_image.size(), QSize(100, 51));
        QCOMPARE(w()->current_image.text(QStringLiteral("Description")), QStringLiteral("kept"));
        QCOMPARE(w()->last_adjust_type, 23);
        // Compares pointers without following them, so it holds whether the removed item was
        // deleted or set aside.
        QVERIFY(!f->scene()->items().contains(outside));
        // (30, 40) less the rounded corner (10, 21) is (20, 19). Using the unrounded corner would
        // leave the item at a fraction of a pixel.
        QCOMPARE(inside->pos(), QPointF(20, 19));
        QCOMPARE(captionPositions(w()->current_record), (QList<QPoint>{QPoint(40, 39), QPoint(100, 50)}));
        QVERIFY(w()->modified_flag);
        QVERIFY(w()->undo_button->isEnabled());
        // The selection frame has to go with the crop, since its rectangle refers to the old
        // picture.
        for (QGraphicsItem *item : f->scene()->items())
            QVERIFY(item->type() != RectSelectItem::Type);
        QCOMPARE(w()->label_after->text(), QStringLiteral("After 100 x 51"));
    }

    // Calls setCrop() directly to see its return value: false means the picture and the modified
    // flag were left alone.
    void cropWithoutSelectionOrTooSmall()
    {
        open(QSize(100, 100));
        chooseTool(23);
        QVERIFY(!w()->setCrop());
        QCOMPARE(w()->current_image.size(), QSize(100, 100));
        // A width of 0.4 rounds to 0 pixels, so there is nothing to cut. The selection stays in
        // the scene for the user to enlarge.
        RectSelectItem *tiny = selection(QRectF(10, 10, 0.4, 30));
        QVERIFY(!w()->setCrop());
        QVERIFY(f->scene()->items().contains(tiny));
        QCOMPARE(w()->current_image.size(), QSize(100, 100));
        QVERIFY(!w()->modified_flag);
    }

    // The result has the size of the ellipse's bounding box, 100 x 80. Pixels outside the curve
    // become transparent and those inside stay opaque.
    void ellipseLeavesTransparentCorners()
    {
        open(QSize(200, 200));
        chooseTool(23);
        auto *e = new EllipseSelectItem(&w()->select_draw_mode, &w()->new_edit, nullptr, &w()->rect_ratio);
        e->setRect(QRectF(20, 20, 100, 80));
        e->setFlag(QGraphicsItem::ItemIsSelectable, true);
        f->scene()->addItem(e);
        e->setSelected(true);
        QVERIFY(w()->setCrop());
        QCOMPARE(w()->current_image.size(), QSize(100, 80));
        QCOMPARE(qAlpha(w()->current_image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(w()->current_image.pixel(50, 40)), 255);
    }

    void readout()
    {
        open(QSize(400, 300));
        chooseTool(23);
        RectSelectItem *item = selection(QRectF(5, 5, 50, 40));
        w()->geometryChanged(item);
        // The spaces are part of the comparison, so a change to the label's padding fails here as
        // well as wrong numbers.
        QCOMPARE(w()->label_crop_geometry->text(), QStringLiteral("  (5, 5)  50 x 40  Pixels    "));
        // The print size widget must get the same rectangle in pixels, or its lengths would
        // describe another selection than the label.
        QCOMPARE(w()->widget_crop_dpi->pixel_rect, QRectF(5, 5, 50, 40));
    }

    // The tilt's frame is the largest of the picture's proportions inside the turned picture
    // (328.86 x 246.64 for 400 x 300 at 10 degrees), on whole pixels and within its opaque part:
    // the readout is the size made, and no pixel of the result is partly transparent.
    void tiltPreviewAndDo_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QSize>("inscribed"); // the exact inscribed size, rounded down
        QTest::addColumn<int>("slack");       // pixels the opaque part may take off each side
        QTest::addColumn<bool>("deselect");
        // At 10 degrees the height limits the frame: 300 / (400 sin 10 + 300 cos 10) = 0.8221, and
        // 400 and 300 times that are 328.86 and 246.64, rounded down to 328 x 246.
        QTest::newRow("+10") << QSize(400, 300) << 10.0 << QSize(328, 246) << 3 << false;
        QTest::newRow("-10 unselected frame") << QSize(400, 300) << -10.0 << QSize(328, 246) << 3 << true;
        QTest::newRow("portrait") << QSize(300, 400) << 10.0 << QSize(246, 328) << 3 << false;
        // 480 / (640 sin 3 + 480 cos 3) = 0.936, which gives 599.02 x 449.27 before rounding down.
        QTest::newRow("3 degrees") << QSize(640, 480) << 3.0 << QSize(599, 449) << 3 << false;
        // Without a turn no edge is blended, so no slack is allowed and the whole picture must
        // come back.
        QTest::newRow("0") << QSize(400, 300) << 0.0 << QSize(400, 300) << 0 << false;
    }
    void tiltPreviewAndDo()
    {
        QFETCH(QSize, size);
        QFETCH(double, angle);
        QFETCH(QSize, inscribed);
        QFETCH(int, slack);
        QFETCH(bool, deselect);
        open(size);
        chooseTool(26);
        w()->ssw_tilt_angle->spinBox->setValue(angle);
        w()->setTilt();
        QCOMPARE(w()->last_adjust_type, 26);
        // The label reads width, x, height and Pixels, separated by single spaces. Parts 0 and 2
        // are the numbers.
        const QStringList parts = w()->label_option->text().split(QLatin1Char(' '));
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts.at(3), QStringLiteral("Pixels"));
        const QSize readout(parts.at(0).toInt(), parts.at(2).toInt());
        QVERIFY2(readout.width() <= inscribed.width() && readout.height() <= inscribed.height() &&
                     readout.width() >= inscribed.width() - slack && readout.height() >= inscribed.height() - slack,
                 qPrintable(w()->label_option->text()));
        // The preview leaves the picture itself alone; its size changes only on Do.
        QCOMPARE(w()->current_image.size(), size);
        int frames = 0;
        for (QGraphicsItem *item : f->scene()->items())
            frames += item->type() == RectCropItem::Type;
        QCOMPARE(frames, 1);
        // A second angle reuses the frame.
        w()->setTilt();
        frames = 0;
        for (QGraphicsItem *item : f->scene()->items())
            frames += item->type() == RectCropItem::Type;
        QCOMPARE(frames, 1);
        // Do must find the tilt frame even when it is not selected, for instance after a click
        // elsewhere in the scene.
        if (deselect)
            f->scene()->clearSelection();
        QCOMPARE(pressDo(), QString());
        QCOMPARE(w()->current_image.size(), readout);
        // A fixed format with alpha lets the loop read transparency the same way whatever format
        // the tool produced.
        const QImage made = w()->current_image.convertToFormat(QImage::Format_ARGB32);
        int partly = 0;
        for (int y = 0; y < made.height(); ++y)
            for (int x = 0; x < made.width(); ++x)
                partly += qAlpha(made.pixel(x, y)) != 255;
        QCOMPARE(partly, 0);
        QVERIFY(w()->undo_button->isEnabled());
        w()->undo();
        QCOMPARE(w()->current_image.size(), size);
    }

    // Undo is on only when it changes the picture, and then it takes back the last change: after
    // a scale and a change of tool it is either off or gives back the size before the scale.
    void undoAfterAToolChange_data()
    {
        QTest::addColumn<int>("next");
        QTest::newRow("Resize Canvas") << 25;
        QTest::newRow("Crop") << 23;
        QTest::newRow("Tilt") << 26;
        QTest::newRow("Scale again") << 24;
    }
    void undoAfterAToolChange()
    {
        QFETCH(int, next);
        open(QSize(329, 247));
        chooseTool(24);
        // Both boxes are off so that the typed pair is used as it stands: 118 x 118 does not have
        // the proportions of 329 x 247.
        w()->checkBox_scale_directly_from_source->setChecked(false);
        w()->checkBox_scale_preserve->setChecked(false);
        w()->widget_scale_pixel->setValue(QSizeF(118, 118));
        QCOMPARE(pressDo(), QString());
        QCOMPARE(w()->current_image.size(), QSize(118, 118));
        QVERIFY(w()->undo_button->isEnabled());
        chooseTool(next);
        // The menu action and the button are two switches for one undo, so they must be on or off
        // together.
        QCOMPARE(w()->action_undo->isEnabled(), w()->undo_button->isEnabled());
        // Undo may be off after the change of tool. If it is on, it has to do what it offers and
        // bring back 329 x 247.
        if (w()->undo_button->isEnabled()) {
            w()->undo_button->click();
            QCOMPARE(w()->current_image.size(), QSize(329, 247));
        }
    }

    // Without a preview there is no frame to cut to, so Do explains itself in a message and
    // changes nothing.
    void tiltDoWithoutFrameChangesNothing()
    {
        open(QSize(400, 300));
        chooseTool(26);
        const QString message = pressDo();
        QVERIFY(!message.isEmpty());
        QCOMPARE(w()->current_image.size(), QSize(400, 300));
        QVERIFY(!w()->modified_flag);
    }

    void scaleMakesTheRoundedSize()
    {
        open(QSize(800, 600));
        chooseTool(24);
        w()->checkBox_scale_directly_from_source->setChecked(false);
        // Rounded to the nearest pixel, not cut off: 640.9 becomes 641 and 480.2 becomes 480. The
        // field must show the same number that is made.
        w()->widget_scale_pixel->setValue(QSizeF(640.9, 480.2));
        QCOMPARE(w()->widget_scale_pixel->widthField->text(), QStringLiteral("641"));
        QCOMPARE(pressDo(), QString());
        QCOMPARE(w()->current_image.size(), QSize(641, 480));
        QCOMPARE(w()->current_image.format(), QImage::Format_ARGB32);
        QCOMPARE(w()->last_adjust_type, 24);
    }

    // Width and height scale by different factors here, 0.5 and 1, so mixing up the axes shows at
    // once.
    void scaleMovesCaptionsAndItems()
    {
        open(QSize(1000, 500), {QPoint(301, 77)});
        chooseTool(24);
        w()->checkBox_scale_directly_from_source->setChecked(false);
        auto *rect = new RectFillItem(&w()->select_draw_mode, nullptr, &w()->rect_ratio, 1);
        rect->setRect(0, 0, 80, 20);
        rect->setPos(100, 40);
        f->scene()->addItem(rect);
        // Sets the widget's values directly, past its text fields, because setScaleImage() works
        // from these.
        w()->widget_scale_pixel->currentWidth = 500;
        w()->widget_scale_pixel->currentHeight = 500;
        QVERIFY(w()->setScaleImage());
        QCOMPARE(w()->current_image.size(), QSize(500, 500));
        // 301 x 0.5 = 150.5 and the caption lands at 150, so caption positions are rounded down,
        // unlike picture sizes.
        QCOMPARE(captionPositions(w()->current_record), (QList<QPoint>{QPoint(150, 77)}));
        QCOMPARE(rect->pos(), QPointF(50, 40));
        // The item's own rectangle is resized from 80 x 20 to 40 x 20, so the change is in its
        // geometry and not just in its position.
        QCOMPARE(rect->rect().size(), QSizeF(40, 20));
    }

    void scaleRefusals_data()
    {
        QTest::addColumn<bool>("fromFile");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSizeF>("size");
        // Sizes are rounded to whole pixels, as the fields show them: 0.4 makes a width of 0.
        QTest::newRow("under a pixel") << false << "" << QSizeF(0.4, 100);
        // 900 million pixels, or about 3.6 GB at four bytes each, must be refused before the
        // picture is touched.
        QTest::newRow("beyond budget") << false << "" << QSizeF(30000, 30000);
        QTest::newRow("no file") << true << "" << QSizeF(50, 50);
        QTest::newRow("missing file") << true << "missing" << QSizeF(50, 50);
        QTest::newRow("empty file") << true << "empty" << QSizeF(50, 50);
        QTest::newRow("unreadable file") << true << "garbage" << QSizeF(50, 50);
    }
    void scaleRefusals()
    {
        QFETCH(bool, fromFile);
        QFETCH(QString, file);
        QFETCH(QSizeF, size);
        // The directory and its contents are deleted when this goes out of scope, so it has to
        // last until the checks are done.
        QTemporaryDir dir;
        QString path;
        if (!file.isEmpty()) {
            path = dir.filePath(QStringLiteral("p.png"));
            // Three kinds of bad source share this path: missing leaves it without a file, empty
            // makes a file of zero bytes, and garbage begins like a PNG signature and then breaks
            // off.
            if (file != QLatin1String("missing")) {
                QFile out(path);
                QVERIFY(out.open(QIODevice::WriteOnly));
                if (file == QLatin1String("garbage"))
                    out.write("\x89PNG\r\n garbage");
            }
        }
        open(QSize(100, 80), {QPoint(10, 10)}, path);
        chooseTool(24);
        w()->checkBox_scale_directly_from_source->setChecked(fromFile);
        w()->widget_scale_pixel->currentWidth = size.width();
        w()->widget_scale_pixel->currentHeight = size.height();
        const QString message = pressDo();
        QVERIFY(!message.isEmpty());
        // A refusal must be complete: size, captions, modified flag and undo are all as they were
        // before Do.
        QCOMPARE(w()->current_image.size(), QSize(100, 80));
        QCOMPARE(captionPositions(w()->current_record), (QList<QPoint>{QPoint(10, 10)}));
        QVERIFY(!w()->modified_flag);
        QVERIFY(!w()->undo_button->isEnabled());
    }

    // Scaling from the source starts again from the file and the record the picture was opened
    // with, so later changes to pixels and captions are discarded.
    void scaleFromFileDropsEditsAndSelections()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.png"));
        QImage file(200, 100, QImage::Format_RGB32);
        file.fill(Qt::yellow);
        QVERIFY(file.save(path));
        open(QSize(200, 100), {QPoint(100, 50)}, path);
        chooseTool(24);
        // Makes the window differ from its source: the caption is removed and the picture turns
        // black. Yellow pixels and a caption at (50, 25), half of (100, 50), can then come only
        // from the original.
        w()->current_record.list_tiption.clear();
        w()->current_image.fill(Qt::black);
        selection(QRectF(0, 0, 20, 20));
        auto *line = new LineItem(&w()->select_draw_mode, nullptr);
        line->setLine(0, 0, 5, 5);
        f->scene()->addItem(line);
        w()->checkBox_scale_directly_from_source->setChecked(true);
        w()->widget_scale_pixel->currentWidth = 100;
        w()->widget_scale_pixel->currentHeight = 50;
        QCOMPARE(pressDo(), QString());
        QCOMPARE(w()->current_image.size(), QSize(100, 50));
        QCOMPARE(QColor(w()->current_image.pixel(50, 25)), QColor(Qt::yellow));
        QCOMPARE(captionPositions(w()->current_record), (QList<QPoint>{QPoint(50, 25)}));
        for (QGraphicsItem *item : f->scene()->items())
            QVERIFY(item->type() != RectSelectItem::Type);
        QVERIFY(f->scene()->items().contains(line));
        // Drawn items stay, and must not carry a leftover scaling transform.
        QCOMPARE(line->transform(), QTransform());
    }

    void canvasAnchors_data()
    {
        QTest::addColumn<QSize>("base");
        QTest::addColumn<QSizeF>("canvas");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<QList<QPoint>>("before");
        QTest::addColumn<QList<QPoint>>("after");
        // The anchor is a button id that says which part of the old picture stays put: 4 is the
        // centre and 2 the top right. One extra pixel split in two is half a pixel, which goes to
        // the right and bottom, so the caption does not move.
        QTest::newRow("centre") << QSize(100, 100) << QSizeF(101, 101) << 4 << QSize(101, 101)
                                << QList<QPoint>{QPoint(10, 10)} << QList<QPoint>{QPoint(10, 10)};
        // Halves round up: 100.5 makes 101 pixels, while 100.4 in the next row makes 100.
        QTest::newRow("100.5") << QSize(100, 100) << QSizeF(100.5, 100) << 0 << QSize(101, 100)
                               << QList<QPoint>{} << QList<QPoint>{};
        QTest::newRow("100.4") << QSize(100, 100) << QSizeF(100.4, 100) << 0 << QSize(100, 100)
                               << QList<QPoint>{} << QList<QPoint>{};
        // Keeping the right side cuts 100 pixels off the left. Caption x 50 becomes -50 and is
        // dropped, 100 becomes 0, and 200 becomes 100, which is kept on the far edge.
        QTest::newRow("top right smaller") << QSize(200, 100) << QSizeF(100, 100) << 2 << QSize(100, 100)
                                           << QList<QPoint>{QPoint(50, 50), QPoint(100, 50), QPoint(200, 50)}
                                           << QList<QPoint>{QPoint(0, 50), QPoint(100, 50)};
    }
    void canvasAnchors()
    {
        QFETCH(QSize, base);
        QFETCH(QSizeF, canvas);
        QFETCH(int, anchor);
        QFETCH(QSize, pixels);
        QFETCH(QList<QPoint>, before);
        QFETCH(QList<QPoint>, after);
        open(base, before);
        chooseTool(25);
        // With added space on, the size would come from the margins and not from the two values
        // set below.
        w()->widget_resizeCanvas_addspace->setChecked(false);
        w()->widget_resizeCanvas_buttons9->buttonGroup->button(anchor)->setChecked(true);
        w()->widget_resizeCanvas_pixel->currentWidth = canvas.width();
        w()->widget_resizeCanvas_pixel->currentHeight = canvas.height();
        QCOMPARE(pressDo(), QString());
        QCOMPARE(w()->current_image.size(), pixels);
        QCOMPARE(captionPositions(w()->current_record), after);
        QCOMPARE(w()->last_adjust_type, 25);
        QVERIFY(w()->modified_flag);
    }

    void canvasAddSpace_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QSize>("base");
        QTest::addColumn<QList<int>>("margins");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<QPoint>("at");
        // The margins run top, left, right, bottom. Width is 100 + 10 + 30 = 140, height is 100 +
        // 20 + 40 = 160, and the old corner lands at (left, top) = (10, 20).
        QTest::newRow("pixels") << 0 << QSize(100, 100) << QList<int>{20, 10, 30, 40} << QSize(140, 160)
                                << QPoint(10, 20);
        // Percentages are taken of the base size: a left margin of 10 percent of 800 is 80 pixels,
        // so the width becomes 880.
        QTest::newRow("percent") << 1 << QSize(800, 100) << QList<int>{0, 10, 0, 0} << QSize(880, 100)
                                 << QPoint(80, 0);
    }
    void canvasAddSpace()
    {
        QFETCH(int, unit);
        QFETCH(QSize, base);
        QFETCH(QList<int>, margins);
        QFETCH(QSize, pixels);
        QFETCH(QPoint, at);
        open(base, {QPoint(0, 0)});
        chooseTool(25);
        AddSpaceWidget *space = w()->widget_resizeCanvas_addspace;
        // Percent margins are worked out from this base, so it must match the picture before the
        // unit and the margins are set.
        space->baseWidth = base.width();
        space->baseHeight = base.height();
        w()->widget_resizeCanvas_pixel->originalWidth = base.width();
        w()->widget_resizeCanvas_pixel->originalHeight = base.height();
        w()->widget_resizeCanvas_pixel->setValue(QSizeF(base));
        space->comboBox_unit->setCurrentIndex(unit);
        for (int i = 0; i < 4; ++i)
            space->spinBox[i]->setValue(margins.at(i));
        space->setChecked(true);
        // With added space on, the margins decide the size, so the anchors, the aspect box and the
        // size fields are switched off to keep them from contradicting it.
        w()->toggle_enDisable_resizeWidgets();
        QVERIFY(!w()->widget_resizeCanvas_buttons9->buttonGroup->button(4)->isEnabled());
        QVERIFY(!w()->checkBox_resizeCanvas_preserve->isEnabled());
        QVERIFY(!w()->widget_resizeCanvas_pixel->widthField->isEnabled());
        // A background with zero alpha must stay transparent in the result, which needs a format
        // with an alpha channel.
        w()->resizeCanvas_bgColor->bgColor = QColor(0, 255, 0, 0);
        QCOMPARE(pressDo(), QString());
        QCOMPARE(w()->current_image.size(), pixels);
        QCOMPARE(w()->current_image.format(), QImage::Format_ARGB32);
        // The bottom left pixel lies in the new left margin in both rows, so it shows the
        // background. The old top left pixel is checked at its new place below.
        QCOMPARE(qAlpha(w()->current_image.pixel(0, pixels.height() - 1)), 0);
        QCOMPARE(QColor(w()->current_image.pixel(at)), QColor(Qt::darkCyan));
        QCOMPARE(captionPositions(w()->current_record), (QList<QPoint>{at}));
        space->setChecked(false);
        w()->toggle_enDisable_resizeWidgets();
        QVERIFY(w()->widget_resizeCanvas_buttons9->buttonGroup->button(4)->isEnabled());
        // The size fields must follow the canvas just made, for instance 140 wide, so that the
        // next Do does not start from the old size.
        QCOMPARE(w()->widget_resizeCanvas_pixel->currentWidth, double(pixels.width()));
    }

    void canvasRefusals()
    {
        open(QSize(100, 100));
        chooseTool(25);
        w()->widget_resizeCanvas_addspace->setChecked(false);
        // Rounds to a width of 0, which Do must refuse with a message.
        w()->widget_resizeCanvas_pixel->currentWidth = 0.4;
        w()->widget_resizeCanvas_pixel->currentHeight = 100;
        QVERIFY(!pressDo().isEmpty());
        QCOMPARE(w()->current_image.size(), QSize(100, 100));
        // An anchor preview is refused quietly.
        w()->widget_resizeCanvas_pixel->currentWidth = 40000;
        w()->widget_resizeCanvas_pixel->currentHeight = 40000;
        // Emits the widget's signal directly to ask for a preview. No answer is prepared for a
        // message box here, because none should come up.
        emit w()->widget_resizeCanvas_buttons9->buttonSelectionChanged(4);
        QCOMPARE(w()->current_image.size(), QSize(100, 100));
        QVERIFY(!w()->modified_flag);
    }

    // An effect is worked out from a base picture. After a scale that base must be the scaled one,
    // or running the same effect again would bring back 200 x 100.
    void effectAfterScaleKeepsTheScale()
    {
        open(QSize(200, 100));
        const ImageEffects::Options blur{0, 2};
        // The type of adjustment is noted before the effect is applied, here and again after the
        // scale.
        w()->noteAdjustType(13);
        QVERIFY(w()->applyEffect(13, blur));
        chooseTool(24);
        w()->checkBox_scale_directly_from_source->setChecked(false);
        w()->widget_scale_pixel->currentWidth = 100;
        w()->widget_scale_pixel->currentHeight = 50;
        QCOMPARE(pressDo(), QString());
        w()->noteAdjustType(13);
        QVERIFY(w()->applyEffect(13, blur));
        QCOMPARE(w()->current_image.size(), QSize(100, 50));
        // Checks the base as well as the visible picture, since a stale base would show up only at
        // a later effect.
        QCOMPARE(w()->base_image.size(), QSize(100, 50));
    }

    // Crops made in a row without changing tools count as one step for undo, which goes back to
    // the opened picture.
    void twoCropsThenUndo()
    {
        open(QSize(400, 300), {QPoint(150, 150), QPoint(10, 10)});
        chooseTool(23);
        selection(QRectF(100, 100, 200, 150));
        QCOMPARE(pressDo(), QString());
        // This rectangle is in the coordinates of the already cropped picture. Caption (150, 150)
        // is at (50, 50) after the first crop and (40, 40) after the second.
        selection(QRectF(10, 10, 100, 100));
        QCOMPARE(pressDo(), QString());
        QCOMPARE(w()->current_image.size(), QSize(100, 100));
        QCOMPARE(captionPositions(w()->current_record), (QList<QPoint>{QPoint(40, 40)}));
        // One undo also restores the caption at (10, 10), which the first crop had dropped.
        w()->undo();
        QCOMPARE(w()->current_image.size(), QSize(400, 300));
        QCOMPARE(captionPositions(w()->current_record), (QList<QPoint>{QPoint(150, 150), QPoint(10, 10)}));
    }

    // The user types into one of the size fields, tabs on through the others and presses Do: the
    // picture made is the pair the pixel fields show, whichever field was typed.
    void typedScaleIsTheSizeMade_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("dpi");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QSize>("made");
        QTest::newRow("width") << "pixel width" << 0 << "72"
                               << "200" << QSize(200, 150);
        // The other side follows the proportions of 329 x 247: 100 x 329 / 247 = 133.2, which
        // makes 133.
        QTest::newRow("height 100") << "pixel height" << 0 << "72"
                                    << "100" << QSize(133, 100);
        QTest::newRow("height 150") << "pixel height" << 0 << "72"
                                    << "150" << QSize(200, 150);
        // Each side takes the percentage by itself: 329 x 0.605 = 199.05 and 247 x 0.605 = 149.4,
        // rounded to 199 x 149.
        QTest::newRow("percent width") << "pixel width" << 1 << "72"
                                       << "60.5" << QSize(199, 149);
        // 1.69 / 2.54 x 300 = 199.6 pixels, rounded to 200.
        QTest::newRow("cm width at 300") << "length width" << 0 << "300"
                                         << "1.69" << QSize(200, 150);
        QTest::newRow("cm height at 300") << "length height" << 0 << "300"
                                          << "1.27" << QSize(200, 150);
        QTest::newRow("mm width at 96") << "length width" << 1 << "96"
                                        << "40.5" << QSize(153, 115);
        // 1.13 x 120 = 135.6 rounds to 136, and the matching width of about 180.6 rounds to 181.
        QTest::newRow("inch height at 120") << "length height" << 2 << "120"
                                            << "1.13" << QSize(181, 136);
    }
    void typedScaleIsTheSizeMade()
    {
        QFETCH(QString, field);
        QFETCH(int, unit);
        QFETCH(QString, dpi);
        QFETCH(QString, typed);
        QFETCH(QSize, made);
        open(QSize(329, 247));
        chooseTool(24);
        w()->checkBox_scale_directly_from_source->setChecked(false);
        w()->checkBox_scale_preserve->setChecked(true);
        // Key events and focus changes need an active window, so the test waits for it before it
        // types.
        QApplication::setActiveWindow(w());
        QVERIFY(QTest::qWaitForWindowActive(w()));
        ResizePixelWidget *pixel = w()->widget_scale_pixel;
        ResizeDPIWidget *length = w()->widget_scale_dpi;
        const bool inPixels = field.startsWith(QLatin1String("pixel"));
        (inPixels ? pixel->unitCombo : length->unitCombo)->setCurrentIndex(unit);
        // The resolution is set before typing, so that the length is turned into pixels at the
        // intended dpi.
        length->resolutionCombo->setCurrentText(dpi);
        QLineEdit *typedField =
            inPixels ? (field.endsWith(QLatin1String("width")) ? pixel->widthField : pixel->heightField)
                     : (field.endsWith(QLatin1String("width")) ? length->widthField : length->heightField);
        typedField->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(typedField));
        // Selects the old number so that typing replaces it and does not add to it.
        typedField->selectAll();
        QTest::keyClicks(typedField, typed);
        // Leaving a field makes it take its value. Passing through the others must not round the
        // size again and shift it by a pixel.
        QVERIFY(testkeys::tabThrough({typedField}));
        // Back to pixels before reading the fields: a percent text such as 60.5 is not a whole
        // number, and toInt() would return 0.
        pixel->unitCombo->setCurrentIndex(0);
        const QSize shown(pixel->widthField->text().toInt(), pixel->heightField->text().toInt());
        QCOMPARE(shown, made);
        QCOMPARE(pressDo(), QString());
        QCOMPARE(w()->current_image.size(), shown);
    }

    // One box, two tools: the edit window's scale and batch convert's give the same size for a
    // box typed as a print size.
    void sameBoxAsBatchConvert_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("unit"); // cm, mm, inch
        QTest::addColumn<QString>("dpi");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QSize>("made");
        // 3 / 2.54 x 300 = 354.33 pixels wide, and three quarters of that is 265.75, so both tools
        // must make 354 x 266.
        QTest::newRow("3 cm at 300") << QSize(640, 480) << 0 << "300"
                                     << "3.0" << QSize(354, 266);
        // One inch at 300 dpi is 300 pixels, and 300 x 333 / 500 = 199.8 rounds to 200.
        QTest::newRow("1 inch at 300") << QSize(500, 333) << 2 << "300"
                                       << "1.0" << QSize(300, 200);
    }
    void sameBoxAsBatchConvert()
    {
        QFETCH(QSize, picture);
        QFETCH(int, unit);
        QFETCH(QString, dpi);
        QFETCH(QString, length);
        QFETCH(QSize, made);

        open(picture);
        chooseTool(24);
        w()->checkBox_scale_directly_from_source->setChecked(false);
        w()->checkBox_scale_preserve->setChecked(true);
        QApplication::setActiveWindow(w());
        QVERIFY(QTest::qWaitForWindowActive(w()));
        ResizeDPIWidget *lengths = w()->widget_scale_dpi;
        lengths->unitCombo->setCurrentIndex(unit);
        lengths->resolutionCombo->setCurrentText(dpi);
        lengths->widthField->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(lengths->widthField));
        lengths->widthField->selectAll();
        QTest::keyClicks(lengths->widthField, length);
        QVERIFY(testkeys::tabThrough({lengths->widthField}));
        QCOMPARE(pressDo(), QString());
        QCOMPARE(w()->current_image.size(), made);

        transformtest::Fixture batch;
        // Gives the batch dialog the same picture as its input file, so a difference in size can
        // come only from the way the tools work it out.
        QVERIFY(EditWindowFixture::picture(picture, Qt::darkCyan).save(batch.pics + QStringLiteral("/p.png")));
        batch.setOutput(batch.out);
        batch.setType("PNG image (*.png)");
        batch.check(QStringLiteral("checkBox_scale"));
        Ui::TransformDlg &t = batch.ui();
        // The page of a checked transform takes input.
        t.groupBox_scale_main->setEnabled(true);
        t.radioButton_scale_wh->setChecked(true);
        t.checkBox_scale_keepAspectRatio->setChecked(true);
        t.checkBox_scale_match_long_side->setChecked(false);
        t.checkBox_scale_directly_from_source->setChecked(false);
        t.comboBox_scale_mmcm->setCurrentIndex(unit);
        t.comboBox_scale_dpi->setCurrentText(dpi);
        // Batch convert fits the picture into a box, so both sides get the length. Both pictures
        // are wider than high, so the width decides, as it does in the edit window where only the
        // width was typed.
        for (QLineEdit *field : {t.lineEdit_scale_prt_w, t.lineEdit_scale_prt_h}) {
            field->clear();
            QTest::keyClicks(field, length);
        }
        // No box of any kind comes up: a stray one fails the test.
        testmodal::ModalAnswer none(QList<std::function<void(QWidget *)>>{});
        batch.dlg->setItems({QStringLiteral("p.png")});
        batch.dlg->convert();
        // The size is read from the written file, so it covers the whole conversion and not just
        // the dialog's own numbers.
        QCOMPARE(QImageReader(batch.out + QStringLiteral("/p.png")).size(), made);
    }

    // Undo after one or two crops: the whole picture again, the drawn items where they stood on
    // it (those the crops took off included) and the view fitted to it.
    void undoAfterCropPutsItemsBack_data()
    {
        QTest::addColumn<QList<QRectF>>("crops");
        QTest::newRow("one crop") << QList<QRectF>{QRectF(9, 9, 100, 80)};
        // The second rectangle is relative to the result of the first. The filled rectangle goes
        // from (40, 30) to (31, 21) and then to (11, 11).
        QTest::newRow("two crops") << QList<QRectF>{QRectF(9, 9, 100, 80), QRectF(20, 10, 50, 50)};
    }
    void undoAfterCropPutsItemsBack()
    {
        QFETCH(QList<QRectF>, crops);
        open(QSize(200, 150));
        chooseTool(23);
        auto *rect = new RectFillItem(&w()->select_draw_mode, nullptr, &w()->rect_ratio, 1);
        rect->setRect(0, 0, 30, 20);
        rect->setPos(40, 30);
        f->scene()->addItem(rect);
        auto *line = new LineItem(&w()->select_draw_mode, nullptr);
        line->setLine(0, 0, 10, 10);
        // The line runs from (5, 5) to (15, 15) and so reaches into the first crop at (9, 9), yet
        // it is expected to be taken off.
        line->setPos(5, 5);
        f->scene()->addItem(line);
        for (const QRectF &crop : crops) {
            selection(crop);
            QCOMPARE(pressDo(), QString());
        }
        QVERIFY(!f->scene()->items().contains(line));
        QVERIFY(rect->pos() != QPointF(40, 30));
        // A single undo covers both crops, so the items must return to where they stood before the
        // first one, not between the two.
        w()->action_undo->trigger();
        QCOMPARE(w()->current_image.size(), QSize(200, 150));
        QCOMPARE(rect->pos(), QPointF(40, 30));
        // The very same object has to come back, so a crop must set aside the items it removes and
        // not delete them while undo can still need them.
        QVERIFY(f->scene()->items().contains(line));
        QCOMPARE(line->pos(), QPointF(5, 5));
        // Undo should already have fitted the view. Fitting it again must then leave the zoom
        // unchanged.
        const double shown = w()->compareTwo->percent;
        w()->compareTwo->zoomFit();
        QCOMPARE(w()->compareTwo->percent, shown);
    }

    void aspectBoxRecomputesHeight()
    {
        open(QSize(200, 100));
        ResizePixelWidget *pixel = w()->widget_scale_pixel;
        pixel->originalWidth = 200;
        pixel->originalHeight = 100;
        pixel->unitCombo->setCurrentIndex(0);
        w()->checkBox_scale_preserve->setChecked(false);
        pixel->setValue(QSizeF(200, 100));
        // Setting the text from code does not count as editing for QLineEdit, so 120 x 90 stands
        // here against the proportions until the box is toggled.
        pixel->widthField->setText(QStringLiteral("120"));
        pixel->heightField->setText(QStringLiteral("90"));
        pixel->currentHeight = 90;
        // With the box off, the height of 90 is the user's own and must be kept.
        w()->checkBox_scale_preserve_toggled(false);
        QCOMPARE(pixel->currentHeight, 90.0);
        // Ticking the box keeps the width and works out the height again: 120 x 100 / 200 = 60.
        w()->checkBox_scale_preserve->setChecked(true);
        QCOMPARE(pixel->currentWidth, 120.0);
        QCOMPARE(pixel->currentHeight, 60.0);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it for the
// Q_OBJECT parts to be defined.
VEMLARIX_TEST_MAIN(TestGeometryTools)
#include "tst_geometrytools.moc"
