#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "pendulum/app/explorer_model.h"
#include "pendulum/plot/colors.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/study/study_request.h"

namespace pendulum {
namespace {

const int kAmplitude = *FieldNamed("force-amplitude");
constexpr double kWidth = 800;
constexpr double kHeight = 500;

ExplorerModel Diagram()
{
    RunParameters parameters = ReadRunParameters(DefaultFieldTexts());
    parameters.driveFrequency = 2.0 / 3;
    return ExplorerModel::Diagram(parameters, kAmplitude, ExplorerAxis::kOmega, {1.0, 1.5, -3, 3});
}

// The pixel of a value inside the frame.
DrawPoint At(const ExplorerModel& model, double x, double y)
{
    const ExplorerRange& r = model.Range();
    return {ExplorerModel::kLeft +
                (x - r.xMin) / (r.xMax - r.xMin) * (kWidth - ExplorerModel::kLeft - ExplorerModel::kRight),
            kHeight - ExplorerModel::kBottom -
                (y - r.yMin) / (r.yMax - r.yMin) * (kHeight - ExplorerModel::kTop - ExplorerModel::kBottom)};
}

TEST(ExplorerModelTest, ARectangleZoomsIntoItsValuesAndBackAndForwardReturn)
{
    ExplorerModel model = Diagram();
    const std::uint64_t first = model.Generation();
    model.ZoomTo(At(model, 1.2, -1), At(model, 1.3, 2), kWidth, kHeight);
    EXPECT_NEAR(model.Range().xMin, 1.2, 1e-12);
    EXPECT_NEAR(model.Range().xMax, 1.3, 1e-12);
    EXPECT_NEAR(model.Range().yMin, -1, 1e-12);
    EXPECT_NEAR(model.Range().yMax, 2, 1e-12);
    // New values: computed again from the coarsest level, for this range.
    EXPECT_GT(model.Generation(), first);
    ASSERT_TRUE(model.NextPass());
    EXPECT_EQ(model.NextPass()->level, 0);
    EXPECT_NEAR(model.NextPass()->first, 1.2, 1e-12);
    model.Back();
    EXPECT_EQ(model.Range(), (ExplorerRange{1.0, 1.5, -3, 3}));
    EXPECT_TRUE(model.CanGoForward());
    model.Forward();
    EXPECT_NEAR(model.Range().xMax, 1.3, 1e-12);
    // A click is no zoom; the wheel zooms about the pointer, which stays.
    const ExplorerRange before = model.Range();
    model.ZoomTo(At(model, 1.25, 0), At(model, 1.25, 0), kWidth, kHeight);
    EXPECT_EQ(model.Range(), before);
    const DrawPoint pointer = At(model, 1.22, 0.5);
    model.ZoomAbout(pointer, 0.5, kWidth, kHeight);
    EXPECT_NEAR(model.XAt(pointer.x, kWidth), 1.22, 1e-12);
    EXPECT_NEAR(model.Range().xMax - model.Range().xMin, 0.05, 1e-12);
    // A drag pans by as much as the pointer moved.
    const double span = model.Range().xMax - model.Range().xMin;
    const double xMin = model.Range().xMin;
    const ExplorerRange beforePan = model.Range();
    model.Pan((kWidth - ExplorerModel::kLeft - ExplorerModel::kRight) / 10, 0, kWidth, kHeight);
    EXPECT_NEAR(model.Range().xMin, xMin - span / 10, 1e-12);
    // The drag's further steps: Back undoes the whole drag at once.
    model.Pan(3, 2, kWidth, kHeight, false);
    model.Pan(4, -1, kWidth, kHeight, false);
    EXPECT_NE(model.Range(), beforePan);
    model.Back();
    EXPECT_EQ(model.Range(), beforePan);
}

TEST(ExplorerModelTest, PassesRefineUntilTheFinestAndLateOnesAreDropped)
{
    ExplorerModel model = Diagram();
    std::optional<ExplorerPass> pass = model.NextPass();
    ASSERT_TRUE(pass);
    EXPECT_EQ(pass->count, ExplorerModel::kDiagramLevels[0].values);
    const ExplorerPass stale = *pass;
    model.ZoomAbout(At(model, 1.25, 0), 0.5, kWidth, kHeight);
    EXPECT_FALSE(model.Accept(stale, {{1, 1}}));  // its range is gone
    EXPECT_TRUE(model.Points().empty());
    for (std::size_t level = 0; level < ExplorerModel::kDiagramLevels.size(); ++level) {
        pass = model.NextPass();
        ASSERT_TRUE(pass);
        EXPECT_EQ(pass->level, static_cast<int>(level));
        EXPECT_TRUE(model.Accept(*pass, {{1.25, 0.5}}));
        EXPECT_FALSE(model.Accept(*pass, {{1.25, 0.5}}));  // not finer than what is shown
    }
    EXPECT_FALSE(model.NextPass());
}

TEST(ExplorerModelTest, TicksAreNiceValuesThatFollowTheRange)
{
    EXPECT_EQ(NiceTicks(1.0, 1.5, 5), (std::vector<double>{1.0, 1.1, 1.2, 1.3, 1.4, 1.5}));
    EXPECT_EQ(NiceTicks(-3, 3, 4), (std::vector<double>{-2, 0, 2}));
    const std::vector<double> fine = NiceTicks(1.4771, 1.4779, 4);
    ASSERT_GE(fine.size(), 3U);
    EXPECT_NEAR(fine[1] - fine[0], 0.0002, 1e-15);
    EXPECT_TRUE(NiceTicks(1, 1, 5).empty());
}

TEST(ExplorerModelTest, ThePictureShowsThePointsInsideTheFrameWithTitleAndPointer)
{
    ExplorerModel model = Diagram();
    ASSERT_TRUE(model.Accept(*model.NextPass(), {{1.25, 0}, {9, 9}}));
    const Drawing drawing = model.Draw(kWidth, kHeight, At(model, 1.3, 0));
    const auto dots =
        std::find_if(drawing.begin(), drawing.end(), [](const Shape& s) { return s.kind == ShapeKind::kDots; });
    ASSERT_NE(dots, drawing.end());
    ASSERT_EQ(dots->points.size(), 1U);  // the point outside the range is not drawn
    EXPECT_NEAR(dots->points[0].x, At(model, 1.25, 0).x, 1e-9);
    bool title = false;
    bool pointer = false;
    for (const Shape& shape : drawing) {
        title = title || shape.text.starts_with("force amplitude against the section's omega, 120 values");
        pointer = pointer || shape.text == "force amplitude = 1.3";
    }
    EXPECT_TRUE(title);
    EXPECT_TRUE(pointer);
}

TEST(ExplorerModelTest, BranchesAreDrawnStableSolidUnstableDashedAndDroppedWithTheirRange)
{
    ExplorerModel model = Diagram();
    const std::uint64_t generation = model.Generation();
    using Mark = ExplorerBranchPoint::Mark;
    std::vector<ExplorerBranchPoint> points{{0, 1.1, {0.5}, true, Mark::kNone},
                                            {0, 1.2, {0.6}, true, Mark::kDoubling},
                                            {0, 1.3, {0.7}, false, Mark::kNone},
                                            {1, 1.2, {0.4, 0.8}, true, Mark::kNone},
                                            {1, 1.3, {0.3, 0.9}, true, Mark::kNone}};
    // Branch 2: an unstable orbit in steps of a pixel or less.
    for (int step = 0; step <= 20; ++step)
        points.push_back({2, 1.4 + step * 0.0005, {-1.0 + step * 0.01}, false, Mark::kNone});
    ASSERT_TRUE(model.AcceptBranches(generation, std::move(points)));
    int solid = 0;
    int dashed = 0;
    int marks = 0;
    for (const Shape& shape : model.Draw(kWidth, kHeight)) {
        if (shape.kind == ShapeKind::kPolyline && shape.color == kCurveColor)
            (shape.dashed ? dashed : solid) += 1;
        marks += shape.kind == ShapeKind::kDisc ? 1 : 0;
    }
    // Branch 0: a stable line, then an unstable one; branch 1: its two
    // values' lines, each value to the same one of the next point, never
    // joined to branch 0; branch 2 one dashed line of 21 points, so that its
    // dashes run on along it (a dash pattern begun anew at each short step
    // looks solid).
    EXPECT_EQ(solid, 3);
    EXPECT_EQ(dashed, 2);
    EXPECT_EQ(marks, 1);
    model.ZoomAbout(At(model, 1.2, 0), 0.5, kWidth, kHeight);
    EXPECT_TRUE(model.Branches().empty());
    EXPECT_FALSE(model.AcceptBranches(generation, {{0, 1.1, {0.5}, true, Mark::kNone}}));
}

// A zoomed diagram's points are a sweep's: pendulum-plot sweep over the same
// values and periods writes them to its CSV bit for bit.
TEST(ExplorerModelTest, AZoomedDiagramsPointsAreTheSweepsOfTheTool)
{
    const char* tool = std::getenv("PENDULUM_PLOT");
    if (!tool)
        GTEST_SKIP() << "PENDULUM_PLOT names no pendulum-plot";
    ExplorerModel model = Diagram();
    model.ZoomTo(At(model, 1.45, -2), At(model, 1.48, 3), kWidth, kHeight);
    const ExplorerPass pass = *model.NextPass();
    const std::vector<ExplorerPoint> points = ComputeExplorerPass(pass, model.Axis(), 2, nullptr);
    const std::string csv = testing::TempDir() + "explorer_sweep.csv";
    std::ostringstream command;
    command << tool << " sweep --sweep force-amplitude=" << ShortestText(pass.first) << ':'
            << ShortestText(pass.first + pass.step * static_cast<double>(pass.count - 1)) << ':'
            << ShortestText(pass.step) << " --drive-frequency " << ShortestText(2.0 / 3) << " --skip-periods "
            << pass.skipPeriods << " --periods " << pass.periods << " --csv " << csv << " > /dev/null";
    ASSERT_EQ(std::system(command.str().c_str()), 0) << command.str();
    std::ifstream file(csv);
    std::string line;
    std::size_t row = 0;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#' || line.starts_with("index"))
            continue;
        // index,value,continued,cycle,period,theta,omega
        std::istringstream fields(line);
        std::string cell;
        std::vector<std::string> cells;
        while (std::getline(fields, cell, ','))
            cells.push_back(cell);
        ASSERT_LT(row, points.size());
        EXPECT_EQ(std::strtod(cells[1].c_str(), nullptr), points[row].x) << "row " << row;
        EXPECT_EQ(std::strtod(cells[6].c_str(), nullptr), points[row].y) << "row " << row;
        ++row;
    }
    EXPECT_EQ(row, points.size());
    EXPECT_EQ(points.size(), static_cast<std::size_t>(pass.count * pass.periods));
}

// The page's Workers each compute a shard of a pass: the shards in order are
// the whole pass, bit for bit, however many Workers there are.
TEST(ExplorerModelTest, APassesShardsInOrderAreTheWholePass)
{
    ExplorerModel model = Diagram();
    model.ZoomTo(At(model, 1.3, -2), At(model, 1.5, 3), kWidth, kHeight);
    // Few values and periods: the blocks' seams are what is tested (and the
    // ARM64 stage runs this under emulation).
    ExplorerPass whole = *model.NextPass();
    whole.count = 13;
    whole.skipPeriods = 10;
    whole.periods = 4;
    const std::vector<ExplorerPoint> expected = ComputeExplorerPass(whole, model.Axis(), 1, nullptr);
    for (const int shards : {2, 3, 7}) {
        std::vector<ExplorerPoint> joined;
        for (int shard = 1; shard <= shards; ++shard) {
            ExplorerPass part = whole;
            part.shard = shard;
            part.shards = shards;
            const std::vector<ExplorerPoint> points = ComputeExplorerPass(part, model.Axis(), 1, nullptr);
            joined.insert(joined.end(), points.begin(), points.end());
        }
        ASSERT_EQ(joined.size(), expected.size()) << shards << " shards";
        for (std::size_t i = 0; i < joined.size(); ++i) {
            ASSERT_EQ(joined[i].x, expected[i].x) << shards << " shards, point " << i;
            ASSERT_EQ(joined[i].y, expected[i].y) << shards << " shards, point " << i;
        }
    }
}

}  // namespace
}  // namespace pendulum
