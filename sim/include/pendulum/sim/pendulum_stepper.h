#pragma once

#include <cmath>
#include <cstdint>

#include "pendulum/sim/extended.h"
#include "pendulum/sim/extended_literal.h"
#include "pendulum/sim/run_parameters.h"
#include "pendulum/sim/sine_cosine.h"

namespace pendulum {

// Divisor that counts half-turns in WrapAngle. It is 3.14159, not kPiRun, so
// a wrapped angle may pass +-pi by |Q| * 2.654e-6.
inline constexpr Extended kPiHalfTurn = 3.14159_ext;

struct PendulumState {
    double theta = 0;
    double omega = 0;
    double previousOmega = 0;
    double drivePhase = 0;
};

inline PendulumState MakePendulumState(const RunParameters& parameters)
{
    PendulumState state;
    state.theta = parameters.startTheta;
    state.omega = StoreDouble(kOmegaNudge + parameters.startOmega);
    state.drivePhase = 0;
    return state;
}

// The factors of a step that depend on the parameters alone, worked out once
// per run: each is the value the step's own expression gives, so the bits
// are the same as computing them at every step. With q = 0 the damping's
// division fails, and it fails where the step would divide, after the angle.
struct StepFactors {
    double driveFrequency = 0;
    Extended damping = 0;     // 1 - dt/q
    Extended driveScale = 0;  // A dt
    bool dampingFails = false;
};

// The drive's factor A dt.
inline Extended DriveScale(double forceAmplitude) { return forceAmplitude * static_cast<Extended>(kTimeStep); }

inline StepFactors MakeStepFactors(const RunParameters& parameters)
{
    const Extended dt = kTimeStep;
    StepFactors factors;
    factors.driveFrequency = parameters.driveFrequency;
    factors.dampingFails = parameters.qualityFactor == 0;
    if (!factors.dampingFails)
        factors.damping = 1 - Divide(dt, parameters.qualityFactor);
    factors.driveScale = DriveScale(parameters.forceAmplitude);
    return factors;
}

// The sine and cosine a step uses. The benchmark steps with others in their
// place, to compare them on the same arithmetic.
struct CorrectlyRoundedTrig {
    static Extended Sin(double x) { return pendulum::Sin(x); }
    static Extended Cos(double x) { return pendulum::Cos(x); }
};

// Steps 2 to 5 of a step, once the new drive phase is stored: the angle with
// the previous omega, then omega from the new angle and the drive term, the
// phase's cosine times A dt. Every intermediate stays 80-bit; only the state
// values are stored. The drive term is a product, which never fails (only
// stores, divisions and roundings check), so it may be worked out before the
// rest, or elsewhere.
template <class Trig = CorrectlyRoundedTrig>
void StepWithDriveTerm(PendulumState& state, const StepFactors& factors, Extended drive)
{
    const Extended dt = kTimeStep;
    state.previousOmega = state.omega;
    state.theta = StoreDouble(dt * state.previousOmega + state.theta);
    const Extended sineTerm = Trig::Sin(state.theta) * dt;
    if (factors.dampingFails) [[unlikely]]
        ThrowZeroDivide();  // dt / 0, dt being nonzero
    const Extended damped = factors.damping * state.previousOmega - sineTerm;
    state.omega = StoreDouble(damped + drive);
}

template <class Trig = CorrectlyRoundedTrig>
void StepWithDriveCosine(PendulumState& state, const StepFactors& factors, Extended driveCosine)
{
    StepWithDriveTerm<Trig>(state, factors, driveCosine * factors.driveScale);
}

// The drive phase after one more step: a running sum of stored doubles.
inline double AdvanceDrivePhase(double drivePhase, double driveFrequency)
{
    return StoreDouble(static_cast<Extended>(kTimeStep) * driveFrequency + drivePhase);
}

// One semi-implicit Euler step: the drive phase first, then the angle with the
// previous omega, then omega from the new angle and the new phase. The
// cosine is taken as soon as the phase is stored, so that it and the sine,
// which do not depend on each other, overlap in the processor; the values
// and their order of use are unchanged.
template <class Trig = CorrectlyRoundedTrig>
void StepPendulum(PendulumState& state, const StepFactors& factors)
{
    state.drivePhase = AdvanceDrivePhase(state.drivePhase, factors.driveFrequency);
    StepWithDriveCosine<Trig>(state, factors, Trig::Cos(state.drivePhase));
}

inline void StepPendulum(PendulumState& state, const RunParameters& parameters)
{
    StepPendulum(state, MakeStepFactors(parameters));
}

namespace detail {
// The half-turn count of an angle beyond +-pi, for WrapAngle's rare branch.
struct HalfTurns {
    bool odd;
    Extended magnitude;

