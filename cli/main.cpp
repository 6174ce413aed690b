// pendulum-plot: one "Run" on a window that exists only in memory, then the
// plotting area as a PNG, the sampled steps as CSV and a JSON summary.
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <chrono>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/command_outputs.h"
#include "run/csv_rows.h"
#include "cli/exit_status.h"
#include "cli/render_command.h"
#include "cli/headless_window.h"
#include "cli/json_text.h"
#include "cli/plot_options.h"
#include "cli/study_commands.h"
#include "cli/study_options.h"
#include "cli/terminal_progress.h"
#include "plot/plot_area_image.h"
#include "run/error_box_text.h"
#include "run/run_simulation.h"
#include "pendulum/sim/run_errors.h"

namespace pendulum {
namespace {

// Qt's own diagnostics (such as a missing runtime directory) would mix with
// the run's message on standard error; only its errors get through.
void KeepQtQuiet(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "pendulum-plot: %s\n", message.toLocal8Bit().constData());
}

template <class Value, class Format>
std::string JsonOrNull(const std::optional<Value>& value, Format format)
{
    return value ? format(*value) : std::string("null");
}

std::string SummaryLine(const RunRecord& record, const HeadlessWindow& window, const std::optional<std::string>& error,
                        double seconds)
{
    std::optional<double> theta;
    std::optional<double> omega;
    std::optional<double> drivePhase;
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
    line += ",\"readoutTheta\":" + JsonString(window.ReadoutShown(Readout::Theta));
    line += ",\"readoutOmega\":" + JsonString(window.ReadoutShown(Readout::Omega));
    line += ",\"error\":" + JsonOrNull(error, [](const std::string& text) { return JsonString(text); });
    line += ",\"seconds\":" + JsonSeconds(seconds) + "}\n";
    return line;
}

// Text needs a GUI application for its fonts, but no display. Qt would also
// take options such as -platform out of the arguments, which belong to the
// fields here, so it sees only the program name.
class GuiWithoutDisplay {
public:
    explicit GuiWithoutDisplay(char* programName) : argv_{programName, nullptr}
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(KeepQtQuiet);
        application_.emplace(argc_, argv_);
    }

private:
    int argc_ = 1;
    char* argv_[2];
    std::optional<QGuiApplication> application_;
};

int RunStudy(StudyCommand command, std::span<const std::string> arguments, char* programName)
{
    std::string usageError;
    const std::optional<StudyOptions> options = ParseStudyOptions(command, arguments, usageError);
    if (!options) {
        std::fprintf(stderr, "pendulum-plot: %s\nTry 'pendulum-plot %s --help' for more information.\n",
                     usageError.c_str(), StudyCommandName(command));
        return kExitUsage;
    }
    if (options->help) {
        std::fputs(StudyUsageText(command).c_str(), stdout);
        return 0;
    }
    const GuiWithoutDisplay gui(programName);
    return RunStudyCommand(*options);
}

int Run(const PlotOptions& options)
{
    // Opened before the run, so that a typo in a folder costs nothing.
    CommandOutputs outputs;
    if (const std::optional<int> failed = outputs.Open(options.csvFile, options.pngFile))
        return *failed;

    TerminalProgress progress(stderr);
    HeadlessWindow window(options.fields, options.decimalSeparator.value_or("."), &progress);
    RunRecord record;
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

    CommandEnd end;
    const auto start = std::chrono::steady_clock::now();
    try {
        if (outputs.Csv())
            outputs.Csv()->Write(kCsvHeader);
        RunSimulation(window, &record);
    } catch (const RunError& failure) {
        end.runError = ErrorBoxText(failure.Message());
    } catch (const OutputFailure& failure) {
        end.outputError = failure.what();  // the run stops: its results could not be kept
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    progress.Finish();

    int status = outputs.Finish(end, [&window] { return PlotAreaImage(window.Surface().Image()); });
    if (!outputs.WriteSummary(SummaryLine(record, window, end.Error(), seconds)))
        status = kExitOutputFailed;
    return status;
}

}  // namespace
}  // namespace pendulum

namespace pendulum {
namespace {

int Main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string usageError;
    if (!arguments.empty()) {
        if (const std::optional<StudyCommand> command = StudyCommandNamed(arguments.front()))
            return RunStudy(*command, std::span(arguments).subspan(1), argv[0]);
        if (arguments.front() == "render") {
            const std::span<const std::string> rest = std::span(arguments).subspan(1);
            if (RenderWantsHelp(rest)) {
                std::fputs(RenderUsageText().c_str(), stdout);
                return 0;
            }
            const GuiWithoutDisplay gui(argv[0]);
            return RunRenderCommand(rest);
        }
    }
    const std::optional<PlotOptions> options = ParsePlotOptions(arguments, usageError);
    if (!options) {
        std::fprintf(stderr, "pendulum-plot: %s\nTry 'pendulum-plot --help' for more information.\n",
                     usageError.c_str());
        return kExitUsage;
    }
    if (options->help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }

    const GuiWithoutDisplay gui(argv[0]);
    return Run(*options);
}

}  // namespace
}  // namespace pendulum

int main(int argc, char** argv)
{
    using namespace pendulum;
    RemoveTemporaryFilesOnInterrupt();
    try {
        return Main(argc, argv);
    } catch (const std::bad_alloc&) {
        // Outputs not yet complete are gone with their objects.
        std::fputs("pendulum-plot: out of memory\n", stderr);
        return kExitOutOfMemory;
    }
}
