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

    // The same bounds test contains() starts with (QRectF::contains: edges included, an empty
    // rectangle contains nothing).
    const QRectF cpr = path.controlPointRect();
    double l = cpr.x(), r = cpr.x(), t = cpr.y(), b = cpr.y();
    (cpr.width() < 0 ? l : r) += cpr.width();
    (cpr.height() < 0 ? t : b) += cpr.height();
    const bool anything = !path.isEmpty() && l != r && t != b;

    int rowFirst = 0, rowLast = -1, colFirst = 0, colLast = -1;
    if (anything) {
        rowFirst = int(std::max<double>(area.top(), std::ceil(t))) - area.top();
        rowLast = int(std::min<double>(area.bottom(), std::floor(b))) - area.top();
        colFirst = int(std::max<double>(area.left(), std::ceil(l)));
        colLast = int(std::min<double>(area.right(), std::floor(r)));
    }
    const int rowsUsed = std::max(0, rowLast - rowFirst + 1);
    std::vector<std::vector<Crossing>> crossings(static_cast<size_t>(rowsUsed));
    std::vector<char> ambiguous(static_cast<size_t>(rowsUsed), 0);

    auto rowIndex = [&](double y, int &index) {
        index = int(y) - area.top() - rowFirst;
        return index >= 0 && index < rowsUsed;
    };

    // Same rule as contains(): half-open in y, horizontal lines ignored, a crossing counts for
    // points at or right of it.
    auto addLine = [&](const QPointF &p1, const QPointF &p2) {
        double x1 = p1.x(), y1 = p1.y(), x2 = p2.x(), y2 = p2.y();
        if (qFuzzyCompare(y1, y2))
            return;
        int dir = 1;
        if (y2 < y1) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            dir = -1;
        }
        const double from = std::max<double>(std::ceil(y1), area.top() + rowFirst);
        const double to = std::min<double>(std::ceil(y2), area.top() + rowFirst + rowsUsed);
        for (double y = from; y < to; ++y) {
            int index;
            if (!(y >= y1 && y < y2) || !rowIndex(y, index))
                continue;
            const double x = x1 + ((x2 - x1) / (y2 - y1)) * (y - y1);
            crossings[size_t(index)].push_back({x, dir, kLineSlack});
        }
    };

    auto addCubic = [&](const Cubic &c) {
        double ts[4] = {0, 0, 0, 1};
        int n = 1 + turningPoints(c, ts + 1);
        ts[n] = 1;
        for (int i = 0; i < n; ++i) {
            const double ta = ts[i], tb = ts[i + 1];
            const double ya = cubicAt(c.p0.y(), c.p1.y(), c.p2.y(), c.p3.y(), ta);
            const double yb = cubicAt(c.p0.y(), c.p1.y(), c.p2.y(), c.p3.y(), tb);
            const double lo = std::min(ya, yb), hi = std::max(ya, yb);
            const double from = std::max<double>(std::ceil(lo - kCurveSlack), area.top() + rowFirst);
            const double to =
                std::min<double>(std::floor(hi + kCurveSlack), area.top() + rowFirst + rowsUsed - 1);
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
    };

    if (rowsUsed > 0 && colFirst <= colLast) {
        // Walk the elements the way contains() does, closing every subpath implicitly.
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

    const bool winding = path.fillRule() == Qt::WindingFill;
    const bool columns = colFirst <= colLast;
    // Rows are built straight from their crossings, as runs of columns; only the few columns
    // next to a crossing, and the rows next to a curve's turning point, ask contains().
    std::vector<uint8_t> row;
    std::vector<std::pair<int, bool>> asked; // column, inside
    int rowBegin = 0;
    // Appends columns [a, b] of the current row when they pass, joined to a run ending just before.
    auto addRun = [&](int a, int b, bool inside) {
        if (a > b || inside == invert)
            return;
        if (int(m_spans.size()) > rowBegin && m_spans.back().x1 == a - 1)
            m_spans.back().x1 = b;
        else
            m_spans.push_back({a, b});
    };
    for (int ry = 0; ry < height; ++ry) {
        const int y = area.top() + ry;
        const int used = ry - rowFirst;
        rowBegin = int(m_spans.size());
        if (used < 0 || used >= rowsUsed || !columns) {
            // Nothing of the path reaches this row.
            addRun(area.left(), area.right(), false);
            m_rowStart[size_t(ry) + 1] = int(m_spans.size());
            continue;
        }
        addRun(area.left(), colFirst - 1, false);
        if (ambiguous[size_t(used)]) {
            row.resize(size_t(colLast - colFirst + 1));
            uint8_t *in = row.data() - colFirst; // indexed by column
            for (int x = colFirst; x <= colLast; ++x)
                in[x] = path.contains(QPointF(x, y));
            for (int x = colFirst; x <= colLast;) {
                int end = x + 1;
                while (end <= colLast && in[end] == in[x])
                    ++end;
                addRun(x, end - 1, in[x] != 0);
                x = end;
            }
        } else {
            std::vector<Crossing> &cs = crossings[size_t(used)];
            std::sort(cs.begin(), cs.end(), [](const Crossing &a, const Crossing &b) { return a.x < b.x; });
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
                    addRun(a, asked[next].first - 1, inside);
                    addRun(asked[next].first, asked[next].first, asked[next].second);
                    a = asked[next].first + 1;
                }
                addRun(a, b, inside);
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
        addRun(colLast + 1, area.right(), false);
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
