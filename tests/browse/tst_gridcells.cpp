/*
 * Checks the grid's cell values and their delegate from three sides: rectangles computed as plain
 * numbers, pixels painted onto transparent images, and mouse events sent to the delegate or to a
 * real view. Cells are stored in a model under Qt::DecorationRole, and the delegate takes them
 * from there to paint, size or handle input. Tags come from the context's record list, and a
 * shared bool lets a press on the check mark leave the view's selection alone. Most numbers belong
 * to one default cell: a 100 x 70 box with 20 pixels of text, 112 x 102 in all.
 */
#include "testsupport.h"

#include "browse/customitemdelegate.h"
#include "browse/customtypedir.h"
#include "browse/customtypefile.h"
#include "browse/gridcellpaint.h"
#include "browse/gridcellvalues.h"
#include "browse/iconview.h"
#include "store/browsingcontext.h"

#include <QPainter>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <algorithm>

namespace {

QImage transparentCanvas(const QSize &size)
{
    // The fill is needed because a new QImage has undefined contents. Starting from alpha 0 lets a
    // test prove that a pixel was left unpainted, whatever colour the drawing uses.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Colours compare unmultiplied, so partly covered pixels count by their colour.
bool near(QRgb premultiplied, const QColor &b, int tolerance = 8)
{
    // With this image format pixel() returns the stored, premultiplied value. Red at alpha 128 is
    // stored with red 128; unmultiplying brings it back to 255, so it still matches Qt::red. An
    // alpha of 0 comes out as black.
    const QRgb a = qUnpremultiply(premultiplied);
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance &&
           qAbs(qBlue(a) - b.blue()) <= tolerance;
}

// Writes a one-colour PNG and returns its path, or an empty string when saving fails. PNG is
// lossless, so the painted colour can be compared with the one given here. Tests share one
// directory and therefore use different file names.
QString solidThumbnail(const QString &dir, const QString &name, const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString path = dir + "/" + name;
    return image.save(path, "PNG") ? path : QString();
}

} // namespace

// Qt Test calls the slot named like a test plus _data first, then runs the test once for each row
// it added. QFETCH finds columns by name and exact type, so a column and its fetch have to change
// together.
class TestGridCells : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. The returned makers are dropped, so what counts is any
    // effect the call itself has.
    void initTestCase() { gridCellValueMakers(); }

    void geometry_data();
    void geometry();
    void thumbnailDrawnAtItsOrigin();
    void frameColourBySkin_data();
    void frameColourBySkin();
    void selectedCellHasBlueFrameOnly();
    void folderCaptionColour_data();
    void folderCaptionColour();
    void tagBandAndCheckBox();
    void untaggedWhenRowOutsideList();
    void sizeHints();
    void editorEvents_data();
    void editorEvents();
    void checkMarkPressKeepsSelection_data();
    void checkMarkPressKeepsSelection();
    void cellValueMakersGiveTheseTypes();
    void cellWithoutThumbnail_data();
    void cellWithoutThumbnail();
    void brokenMarkWordsFit_data();
    void brokenMarkWordsFit();

private:
    // Holds the thumbnails the tests write; the directory is removed when the test object is
    // destroyed.
    QTemporaryDir tmp;
};

void TestGridCells::geometry_data()
{
    // The two-point QRect form used in the rows has inclusive corners: (5, 77) to (24, 96) is 20 x
    // 20. Rectangles and baselines are in the same coordinates as the cell, not relative to it.
    QTest::addColumn<QRect>("cell");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<int>("textHeight");
    QTest::addColumn<QRect>("checkBox");
    QTest::addColumn<QRect>("hitArea");
    QTest::addColumn<QRect>("band");
    QTest::addColumn<QPoint>("baseline");
    QTest::addColumn<int>("captionWidth");

    // The cell is the box plus 12 each way, with the text height added below: 100 + 12 = 112 and
    // 70 + 20 + 12 = 102. The hit area is the drawn check box moved one pixel left and three down.
    // The baseline's y is cell.bottom() - textHeight / 2, here 101 - 10 = 91.
    QTest::newRow("default cell at origin")
        << QRect(0, 0, 112, 102) << QSize(100, 70) << 20 << QRect(QPoint(5, 77), QPoint(24, 96))
        << QRect(QPoint(4, 80), QPoint(23, 99)) << QRect(QPoint(5, 76), QPoint(106, 95)) << QPoint(20, 91)
        << 108;
    // The second cell of the second grid row (grid 120 x 110).
    QTest::newRow("default cell moved")
        << QRect(120, 110, 112, 102) << QSize(100, 70) << 20 << QRect(QPoint(125, 187), QPoint(144, 206))
        << QRect(QPoint(124, 190), QPoint(143, 209)) << QRect(QPoint(125, 186), QPoint(226, 205))
        << QPoint(140, 201) << 108;
    // Box 160 x 120, text 31: odd text height halves toward zero.
    QTest::newRow("large box, odd text height")
        << QRect(0, 0, 172, 163) << QSize(160, 120) << 31 << QRect(QPoint(5, 132), QPoint(24, 151))
        << QRect(QPoint(4, 135), QPoint(23, 154)) << QRect(QPoint(5, 126), QPoint(166, 156))
        << QPoint(20, 147) << 183;
}

