// "rk4": classical Runge-Kutta in doubles with a step that divides the drive
// period, so that every section falls on a step; sections side by side in
// vector registers (rk4_ensemble.h), the Lyapunov exponents with Boost.Odeint's
// stepper on the same drive table.
#include <boost/numeric/odeint.hpp>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "integrator_work.h"
#include "rk4_ensemble.h"
#include "upper_vector_state.h"

namespace pendulum {
namespace {

namespace odeint = boost::numeric::odeint;

// The drives of a batch's lanes: the distinct pairs of section phase and
// drive direction, whose cosines runs share, and the one each lane takes.
struct LaneDrives {
    std::vector<std::pair<double, double>> keys;  // a section phase, and a frequency of the drive's direction
    std::vector<std::size_t> keyOfLane;
    std::size_t windowSteps = 0;  // the steps of a period the cosines' window holds
};

// The cosines' window takes at most this many doubles (8 MB): a period of
// 200 steps fits whole for a batch of 64 lanes, and however many steps a
// period has, a map's memory stays what its cells' take.
constexpr std::size_t kMostWindowDoubles = std::size_t{1} << 20;

// Steps the lanes take between two checkpoints: a few milliseconds of work
// for a batch of any width.
std::size_t StepsPerPiece(const Rk4Lanes& lanes)
{
    return std::max<std::size_t>(1, 16 * static_cast<std::size_t>(kStepsPerCheckpoint) / lanes.count);
}

// Puts the cosines of the period's steps firstStep on into the window, as
// many as it holds; each is the one DriveTable takes, for the same bits.
void FillDriveWindow(Rk4Lanes& lanes, const LaneDrives& drives, std::size_t firstStep)
{
    const auto n = static_cast<std::size_t>(lanes.stepsPerPeriod);
    const std::size_t steps = std::min(drives.windowSteps, n - firstStep);
    lanes.windowFirstStep = firstStep;
    lanes.cosines.resize((2 * steps + 1) * lanes.count);
    std::vector<double> cosines(drives.keys.size());
    for (std::size_t k = 0; k <= 2 * steps; ++k) {
        // The window's last half step may be the period's end: the next
        // period's first.
        const std::size_t halfStep = (2 * firstStep + k) % (2 * n);
        for (std::size_t key = 0; key < drives.keys.size(); ++key)
            cosines[key] = DriveCosine(drives.keys[key].first, drives.keys[key].second, lanes.stepsPerPeriod, halfStep);
        for (std::size_t lane = 0; lane < lanes.count; ++lane)
            lanes.cosines[k * lanes.count + lane] = cosines[drives.keyOfLane[lane]];
    }
}

// The lanes of the runs that passed their checks, in order, padded with
// copies of the first to the vector width; the drives shared between runs
// with the same section phase and drive direction.
Rk4Lanes MakeLanes(std::span<const SectionRun> runs, const std::vector<std::size_t>& going,
                   const SectionOptions& section, int stepsPerPeriod, std::vector<double>& sectionPhases,
                   LaneDrives& drives)
{
    const std::size_t width = Rk4LaneWidth();
    Rk4Lanes lanes;
    lanes.count = (going.size() + width - 1) / width * width;
    lanes.stepsPerPeriod = stepsPerPeriod;
    for (std::vector<double>* array : {&lanes.theta, &lanes.omega, &lanes.inverseQ, &lanes.amplitude, &lanes.step,
                                       &lanes.approachStep, &lanes.approachSteps, &lanes.phase0, &lanes.frequency})
        array->resize(lanes.count);
    sectionPhases.resize(lanes.count);
    drives.keyOfLane.resize(lanes.count);
    std::map<std::pair<double, bool>, std::size_t> keys;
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
        const auto [key, added] =
            keys.try_emplace(std::make_pair(sectionPhases[lane], p.driveFrequency < 0), drives.keys.size());
        if (added)
            drives.keys.emplace_back(sectionPhases[lane], p.driveFrequency);
        drives.keyOfLane[lane] = key->second;
    }
    drives.windowSteps = std::clamp<std::size_t>((kMostWindowDoubles / lanes.count - 1) / 2, 1,
                                                 static_cast<std::size_t>(stepsPerPeriod));
    FillDriveWindow(lanes, drives, 0);
    return lanes;
}

// The way of every lane to its first section, in pieces with a checkpoint
// after each.
void ApproachInPieces(Rk4Lanes& lanes, StudyControl* control)
{
    const double most = *std::max_element(lanes.approachSteps.begin(), lanes.approachSteps.end());
    const auto piece = static_cast<double>(StepsPerPiece(lanes));
    for (double first = 0; first < most; first += piece) {
        ApproachFirstSection(lanes, first, std::min(most, first + piece));
        Checkpoint(control);
        ClearUpperVectorState();
    }
}

// One drive period of every lane, in pieces with a checkpoint after each,
// the cosines' window moved on where it does not hold the whole period.
void AdvanceInPieces(Rk4Lanes& lanes, const LaneDrives& drives, StudyControl* control)
{
    const auto n = static_cast<std::size_t>(lanes.stepsPerPeriod);
    const std::size_t piece = StepsPerPiece(lanes);
    for (std::size_t first = 0; first < n;) {
        if (first < lanes.windowFirstStep || first >= lanes.windowFirstStep + drives.windowSteps)
            FillDriveWindow(lanes, drives, first);
        const std::size_t end = std::min({n, first + piece, lanes.windowFirstStep + drives.windowSteps});
        AdvanceDrivePeriod(lanes, first, end);
        Checkpoint(control);
        ClearUpperVectorState();
        first = end;
    }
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
            const RunParameters& p = runs[run].parameters;
            CheckIntegrable(p, "the drive phase never reaches a section");
            // A section phase too large to reduce fails the run alone, as on
            // the other integrators, not the batch.
            CrossingTime(section, p.driveFrequency, 1, runs[run].start.drivePhase);
            ReducedPhase(section, p.driveFrequency, 1, runs[run].start.drivePhase);
            going.push_back(run);
        } catch (const RunError&) {
            ends[run].error = std::current_exception();
        }
    }
    if (going.empty())
        return ends;
    std::vector<double> sectionPhases;
    LaneDrives drives;
    Rk4Lanes lanes = MakeLanes(runs, going, section, stepsPerPeriod, sectionPhases, drives);
    std::vector<bool> failed(going.size(), false);
    std::size_t left = going.size();
    const std::int64_t total = section.skipPeriods + section.periods;
    for (std::int64_t crossing = 1; crossing <= total && left > 0; ++crossing) {
        ClearUpperVectorState();  // the callbacks may have used the registers
        if (crossing == 1)
            ApproachInPieces(lanes, section.control);
        else
            AdvanceInPieces(lanes, drives, section.control);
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

namespace {

std::string Describe(const Integrator& integrator)
{
    return "rk4, " + std::to_string(integrator.stepsPerPeriod) + " steps per period";
}

std::vector<SectionRunEnd> Sections(std::span<const SectionRun> runs, const SectionOptions& section,
                                    const Integrator& integrator,
                                    const std::function<void(std::size_t, const SectionPoint&)>& onPoint,
                                    const CrossingProgress& onCrossing)
{
    return RunRk4Sections(runs, section, integrator.stepsPerPeriod, onPoint, onCrossing);
}

PendulumState Section(const RunParameters& parameters, const SectionOptions& section, const Integrator& integrator,
                      const PendulumState& start, const SectionPointSink& onPoint, const CrossingProgress& onProgress)
{
    const SectionRun run{parameters, start};
    const SectionRunEnd end = RunRk4Sections(
        {&run, 1}, section, integrator.stepsPerPeriod, [&](std::size_t, const SectionPoint& point) { onPoint(point); },
        onProgress)[0];
    if (end.error)
        std::rethrow_exception(end.error);
    return end.state;
}

LyapunovEstimate Lyapunov(const RunParameters& parameters, const LyapunovOptions& options, const Integrator& integrator,
                          const LyapunovSink& onEstimate)
{
    CheckIntegrable(parameters, "the exponents are averaged over drive periods");
    const double period = Period(parameters.driveFrequency);
    const int n = integrator.stepsPerPeriod;
    const double step = period / n;
    // Periods start at phase 0 mod 2 pi, the start's phase.
    const DriveTable table(0, parameters.driveFrequency, n);
    const DrivenPendulumWithTangents<TabulatedDrive> system{
        {1 / parameters.qualityFactor, parameters.forceAmplitude, TabulatedDrive(table, step)}};
    odeint::runge_kutta4<TangentState> stepper;
    return ContinuousLyapunov(
        parameters, options, period,
        [&](TangentState& x, std::int64_t) {
            // A period in pieces, each from its own start time: the drive is
            // read by the half step nearest the time, so the bits are the
            // period's at once.
            for (std::int64_t first = 0; first < n; first += kStepsPerCheckpoint) {
                const std::int64_t steps = std::min<std::int64_t>(kStepsPerCheckpoint, n - first);
                odeint::integrate_n_steps(stepper, system, x, static_cast<double>(first) * step, step,
                                          static_cast<std::size_t>(steps));
                Checkpoint(options.control);
            }
        },
        onEstimate);
}

MapImage SectionMap(const RunParameters& parameters, double phase, const Integrator& integrator,
                    const PhaseState& start, std::int64_t periods, MapParameter parameter, StudyControl* control)
{
    CheckIntegrable(parameters, "the section map spans drive periods");
    const int n = integrator.stepsPerPeriod;
    const double step = Period(parameters.driveFrequency) / n;
    // Every period starts at the section, at the table's first phase.
    const DriveTable table(phase, parameters.driveFrequency, n);
    const DrivenPendulumWithSensitivities<TabulatedDrive> system{
        {1 / parameters.qualityFactor, parameters.forceAmplitude, TabulatedDrive(table, step)},
        parameter,
        parameters.driveFrequency};
    odeint::runge_kutta4<SensitivityState> stepper;
    MapImage image{start, {1, 0, 0, 1}, {0, 0}, 1};
    for (std::int64_t period = 0; period < periods; ++period) {
        // Each period's derivatives from the identity, chained below: the
        // determinant is then the product of the periods' own, each of them
        // accurate, where that of the chained matrix, many orders of
        // magnitude below its entries, would be lost to cancellation.
        SensitivityState x{image.x[0], image.x[1], 1, 0, 0, 1, 0, 0};
        for (std::int64_t first = 0; first < n; first += kStepsPerCheckpoint) {
            const std::int64_t steps = std::min<std::int64_t>(kStepsPerCheckpoint, n - first);
            odeint::integrate_n_steps(stepper, system, x, static_cast<double>(first) * step, step,
                                      static_cast<std::size_t>(steps));
            Checkpoint(control);
        }
        CheckFinite(x);
        const std::array<double, 4>& m = image.jacobian;
        image.x = {x[0], x[1]};
        image.jacobian = {x[2] * m[0] + x[3] * m[2], x[2] * m[1] + x[3] * m[3], x[4] * m[0] + x[5] * m[2],
                          x[4] * m[1] + x[5] * m[3]};
        image.parameterDerivative = {x[2] * image.parameterDerivative[0] + x[3] * image.parameterDerivative[1] + x[6],
                                     x[4] * image.parameterDerivative[0] + x[5] * image.parameterDerivative[1] + x[7]};
        image.determinant *= x[2] * x[5] - x[3] * x[4];
    }
    return image;
}

}  // namespace

extern const IntegratorWork kRk4Work{Describe, Section, Sections, Lyapunov, ContinuousExponentSum, SectionMap};

}  // namespace pendulum
