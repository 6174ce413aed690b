// pendulum-plot against hostile inputs and circumstances: crafted and broken
// CSV files for render, ranges that overflow or pass through zero, runs that
// could never end, grids too large to hold, escape sequences in whatever a
// message quotes back, a process allowed one core. Each must end in a clear
// error or the right result, in bounded time and memory.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tests/cli/tool_runner.h"

// Peak memory means nothing under AddressSanitizer, whose shadow memory and
// quarantine are its own, and it cannot run under a limit on address space.
#if defined(__SANITIZE_ADDRESS__)
#define PENDULUM_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PENDULUM_ADDRESS_SANITIZER 1
#endif
#endif

namespace pendulum {
namespace {

#ifdef PENDULUM_ADDRESS_SANITIZER
constexpr bool kMemoryMeasurable = false;
#else
constexpr bool kMemoryMeasurable = true;
#endif

// How long a run that must end at once, or within seconds, may take before
// it counts as hung: generous, for the sanitized build on a busy machine.
constexpr int kPromptGuard = 180000;

// What a run may use at its peak (resident): a few times what the tool needs
// for itself and its figure, far below what grew with the work before.
constexpr long kBoundedMegabytes = 200;

// An address space that holds the tool, its libraries and a small run (which
// need half of it), but not a picture of 8192 x 8192 pixels (256 MB).
constexpr long long kLimitedAddressSpace = 200LL << 20;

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

// kSmallMap with one thing changed.
QByteArray SmallMapWith(const QByteArray& before, const QByteArray& after)
{
    return QByteArray(kSmallMap).replace(before, after);
}

// A header line and the rows of a grid of x by y cells whose x and y are
// their indices, each cell made by row(ix, iy).
QByteArray GridCsv(const char* kind, int x, int y, QByteArray (*row)(int ix, int iy))
{
    QByteArray csv = QByteArray("# ") + kind + " --x start-theta=0:" + QByteArray::number(x - 1) + ":" +
                     QByteArray::number(x) + " --y start-omega=0:" + QByteArray::number(y - 1) + ":" +
                     QByteArray::number(y) + "\n# title: hostile\niy,ix,x,y,cycle,winding,theta,omega,lyapunov\n";
    for (int iy = 0; iy < y; ++iy) {
        for (int ix = 0; ix < x; ++ix) {
            const QByteArray index = QByteArray::number(iy) + "," + QByteArray::number(ix);
            csv += index + "," + QByteArray::number(ix) + "," + QByteArray::number(iy) + "," + row(ix, iy) + "\n";
        }
    }
    return csv;
}

class HostileInput : public testing::Test {
protected:
    QTemporaryDir dir;

    QString File(const QString& name) const { return dir.filePath(name); }

