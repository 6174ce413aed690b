/*
 * Turns a Python sequence of run fields into parameters and back, and gives Python callers the
 * program's run errors, memory limit and integrator settings in their own terms. ToFieldValues
 * sorts the items into texts, numbers and fields left out; ReadFieldValues then parses the texts
 * and lays the numbers over the result. Both go by position in kRunFields, so the sequence must
 * follow that table's order. A text that fails keeps its position in the error, from which
 * DescribeRunError finds the option name that ErrorObject passes on.
 */
#include "bindings.h"

#include <span>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <unistd.h>

#include "pendulum/run/error_box_text.h"
#include "pendulum/sim/run_fields.h"

namespace pendulum::python {
namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    if (from == to)
        return;
    // The search goes on behind the inserted text, so a replacement that contains the pattern is
    // not replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

FieldValues ToFieldValues(const py::sequence& items)
{
    if (items.size() != kRunFields.size())
        throw py::value_error("expected one value for each of the nine fields");
    FieldValues values;
    for (std::size_t field = 0; field < kRunFields.size(); ++field) {
        const py::handle item = items[field];
        // None leaves given false and the initial text in place, which ReadFieldValues reads after
        // adapting its separator.
        if (item.is_none())
            continue;
        values.given[field] = true;
        // An integer field's number goes through the int32 cast, which throws for a Python float
        // or a value out of range instead of rounding; as a double it is still exact.
        if (py::isinstance<py::str>(item))
            values.texts[field] = item.cast<std::string>();
        else
            values.numbers[field] = kRunFields[field].IsReal() ? item.cast<double>() : item.cast<std::int32_t>();
    }
    return values;
}

RunParameters ReadFieldValues(const FieldValues& values, const std::string& separator)
{
    // A number's place holds "0", which reads with any separator, so the
    // texts fail as they would in the window: in order, the first one ending
    // the reading.
    FieldTexts texts = values.texts;
    // Only a field left out has its separator changed: with "," a default of "0.5" would be read
    // as "0,5", while a text the caller gave is read as written.
    for (std::size_t field = 0; field < kRunFields.size(); ++field) {
        if (values.numbers[field])
            texts[field].assign(1, '0');
        else if (!values.given[field])
            ReplaceAll(texts[field], kDefaultDecimalSeparator, separator);
    }
    RunParameters parameters;
    try {
        parameters = ReadRunParameters(texts, separator);
    } catch (const EConvertError& error) {
        // The reading stops at the first text that fails: that one is
        // the first to fail when read alone.
        for (std::size_t field = 0; field < kRunFields.size(); ++field) {
            // Zeros in the other places leave this text as the one that can fail; the error passed
            // on is the first reading's, with the position added.
            FieldTexts alone;
            alone.fill("0");
            alone[field] = texts[field];
            try {
                ReadRunParameters(alone, separator);
            } catch (const EConvertError&) {
                throw FieldTextError(error, static_cast<int>(field));
            }
        }
        // No text failed alone, so the error of the full reading goes on without a position.
        throw;
    }
    // Numbers replace their placeholder zeros only after the reading, so a double is not rounded
    // through decimal text.
    for (std::size_t field = 0; field < kRunFields.size(); ++field) {
        const std::optional<double>& number = values.numbers[field];
        if (!number)
            continue;
        if (kRunFields[field].IsReal())
            parameters.*kRunFields[field].real = *number;
        else
            parameters.*kRunFields[field].integer = static_cast<std::int32_t>(*number);
    }
    return parameters;
}

py::dict ParametersDict(const RunParameters& parameters)
{
    py::dict result;
    for (const RunField& field : kRunFields) {
        const py::str name(std::string(field.option));
        if (field.IsReal())
            result[name] = parameters.*field.real;
        else
            result[name] = parameters.*field.integer;
    }
    return result;
}

ErrorInfo DescribeRunError(const RunError& error)
{
    // The most specific kind first.
    const char* kind = "run";
    if (dynamic_cast<const EConvertError*>(&error))
        kind = "invalid_text";
    else if (dynamic_cast<const EZeroDivide*>(&error))
        kind = "zero_divide";
    else if (dynamic_cast<const EInvalidOp*>(&error))
        kind = "invalid_operation";
    else if (dynamic_cast<const EOverflow*>(&error))
        kind = "overflow";
    else if (dynamic_cast<const EMathError*>(&error))
        kind = "math";
    ErrorInfo info{kind, ErrorBoxText(error.Message()), std::nullopt};
    if (const auto* fieldError = dynamic_cast<const FieldTextError*>(&error))
        info.field = std::string(kRunFields[static_cast<std::size_t>(fieldError->Field())].option);
    return info;
}

// None for no error, otherwise a (kind, message, field) tuple whose field is None unless the error
// names one.
py::object ErrorObject(const std::optional<ErrorInfo>& error)
{
    if (!error)
        return py::none();
    return py::make_tuple(error->kind, error->message, error->field ? py::object(py::str(*error->field)) : py::none());
}

void CheckFitsInMemory(const std::string& what, double rows, std::size_t rowBytes, const std::string& remedy)
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf gives -1 for a value it cannot tell; the check is then skipped.
    if (pages <= 0 || pageSize <= 0)
        return;
    const double memory = static_cast<double>(pages) * static_cast<double>(pageSize);
    // Counted in double, where a huge row count cannot wrap: 1e12 rows of 16 bytes give 1.6e13
    // bytes, shown as 1.6e+04 GB.
    const double bytes = rows * static_cast<double>(rowBytes);
    if (bytes <= memory)
        return;
    const auto gigabytes = [](double count) {
        std::ostringstream text;
        text.precision(3);
        text << count / 1e9 << " GB";
        return text.str();
    };
    std::ostringstream rowsText;
    rowsText.precision(4);
    rowsText << rows;
    throw std::invalid_argument(what + " would hold " + rowsText.str() + " rows (" + gigabytes(bytes) +
                                "), more than this machine's memory (" + gigabytes(memory) + "); " + remedy);
}

