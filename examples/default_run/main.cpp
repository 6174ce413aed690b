// The default run through the installed core, the same 2,000,001 steps and
// the same final doubles as "Run" in the window; then, through the installed
// study library, a Poincare section of the same pendulum.
#include <cstdio>

#include "pendulum/sim/sampling_loop.h"
#include "pendulum/study/section.h"

int main()
{
    using namespace pendulum;
    const RunParameters parameters = ReadRunParameters(DefaultFieldTexts());
    PlotSchedule schedule = MakePlotSchedule(parameters);
    PendulumState state = MakePendulumState(parameters);
    long sampled = 0;
    RunSamplingLoop(parameters, schedule, state, [&sampled](const StepReport& report) { sampled += report.sampled; });
    std::printf("sampled %ld theta %.17g omega %.17g\n", sampled, state.theta, state.omega);

    SectionOptions section;
    section.skipPeriods = 100;
    section.periods = 20;
    long points = 0;
    RunSectionStudy(
        parameters, section, Integrator{}, MakePendulumState(parameters),
        [&points](const SectionPoint& point) {
            if (++points == 20)
                std::printf("section point 20: theta %.6f omega %.6f\n", point.theta, point.omega);
        },
        [](std::int64_t) {});
    return state.theta == 21.574406764623994 && state.omega == 0.82001760053593931 && points == 20 ? 0 : 1;
}
