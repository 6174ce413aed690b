#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pendulum/sim/run_parameters.h"

namespace pendulum {

// The size of a figure in pixels.
struct PixelSize {
    int width = 0;
    int height = 0;
};

// What the command line of pendulum-plot asks for.
struct PlotOptions {
    // The nine field texts as a user would type them; defaults where not given.
    FieldTexts fields = DefaultFieldTexts();
    // The separator for reading the fields and writing the read-outs; the
    // regional settings' when not given.
    std::optional<std::string> decimalSeparator;
    std::optional<std::string> pngFile;
    // "-" for standard output.
    std::optional<std::string> csvFile;
    // The study commands' figure as vector files, and its size; a plain run
    // draws the window's plotting area and takes none of them.
    std::optional<std::string> svgFile;
    std::optional<std::string> pdfFile;
    std::optional<PixelSize> figureSize;
    bool help = false;
};

// Reads the arguments after the program name. A value may follow its option
// as the next argument, whatever it starts with, or after "=" in the same
// argument; field values are taken byte for byte, blanks included. On a
// usage error returns nothing and sets error to a message naming the option.
std::optional<PlotOptions> ParsePlotOptions(std::span<const std::string> arguments, std::string& error);

// One option of a command line: "--name=value" or "--name value", where the
// value is the next argument whatever it starts with; "-h" and "--help" are
// "--help" without a value. The value is missing only at the end.
struct CommandLineOption {
    std::string name;
    std::optional<std::string> value;
};

// Every argument must be an option; on a stray argument returns nothing and
// sets error.
std::optional<std::vector<CommandLineOption>> SplitOptions(std::span<const std::string> arguments, std::string& error);

// Applies an option that every command takes: a field, --decimal-separator,
// --png or --csv, and the study commands' --svg, --pdf and --size (which
// ParsePlotOptions refuses for a plain run). Invalid sets error.
enum class OptionOutcome { Applied, NotCommon, Invalid };
OptionOutcome ApplyCommonOption(const std::string& name, const std::string& value, PlotOptions& options,
                                std::string& error);

// The index in reading order of a field option ("--force-amplitude" is 5).
std::optional<int> FieldOptionIndex(std::string_view name);

// The help lines of the nine field options, from the field table.
std::string FieldOptionsHelp();

// "WIDTHxHEIGHT" in pixels, each from kMinimumFigureSide to
// kMaximumFigureSide; nothing for any other text.
inline constexpr int kMinimumFigureSide = 320;
inline constexpr int kMaximumFigureSide = 8192;
std::optional<PixelSize> ParsePixelSize(std::string_view text);

// Whether a text is one UTF-8 character, as a decimal separator must be.
bool IsSingleCharacter(std::string_view text);

// The text of --help.
std::string UsageText();

}  // namespace pendulum
