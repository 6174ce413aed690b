#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <numbers>

#include "pendulum/cli/plot_axis.h"

namespace pendulum {
namespace {

constexpr double kPi = std::numbers::pi;

QStringList Labels(const std::vector<AxisTick>& ticks)
{
    QStringList labels;
    for (const AxisTick& tick : ticks)
        labels << tick.label;
    return labels;
}

struct TickCase {
    AxisRange range;
    bool atPi;
    QStringList labels;
};

TEST(PlotAxisTest, TicksAreRoundNumbersOrMultiplesOfPi)
{
    const TickCase cases[] = {
        // theta as a section shows it, the ends exactly at +-pi as a double;
        // every minus a real one (U+2212), not a hyphen
        {{-kPi, kPi}, true, {"−π", "−π/2", "0", "π/2", "π"}},
        {{-kPi - 0.3, kPi + 0.3}, true, {"−π", "−π/2", "0", "π/2", "π"}},
        {{0, 2 * kPi}, true, {"0", "π/2", "π", "3π/2", "2π"}},
        {{-1.6 * kPi, -0.4 * kPi}, true, {"−3π/2", "−π", "−π/2"}},
        {{-10 * kPi, 10 * kPi}, true, {"−10π", "−5π", "0", "5π", "10π"}},
        // too short for two multiples of pi/2: round numbers instead
        {{0, 1}, true, {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
        {{-0.3, 0.3}, false, {"−0.3", "−0.2", "−0.1", "0", "0.1", "0.2", "0.3"}},
        {{-0.07, 1.33}, false, {"0", "0.2", "0.4", "0.6", "0.8", "1", "1.2"}},
        {{1.0, 1.5}, false, {"1", "1.1", "1.2", "1.3", "1.4", "1.5"}},
        {{-3, 3}, false, {"−3", "−2", "−1", "0", "1", "2", "3"}},
        {{0, 3000}, false, {"0", "500", "1000", "1500", "2000", "2500", "3000"}},
        // a minus in the exponent too
        {{-3e-5, 3e-5}, false, {"−3e−05", "−2e−05", "−1e−05", "0", "1e−05", "2e−05", "3e−05"}},
    };
    for (const TickCase& test : cases) {
        const std::vector<AxisTick> ticks = AxisTicks(test.range, test.atPi);
        EXPECT_EQ(Labels(ticks), test.labels) << test.range.low << ".." << test.range.high;
        for (const AxisTick& tick : ticks) {
            EXPECT_GE(tick.value, test.range.low - 1e-9);
            EXPECT_LE(tick.value, test.range.high + 1e-9);
        }
    }
}

TEST(PlotAxisTest, PiTicksSitAtTheirMultiplesAndRoundTicksAtTheirNumbers)
{
    const std::vector<AxisTick> pi = AxisTicks({-kPi, kPi}, true);
    ASSERT_EQ(pi.size(), 5u);
    for (std::size_t i = 0; i < pi.size(); ++i)
        EXPECT_DOUBLE_EQ(pi[i].value, (static_cast<double>(i) - 2) * kPi / 2);
    EXPECT_EQ(pi[2].value, 0.0);
    // The value the label says, not a sum of steps that drifted from it.
    for (const AxisTick& tick : AxisTicks({1.0, 1.5}, false))
        EXPECT_EQ(tick.value, tick.label.toDouble()) << tick.label.toStdString();
}

TEST(PlotAxisTest, AnEmptyOrBrokenRangeHasNoTicks)
{
    for (const AxisRange range : {AxisRange{1, 1}, AxisRange{2, 1}, AxisRange{0, INFINITY}, AxisRange{NAN, 1}}) {
        EXPECT_TRUE(AxisTicks(range, false).empty());
        EXPECT_TRUE(AxisTicks(range, true).empty());
    }
}

TEST(PlotAxisTest, ANarrowRangeFarFromZeroStillEnds)
{
    // The tick indices are beyond 2^53 here, where adding one changes nothing.
    const std::vector<AxisTick> ticks = AxisTicks({1e30, 1e30 + 1e15}, false);
    EXPECT_LE(ticks.size(), 20u);
}

TEST(PlotAxisTest, AnEmptyRangeFollowsTheData)
{
    const AxisRange given = PlotRange({-2, 3}, AxisRange{0, 1});
    EXPECT_EQ(given.low, -2);
    EXPECT_EQ(given.high, 3);
    const AxisRange data = PlotRange({}, AxisRange{0, 10});
    EXPECT_DOUBLE_EQ(data.low, -0.5);
    EXPECT_DOUBLE_EQ(data.high, 10.5);
    const AxisRange single = PlotRange({}, AxisRange{4, 4});
    EXPECT_EQ(single.low, 3.5);
    EXPECT_EQ(single.high, 4.5);
    const AxisRange none = PlotRange({}, std::nullopt);
    EXPECT_EQ(none.low, -1);
    EXPECT_EQ(none.high, 1);
}

}  // namespace
}  // namespace pendulum
