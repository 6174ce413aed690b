// "pendulum-plot map" and "pendulum-plot basin": grids of runs, each cell
// classified by its Poincare section.
#include <limits>
#include <map>
#include <optional>

#include "pendulum/cli/command_options.h"
#include "pendulum/cli/command_table.h"
#include "pendulum/cli/grid_figure.h"
#include "pendulum/cli/json_text.h"
#include "pendulum/cli/study_command.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/study/grid.h"
#include "pendulum/study/study_request.h"

namespace pendulum {
namespace {

// Runs one grid and fills the result: the CSV goes out through Emit as the cells come in, while
// the picture and the count per cycle grow beside it and become the figure and the JSON after the
// last cell. The kind is a template argument so that each instance has the plain four-parameter
// signature that is handed to RunStudyCommand.
template <GridKind kKind>
void Grid(const CommandArguments& arguments, const RunParameters& parameters, TerminalProgress& progress,
          StudyResult& result)
{
    GridRequest request;
    // Assigns only the base part of the request, the settings of the section runs; the grid's own
    // fields are set one by one below.
    static_cast<SectionBatch&>(request) = BatchOf(arguments, parameters);
    request.kind = kKind;
    // Both axes are dereferenced without a test, which relies on CheckAxes having refused
    // arguments that lack one.
    request.x = *arguments.x;
    request.y = *arguments.y;
    request.lyapunovPeriods = arguments.lyapunovPeriods;
    CheckGridRequest(request);

    result.title = FigureTitle(parameters, request.integrator, request.section.phase, request.section.skipPeriods,
                               {SweptRange{request.x.field, request.x.first, request.x.last},
                                SweptRange{request.y.field, request.y.first, request.y.last}});
    // The header belongs to the first shard alone, so that the shards' outputs joined in order
    // make one CSV; ReadGridCsv refuses a second header.
    if (arguments.shard == 1) {
        const std::string integratorLine = "# integrator: " + IntegratorDescription(request.integrator) + "\n";
        Emit(result, GridHeader(kKind, request.x, request.y, integratorLine, result.title));
    }
    // The end row is exclusive: rows 25 to 50 of a grid 100 cells wide are 25 * 100 = 2500 cells.
    // Progress is measured against this shard's cells, not the whole grid's.
    const IndexRange rows = ShardOf(request.y.count, request.shard, request.shards);
    const std::int64_t cellCount = (rows.end - rows.begin) * request.x.count;
    std::optional<GridPicture> picture;
    if (result.keepPoints)
        picture.emplace(kKind, request.x, request.y, result.title);
    // Ordered by key, so the JSON lists failed runs (-1) first, then chaos (0), then the periods
    // upwards.
    std::map<int, std::int64_t> cycles;
    std::int64_t done = 0;
    std::string row;
    // The callback changes the row, the counts and the picture without a lock, so it relies on
    // being called for one cell at a time. Rows leave in the order of the calls, and ReadGridCsv
    // accepts them only row by row with ix running fastest.
    const GridSummary summary = RunGrid(request, [&](const GridCell& cell) {
        row.clear();
        AppendGridRow(row, cell);
        Emit(result, row);
        ++cycles[cell.outcome.cycle];
        if (picture)
            picture->Add(cell);
        // Multiplied before the whole-number division, which would otherwise give 0 until the last
        // cell: cell 625 of 2500 gives 62500 / 2500 = 25 percent.
        progress.Show(static_cast<int>(++done * 100 / std::max<std::int64_t>(cellCount, 1)));
    });
    if (picture)
        result.grid = picture->Figure();
    std::string classes;
    // JSON keys have to be strings, so each cycle is quoted: two failed runs and thirty chaotic
    // ones give "-1":2,"0":30.
    for (const auto& [cycle, count] : cycles) {
        if (!classes.empty())
            classes += ',';
        classes += JsonString(std::to_string(cycle));
        classes += ':';
        classes += std::to_string(count);
    }
    // The cell count is the whole grid's whatever the shard; firstRow and endRow tell which rows
    // this run covered.
    result.json = Member("x", JsonString(request.x.Spec())) + Member("y", JsonString(request.y.Spec())) +
                  Member("cells", request.x.count * request.y.count) + Member("shard", ShardText(arguments)) +
                  Member("firstRow", summary.rows.begin) + Member("endRow", summary.rows.end) +
                  Member("cycles", "{" + classes + "}") + Member("jobs", static_cast<std::int64_t>(summary.jobs)) +
                  IntegratorMembers(request.integrator);
}

// The help texts of both commands spell these lengths out as 100 and 50, so a change to
// kGridLength has to be made there too.
void GridDefaults(CommandArguments& arguments)
{
    arguments.section.skipPeriods = kGridLength.skipPeriods;
    arguments.section.periods = kGridLength.periods;
}

bool CheckAxes(const CommandArguments& arguments, std::string& error, const char* missing)
{
    if (!arguments.x || !arguments.y) {
        error = missing;
        return false;
    }
    // One field on both axes would give a cell two values for it. ReadGridCsv refuses a header of
    // that kind as well.
    if (arguments.x->field == arguments.y->field) {
        error = "--x and --y need two different fields";
        return false;
    }
    return true;
}

// The static descriptors of both commands keep these pointers until the program ends, so the
// options they point to have to live as long.
std::vector<const OptionSpec*> GridOptions()
{
    return StudyOptions({&kGridXOption, &kGridYOption, &kLyapunovPeriodsOption, &kPhaseOption, &kPeriodToleranceOption,
                         &kJobsOption, &kShardOption});
}

}  // namespace

const CommandDescriptor& MapCommand()
{
    // Built on the first call and kept, so the returned reference stays valid for later callers.
    static const CommandDescriptor command{
        .name = "map",
        .summary = "periods and chaos over any two fields, on all cores, in shards",
        .usage = "--x FIELD=FIRST:LAST:COUNT --y FIELD=FIRST:LAST:COUNT [options]",
        .about = R"(A map over two fields (any two real ones, e.g. force-amplitude and
drive-frequency): COUNT values from FIRST to LAST on each axis, each cell a
run from the same start with its transient left out, classified by its
Poincare section: periodic with its period (and its winding, the turns over
the top per period: a running pendulum), chaotic, or failed.
CSV: "# map ..." and "# integrator: ..." lines, then
iy,ix,x,y,cycle,winding,theta,omega,lyapunov, one row per cell: cycle is
the period, 0 for chaos, -1 for a failed run; theta and omega the orbit's
section point with the least omega; lyapunov 0 where not computed. Shards
split the rows. "pendulum-plot render" draws the picture again from the CSV
alone. Default: --skip-periods 100 --periods 50.
)",
        .options = GridOptions(),
        .notes = StudyNotes(),
        .defaults = GridDefaults,
        .check =
            [](const CommandArguments& arguments, std::string& error) {
                // map sets no default axes, so a command line without one of them is answered with
                // the form it needs.
                return CheckAxes(arguments, error,
                                 "map needs --x FIELD=FIRST:LAST:COUNT and --y FIELD=FIRST:LAST:COUNT");
            },
        .run = [](const CommandArguments& arguments) { return RunStudyCommand("map", arguments, Grid<GridKind::Map>); },
    };
    return command;
}

