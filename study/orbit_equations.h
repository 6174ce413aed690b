#pragma once

// What finding, following and searching periodic orbits share: the map P^k
// of an orbit with its residual and derivatives, Newton on it, and what an
// orbit's point says about it (its section points, multipliers, stability).

#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "integrator_work.h"
#include "pendulum/study/periodic_orbit.h"

namespace pendulum {

// The parameter a field moves, kNone for one that moves none of the map's.
MapParameter MapParameterOfField(int field);
double ParameterValue(const RunParameters& parameters, MapParameter parameter);
void SetParameterValue(RunParameters& parameters, MapParameter parameter, double value);

// P^k(x) - x - (2 pi m, 0) = 0 for an orbit of period k with m turns, at
// parameters whose `parameter` continuation may move.
class OrbitEquations {
public:
    OrbitEquations(const RunParameters& parameters, const OrbitOptions& options, int period,
                   MapParameter parameter = MapParameter::kNone);

    int Period() const { return period_; }
    std::int64_t Turns() const { return turns_; }
    void SetTurns(std::int64_t turns) { turns_ = turns; }
    const RunParameters& Parameters() const { return parameters_; }
    const OrbitOptions& Options() const { return options_; }
    MapParameter Parameter() const { return parameter_; }
    double ParameterValue() const { return pendulum::ParameterValue(parameters_, parameter_); }
    void SetParameterValue(double value) { pendulum::SetParameterValue(parameters_, parameter_, value); }
    // Another parameter, which a curve in two moves as well.
    void SetParameterValue(MapParameter parameter, double value)
    {
        pendulum::SetParameterValue(parameters_, parameter, value);
    }

    // P^k from x with its derivatives (by `parameter`, or none).
    MapImage Image(const PhaseState& x, MapParameter parameter) const;
    MapImage Image(const PhaseState& x) const { return Image(x, parameter_); }
    // Over `periods` periods rather than the orbit's, without derivatives.
    PhaseState Advance(const PhaseState& x, std::int64_t periods) const;
    PhaseState Residual(const MapImage& image, const PhaseState& x) const;
    // The turns P^k makes from x, to the nearest whole one.
    std::int64_t TurnsFrom(const MapImage& image, const PhaseState& x) const;

private:
    RunParameters parameters_;
    OrbitOptions options_;
    const IntegratorWork* work_;
    int period_;
    std::int64_t turns_ = 0;
    MapParameter parameter_;
};

struct NewtonResult {
    PhaseState x{};
    MapImage image;  // at x
    int iterations = 0;
    double residual = 0;
    bool converged = false;
};

// Newton at fixed parameters from x, each step cut back until the residual
// falls (or the step is 1/128 of Newton's): it ends converged once a step is
// below rounding and the residual small, unconverged after the options'
// iterations, a singular Jacobian or a state that left the doubles.
NewtonResult SolveNewton(const OrbitEquations& equations, PhaseState x);

// The largest absolute component.
double MaxNorm(const PhaseState& x);

// The eigenvalues of a Jacobian whose determinant is known accurately:
// the larger from the trace, the other so that their product is the
// determinant.
std::array<std::complex<double>, 2> MultipliersOf(const MapImage& image);
OrbitStability StabilityOf(const std::array<std::complex<double>, 2>& multipliers);

// The orbit through x (a converged solution, its image at hand): its points
// wrapped, its multipliers and stability. Its smallest period, when it is
// shorter than the equations' (the orbit repeats sooner), is that.
struct OrbitFound {
    PeriodicOrbit orbit;
    int smallestPeriod = 0;
};
OrbitFound OrbitThrough(const OrbitEquations& equations, const PhaseState& x, const MapImage& image, int iterations);

// An angle wrapped to (-pi, pi] with the true pi.
double WrappedAngle(double theta);

// Solves a x = b for a small square matrix by rows, with partial pivoting;
// false when it is singular or the solution is not finite.
template <std::size_t N>
bool SolveSquare(std::array<std::array<double, N>, N> a, std::array<double, N> b, std::array<double, N>& x)
{
    for (std::size_t column = 0; column < N; ++column) {
        std::size_t pivot = column;
        for (std::size_t row = column + 1; row < N; ++row) {
            if (std::fabs(a[row][column]) > std::fabs(a[pivot][column]))
                pivot = row;
        }
        if (a[pivot][column] == 0 || !std::isfinite(a[pivot][column]))
            return false;
        std::swap(a[pivot], a[column]);
        std::swap(b[pivot], b[column]);
        for (std::size_t row = column + 1; row < N; ++row) {
            const double factor = a[row][column] / a[column][column];
            for (std::size_t k = column; k < N; ++k)
                a[row][k] -= factor * a[column][k];
            b[row] -= factor * b[column];
        }
    }
    for (std::size_t row = N; row-- > 0;) {
        double sum = b[row];
        for (std::size_t k = row + 1; k < N; ++k)
            sum -= a[row][k] * x[k];
        x[row] = sum / a[row][row];
    }
    for (const double value : x) {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

// det(M + I) = (1 + mu1)(1 + mu2), zero at a doubling, or det(M - I), zero
// at a fold: smooth along a branch, where the multipliers need not be.
double SpecialTestFunction(const MapImage& image, bool doubling);
// How far the multiplier nearest -1 (doubling) or +1 is from it.
double MultiplierGap(const MapImage& image, bool doubling);

}  // namespace pendulum
