/*
 * Checks how a command line becomes typed arguments: which texts are taken unchanged, which are
 * refused and what the refusal says. Most tests go through one helper that hands an argument list
 * and a command's descriptor to the parser and gets back either filled arguments or nothing plus a
 * message; the pixel-size and help tests call their functions directly. The command matters as
 * much as the text, since an option valid for one command is refused for another. Field values
 * stay raw text, addressed by their field number, while study options are read into numbers and
 * ranges and refused when out of bounds.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "pendulum/cli/command_line.h"
#include "pendulum/cli/command_table.h"
#include "tests/support/param_names.h"

namespace pendulum {
namespace {

// Parses for the plain run unless a test names another command. A test that does so has to pass
// the error argument as well, nullptr if it has no use for the message.
std::optional<CommandArguments> Parse(std::vector<std::string> arguments, std::string* error = nullptr,
                                      const CommandDescriptor& command = PlainRunCommand())
{
    std::string message;
    std::optional<CommandArguments> options = ParseCommandLine(command, arguments, message);
    // Copied whether or not the parse succeeded, so the caller's string is overwritten in both
    // cases.
    if (error)
        *error = message;
    return options;
}

TEST(PlotOptionsTest, NoArgumentsKeepTheDefaultTexts)
{
    const std::optional<CommandArguments> options = Parse({});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->fields, DefaultFieldTexts());
    // An option that was not given leaves its optional unset, which keeps it apart from one given
    // with some value.
    EXPECT_FALSE(options->decimalSeparator);
    EXPECT_FALSE(options->plotAreaPngFile);
    EXPECT_FALSE(options->csvFile);
    EXPECT_FALSE(options->help);
}

TEST(PlotOptionsTest, EachFieldOptionSetsItsFieldInReadingOrder)
{
    // The field number indexes this list as well as the texts, so it must hold kFieldCount names
    // in the field table's order. A field added to the table needs its option added here at the
    // same place.
    const char* const names[] = {"--start-theta", "--start-omega",    "--drive-frequency",
                                 "--plot-rate",   "--quality-factor", "--force-amplitude",
                                 "--step-count",  "--omitted-steps",  "--vertical-scale"};
    for (int field = 0; field < kFieldCount; ++field) {
        const std::optional<CommandArguments> options = Parse({names[field], "text"});
        ASSERT_TRUE(options) << names[field];
        // Comparing the whole set of texts, not just the one field, also shows that the other
        // fields kept their defaults. The value "text" is no number and is still taken: the parser
        // does not judge what a field contains.
        FieldTexts expected = DefaultFieldTexts();
        expected[static_cast<std::size_t>(field)] = "text";
        EXPECT_EQ(options->fields, expected) << names[field];
    }
}

TEST(PlotOptionsTest, TakesValuesByteForByteInBothForms)
{
    // Mixes the two forms, the value as the next argument and the value after '='. The numbers
    // below are places in the option list of the previous test, so 6 is --step-count and 0 is
    // --start-theta.
    const std::optional<CommandArguments> options =
        Parse({"--step-count", "-1", "--omitted-steps=-1000", "--start-theta", " 1.5 ", "--start-omega=", "--plot-rate",
               "--csv", "--vertical-scale=a=b", "--force-amplitude", "\t\xff"});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->fields[6], "-1");
    EXPECT_EQ(options->fields[7], "-1000");
    EXPECT_EQ(options->fields[0], " 1.5 ");
    // A field may be set to the empty text, unlike --png and --decimal-separator, which are
    // refused when empty.
    EXPECT_EQ(options->fields[1], "");
    // The value after a field option is the field's text even when it looks
    // like an option.
    EXPECT_EQ(options->fields[3], "--csv");
    // Had --csv been read as an option here, it would have taken the argument after it as its
    // file, and the plot rate would have been left without its value.
    EXPECT_FALSE(options->csvFile);
    // The first '=' ends the option's name; later ones belong to the value, so
    // --vertical-scale=a=b gives a=b.
    EXPECT_EQ(options->fields[8], "a=b");
    EXPECT_EQ(options->fields[5], "\t\xff");
}

TEST(PlotOptionsTest, ReadsOutputsSeparatorAndHelp)
{
    const std::optional<CommandArguments> options =
        Parse({"--png", "out.png", "--csv=-", "--decimal-separator", ",", "--help"});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->plotAreaPngFile, "out.png");
    EXPECT_EQ(options->csvFile, "-");
    EXPECT_EQ(options->decimalSeparator, ",");
    EXPECT_TRUE(options->help);
    // This separator is two bytes long and accepted, while ".," is also two bytes and refused
    // below, so the limit is not a count of bytes.
    EXPECT_EQ(Parse({"--decimal-separator=\xd9\xab"})->decimalSeparator, "\xd9\xab");
    // The short form is an option of its own; another single-dash argument such as -x is refused
    // as unknown.
    EXPECT_TRUE(Parse({"-h"})->help);
}

struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    // The text the message must contain, quotes included. The closing quote matters: a message
    // about '--step-count' does not satisfy a case that expects '--step'.
    const char* named;
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// UsageCase. Without it a failure would print the struct's bytes.
void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.named; }

class PlotOptionsUsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(PlotOptionsUsageTest, RejectsWithAMessageNamingTheCulprit)
{
    std::string error;
    EXPECT_FALSE(Parse(GetParam().arguments, &error));
    // Looks for the culprit anywhere in the message, so the wording around it may change without
    // breaking these cases.
    EXPECT_NE(error.find(GetParam().named), std::string::npos) << error;
}

// Each case holds one mistake for the plain run. With --bogus=1 the message names the option
// without its value; --step is not completed to --step-count; for a separator such as 1 the
// culprit is the value itself, not the option.
INSTANTIATE_TEST_SUITE_P(
    Errors, PlotOptionsUsageTest,
    ::testing::Values(UsageCase{"unknownOption", {"--bogus"}, "'--bogus'"},
                      UsageCase{"unknownOptionWithValue", {"--bogus=1"}, "'--bogus'"},
                      UsageCase{"shortenedOption", {"--step"}, "'--step'"},
                      UsageCase{"strayArgument", {"stray"}, "'stray'"}, UsageCase{"singleDashOption", {"-x"}, "'-x'"},
                      UsageCase{"lastValueMissing", {"--png", "a.png", "--step-count"}, "'--step-count'"},
                      UsageCase{"csvWithoutFile", {"--csv"}, "'--csv'"}, UsageCase{"emptyPng", {"--png="}, "'--png'"},
                      UsageCase{"emptySeparator", {"--decimal-separator", ""}, "'--decimal-separator'"},
                      UsageCase{"twoCharacterSeparator", {"--decimal-separator", ".,"}, "'--decimal-separator'"},
                      // a separator that could be part of a number
                      UsageCase{"digitSeparator", {"--decimal-separator", "1"}, "'1'"},
                      UsageCase{"minusSeparator", {"--decimal-separator", "-"}, "'-'"},
                      UsageCase{"spaceSeparator", {"--decimal-separator", " "}, "' '"},
                      UsageCase{"exponentSeparator", {"--decimal-separator", "e"}, "'e'"},
                      // "--" ends the options; nothing may follow it
                      UsageCase{"optionAfterEnd", {"--", "--step-count", "10"}, "'--step-count'"},
                      // the window's plotting area has one size and one format
                      UsageCase{"svgOfPlainRun", {"--svg", "a.svg"}, "'--svg'"},
                      UsageCase{"pdfOfPlainRun", {"--pdf=a.pdf"}, "'--pdf'"},
                      UsageCase{"sizeOfPlainRun", {"--size", "900x650"}, "'--size'"},
                      UsageCase{"sizeWithoutValue", {"--size"}, "'--size'"}),
    CaseName());

TEST(PlotOptionsTest, FigureSizeIsWidthByHeightInPixelsWithinLimits)
{
    // Both limits are inclusive for each side: 320 and 8192 pass, 319 and 8193 do not. Leading
    // zeros are plain decimal, so 0900x0650 is 900 by 650. The width 99999999999 does not fit a
    // 32-bit int and must be refused, not wrapped into range. Since the smallest valid width is
    // 320, 0 is free to mark a refusal.
    const struct {
        const char* text;
        int width;  // 0: refused
        int height;
    } cases[] = {
        {"1200x800", 1200, 800},
        {"320x320", 320, 320},
        {"8192x8192", 8192, 8192},
        {"0900x0650", 900, 650},
        {"319x800", 0, 0},
        {"1200x8193", 0, 0},
        {"1200", 0, 0},
        {"x800", 0, 0},
        {"1200x", 0, 0},
        {"1200x800x3", 0, 0},
        {"-1200x800", 0, 0},
        {"+1200x800", 0, 0},
        {"1200X800", 0, 0},
        {" 1200x800", 0, 0},
        {"1200x800 ", 0, 0},
        {"1200.5x800", 0, 0},
        {"", 0, 0},
        {"99999999999x800", 0, 0},
    };
    for (const auto& [text, width, height] : cases) {
        const std::optional<PixelSize> size = ParsePixelSize(text);
        EXPECT_EQ(size.has_value(), width != 0) << text;
        // Reads the size only when there is one and one was expected; a mismatch has already been
        // reported by the check above, and the loop goes on to the next text.
        if (size && width != 0) {
            EXPECT_EQ(size->width, width) << text;
            EXPECT_EQ(size->height, height) << text;
        }
    }
}

TEST(PlotOptionsTest, StudyCommandsTakeFigureFilesAndSize)
{
    // The same three options are refused for the plain run in the usage cases, so it is the
    // descriptor passed here that makes them valid.
    const std::optional<CommandArguments> options =
        Parse({"--svg", "a.svg", "--pdf", "a.pdf", "--size", "1000x700"}, nullptr, SectionCommand());
    ASSERT_TRUE(options);
    // The map's keys are views, and the argument strings are gone once the helper has returned, so
    // the keys must refer to storage that outlives them.
    EXPECT_EQ(options->figureFiles, (std::map<std::string_view, std::string>{{"--svg", "a.svg"}, {"--pdf", "a.pdf"}}));
    ASSERT_TRUE(options->figureSize);
    EXPECT_EQ(options->figureSize->width, 1000);
    EXPECT_EQ(options->figureSize->height, 700);

    // The first element spells out std::pair so that the list's type can be deduced from it; the
    // braced ones after it are converted to that type.
    for (const auto& [name, value] : {std::pair{"--svg", ""}, {"--pdf", ""}, {"--size", "big"}}) {
        std::string error;
        EXPECT_FALSE(Parse({name, value}, &error, SectionCommand())) << name;
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
}

TEST(PlotOptionsTest, DoubleDashEndsTheOptions)
{
    // A closing "--" with nothing after it is accepted and changes nothing; an argument following
    // it is an error, as the usage cases show.
    const std::optional<CommandArguments> options = Parse({"--step-count", "10", "--"});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->fields[6], "10");
    // As a value it is only a value.
    EXPECT_EQ(Parse({"--start-theta", "--"})->fields[0], "--");
}

// The help of every command comes from its descriptor: every option it
// takes is there, and the main help lists every command.
TEST(PlotOptionsTest, EveryCommandsHelpDocumentsEveryOption)
{
    for (const CommandDescriptor* command : CommandTable()) {
        const std::string usage = CommandHelp(*command);
        EXPECT_TRUE(usage.starts_with("Usage: " + CommandPath(*command))) << usage;
        for (const OptionSpec* option : command->options) {
            // The spaces are part of the check: two before the name and one after, so for --size
            // the help must contain "  --size ". The trailing space keeps a longer option with the
            // same beginning from passing for a shorter one.
            EXPECT_NE(usage.find("  " + std::string(option->name) + " "), std::string::npos)
                << CommandPath(*command) << ": " << option->name;
        }
        // A command with an empty name is skipped, because the search text would shrink to three
        // spaces and match mere padding.
        if (!command->name.empty()) {
            EXPECT_NE(CommandHelp(PlainRunCommand()).find("  " + std::string(command->name) + " "), std::string::npos)
                << command->name;
        }
    }
    const std::string usage = CommandHelp(PlainRunCommand());
    // Written out by hand on purpose of coverage: the loop above walks the descriptors' own
    // options and would not notice one that had vanished from its descriptor.
    for (const char* option : {"--start-theta", "--start-omega", "--drive-frequency", "--plot-rate", "--quality-factor",
                               "--force-amplitude", "--step-count", "--omitted-steps", "--vertical-scale",
                               "--decimal-separator", "--png", "--csv", "--help", "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

// Each command's options, each read into its type: a table of what the
// study commands refuse at the edge, with the message that names the
// culprit.
TEST(PlotOptionsTest, StudyValuesAreReadIntoTheirTypes)
{
    const std::optional<CommandArguments> sweep = Parse({"--sweep",
                                                         "force-amplitude=1.0:1.5:0.1",
                                                         "--periods",
                                                         "20",
                                                         "--skip-periods",
                                                         "0",
                                                         "--phase",
                                                         "1.5",
                                                         "--integrator",
                                                         "adaptive",
                                                         "--tolerance",
                                                         "1e-9",
                                                         "--jobs",
                                                         "3",
                                                         "--shard",
                                                         "2/4",
                                                         "--continue",
                                                         "down",
                                                         "--period-tolerance",
                                                         "0.01"},
                                                        nullptr, SweepCommand());
    ASSERT_TRUE(sweep);
    // The field's name has become its number: force-amplitude is field 5, as in the option list
    // further up.
    EXPECT_EQ(sweep->sweepField, 5);
    // The stop value counts: 1.0, 1.1, 1.2, 1.3, 1.4 and 1.5 make six values, not five.
    EXPECT_EQ(sweep->sweepRange.count, 6);
    EXPECT_EQ(sweep->section.periods, 20);
    // Zero is a valid number of periods to skip, whereas --periods must be at least 1.
    EXPECT_EQ(sweep->section.skipPeriods, 0);
    EXPECT_EQ(sweep->section.phase, 1.5);
    EXPECT_EQ(sweep->integrator.Name(), "adaptive");
    // --tolerance is stored with the integrator, separately from --period-tolerance, which has a
    // member of its own.
    EXPECT_EQ(sweep->integrator.tolerance, 1e-9);
    EXPECT_EQ(sweep->jobs, 3);
    EXPECT_EQ(sweep->shard, 2);
    EXPECT_EQ(sweep->shards, 4);
    EXPECT_EQ(sweep->continuation, Continuation::Down);
    EXPECT_EQ(sweep->periodTolerance, 0.01);

    // Options that belong to other commands, such as --jobs for a section, are reported as
    // unknown. Where a row has two faults, the expected message fixes which one is told: the map
    // row with 2:1:3 also lacks --y, yet its bad range is named, and the render row with --csv
    // also lacks an output file. The third number differs by command, a step in --sweep and a
    // count in --x and --y.
    const struct {
        const CommandDescriptor& command;
        std::vector<std::string> arguments;
        const char* message;
    } refused[] = {
        {SectionCommand(), {"--periods", "0"}, "option '--periods' must be at least 1, not '0'"},
        {SectionCommand(), {"--periods", "many"}, "option '--periods' needs a whole number, not 'many'"},
        {SectionCommand(), {"--phase", "1,5"}, "option '--phase' needs a number, not '1,5'"},
        {SectionCommand(), {"--steps-per-period", "3"}, "option '--steps-per-period' must be at least 4, not '3'"},
        {SectionCommand(), {"--tolerance", "2"}, "option '--tolerance' needs a number from 1e-15 up to 1, not '2'"},
        {SectionCommand(),
         {"--integrator", "euler"},
         "option '--integrator' needs exact, rk4 or adaptive, not 'euler'"},
        {SectionCommand(), {"--jobs", "2"}, "unknown option '--jobs'"},
        {LyapunovCommand(), {"--phase", "1"}, "unknown option '--phase'"},
        // a tolerance below anything, or one that takes every point for every other
        {BasinCommand(),
         {"--period-tolerance", "-1"},
         "option '--period-tolerance' needs a number above 0 up to 1, not '-1'"},
        {SweepCommand(),
         {"--sweep", "force-amplitude=1:2:0.5", "--period-tolerance", "0"},
         "option '--period-tolerance' needs a number above 0 up to 1, not '0'"},
        {MapCommand(),
         {"--period-tolerance", "1e308"},
         "option '--period-tolerance' needs a number above 0 up to 1, not '1e308'"},
        {SweepCommand(), {}, "sweep needs --sweep FIELD=START:STOP:STEP"},
        {SweepCommand(), {"--sweep", "step-count=1:2:1"}, "option '--sweep' needs FIELD=START:STOP:STEP"},
        {SweepCommand(), {"--sweep", "force-amplitude=1:2:0"}, "option '--sweep': '1:2:0' needs a positive step"},
        {SweepCommand(), {"--sweep", "force-amplitude=1:2:0.5", "--shard", "3/2"}, "option '--shard' needs K/N"},
        {MapCommand(), {"--x", "force-amplitude=1:2:3"}, "map needs --x FIELD=FIRST:LAST:COUNT and --y"},
        {MapCommand(),
         {"--x", "force-amplitude=1:2:3", "--y", "force-amplitude=1:2:3"},
         "--x and --y need two different fields"},
        {MapCommand(), {"--x", "force-amplitude=2:1:3"}, "'force-amplitude=2:1:3' needs FIRST:LAST:COUNT"},
        {RenderCommand(), {}, "render needs the CSV file of a map or a basin first"},
        {RenderCommand(), {"map.csv"}, "render needs at least one of --png, --svg and --pdf"},
        {RenderCommand(), {"map.csv", "--csv", "x"}, "unknown option '--csv'"},
    };
    for (const auto& [command, arguments, message] : refused) {
        std::string error;
        EXPECT_FALSE(Parse(arguments, &error, command)) << message;
        // The table gives the beginning of each message, so the parser may add more after it, but
        // nothing in front.
        EXPECT_TRUE(error.starts_with(message)) << error;
    }
}

}  // namespace
}  // namespace pendulum
