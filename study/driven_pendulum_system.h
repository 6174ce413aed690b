#pragma once

// The continuous equations, for Boost.Odeint:
//   theta' = omega
//   omega' = -omega / q - sin theta + A cos(phi0 + f t)
// and, for the Lyapunov exponents, the variational equations of two tangent
// vectors u and v carried along: u' = J u with J = [[0, 1], [-cos theta, -1/q]].

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "double_sine_cosine.h"

namespace pendulum {

using PhaseState = std::array<double, 2>;
// theta, omega, then u and v.
using TangentState = std::array<double, 6>;

// The drive at time t, computed.
struct ComputedDrive {
    double phase0 = 0;
    double frequency = 0;
    double operator()(double t) const { return DoubleCos(phase0 + frequency * t); }
};

// The drive's cosine at half step k of a period of n steps from a time
// that is a section: Runge-Kutta's stages with a fixed step h that divides
// the period meet only the 2n phases phase0 + k pi / n (k counted in the
// drive's direction, from 0 to 2n - 1).
double DriveCosine(double phase0, double frequency, int stepsPerPeriod, std::size_t halfStep);

// Those cosines, taken once where they fit in a few megabytes; a longer
// period's are worked out as they are asked for, with the same bits.
class DriveTable {
public:
    // Half steps beyond this are not kept.
    static constexpr std::size_t kMostKept = std::size_t{1} << 19;

    DriveTable(double phase0, double frequency, int stepsPerPeriod);
    std::size_t HalfSteps() const { return 2 * static_cast<std::size_t>(stepsPerPeriod_); }
    double Cosine(std::size_t halfStep) const
    {
        return cosines_.empty() ? DriveCosine(phase0_, frequency_, stepsPerPeriod_, halfStep) : cosines_[halfStep];
    }

private:
    double phase0_;
    double frequency_;
    int stepsPerPeriod_;
    std::vector<double> cosines_;
};

// The drive read from a table, for times that are multiples of h / 2 from
// the table's start, which a fixed-step integration from 0 produces. Small
// and cheap to copy, as Odeint passes systems by value.
class TabulatedDrive {
public:
    TabulatedDrive(const DriveTable& table, double step)
        : table_(&table)
        , count_(table.HalfSteps())
        , inverseHalfStep_(2 / step)
    {}
    double operator()(double t) const
    {
        // t >= 0: adding a half and truncating is rounding to nearest, and
        // cheaper than a call to lround in the stepper's innermost loop.
        auto k = static_cast<std::size_t>(t * inverseHalfStep_ + 0.5);  // NOLINT(bugprone-incorrect-roundings)
        if (k >= count_)                                                // only the period's last stage time, t = h n
            k -= count_;
        return table_->Cosine(k);
    }

private:
    const DriveTable* table_;
    std::size_t count_;
    double inverseHalfStep_;
};

// The right-hand side shared by both systems.
template <class Drive>
struct PendulumForces {
    double inverseQ = 0;
    double amplitude = 0;
    Drive drive;

    double Acceleration(double sineOfTheta, double omega, double t) const
    {
        return -omega * inverseQ - sineOfTheta + amplitude * drive(t);
    }
};

template <class Drive>
struct DrivenPendulum {
    PendulumForces<Drive> forces;

    void operator()(const PhaseState& x, PhaseState& dxdt, double t) const
    {
        dxdt[0] = x[1];
        dxdt[1] = forces.Acceleration(DoubleSin(x[0]), x[1], t);
    }
};

template <class Drive>
struct DrivenPendulumWithTangents {
    PendulumForces<Drive> forces;

    void operator()(const TangentState& x, TangentState& dxdt, double t) const
    {
        const SineAndCosine angle = DoubleSineCosine(x[0]);
        const double c = angle.cosine;
        dxdt[0] = x[1];
        dxdt[1] = forces.Acceleration(angle.sine, x[1], t);
        dxdt[2] = x[3];
        dxdt[3] = -c * x[2] - forces.inverseQ * x[3];
        dxdt[4] = x[5];
        dxdt[5] = -c * x[4] - forces.inverseQ * x[5];
    }
};

// theta, omega; the Jacobian of (theta, omega) by the start's, by rows; and
// their derivatives by one parameter.
using SensitivityState = std::array<double, 8>;

// Which parameter a map's derivative is taken in.
enum class MapParameter : std::uint8_t { kNone, kForceAmplitude, kDriveFrequency, kQualityFactor };

// The equations with their sensitivities: the Jacobian X by the start,
// X' = J X, and the derivative p by one parameter, p' = J p + the
// equations' own derivative by it. For the drive frequency f the period
// scales with 1 / f while the drive's phases at the steps do not (they are
// the table's), so p' = J p - x' / f. Runge-Kutta applied to these is the
// derivative of Runge-Kutta's map, to rounding: Newton on it converges as
// on the map itself.
template <class Drive>
struct DrivenPendulumWithSensitivities {
    PendulumForces<Drive> forces;
    MapParameter parameter = MapParameter::kNone;
    double driveFrequency = 0;

    void operator()(const SensitivityState& x, SensitivityState& dxdt, double t) const
    {
        const SineAndCosine angle = DoubleSineCosine(x[0]);
        const double c = angle.cosine;
        const double drive = forces.drive(t);
        dxdt[0] = x[1];
        dxdt[1] = -x[1] * forces.inverseQ - angle.sine + forces.amplitude * drive;
        for (std::size_t column = 0; column < 2; ++column) {
            dxdt[2 + column] = x[4 + column];
            dxdt[4 + column] = -c * x[2 + column] - forces.inverseQ * x[4 + column];
        }
        dxdt[6] = x[7];
        dxdt[7] = -c * x[6] - forces.inverseQ * x[7];
        switch (parameter) {
        case MapParameter::kNone:
            break;
        case MapParameter::kForceAmplitude:
            dxdt[7] += drive;
            break;
        case MapParameter::kQualityFactor:
            dxdt[7] += x[1] * forces.inverseQ * forces.inverseQ;
            break;
        case MapParameter::kDriveFrequency:
            dxdt[6] -= dxdt[0] / driveFrequency;
            dxdt[7] -= dxdt[1] / driveFrequency;
            break;
        }
    }
};

}  // namespace pendulum
