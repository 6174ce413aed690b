/*
 * Runs the Poincaré section and the Lyapunov estimate of the exact pendulum and holds them to
 * known behaviour of the driven, damped pendulum. Parameters are built from field texts, then
 * handed to a run that reports each result through a callback, and the tests judge what the
 * callbacks collected. The section is checked by how many distinct omegas it shows, by its
 * numbering and wrapping, and against a second, step-by-step integration. The exponents are
 * checked by sign, by range and by their closed-form sum.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "study/exact_lyapunov.h"
#include "study/exact_section.h"
#include "tests/support/clusters.h"
#include "tests/support/param_names.h"

namespace pendulum {
namespace {

// The classic regime: q = 2, drive frequency 2/3, the amplitude varied.
RunParameters Classic(const char* amplitude)
{
    // Fields are set by position: 2 is the drive frequency, 5 the amplitude, and q keeps its
    // default. Reordering the field list would silently change another parameter here.
    FieldTexts texts = DefaultFieldTexts();
    texts[2] = "0.6666666666666667";
    texts[5] = amplitude;
    return ReadRunParameters(texts);
}

std::vector<double> SectionOmegas(const RunParameters& parameters, std::int64_t skip, std::int64_t periods)
{
    std::vector<double> omegas;
    SectionOptions options;
    options.skipPeriods = skip;
    options.periods = periods;
    RunPoincareSection(
        parameters, options, [&](const SectionPoint& point) { omegas.push_back(point.omega); }, [](std::int64_t) {});
    return omegas;
}

// Both bounds are inclusive. The periodic regimes need an exact count; the chaotic one only has to
// scatter its 24 points over at least 16 clusters.
struct RegimeCase {
    const char* amplitude;
    int minClusters;
    int maxClusters;
};

class PeriodDoublingTest : public testing::TestWithParam<RegimeCase> {};

TEST_P(PeriodDoublingTest, SectionShowsThePeriodOfTheRegime)
{
    const RegimeCase& c = GetParam();
    // The 150 skipped periods let the transient die out, which would otherwise add clusters. The
    // 24 kept visit each point of a period-four orbit six times.
    const int clusters = CountClusters(SectionOmegas(Classic(c.amplitude), 150, 24));
    EXPECT_GE(clusters, c.minClusters) << c.amplitude;
    EXPECT_LE(clusters, c.maxClusters) << c.amplitude;
}

INSTANTIATE_TEST_SUITE_P(Amplitudes, PeriodDoublingTest,
                         testing::Values(RegimeCase{"1.35", 1, 1}, RegimeCase{"1.45", 2, 2}, RegimeCase{"1.47", 4, 4},
                                         RegimeCase{"1.5", 16, 24}),
                         [](const testing::TestParamInfo<RegimeCase>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the amplitude's dot cannot stay.
                             return "amplitude_" + TextName(info.param.amplitude);
                         });

TEST(PoincareSectionTest, PointsAreNumberedAndWrapped)
{
    std::vector<SectionPoint> points;
    SectionOptions options;
    options.skipPeriods = 3;
    options.periods = 5;
    options.phase = 1.0;
    std::int64_t lastProgress = 0;
    RunPoincareSection(
        Classic("1.5"), options, [&](const SectionPoint& p) { points.push_back(p); },
        [&](std::int64_t done) { lastProgress = done; });
    ASSERT_EQ(points.size(), 5u);
    // Progress counts the skipped periods too, 3 + 5 = 8, while the points are numbered from 1
    // after them.
    EXPECT_EQ(lastProgress, 8);
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].period, static_cast<std::int64_t>(i + 1));
        EXPECT_GT(points[i].theta, -kPi);
        EXPECT_LE(points[i].theta, kPi);
    }
}

// Each section point lies on the chord between the two steps that bracket
// the section phase, at the phase's fraction of that step: both theta and
// omega, to far less than one step's change. Taking either step as it is, or
// interpolating only one of the two, misses by a good part of a step.
TEST(PoincareSectionTest, InterpolatesThetaAndOmegaAtTheExactPhase)
{
    const RunParameters parameters = Classic("1.5");
    SectionOptions options;
    options.phase = 0.30002;  // 0.3 is a whole number of steps; this lies a third of one further
    options.periods = 4;
    std::vector<SectionPoint> points;
    RunPoincareSection(
        parameters, options, [&](const SectionPoint& p) { points.push_back(p); }, [](std::int64_t) {});
    ASSERT_EQ(points.size(), 4u);

    // This state is carried from one point to the next, so the points must come in increasing
    // phase.
    PendulumState state = MakePendulumState(parameters);
    for (const SectionPoint& point : points) {
        const double target =
            static_cast<double>(SectionTarget(options.phase, parameters.driveFrequency, point.period));
        PendulumState before = state;
        // Ends with before short of the target and state at or past it. If no step were taken the
        // two would be equal and the division below would fail the range checks on t.
        while (state.drivePhase < target) {
            before = state;
            StepPendulum(state, parameters);
        }
        const double t = (target - before.drivePhase) / (state.drivePhase - before.drivePhase);
        // Keeps the target clear of both steps: using either one unblended would miss by at least
        // 0.02 of the change, 20,000 times the tolerance.
        ASSERT_GT(t, 0.02);
        ASSERT_LT(t, 0.98);
        const double dTheta = state.theta - before.theta;
        const double dOmega = state.omega - before.omega;
        // The tolerances scale with the step's change, so a nearly flat omega would make the
        // comparison meaninglessly tight.
        ASSERT_GT(std::fabs(dOmega), 1e-6);
        EXPECT_NEAR(point.omega, before.omega + t * dOmega, 1e-6 * std::fabs(dOmega)) << point.period;
        // Wrapping comes after interpolation, since ends wrapped separately could lie almost a
        // full turn apart.
        EXPECT_NEAR(point.theta, WrapToPi(before.theta + t * dTheta), 1e-6 * std::fabs(dTheta)) << point.period;
    }
}

TEST(PoincareSectionTest, WrapToPiIsHalfOpen)
{
    EXPECT_DOUBLE_EQ(WrapToPi(-kPi), static_cast<double>(kPi));
    EXPECT_DOUBLE_EQ(WrapToPi(kPi), static_cast<double>(kPi));
    EXPECT_NEAR(WrapToPi(3 * kPi / 2), static_cast<double>(-kPi / 2), 1e-15);
    EXPECT_EQ(WrapToPi(0), 0.0);
}

TEST(PoincareSectionTest, ZeroDriveFrequencyIsAnError)
{
    RunParameters parameters = Classic("1.5");
    // Set after the texts are read, so the error has to come from the run itself.
    parameters.driveFrequency = 0;
    EXPECT_THROW(SectionOmegas(parameters, 0, 1), RunError);
}

TEST(LyapunovTest, ChaoticRegimeHasAPositiveExponent)
{
    LyapunovOptions options;
    options.skipPeriods = 20;
    options.periods = 250;
    int estimates = 0;
    const LyapunovEstimate result = RunLyapunov(Classic("1.5"), options, [&](const LyapunovEstimate& e) {
        ++estimates;
        EXPECT_EQ(e.period, estimates);
    });
    // Only the averaged periods are reported, not the 20 skipped.
    EXPECT_EQ(estimates, 250);
    // About 0.11 with fourth-order integrators; this first-order map gives
    // about 0.117.
    EXPECT_GT(result.largest, 0.08);
    EXPECT_LT(result.largest, 0.16);
}

TEST(LyapunovTest, PeriodicRegimeHasANegativeExponent)
{
    LyapunovOptions options;
    options.skipPeriods = 50;
    options.periods = 50;
    const LyapunovEstimate result = RunLyapunov(Classic("0.9"), options, [](const LyapunovEstimate&) {});
    // At q = 2 the exponents sum to about -0.5, so the largest cannot lie below about -0.25.
    EXPECT_LT(result.largest, -0.1);
}

TEST(LyapunovTest, ExponentSumIsTheClosedForm)
{
    for (const char* q : {"2", "0.5", "4"}) {
        FieldTexts texts = DefaultFieldTexts();
        texts[4] = q;
        LyapunovOptions options;
        // Damping fixes the sum wherever the orbit is, so nothing has to settle first.
        options.skipPeriods = 0;
        options.periods = 5;
        const RunParameters parameters = ReadRunParameters(texts);
        const LyapunovEstimate result = RunLyapunov(parameters, options, [](const LyapunovEstimate&) {});
        const double expected = ClosedFormExponentSum(parameters.qualityFactor);
        EXPECT_NEAR(result.sum, expected, 1e-9 * std::fabs(expected)) << q;
        // The continuous equation's value, for example -2 at q = 0.5, is met only to the step's
        // error, hence the looser tolerance.
        EXPECT_NEAR(expected, -1 / parameters.qualityFactor, 1e-3) << q;
    }
}

}  // namespace
}  // namespace pendulum
