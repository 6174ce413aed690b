// pendulum-plot without a command: one "Run" on a window that exists only in
// memory, then the plotting area as a PNG, the sampled steps as CSV and a
// JSON summary.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "pendulum/cli/command_options.h"
#include "pendulum/cli/command_outputs.h"
#include "pendulum/cli/command_table.h"
#include "pendulum/cli/exit_status.h"
#include "pendulum/cli/headless_window.h"
#include "pendulum/cli/json_text.h"
#include "pendulum/cli/terminal_progress.h"
#include "pendulum/qt/plot_area_image.h"
#include "pendulum/run/csv_rows.h"
#include "pendulum/run/error_box_text.h"
#include "pendulum/run/run_simulation.h"
#include "pendulum/sim/run_errors.h"

namespace pendulum {
namespace {

// Calls format only when there is a value, so a formatter never has to handle an absent one. The
// word null is returned without quotes, as JSON's own null and not a string.
template <class Value, class Format>
std::string JsonOrNull(const std::optional<Value>& value, Format format)
{
    return value ? format(*value) : std::string("null");
}

// Builds the JSON object by hand, in the key order that the notes of the descriptor below show to
// users. Changing a key here means changing that text too.
std::string SummaryLine(const RunRecord& record, const HeadlessWindow& window, const std::optional<std::string>& error,
                        double seconds)
{
    std::optional<double> theta;
    std::optional<double> omega;
    std::optional<double> drivePhase;
    // The three state values are present or null together. plotInterval depends on the schedule
    // alone, so it can be known while the state is not.
    if (record.state) {
        theta = record.state->theta;
        omega = record.state->omega;
        drivePhase = record.state->drivePhase;
    }
    std::optional<std::int32_t> plotInterval;
    if (record.schedule)
        plotInterval = record.schedule->plotInterval;

    const auto number = [](double value) { return JsonNumber(value); };
    std::string line = "{\"plotInterval\":";
    line += JsonOrNull(plotInterval, [](std::int32_t value) { return std::to_string(value); });
    line += ",\"steps\":" + std::to_string(record.reportCount);
    line += ",\"sampled\":" + std::to_string(record.sampledCount);
    line += ",\"theta\":" + JsonOrNull(theta, number);
    line += ",\"omega\":" + JsonOrNull(omega, number);
    line += ",\"drivePhase\":" + JsonOrNull(drivePhase, number);
    // The read-outs come from the window, not from the record, and are quoted as strings, so
    // blanks in them survive. The run must be over before this is called, or they would not be the
    // final ones.
    line += ",\"readoutTheta\":" + JsonString(window.ReadoutShown(Readout::Theta));
    line += ",\"readoutOmega\":" + JsonString(window.ReadoutShown(Readout::Omega));
    line += ",\"error\":" + JsonOrNull(error, [](const std::string& text) { return JsonString(text); });
    line += ",\"seconds\":" + JsonSeconds(seconds) + "}\n";
    return line;
}

// Opens the outputs, runs the simulation, finishes the outputs and then writes the summary. A
// failed run passes through the same last steps as a good one; only a failure to open returns
// early.
int Run(const CommandArguments& arguments)
{
    // Opened before the run, so that a typo in a folder costs nothing.
    CommandOutputs outputs;
    // A value here is the exit status to leave with; an empty optional means that the run may
    // start.
    if (const std::optional<int> failed = outputs.Open(arguments.csvFile, arguments.plotAreaPngFile))
        return *failed;

    // Declared before the window, which gets a pointer to it, so that it is destroyed after the
    // window.
    TerminalProgress progress(stderr);
    // Without a PNG nothing of the drawing is kept: the run draws on nothing.
    HeadlessWindow window(arguments.fields, arguments.decimalSeparator.value_or("."), &progress,
                          arguments.plotAreaPngFile.has_value());
    RunRecord record;
    // One buffer serves all rows. The callback below holds it by reference, so it must live until
    // RunSimulation has returned.
    std::string row;
    if (OutputFile* const csv = outputs.Csv()) {
        // Rows go out as the run samples them: memory stays flat however
        // long the run, and a reader of standard output gets them at once.
        record.onSampled = [csv, &row](const StepReport& report) {
            row.clear();
            AppendCsvRow(row, report);
            csv->Write(row);
        };
    }

    // Stays empty when the run completes; otherwise one of the handlers below records the reason.
    // Finish receives it, and the summary takes its "error" value from it.
    CommandEnd end;
    const auto start = std::chrono::steady_clock::now();
    try {
        // The header goes out before the run, so it precedes the first sampled row. It is written
        // inside the try block because Write throws OutputFailure, which must reach the same
        // handler as a failure in a row.
        if (outputs.Csv())
            outputs.Csv()->Write(kCsvHeader);
        RunSimulation(window, &record, HeadlessWindow::RunOptionsFor());
    } catch (const RunError& failure) {
        end.runError = ErrorBoxText(failure.Message());
    } catch (const OutputFailure& failure) {
        end.outputError = failure.what();  // the run stops: its results could not be kept
    }
    // Taken before the outputs are finished, so "seconds" covers the run and the writing of its
    // CSV rows but not the making of the PNG. The steady clock keeps it unaffected by changes to
    // the system time.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    progress.Finish();

    // The image is passed as a function, so it is made only if Finish asks for it. The function
    // refers to the window, which therefore has to be alive during this call.
    int status = outputs.Finish(end, [&window] { return PlotAreaImage(window.Surface().Image()); });
    // A summary that cannot be written overrides whatever status Finish gave, including that of a
    // failed run.
    if (!outputs.WriteSummary(SummaryLine(record, window, end.Error(), seconds)))
        status = kExitOutputFailed;
    return status;
}

// Returns pointers to the option specs, not copies, so the specs must outlive the list. The field
// options come first, followed by those for the separator, the two files, help and version.
std::vector<const OptionSpec*> PlainRunOptions()
{
    std::vector<const OptionSpec*> options = FieldOptions();
    for (const OptionSpec* spec :
         {&kDecimalSeparatorOption, &kRunPngOption, &kRunCsvOption, &kHelpOption, &kVersionOption})
        options.push_back(spec);
    return options;
}

}  // namespace

const CommandDescriptor& PlainRunCommand()
{
    // Built on the first call and shared by later ones, so the returned reference stays valid.
    // Unlike the orbits command it sets no defaults function, and its run member is Run itself,
    // without RunStudyCommand in between.
    static const CommandDescriptor command{
        .name = "",
        .summary = "one run of the window, headless",
        .usage = "[options]",
        .about = R"(Performs one "Run" of the driven, damped pendulum exactly as the window does
on a freshly opened window: reads the nine fields, draws the frame, integrates
all steps, plots every sampled state, keeps the two read-outs, and draws the
frame again. Needs no display.

Each field option takes the text exactly as it would be typed into the field,
blanks included; a field not given keeps its default text. A value may follow
as the next argument, even when it starts with "-" (--step-count -1), or after
"=" (--step-count=-1, --start-theta=" 1.5 "). The field texts are read with
"." unless --decimal-separator gives another separator, which the read-outs
then use too; the regional settings do not matter, so a script means the same
everywhere.
)",
        .options = PlainRunOptions(),
        .notes = R"(Standard output gets one line of JSON (unless the CSV goes there):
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
terminal, and a line every 5 seconds elsewhere.

Exit status: 0 when the run completed, 1 when it failed, 2 for an unknown
option or a missing value, 3 when an output file cannot be written, 4 when
memory runs out.
)",
        .run = Run,
    };
    return command;
}

}  // namespace pendulum