    QByteArray ReadFile(const QString& name) const
    {
        QFile file(File(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The peak resident memory of a run to its end, in megabytes, as the
    // kernel counts it.
    long PeakMegabytes(const QStringList& arguments, int expectedExit = 0)
    {
        const ToolResult result =
            RunTool(arguments, "C", {"/usr/bin/time", "-f", "%M", "-o", File("peak"), "--"}, kToolTimeoutMilliseconds);
        EXPECT_EQ(result.exitCode, expectedExit) << result.standardError.toStdString();
        return ReadFile("peak").trimmed().toLong() / 1024;
    }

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
    EXPECT_TRUE(result.standardError.contains("\\x1b") || result.standardError.contains("\\x0d") ||
                result.standardError.contains("\\x9b"))
        << result.standardError.toStdString();
    // Well-formed UTF-8 without a control character, C0 or C1.
    const QString text = QString::fromUtf8(result.standardError);
    EXPECT_EQ(text.toUtf8(), result.standardError) << "not UTF-8: " << result.standardError.toStdString();
    for (const QChar c : text)
        EXPECT_TRUE(c == QLatin1Char('\n') ||
                    (c.unicode() >= 0x20 && c.unicode() != 0x7f && (c.unicode() < 0x80 || c.unicode() > 0x9f)))
            << "character " << static_cast<int>(c.unicode()) << " in " << result.standardError.toStdString();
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

// The 8-bit CSI as a byte of its own, outside UTF-8, acts on a terminal
// that takes 8-bit controls as ESC [ does: it is escaped like any control.
// Given through bash, since a QString would carry it as U+FFFD.
TEST_F(HostileInput, ARawEightBitControlIsEscaped)
{
    const ToolResult result = RunTool({}, "C", {"bash", "-c", R"("$0" $'--bo\x9b31mgus')"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.standardError.startsWith("pendulum-plot: unknown option '--bo\\x9b31mgus'"))
        << result.standardError.toStdString();
    EXPECT_FALSE(result.standardError.contains('\x9b'));
}

struct BrokenCsv {
    const char* name;
    QByteArray (*content)();
    const char* message;         // what the refusal says
    const char* path = nullptr;  // a file of the system's instead
};

void PrintTo(const BrokenCsv& broken, std::ostream* out) { *out << broken.name; }

class BrokenGridCsv : public HostileInput, public testing::WithParamInterface<BrokenCsv> {};

// render takes a map's CSV only as map writes it: exactly the header's cells,
// in order, on the header's axes, with values a cell can have, in lines of
// sane length. Anything else is refused at once, with the line, in bounded
// memory, and no picture is written.
TEST_P(BrokenGridCsv, IsRefusedWithItsLine)
{
    const QString input = GetParam().path ? QString(GetParam().path) : File("map.csv");
    if (!GetParam().path) {
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().content());
    }
    const ToolResult result = RunTool({"render", input, "--png", File("map.png")}, "C", {}, kPromptGuard);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.standardError.contains(GetParam().message)) << result.standardError.toStdString();
    EXPECT_FALSE(QFile::exists(File("map.png")));
}

INSTANTIATE_TEST_SUITE_P(
    UnsafeInput, BrokenGridCsv,
    testing::Values(
        BrokenCsv{"cutShort", [] { return kSmallMap.left(kSmallMap.indexOf("1,0,1,0.7")); },
                  "the CSV ends after 2 of the grid's 4 cells"},
        BrokenCsv{"moreRowsThanItsHeaderSays", [] { return kSmallMap + kSmallMap.mid(kSmallMap.indexOf("0,0,1")); },
                  "line 9: more rows than the grid's 4 cells"},
        BrokenCsv{"rowsOutOfOrder",
                  [] { return SmallMapWith("0,0,1,0.6,1,0,0.5,-0.5,0\n0,1,", "0,1,1.5,0.6,0,0,0,0,0.1\n0,1,"); },
                  "line 5 is cell (0, 1), not the grid's next cell (0, 0)"},
        BrokenCsv{"aCycleOf2147483648", [] { return SmallMapWith("0,0,1,0.6,1,", "0,0,1,0.6,2147483648,"); },
                  "line 5 is not a cell of a map or a basin"},
        BrokenCsv{"aValueOffItsAxis", [] { return SmallMapWith("0,1,1.5,", "0,1,1.25,"); },
                  "line 6 has an x or a y that is not the grid's"},
        BrokenCsv{"anAxisThatOverflows",
                  [] { return SmallMapWith("force-amplitude=1:1.5:2", "force-amplitude=-1e308:1e308:2"); },
                  "spans more than the largest number"},
        BrokenCsv{"rowsWithoutAHeader", [] { return kSmallMap.mid(kSmallMap.indexOf("0,0,1")); },
                  "no '# map --x ...' or '# basin --x ...' line"},
        BrokenCsv{"aTitleOfAMegabyte", [] { return SmallMapWith("# title: ", "# title: " + QByteArray(1 << 20, 'x')); },
                  "line 3 is longer than 4096 bytes"},
        BrokenCsv{"aFieldOfAMegabyte", [] { return SmallMapWith("0,0,1,0.6,1,", "0,0,1," + QByteArray(1 << 20, '6')); },
                  "line 5 is longer than 4096 bytes"},
        BrokenCsv{"endlessBlankLines",
                  [] { return kSmallMap.left(kSmallMap.indexOf("0,0,1")) + QByteArray(1 << 20, '\n'); },
                  "more than 8 lines that are not rows"},
        BrokenCsv{"endlessZeros", nullptr, "line 1 is longer than 4096 bytes", "/dev/zero"},
        // every line map writes ends with a line end: a file without its last is cut
        BrokenCsv{"cutInsideItsLastNumber", [] { return kSmallMap.left(kSmallMap.size() - 1); },
                  "line 8 has no line end: the file is cut short"},
        BrokenCsv{"twoAxesOfOneField",
                  [] { return SmallMapWith("--y drive-frequency=0.6:0.7:2", "--y force-amplitude=0.6:0.7:2"); },
                  "line 1: --x and --y need two different fields"}),
    [](const testing::TestParamInfo<BrokenCsv>& info) { return std::string(info.param.name); });

// A title in a CSV is the user's text: in an SVG it is text, whatever it
// holds, and the file stays well-formed XML.
TEST_F(HostileInput, ACraftedTitleStaysTextInTheSvg)
{
    WriteFile("map.csv", SmallMapWith("# title: A = 1 to 1.5",
                                      "# title: </title><script>alert(1)</script>\x01\x1b[31m\xef\xbf\xbe"));
    const ToolResult result = RunTool({"render", File("map.csv"), "--svg", File("map.svg")});
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    QXmlStreamReader svg(ReadFile("map.svg"));
    QString title;
    while (!svg.atEnd()) {
        if (svg.readNext() != QXmlStreamReader::StartElement)
            continue;
        EXPECT_NE(svg.name(), QLatin1String("script"));
        if (svg.name() == QLatin1String("title"))
            title = svg.readElementText();
    }
    EXPECT_FALSE(svg.hasError()) << svg.errorString().toStdString();
    EXPECT_TRUE(title.startsWith("</title><script>alert(1)</script>\\x01\\x1b[31m")) << title.toStdString();
}

struct PromptEnd {
    const char* name;
    std::vector<const char*> arguments;
    int exitCode;
    const char* message;
};

void PrintTo(const PromptEnd& prompt, std::ostream* out) { *out << prompt.name; }

class EndsAtOnce : public HostileInput, public testing::WithParamInterface<PromptEnd> {};

// Requests that could never end, or could mean nothing, are refused before
// any work (usage errors); a run whose adaptive step collapses fails with a
// message. Without their checks each ran until killed.
TEST_P(EndsAtOnce, WithAClearMessage)
{
    const ToolResult result = RunTool(InFolder(GetParam().arguments), "C", {}, kPromptGuard);
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.standardError.toStdString();
    EXPECT_TRUE(result.standardError.contains(GetParam().message)) << result.standardError.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Hangs, EndsAtOnce,
    testing::Values(PromptEnd{"mapAxisThatOverflows",
                              {"map", "--x", "force-amplitude=-1e308:1e308:3", "--y", "drive-frequency=0.5:0.8:2",
                               "--csv", "@/map.csv"},
                              2,
                              "'force-amplitude=-1e308:1e308:3' spans more than the largest number"},
                    // Frequencies that pass 0 between their ends, at values
                    // rounding leaves a little off 0.
                    PromptEnd{"sweepOfFrequenciesThroughZero",
                              {"sweep", "--integrator", "exact", "--sweep", "drive-frequency=-0.5:0.5:0.1", "--csv",
                               "@/sweep.csv"},
                              2,
                              "steps, more than 2^40"},
                    PromptEnd{"adaptiveSweepOfFrequenciesThroughZero",
                              {"sweep", "--integrator", "adaptive", "--sweep", "drive-frequency=-0.5:0.5:0.1", "--csv",
                               "@/sweep.csv"},
                              2,
                              "steps, more than 2^40"},
                    PromptEnd{"mapAxisOfFrequenciesThroughZero",
                              {"map", "--integrator", "exact", "--x", "drive-frequency=-0.5:0.5000001:3", "--y",
                               "force-amplitude=1:1.5:2", "--csv", "@/map.csv"},
                              2,
                              "steps, more than 2^40"},
                    // a chaotic cell's exponent runs as long as its own periods say
                    PromptEnd{"mapWithAnEndlessLyapunovExponent",
                              {"map", "--x", "force-amplitude=1.5:1.5:1", "--y", "quality-factor=2:2:1", "--lyapunov",
                               "2147483647", "--csv", "@/map.csv"},
                              2,
                              "steps, more than 2^40"},
                    PromptEnd{"basinWithAnEndlessLyapunovExponent",
                              {"basin", "--lyapunov", "2147483647", "--csv", "@/basin.csv"},
                              2,
                              "steps, more than 2^40"},
                    PromptEnd{"adaptiveLyapunovOfAnEnormousForce",
                              {"lyapunov", "--integrator", "adaptive", "--force-amplitude", "1e300"},
                              1,
                              "The adaptive integrator's step fell below 1e-10"}),
    [](const testing::TestParamInfo<PromptEnd>& info) { return std::string(info.param.name); });

// A basin of many attractors, each cell its own (a crafted CSV): coloured in
// time that grows with the cells, not with their square.
TEST_F(HostileInput, ABasinOfManyAttractorsIsDrawnPromptly)
{
    WriteFile("basin.csv", GridCsv("basin", 400, 400, [](int ix, int iy) {
                  return "1,0," + QByteArray::number(-3 + 0.015 * ix) + "," + QByteArray::number(0.05 * iy) + ",0";
              }));
    const ToolResult result = RunTool({"render", File("basin.csv"), "--png", File("basin.png")}, "C", {}, kPromptGuard);
    EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_TRUE(QFile::exists(File("basin.png")));
}

struct MemoryCase {
    const char* name;
    std::vector<const char*> arguments;
    int exitCode = 0;
};

void PrintTo(const MemoryCase& memory, std::ostream* out) { *out << memory.name; }

class BoundedMemory : public HostileInput, public testing::WithParamInterface<MemoryCase> {};

// Memory of what is shown, not of the work: a map of four million cells with
// its picture, a picture of a million cells drawn again from the CSV as PNG,
// SVG and PDF, a section of a hundred million periods.
TEST_P(BoundedMemory, WhateverTheWork)
{
    if (!kMemoryMeasurable)
        GTEST_SKIP() << "AddressSanitizer's own memory is no measure of the tool's";
    const std::vector<const char*>& arguments = GetParam().arguments;
    if (std::find(arguments.begin(), arguments.end(), std::string_view("@/million.csv")) != arguments.end())
        WriteFile("million.csv", GridCsv("map", 1000, 1000, [](int ix, int iy) {
                      return QByteArray::number((ix / 50 + iy / 50) % 6 - 1) + ",0,0,0," +
                             QByteArray::number(ix % 7 * 0.01);
                  }));
    EXPECT_LT(PeakMegabytes(InFolder(arguments), GetParam().exitCode), kBoundedMegabytes);
}

INSTANTIATE_TEST_SUITE_P(
    Memory, BoundedMemory,
    testing::Values(MemoryCase{"mapOfFourMillionCells",
                               {"map", "--x", "force-amplitude=1:1.5:2000", "--y", "drive-frequency=0.6:0.7:2000",
                                "--steps-per-period", "4", "--skip-periods", "0", "--periods", "1", "--png",
                                "@/map.png"}},
                    MemoryCase{"renderOfAMillionCells",
                               {"render", "@/million.csv", "--png", "@/million.png", "--svg", "@/million.svg", "--pdf",
                                "@/million.pdf"}},
                    // The drive's cosines of periods of five million steps, for 16
                    // cells: 1.3 GB when each cell held a whole period's.
                    MemoryCase{"mapOfFiveMillionStepsAPeriod",
                               {"map", "--x", "force-amplitude=1:1.5:4", "--y", "drive-frequency=0.6:0.7:4",
                                "--steps-per-period", "5000000", "--skip-periods", "0", "--periods", "1"}},
                    MemoryCase{"lyapunovOfFiveMillionStepsAPeriod",
                               {"lyapunov", "--steps-per-period", "5000000", "--skip-periods", "0", "--periods", "2"}},
                    // Its first period fails: what it
                    // takes before is what it takes.
                    MemoryCase{"adaptiveSectionOfAHundredMillionPeriods",
                               {"section", "--integrator", "adaptive", "--drive-frequency", "50", "--periods",
                                "100000000", "--force-amplitude", "1e300"},
                               1}),
    [](const testing::TestParamInfo<MemoryCase>& info) { return std::string(info.param.name); });

// A picture that does not fit in the memory left is the run's lack of memory
// (exit 4), as anywhere else, not a file that could not be encoded (exit 3):
// the largest picture, 8192 x 8192 pixels, under a limit on address space
// that the rest of the run stays well within.
TEST_F(HostileInput, APictureBeyondTheMemoryLeftIsOutOfMemory)
{
    if (!kMemoryMeasurable)
        GTEST_SKIP() << "AddressSanitizer cannot run under a limit on address space";
    const ToolResult result = RunTool({"section", "--periods", "5", "--csv", File("section.csv"), "--png",
                                       File("section.png"), "--size", "8192x8192"},
                                      "C", {"prlimit", "--as=" + QString::number(kLimitedAddressSpace), "--"});
    EXPECT_EQ(result.exitCode, 4) << result.standardError.toStdString();
    EXPECT_TRUE(result.standardError.contains("out of memory")) << result.standardError.toStdString();
    EXPECT_FALSE(QFile::exists(File("section.png")));
    EXPECT_TRUE(ReadFile("section.csv").contains("\n5,"));
}

}  // namespace
}  // namespace pendulum
