#include <boost/iterator/counting_iterator.hpp>
#include <boost/iterator/transform_iterator.hpp>
#include <boost/numeric/odeint.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "pendulum/sim/run_errors.h"
#include "pendulum/study/lyapunov.h"
#include "pendulum/study/section.h"
#include "study/adaptive_stepper.h"
#include "study/driven_pendulum_system.h"
#include "study/exact_lyapunov.h"
#include "study/exact_section.h"
#include "study/upper_vector_state.h"

namespace pendulum {
namespace {

namespace odeint = boost::numeric::odeint;

void CheckIntegrable(const RunParameters& parameters, const char* why)
{
    if (parameters.driveFrequency == 0)
        throw RunError(std::string("The drive frequency must not be 0: ") + why);
    if (parameters.qualityFactor == 0)
        ThrowZeroDivide();  // the damping's 1/q, as the stepper divides
}

// A state that left the doubles is the run's overflow, as in the stepper.
template <class State>
void CheckFinite(const State& x)
{
    for (const double value : x)
        if (!std::isfinite(value))
            ThrowOverflow();
}

double Period(double driveFrequency) { return static_cast<double>(DrivePeriod(driveFrequency)); }

// The time from a start at phase phi0 to the n-th section crossing.
double CrossingTime(const SectionOptions& section, double driveFrequency, std::int64_t n, double phase0)
{
    return static_cast<double>((SectionTarget(section.phase, driveFrequency, n, phase0) - phase0) / driveFrequency);
}

// The phase of a crossing, reduced to within a turn, for the next start.
double ReducedPhase(const SectionOptions& section, double driveFrequency, std::int64_t n, double phase0)
{
    PendulumState state;
    state.drivePhase = StoreDouble(SectionTarget(section.phase, driveFrequency, n, phase0));
    return WithPhaseReduced(state).drivePhase;
}

PendulumState EndState(const PhaseState& x, double phase)
{
    PendulumState state;
    state.theta = x[0];
    state.omega = x[1];
    state.previousOmega = x[1];
    state.drivePhase = phase;
    return state;
}

void EmitCrossing(const SectionOptions& section, std::int64_t crossing, const PhaseState& x,
                  const SectionPointSink& onPoint, const CrossingProgress& onProgress)
{
    CheckFinite(x);
    if (crossing > section.skipPeriods)
        onPoint(SectionPoint{crossing - section.skipPeriods, WrapToPi(x[0]), x[1], x[0]});
    onProgress(crossing);
}

PendulumState Rk4Section(const RunParameters& p, const SectionOptions& section, const Integrator& integrator,
                         const PendulumState& start, const SectionPointSink& onPoint,
                         const CrossingProgress& onProgress)
{
    const std::int64_t total = section.skipPeriods + section.periods;
    const int n = integrator.stepsPerPeriod;
    const double period = Period(p.driveFrequency);
    const double step = period / n;
    const double inverseQ = 1 / p.qualityFactor;
    odeint::runge_kutta4<PhaseState> stepper;
    PhaseState x{start.theta, start.omega};

    // To the first crossing in whole steps just shorter than h; from there
    // every crossing falls on a step.
    const double first = CrossingTime(section, p.driveFrequency, 1, start.drivePhase);
    // A first crossing a whole period away (a continued run) takes n steps
    // of h, whatever the last bit of the quotient, so its grid is the rest's.
    const auto firstSteps = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(first / step - 1e-9)));
    const DrivenPendulum<ComputedDrive> approach{{inverseQ, p.forceAmplitude, {start.drivePhase, p.driveFrequency}}};
    ClearUpperVectorState();
    odeint::integrate_n_steps(stepper, approach, x, 0.0, first / static_cast<double>(firstSteps),
                              static_cast<std::size_t>(firstSteps));
    EmitCrossing(section, 1, x, onPoint, onProgress);

    const double sectionPhase = ReducedPhase(section, p.driveFrequency, 1, start.drivePhase);
    const DriveTable table(sectionPhase, p.driveFrequency, n);
    const DrivenPendulum<TabulatedDrive> onward{{inverseQ, p.forceAmplitude, TabulatedDrive(table, step)}};
    for (std::int64_t crossing = 2; crossing <= total; ++crossing) {
        ClearUpperVectorState();  // the callbacks may have used the registers
        odeint::integrate_n_steps(stepper, onward, x, 0.0, step, static_cast<std::size_t>(n));
        EmitCrossing(section, crossing, x, onPoint, onProgress);
    }
    return EndState(x, sectionPhase);
}

PendulumState AdaptiveSection(const RunParameters& p, const SectionOptions& section, const Integrator& integrator,
                              const PendulumState& start, const SectionPointSink& onPoint,
                              const CrossingProgress& onProgress)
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
        odeint::integrate_times(AdaptiveStepper<PhaseState>(integrator.tolerance), system, x, times, timesEnd,
                                Period(p.driveFrequency) / 100, [&](const PhaseState& at, double) {
                                    if (crossing > 0)
                                        EmitCrossing(section, crossing, at, onPoint, onProgress);
                                    ++crossing;
                                    ClearUpperVectorState();
                                });
    } catch (const odeint::step_adjustment_error&) {
        throw RunError("The adaptive integrator cannot keep the error within the tolerance; try a larger one");
    }
    return EndState(x, ReducedPhase(section, p.driveFrequency, total, start.drivePhase));
}