void TestGridCells::geometry()
{
    QFETCH(QRect, cell);
    QFETCH(QSize, box);
    QFETCH(int, textHeight);
    QFETCH(QRect, checkBox);
    QFETCH(QRect, hitArea);
    QFETCH(QRect, band);
    QFETCH(QPoint, baseline);
    QFETCH(int, captionWidth);

    const CustomTypeFile file("x.png", "a.jpg", box.width(), box.height(), textHeight, 0, nullptr);
    QCOMPARE(file.sizeHint(), cell.size());
    // The drawn square and the clickable square are separate functions with different results, so
    // a change to one has to be weighed against the other.
    QCOMPARE(CustomItemDelegate::checkBoxRect(cell, box.height(), textHeight), checkBox);
    QCOMPARE(checkBox.size(), QSize(20, 20));
    QCOMPARE(CustomItemDelegate::checkHitRect(cell, box.height(), textHeight), hitArea);
    QCOMPARE(CustomItemDelegate::captionBandRect(cell, file.margin, box.height(), textHeight), band);
    QCOMPARE(CustomTypeFile::captionBaseline(cell, textHeight), baseline);
    // Not the cell width less a constant: 112 gives 108, but 172 gives 183, which is wider than
    // the cell.
    QCOMPARE(gridcell::captionWidth(cell), captionWidth);
}

void TestGridCells::thumbnailDrawnAtItsOrigin()
{
    // A 93 x 70 thumbnail in the default cell: centre (55, 50), drawn at (10, 6).
    const QString path = solidThumbnail(tmp.path(), "red.png", QSize(93, 70), Qt::red);
    QVERIFY(!path.isEmpty());
    const CustomTypeFile file(path, "", 100, 70, 20, 0, nullptr);
    QImage canvas = transparentCanvas(QSize(112, 102));
    {
        // Leaving the block destroys the painter, so drawing has ended before the pixels are read.
        QPainter painter(&canvas);
        file.paint(&painter, QRect(0, 0, 112, 102), true);
    }
    // The first and last painted pixels: 10 + 93 - 1 = 102 and 6 + 70 - 1 = 75. The four alpha
    // checks after them step one pixel outside on each side, so a shift or a resize by a single
    // pixel fails.
    QVERIFY(near(canvas.pixel(10, 6), Qt::red));
    QVERIFY(near(canvas.pixel(102, 75), Qt::red));
    QCOMPARE(qAlpha(canvas.pixel(9, 6)), 0);
    QCOMPARE(qAlpha(canvas.pixel(10, 5)), 0);
    QCOMPARE(qAlpha(canvas.pixel(103, 75)), 0);
    QCOMPARE(qAlpha(canvas.pixel(102, 76)), 0);

    // After the box changed, an old thumbnail is fitted into the new box, aspect kept.
    const CustomTypeFile smaller(path, "", 50, 50, 20, 1, nullptr);
    // The canvas follows the new box: 50 + 12 = 62 wide and 50 + 20 + 12 = 82 high.
    QImage small = transparentCanvas(QSize(62, 82));
    {
        QPainter painter(&small);
        smaller.paint(&painter, QRect(0, 0, 62, 82), true);
    }
    // 93 x 70 into 50 x 50 gives 50 x 37; centre (30, 40): drawn at (6, 13) to (55, 49).
    QVERIFY(near(small.pixel(6, 13), Qt::red));
    QVERIFY(near(small.pixel(55, 49), Qt::red));
    QCOMPARE(qAlpha(small.pixel(5, 13)), 0);
    QCOMPARE(qAlpha(small.pixel(6, 12)), 0);
    QCOMPARE(qAlpha(small.pixel(55, 50)), 0);
}

