/*
 * Turns the command line into a starting guess and a period, has the periodic orbit found from
 * them, and writes the result as CSV columns or JSON members. The search may first run the
 * attractor to supply whichever of the two was not given. The writers only append or return text,
 * and their comma conventions differ, so each has to be used in the right place of a row or an
 * object.
 */
#include "pendulum/cli/orbit_output.h"

#include "pendulum/cli/json_text.h"
#include "pendulum/cli/study_command.h"
#include "pendulum/plot/colors.h"
#include "pendulum/qt/to_qt.h"
#include "pendulum/run/csv_rows.h"
#include "pendulum/study/period_detection.h"

namespace pendulum {
namespace {

std::string Complex(const std::complex<double>& value)
{
    return "[" + JsonNumber(value.real()) + "," + JsonNumber(value.imag()) + "]";
}

}  // namespace

// Only the integrator and the phase come from the command line; other options keep their defaults.
OrbitOptions OrbitOptionsOf(const CommandArguments& arguments)
{
    OrbitOptions options;
    options.integrator = arguments.integrator;
    options.phase = arguments.section.phase;
    return options;
}

StartingOrbit FindStartingOrbit(const CommandArguments& arguments, const RunParameters& parameters,
                                const OrbitOptions& options)
{
    StartingOrbit start;
    // 0 stands for a period not yet known. The check then uses 1 in its place and comes before the
    // attractor is run, which can take long.
    int period = arguments.orbit.period.value_or(0);
    CheckOrbitRequest(parameters, options, std::max(period, 1));
    if (arguments.orbit.guess) {
        start.guess = *arguments.orbit.guess;
        start.guessGiven = true;
    }
    // The attractor is run if either value is missing. With a guess but no period, only its period
    // is used and its point is dropped.
    if (!arguments.orbit.guess || period == 0) {
        const AttractorGuess attractor = GuessFromAttractor(parameters, options, arguments.section.skipPeriods,
                                                            arguments.section.periods, arguments.periodTolerance);
        if (!arguments.orbit.guess)
            start.guess = attractor.point;
        if (period == 0) {
            // An undetected period is an error only when one is needed: with --period given, the
            // attractor's point still serves as the guess.
            if (attractor.period == 0)
                throw OrbitError("The attractor has no period up to " + std::to_string(kMaxDetectedPeriod) + " over " +
                                 std::to_string(arguments.section.periods) +
                                 " periods (chaos, or a transient not yet over): give --period");
            period = attractor.period;
        }
    }
    start.orbit = FindPeriodicOrbit(parameters, options, period, start.guess);
    return start;
}

// Starts without a comma and ends without a newline, so the caller places it in the row. A real
// multiplier also fills two columns, which keeps the column count fixed.
void AppendOrbitColumns(std::string& row, const PeriodicOrbit& orbit)
{
    row += std::to_string(orbit.period);
    row += ',';
    row += std::to_string(orbit.turns);
    row += ',';
    row += StabilityWords(orbit.stability);
    for (const std::complex<double>& multiplier : orbit.multipliers) {
        row += ',';
        AppendCsvNumber(row, multiplier.real());
        row += ',';
        AppendCsvNumber(row, multiplier.imag());
    }
}

// Must follow a field already in the row, as it begins with a comma; it also ends the line.
void AppendPointColumns(std::string& row, const OrbitPoint& point)
{
    row += ',';
    AppendCsvNumber(row, point.theta);
    row += ',';
    AppendCsvNumber(row, point.omega);
    row += '\n';
}

std::string OrbitMembers(const PeriodicOrbit& orbit, const RunParameters& parameters)
{
    return Member("period", static_cast<std::int64_t>(orbit.period)) + Member("turns", orbit.turns) +
           Member("rotation", orbit.Rotation()) + Member("stability", JsonString(StabilityWords(orbit.stability))) +
           Member("multipliers", "[" + Complex(orbit.multipliers[0]) + "," + Complex(orbit.multipliers[1]) + "]") +
           Member("multiplierProduct", orbit.MultiplierProduct()) +
           Member("continuousProduct", ContinuousMultiplierProduct(parameters, orbit.period)) +
           Member("residual", orbit.residual) + Member("iterations", static_cast<std::int64_t>(orbit.iterations));
}

std::string OrbitObject(const PeriodicOrbit& orbit, const RunParameters& parameters)
{
    std::string points;
    for (const OrbitPoint& point : orbit.points) {
        // The first point also opens the outer array, which is closed below: two points give
        // [[1,2],[3,4]].
        points += points.empty() ? "[[" : ",[";
        points += JsonNumber(point.theta);
        points += ',';
        points += JsonNumber(point.omega);
        points += ']';
    }
    // The members begin with a comma, which the object's brace replaces.
    return "{" + OrbitMembers(orbit, parameters).substr(1) + Member("points", points + "]") + "}";
}

std::string GuessMembers(const StartingOrbit& start)
{
    return Member("guess", "[" + JsonNumber(start.guess.theta) + "," + JsonNumber(start.guess.omega) + "]") +
           Member("guessFrom", JsonString(start.guessGiven ? "given" : "attractor"));
}

// The colours repeat once the palette is used up, so any index is valid.
QColor SeriesColor(std::size_t index) { return ToQColor(kClassColors[index % kClassColors.size()]); }

}  // namespace pendulum
