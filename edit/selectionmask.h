#pragma once

#include <QPainterPath>
#include <QRect>

#include <vector>

// The pixels an effect may change, as runs of columns per row. A pixel (x, y) belongs to a
// selection exactly when QPainterPath::contains(QPointF(x, y)) says so; the mask is rasterised once
// per run instead of asking the path for every pixel.
class SelectionMask
{
public:
    struct Span
    {
        int x0; // first column, inclusive
        int x1; // last column, inclusive
    };

    // Every pixel of `area`.
    void setWhole(const QRect &area);

    // The pixels of `area` inside `path` (outside it when `invert`). Returns false when the work
    // tables do not fit in memory; the mask is then empty.
    bool build(const QPainterPath &path, const QRect &area, bool invert);

    QRect area() const { return m_area; }
    bool isWhole() const { return m_whole; }

    // Spans of row y cut to columns [left, right], written to `out`; returns their number.
    int spans(int y, int left, int right, std::vector<Span> &out) const;
    bool contains(int x, int y) const;
    // Number of pixels of the mask inside `rect`.
    qint64 count(const QRect &rect) const;

private:
    QRect m_area;
    bool m_whole = true;
    std::vector<int> m_rowStart; // m_area.height() + 1 offsets into m_spans
    std::vector<Span> m_spans;
};
