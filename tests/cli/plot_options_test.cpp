/*
 * Checks how a list of arguments becomes a PlotOptions, and which lists are refused with what
 * message. Most tests go through Parse(), a thin wrapper over ParsePlotOptions() that yields
 * either the options or nothing. The figure size and the options shared with the study commands
 * are tested directly through ParsePixelSize() and ApplyCommonOption(), since a plain run refuses
 * them. Field texts are looked up by index, in the order of the names listed in the field option
 * test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/plot_options.h"

#include "tests/support/param_names.h"

namespace pendulum {
namespace {

// Gives an empty optional when the arguments are refused. A test that cares about the message
// passes a string for it, which is overwritten on success too.
std::optional<PlotOptions> Parse(std::vector<std::string> arguments, std::string* error = nullptr)
{
    std::string message;
    std::optional<PlotOptions> options = ParsePlotOptions(arguments, message);
    if (error)
        *error = message;
    return options;
}

TEST(PlotOptionsTest, NoArgumentsKeepTheDefaultTexts)
{
    const std::optional<PlotOptions> options = Parse({});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->fields, DefaultFieldTexts());
    EXPECT_FALSE(options->decimalSeparator);
    EXPECT_FALSE(options->pngFile);
    EXPECT_FALSE(options->csvFile);
    EXPECT_FALSE(options->help);
}

TEST(PlotOptionsTest, EachFieldOptionSetsItsFieldInReadingOrder)
{
    // The position in this list is the field's index, 0 for --start-theta up to 8 for
    // --vertical-scale, so the order matters. A new field needs its name here, or the loop up to
    // kFieldCount reads past the end.
    const char* const names[] = {"--start-theta", "--start-omega",    "--drive-frequency",
                                 "--plot-rate",   "--quality-factor", "--force-amplitude",
                                 "--step-count",  "--omitted-steps",  "--vertical-scale"};
    for (int field = 0; field < kFieldCount; ++field) {
        // "text" is no number and is still accepted: parsing the options stores a field's text
        // without judging it.
        const std::optional<PlotOptions> options = Parse({names[field], "text"});
        ASSERT_TRUE(options) << names[field];
        // The whole set is compared, so an option that also touched another field would fail.
        FieldTexts expected = DefaultFieldTexts();
        expected[static_cast<std::size_t>(field)] = "text";
        EXPECT_EQ(options->fields, expected) << names[field];
    }
}

TEST(PlotOptionsTest, TakesValuesByteForByteInBothForms)
{
    // The cases where a parser might be too clever: values starting with a dash, blanks around a
    // number, an empty value after "=", a byte that is not valid UTF-8, and
    // "--vertical-scale=a=b", which is split at the first "=" so that "a=b" remains.
    const std::optional<PlotOptions> options =
        Parse({"--step-count", "-1", "--omitted-steps=-1000", "--start-theta", " 1.5 ", "--start-omega=", "--plot-rate",
               "--csv", "--vertical-scale=a=b", "--force-amplitude", "\t\xff"});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->fields[6], "-1");
    EXPECT_EQ(options->fields[7], "-1000");
    EXPECT_EQ(options->fields[0], " 1.5 ");
    EXPECT_EQ(options->fields[1], "");
    // The value after a field option is the field's text even when it looks
    // like an option.
    EXPECT_EQ(options->fields[3], "--csv");
    // The "--csv" above was used up as the value of --plot-rate, so it must not also act as an
    // option.
    EXPECT_FALSE(options->csvFile);
    EXPECT_EQ(options->fields[8], "a=b");
    EXPECT_EQ(options->fields[5], "\t\xff");
}

TEST(PlotOptionsTest, ReadsOutputsSeparatorAndHelp)
{
    const std::optional<PlotOptions> options =
        Parse({"--png", "out.png", "--csv=-", "--decimal-separator", ",", "--help"});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->pngFile, "out.png");
    EXPECT_EQ(options->csvFile, "-");
    EXPECT_EQ(options->decimalSeparator, ",");
    EXPECT_TRUE(options->help);
    // Two bytes that form one UTF-8 character. The limit of one counts characters, not bytes,
    // while the two characters ".," are refused below.
    EXPECT_EQ(Parse({"--decimal-separator=\xd9\xab"})->decimalSeparator, "\xd9\xab");
    EXPECT_TRUE(Parse({"-h"})->help);
}

struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    // The text the message must contain, quotes included, so that '--step' is not satisfied by a
    // message about '--step-count'.
    const char* named;
};

// gtest finds this by its name and argument type, and prints the culprit instead of a dump of the
// struct's bytes.
void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.named; }

class PlotOptionsUsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(PlotOptionsUsageTest, RejectsWithAMessageNamingTheCulprit)
{
    std::string error;
    EXPECT_FALSE(Parse(GetParam().arguments, &error));
    EXPECT_NE(error.find(GetParam().named), std::string::npos) << error;
}

// For "--bogus=1" the message names the option without its value. "--step" is refused although it
// begins --step-count, so shortened names do not work. A separator of the wrong length is reported
// by the option's name, one with a forbidden character by the character itself.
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

// Both limits are included: 320 and 8192 pass, 319 and 8193 do not. Leading zeros are read as
// decimal, so "0900x0650" is 900 by 650. Signs, blanks, fractions, a capital X and a number too
// large for an int are refused.
TEST(PlotOptionsTest, FigureSizeIsWidthByHeightInPixelsWithinLimits)
{
    const struct {
        const char* text;
        int width;  // 0: refused
        int height;
    } cases[] = {
        {"1200x800", 1200, 800}, {"320x320", 320, 320},   {"8192x8192", 8192, 8192}, {"0900x0650", 900, 650},
        {"319x800", 0, 0},       {"1200x8193", 0, 0},     {"1200", 0, 0},            {"x800", 0, 0},
        {"1200x", 0, 0},         {"1200x800x3", 0, 0},    {"-1200x800", 0, 0},       {"+1200x800", 0, 0},
        {"1200X800", 0, 0},      {" 1200x800", 0, 0},     {"1200x800 ", 0, 0},       {"1200.5x800", 0, 0},
        {"", 0, 0},              {"99999999999x800", 0, 0},
    };
    for (const auto& [text, width, height] : cases) {
        const std::optional<PixelSize> size = ParsePixelSize(text);
        EXPECT_EQ(size.has_value(), width != 0) << text;
        // Guards the access to an empty optional, and skips the size when a text that should be
        // refused was accepted, which the line above has already reported.
        if (size && width != 0) {
            EXPECT_EQ(size->width, width) << text;
            EXPECT_EQ(size->height, height) << text;
        }
    }
}

TEST(PlotOptionsTest, StudyCommandsTakeFigureFilesAndSize)
{
    // One object takes all three options in turn, so the checks after the loop also show that a
    // later option leaves the earlier ones in place.
    PlotOptions options;
    std::string error;
    for (const auto& [name, value] : {std::pair{"--svg", "a.svg"}, {"--pdf", "a.pdf"}, {"--size", "1000x700"}})
        EXPECT_EQ(ApplyCommonOption(name, value, options, error), OptionOutcome::Applied) << name;
    EXPECT_EQ(options.svgFile, "a.svg");
    EXPECT_EQ(options.pdfFile, "a.pdf");
    ASSERT_TRUE(options.figureSize);
    EXPECT_EQ(options.figureSize->width, 1000);
    EXPECT_EQ(options.figureSize->height, 700);

    for (const auto& [name, value] : {std::pair{"--svg", ""}, {"--pdf", ""}, {"--size", "big"}}) {
        // Cleared each time, so that a message left from an earlier round cannot pass for this
        // one.
        error.clear();
        EXPECT_EQ(ApplyCommonOption(name, value, options, error), OptionOutcome::Invalid) << name;
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
}

TEST(PlotOptionsTest, DoubleDashEndsTheOptions)
{
    // A closing "--" with nothing after it is accepted and changes no field.
    const std::optional<PlotOptions> options = Parse({"--step-count", "10", "--"});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->fields[6], "10");
    // As a value it is only a value.
    EXPECT_EQ(Parse({"--start-theta", "--"})->fields[0], "--");
}

TEST(PlotOptionsTest, UsageTextDocumentsEveryOption)
{
    const std::string usage = UsageText();
    // The list is kept by hand: an option added to the plain run is checked here once its name is
    // added.
    for (const char* option :
         {"--start-theta", "--start-omega", "--drive-frequency", "--plot-rate", "--quality-factor", "--force-amplitude",
          "--step-count", "--omitted-steps", "--vertical-scale", "--decimal-separator", "--png", "--csv", "--help"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace pendulum
