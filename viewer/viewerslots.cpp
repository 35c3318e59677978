/*
 * Plans which pictures go into which viewer slots without touching a widget. Each function works
 * on its arguments alone and returns a number or a list of pairs for the caller to apply. An empty
 * plan means there is nothing to load.
 */
#include "viewer/viewerslots.h"

#include <QtGlobal>

namespace viewerslots {

int shrinkRotation(int n, int count, int current)
{
    if (current >= 0 && current + count <= n)
        return current;
    // Otherwise the last count cells move to the front: with n 4, count 2 and current 3 the result
    // is 2, so the current viewer lands in slot 1.
    return n - count;
}

QList<QPair<int, int>> fillPlan(const QStringList &rowNames, const QStringList &slotNames)
{
    QList<QPair<int, int>> plan;
    int row = 0, slot = 0;
    while (slot < slotNames.size() && row < rowNames.size()) {
        // A row already shown uses up no slot.
        if (slotNames.contains(rowNames.at(row), Qt::CaseSensitive)) {
            ++row;
        } else if (slotNames.at(slot).isEmpty()) {
            plan.append({row++, slot++});
        } else {
            ++slot;
        }
    }
    return plan;
}

QList<QPair<int, int>> readAheadForward(int maxShownRow, int first, int last, int numViewers)
{
    QList<QPair<int, int>> plan;
    if (last < first)
        return plan;
    // Folder rows hold no pictures: with none shown the next page starts at the first picture.
    int start = qMax(maxShownRow + 1, first);
    if (start > last)
        start = first;
    for (int i = 0; i < numViewers && start + i <= last; ++i)
        plan.append({i, start + i});
    return plan;
}

QList<QPair<int, int>> readAheadBackward(int minShownRow, int first, int last, int numViewers)
{
    QList<QPair<int, int>> plan;
    if (last < first)
        return plan;
    int base = minShownRow - 1;
    if (base < first)
        base = last;
    for (int i = 0; i < numViewers; ++i) {
        // The page ends at base in the last slot. With minShownRow 5, first 2 and four viewers,
        // slot 0 would get row 1 and is left out, while slots 1 to 3 get rows 2 to 4.
        const int row = base + i - numViewers + 1;
        if (row >= first && row <= last)
            plan.append({i, row});
    }
    return plan;
}

int nextViewerSlot(int current, const QVector<bool> &empty)
{
    const int n = empty.size();
    for (int k = 1; k < n; ++k) {
        const int j = (current + k) % n;
        if (!empty.at(j))
            return j;
    }
    return current;
}

} // namespace viewerslots
