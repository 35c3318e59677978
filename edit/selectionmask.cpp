#include "edit/selectionmask.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

// QPainterPath::contains() settles curve crossings to within 0.001 pixel by subdivision; pixels
// closer than this to a curve crossing, and rows this close to a curve's turning points, are left
// to contains() itself. Line crossings use the same formula as contains(), so only a rounding
// margin is needed there.
constexpr double kCurveSlack = 0.01;
constexpr double kLineSlack = 1e-7;

struct Crossing
{
    double x;
    int dir;
    double slack;
};

struct Cubic
{
    QPointF p0, p1, p2, p3;
};

double cubicAt(double a, double b, double c, double d, double t)
{
    const double u = 1 - t;
    return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
}

// Parameters in (0, 1) where dy/dt of the cubic is zero, in ascending order.
int turningPoints(const Cubic &c, double *out)
{
    const double a = c.p3.y() - 3 * c.p2.y() + 3 * c.p1.y() - c.p0.y();
    const double b = 2 * (c.p2.y() - 2 * c.p1.y() + c.p0.y());
    const double k = c.p1.y() - c.p0.y();
    int n = 0;
    auto keep = [&](double t) {
        if (t > 0 && t < 1)
            out[n++] = t;
    };
    if (std::fabs(a) < 1e-12) {
        if (std::fabs(b) > 1e-12)
            keep(-k / b);
    } else {
        const double disc = b * b - 4 * a * k;
        if (disc >= 0) {
            const double s = std::sqrt(disc);
            keep((-b - s) / (2 * a));
            keep((-b + s) / (2 * a));
        }
    }
    if (n == 2 && out[0] > out[1])
        std::swap(out[0], out[1]);
    return n;
}

// The rows and columns of the area that the path's bounds reach; rows counted from the area's
// top, columns as they are.
struct Reach
{
    int rowFirst = 0;
    int rowsUsed = 0;
    int colFirst = 0;
    int colLast = -1;
    bool hasColumns() const { return colFirst <= colLast; }
    bool holdsRow(int ry) const { return hasColumns() && ry >= rowFirst && ry < rowFirst + rowsUsed; }
};

Reach reachOf(const QPainterPath &path, const QRect &area)
{
    // The same bounds test contains() starts with (QRectF::contains: edges included, an empty
    // rectangle contains nothing).
    const QRectF cpr = path.controlPointRect();
    double l = cpr.x(), r = cpr.x(), t = cpr.y(), b = cpr.y();
    (cpr.width() < 0 ? l : r) += cpr.width();
    (cpr.height() < 0 ? t : b) += cpr.height();
    Reach reach;
    if (path.isEmpty() || l == r || t == b)
        return reach;
    reach.rowFirst = int(std::max<double>(area.top(), std::ceil(t))) - area.top();
    const int rowLast = int(std::min<double>(area.bottom(), std::floor(b))) - area.top();
    reach.rowsUsed = std::max(0, rowLast - reach.rowFirst + 1);
    reach.colFirst = int(std::max<double>(area.left(), std::ceil(l)));
    reach.colLast = int(std::min<double>(area.right(), std::floor(r)));
    return reach;
}

// Where the outline crosses each row the path reaches, and which rows lie too near a curve's
// turning point to be settled from their crossings.
class RowCrossings
{
public:
    RowCrossings(const QRect &area, const Reach &reach)
        : top(area.top() + reach.rowFirst), rowsUsed(reach.rowsUsed), crossings(size_t(reach.rowsUsed)),
          ambiguous(size_t(reach.rowsUsed), 0)
    {
    }

    // Walks the elements the way contains() does, closing every subpath implicitly.
    void addPath(const QPainterPath &path)
    {
        QPointF lastPt, lastStart;
        const int count = path.elementCount();
        for (int i = 0; i < count; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            switch (e.type) {
            case QPainterPath::MoveToElement:
                if (i > 0)
                    addLine(lastPt, lastStart);
                lastStart = lastPt = QPointF(e.x, e.y);
                break;
            case QPainterPath::LineToElement:
                addLine(lastPt, QPointF(e.x, e.y));
                lastPt = QPointF(e.x, e.y);
                break;
            case QPainterPath::CurveToElement:
                if (i + 2 < count) {
                    const QPainterPath::Element c2 = path.elementAt(i + 1);
                    const QPainterPath::Element ep = path.elementAt(i + 2);
                    addCubic({lastPt, QPointF(e.x, e.y), QPointF(c2.x, c2.y), QPointF(ep.x, ep.y)});
                    lastPt = QPointF(ep.x, ep.y);
                    i += 2;
                }
                break;
            default:
                break;
            }
        }
        if (lastPt != lastStart)
            addLine(lastPt, lastStart);
    }

