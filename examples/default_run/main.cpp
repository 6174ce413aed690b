// The default run through the installed core: the same 2,000,001 steps and
// the same final doubles as "Run" in the window.
#include <cstdio>

#include "pendulum/sim/sampling_loop.h"

int main()
{
    using namespace pendulum;
    const RunParameters parameters = ReadRunParameters(DefaultFieldTexts());
    PlotSchedule schedule = MakePlotSchedule(parameters);
    PendulumState state = MakePendulumState(parameters);
    long sampled = 0;
    RunSamplingLoop(parameters, schedule, state, [&sampled](const StepReport& report) { sampled += report.sampled; });
    std::printf("sampled %ld theta %.17g omega %.17g\n", sampled, state.theta, state.omega);
    return state.theta == 21.574406764623994 && state.omega == 0.82001760053593931 ? 0 : 1;
}
