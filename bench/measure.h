#pragma once

// What the benchmarks measure with: the time a piece of work takes, and the
// median of a few rounds.

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace selvar {

inline double median(std::vector<double> werte)
{
    std::sort(werte.begin(), werte.end());
    return werte[werte.size() / 2];
}

inline double millisekunden(const std::function<void()> &lauf)
{
    QElapsedTimer uhr;
    uhr.start();
    lauf();
    return double(uhr.nsecsElapsed()) / 1e6;
}

inline double mikrosekunden(const std::function<void()> &lauf)
{
    return millisekunden(lauf) * 1e3;
}

} // namespace selvar
