#pragma once

// pendulum-plot's commands as descriptors: each names its options, with
// their help and how their texts are read, and its run function. Parsing,
// each command's --help and the main --help come from these alone, so a new
// command is one file with its descriptor plus one line in the command
// table (cli/command_table.cpp).

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pendulum/sim/run_parameters.h"
#include "pendulum/study/continuation.h"
#include "pendulum/study/grid.h"
#include "pendulum/study/integrator.h"
#include "pendulum/study/section.h"
#include "pendulum/study/sweep.h"

namespace pendulum {

// The size of a figure in pixels.
struct PixelSize {
    int width = 0;
    int height = 0;
};

// A parameter and the window it may move in: FIELD=LOW:HIGH.
struct ParameterWindow {
    int field = 0;
    double low = 0;
    double high = 0;
};

// What the periodic-orbit commands (orbit, branch, curve, orbits) read.
struct OrbitArguments {
    std::optional<int> period;        // none: the attractor's
    std::optional<OrbitPoint> guess;  // none: the attractor's point
    std::optional<ParameterWindow> along;
    std::optional<ParameterWindow> across;
    bool upward = true;
    int cascade = 0;  // the longest period a cascade goes down to; 0: no cascade
    double step = 1e-3;
    double maxStep = 0.02;
    std::int64_t maxPoints = 20000;
    BranchPointKind kind = BranchPointKind::kPeriodDoubling;
    int maxPeriod = 6;  // orbits
    int seeds = 200;
    std::optional<std::string> overFile;  // a sweep's or a map's CSV to draw beneath
};

// What a command line asks for, every value read into its type at the edge
// (the field texts stay texts: the run reads them as the window does).
struct CommandArguments {
    FieldTexts fields = DefaultFieldTexts();
    // For reading the field texts (and the plain run's read-outs); the
    // study commands' own numbers always take ".".
    std::optional<std::string> decimalSeparator;
    std::optional<std::string> csvFile;          // "-" for standard output
    std::optional<std::string> plotAreaPngFile;  // the plain run's picture
    // A study figure's files, by their format's option ("--svg").
    std::map<std::string_view, std::string> figureFiles;
    std::optional<PixelSize> figureSize;
    std::optional<std::string> inputFile;  // render's CSV
    // The study commands.
    SectionOptions section;
    Integrator integrator;
    std::int32_t renormalizeEvery = 100;
    double periodTolerance = 1e-3;
    std::optional<int> sweepField;
    SweepRange sweepRange;
    Continuation continuation = Continuation::None;
    std::optional<GridAxis> x;
    std::optional<GridAxis> y;
    std::int64_t lyapunovPeriods = 0;  // a map's exponent of chaotic cells: none when 0
    std::optional<int> jobs;           // every core the process may run on when not given
    int shard = 1;
    int shards = 1;
    OrbitArguments orbit;
    bool help = false;
    bool version = false;
};

// Reads an option's value into the arguments; false with error set (the
// message names the option) when the text will not do.
using OptionReader = bool (*)(std::string_view name, const std::string& value, CommandArguments& arguments,
                              std::string& error);

struct OptionSpec {
    std::string_view name{};   // "--skip-periods"
    std::string_view value{};  // "N" in the help; empty for an option without a value
    std::string_view help{};   // lines after the name in --help, "\n" between them
    OptionReader read = nullptr;
};

struct CommandDescriptor {
    std::string_view name{};     // "section"; empty for the plain run
    std::string_view summary{};  // one line for the main --help
    std::string_view usage{};    // "[options]" after "pendulum-plot section"
    std::string_view about{};    // the paragraphs before the options
    std::vector<const OptionSpec*> options{};
    std::string_view notes{};  // the paragraphs after the options
    // The defaults that differ from CommandArguments', before the options.
    void (*defaults)(CommandArguments& arguments) = nullptr;
    // Checks that need all options, after them; false with error set.
    bool (*check)(const CommandArguments& arguments, std::string& error) = nullptr;
    int (*run)(const CommandArguments& arguments) = nullptr;
    // For a command that takes an input file as its first argument (render),
    // the message when it is missing.
    std::string_view inputFileMissing{};
};

// The arguments after the command's name. A value may follow its option as
// the next argument, whatever it starts with, or after "=" in the same
// argument; field values are taken byte for byte, blanks included. On a
// usage error returns nothing and sets error to a message naming the option.
std::optional<CommandArguments> ParseCommandLine(const CommandDescriptor& command,
                                                 std::span<const std::string> arguments, std::string& error);

// The command's --help, and pendulum-plot's own, which lists every command.
std::string CommandHelp(const CommandDescriptor& command);

// "pendulum-plot" or "pendulum-plot section", as messages name a command.
std::string CommandPath(const CommandDescriptor& command);

// The index in reading order of a field option ("--force-amplitude" is 5).
std::optional<int> FieldOptionIndex(std::string_view name);

// "WIDTHxHEIGHT" in pixels, each from kMinimumFigureSide to
// kMaximumFigureSide; nothing for any other text.
inline constexpr int kMinimumFigureSide = 320;
inline constexpr int kMaximumFigureSide = 8192;
std::optional<PixelSize> ParsePixelSize(std::string_view text);

// "FIELD=FIRST:LAST:COUNT", numbers with "."; nothing with error set
// otherwise (the message quotes the text).
std::optional<GridAxis> ParseGridAxis(int field, std::string_view spec, std::string& error);

}  // namespace pendulum
