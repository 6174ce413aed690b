#pragma once

#include <optional>
#include <span>
#include <string>

#include "sim/run_parameters.h"

namespace pendulum {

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
    bool help = false;
};

// Reads the arguments after the program name. A value may follow its option
// as the next argument, whatever it starts with, or after "=" in the same
// argument; field values are taken byte for byte, blanks included. On a
// usage error returns nothing and sets error to a message naming the option.
std::optional<PlotOptions> ParsePlotOptions(std::span<const std::string> arguments, std::string& error);

// The text of --help.
std::string UsageText();

}  // namespace pendulum
