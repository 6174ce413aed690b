/*
 * Turns the command line of a study command into a StudyOptions and holds the usage text of each
 * command. ParseStudyOptions sets the defaults that depend on the command, splits the arguments,
 * offers each option first to the options shared with a plain run and then to its own chain, and
 * checks last that the required ones were given. Most numbers stay texts here; just the job and
 * shard numbers are converted, through ReadPositive. A failed parse gives an empty optional, with
 * the message for the user in the error argument.
 */
#include "cli/study_options.h"

#include <charconv>

#include "cli/plot_options.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/study/integrator.h"

namespace pendulum {
namespace {

// Accepts a plain decimal number above zero that fills the whole text: "8" passes, while "", "0",
// "-2", "+8", " 8", "8x" and a number too large for int fail. The result has to be tested before
// value is used, since "8x" and "0" fail after value has already been written.
bool ReadPositive(const std::string& text, int& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops without an error at the first character that is no digit, so the end
    // pointer must be compared too; otherwise "8x" would pass as 8.
    return error == std::errc() && end == text.data() + text.size() && value > 0;
}

}  // namespace

// The match is exact and case sensitive, so "Map" or an empty name gives nullopt. The names must
// stay the same as those in StudyCommandName, or a command would not survive the way to text and
// back.
std::optional<StudyCommand> StudyCommandNamed(const std::string& name)
{
    if (name == "section")
        return StudyCommand::Section;
    if (name == "sweep")
        return StudyCommand::Sweep;
    if (name == "lyapunov")
        return StudyCommand::Lyapunov;
    if (name == "map")
        return StudyCommand::Map;
    if (name == "basin")
        return StudyCommand::Basin;
    return std::nullopt;
}

const char* StudyCommandName(StudyCommand command)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point
    // here when a command is added.
    switch (command) {
    case StudyCommand::Section:
        return "section";
    case StudyCommand::Sweep:
        return "sweep";
    case StudyCommand::Lyapunov:
        return "lyapunov";
    case StudyCommand::Map:
        return "map";
    case StudyCommand::Basin:
        return "basin";
    }
    // Reached just for a value outside the enumerators; the caller still gets a valid, empty C
    // string instead of a null pointer.
    return "";
}

