/*
 * Sums up a cell's section points as a cycle length, a winding and one representative point.
 */
#include "pendulum/study/cell_outcome.h"

#include <cmath>
#include <numbers>

#include "pendulum/study/period_detection.h"

namespace pendulum {

CellOutcome ClassifyCell(std::span<const SectionPoint> points, double tolerance)
{
    CellOutcome outcome;
    outcome.cycle = DetectPeriod(points, kMaxDetectedPeriod, tolerance);
    if (outcome.cycle <= 0 || points.empty())
        return outcome;
    const std::size_t last = points.size() - 1;
    const auto p = static_cast<std::size_t>(outcome.cycle);
    // Net turns over one cycle: a theta gain of 12.57 gives 2.
    outcome.winding = static_cast<int>(
        std::lround((points[last].unwrappedTheta - points[last - p].unwrappedTheta) / (2 * std::numbers::pi)));
    const SectionPoint* lowest = &points[last];
    // Taking the lowest omega of the last cycle makes the result independent of which of its
    // points the run ended on.
    for (std::size_t i = last + 1 - p; i <= last; ++i) {
        if (points[i].omega < lowest->omega)
            lowest = &points[i];
    }
    outcome.theta = lowest->theta;
    outcome.omega = lowest->omega;
    return outcome;
}

}  // namespace pendulum
