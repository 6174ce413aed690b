// Unstable periodic orbits from the close returns of a chaotic attractor.
#include "pendulum/study/unstable_orbits.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <tuple>

#include "orbit_equations.h"
#include "pendulum/study/ordered_runner.h"
#include "pendulum/study/section.h"
#include "pendulum/study/study_request.h"

namespace pendulum {
namespace {

constexpr double kTwoPiDouble = 2 * std::numbers::pi;
// Two orbits sharing a point within this are one.
constexpr double kSameOrbit = 1e-6;

// A first guess for Newton's method: a recorded point that nearly repeats after `period` drive
// periods, and the whole turns theta makes meanwhile.
struct Seed {
    int period = 0;
    std::int64_t turns = 0;
    PhaseState x{};
};

double ReturnDistance(const SectionPoint& from, const SectionPoint& to)
{
    return std::max(std::fabs(WrappedAngle(to.theta - from.theta)), std::fabs(to.omega - from.omega));
}

// The closest returns after `period` periods, the closest first.
std::vector<Seed> SeedsFor(const std::vector<SectionPoint>& points, int period, const UnstableOrbitOptions& options)
{
    std::vector<std::pair<double, std::size_t>> returns;
    const auto p = static_cast<std::size_t>(period);
    // Adding to i rather than subtracting from the unsigned size avoids wrapping round when there
    // are fewer points than the period.
    for (std::size_t i = 0; i + p < points.size(); ++i) {
        const double distance = ReturnDistance(points[i], points[i + p]);
        if (distance <= options.closestReturn)
            returns.emplace_back(distance, i);
    }
    const std::size_t count = std::min(returns.size(), static_cast<std::size_t>(options.seedsPerPeriod));
    // Only the seeds to be used are put in order. Equal distances fall back on the lower index, so
    // the choice is repeatable.
    std::partial_sort(returns.begin(), returns.begin() + static_cast<std::ptrdiff_t>(count), returns.end());
    std::vector<Seed> seeds;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = returns[k].second;
        // The wrapped angle has lost its full turns, so the unwrapped one is used. A close return
        // is nearly a whole number of turns: an advance of 12.6 gives 2.005, rounded to 2.
        const double turned = (points[i + p].unwrappedTheta - points[i].unwrappedTheta) / kTwoPiDouble;
        seeds.push_back({period, std::llround(turned), {points[i].theta, points[i].omega}});
    }
    return seeds;
}

// The orbit's points from the one of least theta (then omega), so that an
// orbit reads the same whichever seed found it.
void BeginAtLeast(PeriodicOrbit& orbit)
{
    const auto least = std::min_element(orbit.points.begin(), orbit.points.end(), [](const auto& a, const auto& b) {
        return std::tie(a.theta, a.omega) < std::tie(b.theta, b.omega);
    });
    // Rotating, not sorting, keeps the points in the order the orbit visits them.
    std::rotate(orbit.points.begin(), least, orbit.points.end());
}

// One point of b is compared with all of a, because two nearly equal least thetas can make the
// same orbit begin at different points. Both orbits need at least one point.
bool SameOrbit(const PeriodicOrbit& a, const PeriodicOrbit& b)
{
    if (a.period != b.period || a.turns != b.turns)
        return false;
    const OrbitPoint& first = b.points.front();
    return std::any_of(a.points.begin(), a.points.end(), [&first](const OrbitPoint& point) {
        return std::fabs(WrappedAngle(point.theta - first.theta)) < kSameOrbit &&
               std::fabs(point.omega - first.omega) < kSameOrbit;
    });
}

}  // namespace

