// Periodic orbits held to a computation of the tests' own: classical
// Runge-Kutta in long double with the variational equations, its drive from
// cosl at each stage's time, and Newton on it, which shares nothing with the
// library's map but the equations.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "pendulum/sim/run_fields.h"
#include "pendulum/study/continuation.h"
#include "pendulum/study/periodic_orbit.h"
#include "pendulum/study/study_request.h"
#include "pendulum/study/sweep.h"
#include "pendulum/study/unstable_orbits.h"

namespace pendulum {
namespace {

using Long = long double;
constexpr Long kTwoPiLong = 2 * std::numbers::pi_v<long double>;
constexpr int kForceAmplitude = 5;
constexpr int kDriveFrequency = 2;

// q = 2 and the drive frequency 2/3 of the classic studies of this pendulum.
RunParameters At(double amplitude, double frequency = 2.0 / 3)
{
    RunParameters parameters = ReadRunParameters(DefaultFieldTexts(), ".");
    parameters.forceAmplitude = amplitude;
    parameters.driveFrequency = frequency;
    return parameters;
}

OrbitOptions Rk4(int stepsPerPeriod)
{
    OrbitOptions options;
    options.integrator = *IntegratorNamed("rk4");
    options.integrator.stepsPerPeriod = stepsPerPeriod;
    return options;
}

// The tests' own map over `periods` drive periods from a section at phase
// 0: the end, and the Jacobian by the start.
struct OwnImage {
    std::array<Long, 2> x{};
    std::array<Long, 4> jacobian{};
};

OwnImage OwnMap(const RunParameters& parameters, int stepsPerPeriod, std::array<Long, 2> start, int periods)
{
    const Long q = parameters.qualityFactor;
    const Long amplitude = parameters.forceAmplitude;
    const Long f = parameters.driveFrequency;
    const Long h = kTwoPiLong / std::fabs(f) / stepsPerPeriod;
    using State = std::array<Long, 6>;  // theta, omega, then the Jacobian by rows
    const auto rates = [&](const State& s, Long t) {
        const Long c = std::cos(s[0]);
        return State{s[1],
                     -s[1] / q - std::sin(s[0]) + amplitude * std::cos(f * t),
                     s[4],
                     s[5],
                     -c * s[2] - s[4] / q,
                     -c * s[3] - s[5] / q};
    };
    State s{start[0], start[1], 1, 0, 0, 1};
    for (int period = 0; period < periods; ++period) {
        for (int i = 0; i < stepsPerPeriod; ++i) {
            const Long t = i * h;
            const auto along = [&s](const State& k, Long share) {
                State moved = s;
                for (std::size_t j = 0; j < moved.size(); ++j)
                    moved[j] += share * k[j];
                return moved;
            };
            const State k1 = rates(s, t);
            const State k2 = rates(along(k1, h / 2), t + h / 2);
            const State k3 = rates(along(k2, h / 2), t + h / 2);
            const State k4 = rates(along(k3, h), t + h);
            for (std::size_t j = 0; j < s.size(); ++j)
                s[j] += h / 6 * (k1[j] + 2 * k2[j] + 2 * k3[j] + k4[j]);
        }
    }
    return {{s[0], s[1]}, {s[2], s[3], s[4], s[5]}};
}

// The tests' own orbit by Newton from a point, with the turns it makes.
struct OwnOrbit {
    std::array<Long, 2> x{};
    std::array<Long, 4> jacobian{};
    bool converged = false;
};

OwnOrbit OwnNewton(const RunParameters& parameters, int stepsPerPeriod, std::array<Long, 2> x, int period)
{
    OwnImage image = OwnMap(parameters, stepsPerPeriod, x, period);
    const Long turns = std::round((image.x[0] - x[0]) / kTwoPiLong);
    for (int iteration = 0; iteration < 30; ++iteration) {
        const Long r0 = image.x[0] - x[0] - kTwoPiLong * turns;
        const Long r1 = image.x[1] - x[1];
        const Long a = image.jacobian[0] - 1;
        const Long b = image.jacobian[1];
        const Long c = image.jacobian[2];
        const Long d = image.jacobian[3] - 1;
        const Long determinant = a * d - b * c;
        const Long step0 = (-d * r0 + b * r1) / determinant;
        const Long step1 = (c * r0 - a * r1) / determinant;
        x = {x[0] + step0, x[1] + step1};
        image = OwnMap(parameters, stepsPerPeriod, x, period);
        if (std::max(std::fabs(step0), std::fabs(step1)) < 1e-15L)
            return {x, image.jacobian, true};
    }
    return {x, image.jacobian, false};
}

// 1 + the real multiplier nearest -1 of the tests' own orbit.
Long OwnDoublingGap(const std::array<Long, 4>& m)
{
    const Long trace = m[0] + m[3];
    const Long determinant = m[0] * m[3] - m[1] * m[2];
    const Long root = std::sqrt(std::max<Long>(trace * trace - 4 * determinant, 0));
    const Long first = (trace - root) / 2;
    const Long second = (trace + root) / 2;
    return std::fabs(first + 1) < std::fabs(second + 1) ? first + 1 : second + 1;
}

PeriodicOrbit RunningOrbit(int stepsPerPeriod = 200)
{
    return FindPeriodicOrbit(At(1.35), Rk4(stepsPerPeriod), 1, {-0.05, 0.76});
}

TEST(PeriodicOrbitTest, TheRunningOrbitReturnsToItselfUnderAnIndependentIntegration)
{
    const PeriodicOrbit orbit = RunningOrbit();
    ASSERT_EQ(orbit.period, 1);
    EXPECT_EQ(orbit.turns, -1);
    EXPECT_EQ(orbit.stability, OrbitStability::kStable);
    const OrbitPoint& point = orbit.points[0];
    const OwnImage image = OwnMap(At(1.35), 200, {point.theta, point.omega}, 1);
    EXPECT_NEAR(static_cast<double>(image.x[0]) + 2 * std::numbers::pi, point.theta, 1e-12);
    EXPECT_NEAR(static_cast<double>(image.x[1]), point.omega, 1e-12);
    // The same multipliers from the independent Jacobian.
    const Long trace = image.jacobian[0] + image.jacobian[3];
    EXPECT_NEAR(2 * orbit.multipliers[0].real(), static_cast<double>(trace), 1e-10);
    EXPECT_NEAR(orbit.MultiplierProduct(),
                static_cast<double>(image.jacobian[0] * image.jacobian[3] - image.jacobian[1] * image.jacobian[2]),
                1e-12);
}

// The cascade of the running orbit at q = 2, f = 2/3, through period 16.
ContinuationSummary Cascade(int stepsPerPeriod, double high, int maxPeriod, std::vector<BranchPoint>* points = nullptr)
{
    ContinuationOptions options;
    options.orbit = Rk4(stepsPerPeriod);
    options.field = kForceAmplitude;
    options.low = 1.3;
    options.high = high;
    options.cascade = true;
    options.maxPeriod = maxPeriod;
    return FollowBranch(At(1.35), options, RunningOrbit(stepsPerPeriod), [points](const BranchPoint& point) {
        if (points)
            points->push_back(point);
    });
}

std::vector<BranchPoint> Doublings(const ContinuationSummary& summary)
{
    std::vector<BranchPoint> doublings;
    for (const BranchPoint& point : summary.specialPoints) {
        if (point.kind == BranchPointKind::kPeriodDoubling &&
            std::none_of(doublings.begin(), doublings.end(),
                         [&point](const BranchPoint& known) { return known.branch == point.branch; }))
            doublings.push_back(point);
    }
    return doublings;
}

// At 1600 steps a period the doublings have converged to well below 1e-10
// (docs/periodic-orbits.md); each is then held to the tests' own orbit at
// 3200 steps on either side of it: its multiplier passes -1 within 1e-8.
TEST(PeriodicOrbitTest, TheCascadesFirstFourDoublingsAgreeWithAnIndependentComputationTo1e8)
{
    const std::vector<BranchPoint> doublings = Doublings(Cascade(1600, 1.4775, 8));
    ASSERT_GE(doublings.size(), 4u);
    const double expected[] = {1.4248732472061, 1.4598246038433, 1.4763487570819, 1.4774969558023};
    for (std::size_t n = 0; n < 4; ++n) {
        const BranchPoint& doubling = doublings[n];
        EXPECT_EQ(doubling.orbit.period, 1 << n);
        EXPECT_NEAR(doubling.parameter, expected[n], 1e-11) << n;
        EXPECT_LT(std::abs(doubling.orbit.multipliers[0] + 1.0), 1e-10) << n;
        Long gaps[2];
        for (int side = 0; side < 2; ++side) {
            const OrbitPoint& point = doubling.orbit.points[0];
            const OwnOrbit own = OwnNewton(At(doubling.parameter + (side == 0 ? -1e-8 : 1e-8)), 3200,
                                           {point.theta, point.omega}, doubling.orbit.period);
            ASSERT_TRUE(own.converged) << n;
            gaps[side] = OwnDoublingGap(own.jacobian);
        }
        EXPECT_LT(gaps[0] * gaps[1], 0) << "doubling " << n << " at " << doubling.parameter;
    }
}

// The product of the multipliers is e^(-k T / q) to the integrator's error,
// which per period is about 4.4e-7 at 200 steps and, as h^4, 1.7e-9 at 800.
TEST(PeriodicOrbitTest, TheMultipliersProductIsTheEquationsAlongEveryBranch)
{
    for (const auto& [steps, perPeriod] : {std::pair{200, 6e-7}, std::pair{800, 3e-9}}) {
        std::vector<BranchPoint> points;
        const ContinuationSummary summary = Cascade(steps, 1.4776, 16, &points);
        ASSERT_GE(summary.branches.size(), 5u);
        for (const BranchPoint& point : points) {
            const double expected = ContinuousMultiplierProduct(At(point.parameter), point.orbit.period);
            EXPECT_NEAR(point.orbit.MultiplierProduct() / expected, 1, perPeriod * point.orbit.period)
                << "period " << point.orbit.period << " at " << point.parameter << ", " << steps << " steps";
        }
    }
}

// The attractor's period from the same start, at one value.
int SweptPeriod(const RunParameters& parameters, const OrbitPoint& start, double amplitude)
{
    SweepRequest request;
    request.parameters = parameters;
    request.parameters.startTheta = start.theta;
    request.parameters.startOmega = start.omega;
    request.integrator = Rk4(200).integrator;
    request.section.skipPeriods = 4000;
    request.section.periods = 128;
    request.periodTolerance = 1e-4;
    request.field = kForceAmplitude;
    request.range = MakeSweepRange(amplitude, amplitude, 1);
    int cycle = -1;
    RunSweep(request, [&cycle](SweepValueResult&& value) { cycle = value.cycle; });
    return cycle;
}

// Each doubling lies where a sweep's detected period doubles: a quarter of
// the way to its neighbours on either side, the sweep from the orbit sees
// the period before and twice it.
TEST(PeriodicOrbitTest, EachDoublingLiesBetweenSweepValuesWhosePeriodsDiffer)
{
    const std::vector<BranchPoint> doublings = Doublings(Cascade(200, 1.4778, 32));
    ASSERT_GE(doublings.size(), 5u);
    for (std::size_t n = 0; n < 4; ++n) {
        const double here = doublings[n].parameter;
        const double before = n == 0 ? 1.35 : doublings[n - 1].parameter;
        const double after = doublings[n + 1].parameter;
        const int period = doublings[n].orbit.period;
        const OrbitPoint& start = doublings[n].orbit.points[0];
        EXPECT_EQ(SweptPeriod(At(here), start, here - (here - before) / 4), period) << here;
        EXPECT_EQ(SweptPeriod(At(here), start, here + (after - here) / 4), 2 * period) << here;
    }
}

// Continued down from 1.35, the running orbit doubles backwards at 1.290,
// then turns at a fold near 1.0250 just after a doubling: between the two it
// is stable, so a sweep coming down on it follows it to the fold and one
// coming up from below, on the swinging orbit, does not see it.
TEST(PeriodicOrbitTest, AFoldIsWhereSweepsUpAndDownDisagree)
{
    ContinuationOptions options;
    options.orbit = Rk4(200);
    options.field = kForceAmplitude;
    options.low = 0.9;
    options.high = 1.4;
    options.upward = false;
    std::vector<BranchPoint> folds;
    std::optional<BranchPoint> stable;  // the last stable point on the way to the fold
    FollowBranch(At(1.35), options, RunningOrbit(), [&](const BranchPoint& point) {
        if (point.kind == BranchPointKind::kFold)
            folds.push_back(point);
        if (point.kind == BranchPointKind::kRegular && folds.empty() && point.parameter < 1.2 &&
            point.orbit.stability == OrbitStability::kStable)
            stable = point;
    });
    ASSERT_EQ(folds.size(), 1u);
    const double fold = folds[0].parameter;
    EXPECT_NEAR(fold, 1.02498, 1e-4);
    EXPECT_LT(std::abs(folds[0].orbit.multipliers[0] - 1.0), 1e-10);
    ASSERT_TRUE(stable);
    const double above = stable->parameter;
    ASSERT_GT(above, fold);
    const PeriodicOrbit& running = stable->orbit;

    SweepRequest request;
    request.parameters = At(above);
    request.integrator = Rk4(200).integrator;
    request.section.skipPeriods = 2000;
    request.section.periods = 16;
    request.field = kForceAmplitude;
    request.range = MakeSweepRange(fold - (above - fold), fold + (above - fold), 2 * (above - fold));
    const auto sweep = [&](Continuation continuation, OrbitPoint start) {
        request.parameters.startTheta = start.theta;
        request.parameters.startOmega = start.omega;
        request.continuation = continuation;
        std::vector<SweepValueResult> values;
        RunSweep(request, [&values](SweepValueResult&& value) { values.push_back(std::move(value)); });
        std::sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.value < b.value; });
        return values;
    };
    const auto onRunning = [&running](const SweepValueResult& value) {
        return value.cycle == 1 && std::fabs(value.points.back().omega - running.points[0].omega) < 0.05;
    };
    const std::vector<SweepValueResult> down = sweep(Continuation::Down, running.points[0]);
    const std::vector<SweepValueResult> up = sweep(Continuation::Up, {0, 0});
    ASSERT_EQ(down.size(), 2u);
    ASSERT_EQ(up.size(), 2u);
    // Above the fold they disagree; below it the running orbit is gone.
    EXPECT_TRUE(onRunning(down[1]));
    EXPECT_FALSE(onRunning(up[1]));
    EXPECT_FALSE(onRunning(down[0]));
    EXPECT_FALSE(onRunning(up[0]));
}

