/*
 * Turns the command line of a plain run into a PlotOptions and writes the help text that goes with
 * it. ParsePlotOptions leads: SplitOptions first cuts the whole command line into names and
 * values, then each pair is checked and handed to ApplyCommonOption, which stores it. The first
 * problem ends the parsing, with an empty result and a message in the caller's error string. Field
 * values are stored as plain text here and are not read as numbers.
 */
#include "cli/plot_options.h"

#include <charconv>
#include <string_view>

#include "pendulum/sim/run_fields.h"

namespace pendulum {

// Looks the name up without its dashes, so "--step-count" is searched as "step-count". The number
// returned is the field's position in PlotOptions::fields, which ApplyCommonOption uses as an
// index.
std::optional<int> FieldOptionIndex(std::string_view name)
{
    if (!name.starts_with("--"))
        return std::nullopt;
    return FieldNamed(name.substr(2));
}

// Makes one line for each entry of kRunFields in three columns: the option, its description and
// its default text.
std::string FieldOptionsHelp()
{
    std::string help;
    for (const RunField& field : kRunFields) {
        std::string line = "  --" + std::string(field.option) + " TEXT";
        // Pads the option column to 28 characters: "  --step-count TEXT" has 19 and gets 9 blanks.
        // resize also cuts, so an option with its TEXT has to fit into 28 characters, and a
        // description into the 33 up to column 61.
        line.resize(28, ' ');
        line += field.description;
        line.resize(61, ' ');
        line += "(default \"" + std::string(field.defaultText) + "\")\n";
        help += line;
    }
    return help;
}

namespace {

// The options only the study commands take, with what they draw.
bool IsFigureOption(std::string_view name) { return name == "--svg" || name == "--pdf" || name == "--size"; }

}  // namespace

std::optional<PixelSize> ParsePixelSize(std::string_view text)
{
    // Reads one side as a whole decimal number within the allowed limits. from_chars skips no
    // blanks and takes no plus sign, and a number too large for int comes back as an error.
    const auto side = [](std::string_view digits) -> std::optional<int> {
        int value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // The test for an empty text has to precede front(), which needs at least one character.
        // Comparing end with the end of the text refuses trailing characters: "600px" stops at the
        // p.
        if (digits.empty() || digits.front() == '-' || error != std::errc() || end != digits.data() + digits.size() ||
            value < kMinimumFigureSide || value > kMaximumFigureSide)
            return std::nullopt;
        return value;
    };
    // Splits at the first small x, so "800x600" gives 800 and 600. In "800x600x2" the second side
    // is "600x2", which is refused because reading stops before its end.
    const std::size_t times = text.find('x');
    if (times == std::string_view::npos)
        return std::nullopt;
    const std::optional<int> width = side(text.substr(0, times));
    const std::optional<int> height = side(text.substr(times + 1));
    if (!width || !height)
        return std::nullopt;
    return PixelSize{*width, *height};
}

// Counts UTF-8 characters rather than bytes, so a separator outside ASCII is accepted too. A
// letter followed by a combining accent counts as two.
bool IsSingleCharacter(std::string_view text)
{
    if (text.empty())
        return false;
    std::size_t characters = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted. For the two bytes C2
    // B7, the first masks to C0 and counts, the second to 80 and does not, which makes one
    // character.
    for (char c : text)
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return characters == 1;
}

// Knows no option name except help, so it takes the argument after any other option as its value,
// even one that starts with dashes. A value is left absent only when an option without "=" is the
// last argument. Whether a name exists is decided by the caller.
std::optional<std::vector<CommandLineOption>> SplitOptions(std::span<const std::string> arguments, std::string& error)
{
    std::vector<CommandLineOption> options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Help takes no value, so it is caught before the general case, which would swallow the
        // next argument. Both spellings leave as "--help", the one name callers have to test.
        if (argument == "--help" || argument == "-h") {
            options.push_back({"--help", std::string()});
            continue;
        }
        if (argument == "--") {
            // The end of the options, as is customary; the tool takes no
            // other arguments, so anything after it is a stray argument.
            if (i + 1 < arguments.size()) {
                error = "unexpected argument '" + arguments[i + 1] + "'";
                return std::nullopt;
            }
            break;
        }
        if (!argument.starts_with("--")) {
            error = "unexpected argument '" + argument + "'";
            return std::nullopt;
        }
        // Only the first equals sign separates: "--png=a=b.png" gives the value "a=b.png".
        // "--png=" gives an empty value, which is not the same as an absent one: a field accepts
        // empty text, a file name does not. Without an equals sign, substr takes the whole
        // argument as the name.
        const std::size_t equals = argument.find('=');
        CommandLineOption option{argument.substr(0, equals), std::nullopt};
        if (equals != std::string::npos)
            option.value = argument.substr(equals + 1);
        else if (i + 1 < arguments.size())
            option.value = arguments[++i];
        options.push_back(std::move(option));
    }
    return options;
}

