// The companion's replay: which kept step an instant shows, where the
// section's instants fall, and the clock's play, pause, seek and end.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "pendulum/app/replay_clock.h"

namespace pendulum {
namespace {

TEST(ReplayClockTest, AnInstantShowsTheLastKeptStepAtOrBeforeIt)
{
    // Steps 100, 147, 194: times 0.0100, 0.0147, 0.0194.
    const std::vector<StepReport> steps{{.step = 100}, {.step = 147}, {.step = 194}};
    const struct {
        double time;
        std::size_t index;
    } cases[] = {{0, 0}, {0.0100, 0}, {0.0146, 0}, {StepTime(147), 1}, {0.0150, 1}, {0.0194, 2}, {5, 2}};
    for (const auto [time, index] : cases)
        EXPECT_EQ(KeptStepAt(std::span<const StepReport>(steps), time), index) << "at " << time;
}

TEST(ReplayClockTest, SectionInstantsAreWholeDrivePeriodsWithinTheSpan)
{
    const double f = 2.0 / 3;
    const double period = 3 * std::numbers::pi;
    const std::vector<double> instants = SectionInstants(f, period - 1e-9, 4 * period - 1e-9);
    ASSERT_EQ(instants.size(), 3U);
    for (std::size_t k = 0; k < instants.size(); ++k)
        EXPECT_NEAR(instants[k], (k + 1) * period, 1e-12);
    // The drive turning the other way crosses phase 0 at the same instants.
    EXPECT_EQ(SectionInstants(-f, period - 1e-9, 4 * period - 1e-9), instants);
    EXPECT_EQ(SectionInstants(f, 0.1, 9), std::vector<double>{});
    EXPECT_EQ(SectionInstants(0, 0, 100), std::vector<double>{});
}

TEST(ReplayClockTest, ReplaysFromTheStartAtItsSpeedAndStopsAtTheEnd)
{
    ReplayClock clock;
    clock.Reset(10, 20);
    EXPECT_EQ(clock.Position(), 20);  // where the run ended
    EXPECT_FALSE(clock.Playing());

    clock.SetSpeed(5);
    clock.Play();  // at the end: from the start
    EXPECT_TRUE(clock.Playing());
    EXPECT_EQ(clock.Position(), 10);
    clock.Advance(0.5);
    EXPECT_EQ(clock.Position(), 12.5);

    clock.Pause();
    clock.Advance(1);
    EXPECT_EQ(clock.Position(), 12.5);

    clock.SeekTo(19);
    clock.Play();  // from where it stands
    EXPECT_EQ(clock.Position(), 19);
    clock.Advance(1);
    EXPECT_EQ(clock.Position(), 20);
    EXPECT_FALSE(clock.Playing());

    clock.SeekTo(-3);
    EXPECT_EQ(clock.Position(), 10);
    clock.SeekTo(30);
    EXPECT_EQ(clock.Position(), 20);
}

TEST(ReplayClockTest, ASingleStepHasNothingToPlay)
{
    ReplayClock clock;
    clock.Reset(3, 3);
    clock.Play();
    EXPECT_FALSE(clock.Playing());
    EXPECT_EQ(clock.Position(), 3);
}

}  // namespace
}  // namespace pendulum