    // Same rule as contains(): half-open in y, horizontal lines ignored, a crossing counts for
    // points at or right of it.
    void addLine(const QPointF &p1, const QPointF &p2)
    {
        double x1 = p1.x(), y1 = p1.y(), x2 = p2.x(), y2 = p2.y();
        if (qFuzzyCompare(y1, y2))
            return;
        int dir = 1;
        if (y2 < y1) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            dir = -1;
        }
        const double from = std::max<double>(std::ceil(y1), top);
        const double to = std::min<double>(std::ceil(y2), top + rowsUsed);
        for (double y = from; y < to; ++y) {
            int index;
            if (!(y >= y1 && y < y2) || !rowIndex(y, index))
                continue;
            const double x = x1 + ((x2 - x1) / (y2 - y1)) * (y - y1);
            crossings[size_t(index)].push_back({x, dir, kLineSlack});
        }
    }

    void addCubic(const Cubic &c)
    {
        double ts[4] = {0, 0, 0, 1};
        int n = 1 + turningPoints(c, ts + 1);
        ts[n] = 1;
        for (int i = 0; i < n; ++i) {
            const double ta = ts[i], tb = ts[i + 1];
            const double ya = cubicAt(c.p0.y(), c.p1.y(), c.p2.y(), c.p3.y(), ta);
            const double yb = cubicAt(c.p0.y(), c.p1.y(), c.p2.y(), c.p3.y(), tb);
            const double lo = std::min(ya, yb), hi = std::max(ya, yb);
            const double from = std::max<double>(std::ceil(lo - kCurveSlack), top);
            const double to = std::min<double>(std::floor(hi + kCurveSlack), top + rowsUsed - 1);
            for (double y = from; y <= to; ++y) {
                int index;
                if (!rowIndex(y, index))
                    continue;
                if (std::fabs(y - ya) < kCurveSlack || std::fabs(y - yb) < kCurveSlack) {
                    ambiguous[size_t(index)] = 1;
                    continue;
                }
                if (y <= lo || y >= hi)
                    continue;
                double t0 = ta, t1 = tb;
                const bool rising = yb > ya;
                for (int k = 0; k < 60; ++k) {
                    const double tm = 0.5 * (t0 + t1);
                    const double ym = cubicAt(c.p0.y(), c.p1.y(), c.p2.y(), c.p3.y(), tm);
                    if ((ym < y) == rising)
                        t0 = tm;
                    else
                        t1 = tm;
                }
                const double x = cubicAt(c.p0.x(), c.p1.x(), c.p2.x(), c.p3.x(), 0.5 * (t0 + t1));
                crossings[size_t(index)].push_back({x, rising ? 1 : -1, kCurveSlack});
            }
        }
    }

    // Row `used` of the reach: its crossings sorted by column.
    std::vector<Crossing> &sortedRow(int used)
    {
        std::vector<Crossing> &cs = crossings[size_t(used)];
        std::sort(cs.begin(), cs.end(), [](const Crossing &a, const Crossing &b) { return a.x < b.x; });
        return cs;
    }
    bool isAmbiguous(int used) const { return ambiguous[size_t(used)] != 0; }

private:
    bool rowIndex(double y, int &index) const
    {
        index = int(y) - top;
        return index >= 0 && index < rowsUsed;
    }

    const int top; // the first row of the reach, in picture rows
    const int rowsUsed;
    std::vector<std::vector<Crossing>> crossings;
    std::vector<char> ambiguous;
};

// The runs of one row appended to the mask's spans: only those that pass (inside, or outside for
// an inverted mask), each joined to a run of the same row that ends just before it.
class RowRuns
{
public:
    RowRuns(std::vector<SelectionMask::Span> &spans, bool invert) : spans(spans), invert(invert) {}

    void startRow() { rowBegin = int(spans.size()); }
    void add(int a, int b, bool inside)
    {
        if (a > b || inside == invert)
            return;
        if (int(spans.size()) > rowBegin && spans.back().x1 == a - 1)
            spans.back().x1 = b;
        else
            spans.push_back({a, b});
    }

private:
    std::vector<SelectionMask::Span> &spans;
    const bool invert;
    int rowBegin = 0;
};

// A row near a curve's turning point: contains() asked for every column.
void addRowByContains(const QPainterPath &path, int y, int colFirst, int colLast, RowRuns &runs,
                      std::vector<uint8_t> &row)
{
    row.resize(size_t(colLast - colFirst + 1));
    uint8_t *in = row.data() - colFirst; // indexed by column
    for (int x = colFirst; x <= colLast; ++x)
        in[x] = path.contains(QPointF(x, y));
    for (int x = colFirst; x <= colLast;) {
        int end = x + 1;
        while (end <= colLast && in[end] == in[x])
            ++end;
        runs.add(x, end - 1, in[x] != 0);
        x = end;
    }
}

