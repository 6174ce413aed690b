/*
 * Defines the command line options, each a name, a value placeholder, a help text and a reader,
 * and builds the option lists and notes that commands share. ParseCommandLine finds an option by
 * name and calls its reader, which checks the text and stores the result in CommandArguments, or
 * sets error and returns false. Some readers serve two options and tell them apart by the name
 * they are given. Help texts built at run time live in function statics, because an option keeps
 * just a view of its help. The lists hold pointers, so the options they point to must outlive
 * them.
 */
#include "pendulum/cli/command_options.h"

#include <charconv>
#include <cmath>
#include <span>
#include <string>

#include "pendulum/cli/figure_formats.h"
#include "pendulum/sim/run_errors.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/sim/text_conversion.h"
#include "pendulum/study/continuation.h"
#include "pendulum/study/study_request.h"

namespace pendulum {
namespace {

std::string Quoted(const std::string& value) { return "'" + value + "'"; }

// Returns false so that a reader can set its message and leave in a single return statement.
bool Fail(std::string& error, std::string message)
{
    error = std::move(message);
    return false;
}

// The study commands' own numbers are read with "." always: a script must
// not change meaning with the user's locale.
bool ReadStudyReal(std::string_view name, const std::string& value, double& number, std::string& error)
{
    // The conversion throws before the assignment, so number keeps its earlier value when the text
    // is no number.
    try {
        number = StoreDouble(TextToReal(value, "."));
        return true;
    } catch (const RunError&) {
        return Fail(error, "option '" + std::string(name) + "' needs a number, not " + Quoted(value));
    }
}

// Reads through a 32-bit integer whatever type count has, so no option read this way can exceed
// 2147483647. The minimum is tested before count is assigned, which leaves count untouched on
// failure. An upper limit, where there is one, is the caller's job.
template <class Integer>
bool ReadCount(std::string_view name, const std::string& value, std::int64_t minimum, Integer& count,
               std::string& error)
{
    std::int32_t read = 0;
    try {
        read = TextToInteger(value);
    } catch (const RunError&) {
        return Fail(error, "option '" + std::string(name) + "' needs a whole number, not " + Quoted(value));
    }
    if (read < minimum)
        return Fail(error, "option '" + std::string(name) + "' must be at least " + std::to_string(minimum) + ", not " +
                               Quoted(value));
    count = read;
    return true;
}

// The whole text must be digits: "", "+8" and "8x" fail. On false, value may still have changed,
// since from_chars stores the 8 of "8x" before the end is compared. Callers must not use value
// after a failure.
bool ReadPositive(const std::string& text, int& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0;
}

// FIELD=SPEC with a real field, for --sweep, --x and --y.
std::optional<int> RealFieldOf(const std::string& value, std::string& spec)
{
    // "force-amplitude=1.0:1.5:0.0005" splits into the field name, to which the dashes are added
    // for the lookup, and the spec "1.0:1.5:0.0005". On failure spec is left as it was, and
    // ReadParameterWindow counts on that.
    const std::size_t split = value.find('=');
    if (split == std::string::npos)
        return std::nullopt;
    const std::optional<int> field = FieldOptionIndex("--" + value.substr(0, split));
    if (!field || !kRunFields[static_cast<std::size_t>(*field)].IsReal())
        return std::nullopt;
    spec = value.substr(split + 1);
    return field;
}

// Keeps the text unconverted, so its meaning can wait for the decimal separator, which may come
// later on the command line. The lookup is dereferenced without a test because FieldOptions gives
// this reader only to names made from kRunFields; do not attach it to another option.
bool ReadField(std::string_view name, const std::string& value, CommandArguments& arguments, std::string&)
{
    arguments.fields[static_cast<std::size_t>(*FieldOptionIndex(name))] = value;
    return true;
}

// Refuses a separator that could also be part of a number, because a text such as "1e5" would then
// have two readings. The separator is just stored here, so its place among the field options does
// not matter.
bool ReadSeparator(std::string_view, const std::string& value, CommandArguments& arguments, std::string& error)
{
    const SeparatorFault fault = CheckDecimalSeparator(value);
    if (fault == SeparatorFault::NotOneCharacter)
        return Fail(error, "option '--decimal-separator' needs a single character, not " + Quoted(value));
    if (fault == SeparatorFault::PartOfNumbers)
        return Fail(error,
                    "option '--decimal-separator' cannot be a digit, a sign, a blank or 'e', not " + Quoted(value));
    arguments.decimalSeparator = value;
    return true;
}

// Catches the empty value that "--csv=" produces. Whether the file can be opened is not tested
// here.
bool ReadFileName(std::string_view name, const std::string& value, std::string& error)
{
    if (value.empty())
        return Fail(error, "option '" + std::string(name) + "' needs a file name");
    return true;
}

bool ReadCsvFile(std::string_view name, const std::string& value, CommandArguments& arguments, std::string& error)
{
    if (!ReadFileName(name, value, error))
        return false;
    arguments.csvFile = value;
    return true;
}

bool ReadPlotAreaPngFile(std::string_view name, const std::string& value, CommandArguments& arguments,
                         std::string& error)
{
    if (!ReadFileName(name, value, error))
        return false;
    arguments.plotAreaPngFile = value;
    return true;
}

bool ReadFigureFile(std::string_view name, const std::string& value, CommandArguments& arguments, std::string& error)
{
    if (!ReadFileName(name, value, error))
        return false;
    // The format is found without a null test because FigureOptions attaches this reader only to
    // options from the formats' table. The table's option is the key, so giving the same option
    // twice keeps the last file name, while different formats can be written together.
    arguments.figureFiles[FigureFormatOfOption(name)->option] = value;
    return true;
}

bool ReadSize(std::string_view, const std::string& value, CommandArguments& arguments, std::string& error)
{
    // A failed parse clears an earlier size as well, which does no harm because ParseCommandLine
    // then returns no arguments at all.
    arguments.figureSize = ParsePixelSize(value);
    if (!arguments.figureSize)
        return Fail(error, "option '--size' needs WIDTHxHEIGHT in pixels, each from " +
                               std::to_string(kMinimumFigureSide) + " to " + std::to_string(kMaximumFigureSide) +
                               ", not " + Quoted(value));
    return true;
}

bool ReadIntegrator(std::string_view, const std::string& value, CommandArguments& arguments, std::string& error)
{
    const std::optional<Integrator> named = IntegratorNamed(value);
    if (!named)
        return Fail(error, "option '--integrator' needs " + IntegratorNames() + ", not " + Quoted(value));
    // Only the row is copied, not the whole Integrator. Assigning all of it would put the defaults
    // back over a "--steps-per-period" or "--tolerance" given earlier on the line.
    arguments.integrator.row = named->row;
    return true;
}

// The option's help, from the integrators' table.
std::string_view IntegratorOptionHelp()
{
    // Static, because the caller receives a view and the option keeps it for the whole run. The
    // same holds for the two help functions below.
    static const std::string help = IntegratorNames(true);
    return help;
}

// A number as its shortest text that reads back the same: "1e-10".
std::string Shortest(double value)
{
    // The longest shortest form of a double has 24 characters, as in "-2.2250738585072014e-308",
    // so 32 are enough and the result's error code needs no test. to_chars writes no terminating
    // zero, hence the construction from two pointers.
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// The integrators that take a setting, as in "rk4's steps".
std::string TakersOf(IntegratorSetting setting)
{
    // Two integrators a and b that share a setting give "a and b's". The names come from the
    // table, so a new integrator with the setting appears in the help by itself.
    std::string names;
    for (const IntegratorRow& row : Integrators()) {
        if (row.setting == setting)
            names += (names.empty() ? "" : " and ") + std::string(row.name);
    }
    return names + "'s";
}

std::string_view StepsPerPeriodHelp()
{
    // The default is read from a fresh Integrator and the limit from the constant that
    // ReadStepsPerPeriod tests, so the help follows a change of either.
    static const std::string help = TakersOf(IntegratorSetting::kStepsPerPeriod) +
                                    " steps in one drive period (default " +
                                    std::to_string(Integrator{}.stepsPerPeriod) + ",\nat least " +
                                    std::to_string(kMinStepsPerPeriod) + "); every section falls on a step";
    return help;
}

std::string_view ToleranceHelp()
{
    static const std::string help =
        TakersOf(IntegratorSetting::kTolerance) + " absolute and relative error per step\n(default " +
        Shortest(Integrator{}.tolerance) + ", from " + Shortest(kMinTolerance) + " up to 1)";
    return help;
}

bool ReadStepsPerPeriod(std::string_view name, const std::string& value, CommandArguments& arguments,
                        std::string& error)
{
    return ReadCount(name, value, kMinStepsPerPeriod, arguments.integrator.stepsPerPeriod, error);
}

bool ReadTolerance(std::string_view name, const std::string& value, CommandArguments& arguments, std::string& error)
{
    double tolerance = 0;
    if (!ReadStudyReal(name, value, tolerance, error))
        return false;
    // Written as a negated range so that NaN, for which every comparison is false, is refused too.
    // The value 1 itself is out of range. The local variable keeps a refused tolerance out of the
    // arguments.
    if (!(tolerance >= kMinTolerance && tolerance < 1))
        return Fail(error, "option '--tolerance' needs a number from 1e-15 up to 1, not " + Quoted(value));
    arguments.integrator.tolerance = tolerance;
    return true;
}

bool ReadSkipPeriods(std::string_view name, const std::string& value, CommandArguments& arguments, std::string& error)
{
    // The minimum is 0 here, unlike the other counts: a run may leave out no transient at all.
    return ReadCount(name, value, 0, arguments.section.skipPeriods, error);
}

bool ReadPeriods(std::string_view name, const std::string& value, CommandArguments& arguments, std::string& error)
{
    return ReadCount(name, value, 1, arguments.section.periods, error);
}

bool ReadPhase(std::string_view name, const std::string& value, CommandArguments& arguments, std::string& error)
{
    return ReadStudyReal(name, value, arguments.section.phase, error);
}

bool ReadRenormalizeEvery(std::string_view name, const std::string& value, CommandArguments& arguments,
                          std::string& error)
{
    return ReadCount(name, value, 1, arguments.renormalizeEvery, error);
}

bool ReadPeriodTolerance(std::string_view name, const std::string& value, CommandArguments& arguments,
                         std::string& error)
{
    double tolerance = 0;
    if (!ReadStudyReal(name, value, tolerance, error))
        return false;
    // The negated form refuses NaN here as well. Zero is excluded, while the upper limit itself is
    // allowed.
    if (!(tolerance > 0 && tolerance <= kMaxPeriodTolerance))
        return Fail(error, "option '--period-tolerance' needs a number above 0 up to 1, not " + Quoted(value));
    arguments.periodTolerance = tolerance;
    return true;
}

bool ReadSweep(std::string_view, const std::string& value, CommandArguments& arguments, std::string& error)
{
    std::string spec;
    const std::optional<int> field = RealFieldOf(value, spec);
    if (!field)
        return Fail(error, "option '--sweep' needs FIELD=START:STOP:STEP with a real field such as force-amplitude, "
                           "not " +
                               Quoted(value));
    try {
        // The range is parsed before sweepField is set, so a set sweepField implies a range that
        // was read. ParseSweepRange reports its own reason, which is passed on behind the option's
        // name. The "." is fixed, whatever "--decimal-separator" says.
        arguments.sweepRange = ParseSweepRange(spec, ".");
    } catch (const RunError& failure) {
        return Fail(error, "option '--sweep': " + failure.Message());
    }
    arguments.sweepField = field;
    return true;
}

bool ReadContinue(std::string_view, const std::string& value, CommandArguments& arguments, std::string& error)
{
    if (value != "up" && value != "down")
        return Fail(error, "option '--continue' needs up or down, not " + Quoted(value));
    arguments.continuation = value == "up" ? Continuation::Up : Continuation::Down;
    return true;
}

// Serves both "--x" and "--y". A value without a real field gets its message here; a bad axis
// behind a good field gets the one ParseGridAxis has already put into error.
bool ReadGridAxis(std::string_view name, const std::string& value, CommandArguments& arguments, std::string& error)
{
    std::string spec;
    const std::optional<int> field = RealFieldOf(value, spec);
    if (!field)
        return Fail(error, "option '" + std::string(name) +
                               "' needs FIELD=FIRST:LAST:COUNT with a real field such as force-amplitude, not " +
                               Quoted(value));
    const std::optional<GridAxis> axis = ParseGridAxis(*field, spec, error);
    if (!axis)
        return false;
    (name == "--x" ? arguments.x : arguments.y) = axis;
    return true;
}

bool ReadLyapunovPeriods(std::string_view name, const std::string& value, CommandArguments& arguments,
                         std::string& error)
{
    return ReadCount(name, value, 1, arguments.lyapunovPeriods, error);
}

bool ReadJobs(std::string_view, const std::string& value, CommandArguments& arguments, std::string& error)
{
    // Read into a local first because ReadPositive may change its target even when it fails.
    int jobs = 0;
    if (!ReadPositive(value, jobs))
        return Fail(error, "option '--jobs' needs a positive whole number, not " + Quoted(value));
    arguments.jobs = jobs;
    return true;
}

// FIELD=LOW:HIGH with a parameter the orbits move.
bool ReadParameterWindow(std::string_view name, const std::string& value, CommandArguments& arguments,
                         std::string& error)
{
    std::string spec;
    const std::optional<int> field = RealFieldOf(value, spec);
    // When RealFieldOf fails, spec is still empty and colon is npos. The condition below tests
    // field first, so the short circuit keeps an empty optional from being dereferenced.
    const std::size_t colon = spec.find(':');
    double low = 0;
    double high = 0;
    // Takes the messages of the two number readers, which would speak of one number alone; the
    // message below shows the whole form expected.
    std::string ignored;
    if (!field || !IsOrbitParameterField(*field) || colon == std::string::npos ||
        !ReadStudyReal(name, spec.substr(0, colon), low, ignored) ||
        !ReadStudyReal(name, spec.substr(colon + 1), high, ignored))
        return Fail(error, "option '" + std::string(name) + "' needs FIELD=LOW:HIGH with FIELD " +
                               OrbitParameterFieldNames() + ", not " + Quoted(value));
    // The first test refuses equal ends and NaN. The second refuses infinite ends and also finite
    // ones whose distance overflows: -1e308 to 1e308 would be 2e308 wide, above the largest double
    // of about 1.8e308.
    if (!(low < high) || !std::isfinite(high - low))
        return Fail(error, "option '" + std::string(name) + "' needs LOW below HIGH, not " + Quoted(value));
    (name == "--along" ? arguments.orbit.along : arguments.orbit.across) = ParameterWindow{*field, low, high};
    return true;
}

bool ReadOrbitPeriod(std::string_view name, const std::string& value, CommandArguments& arguments, std::string& error)
{
    // Held in a local until the upper limit is tested as well, so that orbit.period receives
    // nothing but a period in range.
    int period = 0;
    if (!ReadCount(name, value, 1, period, error))
        return false;
    if (period > kMaxOrbitPeriod)
        return Fail(error,
                    "option '--period' must be at most " + std::to_string(kMaxOrbitPeriod) + ", not " + Quoted(value));
    arguments.orbit.period = period;
    return true;
}

bool ReadGuess(std::string_view name, const std::string& value, CommandArguments& arguments, std::string& error)
{
    const std::size_t comma = value.find(',');
    // "0.5,-1.2" gives theta 0.5 and omega -1.2. Both must be finite, since infinity is no place
    // to start Newton from. The guess is built apart and stored whole, so a bad second number
    // leaves no half-read point behind.
    OrbitPoint guess;
    std::string ignored;
    if (comma == std::string::npos || !ReadStudyReal(name, value.substr(0, comma), guess.theta, ignored) ||
        !ReadStudyReal(name, value.substr(comma + 1), guess.omega, ignored) || !std::isfinite(guess.theta) ||
        !std::isfinite(guess.omega))
        return Fail(error, "option '--guess' needs THETA,OMEGA, two numbers, not " + Quoted(value));
    arguments.orbit.guess = guess;
    return true;
}

bool ReadDirection(std::string_view, const std::string& value, CommandArguments& arguments, std::string& error)
{
    if (value != "up" && value != "down")
        return Fail(error, "option '--direction' needs up or down, not " + Quoted(value));
    arguments.orbit.upward = value == "up";
    return true;
}

bool ReadCascade(std::string_view name, const std::string& value, CommandArguments& arguments, std::string& error)
{
    // The smallest cascade is 2 because one doubling already turns an orbit of period 1 into one
    // of period 2. The value is stored before the upper limit is tested, which is harmless since a
    // false return discards the arguments.
    if (!ReadCount(name, value, 2, arguments.orbit.cascade, error))
        return false;
    if (arguments.orbit.cascade > kMaxOrbitPeriod)
        return Fail(error,
                    "option '--cascade' must be at most " + std::to_string(kMaxOrbitPeriod) + ", not " + Quoted(value));
    return true;
}

bool ReadPositiveReal(std::string_view name, const std::string& value, double& number, std::string& error)
{
    if (!ReadStudyReal(name, value, number, error))
        return false;
    // The negated comparison also refuses NaN, and the second test refuses infinity. By then
    // number has been overwritten, so a caller must give up on false.
    if (!(number > 0) || !std::isfinite(number))
        return Fail(error, "option '" + std::string(name) + "' needs a number above 0, not " + Quoted(value));
    return true;
}

bool ReadStep(std::string_view name, const std::string& value, CommandArguments& arguments, std::string& error)
{
    // Shared by "--step" and "--max-step"; any name but "--step" sets maxStep, so a third option
    // needs a case of its own. Whether the first step is below the longest is not compared here,
    // as the two may come in either order.
    return ReadPositiveReal(name, value, name == "--step" ? arguments.orbit.step : arguments.orbit.maxStep, error);
}

bool ReadMaxPoints(std::string_view name, const std::string& value, CommandArguments& arguments, std::string& error)
{
    return ReadCount(name, value, 2, arguments.orbit.maxPoints, error);
}

bool ReadKind(std::string_view, const std::string& value, CommandArguments& arguments, std::string& error)
{
    if (value != "doubling" && value != "fold")
        return Fail(error, "option '--kind' needs doubling or fold, not " + Quoted(value));
    arguments.orbit.kind = value == "fold" ? BranchPointKind::kFold : BranchPointKind::kPeriodDoubling;
    return true;
}

bool ReadMaxPeriod(std::string_view name, const std::string& value, CommandArguments& arguments, std::string& error)
{
    if (!ReadCount(name, value, 1, arguments.orbit.maxPeriod, error))
        return false;
    // This limit is also written out in the help of kMaxPeriodOption; change both together.
    if (arguments.orbit.maxPeriod > 64)
        return Fail(error, "option '--max-period' must be at most 64, not " + Quoted(value));
    return true;
}

bool ReadSeeds(std::string_view name, const std::string& value, CommandArguments& arguments, std::string& error)
{
    return ReadCount(name, value, 1, arguments.orbit.seeds, error);
}

bool ReadOverFile(std::string_view name, const std::string& value, CommandArguments& arguments, std::string& error)
{
    if (!ReadFileName(name, value, error))
        return false;
    arguments.orbit.overFile = value;
    return true;
}

bool ReadShard(std::string_view, const std::string& value, CommandArguments& arguments, std::string& error)
{
    // "2/4" gives shard 2 of 4. "0/4" fails in ReadPositive and "5/4" in the last comparison,
    // which needs both numbers and so must stay at the end of the condition.
    const std::size_t slash = value.find('/');
    if (slash == std::string::npos || !ReadPositive(value.substr(0, slash), arguments.shard) ||
        !ReadPositive(value.substr(slash + 1), arguments.shards) || arguments.shard > arguments.shards)
        return Fail(error, "option '--shard' needs K/N with 1 <= K <= N, not " + Quoted(value));
    return true;
}

}  // namespace

// Builds one option for each run field on the first call, in the order of kRunFields, and returns
// the same list from then on. The order of the fields in that table is therefore their order in
// the help.
const std::vector<const OptionSpec*>& FieldOptions()
{
    static const std::vector<OptionSpec> specs = [] {
        // The options view these texts, so they are static and outlive the lambda. Arrays of fixed
        // size also keep the strings in place, whereas a growing vector would move short strings
        // and leave the views dangling.
        static std::string names[kFieldCount];
        static std::string helps[kFieldCount];
        std::vector<OptionSpec> built;
        for (std::size_t field = 0; field < kRunFields.size(); ++field) {
            names[field] = "--" + std::string(kRunFields[field].option);
            std::string help(kRunFields[field].description);
            // Pads the description so that the defaults line up in one column. resize also
            // shortens, so a description of more than 33 characters would lose its end.
            help.resize(33, ' ');
            helps[field] = help + "(default \"" + std::string(kRunFields[field].defaultText) + "\")";
            built.push_back({names[field], "TEXT", helps[field], ReadField});
        }
        return built;
    }();
    // The addresses are taken only once specs is complete, because a vector that still grows may
    // move its elements. The two statics must stay in this order.
    static const std::vector<const OptionSpec*> pointers = [] {
        std::vector<const OptionSpec*> built;
        built.reserve(specs.size());
        for (const OptionSpec& spec : specs)
            built.push_back(&spec);
        return built;
    }();
    return pointers;
}

const OptionSpec kDecimalSeparatorOption{"--decimal-separator", "C", "for reading the field texts (default \".\")",
                                         ReadSeparator};
const OptionSpec kRunPngOption{"--png", "FILE",
                               "write the plotting area as the window shows it\n"
                               "after the run: 756 x 617 pixels, yellow with its\n"
                               "black border, the frame and the points",
                               ReadPlotAreaPngFile};
const OptionSpec kRunCsvOption{"--csv", "FILE",
                               "write one row per sampled step in step order:\n"
                               "step,x,y,omega,theta,progress (\"-\" for standard\n"
                               "output; numbers always with \".\")",
                               ReadCsvFile};
// Has the same name and reader as kRunCsvOption and differs in the help alone. A command should
// list just one of them, since FindOption stops at the first match.
const OptionSpec kStudyCsvOption{"--csv", "FILE",
                                 "a line \"# integrator: ...\" and the rows below\n"
                                 "(\"-\" for standard output, which then gets no\n"
                                 "JSON line); numbers always with \".\"",
                                 ReadCsvFile};
// The limits and the default size are plain text here, while ReadSize tests kMinimumFigureSide and
// kMaximumFigureSide; a change there must be repeated here.
const OptionSpec kFigureSizeOption{"--size", "WIDTHxHEIGHT",
                                   "the picture's size in pixels, each 320 to 8192\n"
                                   "(default 900x650); SVG and PDF keep its layout",
                                   ReadSize};
const OptionSpec kIntegratorOption{"--integrator", "NAME", IntegratorOptionHelp(), ReadIntegrator};
const OptionSpec kStepsPerPeriodOption{"--steps-per-period", "N", StepsPerPeriodHelp(), ReadStepsPerPeriod};
const OptionSpec kToleranceOption{"--tolerance", "TOL", ToleranceHelp(), ReadTolerance};
const OptionSpec kSkipPeriodsOption{"--skip-periods", "N", "drive periods left out as transient", ReadSkipPeriods};
const OptionSpec kPeriodsOption{"--periods", "N", "drive periods recorded", ReadPeriods};
const OptionSpec kPhaseOption{"--phase", "RADIANS", "the drive phase of the section (default 0)", ReadPhase};
const OptionSpec kRenormalizeEveryOption{"--renormalize-every", "N", "exact's steps between renormalisations (100)",
                                         ReadRenormalizeEvery};
const OptionSpec kPeriodToleranceOption{"--period-tolerance", "TOL", "for the period detection (default 1e-3)",
                                        ReadPeriodTolerance};
const OptionSpec kSweepOption{"--sweep", "FIELD=A:B:STEP",
                              "the swept field and its range, e.g.\n"
                              "force-amplitude=1.0:1.5:0.0005",
                              ReadSweep};
const OptionSpec kContinueOption{"--continue", "up|down",
                                 "start each value from the state the previous\n"
                                 "value ended in, walking the range upward or\n"
                                 "downward, so the sweep follows an attractor and\n"
                                 "shows hysteresis (one job; each shard continues\n"
                                 "within its own block, from the fields at first)",
                                 ReadContinue};
// ReadGridAxis compares the name with "--x" to choose the axis, so renaming this option needs a
// change there too.
const OptionSpec kGridXOption{"--x", "FIELD=A:B:N", "the horizontal field, N values from A to B", ReadGridAxis};
const OptionSpec kGridYOption{"--y", "FIELD=C:D:M", "the vertical field", ReadGridAxis};
const OptionSpec kLyapunovPeriodsOption{"--lyapunov", "PERIODS",
                                        "the largest exponent of each chaotic cell, over\n"
                                        "this many drive periods (slower)",
                                        ReadLyapunovPeriods};
const OptionSpec kJobsOption{"--jobs", "N",
                             "runs at once (default: every core the process\n"
                             "may run on)",
                             ReadJobs};
const OptionSpec kShardOption{"--shard", "K/N",
                              "only the K-th of N equal blocks; only shard 1\n"
                              "writes the CSV's header lines, so the shards'\n"
                              "CSV files joined with cat in shard order are the\n"
                              "whole CSV, byte for byte",
                              ReadShard};
const OptionSpec kOrbitPeriodOption{"--period", "K",
                                    "the orbit's period in drive periods (default:\n"
                                    "the attractor's, as detected)",
                                    ReadOrbitPeriod};
const OptionSpec kGuessOption{"--guess", "THETA,OMEGA",
                              "where Newton starts (default: the attractor's\n"
                              "section point after --skip-periods)",
                              ReadGuess};
// ReadParameterWindow recognises this option by its name and takes any other name as the second
// parameter.
const OptionSpec kAlongOption{"--along", "FIELD=LOW:HIGH",
                              "the parameter followed and the window it may\n"
                              "move in; it starts at the field's value",
                              ReadParameterWindow};
const OptionSpec kAcrossOption{"--across", "FIELD=LOW:HIGH", "the second parameter and its window",
                               ReadParameterWindow};
const OptionSpec kDirectionOption{"--direction", "up|down", "the way the parameter first moves (default up)",
                                  ReadDirection};
const OptionSpec kCascadeOption{"--cascade", "K",
                                "at each doubling where the orbit loses its\n"
                                "stability, follow the branch of twice the period\n"
                                "too, down to orbits of period K",
                                ReadCascade};
const OptionSpec kStepOption{"--step", "S", "the first arclength step (default 0.001)", ReadStep};
const OptionSpec kMaxStepOption{"--max-step", "S", "the longest arclength step (default 0.02)", ReadStep};
const OptionSpec kMaxPointsOption{"--max-points", "N", "the most points of a branch or a curve's side (20000)",
                                  ReadMaxPoints};
const OptionSpec kKindOption{"--kind", "doubling|fold", "what the curve follows (default doubling)", ReadKind};
const OptionSpec kMaxPeriodOption{"--max-period", "P", "periods 1 to P are looked for (default 6, up to 64)",
                                  ReadMaxPeriod};
const OptionSpec kSeedsOption{"--seeds", "N", "the closest returns tried for each period (200)", ReadSeeds};
// Returned by value because the help differs by command. The caller must keep the option alive
// while a list points to it, and also the help text, which is only viewed.
OptionSpec OverOption(std::string_view help) { return {"--over", "FILE.csv", help, ReadOverFile}; }
// Needs no reader: ParseCommandLine acts on this name before it looks up the option, and the entry
// is here so that the help lists it.
const OptionSpec kHelpOption{"--help", "", "show this text (also -h)", nullptr};
const OptionSpec kVersionOption{"--version", "", "show the version", nullptr};

// Puts a command's own options first and the shared ones behind them. CommandHelp prints in this
// order, and FindOption would prefer a command's own option to a shared one of the same name. The
// result holds addresses only, so ownOptions must point to options that last as long as the list
// is used.
std::vector<const OptionSpec*> StudyOptions(std::vector<const OptionSpec*> ownOptions)
{
    std::vector<const OptionSpec*> options = std::move(ownOptions);
    for (const OptionSpec* spec :
         {&kIntegratorOption, &kStepsPerPeriodOption, &kToleranceOption, &kSkipPeriodsOption, &kPeriodsOption})
        options.push_back(spec);
    // Both calls return the same static vector, so begin and end belong together. Were
    // FieldOptions to return by value, they would come from two different vectors.
    options.insert(options.end(), FieldOptions().begin(), FieldOptions().end());
    options.push_back(&kDecimalSeparatorOption);
    options.push_back(&kStudyCsvOption);
    options.insert(options.end(), FigureOptions().begin(), FigureOptions().end());
    options.push_back(&kFigureSizeOption);
    options.push_back(&kHelpOption);
    return options;
}

// Makes an option from each row of the formats' table, so a new format gets its option without a
// change here. As in FieldOptions, the pointers are taken after specs has stopped growing.
const std::vector<const OptionSpec*>& FigureOptions()
{
    static const std::vector<OptionSpec> specs = [] {
        std::vector<OptionSpec> built;
        for (const FigureFormat& format : FigureFormats())
            built.push_back({format.option, "FILE", format.help, ReadFigureFile});
        return built;
    }();
    static const std::vector<const OptionSpec*> pointers = [] {
        std::vector<const OptionSpec*> built;
        built.reserve(specs.size());
        for (const OptionSpec& spec : specs)
            built.push_back(&spec);
        return built;
    }();
    return pointers;
}

std::string FigureOptionList(std::string_view lastJoin)
{
    std::string list;
    const std::span<const FigureFormat> formats = FigureFormats();
    for (std::size_t i = 0; i < formats.size(); ++i) {
        // lastJoin stands before the last option only. With " or ", three options read "A, B or
        // C", two read "A or B", and a single one stands alone.
        if (i > 0)
            list += i + 1 == formats.size() ? lastJoin : ", ";
        list += formats[i].option;
    }
    return list;
}

namespace {

// The integrators' paragraph of the notes, from their table.
std::string IntegratorNotes()
{
    std::string notes = "The integrators, measured on the periodic attractors at A = 1.35, 1.45 and\n"
                        "1.47 (q = 2, f = 2/3) against Dormand-Prince at tolerance 1e-13:\n";
    for (const IntegratorRow& row : Integrators()) {
        std::string name = "  " + std::string(row.name);
        // The names fill 13 columns, the same width as the blanks put before the further lines of
        // a description.
        name.resize(13, ' ');
        std::string_view about = row.about;
        // An integrator whose description is empty gets no line at all, not even its name, because
        // the loop ends before its first pass.
        for (bool first = true; !about.empty(); first = false) {
            const std::size_t end = about.find('\n');
            notes += (first ? name : std::string(13, ' ')) + std::string(about.substr(0, end)) + "\n";
            // After the last line the whole rest is removed, which ends the loop; npos + 1 would
            // wrap to 0, remove nothing and repeat the line for ever.
            about.remove_prefix(end == std::string_view::npos ? about.size() : end + 1);
        }
    }
    return notes;
}

}  // namespace

std::string_view StudyNotes()
{
    // Built once and kept, since the caller gets a view. The raw strings print their line breaks
    // and blanks as they stand, so they must not be indented with the code, and the integrators'
    // paragraph has to end with a line break of its own.
    static const std::string notes =
        R"(The nine field options set the start and the parameters, read exactly as in
the window; the step counts are not used here. The start is the window's:
omega starts 0.00001 above --start-omega.

)" + IntegratorNotes() +
        R"(Chaotic runs part from any other integration after a few dozen periods; only
the attractor they fill, not the sequence of points, is comparable.

A JSON line on standard output sums up the result, with the integrator
("integrator", and "stepsPerPeriod" or "tolerance"). Progress goes to
standard error: a bar on a terminal, elsewhere a line every 5 seconds with
the share done and the time left. Exit status: 0 done, 1 the run failed (the
message is on standard error and in "error"), 2 a usage error, 3 an output
file cannot be written, 4 out of memory.
)";
    return notes;
}

}  // namespace pendulum
