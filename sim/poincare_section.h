#pragma once

#include <cmath>
#include <cstdint>

#include "extended.h"
#include "pendulum_stepper.h"
#include "run_parameters.h"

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
    double phase = 0;              // drive phase of the section, radians
    std::int64_t skipPeriods = 0;  // crossings left out as transient
    std::int64_t periods = 100;    // crossings recorded
};

struct SectionPoint {
    std::int64_t period = 0;  // 1 for the first crossing after the start
    double theta = 0;         // wrapped to (-pi, pi]
    double omega = 0;
};

// The drive phase of the n-th crossing (n from 1): the section phase moved
// into (0, 2 pi], then whole periods on, all in the direction the drive turns.
inline Extended SectionTarget(double phase, double driveFrequency, std::int64_t n)
{
    const Extended direction = driveFrequency < 0 ? -1 : 1;
    const Extended directed = static_cast<Extended>(phase) * direction;
    Extended first = directed - kTwoPi * static_cast<Extended>(TruncToInt64(directed / kTwoPi));
    if (first <= 0)
        first += kTwoPi;
    return direction * (first + kTwoPi * static_cast<Extended>(n - 1));
}

// Steps the pendulum from its start and reports one point each time the drive
// phase passes the section: theta and omega interpolated linearly in the drive
// phase between the two steps that bracket the crossing, which matches the
// first order of the stepper. onProgress gets the crossings done so far.
template <class OnPoint, class OnProgress>
void RunPoincareSection(const RunParameters& parameters, const SectionOptions& options, OnPoint&& onPoint,
                        OnProgress&& onProgress)
{
    EnsureFloatEnvironment();
    if (parameters.driveFrequency == 0)
        throw RunError("The drive frequency must not be 0: the drive phase never reaches a section");
    const std::int64_t total = options.skipPeriods + options.periods;
    const bool forward = parameters.driveFrequency > 0;
    PendulumState state = MakePendulumState(parameters);
    const StepFactors factors = MakeStepFactors(parameters);
    std::int64_t crossing = 1;
    Extended target = SectionTarget(options.phase, parameters.driveFrequency, crossing);
    while (crossing <= total) {
        const PendulumState before = state;
        StepPendulum(state, factors);
        while (crossing <= total && (forward ? state.drivePhase >= target : state.drivePhase <= target)) {
            if (crossing > options.skipPeriods) {
                const Extended t =
                    (target - before.drivePhase) / (static_cast<Extended>(state.drivePhase) - before.drivePhase);
                const Extended theta = before.theta + t * (static_cast<Extended>(state.theta) - before.theta);
                const Extended omega = before.omega + t * (static_cast<Extended>(state.omega) - before.omega);
                onPoint(SectionPoint{crossing - options.skipPeriods, WrapToPi(theta), StoreDouble(omega)});
            }
            onProgress(crossing);
            ++crossing;
            target = SectionTarget(options.phase, parameters.driveFrequency, crossing);
        }
    }
}

}  // namespace pendulum
