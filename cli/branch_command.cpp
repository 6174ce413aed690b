// "pendulum-plot branch": a branch of periodic orbits followed in one
// parameter, its folds and doublings located, a cascade's branches taken.
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "pendulum/cli/command_options.h"
#include "pendulum/cli/command_table.h"
#include "pendulum/cli/json_text.h"
#include "pendulum/cli/orbit_output.h"
#include "pendulum/cli/point_cloud.h"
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

// A sweep's points from its CSV (index,value,continued,cycle,period,theta,
// omega): value and omega, as its figure plots them.
PointCloud ReadSweepPoints(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    // An unreadable file ends the command with the system's own reason in the message.
    if (!file.open(QIODevice::ReadOnly))
        throw RunError("Cannot read '" + path + "': " + file.errorString().toStdString());
    PointCloud cloud;
    bool header = false;
    std::int64_t line = 0;
    while (!file.atEnd()) {
        // Trimming drops the line ending, a carriage return included, so the header comparison
        // below also holds for files with Windows line ends.
        const QByteArray text = file.readLine(4096).trimmed();
        ++line;
        // Blank and comment lines are passed over anywhere in the file, but they have been counted
        // already, so the line number in an error is the one an editor shows.
        if (text.isEmpty() || text.startsWith('#'))
            continue;
        if (!header) {
            // The header must match to the letter, because the columns below are taken by
            // position: 1 is the value and 6 is omega.
            if (text != "index,value,continued,cycle,period,theta,omega")
                throw RunError("'" + path + "' is not a sweep's CSV: its header is not the sweep's");
            header = true;
            continue;
        }
        const QList<QByteArray> columns = text.split(',');
        bool valueRead = false;
        bool omegaRead = false;
        const double value = columns.size() == 7 ? columns[1].toDouble(&valueRead) : 0;
        const double omega = columns.size() == 7 ? columns[6].toDouble(&omegaRead) : 0;
        if (!valueRead || !omegaRead || !std::isfinite(value) || !std::isfinite(omega))
            throw RunError("'" + path + "' line " + std::to_string(line) + " is not a sweep's row");
        cloud.Add(value, omega);
    }
    // Reached with no header by an empty file or one of comments alone. A header with no rows
    // under it is accepted and gives an empty cloud.
    if (!header)
        throw RunError("'" + path + "' is not a sweep's CSV: it has no header");
    return cloud;
}

// The lines of a branch's diagram: for each branch, one strand per point of
// its orbits, cut where the stability changes so that a stable stretch is
// drawn solid and an unstable one dashed.
class BranchLines {
public:
    // Takes the points in the order the branch is followed, since each strand simply grows at its
    // end. Folds and doublings are left out here; Branch draws them as marks.
    void Add(const BranchPoint& point)
    {
        if (point.kind != BranchPointKind::kRegular)
            return;
        const bool stable = point.orbit.stability == OrbitStability::kStable;
        std::vector<StudyFigure::Curve>& strands = open_[point.branch];
        // The first point of a branch finds no strands and opens one for each section point, so a
        // period-4 orbit gets four. Strand j then joins the j-th section points of successive
        // orbits.
        if (strands.size() != point.orbit.points.size())
            strands.assign(point.orbit.points.size(), {});
        for (std::size_t j = 0; j < strands.size(); ++j) {
            StudyFigure::Curve& strand = strands[j];
            const QPointF at(point.parameter, point.orbit.points[j].omega);
            // A strand's dashed flag is the opposite of its stability, so the two being equal
            // means that the stability has changed: a solid strand (dashed false) meeting an
            // unstable orbit (stable false) is cut.
            if (!strand.points.empty() && strand.dashed == stable) {
                // The stretch ends here and the next begins from here.
                strand.points.push_back(at);
                // The closing point is also the first of the next strand, so the solid and dashed
                // stretches meet without a gap. The moved-from strand is reset before it is used
                // again.
                done_.push_back(std::move(strand));
                strand = {};
            }
            if (strand.points.empty()) {
                // Colour and dashing are set only when a strand begins, and hold until it is cut.
                strand.color = SeriesColor(static_cast<std::size_t>(point.branch));
                strand.dashed = !stable;
            }
            strand.points.push_back(at);
        }
    }

