// "pendulum-plot orbits": the unstable periodic orbits of a chaotic
// attractor.
#include <algorithm>
#include <vector>

#include "pendulum/cli/command_options.h"
#include "pendulum/cli/command_table.h"
#include "pendulum/cli/json_text.h"
#include "pendulum/cli/orbit_output.h"
#include "pendulum/cli/study_command.h"
#include "pendulum/plot/colors.h"
#include "pendulum/qt/to_qt.h"
#include "pendulum/study/section.h"
#include "pendulum/study/unstable_orbits.h"

namespace pendulum {
namespace {

// Runs one search and turns its result into three outputs: CSV text through Emit, a figure in
// result.grid and the JSON members in result.json. RunStudyCommand gets it as a callback from the
// descriptor below.
void Orbits(const CommandArguments& arguments, const RunParameters& parameters, TerminalProgress& progress,
            StudyResult& result)
{
    UnstableOrbitOptions options;
    options.orbit = OrbitOptionsOf(arguments);
    options.maxPeriod = arguments.orbit.maxPeriod;
    options.skipPeriods = arguments.section.skipPeriods;
    options.periods = arguments.section.periods;
    options.seedsPerPeriod = arguments.orbit.seeds;
    // Without --jobs the largest int is passed on, so no limit comes from here. The JSON line
    // reports search.jobs instead of this number.
    options.jobs = arguments.jobs.value_or(std::numeric_limits<int>::max());
    CheckUnstableOrbitRequest(parameters, options);
    const UnstableOrbitSearch search =
        FindUnstableOrbits(parameters, options, [&](std::int64_t done, std::int64_t total) {
            // Multiplying before dividing keeps the whole-number percentage from staying at 0: 37
            // of 150 gives 3700 / 150 = 24. A total of 0 is raised to 1 to avoid a division by
            // zero.
            progress.Show(static_cast<int>(done * 100 / std::max<std::int64_t>(total, 1)));
        });

    EmitIntegratorLine(result, options.orbit.integrator);
    // The header has to keep the order in which the loop below builds a row: orbit number, orbit
    // columns, point number, theta, omega.
    Emit(result, std::string("orbit,") + kOrbitColumns + ",point,theta,omega\n");
    std::string rows;
    // Slot p - 1 counts the orbits of period p, so each orbit's period must lie between 1 and
    // maxPeriod. With maxPeriod 6 the slots are 0 to 5, and a period without orbits keeps its 0.
    std::vector<std::int64_t> byPeriod(static_cast<std::size_t>(options.maxPeriod), 0);
    StudyFigure figure;
    // n counts from 0 in the order of search.orbits. The JSON list below is built in the same
    // order, so orbit 3 in the CSV is the element at index 3 there.
    for (std::size_t n = 0; n < search.orbits.size(); ++n) {
        const PeriodicOrbit& orbit = search.orbits[n];
        ++byPeriod[static_cast<std::size_t>(orbit.period - 1)];
        rows.clear();
        for (std::size_t k = 0; k < orbit.points.size(); ++k) {
            rows += std::to_string(n);
            rows += ',';
            AppendOrbitColumns(rows, orbit);
            rows += ',';
            rows += std::to_string(k);
            // No comma is added before this call, unlike before the orbit columns and k, so it has
            // to bring its own for the row to match the header.
            AppendPointColumns(rows, orbit.points[k]);
            figure.marks.push_back({QPointF(orbit.points[k].theta, orbit.points[k].omega),
                                    SeriesColor(static_cast<std::size_t>(orbit.period - 1)), false});
        }
        Emit(result, rows);
    }
    // The legend names only periods that were found, in rising order, and takes its colours from
    // the same index, period - 1, as the marks.
    for (int period = 1; period <= options.maxPeriod; ++period) {
        if (byPeriod[static_cast<std::size_t>(period - 1)] > 0)
            figure.legend.push_back(
                {SeriesColor(static_cast<std::size_t>(period - 1)), QStringLiteral("period %1").arg(period)});
    }
    // The longer periods drawn first, so that the few short ones stay on top.
    std::stable_sort(figure.marks.begin(), figure.marks.end(), [](const auto& a, const auto& b) {
        // A mark is filled with a point, a colour and a flag but no period, so the order goes by
        // hue, the larger first. The stable sort leaves marks of equal hue in the order of
        // search.orbits.
        return a.color.rgb() != b.color.rgb() && a.color.hue() > b.color.hue();
    });
    for (const OrbitPoint& point : search.attractor)
        figure.points.emplace_back(point.theta, point.omega);
    figure.dotColor = ToQColor(kFigureBackdrop);
    figure.title = FigureTitle(parameters, options.orbit.integrator, options.orbit.phase, options.skipPeriods);
    figure.xLabel = QStringLiteral("theta (rad)");
    figure.yLabel = QStringLiteral("omega (rad per unit of time)");
    // The theta axis is fixed to one whole turn, whatever the points cover. For such a range
    // AxisTicks at pi picks a step of pi/2: ticks at -pi, -pi/2, 0, pi/2 and pi.
    figure.xRange = {-static_cast<double>(kPi), static_cast<double>(kPi)};
    figure.xTicksAtPi = true;
    result.grid = figure;

    std::string counts;
    for (const std::int64_t count : byPeriod) {
        // An empty string means that no element has been written yet, so the first one gets the
        // bracket and later ones a comma: counts 2, 0, 1 become "[2,0,1". The closing bracket is
        // added where the JSON is put together.
        counts += counts.empty() ? "[" : ",";
        counts += std::to_string(count);
    }
    std::string orbits;
    for (const PeriodicOrbit& orbit : search.orbits) {
        orbits += orbits.empty() ? "[" : ",";
        orbits += OrbitObject(orbit, parameters);
    }
    // The orbit list may be empty and then needs its own "[]", as no opening bracket was written.
    // byPeriod has no such case: it relies on maxPeriod being at least 1.
    result.json = Member("orbits", static_cast<std::int64_t>(search.orbits.size())) + Member("byPeriod", counts + "]") +
                  Member("maxPeriod", static_cast<std::int64_t>(options.maxPeriod)) + Member("seeds", search.seeds) +
                  Member("jobs", static_cast<std::int64_t>(search.jobs)) +
                  Member("attractorPoints", static_cast<std::int64_t>(search.attractor.size())) +
                  Member("list", orbits.empty() ? "[]" : orbits + "]") + Member("phase", options.orbit.phase) +
                  IntegratorMembers(options.orbit.integrator);
}

}  // namespace

const CommandDescriptor& OrbitsCommand()
{
    static const CommandDescriptor command{
        .name = "orbits",
        .summary = "the unstable periodic orbits a chaotic attractor is built around",
        .usage = "[--max-period P] [options]",
        .about = R"(The periodic orbits of periods 1 to --max-period embedded in the attractor
reached from the fields' start: the attractor's section (--periods points
after --skip-periods) is searched for close returns, points that come back
within 0.25 after p periods; from the --seeds closest returns of each p,
Newton on P^p finds the orbit the trajectory was shadowing. Each orbit is
kept once, whichever of its points was found, with its multipliers: in a
chaotic attractor they are saddles and flip-saddles, and the trajectory
visits each again and again. The figure: the attractor in grey, each orbit's
points over it in the colour of its period.
CSV: orbit,period,turns,stability,mu1,mu1i,mu2,mu2i,point,theta,omega, a
row for each point of each orbit, the orbits by period and each from its
point of least theta. The JSON line: orbits, byPeriod (how many of each
period), seeds, jobs, attractorPoints, and list, every orbit whole.
Default: --skip-periods 100 --periods 5000.
)",
        .options = StudyOptions({&kMaxPeriodOption, &kSeedsOption, &kPhaseOption, &kJobsOption}),
        .notes = StudyNotes(),
        .defaults =
            [](CommandArguments& arguments) {
                // The values come from a default-constructed UnstableOrbitOptions, the type Orbits
                // fills, so a default changed there arrives here by itself. The 100 and 5000 in
                // the help text above are written by hand and must be changed along with it.
                const UnstableOrbitOptions defaults;
                arguments.section.skipPeriods = defaults.skipPeriods;
                arguments.section.periods = defaults.periods;
                arguments.orbit.maxPeriod = defaults.maxPeriod;
                arguments.orbit.seeds = defaults.seedsPerPeriod;
            },
        .run = [](const CommandArguments& arguments) { return RunStudyCommand("orbits", arguments, Orbits); },
    };
    return command;
}

}  // namespace pendulum
