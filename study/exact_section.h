#pragma once

// The exact step's Poincare section: the core's own 80-bit stepper, with the
// crossings interpolated between the two steps that bracket them.

#include <cmath>
#include <cstdint>
#include <limits>

#include "pendulum/sim/extended.h"
#include "pendulum/sim/extended_literal.h"
#include "pendulum/sim/integrate_steps.h"
#include "pendulum/sim/pendulum_stepper.h"
#include "pendulum/sim/run_parameters.h"
#include "pendulum/study/section.h"

namespace pendulum {

// The drive phase of the n-th crossing (n from 1) after a start at
// startPhase: the section phase moved to the first phase beyond the start
// (by whole turns, in the direction the drive turns), then whole periods on.
// A fresh start has phase 0, so its first crossing lies in (0, 2 pi].
inline Extended SectionTarget(double phase, double driveFrequency, std::int64_t n, double startPhase = 0)
{
    const Extended direction = driveFrequency < 0 ? -1 : 1;
    const Extended directed = static_cast<Extended>(phase) * direction;
    Extended first = directed - kTwoPi * static_cast<Extended>(TruncToInt64(directed / kTwoPi));
    if (first <= 0)
        first += kTwoPi;
    // A run continued from a crossing starts on the section phase, stored to
    // a double: a crossing within rounding of the start is that one, not
    // the next.
    const Extended start = static_cast<Extended>(startPhase) * direction;
    const Extended atStart = start > 0 ? start + 1e-9_ext : start;
    if (first <= atStart)
        first += kTwoPi * static_cast<Extended>(TruncToInt64((atStart - first) / kTwoPi) + 1);
    while (first <= atStart)  // in case the quotient rounded down
        first += kTwoPi;
    return direction * (first + kTwoPi * static_cast<Extended>(n - 1));
}

// A stepper state moved back by whole drive turns to a phase in [0, 2 pi)
// (or (-2 pi, 0] for a negative drive), to start another run from: the
// dynamics depend on the phase only modulo a turn.
inline PendulumState WithPhaseReduced(PendulumState state)
{
    const Extended phase = state.drivePhase;
    state.drivePhase = StoreDouble(phase - kTwoPi * static_cast<Extended>(TruncToInt64(phase / kTwoPi)));
    return state;
}

// Steps the pendulum from `state` (by default the parameters' start) and
// reports one point each time the drive phase passes the section: theta and
// omega interpolated linearly in the drive phase between the two steps that
// bracket the crossing, which matches the first order of the stepper.
// onProgress gets the crossings done so far. Leaves `state` at the first
// step past the last crossing.
template <class OnPoint, class OnProgress>
void RunPoincareSection(const RunParameters& parameters, const SectionOptions& options, PendulumState& state,
                        OnPoint&& onPoint, OnProgress&& onProgress)
{
    EnsureFloatEnvironment();
    if (parameters.driveFrequency == 0)
        throw RunError("The drive frequency must not be 0: the drive phase never reaches a section");
    const std::int64_t total = options.skipPeriods + options.periods;
    const bool forward = parameters.driveFrequency > 0;
    const StepFactors factors = MakeStepFactors(parameters);
    const double startPhase = state.drivePhase;
    std::int64_t crossing = 1;
    Extended target = SectionTarget(options.phase, parameters.driveFrequency, crossing, startPhase);
    PendulumState before = state;
    IntegrateSteps(
        state, std::numeric_limits<std::int64_t>::max(),
        [&](PendulumState& current) {
            before = current;
            StepPendulum(current, factors);
        },
        [&](std::int64_t step, const PendulumState& after) {
            if ((step & (kStepsPerCheckpoint - 1)) == 0)
                Checkpoint(options.control);
            while (crossing <= total && (forward ? after.drivePhase >= target : after.drivePhase <= target)) {
                if (crossing > options.skipPeriods) {
                    const Extended t =
                        (target - before.drivePhase) / (static_cast<Extended>(after.drivePhase) - before.drivePhase);
                    const Extended theta = before.theta + t * (static_cast<Extended>(after.theta) - before.theta);
                    const Extended omega = before.omega + t * (static_cast<Extended>(after.omega) - before.omega);
                    onPoint(SectionPoint{crossing - options.skipPeriods, WrapToPi(theta), StoreDouble(omega),
                                         static_cast<double>(theta)});
                }
                onProgress(crossing);
                ++crossing;
                target = SectionTarget(options.phase, parameters.driveFrequency, crossing, startPhase);
            }
            return crossing <= total;
        });
}

template <class OnPoint, class OnProgress>
void RunPoincareSection(const RunParameters& parameters, const SectionOptions& options, OnPoint&& onPoint,
                        OnProgress&& onProgress)
{
    PendulumState state = MakePendulumState(parameters);
    RunPoincareSection(parameters, options, state, onPoint, onProgress);
}

}  // namespace pendulum
