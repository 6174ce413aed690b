#pragma once

// What a cell of a parameter map or of a basin picture ends on, from its
// Poincare section: a periodic orbit (its period, how many turns it makes
// over the pendulum's top per period, and one point of it to tell it from
// other orbits of the same period), chaos, or a failed run.

#include <span>

#include "pendulum/study/section.h"

namespace pendulum {

struct CellOutcome {
    int cycle = 0;    // the period in drive periods; 0 chaos, -1 a failed run
    int winding = 0;  // net turns of theta per cycle: nonzero for a running pendulum
    // The orbit's section point with the least omega, so that the same
    // orbit gives the same point whichever crossing a run ends on.
    double theta = 0;
    double omega = 0;
};

inline constexpr int kFailedCell = -1;

CellOutcome ClassifyCell(std::span<const SectionPoint> points, double tolerance);

}  // namespace pendulum
