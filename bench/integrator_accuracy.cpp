// How far each integrator's section points lie from the converged attractor,
// and what a drive period costs: the periodic attractors at A = 1.35, 1.45
// and 1.47 (q = 2, f = 2/3, start (1, 1)), each point compared with the
// nearest point of a Dormand-Prince reference at tolerance 1e-13. Prints a
// Markdown table, the one in docs/pendulum-plot.md.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "bench/classic_pendulum.h"
#include "pendulum/study/lyapunov.h"
#include "pendulum/study/section.h"

namespace pendulum {
namespace {

// Eight recorded periods go a whole number of times round an orbit of period 1, 2, 4 or 8, so each
// of its section points is met at least once.
constexpr std::int64_t kTransient = 300;
constexpr std::int64_t kRecorded = 8;

struct Timed {
    std::vector<SectionPoint> points;
    // Averaged over the skipped periods as well as the recorded ones.
    double secondsPerPeriod = 0;
};

Timed Run(double amplitude, const Integrator& integrator)
{
    const RunParameters parameters = ClassicPendulum(amplitude);
    SectionOptions section;
    section.skipPeriods = kTransient;
    section.periods = kRecorded;
    Timed timed;
    const auto start = std::chrono::steady_clock::now();
    RunSectionStudy(
        parameters, section, integrator, MakePendulumState(parameters),
        [&](const SectionPoint& point) { timed.points.push_back(point); }, [](std::int64_t) {});
    // The transient is integrated like the rest, so the elapsed time is shared among all 308
    // periods, not just the 8 recorded.
    timed.secondsPerPeriod = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                             static_cast<double>(kTransient + kRecorded);
    return timed;
}

double Distance(const SectionPoint& a, const SectionPoint& b)
{
    // The remainder folds the difference into [-pi, pi], so angles of 3.1 and -3.1 count as about
    // 0.083 apart rather than 6.2.
    const double dTheta = std::remainder(a.theta - b.theta, 2 * M_PI);
    return std::hypot(dTheta, a.omega - b.omega);
}

// The largest distance from a point to the nearest reference point.
double ErrorAgainst(const std::vector<SectionPoint>& points, const std::vector<SectionPoint>& reference)
{
    // Points are matched by nearness, not by index, because two integrators may settle on the same
    // orbit a drive period out of step. No points give 0; an empty reference gives infinity.
    double worst = 0;
    for (const SectionPoint& point : points) {
        double nearest = std::numeric_limits<double>::infinity();
        for (const SectionPoint& target : reference)
            nearest = std::min(nearest, Distance(point, target));
        worst = std::max(worst, nearest);
    }
    return worst;
}

}  // namespace
}  // namespace pendulum

int main()
{
    using namespace pendulum;
    // A 0 fills the setting that is not being varied for the integrator named.
    const auto named = [](std::string_view name, int stepsPerPeriod, double tolerance) {
        Integrator integrator = IntegratorNamed(name).value();
        integrator.stepsPerPeriod = stepsPerPeriod;
        integrator.tolerance = tolerance;
        return integrator;
    };
    // Ten times tighter than the tightest adaptive row below, 1e-12, so that row still has
    // something to be measured against.
    const Integrator reference = named("adaptive", 0, 1e-13);
    std::vector<Integrator> integrators;
    integrators.push_back(named("exact", 0, 0));
    for (const int n : {50, 100, 200, 400, 800})
        integrators.push_back(named("rk4", n, 0));
    for (const double tolerance : {1e-6, 1e-8, 1e-10, 1e-12})
        integrators.push_back(named("adaptive", 0, tolerance));

    std::printf("| integrator | error at 1.35 | at 1.45 | at 1.47 | cost per drive period |\n|---|---|---|---|---|\n");
    // Computed once, in the same order of amplitudes as the inner loop below, which finds its
    // reference by the counter k.
    std::vector<std::vector<SectionPoint>> references;
    for (const double amplitude : {1.35, 1.45, 1.47})
        references.push_back(Run(amplitude, reference).points);
    for (const Integrator& integrator : integrators) {
        std::printf("| %s |", IntegratorDescription(integrator).c_str());
        double cost = 0;
        int k = 0;
        for (const double amplitude : {1.35, 1.45, 1.47}) {
            const Timed timed = Run(amplitude, integrator);
            std::printf(" %.1e |", ErrorAgainst(timed.points, references[static_cast<std::size_t>(k++)]));
            // Each of the three amplitudes adds a third, which makes the printed cost their mean.
            cost += timed.secondsPerPeriod / 3;
        }
        std::printf(" %.3g us |\n", cost * 1e6);
        // Flushed so that a finished row shows at once, even when the output goes to a file or a
        // pipe.
        std::fflush(stdout);
    }
}
