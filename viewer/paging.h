#pragma once

// Which rows of the sorted and filtered table the next or previous page selects. Rows before
// `first` are folders; n is the row count.
namespace paging {

struct Page
{
    // The end was reached without looping: a running slide show stops and nothing changes.
    bool stop = false;
    // Forward past the last row while looping: a random slide show shuffles again first.
    bool wrapped = false;
    // Rows to select; from > to selects nothing (a folder of folders only).
    int from = 0;
    int to = -1;
};

// maxShown: the highest selected row a shown viewer holds, -1 for none; allEmpty: every shown
// viewer is empty; current: the current index's row.
Page next(int n, int first, int maxShown, bool allEmpty, int current, bool loop, int numViewers);

// The lowest selected row of the viewers when none of them shows one: beyond every row.
constexpr int NoneShown = 999999;

// minShown: the lowest selected row a shown viewer holds, NoneShown for none; then the page
// ends before the current row (or at the last row when the current row is no picture row).
Page previous(int n, int first, int minShown, int current, bool loop, int numViewers);

} // namespace paging