// The first bad option ends the parse, and nothing read up to then is returned. With --help the
// checks for required options at the end are waived, but the other options are still read and can
// still fail: "--help --jobs x" is an error for a sweep.
std::optional<StudyOptions> ParseStudyOptions(StudyCommand command, std::span<const std::string> arguments,
                                              std::string& error)
{
    StudyOptions options;
    options.command = command;
    // Map and basin share the two-axis options and the checks on them, so they are treated as one
    // kind from here on.
    const bool grid = command == StudyCommand::Map || command == StudyCommand::Basin;
    // Set before the options are read, so that a given --periods replaces it. Sweep, map and basin
    // get 50, section 500, and lyapunov, the case left over, 1000. The usage texts below repeat
    // these numbers and must change with them.
    options.periods = command == StudyCommand::Sweep || grid          ? "50"
                      : command == StudyCommand::Section ? "500"
                                                         : "1000";
    // These defaults are why a basin needs neither --x nor --y, while a map starts with both
    // fields at -1 and is refused without them. Each axis is replaced on its own: giving just --x
    // keeps start-omega as the vertical field.
    if (command == StudyCommand::Basin) {
        // The classic picture: every start over a turn of theta and a band
        // of omega.
        options.xField = *FieldOptionIndex("--start-theta");
        // The same FIRST:LAST:COUNT text that --x leaves after its "=", so a default grid and a
        // given one look alike to whoever reads them.
        options.xGrid = "-3.14159:3.14159:100";
        // The lookup is dereferenced at once, so both names used here must remain options in the
        // field table; renaming one there means renaming it here.
        options.yField = *FieldOptionIndex("--start-omega");
        options.yGrid = "-3:3:100";
    }
    // Each entry pairs an option's name with its value, which is empty when none was given. When
    // the split itself fails, the message is the one SplitOptions put into error.
    const auto split = SplitOptions(arguments, error);
    if (!split)
        return std::nullopt;
    const bool sweep = command == StudyCommand::Sweep;
    // The commands made of many separate runs, which can therefore be divided among jobs and
    // shards. They are also the ones that detect periods, hence --period-tolerance goes with them.
    const bool parallel = sweep || grid;
    // Serves just to choose the message for an option without a value. Its conditions mirror the
    // chain of branches below, and the two must be changed together: an option added to the chain
    // alone would be called unknown when its value is left out.
    const auto isStudyOption = [&](const std::string& name) {
        return name == "--skip-periods" || name == "--periods" || name == "--integrator" ||
               name == "--steps-per-period" || name == "--tolerance" ||
               (name == "--phase" && command != StudyCommand::Lyapunov) ||
               (name == "--renormalize-every" && command == StudyCommand::Lyapunov) ||
               (parallel && (name == "--jobs" || name == "--shard" || name == "--period-tolerance")) ||
               (sweep && (name == "--sweep" || name == "--continue")) ||
               (grid && (name == "--x" || name == "--y")) || (command == StudyCommand::Map && name == "--lyapunov");
    };
    for (const auto& [name, given] : *split) {
        // Tested before the check for a missing value, because --help takes none. The loop goes
        // on, so mistakes in later options are still reported.
        if (name == "--help") {
            options.help = true;
            continue;
        }
        if (!given) {
            // The shared parser is called with an empty value merely to learn whether it knows the
            // name. Its effects go to throwaway objects, so options.common and the real message
            // stay untouched; any outcome but NotCommon counts as known, Invalid included. For a
            // sweep a bare "--jobs" thus "needs a value".
            PlotOptions scratch;
            std::string ignored;
            const bool known = isStudyOption(name) ||
                               ApplyCommonOption(name, std::string(), scratch, ignored) != OptionOutcome::NotCommon;
            error = known ? "option '" + name + "' needs a value" : "unknown option '" + name + "'";
            return std::nullopt;
        }
        const std::string& value = *given;
        // The shared options come first, so a name that ApplyCommonOption takes does not reach the
        // chain below.
        const OptionOutcome common = ApplyCommonOption(name, value, options.common, error);
        // No message is composed here; the caller sees what ApplyCommonOption wrote to error.
        if (common == OptionOutcome::Invalid)
            return std::nullopt;
        if (common == OptionOutcome::Applied)
            continue;
        // From here on numeric values are stored as typed: "--periods abc" gets through this
        // function, and whoever converts the text has to reject it.
        if (name == "--skip-periods") {
            options.skipPeriods = value;
        } else if (name == "--periods") {
            options.periods = value;
        } else if (name == "--phase" && command != StudyCommand::Lyapunov) {
            options.phase = value;
        } else if (name == "--renormalize-every" && command == StudyCommand::Lyapunov) {
            options.renormalizeEvery = value;
        } else if (name == "--integrator") {
            // The name is checked at once, so that a misspelt integrator is a usage error, but it
            // is kept as text like the other options.
            if (!IntegratorNamed(value)) {
                error = "option '--integrator' needs exact, rk4 or adaptive, not '" + value + "'";
                return std::nullopt;
            }
            options.integrator = value;
        } else if (name == "--steps-per-period") {
            options.stepsPerPeriod = value;
        } else if (name == "--tolerance") {
            options.tolerance = value;
        } else if ((name == "--x" || name == "--y") && grid) {
            // For "force-amplitude=1:1.5:100" the field is "force-amplitude", looked up as
            // "--force-amplitude" because FieldOptionIndex works on option spellings, and the grid
            // text is "1:1.5:100". Without a "=" the field stays empty and the branch returns, so
            // the substr after the check does not see npos. This split hides the outer one within
            // the branch.
            const std::size_t split = value.find('=');
            const std::optional<int> field =
                split == std::string::npos ? std::nullopt : FieldOptionIndex("--" + value.substr(0, split));
            // The emptiness test must come first, since the index is read from the optional.
            // IsReal then keeps out fields that are no real numbers, which have no continuous
            // axis.
            if (!field || !kRunFields[static_cast<std::size_t>(*field)].IsReal()) {
                error = "option '" + name + "' needs FIELD=FIRST:LAST:COUNT with a real field such as " +
                        "force-amplitude, not '" + value + "'";
                return std::nullopt;
            }
            (name == "--x" ? options.xField : options.yField) = *field;
            (name == "--x" ? options.xGrid : options.yGrid) = value.substr(split + 1);
        } else if (name == "--lyapunov" && command == StudyCommand::Map) {
            options.lyapunovPeriods = value;
        } else if (name == "--period-tolerance" && parallel) {
            options.periodTolerance = value;
        } else if (name == "--continue" && sweep) {
            if (value != "up" && value != "down") {
                error = "option '--continue' needs up or down, not '" + value + "'";
                return std::nullopt;
            }
            // The value is known to be "up" or "down" by now, so everything but "up" can be taken
            // as Down.
            options.continuation = value == "up" ? Continuation::Up : Continuation::Down;
        } else if (name == "--sweep" && sweep) {
            const std::size_t split = value.find('=');
            // Split and checked as for --x, but the third number of the range is a step instead of
            // a count: "force-amplitude=1.0:1.5:0.0005" leaves "1.0:1.5:0.0005" in sweepRange.
            const std::optional<int> field =
                split == std::string::npos ? std::nullopt : FieldOptionIndex("--" + value.substr(0, split));
            if (!field || !kRunFields[static_cast<std::size_t>(*field)].IsReal()) {
                error = "option '--sweep' needs FIELD=START:STOP:STEP with a real field such as force-amplitude, "
                        "not '" +
                        value + "'";
                return std::nullopt;
            }
            options.sweepField = *field;
            options.sweepRange = value.substr(split + 1);
        } else if (name == "--jobs" && parallel) {
            // Read into a local so that options.jobs is set by a valid number alone; left unset it
            // means all cores, which is not the same as any number.
            int jobs = 0;
            if (!ReadPositive(value, jobs)) {
                error = "option '--jobs' needs a positive whole number, not '" + value + "'";
                return std::nullopt;
            }
            options.jobs = jobs;
        } else if (name == "--shard" && parallel) {
            const std::size_t slash = value.find('/');
            // "2/4" gives shard 2 of 4. "5/4" fails the last comparison, and "2/3/4" fails because
            // its second part, "3/4", is not wholly a number. The numbers are written straight
            // into options, which does no harm on failure as options is then dropped.
            if (slash == std::string::npos || !ReadPositive(value.substr(0, slash), options.shard) ||
                !ReadPositive(value.substr(slash + 1), options.shards) || options.shard > options.shards) {
                error = "option '--shard' needs K/N with 1 <= K <= N, not '" + value + "'";
                return std::nullopt;
            }
        } else {
            // Options of another command end here too, since the branches above also test the
            // command: "--sweep" given to a map is unknown.
            error = "unknown option '" + name + "'";
            return std::nullopt;
        }
    }
    // Can be decided after the loop at the earliest, since options come in any order. A field
    // index of -1 means that the option was not given.
    if (command == StudyCommand::Sweep && options.sweepField < 0 && !options.help) {
        error = "sweep needs --sweep FIELD=START:STOP:STEP";
        return std::nullopt;
    }
    if (command == StudyCommand::Map && (options.xField < 0 || options.yField < 0) && !options.help) {
        error = "map needs --x FIELD=FIRST:LAST:COUNT and --y FIELD=FIRST:LAST:COUNT";
        return std::nullopt;
    }
    // A basin can fail this with a single option: "--x start-omega=-3:3:50" meets the default
    // vertical field, start-omega. The test for help matters for a map, where both fields are
    // still -1, and so equal, when just --help is given.
    if (grid && options.xField == options.yField && !options.help) {
        error = "--x and --y need two different fields";
        return std::nullopt;
    }
    return options;
}