void TestGridCells::frameColourBySkin_data()
{
    QTest::addColumn<int>("skin");
    QTest::addColumn<QColor>("colour");
    // Expected frame colours. Values without a colour of their own, such as 7 and the negative -4,
    // must fall back to black instead of failing.
    QTest::newRow("0 default") << 0 << QColor(Qt::black);
    QTest::newRow("1 gray") << 1 << QColor(Qt::white);
    QTest::newRow("3") << 3 << QColor(164, 92, 77);
    QTest::newRow("5") << 5 << QColor("hotpink");
    QTest::newRow("6") << 6 << QColor(0, 80, 255);
    QTest::newRow("7 unknown") << 7 << QColor(Qt::black);
    QTest::newRow("8") << 8 << QColor(185, 185, 80);
    QTest::newRow("9") << 9 << QColor("navy");
    QTest::newRow("11") << 11 << QColor("limegreen");
    QTest::newRow("12") << 12 << QColor("hotpink");
    QTest::newRow("13") << 13 << QColor(Qt::white);
    QTest::newRow("-4 unchecked setting") << -4 << QColor(Qt::black);
}

void TestGridCells::frameColourBySkin()
{
    QFETCH(int, skin);
    QFETCH(QColor, colour);
    // The cells take a pointer to the skin number, so this variable has to outlive both of them.
    int skinStyle = skin;
    // Files and folders share the frame; check both.
    const CustomTypeFile file("", "", 100, 70, 20, 0, &skinStyle);
    const CustomTypeDir dir("", 100, 70, 20, 0, &skinStyle);
    for (int kind = 0; kind < 2; ++kind) {
        QImage canvas = transparentCanvas(QSize(112, 102));
        {
            QPainter painter(&canvas);
            if (kind == 0)
                file.paint(&painter, QRect(0, 0, 112, 102), false);
            else
                dir.paint(&painter, QRect(0, 0, 112, 102), false);
        }
        // The 1-pixel frame runs along x = 1 between the rounded corners.
        const QRgb px = canvas.pixel(1, 50);
        // Alpha is tested first because an unpainted pixel unmultiplies to black and would pass as
        // a black frame. The check at x = 4 then shows that the frame is thin and the cell's
        // inside is not filled.
        QVERIFY2(qAlpha(px) > 0, qPrintable(QString("kind %1").arg(kind)));
        QVERIFY2(near(px, colour), qPrintable(QColor(qUnpremultiply(px)).name()));
        QCOMPARE(qAlpha(canvas.pixel(4, 50)), 0);
    }
}

void TestGridCells::selectedCellHasBlueFrameOnly()
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QVariant::fromValue(CustomTypeDir("Sub", 100, 70, 20, 0, nullptr)),
                  Qt::DecorationRole);
    // Used without init_pointers: a folder cell has to paint with no context, proxy or flag set.
    CustomItemDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 112, 102);
    // Both states go through the same checks. The unselected pass shows that blue really comes
    // from the selection, and that the thin frame is back at x = 1.
    for (bool selected : {true, false}) {
        option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
        QImage canvas = transparentCanvas(QSize(112, 102));
        {
            QPainter painter(&canvas);
            delegate.paint(&painter, option, model.index(0, 0));
        }
        const QColor blue("#1e90ff");
        // The 6-pixel frame is centred on x = 3, so x = 5 lies inside it and the 1-pixel frame
        // (at x = 1) would be covered by it.
        QCOMPARE(near(canvas.pixel(5, 50), blue), selected);
        QCOMPARE(near(canvas.pixel(1, 50), blue), selected);
        if (!selected)
            QVERIFY(near(canvas.pixel(1, 50), Qt::black));
    }
}

void TestGridCells::folderCaptionColour_data()
{
    QTest::addColumn<int>("skin");
    QTest::addColumn<QColor>("colour");
    // The caption does not follow the frame colour: skin 13 has a white frame but a black caption,
    // while skin 1 uses white for both.
    QTest::newRow("gray skin: white") << 1 << QColor(Qt::white);
    QTest::newRow("default skin: black") << 0 << QColor(Qt::black);
    QTest::newRow("other skin: black") << 13 << QColor(Qt::black);
}

void TestGridCells::folderCaptionColour()
{
    QFETCH(int, skin);
    QFETCH(QColor, colour);
    int skinStyle = skin;
    const CustomTypeDir dir("MMMMMM", 100, 70, 20, 0, &skinStyle);
    QImage canvas = transparentCanvas(QSize(112, 102));
    {
        QPainter painter(&canvas);
        dir.paint(&painter, QRect(0, 0, 112, 102), true);
    }
    // Caption rows 76..95 hold nothing but the text.
    const QRect caption = CustomTypeDir::captionRect(QRect(0, 0, 112, 102), 20);
    QCOMPARE(caption, QRect(0, 76, 112, 20));
    int inked = 0;
    for (int y = caption.top(); y <= caption.bottom(); ++y)
        for (int x = 3; x < 109; ++x) {
            const QRgb px = canvas.pixel(x, y);
            // Edge pixels of the glyphs are partly covered; their colour is exact once unmultiplied.
            if (qAlpha(px) > 96) {
                ++inked;
                QVERIFY2(near(px, colour), qPrintable(QColor(qUnpremultiply(px)).name()));
            }
        }
    // Without this count a caption that was never drawn would pass, since the loop would have had
    // no pixel to compare.
    QVERIFY(inked > 20);
}

