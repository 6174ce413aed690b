// "pendulum-plot lyapunov": both Lyapunov exponents.
#include "pendulum/cli/command_options.h"
#include "pendulum/cli/command_table.h"
#include "pendulum/cli/study_command.h"
#include "pendulum/run/error_box_text.h"
#include "pendulum/sim/run_errors.h"
#include "pendulum/study/lyapunov.h"
#include "pendulum/study/study_request.h"

namespace pendulum {
namespace {

// The work that RunStudyCommand calls. The study's callback handles each estimate as it arrives,
// writing its row and, for a figure, keeping its point, so nothing is collected for the CSV. The
// summary uses only the last estimate.
void Lyapunov(const CommandArguments& arguments, const RunParameters& parameters, TerminalProgress& progress,
              StudyResult& result)
{
    LyapunovOptions lyapunov;
    lyapunov.skipPeriods = arguments.section.skipPeriods;
    lyapunov.periods = arguments.section.periods;
    lyapunov.renormalizeEvery = arguments.renormalizeEvery;
    const Integrator& integrator = arguments.integrator;
    // The skipped periods are integrated too, so they count towards the length. The check comes
    // before the first line is emitted.
    CheckStudyLength(parameters.driveFrequency, lyapunov.skipPeriods + lyapunov.periods, integrator);
    EmitIntegratorLine(result, integrator);
    Emit(result, "period,time,largest,sum\n");
    result.title = FigureTitle(parameters, integrator, std::nullopt, lyapunov.skipPeriods);
    result.xLabel = QStringLiteral("drive periods");
    result.yLabel = QStringLiteral("largest exponent (per unit of time)");
    // yRange is left empty here; for a line that means the axis follows the estimates past the
    // first tenth of the x range.
    result.style = StudyFigure::Style::Line;

    // Declared outside the try block because the summary below is built from it even when the run
    // ends in a RunError.
    LyapunovEstimate last;
    try {
        RunLyapunovStudy(parameters, lyapunov, integrator, [&](const LyapunovEstimate& estimate) {
            // The period is passed last but is the leading column, as an integer; the three
            // doubles follow in the header's order.
            EmitRow(result, {estimate.time, estimate.largest, estimate.sum}, estimate.period);
            if (result.keepPoints)
                result.points.Add(static_cast<double>(estimate.period), estimate.largest);
            // Multiplying before dividing keeps the integer arithmetic useful: period 250 of 1000
            // gives 25, where 250 / 1000 would already be 0.
            progress.Show(static_cast<int>(estimate.period * 100 / lyapunov.periods));
            last = estimate;
        });
    } catch (const RunError& error) {
        // The error is handed over in the result instead of leaving this function, so the members
        // below are still filled in.
        result.error = ErrorBoxText(error.Message());
    }
    // The exponents are per unit of time, so the period's length converts them: 0.1 with a period
    // of 9 gives 0.9 per drive period.
    const double period = static_cast<double>(DrivePeriod(parameters.driveFrequency));
    result.json = Member("largest", last.largest) + Member("largestPerPeriod", last.largest * period) +
                  Member("sum", last.sum) + Member("sumExpected", ExpectedExponentSum(parameters, integrator)) +
                  Member("periods", last.period) + Member("time", last.time) + Member("drivePeriod", period) +
                  IntegratorMembers(integrator);
}

}  // namespace

const CommandDescriptor& LyapunovCommand()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const CommandDescriptor command{
        .name = "lyapunov",
        .summary = "both Lyapunov exponents, on any integrator",
        .usage = "[options]",
        .about = R"(Both Lyapunov exponents, from two tangent vectors re-orthonormalised by
Gram-Schmidt. With exact, they are the stepped map's, from its exact tangent
map; with rk4 and adaptive, the continuous system's, from its variational
equations integrated alongside the state (renormalised every period). The
JSON line gives "largest" and "sum" per unit of time, "largestPerPeriod" per
drive period, and "sumExpected", which the sum must equal: log(1 - dt/q) / dt
for the exact step's map, -1/q for the continuous system. A check of the
computation.
CSV: period,time,largest,sum, the running estimates after every period.
Default: --skip-periods 100 --periods 1000.
)",
        .options = StudyOptions({&kRenormalizeEveryOption}),
        .notes = StudyNotes(),
        .defaults =
            [](CommandArguments& arguments) {
                // Taken from the study's own options, so the two cannot drift apart. The help text
                // above repeats the numbers as 100 and 1000 and has to be changed by hand along
                // with them.
                const LyapunovOptions defaults;
                arguments.section.skipPeriods = defaults.skipPeriods;
                arguments.section.periods = defaults.periods;
            },
        .run = [](const CommandArguments& arguments) { return RunStudyCommand("lyapunov", arguments, Lyapunov); },
    };
    return command;
}

}  // namespace pendulum
