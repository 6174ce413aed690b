#pragma once

// Poincare sections of the driven pendulum on any integrator: the state each
// time the drive phase passes a given phase, once per drive period.

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "pendulum/sim/extended.h"
#include "pendulum/sim/extended_literal.h"
#include "pendulum/sim/pendulum_stepper.h"
#include "pendulum/sim/run_parameters.h"
#include "pendulum/study/integrator.h"
#include "pendulum/study/study_control.h"

namespace pendulum {

inline constexpr Extended kTwoPi = 6.283185307179586476925286766559005768_ext;
inline constexpr Extended kPi = kTwoPi / 2;

// An angle folded into (-pi, pi] with the true pi, for the study tools.
inline double WrapToPi(Extended theta)
{
    Extended wrapped = theta - kTwoPi * static_cast<Extended>(RoundToInt64(theta / kTwoPi));
    if (wrapped <= -kPi)
        wrapped += kTwoPi;
    if (wrapped > kPi)
        wrapped -= kTwoPi;
    return static_cast<double>(wrapped);
}

struct SectionOptions {
    double phase = 0;                 // drive phase of the section, radians
    std::int64_t skipPeriods = 0;     // crossings left out as transient
    std::int64_t periods = 100;       // crossings recorded
    StudyControl* control = nullptr;  // to stop it and hear from it; none: it runs to its end
};

struct SectionPoint {
    std::int64_t period = 0;  // 1 for the first crossing after the start
    double theta = 0;         // wrapped to (-pi, pi]
    double omega = 0;
    double unwrappedTheta = 0;  // as integrated: how often it has turned over
};

// One drive period in units of time.
inline Extended DrivePeriod(double driveFrequency) { return kTwoPi / static_cast<Extended>(std::fabs(driveFrequency)); }

using SectionPointSink = std::function<void(const SectionPoint&)>;
using CrossingProgress = std::function<void(std::int64_t crossingsDone)>;

// What sweeps and grids share: many sections at once, of which a shard is
// computed, on up to `jobs` threads (no more than there are cores).
struct SectionBatch {
    RunParameters parameters;
    SectionOptions section;
    Integrator integrator;
    double periodTolerance = 1e-3;  // points that repeat within this after p periods make the period p
    int shard = 1;
    int shards = 1;
    int jobs = std::numeric_limits<int>::max();
};

// Runs the section from `start` (MakePendulumState for the parameters'
// start; the state another run ended in, to continue it) and returns the
// state to continue from: its phase reduced to within one turn. Errors are
// the run's own (RunError and its kinds).
PendulumState RunSectionStudy(const RunParameters& parameters, const SectionOptions& section,
                              const Integrator& integrator, const PendulumState& start, const SectionPointSink& onPoint,
                              const CrossingProgress& onProgress);

}  // namespace pendulum
