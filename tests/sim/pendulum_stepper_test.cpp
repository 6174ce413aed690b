/*
 * Checks the pendulum's integration step and its angle folding, mostly by exact equality on stored
 * doubles, so that a changed order or precision of operations shows up. The step tests turn the
 * default field texts into RunParameters, derive a PendulumState and let StepPendulum update it in
 * place until it finishes or throws. The wrapping tests first fix WrapAngle by itself, then take
 * it as the reference for AngleWrapping, which is fed whole sequences through one object.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "pendulum/sim/pendulum_stepper.h"
#include "tests/support/param_names.h"

namespace pendulum {
namespace {

RunParameters Defaults() { return ReadRunParameters(DefaultFieldTexts()); }

// The start omega gains 0.00001, so 1 becomes 1.00001 and 0 becomes 0.00001; theta passes through
// unchanged and the phase starts at 0.
TEST(PendulumStateTest, StartOmegaIsNudged)
{
    EXPECT_EQ(MakePendulumState(Defaults()).omega, 1.00001);
    RunParameters atRest = Defaults();
    atRest.startOmega = 0;
    const PendulumState state = MakePendulumState(atRest);
    EXPECT_EQ(state.omega, 0.00001);
    EXPECT_EQ(state.theta, 1.0);
    EXPECT_EQ(state.drivePhase, 0.0);
}

// The order inside a step matters: the phase advances first, theta moves by the old omega, and
// omega is then computed from the new theta and phase. In the first row theta is 1 + 1.00001 *
// 0.0001 = 1.000100001, and omega is 0.99995 * 1.00001 - sin(1.000100001) * 0.0001 + 1.5 *
// cos(phase) * 0.0001, about 1.000025847.
TEST(StepPendulumTest, FirstThreeStepsOfTheDefaultRunAreExact)
{
    const RunParameters parameters = Defaults();
    PendulumState state = MakePendulumState(parameters);
    const double expected[3][3] = {
        {6.666666000000001e-05, 1.000100001, 1.0000258469985297},
        {0.00013333332000000001, 1.0002000035846998, 1.000041687801809},
        {0.00019999998, 1.00030000775348, 1.000057522410237},
    };
    double omegaBefore = state.omega;
    for (const auto& row : expected) {
        StepPendulum(state, parameters);
        EXPECT_EQ(state.drivePhase, row[0]);
        EXPECT_EQ(state.theta, row[1]);
        EXPECT_EQ(state.omega, row[2]);
        EXPECT_EQ(state.previousOmega, omegaBefore);
        omegaBefore = state.omega;
    }
}

TEST(StepPendulumTest, DrivePhaseIsARunningSumOfStoredDoubles)
{
    const RunParameters parameters = Defaults();
    PendulumState state = MakePendulumState(parameters);
    // Both ends count, so this takes 2000001 steps. The exact product 2000001 * 0.00006666666 is
    // 133.33338666666; the expected sum lies about 1.7e-9 above it through rounding at each
    // addition, so a phase computed as step times increment would not match.
    for (int step = 0; step <= 2000000; ++step)
        StepPendulum(state, parameters);
    EXPECT_EQ(state.drivePhase, 133.3333866683584);
}

TEST(StepPendulumTest, ZeroQualityFactorFailsOnTheFirstStep)
{
    for (const double q : {0.0, -0.0}) {
        RunParameters parameters = Defaults();
        parameters.qualityFactor = q;
        PendulumState state = MakePendulumState(parameters);
        try {
            StepPendulum(state, parameters);
            FAIL() << "no error";
        } catch (const EZeroDivide& error) {
            EXPECT_EQ(error.Message(), "Floating point division by zero");
        }
    }
}

TEST(StepPendulumTest, NegativeQualityFactorGrowsOmegaUntilOverflow)
{
    RunParameters parameters = Defaults();
    parameters.qualityFactor = -0.0001;  // damping factor exactly 2
    PendulumState state = MakePendulumState(parameters);
    int steps = 0;
    try {
        // Omega roughly doubles per step from about 1, so it passes the double limit near 2^1024
        // after some 1024 steps; the cap of 5000 just ends a run that fails to throw.
        for (; steps < 5000; ++steps) {
            const double before = state.omega;
            StepPendulum(state, parameters);
            // By now omega is above 2000, and the sine and drive terms, at most 0.00025 together,
            // no longer disturb the ratio.
            if (steps > 10) {
                ASSERT_NEAR(state.omega / before, 2.0, 1e-3);
            }
        }
        FAIL() << "no overflow";
    } catch (const EOverflow& error) {
        EXPECT_EQ(error.Message(), "Floating point overflow");
    }
    EXPECT_GT(steps, 1000);
    EXPECT_TRUE(std::isfinite(state.omega));
    EXPECT_TRUE(std::isfinite(state.theta));
}

TEST(StepPendulumTest, UndrivenPendulumStillAdvancesThePhase)
{
    RunParameters parameters = Defaults();
    parameters.forceAmplitude = 0;
    PendulumState state = MakePendulumState(parameters);
    StepPendulum(state, parameters);
    EXPECT_EQ(state.drivePhase, 6.666666000000001e-05);
    const Extended dt = 0.0001;
    const Extended expected = (1 - dt / 2) * 1.00001 - Sin(1.000100001) * dt;
    EXPECT_NEAR(state.omega, static_cast<double>(expected), 1e-15);
}

TEST(StepPendulumTest, HugeAngleHasZeroSine)
{
    RunParameters parameters = Defaults();
    parameters.forceAmplitude = 0;
    PendulumState state = MakePendulumState(parameters);
    state.theta = 0x1p63;
    state.omega = 0;
    // With omega 0 and no drive, the sine term is all that could move omega, so an exact 0 shows
    // that the sine of 2^63 was 0.
    StepPendulum(state, parameters);
    EXPECT_EQ(state.omega, 0.0);
    EXPECT_TRUE(Sin(0x1p63) == 0);
    EXPECT_TRUE(Cos(-0x1p64) == 0);
    EXPECT_FALSE(Sin(0x1p62) == 0);
}

struct WrapCase {
    double theta;
    double expected;
};

class WrapAngleTest : public testing::TestWithParam<WrapCase> {};

TEST_P(WrapAngleTest, FoldsByEvenMultiplesOfPi)
{
    EXPECT_NEAR(WrapAngle(GetParam().theta), GetParam().expected, 5e-10) << GetParam().theta;
}

// The half-turn count comes from dividing by 3.14159, slightly less than pi, while whole turns are
// removed with the finer pi. So 9.42477, just below 3 pi, already counts as 3 half turns and loses
// 4 pi, giving -3.141600616 rather than 3.141584693. Names come from theta alone, so each row
// needs its own theta.
INSTANTIATE_TEST_SUITE_P(Angles, WrapAngleTest,
                         testing::Values(WrapCase{4, -2.283185308}, WrapCase{-4, 2.283185308}, WrapCase{7, 0.716814692},
                                         WrapCase{-7, -0.716814692}, WrapCase{3.2, -3.083185308},
                                         WrapCase{100, -0.530964928}, WrapCase{9.42477, -3.141600616}, WrapCase{0, 0},
                                         WrapCase{6.28318, -0.000005308}, WrapCase{6.283183, -0.000002308},
                                         WrapCase{-6.283183, 0.000002308}),
                         [](const testing::TestParamInfo<WrapCase>& info) { return NumberName(info.param.theta); });

// 3.1415925 is above 3.14159 and would count as one half turn, so the test for lying inside pi has
// to come before the count.
TEST(WrapAngleTest, AnglesInsidePiAreUnchanged)
{
    for (const double theta : {3.1415925, -3.1415925, 1e-300, -1e-300, 1.0, -2.5})
        EXPECT_EQ(WrapAngle(theta), theta);
}

// The odd-count formula would give (pi - pi) - pi = -pi here; the boundary itself must give 0
// instead.
TEST(WrapAngleTest, ExactlyPlusMinusPiGiveZero)
{
    EXPECT_EQ(WrapAngle(kPiRun), 0.0);
    EXPECT_EQ(WrapAngle(-kPiRun), 0.0);
}

TEST(WrapAngleTest, ExactResultsOfBothParities)
{
    // Q odd: (theta - m pi) - pi; Q even: theta - m pi, all in 80-bit.
    const Extended pi = kPiRun;
    EXPECT_EQ(WrapAngle(4), static_cast<double>((4 - 1 * pi) - pi));
    EXPECT_EQ(WrapAngle(7), static_cast<double>(7 - 2 * pi));
    EXPECT_EQ(WrapAngle(-4), static_cast<double>(1 * pi + Extended(-4.0) + pi));
    EXPECT_EQ(WrapAngle(-7), static_cast<double>(2 * pi + Extended(-7.0)));
}

TEST(WrapAngleTest, FailsWhenTheHalfTurnCountLeavesInt64)
{
    // 2.8e19 / 3.14159 is about 8.91e18, below 2^63 = 9.22e18; 3.0e19 gives about 9.55e18 and no
    // longer fits.
    EXPECT_NO_THROW(WrapAngle(2.8e19));
    EXPECT_THROW(WrapAngle(3.0e19), EInvalidOp);
    EXPECT_THROW(WrapAngle(-3.0e19), EInvalidOp);
    EXPECT_THROW(WrapAngle(1e300), EInvalidOp);
}

// The wrapping that divides only now and then must give WrapAngle's bits
// for every angle of a sequence, whichever way the angles go. The sequences
// go where its shortcut could fail: back and forth across the angles where
// the half-turn count changes (there the rounded quotient crosses an
// integer), by single doubles and by steps smaller and larger than its
// reach, near small and large counts of both signs, and in and out of
// (-pi, pi).
TEST(AngleWrappingTest, GivesWrapAnglesBitsAlongAnySequence)
{
    std::vector<double> angles;
    for (const double count : {1.0, 2.0, 3.0, 7.0, 1000.0, 123457.0, 0x1p40, 0x1p51, 0x1p53}) {
        for (const double sign : {1.0, -1.0}) {
            const double edge = sign * count * 3.14159;
            for (const double stride : {0.001, 0.02, 0.0625, 0.1}) {
                // At counts of 2^51 and 2^53 doubles are 1 or more apart, so edge - 0.3 and edge +
                // 0.3 round back to edge and these loops add nothing; the nextafter walks cover
                // those counts. A wider margin there could make a loop endless, because adding the
                // stride would not change theta.
                for (double theta = edge - 0.3; theta < edge + 0.3; theta += stride)
                    angles.push_back(theta);
                for (double theta = edge + 0.3; theta > edge - 0.3; theta -= stride)
                    angles.push_back(theta);
            }
            double theta = edge;
            for (int i = 0; i < 40; ++i)
                angles.push_back(theta = std::nextafter(theta, INFINITY));
            for (int i = 0; i < 80; ++i)
                angles.push_back(theta = std::nextafter(theta, -INFINITY));
            for (int i = 0; i < 40; ++i)
                angles.push_back(theta = std::nextafter(theta, INFINITY));
        }
    }
    for (double theta = -12; theta < 12; theta += 0.037)  // through (-pi, pi) and out again
        angles.push_back(theta);
    // One object takes the whole sequence, because what it keeps from earlier angles is the thing
    // under test.
    AngleWrapping wrapping;
    int differing = 0;
    for (const double theta : angles) {
        // Comparing bit patterns also tells 0.0 from -0.0, which == would not.
        if (std::bit_cast<std::uint64_t>(wrapping.Wrap(theta)) != std::bit_cast<std::uint64_t>(WrapAngle(theta))) {
            ADD_FAILURE() << std::hexfloat << theta;
            if (++differing > 10)
                break;
        }
    }
    EXPECT_GT(angles.size(), 5000U);
}

TEST(AngleWrappingTest, FailsWhereWrapAngleFails)
{
    AngleWrapping wrapping;
    EXPECT_NO_THROW(wrapping.Wrap(2.8e19));
    EXPECT_THROW(wrapping.Wrap(3.0e19), EInvalidOp);
    EXPECT_NO_THROW(wrapping.Wrap(-2.8e19));
    EXPECT_THROW(wrapping.Wrap(-3.0e19), EInvalidOp);
    EXPECT_EQ(wrapping.Wrap(kPiRun), 0.0);
    // A NaN never equals itself, so this holds only if both return the same ordinary number for
    // NaN.
    EXPECT_EQ(wrapping.Wrap(NAN), WrapAngle(NAN));
}

TEST(WrapAngleTest, MarginGrowsWithTheHalfTurnCount)
{
    // kPiHalfTurn < kPiRun, so a large angle may land slightly past +-pi.
    const double wrapped = WrapAngle(1e6);
    // 1e6 is about 318310 half turns of 3.14159, each short of pi by about 2.65e-6, which adds up
    // to roughly 0.845.
    EXPECT_LT(std::fabs(wrapped), kPiRun + 0.85);
}

}  // namespace
}  // namespace pendulum
