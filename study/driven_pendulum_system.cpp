/*
 * Works out the drive's cosine by half step, stored at construction or on demand, through one
 * function so both agree.
 */
#include "driven_pendulum_system.h"

#include <numbers>

namespace pendulum {

double DriveCosine(double phase0, double frequency, int stepsPerPeriod, std::size_t halfStep)
{
    // The count is unsigned, so the sign enters here; zero runs forward.
    const double direction = frequency < 0 ? -1 : 1;
    return DoubleCos(phase0 + direction * static_cast<double>(halfStep) * std::numbers::pi / stepsPerPeriod);
}

DriveTable::DriveTable(double phase0, double frequency, int stepsPerPeriod)
    : phase0_(phase0)
    , frequency_(frequency)
    , stepsPerPeriod_(stepsPerPeriod)
{
    // Leaving cosines_ empty makes Cosine() compute each value; 262144 steps per period are still
    // kept.
    if (HalfSteps() > kMostKept)
        return;
    cosines_.resize(HalfSteps());
    for (std::size_t k = 0; k < cosines_.size(); ++k)
        cosines_[k] = DriveCosine(phase0, frequency, stepsPerPeriod, k);
}

}  // namespace pendulum
