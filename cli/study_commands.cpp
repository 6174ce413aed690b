/*
 * Runs the study commands: a section, a sweep of one field, Lyapunov exponents, and a map or basin
 * over a grid of two fields. RunStudyCommand opens the outputs, reads the run parameters and
 * dispatches to one function per kind of study, which reads its own options, checks the length,
 * emits CSV rows and fills a StudyResult. Sweeps and grids compute each value or cell separately
 * through RunOrdered and merge it in a delivery callback, where the counts and the CSV are
 * touched. Afterwards the StudyResult becomes the figure and the JSON summary. Bad options surface
 * as StudyUsageError, failures of the simulation as RunError.
 */
#include "cli/study_commands.h"

#include <QImage>
#include <QPointF>
#include <QString>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_outputs.h"
#include "run/csv_rows.h"
#include "cli/exit_status.h"
#include "cli/grid_figure.h"
#include "cli/json_text.h"
#include "cli/point_cloud.h"
#include "cli/study_figure.h"
#include "cli/terminal_progress.h"
#include "run/error_box_text.h"
#include "pendulum/study/sweep.h"
#include "pendulum/sim/run_errors.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/study/cell_outcome.h"
#include "pendulum/study/period_detection.h"
#include "pendulum/study/lyapunov.h"
#include "pendulum/study/section.h"

