// "adaptive": Dormand-Prince 5(4) under Boost.Odeint's step-size control, in
// doubles on the continuous equations, stopping exactly at each section.
#include <boost/iterator/counting_iterator.hpp>
#include <boost/iterator/transform_iterator.hpp>
#include <boost/numeric/odeint.hpp>

#include <cstdio>

#include "adaptive_stepper.h"
#include "integrator_work.h"
#include "upper_vector_state.h"

namespace pendulum {
namespace {

namespace odeint = boost::numeric::odeint;

std::string Describe(const Integrator& integrator)
{
    char tolerance[32];
    std::snprintf(tolerance, sizeof tolerance, "%g", integrator.tolerance);
    return std::string("adaptive, dopri5 tolerance ") + tolerance;
}

// Time runs from 0 at the start state, and odeint calls the observer at total + 1 times: the
// start, then each crossing. x is advanced in place, so once the integration returns it holds the
// state at the last crossing.
PendulumState Section(const RunParameters& p, const SectionOptions& section, const Integrator& integrator,
                      const PendulumState& start, const SectionPointSink& onPoint, const CrossingProgress& onProgress)
{
    const std::int64_t total = section.skipPeriods + section.periods;
    // The crossing times as odeint asks for them, one by one: a list of them
    // all would take memory for every period before the first is run.
    const auto crossingTime = [&](std::int64_t crossing) {
        return crossing == 0 ? 0.0 : CrossingTime(section, p.driveFrequency, crossing, start.drivePhase);
    };
    const auto times = boost::make_transform_iterator(boost::counting_iterator<std::int64_t>(0), crossingTime);
    const auto timesEnd =
        boost::make_transform_iterator(boost::counting_iterator<std::int64_t>(total + 1), crossingTime);
    const DrivenPendulum<ComputedDrive> system{
        {1 / p.qualityFactor, p.forceAmplitude, {start.drivePhase, p.driveFrequency}}};
    PhaseState x{start.theta, start.omega};
    std::int64_t crossing = 0;
    try {
        ClearUpperVectorState();
        // The first try is a hundredth of the drive period; from then on the error control chooses
        // the step, cut short where needed to land on a crossing time.
        odeint::integrate_times(AdaptiveStepper<PhaseState>(integrator.tolerance, section.control), system, x, times,
                                timesEnd, Period(p.driveFrequency) / 100, [&](const PhaseState& at, double) {
                                    // The first call brings the start state itself, not a
                                    // crossing, so it is counted but not handed on.
                                    if (crossing > 0)
                                        EmitCrossing(section, crossing, at, onPoint, onProgress);
                                    ++crossing;
                                    ClearUpperVectorState();
                                });
    } catch (const odeint::step_adjustment_error&) {
        // Odeint throws this after too many failed tries in a row; the stepper's own RunError for
        // a collapsed step passes through unchanged.
        throw RunError("The adaptive integrator cannot keep the error within the tolerance; try a larger one");
    }
    // The phase is not part of the integrated state, so it is worked out from the number of the
    // last crossing.
    return EndState(x, ReducedPhase(section, p.driveFrequency, total, start.drivePhase));
}

// The check comes first because Section divides by the quality factor and asks for the drive's
// period.
PendulumState CheckedSection(const RunParameters& parameters, const SectionOptions& section,
                             const Integrator& integrator, const PendulumState& start, const SectionPointSink& onPoint,
                             const CrossingProgress& onProgress)
{
    CheckIntegrable(parameters, "the drive phase never reaches a section");
    return Section(parameters, section, integrator, start, onPoint, onProgress);
}

LyapunovEstimate Lyapunov(const RunParameters& parameters, const LyapunovOptions& options, const Integrator& integrator,
                          const LyapunovSink& onEstimate)
{
    CheckIntegrable(parameters, "the exponents are averaged over drive periods");
    const double period = Period(parameters.driveFrequency);
    const DrivenPendulumWithTangents<ComputedDrive> system{
        {1 / parameters.qualityFactor, parameters.forceAmplitude, {0, parameters.driveFrequency}}};
    const AdaptiveStepper<TangentState> stepper(integrator.tolerance, options.control);
    try {
        return ContinuousLyapunov(
            parameters, options, period,
            [&](TangentState& x, std::int64_t k) {
                // Taken from k afresh rather than summed, so rounding does not build up over many
                // periods.
                const double from = static_cast<double>(k) * period;
                // Odeint takes the stepper by value, so each period starts from an unused copy:
                // dopri5 carries its last derivative along, which would be wrong if the state were
                // changed between periods.
                odeint::integrate_adaptive(stepper, system, x, from, from + period, period / 100);
            },
            onEstimate);
    } catch (const odeint::step_adjustment_error&) {
        throw RunError("The adaptive integrator cannot keep the error within the tolerance; try a larger one");
    }
}

}  // namespace

// A const at namespace scope is local to its file by default; extern lets other files link to this
// table.
extern const IntegratorWork kAdaptiveWork{Describe, CheckedSection, nullptr, Lyapunov, ContinuousExponentSum, nullptr};

}  // namespace pendulum