void TestGridCells::tagBandAndCheckBox()
{
    const QString path = solidThumbnail(tmp.path(), "blue.png", QSize(100, 70), Qt::blue);
    QStandardItemModel model(2, 1);
    for (int row = 0; row < 2; ++row)
        model.setData(model.index(row, 0),
                      QVariant::fromValue(CustomTypeFile(path, "a.jpg", 100, 70, 20, 0, nullptr)),
                      Qt::DecorationRole);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.sort(0, Qt::DescendingOrder); // view rows differ from list rows

    BrowsingContext context;
    // A reference to the context's own list, so the entries and categories set here are the ones
    // the delegate sees.
    QList<JpgInfo> &list = *context.records();
    list = {JpgInfo::newEntry("a.jpg", false), JpgInfo::newEntry("b.jpg", false)};
    // Category 0 is the one that turns the band yellow. The 3 in front of it means that looking at
    // the first category alone is not enough.
    list[1].categories = {3, 0};
    bool skip = false;
    CustomItemDelegate delegate;
    delegate.init_pointers(&context, &proxy, &skip);
    delegate.set_item_size(QSize(112, 102));

    for (int listRow = 0; listRow < 2; ++listRow) {
        // The loop counts list rows and asks the proxy for the matching view index. The tag must
        // follow the list row, whatever row the view shows it in.
        const QModelIndex viewIndex = proxy.mapFromSource(model.index(listRow, 0));
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 112, 102);
        option.state = QStyle::State_Enabled;
        QImage canvas = transparentCanvas(QSize(112, 102));
        {
            QPainter painter(&canvas);
            delegate.paint(&painter, option, viewIndex);
        }
        const bool tagged = listRow == 1;
        // Right end of the caption band, clear of text and check box.
        QCOMPARE(near(canvas.pixel(104, 78), Qt::yellow), tagged);
        QCOMPARE(near(canvas.pixel(104, 94), Qt::yellow), tagged);
        QVERIFY(!near(canvas.pixel(104, 97), Qt::yellow));
        // The check box is drawn in its square.
        bool boxDrawn = false;
        // Columns 5 to 18 are inside the 20-pixel square but stop before x = 20, where the caption
        // starts. A pixel counts when it is painted and not yellow, which tells the box from both
        // the bare canvas and the band.
        for (int y = 77; y <= 96 && !boxDrawn; ++y)
            for (int x = 5; x <= 18 && !boxDrawn; ++x)
                boxDrawn = qAlpha(canvas.pixel(x, y)) > 0 && !near(canvas.pixel(x, y), Qt::yellow);
        QVERIFY(boxDrawn);
    }
}

void TestGridCells::untaggedWhenRowOutsideList()
{
    const QString path = solidThumbnail(tmp.path(), "green.png", QSize(100, 70), Qt::green);
    QStandardItemModel model(3, 1);
    model.setData(model.index(2, 0),
                  QVariant::fromValue(CustomTypeFile(path, "c.jpg", 100, 70, 20, 0, nullptr)),
                  Qt::DecorationRole);
    BrowsingContext context;
    QList<JpgInfo> list = {JpgInfo::newEntry("a.jpg", false)};
    // The one entry is tagged on purpose. The cell painted is row 2, past the end of this list; a
    // lookup that clamped to the last entry would turn its band yellow and fail.
    list[0].categories = {0};
    context.setList(list);
    CustomItemDelegate delegate;
    // With no proxy the view row is the list row. The flag may be null as well, since painting has
    // no use for it.
    delegate.init_pointers(&context, nullptr, nullptr);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 112, 102);
    QImage canvas = transparentCanvas(QSize(112, 102));
    QPainter painter(&canvas);
    delegate.paint(&painter, option, model.index(2, 0));
    // Ended by hand because the painter stays in scope while the pixels are read.
    painter.end();
    QVERIFY(!near(canvas.pixel(104, 78), Qt::yellow));
    // A row without a decoration draws nothing at all.
    QImage empty = transparentCanvas(QSize(112, 102));
    QPainter p2(&empty);
    // Row 0 has a tagged list entry but no cell value. The comparison of whole images shows that
    // not even the yellow band is drawn for it.
    delegate.paint(&p2, option, model.index(0, 0));
    p2.end();
    const QImage blank = transparentCanvas(QSize(112, 102));
    QCOMPARE(empty, blank);
}