// Puts the command's own text first and the shared text after it. The defaults and limits quoted
// in these texts are typed by hand, not taken from StudyOptions, so a changed default has to be
// changed here as well.
std::string StudyUsageText(StudyCommand command)
{
    // The line break right after the opening parenthesis is part of the string. As each command's
    // text ends with a line break, it makes the blank line between the two parts.
    std::string common = R"(
The nine field options of a plain run (--start-theta, --start-omega,
--drive-frequency, --plot-rate, --quality-factor, --force-amplitude,
--step-count, --omitted-steps, --vertical-scale) set the start and the
parameters, read exactly as in the window; the step counts are not used
here. The start is the window's: omega starts 0.00001 above --start-omega.

  --integrator NAME         exact, rk4 (the default) or adaptive
  --steps-per-period N      rk4's steps in one drive period (default 200,
                            at least 4); every section falls on a step
  --tolerance TOL           adaptive's absolute and relative error per step
                            (default 1e-10, from 1e-15 up to 1)
  --skip-periods N          drive periods left out as transient
  --periods N               drive periods recorded
  --decimal-separator C     for reading the field texts (default "."); the
                            numbers of the options here always take "."
  --csv FILE                a line "# integrator: ..." and the rows below
                            ("-" for standard output, which then gets no
                            JSON line); numbers always with "."
  --png FILE                a plot of the same points
  --svg FILE                the same plot as SVG
  --pdf FILE                the same plot as PDF, on one page
  --size WIDTHxHEIGHT       the plot's size in pixels, each 320 to 8192
                            (default 900x650); SVG and PDF keep its layout
  -h, --help                show this text

