// "pendulum-plot curve": a fold or a period doubling followed in two
// parameters.
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "pendulum/cli/command_options.h"
#include "pendulum/cli/command_table.h"
#include "pendulum/cli/grid_figure.h"
#include "pendulum/cli/json_text.h"
#include "pendulum/cli/orbit_output.h"
#include "pendulum/cli/study_command.h"
#include "pendulum/plot/colors.h"
#include "pendulum/qt/to_qt.h"
#include "pendulum/run/csv_rows.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/study/continuation.h"
#include "pendulum/study/period_detection.h"
#include "pendulum/study/study_request.h"

namespace pendulum {
namespace {

std::string FieldName(int field) { return std::string(kRunFields[static_cast<std::size_t>(field)].option); }

// Follows the field's real member pointer, so the index must lie in kRunFields and name a
// real-valued field.
double FieldValue(const RunParameters& parameters, int field)
{
    return parameters.*kRunFields[static_cast<std::size_t>(field)].real;
}

// The map's picture from its CSV, which must lie in the curve's plane.
StudyFigure MapFigure(const std::string& path, const ParameterWindow& x, const ParameterWindow& y)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw RunError("Cannot read '" + path + "': " + file.errorString().toStdString());
    std::string error;
    const std::optional<GridPicture> picture = ReadGridCsv(file, error);
    if (!picture)
        throw RunError("'" + path + "': " + error);
    // Only the fields and their order are compared, not the ranges: a map with x and y exchanged
    // is refused, while one that covers another part of the same plane is taken.
    if (picture->XAxis().field != x.field || picture->YAxis().field != y.field)
        throw RunError("'" + path + "' is a map of " + FieldName(picture->XAxis().field) + " and " +
                       FieldName(picture->YAxis().field) + ", the curve's plane is " + FieldName(x.field) + " and " +
                       FieldName(y.field));
    return picture->Figure();
}

// Stops the branch at its first special point of the kind.
struct Located {
    // Thrown out of the point callback, which returns nothing, and caught in Curve. As a type of
    // its own it cannot be mistaken for a RunError or an OrbitError, which pass by that catch.
    BranchPoint point;
};

// Works in two stages. A branch is followed along x, with y held, until a point of the wanted kind
// turns up; that point's orbit then starts the curve in the plane of x and y. Each curve point
// goes out as a CSV row and is kept for the figure; the figure and the JSON members are put
// together at the end.
void Curve(const CommandArguments& arguments, const RunParameters& parameters, TerminalProgress& progress,
           StudyResult& result)
{
    const ParameterWindow& x = *arguments.orbit.along;
    const ParameterWindow& y = *arguments.orbit.across;
    CurveOptions options;
    options.orbit = OrbitOptionsOf(arguments);
    options.kind = arguments.orbit.kind;
    options.xField = x.field;
    options.yField = y.field;
    options.xLow = x.low;
    options.xHigh = x.high;
    options.yLow = y.low;
    options.yHigh = y.high;
    options.firstStep = arguments.orbit.step;
    // Never below the first step: a step of 0.1 with a maxStep of 0.05 gives a largest step of
    // 0.1.
    options.largestStep = std::max(arguments.orbit.maxStep, arguments.orbit.step);
    options.maxPointsPerSide = arguments.orbit.maxPoints;
    // The request and the map file are looked at before the orbit search, so that a bad one fails
    // before the long computation. Without a given period the check is made for period 1.
    CheckCurveRequest(parameters, options, arguments.orbit.period.value_or(1));
    std::optional<StudyFigure> map;
    if (arguments.orbit.overFile)
        map = MapFigure(*arguments.orbit.overFile, x, y);

    // The point to start from: the first of the kind along --along.
    const StartingOrbit start = FindStartingOrbit(arguments, parameters, options.orbit);
    // The search shares the curve's orbit settings and step sizes, but only the x window bounds
    // it. The direction matters here alone, as the curve itself goes both ways.
    ContinuationOptions along;
    along.orbit = options.orbit;
    along.field = x.field;
    along.low = x.low;
    along.high = x.high;
    along.upward = arguments.orbit.upward;
    along.firstStep = options.firstStep;
    along.largestStep = options.largestStep;
    along.maxPointsPerBranch = arguments.orbit.maxPoints;
    std::optional<BranchPoint> located;
    try {
        FollowBranch(parameters, along, start.orbit, [&](const BranchPoint& point) {
            if (point.kind == options.kind)
                throw Located{point};
        });
    } catch (const Located& found) {
        located = found.point;
    }
    if (!located)
        throw OrbitError(std::string("The orbit of period ") + std::to_string(start.orbit.period) + " has no " +
                         (options.kind == BranchPointKind::kFold ? "fold" : "period doubling") + " along " +
                         FieldName(x.field) + " from " + ShortestText(FieldValue(parameters, x.field)) + " within " +
                         ShortestText(x.low) + ":" + ShortestText(x.high));
    // The parameters at which the located orbit exists: x moved to the found value, y and the rest
    // as given. The curve, the mark and the orbit in the JSON rest on these.
    RunParameters at = parameters;
    at.*kRunFields[static_cast<std::size_t>(x.field)].real = located->parameter;

    EmitIntegratorLine(result, options.orbit.integrator);
    // The column order here must match the order in which the callback below appends to row.
    Emit(result, std::string("side,index,x,y,") + kOrbitColumns + ",theta,omega\n");
    // Kept apart because each side runs outward from the start; point.side, 0 or 1, is the index.
    std::vector<QPointF> sides[2];
    std::string row;
    const CurveSummary summary = FollowSpecialCurve(at, options, located->orbit, [&](const CurvePoint& point) {
        row = std::to_string(point.side) + "," + std::to_string(point.index) + ",";
        AppendCsvNumber(row, point.x);
        row += ',';
        AppendCsvNumber(row, point.y);
        row += ',';
        AppendOrbitColumns(row, point.orbit);
        AppendPointColumns(row, point.orbit.points.front());
        Emit(result, row);
        sides[point.side].emplace_back(point.x, point.y);
        // Each side half the bar, filled as it nears the box's edge.
        const double share = std::max(std::fabs(point.x - located->parameter) / (x.high - x.low),
                                      std::fabs(point.y - FieldValue(at, y.field)) / (y.high - y.low));
        // With x over 1.0:2.0, a start at 1.5 and a point at 1.75, the x share is 0.25; if the y
        // share is smaller, side 0 shows 12 (12.5 cut) and side 1 shows 62. The cap keeps a point
        // beyond the box within its side's half.
        progress.Show(static_cast<int>(50 * point.side + 50 * std::min(share, 1.0)));
    });

    StudyFigure figure = map ? *map : StudyFigure{};
    // A map brings its own ranges and labels, so the axes then span the map, not the two windows.
    if (!map) {
        figure.xRange = {x.low, x.high};
        figure.yRange = {y.low, y.high};
        figure.xLabel = FieldWords(x.field);
        figure.yLabel = FieldWords(y.field);
    }
    // The map's title is read on the right before this assignment replaces it, so it survives as
    // the tail of the new one.
    figure.title =
        QStringLiteral("%1 of the period-%2 orbit; %3")
            .arg(options.kind == BranchPointKind::kFold ? QStringLiteral("folds") : QStringLiteral("period doublings"))
            .arg(start.orbit.period)
            .arg(map ? figure.title
                     : FigureTitle(parameters, options.orbit.integrator, options.orbit.phase, -1,
                                   {SweptRange{x.field, x.low, x.high}, SweptRange{y.field, y.low, y.high}}));
    // One line through both sides, from the far end of the second.
    StudyFigure::Curve curve;
    curve.color = ToQColor(kCurveColor);
    // Reversing side 1 makes the line run on through the start: with side 1 as a, b, c and side 0
    // as d, e the order is c, b, a, d, e.
    curve.points.assign(sides[1].rbegin(), sides[1].rend());
    curve.points.insert(curve.points.end(), sides[0].begin(), sides[0].end());
    figure.curves.push_back(std::move(curve));
    figure.marks.push_back({QPointF(located->parameter, FieldValue(at, y.field)), ToQColor(kFigureMark), false});
    result.grid = figure;
    result.json = Member("kind", JsonString(BranchPointWords(options.kind))) +
                  Member("x", JsonString(FieldName(x.field))) + Member("y", JsonString(FieldName(y.field))) +
                  Member("located", JsonNumber(located->parameter)) + Member("start", OrbitObject(located->orbit, at)) +
                  GuessMembers(start) + Member("points", summary.points) +
                  Member("ends", "[" + JsonString(summary.ends[0]) + "," + JsonString(summary.ends[1]) + "]") +
                  Member("phase", options.orbit.phase) + IntegratorMembers(options.orbit.integrator);
}

}  // namespace

