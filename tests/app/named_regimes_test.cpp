// Each named regime shows what its name says: the Poincare section of the
// part of its run the window plots, on the window's own exact step, has the
// regime's period and turns over the top when the regime says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "pendulum/app/named_regimes.h"
#include "pendulum/study/cell_outcome.h"
#include "pendulum/study/section.h"

namespace pendulum {
namespace {}  // namespace

// A failure names the regime, not its bytes.
void PrintTo(const NamedRegime& regime, std::ostream* out) { *out << regime.name; }

namespace {

class NamedRegimeTest : public testing::TestWithParam<NamedRegime> {};

TEST_P(NamedRegimeTest, SectionOfThePlottedStepsShowsTheRegime)
{
    const NamedRegime& regime = GetParam();
    const RunParameters parameters = ReadRunParameters(RegimeFieldTexts(regime));
    // The section's periods within the plotted steps: after the omitted
    // ones, up to the run's end.
    const double stepsPerPeriod = static_cast<double>(DrivePeriod(parameters.driveFrequency)) / kTimeStep;
    SectionOptions section;
    section.skipPeriods = static_cast<std::int64_t>(std::ceil(parameters.omittedSteps / stepsPerPeriod));
    section.periods = static_cast<std::int64_t>(parameters.stepCount / stepsPerPeriod) - section.skipPeriods;
    const Integrator exact = IntegratorNamed("exact").value();
    std::vector<SectionPoint> points;
    RunSectionStudy(
        parameters, section, exact, MakePendulumState(parameters),
        [&points](const SectionPoint& point) { points.push_back(point); }, [](std::int64_t) {});
    // Enough for a cycle of four to repeat twice, or chaos to show it has none.
    ASSERT_GE(points.size(), 12U);

    const CellOutcome outcome = ClassifyCell(points, SectionBatch{}.periodTolerance);
    EXPECT_EQ(outcome.cycle, regime.period);
    // Over the top: theta moves on by more than a turn within the plotted
    // steps; swinging, it comes back to the same angle at every crossing.
    const auto [lowest, highest] =
        std::minmax_element(points.begin(), points.end(), [](const SectionPoint& a, const SectionPoint& b) {
            return a.unwrappedTheta < b.unwrappedTheta;
        });
    EXPECT_EQ(highest->unwrappedTheta - lowest->unwrappedTheta > 2 * std::numbers::pi, regime.running);
}

std::string TestName(const testing::TestParamInfo<NamedRegime>& info)
{
    std::string name;
    for (const char c : info.param.name) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(, NamedRegimeTest, testing::ValuesIn(kNamedRegimes), TestName);

}  // namespace
}  // namespace pendulum
