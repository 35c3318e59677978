/*
 * Checks what an image viewer draws on top of a picture: rating stars, captions placed on the
 * picture and a line of file information. Some tests call the pure functions of overlaymath with
 * plain numbers. The others change a record, show the picture in an ImageViewer, ask it to redraw
 * an overlay and read positions, scales, colours and effects back from the scene items. The record
 * list is shared by the tests and handed to the viewer by pointer, so a change to a record shows
 * up at the next showRating() or showTiption() call. That list is rebuilt before each test, while
 * the picture on disk is written once.
 */
#include "testsupport.h"
#include "viewerfixture.h"

#include "store/folderlist.h"
#include "store/jpginfo.h"
#include "viewer/fileinfotextitem.h"
#include "viewer/imageviewer.h"
#include "viewer/overlaymath.h"
#include "viewer/staritem.h"
#include "viewer/tiptionitem.h"
#include "viewer/zoommath.h"

#include <QAction>
#include <QGraphicsEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QScrollBar>

namespace {

// Builds the entries from names alone, without touching the disk, and sorts them at the end, so
// the order of the argument does not decide the order of the list.
QList<JpgInfo> listOf(const QStringList &files)
{
    QList<JpgInfo> list;
    for (const QString &f : files)
        list.append(JpgInfo::newEntry(f, false));
    folderlist::sortList(list);
    return list;
}

// Compares each axis on its own with a strict limit, so the accepted area is an open square around
// b, not a circle. The default suits computed positions; callers pass about half a unit where the
// item's size may be rounded.
bool nearPoint(const QPointF &a, const QPointF &b, double tolerance = 0.01)
{
    return qAbs(a.x() - b.x()) < tolerance && qAbs(a.y() - b.y()) < tolerance;
}

// Reads the scene itself instead of the viewer's own caption list, so a test can tell when the two
// disagree. The type() check must come before the static_cast, because stars, the picture and the
// text line can be in the same scene. The qualified scene() call picks the QGraphicsView one
// whatever ImageViewer declares under that name.
QList<TiptionItem *> tiptionsInScene(ImageViewer &v)
{
    QList<TiptionItem *> found;
    for (QGraphicsItem *item : v.QGraphicsView::scene()->items())
        if (item->type() == TiptionItem::Type)
            found << static_cast<TiptionItem *>(item);
    return found;
}

// The font size of 20 and the opacity of 128 come back in captionPlacement, as 20 times the font
// scale and as the alpha of the text colour. Change them together with those checks.
Tiption caption(const QString &text, const QPoint &pos)
{
    return Tiption(text, QString(), QString(), pos, QFont(QStringLiteral("Arial"), 20), QColor(Qt::red), 128);
}

} // namespace

