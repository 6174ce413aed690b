// The study commands of pendulum-plot, run as a user would run them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "tests/cli/tool_runner.h"
#include "tests/support/clusters.h"

namespace pendulum {
namespace {

// The classic regime: q = 2, drive frequency 2/3.
const QStringList kClassic = {"--drive-frequency", "0.6666666666666667"};

// A file that cannot be opened records a non-fatal failure and gives an empty array, so the
// calling test runs on with no content.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The data rows of a CSV, the integrator line and the header checked and
// dropped.
std::vector<QList<QByteArray>> Rows(const QByteArray& csv, const QByteArray& header)
{
    // The text must end with a newline, so the split leaves an empty piece at the end, which is
    // taken off here; otherwise it would count as a data row. "a\nb\n" splits into "a", "b" and
    // "".
    QList<QByteArray> lines = csv.split('\n');
    EXPECT_TRUE(!lines.isEmpty() && lines.back().isEmpty());
    lines.removeLast();
    EXPECT_TRUE(lines.value(0).startsWith("# integrator: ")) << lines.value(0).toStdString();
    lines.removeFirst();
    // value(0) gives an empty array on an empty list, so a CSV without a header fails the
    // comparison here instead of being indexed past its end.
    EXPECT_EQ(lines.value(0), header);
    std::vector<QList<QByteArray>> rows;
    // Element 0 is the header now that the integrator line has gone, so the data starts at 1.
    // Fields are cut at the commas with no handling of quotes, which suits columns of plain
    // numbers.
    for (qsizetype i = 1; i < lines.size(); ++i)
        rows.push_back(lines[i].split(','));
    return rows;
}

// GoogleTest builds a new fixture for each test, so each starts with an empty directory of its
// own, and QTemporaryDir removes it when the fixture goes. Tests can therefore use the same file
// names without meeting one another's output.
class StudyTool : public testing::Test {
protected:
    QTemporaryDir dir;
    // Gives the path of a name in that directory and creates nothing. A loop that passes the same
    // name again hands the tool a path where the last round's file still lies, so the tool has to
    // replace that file for the row counts to hold.
    QString File(const char* name) const { return dir.filePath(QLatin1String(name)); }
};

TEST_F(StudyTool, SectionOfAPeriodicRegimeIsOnePointAndOfAChaoticOneASpread)
{
    // An entry holds the amplitude and the fewest and most clusters allowed among 16 points. At
    // 1.35 the orbit repeats with the drive, so the points fall together into 1; at 1.5 they must
    // spread over 12 to 16, which leaves room for a few chaotic points that happen to lie close.
    for (const auto& [amplitude, minClusters, maxClusters] : {std::tuple{"1.35", 1, 1}, std::tuple{"1.5", 12, 16}}) {
        // The 150 skipped periods let the motion settle on its attractor. Points from the
        // transient would add clusters at 1.35 and break the count of exactly 1.
        const ToolResult result = RunTool(QStringList{"section"} + kClassic
                                          << "--force-amplitude" << amplitude << "--skip-periods"
                                          << "150"
                                          << "--periods"
                                          << "16"
                                          << "--phase"
                                          << "0.5"
                                          << "--csv" << File("section.csv") << "--png" << File("section.png"));
        ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        const QJsonObject summary = result.Summary();
        EXPECT_EQ(summary["command"].toString(), "section");
        EXPECT_EQ(summary["points"].toInt(), 16);
        // A missing key reads as undefined, for which isNull() is false, so the summary has to
        // carry "error" with an explicit JSON null.
        EXPECT_TRUE(summary["error"].isNull());

        const auto rows = Rows(ReadFile(File("section.csv")), "period,theta,omega");
        ASSERT_EQ(rows.size(), 16u);
        std::vector<double> omegas;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Rows must come in order and are numbered from 1 after the skipped periods: row 0
            // carries period 1 and row 15 period 16.
            EXPECT_EQ(rows[i].value(0).toInt(), static_cast<int>(i + 1));
            const double theta = rows[i].value(1).toDouble();
            // The angle has to be reduced to one turn, open at -pi and closed at pi, so that one
            // position has one value.
            EXPECT_GT(theta, -M_PI);
            EXPECT_LE(theta, M_PI);
            omegas.push_back(rows[i].value(2).toDouble());
        }
        // The clusters are counted on omega, since theta can jump by a whole turn between two
        // nearly equal positions on either side of pi.
        const int clusters = CountClusters(omegas);
        EXPECT_GE(clusters, minClusters) << amplitude;
        EXPECT_LE(clusters, maxClusters) << amplitude;
        // QImage is null when the file is absent or cannot be decoded, so this shows that a
        // readable picture was written, not what is in it.
        EXPECT_FALSE(QImage(File("section.png")).isNull());
    }
}

// One run covers 16 amplitudes, the end included: (1.5 - 1.35) / 0.01 + 1 = 16. With one sample
// per drive period, the number of distinct omegas at an amplitude is the period of its orbit.
TEST_F(StudyTool, SweepShowsPeriodDoublingIntoChaos)
{
    const ToolResult result = RunTool(QStringList{"sweep"} + kClassic << "--sweep"
                                                                      << "force-amplitude=1.35:1.5:0.01"
                                                                      << "--skip-periods"
                                                                      << "150"
                                                                      << "--periods"
                                                                      << "24"
                                                                      << "--csv" << File("sweep.csv"));
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_EQ(result.Summary()["values"].toInt(), 16);

    // Collects column 6, omega, under column 0, the index of the sweep value. An integer is a firm
    // key, where the amplitude would have to match as a floating point number; index 10 stands for
    // 1.35 + 10 * 0.01 = 1.45.
    std::map<int, std::vector<double>> omegasByIndex;
    for (const auto& row : Rows(ReadFile(File("sweep.csv")), "index,value,continued,cycle,period,theta,omega"))
        omegasByIndex[row.value(0).toInt()].push_back(row.value(6).toDouble());
    // Must hold before the lookups below, because operator[] would quietly add an empty entry for
    // an index that is not there.
    ASSERT_EQ(omegasByIndex.size(), 16u);
    EXPECT_EQ(CountClusters(omegasByIndex[0]), 1);   // 1.35: period 1
    EXPECT_EQ(CountClusters(omegasByIndex[10]), 2);  // 1.45: period 2
    EXPECT_EQ(CountClusters(omegasByIndex[12]), 4);  // 1.47: period 4
    // With 24 points at this value, more than 8 clusters rules out a period-8 orbit too, the next
    // doubling after 4.
    EXPECT_GT(CountClusters(omegasByIndex[15]), 8);  // 1.5: chaos
}

// Jobs and shards may change how long a sweep takes, but not a byte of its CSV. Short runs are
// enough here, as files are compared and no attractor has to be reached.
TEST_F(StudyTool, ShardedAndParallelSweepsEqualTheSerialOneByteForByte)
{
    // Shared by the five runs below. They add to a copy, QStringList(sweep), because operator<<
    // appends to the list it is called on. The range gives 7 values, 1.44 to 1.50.
    const QStringList sweep = QStringList{"sweep"} + kClassic << "--sweep"
                                                              << "force-amplitude=1.44:1.5:0.01"
                                                              << "--skip-periods"
                                                              << "5"
                                                              << "--periods"
                                                              << "4";
    ASSERT_EQ(RunTool(QStringList(sweep) << "--jobs"
                                         << "1"
                                         << "--csv" << File("serial.csv"))
                  .exitCode,
              0);
    // Seven values do not divide evenly among three jobs, so work may finish out of step; the rows
    // still have to come out in the serial order.
    ASSERT_EQ(RunTool(QStringList(sweep) << "--jobs"
                                         << "3"
                                         << "--csv" << File("parallel.csv"))
                  .exitCode,
              0);
    // The shards are joined in order with nothing put between them or taken away, as cat would do
    // it.
    QByteArray joined;
    for (const char* shard : {"1/3", "2/3", "3/3"}) {
        // A file of its own per shard, as a cluster's tasks would write them.
        const QString path = dir.filePath(QStringLiteral("shard-%1.csv").arg(QLatin1Char(shard[0])));
        // Sharding and parallel jobs are combined here, so the order has to hold inside a shard as
        // well.
        const ToolResult result = RunTool(QStringList(sweep) << "--shard" << shard << "--jobs"
                                                             << "2"
                                                             << "--csv" << path);
        ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        const QByteArray part = ReadFile(path);
        // The integrator line may stand in the first shard alone. Repeated in the others, it would
        // land in the middle of the joined text and make it differ from the serial file. The same
        // goes for the column header, which the last comparison covers.
        EXPECT_EQ(part.startsWith("# integrator: "), QByteArray(shard) == "1/3") << shard;
        joined += part;
    }
    const QByteArray serial = ReadFile(File("serial.csv"));
    // Guards the two comparisons below, since empty files would be equal as well. Rows also checks
    // the two leading lines, and 7 values with 4 periods each make 28 rows.
    EXPECT_EQ(Rows(serial, "index,value,continued,cycle,period,theta,omega").size(), 7u * 4u);
    EXPECT_EQ(ReadFile(File("parallel.csv")), serial);
    EXPECT_EQ(joined, serial);
}

// The sum of both exponents is known exactly: log(1 - dt/q) / dt for the
// exact step's map, -1/q for the continuous equations that the Runge-Kutta
// integrators follow with their variational equations.
TEST_F(StudyTool, LyapunovExponentsSumToTheKnownValueOnEveryIntegrator)
{
    // With dt = 0.0001 and q = 2 the exact step's value is log(0.99995) / 0.0001, about
    // -0.5000125, against -0.5 for -1/q. The gap of 1.25e-5 is wider than the tolerances, so an
    // integrator that reported the other kind's sum would fail.
    const struct {
        const char* integrator;
        double expectedSum;
        double tolerance;
    } cases[] = {{"exact", std::log(1 - 0.0001 / 2) / 0.0001, 1e-9}, {"rk4", -0.5, 1e-6}, {"adaptive", -0.5, 1e-6}};
    for (const auto& c : cases) {
        // No force amplitude is passed, so the tool's default has to lie in a chaotic regime for
        // the checks on this run to hold.
        const ToolResult chaotic =
            RunTool(QStringList{"lyapunov"} + kClassic << "--integrator" << c.integrator << "--skip-periods"
                                                       << "10"
                                                       << "--periods"
                                                       << "60"
                                                       << "--csv" << File("lyapunov.csv"));
        ASSERT_EQ(chaotic.exitCode, 0) << chaotic.standardError.toStdString();
        const QJsonObject summary = chaotic.Summary();
        EXPECT_EQ(summary["integrator"].toString(), c.integrator);
        // A positive exponent means that neighbouring paths part exponentially, the mark of chaos.
        // The bound of 0.05 keeps a value that merely hovers around zero from passing.
        EXPECT_GT(summary["largest"].toDouble(), 0.05) << c.integrator;
        // The expected sum reported by the tool is held to 1e-12, tighter than the sum measured
        // along the run, which gets the tolerance of its case.
        EXPECT_NEAR(summary["sumExpected"].toDouble(), c.expectedSum, 1e-12) << c.integrator;
        EXPECT_NEAR(summary["sum"].toDouble(), c.expectedSum, c.tolerance) << c.integrator;
        // Turns the rate per unit of time into a rate per drive period, whose length is 2 pi /
        // (2/3), about 9.42.
        EXPECT_NEAR(summary["largestPerPeriod"].toDouble(),
                    summary["largest"].toDouble() * 2 * M_PI / 0.6666666666666667, 1e-9);
        // One row for each of the 60 recorded periods; the 10 skipped ones leave none.
        EXPECT_EQ(Rows(ReadFile(File("lyapunov.csv")), "period,time,largest,sum").size(), 60u);

        // The counterpart at amplitude 0.9, where neighbouring paths draw together onto a periodic
        // orbit, so even the largest exponent has to be clearly negative.
        const ToolResult periodic =
            RunTool(QStringList{"lyapunov"} + kClassic << "--integrator" << c.integrator << "--force-amplitude"
                                                       << "0.9"
                                                       << "--skip-periods"
                                                       << "50"
                                                       << "--periods"
                                                       << "30");
        ASSERT_EQ(periodic.exitCode, 0);
        EXPECT_LT(periodic.Summary()["largest"].toDouble(), -0.1) << c.integrator;
    }
}

// The known regimes of the classic pendulum: the detected period of each
// amplitude, on every integrator (the exact one for the cheapest case; the
// core's own tests cover its regimes).
TEST_F(StudyTool, DetectedPeriodsOfTheKnownRegimes)
{
    // A cycle of 0 means that no period was found, which is the right answer for the chaos at 1.5.
    const struct {
        const char* amplitude;
        const char* integrator;
        int cycle;
    } cases[] = {{"1.35", "rk4", 1},      {"1.45", "rk4", 2},      {"1.47", "rk4", 4},
                 {"1.5", "rk4", 0},       {"1.35", "adaptive", 1}, {"1.45", "adaptive", 2},
                 {"1.47", "adaptive", 4}, {"1.5", "adaptive", 0},  {"1.35", "exact", 1}};
    for (const auto& c : cases) {
        // arg() fills both places marked %1, giving for example force-amplitude=1.35:1.35:1. Start
        // and end are equal, so the sweep has a single value whatever the step.
        const QString range = QStringLiteral("force-amplitude=%1:%1:1").arg(QLatin1String(c.amplitude));
        // The 24 recorded periods hold six full rounds of the longest cycle in the table, 4, after
        // 150 periods of settling.
        const ToolResult result = RunTool(QStringList{"sweep"} + kClassic << "--sweep" << range << "--integrator"
                                                                          << c.integrator << "--skip-periods"
                                                                          << "150"
                                                                          << "--periods"
                                                                          << "24"
                                                                          << "--csv" << File("regime.csv"));
        ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        const auto rows = Rows(ReadFile(File("regime.csv")), "index,value,continued,cycle,period,theta,omega");
        ASSERT_EQ(rows.size(), 24u);
        // The detected period belongs to the sweep value, not to a single sample, so column 3 of
        // the first row is enough.
        EXPECT_EQ(rows[0].value(3).toInt(), c.cycle) << c.amplitude << " " << c.integrator;
        EXPECT_EQ(result.Summary()["integrator"].toString(), c.integrator);
    }
}

// Where two attractors coexist, a sweep that continues from the previous
// value follows the one it is on: walking up, 1.08 stays on the branch that
// doubles into chaos; walking down from 1.12 it stays on the period-3 orbit.
TEST_F(StudyTool, ContinuationFollowsAnAttractorAndShowsHysteresis)
{
    // Keyed by direction, then by amplitude. The amplitudes are read back from the CSV and looked
    // up below with literals such as 1.08, so the text has to give the very same double; otherwise
    // the lookup would add an entry of 0 and the check would fail.
    std::map<QByteArray, std::map<double, int>> cycles;
    for (const char* direction : {"up", "down"}) {
        const ToolResult result =
            RunTool(QStringList{"sweep"} + kClassic << "--sweep"
                                                    << "force-amplitude=1.06:1.12:0.02"
                                                    << "--continue" << direction << "--skip-periods"
                                                    << "100"
                                                    << "--periods"
                                                    << "12"
                                                    << "--csv" << File("continued.csv"));
        ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        EXPECT_EQ(result.Summary()["continue"].toString(), direction);
        // A value needs the state in which the one before it ended, so the walk cannot be spread
        // over several jobs.
        EXPECT_EQ(result.Summary()["jobs"].toInt(), 1);
        const auto rows = Rows(ReadFile(File("continued.csv")), "index,value,continued,cycle,period,theta,omega");
        // The four values are 1.06, 1.08, 1.10 and 1.12, with 12 periods each.
        ASSERT_EQ(rows.size(), 4u * 12u);
        // The first value of the walk starts from the fields, the rest from
        // the value before.
        EXPECT_EQ(rows.front().value(2), "0") << direction;
        EXPECT_EQ(rows.back().value(2), "1") << direction;
        // The 12 rows of a value write to the same key, so the cycle of the last one stays.
        for (const auto& row : rows)
            cycles[direction][row.value(1).toDouble()] = row.value(3).toInt();
    }
    // The same amplitude gives 4 on the way up and 3 on the way down, which is the hysteresis.
    // Starting afresh at each value would give one answer for both directions.
    EXPECT_EQ(cycles["up"][1.08], 4);
    EXPECT_EQ(cycles["down"][1.08], 3);
    EXPECT_EQ(cycles["up"][1.06], 1);
}

// The study commands' own numbers read with "." in any locale, and so do the
// field texts unless --decimal-separator says otherwise.
TEST_F(StudyTool, NumbersMeanTheSameInEveryLocale)
{
    const QStringList section = {"section", "--phase",   "0.5", "--tolerance",       "1e-9", "--skip-periods",
                                 "1",       "--periods", "2",   "--force-amplitude", "1.5"};
    const ToolResult plain = RunTool(section);
    // The locale becomes LC_ALL for the tool, and German writes a decimal comma. "0.5" and "1e-9"
    // still have to be read as they are in the run above, which uses the default "C".
    const ToolResult german = RunTool(section, "de_DE.UTF-8");
    ASSERT_EQ(german.exitCode, 0) << german.standardError.toStdString();
    EXPECT_EQ(german.Summary()["phase"].toDouble(), 0.5);
    EXPECT_EQ(german.Summary()["points"], plain.Summary()["points"]);
    // The separator applies to the field texts only; --phase stays "0.5".
    const ToolResult comma = RunTool(QStringList(section) << "--decimal-separator"
                                                          << ","
                                                          << "--force-amplitude"
                                                          << "1,5"
                                                          << "--drive-frequency"
                                                          << "0,6666666"
                                                          << "--quality-factor"
                                                          << "2,00",
                                     "de_DE.UTF-8");
    EXPECT_EQ(comma.exitCode, 0) << comma.standardError.toStdString();
}

// Usage errors exit with 2 and name the tool; a run that fails exits with 1.
TEST_F(StudyTool, UsageErrorsAndRunFailures)
{
    // Each line carries one fault: no periods, a phase that is no number, a step of zero, an
    // unknown integrator, too few steps per period, a tolerance of zero and an unknown direction.
    for (const QStringList& usage :
         {QStringList{"section", "--periods", "0"}, QStringList{"section", "--phase", "abc"},
          QStringList{"sweep", "--sweep", "force-amplitude=1:2:0"}, QStringList{"section", "--integrator", "euler"},
          QStringList{"section", "--steps-per-period", "2"}, QStringList{"section", "--tolerance", "0"},
          QStringList{"sweep", "--sweep", "force-amplitude=1:2:1", "--continue", "sideways"}}) {
        const ToolResult result = RunTool(usage);
        EXPECT_EQ(result.exitCode, 2) << usage.join(' ').toStdString();
        EXPECT_TRUE(result.standardError.startsWith("pendulum-plot: ")) << result.standardError.toStdString();
    }
    const ToolResult unknown = RunTool({"section", "--bogus"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.standardError.indexOf("unknown option '--bogus'"), -1) << unknown.standardError.toStdString();

    // A sweep needs its range, step-count cannot be swept, shard 3 of 2 does not exist, and a
    // section takes no --jobs. Asking for help is no error and exits with 0.
    EXPECT_EQ(RunTool({"sweep"}).exitCode, 2);
    EXPECT_EQ(RunTool({"sweep", "--sweep", "step-count=1:2:1"}).exitCode, 2);
    EXPECT_EQ(RunTool({"sweep", "--sweep", "force-amplitude=1:2:1", "--shard", "3/2"}).exitCode, 2);
    EXPECT_EQ(RunTool({"section", "--jobs", "2"}).exitCode, 2);
    EXPECT_EQ(RunTool({"lyapunov", "--help"}).exitCode, 0);

    // A bad field text counts as a failed run, not as a usage error. The message goes to standard
    // error without the tool's prefix, and the summary is still written and repeats it without the
    // newline.
    const ToolResult invalid = RunTool({"section", "--force-amplitude", "1.5x"});
    EXPECT_EQ(invalid.exitCode, 1);
    EXPECT_EQ(invalid.standardError, "'1.5x' is not a valid floating point value.\n");
    EXPECT_EQ(invalid.Summary()["error"].toString(), "'1.5x' is not a valid floating point value.");

    // Drive periods that make a run endless or meaningless are usage errors
    // before anything is computed.
    for (const QStringList& absurd : {QStringList{"section", "--drive-frequency", "0"},
                                      QStringList{"section", "--drive-frequency", "1e-320", "--periods", "1"},
                                      QStringList{"lyapunov", "--drive-frequency", "1e308"},
                                      QStringList{"sweep", "--sweep", "drive-frequency=1e-300:1:0.5"}}) {
        // The drive period is 2 pi over the frequency: 0 gives none, 1e-320 overflows a double,
        // 1e308 leaves about 6e-308 and 1e-300 makes about 6e300. In the sweep the unusable first
        // value is enough to refuse the whole command.
        const ToolResult result = RunTool(absurd);
        EXPECT_EQ(result.exitCode, 2) << absurd.join(' ').toStdString();
        EXPECT_NE(result.standardError.indexOf("drive frequency"), -1) << result.standardError.toStdString();
        // Nothing ran, so there is no summary either, unlike a failed run, which reports its error
        // as JSON.
        EXPECT_TRUE(result.standardOutput.isEmpty());
    }
}

// A section phase too large to reduce within a turn fails each run that
// meets it, alike on every integrator: a sweep's values all fail (status
// 1), a map's cells are all failed cells (status 0), a section fails.
// The help's words about integrators and figure files come from their
// tables, in the tool as built: a table read before it is filled would leave
// holes in the text.
TEST_F(StudyTool, HelpNamesEachIntegratorWithItsSettingsAndEachFigureFormat)
{
    const ToolResult help = RunTool({"section", "--help"});
    ASSERT_EQ(help.exitCode, 0);
    // The pieces include padding and some line ends, so a shift in the column layout fails here as
    // well as a missing word.
    for (const char* line :
         {"--integrator NAME         exact, rk4 (the default) or adaptive\n",
          "--steps-per-period N      rk4's steps in one drive period (default 200,\n",
          "--tolerance TOL           adaptive's absolute and relative error per step\n",
          "                          (default 1e-10, from 1e-15 up to 1)\n",
          "--svg FILE                the same picture as SVG\n", "  exact      80-bit", "  adaptive   Dormand-Prince"})
        EXPECT_NE(help.standardOutput.indexOf(line), -1) << line << "\n" << help.standardOutput.toStdString();
    const ToolResult render = RunTool({"render", "--help"});
    EXPECT_TRUE(render.standardOutput.startsWith(
        "Usage: pendulum-plot render FILE.csv [--png FILE] [--svg FILE] [--pdf FILE] [--size WxH]\n"))
        << render.standardOutput.toStdString();
    EXPECT_NE(render.standardOutput.indexOf("At least one of --png, --svg and --pdf.\n"), -1);
}

// 1e20 is a readable number, so it is not refused as a usage error like "abc" but fails inside the
// run. The sweep has 2 values, 1 and 1.1, and both have to be counted as failed.
TEST_F(StudyTool, APhaseBeyondReductionFailsEachRunOnEveryIntegrator)
{
    for (const char* integrator : {"exact", "rk4", "adaptive"}) {
        const QStringList phase = {"--integrator", integrator, "--phase", "1e20", "--periods", "3"};
        const ToolResult sweep = RunTool(QStringList{"sweep", "--sweep", "force-amplitude=1:1.1:0.1"} + phase);
        EXPECT_EQ(sweep.exitCode, 1) << integrator;
        EXPECT_EQ(sweep.Summary()["failed"].toInt(), 2) << integrator << sweep.standardOutput.toStdString();
        // The last part of a map's range is a count, not a step as in a sweep: 2 amplitudes by 2
        // frequencies make 4 cells. They are counted under cycle -1, which marks a failed cell and
        // differs from 0, no period found.
        const ToolResult map =
            RunTool(QStringList{"map", "--x", "force-amplitude=1:1.1:2", "--y", "drive-frequency=0.6:0.7:2"} + phase);
        EXPECT_EQ(map.exitCode, 0) << integrator;
        EXPECT_EQ(map.Summary()["cycles"].toObject()["-1"].toInt(), 4) << integrator;
        const ToolResult section = RunTool(QStringList{"section"} + phase);
        EXPECT_EQ(section.exitCode, 1) << integrator;
        EXPECT_EQ(section.Summary()["error"].toString(), "Invalid floating point operation.") << integrator;
    }
}

// The range holds 1.4, 1.45 and 1.5, so more than three jobs would have nothing to do. A request
// for 100000 has to be cut down quietly, not refused, and the summary reports the number really
// used.
TEST_F(StudyTool, JobsAreCappedToWhatHelps)
{
    const ToolResult result = RunTool(QStringList{"sweep"} + kClassic << "--sweep"
                                                                      << "force-amplitude=1.4:1.5:0.05"
                                                                      << "--skip-periods"
                                                                      << "1"
                                                                      << "--periods"
                                                                      << "1"
                                                                      << "--jobs"
                                                                      << "100000");
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    const int jobs = result.Summary()["jobs"].toInt();
    EXPECT_GE(jobs, 1);
    EXPECT_LE(jobs, 3);  // three values, and no more than the cores
}

}  // namespace
}  // namespace pendulum
