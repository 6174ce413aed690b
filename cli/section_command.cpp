// "pendulum-plot section": a stroboscopic Poincare section.
#include "pendulum/cli/command_options.h"
#include "pendulum/cli/command_table.h"
#include "pendulum/cli/study_command.h"
#include "pendulum/run/error_box_text.h"
#include "pendulum/sim/run_errors.h"
#include "pendulum/study/study_request.h"

namespace pendulum {
namespace {

// The work that RunStudyCommand calls once the outputs are open: it streams rows to the CSV,
// gathers points for a figure and leaves the summary members in result.
void Section(const CommandArguments& arguments, const RunParameters& parameters, TerminalProgress& progress,
             StudyResult& result)
{
    const SectionOptions& section = arguments.section;
    const Integrator& integrator = arguments.integrator;
    // Checked before the first Emit, and with the skipped periods included, since they have to be
    // integrated too.
    CheckStudyLength(parameters.driveFrequency, section.skipPeriods + section.periods, integrator);
    EmitIntegratorLine(result, integrator);
    Emit(result, "period,theta,omega\n");
    result.title = FigureTitle(parameters, integrator, section.phase, section.skipPeriods);
    result.xLabel = QStringLiteral("theta (rad)");
    result.yLabel = QStringLiteral("omega (rad per unit of time)");
    // The ends differ, so PlotRange takes this full turn as given and the axis does not depend on
    // which angles occur.
    result.xRange = {-static_cast<double>(kPi), static_cast<double>(kPi)};
    result.xTicksAtPi = true;
    // Progress covers the skipped periods as well: with 100 skipped and 500 recorded, 150 done
    // shows 25 percent.
    const std::int64_t total = section.skipPeriods + section.periods;
    std::int64_t count = 0;
    // Caught here and not left to RunStudyCommand, so that the summary below is still built, with
    // the number of points that arrived before the failure.
    try {
        RunSectionStudy(
            parameters, section, integrator, MakePendulumState(parameters),
            [&](const SectionPoint& point) {
                // The period is the leading column, followed by the two numbers, in the order of
                // the header above.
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

}  // namespace

const CommandDescriptor& SectionCommand()
{
    static const CommandDescriptor command{
        .name = "section",
        .summary = "a stroboscopic Poincare section, one point per drive period",
        .usage = "[options]",
        .about = R"(A stroboscopic Poincare section: one point per drive period, taken where the
drive phase reaches --phase (radians, default 0) modulo 2 pi. rk4 and
adaptive integrate exactly to that phase. With exact, the point lies between
two steps; theta and omega are interpolated linearly in the drive phase
between the two steps that bracket the section, which is as accurate as the
first-order step itself. theta is wrapped to (-pi, pi].
CSV: period,theta,omega. Default: --skip-periods 100 --periods 500.
)",
        .options = StudyOptions({&kPhaseOption}),
        .notes = StudyNotes(),
        .defaults =
            [](CommandArguments& arguments) {
                // The about text states these defaults in words, so a change to kSectionLength
                // needs a change there too.
                arguments.section.skipPeriods = kSectionLength.skipPeriods;
                arguments.section.periods = kSectionLength.periods;
            },
        .run = [](const CommandArguments& arguments) { return RunStudyCommand("section", arguments, Section); },
    };
    return command;
}

}  // namespace pendulum
