/*
 * Holds what the study commands share: helpers that write CSV text, build summary members and
 * compose the figure's title, and RunStudyCommand, which carries one study from start to end. It
 * opens the outputs, reads the run parameters, calls the given work to fill a StudyResult, then
 * finishes the files with a figure and writes a one-line JSON summary. The work and the runner
 * meet in StudyResult alone: the runner sets its CSV and keepPoints beforehand and reads the rest
 * afterwards.
 */
#include "pendulum/cli/study_command.h"

#include <chrono>
#include <cstdio>
#include <limits>

#include "pendulum/cli/command_outputs.h"
#include "pendulum/cli/exit_status.h"
#include "pendulum/cli/json_text.h"
#include "pendulum/cli/terminal_text.h"
#include "pendulum/run/csv_rows.h"
#include "pendulum/run/error_box_text.h"
#include "pendulum/sim/run_errors.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/study/study_request.h"

namespace pendulum {
namespace {

QString Number(double value) { return QString::number(value, 'g', 6); }

}  // namespace

// Without a CSV this does nothing, so a study can emit its text without asking whether one is
// wanted.
void Emit(const StudyResult& result, std::string_view text)
{
    if (result.csv)
        result.csv->Write(text);
}

void EmitRow(const StudyResult& result, std::initializer_list<double> numbers, std::int64_t leading)
{
    // Leaves before any formatting, as a long study without a CSV would otherwise build rows for
    // nothing.
    if (!result.csv)
        return;
    std::string row;
    AppendCsvRow(row, leading, numbers);
    result.csv->Write(row);
}

void EmitIntegratorLine(const StudyResult& result, const Integrator& integrator)
{
    Emit(result, "# integrator: " + IntegratorDescription(integrator) + "\n");
}

// The comma comes first so that members can be chained straight after "command". The text goes in
// as it is, so it must already be JSON, such as the result of JsonString. The integer 5 under the
// name points gives ,"points":5.
std::string Member(const char* name, const std::string& value) { return ",\"" + std::string(name) + "\":" + value; }
std::string Member(const char* name, double value) { return Member(name, JsonNumber(value)); }
std::string Member(const char* name, std::int64_t value) { return Member(name, std::to_string(value)); }

std::string IntegratorMembers(const Integrator& integrator)
{
    std::string members = Member("integrator", JsonString(std::string(integrator.Name())));
    // The cast picks an overload: a narrower integer converts equally well to double and to
    // std::int64_t, and the call would be ambiguous.
    if (integrator.Setting() == IntegratorSetting::kStepsPerPeriod)
        members += Member("stepsPerPeriod", static_cast<std::int64_t>(integrator.stepsPerPeriod));
    if (integrator.Setting() == IntegratorSetting::kTolerance)
        members += Member("tolerance", integrator.tolerance);
    return members;
}

std::string ShardText(const CommandArguments& arguments)
{
    return JsonString(std::to_string(arguments.shard) + "/" + std::to_string(arguments.shards));
}

QString FigureTitle(const RunParameters& parameters, const Integrator& integrator, std::optional<double> phase,
                    std::int64_t transient, std::initializer_list<SweptRange> swept)
{
    // The member pointer serves twice: it reads the parameter, and compared with the field table
    // it tells whether that parameter is swept. A range of 0.5 to 1.5 on the amplitude gives "A =
    // 0.5 to 1.5".
    const auto value = [&](const char* symbol, double RunParameters::*member) {
        for (const SweptRange& range : swept) {
            if (kRunFields[static_cast<std::size_t>(range.field)].real == member)
                return QStringLiteral("%1 = %2 to %3")
                    .arg(QLatin1String(symbol), Number(range.first), Number(range.last));
        }
        return QStringLiteral("%1 = %2").arg(QLatin1String(symbol), Number(parameters.*member));
    };
    QString title = value("A", &RunParameters::forceAmplitude) + QStringLiteral(", ") +
                    value("q", &RunParameters::qualityFactor) + QStringLiteral(", ") +
                    value("f", &RunParameters::driveFrequency);
    if (phase)
        title += QStringLiteral(", phase = %1").arg(Number(*phase));
    // A negative count leaves the transient out of the title; 0 is still shown.
    if (transient >= 0)
        title += QStringLiteral(", transient %1 periods").arg(transient);
    title += QStringLiteral(", %1").arg(QString::fromStdString(IntegratorDescription(integrator)));
    return title;
}

SectionBatch BatchOf(const CommandArguments& arguments, const RunParameters& parameters)
{
    SectionBatch batch;
    batch.parameters = parameters;
    batch.section = arguments.section;
    batch.integrator = arguments.integrator;
    batch.periodTolerance = arguments.periodTolerance;
    batch.shard = arguments.shard;
    batch.shards = arguments.shards;
    // With no --jobs the largest int stands for no limit asked for.
    batch.jobs = arguments.jobs.value_or(std::numeric_limits<int>::max());
    return batch;
}

// Runs one study and returns its exit status. A usage error found by the work returns at once,
// without figure or summary; a run or output error is put in end, and both steps still follow.
int RunStudyCommand(std::string_view name, const CommandArguments& arguments, StudyWork work)
{
    CommandOutputs outputs;
    // The orbit file goes where render passes its input file, so an output is checked against it
    // in the same way.
    if (const std::optional<int> failed =
            outputs.Open(arguments.csvFile, std::nullopt, arguments.figureFiles, arguments.orbit.overFile))
        return *failed;

    // The field texts use "." unless the command line says otherwise: a
    // script must not change meaning with the user's locale.
    const std::string separator = arguments.decimalSeparator.value_or(".");
    TerminalProgress progress(stderr);
    StudyResult result;
    result.csv = outputs.Csv();
    result.keepPoints = !arguments.figureFiles.empty();
    // A title to fall back on, for a run that fails before the work sets its own.
    result.title = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    CommandEnd end;
    const auto start = std::chrono::steady_clock::now();
    try {
        const RunParameters parameters = ReadRunParameters(arguments.fields, separator);
        work(arguments, parameters, progress, result);
        // An error that the work caught itself, after which it could still fill in its summary
        // members.
        end.runError = result.error;
    } catch (const RunError& error) {
        end.runError = ErrorBoxText(error.Message());
    } catch (const OutputFailure& failure) {
        end.outputError = failure.what();
    } catch (const StudyRequestError& error) {
        progress.Finish();
        ReportUsageError(error.what(), "pendulum-plot " + std::string(name));
        return kExitUsage;
    }
    // Taken before the figure is drawn, so the reported seconds cover reading the fields and the
    // study, not the drawing.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    progress.Finish();

    int status = outputs.FinishWithFigure(end, [&result, &arguments] {
        // A grid is a complete figure already; the size is the one thing the command line can
        // change in it.
        if (result.grid) {
            StudyFigure figure = *result.grid;
            if (arguments.figureSize)
                figure.size = QSize(arguments.figureSize->width, arguments.figureSize->height);
            return figure;
        }
        const PointCloud& cloud = result.points;
        // An empty cloud has no extent to speak of; nothing is passed instead, and PlotRange falls
        // back to its default range.
        const auto extent = [&cloud](AxisRange range) { return cloud.Empty() ? std::nullopt : std::optional(range); };
        StudyFigure figure;
        figure.points = cloud.Points();
        figure.style = result.style;
        figure.title = result.title;
        figure.xLabel = result.xLabel;
        figure.yLabel = result.yLabel;
        figure.xRange = PlotRange(result.xRange, extent(cloud.XExtent()));
        // A line's own range is its settled part, which only the figure finds.
        figure.yRange = result.style == StudyFigure::Style::Line ? result.yRange
                                                                 : PlotRange(result.yRange, extent(cloud.YExtent()));
        figure.xTicksAtPi = result.xTicksAtPi;
        if (arguments.figureSize)
            figure.size = QSize(arguments.figureSize->width, arguments.figureSize->height);
        return figure;
    });
    const std::optional<std::string>& error = end.Error();
    // result.json starts with its own comma, or is empty, so the line is valid JSON even when the
    // work failed early.
    const std::string line = "{\"command\":" + JsonString(std::string(name)) + result.json +
                             Member("error", error ? JsonString(*error) : std::string("null")) +
                             ",\"seconds\":" + JsonSeconds(seconds) + "}\n";
    // A summary that cannot be written replaces whatever status the run had.
    if (!outputs.WriteSummary(line))
        status = kExitOutputFailed;
    return status;
}

}  // namespace pendulum
