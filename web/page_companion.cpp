#include "pendulum/web/page_companion.h"

#include <cstdint>

#include "pendulum/sim/run_fields.h"
#include "pendulum/sim/run_parameters.h"

namespace pendulum {

void TakePageFrame(CompanionModel& model, std::span<const double> steps, const std::optional<PageDrive>& drive)
{
    if (drive) {
        // The companion draws only the drive; the rest stays at the defaults.
        RunParameters parameters = ReadRunParameters(DefaultFieldTexts(), ".");
        parameters.driveFrequency = drive->frequency;
        parameters.forceAmplitude = drive->amplitude;
        model.SetParameters(parameters);
    }
    for (std::size_t i = 0; i + 2 < steps.size(); i += 3)
        model.AddStep(static_cast<std::int32_t>(steps[i]), steps[i + 1], steps[i + 2]);
}

}  // namespace pendulum
