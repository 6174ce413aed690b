#include <boost/iterator/counting_iterator.hpp>
#include <boost/iterator/transform_iterator.hpp>
#include <boost/numeric/odeint.hpp>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "pendulum/sim/run_errors.h"
#include "pendulum/study/lyapunov.h"
#include "pendulum/study/section.h"
#include "study/adaptive_stepper.h"
#include "study/driven_pendulum_system.h"
#include "study/exact_lyapunov.h"
#include "study/exact_section.h"
#include "study/rk4_ensemble.h"
#include "study/section_batch.h"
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

std::exception_ptr Caught(void (*raise)())
{
    try {
        raise();
    } catch (const RunError&) {
        return std::current_exception();
    }
    return nullptr;
}

// The lanes of the runs that passed their checks, in order, padded with
// copies of the first to the vector width; the drive tables shared between
// runs with the same section phase and drive direction.
Rk4Lanes MakeLanes(std::span<const SectionRun> runs, const std::vector<std::size_t>& going,
                   const SectionOptions& section, int stepsPerPeriod, std::vector<double>& sectionPhases)
{
    const std::size_t width = Rk4LaneWidth();
    Rk4Lanes lanes;
    lanes.count = (going.size() + width - 1) / width * width;
    lanes.stepsPerPeriod = stepsPerPeriod;
    for (std::vector<double>* array : {&lanes.theta, &lanes.omega, &lanes.inverseQ, &lanes.amplitude, &lanes.step,
                                       &lanes.approachStep, &lanes.approachSteps, &lanes.phase0, &lanes.frequency})
        array->resize(lanes.count);
    const auto halfSteps = 2 * static_cast<std::size_t>(stepsPerPeriod);
    lanes.cosines.resize(halfSteps * lanes.count);
    sectionPhases.resize(lanes.count);
    std::map<std::pair<double, bool>, DriveTable> tables;
    for (std::size_t lane = 0; lane < lanes.count; ++lane) {
        const SectionRun& run = runs[going[lane < going.size() ? lane : 0]];
        const RunParameters& p = run.parameters;
        const double step = Period(p.driveFrequency) / stepsPerPeriod;
        // To the first crossing in whole steps just shorter than h; from
        // there every crossing falls on a step.
        const double first = CrossingTime(section, p.driveFrequency, 1, run.start.drivePhase);
        // A first crossing a whole period away (a continued run) takes n
        // steps of h, whatever the last bit of the quotient, so its grid is
        // the rest's.
        const double firstSteps = std::max(1.0, std::ceil(first / step - 1e-9));
        lanes.theta[lane] = run.start.theta;
        lanes.omega[lane] = run.start.omega;
        lanes.inverseQ[lane] = 1 / p.qualityFactor;
        lanes.amplitude[lane] = p.forceAmplitude;
        lanes.step[lane] = step;
        lanes.approachStep[lane] = first / firstSteps;
        lanes.approachSteps[lane] = firstSteps;
        lanes.phase0[lane] = run.start.drivePhase;
        lanes.frequency[lane] = p.driveFrequency;
        sectionPhases[lane] = ReducedPhase(section, p.driveFrequency, 1, run.start.drivePhase);
        const auto key = std::make_pair(sectionPhases[lane], p.driveFrequency < 0);
        auto table = tables.find(key);
        if (table == tables.end())
            table = tables.try_emplace(key, sectionPhases[lane], p.driveFrequency, stepsPerPeriod).first;
        for (std::size_t k = 0; k < halfSteps; ++k)
            lanes.cosines[k * lanes.count + lane] = table->second.Cosines()[k];
    }
    return lanes;
}

}  // namespace

std::vector<SectionRunEnd> RunRk4Sections(std::span<const SectionRun> runs, const SectionOptions& section,
                                          int stepsPerPeriod,
                                          const std::function<void(std::size_t, const SectionPoint&)>& onPoint,
                                          const CrossingProgress& onCrossing)
{
    std::vector<SectionRunEnd> ends(runs.size());
    std::vector<std::size_t> going;
    for (std::size_t run = 0; run < runs.size(); ++run) {
        try {
            CheckIntegrable(runs[run].parameters, "the drive phase never reaches a section");
            going.push_back(run);
        } catch (const RunError&) {
            ends[run].error = std::current_exception();
        }
    }
    if (going.empty())
        return ends;
    std::vector<double> sectionPhases;
    Rk4Lanes lanes = MakeLanes(runs, going, section, stepsPerPeriod, sectionPhases);
    std::vector<bool> failed(going.size(), false);
    std::size_t left = going.size();
    const std::int64_t total = section.skipPeriods + section.periods;
    for (std::int64_t crossing = 1; crossing <= total && left > 0; ++crossing) {
        ClearUpperVectorState();  // the callbacks may have used the registers
        if (crossing == 1)
            ApproachFirstSection(lanes);
        else
            AdvanceOneDrivePeriod(lanes);
        for (std::size_t lane = 0; lane < going.size(); ++lane) {
            if (failed[lane])
                continue;
            const double theta = lanes.theta[lane];
            const double omega = lanes.omega[lane];
            // A state that left the doubles is the run's overflow, as in the
            // stepper; the lane goes on from a harmless state, unread.
            if (!std::isfinite(theta) || !std::isfinite(omega)) {
                ends[going[lane]].error = Caught(ThrowOverflow);
                failed[lane] = true;
                --left;
                lanes.theta[lane] = 0;
                lanes.omega[lane] = 0;
                continue;
            }
            if (crossing > section.skipPeriods)
                onPoint(going[lane], SectionPoint{crossing - section.skipPeriods, WrapToPi(theta), omega, theta});
        }
        if (left > 0)
            onCrossing(crossing);
    }
    for (std::size_t lane = 0; lane < going.size(); ++lane) {
        if (!failed[lane])
            ends[going[lane]].state = EndState({lanes.theta[lane], lanes.omega[lane]}, sectionPhases[lane]);
    }
    return ends;
}

std::vector<CollectedSection> CollectSections(std::span<const SectionRun> runs, const SectionOptions& section,
                                              const Integrator& integrator)
{
    std::vector<CollectedSection> collected(runs.size());
    const auto collect = [&](std::size_t run, const SectionPoint& point) { collected[run].points.push_back(point); };
    if (integrator.kind == IntegratorKind::Rk4) {
        std::vector<SectionRunEnd> ends =
            RunRk4Sections(runs, section, integrator.stepsPerPeriod, collect, [](std::int64_t) {});
        for (std::size_t run = 0; run < runs.size(); ++run)
            collected[run].end = std::move(ends[run]);
        return collected;
    }
    for (std::size_t run = 0; run < runs.size(); ++run) {
        try {
            collected[run].end.state = RunSectionStudy(
                runs[run].parameters, section, integrator, runs[run].start,
                [&](const SectionPoint& point) { collect(run, point); }, [](std::int64_t) {});
        } catch (const RunError&) {
            collected[run].end.error = std::current_exception();
        }
    }
    return collected;
}

std::string RunErrorMessage(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const RunError& runError) {
        return runError.Message();
    }
}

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
    case IntegratorKind::Rk4: {
        const SectionRun run{parameters, start};
        const SectionRunEnd end = RunRk4Sections(
            {&run, 1}, section, integrator.stepsPerPeriod,
            [&](std::size_t, const SectionPoint& point) { onPoint(point); }, onProgress)[0];
        if (end.error)
            std::rethrow_exception(end.error);
        return end.state;
    }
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
