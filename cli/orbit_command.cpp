// "pendulum-plot orbit": a periodic orbit found by Newton, with its
// multipliers.
#include "pendulum/cli/command_options.h"
#include "pendulum/cli/command_table.h"
#include "pendulum/cli/orbit_output.h"
#include "pendulum/cli/study_command.h"
#include "pendulum/plot/colors.h"
#include "pendulum/qt/to_qt.h"
#include "pendulum/study/period_detection.h"
#include "pendulum/study/section.h"
#include "pendulum/study/study_request.h"

namespace pendulum {
namespace {

// Searches first and emits afterwards, so an exception from the search leaves before any line of
// the CSV is emitted. The progress parameter is unnamed because nothing here reports any.
void Orbit(const CommandArguments& arguments, const RunParameters& parameters, TerminalProgress&, StudyResult& result)
{
    const OrbitOptions options = OrbitOptionsOf(arguments);
    const StartingOrbit start = FindStartingOrbit(arguments, parameters, options);
    const PeriodicOrbit& orbit = start.orbit;
    EmitIntegratorLine(result, options.integrator);
    Emit(result, "point,theta,omega\n");
    std::string rows;
    // Each row starts with the bare index, since AppendPointColumns puts a comma before each of
    // its columns and ends the line. The rows are gathered in one string and emitted together.
    for (std::size_t k = 0; k < orbit.points.size(); ++k) {
        rows += std::to_string(k);
        AppendPointColumns(rows, orbit.points[k]);
    }
    Emit(result, rows);

    StudyFigure figure;
    // An orbit has no transient, which a value below 0 tells FigureTitle.
    figure.title = FigureTitle(parameters, options.integrator, options.phase, -1);
    figure.xLabel = QStringLiteral("theta (rad)");
    figure.yLabel = QStringLiteral("omega (rad per unit of time)");
    // Theta always spans a full turn, so even an orbit of a single point is shown at its place in
    // the whole circle. The omega range stays empty and follows the marks, which count for it as
    // points do.
    figure.xRange = {-static_cast<double>(kPi), static_cast<double>(kPi)};
    figure.xTicksAtPi = true;
    const QColor color = ToQColor(kFigureMark);
    // Marks carry their own colour and shape; false makes them discs rather than squares.
    for (const OrbitPoint& point : orbit.points)
        figure.marks.push_back({QPointF(point.theta, point.omega), color, false});
    // The figure is handed over whole, so the title, labels and ranges of the result itself stay
    // unset. It is made without asking keepPoints, as it holds only one mark per orbit point.
    result.grid = figure;
    // Each member brings its own leading comma, so the pieces are simply joined.
    result.json = OrbitMembers(orbit, parameters) + GuessMembers(start) + Member("phase", options.phase) +
                  IntegratorMembers(options.integrator);
}

}  // namespace

const CommandDescriptor& OrbitCommand()
{
    // One descriptor for the whole program, built on the first call.
    static const CommandDescriptor command{
        .name = "orbit",
        .summary = "a periodic orbit found by Newton, stable or not, with its multipliers",
        .usage = "[--period K] [--guess THETA,OMEGA] [options]",
        .about = R"(A periodic orbit of the section map P (the state at the section, --phase, one
drive period later): the state x with P^K(x) = x + (2 pi m, 0), m whole turns
in K periods, found by Newton from --guess, or from the attractor's point
after --skip-periods. Its period is --period, or the attractor's as detected
over --periods (the smallest repeat within --period-tolerance). The
Jacobian of P^K comes from the variational equations integrated with the
orbit; its eigenvalues, the multipliers, give the stability: stable (both
inside the unit circle), saddle (one beyond +1) or flip-saddle (one beyond
-1). Their product is that of the equations, e^(-K T / q), to the
integrator's error, and the JSON line gives both. Unstable orbits are found
as well as stable ones, which the other commands only watch.
CSV: point,theta,omega, the orbit's K section points in order. The JSON
line: period, turns (m), rotation (m / K), stability, multipliers ([real,
imaginary] pairs), multiplierProduct, continuousProduct, residual,
iterations, guess, guessFrom. Default: --skip-periods 100 --periods 128.
Only rk4 has a map smooth enough for Newton.
)",
        .options = StudyOptions({&kOrbitPeriodOption, &kGuessOption, &kPhaseOption, &kPeriodToleranceOption}),
        .notes = StudyNotes(),
        .defaults =
            [](CommandArguments& arguments) {
                // These lengths matter only when the attractor is run, that is, unless both
                // --guess and --period are given. The help text above states them as 100 and 128,
                // so a change to kOrbitLength needs one there as well.
                arguments.section.skipPeriods = kOrbitLength.skipPeriods;
                arguments.section.periods = kOrbitLength.periods;
            },
        .run = [](const CommandArguments& arguments) { return RunStudyCommand("orbit", arguments, Orbit); },
    };
    return command;
}

}  // namespace pendulum
