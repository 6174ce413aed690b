// Writes, at build time, what an installed pendulum-plot comes with besides
// itself: its manual page and its shell completions, all from the command
// table, so that they say what the program does and never drift from it;
// and the window's manual page.
//   pendulum-plot-docs man-plot FILE | man-window FILE | bash FILE | zsh FILE
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "pendulum/cli/command_line.h"
#include "pendulum/cli/command_table.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum_version.h"

namespace pendulum {
namespace {

// Text for roff: backslashes and dashes as roff writes them, and no line that
// roff would take for a request.
std::string Roff(std::string_view text)
{
    // A \& in front of a leading dot or apostrophe prints nothing but keeps roff from reading a
    // request. The text ".a-b" becomes "\&.a\-b"; a dot inside a line stays as it is.
    std::string out;
    bool lineStart = true;
    for (const char c : text) {
        if (lineStart && (c == '.' || c == '\''))
            out += "\\&";
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
        lineStart = c == '\n';
    }
    return out;
}

// Paragraphs as the help writes them: blank lines part paragraphs, and a
// line indented by two spaces (a table, an example) keeps its layout.
std::string RoffParagraphs(std::string_view text)
{
    std::string out = ".PP\n";
    bool literal = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const bool indented = line.starts_with("  ");
        // The requests .nf and .fi are written only where the layout changes. A blank line does
        // not count as indented, so it closes a table before its own .PP begins the next
        // paragraph: a table line, a blank and "b" give .nf, the table line, .fi, .PP, b.
        if (indented != literal) {
            out += indented ? ".nf\n" : ".fi\n";
            literal = indented;
        }
        if (line.empty())
            out += literal ? "\n" : ".PP\n";
        else
            out += Roff(line) + "\n";
    }
    // A text that ends inside a table would otherwise leave the rest of the page unfilled.
    if (literal)
        out += ".fi\n";
    return out;
}

std::string RoffOptions(const CommandDescriptor& command)
{
    std::string out;
    for (const OptionSpec* option : command.options) {
        out += ".TP\n.B " + Roff(option->name);
        if (!option->value.empty())
            out += " \\fI" + Roff(option->value) + "\\fR";
        out += "\n" + Roff(option->help) + "\n";
    }
    return out;
}

// The plain run's entry supplies the description and options that head the page, then each named
// command gets a subsection. The fixed strings here are roff already and must not go through Roff,
// which would print their backslashes; the texts from the table must.
std::string PlotManual()
{
    const CommandDescriptor& plain = PlainRunCommand();
    std::string out = ".TH PENDULUM\\-PLOT 1 \"\" \"pendulum " PENDULUM_VERSION_TEXT "\" \"User Commands\"\n";
    out += ".SH NAME\npendulum\\-plot \\- the driven pendulum's run without a window, and its study commands\n";
    out += ".SH SYNOPSIS\n";
    for (const CommandDescriptor* command : CommandTable())
        out += ".B " + Roff(CommandPath(*command)) + "\n" + Roff(command->usage) + "\n.br\n";
    out += ".SH DESCRIPTION\n" + RoffParagraphs(plain.about);
    out += ".SH OPTIONS\n" + RoffOptions(plain);
    out += ".SH COMMANDS\n";
    for (const CommandDescriptor* command : CommandTable()) {
        if (command->name.empty())
            continue;
        out += ".SS " + Roff(command->name) + " \\- " + Roff(command->summary) + "\n";
        out += RoffParagraphs(command->about) + RoffOptions(*command);
    }
    out += ".SH NOTES\n" + RoffParagraphs(plain.notes);
    // The notes on study commands are printed once, taken from "section". CommandNamed gives null
    // for a name not in the table, so renaming that command means changing this line.
    out += ".SS Study commands\n" + RoffParagraphs(CommandNamed("section")->notes);
    out += ".SH SEE ALSO\n.BR pendulum (1)\n";
    return out;
}

std::string WindowManual()
{
    std::string out = ".TH PENDULUM 1 \"\" \"pendulum " PENDULUM_VERSION_TEXT "\" \"User Commands\"\n";
    out += ".SH NAME\npendulum \\- a damped pendulum driven by a periodic torque, in the phase plane\n";
    out += ".SH SYNOPSIS\n.B pendulum\n.br\n.B pendulum \\-\\-version\n";
    out +=
        ".SH DESCRIPTION\n" + RoffParagraphs(R"(One window: type nine numbers into its fields and press "Run", and the
trajectory of the pendulum appears in the phase plane, omega against theta,
one pixel per sampled state, computed bit for bit in 80-bit extended
arithmetic. "Clear" wipes the plot; "Exit" or the close box ends the program.
Escape stops a run. Ctrl+S saves the plotting area as a PNG file, Ctrl+C
copies it, and a right-click on it offers both and the last run's sampled
steps as CSV.

The fields, with their defaults:
)");
    out += ".TS\nl l.\n";
    // The rows come from kRunFields, but the "nine numbers" in the text above are written by hand,
    // so adding or removing a field means editing that text.
    for (const RunField& field : kRunFields)
        out += Roff(field.description) + "\t" + Roff(field.defaultText) + "\n";
    out += ".TE\n";
    out += RoffParagraphs(R"(The fields and the read-outs take the decimal separator of the user's
locale. The program takes no arguments but --version, which prints its
version.
)");
    out += ".SH EXIT STATUS\n0, whether the program ends by \"Exit\" or by closing its window.\n";
    out += ".SH SEE ALSO\n.BR pendulum\\-plot (1),\nwhich performs the same run without a window.\n";
    return out;
}

// The integrators' names, from their table, blanks between them.
std::string IntegratorWords()
{
    std::string words;
    for (const IntegratorRow& row : Integrators())
        words += (words.empty() ? "" : " ") + std::string(row.name);
    return words;
}

// The words completing an option's value, or a bash function that does.
std::string BashValues(const OptionSpec& option)
{
    // What comes back is placed as shell code in a case branch, so it must be a whole command. An
    // empty string means that there is nothing to offer for the value.
    if (option.value == "FILE")
        return "_filedir";
    if (option.name == "--integrator")
        return "COMPREPLY=($(compgen -W '" + IntegratorWords() + "' -- \"$cur\"))";
    if (option.name == "--continue")
        return "COMPREPLY=($(compgen -W 'up down' -- \"$cur\"))";
    if (option.name == "--sweep" || option.name == "--x" || option.name == "--y") {
        // Offers "name=" for the real-valued fields only. The blank after each parts the words for
        // compgen, and nospace lets the user type the number straight after the sign.
        std::string fields;
        for (const RunField& field : kRunFields)
            if (field.IsReal())
                fields += std::string(field.option) + "= ";
        return "COMPREPLY=($(compgen -W '" + fields + "' -- \"$cur\")); compopt -o nospace 2>/dev/null";
    }
    return "";
}

std::string BashOptionNames(const CommandDescriptor& command)
{
    std::string names;
    for (const OptionSpec* option : command.options)
        names += std::string(option->name) + " ";
    return names;
}

// The script tries its cases in order and returns at the first that fits: a value for the option
// before the cursor, a command name as first word, a CSV file for render. Only then come the
// option names. The value case must stay first, or names would be offered where a value belongs.
std::string BashCompletion()
{
    std::string commands;
    for (const CommandDescriptor* command : CommandTable())
        if (!command->name.empty())
            commands += std::string(command->name) + " ";
    std::string out = "# bash completion for pendulum-plot, written from its command table at build time.\n";
    out += "_pendulum_plot()\n{\n    local cur prev words cword split\n    _init_completion -s || return\n\n";
    // Cuts the last blank before the others become bars: "section sweep " gives "section|sweep". A
    // bar left at the end would break the case pattern.
    std::string patterns = commands.substr(0, commands.size() - 1);
    std::replace(patterns.begin(), patterns.end(), ' ', '|');
    out +=
        "    local command=\n    case ${words[1]} in " + patterns + ")\n        command=${words[1]} ;;\n    esac\n\n";
    out += "    case $prev in\n";
    // Every option that takes a value, of any command: what it takes.
    std::vector<std::string> done;
    for (const CommandDescriptor* command : CommandTable()) {
        for (const OptionSpec* option : command->options) {
            if (option->value.empty())
                continue;
            // An option that several commands share gets one branch, from the first command that
            // has it, as $prev alone picks the branch. The blank after the name makes the match
            // whole: "--period " is no prefix of "--periods N".
            const std::string key = std::string(option->name) + " " + std::string(option->value);
            bool seen = false;
            for (const std::string& other : done)
                seen = seen || other.starts_with(std::string(option->name) + " ");
            if (seen)
                continue;
            done.push_back(key);
            const std::string values = BashValues(*option);
            // A colon, which does nothing, stands in where there is no value to offer; the return
            // still keeps option names from being suggested.
            out += "    " + std::string(option->name) + ")\n        " + (values.empty() ? ":" : values) +
                   "\n        return ;;\n";
        }
    }
    // split is set when the word was typed as --name=value, and such a word has nothing more to
    // complete once the value case has passed.
    out += "    esac\n    $split && return\n\n";
    out += "    if [[ $cword -eq 1 && $cur != -* ]]; then\n";
    out += "        COMPREPLY=($(compgen -W '" + commands + "' -- \"$cur\"))\n        return\n    fi\n";
    out += "    if [[ $command == render && $cword -eq 2 && $cur != -* ]]; then\n";
    out += "        _filedir csv\n        return\n    fi\n\n";
    out += "    local options\n    case $command in\n";
    // The quoted empty pattern serves the plain run, for which command stays empty.
    for (const CommandDescriptor* command : CommandTable())
        out += "    " + (command->name.empty() ? std::string("''") : std::string(command->name)) +
               ")\n        options='" + BashOptionNames(*command) + "' ;;\n";
    out += "    esac\n";
    out += "    COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n";
    out += "    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace 2>/dev/null\n}\n";
    out += "complete -F _pendulum_plot pendulum-plot\n";
    return out;
}

// A text inside one of zsh's _arguments option descriptions: brackets and colons escaped.
std::string ZshText(std::string_view text)
{
    // Only the first line of a text is used; without a line break, find gives npos and substr
    // takes it whole. An apostrophe closes the single-quoted word, adds an escaped quote and opens
    // the word again, so "map's [x]" becomes "map'\''s \[x\]".
    std::string out;
    for (const char c : text.substr(0, text.find('\n'))) {
        if (c == '[' || c == ']' || c == ':' || c == '\\')
            out += '\\';
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out;
}

std::string ZshAction(const OptionSpec& option)
{
    if (option.value == "FILE")
        return "_files";
    if (option.name == "--integrator")
        return "(" + IntegratorWords() + ")";
    if (option.name == "--continue")
        return "(up down)";
    if (option.name == "--sweep" || option.name == "--x" || option.name == "--y") {
        std::string fields = "(";
        for (const RunField& field : kRunFields)
            if (field.IsReal())
                fields += std::string(field.option) + "= ";
        return fields + ")";
    }
    // A single blank tells _arguments to show the value's description and complete nothing.
    return " ";
}

// Builds one _arguments call with a quoted 'name[help]' for each option, and ':value:action'
// inside the quotes when it takes a value. The backslashes join the lines, so nothing may follow
// one on its line.
std::string ZshArguments(const CommandDescriptor& command)
{
    std::string out = "_arguments -s";
    for (const OptionSpec* option : command.options) {
        out += " \\\n        '" + std::string(option->name) + "[" + ZshText(option->help) + "]";
        if (!option->value.empty())
            out += ":" + ZshText(option->value) + ":" + ZshAction(*option);
        out += "'";
    }
    return out;
}

std::string ZshCompletion()
{
    std::string out = "#compdef pendulum-plot\n";
    out += "# zsh completion for pendulum-plot, written from its command table at build time.\n\n";
    out += "local -a commands\ncommands=(\n";
    for (const CommandDescriptor* command : CommandTable())
        if (!command->name.empty())
            out += "    '" + std::string(command->name) + ":" + ZshText(command->summary) + "'\n";
    out += ")\n\n";
    out += "if (( CURRENT == 2 )) && [[ $words[2] != -* ]]; then\n    _describe 'command' commands\n    return\nfi\n\n";
    out += "case $words[2] in\n";
    for (const CommandDescriptor* command : CommandTable()) {
        if (command->name.empty())
            continue;
        // Drops the program's name so that words[1] is the command and _arguments counts from
        // there; CURRENT must go down with it to keep pointing at the same word.
        out += std::string(command->name) + ")\n    shift words\n    (( CURRENT-- ))\n    ";
        // After the shift, position 2 is the first word after the command, where a CSV file is
        // offered.
        if (!command->inputFileMissing.empty())
            out += "(( CURRENT == 2 )) && { _files -g '*.csv'; return }\n    ";
        out += ZshArguments(*command) + "\n    ;;\n";
    }
    out += "*)\n    " + ZshArguments(PlainRunCommand()) + "\n    ;;\nesac\n";
    return out;
}

}  // namespace
}  // namespace pendulum

int main(int argc, char** argv)
{
    using namespace pendulum;
    if (argc != 3) {
        std::fputs("usage: pendulum-plot-docs man-plot|man-window|bash|zsh FILE\n", stderr);
        return 2;
    }
    const std::string_view kind = argv[1];
    const std::string text = kind == "man-plot"     ? PlotManual()
                             : kind == "man-window" ? WindowManual()
                             : kind == "bash"       ? BashCompletion()
                             : kind == "zsh"        ? ZshCompletion()
                                                    : std::string();
    // Each generator returns some text, so an empty one can only be an unknown kind. Stopping
    // before the file is opened leaves an existing file of that name untouched.
    if (text.empty()) {
        std::fprintf(stderr, "pendulum-plot-docs: unknown kind '%s'\n", argv[1]);
        return 2;
    }
    // Binary, so that line breaks stay single newlines on every platform.
    std::ofstream file(argv[2], std::ios::binary);
    file << text;
    // Closed before the test, since buffered text may fail only when it is flushed; a failed open
    // shows up in the same test.
    file.close();
    if (!file) {
        std::fprintf(stderr, "pendulum-plot-docs: cannot write '%s'\n", argv[2]);
        return 1;
    }
    return 0;
}