// Stores one option, a repeated one replacing the earlier value. Invalid comes with a message in
// error; NotCommon leaves both error and options untouched, so the caller chooses what to say
// about the name.
OptionOutcome ApplyCommonOption(const std::string& name, const std::string& value, PlotOptions& options,
                                std::string& error)
{
    if (const std::optional<int> field = FieldOptionIndex(name)) {
        options.fields[static_cast<std::size_t>(*field)] = value;
    } else if (name == "--decimal-separator") {
        // The length is checked first, so the search for forbidden characters below looks at a
        // single character. A comma or a point passes both tests.
        if (!IsSingleCharacter(value)) {
            error = "option '--decimal-separator' needs a single character, not '" + value + "'";
            return OptionOutcome::Invalid;
        }
        // A separator that can be part of a number would make texts ambiguous.
        if (value.find_first_of("0123456789+- \teE") != std::string::npos) {
            error = "option '--decimal-separator' cannot be a digit, a sign, a blank or 'e', not '" + value + "'";
            return OptionOutcome::Invalid;
        }
        options.decimalSeparator = value;
    } else if (name == "--png" || name == "--csv" || name == "--svg" || name == "--pdf") {
        if (value.empty()) {
            error = "option '" + name + "' needs a file name";
            return OptionOutcome::Invalid;
        }
        (name == "--png"   ? options.pngFile
         : name == "--csv" ? options.csvFile
         : name == "--svg" ? options.svgFile
                           : options.pdfFile) = value;
    } else if (name == "--size") {
        // A size that cannot be read leaves figureSize empty, which is what the next test looks
        // for.
        options.figureSize = ParsePixelSize(value);
        if (!options.figureSize) {
            error = "option '--size' needs WIDTHxHEIGHT in pixels, each from " + std::to_string(kMinimumFigureSide) +
                    " to " + std::to_string(kMaximumFigureSide) + ", not '" + value + "'";
            return OptionOutcome::Invalid;
        }
    } else {
        return OptionOutcome::NotCommon;
    }
    return OptionOutcome::Applied;
}

// The command line is split completely before any option is applied, so a stray argument is
// reported even when --help comes before it. Asking for help does not end the loop either: a later
// wrong option still makes the result empty.
std::optional<PlotOptions> ParsePlotOptions(std::span<const std::string> arguments, std::string& error)
{
    const auto split = SplitOptions(arguments, error);
    if (!split)
        return std::nullopt;
    PlotOptions options;
    for (const auto& [name, given] : *split) {
        if (name == "--help") {
            options.help = true;
            continue;
        }
        // ApplyCommonOption would accept these names, so they have to be refused before it is
        // called. Testing them ahead of the missing value gives "--svg" at the end of the line
        // this message too.
        if (IsFigureOption(name)) {
            // The plain run's PNG is the window's plotting area, pixel for pixel.
            error = "option '" + name + "' is for the study commands (section, sweep, lyapunov) only";
            return std::nullopt;
        }
        // An option known to take a value is told apart from an unknown name. The names listed
        // here must keep up with those ApplyCommonOption accepts.
        if (!given) {
            error = FieldOptionIndex(name) || name == "--decimal-separator" || name == "--png" || name == "--csv"
                        ? "option '" + name + "' needs a value"
                        : "unknown option '" + name + "'";
            return std::nullopt;
        }
        switch (ApplyCommonOption(name, *given, options, error)) {
        case OptionOutcome::Applied:
            break;
        case OptionOutcome::Invalid:
            return std::nullopt;
        case OptionOutcome::NotCommon:
            // NotCommon brings no message, so it is written here; for Invalid the message is
            // already in error.
            error = "unknown option '" + name + "'";
            return std::nullopt;
        }
    }
    return options;
}

// The field list is inserted from FieldOptionsHelp and so follows kRunFields. The other options
// are described by hand and have to be changed together with ApplyCommonOption.
std::string UsageText()
{
    return R"(Usage: pendulum-plot [options]
       pendulum-plot section|sweep|lyapunov [options]   (see their --help)

Performs one "Run" of the driven, damped pendulum exactly as the window does
on a freshly opened window: reads the nine fields, draws the frame, integrates
all steps, plots every sampled state, keeps the two read-outs, and draws the
frame again. Needs no display.

Fields (each takes the text exactly as it would be typed into the field,
blanks included; a field not given keeps its default text):
)" + FieldOptionsHelp() +
           R"(A value may follow as the next argument, even when it starts with "-"
(--step-count -1), or after "=" (--step-count=-1, --start-theta=" 1.5 ").

Other options:
  --decimal-separator C     the decimal separator for reading the fields and
                            writing the read-outs; by default the one of the
                            regional settings (LC_ALL, LC_NUMERIC, LANG),
                            "." when none is set
  --png FILE                write the plotting area as the window shows it
                            after the run: 756 x 617 pixels, yellow with its
                            black border, the frame and the points
  --csv FILE                write one row per sampled step in step order:
                            step,x,y,omega,theta,progress ("-" for standard
                            output; numbers always with ".")
  -h, --help                show this text

Standard output gets one line of JSON (unless the CSV goes there):
  {"plotInterval":47,"steps":2000001,"sampled":35000,"theta":...,"omega":...,
   "drivePhase":...,"readoutTheta":"21.57","readoutOmega":"0.820",
   "error":null,"seconds":0.21}
steps counts the step reports made, sampled the plotted steps; theta, omega
and drivePhase are the pendulum's state at the end (numbers read back
exactly); the read-outs are the five characters the window's read-outs
would hold after the run (five blanks when no step was sampled). A value the
run did not reach is null.

A run that fails (an invalid field text, or an arithmetic error during the
run) prints the message the window's error box would show on standard error,
puts it into "error" with the state reached, still writes the PNG and the CSV
with everything produced before the failure, and exits with status 1.

While the run lasts a progress bar is shown on standard error when it is a
terminal.

Study commands, on the same 80-bit stepper and field texts:
  section    a stroboscopic Poincare section, one point per drive period
  sweep      a bifurcation diagram over one field, on all cores, in shards
  lyapunov   both Lyapunov exponents from the exact tangent map

Exit status: 0 when the run completed, 1 when it failed, 2 for an unknown
option or a missing value, 3 when an output file cannot be written.
)";
}

}  // namespace pendulum
