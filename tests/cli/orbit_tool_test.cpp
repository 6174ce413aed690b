// The periodic-orbit commands of pendulum-plot, run as a user would run
// them: what they write, and what they refuse or report.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>

#include "tests/cli/tool_runner.h"

namespace pendulum {
namespace {

// GoogleTest builds a new fixture for each test, so each gets its own empty folder, deleted with
// the fixture.
class OrbitTool : public testing::Test {
protected:
    QTemporaryDir dir;
    QString File(const char* name) const { return dir.filePath(QLatin1String(name)); }
};

// Returns the file's lines without the blank ones. The open is checked with EXPECT because ASSERT
// returns without a value and cannot be used here.
QList<QByteArray> CsvLines(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QList<QByteArray> lines = file.readAll().split('\n');
    // A final newline makes split give an empty last piece: "a\nb\n" becomes a, b and an empty
    // one. Removing it lets the callers count real lines.
    lines.removeAll(QByteArray());
    return lines;
}

TEST_F(OrbitTool, AnOrbitAndACascadeGoIntoTheirCsvJsonAndFigures)
{
    const ToolResult orbit = RunTool({"orbit", "--force-amplitude", "1.35", "--csv", File("orbit.csv")});
    ASSERT_EQ(orbit.exitCode, 0) << orbit.standardError.toStdString();
    const QJsonObject summary = orbit.Summary();
    EXPECT_EQ(summary["period"].toInt(), 1);
    EXPECT_EQ(summary["turns"].toInt(), -1);
    EXPECT_EQ(summary["stability"].toString(), "stable");
    EXPECT_EQ(summary["guessFrom"].toString(), "attractor");
    // Comparing the ratio with 1 makes the tolerance relative, so it holds however small the
    // products are.
    EXPECT_NEAR(summary["multiplierProduct"].toDouble() / summary["continuousProduct"].toDouble(), 1, 1e-6);
    const QList<QByteArray> lines = CsvLines(File("orbit.csv"));
    // One line stands before the column names, so three lines leave a single point, as a period of
    // 1 needs. The size is asserted first because the next check indexes the list.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], "point,theta,omega");

    // The starting amplitude, 1.35, has to lie inside the window 1.3 to 1.4776; the refusal test
    // below shows a start outside being turned away.
    const ToolResult cascade = RunTool({"branch", "--drive-frequency", "0.6666666666666667", "--force-amplitude",
                                        "1.35", "--along", "force-amplitude=1.3:1.4776", "--cascade", "16", "--csv",
                                        File("branch.csv"), "--png", File("branch.png"), "--svg", File("branch.svg")});
    ASSERT_EQ(cascade.exitCode, 0) << cascade.standardError.toStdString();
    const QJsonObject branch = cascade.Summary();
    const QJsonArray doublings = branch["cascadeDoublings"].toArray();
    // Going from period 1 to 16 takes four doublings: 1 to 2, 2 to 4, 4 to 8 and 8 to 16.
    ASSERT_EQ(doublings.size(), 4);
    EXPECT_NEAR(doublings[0].toDouble(), 1.42487325, 1e-8);
    // A ratio compares two neighbouring gaps and so needs three doublings; four doublings give two
    // ratios.
    EXPECT_EQ(branch["feigenbaumRatios"].toArray().size(), 2);
    // One branch for each of the periods 1, 2, 4, 8 and 16. They are numbered from 0, which is why
    // the message below calls the period-8 orbit branch 3.
    EXPECT_EQ(branch["branches"].toArray().size(), 5);
    // What the reader at a terminal sees.
    EXPECT_NE(cascade.standardError.indexOf("period doubling of the period-8 orbit (branch 3) at force-amplitude 1.47"),
              -1)
        << cascade.standardError.toStdString();
    EXPECT_NE(cascade.standardError.indexOf("(Feigenbaum's delta 4.6692): 2.1152 14.391"), -1)
        << cascade.standardError.toStdString();
    EXPECT_EQ(CsvLines(File("branch.csv"))[1],
              "branch,index,kind,parameter,period,turns,stability,mu1,mu1i,mu2,mu2i,point,theta,omega");
    // The command names no picture size, so this pins the default one.
    EXPECT_EQ(QImage(File("branch.png")).size(), QSize(900, 650));
    EXPECT_TRUE(QFile::exists(File("branch.svg")));
}

// A request that cannot work is a usage error (2) before any work; an
// orbit that is not there is a run failure (1) that says why; neither
// leaves a file behind.
TEST_F(OrbitTool, RefusalsAndFailuresSayWhyAndWriteNothing)
{
    QFile notASweep(File("other.csv"));
    ASSERT_TRUE(notASweep.open(QIODevice::WriteOnly));
    notASweep.write("a,b\n1,2\n");
    // Closing flushes the bytes to disk before the tool, a separate process, opens the file.
    notASweep.close();
    // The words are a fragment to be found somewhere in standard error, so the rest of a message
    // can change without breaking its case.
    struct Case {
        const char* what;
        QStringList arguments;
        int exitCode;
        const char* words;
    };
    const QString out = File("out.csv");
    const QString along = "force-amplitude=1.3:1.48";
    for (const Case& c : {
             // Several cases sit just past a limit: period 65 against 64, or a start of 1.2 below
             // a window that opens at 1.3. The chaos case has valid arguments and fails only in
             // the run, hence its status of 1.
             Case{"exact", {"orbit", "--integrator", "exact"}, 2, "rk4"},
             Case{"no window", {"branch"}, 2, "--along"},
             Case{"a count field", {"branch", "--along", "step-count=1:2"}, 2, "force-amplitude"},
             Case{"an empty window", {"branch", "--along", "force-amplitude=1.5:1.4"}, 2, "LOW below HIGH"},
             Case{"a start outside", {"branch", "--along", along, "--force-amplitude", "1.2"}, 2, "outside"},
             Case{"no second parameter", {"curve", "--along", along}, 2, "--across"},
             Case{"too long a period", {"orbits", "--max-period", "65"}, 2, "64"},
             Case{"a guess in one number", {"orbit", "--guess", "1"}, 2, "THETA,OMEGA"},
             Case{"over its own output", {"branch", "--along", along, "--over", out}, 2, "is the input file"},
             Case{"chaos", {"orbit"}, 1, "give --period"},
             Case{"not a sweep",
                  {"branch", "--along", along, "--force-amplitude", "1.35", "--over", File("other.csv")},
                  1,
                  "not a sweep's CSV"},
         }) {
        // Every case asks for the same CSV, so a file at that path would show that the tool wrote
        // despite refusing or failing.
        const ToolResult result = RunTool(c.arguments + QStringList{"--csv", out});
        EXPECT_EQ(result.exitCode, c.exitCode) << c.what << ": " << result.standardError.toStdString();
        EXPECT_NE(result.standardError.indexOf(c.words), -1) << c.what << ": " << result.standardError.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << c.what;
        // If a case does leave a file, the loop goes on after the failed check; removing it keeps
        // the next case from being blamed for it.
        QFile::remove(out);
    }
}

}  // namespace
}  // namespace pendulum
