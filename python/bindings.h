#pragma once

// What the module's bindings share: the field values from Python, the run
// errors as the Python layer raises them, the integrator, and arrays that
// own the vectors they show.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pacer.h"
#include "pendulum/sim/run_errors.h"
#include "pendulum/sim/run_parameters.h"
#include "pendulum/study/integrator.h"

namespace pendulum::python {

namespace py = pybind11;

// The nine fields as Python gave them, in reading order: a text as typed, a
// number, or neither (the default text).
struct FieldValues {
    FieldTexts texts = DefaultFieldTexts();
    std::array<std::optional<double>, kFieldCount> numbers;
    std::array<bool, kFieldCount> given{};  // a text or a number; else the default text
};

// From a sequence of nine items, each None, a str, or an int or float that
// the Python layer has checked against its field.
FieldValues ToFieldValues(const py::sequence& items);

// The texts read as the window reads them, in order, the first that fails
// ending the reading with its error (a FieldTextError); the numbers taken as
// they are. A default text is written with ".", and is read so whatever the
// separator given for the caller's own texts.
RunParameters ReadFieldValues(const FieldValues& values, const std::string& separator);

// A field text that does not read: the window's error, and which field.
class FieldTextError : public EConvertError {
public:
    FieldTextError(const EConvertError& error, int field) : EConvertError(error), field_(field) {}
    int Field() const { return field_; }

private:
    int field_;
};

// The parameters as {field option: value}.
py::dict ParametersDict(const RunParameters& parameters);

// A run error for the Python layer: the kind naming its exception class, the
// message the error box's text, and the field (its option) whose text did
// not read, if that was it.
struct ErrorInfo {
    std::string kind;
    std::string message;
    std::optional<std::string> field;
};
ErrorInfo DescribeRunError(const RunError& error);
py::object ErrorObject(const std::optional<ErrorInfo>& error);

// An integrator by its name with its settings; ValueError for any the
// study library does not take.
Integrator MakeIntegrator(const std::string& name, std::int32_t stepsPerPeriod, double tolerance);
// {"integrator", "steps_per_period", "tolerance", "description"}, the
// setting that does not apply None.
void AddIntegratorInfo(py::dict& result, const Integrator& integrator);

// A NumPy array of the rows that keeps the vector alive instead of copying
// it. The row type needs PYBIND11_NUMPY_DTYPE.
template <class Row>
py::array OwningArray(std::vector<Row>&& rows)
{
    auto* owner = new std::vector<Row>(std::move(rows));
    py::capsule free(owner, [](void* pointer) { delete static_cast<std::vector<Row>*>(pointer); });
    return py::array_t<Row>(static_cast<py::ssize_t>(owner->size()), owner->data(), free);
}

// Runs work without the GIL. A run error it throws becomes the result; a
// stop the pacer asked for raises its Python error once the GIL is back;
// anything else passes on (pybind11 turns std::invalid_argument, and so the
// study library's StudyRequestError, into ValueError).
template <class Work>
std::optional<ErrorInfo> RunWithoutGil(Pacer& pacer, Work&& work)
{
    std::optional<ErrorInfo> error;
    bool stopped = false;
    std::exception_ptr other;
    {
        ReleasedGil released;
        try {
            work();
        } catch (const RunError& failure) {
            error = DescribeRunError(failure);
        } catch (const Pacer::Stopped&) {
            stopped = true;
        } catch (const StudyStopped&) {
            stopped = true;
        } catch (...) {
            // Passed on only once the GIL is back: pybind11 translates it
            // into a Python exception then.
            other = std::current_exception();
        }
        released.Restore();
    }
    if (stopped)
        pacer.RaiseStopped();
    if (other)
        std::rethrow_exception(other);
    if (!error)
        pacer.Finish();
    return error;
}

// Refuses, before any work, a result that could never be held: `rows` rows of
// `rowBytes` bytes each, more than the machine has memory. `what` names it,
// `remedy` says what to ask instead. Throws std::invalid_argument, which
// Python sees as ValueError.
void CheckFitsInMemory(const std::string& what, double rows, std::size_t rowBytes, const std::string& remedy);

// Seconds since a start, as the tool's summaries give them.
inline double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BindRun(py::module_& module);
void BindStudies(py::module_& module);
void BindOrbits(py::module_& module);

}  // namespace pendulum::python
