/*
 * Works out an inclusive row range for one page forward or back from plain numbers, keeping no
 * state. A page that would run past the last row or below `first` is cut short, not wrapped round.
 */
#include "viewer/paging.h"

#include <algorithm>

namespace paging {

namespace {

int mod(int a, int n)
{
    // The second step keeps negatives in range: mod(-1, 10) gives 9, where % alone gives -1.
    return ((a % n) + n) % n;
}

} // namespace

Page next(int n, int first, int maxShown, bool allEmpty, int current, bool loop, int numViewers)
{
    Page page;
    if (n <= 0)
        return page;
    const int c = maxShown;
    int e;
    if (loop) {
        if (allEmpty) {
            e = std::max(first, mod(current + 1, n));
        } else if (c + 1 != n) {
            e = c + 1;
        } else {
            e = first;
            page.wrapped = true;
        }
    } else {
        if (c + 1 == n) {
            page.stop = true;
            return page;
        }
        e = allEmpty ? std::max(first, mod(current + 1, n)) : c + 1;
    }
    page.from = e;
    page.to = std::min(e + std::max(1, numViewers) - 1, n - 1);
    return page;
}

Page previous(int n, int first, int minShown, int current, bool loop, int numViewers)
{
    Page page;
    if (n <= 0)
        return page;
    int c = minShown;
    if (c == NoneShown)
        c = current >= first && current < n ? current : n;
    if (!loop && c == first) {
        page.stop = true;
        return page;
    }
    const int to = c == first ? n - 1 : mod(c - 1, n);
    page.to = to;
    // With first 2, minShown 5 and four viewers, to is 4 and from is 2, not 1.
    page.from = std::max(first, to - std::max(1, numViewers) + 1);
    return page;
}

} // namespace paging
