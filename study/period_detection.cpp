/*
 * Finds the smallest shift at which a sequence of section points repeats within a tolerance, or 0
 * when none does.
 */
#include "pendulum/study/period_detection.h"

#include <cmath>
#include <numbers>

namespace pendulum {
namespace {

double AngleDistance(double a, double b)
{
    // Angles 3.1 and -3.1 are 6.2 apart on the line but about 0.08 on the circle.
    const double d = std::fabs(a - b);
    return std::fmin(d, 2 * std::numbers::pi - d);
}

bool RepeatsAfter(std::span<const SectionPoint> points, std::size_t p, double tolerance)
{
    for (std::size_t i = p; i < points.size(); ++i) {
        if (AngleDistance(points[i].theta, points[i - p].theta) > tolerance ||
            std::fabs(points[i].omega - points[i - p].omega) > tolerance)
            return false;
    }
    return true;
}

}  // namespace

int DetectPeriod(std::span<const SectionPoint> points, int maxPeriod, double tolerance)
{
    // A shift needs two full periods on hand: 10 points reach p = 5.
    for (int p = 1; p <= maxPeriod && 2 * static_cast<std::size_t>(p) <= points.size(); ++p) {
        if (RepeatsAfter(points, static_cast<std::size_t>(p), tolerance))
            return p;
    }
    return 0;
}

}  // namespace pendulum
