#pragma once

#include <QList>
#include <QPair>
#include <QStringList>
#include <QVector>

// The decisions of the viewer management over plain slot and row numbers: which viewer keeps,
// gets or reads which picture. Rows are rows of the sorted and filtered table.
namespace viewerslots {

// How many times the first n cells are rotated left when the layout shrinks to `count`, so that
// the viewer in slot `current` (-1 when none) stays shown.
int shrinkRotation(int n, int count, int current);

// Rotates the first n entries left s times (slot 0 goes to slot n - 1 each time).
template <typename T> void rotateLeft(T *cells, int n, int s)
{
    for (int k = 0; k < s && n > 1; ++k) {
        T first = cells[0];
        for (int i = 0; i + 1 < n; ++i)
            cells[i] = cells[i + 1];
        cells[n - 1] = first;
    }
}

// Which selected rows go into which viewers: rowNames in selection order, slotNames the shown
// viewers' pictures (empty for an empty viewer). Rows already shown stay where they are; the
// others fill the empty viewers in slot order. Returns (row index, slot) pairs.
QList<QPair<int, int>> fillPlan(const QStringList &rowNames, const QStringList &slotNames);

// Rows each shown slot reads ahead for the next page (after the last shown row, wrapping to the
// first picture) or the previous page (before the first shown row, wrapping to the end).
// first and last are the first picture row and the last row. Returns (slot, row) pairs.
QList<QPair<int, int>> readAheadForward(int maxShownRow, int first, int last, int numViewers);
QList<QPair<int, int>> readAheadBackward(int minShownRow, int first, int last, int numViewers);

// The slot Tab moves to from `current`: the next one that is not empty, else `current` itself.
int nextViewerSlot(int current, const QVector<bool> &empty);

} // namespace viewerslots
