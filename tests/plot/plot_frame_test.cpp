/*
 * Checks the axes, ticks and labels that DrawPlotFrame puts on a canvas, by recording its calls
 * and comparing them with exact lists. The frame is 45 operations in a fixed order, so the tests
 * address them by index: 0 to 24 do not depend on the vertical scale, 25 to 36 are the omega
 * ticks, and 37 to 44 are labels, of which 40 and 41 stay put. Further tests push the scale until
 * rows pass 32 and then 64 bits, where drawing must stop with an exception and keep what was
 * already recorded.
 */
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <vector>

#include "pendulum/plot/plot_frame.h"
#include "pendulum/sim/run_errors.h"
#include "tests/support/param_names.h"
#include "tests/support/recording_canvas.h"

namespace pendulum {
namespace {

// Starts with a new canvas at each call, so the indices count from the first operation of a single
// frame.
std::vector<CanvasOperation> DrawFrame(double verticalScale)
{
    RecordingCanvas canvas;
    DrawPlotFrame(canvas, verticalScale);
    return canvas.operations;
}

TEST(PlotFrameTest, DrawsTheFortyFiveOperationsAtScaleOne)
{
    const std::vector<CanvasOperation> expected = {
        PenColor(kRed),
        MoveTo(13, 333),
        Line(769, 333),
        MoveTo(511, 330),
        Line(511, 336),
        MoveTo(631, 330),
        Line(631, 336),
        MoveTo(751, 330),
        Line(751, 336),
        MoveTo(271, 330),
        Line(271, 336),
        MoveTo(151, 330),
        Line(151, 336),
        MoveTo(31, 330),
        Line(31, 336),
        BrushColor(kYellow),
        Text(508, 340, "1"),
        Text(628, 340, "2"),
        Text(748, 340, "3"),
        Text(712, 310, "Angle (rad)"),
        Text(265, 340, "-1"),
        Text(145, 340, "-2"),
        Text(25, 340, "-3"),
        MoveTo(391, 24),
        Line(391, 641),
        MoveTo(388, 237),
        Line(394, 237),
        MoveTo(388, 428),
        Line(394, 428),
        MoveTo(388, 141),
        Line(394, 141),
        MoveTo(388, 524),
        Line(394, 524),
        MoveTo(388, 45),
        Line(394, 45),
        MoveTo(388, 620),
        Line(394, 620),
        Text(379, 39, "3"),
        Text(379, 135, "2"),
        Text(379, 231, "1"),
        Text(401, 29, "Ang. velocity (rad/sec.)"),
        Text(379, 338, "0"),
        Text(376, 421, "-1"),
        Text(376, 517, "-2"),
        Text(376, 614, "-3"),
    };
    // Keeps the list itself honest, since the other tests rely on the count of 45 and on these
    // positions.
    ASSERT_EQ(expected.size(), 45u);
    EXPECT_EQ(DrawFrame(1), expected);
}

// Both frames go to one canvas, so anything carried over from the first call would show as a
// difference between operations 0 to 44 and 45 to 89.
TEST(PlotFrameTest, DrawsTheSameOperationsOnEveryCall)
{
    RecordingCanvas canvas;
    DrawPlotFrame(canvas, 0.5);
    DrawPlotFrame(canvas, 0.5);
    ASSERT_EQ(canvas.operations.size(), 90u);
    EXPECT_TRUE(std::equal(canvas.operations.begin(), canvas.operations.begin() + 45, canvas.operations.begin() + 45));
}

// The rows of everything that moves with the scale; columns never move.
struct ScaledRows {
    double verticalScale;
    // In drawing order, the ticks for 1, -1, 2, -2, 3 and -3. Counted from zero, their MoveTo
    // calls are operations 25, 27 and so on to 35, each followed by its Line.
    std::array<std::int32_t, 6> tickRows;           // operations 27, 29, ..., 37
    std::array<std::int32_t, 3> positiveLabelRows;  // "3", "2", "1"
    std::array<std::int32_t, 3> negativeLabelRows;  // "-1", "-2", "-3"
};

// GoogleTest finds this by its name and prints the scale for a failing case instead of the raw
// bytes of the struct.
void PrintTo(const ScaledRows& rows, std::ostream* out) { *out << "s=" << rows.verticalScale; }

class PlotFrameScaleTest : public ::testing::TestWithParam<ScaledRows> {};

TEST_P(PlotFrameScaleTest, PlacesOmegaTicksAndLabels)
{
    const ScaledRows& rows = GetParam();
    const std::vector<CanvasOperation> operations = DrawFrame(rows.verticalScale);
    const std::vector<CanvasOperation> atOne = DrawFrame(1);
    ASSERT_EQ(operations.size(), 45u);

    for (int j = 0; j < 6; ++j) {
        // A tick takes two operations, so tick j starts at 25 + 2j: tick 0 at 25 and tick 5 at 35.
        const std::size_t move = 25 + 2 * j;
        EXPECT_EQ(operations[move], MoveTo(388, rows.tickRows[j])) << "tick " << j;
        EXPECT_EQ(operations[move + 1], Line(394, rows.tickRows[j])) << "tick " << j;
    }
    const char* const positive[] = {"3", "2", "1"};
    const char* const negative[] = {"-1", "-2", "-3"};
    for (int k = 0; k < 3; ++k) {
        // The labels form two groups, 37 to 39 and 42 to 44, with the axis title and the "0"
        // between them at 40 and 41.
        EXPECT_EQ(operations[37 + k], Text(379, rows.positiveLabelRows[k], positive[k]));
        EXPECT_EQ(operations[42 + k], Text(376, rows.negativeLabelRows[k], negative[k]));
    }
    // Everything else, the angle axis and the omega axis included, is the
    // same whatever the scale.
    EXPECT_TRUE(std::equal(operations.begin(), operations.begin() + 25, atOne.begin()));
    EXPECT_EQ(operations[40], atOne[40]);
    EXPECT_EQ(operations[41], atOne[41]);
}

// Scale 0 brings the ticks together on the centre row 333, and -1 mirrors them, so the tick for 1
// moves from 237 to 428. At 0.5 a unit is about 47.8 rows: 333 - 47.8 is 285.2, cut to 285.
INSTANTIATE_TEST_SUITE_P(
    Scales, PlotFrameScaleTest,
    ::testing::Values(ScaledRows{0, {333, 333, 333, 333, 333, 333}, {327, 327, 327}, {333, 333, 333}},
                      ScaledRows{-1, {428, 237, 524, 141, 620, 45}, {614, 518, 422}, {244, 148, 51}},
                      ScaledRows{0.5, {285, 380, 237, 428, 189, 476}, {183, 231, 279}, {377, 425, 473}},
                      // 333 - 382.758... truncates toward zero to -49.
                      ScaledRows{2, {141, 524, -49, 715, -241, 907}, {-247, -55, 135}, {510, 702, 896}}),
    [](const ::testing::TestParamInfo<ScaledRows>& info) { return "scale_" + NumberName(info.param.verticalScale); });

TEST(PlotFrameTest, PassesTheLowThirtyTwoBitsOfARowBeyondThirtyTwoBits)
{
    const std::vector<CanvasOperation> operations = DrawFrame(1e8);
    ASSERT_EQ(operations.size(), 45u);
    // -9568965184 truncated, then cut to 32 bits.
    EXPECT_EQ(operations[25], MoveTo(388, -979030592));
    // The Line has to be cut in the same way as the MoveTo, or the tick would no longer be
    // horizontal.
    EXPECT_EQ(operations[26], Line(394, -979030592));
}

TEST(PlotFrameTest, FailsAtTheFirstRowBeyondSixtyFourBitsKeepingWhatWasDrawn)
{
    RecordingCanvas canvas;
    // One unit is about 95.69 rows at scale 1, so here the tick for 1 lies near -9.57e18, past the
    // 64-bit limit of about 9.22e18. It is the first row that depends on the scale, which leaves
    // the 25 operations before it.
    EXPECT_THROW(DrawPlotFrame(canvas, 1e17), EInvalidOp);
    const std::vector<CanvasOperation> atOne = DrawFrame(1);
    ASSERT_EQ(canvas.operations.size(), 25u);
    EXPECT_TRUE(std::equal(canvas.operations.begin(), canvas.operations.end(), atOne.begin()));

    // Just above 3.2e16 only the ticks for 3 leave the range, so the ticks
    // for 1 and 2 are still drawn first.
    RecordingCanvas partly;
    EXPECT_THROW(DrawPlotFrame(partly, 4e16), EInvalidOp);
    // At 4e16 the ticks for 1 and 2 lie about 3.8e18 and 7.7e18 from the centre and fit, while 3
    // needs 1.15e19. Four ticks of two operations follow the first 25, which makes 33.
    EXPECT_EQ(partly.operations.size(), 33u);

    RecordingCanvas mirrored;
    // A negative scale sends the tick for 1 past the positive limit instead, and drawing has to
    // stop at the same operation.
    EXPECT_THROW(DrawPlotFrame(mirrored, -1e17), EInvalidOp);
    EXPECT_EQ(mirrored.operations.size(), 25u);
}

}  // namespace
}  // namespace pendulum
