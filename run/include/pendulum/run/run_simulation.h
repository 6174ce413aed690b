#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "pendulum/run/run_window.h"
#include "pendulum/sim/pendulum_stepper.h"
#include "pendulum/sim/run_parameters.h"
#include "pendulum/sim/sampling_loop.h"

namespace pendulum {

// What a run reached, kept up to date while it goes on so that a caller sees
// it after a failure as well: the records are filled as they are set up, the
// counts and the state as the steps report.
struct RunRecord {
    std::optional<RunParameters> parameters;
    std::optional<PlotSchedule> schedule;
    std::optional<PendulumState> state;
    std::int64_t reportCount = 0;
    std::int64_t sampledCount = 0;
    // Called for every sampled step after the window has taken it.
    std::function<void(const StepReport&)> onSampled;
};

// The "Run" command on a window: read the nine fields, draw the frame, set up
// schedule and state, the progress range, all steps with their pixels,
// read-outs and progress, and the frame again. An error ends it where it
// arises and passes to the caller; nothing drawn is undone.
void RunSimulation(RunWindow& window, RunRecord* record = nullptr, const RunOptions& options = {});

// The same run on parameters read already, for a program that holds some of
// them as numbers rather than texts: everything after the reading, the
// window's decimal separator for the read-outs.
void RunSimulation(RunWindow& window, const RunParameters& parameters, RunRecord* record = nullptr,
                   const RunOptions& options = {});

}  // namespace pendulum
