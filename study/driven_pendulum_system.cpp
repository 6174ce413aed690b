#include "study/driven_pendulum_system.h"

#include <numbers>

namespace pendulum {

TabulatedDrive::TabulatedDrive(double phase0, double frequency, int stepsPerPeriod, double step)
    : cosines_(2 * static_cast<std::size_t>(stepsPerPeriod)), inverseHalfStep_(2 / step)
{
    const double direction = frequency < 0 ? -1 : 1;
    for (std::size_t k = 0; k < cosines_.size(); ++k)
        cosines_[k] = std::cos(phase0 + direction * static_cast<double>(k) * std::numbers::pi / stepsPerPeriod);
}

}  // namespace pendulum