// Qt Test runs the private slots as tests and feeds each one from the slot of the same name ending
// in _data, if there is one. A row is fetched by column name and type, so addColumn and QFETCH
// have to match in both.
class TestOverlays : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    // Viewers keep working on this list through the pointer passed in show(). Each viewer is local
    // to a test body and is gone before init() replaces the contents.
    QList<JpgInfo> list;

    // Returns a reference into the list, so what is written through it is what the viewer reads.
    // The reference must not be kept across a change to the list itself, such as an append or the
    // reassignment in init().
    JpgInfo &record(const QString &name) { return list[folderlist::findFileThenFolder(list, name)]; }

    // A 400 x 300 picture shown in a viewer of the given size and zoom mode.
    void show(ImageViewer &v, const QSize &size, int zoomMode, const ViewerSettings &s = {})
    {
        // Zoom, rotation, flips and captions are set on the record before this call by the tests
        // that need them, so the picture is laid out with them from the start. The function
        // returns void because a failing QVERIFY leaves it with a plain return.
        showViewer(v, &list, tmp.path(), size, zoomMode, s);
        QVERIFY(showPicture(v, "p.png"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        QVERIFY(!testsupport::writePicture(tmp.path(), "p.png", QSize(400, 300), "PNG").isEmpty());
    }

    // Runs before each test function and each data row, so a rating, zoom or caption set by one
    // row does not reach the next.
    void init() { list = listOf({"p.png"}); }

    void starOutline()
    {
        const QPolygonF star = StarItem::starPolygon();
        QCOMPARE(star.size(), 10);
        QVERIFY(nearPoint(star.at(0), QPointF(0, -10), 1e-4));
        QVERIFY(nearPoint(star.at(1), QPointF(2.3511, -3.2361), 1e-3));
        // Points alternate between the tips at radius 10 and the notches at radius 4, starting
        // with the top tip at index 0. Index 1 lies 36 degrees further on: 4 * sin 36 = 2.3511 and
        // -4 * cos 36 = -3.2361, the point checked above.
        for (int i = 0; i < star.size(); ++i) {
            const double r = std::hypot(star.at(i).x(), star.at(i).y());
            QVERIFY(qAbs(r - (i % 2 ? 4 : 10)) < 1e-4);
        }
        // Mirror-symmetric about the vertical axis: the top point's neighbours face each other.
        QVERIFY(nearPoint(star.at(1), QPointF(-star.at(9).x(), star.at(9).y()), 1e-3));

        StarItem item;
        QCOMPARE(item.type(), int(QGraphicsItem::UserType) + 1701);
        QVERIFY(!item.isVisible());
        QCOMPARE(item.color, QColor(Qt::yellow));
        // Hits follow the outline: the centre and a tip are inside, the gap between two arms is not.
        QVERIFY(item.shape().contains(QPointF(0, 0)));
        QVERIFY(item.shape().contains(QPointF(0, -9)));
        // Index 5, straight below the centre, is a notch at (0, 4). So (0, 8) is inside the
        // bounding box but outside the outline, and a shape() that fell back to the box would fail
        // here.
        QVERIFY(!item.shape().contains(QPointF(0, 8)));
        QCOMPARE(TiptionItem(Tiption()).type(), int(QGraphicsItem::UserType) + 1702);
        QCOMPARE(FileInfoTextItem().type(), int(QGraphicsItem::UserType) + 1703);
    }

    // The overlay scale undoes the zoom applied by the view, so that an overlay keeps its screen
    // size; the position scale turns picture coordinates into scene coordinates. At 50 %
    // resampled, the scene holds a half-size picture: overlay 1, position 0.5. At 50 % scaled by
    // the view, the scene keeps the full size: overlay 2, position 1.
    void overlayAndPositionScales_data()
    {
        QTest::addColumn<int>("fsc");
        QTest::addColumn<bool>("aa");
        QTest::addColumn<float>("zoom");
        QTest::addColumn<float>("ratio");
        QTest::addColumn<double>("overlay");
        QTest::addColumn<double>("position");
        QTest::newRow("fit view") << 0 << true << 250.f << 0.4f << 1.0 << 0.4;
        QTest::newRow("400 % without antialiasing") << 1 << false << 400.f << 1.f << 0.25 << 1.0;
        // With antialiasing, a zoom above 100 % by less than zoomStep (10) gets no correction, so
        // 105 gives 1. The next row, 111, is past the step and gives 100 / 111.
        QTest::newRow("105 % within one step") << 1 << true << 105.f << 1.f << 1.0 << 1.0;
        QTest::newRow("111 % beyond one step") << 1 << true << 111.f << 1.f << 100 / 111.0 << 1.0;
        QTest::newRow("50 % resampled") << 1 << true << 50.f << 1.f << 1.0 << 0.5;
        QTest::newRow("50 % scaled by the view") << 1 << false << 50.f << 1.f << 2.0 << 1.0;
    }

    void overlayAndPositionScales()
    {
        QFETCH(int, fsc);
        QFETCH(bool, aa);
        QFETCH(float, zoom);
        QFETCH(float, ratio);
        QFETCH(double, overlay);
        QFETCH(double, position);
        overlaymath::ZoomState z;
        z.fsc_mode = fsc;
        z.antialiasing = aa;
        z.zoomStep = 10;
        z.record_zoom = zoom;
        // Outside mode 1 the percentage follows from the fit ratio, 0.4 giving 40, and the
        // record's zoom of 250 has no say in the result.
        z.percent_tmp = fsc == 1 ? zoom : ratio * 100;
        z.fv_ratio3 = fsc == 1 ? 1 : ratio;
        // The inputs are floats and the expected values doubles. 0.4f differs from 0.4 by less
        // than 1e-8, so an exact comparison would fail where this limit passes.
        QVERIFY(qAbs(overlaymath::overlayScale(z) - overlay) < 1e-6);
        QVERIFY(qAbs(overlaymath::positionScale(z) - position) < 1e-6);
    }

    void frameConversions_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("hflip");
        QTest::addColumn<bool>("vflip");
        QTest::addColumn<QPointF>("corner"); // where the stored top left corner is shown
        // The flip flags read the other way round from their names: true means not flipped, and
        // the mirrored rows pass false.
        QTest::newRow("upright") << 0 << true << true << QPointF(0, 0);
        QTest::newRow("turned 90") << 90 << true << true << QPointF(300, 0);
        QTest::newRow("turned 180") << 180 << true << true << QPointF(400, 300);
        QTest::newRow("turned 270") << 270 << true << true << QPointF(0, 400);
        QTest::newRow("mirrored") << 0 << false << true << QPointF(400, 0);
        QTest::newRow("upside down") << 0 << true << false << QPointF(0, 300);
        // Fixes the order of the two steps. Turning first takes the corner to (300, 0) in a 300 x
        // 400 frame, and mirroring across the width of 300 then gives (0, 0). Mirroring first
        // would end at (300, 400).
        QTest::newRow("turned 90, mirrored") << 90 << false << true << QPointF(0, 0);
    }

    void frameConversions()
    {
        QFETCH(int, rotation);
        QFETCH(bool, hflip);
        QFETCH(bool, vflip);
        QFETCH(QPointF, corner);
        const QSize stored(400, 300);
        QVERIFY(nearPoint(overlaymath::origToDisplay(QPointF(0, 0), rotation, hflip, vflip, stored), corner));
        // The picture's own transform agrees on every corner.
        JpgInfo rec = JpgInfo::newEntry("x", false);
        rec.rotation = qint16(rotation);
        rec.hflip = hflip;
        rec.vflip = vflip;
        const QTransform t = viewTransform(rec);
        // The transform works about the origin, so a turned picture can land at negative
        // coordinates. Subtracting the top left of the mapped rectangle brings the point into the
        // displayed frame, which starts at (0, 0).
        const QRectF shown = t.mapRect(QRectF(QPointF(0, 0), QSizeF(stored)));
        // The last point lies off both axes of symmetry, so swapped axes or a wrong sign cannot
        // cancel out as they might at a corner.
        for (const QPointF &p : {QPointF(0, 0), QPointF(400, 0), QPointF(0, 300), QPointF(123, 45)}) {
            const QPointF d = overlaymath::origToDisplay(p, rotation, hflip, vflip, stored);
            QVERIFY2(nearPoint(d, t.map(p) - shown.topLeft()),
                     qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
            QVERIFY(nearPoint(overlaymath::displayToOrig(d, rotation, hflip, vflip, stored), p));
        }
    }

    // The scale column is the star item's own transform. At 400 % without antialiasing the view
    // enlarges by 4, so 0.25 leaves the star at its own size on screen.
    void starsFollowTheCornerAndScale_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("aa");
        QTest::addColumn<float>("zoom");
        QTest::addColumn<double>("scale");
        QTest::newRow("fit") << int(zoommath::FitBoth) << true << 100.f << 1.0;
        QTest::newRow("400 % without antialiasing") << int(zoommath::PreviousZoom) << false << 400.f << 0.25;
        QTest::newRow("105 % with antialiasing") << int(zoommath::PreviousZoom) << true << 105.f << 1.0;
        QTest::newRow("111 % with antialiasing")
            << int(zoommath::PreviousZoom) << true << 111.f << 100 / 111.0;
    }

    void starsFollowTheCornerAndScale()
    {
        QFETCH(int, mode);
        QFETCH(bool, aa);
        QFETCH(float, zoom);
        QFETCH(double, scale);
        record("p.png").rating = 3;
        record("p.png").zoom = zoom;
        ViewerSettings s;
        s.antialiasing = aa;
        ImageViewer v;
        show(v, QSize(200, 160), mode, s);
        // The rating and zoom are already in the record. The corner below is worked out from the
        // scroll position at this moment, so nothing may scroll the view between this call and the
        // checks.
        v.showRating();
        // The stars keep clear of the viewer's right edge.
        const QRect onScreen0 = v.mapFromScene(v.star_item(0)->sceneBoundingRect()).boundingRect();
        // Star 0 is the rightmost one, as the others are placed further left, so checking it
        // covers the row.
        QVERIFY2(onScreen0.right() <= v.viewport()->width() - 5,
                 qPrintable(QString::number(onScreen0.right())));
        const QPointF corner = v.mapToScene(v.viewport()->width() - 1 - overlaymath::kStarMargin, 0);
        for (int i = 0; i < 5; ++i) {
            StarItem *star = v.star_item(i);
            QCOMPARE(star->isVisible(), i < 3);
            if (i >= 3)
                continue;
            QVERIFY(qAbs(star->transform().m11() - scale) < 1e-6);
            // Star centres are 20 screen pixels apart, the first 10 in from the corner, and the
            // scale converts that to scene units. At 400 %, star 2 sits 50 * 0.25 = 12.5 units
            // left of the corner and 2.5 below it.
            QVERIFY(nearPoint(star->pos(), corner + QPointF(-(20 * i + 10) * scale, 10 * scale), 1e-3));
            // On screen a star keeps its own width (19 pixels) whatever the zoom, within one step.
            const double onScreen = star->sceneBoundingRect().width() * v.transform().m11();
            const double own = StarItem::starPolygon().boundingRect().width();
            // The upper limit leaves room for the uncorrected 105 % row, where the star is drawn
            // 1.05 times its own width.
            QVERIFY2(onScreen > own * 0.99 && onScreen < own * 1.06, qPrintable(QString::number(onScreen)));
        }

        record("p.png").rating = 0;
        v.showRating();
        QVERIFY(!v.star_item(0)->isVisible());
        record("p.png").rating = 5;
        // Until an action is set, the rating alone decides. Once one is set, an unchecked action
        // hides the stars even at rating 5, and checking it takes effect at the next showRating().
        QAction showRating(nullptr);
        showRating.setCheckable(true);
        v.set_overlay_actions(nullptr, &showRating);
        v.showRating();
        QVERIFY(!v.star_item(0)->isVisible());
        showRating.setChecked(true);
        v.showRating();
        QVERIFY(v.star_item(4)->isVisible());
    }

    void starsInASlideShowFollowTheScene()
    {
        record("p.png").rating = 1;
        ImageViewer v;
        show(v, QSize(200, 160), zoommath::PreviousZoom);
        // At the left end, the right edge of the 200 pixel viewport is well away from the right
        // edge of the scene, so the two placements tested below cannot be mistaken for each other.
        v.horizontalScrollBar()->setValue(0);
        v.slideShow_mode = true;
        v.showRating();
        const QRectF r = v.sceneRect();
        // With the transition effect in use, the star hangs on the scene's top right corner, 10
        // units in and down and without kStarMargin. Once the effect is switched off, the same
        // slide show goes back to the viewport corner.
        QVERIFY(nearPoint(v.star_item(0)->pos(), QPointF(r.right() - 10, r.top() + 10)));
        ViewerSettings s;
        s.transitionEffect = false;
        v.set_settings(s);
        v.showRating();
        QVERIFY(nearPoint(v.star_item(0)->pos(),
                          v.mapToScene(v.viewport()->width() - 1 - overlaymath::kStarMargin, 0) +
                              QPointF(-10, 10)));
    }

    // The display column is stored (100, 50) carried into the turned or mirrored frame, before any
    // zoom. Turned 90, it is (300 - 50, 100) = (250, 100); turned 270, (50, 400 - 100) = (50,
    // 300); mirrored, (400 - 100, 50) = (300, 50).
    void captionPlacement_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("aa");
        QTest::addColumn<float>("zoom");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("hflip");
        QTest::addColumn<QPointF>("display"); // the caption's anchor in the displayed frame
        QTest::addColumn<double>("fontScale");
        // The caption sits at stored (0, 0) and at stored (100, 50).
        QTest::newRow("zoom 100") << int(zoommath::PreviousZoom) << true << 100.f << 0 << true
                                  << QPointF(100, 50) << 1.0;
        QTest::newRow("zoom 100, turned 90")
            << int(zoommath::PreviousZoom) << true << 100.f << 90 << true << QPointF(250, 100) << 1.0;
        QTest::newRow("zoom 200, turned 270")
            << int(zoommath::PreviousZoom) << false << 200.f << 270 << true << QPointF(50, 300) << 0.5;
        QTest::newRow("zoom 50 resampled, mirrored")
            << int(zoommath::PreviousZoom) << true << 50.f << 0 << false << QPointF(300, 50) << 1.0;
        QTest::newRow("fit, turned 180")
            << int(zoommath::FitBoth) << true << 100.f << 180 << true << QPointF(300, 250) << 1.0;
    }

    void captionPlacement()
    {
        QFETCH(int, mode);
        QFETCH(bool, aa);
        QFETCH(float, zoom);
        QFETCH(int, rotation);
        QFETCH(bool, hflip);
        QFETCH(QPointF, display);
        QFETCH(double, fontScale);
        JpgInfo &rec = record("p.png");
        rec.zoom = zoom;
        rec.rotation = qint16(rotation);
        rec.hflip = hflip;
        rec.list_tiption = {caption("corner", QPoint(0, 0)), caption("inside", QPoint(100, 50))};
        ViewerSettings s;
        s.antialiasing = aa;
        ImageViewer v;
        show(v, QSize(200, 160), mode, s);
        v.showTiption();
        QCOMPARE(v.tiption_items().size(), 2);
        const double p = v.position_scale();
        // In a fit mode the scene holds the picture at the fit ratio. Otherwise it is shrunk only
        // when antialiasing is on and the zoom is below 100: the 50 % row gives 0.5 and puts its
        // caption at (150, 25), while the 200 % row stays at 1.
        if (mode == zoommath::FitBoth)
            QVERIFY(qAbs(p - v.get_fv_ratio3()) < 1e-6);
        else
            QVERIFY(qAbs(p - (aa && zoom < 100 ? zoom / 100 : 1)) < 1e-6);
        const QPointF corner =
            overlaymath::origToDisplay(QPointF(0, 0), rotation, hflip, true, QSize(400, 300));
        // The caption inside is centred on its anchor; the one on the corner lies whole inside the
        // picture, with a corner of its own on the picture's corner.
        auto *first = static_cast<TiptionItem *>(v.tiption_items().at(0));
        auto *second = static_cast<TiptionItem *>(v.tiption_items().at(1));
        const QRectF onCorner = first->sceneBoundingRect();
        QVERIFY(v.get_pixmapItem()->sceneBoundingRect().adjusted(-0.5, -0.5, 0.5, 0.5).contains(onCorner));
        const QPointF anchor = corner * p;
        // Which corner of the caption touches depends on where the stored corner is shown. Upright
        // it is the caption's top left; turned 180 the anchor is the picture's bottom right, so
        // the caption's bottom right meets it.
        QVERIFY(nearPoint(onCorner.topLeft(), anchor, 0.51) || nearPoint(onCorner.topRight(), anchor, 0.51) ||
                nearPoint(onCorner.bottomLeft(), anchor, 0.51) ||
                nearPoint(onCorner.bottomRight(), anchor, 0.51));
        QVERIFY(nearPoint(second->sceneBoundingRect().center(), display * p, 0.51));
        QCOMPARE(second->toPlainText(), QString("inside"));
        QVERIFY(!(second->flags() & QGraphicsItem::ItemIsMovable));
        // The font size carries the overlay scale: at 200 % without antialiasing, 20 points become
        // 10, and the view doubles them again.
        QVERIFY(qAbs(second->font().pointSizeF() - 20 * fontScale) < 1e-3);
        QCOMPARE(second->defaultTextColor(), QColor(255, 0, 0, 128));
    }

    void captionsRebuildAndSwitch()
    {
        JpgInfo &rec = record("p.png");
        rec.list_tiption = {caption("a", QPoint(10, 10)), caption("b", QPoint(20, 20))};
        ImageViewer v;
        show(v, QSize(200, 160), zoommath::FitBoth);
        QAction showCaptions(nullptr);
        showCaptions.setCheckable(true);
        showCaptions.setChecked(true);
        v.set_overlay_actions(&showCaptions, nullptr);
        v.showTiption();
        QCOMPARE(tiptionsInScene(v).size(), 2);
        // QPointer turns null when its object is destroyed. Checking it right after the rebuild,
        // with no event loop in between, requires the old items to be deleted at once and not by
        // deleteLater().
        QPointer<QGraphicsTextItem> old = static_cast<TiptionItem *>(v.tiption_items().first());
        v.showTiption();
        QVERIFY(!old); // each rebuild deletes the previous set
        QCOMPARE(tiptionsInScene(v).size(), 2);

        // An unchecked action empties both the scene and the viewer's list, whereas
        // hide_tiptionItems() further down keeps the items in the scene and just makes them
        // invisible.
        showCaptions.setChecked(false);
        v.showTiption();
        QVERIFY(tiptionsInScene(v).isEmpty());
        QVERIFY(v.tiption_items().isEmpty());
        showCaptions.setChecked(true);
        v.showTiption();
        QCOMPARE(tiptionsInScene(v).size(), 2);
        v.hide_tiptionItems();
        for (TiptionItem *t : tiptionsInScene(v))
            QVERIFY(!t->isVisible());

        // Unloading keeps the items out of the scene until the next rebuild deletes them.
        QVERIFY(v.unload());
        QVERIFY(v.isEmpty());
        v.showTiption(); // empty viewer: nothing
        // On an empty viewer showTiption() leaves the list as it was, so it still counts the two
        // items taken out of the scene by unload().
        QCOMPARE(v.tiption_items().size(), 2);
        QVERIFY(showPicture(v, "p.png"));
        rec.list_tiption.clear();
        v.showTiption();
        QVERIFY(v.tiption_items().isEmpty());
        QVERIFY(tiptionsInScene(v).isEmpty());
    }

    void captionToolTip()
    {
        QFont plain(QStringLiteral("Arial"), 12);
        // The tool tip names the font that the system really picked, which need not be Arial.
        // Asking QFontInfo here too keeps the expected text right on machines that substitute
        // another family.
        const QFontInfo info(plain);
        const QString head = QStringLiteral("<html><body style=\"font-family:'%1'; font-size:%2pt; "
                                            "font-weight:%3; font-style:0;\" >")
                                 .arg(info.family())
                                 .arg(info.pointSize())
                                 .arg(info.weight());
        QCOMPARE(overlaymath::tiptionToolTip(plain, QString(), QString()), head + "</body></html>");
        QFont styled = plain;
        styled.setUnderline(true);
        styled.setBold(true);
        const QString tip = overlaymath::tiptionToolTip(styled, "<p>detail</p>", "http://x.test/");
        // The order is fixed: underline outside bold, then the detail, then the link, with the
        // closing tags in reverse.
        QVERIFY(tip.contains(" ><u><b><p>detail</p>http://x.test/</u></b></body></html>"));
        QVERIFY(tip.contains(QString("font-weight:%1;").arg(QFontInfo(styled).weight())));
        // Detail and link from a file name no picture for the tool tip to load.
        const QString hostile = overlaymath::tiptionToolTip(plain, "<p>a<img src=\"/dev/zero\"></p>",
                                                            "http://x.test/<img src=\"/dev/zero\">");
        // The two texts are treated differently: the detail keeps its paragraph markup but loses
        // the image, while the link is escaped as a whole and shows up as plain text.
        QVERIFY2(!hostile.contains("<img"), qPrintable(hostile));
        QVERIFY(hostile.contains("http://x.test/&lt;img src=&quot;/dev/zero&quot;&gt;</body></html>"));

        JpgInfo &rec = record("p.png");
        rec.list_tiption = {caption("c", QPoint(1, 1))};
        ImageViewer v;
        OverlayLooks looks;
        // The tip uses the detail font of 12 points from the looks, not the caption's own 20 point
        // font. The looks are set before the caption is made.
        looks.captionDetail_font = plain;
        v.set_overlay_looks(looks);
        show(v, QSize(200, 160), zoommath::FitBoth);
        v.showTiption();
        QCOMPARE(v.tiption_items().first()->toolTip(), head + "</body></html>");
    }

    void captionShadowOnEveryCaption()
    {
        JpgInfo &rec = record("p.png");
        rec.list_tiption = {caption("a", QPoint(10, 10))};
        ImageViewer v;
        show(v, QSize(200, 160), zoommath::FitBoth);
        // This caption is made under the default looks, so the checks after setTiptionShadow()
        // prove that an existing caption is updated too.
        v.showTiption();
        OverlayLooks looks;
        looks.caption_shadow_color = Qt::blue;
        looks.caption_shadow_offset = 3;
        looks.caption_shadow_blurRadius = 7;
        v.set_overlay_looks(looks);
        v.setTiptionShadow();
        // Fetches the caption anew on each call, because showTiption() replaces the items and a
        // kept pointer would dangle. It yields null unless the installed effect is a drop shadow
        // and is the same object as the item's shadow_effect.
        auto shadowOf = [&v]() {
            auto *t = static_cast<TiptionItem *>(v.tiption_items().first());
            auto *e = qobject_cast<QGraphicsDropShadowEffect *>(t->graphicsEffect());
            return e && e == t->shadow_effect ? e : nullptr;
        };
        QVERIFY(shadowOf());
        QCOMPARE(shadowOf()->color(), QColor(Qt::blue));
        // A caption made after the change carries the same shadow.
        v.showTiption();
        QVERIFY(shadowOf());
        QCOMPARE(shadowOf()->color(), QColor(Qt::blue));
        QCOMPARE(shadowOf()->offset(), QPointF(3, 3));
        QCOMPARE(shadowOf()->blurRadius(), 7.0);
    }

    void starAndLineLooks()
    {
        // No picture is shown: the five stars and the text line can be reached and styled in a
        // viewer that has not loaded anything.
        ImageViewer v;
        OverlayLooks looks;
        looks.star_color = QColor(10, 20, 30, 40);
        looks.star_shadow_color = Qt::green;
        looks.star_shadow_offset = 2;
        looks.star_shadow_blurRadius = 9;
        looks.fileInfo_font = QFont(QStringLiteral("Arial"), 15);
        looks.fileInfo_color = Qt::cyan;
        looks.fileInfo_shadow_color = Qt::magenta;
        looks.fileInfo_shadow_offset = 4;
        looks.fileInfo_shadow_blurRadius = 6;
        v.set_overlay_looks(looks);
        v.update_starColor_look();
        v.update_star_shadow_color();
        v.update_star_shadow_color(); // made once, then reused
        v.update_fileInfo_textItem_look();
        for (int i = 0; i < 5; ++i) {
            StarItem *star = v.star_item(i);
            QCOMPARE(star->color, QColor(10, 20, 30, 40));
            QVERIFY(star->shadow_effect);
            // A graphics item owns its installed effect, and installing another deletes the first.
            // The stored pointer therefore has to be the installed one, also after the second
            // update call.
            QCOMPARE(star->graphicsEffect(), star->shadow_effect);
            QCOMPARE(star->shadow_effect->color(), QColor(Qt::green));
            QCOMPARE(star->shadow_effect->offset(), QPointF(2, 2));
            QCOMPARE(star->shadow_effect->blurRadius(), 9.0);
        }
        FileInfoTextItem *line = v.get_fileInfo_textItem();
        QCOMPARE(line->font().pointSize(), 15);
        QCOMPARE(line->defaultTextColor(), QColor(Qt::cyan));
        auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(line->graphicsEffect());
        QVERIFY(shadow);
        QCOMPARE(shadow->color(), QColor(Qt::magenta));
        QCOMPARE(shadow->offset(), QPointF(4, 4));
        QCOMPARE(shadow->blurRadius(), 6.0);
    }

    void fileInfoLine_data()
    {
        QTest::addColumn<int>("showMode");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("shown");
        QTest::newRow("always") << int(OverlayLooks::ShowAlways) << false << true;
        QTest::newRow("full screen, windowed") << int(OverlayLooks::ShowInFullScreen) << false << false;
        QTest::newRow("full screen, full screen") << int(OverlayLooks::ShowInFullScreen) << true << true;
        // Full screen is on in this row to show that ShowNever wins over it.
        QTest::newRow("never") << int(OverlayLooks::ShowNever) << true << false;
    }

    void fileInfoLine()
    {
        QFETCH(int, showMode);
        QFETCH(bool, fullScreen);
        QFETCH(bool, shown);
        record("p.png").zoom = 400;
        ViewerSettings s;
        s.antialiasing = false;
        ImageViewer v;
        OverlayLooks looks;
        looks.show_fileInfoText = showMode;
        v.set_overlay_looks(looks);
        show(v, QSize(260, 160), zoommath::PreviousZoom, s);
        // The flag is set directly, so no window has to change its state for the full screen rows.
        v.fullScreen_mode = fullScreen;
        v.fileInfo_text = "p.png  400 x 300";
        v.fileNum_text = "  1/1";
        // Scrolling to the middle moves the viewport's top left away from the scene's left edge,
        // so a line simply placed at the scene origin would fail the position check.
        v.horizontalScrollBar()->setValue(v.horizontalScrollBar()->maximum() / 2);
        v.show_fileInfo_textItem();
        FileInfoTextItem *line = v.get_fileInfo_textItem();
        QCOMPARE(line->isVisible(), shown);
        if (!shown)
            return;
        QCOMPARE(line->scene(), v.QGraphicsView::scene());
        QCOMPARE(line->toPlainText(), QString("p.png  400 x 300  1/1"));
        // The width is in the item's own units. Scaled by 0.25 and enlarged 4 times by the view,
        // 160 units are 160 pixels on screen.
        QCOMPARE(line->textWidth(), 160.0);
        QVERIFY(nearPoint(line->pos(), v.mapToScene(0, 0)));
        QCOMPARE(line->transform().m11(), 0.25);
        // Shown again, it is still the one line in the scene.
        v.show_fileInfo_textItem();
        int lines = 0;
        for (QGraphicsItem *item : v.QGraphicsView::scene()->items())
            lines += item->type() == FileInfoTextItem::Type;
        QCOMPARE(lines, 1);
        QVERIFY(v.unload());
        // Unloading takes the line out of the scene without deleting it, which is why the pointer
        // can still be used here.
        QVERIFY(!line->scene());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it, where the full class is known.
VEMLARIX_TEST_MAIN(TestOverlays)
#include "tst_overlays.moc"