// The curve of the running orbit's doubling in amplitude and frequency: at
// each of its points the tests' own orbit has a multiplier of -1, and the
// attractor's period is 1 on one side of it and 2 on the other.
TEST(PeriodicOrbitTest, TheDoublingCurveBoundsThePeriodTwoRegion)
{
    ContinuationOptions along;
    along.orbit = Rk4(200);
    along.field = kForceAmplitude;
    along.low = 1.3;
    along.high = 1.45;
    std::optional<BranchPoint> doubling;
    FollowBranch(At(1.35), along, RunningOrbit(), [&](const BranchPoint& point) {
        if (point.kind == BranchPointKind::kPeriodDoubling && !doubling)
            doubling = point;
    });
    ASSERT_TRUE(doubling);
    CurveOptions options;
    options.orbit = Rk4(200);
    options.xField = kForceAmplitude;
    options.yField = kDriveFrequency;
    options.xLow = 1.0;
    options.xHigh = 1.6;
    options.yLow = 0.5;
    options.yHigh = 0.75;
    std::vector<CurvePoint> points;
    const CurveSummary summary = FollowSpecialCurve(At(doubling->parameter), options, doubling->orbit,
                                                    [&points](const CurvePoint& point) { points.push_back(point); });
    ASSERT_GE(points.size(), 20u);
    for (const std::string& end : summary.ends)
        EXPECT_NE(end.find("left the box"), std::string::npos) << end;
    for (std::size_t i = 0; i < points.size(); i += points.size() / 6) {
        const CurvePoint& point = points[i];
        const OrbitPoint& start = point.orbit.points[0];
        const OwnOrbit own = OwnNewton(At(point.x, point.y), 200, {start.theta, start.omega}, 1);
        ASSERT_TRUE(own.converged);
        EXPECT_LT(std::fabs(static_cast<double>(OwnDoublingGap(own.jacobian))), 1e-7) << point.x << ", " << point.y;
        const int below = SweptPeriod(At(point.x, point.y), start, point.x - 0.004);
        const int above = SweptPeriod(At(point.x, point.y), start, point.x + 0.004);
        EXPECT_EQ(std::min(below, above), 1) << point.x << ", " << point.y;
        EXPECT_EQ(std::max(below, above), 2) << point.x << ", " << point.y;
    }
}