namespace pendulum {
namespace {

// What every study command produces: CSV rows (written as they come),
// points to plot, a summary.
struct StudyResult {
    // Borrowed from the CommandOutputs of RunStudyCommand, which outlives the result; null when
    // there is no CSV to write.
    OutputFile* csv = nullptr;
    // Kept only for a figure: without one, memory stays flat however long
    // the command runs.
    bool keepPoints = false;
    PointCloud points;
    QString title;
    QString xLabel;
    QString yLabel;
    // Equal ends leave the choice to PlotRange, which then takes the extent of the points.
    AxisRange xRange;
    AxisRange yRange;
    bool xTicksAtPi = false;
    StudyFigure::Style style = StudyFigure::Style::Dots;
    std::optional<StudyFigure> grid;  // a map's or a basin's picture, whole
    std::string json;  // the members of the summary after "command"
    // Set by a study that failed but could still build its summary; RunStudyCommand copies it into
    // the end of the command.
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

// The study commands' own numbers are read with "." always: a script must
// not change meaning with the user's locale. Unreadable ones are usage
// errors.
double ReadStudyReal(const std::string& text, const char* option)
{
    try {
        // A RunError from the reader is turned into a usage error, so a mistyped option ends with
        // the usage status and not as a failed run.
        return StoreDouble(TextToReal(text, "."));
    } catch (const RunError&) {
        throw StudyUsageError(std::string("option '") + option + "' needs a number, not '" + text + "'");
    }
}

// Reads 32 bits but returns 64, so callers can add two counts, such as skipped and recorded
// periods, without overflow.
std::int64_t ReadCount(const std::string& text, const char* option, std::int64_t minimum)
{
    std::int32_t value = 0;
    try {
        value = TextToInteger(text);
    } catch (const RunError&) {
        throw StudyUsageError(std::string("option '") + option + "' needs a whole number, not '" + text + "'");
    }
    // The minimum differs by option: 0 for skipped periods, 1 for recorded ones, which also keeps
    // the progress totals from being 0.
    if (value < minimum)
        throw StudyUsageError(std::string("option '") + option + "' must be at least " + std::to_string(minimum) +
                              ", not '" + text + "'");
    return value;
}

Integrator ReadIntegrator(const StudyOptions& options)
{
    Integrator integrator;
    // Dereferenced without a test, so the name must have been accepted before the options get
    // here.
    integrator.kind = *IntegratorNamed(options.integrator);
    // Both settings are read whichever integrator is chosen; an unreadable one is refused even if
    // it would not be used.
    integrator.stepsPerPeriod =
        static_cast<std::int32_t>(ReadCount(options.stepsPerPeriod, "--steps-per-period", kMinStepsPerPeriod));
    integrator.tolerance = ReadStudyReal(options.tolerance, "--tolerance");
    // Written as a negation so that a NaN, for which both comparisons are false, is refused as
    // well.
    if (!(integrator.tolerance >= kMinTolerance && integrator.tolerance < 1))
        throw StudyUsageError("option '--tolerance' needs a number from 1e-15 up to 1, not '" + options.tolerance +
                              "'");
    return integrator;
}

// Checks up front that periods drive periods at this frequency are a
// sensible number of steps: not none, not endless, not absurdly many.
void CheckStudyLength(double driveFrequency, std::int64_t periods, const Integrator& integrator)
{
    // The exact step is the yardstick for every integrator: a drive period
    // shorter than it, or a study longer than 2^40 of them, is a typo.
    const double exactStepsPerPeriod = static_cast<double>(DrivePeriod(driveFrequency) / kTimeStep);
    // For Rk4 the larger count is used. A drive period of 10 units holds 100000 exact steps of
    // 0.0001, so 200 Rk4 steps per period still count as 100000, and 500 periods as 5e7, far below
    // the limit.
    const double stepsPerPeriod = integrator.kind == IntegratorKind::Rk4
                                      ? std::max<double>(exactStepsPerPeriod, integrator.stepsPerPeriod)
                                      : exactStepsPerPeriod;
    const double steps = stepsPerPeriod * static_cast<double>(periods);
    // The tests for finite values are needed besides the limit, because a NaN is not greater than
    // anything and would pass it.
    if (driveFrequency == 0 || !std::isfinite(exactStepsPerPeriod) || !std::isfinite(steps) ||
        steps > kMaxStudySteps)
        throw StudyUsageError("a drive frequency of " + JsonNumber(driveFrequency) + " makes " +
                              std::to_string(periods) + " drive periods last " +
                              (std::isfinite(steps) && std::isfinite(exactStepsPerPeriod)
                                   ? JsonNumber(std::floor(steps))
                                   : std::string("endless")) +
                              " steps, more than 2^40");
    // A period of 0.00005 units is half a step, so it is refused here even though the total above
    // is small.
    if (exactStepsPerPeriod < 1)
        throw StudyUsageError("a drive frequency of " + JsonNumber(driveFrequency) +
                              " makes a drive period shorter than one time step of 0.0001");
}

// Studies call this without asking whether a CSV is wanted.
void Emit(const StudyResult& result, std::string_view text)
{
    if (result.csv)
        result.csv->Write(text);
}

void EmitRow(const StudyResult& result, std::initializer_list<double> numbers, std::int64_t leading)
{
    // Spares the formatting of a row that has nowhere to go.
    if (!result.csv)
        return;
    std::string row;
    AppendCsvRow(row, leading, numbers);
    result.csv->Write(row);
}

// Each member brings its leading comma, so a study joins them with + and RunStudyCommand puts the
// result right after the command's name. This overload inserts its value unquoted: text has to
// pass through JsonString first.
std::string Member(const char* name, const std::string& value) { return ",\"" + std::string(name) + "\":" + value; }
std::string Member(const char* name, double value) { return Member(name, JsonNumber(value)); }
std::string Member(const char* name, std::int64_t value) { return Member(name, std::to_string(value)); }

// Turns the option texts into numbers; the first unreadable or too small one throws
// StudyUsageError. The periods are at least 1, so a section has something to record.
SectionOptions ReadSectionOptions(const StudyOptions& options)
{
    SectionOptions section;
    section.phase = ReadStudyReal(options.phase, "--phase");
    section.skipPeriods = ReadCount(options.skipPeriods, "--skip-periods", 0);
    section.periods = ReadCount(options.periods, "--periods", 1);
    return section;
}

void CheckSectionLength(const RunParameters& parameters, const SectionOptions& section, const Integrator& integrator)
{
    // The skipped periods cost as many steps as the recorded ones, so both count towards the
    // limit.
    CheckStudyLength(parameters.driveFrequency, section.skipPeriods + section.periods, integrator);
}

// What made the numbers, as the first line of the CSV and in the summary.
void EmitIntegratorLine(const StudyResult& result, const Integrator& integrator)
{
    Emit(result, "# integrator: " + IntegratorDescription(integrator) + "\n");
}

std::string IntegratorMembers(const Integrator& integrator)
{
    std::string members = Member("integrator", JsonString(IntegratorName(integrator.kind)));
    // Names a setting just for the integrator that uses it, so the summary does not suggest that
    // an unused value shaped the numbers.
    if (integrator.kind == IntegratorKind::Rk4)
        members += Member("stepsPerPeriod", static_cast<std::int64_t>(integrator.stepsPerPeriod));
    if (integrator.kind == IntegratorKind::Adaptive)
        members += Member("tolerance", integrator.tolerance);
    return members;
}

QString Number(double value) { return QString::number(value, 'g', 6); }

// A swept field and its range, for the title.
struct SweptRange {
    // An index into kRunFields, compared there by member pointer when the title is built.
    int field = 0;
    double first = 0;
    double last = 0;
};

// The figure's title line: the parameters that shape the attractor, a swept
// one as its range.
QString FigureTitle(const RunParameters& parameters, const Integrator& integrator, std::optional<double> phase,
                    std::int64_t transient, std::initializer_list<SweptRange> swept = {})
{
    // Looks for the parameter among the swept ranges by comparing member pointers. A sweep of the
    // drive frequency from 0.1 to 0.5 shows "f = 0.1 to 0.5"; a field that is not swept shows its
    // single value.
    const auto value = [&](const char* symbol, double RunParameters::*member) {
        for (const SweptRange& range : swept) {
            if (kRunFields[static_cast<std::size_t>(range.field)].real == member)
                return QStringLiteral("%1 = %2 to %3").arg(QLatin1String(symbol), Number(range.first),
                                                           Number(range.last));
        }
        return QStringLiteral("%1 = %2").arg(QLatin1String(symbol), Number(parameters.*member));
    };
    QString title = value("A", &RunParameters::forceAmplitude) + QStringLiteral(", ") +
                    value("q", &RunParameters::qualityFactor) + QStringLiteral(", ") +
                    value("f", &RunParameters::driveFrequency);
    if (phase)
        title += QStringLiteral(", phase = %1").arg(Number(*phase));
    title += QStringLiteral(", transient %1 periods, %2")
                 .arg(transient)
                 .arg(QString::fromStdString(IntegratorDescription(integrator)));
    return title;
}

// Streams each section point to the CSV as it comes, so that memory does not grow with the number
// of periods unless a figure is wanted.
void RunSection(const StudyOptions& options, const RunParameters& parameters, TerminalProgress& progress,
                StudyResult& result)
{
    const SectionOptions section = ReadSectionOptions(options);
    const Integrator integrator = ReadIntegrator(options);
    // Has to come before the first Emit: a refused study then leaves no header in the CSV.
    CheckSectionLength(parameters, section, integrator);
    EmitIntegratorLine(result, integrator);
    Emit(result, "period,theta,omega\n");
    result.title = FigureTitle(parameters, integrator, section.phase, section.skipPeriods);
    result.xLabel = QStringLiteral("theta (rad)");
    result.yLabel = QStringLiteral("omega (rad per unit of time)");
    // A full turn, given explicitly so that the axis stays the same however few angles the points
    // cover.
    result.xRange = {-static_cast<double>(kPi), static_cast<double>(kPi)};
    result.xTicksAtPi = true;
    const std::int64_t total = section.skipPeriods + section.periods;
    std::int64_t count = 0;
    // A failure part of the way through keeps the rows already written; the summary below reports
    // the count reached and RunStudyCommand the error.
    try {
        RunSectionStudy(
            parameters, section, integrator, MakePendulumState(parameters),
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
                  Member("skipPeriods", section.skipPeriods) + Member("periods", section.periods) +
                  IntegratorMembers(integrator);
}

// One swept value's rows and points, computed on a worker thread, and the
// state it ended in, for the next value of a continuation.
struct SweepValueResult {
    // Finished CSV text, so that delivery has just to write it out and the formatting is done
    // along with the computation.
    std::string rows;
    std::vector<QPointF> points;
    // Counted on its own because points stays empty when no figure is wanted.
    std::int64_t pointCount = 0;
    // Holds the final state only if the study returned; after an error it is still the default,
    // and RunSweep does not use it.
    PendulumState end;
    std::optional<std::string> error;
};

struct SweepPlan {
    // The plan is passed to RunSweepValue as const and shared by all values; each one changes its
    // own copy of these parameters.
    RunParameters parameters;
    int field = 0;
    SweepRange range;
    SectionOptions section;
    Integrator integrator;
    double periodTolerance = 0;
    bool keepPoints = false;
};

// Computes one swept value without touching any shared result. An empty from starts the pendulum
// from the fields, otherwise from the state given. A failure is returned in the error member, so
// that one bad value does not end the sweep.
SweepValueResult RunSweepValue(const SweepPlan& plan, std::int64_t index, const std::optional<PendulumState>& from)
{
    SweepValueResult value;
    RunParameters swept = plan.parameters;
    const double x = SweepValue(plan.range, index);
    SetRealField(swept, plan.field, x);
    std::vector<SectionPoint> points;
    try {
        // The starting state is made from the swept copy, so a swept field that shapes the start
        // takes effect. If the study throws, the points recorded so far stay in the list and are
        // still written out.
        value.end = RunSectionStudy(
            swept, plan.section, plan.integrator, from.value_or(MakePendulumState(swept)),
            [&](const SectionPoint& point) { points.push_back(point); }, [](std::int64_t) {});
    } catch (const RunError& error) {
        value.error = ErrorBoxText(error.Message());
    }
    // The cycle stands on every row of this value but can be told only from the whole list, which
    // is why the points are gathered before any row is formatted.
    const int cycle = DetectPeriod(points, kMaxDetectedPeriod, plan.periodTolerance);
    for (const SectionPoint& point : points) {
        // Follows the header in RunSweep: index, value, continued as 1 or 0, cycle, period, theta,
        // omega. The counts are cast because the list holds doubles.
        AppendCsvRow(value.rows, index,
                     {x, from ? 1.0 : 0.0, static_cast<double>(cycle), static_cast<double>(point.period),
                      point.theta, point.omega});
        if (plan.keepPoints)
            value.points.emplace_back(x, point.omega);
    }
    value.pointCount = static_cast<std::int64_t>(points.size());
    return value;
}

void RunSweep(const StudyOptions& options, const RunParameters& parameters, TerminalProgress& progress,
              StudyResult& result)
{
    SweepPlan plan;
    plan.parameters = parameters;
    plan.field = options.sweepField;
    plan.section = ReadSectionOptions(options);
    plan.integrator = ReadIntegrator(options);
    plan.periodTolerance = ReadStudyReal(options.periodTolerance, "--period-tolerance");
    plan.keepPoints = result.keepPoints;
    try {
        // The range is read with "." like the command's other numbers, and a malformed one is
        // reported as a usage error naming the option.
        plan.range = ParseSweepRange(options.sweepRange, ".");
    } catch (const RunError& error) {
        throw StudyUsageError("option '--sweep': " + error.Message());
    }
    const SweepRange& range = plan.range;
    // A half-open range of indices into the whole sweep, so index and value mean the same in each
    // shard's file.
    const IndexRange shard = ShardOf(range.count, options.shard, options.shards);
    // When the drive frequency itself is swept, the length of a period changes from value to
    // value, and the fixed parameters say nothing about it.
    if (kRunFields[static_cast<std::size_t>(options.sweepField)].real == &RunParameters::driveFrequency) {
        // The ends of the range have the longest periods, unless it passes 0,
        // where that value fails on its own.
        for (const double end : {range.start, SweepValue(range, range.count - 1)}) {
            // CheckStudyLength refuses a frequency of 0 outright, which would reject the whole
            // sweep for the sake of one value.
            if (end != 0) {
                RunParameters atEnd = parameters;
                atEnd.driveFrequency = end;
                CheckSectionLength(atEnd, plan.section, plan.integrator);
            }
        }
    } else {
        CheckSectionLength(parameters, plan.section, plan.integrator);
    }
    // A continuation is a chain: each value waits for the one before.
    const bool continued = options.continuation != Continuation::None;
    // With no --jobs the largest int is passed, and EffectiveJobs settles the number from it and
    // from the count of values in this shard.
    const int jobs = continued ? 1
                               : EffectiveJobs(options.jobs.value_or(std::numeric_limits<int>::max()),
                                               shard.end - shard.begin);

    // Only the first shard writes the heading lines, so the files of all shards joined in order
    // make one CSV.
    if (options.shard == 1) {
        EmitIntegratorLine(result, plan.integrator);
        Emit(result, "index,value,continued,cycle,period,theta,omega\n");
    }
    const std::string_view fieldName = kRunFields[static_cast<std::size_t>(options.sweepField)].option;
    // The field in words, as its help text has it ("force amplitude").
    const std::string_view words = kRunFields[static_cast<std::size_t>(options.sweepField)].description;
    result.xLabel = QString::fromLatin1(words.data(), static_cast<qsizetype>(words.size()));
    result.yLabel = QStringLiteral("omega at the section (rad per unit of time)");
    // The axis needs some width: with start and stop both 2 it runs from 2 to 3, as equal ends
    // would read as no range given.
    result.xRange = {range.start, range.stop > range.start ? range.stop : range.start + 1};
    // The title names the last value actually swept, which need not be the stop that was asked
    // for, and covers the whole range even in a shard.
    result.title = FigureTitle(parameters, plan.integrator, plan.section.phase, plan.section.skipPeriods,
                               {SweptRange{plan.field, range.start, SweepValue(range, range.count - 1)}});

    std::int64_t points = 0;
    std::int64_t failed = 0;
    std::int64_t done = 0;
    const std::int64_t values = shard.end - shard.begin;
    // Merges one finished value into the result, for the chain and for the parallel run alike. The
    // rows go out before the error is looked at, so a value that failed late keeps the points it
    // had.
    const auto deliver = [&](std::int64_t index, SweepValueResult&& value) {
        Emit(result, value.rows);
        points += value.pointCount;
        for (const QPointF& point : value.points)
            result.points.Add(point.x(), point.y());
        if (value.error) {
            ++failed;
            // The progress display shares stderr with the message, so it is ended first; the Show
            // below starts it again.
            progress.Finish();
            std::fprintf(stderr, "value %.17g: %s\n", SweepValue(range, index), value.error->c_str());
        }
        // Counts failed values as done too: 3 of 8 shows 37 percent.
        progress.Show(static_cast<int>(++done * 100 / std::max<std::int64_t>(values, 1)));
    };
    if (continued) {
        // Each value starts where the one before ended, in the order asked
        // for; after a failure the chain starts afresh from the fields.
        const bool up = options.continuation == Continuation::Up;
        // Empty at first, so each shard starts its own chain from the fields; a continuation split
        // into shards is not one unbroken chain.
        std::optional<PendulumState> from;
        for (std::int64_t k = 0; k < values; ++k) {
            // For a shard of indices 0 to 3 a downward chain visits 3, 2, 1, 0, and its rows are
            // written in that order.
            const std::int64_t index = up ? shard.begin + k : shard.end - 1 - k;
            SweepValueResult value = RunSweepValue(plan, index, from);
            // After a failure the next value gets no state, and its rows show 0 in the continued
            // column.
            from = value.error ? std::nullopt : std::optional(value.end);
            deliver(index, std::move(value));
        }
    } else {
        // The work reads the plan and returns its own result; the totals and the CSV are changed
        // in deliver alone, which keeps the workers apart.
        RunOrdered(
            shard, jobs, [&](std::int64_t index) { return RunSweepValue(plan, index, std::nullopt); }, deliver);
    }
    // "values" counts the whole sweep, while "first" and "end" mark this shard's part, the end not
    // included.
    result.json = Member("field", JsonString(fieldName)) + Member("values", range.count) +
                  Member("shard", JsonString(std::to_string(options.shard) + "/" + std::to_string(options.shards))) +
                  Member("first", shard.begin) + Member("end", shard.end) + Member("points", points) +
                  Member("failed", failed) + Member("jobs", static_cast<std::int64_t>(jobs)) +
                  Member("continue", continued ? JsonString(options.continuation == Continuation::Up ? "up" : "down")
                                               : std::string("null")) +
                  IntegratorMembers(plan.integrator);
    // Single failures did not stop the sweep, but they still make the command as a whole end with
    // an error.
    if (failed > 0)
        result.error = std::to_string(failed) + " of the swept values failed.";
}

// Writes a running estimate of the exponents and takes the last one as the result. The options are
// all read before the first Emit, so a bad one leaves the CSV without a header.
void RunLyapunovCommand(const StudyOptions& options, const RunParameters& parameters, TerminalProgress& progress,
                        StudyResult& result)
{
    LyapunovOptions lyapunov;
    lyapunov.skipPeriods = ReadCount(options.skipPeriods, "--skip-periods", 0);
    lyapunov.periods = ReadCount(options.periods, "--periods", 1);
    const Integrator integrator = ReadIntegrator(options);
    CheckStudyLength(parameters.driveFrequency, lyapunov.skipPeriods + lyapunov.periods, integrator);
    lyapunov.renormalizeEvery =
        static_cast<std::int32_t>(ReadCount(options.renormalizeEvery, "--renormalize-every", 1));
    EmitIntegratorLine(result, integrator);
    Emit(result, "period,time,largest,sum\n");
    result.title = FigureTitle(parameters, integrator, std::nullopt, lyapunov.skipPeriods);
    result.xLabel = QStringLiteral("drive periods");
    result.yLabel = QStringLiteral("largest exponent (per unit of time)");
    // For a line RunStudyCommand hands yRange on as it is, without widening it to the extent of
    // the points.
    result.style = StudyFigure::Style::Line;

    // Outlives the study so that the summary has the latest estimate even when the run fails
    // midway.
    LyapunovEstimate last;
    try {
        RunLyapunovStudy(parameters, lyapunov, integrator, [&](const LyapunovEstimate& estimate) {
            EmitRow(result, {estimate.time, estimate.largest, estimate.sum}, estimate.period);
            if (result.keepPoints)
                result.points.Add(static_cast<double>(estimate.period), estimate.largest);
            // Measured against the recorded periods without the skipped ones: an estimate at
            // period 125 of 500 shows 25 percent.
            progress.Show(static_cast<int>(estimate.period * 100 / lyapunov.periods));
            last = estimate;
        });
    } catch (const RunError& error) {
        result.error = ErrorBoxText(error.Message());
    }
    const double period = static_cast<double>(DrivePeriod(parameters.driveFrequency));
    // An exponent per unit of time times the drive period gives it per period: 0.1 with a period
    // of 10 is 1. "periods" is how far the estimates came, not the number asked for.
    result.json = Member("largest", last.largest) + Member("largestPerPeriod", last.largest * period) +
                  Member("sum", last.sum) + Member("sumExpected", ExpectedExponentSum(parameters, integrator)) +
                  Member("periods", last.period) + Member("time", last.time) + Member("drivePeriod", period) +
                  IntegratorMembers(integrator);
}

// A map or a basin picture: a grid of runs, each classified by its section.
struct GridPlan {
    GridKind kind = GridKind::Map;
    RunParameters parameters;
    GridAxis x;
    GridAxis y;
    SectionOptions section;
    Integrator integrator;
    double periodTolerance = 0;
    // 0 means that no exponents are computed; a given option is at least 1.
    std::int64_t lyapunovPeriods = 0;
};

GridCell RunGridCell(const GridPlan& plan, std::int64_t cellIndex)
{
    GridCell cell;
    // Cells are numbered row by row: with 3 columns, cell 7 is row 2, column 1.
    cell.iy = cellIndex / plan.x.count;
    cell.ix = cellIndex % plan.x.count;
    cell.x = plan.x.Value(cell.ix);
    cell.y = plan.y.Value(cell.iy);
    RunParameters parameters = plan.parameters;
    // Set on a copy and before the pendulum's state is made, so axes over starting values work
    // like any other field.
    SetRealField(parameters, plan.x.field, cell.x);
    SetRealField(parameters, plan.y.field, cell.y);
    std::vector<SectionPoint> points;
    try {
        RunSectionStudy(
            parameters, plan.section, plan.integrator, MakePendulumState(parameters),
            [&](const SectionPoint& point) { points.push_back(point); }, [](std::int64_t) {});
        cell.outcome = ClassifyCell(points, plan.periodTolerance);
        // A cycle of 0 means that no period was found. The second, longer study is spent on those
        // cells alone, and just when it was asked for.
        if (cell.outcome.cycle == 0 && plan.lyapunovPeriods > 0) {
            LyapunovOptions lyapunov;
            lyapunov.skipPeriods = plan.section.skipPeriods;
            lyapunov.periods = plan.lyapunovPeriods;
            cell.lyapunov = RunLyapunovStudy(parameters, lyapunov, plan.integrator, [](const LyapunovEstimate&) {})
                                .largest;
        }
    } catch (const RunError&) {
        // Also reached when the second study fails after the cell was classified; the outcome is
        // reset so that nothing of the earlier result is left beside the failure mark.
        cell.outcome = CellOutcome{};
        cell.outcome.cycle = kFailedCell;
    }
    return cell;
}

GridAxis ReadGridAxis(int field, const std::string& spec)
{
    std::string error;
    const std::optional<GridAxis> axis = ParseGridAxis(field, spec, error);
    // ParseGridAxis reports through its return value; from here on a bad axis travels as a usage
    // error like the other options.
    if (!axis)
        throw StudyUsageError(error);
    return *axis;
}

void RunGrid(const StudyOptions& options, const RunParameters& parameters, TerminalProgress& progress,
             StudyResult& result)
{
    GridPlan plan;
    // Just the map and basin cases of RunStudyCommand lead here, so whatever is not a map is a
    // basin.
    plan.kind = options.command == StudyCommand::Map ? GridKind::Map : GridKind::Basin;
    plan.parameters = parameters;
    plan.x = ReadGridAxis(options.xField, options.xGrid);
    plan.y = ReadGridAxis(options.yField, options.yGrid);
    plan.section = ReadSectionOptions(options);
    plan.integrator = ReadIntegrator(options);
    plan.periodTolerance = ReadStudyReal(options.periodTolerance, "--period-tolerance");
    // An empty text means that the option was not given and leaves the count at 0.
    if (!options.lyapunovPeriods.empty())
        plan.lyapunovPeriods = ReadCount(options.lyapunovPeriods, "--lyapunov", 1);
    // Every cell is checked as the one with the longest drive period.
    RunParameters longest = parameters;
    for (const GridAxis* axis : {&plan.x, &plan.y}) {
        // The frequency nearest to 0 has the longest period: an axis from 0.5 to 0.1 is checked at
        // 0.1. An axis that ends at 0 is refused as a whole, unlike a sweep, which lets that one
        // value fail.
        if (kRunFields[static_cast<std::size_t>(axis->field)].real == &RunParameters::driveFrequency)
            longest.driveFrequency = std::min(std::fabs(axis->first), std::fabs(axis->last)) == 0
                                         ? 0
                                         : std::min(std::fabs(axis->first), std::fabs(axis->last));
    }
    CheckSectionLength(longest, plan.section, plan.integrator);
    // Shards are cut between rows, so a row is never split. With 3 columns, rows 2 to 4, the end
    // excluded, are cells 6 to 12.
    const IndexRange rows = ShardOf(plan.y.count, options.shard, options.shards);
    const IndexRange cells{rows.begin * plan.x.count, rows.end * plan.x.count};
    const std::int64_t cellCount = cells.end - cells.begin;
    const int jobs = EffectiveJobs(options.jobs.value_or(std::numeric_limits<int>::max()), cellCount);

    result.title = FigureTitle(parameters, plan.integrator, plan.section.phase, plan.section.skipPeriods,
                               {SweptRange{plan.x.field, plan.x.first, plan.x.last},
                                SweptRange{plan.y.field, plan.y.first, plan.y.last}});
    // The header goes into the first shard's file alone; a second one would end up in the middle
    // of the joined CSV.
    if (options.shard == 1) {
        const std::string integratorLine = "# integrator: " + IntegratorDescription(plan.integrator) + "\n";
        Emit(result, GridHeader(plan.kind, plan.x, plan.y, integratorLine, result.title));
    }
    std::vector<GridCell> kept;
    // Cells per class, with 0 and kFailedCell as classes of their own; the map keeps them in
    // ascending order for the summary.
    std::map<int, std::int64_t> cycles;
    std::int64_t done = 0;
    RunOrdered(
        cells, jobs, [&](std::int64_t index) { return RunGridCell(plan, index); },
        [&](std::int64_t, GridCell&& cell) {
            std::string row;
            AppendGridRow(row, cell);
            Emit(result, row);
            ++cycles[cell.outcome.cycle];
            // The rows are already on their way to the CSV, so the cells are kept in memory for a
            // figure only.
            if (result.keepPoints)
                kept.push_back(cell);
            progress.Show(static_cast<int>(++done * 100 / std::max<std::int64_t>(cellCount, 1)));
        });
    // Set even when no cells were kept, and it makes RunStudyCommand use this figure instead of
    // the point cloud.
    result.grid = GridFigure(plan.kind, plan.x, plan.y, kept, result.title);
    std::string classes;
    // Builds the inside of a JSON object, such as "0":12,"1":88. The cycles are quoted because
    // JSON keys must be strings; the braces are added below.
    for (const auto& [cycle, count] : cycles) {
        if (!classes.empty())
            classes += ',';
        classes += JsonString(std::to_string(cycle));
        classes += ':';
        classes += std::to_string(count);
    }
    // "cells" counts the whole grid; "firstRow" and "endRow" tell which rows this shard computed.
    result.json = Member("x", JsonString(plan.x.Spec())) + Member("y", JsonString(plan.y.Spec())) +
                  Member("cells", plan.x.count * plan.y.count) +
                  Member("shard", JsonString(std::to_string(options.shard) + "/" + std::to_string(options.shards))) +
                  Member("firstRow", rows.begin) + Member("endRow", rows.end) + Member("cycles", "{" + classes + "}") +
                  Member("jobs", static_cast<std::int64_t>(jobs)) + IntegratorMembers(plan.integrator);
}

}  // namespace

// Returns the exit status. A usage error leaves early, without figure or summary, while run and
// output errors are collected in end and still go through both.
int RunStudyCommand(const StudyOptions& options)
{
    CommandOutputs outputs;
    const PlotOptions& common = options.common;
    // Opened ahead of the study, so that an output that cannot be opened is found before the
    // computing time is spent.
    if (const std::optional<int> failed = outputs.Open(common.csvFile, common.pngFile, common.svgFile, common.pdfFile))
        return *failed;

    // The field texts use "." unless the command line says otherwise: a
    // script must not change meaning with the user's locale.
    const std::string separator = options.common.decimalSeparator.value_or(".");
    TerminalProgress progress(stderr);
    StudyResult result;
    result.csv = outputs.Csv();
    // Any one of the three figure files is reason enough to keep the points.
    result.keepPoints = common.pngFile || common.svgFile || common.pdfFile;
    // Stands in until the study sets its own title, so a run that fails while reading its fields
    // still has one.
    result.title = QString::fromLatin1(StudyCommandName(options.command));
    CommandEnd end;
    const auto start = std::chrono::steady_clock::now();
    try {
        // Inside the try because an unreadable field throws RunError, which is reported like a
        // failure of the run itself.
        const RunParameters parameters = ReadRunParameters(options.common.fields, separator);
        switch (options.command) {
        case StudyCommand::Section:
            RunSection(options, parameters, progress, result);
            break;
        case StudyCommand::Sweep:
            RunSweep(options, parameters, progress, result);
            break;
        case StudyCommand::Lyapunov:
            RunLyapunovCommand(options, parameters, progress, result);
            break;
        case StudyCommand::Map:
        case StudyCommand::Basin:
            RunGrid(options, parameters, progress, result);
            break;
        }
        // Picks up errors that a study caught itself; those that escaped it arrive in the handlers
        // below.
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
    // Stops the clock before the figure is drawn and the files are finished.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    progress.Finish();

    int status = outputs.FinishWithFigure(end, [&result, &common] {
        // Maps and basins bring a whole figure, of which --size can change the size; the other
        // studies have theirs put together from the point cloud.
        if (result.grid) {
            StudyFigure figure = *result.grid;
            if (common.figureSize)
                figure.size = QSize(common.figureSize->width, common.figureSize->height);
            return figure;
        }
        const PointCloud& cloud = result.points;
        // With no points the extents mean nothing, so PlotRange is told that there is none and
        // uses its default range.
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
        if (common.figureSize)
            figure.size = QSize(common.figureSize->width, common.figureSize->height);
        return figure;
    });
    const std::optional<std::string>& error = end.Error();
    // The members in result.json begin with a comma, and the string is empty if the study threw
    // before building it, so the line stays valid JSON either way.
    const std::string line = "{\"command\":" + JsonString(StudyCommandName(options.command)) + result.json +
                             Member("error", error ? JsonString(*error) : std::string("null")) +
                             ",\"seconds\":" + JsonSeconds(seconds) + "}\n";
    // A lost summary overrides the status from the outputs, even one that already reported a
    // failed run.
    if (!outputs.WriteSummary(line))
        status = kExitOutputFailed;
    return status;
}

}  // namespace pendulum
