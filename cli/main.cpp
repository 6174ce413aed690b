// A headless run of the default texts that prints its summary as one JSON line.
#include <chrono>
#include <cstdio>
#include <exception>

#include "sim/sampling_loop.h"

int main()
{
    using namespace pendulum;
    const auto start = std::chrono::steady_clock::now();
    try {
        const RunParameters parameters = ReadRunParameters(DefaultFieldTexts());
        PlotSchedule schedule = MakePlotSchedule(parameters);
        PendulumState state = MakePendulumState(parameters);
        long long steps = 0;
        long long sampled = 0;
        RunSamplingLoop(parameters, schedule, state, [&](const StepReport& report) {
            ++steps;
            sampled += report.sampled;
        });
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("{\"plotInterval\":%d,\"steps\":%lld,\"sampled\":%lld,\"theta\":%.17g,\"omega\":%.17g,"
                    "\"drivePhase\":%.17g,\"seconds\":%.2f}\n",
                    schedule.plotInterval, steps, sampled, state.theta, state.omega, state.drivePhase, seconds);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