void TestGridCells::sizeHints()
{
    QStandardItemModel model(2, 1);
    model.setData(model.index(0, 0), QVariant::fromValue(CustomTypeFile("", "a", 120, 90, 18, 0, nullptr)),
                  Qt::DecorationRole);
    // A size that matches no cell here, so the result shows which source was used.
    const QSize itemSize(77, 66);
    CustomItemDelegate delegate;
    delegate.set_item_size(itemSize);
    // A row with a cell value reports that value's own size, 120 + 12 by 90 + 18 + 12. Row 1 has
    // none and falls back to set_item_size().
    QCOMPARE(delegate.sizeHint(QStyleOptionViewItem(), model.index(0, 0)), QSize(132, 120));
    QCOMPARE(delegate.sizeHint(QStyleOptionViewItem(), model.index(1, 0)), itemSize);
    QCOMPARE(CustomTypeDir("d", 100, 70, 20, 0, nullptr).sizeHint(), QSize(112, 102));
    const CustomTypeFile blank;
    // A default cell is marked by a box of -1 x -1, which no real box size can be mistaken for.
    QCOMPARE(blank.thumb_width, -1);
    QCOMPARE(blank.thumb_height, -1);
    QCOMPARE(blank.text_height, 0);
}

void TestGridCells::editorEvents_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("pos");
    // The expected return value of editorEvent: true means the delegate took the event.
    QTest::addColumn<bool>("used");
    QTest::addColumn<int>("toggles");
    QTest::addColumn<int>("doubleClicks");
    QTest::addColumn<int>("releases");

    const int press = QEvent::MouseButtonPress, release = QEvent::MouseButtonRelease,
              dbl = QEvent::MouseButtonDblClick;
    // The hit area is (4, 80) to (23, 99) with both corners included. The rows test the two
    // corners and then one pixel outside, at x = 3 and y = 100.
    QTest::newRow("left press, hit corner")
        << false << press << int(Qt::LeftButton) << QPoint(4, 80) << true << 1 << 0 << 0;
    QTest::newRow("left press, far corner")
        << false << press << int(Qt::LeftButton) << QPoint(23, 99) << true << 1 << 0 << 0;
    QTest::newRow("left press, left of hit")
        << false << press << int(Qt::LeftButton) << QPoint(3, 80) << false << 0 << 0 << 0;
    QTest::newRow("left press, below hit")
        << false << press << int(Qt::LeftButton) << QPoint(23, 100) << false << 0 << 0 << 0;
    // Taken but without a toggle, so a right press on the mark does nothing to the tag.
    QTest::newRow("right press on hit")
        << false << press << int(Qt::RightButton) << QPoint(10, 90) << true << 0 << 0 << 0;
    QTest::newRow("release on hit") << false << release << int(Qt::LeftButton) << QPoint(10, 90) << true << 0
                                    << 0 << 1;
    // The second press of a quick double click arrives as this event. It is taken on the mark
    // without a toggle or a mouseDblClicked signal, so clicking the mark fast does not count as a
    // double click on the cell.
    QTest::newRow("double click on hit")
        << false << dbl << int(Qt::LeftButton) << QPoint(10, 90) << true << 0 << 0 << 0;
    QTest::newRow("double click elsewhere")
        << false << dbl << int(Qt::LeftButton) << QPoint(50, 30) << true << 0 << 1 << 0;
    // Refused by the delegate, which leaves an ordinary press to the view.
    QTest::newRow("press elsewhere") << false << press << int(Qt::LeftButton) << QPoint(50, 30) << false << 0
                                     << 0 << 0;
    // Folders have no check mark, so the same spot behaves like the rest of the cell: a press is
    // refused and a double click is reported.
    QTest::newRow("folder: press where a check mark would be")
        << true << press << int(Qt::LeftButton) << QPoint(10, 90) << false << 0 << 0 << 0;
    QTest::newRow("folder: double click")
        << true << dbl << int(Qt::LeftButton) << QPoint(10, 90) << true << 0 << 1 << 0;
}

