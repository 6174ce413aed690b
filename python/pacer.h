#pragma once

#include <pybind11/pybind11.h>

#include <chrono>
#include <cstdint>
#include <optional>

namespace pendulum::python {

namespace py = pybind11;

// How a computation that runs without the GIL hears from Python: now and
// then (at most kInterval apart) it takes the GIL, lets Python handle a
// pending signal such as Ctrl+C, and calls the progress callback, if any,
// with (done, total). When either raises, the computation is stopped with
// Stopped and the Python error is raised again once it has unwound.
class Pacer {
public:
    static constexpr std::chrono::milliseconds kInterval{250};

    // Thrown through the computation; carries nothing, the Pacer keeps the
    // Python error.
    struct Stopped {};

    // With the GIL held; `callback` is None or a callable.
    explicit Pacer(py::object callback);

    // From the computing thread, without the GIL: a clock read unless the
    // interval has passed.
    void Report(std::int64_t done, std::int64_t total);

    // With the GIL held, after catching Stopped: raises the Python error.
    [[noreturn]] void RaiseStopped();

private:
    py::object callback_;
    std::chrono::steady_clock::time_point due_;
    std::optional<py::error_already_set> failure_;
};

}  // namespace pendulum::python
