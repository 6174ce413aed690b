#pragma once

#include <optional>
#include <span>

#include "pendulum/app/companion_model.h"

namespace pendulum {

// The run's drive as a frame brings it to the page's companion.
struct PageDrive {
    double frequency = 0;
    double amplitude = 0;
};

// What one frame of the Worker's brings the page's companion: the steps
// sampled since the frame before, three values each (PageFrame::sampledSteps),
// and the run's drive once its fields are read.
void TakePageFrame(CompanionModel& model, std::span<const double> steps, const std::optional<PageDrive>& drive);

}  // namespace pendulum