void TestGridCells::editorEvents()
{
    QFETCH(bool, folder);
    QFETCH(int, type);
    QFETCH(int, button);
    QFETCH(QPoint, pos);
    QFETCH(bool, used);
    QFETCH(int, toggles);
    QFETCH(int, doubleClicks);
    QFETCH(int, releases);

    QStandardItemModel model(1, 1);
    const QVariant value = folder ? QVariant::fromValue(CustomTypeDir("d", 100, 70, 20, 0, nullptr))
                                  : QVariant::fromValue(CustomTypeFile("", "a", 100, 70, 20, 0, nullptr));
    model.setData(model.index(0, 0), value, Qt::DecorationRole);
    bool skip = false;
    CustomItemDelegate delegate;
    // The flag is set directly instead of through init_pointers, as mouse handling is tested here
    // with no context or proxy.
    delegate.skip_next_selection = &skip;
    // The spies have to exist before the event is sent, because they record just the signals
    // emitted after their creation.
    QSignalSpy toggled(&delegate, &CustomItemDelegate::checkBoxClicked);
    QSignalSpy doubled(&delegate, &CustomItemDelegate::mouseDblClicked);
    QSignalSpy released(&delegate, &CustomItemDelegate::mouseReleased);

    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 112, 102);
    QMouseEvent event(QEvent::Type(type), pos, Qt::MouseButton(button), Qt::MouseButtons(button),
                      Qt::NoModifier);
    QCOMPARE(delegate.editorEvent(&event, &model, option, model.index(0, 0)), used);
    QCOMPARE(toggled.count(), toggles);
    QCOMPARE(doubled.count(), doubleClicks);
    QCOMPARE(released.count(), releases);
    // The flag goes up exactly when a tag is toggled. Raised in any other case, it would make the
    // view ignore a selection the user wanted.
    QCOMPARE(skip, toggles == 1);
    // The signal's argument is read only if there was one; first() on an empty list is not
    // allowed.
    if (toggles)
        QCOMPARE(toggled.first().first().value<QModelIndex>(), model.index(0, 0));

    // Events other than mouse events must be refused.
    QEvent other(QEvent::HoverMove);
    QVERIFY(!delegate.editorEvent(&other, &model, option, model.index(0, 0)));
}

void TestGridCells::checkMarkPressKeepsSelection_data()
{
    QTest::addColumn<QList<int>>("selectedBefore");
    QTest::addColumn<int>("markRow");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("tagged");
    QTest::addColumn<int>("clickRow");
    // In each row clickRow differs from markRow, so the final check that the clicked cell has no
    // tag cannot be upset by the toggle. The selected rows are listed in ascending order to match
    // rowsOf.
    QTest::newRow("left on an unselected cell's mark")
        << QList<int>{0} << 1 << int(Qt::LeftButton) << true << 2;
    QTest::newRow("left on a selected cell's mark")
        << QList<int>{0, 1} << 1 << int(Qt::LeftButton) << true << 2;
    QTest::newRow("left on the mark, then a click on the first")
        << QList<int>{1} << 2 << int(Qt::LeftButton) << true << 0;
    QTest::newRow("right on the mark") << QList<int>{0} << 1 << int(Qt::RightButton) << false << 2;
}

