#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace pendulum {

// How many distinct values a Poincare section's omegas take, values closer
// than 1e-3 counted once: 1 for a period-1 orbit, 2 after the first doubling,
// many for chaos.
inline int CountClusters(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    int clusters = values.empty() ? 0 : 1;
    for (std::size_t i = 1; i < values.size(); ++i)
        clusters += values[i] - values[i - 1] > 1e-3;
    return clusters;
}

}  // namespace pendulum