The integrators, measured on the periodic attractors at A = 1.35, 1.45 and
1.47 (q = 2, f = 2/3) against Dormand-Prince at tolerance 1e-13:
  exact      80-bit semi-implicit Euler, dt = 0.0001, bit for bit the window's
             run on every machine; first order: section points 1e-4 to 5e-4
             from the attractor, about 9 ms a drive period.
  rk4        classical Runge-Kutta in doubles: with 200 steps per period
             1e-7 to 3e-7 from it at about 12 us a period (100 steps: 2e-6
             to 7e-6; 400: 8e-9 to 1.3e-8).
  adaptive   Dormand-Prince 5(4) in doubles, stopping exactly at each
             section: at 1e-10, 4e-10 to 6e-9 at about 38 us a period.
Chaotic runs part from any other integration after a few dozen periods; only
the attractor they fill, not the sequence of points, is comparable.

A JSON line on standard output sums up the result, with the integrator
("integrator", and "stepsPerPeriod" or "tolerance"). Progress goes to
standard error: a bar on a terminal, elsewhere a line every 5 seconds with
the share done and the time left. Exit status: 0 done, 1 the run failed (the
message is on standard error and in "error"), 2 a usage error, 3 an output
file cannot be written.
)";
    switch (command) {
    case StudyCommand::Section:
        return R"(Usage: pendulum-plot section [options]

A stroboscopic Poincare section: one point per drive period, taken where the
drive phase reaches --phase (radians, default 0) modulo 2 pi. rk4 and
adaptive integrate exactly to that phase. With exact, the point lies between
two steps; theta and omega are interpolated linearly in the drive phase
between the two steps that bracket the section, which is as accurate as the
first-order step itself. theta is wrapped to (-pi, pi].

  --phase RADIANS           the drive phase of the section (default 0)
CSV: period,theta,omega. Default: --skip-periods 100 --periods 500.
)" + common;
    case StudyCommand::Sweep:
        return R"(Usage: pendulum-plot sweep --sweep FIELD=START:STOP:STEP [options]

