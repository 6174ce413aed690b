/*
 * Refuses study requests whose numbers cannot make a workable run. Each check returns quietly or
 * throws a StudyRequestError quoting the offending number.
 */
#include "pendulum/study/study_request.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "pendulum/sim/decimal_chars.h"
#include "pendulum/sim/pendulum_stepper.h"
#include "pendulum/study/section.h"

namespace pendulum {

std::string ShortestText(double value) { return ShortestDecimal(value); }

void CheckPeriodTolerance(double tolerance)
{
    // Written as a negated range so that NaN is refused too: every comparison with NaN is false.
    if (!(tolerance > 0 && tolerance <= kMaxPeriodTolerance))
        throw StudyRequestError("a period tolerance needs a number above 0 up to 1, not " + ShortestText(tolerance));
}

void CheckStudyLength(double driveFrequency, std::int64_t periods, const Integrator& integrator)
{
    // The exact step is the yardstick for every integrator: a drive period
    // shorter than it, or a study longer than 2^40 of them, is a typo.
    const double exactStepsPerPeriod = static_cast<double>(DrivePeriod(driveFrequency) / kTimeStep);
    // The larger count is charged, so a finer setting uses up the limit sooner and a coarser one
    // cannot slip under the yardstick.
    const double stepsPerPeriod = integrator.Setting() == IntegratorSetting::kStepsPerPeriod
                                      ? std::max<double>(exactStepsPerPeriod, integrator.stepsPerPeriod)
                                      : exactStepsPerPeriod;
    // Multiplied as doubles, so a huge request grows large or infinite instead of wrapping round.
    // At a drive frequency of 0.5 a period is about 125664 steps, which allows some 8.75 million
    // periods.
    const double steps = stepsPerPeriod * static_cast<double>(periods);
    if (driveFrequency == 0 || !std::isfinite(exactStepsPerPeriod) || !std::isfinite(steps) || steps > kMaxStudySteps)
        throw StudyRequestError("a drive frequency of " + ShortestText(driveFrequency) + " makes " +
                                std::to_string(periods) + " drive periods last " +
                                (std::isfinite(steps) && std::isfinite(exactStepsPerPeriod)
                                     ? ShortestText(std::floor(steps))
                                     : std::string("endless")) +
                                " steps, more than 2^40");
    if (exactStepsPerPeriod < 1)
        throw StudyRequestError("a drive frequency of " + ShortestText(driveFrequency) +
                                " makes a drive period shorter than one time step of 0.0001");
}

}  // namespace pendulum
