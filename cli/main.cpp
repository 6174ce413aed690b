// pendulum-plot: one "Run" on a window that exists only in memory, then the
// plotting area as a PNG, the sampled steps as CSV and a JSON summary.
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/csv_rows.h"
#include "cli/headless_window.h"
#include "cli/json_text.h"
#include "cli/plot_options.h"
#include "cli/study_commands.h"
#include "cli/study_options.h"
#include "cli/system_decimal_separator.h"
#include "cli/terminal_progress.h"
#include "run/error_box_text.h"
#include "plot/plot_area_image.h"
#include "run/run_simulation.h"
#include "sim/run_errors.h"

namespace pendulum {
namespace {

constexpr int kExitRunFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitOutputFailed = 3;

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

std::string SummaryLine(const RunRecord& record, const HeadlessWindow& window,
                        const std::optional<std::string>& error, double seconds)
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
    char secondsText[32];
    const auto written = std::to_chars(secondsText, secondsText + sizeof secondsText, seconds,
                                       std::chars_format::fixed, 2);
    line += ",\"seconds\":";
    line.append(secondsText, written.ptr);
    line += "}\n";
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

bool WriteAll(std::FILE* stream, const std::string& text)
{
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}

int Run(const PlotOptions& options)
{
    const bool csvToStdout = options.csvFile && *options.csvFile == "-";
    std::FILE* csvStream = nullptr;
    if (options.csvFile) {
        csvStream = csvToStdout ? stdout : std::fopen(options.csvFile->c_str(), "wb");
        if (!csvStream) {
            std::fprintf(stderr, "pendulum-plot: cannot write CSV file '%s'\n", options.csvFile->c_str());
            return kExitOutputFailed;
        }
    }

    TerminalProgress progress(stderr);
    HeadlessWindow window(options.fields, options.decimalSeparator.value_or(SystemDecimalSeparator()), &progress);
    RunRecord record;
    std::string csv(kCsvHeader);
    if (csvStream)
        record.onSampled = [&csv](const StepReport& report) { AppendCsvRow(csv, report); };

    std::optional<std::string> error;
    const auto start = std::chrono::steady_clock::now();
    try {
        RunSimulation(window, &record);
    } catch (const RunError& failure) {
        error = ErrorBoxText(failure.Message());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    progress.Finish();

    if (error) {
        // Written whole: a quoted field text may hold NUL bytes.
        std::fwrite(error->data(), 1, error->size(), stderr);
        std::fputc('\n', stderr);
    }

    int status = error ? kExitRunFailed : 0;
    if (csvStream) {
        const bool written = WriteAll(csvStream, csv);
        if (!csvToStdout && std::fclose(csvStream) != 0)
            status = kExitOutputFailed;
        if (!written) {
            std::fprintf(stderr, "pendulum-plot: cannot write CSV file '%s'\n", options.csvFile->c_str());
            status = kExitOutputFailed;
        }
    }
    if (options.pngFile) {
        const QImage area = PlotAreaImage(window.Surface().Image());
        if (!area.save(QString::fromLocal8Bit(options.pngFile->c_str()), "PNG")) {
            std::fprintf(stderr, "pendulum-plot: cannot write PNG file '%s'\n", options.pngFile->c_str());
            status = kExitOutputFailed;
        }
    }
    if (!csvToStdout && !WriteAll(stdout, SummaryLine(record, window, error, seconds)))
        status = kExitOutputFailed;
    return status;
}

}  // namespace
}  // namespace pendulum

int main(int argc, char** argv)
{
    using namespace pendulum;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string usageError;
    if (!arguments.empty()) {
        if (const std::optional<StudyCommand> command = StudyCommandNamed(arguments.front()))
            return RunStudy(*command, std::span(arguments).subspan(1), argv[0]);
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
