// Compiled once per instruction set by Highway's foreach_target.h; each
// pass defines the lanes' integration in its own namespace, and the last
// one the dispatch between them.
#include "rk4_ensemble.h"

#include <algorithm>
#include <stdexcept>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "rk4_ensemble.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "double_sine_cosine-inl.h"

HWY_BEFORE_NAMESPACE();
namespace pendulum::HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;
using D = hn::ScalableTag<double>;
using V = hn::Vec<D>;

// What stays fixed over a stretch of steps of one group of lanes.
struct GroupConstants {
    V inverseQ;
    V amplitude;
    V step;
    // runge_kutta4's coefficients times dt, as its generic algorithm forms
    // them: (1/6) dt rounds twice, and dt / 6 would not be its bits.
    V halfStep;
    V sixthStep;
    V thirdStep;
};

GroupConstants Constants(D d, const Rk4Lanes& lanes, const std::vector<double>& step, std::size_t lane)
{
    // Built whole: GCC gives the struct's implicit default constructor no
    // target attributes, and on ARM64 it could not call the vectors' own.
    const V stepLanes = hn::LoadU(d, step.data() + lane);
    return GroupConstants{hn::LoadU(d, lanes.inverseQ.data() + lane),
                          hn::LoadU(d, lanes.amplitude.data() + lane),
                          stepLanes,
                          hn::Mul(hn::Set(d, 1.0 / 2.0), stepLanes),
                          hn::Mul(hn::Set(d, 1.0 / 6.0), stepLanes),
                          hn::Mul(hn::Set(d, 1.0 / 3.0), stepLanes)};
}

// omega' = -omega / q - sin theta + A cos(drive phase), in DrivenPendulum's
// order.
HWY_INLINE V Acceleration(D d, V theta, V omega, const GroupConstants& constants, V drive)
{
    const V sine = SineCosine(d, theta).sine;
    return hn::Add(hn::Sub(hn::Mul(hn::Neg(omega), constants.inverseQ), sine), hn::Mul(constants.amplitude, drive));
}

// One classical Runge-Kutta step, the drive's cosine given at its start,
// middle and end.
HWY_INLINE void Step(D d, V& theta, V& omega, const GroupConstants& c, V driveStart, V driveMiddle, V driveEnd)
{
    const V a1 = Acceleration(d, theta, omega, c, driveStart);
    const V theta2 = hn::Add(theta, hn::Mul(c.halfStep, omega));
    const V omega2 = hn::Add(omega, hn::Mul(c.halfStep, a1));
    const V a2 = Acceleration(d, theta2, omega2, c, driveMiddle);
    const V theta3 = hn::Add(theta, hn::Mul(c.halfStep, omega2));
    const V omega3 = hn::Add(omega, hn::Mul(c.halfStep, a2));
    const V a3 = Acceleration(d, theta3, omega3, c, driveMiddle);
    const V theta4 = hn::Add(theta, hn::Mul(c.step, omega3));
    const V omega4 = hn::Add(omega, hn::Mul(c.step, a3));
    const V a4 = Acceleration(d, theta4, omega4, c, driveEnd);
    theta = hn::Add(hn::Add(hn::Add(hn::Add(theta, hn::Mul(c.sixthStep, omega)), hn::Mul(c.thirdStep, omega2)),
                            hn::Mul(c.thirdStep, omega3)),
                    hn::Mul(c.sixthStep, omega4));
    omega = hn::Add(
        hn::Add(hn::Add(hn::Add(omega, hn::Mul(c.sixthStep, a1)), hn::Mul(c.thirdStep, a2)), hn::Mul(c.thirdStep, a3)),
        hn::Mul(c.sixthStep, a4));
}

void CheckWidth(D d, const Rk4Lanes& lanes)
{
    if (lanes.count % hn::Lanes(d) != 0)
        throw std::logic_error("the lanes are not padded to the vector width");
}

}  // namespace

std::size_t LaneWidth() { return hn::Lanes(D()); }

const char* TargetName() { return hwy::TargetName(HWY_TARGET); }

