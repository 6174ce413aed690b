#include "cli/study_commands.h"

#include <QImage>
#include <QPointF>
#include <QString>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_outputs.h"
#include "run/csv_rows.h"
#include "cli/exit_status.h"
#include "cli/json_text.h"
#include "cli/point_cloud.h"
#include "cli/scatter_plot.h"
#include "cli/system_decimal_separator.h"
#include "cli/terminal_progress.h"
#include "run/error_box_text.h"
#include "sim/lyapunov.h"
#include "sim/parameter_sweep.h"
#include "sim/poincare_section.h"
#include "sim/run_errors.h"
#include "sim/run_fields.h"

namespace pendulum {
namespace {

// What every study command produces: CSV rows (written as they come),
// points to plot, a summary.
struct StudyResult {
    OutputFile* csv = nullptr;
    // Kept only for a PNG: without one, memory stays flat however long the
    // command runs.
    bool keepPoints = false;
    PointCloud points;
    QString xLabel;
    QString yLabel;
    AxisRange xRange;
    AxisRange yRange;
    std::string json;  // the members of the summary after "command"
    std::optional<std::string> error;
};

// A command that could never finish or could mean nothing: exit status 2.
class StudyUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// More steps than this (about a day and a half at 100 ns a step) is taken
// for a typo rather than a plan.
constexpr double kMaxStudySteps = 0x1p40;

// Checks up front that periods drive periods at this frequency are a
// sensible number of steps: not none, not endless, not absurdly many.
void CheckStudyLength(double driveFrequency, std::int64_t periods)
{
    const double stepsPerPeriod = static_cast<double>(DrivePeriod(driveFrequency) / kTimeStep);
    const double steps = stepsPerPeriod * static_cast<double>(periods);
    if (driveFrequency == 0 || !std::isfinite(steps) || steps > kMaxStudySteps)
        throw StudyUsageError("a drive frequency of " + JsonNumber(driveFrequency) + " makes " +
                              std::to_string(periods) + " drive periods last " +
                              (std::isfinite(steps) ? JsonNumber(std::floor(steps)) : std::string("endless")) +
                              " steps, more than 2^40");
    if (stepsPerPeriod < 1)
        throw StudyUsageError("a drive frequency of " + JsonNumber(driveFrequency) +
                              " makes a drive period shorter than one time step");
}

std::int64_t ReadCount(const std::string& text, const char* option, std::int64_t minimum)
{
    const std::int32_t value = TextToInteger(text);
    if (value < minimum)
        throw RunError(std::string(option) + " must be at least " + std::to_string(minimum) + ", not '" + text + "'");
    return value;
}

void Emit(const StudyResult& result, std::string_view text)
{
    if (result.csv)
        result.csv->Write(text);
}

void EmitRow(const StudyResult& result, std::initializer_list<double> numbers, std::int64_t leading)
{
    if (!result.csv)
        return;
    std::string row;
    AppendCsvRow(row, leading, numbers);
    result.csv->Write(row);
}

std::string Member(const char* name, const std::string& value) { return ",\"" + std::string(name) + "\":" + value; }
std::string Member(const char* name, double value) { return Member(name, JsonNumber(value)); }
std::string Member(const char* name, std::int64_t value) { return Member(name, std::to_string(value)); }

SectionOptions ReadSectionOptions(const StudyOptions& options, std::string_view separator)
{
    SectionOptions section;
    section.phase = StoreDouble(TextToReal(options.phase, separator));
    section.skipPeriods = ReadCount(options.skipPeriods, "--skip-periods", 0);
    section.periods = ReadCount(options.periods, "--periods", 1);
    return section;
}

void CheckSectionLength(const RunParameters& parameters, const SectionOptions& section)
{
    CheckStudyLength(parameters.driveFrequency, section.skipPeriods + section.periods);
}

void RunSection(const StudyOptions& options, const RunParameters& parameters, std::string_view separator,
                TerminalProgress& progress, StudyResult& result)
{
    const SectionOptions section = ReadSectionOptions(options, separator);
    CheckSectionLength(parameters, section);
    Emit(result, "period,theta,omega\n");
    result.xLabel = QStringLiteral("theta (rad)");
    result.yLabel = QStringLiteral("omega (rad per unit of time)");
    result.xRange = {-static_cast<double>(kPi), static_cast<double>(kPi)};
    const std::int64_t total = section.skipPeriods + section.periods;
    std::int64_t count = 0;
    try {
        RunPoincareSection(
            parameters, section,
            [&](const SectionPoint& point) {
                EmitRow(result, {point.theta, point.omega}, point.period);
                if (result.keepPoints)
                    result.points.Add(point.theta, point.omega);
                ++count;
            },
            [&](std::int64_t done) { progress.Show(static_cast<int>(done * 100 / total)); });
    } catch (const RunError& error) {
        result.error = ErrorBoxText(error.Message());
    }
    result.json = Member("points", count) + Member("phase", section.phase) +
                  Member("skipPeriods", section.skipPeriods) + Member("periods", section.periods);
}

// One swept value's rows and points, computed on a worker thread.
struct SweepValueResult {
    std::string rows;
    std::vector<QPointF> points;
    std::int64_t pointCount = 0;
    std::optional<std::string> error;
};

void RunSweep(const StudyOptions& options, const RunParameters& parameters, std::string_view separator,
              TerminalProgress& progress, StudyResult& result)
{
    const SectionOptions section = ReadSectionOptions(options, separator);
    const SweepRange range = ParseSweepRange(options.sweepRange, separator);
    const IndexRange shard = ShardOf(range.count, options.shard, options.shards);
    if (kRunFields[static_cast<std::size_t>(options.sweepField)].real == &RunParameters::driveFrequency) {
        // The ends of the range have the longest periods, unless it passes 0,
        // where that value fails on its own.
        for (const double end : {range.start, SweepValue(range, range.count - 1)}) {
            if (end != 0) {
                RunParameters atEnd = parameters;
                atEnd.driveFrequency = end;
                CheckSectionLength(atEnd, section);
            }
        }
    } else {
        CheckSectionLength(parameters, section);
    }
    const int jobs = EffectiveJobs(options.jobs.value_or(std::numeric_limits<int>::max()), shard.end - shard.begin);

    if (options.shard == 1)
        Emit(result, "index,value,period,theta,omega\n");
    const std::string_view fieldName = kRunFields[static_cast<std::size_t>(options.sweepField)].option;
    result.xLabel = QString::fromLatin1(fieldName.data(), static_cast<qsizetype>(fieldName.size()));
    result.yLabel = QStringLiteral("omega at the section (rad per unit of time)");
    result.xRange = {range.start, range.stop > range.start ? range.stop : range.start + 1};

    std::int64_t points = 0;
    std::int64_t failed = 0;
    const std::int64_t values = shard.end - shard.begin;
    RunOrdered(
        shard, jobs,
        [&](std::int64_t index) {
            SweepValueResult value;
            RunParameters swept = parameters;
            const double x = SweepValue(range, index);
            SetRealField(swept, options.sweepField, x);
            try {
                RunPoincareSection(
                    swept, section,
                    [&](const SectionPoint& point) {
                        AppendCsvRow(value.rows, index,
                                     {x, static_cast<double>(point.period), point.theta, point.omega});
                        ++value.pointCount;
                        if (result.keepPoints)
                            value.points.emplace_back(x, point.omega);
                    },
                    [](std::int64_t) {});
            } catch (const RunError& error) {
                value.error = ErrorBoxText(error.Message());
            }
            return value;
        },
        [&](std::int64_t index, SweepValueResult&& value) {
            Emit(result, value.rows);
            points += value.pointCount;
            for (const QPointF& point : value.points)
                result.points.Add(point.x(), point.y());
            if (value.error) {
                ++failed;
                progress.Finish();
                std::fprintf(stderr, "value %.17g: %s\n", SweepValue(range, index), value.error->c_str());
            }
            progress.Show(static_cast<int>((index - shard.begin + 1) * 100 / std::max<std::int64_t>(values, 1)));
        });
    result.json = Member("field", JsonString(fieldName)) + Member("values", range.count) +
                  Member("shard", JsonString(std::to_string(options.shard) + "/" + std::to_string(options.shards))) +
                  Member("first", shard.begin) + Member("end", shard.end) + Member("points", points) +
                  Member("failed", failed) + Member("jobs", static_cast<std::int64_t>(jobs));
    if (failed > 0)
        result.error = std::to_string(failed) + " of the swept values failed.";
}

void RunLyapunovCommand(const StudyOptions& options, const RunParameters& parameters, TerminalProgress& progress,
                        StudyResult& result)
{
    LyapunovOptions lyapunov;
    lyapunov.skipPeriods = ReadCount(options.skipPeriods, "--skip-periods", 0);
    lyapunov.periods = ReadCount(options.periods, "--periods", 1);
    CheckStudyLength(parameters.driveFrequency, lyapunov.skipPeriods + lyapunov.periods);
    lyapunov.renormalizeEvery =
        static_cast<std::int32_t>(ReadCount(options.renormalizeEvery, "--renormalize-every", 1));
    Emit(result, "period,time,largest,sum\n");
    result.xLabel = QStringLiteral("drive periods");
    result.yLabel = QStringLiteral("largest exponent (per unit of time)");

    LyapunovEstimate last;
    try {
        RunLyapunov(parameters, lyapunov, [&](const LyapunovEstimate& estimate) {
            EmitRow(result, {estimate.time, estimate.largest, estimate.sum}, estimate.period);
            if (result.keepPoints)
                result.points.Add(static_cast<double>(estimate.period), estimate.largest);
            progress.Show(static_cast<int>(estimate.period * 100 / lyapunov.periods));
            last = estimate;
        });
    } catch (const RunError& error) {
        result.error = ErrorBoxText(error.Message());
    }
    const double period = static_cast<double>(DrivePeriod(parameters.driveFrequency));
    result.json = Member("largest", last.largest) + Member("largestPerPeriod", last.largest * period) +
                  Member("sum", last.sum) + Member("sumClosedForm", ClosedFormExponentSum(parameters.qualityFactor)) +
                  Member("periods", last.period) + Member("time", last.time) + Member("drivePeriod", period);
}

}  // namespace

int RunStudyCommand(const StudyOptions& options)
{
    CommandOutputs outputs;
    if (const std::optional<int> failed = outputs.Open(options.common.csvFile, options.common.pngFile))
        return *failed;

    const std::string separator = options.common.decimalSeparator.value_or(SystemDecimalSeparator());
    TerminalProgress progress(stderr);
    StudyResult result;
    result.csv = outputs.Csv();
    result.keepPoints = options.common.pngFile.has_value();
    CommandEnd end;
    const auto start = std::chrono::steady_clock::now();
    try {
        const RunParameters parameters = ReadRunParameters(options.common.fields, separator);
        switch (options.command) {
        case StudyCommand::Section:
            RunSection(options, parameters, separator, progress, result);
            break;
        case StudyCommand::Sweep:
            RunSweep(options, parameters, separator, progress, result);
            break;
        case StudyCommand::Lyapunov:
            RunLyapunovCommand(options, parameters, progress, result);
            break;
        }
        end.runError = result.error;
    } catch (const RunError& error) {
        end.runError = ErrorBoxText(error.Message());
    } catch (const OutputFailure& failure) {
        end.outputError = failure.what();
    } catch (const StudyUsageError& error) {
        progress.Finish();
        std::fprintf(stderr, "pendulum-plot: %s\nTry 'pendulum-plot %s --help' for more information.\n", error.what(),
                     StudyCommandName(options.command));
        return kExitUsage;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    progress.Finish();

    int status = outputs.Finish(end, [&result] {
        const PointCloud& cloud = result.points;
        const auto extent = [&cloud](AxisRange range) { return cloud.Empty() ? std::nullopt : std::optional(range); };
        return ScatterPlot(cloud.Points(), result.xLabel, result.yLabel,
                           PlotRange(result.xRange, extent(cloud.XExtent())),
                           PlotRange(result.yRange, extent(cloud.YExtent())));
    });
    const std::optional<std::string>& error = end.Error();
    const std::string line = "{\"command\":" + JsonString(StudyCommandName(options.command)) + result.json +
                             Member("error", error ? JsonString(*error) : std::string("null")) +
                             ",\"seconds\":" + JsonSeconds(seconds) + "}\n";
    if (!outputs.WriteSummary(line))
        status = kExitOutputFailed;
    return status;
}

}  // namespace pendulum