// A row built straight from its crossings, as runs of columns; only the few columns next to a
// crossing ask contains().
void addRowByCrossings(const QPainterPath &path, int y, const std::vector<Crossing> &cs, int colFirst,
                       int colLast, RowRuns &runs, std::vector<std::pair<int, bool>> &asked)
{
    const bool winding = path.fillRule() == Qt::WindingFill;
    // The columns within a crossing's slack, settled by contains(), in column order.
    asked.clear();
    for (const Crossing &c : cs) {
        const int a = int(std::max<double>(std::ceil(c.x - c.slack), colFirst));
        const int z = int(std::min<double>(std::floor(c.x + c.slack), colLast));
        for (int x = a; x <= z; ++x)
            asked.push_back({x, false});
    }
    std::sort(asked.begin(), asked.end());
    asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
    for (auto &column : asked)
        column.second = path.contains(QPointF(column.first, y));
    size_t next = 0;
    // Columns [a, b] hold the winding number w, except the asked ones among them.
    auto segment = [&](int a, int b, int w) {
        const bool inside = winding ? w != 0 : (w & 1) != 0;
        for (; next < asked.size() && asked[next].first <= b; ++next) {
            runs.add(a, asked[next].first - 1, inside);
            runs.add(asked[next].first, asked[next].first, asked[next].second);
            a = asked[next].first + 1;
        }
        runs.add(a, b, inside);
    };
    int w = 0;
    int pos = colFirst;
    for (const Crossing &c : cs) {
        const int first = int(std::clamp<double>(std::ceil(c.x), colFirst, colLast + 1.0));
        if (first > pos) {
            segment(pos, first - 1, w);
            pos = first;
        }
        w += c.dir;
    }
    segment(pos, colLast, w);
}

} // namespace

void SelectionMask::setWhole(const QRect &area)
{
    m_area = area;
    m_whole = true;
    m_rowStart.clear();
    m_spans.clear();
}

bool SelectionMask::build(const QPainterPath &path, const QRect &area, bool invert)
{
    m_area = area;
    m_whole = false;
    m_rowStart.clear();
    m_spans.clear();
    if (area.isEmpty())
        return true;
    const int height = area.height();
    m_rowStart.assign(size_t(height) + 1, 0);

    const Reach reach = reachOf(path, area);
    RowCrossings rows(area, reach);
    if (reach.rowsUsed > 0 && reach.hasColumns())
        rows.addPath(path);

    RowRuns runs(m_spans, invert);
    std::vector<uint8_t> row;
    std::vector<std::pair<int, bool>> asked; // column, inside
    for (int ry = 0; ry < height; ++ry) {
        const int y = area.top() + ry;
        runs.startRow();
        if (!reach.holdsRow(ry)) {
            // Nothing of the path reaches this row.
            runs.add(area.left(), area.right(), false);
        } else {
            const int used = ry - reach.rowFirst;
            runs.add(area.left(), reach.colFirst - 1, false);
            if (rows.isAmbiguous(used))
                addRowByContains(path, y, reach.colFirst, reach.colLast, runs, row);
            else
                addRowByCrossings(path, y, rows.sortedRow(used), reach.colFirst, reach.colLast, runs, asked);
            runs.add(reach.colLast + 1, area.right(), false);
        }
        m_rowStart[size_t(ry) + 1] = int(m_spans.size());
    }
    return true;
}

int SelectionMask::spans(int y, int left, int right, std::vector<Span> &out) const
{
    out.clear();
    left = std::max(left, m_area.left());
    right = std::min(right, m_area.right());
    if (y < m_area.top() || y > m_area.bottom() || left > right)
        return 0;
    if (m_whole) {
        out.push_back({left, right});
        return 1;
    }
    const int ry = y - m_area.top();
    for (int i = m_rowStart[size_t(ry)]; i < m_rowStart[size_t(ry) + 1]; ++i) {
        const Span &s = m_spans[size_t(i)];
        const int a = std::max(s.x0, left), z = std::min(s.x1, right);
        if (a <= z)
            out.push_back({a, z});
    }
    return int(out.size());
}

bool SelectionMask::contains(int x, int y) const
{
    if (!m_area.contains(x, y))
        return false;
    if (m_whole)
        return true;
    const int ry = y - m_area.top();
    const auto begin = m_spans.begin() + m_rowStart[size_t(ry)];
    const auto end = m_spans.begin() + m_rowStart[size_t(ry) + 1];
    const auto it = std::upper_bound(begin, end, x, [](int v, const Span &s) { return v < s.x0; });
    return it != begin && (it - 1)->x1 >= x;
}

qint64 SelectionMask::count(const QRect &rect) const
{
    std::vector<Span> out;
    qint64 n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        spans(y, rect.left(), rect.right(), out);
        for (const Span &s : out)
            n += s.x1 - s.x0 + 1;
    }
    return n;
}
