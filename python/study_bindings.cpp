// drivenpendulum._core's studies: section, lyapunov, sweep and grid (map and
// basin) through the study library's typed requests, each result's rows as
// a NumPy array of records.
#include <pybind11/stl.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bindings.h"
#include "pendulum/run/error_box_text.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/study/attractor_catalog.h"
#include "pendulum/study/grid.h"
#include "pendulum/study/lyapunov.h"
#include "pendulum/study/period_detection.h"
#include "pendulum/study/section.h"
#include "pendulum/study/study_request.h"
#include "pendulum/study/sweep.h"

namespace pendulum::python {

// A sweep's row per section point, as the tool's CSV has them.
struct SweepPointRow {
    std::int64_t index;
    double value;
    std::int64_t period;
    double theta;
    double omega;
    std::int32_t cycle;
    // Closes the row with one byte after 44, so on the usual 64-bit layouts three bytes of padding
    // bring the row to 48. Sweep makes its rows by value-initialisation because of these bytes.
    bool continued;
};

// A sweep's row per value.
struct SweepValueRow {
    std::int64_t index;
    double value;
    // How many SweepPointRow rows this value added. Both arrays grow in the same order, so running
    // sums of this column find a value's points: with counts 3, 0, 2 the third value owns point
    // rows 3 and 4.
    std::int64_t points;
    std::int32_t cycle;
    bool continued;
    // Set when the value came with an error; the text does not fit a fixed-size record and goes
    // into the result's "failures" under the same index.
    bool failed;
};

// A grid's row per cell, as the tool's CSV has them.
struct GridRow {
    std::int64_t iy;
    std::int64_t ix;
    double x;
    double y;
    std::int32_t cycle;
    // Together with cycle this fills eight bytes, so the doubles after it follow without padding
    // and a row can be made by plain braces.
    std::int32_t winding;
    double theta;
    double omega;
    double lyapunov;
};

namespace {

// What every study takes besides its own options.
struct StudyCommon {
    // Already converted from the Python sequence, because ReadFieldValues works on them after the
    // GIL has been given up.
    FieldValues fields;
    std::string separator;
    Integrator integrator;
    py::object progress;
};

// Needs the GIL, since it reads a Python sequence. Each study calls it first, before RunStudy lets
// the GIL go.
StudyCommon MakeCommon(const py::sequence& fields, const std::string& separator, const std::string& integrator,
                       std::int32_t stepsPerPeriod, double tolerance, py::object progress)
{
    return {ToFieldValues(fields), separator, MakeIntegrator(integrator, stepsPerPeriod, tolerance),
            std::move(progress)};
}

// A study's result so far: the keys every study has, and the parameters
// the fields gave, when they could be read (else the error says why).
struct StudyOutcome {
    py::dict result;
    // Empty when reading the fields failed. Lyapunov looks at it to decide whether the values that
    // depend on the drive frequency can be worked out.
    std::optional<RunParameters> parameters;
};

// Reads the fields and runs work(parameters, pacer) without the GIL; a run
// error from either goes into the result.
template <class Work>
StudyOutcome RunStudy(const StudyCommon& common, Work&& work)
{
    // Made and destroyed with the GIL held, as it owns a reference to the callback, and declared
    // outside the work so that it outlives the study options that point to its control.
    Pacer pacer(common.progress);
    StudyOutcome outcome;
    const auto start = std::chrono::steady_clock::now();
    // A run error comes back as a value instead of leaving this function, so the callers go on and
    // return the rows collected before it, next to the error.
    const std::optional<ErrorInfo> error = RunWithoutGil(pacer, [&] {
        // Stored in the outcome before the work starts, so a study that fails later still reports
        // the parameters it ran with.
        outcome.parameters = ReadFieldValues(common.fields, common.separator);
        work(*outcome.parameters, pacer);
    });
    // Python objects are touched again only from here on, after RunWithoutGil has returned.
    py::dict& result = outcome.result;
    result["parameters"] = outcome.parameters ? py::object(ParametersDict(*outcome.parameters)) : py::none();
    AddIntegratorInfo(result, common.integrator);
    result["error"] = ErrorObject(error);
    // Covers reading the fields and the work, but not the arrays that the callers build from their
    // rows afterwards.
    result["seconds"] = SecondsSince(start);
    return outcome;
}

// Builds the part that sweep and grid requests share. It is called inside the work, without the
// GIL, so it must not create or read Python objects.
SectionBatch MakeBatch(const RunParameters& parameters, const StudyCommon& common, SectionOptions section,
                       double periodTolerance, int shard, int shards, std::optional<int> jobs, Pacer& pacer)
{
    // The callers give only phase, skipPeriods and periods; without this the checkpoints inside a
    // cell would have no way to reach the pacer.
    section.control = pacer.Control();
    // Also refuses every shards below 1, as no shard can then lie between 1 and shards. (2, 2)
    // passes, (3, 2) does not. The exception is a plain C++ object until pybind11 translates it,
    // so throwing it needs no GIL.
    if (shard < 1 || shard > shards)
        throw py::value_error("shard must be (k, n) with 1 <= k <= n, not (" + std::to_string(shard) + ", " +
                              std::to_string(shards) + ")");
    SectionBatch batch;
    batch.parameters = parameters;
    batch.section = section;
    batch.integrator = common.integrator;
    batch.periodTolerance = periodTolerance;
    batch.shard = shard;
    batch.shards = shards;
    // None sets no limit of the caller's own: it becomes the largest int. The number of jobs
    // reported back is taken from the summary, not from here.
    batch.jobs = jobs.value_or(std::numeric_limits<int>::max());
    return batch;
}

py::dict Section(const py::sequence& fields, const std::string& separator, const std::string& integrator,
                 std::int32_t stepsPerPeriod, double tolerance, double phase, std::int64_t skipPeriods,
                 std::int64_t periods, double periodTolerance, py::object progress)
{
    const StudyCommon common =
        MakeCommon(fields, separator, integrator, stepsPerPeriod, tolerance, std::move(progress));
    // Checked before the run although the tolerance is used only after it, in DetectPeriod; a bad
    // one should not cost a whole study first.
    CheckPeriodTolerance(periodTolerance);
    // Counts one point for each kept period; the skipped ones are not part of the estimate. The
    // count goes in as a double, as in the other studies, where it is a product that could exceed
    // an integer.
    CheckFitsInMemory("section(periods=" + std::to_string(periods) + ")", static_cast<double>(periods),
                      sizeof(SectionPoint), "ask for fewer periods");
    SectionOptions section{phase, skipPeriods, periods};
    std::vector<SectionPoint> points;
    StudyOutcome outcome = RunStudy(common, [&](const RunParameters& parameters, Pacer& pacer) {
        // Set here and not where the options are made, because the pacer exists only while
        // RunStudy runs.
        section.control = pacer.Control();
        // Progress includes the skipped periods: 100 skipped and 400 kept make a total of 500.
        const std::int64_t total = skipPeriods + periods;
        // Needs the drive frequency, so it has to wait until the fields are read, unlike the
        // memory check above.
        CheckStudyLength(parameters.driveFrequency, total, common.integrator);
        // The first report calls the callback at once, so a progress bar appears before the first
        // period is done.
        pacer.Report(0, total);
        RunSectionStudy(
            parameters, section, common.integrator, MakePendulumState(parameters),
            [&](const SectionPoint& point) { points.push_back(point); },
            [&](std::int64_t done) { pacer.Report(done, total); });
    });
    py::dict& result = outcome.result;
    // Must come before the points are moved into the array, which leaves the vector without them.
    // After a run error it works on the points collected so far.
    result["cycle"] = DetectPeriod(points, kMaxDetectedPeriod, periodTolerance);
    result["points"] = OwningArray(std::move(points));
    return result;
}

py::dict Lyapunov(const py::sequence& fields, const std::string& separator, const std::string& integrator,
                  std::int32_t stepsPerPeriod, double tolerance, std::int64_t skipPeriods, std::int64_t periods,
                  std::int32_t renormalizeEvery, py::object progress)
{
    const StudyCommon common =
        MakeCommon(fields, separator, integrator, stepsPerPeriod, tolerance, std::move(progress));
    CheckFitsInMemory("lyapunov(periods=" + std::to_string(periods) + ")", static_cast<double>(periods),
                      sizeof(LyapunovEstimate), "ask for fewer periods");
    LyapunovOptions options{skipPeriods, periods, renormalizeEvery};
    std::vector<LyapunovEstimate> estimates;
    StudyOutcome outcome = RunStudy(common, [&](const RunParameters& parameters, Pacer& pacer) {
        options.control = pacer.Control();
        // The length check counts skipped and kept periods, while the progress total below counts
        // only the kept ones, to match the period number of each estimate.
        CheckStudyLength(parameters.driveFrequency, skipPeriods + periods, common.integrator);
        pacer.Report(0, periods);
        RunLyapunovStudy(parameters, options, common.integrator, [&](const LyapunovEstimate& estimate) {
            estimates.push_back(estimate);
            pacer.Report(estimate.period, periods);
        });
    });
    py::dict& result = outcome.result;
    // A copy, so it stays valid when the vector is moved away below. With no estimates, back()
    // would be undefined, and a default estimate takes its place.
    const LyapunovEstimate last = estimates.empty() ? LyapunovEstimate{} : estimates.back();
    result["largest"] = last.largest;
    result["sum"] = last.sum;
    result["time"] = last.time;
    // These three keys are missing from the dict, not None, when the fields could not be read.
    if (outcome.parameters) {
        const double period = static_cast<double>(DrivePeriod(outcome.parameters->driveFrequency));
        // Turns a rate per unit of time into one per drive period: 0.1 with a period of 9 gives
        // 0.9.
        result["largest_per_period"] = last.largest * period;
        result["sum_expected"] = ExpectedExponentSum(*outcome.parameters, common.integrator);
        result["drive_period"] = period;
    }
    result["estimates"] = OwningArray(std::move(estimates));
    return result;
}

// Matches the exact lower-case words; "Up" or an empty text raises. The message uses py::repr, so
// this must run with the GIL held, and Sweep calls it before the work.
Continuation ContinuationNamed(const std::optional<std::string>& name)
{
    if (!name)
        return Continuation::None;
    if (*name == "up")
        return Continuation::Up;
    if (*name == "down")
        return Continuation::Down;
    throw py::value_error("continuation must be None, 'up' or 'down', not " +
                          py::repr(py::str(*name)).cast<std::string>());
}

py::dict Sweep(const py::sequence& fields, const std::string& separator, const std::string& integrator,
               std::int32_t stepsPerPeriod, double tolerance, double phase, std::int64_t skipPeriods,
               std::int64_t periods, double periodTolerance, int field, double first, double last, double step,
               std::optional<std::vector<double>> given, const std::optional<std::string>& continuation,
               std::optional<int> jobs, int shard, int shards, py::object progress)
{
    const StudyCommon common =
        MakeCommon(fields, separator, integrator, stepsPerPeriod, tolerance, std::move(progress));
    // Also guards the lookup in kRunFields at the end, which uses the field as an index.
    if (!IsRealField(field))
        throw py::value_error("a sweep needs a real field");
    // A given list of values wins, and first, last and step are then ignored.
    const SweepRange range = given ? MakeSweepValues(std::move(*given)) : MakeSweepRange(first, last, step);
    // Serves only the memory estimate. A shard such as 5 of 4 is counted as shard 1 here;
    // MakeBatch later gets the real number and raises the error.
    const IndexRange shardValues = ShardOf(range.count, shard < 1 || shard > shards ? 1 : shard, shards);
    // The most rows this shard should hold, one per value and period: 100 values of 500 periods
    // are 50000 rows, at 48 bytes each 2.4 MB. The product is taken in double so that large counts
    // cannot overflow.
    CheckFitsInMemory("sweep(...) of " + std::to_string(shardValues.end - shardValues.begin) + " values of " +
                          std::to_string(periods) + " periods",
                      static_cast<double>(shardValues.end - shardValues.begin) * static_cast<double>(periods),
                      sizeof(SweepPointRow), "ask for fewer values or periods, or shards of the range");
    const Continuation walk = ContinuationNamed(continuation);
    std::vector<SweepPointRow> points;
    std::vector<SweepValueRow> values;
    std::map<std::int64_t, std::string> failures;
    // Assigned only when RunSweep returns. If the work is cut short by an error, it keeps its
    // default contents even though rows may have been collected.
    SweepSummary summary;
    py::dict result = RunStudy(common, [&](const RunParameters& parameters, Pacer& pacer) {
                          SweepRequest request;
                          static_cast<SectionBatch&>(request) =
                              MakeBatch(parameters, common, {phase, skipPeriods, periods}, periodTolerance, shard,
                                        shards, jobs, pacer);
                          request.field = field;
                          request.range = range;
                          request.continuation = walk;
                          CheckSweepRequest(request);
                          // Worked out again with the real shard, which MakeBatch has checked by
                          // now.
                          const IndexRange block = ShardOf(range.count, shard, shards);
                          const std::int64_t total = block.end - block.begin;
                          pacer.Report(0, total);
                          // The vectors, the map and the pacer have no lock, so this relies on
                          // results being handed over one at a time on the calling thread, however
                          // many jobs compute them.
                          summary = RunSweep(request, [&](SweepValueResult&& value) {
                              // Rows made by emplace_back() are value-initialised, their padding
                              // zero, so that equal results are equal bytes.
                              for (const SectionPoint& point : value.points) {
                                  SweepPointRow& row = points.emplace_back();
                                  row.index = value.index;
                                  row.value = value.value;
                                  row.period = point.period;
                                  row.theta = point.theta;
                                  row.omega = point.omega;
                                  row.cycle = value.cycle;
                                  row.continued = value.continued;
                              }
                              // Added for a value without points too, so a failed value still
                              // shows up. It comes before the report below, which takes the number
                              // of these rows as the values done.
                              SweepValueRow& row = values.emplace_back();
                              row.index = value.index;
                              row.value = value.value;
                              row.points = static_cast<std::int64_t>(value.points.size());
                              row.cycle = value.cycle;
                              row.continued = value.continued;
                              row.failed = value.error.has_value();
                              // An error of a single value stays apart from the result's "error",
                              // which tells what ended the study as a whole.
                              if (value.error)
                                  failures[value.index] = ErrorBoxText(*value.error);
                              pacer.Report(static_cast<std::int64_t>(values.size()), total);
                          });
                      }).result;
    result["field"] = std::string(kRunFields[static_cast<std::size_t>(field)].option);
    // The size of the whole range, while points and values hold only this shard's part of it.
    result["count"] = range.count;
    result["first"] = summary.values.begin;
    result["end"] = summary.values.end;
    result["jobs"] = summary.jobs;
    result["failures"] = failures;
    result["points"] = OwningArray(std::move(points));
    result["values"] = OwningArray(std::move(values));
    return result;
}

using AxisTuple = std::tuple<int, double, double, std::int64_t>;

// Without an axis the fallback is used, even if values were given. With both, only the field is
// taken from the tuple, and its first, last and count are ignored.
GridAxis AxisOf(const std::optional<AxisTuple>& axis, std::optional<std::vector<double>> values, GridAxis (*fallback)())
{
    if (!axis)
        return fallback();
    const auto& [field, first, last, count] = *axis;
    if (values)
        return MakeGridAxisValues(field, std::move(*values));
    return MakeGridAxis(field, first, last, count);
}

py::array AxisValues(const GridAxis& axis)
{
    // Covers the whole axis, also when only a shard of the rows is computed.
    std::vector<double> values(static_cast<std::size_t>(axis.count));
    for (std::int64_t index = 0; index < axis.count; ++index)
        values[static_cast<std::size_t>(index)] = axis.Value(index);
    return OwningArray(std::move(values));
}

py::dict Grid(const std::string& kind, const py::sequence& fields, const std::string& separator,
              const std::string& integrator, std::int32_t stepsPerPeriod, double tolerance, double phase,
              std::int64_t skipPeriods, std::int64_t periods, double periodTolerance, const std::optional<AxisTuple>& x,
              const std::optional<AxisTuple>& y, std::optional<std::vector<double>> xValues,
              std::optional<std::vector<double>> yValues, std::int64_t lyapunovPeriods, std::optional<int> jobs,
              int shard, int shards, py::object progress)
{
    const StudyCommon common =
        MakeCommon(fields, separator, integrator, stepsPerPeriod, tolerance, std::move(progress));
    GridRequest request;
    // Only the exact text "basin" selects a basin; any other text gives a map.
    request.kind = kind == "basin" ? GridKind::Basin : GridKind::Map;
    request.x = AxisOf(x, std::move(xValues), DefaultBasinXAxis);
    request.y = AxisOf(y, std::move(yValues), DefaultBasinYAxis);
    // With one field on both axes the two coordinates of a cell would compete for the same
    // parameter.
    if (request.x.field == request.y.field)
        throw py::value_error("x and y need two different fields");
    request.lyapunovPeriods = lyapunovPeriods;
    const bool basin = request.kind == GridKind::Basin;
    // Shards divide the rows only; each row keeps its full width in x. As in Sweep, a shard out of
    // range counts as 1 just for the estimate.
    const IndexRange shardRows = ShardOf(request.y.count, shard < 1 || shard > shards ? 1 : shard, shards);
    // A basin keeps a label of 8 bytes beside each 64-byte row, so 1000 x 1000 cells need 72 MB,
    // and a map of that size 64 MB.
    CheckFitsInMemory(kind + "(...) of " + std::to_string(request.x.count) + " x " +
                          std::to_string(shardRows.end - shardRows.begin) + " cells",
                      static_cast<double>(request.x.count) * static_cast<double>(shardRows.end - shardRows.begin),
                      sizeof(GridRow) + (basin ? sizeof(std::int64_t) : 0),
                      "ask for fewer cells, or shards of the rows");
    std::vector<GridRow> cells;
    std::vector<std::int64_t> labels;
    // Belongs to this call alone: the same label in the results of two shards need not mean the
    // same attractor.
    AttractorCatalog attractors;
    std::map<int, std::int64_t> cycles;
    GridSummary summary;
    py::dict result = RunStudy(common, [&](const RunParameters& parameters, Pacer& pacer) {
                          // Assigns the base part only. The kind, the axes and lyapunovPeriods
                          // were set on the request before the work and must survive this.
                          static_cast<SectionBatch&>(request) =
                              MakeBatch(parameters, common, {phase, skipPeriods, periods}, periodTolerance, shard,
                                        shards, jobs, pacer);
                          CheckGridRequest(request);
                          const IndexRange rows = ShardOf(request.y.count, shard, shards);
                          // Progress counts cells, not rows: 10 rows of 200 columns make 2000.
                          const std::int64_t total = (rows.end - rows.begin) * request.x.count;
                          pacer.Report(0, total);
                          summary = RunGrid(request, [&](const GridCell& cell) {
                              const CellOutcome& outcome = cell.outcome;
                              // The order must follow GridRow's members, with iy before ix; both
                              // are 64-bit integers, so swapping them would compile and transpose
                              // the picture.
                              cells.push_back({cell.iy, cell.ix, cell.x, cell.y, outcome.cycle, outcome.winding,
                                               outcome.theta, outcome.omega, cell.lyapunov});
                              // Counts the cells for each cycle value; a value met for the first
                              // time starts from 0.
                              ++cycles[outcome.cycle];
                              // Pushed in step with cells, so labels[i] belongs to cells[i].
                              if (basin)
                                  labels.push_back(attractors.Label(outcome));
                              pacer.Report(static_cast<std::int64_t>(cells.size()), total);
                          });
                      }).result;
    result["x"] = py::make_tuple(std::string(kRunFields[static_cast<std::size_t>(request.x.field)].option),
                                 request.x.first, request.x.last, request.x.count);
    result["y"] = py::make_tuple(std::string(kRunFields[static_cast<std::size_t>(request.y.field)].option),
                                 request.y.first, request.y.last, request.y.count);
    result["x_values"] = AxisValues(request.x);
    result["y_values"] = AxisValues(request.y);
    if (basin) {
        // The attractors by label: (period, winding, theta, omega) of the
        // first cell met on each.
        py::list found;
        for (const CellOutcome& attractor : attractors.Attractors())
            found.append(py::make_tuple(attractor.cycle, attractor.winding, attractor.theta, attractor.omega));
        result["labels"] = OwningArray(std::move(labels));
        result["attractors"] = found;
    } else {
        // Set to None instead of left out, so that maps and basins return the same keys.
        result["labels"] = py::none();
        result["attractors"] = py::none();
    }
    result["first_row"] = summary.rows.begin;
    result["end_row"] = summary.rows.end;
    result["jobs"] = summary.jobs;
    result["cycles"] = cycles;
    result["cells"] = OwningArray(std::move(cells));
    return result;
}

}  // namespace

// Registers the record types before the functions that return them, as pybind11 can make a NumPy
// array of a struct only once its dtype is known.
void BindStudies(py::module_& module)
{
    // The longer macro takes a Python name for each member, needed here because unwrappedTheta is
    // to appear as unwrapped_theta. The plain macro below uses the member names, so renaming a
    // member there renames a column in Python.
    PYBIND11_NUMPY_DTYPE_EX(SectionPoint, period, "period", theta, "theta", omega, "omega", unwrappedTheta,
                            "unwrapped_theta");
    PYBIND11_NUMPY_DTYPE(LyapunovEstimate, period, time, largest, sum);
    PYBIND11_NUMPY_DTYPE(SweepPointRow, index, value, period, theta, omega, cycle, continued);
    PYBIND11_NUMPY_DTYPE(SweepValueRow, index, value, points, cycle, continued, failed);
    PYBIND11_NUMPY_DTYPE(GridRow, iy, ix, x, y, cycle, winding, theta, omega, lyapunov);

    using py::arg;
    // The names are matched to the C++ parameters by position, so both lists must change together.
    // None has a default: callers pass each argument, with None where the parameter is optional.
    module.def("section", &Section, arg("fields"), arg("decimal_separator"), arg("integrator"), arg("steps_per_period"),
               arg("tolerance"), arg("phase"), arg("skip_periods"), arg("periods"), arg("period_tolerance"),
               arg("progress"), "A Poincare section; a dict of its points and what made them.");
    module.def("lyapunov", &Lyapunov, arg("fields"), arg("decimal_separator"), arg("integrator"),
               arg("steps_per_period"), arg("tolerance"), arg("skip_periods"), arg("periods"), arg("renormalize_every"),
               arg("progress"), "Both Lyapunov exponents; a dict of the running estimates.");
    // Here start, stop and values are the Python names of first, last and given.
    module.def("sweep", &Sweep, arg("fields"), arg("decimal_separator"), arg("integrator"), arg("steps_per_period"),
               arg("tolerance"), arg("phase"), arg("skip_periods"), arg("periods"), arg("period_tolerance"),
               arg("field"), arg("start"), arg("stop"), arg("step"), arg("values"), arg("continuation"), arg("jobs"),
               arg("shard"), arg("shards"), arg("progress"), "A bifurcation sweep; a dict of its points and values.");
    module.def("grid", &Grid, arg("kind"), arg("fields"), arg("decimal_separator"), arg("integrator"),
               arg("steps_per_period"), arg("tolerance"), arg("phase"), arg("skip_periods"), arg("periods"),
               arg("period_tolerance"), arg("x"), arg("y"), arg("x_values"), arg("y_values"), arg("lyapunov_periods"),
               arg("jobs"), arg("shard"), arg("shards"), arg("progress"),
               "A map or a basin picture; a dict of its cells.");
}

}  // namespace pendulum::python
