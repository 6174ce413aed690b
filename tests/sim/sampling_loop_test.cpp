/*
 * Checks the loop that drives a whole run, together with the pixel mapping and progress percentage
 * it reports. For each step from 0 to stepCount inclusive, RunSamplingLoop advances the
 * PendulumState, maps it to a pixel, decides from the PlotSchedule whether the step is sampled,
 * and hands a StepReport to the observer. State and schedule are changed in place, so after an
 * error they show how far the run got. The later tests compare entire runs, either with stored
 * doubles or between different sources of the drive terms.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pendulum/sim/sampling_loop.h"
#include "tests/support/param_names.h"

namespace pendulum {
namespace {

RunParameters Defaults() { return ReadRunParameters(DefaultFieldTexts()); }

struct PixelCase {
    double wrappedTheta;
    double omega;
    double scale;
    PixelPosition expected;
};

class MapToPixelTest : public testing::TestWithParam<PixelCase> {};

TEST_P(MapToPixelTest, RoundsTiesToEven)
{
    const PixelCase& c = GetParam();
    EXPECT_EQ(MapToPixel(c.wrappedTheta, c.omega, c.scale), c.expected)
        << c.wrappedTheta << ' ' << c.omega << ' ' << c.scale;
}

// The column is 391 + round(119 * theta): 59.5 goes to 60 and 178.5 to 178. The row rounds twice,
// as round(333 - scale * round(97.104 * omega)). With omega 0.5 and scale 2 that is 333 - 2 * 49 =
// 235, where scaling before rounding would give 236; with omega 1 and scale 0.5 it is 284.5, which
// goes to 284. In the last row 333 - 2913120000 keeps just its low 32 bits, giving 1381847629.
INSTANTIATE_TEST_SUITE_P(Table, MapToPixelTest,
                         testing::Values(PixelCase{0, 0, 1, {391, 333}}, PixelCase{1, 1, 1, {510, 236}},
                                         PixelCase{0.5, 0.5, 1, {451, 284}}, PixelCase{1.5, 0, 1, {569, 333}},
                                         PixelCase{-1.5, 0, 1, {213, 333}}, PixelCase{0.5, 0.5, 2, {451, 235}},
                                         PixelCase{1, 1, 0.5, {510, 284}}, PixelCase{1, -1, 0.5, {510, 382}},
                                         PixelCase{0, 3, 1, {391, 42}}, PixelCase{0, -3, 1, {391, 624}},
                                         PixelCase{0, 1, 0, {391, 333}}, PixelCase{0, 1, -1, {391, 430}},
                                         PixelCase{3.14159265, 0, 1, {765, 333}},
                                         PixelCase{-3.14159265, 0, 1, {17, 333}},
                                         PixelCase{0, 3e7, 1, {391, 1381847629}}),
                         [](const testing::TestParamInfo<PixelCase>& info) {
                             return "theta_" + NumberName(info.param.wrappedTheta) + "_omega_" +
                                    NumberName(info.param.omega) + "_scale_" + NumberName(info.param.scale);
                         });

TEST(MapToPixelTest, UsesThe80BitConstantNotTheDouble)
{
    // 97.104 * omega lies within 1e-16 of 4.5 here: the 80-bit constant,
    // above 97.104, rounds it to 5 and the row to 328; the double nearest
    // 97.104, below it, would give 4 and row 329.
    EXPECT_EQ(MapToPixel(0, 0.04634206623826001, 1).y, 328);
    // The same product with the double constant must round the other way; otherwise this omega
    // would no longer tell the two constants apart.
    const Extended withDouble = static_cast<Extended>(97.104) * 0.04634206623826001;
    EXPECT_EQ(RoundToInt64(withDouble), 4);
}

TEST(MapToPixelTest, FailsOnlyBeyondThe64BitRange)
{
    // The limit is 2^63, about 9.223e18: 97.104 * 9.4e16 is 9.128e18 and fits, 97.104 * 9.5e16 is
    // 9.225e18 and does not. In the last call omega maps to a harmless 97, and it is the scaled
    // value 9.7e18 that fails.
    EXPECT_NO_THROW(MapToPixel(0, 9.4e16, 1));
    EXPECT_THROW(MapToPixel(0, 9.5e16, 1), EInvalidOp);
    EXPECT_THROW(MapToPixel(0, -9.5e16, 1), EInvalidOp);
    EXPECT_THROW(MapToPixel(0, 1, 1e17), EInvalidOp);
}

struct GateCase {
    std::int32_t interval;
    std::int32_t omitted;
    std::vector<std::int32_t> firstSampled;
};

class GateTest : public testing::TestWithParam<GateCase> {};

TEST_P(GateTest, SampledStepsFollowTheSchedule)
{
    const GateCase& c = GetParam();
    RunParameters parameters = Defaults();
    parameters.stepCount = 200;
    // The fields are the interval, the next plot step and the omitted steps; the next plot step
    // starts at one interval, as MakePlotSchedule would set it.
    PlotSchedule schedule{c.interval, c.interval, c.omitted};
    PendulumState state = MakePendulumState(parameters);
    std::vector<std::int32_t> sampled;
    RunSamplingLoop(parameters, schedule, state, [&](const StepReport& report) {
        // Just as many samples are kept as the row lists, so a row may give the start of a longer
        // pattern, while too few samples still fail.
        if (report.sampled && sampled.size() < c.firstSampled.size())
            sampled.push_back(report.step);
    });
    EXPECT_EQ(sampled, c.firstSampled);
}

// A step is sampled when it has reached nextPlotStep + omitted, and each sample moves nextPlotStep
// on by one interval. With 47 and -1000 the threshold starts at -953 and gains 47 per sample, so
// steps 0 to 20 all pass; after 21 samples it is -953 + 21 * 47 = 34, and the regular spacing
// begins. An interval of 0 leaves the threshold at 5, and a negative one lowers it, so from the
// first sample on every step passes.
INSTANTIATE_TEST_SUITE_P(Patterns, GateTest,
                         testing::Values(GateCase{47, 0, {47, 94, 141, 188}}, GateCase{1, 0, {1, 2, 3, 4, 5}},
                                         GateCase{5, -5, {0, 5, 10}},
                                         GateCase{47, -1000, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                              12, 13, 14, 15, 16, 17, 18, 19, 20, 34, 81, 128}},
                                         GateCase{0, 5, {5, 6, 7, 8}}, GateCase{-3, 5, {2, 3, 4, 5}},
                                         // The sum wraps past 2^31 - 1 and opens the gate from step 0.
                                         GateCase{47, 2147483640, {0, 1, 2, 3}}),
                         [](const testing::TestParamInfo<GateCase>& info) {
                             return "interval_" + NumberName(info.param.interval) + "_omitted_" +
                                    NumberName(info.param.omitted);
                         });

TEST(SamplingLoopTest, NegativeStepCountDoesNothing)
{
    RunParameters parameters = Defaults();
    parameters.stepCount = -1;
    // The schedule is made from the negative count without an error, since the count cancels
    // there, and the loop must leave it and the state untouched.
    PlotSchedule schedule = MakePlotSchedule(parameters);
    PendulumState state = MakePendulumState(parameters);
    const PendulumState before = state;
    int reports = 0;
    RunSamplingLoop(parameters, schedule, state, [&](const StepReport&) { ++reports; });
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(schedule.nextPlotStep, 47);
    EXPECT_EQ(state.theta, before.theta);
    EXPECT_EQ(state.omega, before.omega);
    EXPECT_EQ(state.drivePhase, before.drivePhase);
}

// The last step is included, so a count of 1 gives two reports. The report for step 0 already
// holds the state after one advance, which is why its theta is 1.000100001 and not the start angle
// 1.
TEST(SamplingLoopTest, OneStepRunReportsBothEnds)
{
    RunParameters parameters = Defaults();
    parameters.stepCount = 1;
    PlotSchedule schedule = MakePlotSchedule(parameters);
    PendulumState state = MakePendulumState(parameters);
    std::vector<StepReport> reports;
    RunSamplingLoop(parameters, schedule, state, [&](const StepReport& r) { reports.push_back(r); });
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].step, 0);
    EXPECT_EQ(reports[0].progress, 0);
    EXPECT_EQ(reports[1].step, 1);
    EXPECT_EQ(reports[1].progress, 100);
    EXPECT_EQ(reports[0].theta, 1.000100001);
    EXPECT_EQ(reports[0].omega, 1.0000258469985297);
}

TEST(ProgressTest, HalvesRoundToEven)
{
    // Of 200 steps each is half a percent, so every odd step is a tie: 0.5 goes to 0, 1.5 and 2.5
    // both go to 2, and 3.5 goes to 4.
    const std::vector<std::int32_t> expected = {0, 0, 1, 2, 2, 2, 3, 4};
    for (std::int32_t step = 0; step < 8; ++step)
        EXPECT_EQ(ProgressPercent(step, 200), expected[step]) << step;

    struct Point {
        std::int32_t step;
        std::int32_t progress;
    };
    // One percent is 20000 steps here, so the ties lie at odd multiples of 10000. 990000 is 49.5
    // percent and gives 50; 1990000 is 99.5 percent and shows 100 well before the end.
    for (const Point p : {Point{10000, 0}, Point{10001, 1}, Point{29999, 1}, Point{30000, 2}, Point{989999, 49},
                          Point{990000, 50}, Point{1989999, 99}, Point{1990000, 100}, Point{2000000, 100}})
        EXPECT_EQ(ProgressPercent(p.step, 2000000), p.progress) << p.step;
}

// The loop's progress, worked out once per change, against the formula at
// every step of runs whose percentages fall on ties, on no ties, and change
// on every step; for the longest run, at steps in rising order with gaps, and
// once going back.
TEST(ProgressTest, ByChangeIsTheFormulaAtEveryStep)
{
    for (const std::int32_t lastStep : {1, 2, 3, 7, 99, 100, 199, 200, 201, 99999, 2000000}) {
        ProgressOfSteps progress(lastStep);
        int mismatches = 0;
        for (std::int32_t step = 0; step <= lastStep; ++step) {
            // The counter moves only on a mismatch, because && skips it otherwise; three failures
            // per run length are printed at most.
            if (progress.At(step) != ProgressPercent(step, lastStep) && ++mismatches <= 3)
                ADD_FAILURE() << step << " of " << lastStep;
        }
    }
    constexpr std::int32_t kLongest = 2147483647;
    ProgressOfSteps progress(kLongest);
    // The step is 64 bits wide because the addition after the last value goes beyond 2147483647,
    // which would overflow a 32-bit counter.
    for (std::int64_t step = 0; step <= kLongest; step += 9999991)
        EXPECT_EQ(progress.At(static_cast<std::int32_t>(step)),
                  ProgressPercent(static_cast<std::int32_t>(step), kLongest));
    EXPECT_EQ(progress.At(kLongest), 100);
    // The previous call reached 100 percent, so the object must work the value out afresh when the
    // step goes down, not rely on rising steps.
    EXPECT_EQ(progress.At(21474836), ProgressPercent(21474836, kLongest));
}

// The whole default run, the fixed reference for determinism: any change in
// the order or precision of an operation shows up in these exact doubles.
TEST(SamplingLoopTest, DefaultRunIsBitExact)
{
    const RunParameters parameters = Defaults();
    PlotSchedule schedule = MakePlotSchedule(parameters);
    PendulumState state = MakePendulumState(parameters);
    std::int64_t reports = 0;
    std::int64_t sampled = 0;
    bool stepsInOrder = true;
    bool sampledOnSchedule = true;
    StepReport last;
    RunSamplingLoop(parameters, schedule, state, [&](const StepReport& report) {
        // The checks are gathered in flags and tested once after the run, which keeps a single
        // slip from printing a failure for each of two million steps.
        stepsInOrder &= report.step == reports;
        if (report.sampled) {
            // The first sample falls at 355000 omitted steps plus one interval of 47. From there
            // (2000000 - 355047) / 47 is exactly 34999, so there are 35000 samples and the very
            // last step is one of them.
            sampledOnSchedule &= report.step == 355047 + 47 * sampled;
            ++sampled;
        }
        ++reports;
        last = report;
    });
    EXPECT_EQ(reports, 2000001);
    EXPECT_EQ(sampled, 35000);
    EXPECT_TRUE(stepsInOrder);
    EXPECT_TRUE(sampledOnSchedule);
    EXPECT_EQ(last.step, 2000000);
    EXPECT_TRUE(last.sampled);
    EXPECT_EQ(last.progress, 100);
    EXPECT_EQ(state.theta, 21.574406764623994);
    EXPECT_EQ(state.omega, 0.82001760053593931);
    EXPECT_EQ(state.drivePhase, 133.3333866683584);
    EXPECT_EQ(last.theta, state.theta);
    EXPECT_EQ(last.omega, state.omega);
    // It started at 47 and gained 47 for each of the 35000 samples; the omitted steps are never
    // added into it.
    EXPECT_EQ(schedule.nextPlotStep, 47 * 35001);
}

// Whole runs that end on stored doubles, on every platform and either kind
// of Extended:
// - a long chaotic run whose last omega bit depends on the sine and cosine
//   being correctly rounded: the x87 fsincos instruction ends it at omega
//   -1.2258487451352063;
// - a run whose first sine takes 0x1.6c6cbc45dc8dep-3, the double nearest
//   29 pi/512, where a sine that lost the leading 1 of its remainder series
//   once gave an invalid encoding: the x87 stopped at step 0, the software
//   type ran on with a sine of 0.
struct FinalStateCase {
    const char* name;
    std::vector<std::pair<int, const char*>> texts;  // field index, text
    double theta, omega, drivePhase;
};

class FinalStateTest : public testing::TestWithParam<FinalStateCase> {};

TEST_P(FinalStateTest, EndsOnStoredDoubles)
{
    FieldTexts texts = DefaultFieldTexts();
    // The fields a case does not list keep their default texts.
    for (const auto& [index, text] : GetParam().texts)
        texts[static_cast<std::size_t>(index)] = text;
    const RunParameters parameters = ReadRunParameters(texts);
    PlotSchedule schedule = MakePlotSchedule(parameters);
    PendulumState state = MakePendulumState(parameters);
    std::int64_t reports = 0;
    RunSamplingLoop(parameters, schedule, state, [&](const StepReport&) { ++reports; });
    // The sum is formed in 64 bits, so the extra report for step 0 cannot overflow the count.
    EXPECT_EQ(reports, parameters.stepCount + std::int64_t{1});
    EXPECT_EQ(state.theta, GetParam().theta);
    EXPECT_EQ(state.omega, GetParam().omega);
    EXPECT_EQ(state.drivePhase, GetParam().drivePhase);
}

INSTANTIATE_TEST_SUITE_P(Runs, FinalStateTest,
                         testing::Values(FinalStateCase{"ChaoticAt148",
                                                        {{5, "1.48"}, {6, "3000000"}},
                                                        -193.13060476577596,
                                                        -1.2258487451352065,
                                                        200.00004665813645},
                                         FinalStateCase{"ThroughATableNode",
                                                        {{0, "0.17794177039473438"}, {1, "0"}},
                                                        -16.987889428709444,
                                                        0.38630247368463466,
                                                        133.3333866683584}),
                         [](const testing::TestParamInfo<FinalStateCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(SamplingLoopTest, TheTableNodeRunTakesTheNodeInItsFirstStep)
{
    FieldTexts texts = DefaultFieldTexts();
    // The first step moves theta by the nudged omega times dt, 0.00001 * 0.0001 = 1e-9, so the
    // start angle lies that far below the wanted sine argument 0.1779417714. If the nudge or dt
    // changed, this text and the matching row above would have to change with them.
    texts[0] = "0.17794177039473438";
    texts[1] = "0";
    const RunParameters parameters = ReadRunParameters(texts);
    PendulumState state = MakePendulumState(parameters);
    StepPendulum(state, MakeStepFactors(parameters));
    EXPECT_EQ(state.theta, 0x1.6c6cbc45dc8dep-3);
}

// A quality factor of -0.0001 doubles omega each step, so after step n it is about 2^(n + 1). Step
// 55 leaves about 7.2e16, which 97.104 still keeps below 2^63; step 56 leaves about 1.4e17, which
// it does not. The pendulum advances before the mapping, so the state already holds step 56 while
// the last report is for step 55.
TEST(SamplingLoopTest, MappingFailureEndsTheRunInStep56)
{
    RunParameters parameters = Defaults();
    parameters.qualityFactor = -0.0001;
    PlotSchedule schedule = MakePlotSchedule(parameters);
    PendulumState state = MakePendulumState(parameters);
    std::int32_t lastReported = -1;
    int sampled = 0;
    try {
        RunSamplingLoop(parameters, schedule, state, [&](const StepReport& report) {
            lastReported = report.step;
            sampled += report.sampled;
        });
        FAIL() << "no error";
    } catch (const EInvalidOp& error) {
        EXPECT_EQ(error.Message(), "Invalid floating point operation");
    }
    EXPECT_EQ(lastReported, 55);
    EXPECT_EQ(sampled, 0);
    // The state stays where the failing step left it: omega past the mapping
    // range but finite, the schedule untouched.
    EXPECT_GT(std::fabs(state.omega), 9.4e16);
    EXPECT_TRUE(std::isfinite(state.omega));
    EXPECT_EQ(schedule.nextPlotStep, 47);
}

// A step that is not sampled draws nothing, yet its mapping fails as a
// sampled step's would: a vertical scale that takes the omega pixel out of
// range ends the run in its first step, long before the first sample.
struct ScaleFailureCase {
    const char* name;
    double verticalScale;
};

class UnsampledMappingTest : public testing::TestWithParam<ScaleFailureCase> {};

TEST_P(UnsampledMappingTest, FailsInTheFirstStep)
{
    RunParameters parameters = Defaults();
    parameters.verticalScale = GetParam().verticalScale;
    PlotSchedule schedule = MakePlotSchedule(parameters);
    PendulumState state = MakePendulumState(parameters);
    int reports = 0;
    EXPECT_THROW(RunSamplingLoop(parameters, schedule, state, [&](const StepReport&) { ++reports; }), EInvalidOp);
    EXPECT_EQ(reports, 0);
}

// Omega is still about 1 in step 0 and maps to 97, so 2^63 / 97 * 1.0001 puts the scaled value
// just over the limit. The infinite and NaN scales have no integer to round to and must fail the
// same way.
INSTANTIATE_TEST_SUITE_P(Scales, UnsampledMappingTest,
                         testing::Values(ScaleFailureCase{"Huge", 1e30}, ScaleFailureCase{"HugeNegative", -1e30},
                                         ScaleFailureCase{"JustPastTheInt64Range", 0x1p63 / 97 * 1.0001},
                                         ScaleFailureCase{"Infinite", INFINITY}, ScaleFailureCase{"NaN", NAN}),
                         [](const testing::TestParamInfo<ScaleFailureCase>& info) { return info.param.name; });

TEST(SamplingLoopTest, OnlySampledStepsCarryAPixel)
{
    RunParameters parameters = Defaults();
    parameters.stepCount = 300;
    PlotSchedule schedule{47, 47, 0};
    PendulumState state = MakePendulumState(parameters);
    int sampledOnScreen = 0;
    RunSamplingLoop(parameters, schedule, state, [&](const StepReport& report) {
        if (report.sampled) {
            // The report carries theta unwrapped, so it has to be folded here before mapping to
            // reproduce the reported pixel.
            EXPECT_EQ(MapToPixel(WrapAngle(report.theta), report.omega, parameters.verticalScale),
                      (PixelPosition{report.x, report.y}))
                << report.step;
            sampledOnScreen += report.x != 0;
        } else {
            EXPECT_EQ((PixelPosition{report.x, report.y}), PixelPosition{}) << report.step;
        }
    });
    // Steps 47, 94, 141, 188, 235 and 282 are the samples up to 300; a column other than 0 shows
    // that a real pixel was filled in.
    EXPECT_EQ(sampledOnScreen, 6);
}

// Steps 0 to 10 make 11 calls, and the error thrown in the last one passes through unchanged. With
// an interval of 1 the samples are steps 1 to 10, so a nextPlotStep of 11 shows that the schedule
// is moved on before the observer is called, even for the step whose observer throws.
TEST(SamplingLoopTest, ObserverErrorEndsTheLoopAtOnce)
{
    RunParameters parameters = Defaults();
    parameters.stepCount = 100;
    PlotSchedule schedule{1, 1, 0};
    PendulumState state = MakePendulumState(parameters);
    int calls = 0;
    EXPECT_THROW(RunSamplingLoop(parameters, schedule, state,
                                 [&](const StepReport& report) {
                                     ++calls;
                                     if (report.step == 10)
                                         throw EOverflow();
                                 }),
                 EOverflow);
    EXPECT_EQ(calls, 11);
    EXPECT_EQ(schedule.nextPlotStep, 11);
}

// Taking the drive cosines ahead on another core must change nothing a
// caller sees: the same reports in the same order, and a failure at the same
// step with the same message and state, whether the step, the drive phase or
// the observer fails.
struct DriveCase {
    const char* name;
    double driveFrequency;
    double qualityFactor;
    std::int32_t stepCount;
    std::int32_t observerFailsAt;  // -1: never
};

// Condenses a run into a hash, a count, an error text and the final state, so that runs of two
// million reports can be compared without storing them.
struct RecordedRun {
    std::uint64_t reportHash = 14695981039346656037u;
    std::int64_t reports = 0;
    std::string error;
    PendulumState state;

    void Add(std::uint64_t value)  // FNV-1a over the report's fields
    {
        // Each field goes in as one 64-bit word, not byte by byte. The multiplication between
        // words makes the result depend on their order, so swapped reports change the hash too.
        reportHash = (reportHash ^ value) * 1099511628211u;
    }
};

// The drive as another Worker hands it over: whole blocks, and, to show
// that the run carries on with its own drive where the source gives out,
// optionally a short block after some whole ones and nothing after that.
class StepsAheadBlocks final : public DriveBlocks {
public:
    StepsAheadBlocks(const RunParameters& parameters, double startPhase, std::int64_t steps, std::int64_t givesOutAfter)
        : parameters_(parameters)
        , phase_(startPhase)
        , left_(steps)
        , givesOutAfter_(givesOutAfter)
    {}

    // Asks for a whole block, or for what is left if that is less. With givesOutAfter_ at 7, calls
    // 0 to 6 are whole, call 7 is cut to 100 steps at most, and later calls ask for none; a
    // negative value skips the cut. A return of fewer steps than a full block is something the
    // loop has to cope with.
    std::int64_t Next(double* phases, Extended* driveTerms) override
    {
        std::int64_t count = std::min(left_, kBlockSteps);
        if (givesOutAfter_ >= 0 && blocks_ >= givesOutAfter_)
            count = blocks_ == givesOutAfter_ ? std::min(count, std::int64_t{100}) : 0;
        ++blocks_;
        const std::int64_t filled =
            DriveStepsAhead(parameters_.driveFrequency, parameters_.forceAmplitude, phase_, count, phases, driveTerms);
        // The next block continues from the last phase actually filled, not from the number of
        // steps asked for; otherwise a short fill would leave a gap in the running sum.
        if (filled > 0)
            phase_ = phases[filled - 1];
        left_ -= filled;
        return filled;
    }

private:
    RunParameters parameters_;
    double phase_;
    std::int64_t left_;
    std::int64_t givesOutAfter_;  // whole blocks before the short one; -1: never
    std::int64_t blocks_ = 0;
};

// Runs one case and keeps its outcome, including any RunError. The last argument also selects
// whether blocks are handed in: -2 means no block source at all, -1 means blocks to the end, and 0
// or more is the number of whole blocks before they give out.
RecordedRun Record(const DriveCase& c, DriveSource source, std::int64_t blocksGiveOutAfter = -2)
{
    RunParameters parameters = Defaults();
    parameters.driveFrequency = c.driveFrequency;
    parameters.qualityFactor = c.qualityFactor;
    parameters.stepCount = c.stepCount;
    PlotSchedule schedule{47, 47, 1000};
    RecordedRun run;
    run.state = MakePendulumState(parameters);
    std::optional<StepsAheadBlocks> blocks;
    // The source starts from the phase of the fresh state and covers stepCount + 1 steps, because
    // the loop includes step 0. It is declared outside the try block, so it outlives the loop that
    // holds a pointer to it.
    if (blocksGiveOutAfter >= -1)
        blocks.emplace(parameters, run.state.drivePhase, std::int64_t{c.stepCount} + 1, blocksGiveOutAfter);
    try {
        RunSamplingLoop(
            parameters, schedule, run.state,
            [&](const StepReport& report) {
                // Throwing before anything is counted leaves the failing step out of both the
                // count and the hash, so a failure at step n records n reports.
                if (report.step == c.observerFailsAt)
                    throw EInvalidOp();
                ++run.reports;
                run.Add(static_cast<std::uint64_t>(report.step));
                run.Add(report.sampled);
                run.Add(static_cast<std::uint32_t>(report.x));
                run.Add(static_cast<std::uint32_t>(report.y));
                // The bit patterns of omega and theta are hashed, so a difference in the last bit
                // is enough to tell two runs apart.
                run.Add(std::bit_cast<std::uint64_t>(report.omega));
                run.Add(std::bit_cast<std::uint64_t>(report.theta));
                run.Add(static_cast<std::uint64_t>(report.progress));
            },
            source, blocks ? &*blocks : nullptr);
    } catch (const RunError& error) {
        run.error = error.Message();
    }
    return run;
}

class DriveSourceTest : public testing::TestWithParam<DriveCase> {};

void ExpectSameRun(const RecordedRun& ahead, const RecordedRun& own)
{
    EXPECT_EQ(ahead.reports, own.reports);
    EXPECT_EQ(ahead.reportHash, own.reportHash);
    EXPECT_EQ(ahead.error, own.error);
    EXPECT_EQ(ahead.state.theta, own.state.theta);
    EXPECT_EQ(ahead.state.omega, own.state.omega);
    EXPECT_EQ(ahead.state.drivePhase, own.state.drivePhase);
    EXPECT_EQ(ahead.state.previousOmega, own.state.previousOmega);
}

TEST_P(DriveSourceTest, AheadOnAnotherCoreChangesNothing)
{
    // The run on the same thread is the reference; the other lets the loop choose its source, and
    // no recorded value may depend on that choice.
    ExpectSameRun(Record(GetParam(), DriveSource::kAuto), Record(GetParam(), DriveSource::kSameThread));
}

TEST_P(DriveSourceTest, HandedInBlocksChangesNothing)
{
    const RecordedRun own = Record(GetParam(), DriveSource::kSameThread);
    {
        SCOPED_TRACE("blocks to the end");
        ExpectSameRun(Record(GetParam(), DriveSource::kSameThread, -1), own);
    }
    {
        // With the short block as number eight, the loop must change to its own drive in the
        // middle of a run, and at a step that is no multiple of the block size.
        SCOPED_TRACE("blocks that give out after the seventh");
        ExpectSameRun(Record(GetParam(), DriveSource::kSameThread, 7), own);
    }
}

// The cases cover a full run and the different places a run can end early. A quality factor of 0
// fails in the first step, so both records hold no reports; the observer case fails after 123456
// reports, well past the first sample at step 1047, so pixels enter the hash as well.
INSTANTIATE_TEST_SUITE_P(Runs, DriveSourceTest,
                         testing::Values(DriveCase{"defaults", 0.6666666, 2.0, 2000000, -1},
                                         // the phase grows by 3e303 a step and leaves the double range
                                         DriveCase{"phaseOverflows", 3e307, 2.0, 200000, -1},
                                         DriveCase{"zeroQuality", 0.6666666, 0.0, 200000, -1},
                                         DriveCase{"observerFails", 0.6666666, 2.0, 200000, 123456},
                                         DriveCase{"justEnoughSteps", 0.6666666, 2.0, 50000, -1}),
                         [](const testing::TestParamInfo<DriveCase>& info) { return std::string(info.param.name); });

TEST(DriveSourceTest, OverflowingPhaseFailsAtItsOwnStep)
{
    const RecordedRun ahead = Record(DriveCase{"", 3e307, 2.0, 200000, -1}, DriveSource::kAuto);
    EXPECT_EQ(ahead.error, "Floating point overflow");
    // Each step adds 3e307 * 0.0001 = 3e303, and the largest double, about 1.798e308, holds 59923
    // such additions. Steps 0 to 59922 are therefore reported, and step 59923 fails even if its
    // phase was computed ahead of time.
    EXPECT_EQ(ahead.reports, 59923);
}

}  // namespace
}  // namespace pendulum
