// pendulum-plot's outputs under faults, as a careful user meets them: full
// disks, missing folders, two outputs on one file, a kill mid-run. Each case
// checks the exit status, the message and what is on disk afterwards.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <signal.h>

#include "tests/cli/tool_runner.h"

namespace pendulum {
namespace {

// A run long enough to be caught in the middle (several seconds).
const QStringList kLongRun = {"--step-count", "2000000000", "--omitted-steps", "0"};

class OutputFaults : public testing::Test {
protected:
    QTemporaryDir dir;

    QString File(const char* name) const { return dir.filePath(QLatin1String(name)); }

    void WriteFile(const QString& path, const QByteArray& bytes) const
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray ReadFile(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Everything in the folder: no temporary file may be left over.
    QStringList Entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
};

struct WriteFault {
    const char* name;
    const char* option;
    const char* path;  // relative to the test folder unless absolute
    const char* reason;
};

class UnwritableOutput : public OutputFaults, public testing::WithParamInterface<WriteFault> {};

TEST_P(UnwritableOutput, FailsWithTheFileAndTheReason)
{
    const WriteFault& fault = GetParam();
    const QString path = QDir::isAbsolutePath(QLatin1String(fault.path)) ? QLatin1String(fault.path) : File(fault.path);
    const ToolResult result = RunTool({"--step-count", "1000", QLatin1String(fault.option), path});
    EXPECT_EQ(result.exitCode, 3);
    const std::string message = result.standardError.toStdString();
    EXPECT_NE(message.find(path.toStdString()), std::string::npos) << message;
    EXPECT_NE(message.find(fault.reason), std::string::npos) << message;
    EXPECT_EQ(Entries(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UnwritableOutput,
    testing::Values(WriteFault{"csvOnFullDisk", "--csv", "/dev/full", "No space left on device"},
                    WriteFault{"pngOnFullDisk", "--png", "/dev/full", "No space left on device"},
                    WriteFault{"csvInMissingFolder", "--csv", "missing/x.csv", "No such file or directory"},
                    WriteFault{"pngInMissingFolder", "--png", "missing/x.png", "No such file or directory"},
                    WriteFault{"csvOnAFolder", "--csv", ".", "Is a directory"}),
    [](const testing::TestParamInfo<WriteFault>& info) { return std::string(info.param.name); });

TEST_F(OutputFaults, MissingFolderFailsBeforeTheRun)
{
    // Two billion steps would take minutes; the check comes first.
    const ToolResult result = RunTool(QStringList(kLongRun) << "--csv" << File("missing/x.csv"));
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_TRUE(result.standardOutput.isEmpty());
}

TEST_F(OutputFaults, TwoOutputsOnOneFileAreAUsageError)
{
    WriteFile(File("plot.csv"), "old");
    const ToolResult result =
        RunTool({"--step-count", "1000", "--csv", File("plot.csv"), "--png", dir.path() + "/./plot.csv"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.standardError.indexOf("same file"), -1) << result.standardError.toStdString();
    EXPECT_EQ(ReadFile(File("plot.csv")), "old");
}

TEST_F(OutputFaults, StudyCommandsCheckTheirOutputsFirst)
{
    const ToolResult result = RunTool({"section", "--periods", "100000", "--csv", File("missing/s.csv")});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_NE(result.standardError.indexOf("missing/s.csv"), -1);
}

struct Interruption {
    const char* name;
    int signal;
    int afterMilliseconds;  // 0: at once, before the tool has even opened its outputs
};

class InterruptedRun : public OutputFaults, public testing::WithParamInterface<Interruption> {};

// A signal at the start or in the middle of a run leaves an existing output
// as it was and no temporary file beside it.
TEST_P(InterruptedRun, LeavesTheOldFilesAndNoPartialOne)
{
    WriteFile(File("plot.csv"), "old csv");
    WriteFile(File("plot.png"), "old png");
    QProcess process;
    StartTool(process, QStringList(kLongRun) << "--csv" << File("plot.csv") << "--png" << File("plot.png"));
    ASSERT_TRUE(process.waitForStarted());
    QThread::msleep(static_cast<unsigned long>(GetParam().afterMilliseconds));
    ASSERT_EQ(process.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(process.processId()), GetParam().signal);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(ReadFile(File("plot.csv")), "old csv");
    EXPECT_EQ(ReadFile(File("plot.png")), "old png");
    EXPECT_EQ(Entries(), QStringList({"plot.csv", "plot.png"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedRun,
                         // 700 ms: writing rows, far from the end of two billion steps
                         testing::Values(Interruption{"sigintMidRun", SIGINT, 700},
                                         Interruption{"sigtermMidRun", SIGTERM, 700},
                                         Interruption{"sigtermAtStart", SIGTERM, 0},
                                         Interruption{"sighupMidRun", SIGHUP, 700}),
                         [](const testing::TestParamInfo<Interruption>& info) { return std::string(info.param.name); });

TEST_F(OutputFaults, CompletedRunReplacesTheOldFile)
{
    WriteFile(File("plot.csv"), "old csv");
    const ToolResult result = RunTool({"--step-count", "20000", "--omitted-steps", "0", "--csv", File("plot.csv")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(ReadFile(File("plot.csv")).startsWith("step,x,y,omega,theta,progress\n47,"));
    EXPECT_EQ(Entries(), QStringList({"plot.csv"}));
}

// "--csv -" delivers its first rows while the run goes on.
TEST_F(OutputFaults, CsvOnStandardOutputStreams)
{
    QProcess process;
    StartTool(process, QStringList(kLongRun) << "--csv"
                                             << "-");
    ASSERT_TRUE(process.waitForStarted());
    QByteArray received;
    while (received.count('\n') < 3 && process.waitForReadyRead(60000))
        received += process.readAllStandardOutput();
    const bool stillRunning = process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished();
    EXPECT_TRUE(stillRunning);
    EXPECT_TRUE(received.startsWith("step,x,y,omega,theta,progress\n47,")) << received.left(200).toStdString();
}

TEST_F(OutputFaults, NonFiniteNumbersAreNullInTheJson)
{
    // A damping factor of exactly 0 makes the exact step's exponent sum
    // log(0) / dt.
    const ToolResult result = RunTool(
        {"lyapunov", "--integrator", "exact", "--quality-factor", "0.0001", "--periods", "2", "--skip-periods", "0"});
    const QJsonObject summary = result.Summary();  // parses: no nan or inf
    EXPECT_TRUE(summary["sumExpected"].isNull());
    EXPECT_TRUE(summary["sum"].isNull());
}

}  // namespace
}  // namespace pendulum
