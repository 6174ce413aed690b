// The floor the study's bifurcation diagram is measured against: the same
// job written plainly on Boost.Odeint, one trajectory after another on one
// thread, with libm's sine and cosine. 500 amplitudes from 1.0 by 0.001,
// q = 2, drive frequency 2/3, start (1, 1) at drive phase 0; classical
// Runge-Kutta with 200 steps a drive period; 200 transient periods, then a
// section point at each of 200 more. Prints the points' count and a sum of
// them, so that nothing is left out, and the CPU time it took.
#include <boost/numeric/odeint.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <numbers>

namespace {

using State = std::array<double, 2>;

struct DrivenPendulum {
    double inverseQ;
    double amplitude;
    double frequency;

    void operator()(const State& x, State& dxdt, double t) const
    {
        dxdt[0] = x[1];
        dxdt[1] = -x[1] * inverseQ - std::sin(x[0]) + amplitude * std::cos(frequency * t);
    }
};

}  // namespace

int main()
{
    namespace odeint = boost::numeric::odeint;
    constexpr int kValues = 500;
    constexpr int kTransient = 200;
    constexpr int kRecorded = 200;
    constexpr int kStepsPerPeriod = 200;
    constexpr double kFrequency = 2.0 / 3.0;
    const double period = 2 * std::numbers::pi / kFrequency;
    const double step = period / kStepsPerPeriod;

    const std::clock_t start = std::clock();
    long points = 0;
    double sum = 0;
    for (int value = 0; value < kValues; ++value) {
        const DrivenPendulum system{0.5, 1.0 + 0.001 * value, kFrequency};
        odeint::runge_kutta4<State> stepper;
        State x{1, 1};
        for (int n = 0; n < kTransient + kRecorded; ++n) {
            odeint::integrate_n_steps(stepper, system, x, n * period, step, kStepsPerPeriod);
            if (n >= kTransient) {
                sum += std::remainder(x[0], 2 * std::numbers::pi) + x[1];
                ++points;
            }
        }
    }
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    std::printf("%ld points, sum %.6f, %.3f s of CPU\n", points, sum, seconds);
}
