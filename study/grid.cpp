/*
 * Turns a pair of axes into a grid of pendulum runs and labels each run by the orbit it settles
 * on. The axis makers validate their input, so the later code indexes the field table and the axis
 * values without further checks. A request is checked first with CheckGridRequest, since RunGrid
 * itself checks nothing. RunGrid then numbers the cells row by row, hands blocks of those numbers
 * to RunGridCells and passes the finished cells to the caller. A run that fails becomes a marked
 * cell, so it doesn't end the grid.
 */
#include "pendulum/study/grid.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "pendulum/sim/run_errors.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/study/lyapunov.h"
#include "pendulum/study/study_request.h"
#include "pendulum/study/sweep.h"
#include "section_batch.h"

namespace pendulum {

double GridAxis::Value(std::int64_t index) const
{
    // A given list wins over the even spacing, and its index must lie in 0 .. count - 1.
    if (!values.empty())
        return values[static_cast<std::size_t>(index)];
    if (count <= 1)
        return first;
    // From 1 to 1.5 with 3 values, index 1 gives 1 + 0.5 * 1 / 2 = 1.25. The product is formed
    // before the division, so it can overflow even where the quotient would fit.
    return first + (last - first) * static_cast<double>(index) / static_cast<double>(count - 1);
}

// A single value has no neighbour; the 1 avoids dividing by count - 1 = 0.
double GridAxis::Spacing() const { return count <= 1 ? 1 : (last - first) / static_cast<double>(count - 1); }

std::string GridAxis::Spec() const
{
    return std::string(kRunFields[static_cast<std::size_t>(field)].option) + '=' + ShortestText(first) + ':' +
           ShortestText(last) + ':' + std::to_string(count);
}

bool GridAxisIsFinite(double first, double last, std::int64_t count)
{
    // The values grow from the first to the last, so the last one computed
    // is finite only if every one is.
    const GridAxis axis{0, first, last, count, {}};
    // The last index has the largest product inside Value, so an overflow there shows up as an
    // infinity or a NaN.
    return std::isfinite(axis.Value(count - 1)) && std::isfinite(axis.Spacing());
}

GridAxis MakeGridAxis(int field, double first, double last, std::int64_t count)
{
    if (!IsRealField(field))
        throw StudyRequestError("a grid axis needs a real field");
    // Written as !(last >= first) so that a NaN at either end is refused too, which last < first
    // would let through.
    if (count < 1 || count > kMaxGridCount || !(last >= first) || (count > 1 && last == first))
        throw StudyRequestError("a grid axis needs 1 to 100000 values and its last not below its first");
    if (!GridAxisIsFinite(first, last, count))
        throw StudyRequestError("a grid axis needs every value finite, LAST - FIRST within the largest number");
    return {field, first, last, count, {}};
}

GridAxis MakeGridAxisValues(int field, std::vector<double> values)
{
    if (!IsRealField(field))
        throw StudyRequestError("a grid axis needs a real field");
    if (values.empty() || values.size() > static_cast<std::size_t>(kMaxGridCount))
        throw StudyRequestError("a grid axis needs 1 to 100000 values");
    if (!std::all_of(values.begin(), values.end(), [](double value) { return std::isfinite(value); }))
        throw StudyRequestError("a grid axis needs every value finite");
    // The ends and the count are read before the vector is moved from on the next line.
    GridAxis axis{field, values.front(), values.back(), static_cast<std::int64_t>(values.size()), {}};
    axis.values = std::move(values);
    return axis;
}

GridAxis DefaultBasinXAxis() { return MakeGridAxis(*FieldNamed("start-theta"), -3.14159, 3.14159, 100); }

GridAxis DefaultBasinYAxis() { return MakeGridAxis(*FieldNamed("start-omega"), -3, 3, 100); }

void CheckGridRequest(const GridRequest& request)
{
    CheckPeriodTolerance(request.periodTolerance);
    // Every cell is checked as the one with the longest drive period: the
    // value nearest 0, wherever the axis passes it, not only at its ends.
    RunParameters longest = request.parameters;
    for (const GridAxis* axis : {&request.x, &request.y}) {
        // Only an axis over the drive frequency changes the period; otherwise the request's own
        // frequency stands.
        if (kRunFields[static_cast<std::size_t>(axis->field)].real != &RunParameters::driveFrequency)
            continue;
        double nearest = std::fabs(axis->Value(0));
        // Four values from -1 to 1 include -1/3 and 1/3, so the nearest is 1/3 although both ends
        // are 1 away from 0.
        for (std::int64_t index = 1; index < axis->count; ++index)
            nearest = std::min(nearest, std::fabs(axis->Value(index)));
        longest.driveFrequency = nearest;
    }
    CheckStudyLength(longest.driveFrequency, request.section.skipPeriods + request.section.periods, request.integrator);
    // A chaotic cell's exponent runs as long again, after its own transient.
    if (request.lyapunovPeriods > 0)
        CheckStudyLength(longest.driveFrequency, request.section.skipPeriods + request.lyapunovPeriods,
                         request.integrator);
}

namespace {

// The cells of a block side by side, each classified by its section.
std::vector<GridCell> RunGridCells(const GridRequest& request, IndexRange block)
{
    std::vector<GridCell> cells;
    std::vector<RunParameters> parameters;
    std::vector<SectionRun> runs;
    for (std::int64_t cellIndex = block.begin; cellIndex < block.end; ++cellIndex) {
        GridCell& cell = cells.emplace_back();
        // With 100 values on x, cell 250 is row 2, column 50.
        cell.iy = cellIndex / request.x.count;
        cell.ix = cellIndex % request.x.count;
        cell.x = request.x.Value(cell.ix);
        cell.y = request.y.Value(cell.iy);
        RunParameters& cellParameters = parameters.emplace_back(request.parameters);
        // Both fields are set before the start state is made, so an axis over a starting value
        // takes effect. If both axes name one field, y wins.
        SetRealField(cellParameters, request.x.field, cell.x);
        SetRealField(cellParameters, request.y.field, cell.y);
        runs.push_back({cellParameters, MakePendulumState(cellParameters)});
    }
    const std::vector<CollectedSection> sections = CollectSections(runs, request.section, request.integrator);
    // Cells, parameters, runs and sections share the index k.
    for (std::size_t k = 0; k < cells.size(); ++k) {
        GridCell& cell = cells[k];
        // A stored section error is rethrown here so that it and a failing exponent run end in the
        // same handler. Exceptions other than RunError leave the function and end the block.
        try {
            if (sections[k].end.error)
                std::rethrow_exception(sections[k].end.error);
            cell.outcome = ClassifyCell(sections[k].points, request.periodTolerance);
            // Cycle 0 means chaos. The exponent run begins again from the cell's parameters, not
            // from where the section ended, hence its own skipped periods.
            if (cell.outcome.cycle == 0 && request.lyapunovPeriods > 0) {
                LyapunovOptions lyapunov;
                lyapunov.skipPeriods = request.section.skipPeriods;
                lyapunov.periods = request.lyapunovPeriods;
                lyapunov.control = request.section.control;
                cell.lyapunov =
                    RunLyapunovStudy(parameters[k], lyapunov, request.integrator, [](const LyapunovEstimate&) {
                    }).largest;
            }
        } catch (const RunError&) {
            // Clears a classification already made when the exponent run is what failed.
            cell.outcome = CellOutcome{};
            cell.outcome.cycle = kFailedCell;
        }
    }
    return cells;
}

}  // namespace

GridSummary RunGrid(const GridRequest& request, const std::function<void(const GridCell&)>& deliver)
{
    GridSummary summary;
    summary.rows = ShardOf(request.y.count, request.shard, request.shards);
    // Whole rows become cell numbers: rows 2 to 5 (end excluded) of 100 columns are cells 200 to
    // 500.
    const IndexRange cells{summary.rows.begin * request.x.count, summary.rows.end * request.x.count};
    summary.jobs = EffectiveJobs(request.jobs, cells.end - cells.begin);
    RunInBatches(
        cells, summary.jobs, [&](IndexRange block) { return RunGridCells(request, block); },
        [&](GridCell&& cell) { deliver(cell); }, request.section.control);
    return summary;
}

}  // namespace pendulum