    // Closed and still open strands together, copied, so that the collection itself is left as it
    // was.
    std::vector<StudyFigure::Curve> Curves() const
    {
        std::vector<StudyFigure::Curve> curves = done_;
        for (const auto& [branch, strands] : open_)
            curves.insert(curves.end(), strands.begin(), strands.end());
        // One point makes no line: this drops, for instance, the strands of a branch with a single
        // regular point.
        std::erase_if(curves, [](const StudyFigure::Curve& curve) { return curve.points.size() < 2; });
        return curves;
    }

private:
    // The strands still growing, by branch number. Keeping them apart lets the points of several
    // branches arrive interleaved without being joined to each other.
    std::map<int, std::vector<StudyFigure::Curve>> open_;
    // Stretches ended by a change of stability, from all branches.
    std::vector<StudyFigure::Curve> done_;
};

// The branches as a JSON array, in the summary's order. A negative parent marks a branch that was
// not taken at a doubling, and its "doubling" is then null.
std::string BranchesJson(const ContinuationSummary& summary)
{
    std::string json;
    for (const BranchInfo& branch : summary.branches) {
        json += json.empty() ? "[" : ",";
        json += "{\"branch\":" + std::to_string(branch.branch) + ",\"parent\":" + std::to_string(branch.parent) +
                ",\"period\":" + std::to_string(branch.period) + ",\"turns\":" + std::to_string(branch.turns) +
                ",\"start\":" + JsonNumber(branch.startParameter) +
                ",\"doubling\":" + (branch.parent < 0 ? std::string("null") : JsonNumber(branch.doubling)) +
                ",\"end\":" + JsonNumber(branch.endParameter) + ",\"endReason\":" + JsonString(branch.end) +
                ",\"points\":" + std::to_string(branch.points) + "}";
    }
    // The opening bracket is written with the first element, so an empty list needs its own text.
    return json.empty() ? "[]" : json + "]";
}

std::string NumbersJson(const std::vector<double>& numbers)
{
    std::string json;
    for (const double number : numbers) {
        json += json.empty() ? "[" : ",";
        json += JsonNumber(number);
    }
    return json.empty() ? "[]" : json + "]";
}