// Gram-Schmidt on the tangent vectors of x; adds their log growths.
void Renormalize(TangentState& x, double& logGrowthU, double& logGrowthV)
{
    const double normU = std::hypot(x[2], x[3]);
    x[2] /= normU;
    x[3] /= normU;
    const double projection = x[2] * x[4] + x[3] * x[5];
    x[4] -= projection * x[2];
    x[5] -= projection * x[3];
    const double normV = std::hypot(x[4], x[5]);
    x[4] /= normV;
    x[5] /= normV;
    logGrowthU += std::log(normU);
    logGrowthV += std::log(normV);
}

// Integrates one drive period of the state and its tangents.
using PeriodStep = std::function<void(TangentState&, std::int64_t period)>;

LyapunovEstimate ContinuousLyapunov(const RunParameters& p, const LyapunovOptions& options, double period,
                                    const PeriodStep& integratePeriod, const LyapunovSink& onEstimate)
{
    const PendulumState start = MakePendulumState(p);
    TangentState x{start.theta, start.omega, 1, 0, 0, 1};
    for (std::int64_t k = 0; k < options.skipPeriods; ++k) {
        ClearUpperVectorState();
        integratePeriod(x, k);
        CheckFinite(x);
        x[2] = 1, x[3] = 0, x[4] = 0, x[5] = 1;  // the tangents start after the transient
    }
    double logGrowthU = 0;
    double logGrowthV = 0;
    LyapunovEstimate estimate;
    for (std::int64_t k = 1; k <= options.periods; ++k) {
        ClearUpperVectorState();  // the callbacks may have used the registers
        integratePeriod(x, options.skipPeriods + k - 1);
        CheckFinite(x);
        Renormalize(x, logGrowthU, logGrowthV);
        const double time = static_cast<double>(k) * period;
        estimate = {k, time, logGrowthU / time, (logGrowthU + logGrowthV) / time};
        onEstimate(estimate);
    }
    return estimate;
}

}  // namespace

PendulumState RunSectionStudy(const RunParameters& parameters, const SectionOptions& section,
                              const Integrator& integrator, const PendulumState& start, const SectionPointSink& onPoint,
                              const CrossingProgress& onProgress)
{
    switch (integrator.kind) {
    case IntegratorKind::Exact: {
        PendulumState state = start;
        RunPoincareSection(parameters, section, state, onPoint, onProgress);
        return WithPhaseReduced(state);
    }
    case IntegratorKind::Rk4:
        CheckIntegrable(parameters, "the drive phase never reaches a section");
        return Rk4Section(parameters, section, integrator, start, onPoint, onProgress);
    case IntegratorKind::Adaptive:
        CheckIntegrable(parameters, "the drive phase never reaches a section");
        return AdaptiveSection(parameters, section, integrator, start, onPoint, onProgress);
    }
    return start;
}

LyapunovEstimate RunLyapunovStudy(const RunParameters& parameters, const LyapunovOptions& options,
                                  const Integrator& integrator, const LyapunovSink& onEstimate)
{
    if (integrator.kind == IntegratorKind::Exact)
        return RunLyapunov(parameters, options, onEstimate);
    CheckIntegrable(parameters, "the exponents are averaged over drive periods");
    const double period = Period(parameters.driveFrequency);
    const double inverseQ = 1 / parameters.qualityFactor;
    if (integrator.kind == IntegratorKind::Rk4) {
        const int n = integrator.stepsPerPeriod;
        const double step = period / n;
        // Periods start at phase 0 mod 2 pi, the start's phase.
        const DriveTable table(0, parameters.driveFrequency, n);
        const DrivenPendulumWithTangents<TabulatedDrive> system{
            {inverseQ, parameters.forceAmplitude, TabulatedDrive(table, step)}};
        odeint::runge_kutta4<TangentState> stepper;
        return ContinuousLyapunov(
            parameters, options, period,
            [&](TangentState& x, std::int64_t) {
                odeint::integrate_n_steps(stepper, system, x, 0.0, step, static_cast<std::size_t>(n));
            },
            onEstimate);
    }
    const DrivenPendulumWithTangents<ComputedDrive> system{
        {inverseQ, parameters.forceAmplitude, {0, parameters.driveFrequency}}};
    const AdaptiveStepper<TangentState> stepper(integrator.tolerance);
    try {
        return ContinuousLyapunov(
            parameters, options, period,
            [&](TangentState& x, std::int64_t k) {
                const double from = static_cast<double>(k) * period;
                odeint::integrate_adaptive(stepper, system, x, from, from + period, period / 100);
            },
            onEstimate);
    } catch (const odeint::step_adjustment_error&) {
        throw RunError("The adaptive integrator cannot keep the error within the tolerance; try a larger one");
    }
}

double ExpectedExponentSum(const RunParameters& parameters, const Integrator& integrator)
{
    if (integrator.kind == IntegratorKind::Exact)
        return ClosedFormExponentSum(parameters.qualityFactor);
    return -1 / parameters.qualityFactor;
}

}  // namespace pendulum