// The chaotic attractor at A = 1.5: orbits of every period 1 to 6, each
// unstable, each once, each back at its start after one period of it under
// the tests' own integration, and none back sooner.
TEST(PeriodicOrbitTest, TheChaoticAttractorsUnstableOrbitsOfPeriodsOneToSix)
{
    UnstableOrbitOptions options;
    options.orbit = Rk4(200);
    options.seedsPerPeriod = 60;
    const UnstableOrbitSearch search = FindUnstableOrbits(At(1.5), options, [](std::int64_t, std::int64_t) {});
    EXPECT_EQ(search.attractor.size(), 5000u);
    int periodsSeen[7] = {};
    for (std::size_t n = 0; n < search.orbits.size(); ++n) {
        const PeriodicOrbit& orbit = search.orbits[n];
        ++periodsSeen[orbit.period];
        EXPECT_NE(orbit.stability, OrbitStability::kStable);
        const OrbitPoint& first = orbit.points[0];
        // An unstable orbit magnifies any difference between two
        // integrations by its multiplier, up to 1e5 here: the tests' own
        // Newton from the orbit's point, integrating its periods, must stay
        // at that point, where its orbit then returns only after its period.
        const OwnOrbit own = OwnNewton(At(1.5), 200, {first.theta, first.omega}, orbit.period);
        ASSERT_TRUE(own.converged) << "orbit " << n;
        EXPECT_NEAR(std::remainder(static_cast<double>(own.x[0]) - first.theta, 2 * std::numbers::pi), 0, 1e-9)
            << "orbit " << n;
        EXPECT_NEAR(static_cast<double>(own.x[1]), first.omega, 1e-9) << "orbit " << n;
        std::array<Long, 2> x = own.x;
        for (int k = 1; k < orbit.period; ++k) {
            x = OwnMap(At(1.5), 200, x, 1).x;
            const double dTheta = std::remainder(static_cast<double>(x[0] - own.x[0]), 2 * std::numbers::pi);
            EXPECT_GT(std::max(std::fabs(dTheta), std::fabs(static_cast<double>(x[1] - own.x[1]))), 1e-6)
                << "orbit " << n << " of period " << orbit.period << " is back after " << k;
        }
        for (std::size_t m = 0; m < n; ++m) {
            const PeriodicOrbit& other = search.orbits[m];
            EXPECT_FALSE(other.period == orbit.period && other.turns == orbit.turns &&
                         std::fabs(other.points[0].theta - first.theta) < 1e-9 &&
                         std::fabs(other.points[0].omega - first.omega) < 1e-9)
                << "orbits " << m << " and " << n;
        }
    }
    for (int period = 1; period <= 6; ++period)
        EXPECT_GE(periodsSeen[period], 1) << period;
}

