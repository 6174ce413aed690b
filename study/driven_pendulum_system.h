#pragma once

// The continuous equations, for Boost.Odeint:
//   theta' = omega
//   omega' = -omega / q - sin theta + A cos(phi0 + f t)
// and, for the Lyapunov exponents, the variational equations of two tangent
// vectors u and v carried along: u' = J u with J = [[0, 1], [-cos theta, -1/q]].

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace pendulum {

using PhaseState = std::array<double, 2>;
// theta, omega, then u and v.
using TangentState = std::array<double, 6>;

// The drive at time t, computed.
struct ComputedDrive {
    double phase0 = 0;
    double frequency = 0;
    double operator()(double t) const { return std::cos(phase0 + frequency * t); }
};

// The drive cosines of a fixed step h that divides the period into n
// steps, from a time that is a section: Runge-Kutta's stages meet only the
// 2n phases phase0 + k pi / n (k counted in the drive's direction), whose
// cosines are taken once.
class DriveTable {
public:
    DriveTable(double phase0, double frequency, int stepsPerPeriod);
    const std::vector<double>& Cosines() const { return cosines_; }

private:
    std::vector<double> cosines_;
};

// The drive read from a table, for times that are multiples of h / 2 from
// the table's start, which a fixed-step integration from 0 produces. Small
// and cheap to copy, as Odeint passes systems by value.
class TabulatedDrive {
public:
    TabulatedDrive(const DriveTable& table, double step)
        : cosines_(table.Cosines().data())
        , count_(table.Cosines().size())
        , inverseHalfStep_(2 / step)
    {}
    double operator()(double t) const
    {
        // t >= 0: adding a half and truncating is rounding to nearest, and
        // cheaper than a call to lround in the stepper's innermost loop.
        auto k = static_cast<std::size_t>(t * inverseHalfStep_ + 0.5);  // NOLINT(bugprone-incorrect-roundings)
        if (k >= count_)                                                // only the period's last stage time, t = h n
            k -= count_;
        return cosines_[k];
    }

private:
    const double* cosines_;
    std::size_t count_;
    double inverseHalfStep_;
};

// The right-hand side shared by both systems.
template <class Drive>
struct PendulumForces {
    double inverseQ = 0;
    double amplitude = 0;
    Drive drive;

    double Acceleration(double theta, double omega, double t) const
    {
        return -omega * inverseQ - std::sin(theta) + amplitude * drive(t);
    }
};

template <class Drive>
struct DrivenPendulum {
    PendulumForces<Drive> forces;

    void operator()(const PhaseState& x, PhaseState& dxdt, double t) const
    {
        dxdt[0] = x[1];
        dxdt[1] = forces.Acceleration(x[0], x[1], t);
    }
};

template <class Drive>
struct DrivenPendulumWithTangents {
    PendulumForces<Drive> forces;

    void operator()(const TangentState& x, TangentState& dxdt, double t) const
    {
        const double c = std::cos(x[0]);
        dxdt[0] = x[1];
        dxdt[1] = forces.Acceleration(x[0], x[1], t);
        dxdt[2] = x[3];
        dxdt[3] = -c * x[2] - forces.inverseQ * x[3];
        dxdt[4] = x[5];
        dxdt[5] = -c * x[4] - forces.inverseQ * x[5];
    }
};

}  // namespace pendulum
