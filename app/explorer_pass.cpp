// The explorer's passes computed with the study library, apart from the
// model so that the application layer's other parts need no study library.
#include <utility>

#include "pendulum/app/explorer_model.h"
#include "pendulum/sim/pendulum_stepper.h"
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
    request.field = pass.field;
    request.range = {pass.first, 0, pass.step, pass.count, {}};
    request.range.stop = SweepValue(request.range, pass.count - 1);
    CheckSweepRequest(request);
    points.reserve(static_cast<std::size_t>(pass.count * pass.periods));
    RunSweep(request, [&](SweepValueResult&& value) {
        for (const SectionPoint& point : value.points)
            points.push_back({value.value, axis == ExplorerAxis::kTheta ? point.theta : point.omega});
    });
    return points;
}

}  // namespace pendulum
