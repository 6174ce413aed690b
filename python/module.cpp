// drivenpendulum._core: the run and the study library for the Python package
// around it (python/drivenpendulum/), which checks the arguments, raises the
// errors and wraps the results. The tables and defaults come from the
// core's and the study library's own headers, so the package copies none.
#include <pybind11/pybind11.h>

#include <string>

#include "bindings.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/sim/text_conversion.h"
#include "pendulum/study/grid.h"
#include "pendulum/study/lyapunov.h"
#include "pendulum/study/period_detection.h"
#include "pendulum/study/periodic_orbit.h"
#include "pendulum/study/section.h"
#include "pendulum/study/study_request.h"

namespace pendulum::python {
namespace {

py::tuple FieldTable()
{
    py::list fields;
    for (const RunField& field : kRunFields)
        fields.append(py::make_tuple(std::string(field.option), std::string(field.defaultText),
                                     std::string(field.description), std::string(field.unit), field.IsReal()));
    return py::tuple(fields);
}

py::tuple LengthOf(const StudyLength& length) { return py::make_tuple(length.skipPeriods, length.periods); }

py::tuple AxisTuple(const GridAxis& axis)
{
    return py::make_tuple(std::string(kRunFields[static_cast<std::size_t>(axis.field)].option), axis.first, axis.last,
                          axis.count);
}

py::dict Defaults()
{
    const Integrator integrator;
    const LyapunovOptions lyapunov;
    const SectionBatch batch;
    py::dict defaults;
    defaults["integrator"] = std::string(integrator.Name());
    defaults["steps_per_period"] = integrator.stepsPerPeriod;
    defaults["tolerance"] = integrator.tolerance;
    defaults["period_tolerance"] = batch.periodTolerance;
    defaults["section"] = LengthOf(kSectionLength);
    defaults["sweep"] = LengthOf(kSweepLength);
    defaults["grid"] = LengthOf(kGridLength);
    defaults["orbit"] = LengthOf(kOrbitLength);
    defaults["lyapunov"] = py::make_tuple(lyapunov.skipPeriods, lyapunov.periods);
    defaults["renormalize_every"] = lyapunov.renormalizeEvery;
    defaults["basin_x"] = AxisTuple(DefaultBasinXAxis());
    defaults["basin_y"] = AxisTuple(DefaultBasinYAxis());
    return defaults;
}

// A study's own number from a text, read as the tool reads them: with ".",
// whatever the fields' separator. (value, None) or (None, error).
py::tuple ReadStudyNumber(const std::string& text)
{
    try {
        return py::make_tuple(StoreDouble(TextToReal(text, ".")), py::none());
    } catch (const RunError& error) {
        return py::make_tuple(py::none(), ErrorObject(DescribeRunError(error)));
    }
}

const char* SeparatorFaultName(const std::string& separator)
{
    switch (CheckDecimalSeparator(separator)) {
    case SeparatorFault::NotOneCharacter:
        return "not_one_character";
    case SeparatorFault::PartOfNumbers:
        return "part_of_numbers";
    case SeparatorFault::None:
        break;
    }
    return nullptr;
}

}  // namespace

}  // namespace pendulum::python

PYBIND11_MODULE(_core, module)
{
    namespace py = pybind11;
    using namespace pendulum;
    using namespace pendulum::python;

    module.doc() = "The compiled part of the drivenpendulum package; use the package, not this.";
    module.attr("__version__") = PENDULUM_VERSION;
    module.attr("FIELDS") = FieldTable();
    module.attr("DEFAULTS") = Defaults();
    module.attr("TIME_STEP") = static_cast<double>(kTimeStep);
    // The integrators' table: (name, what it is, the setting it takes).
    py::list integrators;
    for (const IntegratorRow& row : Integrators()) {
        const char* setting = row.setting == IntegratorSetting::kStepsPerPeriod ? "steps_per_period"
                              : row.setting == IntegratorSetting::kTolerance    ? "tolerance"
                                                                                : "";
        integrators.append(py::make_tuple(std::string(row.name), std::string(row.about), setting));
    }
    module.attr("INTEGRATORS") = integrators;
    module.attr("MIN_STEPS_PER_PERIOD") = kMinStepsPerPeriod;
    module.attr("MIN_TOLERANCE") = kMinTolerance;
    module.attr("MAX_GRID_COUNT") = kMaxGridCount;
    module.attr("MAX_DETECTED_PERIOD") = kMaxDetectedPeriod;
    module.attr("FAILED_CELL") = kFailedCell;
    module.def("read_study_number", &ReadStudyNumber, py::arg("text"));
    module.def("decimal_separator_fault", &SeparatorFaultName, py::arg("separator"));
    BindRun(module);
    BindStudies(module);
    BindOrbits(module);
}