TEST(PeriodicOrbitTest, RequestsThatCannotWorkAreRefusedBeforeAnyWork)
{
    struct Case {
        const char* what;
        OrbitOptions options;
        RunParameters parameters;
        int period;
    };
    OrbitOptions exact = Rk4(200);
    exact.integrator = *IntegratorNamed("exact");
    OrbitOptions adaptive = Rk4(200);
    adaptive.integrator = *IntegratorNamed("adaptive");
    RunParameters undriven = At(1.35);
    undriven.driveFrequency = 0;
    RunParameters undamped = At(1.35);
    undamped.qualityFactor = 0;
    for (const Case& c :
         {Case{"exact", exact, At(1.35), 1}, Case{"adaptive", adaptive, At(1.35), 1},
          Case{"period 0", Rk4(200), At(1.35), 0}, Case{"period too long", Rk4(200), At(1.35), kMaxOrbitPeriod + 1},
          Case{"no drive", Rk4(200), undriven, 1}, Case{"no damping", Rk4(200), undamped, 1}})
        EXPECT_THROW(FindPeriodicOrbit(c.parameters, c.options, c.period, {0, 0}), StudyRequestError) << c.what;
    try {
        FindPeriodicOrbit(At(1.35), exact, 1, {0, 0});
    } catch (const StudyRequestError& error) {
        EXPECT_NE(std::string(error.what()).find("rk4"), std::string::npos) << error.what();
    }
}

