#pragma once

// The default run through the core alone, as every benchmark compares
// against it: the sampling loop with an observer that only counts.

#include <cstdint>

#include "pendulum/sim/sampling_loop.h"

namespace pendulum {

struct CoreRun {
    RunParameters parameters = ReadRunParameters(DefaultFieldTexts());
    PendulumState state;
    std::int64_t sampled = 0;

    void Perform(DriveSource source = DriveSource::kAuto)
    {
        PlotSchedule schedule = MakePlotSchedule(parameters);
        state = MakePendulumState(parameters);
        sampled = 0;
        RunSamplingLoop(
            parameters, schedule, state, [this](const StepReport& report) { sampled += report.sampled; }, source);
    }
};

}  // namespace pendulum
