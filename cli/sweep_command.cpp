// "pendulum-plot sweep": a bifurcation diagram over one field.
#include <QPointF>

#include <cstdio>
#include <limits>
#include <vector>

#include "pendulum/cli/command_options.h"
#include "pendulum/cli/command_table.h"
#include "pendulum/cli/json_text.h"
#include "pendulum/cli/study_command.h"
#include "pendulum/run/csv_rows.h"
#include "pendulum/run/error_box_text.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/study/study_request.h"

namespace pendulum {
namespace {

// Fills the request from the arguments, checks it, writes the CSV as the values finish and sums
// the run up as JSON. The callback changes rows, done and result without a lock, so it relies on
// RunSweep calling it for one value at a time, and the CSV rows stand in the order of those calls.
void Sweep(const CommandArguments& arguments, const RunParameters& parameters, TerminalProgress& progress,
           StudyResult& result)
{
    SweepRequest request;
    // Assigns just the base part that a sweep has in common with other batches of sections; the
    // sweep's own members follow one by one.
    static_cast<SectionBatch&>(request) = BatchOf(arguments, parameters);
    // Dereferenced without a test here because the descriptor's check has already refused
    // arguments without a field.
    request.field = *arguments.sweepField;
    request.range = arguments.sweepRange;
    request.continuation = arguments.continuation;
    // Comes before the header is emitted and before the range is used for the axis, the title and
    // the shard.
    CheckSweepRequest(request);

    const SweepRange& range = request.range;
    // Later shards leave out both header lines, so that their files can be appended to that of
    // shard 1.
    if (arguments.shard == 1) {
        EmitIntegratorLine(result, request.integrator);
        Emit(result, "index,value,continued,cycle,period,theta,omega\n");
    }
    result.xLabel = FieldWords(request.field);
    result.yLabel = QStringLiteral("omega at the section (rad per unit of time)");
    // An axis needs some width: when stop is not above start, as in a sweep from 1 to 1, it runs
    // from 1 to 2.
    result.xRange = {range.start, range.stop > range.start ? range.stop : range.start + 1};
    // Names the last value actually run, which can fall short of stop: from 1 to 2 in steps of 0.4
    // the values end at 1.8. The index count - 1 needs a range of at least one value.
    result.title = FigureTitle(parameters, request.integrator, request.section.phase, request.section.skipPeriods,
                               {SweptRange{request.field, range.start, SweepValue(range, range.count - 1)}});

    // Used here for the progress share alone; RunSweep receives the shard numbers in the request.
    // The block is half open, so its size is end - begin.
    const IndexRange shard = ShardOf(range.count, request.shard, request.shards);
    const std::int64_t values = shard.end - shard.begin;
    std::int64_t done = 0;
    std::string rows;
    const SweepSummary summary = RunSweep(request, [&](SweepValueResult&& value) {
        // One buffer serves all values, emptied first so that no row is written twice.
        rows.clear();
        for (const SectionPoint& point : value.points) {
            AppendCsvRow(rows, value.index,
                         {value.value, value.continued ? 1.0 : 0.0, static_cast<double>(value.cycle),
                          static_cast<double>(point.period), point.theta, point.omega});
            if (result.keepPoints)
                result.points.Add(value.value, point.omega);
        }
        Emit(result, rows);
        // A failed value does not stop the sweep. Points it did deliver have been written above,
        // and the progress display is finished first so that the message does not run into it.
        if (value.error) {
            progress.Finish();
            std::fprintf(stderr, "value %.17g: %s\n", value.value, ErrorBoxText(*value.error).c_str());
        }
        // Multiplied before dividing, as these are whole numbers: 3 of 8 gives 300 / 8 = 37, where
        // 3 / 8 would give 0. Failed values count as done too.
        progress.Show(static_cast<int>(++done * 100 / std::max<std::int64_t>(values, 1)));
    });
    const bool continued = request.continuation != Continuation::None;
    // "values" is the size of the whole range, while "first" and "end" bound the block this run
    // covered.
    result.json = Member("field", JsonString(kRunFields[static_cast<std::size_t>(request.field)].option)) +
                  Member("values", range.count) + Member("shard", ShardText(arguments)) +
                  Member("first", summary.values.begin) + Member("end", summary.values.end) +
                  Member("points", summary.points) + Member("failed", summary.failed) +
                  Member("jobs", static_cast<std::int64_t>(summary.jobs)) +
                  Member("continue", continued ? JsonString(request.continuation == Continuation::Up ? "up" : "down")
                                               : std::string("null")) +
                  IntegratorMembers(request.integrator);
    // Set after the summary, so a partly failed sweep still reports its JSON members.
    if (summary.failed > 0)
        result.error = std::to_string(summary.failed) + " of the swept values failed.";
}

}  // namespace

const CommandDescriptor& SweepCommand()
{
    // Built once, on the first call; the returned reference stays valid from then on.
    static const CommandDescriptor command{
        .name = "sweep",
        .summary = "a bifurcation diagram over one field, on all cores, in shards",
        .usage = "--sweep FIELD=START:STOP:STEP [options]",
        .about = R"(A bifurcation diagram: FIELD (start-theta, start-omega, drive-frequency,
plot-rate, quality-factor, force-amplitude or vertical-scale) takes the values
START, START + STEP, ... up to STOP; each value is run from the same start,
its transient left out, and the omega values of its Poincare section (as
"section" takes it, at --phase) are plotted against the value. Each value's
period is detected: the smallest p up to 64 (and half the recorded periods)
for which every point repeats p periods later within --period-tolerance;
0 when there is none (chaos, a longer period, or an unfinished transient).
CSV: index,value,continued,cycle,period,theta,omega: continued is 1 when the
value started from the previous value's end, 0 from the fields; cycle is
the detected period. Default: --skip-periods 100 --periods 50.
Without --continue the same sweep gives the same bytes whatever --jobs and
--shard.
)",
        .options = StudyOptions(
            {&kSweepOption, &kPhaseOption, &kJobsOption, &kShardOption, &kContinueOption, &kPeriodToleranceOption}),
        .notes = StudyNotes(),
        .defaults =
            [](CommandArguments& arguments) {
                // Set as defaults because a sweep keeps its own lengths, apart from those of a
                // single section.
                arguments.section.skipPeriods = kSweepLength.skipPeriods;
                arguments.section.periods = kSweepLength.periods;
            },
        .check =
            [](const CommandArguments& arguments, std::string& error) {
                if (!arguments.sweepField) {
                    error = "sweep needs --sweep FIELD=START:STOP:STEP";
                    return false;
                }
                return true;
            },
        .run = [](const CommandArguments& arguments) { return RunStudyCommand("sweep", arguments, Sweep); },
    };
    return command;
}

}  // namespace pendulum