void TestGridCells::checkMarkPressKeepsSelection()
{
    const QString path = solidThumbnail(tmp.path(), "cell.png", QSize(100, 70), Qt::gray);
    QStandardItemModel model(3, 1);
    for (int row = 0; row < 3; ++row)
        model.setData(
            model.index(row, 0),
            QVariant::fromValue(CustomTypeFile(path, QString("p%1.jpg").arg(row), 100, 70, 20, 0, nullptr)),
            Qt::DecorationRole);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    BrowsingContext context;
    QList<JpgInfo> &list = *context.records();
    for (int row = 0; row < 3; ++row)
        list.append(JpgInfo::newEntry(QString("p%1.jpg").arg(row), false));
    QSize itemSize(112, 102);
    IconView view(&context, nullptr, nullptr);
    view.setGridSize(QSize(120, 110));
    view.setModel(&proxy);
    CustomItemDelegate delegate;
    // The view owns the flag and the delegate gets a pointer to it: the delegate raises it on a
    // press on the mark, and the view must then let that press pass without changing the
    // selection.
    delegate.init_pointers(&context, &proxy, view.skipNextSelectionFlag());
    delegate.set_item_size(itemSize);
    view.setItemDelegate(&delegate);
    // The main window toggles the tag of the row the delegate names.
    connect(&delegate, &CustomItemDelegate::checkBoxClicked, [&](const QModelIndex &index) {
        // The signal carries a view index, while the list is ordered like the source model, so the
        // index is mapped before the lookup.
        JpgInfo &e = list[proxy.mapToSource(index).row()];
        if (e.categories.contains(0))
            e.categories.removeAll(0);
        else
            e.categories.append(0);
    });
    // Three grid steps of 120 need 360 pixels, so 400 leaves room for the three cells side by
    // side.
    view.resize(400, 300);
    view.show();
    // The view has to be shown and laid out before visualRect can give positions to click on.
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QFETCH(QList<int>, selectedBefore);
    QFETCH(int, markRow);
    QFETCH(int, button);
    QFETCH(bool, tagged);
    QFETCH(int, clickRow);

    const auto rowsOf = [&](const QModelIndexList &indexes) {
        QList<int> rows;
        for (const QModelIndex &index : indexes)
            rows.append(index.row());
        // selectedIndexes() promises no order, so the rows are sorted before they are compared.
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    // Select adds to the selection without clearing it, which is how two rows come to be selected
    // at once.
    for (int row : qAsConst(selectedBefore))
        view.selectionModel()->select(proxy.index(row, 0), QItemSelectionModel::Select);

    // The mark's position is computed with the same function the delegate's hit area is tested
    // against, using this cell's box height 70 and text height 20.
    const QRect cell = view.visualRect(proxy.index(markRow, 0));
    const QPoint mark = CustomItemDelegate::checkHitRect(cell, 70, 20).center();
    QTest::mousePress(view.viewport(), Qt::MouseButton(button), Qt::NoModifier, mark);
    QTest::mouseRelease(view.viewport(), Qt::MouseButton(button), Qt::NoModifier, mark);
    QCOMPARE(list.at(markRow).categories.contains(0), tagged);
    // Compared after the full press and release, as either of them could change the selection.
    QCOMPARE(rowsOf(view.selectionModel()->selectedIndexes()), selectedBefore);

    // The next ordinary left click selects as usual.
    const QPoint plain = view.visualRect(proxy.index(clickRow, 0)).topLeft() + QPoint(30, 20);
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, plain);
    // The flag must be used up by the click on the mark. If it were still raised, this press would
    // be ignored and the old selection would remain.
    QCOMPARE(rowsOf(view.selectionModel()->selectedIndexes()), QList<int>{clickRow});
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, plain);
    QCOMPARE(rowsOf(view.selectionModel()->selectedIndexes()), QList<int>{clickRow});
    QVERIFY(!list.at(clickRow).categories.contains(0));
}

// A picture without a thumbnail still has its frame and name; one whose thumbnail could not be
// made also has the broken mark and the reason, so the user can find and pick the file.
void TestGridCells::cellWithoutThumbnail_data()
{
    QTest::addColumn<QString>("reason");
    QTest::newRow("not made yet") << QString();
    QTest::newRow("could not be made") << "Cannot read this picture: the file is damaged or not a picture";
}

void TestGridCells::cellWithoutThumbnail()
{
    QFETCH(QString, reason);
    // The lookup answers for "bad.jpg" alone, so the reason arrives only if the maker passes the
    // file name and not the thumbnail path. The empty path stands for a missing thumbnail.
    const ListCellValueMakers makers =
        gridCellValueMakers([reason](const QString &name) { return name == "bad.jpg" ? reason : QString(); });
    const QVariant value = makers.file(QString(), "bad.jpg", 100, 70, 20, 0, nullptr);
    QCOMPARE(value.userType(), qMetaTypeId<CustomTypeFile>());
    const CustomTypeFile file = value.value<CustomTypeFile>();
    QCOMPARE(file.broken_reason, reason);
    QCOMPARE(file.sizeHint(), QSize(112, 102));

    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), value, Qt::DecorationRole);
    // No init_pointers here either: a file cell has to paint its frame, name and mark without a
    // record list.
    CustomItemDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 112, 102);
    option.state = QStyle::State_Enabled;
    QImage canvas = transparentCanvas(QSize(112, 102));
    {
        QPainter painter(&canvas);
        delegate.paint(&painter, option, model.index(0, 0));
    }
    // Counts pixels more than half covered. QRect's bottom() and right() are the last pixels
    // inside, hence the <= in both loops.
    auto opaqueIn = [&canvas](const QRect &r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += qAlpha(canvas.pixel(x, y)) > 128;
        return n;
    };
    QVERIFY(near(canvas.pixel(1, 50), Qt::black));                        // the frame
    QVERIFY(opaqueIn(QRect(26, 86, 70, 12)) > 10);                        // the name, right of the check box
    const QRect box = CustomTypeFile::markRect(option.rect, 100, 70, 20); // where a thumbnail would be
    // One check for both rows: with a reason more than 50 solid pixels are required, without one
    // more than 50 are forbidden. The inset of 4 leaves out whatever touches the edge of the box.
    QCOMPARE(opaqueIn(box.adjusted(4, 4, -4, -4)) > 50, !reason.isEmpty());
}