// Built on the first call and the same object from then on, so its address can stand in the
// command table.
const CommandDescriptor& CurveCommand()
{
    // Static because the descriptor keeps its address in the option list and outlives this call.
    static const OptionSpec over = OverOption("a map's CSV (\"map\" with --csv, over the same two\n"
                                              "parameters) whose picture the curve is drawn over");
    static const CommandDescriptor command{
        .name = "curve",
        .summary = "a fold or a period doubling followed in two parameters",
        .usage = "--along FIELD=LOW:HIGH --across FIELD=LOW:HIGH [--kind doubling|fold] [options]",
        .about = R"(Follows a fold or a period doubling (--kind) in two parameters: first the
orbit that "orbit" finds is followed along --along, as "branch" does, to the
first point of that kind; from there the points where the orbit of that
period has a multiplier of +1 (fold) or -1 (doubling) are followed as a curve
in the plane of --along (x) and --across (y), both ways, until each side
leaves the box the two windows make or Newton no longer holds. A doubling's
curve bounds the region where the orbit of twice the period is the
attractor: drawn over a map of the same plane (--over), it lies on the edge
between the map's colours for the two periods.
CSV: side,index,x,y,period,turns,stability,mu1,mu1i,mu2,mu2i,theta,omega,
one row per point of the curve (side 0 and 1: its two ways from the start,
index 0), with the orbit's first section point. The JSON line: kind, the
located start and its orbit, points, why each side ended.
Default: --skip-periods 100 --periods 128.
)",
        .options = StudyOptions({&kAlongOption, &kAcrossOption, &kKindOption, &kDirectionOption, &kOrbitPeriodOption,
                                 &kGuessOption, &kStepOption, &kMaxStepOption, &kMaxPointsOption, &kPhaseOption,
                                 &kPeriodToleranceOption, &over}),
        .notes = StudyNotes(),
        .defaults =
            [](CommandArguments& arguments) {
                // The about text gives these two numbers by hand, so a change to kOrbitLength
                // needs one there too.
                arguments.section.skipPeriods = kOrbitLength.skipPeriods;
                arguments.section.periods = kOrbitLength.periods;
            },
        .check =
            [](const CommandArguments& arguments, std::string& error) {
                // Curve dereferences both windows, so a command line that lacks either must be
                // refused here.
                if (!arguments.orbit.along || !arguments.orbit.across) {
                    error = "curve needs --along FIELD=LOW:HIGH and --across FIELD=LOW:HIGH";
                    return false;
                }
                return true;
            },
        .run = [](const CommandArguments& arguments) { return RunStudyCommand("curve", arguments, Curve); },
    };
    return command;
}

}  // namespace pendulum
