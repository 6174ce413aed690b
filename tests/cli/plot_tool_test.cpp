// Runs the built pendulum-plot as a user would and checks what it writes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "tests/cli/tool_runner.h"

namespace pendulum {
namespace {

// Reads a CSV file and returns its rows without the header. The text has to end in a newline, so
// that split leaves one empty piece at the end, which is dropped. The checks are EXPECT because
// ASSERT needs a void function, so the code below has to cope with a file that did not open.
std::vector<QByteArray> CsvRows(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QList<QByteArray> lines = file.readAll().split('\n');
    EXPECT_TRUE(!lines.isEmpty() && lines.back().isEmpty());
    lines.removeLast();
    EXPECT_EQ(lines.value(0), "step,x,y,omega,theta,progress");
    // A file that could not be read splits into one empty piece, and nothing is left once that is
    // removed. Skipping a header would then step past the end, hence the offset 0.
    return std::vector<QByteArray>(lines.begin() + (lines.isEmpty() ? 0 : 1), lines.end());
}

// The first field as a number; text that is no number gives 0, which is also a valid step.
int StepOf(const QByteArray& row) { return row.split(',').value(0).toInt(); }

// Compares whole QRgb values, alpha included, so only opaque pixels can match the colours below.
int CountPixels(const QImage& image, QRgb color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == color;
    }
    return count;
}

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kYellow = qRgb(255, 255, 0);
const QRgb kBlack = qRgb(0, 0, 0);

// A plotting area with the frame drawn: the omega axis in its column 391
// (378 in the area) from the top border to the bottom one.
bool HasFrame(const QImage& area) { return area.pixel(378, 0) == kRed && area.pixel(378, 616) == kRed; }

// GoogleTest builds a new fixture for each test, so each has its own empty folder, deleted with
// the fixture.
class PlotToolTest : public ::testing::Test {
protected:
    // Only builds the path and creates nothing, so a name in a missing subfolder stays unwritable.
    QString File(const char* name) const { return directory_.filePath(name); }

private:
    QTemporaryDir directory_;
};

TEST_F(PlotToolTest, DefaultRunWritesSummaryCsvAndPng)
{
    const ToolResult result = RunTool({"--png", File("plot.png"), "--csv", File("plot.csv")});
    EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_EQ(result.standardError, "");

    const QJsonObject summary = result.Summary();
    EXPECT_EQ(summary["plotInterval"].toInt(), 47);
    // Steps count from 0, so a run whose last step is 2000000 has made 2000001 of them.
    EXPECT_EQ(summary["steps"].toDouble(), 2000001);
    // The CSV below bears this out: 355047 + 34999 * 47 = 2000000, which is 35000 rows from first
    // to last.
    EXPECT_EQ(summary["sampled"].toDouble(), 35000);
    // Compared exactly, not within a tolerance: a change in the arithmetic that moves even the
    // last bit fails here.
    EXPECT_EQ(summary["theta"].toDouble(), 21.574406764623994);
    EXPECT_EQ(summary["omega"].toDouble(), 0.82001760053593931);
    EXPECT_EQ(summary["drivePhase"].toDouble(), 133.3333866683584);
    // Readouts are five characters wide, so 21.5744... appears as "21.57" and 0.82001... as
    // "0.820".
    EXPECT_EQ(summary["readoutTheta"].toString(), "21.57");
    EXPECT_EQ(summary["readoutOmega"].toString(), "0.820");
    // The key has to be there with a null value; a missing key would be undefined, for which
    // isNull() is false.
    EXPECT_TRUE(summary["error"].isNull());
    EXPECT_TRUE(summary["seconds"].isDouble());

    const std::vector<QByteArray> rows = CsvRows(File("plot.csv"));
    ASSERT_EQ(rows.size(), 35000u);
    EXPECT_EQ(StepOf(rows.front()), 355047);
    // x and y are copied from the row itself, so this fixes only the step, omega, theta and
    // progress. The positions are checked against the picture further down.
    EXPECT_EQ(rows.back(), "2000000," + QByteArray() + rows.back().split(',')[1] + "," + rows.back().split(',')[2] +
                               ",0.8200176005359393,21.574406764623994,100");
    for (std::size_t i = 1; i < rows.size(); ++i)
        ASSERT_EQ(StepOf(rows[i]), StepOf(rows[i - 1]) + 47) << i;

    const QImage area(File("plot.png"));
    // Fatal, because the fixed coordinates below, up to (755, 616), exist only in a picture of
    // this size.
    ASSERT_EQ(area.size(), QSize(756, 617));
    EXPECT_EQ(area.pixel(0, 0), kBlack);
    EXPECT_EQ(area.pixel(755, 616), kBlack);
    EXPECT_EQ(area.pixel(1, 1), kYellow);
    EXPECT_TRUE(HasFrame(area));
    // The points of the CSV lie in the picture, except under the labels.
    int plotted = 0;
    for (const QByteArray& row : rows) {
        const QList<QByteArray> fields = row.split(',');
        // CSV positions lie 13 columns and 24 rows further on than those in the picture: the axis
        // in column 391 is column 378 here.
        const QPoint pixel(fields[1].toInt() - 13, fields[2].toInt() - 24);
        // The rectangle is tested first, so that no pixel outside the picture is read.
        plotted += area.rect().contains(pixel) && area.pixel(pixel) == kBlack;
    }
    EXPECT_GT(plotted, 30000);
}

// A bad field still leaves all outputs behind: a summary with the error, a CSV with its header
// alone and a picture of full size.
TEST_F(PlotToolTest, InvalidFieldFailsBeforeDrawingAnything)
{
    const ToolResult result = RunTool({"--start-theta", "abc", "--png", File("plot.png"), "--csv", File("plot.csv")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardError, "'abc' is not a valid floating point value.\n");

    const QJsonObject summary = result.Summary();
    EXPECT_EQ(summary["error"].toString(), "'abc' is not a valid floating point value.");
    EXPECT_TRUE(summary["plotInterval"].isNull());
    EXPECT_TRUE(summary["theta"].isNull());
    EXPECT_EQ(summary["steps"].toDouble(), 0);
    EXPECT_EQ(summary["readoutTheta"].toString(), "     ");

    EXPECT_TRUE(CsvRows(File("plot.csv")).empty());
    const QImage area(File("plot.png"));
    ASSERT_EQ(area.size(), QSize(756, 617));
    // The axes are red, so a picture without any red never got its frame.
    EXPECT_EQ(CountPixels(area, kRed), 0);
}

TEST_F(PlotToolTest, FailureMidRunKeepsWhatWasProduced)
{
    // Omitting -1000 steps samples steps 0 to 20 and 34 before the mapping
    // fails in step 56, where omega has doubled its way past 9.5e16.
    const ToolResult result = RunTool({"--omitted-steps", "-1000", "--quality-factor", "-0.0001", "--png",
                                       File("plot.png"), "--csv", File("plot.csv")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardError, "Invalid floating point operation.\n");

    const QJsonObject summary = result.Summary();
    EXPECT_EQ(summary["error"].toString(), "Invalid floating point operation.");
    EXPECT_EQ(summary["plotInterval"].toInt(), 47);
    EXPECT_EQ(summary["steps"].toDouble(), 56);
    // Steps 0 to 20 are 21 samples, and step 34 makes 22.
    EXPECT_EQ(summary["sampled"].toDouble(), 22);
    EXPECT_GT(summary["omega"].toDouble(), 9e16);
    // Still five characters, though omega itself is beyond 9e16.
    EXPECT_EQ(summary["readoutTheta"].toString(), "34362");
    EXPECT_EQ(summary["readoutOmega"].toString(), "34362");

    const std::vector<QByteArray> rows = CsvRows(File("plot.csv"));
    ASSERT_EQ(rows.size(), 22u);
    EXPECT_EQ(StepOf(rows[0]), 0);
    EXPECT_EQ(StepOf(rows[20]), 20);
    EXPECT_EQ(StepOf(rows[21]), 34);

    // The first frame stays; the second never came.
    EXPECT_TRUE(HasFrame(QImage(File("plot.png"))));
}

// The first step sampled by default is 355047, far beyond the failure in step 56, so the CSV holds
// only its header.
TEST_F(PlotToolTest, DefaultsFailInStepFiftySixWithoutAPoint)
{
    const ToolResult result = RunTool({"--quality-factor", "-0.0001", "--csv", File("plot.csv")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardError, "Invalid floating point operation.\n");
    EXPECT_EQ(result.Summary()["steps"].toDouble(), 56);
    EXPECT_TRUE(CsvRows(File("plot.csv")).empty());
}

TEST_F(PlotToolTest, CommaSeparatorReadsAndWritesCommas)
{
    // The default field texts are parsed by the same rule as given ones, so changing the separator
    // alone makes "0.6666666" invalid.
    const ToolResult dotted = RunTool({"--decimal-separator", ","});
    EXPECT_EQ(dotted.exitCode, 1);
    EXPECT_EQ(dotted.standardError, "'0.6666666' is not a valid floating point value.\n");

    const QStringList commaFields = {"--drive-frequency", "0,6666666", "--quality-factor", "2,00",
                                     "--force-amplitude", "1,5",       "--step-count",     "355047"};
    const ToolResult comma = RunTool(QStringList{"--decimal-separator=,"} + commaFields);
    EXPECT_EQ(comma.exitCode, 0) << comma.standardError.toStdString();
    const QJsonObject summary = comma.Summary();
    // The step whose number is the step count is still run, and 355047 is the first one sampled.
    EXPECT_EQ(summary["sampled"].toDouble(), 1);
    // The one sampled step is the first CSV row of the default run.
    EXPECT_EQ(summary["readoutOmega"].toString(), "-1,50");
    EXPECT_EQ(summary["readoutTheta"].toString(), "8,219");

    // The regional settings change nothing: a script means the same in
    // every locale, so without the option the texts take ".".
    const ToolResult regional = RunTool({"--step-count", "355047"}, "de_DE.UTF-8");
    EXPECT_EQ(regional.exitCode, 0) << regional.standardError.toStdString();
    EXPECT_EQ(regional.Summary()["readoutOmega"].toString(), "-1.50");
    // The comma fields that worked above fail without the option, even in a locale that writes
    // commas.
    EXPECT_EQ(RunTool(commaFields, "de_DE.UTF-8").exitCode, 1);
}

TEST_F(PlotToolTest, NegativeStepCountDrawsTheFrameOnly)
{
    const ToolResult result = RunTool({"--step-count", "-1", "--png", File("plot.png")});
    EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    const QJsonObject summary = result.Summary();
    EXPECT_EQ(summary["steps"].toDouble(), 0);
    // With no step made, theta still has its starting value, while the readouts stay blank.
    EXPECT_EQ(summary["theta"].toDouble(), 1);
    EXPECT_EQ(summary["readoutOmega"].toString(), "     ");
    const QImage area(File("plot.png"));
    EXPECT_TRUE(HasFrame(area));
    EXPECT_EQ(area.pixel(300, 100), kYellow);
}

TEST_F(PlotToolTest, CsvToStandardOutputReplacesTheSummary)
{
    // 355094 is 355047 + 47, just enough for a second sample.
    const ToolResult result = RunTool({"--step-count=355094", "--csv", "-"});
    EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    const QList<QByteArray> lines = result.standardOutput.split('\n');
    // The header, two rows and the empty piece after the last newline; a summary on the same
    // stream would add to these.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "step,x,y,omega,theta,progress");
    EXPECT_TRUE(lines[1].startsWith("355047,"));
    EXPECT_TRUE(lines[2].startsWith("355094,"));
    EXPECT_EQ(lines[3], "");
}

// The blanks, quote, backslash, tab and two-byte letter must appear unchanged in the plain
// message, but escaped where JSON demands it, or the summary would not parse back to the same
// text.
TEST_F(PlotToolTest, FieldTextsReachTheMessageExactlyAndStayValidJson)
{
    const ToolResult result = RunTool({"--step-count", QString::fromUtf8(" 7\"\\\t\xc3\xa9 ")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardError, "' 7\"\\\t\xc3\xa9 ' is not a valid integer value.\n");
    EXPECT_EQ(result.Summary()["error"].toString(),
              QString::fromUtf8("' 7\"\\\t\xc3\xa9 ' is not a valid integer value."));
}

// Exit code 2 marks a wrong command line, as against 1 for a failed run and 3 for an output that
// cannot be written.
TEST_F(PlotToolTest, UsageErrorsNameTheOption)
{
    const ToolResult unknown = RunTool({"--bogus", "1"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.standardError.contains("'--bogus'"));
    EXPECT_EQ(unknown.standardOutput, "");

    const ToolResult missing = RunTool({"--png"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.standardError.contains("'--png'"));

    const ToolResult help = RunTool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.standardOutput.contains("--decimal-separator"));
}

TEST_F(PlotToolTest, UnwritableOutputIsReported)
{
    // The folder "missing" is never created, so the PNG has nowhere to go; the step count of -1
    // keeps the run itself empty.
    const ToolResult result = RunTool({"--step-count", "-1", "--png", File("missing/plot.png")});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_TRUE(result.standardError.contains("plot.png"));
}

}  // namespace
}  // namespace pendulum
