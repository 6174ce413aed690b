// The page's explorer: the window's models driven as the page's JavaScript
// drives them, passes crossing to Workers as numbers and coming back in
// shards.

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "pendulum/app/explorer_model.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/web/page_explorer.h"

namespace pendulum {
namespace {

constexpr double kWidth = 600;
constexpr double kHeight = 400;

RunParameters Defaults() { return ReadRunParameters(DefaultFieldTexts(), "."); }

// What the page's Workers do: each shard's numbers to a pass, computed,
// joined in shard order.
std::vector<ExplorerPoint> ComputeAsWorkers(const ExplorerPass& pass, ExplorerAxis axis, int workers)
{
    std::vector<ExplorerPoint> joined;
    for (int shard = 1; shard <= workers; ++shard) {
        ExplorerPass part = pass;
        part.shard = shard;
        part.shards = workers;
        const ExplorerPass received = ExplorerPassFromValues(ExplorerPassValues(part));
        const std::vector<ExplorerPoint> points = ComputeExplorerPass(received, axis, 1, nullptr);
        joined.insert(joined.end(), points.begin(), points.end());
    }
    return joined;
}

TEST(PageExplorerTest, WorkersShardsAreTheWindowsPassBitForBit)
{
    PageExplorer explorer;
    explorer.Open(Defaults());
    ExplorerPass pass = *explorer.NextPass(PageExplorer::kDiagram);
    pass.count = 11;  // few values and periods: the seams are what matters
    pass.skipPeriods = 10;
    pass.periods = 4;
    const ExplorerAxis axis = explorer.Panel(PageExplorer::kDiagram).Axis();
    const std::vector<ExplorerPoint> whole = ComputeExplorerPass(pass, axis, 2, nullptr);
    std::vector<ExplorerPoint> joined = ComputeAsWorkers(pass, axis, 3);
    ASSERT_EQ(joined.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        ASSERT_EQ(joined[i].x, whole[i].x) << i;
        ASSERT_EQ(joined[i].y, whole[i].y) << i;
    }
    EXPECT_TRUE(
        explorer.Accept(PageExplorer::kDiagram, explorer.Stamp(PageExplorer::kDiagram), pass.level, std::move(joined)));
    EXPECT_EQ(explorer.Panel(PageExplorer::kDiagram).ShownLevel(), 0);
    EXPECT_EQ(explorer.NextPass(PageExplorer::kDiagram)->level, 1);
}

// A pass asked for before the page moved on is dropped when it comes back;
// what does not change the points (the section's zoom, a new value of the
// parameter across) keeps the stamp and the work going.
TEST(PageExplorerTest, OnlyChangesOfThePointsMakeOlderPassesStale)
{
    PageExplorer explorer;
    explorer.Open(Defaults());
    const std::uint64_t opened = explorer.Stamp(PageExplorer::kDiagram);
    explorer.ZoomTo(PageExplorer::kDiagram, {200, 100}, {400, 300}, kWidth, kHeight);
    EXPECT_NE(explorer.Stamp(PageExplorer::kDiagram), opened);
    EXPECT_FALSE(explorer.Accept(PageExplorer::kDiagram, opened, 0, {{1.2, 0.5}}));
    EXPECT_EQ(explorer.Panel(PageExplorer::kDiagram).ShownLevel(), -1);
    const std::uint64_t zoomed = explorer.Stamp(PageExplorer::kDiagram);
    explorer.Back();
    EXPECT_NE(explorer.Stamp(PageExplorer::kDiagram), zoomed);

    RunParameters parameters = Defaults();
    const std::uint64_t back = explorer.Stamp(PageExplorer::kDiagram);
    parameters.forceAmplitude = 1.3;  // the parameter across
    explorer.Open(parameters);
    EXPECT_EQ(explorer.Stamp(PageExplorer::kDiagram), back);
    parameters.qualityFactor = 3;
    explorer.Open(parameters);
    EXPECT_NE(explorer.Stamp(PageExplorer::kDiagram), back);
    EXPECT_EQ(explorer.Panel(PageExplorer::kDiagram).Parameters().qualityFactor, 3);

    const std::uint64_t section = explorer.Stamp(PageExplorer::kSection);
    explorer.ZoomTo(PageExplorer::kSection, {100, 100}, {300, 300}, kWidth, kHeight);
    EXPECT_EQ(explorer.Stamp(PageExplorer::kSection), section);
    const double picked = explorer.Pick(kWidth / 2, kWidth);
    EXPECT_NE(explorer.Stamp(PageExplorer::kSection), section);
    EXPECT_EQ(explorer.Panel(PageExplorer::kSection).Parameters().forceAmplitude, picked);
    EXPECT_EQ(explorer.Panel(PageExplorer::kSection).Parameters().qualityFactor, 3);
    EXPECT_EQ(explorer.NextPass(PageExplorer::kSection)->parameters.forceAmplitude, picked);
}

TEST(PageExplorerTest, BranchesAndDiagramsCrossAsNumbers)
{
    PageExplorer explorer;
    explorer.Open(Defaults());
    explorer.Up(ExplorerAxis::kTheta);
    explorer.ZoomTo(PageExplorer::kDiagram, {100, 50}, {300, 350}, kWidth, kHeight);
    const ExplorerModel& shown = explorer.Panel(PageExplorer::kDiagram);
    const ExplorerModel received = ExplorerDiagramFromValues(ExplorerBranchRequestValues(shown));
    EXPECT_EQ(received.Range(), shown.Range());
    EXPECT_EQ(received.Field(), shown.Field());
    EXPECT_EQ(received.Axis(), ExplorerAxis::kTheta);
    EXPECT_EQ(received.Parameters().stepCount, shown.Parameters().stepCount);

    using Mark = ExplorerBranchPoint::Mark;
    const std::vector<ExplorerBranchPoint> points{{0, 1.1, {0.5}, true, Mark::kNone},
                                                  {1, 1.2, {0.25, -0.75}, false, Mark::kDoubling},
                                                  {1, 1.3, {}, false, Mark::kFold}};
    const std::vector<ExplorerBranchPoint> back = ExplorerBranchesFromValues(ExplorerBranchValues(points));
    ASSERT_EQ(back.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(back[i].branch, points[i].branch);
        EXPECT_EQ(back[i].parameter, points[i].parameter);
        EXPECT_EQ(back[i].values, points[i].values);
        EXPECT_EQ(back[i].stable, points[i].stable);
        EXPECT_EQ(back[i].mark, points[i].mark);
    }
    EXPECT_TRUE(explorer.AcceptBranches(explorer.Stamp(PageExplorer::kDiagram), back));
    EXPECT_EQ(explorer.Panel(PageExplorer::kDiagram).Branches().size(), 3U);
}

// Numbers from the page that no pass of its own has are refused, not cast.
TEST(PageExplorerTest, MalformedNumbersAreRefused)
{
    PageExplorer explorer;
    explorer.Open(Defaults());
    const std::vector<double> good = ExplorerPassValues(*explorer.NextPass(PageExplorer::kDiagram));
    const auto with = [&good](std::size_t at, double value) {
        std::vector<double> values = good;
        values[at] = value;
        return values;
    };
    const std::vector<std::vector<double>> bad{
        {},
        std::vector<double>(good.begin(), good.end() - 1),  // a field short
        with(0, 6),                                         // the step count: not a real field
        with(0, 1e300),
        with(3, 0.5),  // count
        with(3, -1),
        with(6, 4),     // shard beyond shards
        with(7, 1e9),   // shards
        with(14, 2.5),  // a step count, not whole
    };
    for (const std::vector<double>& values : bad)
        EXPECT_THROW(ExplorerPassFromValues(values), std::invalid_argument) << values.size();
    EXPECT_THROW(ExplorerBranchesFromValues(std::vector<double>{0, 1.1, 1, 0, 3, 0.5}), std::invalid_argument);
    EXPECT_THROW(ExplorerBranchesFromValues(std::vector<double>{0, 1.1, 1, 7, 0}), std::invalid_argument);
}

}  // namespace
}  // namespace pendulum
