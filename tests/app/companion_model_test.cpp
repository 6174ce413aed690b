// The companion's model, as the window and the page both show it: it follows
// a run, replays it, draws the charts' series with the section's instants,
// keeps no part of a run too long to keep, and draws the swing where the
// pendulum is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "pendulum/app/companion_model.h"
#include "pendulum/plot/null_canvas.h"
#include "pendulum/run/run_simulation.h"
#include "pendulum/sim/pendulum_stepper.h"
#include "pendulum/sim/run_fields.h"
#include "tests/support/unwatched_window.h"

namespace pendulum {
namespace {

// The model of a whole run of the given steps, the first omitted ones left out.
void Follow(CompanionModel& model, const char* steps, const char* omitted)
{
    FieldTexts texts = DefaultFieldTexts();
    texts[static_cast<std::size_t>(*FieldNamed("step-count"))] = steps;
    texts[static_cast<std::size_t>(*FieldNamed("omitted-steps"))] = omitted;
    UnwatchedWindow<NullCanvas> window(texts);
    RunRecord record;
    record.onSampled = [&](const StepReport& report) {
        model.AddStep(report.step, WrapAngle(report.theta), report.omega);
    };
    model.BeginRun();
    RunSimulation(window, &record);
    model.SetParameters(*record.parameters);
    model.EndRun();
}

TEST(CompanionModelTest, FollowsARunAndStandsAtItsEndAfterIt)
{
    CompanionModel model(" in the main window");
    EXPECT_EQ(model.Status(), "Nothing to show: press \"Run\" in the main window.");
    model.BeginRun();
    EXPECT_EQ(model.Status(), "Running: no sampled step yet.");
    model.SetParameters(ReadRunParameters(DefaultFieldTexts(), "."));
    model.AddStep(100, 0.5, 1);
    model.AddStep(147, 0.6, 1.1);
    EXPECT_EQ(model.ShownStep(), std::optional<std::int32_t>(147));
    EXPECT_FALSE(model.Replayable());  // not while it runs
    model.EndRun();
    EXPECT_TRUE(model.Replayable());
    EXPECT_EQ(model.Clock().Start(), StepTime(100));
    EXPECT_EQ(model.Clock().End(), StepTime(147));
    EXPECT_EQ(model.Clock().Position(), model.Clock().End());
    EXPECT_EQ(model.ShownStep(), std::optional<std::int32_t>(147));
    EXPECT_EQ(model.Status(), "t = 0.01 of the kept 0.01 to 0.01, step 147");
    EXPECT_EQ(model.SliderPosition(), CompanionModel::kSliderSteps);
}

TEST(CompanionModelTest, ReplaysFromTheStartAtItsSpeedAndTheSliderMovesIt)
{
    CompanionModel model;
    Follow(model, "300000", "0");  // 30 units of time, a step sampled every 47
    ASSERT_TRUE(model.Replayable());
    model.SetSpeed(10);
    model.Play();
    EXPECT_TRUE(model.Clock().Playing());
    EXPECT_EQ(model.Clock().Position(), model.Clock().Start());
    model.Advance(1);
    EXPECT_NEAR(model.Clock().Position(), model.Clock().Start() + 10, 1e-9);
    model.Advance(10);
    EXPECT_FALSE(model.Clock().Playing());
    EXPECT_EQ(model.Clock().Position(), model.Clock().End());

    model.SeekToSlider(CompanionModel::kSliderSteps / 2);
    const double middle = (model.Clock().Start() + model.Clock().End()) / 2;
    EXPECT_NEAR(model.Clock().Position(), middle, 1e-9);
    EXPECT_EQ(model.SliderPosition(), CompanionModel::kSliderSteps / 2);
    // The step shown is the last kept one at or before the position.
    const std::int32_t shown = *model.ShownStep();
    EXPECT_LE(StepTime(shown), middle);
    EXPECT_GT(StepTime(shown + 47), middle);
}

// theta wrapped to (-pi, pi] and omega over the span before the instant
// shown, at most about kMostChartPoints of the kept steps, the section's
// instants whole drive periods and none before the first kept step.
TEST(CompanionModelTest, ChartsMarkTheSectionInstants)
{
    CompanionModel model;
    Follow(model, "300000", "0");
    const std::optional<ChartSeries> theta = model.ThetaSeries();
    const std::optional<ChartSeries> omega = model.OmegaSeries();
    ASSERT_TRUE(theta && omega);
    EXPECT_EQ(theta->to, model.Clock().End());
    EXPECT_GT(theta->points.size(), 100u);
    EXPECT_LE(theta->points.size(), 2 * CompanionModel::kMostChartPoints + 1);
    EXPECT_EQ(omega->points.size(), theta->points.size());
    for (const DrawPoint& point : theta->points) {
        EXPECT_TRUE(point.x >= theta->from && point.x <= theta->to);
        EXPECT_TRUE(point.y > -kPiRun && point.y <= kPiRun);
    }
    const double period = 2 * std::numbers::pi / 0.6666666;
    ASSERT_GE(theta->sectionPoints.size(), 2u);
    EXPECT_EQ(omega->sectionPoints.size(), theta->sectionPoints.size());
    EXPECT_LT(theta->from, model.Clock().Start());
    for (const DrawPoint& point : theta->sectionPoints) {
        EXPECT_GE(point.x, model.Clock().Start());
        const double turns = point.x / period;
        EXPECT_LT(std::fabs(turns - std::round(turns)), 1e-9);
    }
    // The omega chart's range: the largest |omega| rounded up to a half.
    double largest = 0;
    for (const CompanionStep& step : model.KeptSteps())
        largest = std::max(largest, std::fabs(step.omega));
    EXPECT_EQ(omega->high, std::ceil(largest / 0.5) * 0.5);
    EXPECT_EQ(omega->low, -omega->high);
}

// More sampled steps than it keeps: the run is followed to its end, its
// latest step shown, but nothing of it is kept for a replay.
TEST(CompanionModelTest, ARunTooLongToKeepIsFollowedButNotReplayed)
{
    CompanionModel model;
    model.BeginRun();
    model.SetParameters(ReadRunParameters(DefaultFieldTexts(), "."));
    for (std::size_t step = 0; step <= CompanionModel::kMostKeptSteps; ++step)
        model.AddStep(static_cast<std::int32_t>(step), 0, 0);
    EXPECT_TRUE(model.KeptSteps().empty());
    EXPECT_EQ(model.ShownStep(), std::optional<std::int32_t>(CompanionModel::kMostKeptSteps));
    EXPECT_EQ(model.Status(), "step 4000000: too many sampled steps to keep for a replay");
    EXPECT_FALSE(model.ThetaSeries());
    model.EndRun();
    EXPECT_FALSE(model.Replayable());
    EXPECT_FALSE(model.ShownStep());
    EXPECT_EQ(model.Status(), "The last run sampled too many steps to keep: nothing to replay.");
}

const Shape* FirstOf(const Drawing& drawing, ShapeKind kind)
{
    const auto found =
        std::find_if(drawing.begin(), drawing.end(), [kind](const Shape& shape) { return shape.kind == kind; });
    return found == drawing.end() ? nullptr : &*found;
}

// The swing: the arm from the view's centre to the bob at theta (0 hanging
// down, a growing theta to the right), the bob and the drive's arrow in the
// colours of colors.h, and nothing but a word before a run.
TEST(CompanionModelTest, TheSwingDrawsThePendulumWhereItIs)
{
    CompanionModel model;
    const Drawing before = model.Swing(400, 300);
    const Shape* word = FirstOf(before, ShapeKind::kText);
    ASSERT_TRUE(word);
    EXPECT_EQ(word->text, "No sampled steps to show: press \"Run\".");
    EXPECT_FALSE(FirstOf(before, ShapeKind::kPolyline));

    Follow(model, "300000", "0");
    const CompanionStep& last = model.KeptSteps().back();
    const Drawing swing = model.Swing(400, 300);
    const Shape* arm = FirstOf(swing, ShapeKind::kPolyline);
    ASSERT_TRUE(arm);
    ASSERT_EQ(arm->points.size(), 2u);
    const double length = 0.38 * 300;
    EXPECT_EQ(arm->points[0], (DrawPoint{200, 150}));
    EXPECT_NEAR(arm->points[1].x, 200 + length * std::sin(last.theta), 1e-9);
    EXPECT_NEAR(arm->points[1].y, 150 + length * std::cos(last.theta), 1e-9);
    EXPECT_EQ(arm->color, kArmColor);
    const Shape* bob = FirstOf(swing, ShapeKind::kDisc);
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->points[0], arm->points[1]);
    EXPECT_EQ(bob->color, kBobColor);
}

// A chart's trace breaks where theta passes +-pi, and each section instant
// has its line and its dot.
TEST(CompanionModelTest, AChartBreaksItsTraceWhereThetaTurnsOver)
{
    CompanionModel model;
    Follow(model, "300000", "0");  // the default drive turns the pendulum over
    const ChartSeries theta = *model.ThetaSeries();
    int jumps = 0;
    for (std::size_t i = 1; i < theta.points.size(); ++i)
        jumps += std::fabs(theta.points[i].y - theta.points[i - 1].y) > kPiRun ? 1 : 0;
    ASSERT_GT(jumps, 0);
    const Drawing chart = model.ThetaChart(400, 120);
    const auto count = [&chart](ShapeKind kind, Rgb color) {
        return std::count_if(chart.begin(), chart.end(),
                             [&](const Shape& shape) { return shape.kind == kind && shape.color == color; });
    };
    EXPECT_EQ(count(ShapeKind::kPolyline, kThetaTraceColor), jumps + 1);
    const auto sections = static_cast<std::ptrdiff_t>(theta.sectionPoints.size());
    EXPECT_EQ(count(ShapeKind::kDisc, kSectionMarkColor), sections);
    EXPECT_EQ(count(ShapeKind::kPolyline, kSectionMarkColor), sections);
}

TEST(CompanionModelTest, ADrawingGoesToThePageAsJson)
{
    Shape text;
    text.kind = ShapeKind::kText;
    text.color = kDriveColor;
    text.points = {{8, 294}};
    text.text = "drive \"A\"";
    text.anchor = TextAnchor::kBottomLeft;
    Shape line;
    line.points = {{0, 1.5}, {2, 3}};
    EXPECT_EQ(DrawingJson({text, line}),
              R"json([{"kind":"text","color":"rgb(0, 112, 192)","lineWidth":1,"dashed":false,)json"
              R"json("roundCaps":false,"points":[8,294],"radius":0,"startAngle":0,"spanAngle":0,)json"
              R"json("text":"drive \"A\"","anchor":"bottomLeft","fontPixels":12},)json"
              R"json({"kind":"polyline","color":"rgb(0, 0, 0)","lineWidth":1,"dashed":false,)json"
              R"json("roundCaps":false,"points":[0,1.5,2,3],"radius":0,"startAngle":0,"spanAngle":0,)json"
              R"json("text":"","anchor":"topLeft","fontPixels":12}])json");
}

}  // namespace
}  // namespace pendulum
