/*
 * Checks the pixel mask built from a painter path in two ways: against QPainterPath::contains() at
 * each pixel, and against run lists written out by hand. Table rows and seeded random paths go
 * through one helper, which builds a mask for an area and returns a text naming the first
 * disagreement, or an empty string. A second helper turns the runs into text, so that a failed
 * comparison shows whole rows. The last test covers column clipping, pixel counts and the reuse of
 * one mask object for several builds.
 */
#include "testsupport.h"

#include "edit/selectionmask.h"

#include <QRandomGenerator>
#include <QTransform>

#include <cmath>

// QTest keeps table cells in QVariant, so the path type has to be known to the meta-type system
// before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(QPainterPath)

// The mask must agree with QPainterPath::contains() at integer pixel positions, edges included.
class TestSelectionMask : public QObject
{
    Q_OBJECT

    static QString firstMismatch(const QPainterPath &path, const QRect &area, bool invert)
    {
        SelectionMask mask;
        mask.build(path, area, invert);
        // Each row's runs are in column order, each holds a column, and two never touch.
        std::vector<SelectionMask::Span> spans;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            mask.spans(y, area.left(), area.right(), spans);
            // Runs 0-3 and 4-6 are rejected because 4 <= 3 + 1, as they should have been one run;
            // 0-3 and 5-6 pass.
            for (size_t i = 0; i < spans.size(); ++i)
                if (spans[i].x0 > spans[i].x1 || (i > 0 && spans[i].x0 <= spans[i - 1].x1 + 1))
                    return QStringLiteral("row %1: runs %2 not apart").arg(y).arg(i);
        }
        // Looks two pixels past the area on each side, where the mask must answer false even when
        // inverted and even where the path itself continues.
        for (int y = area.top() - 2; y <= area.bottom() + 2; ++y)
            for (int x = area.left() - 2; x <= area.right() + 2; ++x) {
                const bool expected = area.contains(x, y) && (path.contains(QPointF(x, y)) != invert);
                if (mask.contains(x, y) != expected)
                    return QStringLiteral("(%1, %2) expected %3").arg(x).arg(y).arg(expected);
            }
        return QString();
    }

    // The runs of every row of the area, as "a-b,c-d" per row, rows joined by " | ".
    static QString rowsText(const SelectionMask &mask, const QRect &area)
    {
        // The same vector serves each row and is not cleared here, so the result relies on spans()
        // replacing what the previous row left. A row without runs becomes an empty string, which
        // leaves two separators with nothing between them.
        QStringList rows;
        std::vector<SelectionMask::Span> spans;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            mask.spans(y, area.left(), area.right(), spans);
            QStringList runs;
            for (const SelectionMask::Span &s : spans)
                runs << QStringLiteral("%1-%2").arg(s.x0).arg(s.x1);
            rows << runs.join(QLatin1Char(','));
        }
        return rows.join(QStringLiteral(" | "));
    }

