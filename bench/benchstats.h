#pragma once

// Median and range of repeated timings, and a wall-clock timer for one call.

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace benchstats {

struct Stats
{
    double median = 0, low = 0, high = 0;
};

inline Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    Stats s;
    if (v.empty())
        return s;
    s.low = v.front();
    s.high = v.back();
    s.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    return s;
}

inline double timeMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

} // namespace benchstats
