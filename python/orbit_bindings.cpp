// drivenpendulum._core's periodic orbits: one found by Newton, a branch followed
// with its folds and doublings, a fold or a doubling in two parameters, and
// the unstable orbits of a chaotic attractor, each as records like the
// tool's CSV rows.
#include <pybind11/complex.h>
#include <pybind11/stl.h>

#include <complex>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bindings.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/study/continuation.h"
#include "pendulum/study/period_detection.h"
#include "pendulum/study/periodic_orbit.h"
#include "pendulum/study/study_request.h"
#include "pendulum/study/unstable_orbits.h"

namespace pendulum::python {

// A section point of an orbit, as the tool's CSV has them.
struct OrbitPointRow {
    // Counts from 0 in the order of the orbit's own list of points.
    std::int64_t point;
    double theta;
    double omega;
};

// A section point of an orbit of a branch.
struct BranchRow {
    std::int32_t branch;
    std::int64_t index;
    std::int8_t kind;  // BranchPointKind
    double parameter;
    std::int32_t period;
    std::int64_t turns;
    std::int8_t stability;  // OrbitStability
    // Complex, since the two multipliers of a real map of the plane can be a conjugate pair.
    std::complex<double> mu1;
    std::complex<double> mu2;
    std::int64_t point;
    double theta;
    double omega;
};

// One point of a curve of folds or doublings. It gives one row whatever the orbit's period, with
// the orbit's first section point only, where a branch has a row for each section point.
struct CurveRow {
    std::int32_t side;
    std::int64_t index;
    // The value of the field followed along; y is that of the field across.
    double x;
    double y;
    std::int32_t period;
    std::int64_t turns;
    std::int8_t stability;
    std::complex<double> mu1;
    std::complex<double> mu2;
    double theta;
    double omega;
};

// A section point of an unstable orbit. An orbit with three points takes three rows that differ
// only in point, theta and omega.
struct UnstableOrbitRow {
    // The orbit's place in the search's list, from 0; it tells apart two orbits of the same
    // period.
    std::int64_t orbit;
    std::int32_t period;
    std::int64_t turns;
    std::int8_t stability;
    std::complex<double> mu1;
    std::complex<double> mu2;
    std::int64_t point;
    double theta;
    double omega;
};

// A section point of the attractor the search ran on, without any link to the orbits found.
struct AttractorRow {
    double theta;
    double omega;
};

namespace {

using Window = std::tuple<int, double, double>;  // field, low, high
using Guess = std::pair<double, double>;

// What the four bound functions prepare alike. The field texts are still unread here: they are
// read inside the guarded work, so that a bad text comes back in the result instead of being
// raised.
struct Common {
    FieldValues fields;
    std::string separator;
    OrbitOptions options;
    py::object progress;
};

// Needs the GIL, as it goes through Python objects. An integrator that is refused raises here,
// before there is a pacer or any progress call.
Common MakeCommon(const py::sequence& fields, const std::string& separator, const std::string& integrator,
                  std::int32_t stepsPerPeriod, double phase, py::object progress)
{
    Common common{ToFieldValues(fields), separator, {}, std::move(progress)};
    // The orbit functions take no tolerance from Python, so the integrator gets the default one.
    common.options.integrator = MakeIntegrator(integrator, stepsPerPeriod, Integrator{}.tolerance);
    common.options.phase = phase;
    return common;
}

// Reads the fields and runs work without the GIL, as the other studies do.
template <class Work>
py::dict RunOrbitStudy(const Common& common, Work&& work)
{
    // Made while the GIL is still held, because it copies a reference to the Python callback.
    Pacer pacer(common.progress);
    // Stays empty when a field text does not read, and the result then has None for its
    // parameters.
    std::optional<RunParameters> parameters;
    const auto start = std::chrono::steady_clock::now();
    // Only a run error is returned here. A Python error from a signal or the callback, or a
    // refused request, leaves this function as an exception, and there is no dict.
    const std::optional<ErrorInfo> error = RunWithoutGil(pacer, [&] {
        parameters = ReadFieldValues(common.fields, common.separator);
        // A copy, because the control belongs to this run's pacer while common is const.
        OrbitOptions options = common.options;
        options.control = pacer.Control();
        pacer.Report(0, 1);  // the work's own reports say how far it has come
        work(*parameters, options, pacer);
    });
    // The GIL is back from here on, so Python objects may be made. The dict has the same keys
    // after a run error, and the callers add what they had gathered until then.
    py::dict result;
    result["parameters"] = parameters ? py::object(ParametersDict(*parameters)) : py::none();
    AddIntegratorInfo(result, common.options.integrator);
    result["phase"] = common.options.phase;
    result["error"] = ErrorObject(error);
    result["seconds"] = SecondsSince(start);
    return result;
}

// The orbit to start from: Newton from the guess, or from the attractor's
// point; of the period, or of the attractor's.
PeriodicOrbit StartingOrbit(const RunParameters& parameters, const OrbitOptions& options, std::optional<int> period,
                            const std::optional<Guess>& guess, std::int64_t skipPeriods, std::int64_t periods,
                            double periodTolerance, OrbitPoint& guessUsed)
{
    // Without a period the request is checked as for period 1, since the attractor's period is not
    // known yet.
    CheckOrbitRequest(parameters, options, period.value_or(1));
    // 0 means that the period is still to be found.
    int k = period.value_or(0);
    if (guess)
        guessUsed = {guess->first, guess->second};
    // The attractor is run when either part is missing. A guess with period 3 skips it; a guess
    // alone needs it for the period, and a period alone needs it for the point.
    if (!guess || k == 0) {
        // The transient counts too: skipping 200 periods and keeping 100 is checked as a run of
        // 300.
        CheckStudyLength(parameters.driveFrequency, skipPeriods + periods, options.integrator);
        const AttractorGuess attractor = GuessFromAttractor(parameters, options, skipPeriods, periods, periodTolerance);
        // A guess from the caller is kept even when the attractor had to be run for its period.
        if (!guess)
            guessUsed = attractor.point;
        if (k == 0) {
            // The detection gives 0 when it finds no period. This matters only if the caller gave
            // none, as a given period is used without regard to the attractor's.
            if (attractor.period == 0)
                throw OrbitError("The attractor has no period up to " + std::to_string(kMaxDetectedPeriod) + " over " +
                                 std::to_string(periods) +
                                 " periods (chaos, or a transient not yet over): give period");
            k = attractor.period;
        }
    }
    // The guess was stored in guessUsed before this call, so the caller still has it when Newton
    // fails.
    return FindPeriodicOrbit(parameters, options, k, guessUsed);
}

// Makes Python objects, so it must run with the GIL held, after the study and not inside its work.
// The parameters serve for the continuous product, which can be set against the product of the
// computed multipliers.
py::dict OrbitDict(const PeriodicOrbit& orbit, const RunParameters& parameters)
{
    py::dict dict;
    dict["period"] = orbit.period;
    dict["turns"] = orbit.turns;
    dict["rotation"] = orbit.Rotation();
    dict["stability"] = std::string(StabilityWords(orbit.stability));
    dict["multipliers"] = py::make_tuple(orbit.multipliers[0], orbit.multipliers[1]);
    dict["multiplier_product"] = orbit.MultiplierProduct();
    dict["continuous_product"] = ContinuousMultiplierProduct(parameters, orbit.period);
    dict["residual"] = orbit.residual;
    dict["iterations"] = orbit.iterations;
    std::vector<OrbitPointRow> points;
    for (std::size_t k = 0; k < orbit.points.size(); ++k)
        points.push_back({static_cast<std::int64_t>(k), orbit.points[k].theta, orbit.points[k].omega});
    // The array takes the vector over, and points must not be used after this.
    dict["points"] = OwningArray(std::move(points));
    return dict;
}

// Shared by Branch, for the whole study, and by Curve, for the search that finds its first point.
// Cascade and largest period keep their defaults here; Branch sets them afterwards.
ContinuationOptions ContinuationOf(const OrbitOptions& orbit, const Window& window, bool upward, double step,
                                   double maxStep, std::int64_t maxPoints)
{
    ContinuationOptions options;
    options.orbit = orbit;
    // Relies on the order of Window: field, low, high.
    std::tie(options.field, options.low, options.high) = window;
    options.upward = upward;
    options.firstStep = step;
    // The largest step is never below the first: a step of 0.1 with a maxStep of 0.05 gives 0.1.
    options.largestStep = std::max(step, maxStep);
    options.maxPointsPerBranch = maxPoints;
    return options;
}

// Any other word raises ValueError. It uses Python's repr for the message, so it must be called
// with the GIL held, before the work starts.
bool Upward(const std::string& direction)
{
    if (direction != "up" && direction != "down")
        throw py::value_error("direction must be 'up' or 'down', not " +
                              py::repr(py::str(direction)).cast<std::string>());
    return direction == "up";
}

// The work fills C++ variables captured by reference, and the Python values are made from them
// afterwards. After a run error the orbit is None, beside the error itself.
py::dict Orbit(const py::sequence& fields, const std::string& separator, const std::string& integrator,
               std::int32_t stepsPerPeriod, double phase, std::optional<int> period, const std::optional<Guess>& guess,
               std::int64_t skipPeriods, std::int64_t periods, double periodTolerance, py::object progress)
{
    const Common common = MakeCommon(fields, separator, integrator, stepsPerPeriod, phase, std::move(progress));
    CheckPeriodTolerance(periodTolerance);
    std::optional<PeriodicOrbit> orbit;
    // The parameters that the work is given live inside RunOrbitStudy, so a copy is kept for
    // OrbitDict, which runs after it has returned.
    std::optional<RunParameters> at;
    OrbitPoint guessUsed;
    py::dict result = RunOrbitStudy(common, [&](const RunParameters& parameters, const OrbitOptions& options, Pacer&) {
        orbit = StartingOrbit(parameters, options, period, guess, skipPeriods, periods, periodTolerance, guessUsed);
        at = parameters;
    });
    result["orbit"] = orbit ? py::object(OrbitDict(*orbit, *at)) : py::none();
    result["guess"] = py::make_tuple(guessUsed.theta, guessUsed.omega);
    return result;
}

// Rows are gathered while the branch is followed, but the summary is assigned only when
// FollowBranch returns. A run error on the way therefore leaves the rows so far, without the
// summary of their branches.
py::dict Branch(const py::sequence& fields, const std::string& separator, const std::string& integrator,
                std::int32_t stepsPerPeriod, double phase, const Window& along, const std::string& direction,
                int cascade, std::optional<int> period, const std::optional<Guess>& guess, double step, double maxStep,
                std::int64_t maxPoints, std::int64_t skipPeriods, std::int64_t periods, double periodTolerance,
                py::object progress)
{
    const Common common = MakeCommon(fields, separator, integrator, stepsPerPeriod, phase, std::move(progress));
    CheckPeriodTolerance(periodTolerance);
    const bool upward = Upward(direction);
    std::vector<BranchRow> rows;
    ContinuationSummary summary;
    std::vector<double> cascadeDoublings;
    py::dict result =
        RunOrbitStudy(common, [&](const RunParameters& parameters, const OrbitOptions& orbitOptions, Pacer& pacer) {
            ContinuationOptions options = ContinuationOf(orbitOptions, along, upward, step, maxStep, maxPoints);
            // One number does two things: a cascade of 16 switches the cascade on and sets 16 as
            // the largest period, while 0 switches it off and leaves kMaxOrbitPeriod as the limit.
            options.cascade = cascade > 0;
            options.maxPeriod = cascade > 0 ? cascade : kMaxOrbitPeriod;
            // Comes before StartingOrbit, so that a refused window or step costs no run to the
            // attractor.
            CheckContinuationRequest(parameters, options, period.value_or(1));
            OrbitPoint guessUsed;
            const PeriodicOrbit start = StartingOrbit(parameters, orbitOptions, period, guess, skipPeriods, periods,
                                                      periodTolerance, guessUsed);
            // Flattens each branch point into rows: one whose orbit has two section points gives
            // two rows, equal but for point, theta and omega.
            summary = FollowBranch(parameters, options, start, [&](const BranchPoint& point) {
                for (std::size_t k = 0; k < point.orbit.points.size(); ++k) {
                    // The reference holds only until the next emplace_back, which may move the
                    // rows; it is not kept beyond this pass.
                    BranchRow& row = rows.emplace_back();
                    row.branch = point.branch;
                    row.index = point.index;
                    row.kind = static_cast<std::int8_t>(point.kind);
                    row.parameter = point.parameter;
                    row.period = point.orbit.period;
                    row.turns = point.orbit.turns;
                    row.stability = static_cast<std::int8_t>(point.orbit.stability);
                    row.mu1 = point.orbit.multipliers[0];
                    row.mu2 = point.orbit.multipliers[1];
                    row.point = static_cast<std::int64_t>(k);
                    row.theta = point.orbit.points[k].theta;
                    row.omega = point.orbit.points[k].omega;
                }
                // Progress is the place in the window, not a count of points. In a window from 1
                // to 2 a parameter of 1.25 is 250 of 1000 going up and 750 going down. The clamp
                // holds points beyond the window to its ends, and the number can fall where the
                // branch turns back at a fold.
                const double share = (point.parameter - options.low) / (options.high - options.low);
                pacer.Report(static_cast<std::int64_t>(std::clamp(upward ? share : 1 - share, 0.0, 1.0) * 1000), 1000);
            });
            cascadeDoublings = CascadeDoublings(summary);
        });
    py::list branches;
    for (const BranchInfo& info : summary.branches) {
        py::dict branch;
        branch["branch"] = info.branch;
        branch["parent"] = info.parent;
        branch["period"] = info.period;
        branch["turns"] = info.turns;
        branch["start"] = info.startParameter;
        // A negative parent marks a branch that did not come from another, so it has no doubling
        // to give.
        branch["doubling"] = info.parent < 0 ? py::object(py::none()) : py::object(py::float_(info.doubling));
        branch["end"] = info.endParameter;
        branch["end_reason"] = info.end;
        branch["points"] = info.points;
        branches.append(branch);
    }
    result["field"] = std::string(kRunFields[static_cast<std::size_t>(std::get<0>(along))].option);
    result["branches"] = branches;
    result["cascade_doublings"] = cascadeDoublings;
    // A ratio compares two successive gaps between doublings, so it takes three doublings to form
    // one.
    result["feigenbaum_ratios"] = FeigenbaumRatios(cascadeDoublings);
    result["rows"] = OwningArray(std::move(rows));
    return result;
}

// Works in two stages. It follows the branch along the first field until the first point of the
// wanted kind, then follows the curve of such points in both fields from there.
py::dict Curve(const py::sequence& fields, const std::string& separator, const std::string& integrator,
               std::int32_t stepsPerPeriod, double phase, const Window& along, const Window& across,
               const std::string& kind, const std::string& direction, std::optional<int> period,
               const std::optional<Guess>& guess, double step, double maxStep, std::int64_t maxPoints,
               std::int64_t skipPeriods, std::int64_t periods, double periodTolerance, py::object progress)
{
    const Common common = MakeCommon(fields, separator, integrator, stepsPerPeriod, phase, std::move(progress));
    CheckPeriodTolerance(periodTolerance);
    // Checked here, with the GIL held, since the message is made with Python's repr.
    if (kind != "doubling" && kind != "fold")
        throw py::value_error("kind must be 'doubling' or 'fold', not " + py::repr(py::str(kind)).cast<std::string>());
    const bool upward = Upward(direction);
    const BranchPointKind wanted = kind == "fold" ? BranchPointKind::kFold : BranchPointKind::kPeriodDoubling;
    std::vector<CurveRow> rows;
    CurveSummary summary;
    // Set as soon as the first stage succeeds, so a run error in the second stage still reports
    // where the point was found.
    std::optional<double> located;
    py::dict result =
        RunOrbitStudy(common, [&](const RunParameters& parameters, const OrbitOptions& orbitOptions, Pacer& pacer) {
            CurveOptions options;
            options.orbit = orbitOptions;
            options.kind = wanted;
            std::tie(options.xField, options.xLow, options.xHigh) = along;
            std::tie(options.yField, options.yLow, options.yHigh) = across;
            options.firstStep = step;
            options.largestStep = std::max(step, maxStep);
            options.maxPointsPerSide = maxPoints;
            // Both windows are checked before the starting orbit is looked for, as that may need a
            // long run.
            CheckCurveRequest(parameters, options, period.value_or(1));
            OrbitPoint guessUsed;
            const PeriodicOrbit start = StartingOrbit(parameters, orbitOptions, period, guess, skipPeriods, periods,
                                                      periodTolerance, guessUsed);
            // The first stage has the same steps and the same limit on points as the curve itself.
            const ContinuationOptions first = ContinuationOf(orbitOptions, along, upward, step, maxStep, maxPoints);
            // Thrown from the callback to end FollowBranch early. It is a type of its own,
            // unrelated to the run errors, and carries a copy of the point because the callback's
            // argument is only a reference.
            struct Found {
                BranchPoint point;
            };
            std::optional<BranchPoint> point;
            try {
                FollowBranch(parameters, first, start, [&](const BranchPoint& candidate) {
                    // The first match ends the search, so which point is found depends on the
                    // starting orbit and the direction.
                    if (candidate.kind == wanted)
                        throw Found{candidate};
                });
            } catch (const Found& found) {
                point = found.point;
            }
            if (!point)
                throw OrbitError(std::string("The orbit of period ") + std::to_string(start.period) + " has no " +
                                 (wanted == BranchPointKind::kFold ? "fold" : "period doubling") + " in the window");
            located = point->parameter;
            RunParameters at = parameters;
            // The orbit found belongs to the located value, not to the caller's, so the x field is
            // moved there in a copy. The y field keeps the value it was given.
            at.*kRunFields[static_cast<std::size_t>(options.xField)].real = point->parameter;
            std::int64_t done = 0;
            summary = FollowSpecialCurve(at, options, point->orbit, [&](const CurvePoint& curvePoint) {
                CurveRow& row = rows.emplace_back();
                row.side = curvePoint.side;
                row.index = curvePoint.index;
                row.x = curvePoint.x;
                row.y = curvePoint.y;
                row.period = curvePoint.orbit.period;
                row.turns = curvePoint.orbit.turns;
                row.stability = static_cast<std::int8_t>(curvePoint.orbit.stability);
                row.mu1 = curvePoint.orbit.multipliers[0];
                row.mu2 = curvePoint.orbit.multipliers[1];
                row.theta = curvePoint.orbit.points[0].theta;
                row.omega = curvePoint.orbit.points[0].omega;
                // The limit is maxPoints for each of two sides, and the true count is not known
                // beforehand. With 100 the total is 200 and done stops at 199, so the bar is full
                // only when the pacer finishes.
                pacer.Report(std::min(++done, 2 * maxPoints - 1), 2 * maxPoints);
            });
        });
    result["located"] = located ? py::object(py::float_(*located)) : py::none();
    result["ends"] = py::make_tuple(summary.ends[0], summary.ends[1]);
    result["rows"] = OwningArray(std::move(rows));
    return result;
}

// The search returns its orbits all at once, so a run error leaves the rows and the attractor
// empty, with 0 seeds and 1 job.
py::dict UnstableOrbits(const py::sequence& fields, const std::string& separator, const std::string& integrator,
                        std::int32_t stepsPerPeriod, double phase, int maxPeriod, int seeds, std::int64_t skipPeriods,
                        std::int64_t periods, std::optional<int> jobs, py::object progress)
{
    const Common common = MakeCommon(fields, separator, integrator, stepsPerPeriod, phase, std::move(progress));
    std::vector<UnstableOrbitRow> rows;
    std::vector<AttractorRow> attractor;
    std::vector<std::int64_t> byPeriod;
    std::int64_t seedsTried = 0;
    int jobsUsed = 1;
    py::dict result =
        RunOrbitStudy(common, [&](const RunParameters& parameters, const OrbitOptions& orbitOptions, Pacer& pacer) {
            UnstableOrbitOptions options;
            options.orbit = orbitOptions;
            options.maxPeriod = maxPeriod;
            options.seedsPerPeriod = seeds;
            options.skipPeriods = skipPeriods;
            options.periods = periods;
            // None sets no limit of the caller's own; the number the search really used comes back
            // as jobs.
            options.jobs = jobs.value_or(std::numeric_limits<int>::max());
            const UnstableOrbitSearch search = FindUnstableOrbits(
                parameters, options, [&pacer](std::int64_t done, std::int64_t total) { pacer.Report(done, total); });
            // Entry p - 1 counts the orbits of period p. With maxPeriod 4 and orbits of periods 1,
            // 2 and 2 it becomes 1, 2, 0, 0. The periods found must lie from 1 to maxPeriod, as
            // they are used as indices unchecked.
            byPeriod.assign(static_cast<std::size_t>(maxPeriod), 0);
            for (std::size_t n = 0; n < search.orbits.size(); ++n) {
                const PeriodicOrbit& orbit = search.orbits[n];
                ++byPeriod[static_cast<std::size_t>(orbit.period - 1)];
                for (std::size_t k = 0; k < orbit.points.size(); ++k) {
                    UnstableOrbitRow& row = rows.emplace_back();
                    row.orbit = static_cast<std::int64_t>(n);
                    row.period = orbit.period;
                    row.turns = orbit.turns;
                    row.stability = static_cast<std::int8_t>(orbit.stability);
                    row.mu1 = orbit.multipliers[0];
                    row.mu2 = orbit.multipliers[1];
                    row.point = static_cast<std::int64_t>(k);
                    row.theta = orbit.points[k].theta;
                    row.omega = orbit.points[k].omega;
                }
            }
            for (const OrbitPoint& point : search.attractor)
                attractor.push_back({point.theta, point.omega});
            seedsTried = search.seeds;
            jobsUsed = search.jobs;
        });
    result["by_period"] = byPeriod;
    result["seeds"] = seedsTried;
    result["jobs"] = jobsUsed;
    result["rows"] = OwningArray(std::move(rows));
    result["attractor"] = OwningArray(std::move(attractor));
    return result;
}

}  // namespace

// Runs once, when the module is imported.
void BindOrbits(py::module_& module)
{
    // Must come before the first OwningArray of a row type, which fails for an unregistered one.
    // The member names become the array's column names, so renaming a member changes what Python
    // sees.
    PYBIND11_NUMPY_DTYPE(OrbitPointRow, point, theta, omega);
    PYBIND11_NUMPY_DTYPE(BranchRow, branch, index, kind, parameter, period, turns, stability, mu1, mu2, point, theta,
                         omega);
    PYBIND11_NUMPY_DTYPE(CurveRow, side, index, x, y, period, turns, stability, mu1, mu2, theta, omega);
    PYBIND11_NUMPY_DTYPE(UnstableOrbitRow, orbit, period, turns, stability, mu1, mu2, point, theta, omega);
    PYBIND11_NUMPY_DTYPE(AttractorRow, theta, omega);

    // The rows hold the enumerator's number, so the order here has to follow those numbers for a
    // name to be looked up by it.
    py::list stabilities;
    for (const OrbitStability stability :
         {OrbitStability::kStable, OrbitStability::kSaddle, OrbitStability::kFlipSaddle})
        stabilities.append(std::string(StabilityWords(stability)));
    module.attr("STABILITIES") = py::tuple(stabilities);
    // Ordered for the kind column in the same way.
    py::list kinds;
    for (const BranchPointKind kind :
         {BranchPointKind::kRegular, BranchPointKind::kFold, BranchPointKind::kPeriodDoubling})
        kinds.append(std::string(BranchPointWords(kind)));
    module.attr("POINT_KINDS") = py::tuple(kinds);
    module.attr("MAX_ORBIT_PERIOD") = kMaxOrbitPeriod;
    module.attr("FEIGENBAUM_DELTA") = kFeigenbaumDelta;
    module.attr("ORBIT_INTEGRATORS") = OrbitIntegratorNames();

    using py::arg;
    // The names are matched to the C++ parameters by position, so both lists must change together.
    // None has a default: the caller passes every argument, with None for a period or guess not
    // given.
    module.def("orbit", &Orbit, arg("fields"), arg("decimal_separator"), arg("integrator"), arg("steps_per_period"),
               arg("phase"), arg("period"), arg("guess"), arg("skip_periods"), arg("periods"), arg("period_tolerance"),
               arg("progress"), "A periodic orbit by Newton; a dict of it and what made it.");
    module.def("branch", &Branch, arg("fields"), arg("decimal_separator"), arg("integrator"), arg("steps_per_period"),
               arg("phase"), arg("along"), arg("direction"), arg("cascade"), arg("period"), arg("guess"), arg("step"),
               arg("max_step"), arg("max_points"), arg("skip_periods"), arg("periods"), arg("period_tolerance"),
               arg("progress"), "A branch of periodic orbits; a dict of its rows and branches.");
    module.def("curve", &Curve, arg("fields"), arg("decimal_separator"), arg("integrator"), arg("steps_per_period"),
               arg("phase"), arg("along"), arg("across"), arg("kind"), arg("direction"), arg("period"), arg("guess"),
               arg("step"), arg("max_step"), arg("max_points"), arg("skip_periods"), arg("periods"),
               arg("period_tolerance"), arg("progress"), "A fold or a doubling in two parameters; a dict of its rows.");
    module.def("unstable_orbits", &UnstableOrbits, arg("fields"), arg("decimal_separator"), arg("integrator"),
               arg("steps_per_period"), arg("phase"), arg("max_period"), arg("seeds"), arg("skip_periods"),
               arg("periods"), arg("jobs"), arg("progress"),
               "The unstable periodic orbits of an attractor; a dict of their rows.");
}

}  // namespace pendulum::python
