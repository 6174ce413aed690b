#include "python/pacer.h"

#include <stdexcept>
#include <utility>

namespace pendulum::python {

Pacer::Pacer(py::object callback)
    : callback_(callback.is_none() ? py::object() : std::move(callback))
    , due_(std::chrono::steady_clock::now() + kInterval)
{}

void Pacer::Report(std::int64_t done, std::int64_t total)
{
    const auto now = std::chrono::steady_clock::now();
    if (now < due_)
        return;
    due_ = now + kInterval;
    py::gil_scoped_acquire gil;
    try {
        if (PyErr_CheckSignals() != 0)
            throw py::error_already_set();
        if (callback_)
            callback_(done, total);
    } catch (py::error_already_set& error) {
        failure_ = std::move(error);
        throw Stopped{};
    }
}

void Pacer::RaiseStopped()
{
    if (failure_)
        throw std::move(*failure_);
    throw std::logic_error("a computation stopped without a Python error");
}

}  // namespace pendulum::python
