/*
 * Checks how the nine field texts become RunParameters and how those become a plot interval, the
 * number of steps between plotted points. The texts are read in a fixed order, so with several bad
 * fields the first one decides the error. ComputePlotInterval then works through stored doubles
 * and can fail in its own arithmetic, and the tables pin both its rounding and which failure wins.
 */
#include <gtest/gtest.h>

#include <string>

#include "pendulum/sim/run_parameters.h"
#include "tests/support/param_names.h"

namespace pendulum {
namespace {

TEST(ReadRunParametersTest, DefaultTexts)
{
    const RunParameters p = ReadRunParameters(DefaultFieldTexts());
    EXPECT_EQ(p.startTheta, 1.0);
    EXPECT_EQ(p.startOmega, 1.0);
    EXPECT_EQ(p.driveFrequency, 0.6666666);
    EXPECT_EQ(p.plotRate, 1000.0);
    EXPECT_EQ(p.qualityFactor, 2.0);
    EXPECT_EQ(p.forceAmplitude, 1.5);
    EXPECT_EQ(p.stepCount, 2000000);
    EXPECT_EQ(p.omittedSteps, 355000);
    EXPECT_EQ(p.verticalScale, 1.0);
}

// Returns a fixed text when reading succeeds, so a missing error shows up as a plain mismatch in
// the caller's comparison.
std::string MessageOf(const FieldTexts& texts, std::string_view separator = ".")
{
    try {
        ReadRunParameters(texts, separator);
    } catch (const RunError& error) {
        return error.Message();
    }
    return "no error";
}

TEST(ReadRunParametersTest, FirstFailingFieldInReadingOrderDecides)
{
    FieldTexts texts = DefaultFieldTexts();
    texts[0] = "one";  // Edit3
    texts[6] = "2e6";  // Edit6
    EXPECT_EQ(MessageOf(texts), "'one' is not a valid floating point value");
    texts[0] = "1";
    EXPECT_EQ(MessageOf(texts), "'2e6' is not a valid integer value");
    texts[6] = "2000000";
    texts[8] = " 1 x";
    EXPECT_EQ(MessageOf(texts), "' 1 x' is not a valid floating point value");
}

TEST(ReadRunParametersTest, OverflowWhenStoredBeyondTheDoubleRange)
{
    FieldTexts texts = DefaultFieldTexts();
    texts[7] = "bad";  // read after the overflowing field, so never reached
    // 1e400 is a well-formed number, so the error is not about its text: it arises because a
    // double ends near 1.8e308.
    texts[5] = "1e400";
    EXPECT_EQ(MessageOf(texts), "Floating point overflow");
}

TEST(ReadRunParametersTest, CommaSeparatorRejectsTheFirstPointText)
{
    FieldTexts texts = DefaultFieldTexts();
    // The default texts of fields 0 and 1 contain no point and still read correctly, which makes
    // field 2 the first to fail. Fields 2, 4 and 5 are the ones that need a comma before the whole
    // set reads.
    EXPECT_EQ(MessageOf(texts, ","), "'0.6666666' is not a valid floating point value");
    texts[2] = "0,6666666";
    texts[4] = "2,00";
    texts[5] = "1,5";
    EXPECT_EQ(ReadRunParameters(texts, ",").driveFrequency, 0.6666666);
}

RunParameters DefaultsWith(int field, const char* text)
{
    FieldTexts texts = DefaultFieldTexts();
    texts[field] = text;
    return ReadRunParameters(texts);
}

constexpr int kDriveFrequency = 2;
constexpr int kPlotRate = 3;
constexpr int kStepCount = 6;

struct IntervalCase {
    int field;
    const char* text;
    std::int32_t interval;
};

class PlotIntervalTest : public testing::TestWithParam<IntervalCase> {};

TEST_P(PlotIntervalTest, RoundsThroughStoredDoubles)
{
    const IntervalCase& c = GetParam();
    EXPECT_EQ(ComputePlotInterval(DefaultsWith(c.field, c.text)), c.interval) << c.text;
}

// The interval is pi / (0.0001 * frequency * rate), rounded: the defaults give 47.12, hence 47,
// and a rate of 2000 gives 23.56, hence 24. The step count cancels, sign included, so 1 and
// -2000000 both leave 47, whereas a negative frequency or rate makes the interval negative. In the
// last row 4294993012 - 2^32 = 25716.
INSTANTIATE_TEST_SUITE_P(Cases, PlotIntervalTest,
                         testing::Values(IntervalCase{kPlotRate, "1000", 47}, IntervalCase{kPlotRate, "0.5", 94248},
                                         IntervalCase{kPlotRate, "1", 47124}, IntervalCase{kPlotRate, "2000", 24},
                                         IntervalCase{kStepCount, "1", 47}, IntervalCase{kStepCount, "-2000000", 47},
                                         IntervalCase{kDriveFrequency, "-0.6666666", -47},
                                         IntervalCase{kPlotRate, "-1000", -47},
                                         // 4294993012 steps per point: only the low 32 bits are kept.
                                         IntervalCase{kPlotRate, "1.0971821e-5", 25716}),
                         [](const testing::TestParamInfo<IntervalCase>& info) {
                             // The text "1" occurs for both the rate and the step count, so the
                             // field prefix is what keeps the test names distinct.
                             const char* field = info.param.field == kPlotRate    ? "rate_"
                                                 : info.param.field == kStepCount ? "steps_"
                                                                                  : "frequency_";
                             return field + TextName(info.param.text);
                         });

TEST(PlotIntervalTest, DefaultScheduleStartsAtTheInterval)
{
    const PlotSchedule schedule = MakePlotSchedule(ReadRunParameters(DefaultFieldTexts()));
    EXPECT_EQ(schedule.plotInterval, 47);
    // The first plot step is counted without the omitted steps, which stay a separate number in
    // the schedule.
    EXPECT_EQ(schedule.nextPlotStep, 47);
    EXPECT_EQ(schedule.omittedSteps, 355000);
}

struct IntervalFailure {
    const char* frequency;
    const char* rate;
    const char* steps;
    const char* message;
};

class PlotIntervalFailureTest : public testing::TestWithParam<IntervalFailure> {};

TEST_P(PlotIntervalFailureTest, FirstFailingStepDecides)
{
    const IntervalFailure& c = GetParam();
    FieldTexts texts = DefaultFieldTexts();
    texts[kDriveFrequency] = c.frequency;
    texts[kPlotRate] = c.rate;
    texts[kStepCount] = c.steps;
    try {
        ComputePlotInterval(ReadRunParameters(texts));
        FAIL() << "no error";
    } catch (const EMathError& error) {
        EXPECT_EQ(error.Message(), c.message);
    }
}

// Zero divided by zero is an invalid operation, while another number divided by zero is a zero
// divide. A step count of 0 therefore gives the invalid operation, even with frequency 0, although
// it cancels on paper. A rate of 0 gives the zero divide even with 0 steps, so that division has
// to come first. Two factors of 1e300 are each valid doubles but overflow when combined.
INSTANTIATE_TEST_SUITE_P(Cases, PlotIntervalFailureTest,
                         testing::Values(IntervalFailure{"0.6666666", "1000", "0", "Invalid floating point operation"},
                                         IntervalFailure{"0.6666666", "0", "2000000",
                                                         "Floating point division by zero"},
                                         IntervalFailure{"0.6666666", "0", "0", "Floating point division by zero"},
                                         IntervalFailure{"0", "1000", "2000000", "Floating point division by zero"},
                                         IntervalFailure{"0", "1000", "0", "Invalid floating point operation"},
                                         IntervalFailure{"1e308", "1000", "2000000", "Floating point overflow"},
                                         IntervalFailure{"1e300", "1e300", "2000000", "Floating point overflow"},
                                         // pi / (dt f r) far beyond 2^63 steps per point.
                                         IntervalFailure{"1e-300", "1", "2000000", "Invalid floating point operation"}),
                         [](const testing::TestParamInfo<IntervalFailure>& info) {
                             return "frequency_" + TextName(info.param.frequency) + "_rate_" +
                                    TextName(info.param.rate) + "_steps_" + TextName(info.param.steps);
                         });

}  // namespace
}  // namespace pendulum