Integrator MakeIntegrator(const std::string& name, std::int32_t stepsPerPeriod, double tolerance)
{
    const std::optional<Integrator> named = IntegratorNamed(name);
    if (!named) {
        std::string names;
        const std::span<const IntegratorRow> rows = Integrators();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i > 0)
                names += i + 1 == rows.size() ? " or " : ", ";
            names += py::repr(py::str(std::string(rows[i].name))).cast<std::string>();
        }
        throw py::value_error("integrator must be one of " + names + ", not " +
                              py::repr(py::str(name)).cast<std::string>());
    }
    Integrator integrator = *named;
    if (stepsPerPeriod < kMinStepsPerPeriod)
        throw py::value_error("steps_per_period must be at least " + std::to_string(kMinStepsPerPeriod) + ", not " +
                              std::to_string(stepsPerPeriod));
    // Written as a negation so that NaN, for which both comparisons are false, is refused too.
    if (!(tolerance >= kMinTolerance && tolerance < 1))
        throw py::value_error("tolerance must be from " + py::repr(py::float_(kMinTolerance)).cast<std::string>() +
                              " up to 1, not " + py::repr(py::float_(tolerance)).cast<std::string>());
    // Both settings are checked and stored, even where the method uses only one of them.
    integrator.stepsPerPeriod = stepsPerPeriod;
    integrator.tolerance = tolerance;
    return integrator;
}

// A setting the method does not use is reported as None, though MakeIntegrator stored a number for
// it.
void AddIntegratorInfo(py::dict& result, const Integrator& integrator)
{
    result["integrator"] = std::string(integrator.Name());
    result["steps_per_period"] = integrator.Setting() == IntegratorSetting::kStepsPerPeriod
                                     ? py::object(py::int_(integrator.stepsPerPeriod))
                                     : py::none();
    result["tolerance"] = integrator.Setting() == IntegratorSetting::kTolerance
                              ? py::object(py::float_(integrator.tolerance))
                              : py::none();
    result["description"] = IntegratorDescription(integrator);
}

}  // namespace pendulum::python