// Checks the request, finds the starting orbit, then follows the branch, writing CSV rows as the
// points arrive and gathering the figure beside them. What needs the whole summary, the special
// points, ratios and JSON, comes after the last point.
void Branch(const CommandArguments& arguments, const RunParameters& parameters, TerminalProgress& progress,
            StudyResult& result)
{
    // Dereferenced without a test: the command's check below refuses arguments that lack --along.
    const ParameterWindow& window = *arguments.orbit.along;
    ContinuationOptions options;
    options.orbit = OrbitOptionsOf(arguments);
    options.field = window.field;
    options.low = window.low;
    options.high = window.high;
    options.upward = arguments.orbit.upward;
    options.firstStep = arguments.orbit.step;
    // The largest step is never below the first one: a step of 0.1 with a maximum of 0.05 runs
    // with 0.1 for both.
    options.largestStep = std::max(arguments.orbit.maxStep, arguments.orbit.step);
    options.maxPointsPerBranch = arguments.orbit.maxPoints;
    // One number is both switch and limit: 16 takes the cascade down to orbits of period 16, while
    // 0 follows the one branch, with the limit at 64.
    options.cascade = arguments.orbit.cascade > 0;
    options.maxPeriod = options.cascade ? arguments.orbit.cascade : 64;
    PointCloud backdrop;
    // Read before any orbit is sought, so a bad file is reported without the wait.
    if (arguments.orbit.overFile)
        backdrop = ReadSweepPoints(*arguments.orbit.overFile);
    // Checked twice: first with the period asked for, or 1 if none was, to refuse a bad request
    // before the search; then with the period of the orbit found, which is known only afterwards.
    CheckContinuationRequest(parameters, options, arguments.orbit.period.value_or(1));
    const StartingOrbit start = FindStartingOrbit(arguments, parameters, options.orbit);
    CheckContinuationRequest(parameters, options, start.orbit.period);

    // Nothing is emitted until the starting orbit has been found and checked, so a failure up to
    // here leaves no header without rows.
    EmitIntegratorLine(result, options.orbit.integrator);
    Emit(result, std::string("branch,index,kind,parameter,") + kOrbitColumns + ",point,theta,omega\n");
    BranchLines lines;
    StudyFigure figure;
    std::string rows;
    // Called for each point, special ones included. The row buffer lives outside and is only
    // cleared, so its memory is used again.
    const ContinuationSummary summary = FollowBranch(parameters, options, start.orbit, [&](const BranchPoint& point) {
        rows.clear();
        // One row for each section point: a period-4 orbit gives four, alike in their branch,
        // parameter and orbit columns and differing in point, theta and omega.
        for (std::size_t j = 0; j < point.orbit.points.size(); ++j) {
            rows += std::to_string(point.branch) + "," + std::to_string(point.index) + "," +
                    BranchPointWords(point.kind) + ",";
            AppendCsvNumber(rows, point.parameter);
            rows += ',';
            AppendOrbitColumns(rows, point.orbit);
            rows += ',';
            rows += std::to_string(j);
            AppendPointColumns(rows, point.orbit.points[j]);
        }
        Emit(result, rows);
        // The figure's data grows with the branch, so it is gathered only when points are to be
        // kept; the CSV rows go out either way.
        if (result.keepPoints) {
            lines.Add(point);
            if (point.kind != BranchPointKind::kRegular) {
                const bool fold = point.kind == BranchPointKind::kFold;
                for (const OrbitPoint& at : point.orbit.points)
                    figure.marks.push_back(
                        {QPointF(point.parameter, at.omega), ToQColor(fold ? kFoldColor : kDoublingColor), fold});
            }
        }
        // Progress is the place in the window, not the work done: in a window from 1 to 2, the
        // parameter 1.25 shows 25 going up and 75 going down. It can fall back when a branch turns
        // at a fold, and the clamp holds points beyond the window's edges to 0 or 100.
        const double share = (point.parameter - options.low) / (options.high - options.low);
        progress.Show(static_cast<int>(std::clamp(options.upward ? share : 1 - share, 0.0, 1.0) * 100));
    });

    // The special points and a cascade's ratios, for the reader at the
    // terminal; the JSON line has them all.
    progress.Finish();
    // The table of run fields is indexed by the field's enum value, so its order must match the
    // enum's.
    const std::string field(kRunFields[static_cast<std::size_t>(window.field)].option);
    std::vector<double> doublings;
    std::vector<double> folds;
    std::string special;
    for (const BranchPoint& point : summary.specialPoints) {
        // Whatever is not a doubling is listed as a fold, which relies on the summary's special
        // points being of these two kinds alone.
        const bool doubling = point.kind == BranchPointKind::kPeriodDoubling;
        (doubling ? doublings : folds).push_back(point.parameter);
        // Standard error keeps these lines out of the CSV.
        std::fprintf(stderr, "%s of the period-%d orbit (branch %d) at %s %s\n", doubling ? "period doubling" : "fold",
                     point.orbit.period, point.branch, field.c_str(), ShortestText(point.parameter).c_str());
        special += special.empty() ? "[" : ",";
        special += std::string("{\"kind\":") + JsonString(BranchPointWords(point.kind)) +
                   ",\"branch\":" + std::to_string(point.branch) + ",\"parameter\":" + JsonNumber(point.parameter) +
                   Member("orbit", OrbitObject(point.orbit, parameters)) + "}";
    }
    // Taken from the summary rather than from the doublings gathered above, which hold every
    // doubling among the special points.
    const std::vector<double> cascade = CascadeDoublings(summary);
    const std::vector<double> ratios = FeigenbaumRatios(cascade);
    // A ratio takes two gaps, hence three doublings; a shorter cascade prints no line here and
    // leaves an empty array in the JSON.
    if (!ratios.empty()) {
        std::fprintf(stderr,
                     "ratios of the gaps between the cascade's doublings (Feigenbaum's delta %.4f):", kFeigenbaumDelta);
        for (const double ratio : ratios)
            std::fprintf(stderr, " %.4f", ratio);
        std::fputc('\n', stderr);
    }

    figure.title = FigureTitle(parameters, options.orbit.integrator, options.orbit.phase, -1,
                               {SweptRange{window.field, window.low, window.high}});
    figure.xLabel = FieldWords(window.field);
    figure.yLabel = QStringLiteral("omega at the section (rad per unit of time)");
    // The axis spans the whole window asked for, even when the branch ends short of it.
    figure.xRange = {window.low, window.high};
    // Without a sweep's file the cloud is empty and the figure has the branch's lines and marks
    // alone.
    figure.points = backdrop.Points();
    figure.dotColor = ToQColor(kFigureBackdrop);
    figure.curves = lines.Curves();
    result.grid = figure;
    // The special points' array, opened in the loop above, gets its closing bracket here.
    result.json = Member("field", JsonString(field)) + Member("low", window.low) + Member("high", window.high) +
                  Member("direction", JsonString(options.upward ? "up" : "down")) +
                  Member("cascade", static_cast<std::int64_t>(arguments.orbit.cascade)) +
                  Member("start", OrbitObject(start.orbit, parameters)) + GuessMembers(start) +
                  Member("points", summary.points) + Member("branches", BranchesJson(summary)) +
                  Member("doublings", NumbersJson(doublings)) + Member("folds", NumbersJson(folds)) +
                  Member("specialPoints", special.empty() ? "[]" : special + "]") +
                  Member("cascadeDoublings", NumbersJson(cascade)) + Member("feigenbaumRatios", NumbersJson(ratios)) +
                  Member("phase", options.orbit.phase) + IntegratorMembers(options.orbit.integrator);
}

}  // namespace