void CheckUnstableOrbitRequest(const RunParameters& parameters, const UnstableOrbitOptions& options)
{
    if (options.maxPeriod < 1 || options.maxPeriod > 64)
        throw StudyRequestError("the longest period looked for must be from 1 to 64, not " +
                                std::to_string(options.maxPeriod));
    CheckOrbitRequest(parameters, options.orbit, options.maxPeriod);
    // This leaves even the longest period as many pairs to compare as its own length: 16 points
    // and period 8 give 8 pairs.
    if (options.periods < 2 * std::int64_t{options.maxPeriod})
        throw StudyRequestError("the attractor needs at least twice the longest period in recorded periods");
    CheckStudyLength(parameters.driveFrequency, options.skipPeriods + options.periods, options.orbit.integrator);
    if (options.seedsPerPeriod < 1)
        throw StudyRequestError("each period needs at least one seed");
    // The negated test catches NaN; an infinite distance would let every pair pass as a close
    // return.
    if (!(options.closestReturn > 0) || !std::isfinite(options.closestReturn))
        throw StudyRequestError("a close return needs a distance above 0");
}

// Records the attractor, takes its closest returns as seeds, solves each for an exact orbit and
// keeps the distinct ones. A RunError in the attractor's run ends the whole search.
UnstableOrbitSearch FindUnstableOrbits(const RunParameters& parameters, const UnstableOrbitOptions& options,
                                       const std::function<void(std::int64_t done, std::int64_t total)>& onProgress)
{
    CheckUnstableOrbitRequest(parameters, options);
    UnstableOrbitSearch search;
    std::vector<SectionPoint> points;
    SectionOptions section;
    section.phase = options.orbit.phase;
    section.skipPeriods = options.skipPeriods;
    section.periods = options.periods;
    section.control = options.orbit.control;
    RunSectionStudy(
        parameters, section, options.orbit.integrator, MakePendulumState(parameters),
        [&points](const SectionPoint& point) { points.push_back(point); }, [](std::int64_t) {});
    search.attractor.reserve(points.size());
    for (const SectionPoint& point : points)
        search.attractor.push_back({point.theta, point.omega});

    std::vector<Seed> seeds;
    for (int period = 1; period <= options.maxPeriod; ++period) {
        const std::vector<Seed> more = SeedsFor(points, period, options);
        seeds.insert(seeds.end(), more.begin(), more.end());
    }
    search.seeds = static_cast<std::int64_t>(seeds.size());
    search.jobs = EffectiveJobs(options.jobs, search.seeds);
    std::int64_t done = 0;
    RunOrdered(
        {0, search.seeds}, options.jobs,
        [&](std::int64_t index) -> std::optional<PeriodicOrbit> {
            const Seed& seed = seeds[static_cast<std::size_t>(index)];
            // Each seed gets its own equations, so the jobs share only data they read.
            OrbitEquations equations(parameters, options.orbit, seed.period);
            // Set before solving, since an orbit that turns over comes back to theta plus whole
            // turns, not to theta itself.
            equations.SetTurns(seed.turns);
            const NewtonResult solved = SolveNewton(equations, seed.x);
            if (!solved.converged)
                return std::nullopt;
            OrbitFound found = OrbitThrough(equations, solved.x, solved.image, solved.iterations);
            // An orbit of period 1 also closes after 2 periods, so a seed can converge to a
            // shorter orbit than it stands for. Such a result is dropped; the shorter period has
            // seeds of its own.
            if (found.smallestPeriod != seed.period)
                return std::nullopt;
            // Needed before the orbit is handed on, because the final sort reads the first point
            // as the least theta.
            BeginAtLeast(found.orbit);
            return std::move(found.orbit);
        },
        [&](std::int64_t, std::optional<PeriodicOrbit>&& orbit) {
            // The first orbit found is kept and later copies are dropped.
            if (orbit && std::none_of(search.orbits.begin(), search.orbits.end(),
                                      [&orbit](const PeriodicOrbit& known) { return SameOrbit(known, *orbit); }))
                search.orbits.push_back(std::move(*orbit));
            // Seeds that gave no orbit count as well, so progress reaches the total.
            onProgress(++done, search.seeds);
        },
        options.orbit.control);
    // Shorter periods come first, then smaller least theta; ties stay in the order found.
    std::stable_sort(search.orbits.begin(), search.orbits.end(), [](const PeriodicOrbit& a, const PeriodicOrbit& b) {
        return std::tie(a.period, a.points.front().theta) < std::tie(b.period, b.points.front().theta);
    });
    return search;
}

}  // namespace pendulum