    bool operator==(const HalfTurns&) const = default;
};

inline HalfTurns CountHalfTurns(double theta)
{
    const Extended quotient = theta / kPiHalfTurn;
    const std::int64_t count = TruncToInt64(quotient);
    // |Q| itself, exactly: the integer part of |quotient| without a libm call.
    const Extended magnitude = count < 0 ? -static_cast<Extended>(count) : static_cast<Extended>(count);
    return {(count & 1) != 0, magnitude};
}

// An angle beyond +-pi moved by its half-turn count, and by pi more when the
// count is odd.
inline double FoldHalfTurns(double theta, HalfTurns turns)
{
    const double pi = kPiRun;
    if (theta < -pi) {
        const Extended moved = turns.magnitude * pi + theta;
        return StoreDouble(turns.odd ? moved + pi : moved);
    }
    const Extended moved = theta - turns.magnitude * pi;
    return StoreDouble(turns.odd ? moved - pi : moved);
}
}  // namespace detail

// Folds the angle into about (-pi, pi] for plotting; kPiRun itself and -kPiRun
// give 0, as do angles of exactly 0.
inline double WrapAngle(double theta)
{
    const double pi = kPiRun;
    double result = 0;
    if (-pi < theta && theta < 0)
        result = theta;
    if (0 < theta && theta < pi)
        result = theta;
    if (theta < -pi || theta > pi) [[unlikely]]
        result = detail::FoldHalfTurns(theta, detail::CountHalfTurns(theta));
    return result;
}

// WrapAngle for a run's angles one after another: the same results, with a
// division only now and then instead of at every step. The half-turn count
// is a monotone function of theta (a quotient rounded to nearest, then
// truncated), so an angle between two angles of the same count has that
// count too. A run's angle moves by little each step, so with an angle's
// count the wrapping also works out the count a sixteenth of a radian on, in
// the direction the angle moves, and while the angle stays between the two
// it divides no more.
class AngleWrapping {
public:
    double Wrap(double theta)
    {
        if (!(theta < -kPiRun || theta > kPiRun))
            return WrapAngle(theta);
        if (!(theta >= low_ && theta <= high_)) [[unlikely]]
            Cover(theta);
        return detail::FoldHalfTurns(theta, turns_);
    }

private:
    static constexpr double kReach = 0.0625;
    // Far below the counts that leave int64, so that the probe cannot fail.
    static constexpr double kLargestProbed = 0x1p52;

    void Cover(double theta)
    {
        const bool upward = !(theta < low_);
        turns_ = detail::CountHalfTurns(theta);  // fails as WrapAngle would
        low_ = theta;
        high_ = theta;
        const double probe = upward ? theta + kReach : theta - kReach;
        if (!(std::fabs(probe) < kLargestProbed))
            return;
        if (detail::CountHalfTurns(probe) == turns_)
            (upward ? high_ : low_) = probe;
    }

    double low_ = 1;  // the angles [low_, high_] have turns_: none yet
    double high_ = 0;
    detail::HalfTurns turns_{};
};

}  // namespace pendulum
