// pendulum-plot's outputs under faults, as a careful user meets them: full
// disks, missing folders, two outputs on one file, read-only files, links,
// long names, signals mid-run, a reader that goes away. Each case checks the
// exit status, the message and what is on disk afterwards.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <functional>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/cli/tool_runner.h"

namespace pendulum {
namespace {

// A run long enough to be caught in the middle (several seconds).
const QStringList kLongRun = {"--step-count", "2000000000", "--omitted-steps", "0"};

class OutputFaults : public testing::Test {
protected:
    QTemporaryDir dir;

    QString File(const QString& name) const { return dir.filePath(name); }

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
    QStringList Temporaries() const { return Entries().filter(QRegularExpression(QStringLiteral("^\\."))); }

    // Polls for what another process does; false when it never comes.
    static bool WaitFor(const std::function<bool()>& condition)
    {
        const QDeadlineTimer deadline(60000);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(20);
        }
        return true;
    }
};

struct WriteFault {
    const char* name;
    const char* option;
    const char* path;  // relative to the test folder unless absolute
    const char* reason;
    std::vector<const char*> command = {"--step-count", "1000"};
};

class UnwritableOutput : public OutputFaults, public testing::WithParamInterface<WriteFault> {};

// The failure is said on standard error, with the file and the reason, and
// where the summary comes (an output that fails at its end, after the
// work), its "error" says the same: a status of 3 is never a success.
TEST_P(UnwritableOutput, FailsWithTheFileAndTheReason)
{
    const WriteFault& fault = GetParam();
    const QString path = QDir::isAbsolutePath(QLatin1String(fault.path)) ? QLatin1String(fault.path) : File(fault.path);
    QStringList arguments;
    for (const char* argument : fault.command)
        arguments << QString::fromUtf8(argument);
    const ToolResult result = RunTool(arguments << QLatin1String(fault.option) << path);
    EXPECT_EQ(result.exitCode, 3);
    const std::string message = result.standardError.toStdString();
    EXPECT_NE(message.find(path.toStdString()), std::string::npos) << message;
    EXPECT_NE(message.find(fault.reason), std::string::npos) << message;
    if (!result.standardOutput.isEmpty()) {
        const QString error = result.Summary()["error"].toString();
        EXPECT_TRUE(error.contains(path) && error.contains(QLatin1String(fault.reason))) << error.toStdString();
    }
    EXPECT_EQ(Entries(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UnwritableOutput,
    testing::Values(
        WriteFault{"csvOnFullDisk", "--csv", "/dev/full", "No space left on device"},
        WriteFault{"pngOnFullDisk", "--png", "/dev/full", "No space left on device"},
        WriteFault{"csvInMissingFolder", "--csv", "missing/x.csv", "No such file or directory"},
        WriteFault{"pngInMissingFolder", "--png", "missing/x.png", "No such file or directory"},
        WriteFault{"csvOnAFolder", "--csv", ".", "Is a directory"},
        // outputs that fail only at their end, after the work
        WriteFault{
            "pdfOfASectionOnFullDisk", "--pdf", "/dev/full", "No space left on device", {"section", "--periods", "10"}},
        WriteFault{
            "csvOfASectionOnFullDisk", "--csv", "/dev/full", "No space left on device", {"section", "--periods", "10"}},
        WriteFault{"pngOfAMapOnFullDisk",
                   "--png",
                   "/dev/full",
                   "No space left on device",
                   {"map", "--x", "force-amplitude=1:1.5:2", "--y", "drive-frequency=0.6:0.7:2", "--skip-periods", "1",
                    "--periods", "2"}}),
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

INSTANTIATE_TEST_SUITE_P(
    Signals, InterruptedRun,
    // 700 ms: writing rows, far from the end of two billion steps
    testing::Values(Interruption{"sigintMidRun", SIGINT, 700}, Interruption{"sigtermMidRun", SIGTERM, 700},
                    Interruption{"sigtermAtStart", SIGTERM, 0}, Interruption{"sighupMidRun", SIGHUP, 700},
                    Interruption{"sigusr1MidRun", SIGUSR1, 700}, Interruption{"sigalrmMidRun", SIGALRM, 700},
                    // what a CPU-time limit sends first
                    Interruption{"sigxcpuMidRun", SIGXCPU, 700}),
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

// A run killed where no handler runs (SIGKILL, a hard CPU-time limit) leaves
// its temporary files; the next run that writes the same outputs removes
// them, but never those of a run still writing.
TEST_F(OutputFaults, LeftoversOfAKilledRunGoWithTheNextRunOnly)
{
    WriteFile(File("plot.csv"), "old csv");
    const QStringList outputs = {"--csv", File("plot.csv"), "--png", File("plot.png")};
    QProcess killed;
    StartTool(killed, kLongRun + outputs);
    ASSERT_TRUE(WaitFor([this] { return Temporaries().size() == 2; }));
    const QStringList leftovers = Temporaries();
    ::kill(static_cast<pid_t>(killed.processId()), SIGKILL);
    ASSERT_TRUE(killed.waitForFinished(60000));
    ASSERT_EQ(Temporaries(), leftovers);

    QProcess writing;
    StartTool(writing, kLongRun + outputs);
    ASSERT_TRUE(WaitFor([this, &leftovers] {
        const QStringList now = Temporaries();
        return now.size() == 2 && !now.contains(leftovers[0]) && !now.contains(leftovers[1]);
    })) << Temporaries().join(' ').toStdString();
    const QStringList live = Temporaries();

    const ToolResult finished = RunTool(QStringList{"--step-count", "1000"} + outputs);
    EXPECT_EQ(finished.exitCode, 0) << finished.standardError.toStdString();
    EXPECT_EQ(Temporaries(), live);
    ::kill(static_cast<pid_t>(writing.processId()), SIGTERM);
    ASSERT_TRUE(writing.waitForFinished(60000));
    EXPECT_EQ(Entries(), QStringList({"plot.csv", "plot.png"}));
    EXPECT_TRUE(ReadFile(File("plot.csv")).startsWith("step,x,y,omega,theta,progress\n"));
}

// A reader of "--csv -" that goes away (head) makes the next write fail: an
// output failure like a full disk, not a death by SIGPIPE.
TEST_F(OutputFaults, AClosedPipeIsAnOutputFailure)
{
    const Wrapper intoHead = {"bash", "-c", R"("$0" "$@" | head -n 2 >/dev/null; exit "${PIPESTATUS[0]}")"};
    const ToolResult result = RunTool(kLongRun + QStringList{"--csv", "-", "--png", File("plot.png")}, "C", intoHead);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_TRUE(result.standardError.contains("cannot write CSV file '-': Broken pipe"))
        << result.standardError.toStdString();
    EXPECT_EQ(Temporaries(), QStringList());
}

struct IgnoredSignal {
    const char* name;
    int signal;
};

void PrintTo(const IgnoredSignal& ignored, std::ostream* out) { *out << ignored.name; }

class IgnoredSignals : public OutputFaults, public testing::WithParamInterface<IgnoredSignal> {};

// A signal the parent left ignored (nohup; a background job of a script,
// which starts with SIGINT and SIGQUIT ignored) stays ignored: the run goes
// on to its end.
TEST_P(IgnoredSignals, StayIgnored)
{
    const int signal = GetParam().signal;
    QProcess process;
    process.setChildProcessModifier([signal] { std::signal(signal, SIG_IGN); });
    StartTool(process, {"--step-count", "20000000", "--csv", File("plot.csv")});
    ASSERT_TRUE(process.waitForStarted());
    QThread::msleep(300);
    ASSERT_EQ(process.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(process.processId()), signal);
    ASSERT_TRUE(process.waitForFinished(kToolTimeoutMilliseconds));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(Entries(), QStringList({"plot.csv"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, IgnoredSignals,
                         testing::Values(IgnoredSignal{"sighup", SIGHUP}, IgnoredSignal{"sigint", SIGINT},
                                         IgnoredSignal{"sigquit", SIGQUIT}),
                         [](const testing::TestParamInfo<IgnoredSignal>& info) {
                             return std::string(info.param.name);
                         });

// A file the user may not write is refused before the run, as the window's
// save refuses it, and stays as it was, although its folder would let it
// be replaced. Run as nobody: root may write anything.
TEST_F(OutputFaults, AReadOnlyFileIsRefused)
{
    if (!CanRunAsOrdinaryUser())
        GTEST_SKIP() << "cannot drop to an ordinary user here";
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QString path = File("kept");
    for (const QStringList& command :
         {QStringList{"--step-count", "1000", "--csv"}, QStringList{"section", "--periods", "5", "--png"}}) {
        WriteFile(path, "kept");
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
        const ToolResult result = RunTool(command + QStringList{path}, "C", AsOrdinaryUser());
        EXPECT_EQ(result.exitCode, 3) << command.join(' ').toStdString();
        EXPECT_TRUE(result.standardError.contains("'" + path.toUtf8() + "': Permission denied"))
            << result.standardError.toStdString();
        EXPECT_EQ(ReadFile(path), "kept");
        EXPECT_EQ(QFileInfo(path).permissions() & QFileDevice::WriteOwner, 0);
        EXPECT_EQ(Entries(), QStringList({"kept"}));
        QFile::remove(path);
    }
}

// An output that is a symbolic link keeps the link and has its target
// replaced, in the target's own folder, whether the target exists or not.
TEST_F(OutputFaults, ALinkKeepsPointingAtItsNewTarget)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("data"));
    WriteFile(File("data/old.csv"), "old csv");
    for (const char* target : {"data/old.csv", "data/new.csv"}) {
        const QString link = File("plot.csv");
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(QLatin1String(target), link));
        const ToolResult result = RunTool({"--step-count", "20000", "--omitted-steps", "0", "--csv", link});
        EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << target;
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), File(target));
        EXPECT_TRUE(ReadFile(File(target)).startsWith("step,x,y,omega,theta,progress\n47,")) << target;
        EXPECT_EQ(QDir(File("data")).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\.")),
                  QStringList());
    }
    EXPECT_EQ(Entries(), QStringList({"plot.csv"}));
}

// A name as long as a folder takes (255 bytes) is written: its temporary
// file's name is cut short to fit, at a character's start.
TEST_F(OutputFaults, TheLongestNameIsWritten)
{
    for (const QString& name : {QString(251, QLatin1Char('a')) + ".csv", QString(125, QChar(0xE9)) + "a.csv"}) {
        ASSERT_EQ(QFile::encodeName(name).size(), 255);
        const ToolResult result = RunTool({"--step-count", "1000", "--csv", File(name)});
        EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        EXPECT_EQ(Entries(), QStringList({name}));
        QFile::remove(File(name));
    }
}

// render reads a CSV and writes pictures: a picture on that CSV, under any of
// its names, is refused before anything is written.
TEST_F(OutputFaults, RenderNeverWritesOverItsInput)
{
    const ToolResult map = RunTool({"map", "--x", "force-amplitude=1:1.5:2", "--y", "drive-frequency=0.6:0.7:2",
                                    "--skip-periods", "1", "--periods", "2", "--csv", File("map.csv")});
    ASSERT_EQ(map.exitCode, 0) << map.standardError.toStdString();
    const QByteArray csv = ReadFile(File("map.csv"));
    ASSERT_TRUE(QFile::link("map.csv", File("link.csv")));
    ASSERT_EQ(::link(QFile::encodeName(File("map.csv")).constData(), QFile::encodeName(File("hard.csv")).constData()),
              0);
    for (const char* output : {"map.csv", "link.csv", "hard.csv"}) {
        const ToolResult result = RunTool({"render", File("map.csv"), "--png", File(output)});
        EXPECT_EQ(result.exitCode, 2) << output;
        EXPECT_TRUE(result.standardError.contains("is the input file")) << result.standardError.toStdString();
        EXPECT_EQ(ReadFile(File("map.csv")), csv) << output;
    }
    EXPECT_EQ(Entries(), QStringList({"hard.csv", "link.csv", "map.csv"}));
}

struct EarlyRefusal {
    const char* name;
    QString (*prepare)(const QTemporaryDir& dir);  // makes what the run meets, returns the output's path
    const char* reason;
    bool asOrdinaryUser = false;
};

void PrintTo(const EarlyRefusal& refusal, std::ostream* out) { *out << refusal.name; }

class RefusedBeforeTheWork : public OutputFaults, public testing::WithParamInterface<EarlyRefusal> {
public:
    static QString LongName(const QTemporaryDir& dir) { return dir.filePath(QString(260, QLatin1Char('b')) + ".csv"); }

    // Another user's file that anyone may write, in a folder like /tmp,
    // where only a file's owner may replace it.
    static QString OthersFileInAStickyFolder(const QTemporaryDir& dir)
    {
        const QByteArray folder = QFile::encodeName(dir.filePath("shared"));
        EXPECT_EQ(::mkdir(folder.constData(), 01777), 0);
        EXPECT_EQ(::chmod(folder.constData(), 01777), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        QString path = dir.filePath("shared/theirs.csv");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("theirs");
        file.close();
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
        return path;
    }
};

// What would make an output fail at its end fails at once instead, before a
// run of two billion steps: the check promised up front holds.
TEST_P(RefusedBeforeTheWork, WithTheReasonAndNothingTouched)
{
    if (GetParam().asOrdinaryUser && (geteuid() != 0 || !CanRunAsOrdinaryUser()))
        GTEST_SKIP() << "needs root to make another user's file, and to drop to an ordinary user";
    const QString path = GetParam().prepare(dir);
    const QByteArray before = ReadFile(path);
    const ToolResult result = RunTool(QStringList(kLongRun) << "--csv" << path, "C",
                                      GetParam().asOrdinaryUser ? AsOrdinaryUser() : Wrapper{});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_TRUE(result.standardError.contains(GetParam().reason)) << result.standardError.toStdString();
    EXPECT_TRUE(result.standardOutput.isEmpty());
    EXPECT_EQ(ReadFile(path), before);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, RefusedBeforeTheWork,
    testing::Values(EarlyRefusal{"nameLongerThanTheFolderTakes", RefusedBeforeTheWork::LongName, "File name too long"},
                    EarlyRefusal{"anotherUsersFileInAStickyFolder", RefusedBeforeTheWork::OthersFileInAStickyFolder,
                                 "only its owner may replace it", true}),
    [](const testing::TestParamInfo<EarlyRefusal>& info) { return std::string(info.param.name); });

// The names of other programs' temporary files and a user's own dot files
// beside an output are never taken for leftovers of this tool's: only names
// with its own mark are swept.
TEST_F(OutputFaults, OthersFilesBesideTheOutputAreNeverRemoved)
{
    const QStringList others = {".plot.csv.backup", ".plot.csv.Ab12Cd", ".plot.png.tmp123", ".plot.csv.pendulum"};
    for (const QString& name : others)
        WriteFile(File(name), "keep");
    const ToolResult result = RunTool({"--step-count", "100", "--csv", File("plot.csv"), "--png", File("plot.png")});
    EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    for (const QString& name : others)
        EXPECT_EQ(ReadFile(File(name)), "keep") << name.toStdString();
    EXPECT_EQ(Entries().size(), others.size() + 2) << Entries().join(' ').toStdString();
}

// Runs that write one output at once each take their own temporary file
// safely from the others' sweeps: every one of them succeeds, and the file
// is one run's whole CSV.
TEST_F(OutputFaults, ConcurrentWritersOfOneFileAllSucceed)
{
    constexpr int kRounds = 100;
    constexpr int kWriters = 3;
    int failures = 0;
    for (int round = 0; round < kRounds && failures == 0; ++round) {
        QProcess writers[kWriters];
        for (QProcess& writer : writers)
            StartTool(writer, {"--step-count", "3000", "--omitted-steps", "0", "--csv", File("out.csv")});
        for (QProcess& writer : writers) {
            ASSERT_TRUE(writer.waitForFinished(kToolTimeoutMilliseconds));
            if (writer.exitCode() != 0) {
                ++failures;
                ADD_FAILURE() << "round " << round << ": " << writer.readAllStandardError().toStdString();
            }
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(ReadFile(File("out.csv")).startsWith("step,x,y,omega,theta,progress\n"));
    EXPECT_EQ(Entries(), QStringList({"out.csv"}));
}

struct SummaryFault {
    const char* name;
    const char* redirection;  // of the tool's standard output, in bash
    const char* reason;
};

void PrintTo(const SummaryFault& fault, std::ostream* out) { *out << fault.name; }

class UnwritableSummary : public OutputFaults, public testing::WithParamInterface<SummaryFault> {};

// A summary that cannot be written is an output failure like any other:
// status 3, and the reason on standard error.
TEST_P(UnwritableSummary, SaysWhy)
{
    const Wrapper redirected = {
        "bash", "-c",
        QStringLiteral(R"("$0" "$@" %1; exit "${PIPESTATUS[0]}")").arg(QLatin1String(GetParam().redirection))};
    const ToolResult result = RunTool({"section", "--periods", "5", "--png", File("s.png")}, "C", redirected);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_TRUE(
        result.standardError.contains("cannot write the summary to standard output: " + QByteArray(GetParam().reason)))
        << result.standardError.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Outputs, UnwritableSummary,
                         testing::Values(SummaryFault{"closed", ">&-", "Bad file descriptor"},
                                         SummaryFault{"fullDisk", ">/dev/full", "No space left on device"},
                                         SummaryFault{"readerGone", "| true", "Broken pipe"}),
                         [](const testing::TestParamInfo<SummaryFault>& info) { return std::string(info.param.name); });

// A pipe is written directly, however it is named: /dev/stdout into a
// pipe, as a CSV or as a picture.
TEST_F(OutputFaults, APipeNamedByDevStdoutTakesTheOutput)
{
    for (const char* option : {"--csv", "--png"}) {
        const Wrapper intoFile = {
            "bash", "-c", QStringLiteral(R"("$0" "$@" | cat >'%1'; exit "${PIPESTATUS[0]}")").arg(File("piped"))};
        const ToolResult result =
            RunTool({"--step-count", "1000", "--omitted-steps", "0", option, "/dev/stdout"}, "C", intoFile);
        EXPECT_EQ(result.exitCode, 0) << option << ": " << result.standardError.toStdString();
        EXPECT_TRUE(ReadFile(File("piped")).startsWith(std::string_view(option) == "--csv" ? "step,x,y" : "\x89PNG"))
            << option;
    }
}

// Signals in a run's first milliseconds, as it makes its temporary files:
// whenever one comes, nothing is left behind.
TEST_F(OutputFaults, EarlySignalsLeaveNoTemporaryFile)
{
    for (int microseconds = 0; microseconds <= 30000; microseconds += 500) {
        QProcess process;
        StartTool(process, QStringList(kLongRun) << "--csv" << File("plot.csv") << "--png" << File("plot.png"));
        ASSERT_TRUE(process.waitForStarted());
        ::usleep(static_cast<useconds_t>(microseconds));
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(Temporaries(), QStringList()) << "after " << microseconds << " us";
    }
}

// Ctrl+C in any command, on any integrator, while it computes something long:
// inside a cell, a drive period of any length, a Newton step. Each checks
// for it every few thousand steps, so the tool ends at once, with nothing
// left behind. The bound is generous, for a loaded machine; the figure is
// printed (a twentieth of a second or less here).
struct LongWork {
    std::string name;
    std::vector<const char*> arguments;
};

class Interrupts : public OutputFaults, public testing::WithParamInterface<LongWork> {};

TEST_P(Interrupts, StopTheToolAtOnceWhateverItComputes)
{
    QStringList arguments;
    for (const char* argument : GetParam().arguments)
        arguments << QString::fromUtf8(argument);
    QProcess process;
    StartTool(process, arguments << "--csv" << File("out.csv"));
    ASSERT_TRUE(process.waitForStarted());
    QThread::msleep(700);
    ASSERT_EQ(process.state(), QProcess::Running) << process.readAllStandardError().toStdString();
    QElapsedTimer stopping;
    stopping.start();
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(60000));
    const qint64 milliseconds = stopping.elapsed();
    RecordProperty("stop_milliseconds", static_cast<int>(milliseconds));
    std::printf("%s stopped %lld ms after Ctrl+C\n", GetParam().name.c_str(), static_cast<long long>(milliseconds));
    EXPECT_LT(milliseconds, 2000);
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(Entries(), QStringList());
}

// Work that would take minutes, on each integrator a command takes.
std::vector<LongWork> LongWorks()
{
    std::vector<LongWork> works = {
        {"run", {"--step-count", "2000000000", "--omitted-steps", "0"}},
        // Newton and continuation on periods of millions of steps (rk4 only)
        {"orbit_rk4", {"orbit", "--period", "1", "--guess", "0,0", "--steps-per-period", "20000000"}},
        {"branch_rk4",
         {"branch", "--period", "1", "--guess", "0,0", "--steps-per-period", "20000000", "--force-amplitude", "1.2",
          "--along", "force-amplitude=1:1.5"}},
        {"curve_rk4",
         {"curve", "--period", "1", "--guess", "0,0", "--steps-per-period", "20000000", "--force-amplitude", "1.2",
          "--along", "force-amplitude=1:1.5", "--across", "drive-frequency=0.6:0.7"}},
        {"orbits_rk4", {"orbits", "--periods", "3000000", "--drive-frequency", "0.6666666666666667"}},
    };
    for (const char* integrator : {"exact", "rk4", "adaptive"}) {
        const auto add = [&](const std::string& name, std::vector<const char*> arguments) {
            arguments.insert(arguments.end(), {"--integrator", integrator});
            works.push_back({name + "_" + integrator, std::move(arguments)});
        };
        add("section", {"section", "--periods", "3000000"});
        // a drive period of 63,000 time units
        add("section_slow_drive", {"section", "--drive-frequency", "0.0001", "--steps-per-period", "100000000",
                                   "--skip-periods", "0", "--periods", "2"});
        add("lyapunov", {"lyapunov", "--periods", "3000000"});
        add("sweep", {"sweep", "--sweep", "force-amplitude=1.5:1.6:0.1", "--periods", "3000000"});
        // one cell alone: the stop must come from inside it
        add("map_one_cell", {"map", "--x", "force-amplitude=1.5:1.5:1", "--y", "quality-factor=2:2:1", "--skip-periods",
                             "0", "--periods", "3000000", "--jobs", "1"});
        add("map_50x50",
            {"map", "--x", "force-amplitude=1:1.5:50", "--y", "quality-factor=1:2:50", "--periods", "100000"});
        add("basin", {"basin", "--x", "start-theta=0:1:2", "--y", "start-omega=0:1:2", "--periods", "3000000"});
        add("map_exponents", {"map", "--x", "force-amplitude=1.5:1.5:1", "--y", "quality-factor=2:2:1",
                              "--skip-periods", "0", "--periods", "1", "--lyapunov", "3000000"});
    }
    return works;
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, Interrupts, testing::ValuesIn(LongWorks()),
                         [](const testing::TestParamInfo<LongWork>& info) { return info.param.name; });

}  // namespace
}  // namespace pendulum