A bifurcation diagram: FIELD (start-theta, start-omega, drive-frequency,
plot-rate, quality-factor, force-amplitude or vertical-scale) takes the values
START, START + STEP, ... up to STOP; each value is run from the same start,
its transient left out, and the omega values of its Poincare section (as
"section" takes it, at --phase) are plotted against the value. Each value's
period is detected: the smallest p up to 64 (and half the recorded periods)
for which every point repeats p periods later within --period-tolerance;
0 when there is none (chaos, a longer period, or an unfinished transient).

  --sweep FIELD=A:B:STEP    the swept field and its range, e.g.
                            force-amplitude=1.0:1.5:0.0005
  --phase RADIANS           the drive phase of the section (default 0)
  --jobs N                  runs at once (default: all cores)
  --shard K/N               only the K-th of N equal blocks of values; only
                            shard 1 writes the CSV header, so the shards'
                            CSV files joined with cat in shard order are the
                            whole sweep's CSV, byte for byte
  --continue up|down        start each value from the state the previous
                            value ended in, walking the range upward or
                            downward, so the sweep follows an attractor and
                            shows hysteresis (one job; each shard continues
                            within its own block, from the fields at first)
  --period-tolerance TOL    for the period detection (default 1e-3)
CSV: index,value,continued,cycle,period,theta,omega: continued is 1 when the
value started from the previous value's end, 0 from the fields; cycle is
the detected period. Default: --skip-periods 100 --periods 50.
Without --continue the same sweep gives the same bytes whatever --jobs and
--shard.
)" + common;
    case StudyCommand::Lyapunov:
        return R"(Usage: pendulum-plot lyapunov [options]

Both Lyapunov exponents, from two tangent vectors re-orthonormalised by
Gram-Schmidt. With exact, they are the stepped map's, from its exact tangent
map; with rk4 and adaptive, the continuous system's, from its variational
equations integrated alongside the state (renormalised every period). The
JSON line gives "largest" and "sum" per unit of time, "largestPerPeriod" per
drive period, and "sumExpected", which the sum must equal: log(1 - dt/q) / dt
for the exact step's map, -1/q for the continuous system. A check of the
computation.

  --renormalize-every N     exact's steps between renormalisations (100)
CSV: period,time,largest,sum, the running estimates after every period.
Default: --skip-periods 100 --periods 1000.
)" + common;
    case StudyCommand::Map:
        return R"(Usage: pendulum-plot map --x FIELD=FIRST:LAST:COUNT --y FIELD=FIRST:LAST:COUNT [options]

A map over two fields (any two real ones, e.g. force-amplitude and
drive-frequency): COUNT values from FIRST to LAST on each axis, each cell a
run from the same start with its transient left out, classified by its
Poincare section: periodic with its period (and its winding, the turns over
the top per period: a running pendulum), chaotic, or failed.

  --x FIELD=A:B:N           the horizontal field, N values from A to B
  --y FIELD=C:D:M           the vertical field
  --lyapunov PERIODS        the largest exponent of each chaotic cell, over
                            this many drive periods (slower)
  --phase RADIANS           the drive phase of the section (default 0)
  --period-tolerance TOL    for the period detection (default 1e-3)
  --jobs N                  runs at once (default: all cores)
  --shard K/N               only the K-th of N equal blocks of rows; only
                            shard 1 writes the header lines, so the shards'
                            CSV files joined with cat in shard order are the
                            whole map's CSV, byte for byte
CSV: "# map ..." and "# integrator: ..." lines, then
iy,ix,x,y,cycle,winding,theta,omega,lyapunov, one row per cell: cycle is
the period, 0 for chaos, -1 for a failed run; theta and omega the orbit's
section point with the least omega; lyapunov 0 where not computed.
"pendulum-plot render" draws the picture again from the CSV alone.
Default: --skip-periods 100 --periods 50.
)" + common;
    case StudyCommand::Basin:
        // The ranges and the 100 x 100 cells named here are the basin defaults set in
        // ParseStudyOptions.
        return R"(Usage: pendulum-plot basin [options]

Basins of attraction: a grid of starting states at fixed parameters, each
cell coloured by the attractor its run ends on. Attractors are told apart by
their period, their winding and their section points, within
--period-tolerance. By default theta from -3.14159 to 3.14159 and omega
from -3 to 3 in 100 x 100 cells; --x and --y change the grid (any two real
fields, as for "map"). Options, sharding and CSV as for "map", the first
line "# basin ...".
Default: --skip-periods 100 --periods 50.
)" + common;
    }
    // Left for a value outside the enumerators, which gets the shared text alone.
    return common;
}

}  // namespace pendulum
