// The explorer's passes computed with the study library, apart from the
// model so that the application layer's other parts need no study library.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "pendulum/app/explorer_model.h"
#include "pendulum/sim/pendulum_stepper.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/study/continuation.h"
#include "pendulum/study/periodic_orbit.h"
#include "pendulum/study/section.h"
#include "pendulum/study/sweep.h"

namespace pendulum {

std::vector<ExplorerPoint> ComputeExplorerPass(const ExplorerPass& pass, ExplorerAxis axis, int jobs,
                                               StudyControl* control)
{
    std::vector<ExplorerPoint> points;
    SectionOptions section;
    section.skipPeriods = pass.skipPeriods;
    section.periods = pass.periods;
    section.control = control;
    if (pass.count == 1 && pass.step == 0) {
        // The section of one value: its attractor's points.
        points.reserve(static_cast<std::size_t>(pass.periods));
        RunSectionStudy(
            pass.parameters, section, Integrator{}, MakePendulumState(pass.parameters),
            [&points](const SectionPoint& point) {
                points.push_back({point.theta, point.omega});
            },
            [](std::int64_t) {});
        return points;
    }
    // The diagram: the values as a sweep of the same start and step takes
    // them, so that `pendulum-plot sweep` over the same range gives the same.
    SweepRequest request;
    request.parameters = pass.parameters;
    request.section = section;
    request.jobs = jobs;
    request.shard = pass.shard;
    request.shards = pass.shards;
    request.field = pass.field;
    request.range = {pass.first, 0, pass.step, pass.count, {}};
    request.range.stop = SweepValue(request.range, pass.count - 1);
    CheckSweepRequest(request);
    const IndexRange block = ShardOf(pass.count, pass.shard, pass.shards);
    points.reserve(static_cast<std::size_t>((block.end - block.begin) * pass.periods));
    RunSweep(request, [&](SweepValueResult&& value) {
        for (const SectionPoint& point : value.points)
            points.push_back({value.value, axis == ExplorerAxis::kTheta ? point.theta : point.omega});
    });
    return points;
}

std::vector<ExplorerBranchPoint> ComputeExplorerBranches(const ExplorerModel& model, StudyControl* control)
{
    // The values the attractor is looked for at, from the middle out.
    constexpr double kTries[] = {0.5, 0.25, 0.75, 0.1, 0.9};
    constexpr int kCascadeDepth = 16;
    // Enough for a branch across the picture, few enough for seconds.
    constexpr std::int64_t kPointsPerBranch = 2000;
    const ExplorerRange& range = model.Range();
    double RunParameters::*const member = kRunFields[static_cast<std::size_t>(model.Field())].real;
    OrbitOptions options;
    options.control = control;
    // The simplest periodic attractor among the values tried: the shortest
    // period, whose branch and cascade say the most.
    std::optional<std::pair<RunParameters, AttractorGuess>> simplest;
    for (const double share : kTries) {
        RunParameters parameters = model.Parameters();
        parameters.*member = range.xMin + share * (range.xMax - range.xMin);
        const AttractorGuess guess = GuessFromAttractor(parameters, options, 200, kOrbitLength.periods, 1e-3);
        if (guess.period > 0 && (!simplest || guess.period < simplest->second.period))
            simplest.emplace(parameters, guess);
    }
    std::optional<std::pair<RunParameters, PeriodicOrbit>> start;
    std::string failure = "no periodic attractor at the values tried";
    if (simplest) {
        try {
            start.emplace(simplest->first,
                          FindPeriodicOrbit(simplest->first, options, simplest->second.period, simplest->second.point));
        } catch (const OrbitError& error) {
            failure = error.Message();
        }
    }
    if (!start)
        throw OrbitError(failure);
    std::vector<ExplorerBranchPoint> points;
    int branches = 0;
    for (const bool upward : {true, false}) {
        ContinuationOptions continuation;
        continuation.orbit = options;
        continuation.field = model.Field();
        continuation.low = range.xMin;
        continuation.high = range.xMax;
        continuation.upward = upward;
        continuation.largestStep = (range.xMax - range.xMin) / 50;
        continuation.firstStep = std::min(continuation.firstStep, continuation.largestStep / 10);
        continuation.maxPointsPerBranch = kPointsPerBranch;
        continuation.cascade = true;
        continuation.maxPeriod = kCascadeDepth;
        CheckContinuationRequest(start->first, continuation, start->second.period);
        const int first = branches;
        const ContinuationSummary summary =
            FollowBranch(start->first, continuation, start->second, [&](const BranchPoint& point) {
                ExplorerBranchPoint drawn;
                drawn.branch = first + point.branch;
                drawn.parameter = point.parameter;
                for (const OrbitPoint& on : point.orbit.points)
                    drawn.values.push_back(model.Axis() == ExplorerAxis::kTheta ? on.theta : on.omega);
                drawn.stable = point.orbit.stability == OrbitStability::kStable;
                drawn.mark = point.kind == BranchPointKind::kFold             ? ExplorerBranchPoint::Mark::kFold
                             : point.kind == BranchPointKind::kPeriodDoubling ? ExplorerBranchPoint::Mark::kDoubling
                                                                              : ExplorerBranchPoint::Mark::kNone;
                points.push_back(std::move(drawn));
            });
        branches += static_cast<int>(summary.branches.size());
    }
    // Each branch's points together, in the order computed along it.
    std::stable_sort(points.begin(), points.end(),
                     [](const ExplorerBranchPoint& a, const ExplorerBranchPoint& b) { return a.branch < b.branch; });
    return points;
}

}  // namespace pendulum
