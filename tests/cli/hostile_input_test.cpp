// pendulum-plot against hostile inputs and circumstances: crafted and broken
// CSV files for render, ranges that overflow or pass through zero, runs that
// could never end, grids too large to hold, escape sequences in whatever a
// message quotes back, a process allowed one core. Each must end in a clear
// error or the right result, in bounded time and memory.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "tests/cli/tool_runner.h"

namespace pendulum {
namespace {

// A small map's CSV as map writes it, for render to read.
const QByteArray kSmallMap = "# map --x force-amplitude=1:1.5:2 --y drive-frequency=0.6:0.7:2\n"
                             "# integrator: rk4, 200 steps per period\n"
                             "# title: A = 1 to 1.5, q = 2, f = 0.6 to 0.7, phase = 0, transient 2 periods, rk4, "
                             "200 steps per period\n"
                             "iy,ix,x,y,cycle,winding,theta,omega,lyapunov\n"
                             "0,0,1,0.6,1,0,0.5,-0.5,0\n"
                             "0,1,1.5,0.6,0,0,0,0,0.1\n"
                             "1,0,1,0.7,2,1,1,1,0\n"
                             "1,1,1.5,0.7,-1,0,0,0,0\n";

class HostileInput : public testing::Test {
protected:
    QTemporaryDir dir;

    QString File(const QString& name) const { return dir.filePath(name); }

    QString WriteFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(File(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // "@" in an argument stands for the test's folder.
    QStringList InFolder(const std::vector<const char*>& given) const
    {
        QStringList arguments;
        for (const char* argument : given)
            arguments << QString::fromUtf8(argument).replace('@', dir.path());
        return arguments;
    }
};

struct QuotedText {
    const char* name;
    std::vector<const char*> arguments;
    int exitCode;
};

void PrintTo(const QuotedText& quoted, std::ostream* out) { *out << quoted.name; }

class EscapedMessages : public HostileInput, public testing::WithParamInterface<QuotedText> {};

// Every message that quotes back a text of the user's (an option, a value, a
// file name, a line of a file) shows its control characters as \xNN: none of
// them reaches the terminal, whatever standard error is.
TEST_P(EscapedMessages, ShowControlCharactersAsEscapes)
{
    WriteFile("crlf.csv", QByteArray(kSmallMap).replace("\n", "\r\n"));
    const ToolResult result = RunTool(InFolder(GetParam().arguments));
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.standardError.toStdString();
    EXPECT_TRUE(result.standardError.startsWith("pendulum-plot: ")) << result.standardError.toStdString();
    EXPECT_TRUE(result.standardError.contains("\\x1b") || result.standardError.contains("\\x0d"))
        << result.standardError.toStdString();
    for (const char byte : result.standardError)
        EXPECT_TRUE(byte == '\n' || (static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7f))
            << "byte " << static_cast<int>(byte) << " in " << result.standardError.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, EscapedMessages,
    testing::Values(
        QuotedText{"unknownOption", {"--\x1b[31mred"}, 2}, QuotedText{"strayArgument", {"\x1b]0;owned\x07"}, 2},
        QuotedText{"integrator", {"section", "--integrator", "\x1b[2J"}, 2},
        QuotedText{"phase", {"section", "--phase", "1\x1b[31m"}, 2},
        QuotedText{"gridAxis", {"map", "--x", "force-amplitude=1:2:\x1b[2J", "--y", "drive-frequency=0.5:0.8:3"}, 2},
        QuotedText{"outputFile", {"--step-count", "10", "--csv", "@/missing\x1b[31m/x.csv"}, 3},
        QuotedText{"inputFile", {"render", "@/missing\x1b[31m.csv", "--png", "@/x.png"}, 1},
        QuotedText{"lineOfACsv", {"render", "@/crlf.csv", "--png", "@/x.png"}, 1}),
    [](const testing::TestParamInfo<QuotedText>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pendulum
