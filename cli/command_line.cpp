/*
 * Turns the arguments of one command into a CommandArguments and writes the command's help, both
 * driven by the command's descriptor. Parsing applies the descriptor's defaults, takes the input
 * file if the command wants one, splits the rest into names with values, and hands each value to
 * the reader of the matching option, which stores it. The descriptor's check comes last and sees
 * the finished result. A failure comes back as an empty optional with the message in error. The
 * parsers of field names, pixel sizes and grid axes at the end serve the option readers.
 */
#include "pendulum/cli/command_line.h"

#include <charconv>
#include <string>

#include "pendulum/cli/command_table.h"
#include "pendulum/cli/figure_formats.h"
#include "pendulum/sim/run_errors.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/sim/text_conversion.h"
#include "pendulum/study/study_request.h"

namespace pendulum {
namespace {

// One option of a command line: "--name=value" or "--name value", where the
// value is the next argument whatever it starts with; "-h" and "--help" are
// "--help" without a value. The value is missing only at the end.
struct CommandLineOption {
    std::string name;
    std::optional<std::string> value;
};

// Every argument must be an option; on a stray argument returns nothing and
// sets error.
std::optional<std::vector<CommandLineOption>> SplitOptions(std::span<const std::string> arguments, std::string& error)
{
    std::vector<CommandLineOption> options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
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
        // A word with a single dash, such as "-5", is refused here, yet it is accepted as the
        // value of the option before it, because that value is consumed without being looked at.
        if (!argument.starts_with("--")) {
            error = "unexpected argument '" + argument + "'";
            return std::nullopt;
        }
        // Only the first '=' splits: "--sweep=force-amplitude=1:2:0.1" gives the name "--sweep"
        // and the value "force-amplitude=1:2:0.1". "--csv=" gives an empty value, which is not the
        // same as a missing one.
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

const OptionSpec* FindOption(const CommandDescriptor& command, std::string_view name)
{
    for (const OptionSpec* spec : command.options)
        if (spec->name == name)
            return spec;
    return nullptr;
}

// Turns the exception of the text conversion into an empty result, so that ParseGridAxis can word
// one message for the whole axis.
std::optional<double> ReadNumber(std::string_view text)
{
    try {
        return StoreDouble(TextToReal(text, "."));
    } catch (const RunError&) {
        return std::nullopt;
    }
}

// "  --name VALUE" and the help's lines beside it from column 28.
void AppendOptionHelp(std::string& help, const OptionSpec& spec)
{
    std::string line("  ");
    line += spec.name;
    if (!spec.value.empty()) {
        line += ' ';
        line += spec.value;
    }
    std::string_view text = spec.help;
    bool first = true;
    // The test of first lets an option with an empty help text still print its name.
    while (!text.empty() || first) {
        const std::size_t end = text.find('\n');
        // A name and value of 28 characters or more would touch the help column, so they get a
        // line of their own and the help starts on the next one.
        if (line.size() >= 28) {
            help += line + "\n";
            line.clear();
        }
        line.resize(28, ' ');
        line += text.substr(0, end);
        help += line + "\n";
        line.clear();
        // The case of no further line break needs its own branch: npos + 1 wraps to 0, and substr
        // would return the same text again without end.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        first = false;
    }
}

}  // namespace

std::string CommandPath(const CommandDescriptor& command)
{
    return command.name.empty() ? std::string("pendulum-plot") : "pendulum-plot " + std::string(command.name);
}

std::optional<CommandArguments> ParseCommandLine(const CommandDescriptor& command,
                                                 std::span<const std::string> arguments, std::string& error)
{
    CommandArguments parsed;
    // The defaults go in before any option is read, so that the options can replace them.
    if (command.defaults)
        command.defaults(parsed);
    if (!command.inputFileMissing.empty()) {
        // Help is looked for before the input file is demanded, so "--help" works without a file.
        // This scan looks at every argument, even one that stands where an option's value would.
        for (const std::string& argument : arguments) {
            if (argument == "--help" || argument == "-h") {
                parsed.help = true;
                return parsed;
            }
        }
        if (arguments.empty() || arguments.front().starts_with("--")) {
            error = command.inputFileMissing;
            return std::nullopt;
        }
        parsed.inputFile = arguments.front();
        arguments = arguments.subspan(1);
    }
    const auto split = SplitOptions(arguments, error);
    if (!split)
        return std::nullopt;
    // Options are applied from left to right. "--help" does not end the loop, so an unknown option
    // after it is still an error here.
    for (const auto& [name, value] : *split) {
        if (name == "--help") {
            parsed.help = true;
            continue;
        }
        const OptionSpec* spec = FindOption(command, name);
        // "--version" counts only for a command that lists it; elsewhere it falls through to the
        // unknown option message.
        if (name == "--version" && spec) {
            parsed.version = true;
            continue;
        }
        // The test of read keeps an option that has no reader from being called through a null
        // pointer.
        if (!spec || !spec->read) {
            // The plain run's PNG is the window's plotting area, pixel for pixel.
            const bool figureOption = FigureFormatOfOption(name) != nullptr || name == "--size";
            error = command.name.empty() && figureOption
                        ? "option '" + name + "' is for the study commands (section, sweep, lyapunov) only"
                        : "unknown option '" + name + "'";
            return std::nullopt;
        }
        if (!value) {
            error = "option '" + name + "' needs a value";
            return std::nullopt;
        }
        if (!spec->read(name, *value, parsed, error))
            return std::nullopt;
    }
    // The check is skipped for help and version, which must work even when the options a command
    // requires are absent.
    if (!parsed.help && !parsed.version && command.check && !command.check(parsed, error))
        return std::nullopt;
    return parsed;
}

std::string CommandHelp(const CommandDescriptor& command)
{
    std::string help("Usage: ");
    help += CommandPath(command);
    help += ' ';
    help += command.usage;
    help += '\n';
    if (command.name.empty())
        help += "       pendulum-plot COMMAND [options]   (see pendulum-plot COMMAND --help)\n";
    help += '\n';
    help += command.about;
    help += "\nOptions:\n";
    for (const OptionSpec* spec : command.options)
        AppendOptionHelp(help, *spec);
    if (command.name.empty()) {
        help += "\nCommands, on the same 80-bit stepper and field texts:\n";
        for (const CommandDescriptor* other : CommandTable()) {
            if (other->name.empty())
                continue;
            std::string line("  ");
            line += other->name;
            line.resize(13, ' ');
            help += line + std::string(other->summary) + "\n";
        }
    }
    if (!command.notes.empty())
        help += "\n" + std::string(command.notes);
    return help;
}

std::optional<int> FieldOptionIndex(std::string_view name)
{
    if (!name.starts_with("--"))
        return std::nullopt;
    return FieldNamed(name.substr(2));
}

std::optional<PixelSize> ParsePixelSize(std::string_view text)
{
    // Reads one side. from_chars stops at the first character that is no digit, so the end must be
    // compared with the text's end to refuse "650px"; a number too large for int arrives as an
    // error.
    const auto side = [](std::string_view digits) -> std::optional<int> {
        int value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || digits.front() == '-' || error != std::errc() || end != digits.data() + digits.size() ||
            value < kMinimumFigureSide || value > kMaximumFigureSide)
            return std::nullopt;
        return value;
    };
    const std::size_t times = text.find('x');
    if (times == std::string_view::npos)
        return std::nullopt;
    const std::optional<int> width = side(text.substr(0, times));
    const std::optional<int> height = side(text.substr(times + 1));
    if (!width || !height)
        return std::nullopt;
    return PixelSize{*width, *height};
}

std::optional<GridAxis> ParseGridAxis(int field, std::string_view spec, std::string& error)
{
    const std::string option(kRunFields[static_cast<std::size_t>(field)].option);
    const auto fail = [&] {
        error = "'" + option + "=" + std::string(spec) +
                "' needs FIRST:LAST:COUNT, COUNT a whole number from 1 to 100000 and LAST not below FIRST";
        return std::nullopt;
    };
    const std::size_t colon = spec.find(':');
    // Without a first colon, second becomes npos as well, so the single test below covers both
    // missing colons.
    const std::size_t second = colon == std::string_view::npos ? colon : spec.find(':', colon + 1);
    if (second == std::string_view::npos)
        return fail();
    const std::optional<double> first = ReadNumber(spec.substr(0, colon));
    // For "1.0:1.5:11" the colons are at 3 and 7, so this takes 3 characters from 4, "1.5", and
    // the count is read from "11".
    const std::optional<double> last = ReadNumber(spec.substr(colon + 1, second - colon - 1));
    const std::string_view countText = spec.substr(second + 1);
    std::int64_t count = 0;
    const auto [end, status] = std::from_chars(countText.data(), countText.data() + countText.size(), count);
    if (!first || !last || status != std::errc() || end != countText.data() + countText.size())
        return fail();
    try {
        return MakeGridAxis(field, *first, *last, count);
    } catch (const StudyRequestError&) {
        // MakeGridAxis refuses both a malformed axis and one whose values overflow; this question
        // picks the message that fits.
        if (GridAxisIsFinite(*first, *last, count))
            return fail();
        error = "'" + option + "=" + std::string(spec) +
                "' spans more than the largest number: its values would not be finite";
        return std::nullopt;
    }
}

}  // namespace pendulum
