// Maps and basin pictures from pendulum-plot, run as a user would run them:
// the cells' classes, shards that join into the whole, the picture redrawn
// from the CSV alone.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "tests/cli/tool_runner.h"

namespace pendulum {
namespace {

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The data rows, split at the commas; the comment and header lines dropped.
std::vector<QList<QByteArray>> Cells(const QByteArray& csv)
{
    std::vector<QList<QByteArray>> cells;
    for (const QByteArray& line : csv.split('\n'))
        if (!line.isEmpty() && !line.startsWith('#') && !line.startsWith("iy,"))
            cells.push_back(line.split(','));
    return cells;
}

class GridTool : public testing::Test {
protected:
    QTemporaryDir dir;
    QString File(const char* name) const { return dir.filePath(QLatin1String(name)); }
};

// The known regimes of q = 2, f = 2/3 as cells of one row.
TEST_F(GridTool, MapCellsHaveTheKnownPeriods)
{
    const ToolResult result = RunTool({"map", "--x", "force-amplitude=1.35:1.5:4", "--y",
                                       "drive-frequency=0.6666666666666667:0.6666666666666667:1", "--skip-periods",
                                       "150", "--periods", "24", "--lyapunov", "40", "--csv", File("map.csv")});
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    const auto cells = Cells(ReadFile(File("map.csv")));
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].value(4), "1");              // 1.35
    EXPECT_EQ(cells[2].value(4), "2");              // 1.45
    EXPECT_EQ(cells[3].value(4), "0");              // 1.5: chaos
    EXPECT_GT(cells[3].value(8).toDouble(), 0.05);  // with its exponent
    EXPECT_EQ(cells[0].value(8), "0");              // not computed for an orbit
    EXPECT_EQ(result.Summary()["cells"].toInt(), 4);
}

// Shards over rows joined with cat are the whole map byte for byte, and the
// picture drawn again from the joined CSV is the map's own.
TEST_F(GridTool, ShardsJoinIntoTheWholeAndRenderRedrawsIt)
{
    const QStringList map = {
        "map",       "--x", "force-amplitude=1.1:1.5:5", "--y", "drive-frequency=0.6:0.7:3", "--skip-periods", "20",
        "--periods", "8"};
    ASSERT_EQ(RunTool(QStringList(map) << "--csv" << File("whole.csv") << "--png" << File("whole.png")).exitCode, 0);
    QByteArray joined;
    for (const char* shard : {"1/3", "2/3", "3/3"}) {
        const QString path = dir.filePath(QStringLiteral("shard-%1.csv").arg(QLatin1Char(shard[0])));
        const ToolResult result = RunTool(QStringList(map) << "--shard" << shard << "--jobs"
                                                           << "1"
                                                           << "--csv" << path);
        ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        joined += ReadFile(path);
    }
    EXPECT_EQ(joined, ReadFile(File("whole.csv")));
    QFile merged(File("merged.csv"));
    ASSERT_TRUE(merged.open(QIODevice::WriteOnly));
    merged.write(joined);
    merged.close();
    const ToolResult render = RunTool({"render", File("merged.csv"), "--png", File("rendered.png")});
    ASSERT_EQ(render.exitCode, 0) << render.standardError.toStdString();
    EXPECT_EQ(QImage(File("rendered.png")), QImage(File("whole.png")));
}

// A map of more cells than are drawn one by one (300 x 300) is drawn as an
// image of its cells, and render draws the same from its CSV.
TEST_F(GridTool, ALargeMapIsRedrawnPixelForPixel)
{
    const ToolResult map =
        RunTool({"map", "--x", "force-amplitude=1:1.5:300", "--y", "drive-frequency=0.6:0.7:300", "--steps-per-period",
                 "4", "--skip-periods", "0", "--periods", "2", "--csv", File("map.csv"), "--png", File("map.png")});
    ASSERT_EQ(map.exitCode, 0) << map.standardError.toStdString();
    const ToolResult render = RunTool({"render", File("map.csv"), "--png", File("rendered.png")});
    ASSERT_EQ(render.exitCode, 0) << render.standardError.toStdString();
    EXPECT_EQ(QImage(File("rendered.png")), QImage(File("map.png")));
}

// A basin's cells are coloured by attractor: at A = 1.35 two period-1
// orbits turning opposite ways share the plane of starts.
TEST_F(GridTool, BasinTellsCoexistingAttractorsApart)
{
    const ToolResult result =
        RunTool({"basin", "--force-amplitude", "1.35", "--drive-frequency", "0.6666666666666667", "--x",
                 "start-theta=-3:3:5", "--y", "start-omega=-2:2:5", "--skip-periods", "100", "--periods", "12", "--csv",
                 File("basin.csv"), "--svg", File("basin.svg")});
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    QSet<QByteArray> windings;
    for (const auto& cell : Cells(ReadFile(File("basin.csv")))) {
        EXPECT_EQ(cell.value(4), "1");
        windings.insert(cell.value(5));
    }
    EXPECT_EQ(windings.size(), 2) << "both directions of running";
    EXPECT_TRUE(ReadFile(File("basin.csv")).startsWith("# basin --x start-theta=-3:3:5 --y start-omega=-2:2:5\n"));
    EXPECT_NE(ReadFile(File("basin.svg")).indexOf("period 1, running"), -1);
}

TEST_F(GridTool, BadGridsAreUsageErrors)
{
    for (const QStringList& bad :
         {QStringList{"map", "--x", "force-amplitude=1:2:0", "--y", "drive-frequency=0.5:0.8:3"},
          QStringList{"map", "--x", "force-amplitude=2:1:5", "--y", "drive-frequency=0.5:0.8:3"},
          QStringList{"map", "--x", "force-amplitude=1:2", "--y", "drive-frequency=0.5:0.8:3"},
          QStringList{"map", "--x", "force-amplitude=1:2:3.5", "--y", "drive-frequency=0.5:0.8:3"},
          QStringList{"map", "--x", "step-count=1:2:3", "--y", "drive-frequency=0.5:0.8:3"},
          QStringList{"map", "--x", "force-amplitude=1:2:3", "--y", "force-amplitude=1:2:3"},
          QStringList{"map", "--x", "force-amplitude=1:2:3"}, QStringList{"render"},
          QStringList{"render", "map.csv"}}) {
        const ToolResult result = RunTool(bad);
        EXPECT_EQ(result.exitCode, 2) << bad.join(' ').toStdString();
        EXPECT_TRUE(result.standardError.startsWith("pendulum-plot: ")) << result.standardError.toStdString();
    }
    const ToolResult notAMap = RunTool({"render", "/dev/null", "--png", File("x.png")});
    EXPECT_EQ(notAMap.exitCode, 1);
    EXPECT_FALSE(QFile::exists(File("x.png")));
}

}  // namespace
}  // namespace pendulum
