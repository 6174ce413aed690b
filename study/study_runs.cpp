// What every integrator's work shares, and the studies' entry points, which
// hand each study to its integrator's row.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "exact_section.h"
#include "integrator_work.h"
#include "pendulum/sim/run_errors.h"
#include "pendulum/study/lyapunov.h"
#include "pendulum/study/section.h"
#include "section_batch.h"
#include "upper_vector_state.h"

namespace pendulum {

// Throws for the two parameters the continuous equations divide by. The caller's `why` ends the
// message for a zero frequency.
void CheckIntegrable(const RunParameters& parameters, const char* why)
{
    if (parameters.driveFrequency == 0)
        throw RunError(std::string("The drive frequency must not be 0: ") + why);
    if (parameters.qualityFactor == 0)
        ThrowZeroDivide();  // the damping's 1/q, as the stepper divides
}

double Period(double driveFrequency) { return static_cast<double>(DrivePeriod(driveFrequency)); }

// The time from a start at phase phi0 to the n-th section crossing.
double CrossingTime(const SectionOptions& section, double driveFrequency, std::int64_t n, double phase0)
{
    // Phase grows by driveFrequency per unit of time, so the phase still to cover divided by the
    // frequency is the time. The difference is taken before narrowing to double.
    return static_cast<double>((SectionTarget(section.phase, driveFrequency, n, phase0) - phase0) / driveFrequency);
}

// The phase of a crossing, reduced to within a turn, for the next start.
double ReducedPhase(const SectionOptions& section, double driveFrequency, std::int64_t n, double phase0)
{
    // Only drivePhase matters here; the state is just the carrier WithPhaseReduced needs.
    PendulumState state;
    state.drivePhase = StoreDouble(SectionTarget(section.phase, driveFrequency, n, phase0));
    return WithPhaseReduced(state).drivePhase;
}

// The continuous solution has no step before the last, so previousOmega repeats omega to leave a
// complete state another run can start from.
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
    // Checked first, so a state that has blown up throws before it reaches either callback, even
    // during the skipped periods.
    CheckFinite(x);
    // Points are numbered from 1 after the transient: with skipPeriods 10, crossing 11 becomes
    // point 1. Progress still counts the skipped crossings.
    if (crossing > section.skipPeriods)
        onPoint(SectionPoint{crossing - section.skipPeriods, WrapToPi(x[0]), x[1], x[0]});
    onProgress(crossing);
}

namespace {

// Gram-Schmidt on the tangent vectors of x; adds their log growths.
void Renormalize(TangentState& x, double& logGrowthU, double& logGrowthV)
{
    const double normU = std::hypot(x[2], x[3]);
    x[2] /= normU;
    x[3] /= normU;
    // The projection is right only because the first vector already has unit length. The second
    // norm is taken after the subtraction, so the product of both norms is the growth of the area
    // the vectors span.
    const double projection = x[2] * x[4] + x[3] * x[5];
    x[4] -= projection * x[2];
    x[5] -= projection * x[3];
    const double normV = std::hypot(x[4], x[5]);
    x[4] /= normV;
    x[5] /= normV;
    logGrowthU += std::log(normU);
    logGrowthV += std::log(normV);
}

}  // namespace

// Carries the state and two tangent vectors together through each drive period, then renormalizes
// and averages the summed logs over the time since the transient.
LyapunovEstimate ContinuousLyapunov(const RunParameters& p, const LyapunovOptions& options, double period,
                                    const PeriodStep& integratePeriod, const LyapunovSink& onEstimate)
{
    const PendulumState start = MakePendulumState(p);
    TangentState x{start.theta, start.omega, 1, 0, 0, 1};
    for (std::int64_t k = 0; k < options.skipPeriods; ++k) {
        Checkpoint(options.control);
        ClearUpperVectorState();
        integratePeriod(x, k);
        CheckFinite(x);
        // Resetting after each skipped period also keeps the tangents from growing without bound
        // through a long transient.
        x[2] = 1, x[3] = 0, x[4] = 0, x[5] = 1;  // the tangents start after the transient
    }
    double logGrowthU = 0;
    double logGrowthV = 0;
    LyapunovEstimate estimate;
    for (std::int64_t k = 1; k <= options.periods; ++k) {
        Checkpoint(options.control);
        ClearUpperVectorState();  // the callbacks may have used the registers
        // Period indices continue from the transient: with skipPeriods 5 that used 0 to 4, and k =
        // 1 integrates period 5.
        integratePeriod(x, options.skipPeriods + k - 1);
        CheckFinite(x);
        Renormalize(x, logGrowthU, logGrowthV);
        const double time = static_cast<double>(k) * period;
        // The last value is the sum of both exponents, which for the continuous equations should
        // approach ContinuousExponentSum.
        estimate = {k, time, logGrowthU / time, (logGrowthU + logGrowthV) / time};
        onEstimate(estimate);
    }
    return estimate;
}

// Turns a throwing function into a stored exception. Null means it returned normally; anything but
// a RunError passes through to the caller.
std::exception_ptr Caught(void (*raise)())
{
    try {
        raise();
    } catch (const RunError&) {
        return std::current_exception();
    }
    return nullptr;
}

std::vector<CollectedSection> CollectSections(std::span<const SectionRun> runs, const SectionOptions& section,
                                              const Integrator& integrator)
{
    std::vector<CollectedSection> collected(runs.size());
    const auto collect = [&](std::size_t run, const SectionPoint& point) { collected[run].points.push_back(point); };
    // An integrator with a batch routine takes all runs at once and returns their ends in run
    // order. Without one, the loop below runs them singly.
    if (const auto runSections = integrator.Row().work->runSections) {
        std::vector<SectionRunEnd> ends = runSections(runs, section, integrator, collect, [](std::int64_t) {});
        for (std::size_t run = 0; run < runs.size(); ++run)
            collected[run].end = std::move(ends[run]);
        return collected;
    }
    for (std::size_t run = 0; run < runs.size(); ++run) {
        // The try sits inside the loop so that one failed run leaves the others going. Points
        // collected before the failure are kept beside the error.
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

// The pointer must not be null, since rethrowing a null exception_ptr is undefined. An exception
// other than a RunError escapes.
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
    return integrator.Row().work->runSection(parameters, section, integrator, start, onPoint, onProgress);
}

LyapunovEstimate RunLyapunovStudy(const RunParameters& parameters, const LyapunovOptions& options,
                                  const Integrator& integrator, const LyapunovSink& onEstimate)
{
    return integrator.Row().work->runLyapunov(parameters, options, integrator, onEstimate);
}

double ExpectedExponentSum(const RunParameters& parameters, const Integrator& integrator)
{
    return integrator.Row().work->exponentSum(parameters);
}

// The damping makes phase-space area shrink at the same rate everywhere, so the sum needs no
// integration: a quality factor of 4 gives -0.25.
double ContinuousExponentSum(const RunParameters& parameters) { return -1 / parameters.qualityFactor; }

}  // namespace pendulum