void Approach(Rk4Lanes& lanes, double firstStep, double endStep)
{
    const D d;
    CheckWidth(d, lanes);
    for (std::size_t lane = 0; lane < lanes.count; lane += hn::Lanes(d)) {
        const GroupConstants constants = Constants(d, lanes, lanes.approachStep, lane);
        const V phase0 = hn::LoadU(d, lanes.phase0.data() + lane);
        const V frequency = hn::LoadU(d, lanes.frequency.data() + lane);
        const V steps = hn::LoadU(d, lanes.approachSteps.data() + lane);
        V theta = hn::LoadU(d, lanes.theta.data() + lane);
        V omega = hn::LoadU(d, lanes.omega.data() + lane);
        const auto drive = [&](V t) { return SineCosine(d, hn::Add(phase0, hn::Mul(frequency, t))).cosine; };
        const double end = std::min(endStep, hn::GetLane(hn::MaxOfLanes(d, steps)));
        for (double i = firstStep; i < end; ++i) {
            // integrate_n_steps' times: start + i dt, and the stages' t + c dt.
            const V t = hn::Mul(hn::Set(d, i), constants.step);
            V nextTheta = theta;
            V nextOmega = omega;
            Step(d, nextTheta, nextOmega, constants, drive(t), drive(hn::Add(t, constants.halfStep)),
                 drive(hn::Add(t, constants.step)));
            const auto going = hn::Lt(hn::Set(d, i), steps);
            theta = hn::IfThenElse(going, nextTheta, theta);
            omega = hn::IfThenElse(going, nextOmega, omega);
        }
        hn::StoreU(theta, d, lanes.theta.data() + lane);
        hn::StoreU(omega, d, lanes.omega.data() + lane);
    }
}

void AdvancePeriod(Rk4Lanes& lanes, std::size_t firstStep, std::size_t endStep)
{
    const D d;
    CheckWidth(d, lanes);
    if (firstStep < lanes.windowFirstStep ||
        lanes.cosines.size() < (2 * (endStep - lanes.windowFirstStep) + 1) * lanes.count)
        throw std::logic_error("the cosines' window does not hold the steps");
    for (std::size_t lane = 0; lane < lanes.count; lane += hn::Lanes(d)) {
        const GroupConstants constants = Constants(d, lanes, lanes.step, lane);
        V theta = hn::LoadU(d, lanes.theta.data() + lane);
        V omega = hn::LoadU(d, lanes.omega.data() + lane);
        const double* cosines = lanes.cosines.data() + lane;
        for (std::size_t k = 2 * (firstStep - lanes.windowFirstStep); k < 2 * (endStep - lanes.windowFirstStep);
             k += 2) {
            Step(d, theta, omega, constants, hn::LoadU(d, cosines + k * lanes.count),
                 hn::LoadU(d, cosines + (k + 1) * lanes.count), hn::LoadU(d, cosines + (k + 2) * lanes.count));
        }
        hn::StoreU(theta, d, lanes.theta.data() + lane);
        hn::StoreU(omega, d, lanes.omega.data() + lane);
    }
}

}  // namespace pendulum::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace pendulum {

HWY_EXPORT(LaneWidth);
HWY_EXPORT(TargetName);
HWY_EXPORT(Approach);
HWY_EXPORT(AdvancePeriod);

std::size_t Rk4LaneWidth() { return HWY_DYNAMIC_DISPATCH(LaneWidth)(); }

void ApproachFirstSection(Rk4Lanes& lanes, double firstStep, double endStep)
{
    HWY_DYNAMIC_DISPATCH(Approach)(lanes, firstStep, endStep);
}

void AdvanceDrivePeriod(Rk4Lanes& lanes, std::size_t firstStep, std::size_t endStep)
{
    HWY_DYNAMIC_DISPATCH(AdvancePeriod)(lanes, firstStep, endStep);
}

std::vector<std::int64_t> AvailableVectorTargets()
{
#if (HWY_TARGETS & (HWY_TARGETS - 1)) == 0
    // One target compiled (the page's WebAssembly): it is the one there is,
    // and Highway's library, which finds the processor's, is not linked.
    return {HWY_TARGETS};
#else
    std::vector<std::int64_t> targets;
    for (std::int64_t bit = 1; bit != 0 && bit <= HWY_TARGETS; bit <<= 1) {
        if ((HWY_TARGETS & bit) != 0 && (hwy::SupportedTargets() & bit) != 0)
            targets.push_back(bit);
    }
    return targets;
#endif
}

const char* ChosenVectorTargetName() { return HWY_DYNAMIC_DISPATCH(TargetName)(); }

}  // namespace pendulum
#endif