const CommandDescriptor& BranchCommand()
{
    // Static because the descriptor, which lives as long as the program, keeps this option's
    // address; it must also stand before the descriptor that uses it.
    static const OptionSpec over = OverOption("a sweep's CSV (\"sweep\" with --csv) whose points\n"
                                              "the figure draws beneath, in grey");
    static const CommandDescriptor command{
        .name = "branch",
        .summary = "a branch of periodic orbits followed in one parameter; folds, doublings, cascades",
        .usage = "--along FIELD=LOW:HIGH [--cascade K] [options]",
        .about = R"(Follows the periodic orbit that "orbit" finds (from --guess or the attractor,
of --period or the attractor's) as the parameter of --along moves from the
field's value through its window, by pseudo-arclength continuation: each
step predicts along the branch's tangent and corrects with Newton, so that
the branch is followed through its folds, stable or not. A multiplier
through +1 is a fold, through -1 a period doubling; each is located to
within 1e-10 of it. With --cascade K, at each doubling where the orbit loses
its stability the branch of twice the period is taken too, and so on down to
orbits of period K; each branch goes on to the window's edge after its
children. The doublings and folds, and a cascade's ratios of the gaps
between doublings beside Feigenbaum's 4.6692, go to standard error as well.
The figure: omega at the section against the parameter, a colour for each
branch, stable stretches solid and unstable ones dashed, doublings as red
discs and folds as black squares.
CSV: branch,index,kind,parameter,period,turns,stability,mu1,mu1i,mu2,mu2i,
point,theta,omega, a row for each section point of each orbit (kind:
regular, fold or period-doubling; mu: the multipliers' real and imaginary
parts). The JSON line: branches (each with its parent, period, turns, where
it was taken, where and why it ended), doublings, folds, specialPoints,
cascadeDoublings, feigenbaumRatios. Only rk4 has a map smooth enough to
follow; locate a point with more --steps-per-period to see it converge.
Default: --skip-periods 100 --periods 128.
)",
        .options = StudyOptions({&kAlongOption, &kDirectionOption, &kCascadeOption, &kOrbitPeriodOption, &kGuessOption,
                                 &kStepOption, &kMaxStepOption, &kMaxPointsOption, &kPhaseOption,
                                 &kPeriodToleranceOption, &over}),
        .notes = StudyNotes(),
        .defaults =
            [](CommandArguments& arguments) {
                // The help text above gives these as 100 and 128, so a change to kOrbitLength has
                // to be made there too.
                arguments.section.skipPeriods = kOrbitLength.skipPeriods;
                arguments.section.periods = kOrbitLength.periods;
            },
        .check =
            [](const CommandArguments& arguments, std::string& error) {
                // Branch relies on this test when it dereferences the window.
                if (!arguments.orbit.along) {
                    error = "branch needs --along FIELD=LOW:HIGH";
                    return false;
                }
                return true;
            },
        .run = [](const CommandArguments& arguments) { return RunStudyCommand("branch", arguments, Branch); },
    };
    return command;
}

}  // namespace pendulum
