#include "study/driven_pendulum_system.h"

#include <numbers>

namespace pendulum {

DriveTable::DriveTable(double phase0, double frequency, int stepsPerPeriod)
    : cosines_(2 * static_cast<std::size_t>(stepsPerPeriod))
{
    const double direction = frequency < 0 ? -1 : 1;
    for (std::size_t k = 0; k < cosines_.size(); ++k)
        cosines_[k] = DoubleCos(phase0 + direction * static_cast<double>(k) * std::numbers::pi / stepsPerPeriod);
}

}  // namespace pendulum
