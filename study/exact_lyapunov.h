#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "exact_section.h"
#include "pendulum/sim/extended.h"
#include "pendulum/sim/integrate_steps.h"
#include "pendulum/sim/pendulum_stepper.h"
#include "pendulum/sim/run_parameters.h"
#include "pendulum/study/lyapunov.h"

namespace pendulum {

// The sum of both exponents is the mean log of the Jacobian's determinant,
// which for this step is the constant 1 - dt/q.
inline double ClosedFormExponentSum(double qualityFactor)
{
    const Extended dt = kTimeStep;
    return std::log(std::fabs(static_cast<double>(1 - Divide(dt, qualityFactor)))) / kTimeStep;
}

// Both Lyapunov exponents of the stepped map from its exact tangent map:
// with c = cos(theta after the step),
//   d theta' = d theta + dt d omega
//   d omega' = -dt c d theta + ((1 - dt/q) - dt^2 c) d omega.
// Two tangent vectors are carried along and re-orthonormalised by
// Gram-Schmidt every few steps; their log growths give the exponents.
// onEstimate is called after every drive period with the running values.
template <class OnEstimate>
LyapunovEstimate RunLyapunov(const RunParameters& parameters, const LyapunovOptions& options, OnEstimate&& onEstimate)
{
    EnsureFloatEnvironment();
    if (parameters.driveFrequency == 0)
        throw RunError("The drive frequency must not be 0: the exponents are averaged over drive periods");
    const Extended dt = kTimeStep;
    const Extended damping = 1 - Divide(dt, parameters.qualityFactor);
    const Extended stepsPerPeriod = DrivePeriod(parameters.driveFrequency) / dt;

    LyapunovEstimate estimate;
    if (options.periods <= 0)
        return estimate;
    PendulumState state = MakePendulumState(parameters);
    const StepFactors factors = MakeStepFactors(parameters);
    const auto periodEnd = [&](std::int64_t period) {
        return RoundToInt64(stepsPerPeriod * static_cast<Extended>(period));
    };
    const std::int64_t transientEnd = periodEnd(options.skipPeriods);

    Extended u[2] = {1, 0};
    Extended v[2] = {0, 1};
    Extended logGrowthU = 0;
    Extended logGrowthV = 0;
    std::int64_t measured = 0;
    const auto renormalize = [&] {
        const Extended normU = SquareRoot(u[0] * u[0] + u[1] * u[1]);
        u[0] /= normU;
        u[1] /= normU;
        const Extended projection = u[0] * v[0] + u[1] * v[1];
        v[0] -= projection * u[0];
        v[1] -= projection * u[1];
        const Extended normV = SquareRoot(v[0] * v[0] + v[1] * v[1]);
        v[0] /= normV;
        v[1] /= normV;
        logGrowthU += std::log(static_cast<double>(normU));
        logGrowthV += std::log(static_cast<double>(normV));
    };
    std::int64_t period = 1;
    std::int64_t measuredPeriodEnd = periodEnd(options.skipPeriods + 1);
    IntegrateSteps(
        state, std::numeric_limits<std::int64_t>::max(),
        [&factors](PendulumState& current) { StepPendulum(current, factors); },
        [&](std::int64_t step, const PendulumState& current) {
            if ((step & (kStepsPerCheckpoint - 1)) == 0)
                Checkpoint(options.control);
            if (step < transientEnd)
                return true;
            // The tangent map of the step just taken.
            const Extended c = Cos(current.theta);
            const Extended a = -dt * c;
            const Extended d = damping - dt * dt * c;
            const Extended u0 = u[0] + dt * u[1];
            const Extended u1 = a * u[0] + d * u[1];
            const Extended v0 = v[0] + dt * v[1];
            const Extended v1 = a * v[0] + d * v[1];
            u[0] = u0, u[1] = u1, v[0] = v0, v[1] = v1;
            if (++measured % options.renormalizeEvery == 0)
                renormalize();
            if (step + 1 < measuredPeriodEnd)
                return true;
            renormalize();
            const Extended time = static_cast<Extended>(measured) * dt;
            estimate = {period, static_cast<double>(time), static_cast<double>(logGrowthU / time),
                        static_cast<double>((logGrowthU + logGrowthV) / time)};
            onEstimate(estimate);
            ++period;
            measuredPeriodEnd = periodEnd(options.skipPeriods + period);
            return period <= options.periods;
        });
    return estimate;
}

}  // namespace pendulum