const CommandDescriptor& BasinCommand()
{
    static const CommandDescriptor command{
        .name = "basin",
        .summary = "basins of attraction over starting states, on all cores, in shards",
        .usage = "[options]",
        .about = R"(Basins of attraction: a grid of starting states at fixed parameters, each
cell coloured by the attractor its run ends on. Attractors are told apart by
their period, their winding and their section points, within
--period-tolerance. By default theta from -3.14159 to 3.14159 and omega
from -3 to 3 in 100 x 100 cells; --x and --y change the grid (any two real
fields, as for "map"). Options, sharding and CSV as for "map", the first
line "# basin ...". Default: --skip-periods 100 --periods 50.
)",
        .options = GridOptions(),
        .notes = StudyNotes(),
        .defaults =
            [](CommandArguments& arguments) {
                // Both axes get a value here, so with the defaults applied before the check
                // CheckAxes finds none missing, and basin hands it an empty text for that case.
                GridDefaults(arguments);
                arguments.x = DefaultBasinXAxis();
                arguments.y = DefaultBasinYAxis();
            },
        .check = [](const CommandArguments& arguments, std::string& error) { return CheckAxes(arguments, error, ""); },
        .run =
            [](const CommandArguments& arguments) {
                return RunStudyCommand("basin", arguments, Grid<GridKind::Basin>);
            },
    };
    return command;
}

}  // namespace pendulum