private slots:
    void matchesContains_data()
    {
        QTest::addColumn<QPainterPath>("path");
        // One variable is refilled for each row. newRow() << p stores a copy, and assigning a
        // fresh QPainterPath also brings the fill rule back to odd-even.
        QPainterPath p;

        p = QPainterPath();
        p.addRect(10, 10, 20, 20);
        QTest::newRow("integer rectangle") << p;

        p = QPainterPath();
        // Edges run from 9.5 to 30.5, so no pixel position lies on them, unlike the rectangle
        // above, whose edges fall on 10 and 30.
        p.addRect(9.5, 9.5, 21, 21);
        QTest::newRow("half-pixel rectangle") << p;

        p = QPainterPath();
        p.addEllipse(QRectF(10, 10, 20, 20));
        QTest::newRow("integer ellipse") << p;

        p = QPainterPath();
        p.addEllipse(QRectF(3.3, 7.7, 31.4, 17.2));
        QTest::newRow("fractional ellipse") << p;

        p = QPainterPath();
        // Reaches from -10 to 20 across and from -6 to 19 down, so its runs have to be cut at
        // column 0 and its upper rows dropped.
        p.addEllipse(QRectF(-10, -6, 30, 25));
        QTest::newRow("ellipse past the corner") << p;

        p = QPainterPath();
        p.setFillRule(Qt::WindingFill);
        p.addRect(5, 5, 15, 15);
        p.addEllipse(QRectF(12, 8, 18, 22));
        QTest::newRow("union of two items") << p;

        p = QPainterPath();
        p.setFillRule(Qt::OddEvenFill);
        p.addRect(5, 5, 25, 25);
        // The inner square is enclosed twice, which odd-even counts as outside.
        p.addRect(10, 10, 10, 10);
        QTest::newRow("odd-even hole") << p;

        p = QPainterPath();
        // To the right of (20, 15) the star has two downward edges, at about x 22.8 and 32.3. The
        // winding number is 2, so the centre is filled; odd-even would leave it empty.
        p.moveTo(20, 2);
        p.lineTo(26, 30);
        p.lineTo(4, 12);
        p.lineTo(36, 12);
        p.lineTo(14, 30);
        p.closeSubpath();
        p.setFillRule(Qt::WindingFill);
        QTest::newRow("winding star") << p;

        p = QPainterPath();
        p.moveTo(5, 5);
        p.lineTo(30, 5); // horizontal edges on pixel rows
        p.lineTo(30, 20);
        p.lineTo(17, 20);
        p.lineTo(17, 12);
        p.lineTo(5, 12);
        // The edge from (5, 12) back to (5, 5) is never drawn. contains() closes a subpath
        // implicitly, so the mask has to do the same.
        QTest::newRow("open path, horizontal edges") << p;

        p = QPainterPath();
        p.moveTo(8.25, 3.5);
        p.cubicTo(40, 0, -10, 25, 30.5, 33.75);
        p.cubicTo(20, 10, 12, 40, 8.25, 3.5);
        QTest::newRow("bezier with turning points") << p;

        p = QPainterPath();
        p.moveTo(10, 10);
        p.quadTo(30, 10, 30, 30);
        p.lineTo(10, 30);
        p.closeSubpath();
        QTest::newRow("quad on integer rows") << p;

        p = QPainterPath();
        p.addRect(12, 12, 0, 0);
        QTest::newRow("zero-size rectangle") << p;

        p = QPainterPath();
        // Has width but no height, so it encloses nothing; the inverted mask must still fill the
        // whole area.
        p.addRect(12, 12, 8, 0);
        QTest::newRow("flat rectangle") << p;

        p = QPainterPath();
        p.addRect(100, 100, 10, 10);
        QTest::newRow("wholly outside") << p;

        p = QPainterPath();
        p.addEllipse(QRectF(10, 10, 20, 20));
        // QTransform applies the last call first: the centre (20, 20) goes to the origin, is
        // rotated and is moved back. The box is square, so the outline stays nearly the same while
        // its curve joints leave the axes.
        p = QTransform().translate(20, 20).rotate(33).translate(-20, -20).map(p);
        QTest::newRow("rotated ellipse") << p;

        // Several runs per row, edges on whole and half columns.
        p = QPainterPath();
        p.moveTo(2, 3);
        // Tooth 0 covers x 2 to 5 and tooth 1 covers 8 to 10.5; the gaps begin one row lower with
        // each tooth, from 8 to 13. Row 20 therefore has six separate runs.
        for (int tooth = 0; tooth < 6; ++tooth) {
            const double x = 2 + tooth * 6;
            p.lineTo(x, 30);
            p.lineTo(x + (tooth % 2 ? 2.5 : 3), 30);
            p.lineTo(x + (tooth % 2 ? 2.5 : 3), 8 + tooth);
            p.lineTo(x + 6, 8 + tooth);
        }
        p.lineTo(38, 3);
        p.closeSubpath();
        QTest::newRow("comb") << p;

        // A free outline of many short segments whose corners sit on pixel positions, so that
        // crossings fall exactly on columns and rows.
        p = QPainterPath();
        for (int k = 0; k < 240; ++k) {
            const double t = 2 * M_PI * k / 240;
            const double r = 14 * (1 + 0.2 * std::sin(7 * t));
            // Neighbouring points can round to the same position, as k 9 and 10 both give (36,
            // 22), so the outline also contains segments of zero length.
            const QPointF v(std::round(20 + r * std::cos(t)), std::round(18 + r * std::sin(t)));
            if (k == 0)
                p.moveTo(v);
            else
                p.lineTo(v);
        }
        p.closeSubpath();
        QTest::newRow("free outline on the pixel grid") << p;

        // The same outline twice, crossing itself, winding and odd-even.
        {
            const QPainterPath one = p;
            p = QTransform().translate(3.5, -2.25).map(one);
            p.addPath(QTransform().translate(-2, 1.5).map(one));
        }
        // Only the fill rule differs between these two rows; the first already holds its own copy
        // when the rule changes.
        p.setFillRule(Qt::OddEvenFill);
        QTest::newRow("overlapping outlines, odd-even") << p;
        p.setFillRule(Qt::WindingFill);
        QTest::newRow("overlapping outlines, winding") << p;
    }

    void matchesContains()
    {
        QFETCH(QPainterPath, path);
        const QRect area(0, 0, 40, 36);
        QCOMPARE(firstMismatch(path, area, false), QString());
        // The inverted mask is compared within the same area, so pixels beyond it stay unset.
        QCOMPARE(firstMismatch(path, area, true), QString());
        // A mask over part of the picture follows the same rule inside that part.
        QCOMPARE(firstMismatch(path, QRect(7, 9, 19, 14), false), QString());
    }

    void randomShapesMatchContains()
    {
        // The fixed seed repeats the number sequence on each run, so the shape number in a failure
        // message leads back to the same shape.
        QRandomGenerator rng(20240611);
        const QRect area(0, 0, 48, 40);
        for (int round = 0; round < 60; ++round) {
            QPainterPath p;
            // Rounds 0, 3, 6 and so on are odd-even, and odd rounds use the quarter grid, so six
            // rounds go through each pairing of rule and grid.
            p.setFillRule(round % 3 ? Qt::WindingFill : Qt::OddEvenFill);
            // Half the shapes sit on a quarter-pixel grid, where ties with pixel positions are common.
            auto coord = [&](double range) {
                // Points start at -4 and can pass the far edges too: coord(56) reaches almost 52
                // against 48 columns. On the grid 1.3 becomes 1.25.
                const double v = rng.generateDouble() * range - 4;
                return round % 2 ? std::round(v * 4) / 4 : v;
            };
            p.moveTo(coord(56), coord(48));
            const int segments = 3 + rng.bounded(8);
            for (int i = 0; i < segments; ++i) {
                if (rng.bounded(2))
                    p.lineTo(coord(56), coord(48));
                else
                    p.cubicTo(coord(56), coord(48), coord(56), coord(48), coord(56), coord(48));
            }
            // The added 5 keeps width and height at 1 or more, since coord() goes down to -4.
            if (rng.bounded(2))
                p.addEllipse(QRectF(coord(40), coord(30), coord(30) + 5, coord(30) + 5));
            const QString mismatch = firstMismatch(p, area, false);
            QVERIFY2(mismatch.isEmpty(), qPrintable(QStringLiteral("shape %1: %2").arg(round).arg(mismatch)));
        }
    }

    // Small shapes whose pixels are known: the path's rows and columns, cut to the area, inverted.
    void rowsOfSimpleShapes_data()
    {
        QTest::addColumn<QPainterPath>("path");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<bool>("invert");
        QTest::addColumn<QString>("rows");

        QPainterPath rect; // columns 2..5, rows 1..3
        rect.addRect(2, 1, 4, 3);
        QTest::newRow("rectangle") << rect << QRect(0, 0, 8, 5) << false << " | 2-5 | 2-5 | 2-5 | ";
        QTest::newRow("rectangle inverted")
            << rect << QRect(0, 0, 8, 5) << true << "0-7 | 0-1,6-7 | 0-1,6-7 | 0-1,6-7 | 0-7";
        // The area has columns 4..11 and rows 2..6. Runs keep picture coordinates instead of
        // counting from the area's corner, so the rectangle's 2-5 becomes 4-5, and only in rows 2
        // and 3.
        QTest::newRow("cut by the area") << rect << QRect(4, 2, 8, 5) << false << "4-5 | 4-5 |  |  | ";
        QTest::newRow("cut by the area, inverted")
            << rect << QRect(4, 2, 8, 5) << true << "6-11 | 6-11 | 4-11 | 4-11 | 4-11";
        QPainterPath away;
        away.addRect(20, 20, 4, 4);
        QTest::newRow("outside the area") << away << QRect(0, 0, 4, 2) << false << " | ";
        QTest::newRow("outside the area, inverted") << away << QRect(0, 0, 4, 2) << true << "0-3 | 0-3";
        QPainterPath two; // columns 0..3 and 2..5, rows 0..1, drawn the same way round
        two.addRect(0, 0, 4, 2);
        two.addRect(2, 0, 4, 2);
        // Columns 2 and 3 lie in both rectangles: odd-even drops them, while winding counts them
        // as 2 and joins everything into 0-5.
        QTest::newRow("overlap, odd-even") << two << QRect(0, 0, 8, 2) << false << "0-1,4-5 | 0-1,4-5";
        two.setFillRule(Qt::WindingFill);
        QTest::newRow("overlap, winding") << two << QRect(0, 0, 8, 2) << false << "0-5 | 0-5";
        QTest::newRow("overlap, winding, inverted") << two << QRect(0, 0, 8, 2) << true << "6-7 | 6-7";
    }
    void rowsOfSimpleShapes()
    {
        QFETCH(QPainterPath, path);
        QFETCH(QRect, area);
        QFETCH(bool, invert);
        QFETCH(QString, rows);
        SelectionMask mask;
        // build() has to report success even when the path misses the area and no pixel is set.
        QVERIFY(mask.build(path, area, invert));
        QCOMPARE(rowsText(mask, area), rows);
    }

    void spansAreClippedAndCounted()
    {
        QPainterPath p;
        p.addRect(2, 1, 5, 3); // pixels x 2..6, y 1..3
        SelectionMask mask;
        mask.build(p, QRect(0, 0, 10, 6), false);
        std::vector<SelectionMask::Span> spans;
        // The run 2..6 is cut to the requested columns 4..9, giving 4..6. A wrong count ends the
        // test here, before spans[0] is read.
        QCOMPARE(mask.spans(2, 4, 9, spans), 1);
        QCOMPARE(spans[0].x0, 4);
        QCOMPARE(spans[0].x1, 6);
        QCOMPARE(mask.spans(0, 0, 9, spans), 0);
        QCOMPARE(mask.count(QRect(0, 0, 10, 6)), qint64(15));
        // Building again must replace the earlier content: 60 pixels less the 15 of the rectangle
        // are 45.
        mask.build(p, QRect(0, 0, 10, 6), true);
        QCOMPARE(mask.count(QRect(0, 0, 10, 6)), qint64(45));
        mask.setWhole(QRect(0, 0, 10, 6));
        // The counted rectangle is larger than the mask, and only the 10 x 6 pixels inside the
        // mask's area count.
        QCOMPARE(mask.count(QRect(-5, -5, 30, 30)), qint64(60));
    }
};

VEMLARIX_TEST_MAIN(TestSelectionMask)
#include "tst_selectionmask.moc"