// At the default box the broken mark's words fit in full under the mark; the sentence they stand
// for would not.
void TestGridCells::brokenMarkWordsFit_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("shown");
    // The long sentence stays in broken_reason, and shownReason() turns it into the few words
    // drawn in the cell. The two raw decoder sentences share the same words.
    QTest::newRow("damaged") << "Cannot read this picture: the file is damaged or not a picture"
                             << "Damaged";
    QTest::newRow("not supported")
        << "Cannot read this picture: this kind of picture is not supported here (DDS)"
        << "Not supported";
    QTest::newRow("too large") << "Cannot read this picture: it is too large (50000 x 50000)"
                               << "Too large";
    QTest::newRow("raw decoder failed") << "Cannot read this picture: the camera-raw decoder failed"
                                        << "Raw decoder failed";
    QTest::newRow("raw decoder too slow") << "Cannot read this picture: the camera-raw decoder took too long"
                                          << "Raw decoder failed";
}

void TestGridCells::brokenMarkWordsFit()
{
    QFETCH(QString, reason);
    QFETCH(QString, shown);
    const ListCellValueMakers makers = gridCellValueMakers([reason](const QString &) { return reason; });
    const CustomTypeFile file =
        makers.file(QString(), "bad.jpg", 100, 70, 20, 0, nullptr).value<CustomTypeFile>();
    QCOMPARE(file.broken_reason, reason);
    QCOMPARE(file.shownReason(), shown);

    // Laid out as the delegate paints it, in the painter's own type.
    QImage canvas = transparentCanvas(file.sizeHint());
    QPainter painter(&canvas);
    const QFontMetrics metrics(CustomTypeFile::reasonFont(painter.font()));
    const QRect words = CustomTypeFile::reasonRect(
        CustomTypeFile::markRect(QRect(QPoint(0, 0), file.sizeHint()), 100, 70, 20));
    const auto laidOut = [&](const QString &text) {
        // boundingRect returns the area the text needs, which may grow past the rectangle it is
        // given. That is why contains() can tell whether the text fits.
        return metrics.boundingRect(words, CustomTypeFile::ReasonFlags, text);
    };
    QVERIFY2(words.contains(laidOut(shown)), qPrintable(shown));
    // The full sentence must not fit. This shows that the rectangle is tight enough for the check
    // above to mean something, and that the short words are needed.
    QVERIFY(!words.contains(laidOut(reason)));
}

void TestGridCells::cellValueMakersGiveTheseTypes()
{
    int skin = 4;
    const ListCellValueMakers makers = gridCellValueMakers();
    const QVariant file = makers.file("/t/x.png", "x.jpg", 100, 70, 20, 1, &skin);
    QCOMPARE(file.userType(), qMetaTypeId<CustomTypeFile>());
    const CustomTypeFile f = file.value<CustomTypeFile>();
    QCOMPARE(f.thumb_path, QString("/t/x.png"));
    QCOMPARE(f.file_name, QString("x.jpg"));
    // The mode is kept as a plain int; the 1 passed in equals Qt::SmoothTransformation.
    QCOMPARE(f.transformation_mode, int(Qt::SmoothTransformation));
    // Compares addresses, not values: the cell keeps the caller's pointer, so the int has to live
    // as long as the cell does.
    QCOMPARE(f.skin_style, &skin);
    QCOMPARE(f.sizeHint(), QSize(112, 102));
    const QVariant dir = makers.folder("Sub", 100, 70, 20, 0, &skin);
    QCOMPARE(dir.userType(), qMetaTypeId<CustomTypeDir>());
    QCOMPARE(dir.value<CustomTypeDir>().file_name, QString("Sub"));
    // A lookup by name succeeds only for a type registered under exactly that name. Renaming one
    // of these classes would therefore break code that finds it by its string.
    QCOMPARE(QMetaType::type("CustomTypeFile"), qMetaTypeId<CustomTypeFile>());
    QCOMPARE(QMetaType::type("CustomTypeDir"), qMetaTypeId<CustomTypeDir>());
    // The expected id is taken from a value the maker produced, so the class itself need not be
    // named in this test.
    QCOMPARE(QMetaType::type("StarRating"), makers.rating(3, 5).userType());
}

// The class uses Q_OBJECT inside a .cpp, so the code moc generates for it is included at the end,
// where the class is already defined.
VEMLARIX_TEST_MAIN(TestGridCells)
#include "tst_gridcells.moc"