TEST(PeriodicOrbitTest, WhatNewtonDoesNotFindIsAnErrorThatSaysWhy)
{
    // The period-one orbit asked for as a period-two one.
    try {
        FindPeriodicOrbit(At(1.35), Rk4(200), 2, {-0.05, 0.76});
        ADD_FAILURE() << "no error";
    } catch (const OrbitError& error) {
        EXPECT_NE(error.Message().find("repeats after 1 drive periods"), std::string::npos) << error.Message();
    }
    // Too few iterations to get there.
    OrbitOptions hurried = Rk4(200);
    hurried.maxIterations = 1;
    try {
        FindPeriodicOrbit(At(1.5), hurried, 5, {2.5, -1});
        ADD_FAILURE() << "no error";
    } catch (const OrbitError& error) {
        EXPECT_NE(error.Message().find("Newton did not converge"), std::string::npos) << error.Message();
    }
}

TEST(PeriodicOrbitTest, ABranchEndsAtItsWindowsEdgeAndSaysSo)
{
    ContinuationOptions options;
    options.orbit = Rk4(200);
    options.field = kForceAmplitude;
    options.low = 1.34;
    options.high = 1.36;
    std::vector<double> parameters;
    const ContinuationSummary summary = FollowBranch(
        At(1.35), options, RunningOrbit(), [&](const BranchPoint& point) { parameters.push_back(point.parameter); });
    ASSERT_EQ(summary.branches.size(), 1u);
    EXPECT_EQ(summary.branches[0].end, "the parameter reached 1.36");
    EXPECT_DOUBLE_EQ(parameters.back(), 1.36);
    EXPECT_TRUE(std::is_sorted(parameters.begin(), parameters.end()));
    options.high = 1.3;
    EXPECT_THROW(FollowBranch(At(1.35), options, RunningOrbit(), [](const BranchPoint&) {}), StudyRequestError);
}

}  // namespace
}  // namespace pendulum
